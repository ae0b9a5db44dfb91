/*
 * Checks the Linux side of the serial port against pseudo-terminals, files and child processes
 * made for each test, so no real adapter is needed. Where a test has a data function, Qt Test runs
 * that first and then calls the test once for each row. A test usually opens a TComm on a Pty's
 * path and looks at the result from the Pty's other end or in the error thrown. The free functions
 * at the end prepare held ports, simulators and device nodes; their callers own what is returned
 * and read nullptr or an empty value as a failed set-up.
 */
#include "tst_serial.h"

#include "portcandidates.h"
#include "portnode.h"
#include "tcomm_unix.h"
#include "testpty.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

// What Linux alone can show: paths of the file system, a terminal's own settings, the lock
// that keeps a second program off the port, and the board simulator.

void TestSerial::devicePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    // %folder: where bare names lead, /dev but for the suite's own.
    QTest::newRow("port name") << "ttyUSB0"
                               << "%folder/ttyUSB0";
    QTest::newRow("absolute path") << "/tmp/brenvo-board"
                                   << "/tmp/brenvo-board";
    QTest::newRow("placeholder") << "COM??"
                                 << "%folder/COM??";
    QTest::newRow("empty") << ""
                           << "%folder/";
    QTest::newRow("the demo board, inside the program") << "Demo"
                                                        << "Demo";
    // The demo's name is matched letter for letter: "Demo" stays as it is, while "demo" is an
    // ordinary bare name and gets the folder in front.
    QTest::newRow("the demo's name in other letter case") << "demo"
                                                          << "%folder/demo";
}

void TestSerial::bareNameLeadsIntoTheDeviceFolder()
{
    // /dev unless a test gives a folder of its own; a bare name is then a name in that folder,
    // there while a port is and opening it, and a path stays as it is.
    struct Restore {
        // Saved when the object is made and put back by its destructor, because a failing QCOMPARE
        // returns from the test at once and would skip a restore written at the end.
        std::string folder = TComm::DeviceFolder();
        ~Restore() { TComm::SetDeviceFolder(folder); }
    } restore;
    // An empty folder means the default again, whatever the suite had set before.
    TComm::SetDeviceFolder({});
    QCOMPARE(TComm::DeviceFolder(), std::string("/dev"));
    QCOMPARE(TComm::PathFor("ttyUSB0"), std::string("/dev/ttyUSB0"));

    QTemporaryDir folder;
    // The slash must be dropped when stored; kept, it would turn the path below into
    // "folder//ttyUSB0" and the comparison would fail.
    TComm::SetDeviceFolder(Std(folder.path()) + "/"); // as typed, with a slash at its end
    QCOMPARE(QString::fromStdString(TComm::DeviceFolder()), folder.path());
    const QString node = folder.filePath("ttyUSB0");
    QCOMPARE(QString::fromStdString(TComm::PathFor("ttyUSB0")), node);
    QCOMPARE(TComm::PathFor("/tmp/brenvo-board"), std::string("/tmp/brenvo-board"));
    // The folder is still empty here, so the same name must give nothing now and a port once the
    // Pty has made its node.
    QVERIFY(!TComm::Present("ttyUSB0"));
    QVERIFY(!PortNode("ttyUSB0"));
    QVERIFY(UnlistedPortNames().isEmpty());

    Pty pty(node);
    QVERIFY(pty.valid());
    QVERIFY(TComm::Present("ttyUSB0"));
    QVERIFY(PortNode("ttyUSB0"));
    // The bare name and the full path must lead to one node and one identity, or a single port
    // would count as two.
    QCOMPARE(PortNode("ttyUSB0"), PortNode(Std(node)));
    QCOMPARE(PortIdentity("ttyUSB0"), PortIdentity(node));
    QCOMPARE(UnlistedPortNames(), QStringList{node});
    TComm comm;
    // The two bytes can only reach this Pty if Open resolved the bare name through the test's
    // folder.
    comm.SetDeviceName("ttyUSB0");
    comm.Open();
    comm.Write("V\r", 2);
    QCOMPARE(pty.readFor(2, 2000), QByteArray("V\r"));
}

void TestSerial::errorNumbers_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<ECommError::Kind>("kind");
    using Kind = ECommError::Kind;
    QTest::newRow("EACCES") << EACCES << Kind::NoPermission;
    QTest::newRow("EPERM") << EPERM << Kind::NoPermission;
    QTest::newRow("ENOENT") << ENOENT << Kind::NoDevice;
    QTest::newRow("ENODEV") << ENODEV << Kind::NoDevice;
    QTest::newRow("ENXIO, a node without its device") << ENXIO << Kind::NoDevice;
    QTest::newRow("ENOTDIR") << ENOTDIR << Kind::NoDevice;
    // A port in use shows itself by either of two numbers: EBUSY from the terminal's exclusive
    // mode, EWOULDBLOCK from a lock that would have to wait. Both must end as Busy.
    QTest::newRow("EBUSY, exclusive mode") << EBUSY << Kind::Busy;
    QTest::newRow("EWOULDBLOCK, the lock") << EWOULDBLOCK << Kind::Busy;
    QTest::newRow("EIO, an adapter pulled out") << EIO << Kind::WentAway;
    QTest::newRow("ENOTTY") << ENOTTY << Kind::NotSerial;
    QTest::newRow("EISDIR") << EISDIR << Kind::NotSerial;
    QTest::newRow("ENAMETOOLONG, no device has such a path") << ENAMETOOLONG << Kind::NotSerial;
    QTest::newRow("ELOOP, links in a circle") << ELOOP << Kind::NotSerial;
    QTest::newRow("EINVAL") << EINVAL << Kind::Other;
}

// With no rows added, Qt Test still calls the test once, and that call reaches the skip.
void TestSerial::writeErrorsMeaningGone_data() {}

void TestSerial::writeErrorsMeaningGone()
{
    QSKIP("a write on Linux fails with EIO where a read does, and the read tells the hang-up");
}

void TestSerial::flowCharactersSet()
{
    QSKIP("Linux has no rule against equal XON and XOFF characters, and XON/XOFF is off");
}

void TestSerial::abortedReadIsReadAgain()
{
    QSKIP("a Linux read is not aborted by its driver");
}

void TestSerial::errorNumbers()
{
    QFETCH(int, error);
    QFETCH(ECommError::Kind, kind);
    QCOMPARE(KindOfErrno(error), kind);
}

void TestSerial::lineSettingsGivenBackExactly()
{
    Pty pty;
    QVERIFY(pty.valid());
    // What a terminal's settings hold beyond the line's, also given back as they were.
    termios cooked{}; // a terminal as a shell leaves it
    QCOMPARE(::tcgetattr(pty.slave(), &cooked), 0);
    // These flags are the opposite of what Open must set, and 38400 differs from its 19200.
    // Without them the terminal might already look right, and the checks after Open and Close
    // would prove nothing.
    cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    cooked.c_iflag |= ICRNL | IXON;
    cooked.c_oflag |= OPOST;
    ::cfsetspeed(&cooked, B38400);
    QCOMPARE(::tcsetattr(pty.slave(), TCSANOW, &cooked), 0);
    // Read back because tcsetattr succeeds even if only some of the changes were taken; the
    // comparison after Close needs what the terminal really holds.
    QCOMPARE(::tcgetattr(pty.slave(), &cooked), 0);
    TComm comm;
    comm.SetDeviceName(Std(pty.path()));
    comm.Open();
    QVERIFY(comm.IsOpen());

    // The settings belong to the terminal, not to a descriptor, so the Pty's own slave descriptor
    // shows what TComm set through its own.
    termios tio{};
    QCOMPARE(::tcgetattr(pty.slave(), &tio), 0);
    QCOMPARE(::cfgetispeed(&tio), speed_t(B19200));
    QCOMPARE(::cfgetospeed(&tio), speed_t(B19200));
    QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
    // CSTOPB set means two stop bits.
    QVERIFY(tio.c_cflag & CSTOPB);
    QVERIFY(!(tio.c_cflag & PARENB));
    QVERIFY(!(tio.c_cflag & CRTSCTS));
    QVERIFY(tio.c_cflag & CREAD);
    QVERIFY(tio.c_cflag & CLOCAL);
    // Each of these would change or swallow received bytes: ICRNL, for one, would hand on the CR
    // that ends a line as LF.
    QVERIFY(!(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK)));
    QVERIFY(!(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)));
    QVERIFY(!(tio.c_oflag & OPOST));
    // With both at 0 a read returns at once with what has arrived, or with 0 bytes, and never
    // waits in the terminal.
    QCOMPARE(int(tio.c_cc[VMIN]), 0);
    QCOMPARE(int(tio.c_cc[VTIME]), 0);

    comm.Close(); // the device gets back the settings it had
    QCOMPARE(::tcgetattr(pty.slave(), &tio), 0);
    QCOMPARE(tio.c_lflag, cooked.c_lflag);
    QCOMPARE(tio.c_iflag, cooked.c_iflag);
    QCOMPARE(tio.c_oflag, cooked.c_oflag);
    QCOMPARE(tio.c_cflag, cooked.c_cflag);
    QCOMPARE(::cfgetispeed(&tio), speed_t(B38400));
    // The whole array is compared, since Open changed VMIN and VTIME in it.
    QVERIFY(std::equal(std::begin(tio.c_cc), std::end(tio.c_cc), std::begin(cooked.c_cc)));
}

void TestSerial::openErrors_data()
{
    // In names, %dir stands for a temporary folder and %pty for a pseudo-terminal.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    QTest::addColumn<ECommError::Kind>("kind");
    // The number is the errno and the space at the end belongs to the text: ENOENT, 2 on Linux,
    // gives "Error accessing specified device (Error: 2) ".
    const QString accessing = "Error accessing specified device (Error: %1) ";
    // For what can be opened but is no terminal: there is no errno to tell, so the code is -1.
    const QString invalid = "Invalid device handle, access denied (Error: -1) ";
    using Kind = ECommError::Kind;
    QTest::newRow("missing device")
        << "%dir/ttyUSB9" << accessing.arg(ENOENT) << ENOENT << Kind::NoDevice;
    // Not a placeholder of this table: the name goes to Open unchanged and is looked up in the
    // device folder, where no such node exists.
    QTest::newRow("placeholder port")
        << "COM??" << accessing.arg(ENOENT) << ENOENT << Kind::NoDevice;
    QTest::newRow("missing folder")
        << "%dir/usb/ttyUSB0" << accessing.arg(ENOENT) << ENOENT << Kind::NoDevice;
    QTest::newRow("below a file") << "%dir/file/ttyUSB0" << accessing.arg(ENOTDIR) << ENOTDIR
                                  << Kind::NoDevice;
    QTest::newRow("/dev/null") << "/dev/null" << invalid << -1 << Kind::NotSerial;
    QTest::newRow("regular file") << "%dir/file" << invalid << -1 << Kind::NotSerial;
    QTest::newRow("folder") << "%dir" << accessing.arg(EISDIR) << EISDIR << Kind::NotSerial;
    QTest::newRow("named pipe") << "%dir/fifo" << invalid << -1 << Kind::NotSerial;
    // Linux allows 255 bytes for one name in a path, so 300 fail before any lookup.
    QTest::newRow("a name longer than the system allows")
        << "%dir/" + QString(300, 'x') << accessing.arg(ENAMETOOLONG) << ENAMETOOLONG
        << Kind::NotSerial;
    QTest::newRow("terminal without permission, not as root")
        << "%pty" << accessing.arg(EACCES) << EACCES << Kind::NoPermission;
}

void TestSerial::openErrors()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(int, code);
    QFETCH(ECommError::Kind, kind);
    QTemporaryDir dir;
    QFile file(dir.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    Pty pty;
    // Must come before the replacement below, after which the row can no longer be told by its
    // name.
    if (name == "%pty") {
        if (::geteuid() == 0)
            QSKIP("root opens a terminal whatever its mode");
        QCOMPARE(::chmod(QFile::encodeName(pty.path()).constData(), 0), 0);
    }
    name.replace("%dir", dir.path()).replace("%pty", pty.path());
    TComm comm;
    comm.SetDeviceName(Std(name));
    try {
        comm.Open();
        // QFAIL does not throw an ECommError, so the handler below cannot hide the failure.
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
    // Both objects live in this process, yet the second is refused: the hold works against any
    // further open of the terminal, not just one by another program.
    Pty pty;
    TComm first;
    first.SetDeviceName(Std(pty.path()));
    first.Open();
    TComm second;
    second.SetDeviceName(Std(pty.path()));
    try {
        second.Open();
        QFAIL("a second open of a held port succeeded");
    } catch (const ECommError& error) {
        // An ordinary account meets the first one's exclusive mode; root passes it and meets
        // the lock.
        const int code = ::geteuid() == 0 ? EWOULDBLOCK : EBUSY;
        QCOMPARE(error.code(), code);
        QCOMPARE(error.kind(), ECommError::Kind::Busy);
        QCOMPARE(QString::fromStdString(error.what()),
                 QString("Error accessing specified device (Error: %1) ").arg(code));
    }
    QVERIFY(!second.IsOpen());
    // The object whose Open failed is used again, so a refused open must leave it fit for another
    // try.
    first.Close();
    second.Open(); // released with the first close
    QVERIFY(second.IsOpen());
}

void TestSerial::simulatorAnswersStep()
{
    QProcess sim;
    sim.start(BOARD_SIM_PATH, {"--status-interval", "0", "--base", "128"});
    QVERIFY(sim.waitForStarted());
    // Also ends when the simulator has exited, so a failed start is told at once, with its error
    // output, rather than after the full wait.
    QTRY_VERIFY2(sim.canReadLine() || sim.state() == QProcess::NotRunning,
                 "the simulator named no port");
    QVERIFY2(sim.canReadLine(), sim.readAllStandardError().constData());
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();

    ReceivePath link(path);
    link.state.debugMode = true;
    link.comm.Write("B+\r", 3);
    // The simulator starts at 128 and one "B+" adds 32, so its answer must bring 160.
    QTRY_COMPARE(link.state.baseCorrection, 128 + 32);
    QCOMPARE(link.view.protocolLog, std::vector<std::string>{"Base:+160%"});

    // Closed first, so that the link is not still reading when the terminal's other end
    // disappears.
    link.comm.Close();
    sim.terminate();
    QVERIFY(sim.waitForFinished());
    // terminate() sends SIGTERM; a process that dies of it counts as crashed, so a normal exit
    // with 0 shows that the simulator handled the signal and ended by itself.
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
}

namespace
{

// Lets the port go when its input closes.
class PortHolder : public QProcess
{
public:
    // QProcess's own destructor kills a process still running, so the orderly end has to happen
    // here, with kill() only after five seconds.
    ~PortHolder() override
    {
        closeWriteChannel();
        if (!waitForFinished(5000))
            kill();
    }
};

// Stops as a board that is switched off, when it goes.
class Simulator : public QProcess
{
public:
    ~Simulator() override
    {
        terminate();
        if (!waitForFinished(5000))
            kill();
    }
};

} // namespace

// Returns only after the child has said "ready", so the port is held by then. Destroying the
// returned object lets it go, through PortHolder's destructor.
std::unique_ptr<QObject> HoldInAnotherProgram(const QString& path)
{
    auto holder = std::make_unique<PortHolder>();
    holder->start(PORT_HOLDER_PATH, {"flock", path});
    if (!holder->waitForStarted())
        return nullptr;
    // Data may arrive in pieces, so it waits until a whole line is there; the five seconds apply
    // to each wait, not to the sum.
    while (!holder->canReadLine()) {
        if (!holder->waitForReadyRead(5000))
            return nullptr;
    }
    if (holder->readLine() != "ready\n")
        return nullptr;
    return holder;
}

// Appends one path per simulator, in start order. On failure those already running are stopped
// with their parent, but their paths stay in the list.
std::unique_ptr<QObject> StartBoardSimulators(int count, int apartMs, QStringList& paths)
{
    auto sims = std::make_unique<QObject>();
    for (int i = 0; i < count; ++i) {
        // The pause lies between starts only: three simulators take two pauses.
        if (i > 0)
            QTest::qWait(apartMs);
        auto* sim = new Simulator;
        sim->setParent(sims.get());
        sim->start(BOARD_SIM_PATH, {});
        if (!sim->waitForStarted())
            return nullptr;
        while (!sim->canReadLine()) {
            if (!sim->waitForReadyRead(5000))
                return nullptr;
        }
        paths << QString::fromLocal8Bit(sim->readLine()).trimmed();
    }
    return sims;
}

// True because a second open is refused here, as busyPort shows; under wine it succeeds, and the
// Windows suite says false.
const bool HeldPortRefused = true;

QString NotSerialPortName(const QTemporaryDir& dir)
{
    QFile file(dir.filePath("not-a-port"));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // Shaped like a board's status line, so that reading the file by mistake would show up as
    // values.
    file.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r"); // a file says nothing
    return file.fileName();
}

QString MissingPortName()
{
    return Pty::AbsentPortName("ttyUSB9");
}

QStringList MakeDeviceNodes(const Pty& pty, const QTemporaryDir& folder)
{
    QDir(folder.path()).mkpath("serial/by-id");
    // A regular file under an adapter's name: it is left out of the returned list, as no device is
    // behind it.
    QFile file(folder.filePath("ttyUSB3"));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // ttyUSB2 stands before ttyUSB10, where a plain text sort would put 10 first.
    const QStringList nodes{"ttyACM0", "ttyUSB2", "ttyUSB10",
                            "serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"};
    QStringList made;
    for (const QString& node : nodes) {
        if (!QFile::link(pty.path(), folder.filePath(node)))
            return {};
        made << folder.filePath(node);
    }
    QFile::link(pty.path(), folder.filePath("ttyS0")); // no adapter's name
    return made;
}

QString SecondNameOf(const Pty& pty, const QTemporaryDir& dir)
{
    // A symbolic link gives the same terminal a second path; an empty string says that it could
    // not be made.
    const QString link = dir.filePath("by-id-link");
    return QFile::link(pty.path(), link) ? link : QString();
}
