#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

// The time and the timers the session's owners run on. The program runs on the system's; tests
// give their own, moved by hand, so that seconds of silence take no real waiting.
class ClockTimer
{
public:
    virtual ~ClockTimer() = default;
    // Restarts the count: the handler runs after `ms`, and again every `ms` when repeating.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class Clock
{
public:
    virtual ~Clock() = default;
    // In UTC: a moment, cheap to compare, with no look at the time zone.
    virtual QDateTime now() const = 0;
    virtual std::unique_ptr<ClockTimer> timer(std::function<void()> handler,
                                              bool repeating = false) = 0;
};

// The system's clock, with Qt's timers on the calling thread.
Clock& SystemClock();
