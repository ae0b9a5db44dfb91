#pragma once

#include <functional>

class QWidget;

// Calls `reapply` whenever the frame the window system reports around `window` may have changed
// since it was mapped, so that the outer size can follow it. Some window systems report the frame
// only some time after mapping, with no event of their own.
void FollowWindowFrame(QWidget& window, std::function<void()> reapply);
