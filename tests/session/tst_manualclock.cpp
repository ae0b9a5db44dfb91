#include "manualclock.h"

#include <QTest>

// The hand-moved clock the owners' suites run on fires as Qt's timers would; were it wrong, those
// suites would pass on what the program never does.

class TestManualClock : public QObject
{
    Q_OBJECT
private slots:
    void firesInDueOrderAtTheDueMoment();
    void handlersRestartAndStopTimers();
    void settingTheTimeLeavesTheTimersAlone();
};

void TestManualClock::firesInDueOrderAtTheDueMoment()
{
    ManualClock clock;
    const QDateTime start = clock.now();
    QStringList fired;
    const auto note = [&](const char* name) {
        return [&, name] { fired << QString("%1@%2").arg(name).arg(start.msecsTo(clock.now())); };
    };
    auto late = clock.timer(note("late"), false);
    auto tick = clock.timer(note("tick"), true);
    auto tie = clock.timer(note("tie"), false);
    late->start(250);
    tick->start(100);
    // Due with the tick's second, and started before the tick was due again: first, as in Qt.
    tie->start(200);
    clock.advance(99);
    QVERIFY(fired.isEmpty());
    clock.advance(251);
    QCOMPARE(fired, (QStringList{"tick@100", "tie@200", "tick@200", "late@250", "tick@300"}));
    QCOMPARE(start.msecsTo(clock.now()), 350);
    QVERIFY(!late->isActive());
    QVERIFY(tick->isActive());
    QCOMPARE(clock.now().timeSpec(), Qt::UTC);
}

void TestManualClock::handlersRestartAndStopTimers()
{
    ManualClock clock;
    const QDateTime start = clock.now();
    QList<qint64> restarted, stopped;
    std::unique_ptr<ClockTimer> other;
    std::unique_ptr<ClockTimer> again = clock.timer(
        [&] {
            restarted << start.msecsTo(clock.now());
            if (restarted.size() < 3)
                again->start(30);
        },
        false);
    std::unique_ptr<ClockTimer> repeating = clock.timer(
        [&] {
            stopped << start.msecsTo(clock.now());
            repeating->stop();
            other->stop(); // due at the same moment, after it
        },
        true);
    other = clock.timer([&] { QFAIL("a timer stopped by a handler fired"); }, false);
    again->start(10);
    repeating->start(50);
    other->start(50);
    clock.advance(1000);
    QCOMPARE(restarted, (QList<qint64>{10, 40, 70}));
    QCOMPARE(stopped, QList<qint64>{50});
    QVERIFY(!again->isActive());
    QVERIFY(!repeating->isActive());
}

void TestManualClock::settingTheTimeLeavesTheTimersAlone()
{
    ManualClock clock;
    int fired = 0;
    auto timer = clock.timer([&] { ++fired; }, false);
    timer->start(1000);
    const QDateTime later = clock.now().addSecs(3600);
    clock.setNow(later);
    clock.advance(999);
    QCOMPARE(fired, 0);
    clock.advance(1);
    QCOMPARE(fired, 1);
    QCOMPARE(clock.now(), later.addMSecs(1000));
}

QTEST_GUILESS_MAIN(TestManualClock)
#include "tst_manualclock.moc"
