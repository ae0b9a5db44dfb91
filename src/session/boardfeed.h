#pragma once

#include "devicestate.h"
#include "linkstatus.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

// What the board had reported by the moment one of its lines carrying a value came: each value is
// empty until a board on this port reported it.
struct BoardSample {
    QDateTime time;        // when the line's bytes arrived (UTC)
    unsigned reported = 0; // the Reported flags of the line itself
    std::optional<int> baseRaw;
    std::optional<double> basePercent;   // as shown: BasePercent of the raw value
    std::optional<int> coldstartPercent; // as shown: clamped to 0..400
    std::optional<int> adc;
    std::optional<int> engineTemperature;
    std::optional<int> powerupCount;
};

// Something the operator did, or that happened to the link or the board, at a moment.
struct SessionEvent {
    enum class Kind {
        Step, // detail: the group's letter and the step, "B+", "B++", "C-", "C--"
        Zero,
        SaveSent,
        SaveOk,
        SaveFailed,
        SaveNotConfirmed,
        Reload,
        LinkClosed,
        LinkSilent,
        LinkLive,
        Restarted,  // the power-up count changed; detail: the new count
        PortChosen, // another port is used from here on; detail: its name
        Marker,     // the operator's; detail: its number
        MarkerNote, // what the operator typed for a marker after it; detail: its number, a space,
                    // the note
    };
    Kind kind;
    QDateTime time; // UTC; a board's answer at its line's arrival
    QString detail;
    // The link as of the event: an answer of the board's is its line, so the board answers.
    LinkState link = LinkState::NoPort;
    // How a recording names it: "step B+", "zero", "save sent", "link live", ...
    QString token() const;
    // What the note column says of it: a marker's note.
    // The number of a marker or of its note.
    int marker() const;
    QString note() const;
};

// A line's arrival as the session's moments are: UTC.
QDateTime MomentOf(Arrival arrival);

// The one publisher of what the board's lines carried and of what happened, in the order it
// happened; the trend, the recording and board information follow it, and none reads the link.
class BoardFeed : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A line off the link was interpreted into `board`. Returns the power-up count the board had
    // before, when this line says it restarted.
    std::optional<int> line(const DeviceState& board, const HeardLine& heard);
    void event(SessionEvent::Kind kind, const QDateTime& time, LinkState link,
               const QString& detail = {});
    // The Reported flags of what a board on this port has told since the port was chosen.
    unsigned received() const { return m_received; }
    // Another port: what comes now is another board's.
    void portChanged();

    // A moment further back than this from the last one told is the wall clock set back.
    static constexpr qint64 ClockSetBackMs = 2000;

signals:
    // A line off the link carried a value (base, coldstart, ADC, engine temperature or power-up
    // count): what is known of the board at that moment. One per line, as it is interpreted.
    void sampled(const BoardSample& sample);
    // A command went out, an EEPROM operation was answered, the link's state changed or the
    // board restarted.
    void happened(const SessionEvent& event);

private:
    QDateTime inOrder(const QDateTime& time);

    unsigned m_received = 0;
    QDateTime m_last;        // the latest moment told
    int m_knownPowerup = -1; // the board's count as last reported on this port
};
