#include "boardfeed.h"

#include "interpreter.h"

#include <QTest>

// The board feed as the session hands it the interpreted lines: the samples the trend and the
// recording follow, the restarts it tells, and the events with the link state they were given.

namespace
{

constexpr qint64 Start = 1'800'000'000'000; // a moment in 2027, UTC
constexpr unsigned Status = Reported::Base | Reported::Coldstart | Reported::Adc |
                            Reported::EngineTemperature | Reported::PowerupCount;

HeardLine Line(unsigned reported, qint64 ms = Start, bool boardForm = true)
{
    return {boardForm, reported, Arrival(std::chrono::milliseconds(ms))};
}

DeviceState Board(int base = 128, int coldstart = 150, int powerup = 7)
{
    DeviceState board;
    board.baseCorrection = base;
    board.coldstartCorrection = coldstart;
    board.adcValue = 512;
    board.engineTemperature = 81;
    board.powerupCount = powerup;
    return board;
}

struct Feed {
    BoardFeed feed;
    QList<BoardSample> samples;
    QList<SessionEvent> events;
    Feed()
    {
        QObject::connect(&feed, &BoardFeed::sampled,
                         [this](const BoardSample& sample) { samples << sample; });
        QObject::connect(&feed, &BoardFeed::happened,
                         [this](const SessionEvent& event) { events << event; });
    }
};

// The sample's values that are known, by name.
QStringList Known(const BoardSample& sample)
{
    QStringList known;
    if (sample.baseRaw)
        known << "base";
    if (sample.coldstartPercent)
        known << "coldstart";
    if (sample.adc)
        known << "adc";
    if (sample.engineTemperature)
        known << "temperature";
    if (sample.powerupCount)
        known << "power-up count";
    return known;
}

} // namespace

class TestBoardFeed : public QObject
{
    Q_OBJECT
private slots:
    void valuesOnceReportedOnThisPort();
    void sampleAtTheLineArrival();
    void toldInOrder_data();
    void toldInOrder();
    void linesWithoutASample_data();
    void linesWithoutASample();
    void shownPercentages_data();
    void shownPercentages();
    void restarts_data();
    void restarts();
    void portChangedForgetsTheBoard();
    void eventKeepsTheLinkItWasGiven();
};

void TestBoardFeed::valuesOnceReportedOnThisPort()
{
    // The record holds values from before (the demo board's, a former port's): a sample shows
    // only those a board on this port reported.
    Feed f;
    const DeviceState board = Board();
    f.feed.line(board, Line(Reported::Base));
    f.feed.line(board, Line(Reported::Adc | Reported::EngineTemperature));
    f.feed.line(board, Line(Reported::FirmwareVersion | Reported::Base));
    QCOMPARE(f.samples.size(), 3);
    QCOMPARE(Known(f.samples[0]), QStringList{"base"});
    QCOMPARE(Known(f.samples[1]), (QStringList{"base", "adc", "temperature"}));
    QCOMPARE(Known(f.samples[2]), (QStringList{"base", "adc", "temperature"}));
    // Each sample says what its own line carried.
    QCOMPARE(f.samples[1].reported, Reported::Adc | Reported::EngineTemperature);
    QCOMPARE(f.samples[1].adc, 512);
    QCOMPARE(f.samples[1].engineTemperature, 81);
    QCOMPARE(f.feed.received(), Reported::Base | Reported::Adc | Reported::EngineTemperature |
                                    Reported::FirmwareVersion);
}

void TestBoardFeed::sampleAtTheLineArrival()
{
    Feed f;
    f.feed.line(Board(), Line(Status, Start + 1234));
    QCOMPARE(f.samples.size(), 1);
    QCOMPARE(f.samples[0].time, QDateTime::fromMSecsSinceEpoch(Start + 1234, Qt::UTC));
    QCOMPARE(f.samples[0].time.timeSpec(), Qt::UTC);
}

void TestBoardFeed::toldInOrder_data()
{
    // A command's event at Start, then a line handled after it that arrived `earlierMs` before.
    QTest::addColumn<qint64>("earlierMs");
    QTest::addColumn<qint64>("toldAtMs"); // from Start
    QTest::newRow("arrived after the event") << qint64(-40) << qint64(40);
    QTest::newRow("arrived while the command went out") << qint64(30) << qint64(0);
    QTest::newRow("two seconds before") << BoardFeed::ClockSetBackMs << qint64(0);
    QTest::newRow("the wall clock set back an hour") << qint64(3'600'000) << qint64(-3'600'000);
}

void TestBoardFeed::toldInOrder()
{
    QFETCH(qint64, earlierMs);
    QFETCH(qint64, toldAtMs);
    Feed f;
    f.feed.event(SessionEvent::Kind::Step, QDateTime::fromMSecsSinceEpoch(Start, Qt::UTC),
                 LinkState::Answering, "B+");
    f.feed.line(Board(), Line(Status, Start - earlierMs));
    QCOMPARE(f.samples.size(), 1);
    QCOMPARE(f.samples[0].time, QDateTime::fromMSecsSinceEpoch(Start + toldAtMs, Qt::UTC));
}

void TestBoardFeed::linesWithoutASample_data()
{
    QTest::addColumn<unsigned>("reported");
    QTest::addColumn<bool>("boardForm");
    QTest::addColumn<unsigned>("received");
    QTest::newRow("firmware version")
        << Reported::FirmwareVersion << true << unsigned(Reported::FirmwareVersion);
    QTest::newRow("acknowledgement") << Reported::SaveOk << true << unsigned(Reported::SaveOk);
    QTest::newRow("identity") << (Reported::Identity | Reported::ProductId) << true
                              << (Reported::Identity | Reported::ProductId);
    // A shell's or another device's line, whatever the interpreter took from it.
    QTest::newRow("no form of the board's") << Status << false << 0u;
}

void TestBoardFeed::linesWithoutASample()
{
    QFETCH(unsigned, reported);
    QFETCH(bool, boardForm);
    QFETCH(unsigned, received);
    Feed f;
    QCOMPARE(f.feed.line(Board(), Line(reported, Start, boardForm)), std::nullopt);
    QVERIFY(f.samples.isEmpty());
    QCOMPARE(f.feed.received(), received);
}

void TestBoardFeed::shownPercentages_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("coldstart");
    QTest::addColumn<double>("basePercent");
    QTest::addColumn<int>("coldstartPercent");
    QTest::newRow("in range") << 128 << 150 << 128 * 50.0 / 255 << 150;
    QTest::newRow("at the bars' ends") << 255 << 400 << 50.0 << 400;
    QTest::newRow("above the bars") << 300 << 450 << 50.0 << 400;
    QTest::newRow("below the bars") << -3 << -10 << 0.0 << 0;
}

void TestBoardFeed::shownPercentages()
{
    QFETCH(int, base);
    QFETCH(int, coldstart);
    QFETCH(double, basePercent);
    QFETCH(int, coldstartPercent);
    Feed f;
    f.feed.line(Board(base, coldstart), Line(Status));
    QCOMPARE(f.samples.size(), 1);
    // The raw value as the board sent it; the percentages as the bars show them.
    QCOMPARE(f.samples[0].baseRaw, base);
    QCOMPARE(f.samples[0].basePercent, basePercent);
    QCOMPARE(f.samples[0].coldstartPercent, coldstartPercent);
}

void TestBoardFeed::restarts_data()
{
    // The power-up count of each line; -1 for a line without one. `restarts` lists, per line
    // that said the board restarted, the count before.
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<int>>("restarts");
    QTest::newRow("steady") << QList<int>{7, 7, 7} << QList<int>{};
    QTest::newRow("first count on the port") << QList<int>{7} << QList<int>{};
    QTest::newRow("restarted") << QList<int>{7, 7, 8, 8} << QList<int>{7};
    QTest::newRow("restarted twice") << QList<int>{7, 8, 9} << QList<int>{7, 8};
    QTest::newRow("count to nought") << QList<int>{7, 0} << QList<int>{7};
    // The record's count moves only with a line that reports it.
    QTest::newRow("lines between without a count") << QList<int>{7, -1, -1, 8} << QList<int>{7};
}

void TestBoardFeed::restarts()
{
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, restarts);
    Feed f;
    DeviceState board = Board();
    QList<int> told;
    for (const int count : counts) {
        const bool reported = count >= 0;
        if (reported)
            board.powerupCount = count;
        const std::optional<int> previous =
            f.feed.line(board, Line(reported ? Reported::PowerupCount : Reported::Base));
        if (previous)
            told << *previous;
    }
    QCOMPARE(told, restarts);
}

void TestBoardFeed::portChangedForgetsTheBoard()
{
    Feed f;
    f.feed.line(Board(128, 150, 7), Line(Status));
    f.feed.portChanged();
    QCOMPARE(f.feed.received(), 0u);
    // Another board, with a count of its own: not a restart, and none of the first one's values.
    QCOMPARE(f.feed.line(Board(128, 150, 3), Line(Reported::PowerupCount)), std::nullopt);
    QCOMPARE(Known(f.samples.last()), QStringList{"power-up count"});
    QCOMPARE(f.samples.last().powerupCount, 3);
}

void TestBoardFeed::eventKeepsTheLinkItWasGiven()
{
    // The link at an event is decided once, by whoever tells it; the feed hands it on.
    Feed f;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(Start, Qt::UTC);
    f.feed.event(SessionEvent::Kind::Step, at, LinkState::Silent, "B++");
    f.feed.event(SessionEvent::Kind::SaveOk, at.addMSecs(5), LinkState::Answering);
    QCOMPARE(f.events.size(), 2);
    QCOMPARE(f.events[0].kind, SessionEvent::Kind::Step);
    QCOMPARE(f.events[0].time, at);
    QCOMPARE(f.events[0].link, LinkState::Silent);
    QCOMPARE(f.events[0].token(), "step B++");
    QCOMPARE(f.events[1].link, LinkState::Answering);
    QCOMPARE(f.events[1].token(), "save ok");
    QVERIFY(f.samples.isEmpty());
}

QTEST_GUILESS_MAIN(TestBoardFeed)
#include "tst_boardfeed.moc"
