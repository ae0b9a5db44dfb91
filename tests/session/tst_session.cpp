#include "session.h"

#include "../boardmodel/boardanswers.h"
#include "../device/recordingview.h"
#include "datafiles.h"
#include "devicefolder.h"
#include "restorepoints.h"
#include "sessionfixture.h"
#include "sessionseam.h"
#include "systemtexts.h"
#include "testpty.h"
#include "teststore.h"
#include "trendhistory.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <stdexcept>

// The session's policies without a window: what reaches the error box, the debug log and the
// line when handlers fail, fail again, or the adapter goes away.

namespace
{

// The lines of the demo board that the receive path handed the interpreter, as the debug log
// tells them, without its status lines.
QStringList DemoAnswers(const QStringList& debugLines)
{
    const QString input = QString("* input from ") + TComm::DemoName + ": ";
    QStringList answers;
    for (const QString& line : debugLines) {
        if (line.startsWith(input) && !line.contains(" ADC:"))
            answers << line.mid(input.size());
    }
    return answers;
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SetInstalledDataFolder(DATA_DIR); } // the language files
    void guardReportsEveryKindOfError_data();
    void guardReportsEveryKindOfError();
    void errorsWhileABoxIsOpenGoToTheLog();
    void failingQueryShowsOneBoxPerRun();
    void hangUpDropsThePartialLineAndIsToldWithTheNextFailure();
    void stepsReachTheLine();
    void trafficIsKeptInEveryModeAndShownOnlyInDebugMode_data();
    void trafficIsKeptInEveryModeAndShownOnlyInDebugMode();
    void linkGoesFromNoPortToSilentToAnsweringAndBack();
    void boardRestartedOnTheSameLinkIsOpenedWithoutAKey();
    void unacknowledgedSaveIsToldOnce();
    void unacknowledgedReloadIsLogged();
    void otherPortMeansValuesNotReadYet();
    void cleanupRunsOnlyWhileAPartialLineWaits();
    void rescanSpacesItsCommandsAndHoldsOthers();
    void rescanEndsAtAFailure();
    void onlyTheBoardsLinesMakeItLive_data();
    void onlyTheBoardsLinesMakeItLive();
    void valuesAreMarkedOneByOne();
    void silentSinceTheBoardsLastLine();
    void saveBoxDoesNotSilenceTheBoard();
    void anotherProgramOnAReusedPortIsReleased();
    void missingAtStartIsOpenedWhenPluggedIn();
    void portChosenIsOpenedAtOnceAndKept();
    void restartedBoardGetsTheFullStep();
    void notSavedUntilTheBoardConfirms_data();
    void notSavedUntilTheBoardConfirms();
    void restartLosesWhatWasNotSaved();
    void confirmedSavesAreKeptInTheHistory();
    void samplesAndEventsFollowTheLines();
    void demoBoardAnswersAsTheSimulator_data();
    void demoBoardAnswersAsTheSimulator();
    void demoBoardServesTheSessionAsABoard();
    void eachPortIsNamedWhereItsRowsBegin();

private:
    OwnDeviceFolder m_devices; // bare port names lead to no device of the machine's
};

void TestSession::guardReportsEveryKindOfError_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("box");
    QTest::newRow("plain error") << 0 << "Cannot open file Language_XX.ini|";
    QTest::newRow("error with detail") << 1 << "Failed to set data for 'Language'|disk full";
    QTest::newRow("something unknown") << 2 << "Unknown error|";
    QTest::newRow("port that is not there")
        << 3 << "Error accessing specified device (Error: 2) |" + NoPortAdvice(NoSuchPort());
}

void TestSession::guardReportsEveryKindOfError()
{
    QFETCH(int, kind);
    QFETCH(QString, box);
    Fixture f(NoSuchPort());
    if (kind == 3) {
        f.start(); // the port's opening is guarded as every handler is
    } else {
        QVERIFY(!f.session->guarded([&] {
            if (kind == 0)
                throw std::runtime_error("Cannot open file Language_XX.ini");
            if (kind == 1)
                throw DetailedError("Failed to set data for 'Language'", "disk full");
            throw 42;
        }));
    }
    QCOMPARE(f.window.boxes, QStringList{box});
    QVERIFY(f.session->guarded([] {}));
}

void TestSession::errorsWhileABoxIsOpenGoToTheLog()
{
    Fixture f(NoSuchPort());
    f.window.whileBoxOpen = [&] {
        f.window.whileBoxOpen = nullptr;
        f.session->zero(); // a timer's handler failing while the first box waits for OK
    };
    f.session->guarded([] { throw std::runtime_error("first"); });
    QCOMPARE(f.window.boxes, QStringList{"first|"});
    QCOMPARE(f.window.debugLines, QStringList{"* Error accessing specified device (Error: 2) "});
}

void TestSession::failingQueryShowsOneBoxPerRun()
{
    Fixture f(NoSuchPort(), false);
    f.session->setVersionQuery(true);
    for (int tick = 0; tick < 3; ++tick)
        SessionSeam::queryVersion(*f.session);
    QCOMPARE(f.window.boxes.size(), 1);

    Pty pty; // the adapter is plugged in: the run of failures ends
    f.session->choosePort(pty.path().toStdString());
    SessionSeam::queryVersion(*f.session);
    QCOMPARE(pty.readFor(2, 2000), QByteArray("V\r"));
    f.session->choosePort(NoSuchPort()); // opened at once: its own box
    QCOMPARE(f.window.boxes.size(), 2);
    SessionSeam::queryVersion(*f.session);
    SessionSeam::queryVersion(*f.session);
    QCOMPARE(f.window.boxes.size(), 3);

    // Switched off and on in the middle of a run: the new run reports its first failure.
    f.session->setVersionQuery(false);
    f.session->setVersionQuery(true);
    QVERIFY(SessionSeam::versionQueryRunning(*f.session));
    SessionSeam::queryVersion(*f.session);
    QCOMPARE(f.window.boxes.size(), 4);
    f.session->setVersionQuery(false);
    QVERIFY(!SessionSeam::versionQueryRunning(*f.session));
}

void TestSession::hangUpDropsThePartialLineAndIsToldWithTheNextFailure()
{
    // On a name of its own: the pty's number may be handed to another test program at once,
    // and the reopening below must meet no port.
    auto pty = std::make_unique<Pty>(Pty::SparePortName());
    const QString path = pty->path();
    Fixture f(path);
    f.session->zero();
    QCOMPARE(pty->readFor(2, 2000), QByteArray("Z\r"));
    pty->write("$00 PARTIAL");
    QTRY_VERIFY(SessionSeam::bufferedBytes(*f.session) > 0);
    pty.reset(); // the adapter is pulled out
    QTRY_VERIFY(f.session->link().state == LinkState::NoPort);
    QCOMPARE(SessionSeam::bufferedBytes(*f.session), 0);
    QCOMPARE(f.window.debugLines.last(),
             "* " + path + " went away; it is opened again when it is back");

    f.session->zero(); // the device node went with the adapter
    QCOMPARE(f.window.boxes.size(), 1);
    QVERIFY2(f.window.boxes.first().contains("went away while the port was open"),
             qPrintable(f.window.boxes.first()));
    f.session->zero(); // told once
    QVERIFY(!f.window.boxes.last().contains("went away"));
}

void TestSession::stepsReachTheLine()
{
    Pty pty;
    Fixture f(pty.path(), false);
    f.session->step(AdjustGroup::Base, protocol::Step::SmallIncrease);
    f.session->step(AdjustGroup::Base, protocol::Step::SmallIncrease);
    f.session->step(AdjustGroup::Coldstart, protocol::Step::BigDecrease);
    f.session->reload();
    f.session->save();
    f.session->writeRegister(0x4A);
    QCOMPARE(pty.readFor(23, 2000), QByteArray("B>\r>\rC-\rR\rS\rW R06B:4A\r"));
    QCOMPARE(f.session->board().pendingEeprom, EepromOp::Save);
    QVERIFY(f.window.boxes.isEmpty());
}

void TestSession::trafficIsKeptInEveryModeAndShownOnlyInDebugMode_data()
{
    QTest::addColumn<bool>("debug");
    QTest::newRow("normal mode") << false;
    QTest::newRow("debug mode") << true;
}

void TestSession::trafficIsKeptInEveryModeAndShownOnlyInDebugMode()
{
    QFETCH(bool, debug);
    Pty pty;
    Fixture f(pty.path(), debug);
    f.start();
    f.session->step(AdjustGroup::Base, protocol::Step::SmallIncrease);
    QCOMPARE(pty.readFor(3, 2000), QByteArray("B>\r"));
    pty.write("Base:+128%\r");
    QTRY_COMPARE(f.session->board().baseCorrection, 128);

    const QStringList traffic = f.session->recentTraffic();
    const QString joined = traffic.join('\n');
    for (const QString& part :
         {"debug     @ sent to " + pty.path() + ": B>",
          "debug     * input from " + pty.path() + ": Base:+128%", QString("protocol  Base:+128%")})
        QVERIFY2(joined.contains(part), qPrintable(part + "\n" + joined));
    // Each line begins with its moment.
    for (const QString& line : traffic)
        QVERIFY2(QDateTime::fromString(line.section("  ", 0, 0), Qt::ISODateWithMs).isValid(),
                 qPrintable(line));
    QVERIFY(f.session->recentEvents().join('\n').contains("step B+"));
    QCOMPARE(f.window.protocolLines.isEmpty(), !debug);
    QCOMPARE(f.window.debugLines.filter("@ sent to").isEmpty(), !debug);
}

void TestSession::linkGoesFromNoPortToSilentToAnsweringAndBack()
{
    // On a name of its own, so that the watch for the adapter's return cannot find another
    // test program's pty under a reused number.
    auto pty = std::make_unique<Pty>(Pty::SparePortName());
    Fixture f(pty->path(), false);
    QCOMPARE(f.session->link().state, LinkState::NoPort);
    QCOMPARE(f.session->link().values, ValuesAge::NotReadYet);
    QCOMPARE(f.links.size(), std::size_t(1)); // shown from the start

    f.start();
    QCOMPARE(f.session->link().state, LinkState::Silent);
    QVERIFY(f.session->link().since.isValid());
    QCOMPARE(f.session->link().values, ValuesAge::NotReadYet);

    pty->write("Base:+128%\r");
    QTRY_COMPARE(f.session->link().state, LinkState::Answering);
    QCOMPARE(f.session->link().values, ValuesAge::Live);
    QCOMPARE(f.session->board().baseCorrection, 128);

    // The board goes quiet: its values are the last known ones.
    QTRY_COMPARE_WITH_TIMEOUT(f.session->link().state, LinkState::Silent,
                              Session::AnswerWindowMs + 2000);
    QCOMPARE(f.session->link().values, ValuesAge::LastKnown);
    pty->write("Base:+130%\r");
    QTRY_COMPARE(f.session->link().values, ValuesAge::Live);

    pty.reset(); // the adapter is pulled out
    QTRY_COMPARE(f.session->link().state, LinkState::NoPort);
    QCOMPARE(f.session->link().values, ValuesAge::LastKnown);
    QCOMPARE(f.session->board().baseCorrection, 130); // the values themselves stay
}

void TestSession::boardRestartedOnTheSameLinkIsOpenedWithoutAKey()
{
    const QString link = Pty::SparePortName();
    auto first = std::make_unique<Pty>(link);
    Fixture f(link, true);
    f.start();
    first->write("Base:+051%\r");
    QTRY_COMPARE(f.session->board().baseCorrection, 51);

    first.reset(); // the board stops and takes its link away
    QTRY_COMPARE(f.session->link().state, LinkState::NoPort);
    QVERIFY(SessionSeam::waitingForAdapter(*f.session));
    QTest::qWait(2 * Session::ReturnWatchMs); // nothing there yet: it stays closed
    QVERIFY(f.session->link().state == LinkState::NoPort);

    Pty second(link); // started again on the same link, with other values
    QTRY_VERIFY_WITH_TIMEOUT(f.session->link().state != LinkState::NoPort,
                             4 * Session::ReturnWatchMs);
    QVERIFY(!SessionSeam::waitingForAdapter(*f.session));
    QCOMPARE(f.session->link().values, ValuesAge::LastKnown);
    second.write("Base:+200%\r");
    QTRY_COMPARE(f.session->board().baseCorrection, 200);
    QCOMPARE(f.session->link().values, ValuesAge::Live);
    QCOMPARE(second.readFor(1, 300), QByteArray()); // nobody asked for anything
    QVERIFY(f.window.boxes.isEmpty());
}

void TestSession::unacknowledgedSaveIsToldOnce()
{
    Pty pty;
    Fixture f(pty.path(), false);
    f.session->save();
    QCOMPARE(pty.readFor(2, 2000), QByteArray("S\r"));
    QTRY_COMPARE_WITH_TIMEOUT(f.window.saveResults.size(), std::size_t(1),
                              Session::AcknowledgementMs + 2000);
    QCOMPARE(f.window.saveResults.front(),
             QString("|The board did not confirm the save to the EEPROM. Check the connection, "
                     "then save again."));
    QTest::qWait(Session::AcknowledgementMs + 500);
    QCOMPARE(f.window.saveResults.size(), std::size_t(1));

    // A late acknowledgement is still the result.
    QCOMPARE(f.session->board().pendingEeprom, EepromOp::Save);
    pty.write("!\r");
    QTRY_COMPARE(f.window.saveResults.size(), std::size_t(2));
    QCOMPARE(f.session->board().pendingEeprom, EepromOp::None);

    // Acknowledged in time: nothing more is said.
    f.session->save();
    pty.write("!\r");
    QTRY_COMPARE(f.window.saveResults.size(), std::size_t(3));
    QTest::qWait(Session::AcknowledgementMs + 500);
    QCOMPARE(f.window.saveResults.size(), std::size_t(3));
}

void TestSession::unacknowledgedReloadIsLogged()
{
    Pty pty;
    Fixture f(pty.path(), true);
    f.session->reload();
    QTRY_VERIFY_WITH_TIMEOUT(
        f.window.debugLines.count("* The board did not confirm the reload from the EEPROM") == 1,
        Session::AcknowledgementMs + 2000);
    QVERIFY(f.window.saveResults.empty());
}

void TestSession::otherPortMeansValuesNotReadYet()
{
    Pty pty;
    Fixture f(pty.path(), false);
    f.start();
    pty.write("Base:+128%\r");
    QTRY_COMPARE(f.session->link().values, ValuesAge::Live);
    f.session->choosePort("brenvo-other-port");
    QCOMPARE(f.session->link().state, LinkState::NoPort);
    QCOMPARE(f.session->link().values, ValuesAge::NotReadYet);
}

void TestSession::cleanupRunsOnlyWhileAPartialLineWaits()
{
    // An idle program does not wake: the tick that drops a stale partial line runs only while
    // one waits, and drops it after 81 ticks without a notification, as always.
    Pty pty;
    Fixture f(pty.path(), false);
    f.start();
    QVERIFY(!SessionSeam::cleanupArmed(*f.session));
    pty.write("Base:+128%\r");
    QTRY_COMPARE(f.session->board().baseCorrection, 128);
    QVERIFY(!SessionSeam::cleanupArmed(*f.session));

    pty.write("Base:+1");
    QTRY_VERIFY(SessionSeam::cleanupArmed(*f.session));
    pty.write("30%\r");
    QTRY_COMPARE(f.session->board().baseCorrection, 130);
    QVERIFY(!SessionSeam::cleanupArmed(*f.session));

    pty.write("Base:+1");
    QTRY_VERIFY(SessionSeam::cleanupArmed(*f.session));
    for (int tick = 0; tick < ReceiveHandler::MaxIdleTicks; ++tick)
        SessionSeam::cleanupTick(*f.session);
    QVERIFY(SessionSeam::cleanupArmed(*f.session)); // 80 ticks: still waiting for the rest
    QCOMPARE(SessionSeam::bufferedBytes(*f.session), 7);
    SessionSeam::cleanupTick(*f.session);
    QCOMPARE(SessionSeam::bufferedBytes(*f.session), 0);
    QVERIFY(!SessionSeam::cleanupArmed(*f.session));
}

void TestSession::rescanSpacesItsCommandsAndHoldsOthers()
{
    Pty pty;
    Fixture f(pty.path(), true);
    f.start();
    f.session->step(AdjustGroup::Base, protocol::Step::SmallIncrease);
    QCOMPARE(pty.readFor(3, 2000), QByteArray("B>\r"));

    f.session->rescan();
    QVERIFY(SessionSeam::rescanning(*f.session));
    // Given while it runs: nothing may land between its commands.
    f.session->step(AdjustGroup::Base, protocol::Step::SmallIncrease);
    f.session->save();
    f.session->writeRegister(0x10);
    for (const QByteArray command : {"I\r", "$00\r", "$01\r", "$02\r"}) {
        QCOMPARE(pty.readFor(command.size(), 2000), command);
        // Its pause: the next command is not on the line yet.
        QCOMPARE(pty.readFor(1, ParameterCommands::RescanPause.count() / 2), QByteArray());
    }
    // Then what was asked meanwhile, in order; the step in full on the freshly opened port.
    QCOMPARE(pty.readFor(16, 2000), QByteArray("B>\rS\rW R06B:10\r"));
    QVERIFY(!SessionSeam::rescanning(*f.session));
    const QString sent = "@ sent to " + pty.path() + ": ";
    QCOMPARE(f.window.debugLines.filter("@ sent to ").mid(1, 4),
             (QStringList{sent + "I", sent + "$00", sent + "$01", sent + "$02"}));
    QVERIFY(f.window.boxes.isEmpty());
}

void TestSession::rescanEndsAtAFailure()
{
    Fixture f(NoSuchPort(), false);
    f.session->rescan();
    QCOMPARE(f.window.boxes.size(), 1);
    QVERIFY(f.window.boxes.first().startsWith("Error accessing specified device"));
    QVERIFY(!SessionSeam::rescanning(*f.session));
    f.session->zero(); // runs at once, and fails alike
    QCOMPARE(f.window.boxes.size(), 2);
}

void TestSession::onlyTheBoardsLinesMakeItLive_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<bool>("live");
    QTest::newRow("a shell's listing")
        << QByteArray("total 12\rdrwxr-xr-x 2 root root 4096 Dec 16 14:34 bin\r"
                      "-rw-r--r-- 1 root root  220 Dec 16 14:34 .bashrc\r")
        << false;
    QTest::newRow("words that begin as the board's forms")
        << QByteArray("Permission denied\rBase directory\rCannot open\rADC: none\r") << false;
    QTest::newRow("free text lines the board also sends")
        << QByteArray("Saved\rReady\rDone\r") << false;
    QTest::newRow("the status line")
        << QByteArray("Base:+128% Coldstart:+398% ADC:255 Powerupcount:000100\r") << true;
    QTest::newRow("a value record") << QByteArray("$80 123 * base\r") << true;
    QTest::newRow("an acknowledgement") << QByteArray("!Ok\r") << true;
    QTest::newRow("the version line")
        << QByteArray("v00.05 built for PIC16F690 on Debian GNU/Linux 5.0 (lenny) with sdcc at "
                      "Thu Dec 10 11:48:35 2009\r")
        << true;
}

void TestSession::onlyTheBoardsLinesMakeItLive()
{
    QFETCH(QByteArray, lines);
    QFETCH(bool, live);
    Pty pty;
    Fixture f(pty.path(), true);
    f.start();
    pty.write(lines);
    QTRY_VERIFY(f.window.debugLines.filter("* input from").size() >= 1); // read and logged
    QTest::qWait(100);
    QCOMPARE(f.session->link().state, live ? LinkState::Answering : LinkState::Silent);
}

void TestSession::valuesAreMarkedOneByOne()
{
    // Board A reports everything; board B, on another port, only its base value at first.
    Pty a;
    Fixture f(a.path(), false);
    f.start();
    QCOMPARE(f.session->link().ages, ValueAges());
    a.write("Base:+255% Coldstart:+060% ADC:100 Powerupcount:000100\r");
    QTRY_COMPARE(f.session->link().ages.coldstart, ValuesAge::Live);
    QCOMPARE(f.session->link().ages.base, ValuesAge::Live);
    QCOMPARE(f.session->link().ages.powerupCount, ValuesAge::Live);
    QCOMPARE(f.session->link().ages.firmware, ValuesAge::NotReadYet); // never told

    Pty b;
    f.session->choosePort(b.path().toStdString());
    QCOMPARE(f.session->link().ages, ValueAges()); // nothing on screen is B's
    b.write("Base:+064%\r");
    QTRY_COMPARE(f.session->link().ages.base, ValuesAge::Live);
    QCOMPARE(f.session->link().ages.coldstart, ValuesAge::NotReadYet); // A's 60 %
    QCOMPARE(f.session->link().ages.powerupCount, ValuesAge::NotReadYet);

    // Silence: what B told is its last known value; what it never told stays unread.
    QTRY_COMPARE_WITH_TIMEOUT(f.session->link().state, LinkState::Silent,
                              Session::AnswerWindowMs + 2000);
    QCOMPARE(f.session->link().ages.base, ValuesAge::LastKnown);
    QCOMPARE(f.session->link().ages.coldstart, ValuesAge::NotReadYet);
}

void TestSession::silentSinceTheBoardsLastLine()
{
    Pty pty;
    Fixture f(pty.path(), false);
    f.start();
    const QDateTime opened = QDateTime::currentDateTime();
    QVERIFY(qAbs(f.session->link().since.msecsTo(opened)) < 1000); // silent since the opening
    pty.write("Base:+128%\r");
    QTRY_COMPARE(f.session->link().state, LinkState::Answering);
    const QDateTime lastLine = QDateTime::currentDateTime();
    QTRY_COMPARE_WITH_TIMEOUT(f.session->link().state, LinkState::Silent,
                              Session::AnswerWindowMs + 2000);
    // The time of the line, not of noticing the silence three seconds later.
    QVERIFY2(qAbs(f.session->link().since.msecsTo(lastLine)) < 1000,
             qPrintable(f.session->link().since.toString("HH:mm:ss.zzz") + " for " +
                        lastLine.toString("HH:mm:ss.zzz")));
}

void TestSession::saveBoxDoesNotSilenceTheBoard()
{
    Pty pty;
    Fixture f(pty.path(), false);
    f.start();
    std::vector<LinkState> whileOpen;
    std::vector<int> baseWhileOpen;
    f.window.whileSaveBoxOpen = [&] {
        // The operator reads the box for five seconds; the board goes on reporting, and each of
        // its lines is read and interpreted before the box closes.
        for (int base = 100; base < 110; ++base) {
            pty.write("Base:+" + QByteArray::number(base) +
                      "% Coldstart:+398% ADC:255 Powerupcount:000100\r");
            QTest::qWait(500);
            whileOpen.push_back(f.session->link().state);
            baseWhileOpen.push_back(f.session->board().baseCorrection);
        }
    };
    f.session->save();
    QCOMPARE(pty.readFor(2, 2000), QByteArray("S\r"));
    pty.write("!Ok\r");
    QTRY_COMPARE_WITH_TIMEOUT(whileOpen.size(), std::size_t(10), 10000);
    QCOMPARE(std::count(whileOpen.begin(), whileOpen.end(), LinkState::Answering), 10);
    QCOMPARE(baseWhileOpen.front(), 100);
    QCOMPARE(baseWhileOpen.back(), 109);
}

void TestSession::anotherProgramOnAReusedPortIsReleased()
{
    // The board's port goes away; another program's terminal comes at the same name.
    const QString name = Pty::SparePortName();
    auto board = std::make_unique<Pty>(name);
    Fixture f(name, true);
    f.start();
    board->write("Base:+050%\r");
    QTRY_COMPARE(f.session->link().ages.base, ValuesAge::Live);
    board.reset();
    QTRY_COMPARE(f.session->link().state, LinkState::NoPort);

    auto shell = std::make_unique<Pty>(name);
    QTRY_VERIFY2_WITH_TIMEOUT(f.session->link().state != LinkState::NoPort,
                              qPrintable(f.window.debugLines.join('\n')),
                              4 * Session::ReturnWatchMs); // opened, on probation
    // Its lines start with the letters of the board's forms, but have none of them: none may
    // change what is shown, nor tell of a save.
    const DeviceState before = f.session->board();
    const std::size_t displays = f.displays.size();
    shell->write("ls -l\rtotal 0\rBuild 1234 done\rSaving 3 files\rColdstart: 25\rADC:12\r"
                 "Powerupcount:12\r$80 abc\rBase:+060\rBase:+060% extra\rv1.2\r");
    QTRY_COMPARE_WITH_TIMEOUT(f.session->link().state, LinkState::NoPort,
                              Session::ProbationMs + 2000);      // released again
    QCOMPARE(f.session->link().ages.base, ValuesAge::LastKnown); // never shown as live
    QCOMPARE(f.session->board().baseCorrection, 50);
    QCOMPARE(f.session->board().coldstartCorrection, before.coldstartCorrection);
    QCOMPARE(f.session->board().adcValue, before.adcValue);
    QCOMPARE(f.session->board().powerupCount, before.powerupCount);
    QCOMPARE(f.session->board().firmwareVersion, before.firmwareVersion);
    for (std::size_t i = displays; i < f.displays.size(); ++i)
        QCOMPARE(f.displays[i].baseText, f.displays[displays - 1].baseText);
    QVERIFY(f.window.saveResults.isEmpty());
    QVERIFY2(f.window.debugLines.contains("* input from " + name + ": Build 1234 done"),
             qPrintable(f.window.debugLines.join('\n')));
    QCOMPARE(f.window.debugLines.count("* Not a line of the board's: not taken until the board "
                                       "shows itself on the port"),
             11);
    QCOMPARE(shell->readFor(1, 200), QByteArray()); // nothing written
    QTest::qWait(3 * Session::ReturnWatchMs);
    QCOMPARE(f.session->link().state, LinkState::NoPort); // and not taken again
    QVERIFY(f.window.boxes.isEmpty());

    // The board comes back at the name once that program is gone: it is taken and kept.
    shell.reset();
    QTest::qWait(2 * Session::ReturnWatchMs);
    Pty again(name);
    QTRY_VERIFY_WITH_TIMEOUT(f.session->link().state != LinkState::NoPort,
                             4 * Session::ReturnWatchMs);
    // Its first line is taken; from then on every line is read as the board's, as ever.
    again.write("Base:+051%\rBuild 9\r");
    QTRY_COMPARE(f.session->link().state, LinkState::Answering);
    QTRY_COMPARE(f.session->board().baseCorrection, 9);
    QTest::qWait(Session::ProbationMs + 500);
    QVERIFY(f.session->link().state != LinkState::NoPort);
}

void TestSession::missingAtStartIsOpenedWhenPluggedIn()
{
    const QString name = Pty::SparePortName();
    Fixture f(name, false);
    f.start(); // the adapter is not plugged in
    QCOMPARE(f.window.boxes.size(), 1);
    QVERIFY(SessionSeam::waitingForAdapter(*f.session));
    Pty plugged(name);
    QTRY_VERIFY_WITH_TIMEOUT(f.session->link().state != LinkState::NoPort,
                             4 * Session::ReturnWatchMs);
    plugged.write("Base:+051%\r");
    QTRY_COMPARE(f.session->link().state, LinkState::Answering);
    QCOMPARE(plugged.readFor(1, 200), QByteArray());
}

void TestSession::portChosenIsOpenedAtOnceAndKept()
{
    Pty pty;
    Fixture f(NoSuchPort(), false);
    f.session->choosePort(pty.path().toStdString());
    QCOMPARE(f.session->link().state, LinkState::Silent); // open, nothing sent
    QCOMPARE(pty.readFor(1, 200), QByteArray());
    // Kept at once, not only at an orderly exit.
    QCOMPARE(f.settings.value("ConfiguredSerialPort"), pty.path());
    f.session->setLanguage("HU");
    QCOMPARE(f.settings.value("Language"), QString("HU"));
}

void TestSession::restartedBoardGetsTheFullStep()
{
    // A relay keeps the port open while the board behind it restarts.
    Pty pty;
    Fixture f(pty.path(), true);
    f.start();
    pty.write("Base:+128% Coldstart:+398% ADC:255 Powerupcount:000100\r");
    QTRY_COMPARE(f.session->link().ages.powerupCount, ValuesAge::Live);
    f.session->step(AdjustGroup::Base, protocol::Step::SmallIncrease);
    f.session->step(AdjustGroup::Base, protocol::Step::SmallIncrease);
    QCOMPARE(pty.readFor(5, 2000), QByteArray("B>\r>\r"));
    QSignalSpy happened(f.session.get(), &Session::happened);
    pty.write("Base:+100% Coldstart:+398% ADC:255 Powerupcount:000101\r");
    QTRY_VERIFY(std::any_of(happened.begin(), happened.end(), [](const QVariantList& args) {
        return args.first().value<SessionEvent>().token() == "restart 257";
    }));
    f.session->step(AdjustGroup::Base, protocol::Step::SmallIncrease);
    QCOMPARE(pty.readFor(3, 2000), QByteArray("B>\r"));
}

void TestSession::notSavedUntilTheBoardConfirms_data()
{
    QTest::addColumn<QString>("change"); // what the operator sends
    QTest::addColumn<QString>("then");   // what keeps or ends it
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("unsaved");
    QTest::newRow("step, save confirmed") << "step"
                                          << "save" << QByteArray("!Ok\r") << false;
    QTest::newRow("zero, save confirmed") << "zero"
                                          << "save" << QByteArray("!Ok\r") << false;
    QTest::newRow("step, the board's own report of a save")
        << "step"
        << "save" << QByteArray("Saved\r") << false;
    QTest::newRow("step, reload confirmed") << "step"
                                            << "reload" << QByteArray("!Ok\r") << false;
    QTest::newRow("step, save failed") << "step"
                                       << "save" << QByteArray("!Failed\r") << true;
    QTest::newRow("step, reload failed") << "step"
                                         << "reload" << QByteArray("!Error\r") << true;
    QTest::newRow("step, save unanswered") << "step"
                                           << "save" << QByteArray() << true;
    QTest::newRow("step, a reload overtook the save")
        << "step"
        << "save and reload" << QByteArray("!Ok\r") << true;
}

void TestSession::notSavedUntilTheBoardConfirms()
{
    QFETCH(QString, change);
    QFETCH(QString, then);
    QFETCH(QByteArray, answer);
    QFETCH(bool, unsaved);
    Pty pty;
    Fixture f(pty.path(), false);
    f.start();
    pty.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r");
    QTRY_COMPARE(f.session->link().ages.base, ValuesAge::Live);
    QVERIFY(!f.session->unsaved());
    QSignalSpy marked(f.session.get(), &Session::unsavedChanged);
    if (change == "step")
        f.session->step(AdjustGroup::Base, protocol::Step::BigIncrease);
    else
        f.session->zero();
    QVERIFY(f.session->unsaved());
    pty.write(change == "step" ? "Base:+160% Coldstart:+060% ADC:100 Powerupcount:000100\r"
                               : "Base:+000% Coldstart:+000% ADC:100 Powerupcount:000100\r");
    QTRY_VERIFY(f.session->unsavedChanges().startsWith("base 25.10% "));
    if (then.startsWith("save"))
        f.session->save();
    if (then.endsWith("reload"))
        f.session->reload();
    pty.write(answer);
    if (answer.isEmpty())
        QTest::qWait(Session::AcknowledgementMs + 500);
    else // answered: the operation is done with, or the save's report came
        QTRY_VERIFY(f.session->board().pendingEeprom == EepromOp::None || !f.session->unsaved());
    QTest::qWait(50);
    QCOMPARE(f.session->unsaved(), unsaved);
    QCOMPARE(marked.size(), unsaved ? 1 : 2);
}

void TestSession::restartLosesWhatWasNotSaved()
{
    Pty pty;
    Fixture f(pty.path(), false);
    f.start();
    pty.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r");
    QTRY_COMPARE(f.session->link().ages.base, ValuesAge::Live);
    f.session->step(AdjustGroup::Base, protocol::Step::BigIncrease);
    QVERIFY(f.session->unsaved());
    pty.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:000101\r"); // power cycled
    QTRY_VERIFY(!f.session->unsaved());
    QCOMPARE(f.window.notices,
             QStringList{"Board restarted|The board restarted (power-up count 256, now 257). The "
                         "changes that were not saved are lost: it runs on what its EEPROM "
                         "holds, base 25.10% and coldstart 60%."});
    // Without changes not saved, a restart is no news worth a box.
    pty.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:000102\r");
    QTRY_COMPARE(f.session->board().powerupCount, 258);
    QCOMPARE(f.window.notices.size(), 1);
}

void TestSession::confirmedSavesAreKeptInTheHistory()
{
    QTemporaryDir data;
    Pty pty;
    Fixture f(pty.path(), true);
    f.session->setHistoryFile(data.filePath("Brenvo/save-history.csv"));
    f.start();
    pty.write("$00 BRV,\"2\"\r$04 v01.00\rBase:+128% Coldstart:+060% ADC:100 "
              "Powerupcount:000100\r");
    QTRY_COMPARE(f.session->link().ages.base, ValuesAge::Live);
    f.session->save();
    pty.write("!Ok\r");
    QTRY_COMPARE(f.session->recentSaves(5).size(), 1);
    f.session->save();
    pty.write("!Failed\r"); // not a save: no row
    QTRY_COMPARE(f.session->board().pendingEeprom, EepromOp::None);
    QFile file(f.session->historyFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QString("time,port,product_id,firmware_version,base_raw,base_percent,"
                               "coldstart_percent"));
    const QStringList row = f.session->recentSaves(5).first();
    QCOMPARE(row.mid(1), (QStringList{pty.path(), "BRV,\"2\"", "v01.00", "128", "25.10", "60"}));
    QVERIFY2(QDateTime::fromString(row[0], Qt::ISODateWithMs).isValid(), qPrintable(row[0]));
    QVERIFY(row[0].contains(QRegularExpression("([+-]\\d\\d:\\d\\d|Z)$")));
    // Each confirmed save leaves its values to come back to, beside the history.
    const RestorePoints points(data.filePath("Brenvo/restore-points"));
    QCOMPARE(points.files().size(), 1);
    QVERIFY2(points.files().first().endsWith("Z-BRV--2-.brenvo"), qPrintable(points.files()[0]));
    const ValuesFileRead point =
        ReadValuesFileAt(QDir(points.folder()).filePath(points.files()[0]));
    QVERIFY2(point.values, qPrintable(point.problem));
    QCOMPARE(point.values->baseRaw, 128);
    QCOMPARE(point.values->coldstartPercent, 60);
    QCOMPARE(point.values->productId, QString("BRV,\"2\""));

    // A history that cannot be written is told once, and saving goes on.
    QFile blocker(data.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    f.session->setHistoryFile(data.filePath("file/save-history.csv"));
    for (int i = 0; i < 2; ++i) {
        f.session->step(AdjustGroup::Base, protocol::Step::SmallIncrease);
        f.session->save();
        pty.write("!Ok\r");
        QTRY_VERIFY(!f.session->unsaved());
    }
    QCOMPARE(f.window.debugLines.filter("cannot be written").size(), 1);
    QCOMPARE(f.window.debugLines.filter("No restore point").size(), 1);
}

void TestSession::demoBoardAnswersAsTheSimulator_data()
{
    AddBoardAnswerRows();
}

void TestSession::demoBoardAnswersAsTheSimulator()
{
    // Each command line typed as the engineering panel sends it, through the link's write queue;
    // the answer is what the receive path hands on, line by line. An unknown command, answered in
    // its turn, marks where an answer ends.
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, answer);
    Fixture f(TComm::DemoName, true);
    f.start();
    auto send = [&](const QByteArray& line) {
        return f.session->sendTypedText([&] { return line.toStdString(); });
    };
    for (const QByteArray& line : before.split('\r')) {
        if (!line.isEmpty())
            QVERIFY(send(line));
    }
    QVERIFY(send("#before"));
    QTRY_VERIFY(DemoAnswers(f.window.debugLines).contains("Error: unknown command #before"));
    f.window.debugLines.clear();
    QVERIFY(send(command));
    QVERIFY(send("#after"));
    QTRY_VERIFY(DemoAnswers(f.window.debugLines).contains("Error: unknown command #after"));
    QStringList expected = QString::fromLatin1(answer).split('\r', Qt::SkipEmptyParts);
    expected << "Error: unknown command #after";
    QCOMPARE(DemoAnswers(f.window.debugLines), expected);
    QVERIFY(f.window.boxes.isEmpty());
}

void TestSession::demoBoardServesTheSessionAsABoard()
{
    // The session's own commands, answered by the demo board as a board answers them: its status
    // lines make the link live, marked as the demo's; its acknowledgements confirm; a rescan, on
    // the port opened afresh, finds the board running on with what it was given.
    Fixture f(TComm::DemoName, false);
    f.start();
    QCOMPARE(f.session->link().state, LinkState::Silent);
    QVERIFY(f.session->link().demo);
    QTRY_COMPARE_WITH_TIMEOUT(f.session->link().state, LinkState::Answering, 5000);
    QVERIFY(f.session->link().demo);
    QCOMPARE(f.session->board().baseCorrection, 128);
    QCOMPARE(f.session->board().coldstartCorrection, 200);
    QCOMPARE(f.session->board().powerupCount, 256);
    QVERIFY(f.session->received() & Reported::Adc);

    f.session->step(AdjustGroup::Base, protocol::Step::BigIncrease);
    QTRY_COMPARE(f.session->board().baseCorrection, 160);
    QVERIFY(f.session->unsaved());
    f.session->save();
    QTRY_COMPARE(f.window.saveResults,
                 QStringList{"Save to EEPROM|The parameters have been saved to the EEPROM."});
    QVERIFY(!f.session->unsaved());
    f.session->zero();
    QTRY_COMPARE(f.session->board().baseCorrection, 0);
    f.session->reload();
    QTRY_COMPARE(f.session->board().baseCorrection, 160); // what was saved
    QTRY_VERIFY(!f.session->unsaved());

    f.session->step(AdjustGroup::Coldstart, protocol::Step::SmallDecrease);
    QTRY_COMPARE(f.session->board().coldstartCorrection, 197);
    f.session->rescan();
    QVERIFY(SessionSeam::rescanning(*f.session));
    QTRY_VERIFY(!SessionSeam::rescanning(*f.session));
    QTRY_COMPARE(f.session->board().productId, std::string("BRV-FFV-01"));
    QCOMPARE(f.session->board().productItemId, std::string("SIM-000001"));
    QCOMPARE(f.session->board().coldstartCorrection, 197); // not restarted by the new opening
    QCOMPARE(f.session->board().powerupCount, 256);
    QVERIFY(f.window.notices.isEmpty());
    QVERIFY(f.window.boxes.isEmpty());

    // Another port: the demo's mark goes with its link.
    f.session->choosePort(NoSuchPort());
    QVERIFY(!f.session->link().demo);
    QVERIFY(f.session->portPresent(TComm::DemoName));
}

void TestSession::eachPortIsNamedWhereItsRowsBegin()
{
    Pty pty;
    Fixture f(TComm::DemoName);
    TrendHistory history;
    history.follow(*f.session);
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(f.session->liveValues().has_value(), 5000);
    f.session->choosePort(pty.path().toStdString());
    pty.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r");
    QTRY_VERIFY(f.session->liveValues() == std::optional(BoardValues{128, 60}));
    const QByteArray csv =
        TrendCsv(history.snapshot(), f.session->recordingHead(QDateTime::currentDateTime()), {});
    const QList<QStringList> rows = CsvRecords(csv);
    // A line's row has no event; the demo's coldstart is 200, the pty board's 60.
    qsizetype demoRow = -1, ptyRow = -1, ptyLine = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const bool line = rows[i].size() == 11 && rows[i][9].isEmpty();
        if (line && rows[i][4] == "200" && demoRow < 0)
            demoRow = i;
        if (rows[i][9] == "port " + pty.path())
            ptyRow = i;
        if (line && rows[i][4] == "60" && ptyLine < 0)
            ptyLine = i;
    }
    QVERIFY2(demoRow >= 0 && ptyRow > demoRow && ptyLine > ptyRow, csv.constData());
}

QTEST_GUILESS_MAIN(TestSession)

#include "tst_session.moc"

void TestSession::samplesAndEventsFollowTheLines()
{
    Pty pty;
    Fixture f(pty.path(), false);
    std::vector<BoardSample> samples;
    QStringList events;
    QObject::connect(f.session.get(), &Session::sampled,
                     [&](const BoardSample& sample) { samples.push_back(sample); });
    QObject::connect(f.session.get(), &Session::happened,
                     [&](const SessionEvent& event) { events << event.token(); });
    f.start();
    // One sample per line that carries a value, with what was known by then; a record and a
    // shell's line are none.
    pty.write("$04 v01.00\rBase:+128%\rbash$ ls\rColdstart:+060% ADC:100 "
              "Powerupcount:000100\r");
    QTRY_COMPARE(samples.size(), std::size_t(2));
    QCOMPARE(samples[0].baseRaw, std::optional(128));
    QVERIFY(!samples[0].coldstartPercent && !samples[0].adc && !samples[0].powerupCount);
    QCOMPARE(samples[1].reported, Reported::Coldstart | Reported::Adc | Reported::PowerupCount);
    QCOMPARE(samples[1].baseRaw, std::optional(128));
    QCOMPARE(samples[1].basePercent.value_or(0), 128 * 50.0 / 255);
    QCOMPARE(samples[1].coldstartPercent, std::optional(60));
    QCOMPARE(samples[1].adc, std::optional(100));
    QCOMPARE(samples[1].powerupCount, std::optional(256));
    QVERIFY(!samples[1].engineTemperature);
    f.session->step(AdjustGroup::Coldstart, protocol::Step::BigDecrease);
    f.session->zero();
    f.session->save();
    pty.write("!Ok\r");
    QTRY_VERIFY(events.contains("save ok"));
    f.session->reload();
    pty.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:000101\r");
    QTRY_VERIFY(events.contains("restart 257"));
    pty.closeMaster();
    QTRY_VERIFY(events.contains("link closed"));
    QCOMPARE(events, (QStringList{"link silent", "link live", "step C--", "zero", "save sent",
                                  "save ok", "reload", "restart 257", "link closed"}));
}
