#include "linksupervisor.h"

#include "ecommerror.h"
#include "interpreter.h"

#include <algorithm>

LinkSupervisor::LinkSupervisor(SupervisedPort& port, Clock& clock, QObject* parent)
    : QObject(parent), m_port(port), m_clock(clock),
      m_silence(clock.timer([this] { silenceDue(); })),
      m_returnWatch(clock.timer([this] { lookForDevice(); }, true)),
      m_probation(clock.timer([this] { probationOver(); }))
{
}

void LinkSupervisor::openOrWatch()
{
    try {
        m_port.open();
    } catch (const ECommError& error) {
        // Started with the adapter unplugged: it is opened when it is plugged in.
        if (error.kind() == ECommError::Kind::NoDevice)
            m_returnWatch->start(ReturnWatchMs);
        refresh();
        throw;
    }
    refresh();
}

void LinkSupervisor::heard(const QDateTime& arrival, unsigned reported)
{
    // A stamp a little ahead of the clock (the two are read apart) is now.
    const QDateTime at = std::min(arrival, m_clock.now());
    m_lastBoardLine = std::max(at, m_lastBoardLine);
    // Counted from the line's arrival, not from when the window got round to it. A timer that
    // runs is left to run: its end looks at the last line then, so a flood restarts no timer.
    if (!m_silence->isActive())
        m_silence->start(int(std::max<qint64>(AnswerWindowMs - sinceLastLine(), 0)));
    m_probation->stop(); // the port opened by itself is the board's
    m_refusedNode.reset();
    const ValueAges before = m_ages;
    const auto live = [&](unsigned flags, ValuesAge& age) {
        if (reported & flags)
            age = ValuesAge::Live;
    };
    live(Reported::Base, m_ages.base);
    live(Reported::Coldstart, m_ages.coldstart);
    live(Reported::PowerupCount, m_ages.powerupCount);
    live(Reported::FirmwareVersion | Reported::FirmwareDate, m_ages.firmware);
    if (m_status.state == LinkState::Answering && m_ages == before)
        return; // nothing to tell
    m_changeAt = at;
    refresh();
    m_changeAt = {};
}

qint64 LinkSupervisor::sinceLastLine() const
{
    return std::max<qint64>(m_lastBoardLine.msecsTo(m_clock.now()), 0);
}

void LinkSupervisor::silenceDue()
{
    // The wall clock set back since the last line: the line counts as now, so silence is still
    // told within the window rather than once the clock has caught up.
    if (const QDateTime now = m_clock.now(); m_lastBoardLine > now)
        m_lastBoardLine = now;
    if (const qint64 since = sinceLastLine(); since < AnswerWindowMs) {
        m_silence->start(int(AnswerWindowMs - since));
        return;
    }
    refresh();
}

void LinkSupervisor::hungUp()
{
    m_wentAway = true;
    m_silence->stop();
    emit noted(" went away; it is opened again when it is back");
    // Its path comes back with the adapter (or the restarted board): then it is opened again.
    m_returnWatch->start(ReturnWatchMs);
    refresh();
}

void LinkSupervisor::portChanged()
{
    m_returnWatch->stop();
    m_probation->stop();
    m_refusedNode.reset();
    m_wentAway = false;
    m_silence->stop();
    m_ages = {};
    refresh();
}

void LinkSupervisor::lookForDevice()
{
    if (m_port.isOpen()) { // a command opened it meanwhile
        m_returnWatch->stop();
        return;
    }
    const std::optional<std::string> node = m_port.node();
    if (!node) {
        m_refusedNode.reset(); // gone: whatever comes next at the name is new
        return;
    }
    if (m_refusedNode == node)
        return; // the device that did not answer as the board
    // Only opened: nothing is sent that the operator did not ask for, and it is kept only when
    // the board shows itself. A port that exists but will not open yet (udev still setting its
    // group) is tried again at the next look.
    try {
        m_port.open();
        m_returnWatch->stop();
        m_wentAway = false;
        m_probation->start(ProbationMs);
        emit noted(" is there and open again");
    } catch (const std::exception&) {
    }
    refresh();
}

void LinkSupervisor::probationOver()
{
    if (!m_port.isOpen())
        return;
    // Another program's terminal, or another device under the adapter's name: let it go.
    m_refusedNode = m_port.node();
    m_port.close();
    emit released();
    emit noted(" sent no line of the board: closed again, and opened only when another device "
               "appears there");
    m_returnWatch->start(ReturnWatchMs);
    refresh();
}

void LinkSupervisor::refresh() noexcept
{
    const bool open = m_port.isOpen();
    if (open && !m_wasOpen)
        m_openedAt = m_clock.now();
    m_wasOpen = open;
    LinkStatus now;
    if (!open) {
        now.state = LinkState::NoPort;
        m_silence->stop();
    } else if (m_silence->isActive()) {
        now.state = LinkState::Answering;
    } else {
        now.state = LinkState::Silent;
        now.since = m_lastBoardLine.isValid() && m_lastBoardLine >= m_openedAt ? m_lastBoardLine
                                                                               : m_openedAt;
    }
    if (now.state != LinkState::Answering) {
        // Silence or a hang-up: what was current is what the board said last.
        for (ValuesAge* age :
             {&m_ages.base, &m_ages.coldstart, &m_ages.powerupCount, &m_ages.firmware}) {
            if (*age == ValuesAge::Live)
                *age = ValuesAge::LastKnown;
        }
    }
    now.ages = m_ages;
    now.demo = open && m_port.isDemo();
    const bool anyKnown = m_ages != ValueAges();
    now.values = now.state == LinkState::Answering ? ValuesAge::Live
                 : anyKnown                        ? ValuesAge::LastKnown
                                                   : ValuesAge::NotReadYet;
    if (now == m_status)
        return;
    const LinkState previous = std::exchange(m_status, now).state;
    if (now.state != previous)
        emit stateChanged(now.state, m_changeAt.isValid() ? m_changeAt : m_clock.now());
    emit changed(m_status);
}
