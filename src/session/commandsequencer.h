#pragma once

#include "clock.h"

#include <QObject>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The order in which commands reach the line: a rescan's commands go out one by one with a
// pause between them, and what the operator asks for meanwhile waits for its end, so that
// nothing lands between them; the periodic version query asks only while nothing else runs and
// the port is known to be the board's.
class CommandSequencer : public QObject
{
    Q_OBJECT
public:
    struct Steps {
        std::size_t count = 0;
        // Sends the rescan's step; false when it failed (the error was told), which ends it.
        std::function<bool(std::size_t step)> send;
    };

    CommandSequencer(Clock& clock, Steps rescan, int pauseMs, QObject* parent = nullptr);

    // Runs `command` now, or after the rescan under way.
    void whenIdle(std::function<void()> command);
    // Starts the rescan's steps; the caller has made the port ready for them.
    void startRescan();
    bool rescanning() const { return m_step.has_value(); }

    // The periodic query: `query` every `intervalMs` while on, skipped while a rescan runs or
    // `mayQuery` says no.
    void setPeriodicQuery(bool on);
    void setQuery(int intervalMs, std::function<bool()> mayQuery, std::function<void()> query);
    bool querying() const { return m_queryTimer && m_queryTimer->isActive(); }

signals:
    // A command of the operator's is about to run: the port is used as it is.
    void commandStarting();

private:
    void next();

    Clock& m_clock;
    Steps m_rescan;
    int m_pauseMs;
    std::unique_ptr<ClockTimer> m_pause;
    std::optional<std::size_t> m_step; // the rescan command sent next, while one runs
    std::vector<std::function<void()>> m_held;
    int m_queryIntervalMs = 0;
    std::function<bool()> m_mayQuery;
    std::function<void()> m_query;
    std::unique_ptr<ClockTimer> m_queryTimer;
};
