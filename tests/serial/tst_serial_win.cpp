#include "tst_serial.h"

#include "tcomm_win.h"
#include "testpty.h"

#include <QTest>

#include <algorithm>
#include <cstdint>

#include <windows.h>

// What differs on Windows: the device namespace, the system's error numbers, and what wine
// cannot show (a port refused to a second program, the board simulator).

void TestSerial::devicePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("port name") << "COM3"
                               << "\\\\.\\COM3";
    QTest::newRow("port 10 and above") << "COM12"
                                       << "\\\\.\\COM12";
    QTest::newRow("given as a device path") << "\\\\.\\COM12"
                                            << "\\\\.\\COM12";
    QTest::newRow("placeholder") << "COM??"
                                 << "\\\\.\\COM??";
    QTest::newRow("empty") << ""
                           << "\\\\.\\";
    QTest::newRow("DOS spelling with a colon") << "COM3:"
                                               << "\\\\.\\COM3";
    QTest::newRow("device path with a colon") << "\\\\.\\COM12:"
                                              << "\\\\.\\COM12";
    QTest::newRow("the demo board, inside the program") << "Demo"
                                                        << "Demo";
    QTest::newRow("the demo's name in other letter case") << "demo"
                                                          << "\\\\.\\demo";
}

void TestSerial::bareNameLeadsIntoTheDeviceFolder()
{
    // A bare name is a COM port in the device namespace, whatever folder a test gives.
    TComm::SetDeviceFolder("C:\\brenvo-devices");
    QCOMPARE(TComm::DeviceFolder(), std::string("\\\\."));
    QCOMPARE(TComm::PathFor("COM3"), std::string("\\\\.\\COM3"));
    TComm::SetDeviceFolder({});
}

void TestSerial::errorNumbers_data()
{
    // Wine gives few of these (2, 3 and 123 for a missing port): the rest is what Windows and
    // its serial drivers answer.
    QTest::addColumn<uint>("error");
    QTest::addColumn<ECommError::Kind>("kind");
    using Kind = ECommError::Kind;
    QTest::newRow("2, no such port") << uint(ERROR_FILE_NOT_FOUND) << Kind::NoDevice;
    QTest::newRow("3, no such path") << uint(ERROR_PATH_NOT_FOUND) << Kind::NoDevice;
    QTest::newRow("123, a name no port has: COM??") << uint(ERROR_INVALID_NAME) << Kind::NoDevice;
    QTest::newRow("161, a bad path") << uint(ERROR_BAD_PATHNAME) << Kind::NoDevice;
    QTest::newRow("5, held by another program or denied")
        << uint(ERROR_ACCESS_DENIED) << Kind::Busy;
    QTest::newRow("32, shared with another program") << uint(ERROR_SHARING_VIOLATION) << Kind::Busy;
    QTest::newRow("31, an adapter pulled out") << uint(ERROR_GEN_FAILURE) << Kind::WentAway;
    QTest::newRow("1167, the device is not connected")
        << uint(ERROR_DEVICE_NOT_CONNECTED) << Kind::WentAway;
    QTest::newRow("1617, the device was removed") << uint(ERROR_DEVICE_REMOVED) << Kind::WentAway;
    QTest::newRow("1, no serial calls") << uint(ERROR_INVALID_FUNCTION) << Kind::NotSerial;
    QTest::newRow("6, not a serial handle") << uint(ERROR_INVALID_HANDLE) << Kind::NotSerial;
    QTest::newRow("50, not supported") << uint(ERROR_NOT_SUPPORTED) << Kind::NotSerial;
    QTest::newRow("433, a port whose adapter is not plugged in") << 433u << Kind::NoDevice;
    QTest::newRow("22, usbser for a device that left during the set-up")
        << uint(ERROR_BAD_COMMAND) << Kind::WentAway;
    QTest::newRow("21, an adapter just plugged in") << uint(ERROR_NOT_READY) << Kind::NotReady;
    QTest::newRow("121, a Bluetooth port whose device did not answer")
        << uint(ERROR_SEM_TIMEOUT) << Kind::NotReady;
    QTest::newRow("87, a setting the driver refuses")
        << uint(ERROR_INVALID_PARAMETER) << Kind::Other;
    QTest::newRow("1450, no system resources") << uint(ERROR_NO_SYSTEM_RESOURCES) << Kind::Other;
}

void TestSerial::errorNumbers()
{
    QFETCH(uint, error);
    QFETCH(ECommError::Kind, kind);
    QCOMPARE(KindOfWindowsError(error), kind);
}

void TestSerial::writeErrorsMeaningGone_data()
{
    // What drivers answer a write with once their device has left (usbser: 5 and 22); wine
    // cannot make a write fail while the read goes on.
    QTest::addColumn<uint>("error");
    QTest::addColumn<bool>("gone");
    QTest::newRow("5, usbser after the device left") << uint(ERROR_ACCESS_DENIED) << true;
    QTest::newRow("22, usbser: the device does not know the command")
        << uint(ERROR_BAD_COMMAND) << true;
    QTest::newRow("31, an adapter pulled out") << uint(ERROR_GEN_FAILURE) << true;
    QTest::newRow("433, no such device") << 433u << true;
    QTest::newRow("1167, the device is not connected") << uint(ERROR_DEVICE_NOT_CONNECTED) << true;
    QTest::newRow("1617, the device was removed") << uint(ERROR_DEVICE_REMOVED) << true;
    QTest::newRow("995, a write cancelled") << uint(ERROR_OPERATION_ABORTED) << false;
    QTest::newRow("87, a parameter refused") << uint(ERROR_INVALID_PARAMETER) << false;
    QTest::newRow("1460, timed out") << uint(ERROR_TIMEOUT) << false;
}

void TestSerial::writeErrorsMeaningGone()
{
    QFETCH(uint, error);
    QFETCH(bool, gone);
    QCOMPARE(WriteErrorMeansGone(error), gone);
}

void TestSerial::flowCharactersSet()
{
    // A driver that leaves XON and XOFF equal gets its settings refused (87) unless the link sets
    // both; wine takes the characters from the terminal and hands them back to it.
    Pty pty;
    pty.setFlowCharacters(0, 0);
    QCOMPARE(pty.flowCharacters(), QByteArray(2, '\0'));
    TComm comm;
    comm.SetDeviceName(Std(pty.path()));
    comm.Open();
    QCOMPARE(pty.flowCharacters(), QByteArray("\x11\x13"));
    comm.Close(); // given back as found
    QCOMPARE(pty.flowCharacters(), QByteArray(2, '\0'));
}

namespace
{

// The one serial port this process holds open: the link's. Handles are small multiples of 4.
HANDLE OpenPortHandle()
{
    for (std::uintptr_t value = 4; value < 0x10000; value += 4) {
        const auto handle = reinterpret_cast<HANDLE>(value);
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (::GetFileType(handle) == FILE_TYPE_CHAR && ::GetCommState(handle, &dcb))
            return handle;
    }
    return nullptr;
}

} // namespace

void TestSerial::abortedReadIsReadAgain()
{
    // usbser now and then ends a read with 995 (aborted) that nobody asked for; the port works
    // on. The abort is made here by cancelling the link's waiting read through its handle.
    Pty pty;
    TComm comm;
    QByteArray received;
    comm.OnRxChar = [&](TComm& sender, int count) {
        QByteArray buffer(count, '\0');
        received += buffer.left(std::max(sender.Read(buffer.data(), count), 0));
    };
    int hangUps = 0;
    comm.OnHangUp = [&](TComm&) { ++hangUps; };
    comm.SetDeviceName(Std(pty.path()));
    comm.Open();
    const HANDLE port = OpenPortHandle();
    QVERIFY(port);
    QTest::qWait(100); // the watcher waits in its read
    QVERIFY(::CancelIoEx(port, nullptr));
    QTest::qWait(200);
    QCOMPARE(hangUps, 0);
    QVERIFY(comm.IsOpen());
    pty.write("B");
    QTRY_COMPARE(received, QByteArray("B"));
}

void TestSerial::lineSettingsGivenBackExactly()
{
    QSKIP("a Windows port has no line editing or echo to give back; its speed and handshake "
          "are checked in lineSettings");
}

void TestSerial::openErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    QTest::addColumn<ECommError::Kind>("kind");
    const QString accessing = "Error accessing specified device (Error: %1) ";
    using Kind = ECommError::Kind;
    QTest::newRow("missing port") << Pty::AbsentPortName("missing")
                                  << accessing.arg(ERROR_FILE_NOT_FOUND)
                                  << int(ERROR_FILE_NOT_FOUND) << Kind::NoDevice;
    QTest::newRow("a name that is no port's")
        << "brenvo-no-such-port" << accessing.arg(ERROR_FILE_NOT_FOUND) << int(ERROR_FILE_NOT_FOUND)
        << Kind::NoDevice;
    QTest::newRow("placeholder port") << "COM??" << accessing.arg(ERROR_INVALID_NAME)
                                      << int(ERROR_INVALID_NAME) << Kind::NoDevice;
    // "\\.\" alone would reach whatever the system makes of it: refused before.
    QTest::newRow("empty name") << ""
                                << "No serial port given (Error: -1) " << -1 << Kind::NoDevice;
    QTest::newRow("device prefix alone")
        << "\\\\.\\"
        << "No serial port given (Error: -1) " << -1 << Kind::NoDevice;
    // The serial calls' own answer, not a number of ours.
    QTest::newRow("NUL, a device without the serial calls")
        << "NUL"
        << QString("Invalid device handle, access denied (Error: %1) ").arg(ERROR_INVALID_HANDLE)
        << int(ERROR_INVALID_HANDLE) << Kind::NotSerial;
}

void TestSerial::openErrors()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(int, code);
    QFETCH(ECommError::Kind, kind);
    TComm comm;
    comm.SetDeviceName(Std(name));
    try {
        comm.Open();
        QFAIL("Open succeeded");
    } catch (const ECommError& error) {
        QCOMPARE(QString::fromStdString(error.what()), message);
        QCOMPARE(error.code(), code);
        QCOMPARE(error.kind(), kind);
    }
    QVERIFY(!comm.IsOpen());
}

void TestSerial::busyPort()
{
    QSKIP("wine opens a port that is open already; Windows refuses it with "
          "ERROR_ACCESS_DENIED (5), told as busy: see errorNumbers");
}

void TestSerial::simulatorAnswersStep()
{
    QSKIP("the board simulator is a Linux program on a pseudo-terminal of its own");
}

std::unique_ptr<QObject> HoldInAnotherProgram(const QString&)
{
    return nullptr; // wine opens a port that is open already: see busyPort
}

const bool HeldPortRefused = false;

QString NotSerialPortName(const QTemporaryDir&)
{
    return "NUL"; // a device without the serial calls
}

std::unique_ptr<QObject> StartBoardSimulators(int, int, QStringList&)
{
    return nullptr;
}

QString MissingPortName()
{
    return Pty::AbsentPortName("missing");
}

QStringList MakeDeviceNodes(const Pty&, const QTemporaryDir&)
{
    return {};
}

QString SecondNameOf(const Pty& pty, const QTemporaryDir&)
{
    return pty.path().toLower();
}
