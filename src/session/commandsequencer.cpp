#include "commandsequencer.h"

#include <utility>

CommandSequencer::CommandSequencer(Clock& clock, Steps rescan, int pauseMs, QObject* parent)
    : QObject(parent), m_clock(clock), m_rescan(std::move(rescan)), m_pauseMs(pauseMs),
      m_pause(clock.timer([this] { next(); }))
{
}

void CommandSequencer::whenIdle(std::function<void()> command)
{
    emit commandStarting();
    if (m_step)
        m_held.push_back(std::move(command));
    else
        command();
}

void CommandSequencer::startRescan()
{
    m_step = 0;
    next();
}

void CommandSequencer::next()
{
    if (!m_step)
        return;
    const std::size_t step = *m_step;
    // A failed command ends the rescan as the error box tells it.
    if (step < m_rescan.count && m_rescan.send(step)) {
        m_step = step + 1;
        m_pause->start(m_pauseMs);
        return;
    }
    m_step.reset();
    // What the operator asked for meanwhile, in order.
    for (auto held = std::exchange(m_held, {}); auto& command : held)
        whenIdle(std::move(command));
}

void CommandSequencer::setQuery(int intervalMs, std::function<bool()> mayQuery,
                                std::function<void()> query)
{
    m_queryIntervalMs = intervalMs;
    m_mayQuery = std::move(mayQuery);
    m_query = std::move(query);
    m_queryTimer = m_clock.timer(
        [this] {
            // The next tick asks; nothing goes to a device not known to be the board.
            if (!m_step && (!m_mayQuery || m_mayQuery()))
                m_query();
        },
        true);
}

void CommandSequencer::setPeriodicQuery(bool on)
{
    if (!m_queryTimer)
        return;
    if (on)
        m_queryTimer->start(m_queryIntervalMs);
    else
        m_queryTimer->stop();
}
