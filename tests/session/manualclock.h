#pragma once

#include "clock.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A clock moved by hand: advance() runs the timers it passes, each at its due moment (now() then
// says that moment), in due order and in start order at a tie, as Qt's timers fire. A handler may
// start or stop any timer, its own included. Timers run on a count of their own, so that setNow()
// moves the time of day and not them, as a change of the system's time leaves QTimer alone.
// The clock outlives its timers.
class ManualClock : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2027, 3, 1), QTime(9, 0), Qt::UTC))
        : m_now(start.toUTC())
    {
    }

    QDateTime now() const override { return m_now; }
    void setNow(const QDateTime& time) { m_now = time.toUTC(); }

    std::unique_ptr<ClockTimer> timer(std::function<void()> handler, bool repeating) override
    {
        return std::make_unique<Timer>(*this, std::move(handler), repeating);
    }

    void advance(qint64 ms)
    {
        const qint64 until = m_count + ms;
        while (Timer* next = nextDue(until)) {
            m_now = m_now.addMSecs(next->m_due - m_count);
            m_count = next->m_due;
            next->fire();
        }
        m_now = m_now.addMSecs(until - m_count);
        m_count = until;
    }

private:
    class Timer : public ClockTimer
    {
    public:
        Timer(ManualClock& clock, std::function<void()> handler, bool repeating)
            : m_clock(clock), m_handler(std::move(handler)), m_repeating(repeating)
        {
            m_clock.m_timers.push_back(this);
        }
        ~Timer() override { std::erase(m_clock.m_timers, this); }

        void start(int ms) override
        {
            // A repeating timer of nought would fire for ever within one advance().
            Q_ASSERT(ms > 0 || !m_repeating);
            m_interval = std::max(ms, 0);
            schedule(m_clock.m_count + m_interval);
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }

        void fire()
        {
            // As QTimer: a single shot is inactive in its handler, a repeating one already due
            // again; whatever the handler does to it stands.
            if (m_repeating)
                schedule(m_due + m_interval);
            else
                m_active = false;
            m_handler();
        }

        qint64 m_due = 0;
        std::uint64_t m_order = 0;
        bool m_active = false;

    private:
        void schedule(qint64 due)
        {
            m_due = due;
            m_order = ++m_clock.m_started;
            m_active = true;
        }

        ManualClock& m_clock;
        std::function<void()> m_handler;
        bool m_repeating;
        int m_interval = 0;
    };

    Timer* nextDue(qint64 until) const
    {
        Timer* next = nullptr;
        for (Timer* timer : m_timers) {
            if (!timer->m_active || timer->m_due > until)
                continue;
            if (!next || timer->m_due < next->m_due ||
                (timer->m_due == next->m_due && timer->m_order < next->m_order))
                next = timer;
        }
        return next;
    }

    QDateTime m_now;
    qint64 m_count = 0; // the timers' time, in ms since the clock was made
    std::uint64_t m_started = 0;
    std::vector<Timer*> m_timers;
};
