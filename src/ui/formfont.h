#pragma once

#include <QFont>

// The forms' font: MS Sans Serif 8 pt where it exists, the desktop's sans-serif at the same
// size elsewhere.
inline QFont FormFont()
{
    QFont font("MS Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}
