#include "sessionevents.h"
#include "trendhistory.h"

#include <QTest>

#include <random>

// The trend's history and its decimation without a widget: a clock of the test's own stands in
// for the hours, and samples and events are handed in as the session would emit them.

namespace
{

constexpr qint64 Start = 1'800'000'000'000; // a moment in 2027, UTC
constexpr int Unknown = TrendPoint::Unknown;

struct FakeClock {
    qint64 now = Start;
    std::function<qint64()> function()
    {
        return [this] { return now; };
    }
};

BoardSample Sample(qint64 ms, int base, std::optional<int> adc = std::nullopt)
{
    BoardSample sample;
    sample.time = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); // as the feed gives them
    sample.baseRaw = base;
    sample.basePercent = BasePercent(base);
    sample.adc = adc;
    return sample;
}

SessionEvent Event(qint64 ms, SessionEvent::Kind kind, const QString& detail = {})
{
    return TestEvent(QDateTime::fromMSecsSinceEpoch(ms), kind, detail);
}

// The history places what it is handed at its clock's time: the clock is set to the sample's
// or the event's moment first.
void Add(TrendHistory& history, FakeClock& clock, const BoardSample& sample)
{
    clock.now = sample.time.toMSecsSinceEpoch();
    history.addSample(sample);
}

void Add(TrendHistory& history, FakeClock& clock, const SessionEvent& event)
{
    clock.now = event.time.toMSecsSinceEpoch();
    history.addEvent(event);
}

// A column as "min-max", "." for none; a "j" after it when a line comes into it.
QString Columns(const DecimatedSeries& series)
{
    QStringList shown;
    for (const TrendColumn& column : series.columns) {
        if (!column.any) {
            shown << ".";
            continue;
        }
        QString text = column.min == column.max ? QString::number(column.min)
                                                : QString("%1-%2").arg(column.min).arg(column.max);
        shown << text + (column.joined ? "j" : "");
    }
    return shown.join(' ');
}

} // namespace

class TestTrendHistory : public QObject
{
    Q_OBJECT
private slots:
    void decimation_data();
    void decimation();
    void decimationNeverDrawsBackwards();
    void keepsTwentyFourHours();
    void dayAtTheLinesLimit();
    void floodShortensTheHourOfEveryLine();
    void reducedDrawsAsEveryLine_data();
    void reducedDrawsAsEveryLine();
    void gapsFollowTheLink();
    void clockSetBackKeepsTheAxisGoing();
    void csvHasRowsAndEventsInTimeOrder();
};

void TestTrendHistory::decimation_data()
{
    // One point a second from 0 s in a view of 0..10 s over 5 columns (two seconds each);
    // `Unknown` is a line that did not carry the value; `runStarts` lists the points that come
    // after a gap in the link.
    QTest::addColumn<QList<qint64>>("seconds");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("runStarts");
    QTest::addColumn<QString>("columns");
    QTest::newRow("flat") << QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}
                          << QList<int>{50, 50, 50, 50, 50, 50, 50, 50, 50, 50} << QList<int>{0}
                          << "50 50j 50j 50j 50j";
    QTest::newRow("spike in one column") << QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}
                                         << QList<int>{50, 50, 50, 50, 50, 255, 50, 50, 50, 50}
                                         << QList<int>{0} << "50 50j 50-255j 50j 50j";
    QTest::newRow("dip and spike in one column")
        << QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}
        << QList<int>{50, 50, 50, 50, 0, 255, 50, 50, 50, 50} << QList<int>{0}
        << "50 50j 0-255j 50j 50j";
    QTest::newRow("gap in the link")
        << QList<qint64>{0, 1, 2, 3, 8, 9} << QList<int>{10, 11, 12, 13, 18, 19} << QList<int>{0, 4}
        << "10-11 12-13j . . 18-19";
    QTest::newRow("value not carried")
        << QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7}
        << QList<int>{10, 11, Unknown, Unknown, Unknown, Unknown, 16, 17} << QList<int>{0}
        << "10-11 . . 16-17 .";
    QTest::newRow("reversed clock step") << QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 2, 3}
                                         << QList<int>{10, 11, 12, 13, 14, 15, 16, 17, 100, 101}
                                         << QList<int>{0} << "10-11 12-101j 14-15j 16-17j .";
    QTest::newRow("line coming into the view")
        << QList<qint64>{-30, 3} << QList<int>{20, 30} << QList<int>{0} << ". 30j . . .";
    QTest::newRow("points outside the view only")
        << QList<qint64>{-5, -4, 10, 11} << QList<int>{1, 2, 3, 4} << QList<int>{0} << ". . . . .";
    QTest::newRow("values beyond the field") << QList<qint64>{0, 9} << QList<int>{-32767, 32767}
                                             << QList<int>{0} << "-32767 . . . 32767j";
}

void TestTrendHistory::decimation()
{
    QFETCH(QList<qint64>, seconds);
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, runStarts);
    QFETCH(QString, columns);
    std::vector<TrendPoint> points;
    for (qsizetype i = 0; i < seconds.size(); ++i) {
        TrendPoint point;
        point.ms = Start + seconds[i] * 1000;
        point.adc = std::int16_t(values[i]);
        point.startsRun = runStarts.contains(int(i));
        points.push_back(point);
    }
    const DecimatedSeries series = Decimate(points, &TrendPoint::adc, Start, Start + 10'000, 5);
    QCOMPARE(Columns(series), columns);
}

void TestTrendHistory::decimationNeverDrawsBackwards()
{
    // A clock set back among a day of points: every line into a column comes from its left,
    // and lines leave the view only to the right.
    std::vector<TrendPoint> points;
    for (int i = 0; i < 86'400; ++i) {
        TrendPoint point;
        point.ms = Start + (i < 50'000 ? i : i - 20'000) * 1000LL;
        point.baseRaw = std::int16_t(i % 50);
        points.push_back(point);
    }
    const DecimatedSeries series =
        Decimate(points, &TrendPoint::baseRaw, Start, Start + 86'400'000, 1600);
    QCOMPARE(series.columns.size(), std::size_t(1600));
    for (std::size_t c = 0; c < series.columns.size(); ++c) {
        const TrendColumn& column = series.columns[c];
        QVERIFY2(!column.joined || column.from < qint64(c), qPrintable(QString::number(c)));
        // 54 seconds a column: each holds the whole of the sawtooth, up to the last lines.
        if (c < 1229)
            QVERIFY2(column.any && column.min == 0 && column.max == 49,
                     qPrintable(QString::number(c)));
    }
    QVERIFY(!series.trail);
}

void TestTrendHistory::keepsTwentyFourHours()
{
    FakeClock clock;
    TrendHistory history(clock.function());
    Add(history, clock, Event(Start, SessionEvent::Kind::LinkLive));
    Add(history, clock, Event(Start, SessionEvent::Kind::Zero));
    // 25 hours of a line a minute.
    for (qint64 minute = 0; minute <= 25 * 60; ++minute) {
        clock.now = Start + minute * 60'000;
        Add(history, clock, Sample(clock.now, int(minute % 256)));
    }
    const qint64 newest = history.points().back().ms;
    QCOMPARE(newest, Start + 25 * 3'600'000LL);
    // The last hour as it came, the hours before it one line a second (here the only one).
    QCOMPARE(history.points().front().ms, newest - TrendHistory::FullMs);
    QCOMPARE(history.points().size(), std::size_t(60 + 1));
    QCOMPARE(history.seconds().size(), std::size_t(23 * 60));
    QCOMPARE(history.seconds().front().last.ms, newest - TrendHistory::KeptMs);
    QCOMPARE(history.seconds().front().last.baseRaw, std::int16_t(60 % 256));
    QCOMPARE(history.snapshot().points.size(), std::size_t(24 * 60 + 1));
    QCOMPARE(history.start(), newest - TrendHistory::KeptMs);
    QVERIFY(history.events().empty()); // the zero was 25 hours ago
    QVERIFY(history.gaps().empty());   // as was the time before the link came
    // The read-out finds the older lines in their seconds.
    const std::optional<TrendPoint> older = history.pointAt(newest - 10 * 3'600'000LL + 30'000);
    QVERIFY(older);
    QCOMPARE(older->ms, newest - 10 * 3'600'000LL);
    QCOMPARE(history.pointAfter(newest - 10 * 3'600'000LL + 30'000)->ms,
             newest - 10 * 3'600'000LL + 60'000);
    QVERIFY(!history.pointAt(newest - TrendHistory::KeptMs - 1));
}

void TestTrendHistory::dayAtTheLinesLimit()
{
    // A day and ten minutes at 32 lines a second, the most the line carries.
    FakeClock clock;
    TrendHistory history(clock.function());
    Add(history, clock, Event(Start, SessionEvent::Kind::LinkLive));
    constexpr qint64 Lines = (24 * 3600 + 600) * 32;
    BoardSample sample = Sample(Start, 0, 0);
    sample.coldstartPercent = 0;
    for (qint64 i = 0; i < Lines; ++i) {
        clock.now = Start + i * 1000 / 32;
        sample.time = QDateTime::fromMSecsSinceEpoch(clock.now, Qt::UTC);
        sample.baseRaw = int(i % 256);
        sample.adc = int(i / 32 % 1000);
        sample.coldstartPercent = int(i % 401);
        history.addSample(sample);
    }
    const qint64 newest = history.points().back().ms;
    const TrendSnapshot kept = history.snapshot();
    // The oldest line kept is the last of the second 24 hours back.
    QVERIFY(kept.points.front().ms >= newest - TrendHistory::KeptMs);
    QVERIFY(kept.points.front().ms < newest - TrendHistory::KeptMs + 1000);
    QVERIFY(history.points().front().ms >= newest - TrendHistory::FullMs);
    QVERIFY(history.points().front().ms < newest - TrendHistory::FullMs + 1000 / 32 + 1);
    QCOMPARE(history.points().size(), std::size_t(3600 * 32 + 1)); // the one an hour back too
    QVERIFY(history.seconds().size() >= std::size_t(23 * 3600));
    QVERIFY(history.seconds().size() <= std::size_t(23 * 3600 + 1));
    // Each second holds what its 32 lines drew.
    const TrendSecond& second = history.seconds()[1000];
    QCOMPARE(second.range.max[0] - second.range.min[0], 31);
    QCOMPARE(second.range.min[3], std::int16_t(32767)); // no temperature: none
    QVERIFY2(history.memoryBytes() <= 16'000'000,
             qPrintable(QString::number(history.memoryBytes())));
}

void TestTrendHistory::floodShortensTheHourOfEveryLine()
{
    FakeClock clock;
    TrendHistory history(clock.function());
    const std::size_t lines = TrendHistory::MaxFullPoints + 10'000;
    for (std::size_t i = 0; i < lines; ++i)
        Add(history, clock, Sample(Start + qint64(i), int(i % 200)));
    QCOMPARE(history.points().size(), TrendHistory::MaxFullPoints);
    QCOMPARE(history.points().back().ms, Start + qint64(lines) - 1);
    // The lines before are in their seconds, none lost.
    QCOMPARE(history.seconds().size(), std::size_t(10));
    QCOMPARE(history.seconds().front().second(), Start / 1000);
    QCOMPARE(history.seconds().front().range.min[0], std::int16_t(0));
    QCOMPARE(history.seconds().front().range.max[0], std::int16_t(199));
}

void TestTrendHistory::reducedDrawsAsEveryLine_data()
{
    // Three hours at eight lines a second: the first two reduced to seconds. Views in whole
    // seconds per column, from a whole second.
    QTest::addColumn<qint64>("fromSecond");
    QTest::addColumn<qint64>("toSecond");
    QTest::addColumn<int>("columns");
    QTest::newRow("all kept, 7 s a column") << qint64(0) << qint64(3 * 3600 + 120) << 1560;
    QTest::newRow("reduced hours, 6 s a column") << qint64(0) << qint64(7200) << 1200;
    QTest::newRow("a second a column, in the reduced part") << qint64(1000) << qint64(2600) << 1600;
    QTest::newRow("across the hour of every line") << qint64(5000) << qint64(9000) << 800;
    QTest::newRow("before the first line") << qint64(-600) << qint64(3000) << 900;
    QTest::newRow("past the newest") << qint64(9000) << qint64(12'000) << 1000;
}

void TestTrendHistory::reducedDrawsAsEveryLine()
{
    QFETCH(qint64, fromSecond);
    QFETCH(qint64, toSecond);
    QFETCH(int, columns);
    FakeClock clock;
    TrendHistory history(clock.function());
    std::vector<TrendPoint> every; // what a history without the reduction would hold
    std::mt19937 random(7);
    int base = 128, adc = 500;
    for (qint64 i = 0; i < 3 * 3600 * 8; ++i) {
        const qint64 ms = Start + i * 125 + qint64(random() % 100);
        // A silent link for a minute at 40 minutes, and lines without a value now and then.
        if (i >= 40 * 60 * 8 && i < 41 * 60 * 8)
            continue;
        if (i == 41 * 60 * 8) {
            Add(history, clock, Event(ms - 1, SessionEvent::Kind::LinkSilent));
            Add(history, clock, Event(ms - 1, SessionEvent::Kind::LinkLive));
        }
        base = std::clamp(base + int(random() % 21) - 10, 0, 255);
        adc = std::clamp(adc + int(random() % 41) - 20, 0, 999);
        BoardSample sample = Sample(ms, base, adc);
        if (random() % 50 == 0)
            sample.baseRaw.reset();
        if (random() % 3000 == 0)
            sample.adc.reset();
        Add(history, clock, sample);
        every.push_back(history.points().back());
    }
    QVERIFY(history.seconds().size() > 7000);

    std::int16_t TrendPoint::*const fields[] = {&TrendPoint::baseRaw, &TrendPoint::adc,
                                                &TrendPoint::temperature};
    const qint64 from = Start + fromSecond * 1000, to = Start + toSecond * 1000;
    const std::vector<DecimatedSeries> reduced = history.decimate(fields, from, to, columns);
    const std::vector<DecimatedSeries> full = Decimate(every, fields, from, to, columns);
    QCOMPARE(reduced.size(), full.size());
    for (std::size_t f = 0; f < full.size(); ++f) {
        QCOMPARE(reduced[f].columns.size(), std::size_t(columns));
        for (std::size_t c = 0; c < full[f].columns.size(); ++c) {
            const TrendColumn& want = full[f].columns[c];
            const TrendColumn& got = reduced[f].columns[c];
            const QByteArray where = QString("series %1, column %2").arg(f).arg(c).toUtf8();
            QVERIFY2(got.any == want.any, where);
            if (!want.any)
                continue;
            QVERIFY2(got.min == want.min && got.max == want.max, where);
            QVERIFY2(got.first == want.first && got.joined == want.joined, where);
            if (want.joined)
                QVERIFY2(got.from == want.from && got.fromValue == want.fromValue, where);
        }
        QCOMPARE(bool(reduced[f].trail), bool(full[f].trail));
        if (full[f].trail) {
            QCOMPARE(reduced[f].trail->fromColumn, full[f].trail->fromColumn);
            QCOMPARE(reduced[f].trail->toValue, full[f].trail->toValue);
        }
    }
}

void TestTrendHistory::gapsFollowTheLink()
{
    FakeClock clock;
    TrendHistory history(clock.function());
    QCOMPARE(history.gaps().size(), std::size_t(1)); // nothing heard since the start
    Add(history, clock, Sample(Start + 500, 1));
    Add(history, clock, Event(Start + 500, SessionEvent::Kind::LinkLive));
    Add(history, clock, Sample(Start + 1500, 2));
    Add(history, clock, Sample(Start + 2500, 3));
    // Silence is told three seconds after the last line: the gap begins at that line.
    Add(history, clock, Event(Start + 5500, SessionEvent::Kind::LinkSilent));
    Add(history, clock, Event(Start + 8000, SessionEvent::Kind::LinkClosed));
    Add(history, clock, Sample(Start + 9000, 4));
    Add(history, clock, Sample(Start + 9000, 5)); // the same burst
    Add(history, clock, Event(Start + 9000, SessionEvent::Kind::LinkLive));
    clock.now = Start + 12'000;
    Add(history, clock, Event(Start + 12'000, SessionEvent::Kind::LinkClosed));

    std::vector<std::pair<qint64, qint64>> gaps;
    for (const TrendGap& gap : history.gaps())
        gaps.emplace_back(gap.from - Start, gap.to == TrendGap::Open ? -1 : gap.to - Start);
    QCOMPARE(gaps, (std::vector<std::pair<qint64, qint64>>{{0, 500}, {2500, 9000}, {12'000, -1}}));
    std::vector<bool> runStarts;
    for (const TrendPoint& point : history.points())
        runStarts.push_back(point.startsRun);
    QCOMPARE(runStarts, (std::vector<bool>{true, false, false, true, false}));
    QCOMPARE(history.link(), LinkState::NoPort);
}

void TestTrendHistory::clockSetBackKeepsTheAxisGoing()
{
    FakeClock clock;
    TrendHistory history(clock.function());
    Add(history, clock, Sample(Start + 10'000, 1));
    clock.now = Start - 3'600'000 + 11'000; // set back an hour
    history.addSample(Sample(clock.now, 2));
    clock.now += 1000;
    history.addSample(Sample(clock.now, 3));
    std::vector<qint64> times;
    for (const TrendPoint& point : history.points())
        times.push_back(point.ms - Start);
    QCOMPARE(times, (std::vector<qint64>{10'000, 10'000, 11'000}));
    QCOMPARE(history.now(), Start + 11'000);
}

void TestTrendHistory::csvHasRowsAndEventsInTimeOrder()
{
    FakeClock clock;
    TrendHistory history(clock.function());
    // The protocol's examples: Base:+128% is 25.10%, Coldstart:+060%, ADC:100.
    BoardSample first = Sample(Start + 1000, 128, 100);
    first.coldstartPercent = 60;
    first.powerupCount = 256;
    Add(history, clock, first);
    Add(history, clock, Event(Start + 1000, SessionEvent::Kind::LinkLive));
    Add(history, clock, Event(Start + 1500, SessionEvent::Kind::Step, "C--"));
    BoardSample second = first;
    second.time = QDateTime::fromMSecsSinceEpoch(Start + 2000);
    second.coldstartPercent = 10;
    second.engineTemperature = 25;
    Add(history, clock, second);
    Add(history, clock, Event(Start + 2500, SessionEvent::Kind::SaveOk));

    RecordingHead head;
    head.program = "Brenvo 1.0";
    head.port = "ttyUSB0";
    head.firmwareVersion = "v01.00";
    const QList<QByteArray> lines = TrendCsv(history.snapshot(), head).split('\n');
    auto time = [](qint64 ms) { return RecordingTime(QDateTime::fromMSecsSinceEpoch(ms)); };
    const QList<QByteArray> expected{
        "\xEF\xBB\xBF" + QByteArray(RecordingHeader) + "\r",
        // The program's start, where the trend begins.
        time(Start).toUtf8() + ",0.000,,,,,,,closed,started,\"Brenvo 1.0; port: ttyUSB0; start: " +
            time(Start).toUtf8() + "; firmware version: v01.00; separator: ,; decimal mark: .\"\r",
        time(Start + 1000).toUtf8() + ",1.000,128,25.10,60,100,,256,live,,\r",
        time(Start + 1000).toUtf8() + ",1.000,128,25.10,60,100,,256,live,link live,\r",
        time(Start + 1500).toUtf8() + ",1.500,128,25.10,60,100,,256,live,step C--,\r",
        time(Start + 2000).toUtf8() + ",2.000,128,25.10,10,100,25,256,live,,\r",
        time(Start + 2500).toUtf8() + ",2.500,128,25.10,10,100,25,256,live,save ok,\r",
        "",
    };
    QCOMPARE(lines, expected);
}

QTEST_GUILESS_MAIN(TestTrendHistory)

#include "tst_trendhistory.moc"
