/*
 * Checks a TrendView by comparing its window edges, cursor and read-out text with tables of
 * expected values. The View helper owns the clock, the history, the session and the view; its
 * helpers set the clock first and then hand a sample or event straight to the history. The view
 * takes the new data in on a later call such as setSpan() or update(), and the tests then read its
 * state or count its signals. Moments in the tables are milliseconds after Start.
 */
#include "datafiles.h"
#include "sessionevents.h"
#include "sessionfixture.h"
#include "trendview.h"

#include <QSignalSpy>
#include <QTest>

// What the trend window shows, without a widget: the view over a history of the test's own on
// a clock of its own, driven as the chart drives it (keys, the mouse's column, the plot's
// width), its texts from the session in either language.

namespace
{

constexpr qint64 Start = 1'800'000'000'000; // a moment in 2027, UTC
constexpr int Columns = 6000;               // a minute is then 10 ms a column
// Stands in the int columns of the tables for an empty optional. Other negative numbers are real
// moments: the read-out has a row at -500.
constexpr int NoCursor = -1;

struct FakeClock {
    qint64 now = Start;
    std::function<qint64()> function()
    {
        // The lambda holds the address of this clock and reads `now` at each call, so later
        // changes are seen; the clock must outlive the history and must not be moved.
        return [this] { return now; };
    }
};

// The protocol's example line: Base:+128% (25.10%), Coldstart:+060%, ADC:100.
BoardSample Line(int base = 128)
{
    // Neither the time nor basePercent is set here. The 25.10% expected in the read-outs therefore
    // rests on the raw 128 alone.
    BoardSample sample;
    sample.baseRaw = base;
    sample.coldstartPercent = 60;
    sample.adc = 100;
    return sample;
}

// The order of the members matters: the history takes its clock's function while it is being
// built, and the view, made last from the session and the history, is destroyed before both.
struct View {
    FakeClock clock;
    TrendHistory history{clock.function()};
    Fixture session{QString()};
    std::unique_ptr<TrendView> view;

    View() { view = std::make_unique<TrendView>(*session.session, history); }
    void at(qint64 ms) { clock.now = Start + ms; }
    void line(qint64 ms, int base = 128)
    {
        // The clock goes first, because the history places a sample at its clock's time.
        at(ms);
        BoardSample sample = Line(base);
        sample.time = QDateTime::fromMSecsSinceEpoch(Start + ms);
        history.addSample(sample);
    }
    void event(qint64 ms, SessionEvent::Kind kind, const QString& detail = {})
    {
        at(ms);
        history.addEvent(TestEvent(QDateTime::fromMSecsSinceEpoch(Start + ms), kind, detail));
    }
    // A line a second for a minute, the link silent after the line at 30 s until 40 s, and a
    // step at 50.3 s; the view is a minute wide, Columns wide, and follows.
    void fillMinute()
    {
        event(0, SessionEvent::Kind::LinkLive);
        for (qint64 second = 0; second < 60; ++second) {
            // Stands before the skip below, since second 33 has no line of its own and the event
            // would otherwise be passed over.
            if (second == 33)
                event(33'000, SessionEvent::Kind::LinkSilent);
            if (second > 30 && second < 40)
                continue;
            // The link is live again before the line at 40 s is added, so the gap spans 30 s to 40
            // s.
            if (second == 40)
                event(40'000, SessionEvent::Kind::LinkLive);
            line(second * 1000);
            if (second == 50)
                event(50'300, SessionEvent::Kind::Step, "C+");
        }
        // One second past the last line, at 59 s: the following window ends at the clock's time
        // and so covers exactly 0 to 60 s.
        at(60'000);
        view->setColumns(Columns);
        view->setSpan(TrendView::Span::Minute);
    }
};

// Local time, cut to whole seconds: 10'900 gives the same text as 10'000, and -500 gives the
// second before Start.
QString ClockText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(Start + ms).toString("HH:mm:ss");
}

} // namespace

class TestTrendView : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test; the setLanguage() calls need the folder.
    void initTestCase() { SetInstalledDataFolder(DATA_DIR); } // the language files
    void spans_data();
    void spans();
    void pausedWindowStaysPut_data();
    void pausedWindowStaysPut();
    void cursorMoves_data();
    void cursorMoves();
    void readout_data();
    void readout();
    void readoutFollowsTheLanguageAndTheNewStrip();
};

void TestTrendView::spans_data()
{
    QTest::addColumn<TrendView::Span>("span");
    QTest::addColumn<qint64>("kept"); // how long the history has run
    QTest::addColumn<qint64>("shown");
    QTest::newRow("a minute") << TrendView::Span::Minute << qint64(7'200'000) << qint64(60'000);
    QTest::newRow("ten minutes") << TrendView::Span::TenMinutes << qint64(7'200'000)
                                 << qint64(600'000);
    // The window keeps its full hour although only a minute has passed, so its left edge lies
    // before the history's start.
    QTest::newRow("an hour, less kept")
        << TrendView::Span::Hour << qint64(60'000) << qint64(3'600'000);
    QTest::newRow("all of two hours")
        << TrendView::Span::All << qint64(7'200'000) << qint64(7'200'000);
    // The span of everything is held between two limits: 10 s is widened to ShortestAllMs, and the
    // two days of the next row are cut to KeptMs.
    QTest::newRow("all of ten seconds is a minute")
        << TrendView::Span::All << qint64(10'000) << TrendView::ShortestAllMs;
    QTest::newRow("all of two days is one")
        << TrendView::Span::All << qint64(2 * 86'400'000) << TrendHistory::KeptMs;
}

void TestTrendView::spans()
{
    QFETCH(TrendView::Span, span);
    QFETCH(qint64, kept);
    QFETCH(qint64, shown);
    View v;
    QSignalSpy moved(v.view.get(), &TrendView::moved);
    // The only line is at the newest end. That the window for All still reaches back to Start
    // shows it is measured from the history's start, not from its first line.
    v.line(kept);
    v.view->setSpan(span);
    QCOMPARE(v.view->span(), span);
    QCOMPARE(v.view->to(), Start + kept); // following: the newest at the right
    QCOMPARE(v.view->to() - v.view->from(), shown);
    QVERIFY(!moved.isEmpty());
}

void TestTrendView::pausedWindowStaysPut_data()
{
    QTest::addColumn<TrendView::Span>("span");
    QTest::newRow("a minute") << TrendView::Span::Minute;
    QTest::newRow("an hour") << TrendView::Span::Hour;
    QTest::newRow("all kept") << TrendView::Span::All;
}

void TestTrendView::pausedWindowStaysPut()
{
    QFETCH(TrendView::Span, span);
    View v;
    v.fillMinute();
    v.view->setSpan(span);
    // Made after the filling, so that it counts just the pause and the resumption.
    QSignalSpy paused(v.view.get(), &TrendView::pausedChanged);
    v.view->setPaused(true);
    QCOMPARE(paused.size(), 1);
    const qint64 from = v.view->from();
    const qint64 to = v.view->to();
    // Lines up to 299 s, each followed by update(), which would move a following window.
    for (qint64 ms = 61'000; ms < 300'000; ms += 1000) {
        v.line(ms);
        v.view->update();
    }
    QCOMPARE(v.view->to(), to);
    QCOMPARE(v.view->from(), from);
    // Another span while paused keeps the end where it was.
    v.view->setSpan(TrendView::Span::TenMinutes);
    QCOMPARE(v.view->to(), to);
    QCOMPARE(v.view->from(), to - 600'000);
    v.view->setPaused(false);
    QCOMPARE(paused.size(), 2);
    // Resuming jumps to the clock's time, left at 299 s by the last line.
    QCOMPARE(v.view->to(), Start + 299'000);
}

void TestTrendView::cursorMoves_data()
{
    // The view shows 0..60 s, 10 ms a column; lines each second, none from 31 s to 39 s.
    QTest::addColumn<int>("from"); // ms, or NoCursor
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("to");
    using Q = Qt::Key;
    // The newest line is at 59 s; the window's end, at 60 s, has none.
    QTest::newRow("the first arrow finds the newest line")
        << NoCursor << int(Q::Key_Left) << false << true << 59'000;
    QTest::newRow("right to the next line")
        << 10'000 << int(Q::Key_Right) << false << true << 11'000;
    QTest::newRow("left to the line before")
        << 10'500 << int(Q::Key_Left) << false << true << 10'000;
    // The numbers are one column first, to 30'010, then a hundred more in search of a line:
    // 31'010, as the next line is only at 40'000. From 10'000 the line at 11'000 is within that
    // reach.
    QTest::newRow("right into a gap, a hundred columns at most")
        << 30'000 << int(Q::Key_Right) << false << true << 31'010;
    QTest::newRow("shift right, ten columns and a hundred")
        << 30'000 << int(Q::Key_Right) << true << true << 31'100;
    // Ten columns back is 39'400; no line lies within the next hundred, so the cursor stops at
    // 38'400.
    QTest::newRow("shift left out of a gap")
        << 39'500 << int(Q::Key_Left) << true << true << 38'400;
    QTest::newRow("right at the end stays")
        << 60'000 << int(Q::Key_Right) << false << true << 60'000;
    QTest::newRow("left at the start stays") << 0 << int(Q::Key_Left) << true << true << 0;
    QTest::newRow("home") << 25'000 << int(Q::Key_Home) << false << true << 0;
    // Home and End go to the window's edges, not to the first and last lines: the newest is at
    // 59'000.
    QTest::newRow("end") << 25'000 << int(Q::Key_End) << false << true << 60'000;
    QTest::newRow("escape hides it") << 25'000 << int(Q::Key_Escape) << false << true << NoCursor;
    // A false return leaves the key to the caller; the cursor stays as it was.
    QTest::newRow("escape with none is the window's")
        << NoCursor << int(Q::Key_Escape) << false << false << NoCursor;
    QTest::newRow("another key is the window's")
        << 25'000 << int(Q::Key_Up) << false << false << 25'000;
}

void TestTrendView::cursorMoves()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(bool, taken);
    QFETCH(int, to);
    View v;
    v.fillMinute();
    // The moments in the table hold only if the window begins at Start.
    QCOMPARE(v.view->from(), Start);
    auto moment = [](int ms) {
        return ms == NoCursor ? std::nullopt : std::optional<qint64>(Start + ms);
    };
    v.view->setCursor(moment(from));
    QCOMPARE(v.view->press(key, shift ? Qt::ShiftModifier : Qt::NoModifier), taken);
    QCOMPARE(v.view->cursor(), moment(to));
}

void TestTrendView::readout_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("cursor"); // ms, or NoCursor
    QTest::addColumn<QStringList>("pieces");
    const QStringList english{"Base correction", "Coldstart correction", "ADC reading"};
    const QStringList hungarian{"Alapjel-korrekci\u00f3", "Hidegind\u00edt\u00e1si korrekci\u00f3",
                                "ADC \u00e9rt\u00e9k"};
    auto values = [](const QStringList& names, const QString& base, const QString& coldstart,
                     const QString& adc) {
        // One piece for each quantity, in the order in which the read-out shows them.
        return QStringList{names[0] + " " + base, names[1] + " " + coldstart, names[2] + " " + adc};
    };
    const QStringList known = values(english, "25.10%", "60%", "100");
    const QStringList none = values(english, "none", "none", "none");
    QTest::newRow("English, on a line") << "EN" << 10'000 << QStringList{ClockText(10'000)} + known;
    QTest::newRow("English, between lines the last one's")
        << "EN" << 10'900 << QStringList{ClockText(10'900)} + known;
    // Before the history began there are no values, but no gap is named either.
    QTest::newRow("English, before the first line")
        << "EN" << -500 << QStringList{ClockText(-500)} + none;
    QTest::newRow("English, inside a gap")
        << "EN" << 35'000
        << QStringList{ClockText(35'000)} + none + QStringList{"link closed or silent"};
    // The silence was told at 33 s; the gap begins at the last line, at 30 s.
    QTest::newRow("English, in the gap before silence was told")
        << "EN" << 30'500
        << QStringList{ClockText(30'500)} + none + QStringList{"link closed or silent"};
    // The step is at 50'300, 30 columns from this cursor; from the 49'000 of the next row it is
    // 130 columns away and is left out.
    QTest::newRow("English, at a step")
        << "EN" << 50'000 << QStringList{ClockText(50'000)} + known + QStringList{"step C+"};
    QTest::newRow("English, a step too far to name")
        << "EN" << 49'000 << QStringList{ClockText(49'000)} + known;
    QTest::newRow("English, no cursor")
        << "EN" << NoCursor
        << QStringList{"Point at the chart or press an arrow key to read the values of a moment."};
    QTest::newRow("Hungarian, on a line")
        << "HU" << 10'000
        << QStringList{ClockText(10'000)} + values(hungarian, "25.10%", "60%", "100");
    QTest::newRow("Hungarian, inside a gap")
        << "HU" << 35'000
        << QStringList{ClockText(35'000)} + values(hungarian, "nincs", "nincs", "nincs") +
               QStringList{"a kapcsolat z\u00e1rva vagy csendes"};
    QTest::newRow("Hungarian, at a step")
        << "HU" << 50'000
        << QStringList{ClockText(50'000)} + values(hungarian, "25.10%", "60%", "100") +
               QStringList{"l\u00e9p\u00e9s: C+"};
}

void TestTrendView::readout()
{
    QFETCH(QString, language);
    QFETCH(int, cursor);
    QFETCH(QStringList, pieces);
    View v;
    // Set before the spy is made, because a change of language also emits readoutChanged.
    QVERIFY(v.session.session->setLanguage(language.toStdString()));
    v.fillMinute();
    QSignalSpy told(v.view.get(), &TrendView::readoutChanged);
    v.view->setCursor(cursor == NoCursor ? std::nullopt : std::optional<qint64>(Start + cursor));
    QCOMPARE(v.view->readout(), pieces.join("   "));
    // Setting no cursor where there was none changes nothing, so the count is left unchecked for
    // that row.
    if (cursor != NoCursor)
        QCOMPARE(told.size(), 1);
}

void TestTrendView::readoutFollowsTheLanguageAndTheNewStrip()
{
    View v;
    QVERIFY(v.session.session->setLanguage("EN"));
    v.fillMinute();
    v.view->setCursor(Start + 59'500);
    QVERIFY(v.view->readout().endsWith("ADC reading 100"));
    QSignalSpy told(v.view.get(), &TrendView::readoutChanged);
    QVERIFY(v.session.session->setLanguage("HU"));
    // The language alone changes the text; the cursor has not moved.
    QCOMPARE(told.size(), 1);
    QVERIFY2(v.view->readout().endsWith("ADC \u00e9rt\u00e9k 100"), qPrintable(v.view->readout()));

    // The engine temperature, once reported, is a strip of its own and a piece of the read-out.
    QVERIFY(!v.view->shown(TrendQuantity::Temperature));
    QCOMPARE(v.view->latest(TrendQuantity::Temperature),
             QString("m\u00e9g nincs beolvasva")); // not read yet
    BoardSample warm = Line();
    warm.engineTemperature = 25;
    // Earlier than the 60 s left on the clock by fillMinute(), but later than the newest line at
    // 59 s. The sample has no time of its own and is placed by this clock.
    v.at(59'800);
    v.history.addSample(warm);
    v.view->update();
    QVERIFY(v.view->shown(TrendQuantity::Temperature));
    QCOMPARE(v.view->latest(TrendQuantity::Temperature), QString("25 \u00b0C"));
    // Past the warm sample at 59'800; at the earlier 59'500 the last line carried no temperature.
    v.view->setCursor(Start + 59'900);
    QVERIFY2(v.view->readout().endsWith("Motorh\u0151m\u00e9rs\u00e9klet 25 \u00b0C"),
             qPrintable(v.view->readout()));
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestTrendView)

#include "tst_trendview.moc"
