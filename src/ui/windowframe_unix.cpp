#include "windowframe.h"

#include <QTimer>
#include <QWidget>

#include <memory>

namespace
{
constexpr int WatchIntervalMs = 50;
constexpr int WatchChecks = 60; // three seconds
} // namespace

void FollowWindowFrame(QWidget& window, std::function<void()> reapply)
{
    // An X11 window manager sets _NET_FRAME_EXTENTS after mapping: watch for the first seconds.
    QTimer::singleShot(0, &window, reapply);
    auto* watch = new QTimer(&window);
    watch->setInterval(WatchIntervalMs);
    auto checks = std::make_shared<int>(0);
    QObject::connect(watch, &QTimer::timeout, &window, [watch, checks, reapply] {
        reapply();
        if (++*checks >= WatchChecks) {
            watch->stop();
            watch->deleteLater();
        }
    });
    watch->start();
}
