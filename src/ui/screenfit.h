#pragma once

#include <QSize>

class QWidget;

// Windows open inside the screen's available area, whatever its size and scale: at 2x on a
// 1920x1080 screen a window asking for 1000x640 gets less.
// The size `wanted`, shrunk to the available area of the screen `window` is on, its frame allowed
// for.
QSize FittedSize(const QWidget& window, QSize wanted);
// Places `window` beside `near` where the screen has room for it, else against the screen's edge
// on its roomier side, and always inside the screen's available area.
void PlaceBeside(QWidget& window, const QWidget& near);
// Moves `window`, as large as it is, inside the available area of its screen.
void KeepOnScreen(QWidget& window);
