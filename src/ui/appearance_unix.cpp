#include "appearance.h"

#include <QApplication>

// Qt's platform theme hands over the desktop's palette, light or dark, and its style draws with
// it; the program's own marks follow that palette (MarkColour).
void FollowDesktopAppearance(QApplication&) {}

bool SystemColoursOnly()
{
    return false;
}
