#pragma once

// What the trend shows, without a widget:
//   TrendHistory   the board's values and the session's events of the last 24 hours, kept from
//                  the program's start whether or not the trend window is open, on a time axis
//                  of its own that never runs backwards; the spans when the link was closed or
//                  silent; and a copy of what it keeps for an export. Every line of the last
//                  hour is kept; before it, each second's minimum, maximum, first and last
//                  values, so that a day at the line's limit fits in a few megabytes.
//   TrendCsv       a copy of the history as the recording's CSV, built off the GUI thread.
//   Decimate       what a chart of a given width draws of a series: one minimum/maximum pair
//                  per pixel column, so that drawing costs the same for a minute as for a day.
//                  The history's own decimate() gives the same from its min/max pyramids,
//                  at a cost that follows the columns rather than the points.

#include "recordingcsv.h"
#include "session.h"

#include <QByteArray>
#include <QObject>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <vector>

// One value-carrying line of the board, packed: an hour at the line's limit is under 3 MB.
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

// The four series of a point, in this order in the reductions below.
inline constexpr std::array<std::int16_t TrendPoint::*, 4> TrendFields{
    &TrendPoint::baseRaw, &TrendPoint::coldstart, &TrendPoint::adc, &TrendPoint::temperature};

// Each series' smallest and largest known value over some lines; none when max < min.
struct TrendRange {
    std::array<std::int16_t, 4> min{32767, 32767, 32767, 32767};
    std::array<std::int16_t, 4> max{-32768, -32768, -32768, -32768};
    void add(const TrendRange& other);
    void add(const TrendPoint& point);
};

// The lines of one second older than the last hour, reduced to what a chart of them draws.
struct TrendSecond {
    TrendPoint last; // the second's last line, as the read-out and the export give it
    TrendRange range;
    std::array<std::int16_t, 4> first{}; // each series' first known value in the second
    std::uint8_t joins = 0; // bit per series: a line runs into `first` from the line before
    qint64 second() const { return last.ms / 1000; }
};

// Minima and maxima of runs of 8, 64, 512... consecutive elements of a sequence that grows at
// the end and loses its oldest, by their absolute index: a range's extremes in a few dozen
// steps whatever its length. The elements themselves (level 0) are the caller's.
class TrendPyramid
{
public:
    // The element at `index` was appended, or the newest one widened to `range`.
    void add(std::uint64_t index, const TrendRange& range);
    // Elements before `index` are gone.
    void dropBefore(std::uint64_t index);
    // `leaf(index)` gives an element's TrendRange.
    template <class Leaf>
    TrendRange query(std::uint64_t from, std::uint64_t to, const Leaf& leaf) const;
    // The first element in [from, to) with a known value of series `field`, or `to`.
    template <class Leaf>
    std::uint64_t firstKnown(int field, std::uint64_t from, std::uint64_t to,
                             const Leaf& leaf) const;
    std::size_t memoryBytes() const;

private:
    static constexpr int Shift = 3; // eight to a node
    struct Level {
        std::uint64_t first = 0; // the absolute node index of nodes.front()
        std::deque<TrendRange> nodes;
    };
    const TrendRange& node(std::size_t level, std::uint64_t index) const
    {
        const Level& at = m_levels[level];
        return at.nodes[std::size_t(index - at.first)];
    }
    std::vector<Level> m_levels; // from the runs of eight up
};

template <class Leaf>
TrendRange TrendPyramid::query(std::uint64_t from, std::uint64_t to, const Leaf& leaf) const
{
    TrendRange out;
    constexpr std::uint64_t Mask = (1u << Shift) - 1;
    // Level -1 is the elements; a run is taken whole once both ends are aligned to it.
    auto get = [&](int level, std::uint64_t index) -> TrendRange {
        return level < 0 ? leaf(index) : node(std::size_t(level), index);
    };
    std::uint64_t lo = from, hi = to;
    for (int level = -1; lo < hi; ++level) {
        if (level + 1 == int(m_levels.size())) {
            for (; lo < hi; ++lo)
                out.add(get(level, lo));
            break;
        }
        for (; lo < hi && (lo & Mask) != 0; ++lo)
            out.add(get(level, lo));
        for (; lo < hi && (hi & Mask) != 0; --hi)
            out.add(get(level, hi - 1));
        lo >>= Shift;
        hi >>= Shift;
    }
    return out;
}

template <class Leaf>
std::uint64_t TrendPyramid::firstKnown(int field, std::uint64_t from, std::uint64_t to,
                                       const Leaf& leaf) const
{
    auto known = [&](int level, std::uint64_t index) {
        const std::size_t f = std::size_t(field);
        if (level < 0) {
            const TrendRange range = leaf(index);
            return range.min[f] <= range.max[f];
        }
        const TrendRange& range = node(std::size_t(level), index);
        return range.min[f] <= range.max[f];
    };
    std::uint64_t i = from;
    while (i < to) {
        // The largest run that starts at i and ends by `to`.
        int level = -1;
        while (level + 1 < int(m_levels.size())) {
            const std::uint64_t size = std::uint64_t(1) << (Shift * (level + 2));
            if ((i & (size - 1)) != 0 || i + size > to)
                break;
            ++level;
        }
        const std::uint64_t n = i >> (Shift * (level + 1));
        if (!known(level, n)) {
            i += std::uint64_t(1) << (Shift * (level + 1));
            continue;
        }
        // Down to its first element with a value.
        std::uint64_t at = n;
        for (; level >= 0; --level) {
            std::uint64_t child = at << Shift;
            while (!known(level - 1, child))
                ++child;
            at = child;
        }
        return at;
    }
    return to;
}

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

struct DecimatedSeries;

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
    // Every line of the last hour is kept; older ones only as their seconds' reductions.
    static constexpr qint64 FullMs = 60LL * 60 * 1000;
    // A board that floods lines beyond the line's limit (32 a second) shortens the hour of
    // every line rather than the memory growing: older lines go into their seconds sooner.
    static constexpr std::size_t MaxFullPoints = 120'000;
    static constexpr int AdcNarrowMaximum = 255;
    static constexpr qint64 ClockSetBackMs = BoardFeed::ClockSetBackMs;

    // Each sample and event is placed at its own time (a line's at its arrival); `clock` gives
    // the wall time in milliseconds since the epoch for the axis's end; tests pass their own.
    explicit TrendHistory(std::function<qint64()> clock = {}, QObject* parent = nullptr);
    // Follows the session's samples and events from now on, starting from its link's state.
    void follow(const Session& session);

    void addSample(const BoardSample& sample);
    void addEvent(const SessionEvent& event);

    // Every line of the last hour, oldest first.
    std::span<const TrendPoint> points() const { return std::span(m_points).subspan(m_head); }
    // The seconds before them, oldest first.
    const std::deque<TrendSecond>& seconds() const { return m_seconds; }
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
    // The last line kept at or before `ms` (before the last hour, the last of its second), and
    // the first at or after it; the newest.
    std::optional<TrendPoint> pointAt(qint64 ms) const;
    std::optional<TrendPoint> pointAfter(qint64 ms) const;
    std::optional<TrendPoint> latest() const;
    // What Decimate gives for every line between `from` and `to`, with the seconds before the
    // last hour standing for their lines: the same where the columns are whole seconds there.
    std::vector<DecimatedSeries> decimate(std::span<std::int16_t TrendPoint::*const> fields,
                                          qint64 from, qint64 to, int columns) const;
    // Goes up with every sample and event: what was drawn from an older one is out of date.
    std::uint64_t revision() const { return m_revision; }
    // Bytes held, for the benchmark's figure and the tests.
    std::size_t memoryBytes() const;

    // Everything kept, copied: the last second of each older second, and every line after.
    TrendSnapshot snapshot() const;

signals:
    // A sample or an event was added; a chart coalesces these.
    void changed();

private:
    qint64 axisTime(const QDateTime& at);
    void prune();
    void compact();
    void reduce(const TrendPoint& point);
    // The seconds and then the points as one sequence, for the decimation.
    std::size_t keptCount() const { return m_seconds.size() + points().size(); }
    TrendRange rangeOf(std::size_t index) const;
    TrendRange range(std::size_t from, std::size_t to) const;
    std::size_t firstKnown(int field, std::size_t from, std::size_t to) const;

    std::function<qint64()> m_clock;
    qint64 m_started = 0;
    qint64 m_last = std::numeric_limits<qint64>::min(); // the latest axis time given out
    qint64 m_shift = 0; // what a wall clock set back is made up with
    std::vector<TrendPoint> m_points;
    std::size_t m_head = 0;         // points before it have gone; compacted now and then
    std::uint64_t m_pointsGone = 0; // the absolute index of points().front()
    std::deque<TrendSecond> m_seconds;
    std::uint64_t m_secondsGone = 0;
    TrendPyramid m_pointPyramid;
    TrendPyramid m_secondPyramid;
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
