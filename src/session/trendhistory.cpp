/*
 * Keeps what a session tells of the board on one time axis and serves it to the drawing and to the
 * CSV. Each sample and event gets its moment from axisTime, is appended and then pruned: old
 * points are reduced to one entry per second, and old seconds, events and gaps are dropped. Stored
 * times never go back, which the binary searches need. Seconds and points are numbered by counts
 * that go on after entries are dropped, so the pyramids' indexes stay valid. Decimate walks a
 * snapshot point by point, while TrendHistory::decimate finds its columns through the pyramids.
 */
#include "trendhistory.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

// The clamp never gives -32768, so a reading far out of range cannot turn into the one value of
// the type that lies beyond it.
std::int16_t Narrow(const std::optional<int>& value)
{
    if (!value)
        return TrendPoint::Unknown;
    // The board's fields are three or four digits; anything wider is drawn at the axis' end.
    return std::int16_t(std::clamp(*value, -32767, 32767));
}

std::optional<int> Widen(std::int16_t value)
{
    return value == TrendPoint::Unknown ? std::nullopt : std::optional<int>(value);
}

// Goes back from the narrow fields to the optional ones for the CSV. The percent of the base is
// not kept in the point but computed again from the raw value; the sample's time is left unset,
// since the caller has the moment.
BoardSample SampleOf(const TrendPoint& point)
{
    BoardSample sample;
    sample.baseRaw = Widen(point.baseRaw);
    if (sample.baseRaw)
        sample.basePercent = BasePercent(*sample.baseRaw);
    sample.coldstartPercent = Widen(point.coldstart);
    sample.adc = Widen(point.adc);
    sample.engineTemperature = Widen(point.temperature);
    if (point.powerupCount != TrendPoint::UnknownCount)
        sample.powerupCount = point.powerupCount;
    return sample;
}

} // namespace

void TrendRange::add(const TrendRange& other)
{
    for (std::size_t f = 0; f < min.size(); ++f) {
        min[f] = std::min(min[f], other.min[f]);
        max[f] = std::max(max[f], other.max[f]);
    }
}

// Unknown fields are passed over, or their marker would be taken for an extreme and drawn.
void TrendRange::add(const TrendPoint& point)
{
    for (std::size_t f = 0; f < min.size(); ++f) {
        const std::int16_t value = point.*TrendFields[f];
        if (value == TrendPoint::Unknown)
            continue;
        min[f] = std::min(min[f], value);
        max[f] = std::max(max[f], value);
    }
}

namespace
{

// Six levels: runs of up to 262,144 elements, more than the hour of lines or the day of seconds
// hold; the top level holds the few runs that remain.
constexpr std::size_t PyramidLevels = 6;

// A field without a value is told by a minimum above its maximum; one value makes the two equal.
bool Known(const TrendRange& range, int field)
{
    return range.min[std::size_t(field)] <= range.max[std::size_t(field)];
}

} // namespace

// Indexes must come in order, the newest last: an index past the last node opens the next one, and
// any other is merged into the last. With a Shift of 3, index 17 goes to node 2 of the lowest
// level (17 >> 3) and to node 0 of the next (17 >> 6). The same index may be added again with a
// wider range, as reduce does while a second fills.
void TrendPyramid::add(std::uint64_t index, const TrendRange& range)
{
    if (m_levels.empty())
        m_levels.resize(PyramidLevels);
    for (std::size_t level = 0; level < m_levels.size(); ++level) {
        Level& at = m_levels[level];
        const std::uint64_t n = index >> (Shift * (level + 1));
        // A level that is empty, or was emptied by dropBefore, takes up its numbering at the node
        // that arrives now.
        if (at.nodes.empty())
            at.first = n;
        if (n >= at.first + at.nodes.size())
            at.nodes.push_back(range);
        else
            at.nodes.back().add(range);
    }
}

void TrendPyramid::dropBefore(std::uint64_t index)
{
    for (std::size_t level = 0; level < m_levels.size(); ++level) {
        Level& at = m_levels[level];
        const int shift = Shift * int(level + 1);
        // A node goes only when its whole run lies before index. With a Shift of 3 and index 10,
        // node 0 (elements 0 to 7) goes, and node 1 (8 to 15) stays although 8 and 9 are gone; its
        // range still counts their values.
        while (!at.nodes.empty() && ((at.first + 1) << shift) <= index) {
            at.nodes.pop_front();
            ++at.first;
        }
    }
}

std::size_t TrendPyramid::memoryBytes() const
{
    std::size_t bytes = m_levels.capacity() * sizeof(Level);
    for (const Level& level : m_levels)
        bytes += level.nodes.size() * sizeof(TrendRange);
    return bytes;
}

// Without a clock of the caller's, the system's wall clock is read, in milliseconds.
TrendHistory::TrendHistory(std::function<qint64()> clock, QObject* parent)
    : QObject(parent),
      m_clock(clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); })
{
    // m_last begins at the same moment, so axisTime cannot place a line or an event before the
    // start of the history.
    m_started = m_clock();
    m_last = m_started;
    // Until the board is heard, there is nothing to draw a line from.
    m_gaps.push_back({m_started, TrendGap::Open});
}

void TrendHistory::follow(const Session& session)
{
    // A session that answers already may have told so before the connections below exist, so the
    // gap opened by the constructor is ended here rather than by an event.
    if (session.link().state == LinkState::Answering && !m_gaps.empty() &&
        m_gaps.back().to == TrendGap::Open)
        m_gaps.back().to = now();
    m_link = session.link().state;
    connect(&session, &Session::sampled, this, &TrendHistory::addSample);
    connect(&session, &Session::happened, this, &TrendHistory::addEvent);
}

// Changes m_last and perhaps m_shift, so it is called once for each arrival, in the order of
// arrival.
qint64 TrendHistory::axisTime(const QDateTime& at)
{
    // The moment the session gives: a line's arrival, an event's time, both on the wall clock.
    qint64 ms = at.toMSecsSinceEpoch() + m_shift;
    // With m_last at 10,000 and a moment of 4,000, the result is 10,000 either way. If the 6,000
    // between them exceed ClockSetBackMs, they are added to m_shift too, and a line stamped 4,500
    // next lands at 10,500. If not, m_shift stays, and later moments are held at 10,000 until they
    // pass it.
    if (ms < m_last) {
        // A wall clock set back moves the rest of the axis on, so that lines and spans never
        // fold over each other; a line that arrived just before an event told first is placed
        // at the event.
        if (m_last - ms > ClockSetBackMs)
            m_shift += m_last - ms;
        ms = m_last;
    }
    m_last = ms;
    return ms;
}

// Only reads the shift. After the clock is set back, the result stands at m_last until the next
// arrival moves the shift or the clock catches up.
qint64 TrendHistory::now() const
{
    return std::max(m_clock() + m_shift, m_last);
}

// The axis begins where the history began until KeptMs have passed, then its start moves along
// with now().
qint64 TrendHistory::start() const
{
    return std::max(m_started, now() - KeptMs);
}

void TrendHistory::addSample(const BoardSample& sample)
{
    TrendPoint point;
    point.ms = axisTime(sample.time);
    point.baseRaw = Narrow(sample.baseRaw);
    point.coldstart = Narrow(sample.coldstartPercent);
    point.adc = Narrow(sample.adc);
    point.temperature = Narrow(sample.engineTemperature);
    // A negative count is not stored; the field then keeps its default.
    if (sample.powerupCount && *sample.powerupCount >= 0)
        point.powerupCount = *sample.powerupCount;
    // The first line after a gap starts a run.
    point.startsRun = std::exchange(m_runBroken, false);
    // Stays set once a temperature came: later lines without one do not take it back. The same
    // holds for m_adcWide below.
    if (sample.engineTemperature)
        m_temperatureReported = true;
    if (sample.adc && *sample.adc > AdcNarrowMaximum)
        m_adcWide = true;
    // The room of points gone is used before the vector grows: its size follows what is kept.
    if (m_points.size() == m_points.capacity() && m_head > 0)
        compact();
    m_points.push_back(point);
    TrendRange range;
    range.add(point);
    // The new point's number counts the points already gone: with 100 gone and 5 kept, this one
    // included, it is 104. It has to be entered before prune(), which moves both counts.
    m_pointPyramid.add(m_pointsGone + points().size() - 1, range);
    prune();
    ++m_revision;
    emit changed();
}

// Only the link's events change gaps and runs; every kind is kept in m_events and moves the axis
// on.
void TrendHistory::addEvent(const SessionEvent& event)
{
    const qint64 ms = axisTime(event.time);
    m_link = event.link;
    switch (event.kind) {
    case SessionEvent::Kind::LinkClosed:
    case SessionEvent::Kind::LinkSilent:
        // Set even when a gap is open already, so that the next sample starts a run and no line is
        // drawn across the silence.
        m_runBroken = true;
        // A link that falls silent and is then closed makes one gap, not two: the second event
        // finds it open.
        if (m_gaps.empty() || m_gaps.back().to != TrendGap::Open) {
            // Silence is told a few seconds after the board's last line: the gap begins there.
            qint64 from = ms;
            const std::optional<TrendPoint> last = latest();
            // The last line counts only if it came after the previous gap ended, or the new gap
            // would overlap that one. With a gap from 5,000 to 9,000, silence told at 12,000 and
            // the last line at 5,000, the new gap begins at 12,000; with a line at 10,000 it
            // begins there.
            const qint64 previousEnd = m_gaps.empty() ? m_started : m_gaps.back().to;
            if (event.kind == SessionEvent::Kind::LinkSilent && last && last->ms >= previousEnd)
                from = last->ms;
            m_gaps.push_back({from, TrendGap::Open});
        }
        break;
    case SessionEvent::Kind::LinkLive:
        if (!m_gaps.empty() && m_gaps.back().to == TrendGap::Open)
            m_gaps.back().to = ms;
        break;
    default:
        break;
    }
    m_events.push_back({ms, event.kind, event.detail, event.link});
    prune();
    ++m_revision;
    emit changed();
}

// Ages are measured from m_last, not from the clock, so nothing is dropped while nothing arrives.
// Points are reduced before the seconds are checked, so a second made here from a point that is
// too old goes in the same call.
void TrendHistory::prune()
{
    const qint64 full = m_last - FullMs;
    // A point leaves full detail when it is older than FullMs or when more than MaxFullPoints are
    // kept, whichever comes first. It is reduced before m_head passes it; it stays in the vector
    // until compact().
    while (m_head < m_points.size() &&
           (m_points[m_head].ms < full || m_points.size() - m_head > MaxFullPoints)) {
        reduce(m_points[m_head]);
        ++m_head;
        ++m_pointsGone;
    }
    m_pointPyramid.dropBefore(m_pointsGone);
    // Now and then rather than at every line: a flat cost per line.
    if (m_head >= std::max<std::size_t>(4096, m_points.size() / 8))
        compact();
    const qint64 limit = m_last - KeptMs;
    while (!m_seconds.empty() && m_seconds.front().last.ms < limit) {
        m_seconds.pop_front();
        ++m_secondsGone;
    }
    m_secondPyramid.dropBefore(m_secondsGone);
    while (!m_events.empty() && m_events.front().ms < limit)
        m_events.pop_front();
    while (!m_gaps.empty() && m_gaps.front().to < limit)
        m_gaps.pop_front();
}

// Moves the kept points to the front. m_pointsGone does not change, so the numbers the pyramid
// uses still fit; spans and references into m_points do not survive it.
void TrendHistory::compact()
{
    m_points.erase(m_points.begin(), m_points.begin() + std::ptrdiff_t(m_head));
    m_head = 0;
}

// Points must come in time order, since only the last second is compared. Points at 7,100, 7,500
// and 7,900 ms all fall into second 7; with values 40, 55 and 48 it holds first 40, minimum 40,
// maximum 55 and last 48.
void TrendHistory::reduce(const TrendPoint& point)
{
    if (!m_seconds.empty() && m_seconds.back().second() == point.ms / 1000) {
        TrendSecond& second = m_seconds.back();
        // A value first known after an unknown one in the same second has no line into it.
        for (std::size_t f = 0; f < TrendFields.size(); ++f) {
            if (!Known(second.range, int(f)))
                second.first[f] = point.*TrendFields[f];
        }
        // Only after the loop, which asks the range what was known before this point.
        second.range.add(point);
        second.last = point;
    } else {
        TrendSecond second;
        second.last = point;
        second.range.add(point);
        for (std::size_t f = 0; f < TrendFields.size(); ++f) {
            const std::int16_t value = point.*TrendFields[f];
            second.first[f] = value;
            // One bit for each field tells that a line runs in from the second before: both ends
            // are known and the point starts no run. The bits are settled by the second's first
            // point.
            if (value != TrendPoint::Unknown && !point.startsRun && !m_seconds.empty() &&
                m_seconds.back().last.*TrendFields[f] != TrendPoint::Unknown)
                second.joins |= std::uint8_t(1u << f);
        }
        m_seconds.push_back(second);
    }
    // Also for a second that only grew: the number is then the same, and its nodes are widened.
    m_secondPyramid.add(m_secondsGone + m_seconds.size() - 1, m_seconds.back().range);
}

// The last point at or before ms. The full points are newer than the seconds, so they are asked
// first. A second answers with its last point only: with those at 7,900 and 8,900, asking for
// 8,500 gives the one at 7,900.
std::optional<TrendPoint> TrendHistory::pointAt(qint64 ms) const
{
    const std::span<const TrendPoint> kept = points();
    const auto after = std::upper_bound(kept.begin(), kept.end(), ms,
                                        [](qint64 t, const TrendPoint& p) { return t < p.ms; });
    if (after != kept.begin())
        return *(after - 1);
    const auto second =
        std::upper_bound(m_seconds.begin(), m_seconds.end(), ms,
                         [](qint64 t, const TrendSecond& s) { return t < s.last.ms; });
    if (second == m_seconds.begin())
        return std::nullopt;
    return (second - 1)->last;
}

// The first point at or after ms, so the older seconds are asked before the points. With last
// points at 7,900 and 8,900, asking for 8,000 gives 8,900, and asking for 7,900 gives that point
// itself.
std::optional<TrendPoint> TrendHistory::pointAfter(qint64 ms) const
{
    const auto second =
        std::lower_bound(m_seconds.begin(), m_seconds.end(), ms,
                         [](const TrendSecond& s, qint64 t) { return s.last.ms < t; });
    if (second != m_seconds.end())
        return second->last;
    const std::span<const TrendPoint> kept = points();
    const auto after = std::lower_bound(kept.begin(), kept.end(), ms,
                                        [](const TrendPoint& p, qint64 t) { return p.ms < t; });
    if (after == kept.end())
        return std::nullopt;
    return *after;
}

std::optional<TrendPoint> TrendHistory::latest() const
{
    if (!points().empty())
        return points().back();
    if (!m_seconds.empty())
        return m_seconds.back().last;
    return std::nullopt;
}

// Indexes run through the seconds and on into the points: with 3 seconds, index 5 is the third
// point.
TrendRange TrendHistory::rangeOf(std::size_t index) const
{
    if (index < m_seconds.size())
        return m_seconds[index].range;
    TrendRange range;
    range.add(points()[index - m_seconds.size()]);
    return range;
}

// Takes [from, to) of the joined sequence and splits it between the pyramids. With 100 seconds
// kept and 20 gone, and 500 points gone, range(90, 130) asks for seconds 110 to 120 and points 500
// to 530, ends not included. The callbacks give single elements, which the pyramids do not hold.
TrendRange TrendHistory::range(std::size_t from, std::size_t to) const
{
    const std::size_t seconds = m_seconds.size();
    TrendRange out;
    if (from < seconds) {
        out = m_secondPyramid.query(
            m_secondsGone + from, m_secondsGone + std::min(to, seconds),
            [this](std::uint64_t i) { return m_seconds[std::size_t(i - m_secondsGone)].range; });
    }
    if (to > seconds) {
        const std::span<const TrendPoint> kept = points();
        out.add(m_pointPyramid.query(m_pointsGone + std::max(from, seconds) - seconds,
                                     m_pointsGone + to - seconds, [&](std::uint64_t i) {
                                         TrendRange one;
                                         one.add(kept[std::size_t(i - m_pointsGone)]);
                                         return one;
                                     }));
    }
    return out;
}

std::size_t TrendHistory::firstKnown(int field, std::size_t from, std::size_t to) const
{
    const std::size_t seconds = m_seconds.size();
    if (from < seconds) {
        const std::uint64_t end = m_secondsGone + std::min(to, seconds);
        const std::uint64_t at =
            m_secondPyramid.firstKnown(field, m_secondsGone + from, end, [this](std::uint64_t i) {
                return m_seconds[std::size_t(i - m_secondsGone)].range;
            });
        // An answer short of the end is a find; otherwise the search goes on into the points, if
        // the range reaches them.
        if (at < end)
            return std::size_t(at - m_secondsGone);
    }
    if (to <= seconds)
        return to;
    const std::span<const TrendPoint> kept = points();
    const std::uint64_t at =
        m_pointPyramid.firstKnown(field, m_pointsGone + std::max(from, seconds) - seconds,
                                  m_pointsGone + to - seconds, [&](std::uint64_t i) {
                                      TrendRange one;
                                      one.add(kept[std::size_t(i - m_pointsGone)]);
                                      return one;
                                  });
    return std::size_t(at - m_pointsGone) + seconds;
}

// Finds each column's bounds by search and its extremes through the pyramids, so the work follows
// the number of columns rather than that of points. Unlike a snapshot, the seconds keep the
// extremes between their first and last values.
std::vector<DecimatedSeries>
TrendHistory::decimate(std::span<std::int16_t TrendPoint::*const> fields, qint64 from, qint64 to,
                       int columns) const
{
    constexpr double Far = 1e15; // as Decimate: beyond it, columns are found in doubles
    // Views without width and spans too long for the whole-number products below go the slow way.
    // Under 1e15, c * span fits 64 bits for some 9,000 columns.
    if (columns <= 0 || to <= from || double(to) - double(from) >= Far)
        return Decimate(snapshot().points, fields, from, to, columns);
    std::vector<DecimatedSeries> out(fields.size());
    for (DecimatedSeries& series : out)
        series.columns.resize(std::size_t(columns));
    std::vector<int> index(fields.size()); // each series' place in TrendFields
    // Each field has to be one of TrendFields: the place found is used as an index without a
    // check.
    for (std::size_t f = 0; f < fields.size(); ++f)
        index[f] =
            int(std::find(TrendFields.begin(), TrendFields.end(), fields[f]) - TrendFields.begin());

    // The seconds, each at its start, then the lines: one sequence in time order.
    const std::size_t seconds = m_seconds.size();
    const std::span<const TrendPoint> kept = points();
    const std::size_t count = keptCount();
    // A second stands at its start, whatever the times of its points: one whose last point came at
    // 7,900 is placed at 7,000.
    auto at = [&](std::size_t i) {
        return i < seconds ? m_seconds[i].second() * 1000 : kept[i - seconds].ms;
    };
    auto lastValue = [&](std::size_t i, int f) {
        return i < seconds ? m_seconds[i].last.*TrendFields[std::size_t(f)]
                           : kept[i - seconds].*TrendFields[std::size_t(f)];
    };
    auto firstValue = [&](std::size_t i, int f) {
        return i < seconds ? m_seconds[i].first[std::size_t(f)]
                           : kept[i - seconds].*TrendFields[std::size_t(f)];
    };
    // Whether a line runs into the element's first value from the element before.
    auto joins = [&](std::size_t i, int f) {
        if (i == 0)
            return false;
        if (i < seconds)
            return (m_seconds[i].joins >> f & 1u) != 0;
        const TrendPoint& point = kept[i - seconds];
        return point.*TrendFields[std::size_t(f)] != TrendPoint::Unknown && !point.startsRun &&
               lastValue(i - 1, f) != TrendPoint::Unknown;
    };
    // From the bound before, in widening steps: the next bound is near, and so in the cache.
    auto firstAtOrAfter = [&](std::size_t lo, qint64 ms) {
        // Everything before lo is earlier than ms, and hi is either at or after ms or the end.
        // From 10, the elements tried are 10, 11, 13 and 17; the halving below then searches only
        // the last stretch. The bounds must be asked for in rising order, as lo is never moved
        // back.
        std::size_t step = 1, hi = lo;
        while (hi < count && at(hi) < ms) {
            lo = hi + 1;
            hi = std::min(count, hi + step);
            step *= 2;
        }
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (at(mid) < ms)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    const qint64 span = to - from;
    const double scale = double(columns) / double(span);
    // A moment outside gets a column below 0 or from `columns` on. It is floored, not cut: with
    // 100 columns over 1,000 ms, 5 ms before the view is -0.5 and so column -1, not column 0.
    auto columnOf = [&](qint64 ms) -> qint64 {
        if (ms >= from && ms < to)
            return (ms - from) * columns / span;
        return qint64(std::clamp(std::floor((double(ms) - double(from)) * scale), -Far, Far));
    };
    // A column holds the offsets from ceil(c * span / columns) on, as in Decimate.
    std::vector<std::size_t> bounds(std::size_t(columns) + 1);
    // With a span of 10 and 4 columns the bounds are at offsets 0, 3, 5, 8 and 10, so the columns
    // hold 0 to 2, 3 to 4, 5 to 7 and 8 to 9. The last bound is `to` itself, which is outside the
    // view.
    for (qint64 c = 0; c <= columns; ++c)
        bounds[std::size_t(c)] = firstAtOrAfter(c == 0 ? 0 : bounds[std::size_t(c) - 1],
                                                from + (c * span + columns - 1) / columns);
    for (std::size_t c = 0; c < std::size_t(columns); ++c) {
        const std::size_t lo = bounds[c], hi = bounds[c + 1];
        if (lo == hi)
            continue;
        // One query gives the extremes of all fields, so further series cost no further search
        // here.
        const TrendRange extremes = range(lo, hi);
        const TrendRange opening = rangeOf(lo); // mostly where each series' first value is
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const int k = index[f];
            if (!Known(extremes, k))
                continue;
            // The extremes show that the field is known somewhere in the column, so the search
            // finds an element before hi.
            const std::size_t first = Known(opening, k) ? lo : firstKnown(k, lo, hi);
            TrendColumn& column = out[f].columns[c];
            column.any = true;
            column.min = extremes.min[std::size_t(k)];
            column.max = extremes.max[std::size_t(k)];
            column.first = firstValue(first, k);
            if (joins(first, k)) {
                column.joined = true;
                // May be a column left of the view, or many columns back when those between are
                // empty; the line is then drawn from there.
                column.from = columnOf(at(first - 1));
                column.fromValue = lastValue(first - 1, k);
            }
        }
    }
    // A line out of the view on the right, when the first element after it joins one inside.
    const std::size_t after = bounds.back();
    if (after < count && after > 0) {
        // The element before may itself lie left of the view when nothing is inside; no trail is
        // made then.
        const qint64 inside = columnOf(at(after - 1));
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const int k = index[f];
            if (inside >= 0 && inside < columns && joins(after, k))
                out[f].trail = DecimatedSeries::Trail{inside, lastValue(after - 1, k),
                                                      columnOf(at(after)), firstValue(after, k)};
        }
    }
    return out;
}

// An estimate: the vector counts with its spare room, the other containers only with the elements
// they hold.
std::size_t TrendHistory::memoryBytes() const
{
    std::size_t events = m_events.size() * sizeof(TrendEvent);
    for (const TrendEvent& event : m_events)
        events += std::size_t(event.detail.capacity()) * sizeof(QChar);
    return sizeof(*this) + m_points.capacity() * sizeof(TrendPoint) +
           m_seconds.size() * sizeof(TrendSecond) + m_pointPyramid.memoryBytes() +
           m_secondPyramid.memoryBytes() + events + m_gaps.size() * sizeof(TrendGap);
}

// An old second is given by its last point alone, so its extremes are not in the result. The lists
// are the snapshot's own: later pruning does not change them.
TrendSnapshot TrendHistory::snapshot() const
{
    TrendSnapshot snapshot;
    snapshot.points.reserve(keptCount());
    for (const TrendSecond& second : m_seconds)
        snapshot.points.push_back(second.last);
    const std::span<const TrendPoint> kept = points();
    snapshot.points.insert(snapshot.points.end(), kept.begin(), kept.end());
    snapshot.events.assign(m_events.begin(), m_events.end());
    snapshot.start = start();
    return snapshot;
}

// Merges points and events, both in time order, into rows. An empty result means that `going`
// asked to stop; otherwise the head lines at least are there.
QByteArray TrendCsv(const TrendSnapshot& snapshot, const RecordingHead& head,
                    const std::function<bool(double done)>& going)
{
    const std::vector<TrendPoint>& kept = snapshot.points;
    const std::vector<TrendEvent>& events = snapshot.events;
    // The earliest of the start, the first point and the first event, so that no row has negative
    // elapsed seconds.
    qint64 first = snapshot.start;
    if (!kept.empty())
        first = std::min(first, kept.front().ms);
    if (!events.empty())
        first = std::min(first, events.front().ms);
    RecordingHead written = head;
    written.start = QDateTime::fromMSecsSinceEpoch(first);
    QByteArray out = RecordingHeadLines(written);
    const std::size_t rows = kept.size() + events.size();
    // Only room made ahead: longer rows make the array grow, nothing is cut.
    out.reserve(out.size() + qsizetype(rows) * 72);
    std::size_t made = 0;
    bool stopped = false;
    // The demo board's rows say so: from each change of port, and before the first the port of
    // the export when none was told.
    bool demo = head.demo && std::none_of(events.begin(), events.end(), [](const TrendEvent& e) {
                    return e.kind == SessionEvent::Kind::PortChosen;
                });
    // Reads `demo` at the time of the call, so the order of the calls decides which rows are
    // marked. With 8,192 rows in all, `going` is first asked after row 2,048, with 0.25.
    auto row = [&](qint64 ms, const BoardSample& values, LinkState link, const QString& event,
                   const QString& note = {}) {
        RecordingRow line;
        line.time = QDateTime::fromMSecsSinceEpoch(ms);
        line.elapsedSeconds = double(ms - first) / 1000.0;
        line.values = values;
        line.link = link;
        line.event = event;
        line.note = note;
        line.demo = demo;
        out += RecordingRowLine(line, head.form);
        // Now and then: a cancel is seen within a few milliseconds.
        if (going && ++made % 2048 == 0 && !going(double(made) / double(rows)))
            stopped = true;
    };
    std::size_t p = 0;
    BoardSample known; // an event's row carries what was known at its moment
    for (const TrendEvent& event : events) {
        // A point at the very millisecond of an event is written before it, and its values are
        // then the ones the event's row carries.
        for (; p < kept.size() && kept[p].ms <= event.ms && !stopped; ++p) {
            known = SampleOf(kept[p]);
            row(kept[p].ms, known, LinkState::Answering, {});
        }
        if (stopped)
            return {};
        const SessionEvent told{event.kind, QDateTime(), event.detail};
        // Changed before the row is written, so that the row of the port's choice already carries
        // the new port's mark.
        if (event.kind == SessionEvent::Kind::PortChosen)
            demo = TComm::IsDemo(event.detail.toStdString());
        row(event.ms, known, event.link, told.token(), told.note());
    }
    for (; p < kept.size() && !stopped; ++p)
        row(kept[p].ms, SampleOf(kept[p]), LinkState::Answering, {});
    // Also catches a stop asked for in the last event's row, after which the loop above does not
    // run.
    if (stopped)
        return {};
    return out;
}

// One pass for all series. Points outside the view are walked too: those on the left give the
// lines that run in, those on the right the trail. The points should be in time order.
std::vector<DecimatedSeries> Decimate(std::span<const TrendPoint> points,
                                      std::span<std::int16_t TrendPoint::*const> fields,
                                      qint64 from, qint64 to, int columns)
{
    std::vector<DecimatedSeries> out(fields.size());
    if (columns <= 0 || to <= from)
        return out;
    for (DecimatedSeries& series : out)
        series.columns.resize(std::size_t(columns));
    // In doubles: no product of times and widths can overflow.
    const double scale = double(columns) / (double(to) - double(from));
    constexpr double Far = 1e15; // further than any line needs to reach
    // Inside the view, in whole numbers: the column of the point before is tried first, its
    // bounds known, so that a day of points costs two comparisons each rather than a division.
    const bool exact = double(to) - double(from) < Far;
    const qint64 span = exact ? to - from : 1;
    qint64 current = -1;
    qint64 currentFrom = 0; // the offsets from `from` the current column holds
    // An empty range, so that the first point in the view has its column computed.
    qint64 currentTo = 0;
    // Each series' last known point.
    struct Previous {
        bool have = false;
        qint64 ms = 0;
        qint64 column = 0;
        int value = 0;
    };
    std::vector<Previous> previous(fields.size());
    for (const TrendPoint& point : points) {
        qint64 column;
        if (exact && point.ms >= from && point.ms < to) {
            const qint64 offset = point.ms - from;
            if (offset < currentFrom || offset >= currentTo) {
                // With a span of 10 and 4 columns, offset 4 gives column 1, which holds offsets 3
                // and 4; the next point is divided again only if it falls outside these.
                current = offset * columns / span;
                // The first offsets of this column and the next: ceil(c * span / columns).
                currentFrom = (current * span + columns - 1) / columns;
                currentTo = ((current + 1) * span + columns - 1) / columns;
            }
            column = current;
        } else {
            const double x = std::floor((double(point.ms) - double(from)) * scale);
            column = qint64(std::clamp(x, -Far, Far));
        }
        for (std::size_t f = 0; f < fields.size(); ++f) {
            Previous& before = previous[f];
            const std::int16_t raw = point.*fields[f];
            if (raw == TrendPoint::Unknown) {
                // An unknown value breaks the line: the next known one is not joined to anything.
                before.have = false;
                continue;
            }
            const int value = raw;
            // A point earlier than the one before is not joined, so no line runs backwards.
            const bool joins = before.have && !point.startsRun && point.ms >= before.ms;
            if (column >= 0 && column < columns) {
                TrendColumn& c = out[f].columns[std::size_t(column)];
                if (!c.any) {
                    c.any = true;
                    c.min = c.max = c.first = value;
                    // Settled by the column's first point alone. The two values below are filled
                    // in either case and mean something only when joined is set.
                    c.joined = joins;
                    c.from = before.column;
                    c.fromValue = before.value;
                } else {
                    c.min = std::min(c.min, value);
                    c.max = std::max(c.max, value);
                }
            } else if (column >= columns && joins && before.column >= 0 &&
                       before.column < columns && !out[f].trail) {
                // Only the first line that leaves the view on the right, and only if it begins
                // inside.
                out[f].trail = DecimatedSeries::Trail{before.column, before.value, column, value};
            }
            // Kept for points outside the view as well, since the next one may be inside and
            // joined to it.
            before = {true, point.ms, column, value};
        }
    }
    return out;
}

DecimatedSeries Decimate(std::span<const TrendPoint> points, std::int16_t TrendPoint::*field,
                         qint64 from, qint64 to, int columns)
{
    // One field always gives one series, even for a view without width, so front() has something
    // to return.
    std::int16_t TrendPoint::*const fields[] = {field};
    return std::move(Decimate(points, fields, from, to, columns).front());
}
