/*
 * Tests a chart in two ways. Some tests fill a TrendHistory by hand, on a FakeClock counted from
 * Start, and compare pixels of the grabbed image with places worked out by Chart::at. The others
 * write board lines to a pseudo-terminal or rows to a file, wait until the window's history holds
 * them, and then check labels, keys, markers, replay and exports. Board lines, file work and
 * redraws arrive through the event loop, so a QTRY check has to come before code that relies on
 * their result. SlowDisk and Gate stand in for disks that are full or do not answer.
 */
#include "tst_mainwindow.h"

#include "../session/csvreader.h"
#include "gate.h"
#include "markerbox.h"
#include "recorder.h"
#include "sessionevents.h"
#include "slowdisk.h"
#include "testpty.h"
#include "trendwindow.h"

#include <QAccessible>
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>

// The trend window over the real main window and its history, with a pseudo-terminal as the
// board; the chart itself is also drawn from a history of the test's own, on a clock of its
// own, and its pixels looked at.

namespace
{

// Milliseconds since the epoch, and a whole hour in UTC, as it divides by 3'600'000. Second n of a
// hand-made history is Start + n * 1000.
constexpr qint64 Start = 1'800'000'000'000;

// The function handed out captures `this`, so a change to `now` is seen at once by whoever holds
// it, and the clock must stay where it is and outlive that holder.
struct FakeClock {
    qint64 now = Start;
    std::function<qint64()> function()
    {
        return [this] { return now; };
    }
};

// Only the base and the ADC reading vary. Coldstart is a constant 200 and no engine temperature is
// set, which is why the fourth strip is expected to stay hidden in the chart test.
BoardSample Sample(qint64 second, int base, int adc)
{
    BoardSample sample;
    sample.time = QDateTime::fromMSecsSinceEpoch(Start + second * 1000);
    sample.baseRaw = base;
    sample.coldstartPercent = 200;
    sample.adc = adc;
    return sample;
}

// Counts seconds from Start as Sample does, so that an event and a line given the same second fall
// on the same millisecond.
SessionEvent Event(qint64 second, SessionEvent::Kind kind)
{
    return TestEvent(QDateTime::fromMSecsSinceEpoch(Start + second * 1000), kind);
}

// The last minute: a line a second with base 128 and one spike to 255 at 20 s, and the link
// silent from the line at 30 s until 40 s.
void FillMinute(TrendHistory& history, FakeClock& clock)
{
    history.addEvent(Event(0, SessionEvent::Kind::LinkLive));
    for (int second = 0; second < 60; ++second) {
        // The clock moves before the entries of that second are added, so the history does not
        // meet a time ahead of its own.
        clock.now = Start + second * 1000;
        // Told at 33 s although the last line came at 30 s; the chart test wants no curve from
        // 31.5 s on, so the gap has to reach back before this event. It stands ahead of the
        // `continue` below, which would otherwise skip it.
        if (second == 33)
            history.addEvent(Event(33, SessionEvent::Kind::LinkSilent));
        // Leaves out the nine lines of seconds 31 to 39, so 51 of the 60 are added.
        if (second > 30 && second < 40)
            continue;
        // The link's return goes in ahead of the line of the same second, so the curve starts anew
        // from the line at 40 s.
        if (second == 40)
            history.addEvent(Event(40, SessionEvent::Kind::LinkLive));
        history.addSample(Sample(second, second == 20 ? 255 : 128, 100));
    }
    // One second past the last line: a view of one minute then runs from Start to Start + 60 s,
    // and second n lies n sixtieths across the plot.
    clock.now = Start + 60'000;
}

// Smoothed lines mix their colour with the background, so each channel may be off by up to 59.
// That still tells the two curves apart: their blue channels are 0xbf and 0x32, 191 and 50, and no
// value is within 59 of both.
bool Near(QRgb pixel, const QColor& colour)
{
    return std::abs(qRed(pixel) - colour.red()) < 60 &&
           std::abs(qGreen(pixel) - colour.green()) < 60 &&
           std::abs(qBlue(pixel) - colour.blue()) < 60;
}

// A chart of its own, shown, over a history the test fills.
struct Chart {
    // The order of the members matters. The history is built with the clock's function, and on
    // destruction the chart goes first, while the history and the clock it draws from still exist.
    FakeClock clock;
    TrendHistory history{clock.function()};
    std::unique_ptr<TrendChart> chart;

    explicit Chart(Session& session)
    {
        chart = std::make_unique<TrendChart>(session, history);
        // A fixed size keeps the pixel distances in the tests, such as 8 or 30 rows, the same
        // share of a strip from run to run.
        chart->resize(900, 560);
    }
    void show()
    {
        chart->show();
        // A QVERIFY that fails in a helper leaves the helper alone: the test is marked as failed,
        // and its next line still runs.
        QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
    }
    QImage image()
    {
        // New samples are drawn at a later turn of the event loop. Refreshing by hand brings the
        // chart up to date before it is grabbed, with no wait.
        chart->refresh();
        return chart->grab().toImage();
    }
    QWidget* plot(int strip) const
    {
        // Strips count from 0: base correction, coldstart correction, ADC reading, engine
        // temperature.
        return chart->findChild<QWidget*>(QString("trendPlot%1").arg(strip));
    }
    // Where a moment and a value of a strip are in the chart's image.
    QPoint at(int strip, qint64 ms, int value)
    {
        const QWidget* plot = chart->findChild<QWidget*>(QString("trendPlot%1").arg(strip));
        // The drawing area inside a plot: 44 pixels at the left and 8 on the other sides are
        // margin. These numbers have to agree with the plot's own, or the points computed here
        // miss the curve.
        const QRect area = plot->rect().adjusted(44, 8, -8, -8).translated(plot->pos());
        // Asked anew on each call, because the ADC axis depends on what the history holds: the
        // same value can have another place after a large reading.
        const TrendScale scale = ScaleOf(TrendQuantities[std::size_t(strip)], history.adcWide());
        const double x = chart->xOf(ms, area.width());
        // Image rows grow downwards, hence the subtraction from the bottom. The height less one
        // puts the maximum on the top row itself: in an area 101 rows high with an axis of 0..255,
        // 255 lies 100 rows above the bottom and 128 lies 128 * 100 / 255, about 50.
        const double y = area.bottom() - double(value - scale.minimum) * (area.height() - 1) /
                                             (scale.maximum - scale.minimum);
        return QPoint(area.left() + int(x), int(std::lround(y)));
    }
    // Whether the strip's colour is within `rows` of the point, in its column.
    static bool drawnNear(const QImage& image, QPoint point, int rows, const QColor& colour)
    {
        // Searches one column only, `rows` up and down: 1 looks at three pixels, 8 at seventeen. A
        // steep line is found as soon as it crosses one of them.
        for (int dy = -rows; dy <= rows; ++dy) {
            if (Near(image.pixel(point.x(), point.y() + dy), colour))
                return true;
        }
        return false;
    }
};

// The pixel tests find the curves by these two colours, so they must follow the pens of strips 0
// and 2.
const QColor Blue(0x1f, 0x5f, 0xbf);  // base correction
const QColor Green(0x2e, 0x7d, 0x32); // ADC reading

// The trend is a window of its own, not the main window's child.
TfrmTrend* FindTrend()
{
    // Takes the first trend window it meets, hidden or not. Windows of recordings have the same
    // class, so tests that use this open no recording.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* trend = qobject_cast<TfrmTrend*>(window))
            return trend;
    }
    return nullptr;
}

TfrmTrend* OpenTrend(Window& w)
{
    // Goes through the shortcut as the operator would. The result is null when no window came or
    // it was not exposed in time, so callers check the pointer before they use it.
    QTest::keyClick(w.form.get(), Qt::Key_T, Qt::ControlModifier);
    auto* trend = FindTrend();
    return trend && QTest::qWaitForWindowExposed(trend) ? trend : nullptr;
}

QString Accessible(QWidget* widget, QAccessible::Text text)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    // A widget without an accessible interface gives an empty text, which fails the caller's
    // comparison and does not crash the run.
    return accessible ? accessible->text(text) : QString();
}

TfrmTrend* RecordingWindow(const QString& path)
{
    // Closed windows that still exist are passed over by the visibility check. The path is
    // compared as a string, so it must be spelled as it was given to openRecording().
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* trend = qobject_cast<TfrmTrend*>(window);
            trend && trend->recordingFile() == path && trend->isVisible())
            return trend;
    }
    return nullptr;
}

QByteArray Row(const QString& time, const QString& rest)
{
    // `rest` must carry the commas of its empty fields: nine of them for the present form, which
    // with the one added here makes eleven fields.
    return (time + "," + rest + "\r\n").toUtf8();
}

} // namespace

class TestTrend : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QDir::setCurrent(DATA_DIR); }
    void chartShowsTheSpikeTheGapAndFixedAxes();
    void adcAxisWidensForALargerReading();
    void floodIsDrawnOnce();
    void pauseHoldsTheView();
    void openedFromTheMenuWithTheCursorReadout_data();
    void openedFromTheMenuWithTheCursorReadout();
    void keptBeforeTheWindowOpened();
    void aWindowOfItsOwnWithTheMainWindowsKeys();
    void markersWhileDriving();
    void recordingOpensInAWindowOfItsOwn();
    void filesOfEveryFormOpen_data();
    void filesOfEveryFormOpen();
    void replayRunsToTheEnd_data();
    void replayRunsToTheEnd();
    void exportsPictureAndCsv();
    void exportErrorNamesTheFile_data();
    void exportErrorNamesTheFile();
    void exportOnAHungDiskLeavesTheWindowAnswering();
};

void TestTrend::chartShowsTheSpikeTheGapAndFixedAxes()
{
    // The window only lends its session to the chart; with no port behind it, no board line mixes
    // with the hand-made ones.
    Window w(NoSuchPort(), false);
    Chart c(*w.session);
    FillMinute(c.history, c.clock);
    c.show();
    c.chart->setSpan(TrendChart::Span::Minute);
    const QImage image = c.image();
    // The times tested below are offsets from Start, and they hold only if the view is exactly
    // this minute.
    QCOMPARE(c.chart->viewTo() - c.chart->viewFrom(), qint64(60'000));

    // The flat 128 lies where 128 is on 0..255, whatever the values shown: a fixed axis.
    QVERIFY(Chart::drawnNear(image, c.at(0, Start + 10'000, 128), 1, Blue));
    // Looks well away from the curve, 8 rows about the place of 200, to show that the match at 128
    // is the line itself and not a filled area above it.
    QVERIFY(!Chart::drawnNear(image, c.at(0, Start + 10'000, 200), 8, Blue));
    // The spike's column reaches the top; its neighbours a few columns away do not.
    bool spike = false;
    // at() cuts the column to a whole number, so the peak may be drawn one column to either side.
    for (int dx = -1; dx <= 1; ++dx)
        spike |= Chart::drawnNear(image, c.at(0, Start + 20'000, 255) + QPoint(dx, 0), 2, Blue);
    QVERIFY(spike);
    // The lines at 22 s and 23 s are both 128, so the curve must be back down here, two and a half
    // seconds after the spike.
    QVERIFY(!Chart::drawnNear(image, c.at(0, Start + 22'500, 240), 6, Blue));
    // The gap is shaded and no line crosses it.
    const QPoint inGap = c.at(0, Start + 35'000, 128);
    // Two checks make the shading: the pixel is not the curve's colour, and it is not the bare
    // background either.
    QVERIFY(!Near(image.pixel(inGap), Blue));
    QVERIFY(image.pixelColor(inGap) != c.chart->palette().color(QPalette::Base));
    // Thirty places, 250 ms apart. The range keeps clear of 30 s and 40 s, where the curve
    // properly ends and begins, and 30 rows about 128 would catch a line drawn across at a slant.
    for (qint64 ms = Start + 31'500; ms < Start + 39'000; ms += 250) {
        const QPoint p = c.at(0, ms, 128);
        QVERIFY2(!Chart::drawnNear(image, p, 30, Blue), qPrintable(QString::number(ms)));
    }
    // A moment before the gap is not shaded.
    QCOMPARE(image.pixelColor(c.at(0, Start + 10'000, 60)),
             c.chart->palette().color(QPalette::Base));
    // ADC 100 on its own axis of 0..255.
    QVERIFY(Chart::drawnNear(image, c.at(2, Start + 10'000, 100), 1, Green));
    // No engine temperature reported: no strip for it.
    QVERIFY(!c.plot(3)->isVisible());
}

void TestTrend::adcAxisWidensForALargerReading()
{
    Window w(NoSuchPort(), false);
    Chart c(*w.session);
    FillMinute(c.history, c.clock);
    c.show();
    c.chart->setSpan(TrendChart::Span::Minute);
    QVERIFY(!c.history.adcWide());
    // Must be taken before the large reading, since at() uses the axis in force when it is called.
    const QPoint narrow = c.at(2, Start + 10'000, 100);
    // Second 60 is where the clock stands, so the new line belongs to the minute shown.
    c.history.addSample(Sample(60, 128, 700));
    QVERIFY(c.history.adcWide());
    const QImage image = c.image();
    const QPoint wide = c.at(2, Start + 10'000, 100);
    // On 0..255 a reading of 100 is 39% of the way up; a longer axis puts it lower, which is a
    // larger y. More than 10 rows between the two places keeps the one-row searches below from
    // overlapping.
    QVERIFY(wide.y() > narrow.y() + 10);
    QVERIFY(Chart::drawnNear(image, wide, 1, Green));
    QVERIFY(!Chart::drawnNear(image, narrow, 1, Green));
}

void TestTrend::floodIsDrawnOnce()
{
    // However many lines come between two turns of the event loop, the chart is drawn once.
    Window w(NoSuchPort(), false);
    Chart c(*w.session);
    c.show();
    // Lets the redraws that showing the chart has queued take place first, so they are not counted
    // with the flood.
    QCoreApplication::processEvents();
    const int before = c.chart->refreshes();
    // A hundred lines to a second, seconds 0 to 49, with the base running through 0..255 again and
    // again.
    for (int i = 0; i < 5000; ++i)
        c.history.addSample(Sample(i / 100, i % 256, 100));
    // The loop above gave the event loop no turn, so nothing may have been drawn yet; the next
    // check lets it run and wants a single refresh for the 5000 lines.
    QCOMPARE(c.chart->refreshes(), before);
    QTRY_COMPARE(c.chart->refreshes(), before + 1);
}

void TestTrend::pauseHoldsTheView()
{
    Window w(NoSuchPort(), false);
    Chart c(*w.session);
    FillMinute(c.history, c.clock);
    c.show();
    c.chart->setPaused(true);
    // Read after pausing: this is the end the view has to keep, whatever the clock and the history
    // do next.
    const qint64 end = c.chart->viewTo();
    // Clock and line both move to 65 s, so a view that was still running would have something to
    // follow.
    c.clock.now += 5000;
    c.history.addSample(Sample(65, 10, 10));
    // Called by hand, to prove that the view is held even when the chart is redrawn and not merely
    // for want of a redraw.
    c.chart->refresh();
    QCOMPARE(c.chart->viewTo(), end);
    c.chart->setSpan(TrendChart::Span::Hour); // another span keeps its end while paused
    QCOMPARE(c.chart->viewTo(), end);
    QCOMPARE(c.chart->viewFrom(), end - 3'600'000);
    c.chart->setPaused(false);
    // Going on takes up the clock's time at once, 60 s + 5 s, without a refresh in between.
    QCOMPARE(c.chart->viewTo(), Start + 65'000);
}

void TestTrend::openedFromTheMenuWithTheCursorReadout_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("menu");
    // In the order of the strips: names[i] is checked against the label of strip i, and the
    // read-out is expected in the same order.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("none");
    QTest::newRow("English") << "EN"
                             << "&Trend"
                             << QStringList{"Base correction", "Coldstart correction",
                                            "ADC reading", "Engine temperature"}
                             << "none";
    QTest::newRow("Hungarian") << "HU"
                               << "T&rend"
                               << QStringList{"Alapjel-korrekci\u00f3",
                                              "Hidegind\u00edt\u00e1si korrekci\u00f3",
                                              "ADC \u00e9rt\u00e9k",
                                              "Motorh\u0151m\u00e9rs\u00e9klet"}
                               << "nincs";
}

void TestTrend::openedFromTheMenuWithTheCursorReadout()
{
    QFETCH(QString, language);
    QFETCH(QString, menu);
    QFETCH(QStringList, names);
    QFETCH(QString, none);
    Pty pty;
    Window w(pty.path().toStdString(), false, language);
    w.show();
    QCOMPARE(w.form->findChild<QAction*>("mTrend")->text(), menu);
    pty.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r");
    // The line must be in the history before the window opens, as the labels are read without
    // waiting. One line from the board makes one point.
    QTRY_COMPARE(w.form->trendHistory().points().size(), std::size_t(1));

    TfrmTrend* trend = OpenTrend(w);
    QVERIFY(trend && trend->isVisible());
    QVERIFY(trend->isWindow() && !trend->isModal());
    QVERIFY(trend->windowTitle().startsWith("Trend"));
    QVERIFY(trend->minimumSize() != trend->maximumSize()); // resizable
    // The base is shown as a share of 50%: 128 * 50 / 255 = 25.098, rounded to 25.10%.
    const QString values[] = {"25.10%", "60%", "100"};
    for (int i = 0; i < 3; ++i) {
        auto* value = trend->findChild<QLabel*>(QString("trendValue%1").arg(i));
        QCOMPARE(trend->findChild<QLabel*>(QString("trendName%1").arg(i))->text(), names[i]);
        QCOMPARE(value->text(), values[i]);
        QCOMPARE(value->textFormat(), Qt::PlainText);
        // The accessible name joins the strip's name and its value, so a screen reader does not
        // read out a number without its meaning.
        QCOMPARE(Accessible(value, QAccessible::Name), names[i] + ": " + values[i]);
    }
    QVERIFY(!trend->findChild<QLabel*>("trendValue3")->isVisible());

    // Ctrl+1 to Ctrl+4 choose the span.
    TrendChart* chart = trend->chart();
    QTest::keyClick(trend, Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(chart->span(), TrendChart::Span::Minute);
    QVERIFY(trend->findChild<QPushButton*>("btnTrendMinute")->isChecked());
    QCOMPARE(chart->viewTo() - chart->viewFrom(), qint64(60'000));

    // The arrow keys put the cursor on the board's line; the read-out names every value.
    chart->setFocus();
    // No cursor is set yet and the history holds one line, so the key can only land on that one.
    QTest::keyClick(chart, Qt::Key_Right);
    const qint64 line = w.form->trendHistory().points().back().ms;
    QCOMPARE(chart->cursorTime(), std::optional(line));
    const QString time = QDateTime::fromMSecsSinceEpoch(line).toString("HH:mm:ss");
    // Gives for example "12:00:00   Base correction 25.10%   Coldstart correction 60%   ADC
    // reading 100", in local time. The temperature is left out until one has been reported.
    const QString expected =
        QStringList{time, names[0] + " 25.10%", names[1] + " 60%", names[2] + " 100"}.join("   ");
    auto* readout = trend->findChild<QLabel*>("trendReadout");
    QCOMPARE(readout->text(), expected);
    QCOMPARE(Accessible(readout, QAccessible::Name), expected);
    // The chart itself describes the cursor's values too, so keyboard users hear them without
    // leaving it.
    QCOMPARE(Accessible(chart, QAccessible::Description), expected);
    // Left of the first line nothing was known.
    QTest::keyClick(chart, Qt::Key_Home);
    QVERIFY2(chart->readout().contains(names[0] + " " + none), qPrintable(chart->readout()));
    // The mouse moves it as well.
    const QWidget* plot = trend->findChild<QWidget*>("trendPlot0");
    // The middle of the drawing area: 44 is the left margin and 52 both margins together. It is
    // mapped to the chart's coordinates because the mouse event is sent to the chart, not to the
    // plot.
    const QPoint middle = plot->mapTo(chart, QPoint(44 + (plot->width() - 52) / 2, 20));
    QTest::mouseMove(chart, middle);
    QTRY_VERIFY(chart->cursorTime() != chart->viewFrom());

    // An engine temperature, once asked for, gets its strip.
    pty.write("$10 025 * engine temperature\r");
    // The label exists from the start and is merely hidden, so it can be looked up before the
    // answer arrives. The board's 025 is shown as 25.
    auto* temperature = trend->findChild<QLabel*>("trendValue3");
    QTRY_VERIFY(temperature->isVisible());
    QCOMPARE(temperature->text(), QString::fromUtf8("25 \u00b0C"));
    QCOMPARE(Accessible(temperature, QAccessible::Name),
             names[3] + QString::fromUtf8(": 25 \u00b0C"));
}

void TestTrend::keptBeforeTheWindowOpened()
{
    // The history is the main window's from its start: lines that came while the trend was
    // never opened are in it, and the link's silence since the start is a gap.
    Pty pty;
    Window w(pty.path().toStdString(), false);
    w.show();
    pty.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r");
    QTRY_COMPARE(w.form->trendHistory().points().size(), std::size_t(1));
    pty.write("Base:+131% Coldstart:+060% ADC:101 Powerupcount:000100\r");
    QTRY_COMPARE(w.form->trendHistory().points().size(), std::size_t(2));
    // No trend window exists at this point, so the two points above can only have been collected
    // by the main window.
    QVERIFY(!FindTrend());
    const TrendHistory& history = w.form->trendHistory();
    // The silence before the first line makes it the start of a run; the second follows without a
    // gap and is joined to it.
    QVERIFY(history.points()[0].startsRun && !history.points()[1].startsRun);
    QVERIFY(history.gaps().front().to != TrendGap::Open); // the board spoke: the gap ended
    TfrmTrend* trend = OpenTrend(w);
    QVERIFY(trend);
    // The newest line counts: 131 * 50 / 255 = 25.69%, not the first line's 25.10%.
    QCOMPARE(trend->findChild<QLabel*>("trendValue0")->text(), QString("25.69%"));
}

void TestTrend::aWindowOfItsOwnWithTheMainWindowsKeys()
{
    Pty pty;
    Window w(pty.path().toStdString(), false);
    w.show();
    pty.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r");
    QTRY_COMPARE(w.form->trendHistory().points().size(), std::size_t(1));
    TfrmTrend* trend = OpenTrend(w);
    QVERIFY(trend);
    // Not owned by the main window, which can be raised above it.
    QVERIFY(!trend->parentWidget());
    // Checked apart from the parent: a window manager keeps a transient window above its owner,
    // even where the widget has no parent.
    QVERIFY(!trend->windowHandle()->transientParent());
    QCOMPARE(QAccessible::queryAccessibleInterface(trend)->role(), QAccessible::Window);
    // Inside the screen's available area, beside or over the main window but not hiding it.
    const QRect area = trend->screen()->availableGeometry();
    // The frame counts the title bar and borders as well, so the window can be grabbed and moved
    // wherever it opened.
    const QRect frame = trend->frameGeometry();
    QVERIFY2(area.contains(frame), qPrintable(QString("%1,%2 %3x%4 in %5,%6 %7x%8")
                                                  .arg(frame.x())
                                                  .arg(frame.y())
                                                  .arg(frame.width())
                                                  .arg(frame.height())
                                                  .arg(area.x())
                                                  .arg(area.y())
                                                  .arg(area.width())
                                                  .arg(area.height())));
    // The main window's keys act while the trend has the focus.
    QApplication::setActiveWindow(trend);
    // Shortcuts are matched against the active window, so pressing keys before the trend is active
    // would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(trend));
    QTest::keyClick(trend->chart(), Qt::Key_F4);
    // What reaches the board is the proof that the key acted, and not just that the window took
    // it.
    QCOMPARE(pty.readFor(3, 2000), QByteArray("B+\r"));
    QTest::keyClick(trend->chart(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(pty.readFor(2, 2000), QByteArray("S\r"));
    // Escape clears the cursor first, then closes the window.
    trend->chart()->setFocus();
    // Gives the first Escape something to clear; without a cursor it would close the window
    // straight away.
    QTest::keyClick(trend->chart(), Qt::Key_Right);
    QVERIFY(trend->chart()->cursorTime());
    QTest::keyClick(trend->chart(), Qt::Key_Escape);
    QVERIFY(trend->isVisible());
    QTest::keyClick(trend->chart(), Qt::Key_Escape);
    QTRY_VERIFY(!trend->isVisible());
    // On the demo board it is marked as the main window is.
    QVERIFY(!trend->windowTitle().contains("(demo)"));
    w.session->choosePort(TComm::DemoName);
    // The title changes in the open window when the port does; it need not be opened again.
    QTRY_VERIFY(trend->windowTitle().endsWith(" (demo)"));
}

void TestTrend::markersWhileDriving()
{
    Pty pty;
    Window w(pty.path().toStdString(), false);
    w.show();
    pty.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r");
    QTRY_COMPARE(w.form->trendHistory().points().size(), std::size_t(1));
    TfrmTrend* trend = OpenTrend(w);
    QVERIFY(trend);
    QStringList told;
    QObject listening; // goes before `told` does
    // Notes events as "token|note" in the order in which they are told, so the list below checks
    // their sequence as well as their content.
    QObject::connect(w.session.get(), &Session::happened, &listening,
                     [&told](const SessionEvent& e) { told << e.token() + "|" + e.note(); });
    // F12 in the trend window puts the first marker and asks for its note.
    QApplication::setActiveWindow(trend);
    QVERIFY(QTest::qWaitForWindowActive(trend));
    QTest::keyClick(trend->chart(), Qt::Key_F12);
    // The box belongs to the main window, even when the key was pressed in the trend.
    auto* box = w.form->findChild<MarkerBox*>("frmMarker");
    QVERIFY(box && box->isVisible());
    QCOMPARE(box->number(), 1);
    auto* note = box->findChild<QLineEdit*>("edtMarkerNote");
    QApplication::setActiveWindow(box);
    QVERIFY(QTest::qWaitForWindowActive(box));
    QTRY_VERIFY(note->hasFocus());
    // The box never holds the keys that step the values.
    QTest::keyClick(note, Qt::Key_F4);
    // F4 goes to the board although the focus is in the text field, and the note typed afterwards
    // is unharmed.
    QCOMPARE(pty.readFor(3, 2000), QByteArray("B+\r"));
    QTest::keyClicks(note, "third roundabout, ");
    note->insert("őű"); // beyond what QTest types
    QTest::keyClick(note, Qt::Key_Return);
    QVERIFY(!box->isVisible());
    // The trend's button, then Escape: a second marker without a note.
    trend->findChild<QPushButton*>("btnTrendMark")->click();
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->number(), 2);
    // This text must leave no trace: Escape keeps the marker that was already set and drops what
    // was typed.
    QTest::keyClicks(note, "not kept");
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(!box->isVisible());
    // The marker is told at the key press, ahead of the step made while its box was open. The note
    // follows as an event of its own, so a slow typist does not shift the moment marked.
    QCOMPARE(told, (QStringList{"marker 1|", "step B++|", "marker 1 note|third roundabout, őű",
                                "marker 2|"}));
    // A labelled line in the trend, named with its note in the read-out.
    const TrendHistory& history = w.form->trendHistory();
    const auto marker =
        std::find_if(history.events().begin(), history.events().end(),
                     [](const TrendEvent& e) { return e.kind == SessionEvent::Kind::Marker; });
    QVERIFY(marker != history.events().end());
    // Paused, so that the view does not run on past the marker while the cursor is on it.
    trend->chart()->setPaused(true);
    trend->chart()->view().setCursor(marker->ms);
    // Number and note came as two events, and the read-out brings them together.
    QVERIFY2(trend->chart()->readout().contains("marker 1: third roundabout, őű"),
             qPrintable(trend->chart()->readout()));
}

// A recording over the pty: a line, a step, a save, a marker with its note, the board restarted;
// opened, it has its own window with the file's name, and the marker and the save where the file
// has them.
void TestTrend::recordingOpensInAWindowOfItsOwn()
{
    Pty pty;
    Window w(pty.path().toStdString(), false);
    w.show();
    const QString path = w.data.filePath("drive.csv");
    Recorder recorder(*w.session);
    recorder.start(path, PlainForm);
    pty.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r");
    QTRY_COMPARE(w.form->trendHistory().points().size(), std::size_t(1));
    w.session->step(AdjustGroup::Base, protocol::Step::SmallIncrease);
    // Read before going on, so that the step's bytes are not taken for the save's in the next
    // check.
    QCOMPARE(pty.readFor(3, 2000), QByteArray("B>\r"));
    w.session->save();
    QCOMPARE(pty.readFor(2, 2000), QByteArray("S\r"));
    // The board's confirmation may come only after the S has been read; it is what ends the
    // unsaved state and puts "save ok" into the recording.
    pty.write("!Ok\r");
    QTRY_VERIFY(!w.session->unsaved());
    w.session->noteMarker(w.session->mark(), "third roundabout");
    // The power-up count goes from 100 to 101, which is how the restart is recognised; the base of
    // 130 makes the second point.
    pty.write("Base:+130% Coldstart:+060% ADC:100 Powerupcount:000101\r");
    QTRY_COMPARE(w.form->trendHistory().points().size(), std::size_t(2));
    recorder.stop();
    // Stopping does not mean that the file is complete. The last rows must be on the disk before
    // the file is opened below.
    QVERIFY(Recorder::WaitForFiles(Recorder::FinishWaitMs));

    w.form->openRecording(path);
    QTRY_VERIFY(RecordingWindow(path));
    TfrmTrend* trend = RecordingWindow(path);
    QVERIFY(trend->windowTitle().startsWith("drive.csv"));
    QVERIFY(!trend->findChild<QPushButton*>("btnTrendMark")->isVisible());
    QVERIFY(trend->findChild<QPushButton*>("btnReplayPlay")->isVisible());
    QVERIFY(trend->findChild<QLabel*>("trendLegend")->text().startsWith("From "));
    const TrendHistory& opened = trend->chart()->history();
    QCOMPARE(opened.points().size(), std::size_t(2));
    QCOMPARE(opened.points()[0].baseRaw, 128);
    QCOMPARE(opened.points()[1].baseRaw, 130);
    // The events at their rows' times, to the millisecond.
    const Csv csv = [&] {
        // Read with the tests' own CSV reader, so the expected events come from the file and not
        // from the code that fills the trend.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? ReadCsv(file.readAll()) : Csv{};
    }();
    QStringList expected;
    for (const QStringList& row : csv.rows) {
        // Field 9 holds the event, after the time, the elapsed seconds, six fields of values and
        // the link's state. "marker" at the start takes in both "marker 1" and "marker 1 note".
        const QString token = row.value(9);
        if (token == "save ok" || token.startsWith("marker") || token.startsWith("restart"))
            expected << token + "@" +
                            QString::number(QDateTime::fromString(row[0], Qt::ISODateWithMs)
                                                .toMSecsSinceEpoch());
    }
    QStringList found;
    for (const TrendEvent& e : opened.events()) {
        // Built again from kind and detail so that token() spells it as the file does; the time is
        // left empty because e.ms is compared on its own.
        const SessionEvent told{e.kind, {}, e.detail};
        if (e.kind == SessionEvent::Kind::SaveOk || e.kind == SessionEvent::Kind::Marker ||
            e.kind == SessionEvent::Kind::MarkerNote || e.kind == SessionEvent::Kind::Restarted)
            found << told.token() + "@" + QString::number(e.ms);
    }
    QCOMPARE(found, expected);
    // The save, the marker, its note and the restart. Without this count, two empty lists would
    // agree as well.
    QCOMPARE(expected.size(), 4);
    // The keys: End reads the last line, Home the start.
    trend->chart()->setFocus();
    QTest::keyClick(trend->chart(), Qt::Key_End);
    // The last line's base: 130 * 50 / 255 = 25.49%.
    QVERIFY2(trend->chart()->readout().contains("25.49%"), qPrintable(trend->chart()->readout()));
    QTest::keyClick(trend->chart(), Qt::Key_Home);
    QVERIFY(!trend->chart()->readout().contains("25.49%"));
    // Several at once.
    w.form->openRecording(path);
    auto windows = [&] {
        // Kept in a variable so that begin and end come from the same list; topLevelWidgets()
        // makes a new one with each call.
        const QWidgetList all = QApplication::topLevelWidgets();
        return std::count_if(all.begin(), all.end(), [&](QWidget* window) {
            auto* t = qobject_cast<TfrmTrend*>(window);
            return t && t->recordingFile() == path && t->isVisible();
        });
    };
    // The same file opened again gets a second window; the first is neither reused nor replaced.
    QTRY_COMPARE(windows(), 2);
    // Dropped on the main window, a third.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = w.form->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.form.get(), &enter);
    // Qt delivers a drop only to a widget that accepted the drag on entering. The events are sent
    // by hand here, so both answers are checked.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.form.get(), &drop);
    QVERIFY(drop.isAccepted());
    QTRY_COMPARE(windows(), 3);
    // These windows stand on their own, so they are closed by hand and none stays open over the
    // tests that follow.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<TfrmTrend*>(window); t && t->recordingFile() == path)
            t->close();
}

void TestTrend::filesOfEveryFormOpen_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("badLine"); // 0: it opens
    const QString t0 = "2026-12-16T18:49:38.120+01:00";
    const QString t1 = "2026-12-16T18:49:39.120+01:00";
    const QString t2 = "2026-12-16T18:49:45.120+01:00";
    const QByteArray header = QByteArray("\xEF\xBB\xBF") + RecordingHeader + "\r\n";
    // The times t1 and t2 are six seconds apart, with "link silent" at the first and "link live"
    // at the second: that is the gap the test looks for.
    const QByteArray rows = Row(t0, "0.000,,,,,,,live,started,\"Brenvo 1.0; port: x\"") +
                            Row(t1, "1.000,128,25.10,60,100,,256,live,,") +
                            Row(t1, "1.000,128,25.10,60,100,,256,silent,link silent,") +
                            Row(t2, "7.000,128,25.10,60,100,,256,live,link live,") +
                            Row(t2, "7.000,130,25.49,60,100,,256,live,,") +
                            Row(t2, "7.000,130,25.49,60,100,,256,live,marker 1,");
    QTest::newRow("this form, plain") << header + rows << 0;
    QByteArray region = rows;
    // The order of replacements matters: separators become semicolons first and decimal points
    // become commas after that. The other way round, the decimal commas would be turned into
    // separators. The quotes about the opening note protect the semicolon inside it.
    region.replace(",", ";").replace("25.10", "25,10").replace("25.49", "25,49");
    region.replace(".000", ",000");
    QTest::newRow("this form, the region's")
        << QByteArray("\xEF\xBB\xBF") + QByteArray(RecordingHeader).replace(',', ';') + "\r\n" +
               region
        << 0;
    // Here the particulars stand in lines with # ahead of the header, and the rows have ten
    // fields, without the one for a note.
    QTest::newRow("the older form")
        << "# Brenvo 1.0\r\n# port: x\r\n# start: " + t0.toUtf8() + "\r\n" + OldRecordingHeader +
               "\r\n" + Row(t1, "1.000,128,25.10,60,100,,256,live,") +
               Row(t1, "1.000,128,25.10,60,100,,256,silent,link silent") +
               Row(t2, "7.000,128,25.10,60,100,,256,live,link live") +
               Row(t2, "7.000,130,25.49,60,100,,256,live,")
        << 0;
    QTest::newRow("a row that is not the program's")
        << header + Row(t0, "0.000,,,,,,,live,started,") + Row(t1, "1.000,12x,,,,,,live,,") << 3;
    QTest::newRow("an event nobody writes")
        << header + rows + Row(t2, "7.000,128,25.10,60,100,,256,live,launch,") << 8;
    QTest::newRow("another program's CSV") << QByteArray("a,b,c\r\n1,2,3\r\n") << 1;
    QTest::newRow("a header and nothing else") << header << 2;
}

// Every form the program has written opens, with the gap where the file has it; anything else
// gives one box naming the file and the line.
void TestTrend::filesOfEveryFormOpen()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, badLine);
    Window w(NoSuchPort(), false);
    w.show();
    const QString path = w.data.filePath("given.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the bytes, so the window does not open a file that is still partly in the
    // buffer.
    file.close();
    // Removes the box about the absent port; the checks below count boxes.
    w.boxes.shown.clear();
    w.form->openRecording(path);
    if (badLine != 0) {
        QTRY_COMPARE(w.boxes.shown.size(), 1);
        QCOMPARE(w.boxes.shown[0],
                 "error|Open a recording|" + QString(added::RecordingUnreadable.english)
                                                 .arg(QDir::toNativeSeparators(path))
                                                 .arg(badLine));
        // A file that is refused leaves no half-filled window behind.
        QVERIFY(!RecordingWindow(path));
        return;
    }
    QTRY_VERIFY(RecordingWindow(path));
    TfrmTrend* trend = RecordingWindow(path);
    const TrendHistory& opened = trend->chart()->history();
    QVERIFY(opened.points().size() >= 2);
    QCOMPARE(opened.points().back().baseRaw, 130);
    // The gap from the silence to the link's return, six seconds.
    const auto gap = std::find_if(opened.gaps().begin(), opened.gaps().end(),
                                  [](const TrendGap& g) { return g.to - g.from == 6000; });
    QVERIFY(gap != opened.gaps().end());
    // Before the silence, the board answered: no gap from the start.
    QCOMPARE(std::count_if(opened.gaps().begin(), opened.gaps().end(),
                           [&](const TrendGap& g) {
                               // Counts other gaps that reach into the stretch between the first
                               // line and the silence. A gap that ended by the first line is
                               // allowed.
                               return g.to > opened.points().front().ms && g.from < gap->from;
                           }),
             0);
    QVERIFY(w.boxes.shown.isEmpty());
    trend->close();
}

// Ten minutes at 60 times: the cursor runs from the start to the end, never back, and stops
// there; the read-out follows it.
void TestTrend::replayRunsToTheEnd_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("pause");
    QTest::newRow("English") << "EN" << QString(added::ReplayPause.english);
    QTest::newRow("Hungarian") << "HU"
                               << "&Szünet (szóköz)";
}

void TestTrend::replayRunsToTheEnd()
{
    QFETCH(QString, language);
    QFETCH(QString, pause);
    Window w(NoSuchPort(), false, language);
    w.show();
    const QString path = w.data.filePath("ten-minutes.csv");
    RecordingHead head{"Brenvo 1.0", "x", QDateTime::fromMSecsSinceEpoch(Start), {}, {},
                       PlainForm,    true};
    QByteArray bytes = RecordingHeadLines(head, LinkState::Answering);
    // Both ends are included: 601 rows, from 0 to 600 s, make exactly ten minutes.
    for (int second = 0; second <= 600; ++second) {
        RecordingRow row;
        row.time = QDateTime::fromMSecsSinceEpoch(Start + second * 1000LL);
        row.elapsedSeconds = second;
        // The base differs from one second to the next, running through 100 to 199, so a moved
        // cursor shows as a changed read-out.
        row.values.baseRaw = 100 + second % 100;
        row.link = LinkState::Answering;
        row.demo = true;
        bytes += RecordingRowLine(row, PlainForm);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    w.form->openRecording(path);
    QTRY_VERIFY(RecordingWindow(path));
    TfrmTrend* trend = RecordingWindow(path);
    trend->play(60);
    QVERIFY(trend->playing());
    QCOMPARE(trend->findChild<QPushButton*>("btnReplayPlay")->text(), pause);
    const TrendView& view = trend->chart()->view();
    // Playing sets a cursor at once, at the start of the view; it is read here before the first
    // step.
    qint64 last = *view.cursor();
    QCOMPARE(last, view.from());
    int ticks = 0;
    QString readout = trend->chart()->readout();
    int readouts = 0;
    // The limit ends the loop if the replay does not stop by itself; the count of ticks below then
    // fails.
    while (trend->playing() && ticks < 1000) {
        // Called directly, so the ten seconds that the replay would take need not be waited for.
        trend->advance(TfrmTrend::ReplayTickMs); // the test's clock
        ++ticks;
        QVERIFY(*view.cursor() >= last);
        last = *view.cursor();
        if (trend->chart()->readout() != readout) {
            readout = trend->chart()->readout();
            ++readouts;
        }
    }
    // The last step stops exactly at the end of the view and does not overshoot it.
    QCOMPARE(last, view.to());
    QVERIFY(!trend->playing());
    // Six seconds of the file a tick: ten minutes in about a hundred ticks, ten seconds.
    QVERIFY2(ticks >= 100 && ticks <= 101, qPrintable(QString::number(ticks)));
    // The read-out need not change with each of the hundred or so ticks, but it has to keep up
    // with the cursor and not appear only at the end.
    QVERIFY(readouts > 50);
    // Space plays again from the start.
    QTest::keyClick(trend, Qt::Key_Space);
    QVERIFY(trend->playing());
    // At the end there is nothing left to play, so Space goes back to the start; the second press
    // pauses.
    QCOMPARE(*view.cursor(), view.from());
    QTest::keyClick(trend, Qt::Key_Space);
    QVERIFY(!trend->playing());
    trend->close();
}

void TestTrend::exportsPictureAndCsv()
{
    Pty pty;
    Window w(pty.path().toStdString(), false);
    w.show();
    pty.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r");
    QTRY_COMPARE(w.form->trendHistory().points().size(), std::size_t(1));
    // Puts an event into the history without needing an answer from the board; it is the last row
    // expected in the CSV.
    w.session->zero();
    TfrmTrend* trend = OpenTrend(w);
    QVERIFY(trend);
    QStringList proposed;
    QStringList asked;
    QString answer;
    // Takes the place of the file dialog. `answer` is captured by reference, so setting it before
    // a click decides what the next question gets, and an empty one stands for Cancel.
    trend->setFileChooser(
        [&](QWidget*, const QString& caption, const QString& suggested, const QString& filter) {
            // Six letters are enough to check the proposed name, "trend-"; what follows them is
            // left open.
            asked << caption + "|" + QFileInfo(suggested).fileName().left(6) + "|" + filter;
            proposed << QFileInfo(suggested).absolutePath();
            return answer;
        });

    answer = w.data.filePath("trend.png");
    trend->findChild<QPushButton*>("btnTrendPicture")->click();
    // The export goes on after the click has returned, so the file is read only once the exporter
    // has finished.
    QTRY_VERIFY(!trend->exporter().running());
    const QImage picture(answer);
    QVERIFY(!picture.isNull());
    // The chart, under the lines that say what it shows.
    QCOMPARE(picture.width(), trend->chart()->width() * trend->chart()->devicePixelRatioF());
    // The lines of text above the chart make the picture higher than the chart but not wider.
    // Sizes are multiplied by the device pixel ratio because the picture is in physical pixels.
    QVERIFY(picture.height() > trend->chart()->height() * trend->chart()->devicePixelRatioF());
    const QRgb background = picture.pixel(0, 0);
    bool written = false;
    // The corner pixel is taken for background; one differing pixel in the top twenty rows shows
    // that something is written there.
    for (int y = 0; y < 20 && !written; ++y)
        for (int x = 0; x < picture.width() && !written; ++x)
            written = picture.pixel(x, y) != background;
    QVERIFY(written);

    answer = w.data.filePath("trend.csv");
    trend->findChild<QPushButton*>("btnTrendCsv")->click();
    QTRY_VERIFY(!trend->exporter().running());
    QFile csv(answer);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    QCOMPARE(lines[0], "\xEF\xBB\xBF" + QByteArray(RecordingHeader) + "\r");
    QVERIFY(lines[1].contains(",started,\"Brenvo "));
    QVERIFY(lines[1].contains("; port: " + pty.path().toUtf8() + ";"));
    QStringList rows; // what follows the time and the elapsed seconds
    // Skips the header and the start row. A full row has eleven fields and so ten commas, which
    // also drops the empty piece after the last line end.
    for (const QByteArray& line : lines.mid(2)) {
        // The inner search finds the first comma and the outer one the second; "T,0.5,128,25.10"
        // becomes "128,25.10". The two fields cut off differ from run to run. The \r stays, as the
        // text was split at \n.
        if (line.count(',') == 10)
            rows << QString::fromUtf8(line.mid(line.indexOf(',', line.indexOf(',') + 1) + 1));
    }
    // The silent row has empty values because the board had not spoken; after its first line, the
    // event rows carry the latest values along.
    QCOMPARE(rows, (QStringList{",,,,,,silent,link silent,\r", "128,25.10,60,100,,256,live,,\r",
                                "128,25.10,60,100,,256,live,link live,\r",
                                "128,25.10,60,100,,256,live,zero,\r"}));
    QCOMPARE(asked, (QStringList{"Save picture...|trend-|PNG pictures (*.png)",
                                 "Save CSV...|trend-|" + QString(added::CsvRegionFilter.english) +
                                     ";;" + added::CsvPlainFilter.english}));
    // Not the working folder (the program's own when started from the menu): at first the
    // documents folder (the home folder where none was made), then the one saved to last, also
    // for a recording.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt names a documents folder whether or not it exists, so it is checked before it is
    // expected.
    if (!QFileInfo(documents).isDir())
        documents = QDir::homePath();
    QCOMPARE(proposed, (QStringList{QFileInfo(documents).absoluteFilePath(), w.data.path()}));
    QCOMPARE(w.session->recordingFolder(), w.data.path());
    QVERIFY(w.boxes.shown.isEmpty());

    answer.clear(); // cancelled: nothing written, nothing said
    trend->findChild<QPushButton*>("btnTrendCsv")->click();
    QVERIFY(w.boxes.shown.isEmpty());
}

void TestTrend::exportErrorNamesTheFile_data()
{
    QTest::addColumn<QString>("language");
    // Only "full" has a meaning to the test; any other word leads to a folder that is not there.
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    const QStringList english{"Save picture", "Save CSV"};
    const QStringList hungarian{"K\u00e9p ment\u00e9se", "CSV ment\u00e9se"};
    QTest::newRow("English, no such folder")
        << "EN"
        << "missing folder" << english << "The file %1 could not be written: %2."
        << "its folder does not exist";
    QTest::newRow("Hungarian, no such folder")
        << "HU"
        << "missing folder" << hungarian << "A(z) %1 f\u00e1jlt nem siker\u00fclt \u00edrni: %2."
        << "a mapp\u00e1ja nem l\u00e9tezik";
    QTest::newRow("English, a full disk")
        << "EN"
        << "full" << english << "The file %1 could not be written: %2."
        << "there is no space left on the disk";
    QTest::newRow("Hungarian, a full disk")
        << "HU"
        << "full" << hungarian << "A(z) %1 f\u00e1jlt nem siker\u00fclt \u00edrni: %2."
        << "nincs t\u00f6bb szabad hely a lemezen";
}

void TestTrend::exportErrorNamesTheFile()
{
    QFETCH(QString, language);
    QFETCH(QString, disk);
    QFETCH(QStringList, titles);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    std::unique_ptr<SlowDisk> full;
    if (disk == "full") {
        full = std::make_unique<SlowDisk>();
        // The full disk is a file system made for the test. Where it cannot be made, the row is
        // skipped and the reason given.
        if (!full->problem().isEmpty())
            QSKIP(qPrintable(full->problem()));
        full->fill(100);
    }
    Window w(NoSuchPort(), false, language);
    w.show();
    TfrmTrend* trend = OpenTrend(w);
    QVERIFY(trend);
    const QString path =
        full ? QDir(full->folder()).filePath("trend") : w.data.filePath("no-such-folder/trend");
    // First the picture, then the CSV: `i` also picks the box's title from `titles`.
    for (int i = 0; i < 2; ++i) {
        const bool csv = i == 1;
        // Set anew in each round, because it captures that round's `csv` by reference.
        trend->setFileChooser([&](QWidget*, const QString&, const QString&, const QString&) {
            return path + (csv ? ".csv" : ".png");
        });
        w.boxes.shown.clear();
        trend->findChild<QPushButton*>(csv ? "btnTrendCsv" : "btnTrendPicture")->click();
        QTRY_COMPARE(w.boxes.shown.size(), 1);
        // Both values are given to one arg() call, which fills them in together: a % sign with a
        // digit in the path is not taken for a place to fill.
        QCOMPARE(w.boxes.shown[0],
                 "error|" + titles[i] + "|" +
                     text.arg(QDir::toNativeSeparators(path + (csv ? ".csv" : ".png")), reason));
    }
    // A write that failed half way must take its partial file with it; in the case of the missing
    // folder there is nothing to list.
    if (full) // nothing left of either
        QCOMPARE(QDir(full->folder()).entryList(QDir::Files), QStringList());
}

void TestTrend::exportOnAHungDiskLeavesTheWindowAnswering()
{
    Window w(NoSuchPort(), false);
    w.show();
    TfrmTrend* trend = OpenTrend(w);
    QVERIFY(trend);
    const QString path = w.data.filePath("trend.csv");
    trend->setFileChooser(
        [&](QWidget*, const QString&, const QString&, const QString&) { return path; });
    auto* csv = trend->findChild<QPushButton*>("btnTrendCsv");
    auto* picture = trend->findChild<QPushButton*>("btnTrendPicture");
    auto* progress = trend->findChild<QProgressBar*>("trendExportProgress");
    auto* writing = trend->findChild<QLabel*>("trendExporting");
    auto* cancel = trend->findChild<QPushButton*>("btnTrendExportCancel");
    QVERIFY(progress && writing && cancel);
    QVERIFY(!progress->isVisible() && !cancel->isVisible());
    w.boxes.shown.clear(); // the port's

    // The rows are made, a quarter of them is on the disk, and the disk stops answering.
    auto hung = std::make_shared<Gate>();
    trend->exporter().setWriter(Gate::HeldWrite(hung, 0.25));
    csv->click();
    // From here on the writer is known to be stuck inside the write; the checks below would
    // otherwise race with it.
    QTRY_VERIFY(hung->has(&Gate::entered));
    QVERIFY(progress->isVisible() && cancel->isVisible());
    QCOMPARE(writing->text(), QString("Writing trend.csv..."));
    QCOMPARE(cancel->text(), QString("&Cancel"));
    QVERIFY(!csv->isEnabled() && !picture->isEnabled());
    // Making the rows counts for half the bar and writing them for the other: 50 + 0.25 * 50 =
    // 62.5, shown as 62.
    QTRY_COMPARE(progress->value(), 62);
    // Meanwhile the window answers: a span, the cursor.
    TrendChart* chart = trend->chart();
    QTest::keyClick(trend, Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(chart->span(), TrendChart::Span::Minute);
    QTest::keyClick(chart, Qt::Key_End);
    QCOMPARE(chart->cursorTime(), std::optional(chart->viewTo()));
    // Cancel lets it go at once: nothing is said, and the file is not made.
    cancel->click();
    // Checked without a wait, so Cancel itself has to free the window, whatever the disk does.
    QVERIFY(!progress->isVisible() && csv->isEnabled() && picture->isEnabled());
    QVERIFY(!trend->exporter().running());

    // Closing the window during an export does not wait for the disk either.
    auto again = std::make_shared<Gate>();
    trend->exporter().setWriter(Gate::HeldWrite(again));
    csv->click();
    QTRY_VERIFY(again->has(&Gate::entered));
    trend->close();
    QVERIFY(!trend->isVisible() && !trend->exporter().running());
    // Both writers are still inside their writes, which proves that neither Cancel nor closing
    // waited for them.
    QVERIFY(!hung->has(&Gate::left) && !again->has(&Gate::left));
    // Releases both writers and waits until they are out, so that none is still at work when the
    // window and its folder go.
    for (const std::shared_ptr<Gate>& gate : {hung, again}) {
        gate->letGo();
        gate->waitLeft();
    }
    // Gives late reports from the released writers several turns to arrive; only then do the
    // missing box and the missing file mean something.
    QTest::qWait(3 * TrendExport::ProgressMs);
    QVERIFY2(w.boxes.shown.isEmpty(), qPrintable(w.boxes.shown.join('\n')));
    QVERIFY(!QFile::exists(path));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the test class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestTrend)

#include "tst_trend.moc"
