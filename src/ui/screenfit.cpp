#include "screenfit.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace
{

// What the window manager's frame and title take, before the window is shown and they are known.
constexpr int FrameAllowance = 48;

QRect Available(const QWidget& window)
{
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

QSize FittedSize(const QWidget& window, QSize wanted)
{
    const QRect area = Available(window);
    return wanted.boundedTo(QSize(std::max(1, area.width() - FrameAllowance),
                                  std::max(1, area.height() - FrameAllowance)));
}

namespace
{

// The window's frame as it will be: before it is first shown the window manager has not put
// a frame around it yet, so room is left for one.
QRect FrameOf(const QWidget& window)
{
    QRect frame = window.frameGeometry();
    if (frame == window.geometry())
        frame.adjust(0, 0, FrameAllowance / 3, FrameAllowance);
    return frame;
}

} // namespace

void KeepOnScreen(QWidget& window)
{
    // As large as it will be once shown: its layout's least size, which the texts of a language
    // may have grown since it was sized.
    window.resize(window.size().expandedTo(window.minimumSizeHint()));
    const QRect area = Available(window);
    QRect frame = FrameOf(window);
    if (frame.width() > area.width() || frame.height() > area.height())
        window.resize(FittedSize(window, window.size()));
    frame = FrameOf(window);
    const int x =
        std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() - frame.width() + 1));
    const int y =
        std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1));
    window.move(x, y);
}

void PlaceBeside(QWidget& window, const QWidget& near)
{
    window.resize(window.size().expandedTo(window.minimumSizeHint()));
    const QRect area = Available(near);
    const QRect beside = near.frameGeometry();
    const QSize size = FrameOf(window).size();
    QPoint at;
    if (beside.right() + size.width() < area.right())
        at = QPoint(beside.right() + 1, beside.top());
    else if (beside.left() - size.width() > area.left())
        at = QPoint(beside.left() - size.width(), beside.top());
    else if (area.right() - beside.right() >= beside.left() - area.left())
        // No room beside it: against the screen's edge on its roomier side, so that as much of
        // the other stays in sight as the screen allows.
        at = QPoint(area.right() - size.width() + 1, beside.top());
    else
        at = QPoint(area.left(), beside.top());
    window.move(at);
    KeepOnScreen(window);
}
