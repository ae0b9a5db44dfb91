/*
 * Drives the command classes and checks the bytes a pseudo-terminal receives, the fields of the
 * shared DeviceState and the entries a RecordingView collects. Each test builds a fresh Fixture,
 * so the port starts closed and no adjust group is selected. Commands go through one
 * CommandSender, which opens the port on the first send; simulated lines go from the
 * EngineeringPanel to the ReceiveHandler and need no open port. A step names its group only when
 * that differs from the last one sent on the current connection.
 */
#include "commandsender.h"
#include "engineeringpanel.h"
#include "parametercommands.h"
#include "receivehandler.h"
#include "tcomm.h"

#include "../device/recordingview.h"
#include "../device/registerwrites.h"
#include "devicefolder.h"
#include "testpty.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// The operator's commands against a pseudo-terminal that plays the board: what goes on the
// wire, in which form, and what the state and the debug log say afterwards.

namespace
{

using protocol::Step;

// Members are built in declaration order: port reads pty's path, and the objects further down are
// given those above them. Tests change port after construction, and the sender uses the new name
// at its next open.
struct Fixture {
    Pty pty;
    DeviceState state;
    LanguageTexts texts;
    RecordingView view;
    TComm comm;
    std::string port = pty.path().toStdString();
    CommandSender sender{state, view, comm, port};
    ParameterCommands parameters{state, sender};
    ReceiveHandler receiver{state, texts, view, port};
    EngineeringPanel panel{sender, receiver};

    Fixture() { state.debugMode = true; }
    QByteArray wire(qsizetype size) { return pty.readFor(size, 2000); }
    QStringList debugLog() const
    {
        QStringList out;
        for (const auto& line : view.debugLog)
            out << QString::fromStdString(line);
        return out;
    }
};

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT
private slots:
    void stepsFromStartUp();
    void everyStepCommand_data();
    void everyStepCommand();
    void sendOpensOnceOnConfiguredPort();
    void sendWithoutPort();
    void failedOpenKeepsGroup();
    void failedWriteKeepsGroup();
    void reopenForgetsGroup();
    void otherCommandsKeepGroup();
    void reloadAndSave();
    void registerWrites_data();
    void registerWrites();
    void typedText_data();
    void typedText();
    void simulationWithPortClosed();
    void debugModeOffLogsNothing();

private:
    OwnDeviceFolder m_devices; // bare port names lead to no device of the machine's
};

// The first step after start-up names its group (B>), a repeat leaves the letter out (>), and each
// change of group names it again, including the return to Base (B<). The expected bytes come to 3
// + 2 + 3 + 3 = 11.
void TestCommands::stepsFromStartUp()
{
    Fixture f;
    f.parameters.Step(AdjustGroup::Base, Step::SmallIncrease);
    f.parameters.Step(AdjustGroup::Base, Step::SmallIncrease);
    f.parameters.Step(AdjustGroup::Coldstart, Step::BigDecrease);
    f.parameters.Step(AdjustGroup::Base, Step::SmallDecrease);
    QCOMPARE(f.wire(11), QByteArray("B>\r>\rC-\rB<\r"));
    const QString port = f.pty.path();
    QCOMPARE(f.debugLog(),
             (QStringList{"@ sent to " + port + ": B>\r", "@ sent to " + port + ": >\r",
                          "@ sent to " + port + ": C-\r", "@ sent to " + port + ": B<\r"}));
    QCOMPARE(f.state.adjustGroup, AdjustGroup::Base);
}

void TestCommands::everyStepCommand_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<char>("step");
    QTest::addColumn<QByteArray>("full");
    QTest::addColumn<QByteArray>("shortForm");

    const int base = int(AdjustGroup::Base);
    const int cold = int(AdjustGroup::Coldstart);
    QTest::newRow("base big decrease") << base << '-' << QByteArray("B-\r") << QByteArray("-\r");
    QTest::newRow("base small decrease") << base << '<' << QByteArray("B<\r") << QByteArray("<\r");
    QTest::newRow("base small increase") << base << '>' << QByteArray("B>\r") << QByteArray(">\r");
    QTest::newRow("base big increase") << base << '+' << QByteArray("B+\r") << QByteArray("+\r");
    QTest::newRow("cold big decrease") << cold << '-' << QByteArray("C-\r") << QByteArray("-\r");
    QTest::newRow("cold small decrease") << cold << '<' << QByteArray("C<\r") << QByteArray("<\r");
    QTest::newRow("cold small increase") << cold << '>' << QByteArray("C>\r") << QByteArray(">\r");
    QTest::newRow("cold big increase") << cold << '+' << QByteArray("C+\r") << QByteArray("+\r");
}

void TestCommands::everyStepCommand()
{
    QFETCH(int, group);
    QFETCH(char, step);
    QFETCH(QByteArray, full);
    QFETCH(QByteArray, shortForm);
    Fixture f;
    f.parameters.Step(AdjustGroup(group), Step(step));
    // The second, identical step gives the short form, for the first one has made the group
    // current.
    f.parameters.Step(AdjustGroup(group), Step(step));
    QCOMPARE(f.wire(full.size() + shortForm.size()), full + shortForm);
}

void TestCommands::sendOpensOnceOnConfiguredPort()
{
    Fixture f;
    QVERIFY(!f.comm.IsOpen());
    f.parameters.Zero();
    QVERIFY(f.comm.IsOpen());
    QCOMPARE(QString::fromStdString(f.comm.DeviceName()), f.pty.path());
    // While open, a changed port name has no effect.
    f.port = "ttyS7";
    f.parameters.Zero();
    QCOMPARE(QString::fromStdString(f.comm.DeviceName()), f.pty.path());
    QCOMPARE(f.wire(4), QByteArray("Z\rZ\r"));
}

void TestCommands::sendWithoutPort()
{
    Fixture f;
    const std::string goodPort = f.port;
    f.port = NoSuchPort();
    QVERIFY_THROWS_EXCEPTION(ECommError, f.parameters.Zero());
    QVERIFY(!f.comm.IsOpen());
    // A send that finds no port leaves no log entry, so the one entry counted at the end belongs
    // to the send that got through.
    QVERIFY(f.view.debugLog.empty());
    f.port = goodPort; // the next send tries again
    f.parameters.Zero();
    QCOMPARE(f.wire(2), QByteArray("Z\r"));
    QCOMPARE(f.view.debugLog.size(), std::size_t(1));
}

void TestCommands::failedOpenKeepsGroup()
{
    Fixture f;
    f.port = NoSuchPort();
    // The port is opened before the command is composed and the group recorded; otherwise the next
    // step would leave out a letter the board never received.
    QVERIFY_THROWS_EXCEPTION(ECommError, f.parameters.Step(AdjustGroup::Base, Step::SmallIncrease));
    QCOMPARE(f.state.adjustGroup, AdjustGroup::None);
    QCOMPARE(f.state.currentCommand,
             std::string()); // nothing composed for a port that is not there
}

void TestCommands::failedWriteKeepsGroup()
{
    Fixture f;
    f.parameters.Step(AdjustGroup::Base, Step::SmallIncrease);
    QCOMPARE(f.wire(3), QByteArray("B>\r"));
    f.pty.closeSlave();
    f.pty.closeMaster(); // writes now fail; no event has let the link notice yet
    // A failed write raises no exception here, unlike a failed open. The group must stay Base: had
    // it moved to Coldstart, the next Coldstart step would go out as a bare > without the board
    // having been told of the change.
    f.parameters.Step(AdjustGroup::Coldstart, Step::SmallIncrease);
    QCOMPARE(f.state.adjustGroup, AdjustGroup::Base);
}

void TestCommands::reopenForgetsGroup()
{
    Fixture f;
    f.parameters.Step(AdjustGroup::Base, Step::BigIncrease);
    f.comm.Close(); // a change of port, a rescan or a hang-up
    f.parameters.Step(AdjustGroup::Base, Step::BigIncrease);
    // Closing ends the short form: the first step on the new connection is B+ again, and only this
    // one after it is shortened to +.
    f.parameters.Step(AdjustGroup::Base, Step::BigIncrease);
    QCOMPARE(f.wire(8), QByteArray("B+\rB+\r+\r"));
}

void TestCommands::otherCommandsKeepGroup()
{
    Fixture f;
    f.parameters.Step(AdjustGroup::Base, Step::SmallIncrease);
    f.parameters.Zero();
    f.parameters.Reload();
    f.parameters.Save();
    f.panel.QueryVersion();
    f.panel.WriteRegister(1);
    f.panel.SendTypedText("X");
    f.parameters.Step(AdjustGroup::Base, Step::SmallIncrease);
    // None of the six commands in between selects a group, so the last step is still a bare >.
    QCOMPARE(f.wire(25), QByteArray("B>\rZ\rR\rS\rV\rW R06B:01\rX\r>\r"));
}

void TestCommands::reloadAndSave()
{
    Fixture f;
    f.parameters.Save();
    QCOMPARE(f.state.pendingEeprom, EepromOp::Save);
    f.parameters.Reload();
    QCOMPARE(f.state.pendingEeprom, EepromOp::Reload);
    QCOMPARE(f.wire(4), QByteArray("S\rR\r"));

    // A failed open still leaves the operation pending: the next "!" line is its answer.
    f.comm.Close();
    f.port = NoSuchPort();
    f.state.pendingEeprom = EepromOp::None;
    // Save notes the pending operation before it tries the port, the reverse of a step, which
    // records its group only once the bytes are out.
    QVERIFY_THROWS_EXCEPTION(ECommError, f.parameters.Save());
    QCOMPARE(f.state.pendingEeprom, EepromOp::Save);
}

void TestCommands::registerWrites_data()
{
    AddRegisterWriteRows();
}

void TestCommands::registerWrites()
{
    QFETCH(int, value);
    QFETCH(QByteArray, bytes);
    Fixture f;
    f.panel.WriteRegister(std::uint8_t(value));
    QCOMPARE(f.wire(bytes.size()), bytes);
    QCOMPARE(f.debugLog(), QStringList{"@ sent to " + f.pty.path() + ": " + QString(bytes)});
}

void TestCommands::typedText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty box sends a lone CR") << QByteArray();
    QTest::newRow("text unaltered") << QByteArray("  w r06b:ff  ");
    QTest::newRow("8-bit text") << QByteArray("\xe1\xe9\xf5");
}

void TestCommands::typedText()
{
    QFETCH(QByteArray, text);
    Fixture f;
    f.panel.SendTypedText(text.toStdString());
    QCOMPARE(f.wire(text.size() + 1), text + "\r");
    // Compared as raw bytes: debugLog() decodes UTF-8, which e1 e9 f5 is not, so a wrong byte
    // could hide behind a replacement character. The entry shows the typed text without the CR
    // that goes on the wire.
    QCOMPARE(f.view.debugLog,
             std::vector<std::string>{"@ sent to " + f.port + ": " + text.toStdString()});
}

void TestCommands::simulationWithPortClosed()
{
    Fixture f;
    f.port = NoSuchPort();
    f.panel.InjectSimulatedLine("$80 123 * base");
    QCOMPARE(f.state.baseCorrection, 123);
    QVERIFY(!f.comm.IsOpen());
    // An injected line is logged twice, as sent with a CR and as received without it. The CR is
    // added on the way, since the argument has none.
    QCOMPARE(f.view.debugLog,
             (std::vector<std::string>{"@ sent to " + f.port + ": $80 123 * base\r",
                                       "* input from " + f.port + ": $80 123 * base"}));
    QCOMPARE(f.view.protocolLog, std::vector<std::string>{"Base correction: 123"});
    QCOMPARE(f.view.displays.size(), std::size_t(1));
}

void TestCommands::debugModeOffLogsNothing()
{
    Fixture f;
    f.state.debugMode = false;
    f.parameters.Zero();
    f.panel.SendTypedText("x");
    f.panel.WriteRegister(3);
    f.panel.InjectSimulatedLine("ADC:7");
    QCOMPARE(f.wire(14), QByteArray("Z\rx\rW R06B:03\r"));
    // Debug mode governs only the logs: the bytes still go out, and the injected line still sets
    // the ADC value.
    QCOMPARE(f.state.adcValue, 7);
    QVERIFY(f.view.debugLog.empty());
    QVERIFY(f.view.protocolLog.empty());
}

QTEST_GUILESS_MAIN(TestCommands)

#include "tst_commands.moc"
