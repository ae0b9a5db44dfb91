#include "trendwindow.h"

#include "interpreter.h"
#include "mainwindow.h"
#include "messageboxes.h"
#include "text.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{

constexpr int LabelColumnWidth = 190;
constexpr int PlotLeftMargin = 44; // the axis' numbers
constexpr int PlotRightMargin = 8;
constexpr int PlotVerticalMargin = 8;
constexpr int AxisHeight = 40;

constexpr qint64 SpanMs[] = {60'000, 600'000, 3'600'000};
// Fewer than this on screen, and "all kept" shows a minute: a line of a few seconds would
// stretch across the whole width.
constexpr qint64 ShortestAllMs = 60'000;

QColor ColourOf(TrendQuantity quantity)
{
    switch (quantity) {
    case TrendQuantity::Base:
        return QColor(0x1f, 0x5f, 0xbf);
    case TrendQuantity::Coldstart:
        return QColor(0xc0, 0x39, 0x2b);
    case TrendQuantity::Adc:
        return QColor(0x2e, 0x7d, 0x32);
    case TrendQuantity::Temperature:
        return QColor(0x8e, 0x44, 0xad);
    }
    return Qt::black;
}

AddedText NameOf(TrendQuantity quantity)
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

// The marks on the axis: a step or zero sent, a save confirmed or failed, a reload, a restart.
struct Mark {
    QString letter;
    QColor colour;
    AddedText name;
};

std::optional<Mark> MarkOf(const TrendEvent& event)
{
    using Kind = SessionEvent::Kind;
    switch (event.kind) {
    case Kind::Step:
        return Mark{event.detail, QColor(0x55, 0x55, 0x55), added::TrendEventStep};
    case Kind::Zero:
        return Mark{"0", QColor(0x55, 0x55, 0x55), added::TrendEventZero};
    case Kind::SaveOk:
        return Mark{"S", QColor(0x2e, 0x7d, 0x32), added::TrendEventSaveOk};
    case Kind::SaveFailed:
        return Mark{"S!", QColor(0xc0, 0x39, 0x2b), added::TrendEventSaveFailed};
    case Kind::SaveNotConfirmed:
        return Mark{"S?", QColor(0xc0, 0x39, 0x2b), added::TrendEventSaveNotConfirmed};
    case Kind::Reload:
        return Mark{"R", QColor(0x1f, 0x5f, 0xbf), added::TrendEventReload};
    case Kind::Restarted:
        return Mark{"P", QColor(0xd3, 0x54, 0x00), added::TrendEventRestart};
    default:
        return std::nullopt;
    }
}

const QColor GapColour(0xd8, 0xd8, 0xd8);

// A gap's end while it lasts is now.
qint64 GapEnd(const TrendGap& gap, qint64 now)
{
    return gap.to == TrendGap::Open ? std::max(now, gap.from) : gap.to;
}

// Steps of the time axis' labels, from a second to half a day.
constexpr qint64 TimeSteps[] = {1'000,     2'000,     5'000,      10'000,     15'000,    30'000,
                                60'000,    120'000,   300'000,    600'000,    900'000,   1'800'000,
                                3'600'000, 7'200'000, 10'800'000, 21'600'000, 43'200'000};

QLabel* PlainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void TellNameChanged(QObject* object)
{
    QAccessibleEvent event(object, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace

TrendScale ScaleOf(TrendQuantity quantity, bool adcWide)
{
    switch (quantity) {
    case TrendQuantity::Base: // 0..50 % is the raw 0..255
        return {0, 255, {0, 51, 102, 153, 204, 255}};
    case TrendQuantity::Coldstart:
        return {0, 400, {0, 100, 200, 300, 400}};
    case TrendQuantity::Adc:
        if (adcWide)
            return {0, 999, {0, 250, 500, 750, 999}};
        return {0, 255, {0, 64, 128, 192, 255}};
    case TrendQuantity::Temperature:
        return {-40, 120, {-40, 0, 40, 80, 120}};
    }
    return {};
}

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

// One strip's plot: its axis, the gaps, the events' lines, the series and the cursor.
class TrendPlot : public QWidget
{
public:
    TrendPlot(const TrendChart& chart, TrendQuantity quantity, QWidget* parent)
        : QWidget(parent), m_chart(chart), m_quantity(quantity)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents); // the chart follows the mouse
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumHeight(70);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    QRect plotArea() const
    {
        return rect().adjusted(PlotLeftMargin, PlotVerticalMargin, -PlotRightMargin,
                               -PlotVerticalMargin);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect area = plotArea();
        const TrendHistory& history = m_chart.history();
        const TrendScale scale = ScaleOf(m_quantity, history.adcWide());
        p.drawPixmap(0, 0, background(scale));
        if (area.width() <= 0 || area.height() <= 0)
            return;
        const qint64 from = m_chart.viewFrom();
        const qint64 to = m_chart.viewTo();
        const int width = area.width();
        auto x = [&](double column) { return area.left() + column; };
        const double range = scale.maximum - scale.minimum;
        auto y = [&](int value) {
            const int shown = std::clamp(value, scale.minimum, scale.maximum);
            return area.bottom() - (shown - scale.minimum) * (area.height() - 1) / range;
        };
        p.setClipRect(area);
        const qint64 now = history.now();
        for (const TrendGap& gap : history.gaps()) {
            const qint64 end = GapEnd(gap, now);
            if (end <= from || gap.from >= to)
                continue;
            // Whole pixels: a fractional or patterned fill is a slow path, and a day of short
            // silences would cost more than the data. The hatching only where it can be seen.
            const int left = int(std::floor(std::max(m_chart.xOf(gap.from, width), 0.0)));
            const int right = int(std::ceil(std::min(m_chart.xOf(end, width), double(width))));
            const QRect band(area.left() + left, area.top(), std::max(right - left, 1),
                             area.height());
            p.fillRect(band, GapColour);
            if (band.width() >= 6)
                p.fillRect(band, QBrush(QColor(0xb0, 0xb0, 0xb0), Qt::BDiagPattern));
        }
        // Thin pale lines, one a column, filled as opaque rectangles: a dashed or translucent
        // pen costs a stroke or a blend each, and a day of steps would cost more than the data.
        int lastMark = -1;
        for (const TrendEvent& event : history.events()) {
            const std::optional<Mark> mark = MarkOf(event);
            if (event.ms < from || event.ms > to || !mark)
                continue;
            const int at = area.left() + int(std::floor(m_chart.xOf(event.ms, width)));
            if (at == lastMark || at >= area.left() + width)
                continue;
            lastMark = at;
            const QColor& c = mark->colour;
            const QColor pale((c.red() + 2 * 255) / 3, (c.green() + 2 * 255) / 3,
                              (c.blue() + 2 * 255) / 3);
            p.fillRect(QRect(at, area.top(), 1, area.height()), pale);
        }

        // Each column is one bar from its minimum to its maximum, reaching to the value before
        // it when that is in the column to its left: a day of lines is then rectangles only,
        // cheap to fill. Lines are drawn only between columns further apart.
        const DecimatedSeries& series = m_chart.series(m_quantity, width);
        QVector<QRect> bars;
        QVector<QLineF> lines;
        QVector<QPointF> dots;
        for (std::size_t c = 0; c < series.columns.size(); ++c) {
            const TrendColumn& column = series.columns[c];
            if (!column.any)
                continue;
            double top = y(column.max);
            double bottom = y(column.min);
            const double at = x(double(c) + 0.5);
            if (column.joined && column.from == qint64(c) - 1) {
                top = std::min(top, y(column.fromValue));
                bottom = std::max(bottom, y(column.fromValue));
            } else if (column.joined) {
                lines << QLineF(x(double(column.from) + 0.5), y(column.fromValue), at,
                                y(column.first));
            } else if (column.min == column.max) {
                dots << QPointF(at, y(column.min)); // a lone line of the board
            }
            const int left = area.left() + int(c);
            // As thick as the lines between columns: two pixels for a single value.
            const int high = std::max(int(std::lround(top)) - 1, area.top());
            const int low = std::min(int(std::lround(bottom)), area.bottom());
            bars << QRect(left, high, c + 1 < series.columns.size() ? 2 : 1, low - high + 1);
        }
        if (series.trail) {
            lines << QLineF(x(double(series.trail->fromColumn) + 0.5), y(series.trail->fromValue),
                            x(double(series.trail->toColumn) + 0.5), y(series.trail->toValue));
        }
        const QColor colour = ColourOf(m_quantity);
        // The bars lie inside the plot: filled without a clip, which costs each its own.
        p.setClipping(false);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRects(bars);
        p.setClipping(true);
        // Few lines: smooth ones.
        p.setRenderHint(QPainter::Antialiasing, lines.size() < 400);
        p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLines(lines);
        p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawPoints(dots);
        p.setRenderHint(QPainter::Antialiasing, false);

        if (const std::optional<qint64> cursor = m_chart.cursorTime()) {
            if (*cursor >= from && *cursor <= to) {
                const int at = area.left() + int(std::floor(m_chart.xOf(*cursor, width)));
                p.fillRect(QRect(at, area.top(), 1, area.height()),
                           palette().color(QPalette::Text));
            }
        }
    }

private:
    // The axis, its numbers and the frame change only with the size and the scale: drawn once.
    const QPixmap& background(const TrendScale& scale)
    {
        const qreal ratio = devicePixelRatioF();
        if (m_background.size() == size() * ratio && m_backgroundScale == scale.maximum)
            return m_background;
        m_backgroundScale = scale.maximum;
        m_background = QPixmap(size() * ratio);
        m_background.setDevicePixelRatio(ratio);
        m_background.fill(palette().color(QPalette::Base));
        const QRect area = plotArea();
        if (area.width() <= 0 || area.height() <= 0)
            return m_background;
        QPainter p(&m_background);
        const double range = scale.maximum - scale.minimum;
        auto y = [&](int value) {
            return area.bottom() - (value - scale.minimum) * (area.height() - 1) / range;
        };
        p.setPen(QColor(0xe4, 0xe4, 0xe4));
        for (int tick : scale.ticks)
            p.drawLine(QPointF(area.left(), y(tick)), QPointF(area.right(), y(tick)));
        p.setPen(palette().color(QPalette::Text));
        QFont small = font();
        small.setPixelSize(10);
        p.setFont(small);
        for (int tick : scale.ticks) {
            p.drawText(QRectF(0, y(tick) - 7, PlotLeftMargin - 4, 14),
                       Qt::AlignRight | Qt::AlignVCenter, TrendValueText(m_quantity, tick));
        }
        p.setPen(QColor(0x90, 0x90, 0x90));
        p.drawRect(area.adjusted(0, 0, -1, -1));
        return m_background;
    }

    QPixmap m_background;
    int m_backgroundScale = 0;
    const TrendChart& m_chart;
    TrendQuantity m_quantity;
};

// The time under the strips, and a lettered mark for each event.
class TrendAxis : public QWidget
{
public:
    TrendAxis(const TrendChart& chart, QWidget* parent) : QWidget(parent), m_chart(chart)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedHeight(AxisHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        const QRect area = rect().adjusted(PlotLeftMargin, 0, -PlotRightMargin, 0);
        const int width = area.width();
        if (width <= 0)
            return;
        const qint64 from = m_chart.viewFrom();
        const qint64 to = m_chart.viewTo();
        const qint64 span = to - from;
        QFont small = font();
        small.setPixelSize(11);
        p.setFont(small);
        const int labelWidth = p.fontMetrics().horizontalAdvance("00:00:00") + 24;
        qint64 step = TimeSteps[std::size(TimeSteps) - 1];
        for (qint64 candidate : TimeSteps) {
            if (double(candidate) * width / double(span) >= labelWidth) {
                step = candidate;
                break;
            }
        }
        const bool seconds = step < 60'000;
        // On the local clock's round times.
        const qint64 offset = qint64(QDateTime::fromMSecsSinceEpoch(from).offsetFromUtc()) * 1000;
        qint64 tick = ((from + offset) / step + 1) * step - offset;
        p.setPen(palette().color(QPalette::WindowText));
        for (; tick < to; tick += step) {
            const double at = area.left() + m_chart.xOf(tick, width);
            p.drawLine(QPointF(at, 0), QPointF(at, 4));
            const QString label =
                QDateTime::fromMSecsSinceEpoch(tick).toString(seconds ? "HH:mm:ss" : "HH:mm");
            p.drawText(QRectF(at - labelWidth / 2.0, 4, labelWidth, 14), Qt::AlignCenter, label);
        }
        QFont bold = small;
        bold.setBold(true);
        p.setFont(bold);
        // A letter where there is room for it: marks closer than a letter show their triangles.
        const int letterRoom = p.fontMetrics().horizontalAdvance("C--") + 4;
        double lastLetter = -1e9;
        for (const TrendEvent& event : m_chart.history().events()) {
            const std::optional<Mark> mark = MarkOf(event);
            if (!mark || event.ms < from || event.ms > to)
                continue;
            const double at = area.left() + std::floor(m_chart.xOf(event.ms, width)) + 0.5;
            QPolygonF triangle;
            triangle << QPointF(at, 20) << QPointF(at - 4, 26) << QPointF(at + 4, 26);
            p.setPen(Qt::NoPen);
            p.setBrush(mark->colour);
            p.drawPolygon(triangle);
            if (at - lastLetter < letterRoom)
                continue;
            lastLetter = at;
            p.setPen(mark->colour);
            p.drawText(QRectF(at - 20, 26, 40, 14), Qt::AlignCenter, mark->letter);
        }
    }

private:
    const TrendChart& m_chart;
};

TrendChart::TrendChart(Session& session, const TrendHistory& history, QWidget* parent)
    : QWidget(parent), m_session(session), m_history(history)
{
    setObjectName("trendChart");
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(2);
    QFont large = font();
    large.setPixelSize(24);
    large.setBold(true);
    for (std::size_t i = 0; i < m_strips.size(); ++i) {
        Strip& strip = m_strips[i];
        strip.quantity = TrendQuantities[i];
        auto* panel = new QWidget(this);
        panel->setFixedWidth(LabelColumnWidth);
        auto* labels = new QVBoxLayout(panel);
        labels->setContentsMargins(6, 2, 6, 2);
        labels->setSpacing(0);
        strip.name = PlainLabel(panel);
        strip.name->setObjectName(QString("trendName%1").arg(i));
        strip.name->setWordWrap(true);
        strip.value = PlainLabel(panel);
        strip.value->setObjectName(QString("trendValue%1").arg(i));
        strip.value->setFont(large);
        QPalette colour = strip.value->palette();
        colour.setColor(QPalette::WindowText, ColourOf(strip.quantity));
        strip.value->setPalette(colour);
        labels->addStretch();
        labels->addWidget(strip.name);
        labels->addWidget(strip.value);
        labels->addStretch();
        strip.plot = new TrendPlot(*this, strip.quantity, this);
        strip.plot->setObjectName(QString("trendPlot%1").arg(i));
        grid->addWidget(panel, int(i), 0);
        grid->addWidget(strip.plot, int(i), 1);
        grid->setRowStretch(int(i), 1);
    }
    m_axis = new TrendAxis(*this, this);
    m_axis->setObjectName("trendAxis");
    grid->addWidget(m_axis, int(m_strips.size()), 1);
    grid->setColumnStretch(1, 1);

    m_refresh.setSingleShot(true);
    m_refresh.setTimerType(Qt::PreciseTimer); // a coarse one may end early
    m_refresh.setInterval(RefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &TrendChart::refresh);
    m_follow.setInterval(1000);
    connect(&m_follow, &QTimer::timeout, this, &TrendChart::scheduleRefresh);
    connect(&history, &TrendHistory::changed, this, &TrendChart::scheduleRefresh);
    connect(&session, &Session::languageChanged, this, &TrendChart::retranslate);
    retranslate();
}

void TrendChart::scheduleRefresh()
{
    // Coalesced: a flood of lines redraws at most every RefreshMs; hidden, nothing is drawn.
    if (isVisible() && !m_refresh.isActive())
        m_refresh.start();
}

void TrendChart::showEvent(QShowEvent* event)
{
    if (!m_paused)
        m_follow.start();
    refresh();
    QWidget::showEvent(event);
}

void TrendChart::hideEvent(QHideEvent* event)
{
    // A closed trend wakes nobody: the idle program stays idle.
    m_follow.stop();
    m_refresh.stop();
    QWidget::hideEvent(event);
}

void TrendChart::setSpan(Span span)
{
    m_span = span;
    refresh();
}

void TrendChart::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (paused)
        m_follow.stop();
    else if (isVisible())
        m_follow.start();
    refresh();
    emit pausedChanged(paused);
}

void TrendChart::updateView()
{
    const qint64 end = m_paused ? m_to : m_history.now();
    if (m_span == Span::All) {
        const qint64 start = m_paused ? std::min(m_from, m_history.start()) : m_history.start();
        m_from = std::min(start, end - ShortestAllMs);
    } else {
        m_from = end - SpanMs[int(m_span)];
    }
    m_to = end;
}

void TrendChart::refresh()
{
    m_refresh.stop();
    ++m_refreshes;
    updateView();
    const std::span<const TrendPoint> points = m_history.points();
    for (Strip& strip : m_strips) {
        const bool shown =
            strip.quantity != TrendQuantity::Temperature || m_history.temperatureReported();
        strip.name->parentWidget()->setVisible(shown);
        strip.plot->setVisible(shown);
        // A hidden strip's row takes no room; the layout is touched only when that changes.
        auto* grid = static_cast<QGridLayout*>(layout());
        const int row = int(&strip - m_strips.data());
        if (grid->rowStretch(row) != (shown ? 1 : 0))
            grid->setRowStretch(row, shown ? 1 : 0);
        std::int16_t kept = TrendPoint::Unknown;
        if (!points.empty())
            kept = points.back().*TrendField(strip.quantity);
        const QString value = kept == TrendPoint::Unknown ? m_session.text(added::ValuesNotReadYet)
                                                          : TrendValueText(strip.quantity, kept);
        if (value != strip.value->text()) {
            strip.value->setText(value);
            strip.value->setAccessibleName(strip.name->text() + ": " + value);
            TellNameChanged(strip.value);
        }
        strip.plot->update();
    }
    m_axis->update();
    updateReadout();
}

void TrendChart::retranslate()
{
    setAccessibleName(m_session.text(added::TrendChartName));
    for (Strip& strip : m_strips) {
        strip.name->setText(m_session.text(NameOf(strip.quantity)));
        strip.value->clear(); // named again at the refresh
    }
    refresh();
}

const DecimatedSeries& TrendChart::series(TrendQuantity quantity, int width) const
{
    // The four strips are decimated together, once for each view and state of the history.
    const Decimation key{m_from, m_to, width, m_history.revision()};
    if (m_series.empty() || !(key == m_decimated)) {
        std::int16_t TrendPoint::*const fields[] = {
            TrendField(TrendQuantity::Base), TrendField(TrendQuantity::Coldstart),
            TrendField(TrendQuantity::Adc), TrendField(TrendQuantity::Temperature)};
        m_series = Decimate(m_history.between(m_from, m_to), fields, m_from, m_to, width);
        m_decimated = key;
    }
    return m_series[std::size_t(quantity)];
}

int TrendChart::plotWidth() const
{
    return m_strips[0].plot->plotArea().width();
}

double TrendChart::xOf(qint64 ms, int width) const
{
    return (double(ms) - double(m_from)) * width / double(std::max<qint64>(m_to - m_from, 1));
}

qint64 TrendChart::timeAt(double x, int width) const
{
    return m_from + qint64(std::llround(x * double(m_to - m_from) / std::max(width, 1)));
}

void TrendChart::setCursorTime(std::optional<qint64> ms)
{
    m_cursor = ms;
    for (Strip& strip : m_strips)
        strip.plot->update();
    updateReadout();
}

void TrendChart::cursorAtMouse(const QPoint& position)
{
    const TrendPlot* plot = m_strips[0].plot;
    const double x = position.x() - plot->x() - plot->plotArea().left();
    const int width = plotWidth();
    if (x < 0 || x >= width)
        return;
    setCursorTime(timeAt(std::floor(x) + 0.5, width));
}

void TrendChart::mouseMoveEvent(QMouseEvent* event)
{
    cursorAtMouse(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void TrendChart::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    cursorAtMouse(event->position().toPoint());
}

void TrendChart::moveCursor(int columns)
{
    const int width = std::max(plotWidth(), 1);
    const qint64 columnMs = std::max<qint64>((m_to - m_from) / width, 1);
    if (!m_cursor) {
        // The first press finds the newest line in view.
        const std::optional<std::size_t> at = m_history.pointAt(m_to);
        setCursorTime(at ? std::max(m_history.points()[*at].ms, m_from) : m_to);
        return;
    }
    const qint64 target = *m_cursor + columns * columnMs;
    const std::span<const TrendPoint> points = m_history.points();
    qint64 next = target;
    // To the board's next line that way, when the lines are further apart than a column.
    if (columns < 0) {
        if (const std::optional<std::size_t> at = m_history.pointAt(target))
            next = std::max(points[*at].ms, target - columnMs * 100);
    } else {
        const auto after = std::lower_bound(points.begin(), points.end(), target,
                                            [](const TrendPoint& p, qint64 t) { return p.ms < t; });
        if (after != points.end())
            next = std::min(after->ms, target + columnMs * 100);
    }
    setCursorTime(std::clamp(next, m_from, m_to));
}

void TrendChart::keyPressEvent(QKeyEvent* event)
{
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Left:
        moveCursor(-step);
        break;
    case Qt::Key_Right:
        moveCursor(step);
        break;
    case Qt::Key_Home:
        setCursorTime(m_from);
        break;
    case Qt::Key_End:
        setCursorTime(m_to);
        break;
    case Qt::Key_Escape:
        if (!m_cursor) {
            QWidget::keyPressEvent(event);
            return;
        }
        setCursorTime(std::nullopt);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

QString TrendChart::readout() const
{
    return m_readout;
}

void TrendChart::updateReadout()
{
    QString text;
    if (!m_cursor) {
        text = m_session.text(added::TrendNoCursor);
    } else {
        const qint64 at = *m_cursor;
        QStringList pieces{QDateTime::fromMSecsSinceEpoch(at).toString("HH:mm:ss")};
        const qint64 now = m_history.now();
        const std::optional<std::size_t> index = m_history.pointAt(at);
        // A gap begins at the board's last line and ends after its first line again: in it,
        // the moment has no values, unless a line came after its start.
        bool inGap = false;
        for (const TrendGap& gap : m_history.gaps()) {
            if (gap.from < at && at < GapEnd(gap, now) &&
                (!index || m_history.points()[*index].ms <= gap.from))
                inGap = true;
        }
        for (const Strip& strip : m_strips) {
            if (!strip.plot->isVisibleTo(this))
                continue;
            std::int16_t kept = TrendPoint::Unknown;
            if (index && !inGap)
                kept = m_history.points()[*index].*TrendField(strip.quantity);
            pieces << strip.name->text() + " " +
                          (kept == TrendPoint::Unknown ? m_session.text(added::TrendNoValue)
                                                       : TrendValueText(strip.quantity, kept));
        }
        if (inGap)
            pieces << m_session.text(added::TrendInGap);
        // The events within a few pixels of the cursor, by name.
        const int width = std::max(plotWidth(), 1);
        const qint64 near = std::max<qint64>((m_to - m_from) * 3 / width, 500);
        for (const TrendEvent& event : m_history.events()) {
            const std::optional<Mark> mark = MarkOf(event);
            if (!mark || std::abs(event.ms - at) > near)
                continue;
            const QString name = m_session.text(mark->name);
            pieces << (event.kind == SessionEvent::Kind::Step ? name.arg(event.detail) : name);
        }
        text = pieces.join("   ");
    }
    if (text == m_readout)
        return;
    m_readout = text;
    setAccessibleDescription(text);
    QAccessibleEvent described(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
    emit readoutChanged(text);
}

TfrmTrend::TfrmTrend(Session& session, const TrendHistory& history, MessageBoxes& boxes,
                     QWidget* parent)
    : QWidget(parent, Qt::Window), m_session(session), m_history(history), m_boxes(boxes)
{
    setObjectName("frmTrend");
    m_chooser = [](QWidget* parent, const QString& caption, const QString& suggested,
                   const QString& filter) {
        return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
    };
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_spans = new QButtonGroup(this);
    const char* spanNames[] = {"btnTrendMinute", "btnTrendTenMinutes", "btnTrendHour",
                               "btnTrendAll"};
    for (std::size_t i = 0; i < m_spanButtons.size(); ++i) {
        m_spanButtons[i] = new QPushButton(this);
        m_spanButtons[i]->setObjectName(spanNames[i]);
        m_spanButtons[i]->setCheckable(true);
        m_spanButtons[i]->setAutoDefault(false);
        // Ctrl+1 to Ctrl+4: a span without reaching for the mouse. Not the button's own
        // shortcut, which each caption's mnemonic replaces.
        auto* key = new QShortcut(
            QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_1 + int(i)))), this);
        connect(key, &QShortcut::activated, m_spanButtons[i], &QPushButton::click);
        m_spans->addButton(m_spanButtons[i], int(i));
        bar->addWidget(m_spanButtons[i]);
    }
    bar->addSpacing(16);
    m_follow = new QPushButton(this);
    m_follow->setObjectName("btnTrendFollow");
    m_pause = new QPushButton(this);
    m_pause->setObjectName("btnTrendPause");
    auto* mode = new QButtonGroup(this);
    for (QPushButton* button : {m_follow, m_pause}) {
        button->setCheckable(true);
        button->setAutoDefault(false);
        mode->addButton(button);
        bar->addWidget(button);
    }
    bar->addStretch();
    m_picture = new QPushButton(this);
    m_picture->setObjectName("btnTrendPicture");
    m_csv = new QPushButton(this);
    m_csv->setObjectName("btnTrendCsv");
    for (QPushButton* button : {m_picture, m_csv}) {
        button->setAutoDefault(false);
        bar->addWidget(button);
    }
    layout->addLayout(bar);

    m_chart = new TrendChart(session, history, this);
    layout->addWidget(m_chart, 1);
    m_readout = PlainLabel(this);
    m_readout->setObjectName("trendReadout");
    m_readout->setWordWrap(true);
    m_readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont readoutFont = m_readout->font();
    readoutFont.setPixelSize(14);
    m_readout->setFont(readoutFont);
    layout->addWidget(m_readout);
    m_legend = PlainLabel(this);
    m_legend->setObjectName("trendLegend");
    layout->addWidget(m_legend);

    m_spanButtons[std::size_t(m_chart->span())]->setChecked(true);
    m_follow->setChecked(true);
    connect(m_spans, &QButtonGroup::idClicked, this,
            [this](int id) { m_chart->setSpan(TrendChart::Span(id)); });
    connect(m_follow, &QPushButton::clicked, this, [this] { m_chart->setPaused(false); });
    connect(m_pause, &QPushButton::clicked, this, [this] { m_chart->setPaused(true); });
    connect(m_chart, &TrendChart::pausedChanged, this,
            [this](bool paused) { (paused ? m_pause : m_follow)->setChecked(true); });
    connect(m_picture, &QPushButton::clicked, this, &TfrmTrend::savePicture);
    connect(m_csv, &QPushButton::clicked, this, &TfrmTrend::saveCsv);
    connect(m_chart, &TrendChart::readoutChanged, this, [this](const QString& text) {
        m_readout->setText(text);
        m_readout->setAccessibleName(text);
        TellNameChanged(m_readout);
    });
    connect(&session, &Session::languageChanged, this, &TfrmTrend::retranslate);
    retranslate();
    resize(1000, 640);
    m_chart->setFocus();
}

void TfrmTrend::retranslate()
{
    setWindowTitle(m_session.text(added::TrendTitle));
    const AddedText spans[] = {added::TrendMinute, added::TrendTenMinutes, added::TrendHour,
                               added::TrendAll};
    for (std::size_t i = 0; i < m_spanButtons.size(); ++i)
        m_spanButtons[i]->setText(m_session.text(spans[i]));
    m_follow->setText(m_session.text(added::TrendFollow));
    m_pause->setText(m_session.text(added::TrendPause));
    m_picture->setText(m_session.text(added::TrendPicture));
    m_csv->setText(m_session.text(added::TrendCsv));
    m_legend->setText(m_session.text(added::TrendGapLegend));
    m_chart->setAccessibleDescription(m_chart->readout());
    m_readout->setText(m_chart->readout());
    m_readout->setAccessibleName(m_chart->readout());
}

void TfrmTrend::reportWriteError(const QString& path, const QString& reason)
{
    m_boxes.error(
        this, ApplicationTitle,
        m_session.text(added::TrendWriteFailed).arg(QDir::toNativeSeparators(path), reason));
}

void TfrmTrend::savePicture()
{
    const QString suggested =
        "trend-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss") + ".png";
    const QString path = m_chooser(this, m_session.text(added::TrendPicture).remove('&'), suggested,
                                   m_session.text(added::TrendPictureFilter));
    if (path.isEmpty())
        return;
    m_chart->refresh();
    const qreal scale = m_chart->devicePixelRatioF();
    QImage image(m_chart->size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(m_chart->palette().color(QPalette::Window));
    m_chart->render(&image);
    QImageWriter writer(path, "png");
    if (!writer.write(image))
        reportWriteError(path, writer.errorString());
}

void TfrmTrend::saveCsv()
{
    const QString suggested =
        "trend-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss") + ".csv";
    const QString path = m_chooser(this, m_session.text(added::TrendCsv).remove('&'), suggested,
                                   m_session.text(added::TrendCsvFilter));
    if (path.isEmpty())
        return;
    RecordingHead head;
    head.program = QString("Brenvo ") + QCoreApplication::applicationVersion();
    head.port = QString::fromStdString(m_session.portName());
    const DeviceState board = m_session.board();
    if (m_session.received() & Reported::FirmwareVersion)
        head.firmwareVersion = Decode(board.firmwareVersion).trimmed();
    if (m_session.received() & Reported::ProductId)
        head.productId = Decode(board.productId).trimmed();
    // Written whole or not at all: a file left half-written would look like a short history.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reportWriteError(path, file.errorString());
        return;
    }
    file.write(m_history.csv(head));
    if (!file.commit())
        reportWriteError(path, file.errorString());
}
