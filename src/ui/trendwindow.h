#pragma once

// The trend, from the Tools menu:
//   TfrmTrend    the window: the spans, Follow and Pause, the exports, the chart and the cursor's
//                read-out. Not modal; it follows the history while it is open.
//   TrendChart   one strip per quantity on one time axis, with the view (span, followed or
//                paused) and the cursor; it redraws at most ten times a second however fast
//                the board's lines come.
//   TrendPlot    one strip's plot, painted with QPainter from the decimated series (Qt Charts
//                is GPL-only in Qt's open-source edition).
//   TrendAxis    the time axis under the strips, with the marks of the events.
// The history (TrendHistory, src/session) is the main window's, kept from the program's start.

#include "session.h"
#include "trendhistory.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class MessageBoxes;
class QButtonGroup;
class QLabel;
class QPushButton;
class TrendAxis;
class TrendPlot;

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

class TrendChart : public QWidget
{
    Q_OBJECT
public:
    enum class Span { Minute, TenMinutes, Hour, All };
    static constexpr int RefreshMs = 100; // at most ten redraws a second

    TrendChart(Session& session, const TrendHistory& history, QWidget* parent = nullptr);

    void setSpan(Span span);
    Span span() const { return m_span; }
    // Follow puts the newest at the right; Pause holds the view where it is.
    void setPaused(bool paused);
    bool paused() const { return m_paused; }
    // The cursor, a moment on the axis; none hides it.
    void setCursorTime(std::optional<qint64> ms);
    std::optional<qint64> cursorTime() const { return m_cursor; }
    // What the read-out says: the cursor's time and every value at that moment.
    QString readout() const;
    // The view's ends as last drawn.
    qint64 viewFrom() const { return m_from; }
    qint64 viewTo() const { return m_to; }
    // Redraws so far, for the benchmark and the tests.
    int refreshes() const { return m_refreshes; }
    // Draws now what came since the last refresh (the coalescing timer does it otherwise).
    void refresh();
    void retranslate();

    const TrendHistory& history() const { return m_history; }
    Session& session() const { return m_session; }
    // Where a time is, and what time is at, in a plot's coordinates.
    double xOf(qint64 ms, int width) const;
    qint64 timeAt(double x, int width) const;
    // A strip's series in the view, `width` columns wide.
    const DecimatedSeries& series(TrendQuantity quantity, int width) const;

signals:
    void readoutChanged(const QString& text);
    void pausedChanged(bool paused);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Strip {
        TrendQuantity quantity;
        QLabel* name = nullptr;
        QLabel* value = nullptr;
        TrendPlot* plot = nullptr;
    };
    void scheduleRefresh();
    void updateView();
    void updateReadout();
    void moveCursor(int columns);
    void cursorAtMouse(const QPoint& position);
    int plotWidth() const;

    Session& m_session;
    const TrendHistory& m_history;
    std::array<Strip, 4> m_strips;
    TrendAxis* m_axis = nullptr;
    Span m_span = Span::TenMinutes;
    bool m_paused = false;
    qint64 m_from = 0;
    qint64 m_to = 1;
    std::optional<qint64> m_cursor;
    QString m_readout;
    QTimer m_refresh;
    QTimer m_follow; // slides the view while following, even when no line comes
    int m_refreshes = 0;
    struct Decimation {
        qint64 from = 0;
        qint64 to = 0;
        int width = 0;
        std::uint64_t revision = 0;
        bool operator==(const Decimation&) const = default;
    };
    mutable Decimation m_decimated;
    mutable std::vector<DecimatedSeries> m_series;
};

class TfrmTrend : public QWidget
{
    Q_OBJECT
public:
    // Asks where to save: a caption, a suggested file name and a filter; empty when cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& caption,
                                              const QString& suggested, const QString& filter)>;

    TfrmTrend(Session& session, const TrendHistory& history, MessageBoxes& boxes,
              QWidget* parent = nullptr);

    TrendChart* chart() const { return m_chart; }
    // Tests answer the file dialog themselves.
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    // Exports to the file the chooser names; errors in a box naming the file and the reason.
    void savePicture();
    void saveCsv();
    void retranslate();

private:
    void reportWriteError(const QString& path, const QString& reason);

    Session& m_session;
    const TrendHistory& m_history;
    MessageBoxes& m_boxes;
    FileChooser m_chooser;
    TrendChart* m_chart = nullptr;
    QButtonGroup* m_spans = nullptr;
    std::array<QPushButton*, 4> m_spanButtons{};
    QPushButton* m_follow = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_picture = nullptr;
    QPushButton* m_csv = nullptr;
    QLabel* m_readout = nullptr;
    QLabel* m_legend = nullptr;
};
