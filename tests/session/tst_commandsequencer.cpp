#include "commandsequencer.h"

#include "manualclock.h"

#include <QTest>

// The order of commands on a clock moved by hand: a rescan's steps and their spacing, what the
// operator asks for meanwhile, and the periodic query's gate. Each command writes what it is and
// when into one log.

namespace
{

constexpr int Pause = 100;
constexpr int QueryInterval = 1000;

struct Sequencer {
    ManualClock clock;
    const QDateTime start = clock.now();
    QStringList log; // "what@ms"
    std::size_t failingStep = std::size_t(-1);
    bool mayQuery = true;
    CommandSequencer sequencer{clock,
                               {3,
                                [this](std::size_t step) {
                                    note(QString("step %1").arg(step));
                                    return step != failingStep;
                                }},
                               Pause};
    int starting = 0; // commandStarting

    Sequencer()
    {
        QObject::connect(&sequencer, &CommandSequencer::commandStarting, [this] { ++starting; });
        sequencer.setQuery(
            QueryInterval, [this] { return mayQuery; }, [this] { note("query"); });
    }
    void note(const QString& what) { log << QString("%1@%2").arg(what).arg(ms()); }
    qint64 ms() const { return start.msecsTo(clock.now()); }
    std::function<void()> command(const QString& name)
    {
        return [this, name] { note(name); };
    }
};

} // namespace

class TestCommandSequencer : public QObject
{
    Q_OBJECT
private slots:
    void commandRunsAtOnceWhenIdle();
    void rescanStepsApart();
    void commandsHeldDuringTheRescanRunInOrder();
    void failedStepEndsTheRescan();
    void rescanAskedForDuringARescan();
    void periodicQuery_data();
    void periodicQuery();
    void periodicQueryOff();
};

void TestCommandSequencer::commandRunsAtOnceWhenIdle()
{
    Sequencer s;
    s.sequencer.whenIdle(s.command("save"));
    QCOMPARE(s.log, QStringList{"save@0"});
    QCOMPARE(s.starting, 1);
}

void TestCommandSequencer::rescanStepsApart()
{
    Sequencer s;
    s.sequencer.startRescan();
    QVERIFY(s.sequencer.rescanning());
    s.clock.advance(10 * Pause);
    QCOMPARE(s.log, (QStringList{"step 0@0", "step 1@100", "step 2@200"}));
    QVERIFY(!s.sequencer.rescanning());
}

void TestCommandSequencer::commandsHeldDuringTheRescanRunInOrder()
{
    Sequencer s;
    s.sequencer.startRescan();
    s.clock.advance(50);
    s.sequencer.whenIdle(s.command("step B+"));
    s.clock.advance(100);
    s.sequencer.whenIdle(s.command("save"));
    // The operator's command uses the port as it is, from the moment it is asked for.
    QCOMPARE(s.starting, 2);
    // Nothing lands between the steps: both wait for the pause after the last one.
    s.clock.advance(10 * Pause);
    QCOMPARE(s.log,
             (QStringList{"step 0@0", "step 1@100", "step 2@200", "step B+@300", "save@300"}));
    QVERIFY(!s.sequencer.rescanning());
}

void TestCommandSequencer::failedStepEndsTheRescan()
{
    Sequencer s;
    s.failingStep = 1;
    s.sequencer.startRescan();
    s.sequencer.whenIdle(s.command("save"));
    s.clock.advance(Pause);
    // The step's error was told; what waited runs at once, and no step follows.
    QVERIFY(!s.sequencer.rescanning());
    QCOMPARE(s.log, (QStringList{"step 0@0", "step 1@100", "save@100"}));
    s.clock.advance(10 * Pause);
    QCOMPARE(s.log.size(), 3);
}

void TestCommandSequencer::rescanAskedForDuringARescan()
{
    // A second rescan waits for the first; what was asked for after it waits for the second.
    Sequencer s;
    const auto rescan = [&s] {
        s.note("rescan");
        s.sequencer.startRescan();
    };
    s.sequencer.whenIdle(rescan);
    s.sequencer.whenIdle(rescan);
    s.sequencer.whenIdle(s.command("save"));
    s.clock.advance(10 * Pause);
    QCOMPARE(s.log, (QStringList{"rescan@0", "step 0@0", "step 1@100", "step 2@200", "rescan@300",
                                 "step 0@300", "step 1@400", "step 2@500", "save@600"}));
}

void TestCommandSequencer::periodicQuery_data()
{
    QTest::addColumn<bool>("rescanning");
    QTest::addColumn<bool>("mayQuery"); // the port is known to be the board's
    QTest::addColumn<bool>("asked");
    QTest::newRow("idle") << false << true << true;
    QTest::newRow("during a rescan") << true << true << false;
    QTest::newRow("not known to be the board") << false << false << false;
}

void TestCommandSequencer::periodicQuery()
{
    QFETCH(bool, rescanning);
    QFETCH(bool, mayQuery);
    QFETCH(bool, asked);
    Sequencer s;
    s.mayQuery = mayQuery;
    s.sequencer.setPeriodicQuery(true);
    QVERIFY(s.sequencer.querying());
    s.clock.advance(QueryInterval - 3 * Pause / 2);
    if (rescanning)
        s.sequencer.startRescan(); // its steps run over the tick
    s.clock.advance(3 * Pause / 2);
    QCOMPARE(s.log.contains(QString("query@%1").arg(QueryInterval)), asked);
    // Skipped, not put off: the next tick asks again when it may.
    s.mayQuery = true;
    s.clock.advance(QueryInterval);
    QVERIFY(s.log.contains(QString("query@%1").arg(2 * QueryInterval)));
}

void TestCommandSequencer::periodicQueryOff()
{
    Sequencer s;
    s.sequencer.setPeriodicQuery(true);
    s.clock.advance(2 * QueryInterval);
    s.sequencer.setPeriodicQuery(false);
    QVERIFY(!s.sequencer.querying());
    s.clock.advance(5 * QueryInterval);
    QCOMPARE(s.log, (QStringList{"query@1000", "query@2000"}));
}

QTEST_GUILESS_MAIN(TestCommandSequencer)
#include "tst_commandsequencer.moc"
