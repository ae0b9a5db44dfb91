#pragma once

#include <QFont>

// The forms' font: MS Sans Serif 8 pt at 96 DPI where it is an outline font, its outline twin
// Microsoft Sans Serif or else the desktop's own font where it is a bitmap font (on Windows: a
// bitmap font comes in a few sizes only, so that its text would not grow with the display's
// scale as the layout does), the desktop's sans-serif where it is missing (Linux).
QFont FormFont();

// 8 pt at 96 DPI, in pixels: a pixel size grows with the device pixel ratio exactly as the
// forms' pixel positions do, where a point size takes its own rounding on Windows.
inline constexpr int FormFontPixels = 11;
