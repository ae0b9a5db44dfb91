#pragma once

// The trend, from the Tools menu:
//   TfrmTrend    the window: the spans, Follow and Pause, the exports and their progress, the
//                chart and the cursor's read-out. Not modal; it follows the history while it is
//                open.
//   TrendChart   one strip per quantity on one time axis: the labels, the plots and the axis
//                (trendplot.h) painted from its TrendView (src/session), which holds the span,
//                the pause, the cursor and the read-out and is handed the mouse and the keys.
//                It redraws at most ten times a second however fast the board's lines come,
//                its plots no more often than their newest pixel column can change.
// The history (TrendHistory, src/session) is the main window's, kept from the program's start.

#include "session.h"
#include "trendexport.h"
#include "trendhistory.h"
#include "trendview.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class MessageBoxes;
class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class TrendAxis;
class TrendPlot;

class TrendChart : public QWidget
{
    Q_OBJECT
public:
    using Span = TrendView::Span;
    static constexpr int RefreshMs = 100; // at most ten redraws a second

    TrendChart(Session& session, const TrendHistory& history, QWidget* parent = nullptr);

    TrendView& view() { return m_view; }
    const TrendView& view() const { return m_view; }
    void setSpan(Span span) { m_view.setSpan(span); }
    Span span() const { return m_view.span(); }
    void setPaused(bool paused) { m_view.setPaused(paused); }
    bool paused() const { return m_view.paused(); }
    std::optional<qint64> cursorTime() const { return m_view.cursor(); }
    const QString& readout() const { return m_view.readout(); }
    qint64 viewFrom() const { return m_view.from(); }
    qint64 viewTo() const { return m_view.to(); }
    double xOf(qint64 ms, int width) const { return m_view.xOf(ms, width); }
    // Redraws so far, for the benchmark and the tests.
    int refreshes() const { return m_refreshes; }
    // Draws now what came since the last refresh (the coalescing timer does it otherwise).
    void refresh();
    void retranslate();

    const TrendHistory& history() const { return m_history; }
    // A strip's series in the view, `width` columns wide.
    const DecimatedSeries& series(TrendQuantity quantity, int width) const;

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
    // The plots too when `plots`, else when their newest column may have changed.
    void redraw(bool plots);
    void followPaused(bool paused);
    void pointAt(const QPoint& position);
    void describe(const QString& readout);

    Session& m_session;
    const TrendHistory& m_history;
    TrendView m_view;
    std::array<Strip, 4> m_strips;
    TrendAxis* m_axis = nullptr;
    QTimer m_refresh;
    QTimer m_follow; // slides the view while following, even when no line comes
    int m_refreshes = 0;
    QElapsedTimer m_plotted; // since the plots were last drawn
    bool m_sliding = false;  // the view moves on as a refresh follows the newest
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
    // The exports' thread and its disk; tests give it a disk of their own.
    TrendExport& exporter() { return m_export; }
    // Tests answer the file dialog themselves.
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    // Exports to the file the chooser names, proposed in the folder the program's files went to
    // last (the documents folder at first), written off the GUI thread while a bar shows how far
    // it got; errors in a box titled by the command, naming the file and the reason.
    void savePicture();
    void saveCsv();
    void retranslate();
    // Over a recording read from `file` rather than the live history: titled with its name, its
    // start, end and length under the chart, and a replay instead of Follow, Pause and Mark.
    void showRecording(const QString& file, const QDateTime& start, const QDateTime& end,
                       const QString& port);
    const QString& recordingFile() const { return m_file; }
    // The replay: the cursor runs through the recording at `speed` times the time it took,
    // from where it is (the start when it is at the end or nowhere) to the end.
    static constexpr int ReplayTickMs = 100;
    void play(int speed);
    void pause();
    bool playing() const { return m_replay.isActive(); }
    int speed() const { return m_speed; }
    // One tick of the replay, `ms` of the wall clock later; the tests' clock.
    void advance(qint64 ms);

signals:
    // The Mark button: the main window puts the marker and asks for its note.
    void markRequested();

protected:
    // Closing the window cancels an export that runs.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString choose(const AddedText& caption, const char* extension, const QString& filter);
    void exportTo(const QString& path, TrendExport::Build build);
    void exportEnded(const QString& path, const SystemError& error);
    void nameExport();
    void reportWriteError(const QString& path, const QString& reason);

    Session& m_session;
    const TrendHistory& m_history;
    MessageBoxes& m_boxes;
    FileChooser m_chooser;
    TrendExport m_export;
    QString m_exportTitle;  // the box's, should the export fail
    QString m_chosenFilter; // by the system's dialog
    TrendChart* m_chart = nullptr;
    QButtonGroup* m_spans = nullptr;
    std::array<QPushButton*, 4> m_spanButtons{};
    QPushButton* m_follow = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_picture = nullptr;
    QPushButton* m_csv = nullptr;
    QPushButton* m_mark = nullptr;
    QPushButton* m_play = nullptr;
    std::array<QPushButton*, 3> m_speeds{};
    QTimer m_replay;
    int m_speed = 1;
    QString m_file;
    QString m_filePort;
    QDateTime m_fileStart;
    QDateTime m_fileEnd;
    QLabel* m_writing = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_readout = nullptr;
    QLabel* m_legend = nullptr;
};
