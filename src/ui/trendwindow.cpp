/*
 * Shows the measured history as stacked strips with their latest values, in a window that can also
 * replay a recording and export a picture or a CSV. A change in the history starts a one-shot
 * timer; its redraw updates the TrendView, then the value labels and, less often, the plots, which
 * ask the chart for their decimated series while painting. The window's buttons act on that same
 * TrendView, whose signals bring the readout and the paused state back to labels and buttons.
 * Replay moves the view's cursor by a timer. Exports share one TrendExport, and finishing,
 * cancelling and closing all end in exportEnded.
 */
#include "trendwindow.h"

#include "appearance.h"
#include "filereason.h"
#include "mainwindow.h"
#include "messageboxes.h"
#include "screenfit.h"
#include "text.h"
#include "trendplot.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBuffer>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Fixed, so that a longer value or name cannot widen the column and resize the plots beside it.
constexpr int LabelColumnWidth = 190;

// Plain text, or QLabel would guess the format and show a file name such as "<b>x" as markup.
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

TrendChart::TrendChart(Session& session, const TrendHistory& history, QWidget* parent)
    : QWidget(parent), m_session(session), m_history(history), m_view(session, history)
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
    // A strip's index is also its grid row; redraw works the row out again from the strip's place
    // in m_strips, so the two must stay the same.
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
        // The number takes its curve's colour. The role passed is Window, the background behind
        // this label, where the plot passes Base for its own.
        colour.setColor(QPalette::WindowText,
                        MarkColour(TrendColour(strip.quantity), colour, QPalette::Window));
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
    connect(&m_refresh, &QTimer::timeout, this, [this] { redraw(false); });
    // Asks for a refresh each second even when the history reports no change, so that the chart is
    // kept up to date through a silence on the link.
    m_follow.setInterval(1000);
    connect(&m_follow, &QTimer::timeout, this, &TrendChart::scheduleRefresh);
    connect(&history, &TrendHistory::changed, this, &TrendChart::scheduleRefresh);
    // redraw sets m_sliding around its own m_view.update(). Without this test each refresh would
    // repaint all the plots through this signal and defeat the limit redraw puts on them. A move
    // from elsewhere repaints plots and axis at once.
    connect(&m_view, &TrendView::moved, this, [this] {
        if (m_sliding)
            return; // the refresh decides
        for (Strip& strip : m_strips)
            strip.plot->update();
        m_axis->update();
    });
    connect(&m_view, &TrendView::readoutChanged, this, &TrendChart::describe);
    connect(&m_view, &TrendView::pausedChanged, this, &TrendChart::followPaused);
    connect(&session, &Session::languageChanged, this, &TrendChart::retranslate);
    // Comes last, since it writes to the strips' labels and its refresh uses the plots and the
    // axis made above.
    retranslate();
}

void TrendChart::scheduleRefresh()
{
    // Coalesced: a flood of lines redraws at most every RefreshMs; hidden, nothing is drawn.
    if (isVisible() && !m_refresh.isActive())
        m_refresh.start();
}

// Requests made while hidden were dropped by scheduleRefresh, so what the chart holds may be old;
// the full refresh catches up. A paused chart gets that one refresh but no ticking.
void TrendChart::showEvent(QShowEvent* event)
{
    if (!m_view.paused())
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

// Resumed while hidden, the chart leaves the timer off, and showEvent starts it later. The refresh
// comes in both directions, so the strips show the state at the moment of the change.
void TrendChart::followPaused(bool paused)
{
    if (paused)
        m_follow.stop();
    else if (isVisible())
        m_follow.start();
    refresh();
}

void TrendChart::refresh()
{
    redraw(true);
}

// Brings the view, the value labels and, where due, the plots up to date. With plots true they are
// repainted whatever the limit says; the timer passes false. A refresh still waiting is dropped
// first, since this one covers it.
void TrendChart::redraw(bool plots)
{
    m_refresh.stop();
    ++m_refreshes;
    // Set before columnMs is worked out below, since the window may have been resized since the
    // last redraw.
    m_view.setColumns(m_strips[0].plot->plotArea().width());
    m_sliding = true;
    m_view.update();
    m_sliding = false;
    // The values beside the strips follow every line; the plots only as often as their newest
    // column can change, at most once a second: a day in a few hundred columns is not drawn
    // again ten times a second for a pixel that moves once a minute.
    const qint64 columnMs = (m_view.to() - m_view.from()) / std::max(m_view.columns(), 1);
    // The wait is one column's time, kept between RefreshMs and a second. An hour over 800 columns
    // is 4500 ms a column, cut to 1000; a minute over 800 is 75 ms, raised to RefreshMs if that is
    // longer. Before the first drawing m_plotted is not valid, so the plots are drawn at once.
    plots = plots || !m_plotted.isValid() ||
            m_plotted.elapsed() >= std::clamp<qint64>(columnMs, RefreshMs, 1000);
    auto* grid = static_cast<QGridLayout*>(layout());
    for (Strip& strip : m_strips) {
        // The name's parent is the panel that holds both name and value, so hiding it takes the
        // two together.
        const bool shown = m_view.shown(strip.quantity);
        strip.name->parentWidget()->setVisible(shown);
        strip.plot->setVisible(shown);
        // A hidden strip's row takes no room; the layout is touched only when that changes.
        const int row = int(&strip - m_strips.data());
        if (grid->rowStretch(row) != (shown ? 1 : 0))
            grid->setRowStretch(row, shown ? 1 : 0);
        const QString value = m_view.latest(strip.quantity);
        // Compared first, so that a screen reader is told only of a value that changed. The
        // accessible name includes the strip's name, because a bare number does not say what was
        // measured.
        if (value != strip.value->text()) {
            strip.value->setText(value);
            strip.value->setAccessibleName(strip.name->text() + ": " + value);
            TellNameChanged(strip.value);
        }
        if (plots)
            strip.plot->update();
    }
    // The axis is updated together with the plots, so that its times and marks stay over the same
    // columns. The clock restarts only here: it measures from the last drawing of the plots, not
    // from the last redraw.
    if (plots) {
        m_axis->update();
        m_plotted.start();
    }
}

void TrendChart::retranslate()
{
    setAccessibleName(m_session.text(added::TrendChartName));
    for (Strip& strip : m_strips) {
        strip.name->setText(m_session.text(TrendName(strip.quantity)));
        // Left in place, a value that had not changed would pass redraw's comparison as equal and
        // keep its accessible name in the former language.
        strip.value->clear(); // named again at the refresh
    }
    describe(m_view.readout());
    refresh();
}

void TrendChart::describe(const QString& readout)
{
    setAccessibleDescription(readout);
    QAccessibleEvent described(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}

// Called by each plot while it paints. The first to ask with a new key pays for all the strips and
// the others find the result ready. The history's revision is in the key, so new data makes the
// old series stale. The reference returned holds only until a call with another key replaces
// m_series.
const DecimatedSeries& TrendChart::series(TrendQuantity quantity, int width) const
{
    // The four strips are decimated together, once for each view and state of the history.
    const Decimation key{m_view.from(), m_view.to(), width, m_history.revision()};
    if (m_series.empty() || !(key == m_decimated)) {
        // The order must follow the numeric values of TrendQuantity, because the result is indexed
        // by the quantity itself. Swapping two fields would draw one quantity's data in another's
        // strip without an error.
        std::int16_t TrendPoint::*const fields[] = {
            TrendField(TrendQuantity::Base), TrendField(TrendQuantity::Coldstart),
            TrendField(TrendQuantity::Adc), TrendField(TrendQuantity::Temperature)};
        m_series = m_history.decimate(fields, key.from, key.to, width);
        m_decimated = key;
    }
    return m_series[std::size_t(quantity)];
}

// Turns a position in the chart into a column of the plot. The strips share one left edge, so the
// first serves for all. With the plot at x 190 and its area starting at 44, a mouse at 334 points
// at column 100. Over the label column the result is negative and is passed on as such.
void TrendChart::pointAt(const QPoint& position)
{
    const TrendPlot* plot = m_strips[0].plot;
    m_view.setColumns(plot->plotArea().width());
    m_view.pointAt(position.x() - plot->x() - plot->plotArea().left());
}

// The plots and the axis let the mouse through, so their events arrive here in the chart's own
// coordinates. Mouse tracking, set in the constructor, brings moves without a button held.
void TrendChart::mouseMoveEvent(QMouseEvent* event)
{
    pointAt(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

// Takes the focus, so that the view's keys work after a click anywhere on the chart.
void TrendChart::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    pointAt(event->position().toPoint());
}

// A key the view does not use goes to QWidget, which ignores it, and so on to the window's
// keyPressEvent. That is how Escape gets there once the chart has no use for it.
void TrendChart::keyPressEvent(QKeyEvent* event)
{
    m_view.setColumns(m_strips[0].plot->plotArea().width());
    if (m_view.press(event->key(), event->modifiers()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

namespace
{

// A top-level QWidget is a "filler" to screen readers; the trend is a window of its own.
QAccessibleInterface* TrendWindowAccessible(const QString& className, QObject* object)
{
    // Matched by the class name Qt passes in, so renaming the class means changing this string
    // too. Null for other objects leaves them to Qt's remaining factories.
    if (className == QLatin1String("TfrmTrend") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

TfrmTrend::TfrmTrend(Session& session, const TrendHistory& history, MessageBoxes& boxes,
                     QWidget* parent)
    : QWidget(parent, Qt::Window), m_session(session), m_history(history), m_boxes(boxes)
{
    setObjectName("frmTrend");
    // A static's initialiser runs once in the process, so opening further trend windows does not
    // install the factory again.
    static const bool roleKnown = [] {
        QAccessible::installFactory(TrendWindowAccessible);
        return true;
    }();
    (void)roleKnown;
    // The dialog leaves the filter picked in m_chosenFilter, from which saveCsv learns the form of
    // the CSV.
    m_chooser = [this](QWidget* parent, const QString& caption, const QString& suggested,
                       const QString& filter) {
        return QFileDialog::getSaveFileName(parent, caption, suggested, filter, &m_chosenFilter);
    };
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_spans = new QButtonGroup(this);
    // A button's index is its group id, and a click casts that id to TrendView::Span. The order
    // here, in the captions in retranslate and in the enumeration must therefore agree.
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
    // An exclusive group: checking one of the two unchecks the other, so code only has to check
    // the one that applies.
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
    auto* foot = new QHBoxLayout;
    m_legend = PlainLabel(this);
    m_legend->setObjectName("trendLegend");
    foot->addWidget(m_legend, 1);
    m_mark = new QPushButton(this);
    m_mark->setObjectName("btnTrendMark");
    m_mark->setAutoDefault(false);
    connect(m_mark, &QPushButton::clicked, this, &TfrmTrend::markRequested);
    foot->addWidget(m_mark);
    // The replay's, shown over a recording.
    m_play = new QPushButton(this);
    m_play->setObjectName("btnReplayPlay");
    m_play->setAutoDefault(false);
    m_play->hide();
    foot->addWidget(m_play);
    auto* speeds = new QButtonGroup(this);
    const int speedValues[] = {1, 10, 60};
    // The speed itself is the group id, so idClicked hands it over directly. It is also the end of
    // the object name, by which play() finds the button to check.
    for (std::size_t i = 0; i < m_speeds.size(); ++i) {
        m_speeds[i] = new QPushButton(QString("%1\u00d7").arg(speedValues[i]), this);
        m_speeds[i]->setObjectName(QString("btnReplaySpeed%1").arg(speedValues[i]));
        m_speeds[i]->setCheckable(true);
        m_speeds[i]->setAutoDefault(false);
        m_speeds[i]->hide();
        speeds->addButton(m_speeds[i], speedValues[i]);
        foot->addWidget(m_speeds[i]);
    }
    m_speeds[0]->setChecked(true);
    // While paused, a click only stores the speed for the next start; while playing, it takes
    // effect at once.
    connect(speeds, &QButtonGroup::idClicked, this, [this](int speed) {
        m_speed = speed;
        if (playing())
            play(speed);
    });
    connect(m_play, &QPushButton::clicked, this, [this] { playing() ? pause() : play(m_speed); });
    m_replay.setInterval(ReplayTickMs);
    connect(&m_replay, &QTimer::timeout, this, [this] { advance(ReplayTickMs); });
    // While an export runs: what is written, how far it got, and a way out.
    m_writing = PlainLabel(this);
    m_writing->setObjectName("trendExporting");
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("trendExportProgress");
    m_progress->setRange(0, 100);
    m_progress->setMaximumWidth(200);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName("btnTrendExportCancel");
    m_cancel->setAutoDefault(false);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_writing, m_progress, m_cancel}) {
        widget->hide();
        foot->addWidget(widget);
    }
    layout->addLayout(foot);

    m_spanButtons[std::size_t(m_chart->span())]->setChecked(true);
    m_follow->setChecked(true);
    TrendView& view = m_chart->view();
    // These connections listen to clicks, not to the checked state. pausedChanged can then check a
    // button from code, when the view was paused by other means, without calling setPaused a
    // second time.
    connect(m_spans, &QButtonGroup::idClicked, this,
            [&view](int id) { view.setSpan(TrendView::Span(id)); });
    connect(m_follow, &QPushButton::clicked, this, [&view] { view.setPaused(false); });
    connect(m_pause, &QPushButton::clicked, this, [&view] { view.setPaused(true); });
    connect(&view, &TrendView::pausedChanged, this,
            [this](bool paused) { (paused ? m_pause : m_follow)->setChecked(true); });
    connect(m_picture, &QPushButton::clicked, this, &TfrmTrend::savePicture);
    connect(m_csv, &QPushButton::clicked, this, &TfrmTrend::saveCsv);
    // Passes an empty path and error, because a cancelled export has nothing to report.
    connect(m_cancel, &QPushButton::clicked, this, [this] { exportEnded({}, {}); });
    connect(&m_export, &TrendExport::progressed, m_progress, &QProgressBar::setValue);
    connect(&m_export, &TrendExport::finished, this, &TfrmTrend::exportEnded);
    connect(&view, &TrendView::readoutChanged, this, [this](const QString& text) {
        m_readout->setText(text);
        m_readout->setAccessibleName(text);
        TellNameChanged(m_readout);
    });
    connect(&session, &Session::languageChanged, this, &TfrmTrend::retranslate);
    // The title tells whether the demo board answers, and that can change with the port, so the
    // texts are set again here too.
    connect(&session, &Session::portChanged, this, &TfrmTrend::retranslate);
    retranslate();
    resize(FittedSize(*this, QSize(1000, 640)));
    // The chart's keys work from the start, without a click on it first.
    m_chart->setFocus();
}

void TfrmTrend::retranslate()
{
    // Marked as the main window is while the demo board answers: nothing here is a board's.
    const QString title = m_session.text(added::TrendTitle);
    if (!m_file.isEmpty())
        setWindowTitle(QFileInfo(m_file).fileName() + " \u2013 " + title);
    else
        setWindowTitle(m_session.demo() ? title + " " + m_session.text(added::DemoTitle) : title);
    const AddedText spans[] = {added::TrendMinute, added::TrendTenMinutes, added::TrendHour,
                               added::TrendAll};
    for (std::size_t i = 0; i < m_spanButtons.size(); ++i)
        m_spanButtons[i]->setText(m_session.text(spans[i]));
    m_follow->setText(m_session.text(added::TrendFollow));
    m_pause->setText(m_session.text(added::TrendPause));
    m_picture->setText(m_session.text(added::TrendPicture));
    m_csv->setText(m_session.text(added::TrendCsv));
    m_mark->setText(m_session.text(added::MarkButton));
    m_cancel->setText(m_session.text(added::CancelButton));
    m_legend->setText(m_session.text(added::TrendGapLegend));
    if (!m_file.isEmpty()) {
        // Hours are not wrapped into days: 3725 seconds read 1:02:05, and 90000 read 25:00:00.
        const qint64 seconds = m_fileStart.secsTo(m_fileEnd);
        const QString length = QString("%1:%2:%3")
                                   .arg(seconds / 3600)
                                   .arg(seconds / 60 % 60, 2, 10, QChar('0'))
                                   .arg(seconds % 60, 2, 10, QChar('0'));
        m_legend->setText(m_session.text(added::RecordingSpan)
                              .arg(m_fileStart.toString("yyyy-MM-dd HH:mm:ss"),
                                   m_fileEnd.toString("yyyy-MM-dd HH:mm:ss"), length) +
                          "   " + m_session.text(added::TrendGapLegend));
        m_play->setText(m_session.text(playing() ? added::ReplayPause : added::ReplayPlay));
        for (QPushButton* button : m_speeds)
            button->setAccessibleName(m_session.text(added::ReplaySpeed) + " " + button->text());
    }
    nameExport();
    m_readout->setText(m_chart->readout());
    m_readout->setAccessibleName(m_chart->readout());
}

// Turns the window over to a recording. A file name in m_file is what title, legend and picture
// heading go by from then on, so retranslate comes last. Call it once for a window: each call adds
// a shortcut on Space, and Qt treats two on one key as ambiguous and activates neither.
void TfrmTrend::showRecording(const QString& file, const QDateTime& start, const QDateTime& end,
                              const QString& port)
{
    m_file = file;
    m_filePort = port;
    m_fileStart = start;
    m_fileEnd = end;
    for (QPushButton* button : {m_follow, m_pause, m_mark})
        button->hide();
    m_play->show();
    for (QPushButton* button : m_speeds)
        button->show();
    // Clicked rather than set on the view, so that the checked button and the span change
    // together.
    m_spanButtons[std::size_t(TrendChart::Span::All)]->click();
    // Space plays and pauses wherever the focus is; the window has no other use for it.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    connect(space, &QShortcut::activated, this, [this] { playing() ? pause() : play(m_speed); });
    retranslate();
}

void TfrmTrend::play(int speed)
{
    m_speed = speed;
    // The "d" makes the number compare whole: 10 fits only btnReplaySpeed10. The button checked
    // before cannot be unchecked by itself in its exclusive group; checking the right one releases
    // it. A speed without a button thus leaves the former one checked.
    for (QPushButton* button : m_speeds)
        button->setChecked(button->objectName().endsWith("d" + QString::number(speed)));
    TrendView& view = m_chart->view();
    // Starts over without a cursor or with one at the end, where the first tick would only stop
    // again. Anywhere else the replay goes on from the cursor.
    if (!view.cursor() || *view.cursor() >= view.to())
        view.setCursor(view.from());
    m_replay.start();
    retranslate();
}

void TfrmTrend::pause()
{
    m_replay.stop();
    retranslate();
}

// Moves the cursor by the tick's nominal length times the speed, so at 60 a tick of 100 ms would
// be six seconds of recording. Late ticks are not made up for. A cursor cleared during the replay
// starts again from the view's beginning. At the end it is held at view.to() before pausing, which
// is where play() recognises a finished replay.
void TfrmTrend::advance(qint64 ms)
{
    TrendView& view = m_chart->view();
    const qint64 at = view.cursor().value_or(view.from()) + ms * m_speed;
    if (at >= view.to()) {
        view.setCursor(view.to());
        pause();
        return;
    }
    view.setCursor(at);
}

void TfrmTrend::keyPressEvent(QKeyEvent* event)
{

    // What the chart left: Escape without a cursor to clear closes the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmTrend::closeEvent(QCloseEvent* event)
{
    // Ended with the window, so that no error box appears later for an export whose window is
    // gone, and the export buttons are enabled again if it is shown once more.
    if (m_export.running())
        exportEnded({}, {});
    QWidget::closeEvent(event);
}

void TfrmTrend::reportWriteError(const QString& path, const QString& reason)
{
    // Path and reason go into one arg() call: with two, a "%2" within the path would be taken for
    // the reason's place.
    m_boxes.error(
        this, m_exportTitle,
        m_session.text(added::TrendWriteFailed).arg(QDir::toNativeSeparators(path), reason));
}

// Asks for the file and returns its path, or an empty one when the dialog was cancelled; folder
// and error title then stay as they were. The folder is remembered as soon as it is chosen, before
// anything is written.
QString TfrmTrend::choose(const AddedText& caption, const char* extension, const QString& filter)
{
    // Not the working folder: started from the Start menu, that is the program's own, where a
    // standard user may not write.
    const QString suggested =
        QDir(m_session.recordingFolder())
            .filePath("trend-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss") + "." +
                      extension);
    const QString title = m_session.text(caption).remove('&');
    // Emptied, because the dialog preselects the filter it finds here, and one left from the other
    // kind of export would not belong.
    m_chosenFilter.clear();
    const QString path = m_chooser(this, title, suggested, filter);
    if (path.isEmpty())
        return path;
    m_session.setRecordingFolder(QFileInfo(path).absolutePath());
    // Kept for the error box, which may come long after the dialog. A caption "&Picture..." gives
    // the dialog "Picture..." and the box "Picture".
    m_exportTitle = title.endsWith("...") ? title.chopped(3) : title;
    return path;
}

// Hands the work to the export. If start refuses, nothing in the window changes. Otherwise both
// export buttons stay disabled until exportEnded, and nameExport has to follow start, since it
// does nothing unless an export is running.
void TfrmTrend::exportTo(const QString& path, TrendExport::Build build)
{
    if (!m_export.start(path, std::move(build)))
        return;
    m_picture->setEnabled(false);
    m_csv->setEnabled(false);
    m_progress->setValue(0);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_writing, m_progress, m_cancel})
        widget->show();
    nameExport();
}

// Called at the start of an export and again by retranslate, so that a change of language also
// reaches the line about a running one.
void TfrmTrend::nameExport()
{
    if (!m_export.running())
        return;
    m_writing->setText(
        m_session.text(added::TrendExporting).arg(QFileInfo(m_export.path()).fileName()));
    m_progress->setAccessibleName(m_writing->text());
}

// The one way out of an export, whether finished, failed, cancelled or closed with the window. It
// undoes what exportTo did to the buttons and the progress line before an error box can open, so
// the window is usable again behind it.
void TfrmTrend::exportEnded(const QString& path, const SystemError& error)
{
    m_export.cancel(); // the Cancel button and a closed window; nothing once it has ended
    for (QWidget* widget : std::initializer_list<QWidget*>{m_writing, m_progress, m_cancel})
        widget->hide();
    m_picture->setEnabled(true);
    m_csv->setEnabled(true);
    if (error.failed())
        reportWriteError(path, ReasonText(m_session, error));
}

void TfrmTrend::savePicture()
{
    const QString path =
        choose(added::TrendPicture, "png", m_session.text(added::TrendPictureFilter));
    if (path.isEmpty())
        return;
    // Brings values, plots and view to one moment. Otherwise the labels could be up to a second
    // ahead of the plots in the picture.
    m_chart->refresh();
    // What the picture shows, above the chart, in the language in use: a picture sent on says
    // it without the window around it.
    const TrendView& view = m_chart->view();
    const QDateTime start =
        m_file.isEmpty() ? QDateTime::fromMSecsSinceEpoch(m_history.start()) : m_fileStart;
    const QString port =
        m_file.isEmpty() ? QString::fromStdString(m_session.portName()) : m_filePort;
    QString span = m_spanButtons[std::size_t(view.span())]->text();
    span.remove('&');
    QStringList lines{
        (m_file.isEmpty() ? QString() : QFileInfo(m_file).fileName() + "   ") +
        m_session.text(added::PictureHead).arg(start.toString("yyyy-MM-dd HH:mm:ss"), port, span)};
    if (view.cursor())
        lines << m_chart->readout();
    const QFontMetrics metrics(m_chart->font());
    // A line takes the font's height and 2 pixels, with 8 more for the edges: two lines of a
    // 16-pixel font make 2 x 18 + 8 = 44.
    const int band = int(lines.size()) * (metrics.height() + 2) + 8;
    const qreal scale = m_chart->devicePixelRatioF();
    // Made in device pixels, while the ratio set next lets the painting go on in the widget's
    // units. At 1.5, a chart of 800 by 500 with a band of 44 gives 1200 by 816.
    QImage image(QSize(m_chart->width(), m_chart->height() + band) * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(m_chart->palette().color(QPalette::Window));
    {
        // The block ends this painter before render() below paints on the same image; Qt allows
        // only one active painter on a device.
        QPainter painter(&image);
        painter.setFont(m_chart->font());
        painter.setPen(m_chart->palette().color(QPalette::WindowText));
        int y = 4;
        for (const QString& line : lines) {
            painter.drawText(QRect(8, y, m_chart->width() - 16, metrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
            y += metrics.height() + 2;
        }
    }
    m_chart->render(&image, QPoint(0, band));
    // Encoded on the export's thread as well: a picture of a large window takes a while.
    exportTo(path, [image](TrendExport::Progress& progress) {
        // Runs after savePicture has returned, hence the image captured by value. A failure goes
        // through progress, because widgets, the error box among them, may be used only on the
        // main thread.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image))
            progress.fail(writer.errorString());
        return bytes;
    });
}

void TfrmTrend::saveCsv()
{
    const QString path = choose(added::TrendCsv, "csv", m_session.csvFilters());
    if (path.isEmpty())
        return;
    // Has to stand between choose(), which fills m_chosenFilter, and the reading of csvForm()
    // below, or the file would be written in the form chosen earlier.
    m_session.chooseCsvForm(m_chosenFilter);
    // Its start is the first moment kept.
    RecordingHead head = m_session.recordingHead({});
    head.form = m_session.csvForm();
    // The rows are made from a copy: the history goes on growing meanwhile.
    exportTo(path, [snapshot = m_history.snapshot(), head](TrendExport::Progress& progress) {
        // Works on its captured copies alone: reading m_session or m_history from the export's
        // thread would race with the main thread changing them.
        return TrendCsv(snapshot, head, [&](double done) { return progress.report(done); });
    });
}
