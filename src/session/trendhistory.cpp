#include "trendhistory.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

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

TrendHistory::TrendHistory(std::function<qint64()> clock, QObject* parent)
    : QObject(parent),
      m_clock(clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); })
{
    m_started = m_clock();
    m_last = m_started;
    // Until the board is heard, there is nothing to draw a line from.
    m_gaps.push_back({m_started, TrendGap::Open});
}

void TrendHistory::follow(const Session& session)
{
    if (session.link().state == LinkState::Answering && !m_gaps.empty() &&
        m_gaps.back().to == TrendGap::Open)
        m_gaps.back().to = now();
    m_link = session.link().state;
    connect(&session, &Session::sampled, this, &TrendHistory::addSample);
    connect(&session, &Session::happened, this, &TrendHistory::addEvent);
}

qint64 TrendHistory::axisTime(const QDateTime& at)
{
    // The moment the session gives: a line's arrival, an event's time, both on the wall clock.
    qint64 ms = at.toMSecsSinceEpoch() + m_shift;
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

qint64 TrendHistory::now() const
{
    return std::max(m_clock() + m_shift, m_last);
}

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
    if (sample.powerupCount && *sample.powerupCount >= 0)
        point.powerupCount = *sample.powerupCount;
    // The first line after a gap starts a run.
    point.startsRun = std::exchange(m_runBroken, false);
    if (sample.engineTemperature)
        m_temperatureReported = true;
    if (sample.adc && *sample.adc > AdcNarrowMaximum)
        m_adcWide = true;
    // The room of points gone is used before the vector grows: its size follows what is kept.
    if (m_points.size() == m_points.capacity() && m_head > 0)
        compact();
    m_points.push_back(point);
    prune();
    ++m_revision;
    emit changed();
}

void TrendHistory::addEvent(const SessionEvent& event)
{
    const qint64 ms = axisTime(event.time);
    m_link = event.link;
    switch (event.kind) {
    case SessionEvent::Kind::LinkClosed:
    case SessionEvent::Kind::LinkSilent:
        m_runBroken = true;
        if (m_gaps.empty() || m_gaps.back().to != TrendGap::Open) {
            // Silence is told a few seconds after the board's last line: the gap begins there.
            qint64 from = ms;
            const std::span<const TrendPoint> kept = points();
            const qint64 previousEnd = m_gaps.empty() ? m_started : m_gaps.back().to;
            if (event.kind == SessionEvent::Kind::LinkSilent && !kept.empty() &&
                kept.back().ms >= previousEnd)
                from = kept.back().ms;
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

void TrendHistory::prune()
{
    const qint64 limit = m_last - KeptMs;
    while (m_head < m_points.size() &&
           (m_points[m_head].ms < limit || m_points.size() - m_head > MaxPoints))
        ++m_head;
    // Now and then rather than at every line: a flat cost per line.
    if (m_head >= std::max<std::size_t>(4096, m_points.size() / 8))
        compact();
    while (!m_events.empty() && m_events.front().ms < limit)
        m_events.pop_front();
    while (!m_gaps.empty() && m_gaps.front().to < limit)
        m_gaps.pop_front();
}

void TrendHistory::compact()
{
    m_points.erase(m_points.begin(), m_points.begin() + std::ptrdiff_t(m_head));
    m_head = 0;
}

std::optional<std::size_t> TrendHistory::pointAt(qint64 ms) const
{
    const std::span<const TrendPoint> kept = points();
    const auto after = std::upper_bound(kept.begin(), kept.end(), ms,
                                        [](qint64 t, const TrendPoint& p) { return t < p.ms; });
    if (after == kept.begin())
        return std::nullopt;
    return std::size_t(after - kept.begin() - 1);
}

std::span<const TrendPoint> TrendHistory::between(qint64 from, qint64 to) const
{
    const std::span<const TrendPoint> kept = points();
    auto first = std::lower_bound(kept.begin(), kept.end(), from,
                                  [](const TrendPoint& p, qint64 t) { return p.ms < t; });
    auto end = std::upper_bound(first, kept.end(), to,
                                [](qint64 t, const TrendPoint& p) { return t < p.ms; });
    if (first != kept.begin())
        --first;
    if (end != kept.end())
        ++end;
    return kept.subspan(std::size_t(first - kept.begin()), std::size_t(end - first));
}

std::size_t TrendHistory::memoryBytes() const
{
    return sizeof(*this) + m_points.capacity() * sizeof(TrendPoint) +
           m_events.size() * sizeof(TrendEvent) + m_gaps.size() * sizeof(TrendGap);
}

TrendSnapshot TrendHistory::snapshot() const
{
    const std::span<const TrendPoint> kept = points();
    return {{kept.begin(), kept.end()}, {m_events.begin(), m_events.end()}, start()};
}

QByteArray TrendCsv(const TrendSnapshot& snapshot, const RecordingHead& head,
                    const std::function<bool(double done)>& going)
{
    const std::vector<TrendPoint>& kept = snapshot.points;
    const std::vector<TrendEvent>& events = snapshot.events;
    qint64 first = snapshot.start;
    if (!kept.empty())
        first = std::min(first, kept.front().ms);
    if (!events.empty())
        first = std::min(first, events.front().ms);
    RecordingHead written = head;
    written.start = QDateTime::fromMSecsSinceEpoch(first);
    QByteArray out = RecordingHeadLines(written);
    const std::size_t rows = kept.size() + events.size();
    out.reserve(out.size() + qsizetype(rows) * 72);
    std::size_t made = 0;
    bool stopped = false;
    // The demo board's rows say so: from each change of port, and before the first the port of
    // the export when none was told.
    bool demo = head.demo && std::none_of(events.begin(), events.end(), [](const TrendEvent& e) {
                    return e.kind == SessionEvent::Kind::PortChosen;
                });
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
        for (; p < kept.size() && kept[p].ms <= event.ms && !stopped; ++p) {
            known = SampleOf(kept[p]);
            row(kept[p].ms, known, LinkState::Answering, {});
        }
        if (stopped)
            return {};
        const SessionEvent told{event.kind, QDateTime(), event.detail};
        if (event.kind == SessionEvent::Kind::PortChosen)
            demo = TComm::IsDemo(event.detail.toStdString());
        row(event.ms, known, event.link, told.token(), told.note());
    }
    for (; p < kept.size() && !stopped; ++p)
        row(kept[p].ms, SampleOf(kept[p]), LinkState::Answering, {});
    if (stopped)
        return {};
    return out;
}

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
                before.have = false;
                continue;
            }
            const int value = raw;
            const bool joins = before.have && !point.startsRun && point.ms >= before.ms;
            if (column >= 0 && column < columns) {
                TrendColumn& c = out[f].columns[std::size_t(column)];
                if (!c.any) {
                    c.any = true;
                    c.min = c.max = c.first = value;
                    c.joined = joins;
                    c.from = before.column;
                    c.fromValue = before.value;
                } else {
                    c.min = std::min(c.min, value);
                    c.max = std::max(c.max, value);
                }
                c.last = value;
            } else if (column >= columns && joins && before.column >= 0 &&
                       before.column < columns && !out[f].trail) {
                out[f].trail = DecimatedSeries::Trail{before.column, before.value, column, value};
            }
            before = {true, point.ms, column, value};
        }
    }
    return out;
}

DecimatedSeries Decimate(std::span<const TrendPoint> points, std::int16_t TrendPoint::*field,
                         qint64 from, qint64 to, int columns)
{
    std::int16_t TrendPoint::*const fields[] = {field};
    return std::move(Decimate(points, fields, from, to, columns).front());
}
