/*
 * Works out the window of time, the cursor and the read-out text for a trend chart, all from the
 * session's history. update() sets the window from the span and the history's present, keeping the
 * right end while paused, and then rebuilds the read-out. Mouse and key moves end in setCursor(),
 * which announces the move and rebuilds the read-out too. The cursor is a moment, not a pixel, so
 * it stays on its time while the window moves on.
 */
#include "trendview.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace
{

// Indexed by TrendView::Span, so the order must match Minute, TenMinutes and Hour. All has no
// entry: update() must branch on it before indexing.
constexpr qint64 SpanMs[] = {60'000, 600'000, 3'600'000};

} // namespace

TrendScale ScaleOf(TrendQuantity quantity, bool adcWide)
{
    switch (quantity) {
    case TrendQuantity::Base: // 0..50 % is the raw 0..255
        return {0, BaseBarMaximum, {0, 51, 102, 153, 204, 255}};
    case TrendQuantity::Coldstart:
        return {0, ColdstartBarMaximum, {0, 100, 200, 300, 400}};
    case TrendQuantity::Adc:
        if (adcWide)
            return {0, 999, {0, 250, 500, 750, 999}};
        return {0, TrendHistory::AdcNarrowMaximum, {0, 64, 128, 192, 255}};
    case TrendQuantity::Temperature:
        return {-40, 120, {-40, 0, 40, 80, 120}};
    }
    return {};
}

// `kept` must be a known value: TrendPoint::Unknown would be printed as a number, so latest() and
// updateReadout() test for it first.
QString TrendValueText(TrendQuantity quantity, int kept)
{
    switch (quantity) {
    case TrendQuantity::Base:
        return QString::number(BasePercent(kept), 'f', 2) + "%";
    case TrendQuantity::Coldstart:
        return QString::number(kept) + "%";
    case TrendQuantity::Adc:
        return QString::number(kept);
    case TrendQuantity::Temperature:
        return QString::number(kept) + QString::fromUtf8(" \u00b0C");
    }
    return {};
}

std::int16_t TrendPoint::*TrendField(TrendQuantity quantity)
{
    switch (quantity) {
    case TrendQuantity::Base:
        return &TrendPoint::baseRaw;
    case TrendQuantity::Coldstart:
        return &TrendPoint::coldstart;
    case TrendQuantity::Adc:
        return &TrendPoint::adc;
    case TrendQuantity::Temperature:
        return &TrendPoint::temperature;
    }
    return &TrendPoint::baseRaw;
}

AddedText TrendName(TrendQuantity quantity)
{
    switch (quantity) {
    case TrendQuantity::Base:
        return added::TrendBase;
    case TrendQuantity::Coldstart:
        return added::TrendColdstart;
    case TrendQuantity::Adc:
        return added::InfoAdc;
    case TrendQuantity::Temperature:
        return added::InfoEngineTemperature;
    }
    return added::TrendBase;
}

std::optional<AddedText> TrendEventName(SessionEvent::Kind kind)
{
    using Kind = SessionEvent::Kind;
    switch (kind) {
    case Kind::Step:
        return added::TrendEventStep;
    case Kind::Zero:
        return added::TrendEventZero;
    case Kind::SaveOk:
        return added::TrendEventSaveOk;
    case Kind::SaveFailed:
        return added::TrendEventSaveFailed;
    case Kind::SaveNotConfirmed:
        return added::TrendEventSaveNotConfirmed;
    case Kind::Reload:
        return added::TrendEventReload;
    case Kind::Restarted:
        return added::TrendEventRestart;
    case Kind::Marker:
        return added::TrendEventMarker;
    default: // the link's changes are the gaps; a save sent waits for its answer's mark
        return std::nullopt;
    }
}

QString MarkerNote(const TrendHistory& history, const QString& number)
{
    // Typed within a minute or so of the marker: the last events are looked at first.
    const auto& events = history.events();
    // Newest first, so the latest of several notes for one marker wins. A detail of "12 new plug"
    // gives "new plug" for number 12; the whole first word is compared, so number 1 does not match
    // it.
    for (auto e = events.rbegin(); e != events.rend(); ++e) {
        if (e->kind == SessionEvent::Kind::MarkerNote && e->detail.section(' ', 0, 0) == number)
            return e->detail.section(' ', 1);
    }
    return {};
}

qint64 TrendGapEnd(const TrendGap& gap, qint64 now)
{
    // An open gap never ends before it began, even when `now` is earlier than its start.
    return gap.to == TrendGap::Open ? std::max(now, gap.from) : gap.to;
}

TrendView::TrendView(const Session& session, const TrendHistory& history, QObject* parent)
    : QObject(parent), m_session(session), m_history(history)
{
    // The history's changed() is not connected here: the window follows new lines only when
    // update() is called.
    connect(&session, &Session::languageChanged, this, &TrendView::updateReadout);
    update();
}

void TrendView::setSpan(Span span)
{
    m_span = span;
    update();
}

void TrendView::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    // Set before update(), which reads it: pausing keeps the right end already shown, and resuming
    // jumps to the history's present.
    m_paused = paused;
    update();
    emit pausedChanged(paused);
}

void TrendView::update()
{
    const qint64 end = m_paused ? m_to : m_history.now();
    qint64 from;
    if (m_span == Span::All) {
        // Paused, what the view showed stays in it although the oldest goes meanwhile.
        const qint64 start = m_paused ? std::min(m_from, m_history.start()) : m_history.start();
        // With 20 seconds kept, the window still begins a minute before its end, and the line
        // fills only the right third.
        from = std::min(start, end - ShortestAllMs);
    } else {
        from = end - SpanMs[int(m_span)];
    }
    if (from != m_from || end != m_to) {
        m_from = from;
        m_to = end;
        emit moved();
    }
    // Needed even when the window stands still, as a new event or strip may change the text.
    updateReadout();
}

void TrendView::setColumns(int columns)
{
    // At least one, since step() and updateReadout() divide by it.
    columns = std::max(columns, 1);
    if (columns == m_columns)
        return;
    m_columns = columns;
    updateReadout(); // what is near the cursor
}

double TrendView::xOf(qint64 ms, int width) const
{
    // Not clamped: a moment before the window gives a negative x. Ten minutes across 600 columns
    // put a moment 90 seconds after m_from at x = 90.
    return (double(ms) - double(m_from)) * width / double(std::max<qint64>(m_to - m_from, 1));
}

qint64 TrendView::timeAt(double x, int width) const
{
    return m_from + qint64(std::llround(x * double(m_to - m_from) / std::max(width, 1)));
}

void TrendView::setCursor(std::optional<qint64> ms)
{
    m_cursor = ms;
    emit moved();
    updateReadout();
}

void TrendView::pointAt(double x)
{
    // An x of 90.7 becomes 90.5 below, so every position within one column gives the same moment.
    if (x < 0 || x >= m_columns)
        return;
    // The middle of the pixel column under the mouse.
    setCursor(timeAt(std::floor(x) + 0.5, m_columns));
}

bool TrendView::press(int key, Qt::KeyboardModifiers modifiers)
{
    const int columns = modifiers & Qt::ShiftModifier ? ShiftStep : 1;
    switch (key) {
    case Qt::Key_Left:
        step(-columns);
        return true;
    case Qt::Key_Right:
        step(columns);
        return true;
    case Qt::Key_Home:
        setCursor(m_from);
        return true;
    case Qt::Key_End:
        setCursor(m_to);
        return true;
    case Qt::Key_Escape:
        if (!m_cursor)
            return false;
        setCursor(std::nullopt);
        return true;
    default:
        return false;
    }
}

void TrendView::step(int columns)
{
    const qint64 columnMs = std::max<qint64>((m_to - m_from) / m_columns, 1);
    if (!m_cursor) {
        // The first press finds the newest line in view.
        const std::optional<TrendPoint> at = m_history.pointAt(m_to);
        // After a long silence that line may be older than the window, and the cursor then goes to
        // the left edge. With no line at all it goes to the right edge.
        setCursor(at ? std::max(at->ms, m_from) : m_to);
        return;
    }
    // With columns of 1000 ms, Left from second 500 aims at 499. If the last line up to there came
    // at 450, the cursor goes to it; if at 300, the cursor stops at 399, FurthestStep columns past
    // the target. With no line that way, the plain step stands.
    const qint64 target = *m_cursor + columns * columnMs;
    qint64 next = target;
    if (columns < 0) {
        if (const std::optional<TrendPoint> at = m_history.pointAt(target))
            next = std::max(at->ms, target - columnMs * FurthestStep);
    } else if (const std::optional<TrendPoint> after = m_history.pointAfter(target)) {
        next = std::min(after->ms, target + columnMs * FurthestStep);
    }
    // A moving window may have left the cursor behind; the clamp brings it back into view.
    setCursor(std::clamp(next, m_from, m_to));
}

bool TrendView::shown(TrendQuantity quantity) const
{
    return quantity != TrendQuantity::Temperature || m_history.temperatureReported();
}

QString TrendView::latest(TrendQuantity quantity) const
{
    const std::optional<TrendPoint> newest = m_history.latest();
    // Read from the newest line alone: a value it lacks shows as not read yet, even when an
    // earlier line had one.
    const std::int16_t kept = newest ? (*newest).*TrendField(quantity) : TrendPoint::Unknown;
    return kept == TrendPoint::Unknown ? m_session.text(added::ValuesNotReadYet)
                                       : TrendValueText(quantity, kept);
}

void TrendView::updateReadout()
{
    QString text;
    if (!m_cursor) {
        text = m_session.text(added::TrendNoCursor);
    } else {
        const qint64 at = *m_cursor;
        QStringList pieces{QDateTime::fromMSecsSinceEpoch(at).toString("HH:mm:ss")};
        const std::optional<TrendPoint> point = m_history.pointAt(at);
        // A gap begins at the board's last line and ends after its first line again: in it,
        // the moment has no values, unless a line came after its start.
        const qint64 now = m_history.now();
        bool inGap = false;
        for (const TrendGap& gap : m_history.gaps()) {
            // The start is excluded, so a cursor exactly on the board's last line before the gap
            // still shows that line's values.
            if (gap.from < at && at < TrendGapEnd(gap, now) && (!point || point->ms <= gap.from))
                inGap = true;
        }
        for (const TrendQuantity quantity : TrendQuantities) {
            if (!shown(quantity))
                continue;
            std::int16_t kept = TrendPoint::Unknown;
            if (point && !inGap)
                kept = (*point).*TrendField(quantity);
            pieces << m_session.text(TrendName(quantity)) + " " +
                          (kept == TrendPoint::Unknown ? m_session.text(added::TrendNoValue)
                                                       : TrendValueText(quantity, kept));
        }
        if (inGap)
            pieces << m_session.text(added::TrendInGap);
        // The events within a few pixels of the cursor, by name.
        const qint64 near = std::max<qint64>((m_to - m_from) * 3 / m_columns, 500);
        // Ten minutes across 600 columns make `near` 3000 ms; one minute would make it 300, so the
        // floor of 500 ms applies.
        for (const TrendEvent& event : m_history.events()) {
            const std::optional<AddedText> name = TrendEventName(event.kind);
            if (!name || std::abs(event.ms - at) > near)
                continue;
            const QString said = m_session.text(*name);
            if (event.kind == SessionEvent::Kind::Marker) {
                const QString note = MarkerNote(m_history, event.detail);
                // The note is joined on after arg() has run, so a "%1" typed in it stays as it is.
                pieces << said.arg(event.detail) + (note.isEmpty() ? QString() : ": " + note);
            } else {
                pieces << (event.kind == SessionEvent::Kind::Step ? said.arg(event.detail) : said);
            }
        }
        text = pieces.join("   ");
    }
    if (text == m_readout)
        return;
    m_readout = text;
    emit readoutChanged(text);
}
