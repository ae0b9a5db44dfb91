/*
 * Implements the session's time on Qt: each timer asked of the clock is a new object owning one
 * QTimer, whose timeout runs the given handler, and a single clock without state serves the whole
 * process.
 */
#include "clock.h"

#include <QTimer>

namespace
{

class QtClockTimer : public ClockTimer
{
public:
    QtClockTimer(std::function<void()> handler, bool repeating)
    {
        m_timer.setSingleShot(!repeating);
        // Silence and the rescan's spacing are counted in tenths of seconds, not 5% of them.
        m_timer.setTimerType(Qt::PreciseTimer);
        // No context object is given, so the connection lasts as long as m_timer: destroying the
        // timer ends it.
        QObject::connect(&m_timer, &QTimer::timeout, std::move(handler));
    }
    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class QtClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::unique_ptr<ClockTimer> timer(std::function<void()> handler, bool repeating) override
    {
        return std::make_unique<QtClockTimer>(std::move(handler), repeating);
    }
};

} // namespace

Clock& SystemClock()
{
    static QtClock clock;
    return clock;
}
