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
    m_received |= heard.reported;
    std::optional<int> restartedFrom;
    if (heard.reported & Reported::PowerupCount) {
        const int previous = std::exchange(m_knownPowerup, board.powerupCount);
        if (previous != -1 && previous != board.powerupCount)
            restartedFrom = previous;
    }
    constexpr unsigned values = Reported::Base | Reported::Coldstart | Reported::Adc |
                                Reported::EngineTemperature | Reported::PowerupCount;
    if (!(heard.reported & values))
        return restartedFrom;
    BoardSample sample;
    sample.time = MomentOf(heard.arrival);
    sample.reported = heard.reported;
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
    emit happened(SessionEvent{kind, time, detail, link});
}

void BoardFeed::portChanged()
{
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
    }
    return {};
}
