#pragma once

class QApplication;
class QColor;
class QPalette;

// How the program looks, as the user chose for the desktop: light or dark, or the system's own
// colours in high contrast. Called once, before the first window. On Windows a dark choice
// (apps in dark mode) gets the Fusion style with DarkPalette() and dark window frames, since
// Qt 6.4's native style draws its controls light whatever the palette; high contrast keeps the
// native style with the system's colours. On Linux the desktop's palette, which Qt's platform
// theme hands over, is kept as it is.
void FollowDesktopAppearance(QApplication& app);

// Whether the desktop asks for its own colours only (high contrast): the program's marks then
// take the palette's text colours and say what they mean in words alone.
bool SystemColoursOnly();

// The dark palette the program uses where the system hands over none of its own.
QPalette DarkPalette();

// The contrast between two colours as the Web Content Accessibility Guidelines measure it, from
// 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// `wanted`, or the nearest colour of its hue towards black or white that reaches `ratio` against
// `background`.
QColor Legible(const QColor& wanted, const QColor& background, double ratio);

// A mark's colour on the palette's `background` (Window or Base): Legible at `ratio` (4.5 for
// text, 3 for a dot or a line), or the palette's text colour there when the desktop asks for its
// own colours.
QColor MarkColour(const QColor& wanted, const QPalette& palette, int background,
                  double ratio = 4.5);
