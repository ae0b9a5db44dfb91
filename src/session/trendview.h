#pragma once

// What the trend window shows, without a widget: the chart paints from it and hands it the
// mouse and the keys.
//   TrendQuantity  the four strips, with their fixed scales, value texts and names.
//   TrendView      the span, following or paused, the window of time shown, the cursor and its
//                  moves, and the read-out at the cursor, all from the TrendHistory.

#include "addedtexts.h"
#include "trendhistory.h"

#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// The quantities, top to bottom.
enum class TrendQuantity { Base, Coldstart, Adc, Temperature };
inline constexpr std::array<TrendQuantity, 4> TrendQuantities{
    TrendQuantity::Base, TrendQuantity::Coldstart, TrendQuantity::Adc, TrendQuantity::Temperature};

// A strip's fixed axis in the units of the kept values, and what its labels say.
struct TrendScale {
    int minimum = 0;
    int maximum = 0;
    std::vector<int> ticks; // in kept units
};
TrendScale ScaleOf(TrendQuantity quantity, bool adcWide);
// A kept value as the strip and the read-out show it: "25.10%", "200%", "98", "25 °C".
QString TrendValueText(TrendQuantity quantity, int kept);
std::int16_t TrendPoint::*TrendField(TrendQuantity quantity);
AddedText TrendName(TrendQuantity quantity);
// The events that get a mark on the chart and a name in the read-out; none for the others.
std::optional<AddedText> TrendEventName(SessionEvent::Kind kind);
// The note typed for the marker of that number, if any.
QString MarkerNote(const TrendHistory& history, const QString& number);
// A gap's end; while it lasts, now.
qint64 TrendGapEnd(const TrendGap& gap, qint64 now);

class TrendView : public QObject
{
    Q_OBJECT
public:
    enum class Span { Minute, TenMinutes, Hour, All };
    // Fewer than this kept, and "all kept" shows a minute: a line of a few seconds would
    // stretch across the whole width.
    static constexpr qint64 ShortestAllMs = 60'000;
    // An arrow moves the cursor a column, with Shift ten; to the board's next line that way
    // when the lines are further apart, but never more than this many columns at once.
    static constexpr int ShiftStep = 10;
    static constexpr int FurthestStep = 100;

    TrendView(const Session& session, const TrendHistory& history, QObject* parent = nullptr);

    void setSpan(Span span);
    Span span() const { return m_span; }
    // Follow puts the newest at the right; Pause holds the window of time where it is.
    void setPaused(bool paused);
    bool paused() const { return m_paused; }
    // Brings the window of time and the read-out up to what the history holds now.
    void update();
    qint64 from() const { return m_from; }
    qint64 to() const { return m_to; }
    // The plot's width in pixel columns: what the cursor's steps and "near" it are made of.
    void setColumns(int columns);
    int columns() const { return m_columns; }
    // Where a moment is, and what moment is at x, in a plot `width` columns wide.
    double xOf(qint64 ms, int width) const;
    qint64 timeAt(double x, int width) const;

    // The cursor, a moment on the axis; none hides it.
    std::optional<qint64> cursor() const { return m_cursor; }
    void setCursor(std::optional<qint64> ms);
    // The mouse at x columns from the plot's left edge; outside the plot the cursor stays.
    void pointAt(double x);
    // Left and Right (with Shift, ten columns), Home, End, Escape. False for a key it does not
    // take, and for Escape with no cursor shown (the window's own then).
    bool press(int key, Qt::KeyboardModifiers modifiers);

    // Whether a strip is shown: the engine temperature once the board reported one.
    bool shown(TrendQuantity quantity) const;
    // The newest value, as the label beside the strip says it.
    QString latest(TrendQuantity quantity) const;
    // The cursor's time, each shown value at it, "link closed or silent" inside a gap and the
    // events near it; or how to place the cursor when there is none.
    const QString& readout() const { return m_readout; }

signals:
    // The window of time or the cursor moved: what is painted is out of date.
    void moved();
    void readoutChanged(const QString& text);
    void pausedChanged(bool paused);

private:
    void step(int columns);
    void updateReadout();

    const Session& m_session;
    const TrendHistory& m_history;
    Span m_span = Span::TenMinutes;
    bool m_paused = false;
    qint64 m_from = 0;
    qint64 m_to = 1;
    int m_columns = 1;
    std::optional<qint64> m_cursor;
    QString m_readout;
};
