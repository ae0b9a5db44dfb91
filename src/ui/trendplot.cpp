#include "trendplot.h"

#include "appearance.h"
#include "trendwindow.h"

#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{

// The marks on the axis: a step or zero sent, a save confirmed or failed, a reload, a restart.
struct Mark {
    QString letter;
    QColor colour;
};

std::optional<Mark> MarkOf(const TrendEvent& event)
{
    using Kind = SessionEvent::Kind;
    if (!TrendEventName(event.kind))
        return std::nullopt;
    switch (event.kind) {
    case Kind::Step:
        return Mark{event.detail, QColor(0x55, 0x55, 0x55)};
    case Kind::Zero:
        return Mark{"0", QColor(0x55, 0x55, 0x55)};
    case Kind::SaveOk:
        return Mark{"S", QColor(0x2e, 0x7d, 0x32)};
    case Kind::SaveFailed:
        return Mark{"S!", QColor(0xc0, 0x39, 0x2b)};
    case Kind::SaveNotConfirmed:
        return Mark{"S?", QColor(0xc0, 0x39, 0x2b)};
    case Kind::Reload:
        return Mark{"R", QColor(0x1f, 0x5f, 0xbf)};
    case Kind::Restarted:
        return Mark{"P", QColor(0xd3, 0x54, 0x00)};
    case Kind::Marker:
        return Mark{"M" + event.detail, QColor(0x7b, 0x1f, 0xa2)};
    default:
        return std::nullopt;
    }
}

// The chart's greys between its base and its text: on a light palette the greys it was drawn
// in, on a dark one as far from its base.
QColor Shade(const QPalette& palette, int fromBase)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const double share = fromBase / 255.0;
    return QColor::fromRgbF(float(base.redF() + (text.redF() - base.redF()) * share),
                            float(base.greenF() + (text.greenF() - base.greenF()) * share),
                            float(base.blueF() + (text.blueF() - base.blueF()) * share));
}

// Steps of the time axis' labels, from a second to half a day.
constexpr qint64 TimeSteps[] = {1'000,     2'000,     5'000,      10'000,     15'000,    30'000,
                                60'000,    120'000,   300'000,    600'000,    900'000,   1'800'000,
                                3'600'000, 7'200'000, 10'800'000, 21'600'000, 43'200'000};

} // namespace

QColor TrendColour(TrendQuantity quantity)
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

// One strip's plot: its axis, the gaps, the events' lines, the series and the cursor.
TrendPlot::TrendPlot(const TrendChart& chart, TrendQuantity quantity, QWidget* parent)
    : QWidget(parent), m_chart(chart), m_quantity(quantity)
{
    setAttribute(Qt::WA_TransparentForMouseEvents); // the chart follows the mouse
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(70);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QRect TrendPlot::plotArea() const
{
    return rect().adjusted(TrendPlot::LeftMargin, TrendPlot::VerticalMargin,
                           -TrendPlot::RightMargin, -TrendPlot::VerticalMargin);
}

void TrendPlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect area = plotArea();
    const TrendHistory& history = m_chart.history();
    const TrendScale scale = ScaleOf(m_quantity, history.adcWide());
    p.drawPixmap(0, 0, background(scale));
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const qint64 from = m_chart.view().from();
    const qint64 to = m_chart.view().to();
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
        const qint64 end = TrendGapEnd(gap, now);
        if (end <= from || gap.from >= to)
            continue;
        // Whole pixels: a fractional or patterned fill is a slow path, and a day of short
        // silences would cost more than the data. The hatching only where it can be seen.
        const int left = int(std::floor(std::max(m_chart.view().xOf(gap.from, width), 0.0)));
        const int right = int(std::ceil(std::min(m_chart.view().xOf(end, width), double(width))));
        const QRect band(area.left() + left, area.top(), std::max(right - left, 1), area.height());
        p.fillRect(band, Shade(palette(), 0x27));
        if (band.width() >= 6)
            p.fillRect(band, QBrush(Shade(palette(), 0x4f), Qt::BDiagPattern));
    }
    // Thin pale lines, one a column, filled as opaque rectangles: a dashed or translucent
    // pen costs a stroke or a blend each, and a day of steps would cost more than the data.
    int lastMark = -1;
    for (const TrendEvent& event : history.events()) {
        const std::optional<Mark> mark = MarkOf(event);
        if (event.ms < from || event.ms > to || !mark)
            continue;
        const int at = area.left() + int(std::floor(m_chart.view().xOf(event.ms, width)));
        if (at == lastMark || at >= area.left() + width)
            continue;
        lastMark = at;
        const QColor c = MarkColour(mark->colour, palette(), QPalette::Base, 3);
        const QColor base = palette().color(QPalette::Base);
        const QColor pale((c.red() + 2 * base.red()) / 3, (c.green() + 2 * base.green()) / 3,
                          (c.blue() + 2 * base.blue()) / 3);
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
            lines << QLineF(x(double(column.from) + 0.5), y(column.fromValue), at, y(column.first));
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
    const QColor colour = MarkColour(TrendColour(m_quantity), palette(), QPalette::Base, 3);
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

    if (const std::optional<qint64> cursor = m_chart.view().cursor()) {
        if (*cursor >= from && *cursor <= to) {
            const int at = area.left() + int(std::floor(m_chart.view().xOf(*cursor, width)));
            p.fillRect(QRect(at, area.top(), 1, area.height()), palette().color(QPalette::Text));
        }
    }
}

// The axis, its numbers and the frame change only with the size and the scale: drawn once.
const QPixmap& TrendPlot::background(const TrendScale& scale)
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
    p.setPen(Shade(palette(), 0x1b));
    for (int tick : scale.ticks)
        p.drawLine(QPointF(area.left(), y(tick)), QPointF(area.right(), y(tick)));
    p.setPen(palette().color(QPalette::Text));
    QFont small = font();
    small.setPixelSize(10);
    p.setFont(small);
    for (int tick : scale.ticks) {
        p.drawText(QRectF(0, y(tick) - 7, TrendPlot::LeftMargin - 4, 14),
                   Qt::AlignRight | Qt::AlignVCenter, TrendValueText(m_quantity, tick));
    }
    p.setPen(Shade(palette(), 0x6f));
    p.drawRect(area.adjusted(0, 0, -1, -1));
    return m_background;
}

// The time under the strips, and a lettered mark for each event.
TrendAxis::TrendAxis(const TrendChart& chart, QWidget* parent) : QWidget(parent), m_chart(chart)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(Height);
}

void TrendAxis::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QRect area = rect().adjusted(TrendPlot::LeftMargin, 0, -TrendPlot::RightMargin, 0);
    const int width = area.width();
    if (width <= 0)
        return;
    const qint64 from = m_chart.view().from();
    const qint64 to = m_chart.view().to();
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
        const double at = area.left() + m_chart.view().xOf(tick, width);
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
        const double at = area.left() + std::floor(m_chart.view().xOf(event.ms, width)) + 0.5;
        QPolygonF triangle;
        triangle << QPointF(at, 20) << QPointF(at - 4, 26) << QPointF(at + 4, 26);
        const QColor colour = MarkColour(mark->colour, palette(), QPalette::Window);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(triangle);
        if (at - lastLetter < letterRoom)
            continue;
        lastLetter = at;
        p.setPen(colour);
        p.drawText(QRectF(at - 20, 26, 40, 14), Qt::AlignCenter, mark->letter);
    }
}
