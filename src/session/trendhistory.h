#pragma once

// What the trend shows, without a widget:
//   TrendHistory   the board's values and the session's events of the last 24 hours, kept from
//                  the program's start whether or not the trend window is open, on a time axis
//                  of its own that never runs backwards; the spans when the link was closed or
//                  silent; and a copy of the whole of it for an export.
//   TrendCsv       a copy of the history as the recording's CSV, built off the GUI thread.
//   Decimate       what a chart of a given width draws of a series: one minimum/maximum pair
//                  per pixel column, so that drawing costs the same for a minute as for a day.

#include "recordingcsv.h"
#include "session.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <vector>

// One value-carrying line of the board, packed: a day of one-second reports is about 2 MB.
struct TrendPoint {
    static constexpr std::int16_t Unknown = std::numeric_limits<std::int16_t>::min();
    static constexpr std::int32_t UnknownCount = -1;
    qint64 ms = 0; // on the trend's axis: milliseconds since the epoch, never going back
    std::int32_t powerupCount = UnknownCount;
    std::int16_t baseRaw = Unknown;
    std::int16_t coldstart = Unknown; // percent, as shown
    std::int16_t adc = Unknown;
    std::int16_t temperature = Unknown;
    // The first line after the link was closed or silent: no line is drawn to it.
    bool startsRun = false;
};

struct TrendEvent {
    qint64 ms = 0;
    SessionEvent::Kind kind = SessionEvent::Kind::Zero;
    QString detail;
    LinkState link = LinkState::NoPort; // the link's state after it
};

// A span when the link was closed or silent; `to` is Open while it lasts.
struct TrendGap {
    static constexpr qint64 Open = std::numeric_limits<qint64>::max();
    qint64 from = 0;
    qint64 to = Open;
};

// What the history held at one moment, for a thread of its own to write out.
struct TrendSnapshot {
    std::vector<TrendPoint> points;
    std::vector<TrendEvent> events;
    qint64 start = 0; // the oldest moment kept
};

class TrendHistory : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 KeptMs = 24LL * 60 * 60 * 1000;
    // A board that floods lines shortens what is kept rather than the memory growing without
    // bound: three lines a second for a day.
    static constexpr std::size_t MaxPoints = 3 * 24 * 60 * 60;
    static constexpr int AdcNarrowMaximum = 255;
    static constexpr qint64 ClockSetBackMs = BoardFeed::ClockSetBackMs;

    // Each sample and event is placed at its own time (a line's at its arrival); `clock` gives
    // the wall time in milliseconds since the epoch for the axis's end; tests pass their own.
    explicit TrendHistory(std::function<qint64()> clock = {}, QObject* parent = nullptr);
    // Follows the session's samples and events from now on, starting from its link's state.
    void follow(const Session& session);

    void addSample(const BoardSample& sample);
    void addEvent(const SessionEvent& event);

    // Oldest first.
    std::span<const TrendPoint> points() const { return std::span(m_points).subspan(m_head); }
    const std::deque<TrendEvent>& events() const { return m_events; }
    const std::deque<TrendGap>& gaps() const { return m_gaps; }
    // Now on the trend's axis.
    qint64 now() const;
    // The oldest moment kept: the program's start, or 24 hours ago.
    qint64 start() const;
    LinkState link() const { return m_link; }
    // Whether the board reported an engine temperature, and an ADC reading above 255, since the
    // program started: the strip appears, the axis widens, and both stay so.
    bool temperatureReported() const { return m_temperatureReported; }
    bool adcWide() const { return m_adcWide; }
    // The index of the last point at or before `ms`, if any.
    std::optional<std::size_t> pointAt(qint64 ms) const;
    // The points between `from` and `to`, with the neighbour on each side that a line runs to.
    std::span<const TrendPoint> between(qint64 from, qint64 to) const;
    // Goes up with every sample and event: what was drawn from an older one is out of date.
    std::uint64_t revision() const { return m_revision; }
    // Bytes held, for the benchmark's figure.
    std::size_t memoryBytes() const;

    // Everything kept, copied: a day's in about a millisecond.
    TrendSnapshot snapshot() const;

signals:
    // A sample or an event was added; a chart coalesces these.
    void changed();

private:
    qint64 axisTime(const QDateTime& at);
    void prune();
    void compact();

    std::function<qint64()> m_clock;
    qint64 m_started = 0;
    qint64 m_last = std::numeric_limits<qint64>::min(); // the latest axis time given out
    qint64 m_shift = 0; // what a wall clock set back is made up with
    std::vector<TrendPoint> m_points;
    std::size_t m_head = 0; // points before it have gone; compacted now and then
    std::deque<TrendEvent> m_events;
    std::deque<TrendGap> m_gaps;
    LinkState m_link = LinkState::NoPort;
    std::uint64_t m_revision = 0;
    bool m_runBroken = true; // the next line starts a run: none yet, or the link was lost
    bool m_temperatureReported = false;
    bool m_adcWide = false;
};

// Everything in the snapshot as the recording's CSV: the rows and the event rows in time order.
// `going` is told the share done now and then; when it says false, the rows stop and nothing is
// returned.
QByteArray TrendCsv(const TrendSnapshot& snapshot, const RecordingHead& head,
                    const std::function<bool(double done)>& going = {});

// One pixel column of a decimated series, in the series' own units.
struct TrendColumn {
    bool any = false; // a known value fell in it
    int min = 0;
    int max = 0;
    int first = 0; // in the order the points came
    int last = 0;
    // The line into `first` comes from column `from` (left of the view when negative) at
    // `fromValue`; none after a break in the run.
    bool joined = false;
    qint64 from = 0;
    int fromValue = 0;
};

struct DecimatedSeries {
    std::vector<TrendColumn> columns;
    // A line out of the view on the right, from the last point inside it.
    struct Trail {
        qint64 fromColumn = 0;
        int fromValue = 0;
        qint64 toColumn = 0;
        int toValue = 0;
    };
    std::optional<Trail> trail;
};

// The points of one series between `from` and `to` (milliseconds; `to` later than `from`) in
// `columns` pixel columns. Points are taken in the order given: a point with an unknown value,
// one that starts a run, or one earlier than the point before it (a clock set back) breaks the
// line, and each value still counts in its column's minimum and maximum.
DecimatedSeries Decimate(std::span<const TrendPoint> points, std::int16_t TrendPoint::*field,
                         qint64 from, qint64 to, int columns);
// The same for several series at once: each point is placed in its column once.
std::vector<DecimatedSeries> Decimate(std::span<const TrendPoint> points,
                                      std::span<std::int16_t TrendPoint::*const> fields,
                                      qint64 from, qint64 to, int columns);
