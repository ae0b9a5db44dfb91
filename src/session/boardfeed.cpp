/*
 * Turns interpreted board lines and session events into two signals that share one timeline. A
 * line first adds its flags to those gathered for the port, then may reveal a restart, and goes
 * out as a snapshot if it carried a value. Lines and events both take their time from inOrder(),
 * so one can hold back the other. The SessionEvent functions split the detail text at its first
 * space.
 */
#include "boardfeed.h"

#include "interpreter.h"

#include <algorithm>
#include <utility>

QDateTime MomentOf(Arrival arrival)
{
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(arrival.time_since_epoch()).count(),
        Qt::UTC);
}

std::optional<int> BoardFeed::line(const DeviceState& board, const HeardLine& heard)
{
    if (!heard.boardForm)
        return std::nullopt;
    // Merged before the sample is built, so a value's first report already appears in its own
    // sample.
    m_received |= heard.reported;
    std::optional<int> restartedFrom;
    if (heard.reported & Reported::PowerupCount) {
        // -1 means no count is known yet: going from -1 to 8 is no restart, 7 to 8 returns 7, and
        // 8 again returns nothing.
        const int previous = std::exchange(m_knownPowerup, board.powerupCount);
        if (previous != -1 && previous != board.powerupCount)
            restartedFrom = previous;
    }
    constexpr unsigned values = Reported::Base | Reported::Coldstart | Reported::Adc |
                                Reported::EngineTemperature | Reported::PowerupCount;
    if (!(heard.reported & values))
        return restartedFrom;
    BoardSample sample;
    sample.time = inOrder(MomentOf(heard.arrival));
    sample.reported = heard.reported;
    // Tests the gathered flags, not the line's own, so values from earlier lines are repeated in
    // each sample.
    if (m_received & Reported::Base) {
        sample.baseRaw = board.baseCorrection;
        sample.basePercent = BasePercent(board.baseCorrection);
    }
    if (m_received & Reported::Coldstart)
        sample.coldstartPercent = ColdstartPercent(board.coldstartCorrection);
    if (m_received & Reported::Adc)
        sample.adc = board.adcValue;
    if (m_received & Reported::EngineTemperature)
        sample.engineTemperature = board.engineTemperature;
    if (m_received & Reported::PowerupCount)
        sample.powerupCount = board.powerupCount;
    emit sampled(sample);
    return restartedFrom;
}

void BoardFeed::event(SessionEvent::Kind kind, const QDateTime& time, LinkState link,
                      const QString& detail)
{
    emit happened(SessionEvent{kind, inOrder(time), detail, link});
}

QDateTime BoardFeed::inOrder(const QDateTime& time)
{
    // A line that arrived while a command was being sent is handled after the command's event:
    // it is told at the event's moment, milliseconds later, so that what follows the feed (a
    // recording's rows, the trend) never runs back. A wall clock set back is taken as it is.
    if (m_last.isValid() && time < m_last && time.msecsTo(m_last) <= ClockSetBackMs)
        return m_last;
    m_last = time;
    return time;
}

void BoardFeed::portChanged()
{
    // m_last stays, so times keep their order across a change of port.
    m_received = 0;
    m_knownPowerup = -1;
}

QString SessionEvent::token() const
{
    switch (kind) {
    case Kind::Step:
        return "step " + detail;
    case Kind::Zero:
        return "zero";
    case Kind::SaveSent:
        return "save sent";
    case Kind::SaveOk:
        return "save ok";
    case Kind::SaveFailed:
        return "save failed";
    case Kind::SaveNotConfirmed:
        return "save not confirmed";
    case Kind::Reload:
        return "reload";
    case Kind::LinkClosed:
        return "link closed";
    case Kind::LinkSilent:
        return "link silent";
    case Kind::LinkLive:
        return "link live";
    case Kind::Restarted:
        return "restart " + detail;
    case Kind::PortChosen:
        return "port " + detail;
    case Kind::Marker:
        return "marker " + detail.section(' ', 0, 0);
    case Kind::MarkerNote:
        return "marker " + detail.section(' ', 0, 0) + " note";
    }
    return {};
}

QString SessionEvent::note() const
{
    // Detail "3 cold start" gives the note "cold start"; without a space the note is empty.
    return kind == Kind::Marker || kind == Kind::MarkerNote ? detail.section(' ', 1) : QString();
}

int SessionEvent::marker() const
{
    // Text that is no number gives 0, as do the other kinds.
    return kind == Kind::Marker || kind == Kind::MarkerNote ? detail.section(' ', 0, 0).toInt() : 0;
}
