#include "linksupervisor.h"

#include "ecommerror.h"
#include "interpreter.h"
#include "manualclock.h"

#include <QTest>

// The link's supervision on a clock moved by hand and a port of the test's own, whose device can
// be there or not, refuse to open, or change under the port's name: seconds of silence, watching
// and probation take no real waiting.

namespace
{

constexpr int Answer = LinkSupervisor::AnswerWindowMs;
constexpr int Look = LinkSupervisor::ReturnWatchMs;
constexpr int Probation = LinkSupervisor::ProbationMs;
constexpr unsigned Status = Reported::Base | Reported::Coldstart | Reported::Adc;

class FakePort : public SupervisedPort
{
public:
    std::optional<std::string> device = "node-1"; // what the port's name leads to; none: unplugged
    std::optional<ECommError::Kind> refusal;      // the device is there but does not open so
    bool demo = false;
    bool opened = false;
    int opens = 0; // attempts

    bool isOpen() const override { return opened; }
    bool isDemo() const override { return demo; }
    void open() override
    {
        ++opens;
        if (!device)
            throw ECommError("Cannot open the port", 2, ECommError::Kind::NoDevice);
        if (refusal)
            throw ECommError("Cannot open the port", 13, *refusal);
        opened = true;
    }
    void close() noexcept override { opened = false; }
    std::optional<std::string> node() const override { return device; }
};

struct Link {
    ManualClock clock;
    FakePort port;
    LinkSupervisor link{port, clock};
    QList<LinkState> states; // each stateChanged, and its moment
    QList<QDateTime> moments;
    int changes = 0;
    int releases = 0;

    Link()
    {
        QObject::connect(&link, &LinkSupervisor::stateChanged,
                         [this](LinkState state, const QDateTime& at) {
                             states << state;
                             moments << at;
                         });
        QObject::connect(&link, &LinkSupervisor::changed, [this] { ++changes; });
        QObject::connect(&link, &LinkSupervisor::released, [this] { ++releases; });
    }
    LinkState state() const { return link.status().state; }
    // A board line that arrived `ago` ms before it is handled.
    void hear(unsigned reported = Status, int ago = 0)
    {
        link.heard(clock.now().addMSecs(-ago), reported);
    }
    // The adapter was pulled: the link closed itself.
    void unplug()
    {
        port.device.reset();
        port.opened = false;
        link.hungUp();
    }
    // The supervision's open at start, with its error swallowed: the test looks at what follows.
    void start()
    {
        try {
            link.openOrWatch();
        } catch (const ECommError&) {
        }
    }
    // Ends the probation of the port the watch opened: nothing of the board came.
    void refuse()
    {
        port.device.reset();
        start();
        port.device = "node-1";
        clock.advance(Look);
        QVERIFY(link.onProbation());
        clock.advance(Probation);
        QCOMPARE(releases, 1);
    }
};

QStringList WithAge(const ValueAges& ages, ValuesAge age)
{
    QStringList names;
    if (ages.base == age)
        names << "base";
    if (ages.coldstart == age)
        names << "coldstart";
    if (ages.powerupCount == age)
        names << "power-up count";
    if (ages.firmware == age)
        names << "firmware";
    return names;
}

} // namespace

class TestLinkSupervisor : public QObject
{
    Q_OBJECT
private slots:
    void openedAtStart();
    void failedOpen_data();
    void failedOpen();
    void missingDeviceOpenedWhenItAppears();
    void deviceThatWillNotOpenYetIsTriedAgain();
    void commandOpensThePortDuringTheWatch();
    void probation_data();
    void probation();
    void refusedNode_data();
    void refusedNode();
    void refusedNodeOpenedByTheOperator();
    void silenceFromArrival_data();
    void silenceFromArrival();
    void answeringBoardIsOneChange();
    void wallClockSetBackStillTellsSilence();
    void valueAges_data();
    void valueAges();
    void valueNotReportedAgainStaysLastKnown();
    void hangUpAndReturn();
    void portChangedForgetsTheBoard();
    void demoBoard();
};

void TestLinkSupervisor::openedAtStart()
{
    Link l;
    const QDateTime opened = l.clock.now();
    l.link.openOrWatch();
    QCOMPARE(l.state(), LinkState::Silent);
    QCOMPARE(l.link.status().since, opened);
    QCOMPARE(l.link.status().values, ValuesAge::NotReadYet);
    QCOMPARE(l.states, QList{LinkState::Silent});
    QVERIFY(!l.link.watchingForDevice());
    // The operator's port is the operator's: kept though no board answers there.
    QVERIFY(!l.link.onProbation());
    l.clock.advance(10 * Probation);
    QVERIFY(l.port.isOpen());
    QCOMPARE(l.releases, 0);
    QCOMPARE(l.link.status().since, opened);
}

void TestLinkSupervisor::failedOpen_data()
{
    QTest::addColumn<ECommError::Kind>("kind");
    QTest::addColumn<bool>("watched");
    QTest::newRow("no device") << ECommError::Kind::NoDevice << true;
    QTest::newRow("no permission") << ECommError::Kind::NoPermission << false;
    QTest::newRow("busy") << ECommError::Kind::Busy << false;
    QTest::newRow("not serial") << ECommError::Kind::NotSerial << false;
    QTest::newRow("not ready") << ECommError::Kind::NotReady << false;
    QTest::newRow("other") << ECommError::Kind::Other << false;
}

void TestLinkSupervisor::failedOpen()
{
    QFETCH(ECommError::Kind, kind);
    QFETCH(bool, watched);
    Link l;
    if (kind == ECommError::Kind::NoDevice)
        l.port.device.reset();
    else
        l.port.refusal = kind;
    // The caller tells the error: it comes out as the port threw it.
    try {
        l.link.openOrWatch();
        QFAIL("the open's error was swallowed");
    } catch (const ECommError& error) {
        QCOMPARE(error.kind(), kind);
    }
    QCOMPARE(l.state(), LinkState::NoPort);
    QCOMPARE(l.link.watchingForDevice(), watched);
}

void TestLinkSupervisor::missingDeviceOpenedWhenItAppears()
{
    Link l;
    l.port.device.reset();
    l.start();
    for (int look = 0; look < 4; ++look)
        l.clock.advance(Look);
    QCOMPARE(l.port.opens, 1); // a missing node is not opened, only looked for
    QCOMPARE(l.state(), LinkState::NoPort);
    QVERIFY(l.link.watchingForDevice());

    l.clock.advance(Look / 2);
    l.port.device = "node-1";
    l.clock.advance(Look / 2);
    const QDateTime opened = l.clock.now();
    QVERIFY(l.port.isOpen());
    QVERIFY(!l.link.watchingForDevice());
    QVERIFY(l.link.onProbation());
    QCOMPARE(l.state(), LinkState::Silent);
    QCOMPARE(l.link.status().since, opened);
    QCOMPARE(l.states, QList{LinkState::Silent});
    QVERIFY(!l.link.takeWentAway()); // it was never there
}

void TestLinkSupervisor::deviceThatWillNotOpenYetIsTriedAgain()
{
    // udev still setting the new node's group.
    Link l;
    l.port.device.reset();
    l.start();
    l.port.device = "node-1";
    l.port.refusal = ECommError::Kind::NoPermission;
    l.clock.advance(Look);
    QCOMPARE(l.port.opens, 2);
    QCOMPARE(l.state(), LinkState::NoPort);
    QVERIFY(l.link.watchingForDevice());

    l.port.refusal.reset();
    l.clock.advance(Look);
    QVERIFY(l.port.isOpen());
    QVERIFY(l.link.onProbation());
    QVERIFY(!l.link.watchingForDevice());
}

void TestLinkSupervisor::commandOpensThePortDuringTheWatch()
{
    Link l;
    l.port.device.reset();
    l.start();
    l.clock.advance(Look);
    // The device is back and the operator's command opens it before the watch looks again.
    l.port.device = "node-1";
    l.link.operatorUsesPort();
    l.port.open();
    l.link.refresh();
    QCOMPARE(l.state(), LinkState::Silent);
    const int opens = l.port.opens;
    l.clock.advance(Look);
    QVERIFY(!l.link.watchingForDevice());
    QCOMPARE(l.port.opens, opens); // not opened twice
    // Opened by the operator, not by itself: kept though no board answers yet.
    QVERIFY(!l.link.onProbation());
    l.clock.advance(10 * Probation);
    QVERIFY(l.port.isOpen());
    QCOMPARE(l.releases, 0);
}

void TestLinkSupervisor::probation_data()
{
    // The watch opened the port again by itself; what comes before the probation ends.
    QTest::addColumn<int>("lineAtMs");      // a line of the board's then; -1: none
    QTest::addColumn<bool>("operatorUses"); // a command of the operator's goes out at once
    QTest::addColumn<bool>("kept");
    QTest::newRow("a line at once") << 0 << false << true;
    QTest::newRow("a line just in time") << Probation - 1 << false << true;
    QTest::newRow("no line") << -1 << false << false;
    QTest::newRow("the operator uses the port") << -1 << true << true;
}

void TestLinkSupervisor::probation()
{
    QFETCH(int, lineAtMs);
    QFETCH(bool, operatorUses);
    QFETCH(bool, kept);
    Link l;
    l.port.device.reset();
    l.start();
    l.port.device = "node-1";
    l.clock.advance(Look);
    QVERIFY(l.link.onProbation());
    if (operatorUses)
        l.link.operatorUsesPort();
    if (lineAtMs >= 0) {
        l.clock.advance(lineAtMs);
        l.hear();
        QVERIFY(!l.link.onProbation());
    }
    l.clock.advance(Probation);
    QCOMPARE(l.port.isOpen(), kept);
    QCOMPARE(l.releases, kept ? 0 : 1);
    QCOMPARE(l.link.watchingForDevice(), !kept);
    if (!kept) {
        QCOMPARE(l.state(), LinkState::NoPort);
        QCOMPARE(l.states, (QList{LinkState::Silent, LinkState::NoPort}));
    }
    l.clock.advance(10 * Probation);
    QCOMPARE(l.port.isOpen(), kept);
}

void TestLinkSupervisor::refusedNode_data()
{
    // After a released probation: what the port's name leads to at each look that follows, ""
    // for nothing.
    QTest::addColumn<QStringList>("nodes");
    QTest::addColumn<bool>("opened");
    QTest::newRow("the same node") << QStringList{"node-1", "node-1", "node-1"} << false;
    QTest::newRow("another node") << QStringList{"node-2"} << true;
    QTest::newRow("gone, then the same node again") << QStringList{"", "node-1"} << true;
    QTest::newRow("gone and not back") << QStringList{"", ""} << false;
}

void TestLinkSupervisor::refusedNode()
{
    QFETCH(QStringList, nodes);
    QFETCH(bool, opened);
    Link l;
    l.refuse();
    if (QTest::currentTestFailed())
        return;
    const int opens = l.port.opens;
    for (const QString& node : nodes) {
        l.port.device = node.isEmpty() ? std::nullopt : std::optional(node.toStdString());
        l.clock.advance(Look);
    }
    QCOMPARE(l.port.isOpen(), opened);
    QCOMPARE(l.port.opens, opens + (opened ? 1 : 0));
    QCOMPARE(l.link.watchingForDevice(), !opened);
    // Whatever opened by itself is on probation again.
    QCOMPARE(l.link.onProbation(), opened);
}

void TestLinkSupervisor::refusedNodeOpenedByTheOperator()
{
    Link l;
    l.refuse();
    if (QTest::currentTestFailed())
        return;
    // The operator's command opens the refused device, and the board answers there after all.
    l.link.operatorUsesPort();
    l.port.open();
    l.link.refresh();
    l.clock.advance(Look);
    QVERIFY(!l.link.watchingForDevice());
    l.hear();
    QCOMPARE(l.state(), LinkState::Answering);
    // It is the board's node now: back after a hang-up, it is opened again.
    l.unplug();
    l.port.device = "node-1";
    l.clock.advance(Look);
    QVERIFY(l.port.isOpen());
    QVERIFY(l.link.onProbation());
}

void TestLinkSupervisor::silenceFromArrival_data()
{
    QTest::addColumn<int>("handledAfterMs"); // from the line's arrival to its handling
    QTest::addColumn<int>("answeringMs");    // how long the board answers from the handling
    QTest::newRow("handled at once") << 0 << Answer;
    QTest::newRow("handled 1 s after it arrived") << 1000 << Answer - 1000;
    QTest::newRow("handled 2.5 s after it arrived") << 2500 << Answer - 2500;
    // The arrival's stamp and the clock are read apart; a stamp a little ahead is now.
    QTest::newRow("stamped after the clock's now") << -200 << Answer;
}

void TestLinkSupervisor::silenceFromArrival()
{
    QFETCH(int, handledAfterMs);
    QFETCH(int, answeringMs);
    Link l;
    l.link.openOrWatch();
    l.clock.advance(5000);
    const QDateTime handled = l.clock.now();
    const QDateTime arrival = handled.addMSecs(-handledAfterMs);
    l.hear(Status, handledAfterMs);
    QCOMPARE(l.state(), LinkState::Answering);
    QCOMPARE(l.moments.last(), std::min(arrival, handled)); // when its line came
    l.clock.advance(answeringMs - 1);
    QCOMPARE(l.state(), LinkState::Answering);
    l.clock.advance(1);
    QCOMPARE(l.state(), LinkState::Silent);
    QCOMPARE(l.link.status().since, std::min(arrival, handled)); // a stamp ahead is now
    QCOMPARE(l.states, (QList{LinkState::Silent, LinkState::Answering, LinkState::Silent}));
    QCOMPARE(l.moments.last(), l.clock.now());
}

void TestLinkSupervisor::wallClockSetBackStillTellsSilence()
{
    // The system's time is set back an hour just after the board's last line: silence is told
    // within two windows, not an hour later.
    Link l;
    l.link.openOrWatch();
    l.hear();
    l.clock.setNow(l.clock.now().addSecs(-3600));
    l.clock.advance(2 * Answer);
    QCOMPARE(l.state(), LinkState::Silent);
}

void TestLinkSupervisor::answeringBoardIsOneChange()
{
    // A board reporting every second: one change to Answering, none per line, silence 3 s after
    // the last line.
    Link l;
    l.link.openOrWatch();
    l.hear();
    const int changes = l.changes;
    QDateTime last;
    for (int second = 0; second < 10; ++second) {
        l.clock.advance(1000);
        last = l.clock.now();
        l.hear();
    }
    QCOMPARE(l.changes, changes);
    QCOMPARE(l.states, (QList{LinkState::Silent, LinkState::Answering}));
    l.clock.advance(Answer);
    QCOMPARE(l.states, (QList{LinkState::Silent, LinkState::Answering, LinkState::Silent}));
    QCOMPARE(l.link.status().since, last);
}

void TestLinkSupervisor::valueAges_data()
{
    QTest::addColumn<unsigned>("reported");
    QTest::addColumn<QStringList>("live"); // of the values, and after silence the last known
    QTest::newRow("base") << Reported::Base << QStringList{"base"};
    QTest::newRow("coldstart") << Reported::Coldstart << QStringList{"coldstart"};
    QTest::newRow("power-up count") << Reported::PowerupCount << QStringList{"power-up count"};
    QTest::newRow("firmware version") << Reported::FirmwareVersion << QStringList{"firmware"};
    QTest::newRow("firmware date") << Reported::FirmwareDate << QStringList{"firmware"};
    QTest::newRow("status segment") << (Reported::Base | Reported::Coldstart | Reported::Adc |
                                        Reported::EngineTemperature | Reported::PowerupCount)
                                    << QStringList{"base", "coldstart", "power-up count"};
    QTest::newRow("acknowledgement") << Reported::SaveOk << QStringList{};
    QTest::newRow("identity") << (Reported::Identity | Reported::ProductId) << QStringList{};
}

void TestLinkSupervisor::valueAges()
{
    QFETCH(unsigned, reported);
    QFETCH(QStringList, live);
    Link l;
    l.link.openOrWatch();
    l.hear(reported);
    const LinkStatus answering = l.link.status();
    QCOMPARE(WithAge(answering.ages, ValuesAge::Live), live);
    QCOMPARE(WithAge(answering.ages, ValuesAge::LastKnown), QStringList());
    QCOMPARE(answering.values, ValuesAge::Live); // the board answers, whatever its line held

    l.clock.advance(Answer);
    const LinkStatus silent = l.link.status();
    QCOMPARE(silent.state, LinkState::Silent);
    QCOMPARE(WithAge(silent.ages, ValuesAge::LastKnown), live);
    QCOMPARE(WithAge(silent.ages, ValuesAge::Live), QStringList());
    QCOMPARE(silent.values, live.isEmpty() ? ValuesAge::NotReadYet : ValuesAge::LastKnown);
}

void TestLinkSupervisor::valueNotReportedAgainStaysLastKnown()
{
    Link l;
    l.link.openOrWatch();
    l.hear(Reported::Base | Reported::Coldstart);
    l.clock.advance(Answer);
    // The board is back, but its line carries the base alone: the coldstart shown is still the
    // one from before the silence.
    l.hear(Reported::Base);
    const LinkStatus now = l.link.status();
    QCOMPARE(now.state, LinkState::Answering);
    QCOMPARE(WithAge(now.ages, ValuesAge::Live), QStringList{"base"});
    QCOMPARE(WithAge(now.ages, ValuesAge::LastKnown), QStringList{"coldstart"});
}

void TestLinkSupervisor::hangUpAndReturn()
{
    Link l;
    l.link.openOrWatch();
    l.hear(Reported::Base);
    l.clock.advance(1000);
    l.unplug();
    QCOMPARE(l.state(), LinkState::NoPort);
    QCOMPARE(l.states, (QList{LinkState::Silent, LinkState::Answering, LinkState::NoPort}));
    QCOMPARE(l.link.status().values, ValuesAge::LastKnown);
    QCOMPARE(WithAge(l.link.status().ages, ValuesAge::LastKnown), QStringList{"base"});
    QVERIFY(l.link.watchingForDevice());
    // Told once, for the advice on the next failed open.
    QVERIFY(l.link.takeWentAway());
    QVERIFY(!l.link.takeWentAway());

    l.clock.advance(4 * Look);
    QCOMPARE(l.state(), LinkState::NoPort);
    // The board's own node comes back.
    l.port.device = "node-1";
    l.clock.advance(Look);
    const QDateTime reopened = l.clock.now();
    QVERIFY(l.port.isOpen());
    QVERIFY(l.link.onProbation());
    QVERIFY(!l.link.watchingForDevice());
    QCOMPARE(l.state(), LinkState::Silent);
    // Silent since the reopening, not since the line before the hang-up.
    QCOMPARE(l.link.status().since, reopened);
    QCOMPARE(l.link.status().values, ValuesAge::LastKnown);

    l.clock.advance(800);
    l.hear(Reported::Base);
    QCOMPARE(l.state(), LinkState::Answering);
    QCOMPARE(WithAge(l.link.status().ages, ValuesAge::Live), QStringList{"base"});
    QVERIFY(!l.link.onProbation());
    QCOMPARE(l.releases, 0);
}

void TestLinkSupervisor::portChangedForgetsTheBoard()
{
    Link l;
    l.link.openOrWatch();
    l.hear(Reported::Base | Reported::Coldstart | Reported::FirmwareVersion);
    l.unplug();
    QVERIFY(l.link.watchingForDevice());
    // The session closed the old port and chose another.
    l.link.portChanged();
    QVERIFY(!l.link.watchingForDevice());
    QVERIFY(!l.link.onProbation());
    QVERIFY(!l.link.takeWentAway());
    QCOMPARE(l.link.status().ages, ValueAges());
    QCOMPARE(l.link.status().values, ValuesAge::NotReadYet);
    // Nothing is looked for at the old name any more.
    l.port.device = "node-1";
    l.clock.advance(4 * Look);
    QVERIFY(!l.port.isOpen());
}

void TestLinkSupervisor::demoBoard()
{
    Link l;
    l.port.demo = true;
    l.link.openOrWatch();
    QVERIFY(l.link.status().demo);
    l.port.close();
    l.link.refresh();
    QCOMPARE(l.state(), LinkState::NoPort);
    QVERIFY(!l.link.status().demo);
}

QTEST_GUILESS_MAIN(TestLinkSupervisor)
#include "tst_linksupervisor.moc"
