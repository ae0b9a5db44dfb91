#include "cputime.h"
#include "pty.h"
#include "receivehandler.h"
#include "tcomm.h"

#include "../device/recordingview.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

// The link over real pseudo-terminals. Ptys ignore the baud rate and the modem lines, so the
// line settings are read back rather than measured. Delivery through a pty is asynchronous:
// every wait below has a timeout and ends as soon as its condition holds.

namespace
{

std::string Std(const QString& s)
{
    return s.toStdString();
}

void SleepWithoutEvents(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Letters a to z over and over: where a piece of it went missing shows.
QByteArray Letters(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

// Records notifications without reading, unless told to.
struct Recorder {
    std::vector<int> counts;
    bool read = false;
    QByteArray received;

    void attach(TComm& comm)
    {
        comm.OnRxChar = [this](TComm& sender, int count) {
            counts.push_back(count);
            if (read && count > 0) {
                QByteArray buffer(count, '\0');
                int n = sender.Read(buffer.data(), count);
                if (n > 0)
                    received += buffer.left(n);
            }
        };
    }
};

// The link feeding the receive handler, as the main window wires them; counts every notification.
struct ReceivePath {
    TComm comm;
    DeviceState state;
    RecordingView view;
    ReceiveHandler handler{state, view};
    std::vector<int> counts;

    explicit ReceivePath(const QString& device)
    {
        comm.OnRxChar = [this](TComm& sender, int count) {
            counts.push_back(count);
            handler.CommRxChar(sender, count);
        };
        comm.SetDeviceName(Std(device));
        comm.Open();
    }
    // A notification still pending is delivered by the close, while the handler is alive.
    ~ReceivePath() { comm.Close(); }
};

} // namespace

class TestSerial : public QObject
{
    Q_OBJECT
private slots:
    void devicePath_data();
    void devicePath();
    void lineSettings();
    void openErrors_data();
    void openErrors();
    void busyPort();
    void deviceNameWhileOpen();
    void closeWhenClosed();
    void reopenDiscardsWaitingBytes();
    void notificationPerArrivalOnly();
    void arrivalDuringHandlerNotifiesOnceMore();
    void closeDeliversWaitingNotification();
    void writeWholeAndRead();
    void writeToStalledPeer();
    void pendingWritesDroppedAtDeadline();
    void hangUpClosesWithoutSpinning();

    void receiveTwoLinesOneNotification();
    void receiveSplitLine();
    void overlongLineIsDropped_data();
    void overlongLineIsDropped();
    void backlogBehindSaveBoxIsRead();
    void completeLinesOutliveCleanupBehindBox();
    void burstingWriterNeverStalls_data();
    void burstingWriterNeverStalls();
    void cleanupDiscardsAtTick81();
    void partialLineWaits_data();
    void partialLineWaits();
    void simulatorAnswersStep();
};

void TestSerial::devicePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("port name") << "ttyUSB0"
                               << "/dev/ttyUSB0";
    QTest::newRow("absolute path") << "/tmp/brenvo-board"
                                   << "/tmp/brenvo-board";
    QTest::newRow("placeholder") << "COM??"
                                 << "/dev/COM??";
    QTest::newRow("empty") << ""
                           << "/dev/";
}

void TestSerial::devicePath()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    TComm comm;
    comm.SetDeviceName(Std(name));
    QCOMPARE(QString::fromStdString(comm.DevicePath()), path);
}

void TestSerial::lineSettings()
{
    Pty pty;
    QVERIFY(pty.valid());
    termios cooked{}; // a terminal as a shell leaves it
    QCOMPARE(::tcgetattr(pty.slave(), &cooked), 0);
    cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    cooked.c_iflag |= ICRNL | IXON;
    cooked.c_oflag |= OPOST;
    ::cfsetspeed(&cooked, B38400);
    QCOMPARE(::tcsetattr(pty.slave(), TCSANOW, &cooked), 0);
    QCOMPARE(::tcgetattr(pty.slave(), &cooked), 0);
    TComm comm;
    comm.SetDeviceName(Std(pty.path()));
    comm.Open();
    QVERIFY(comm.IsOpen());

    termios tio{};
    QCOMPARE(::tcgetattr(pty.slave(), &tio), 0);
    QCOMPARE(::cfgetispeed(&tio), speed_t(B19200));
    QCOMPARE(::cfgetospeed(&tio), speed_t(B19200));
    QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
    QVERIFY(tio.c_cflag & CSTOPB);
    QVERIFY(!(tio.c_cflag & PARENB));
    QVERIFY(!(tio.c_cflag & CRTSCTS));
    QVERIFY(tio.c_cflag & CREAD);
    QVERIFY(tio.c_cflag & CLOCAL);
    QVERIFY(!(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK)));
    QVERIFY(!(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)));
    QVERIFY(!(tio.c_oflag & OPOST));
    QCOMPARE(int(tio.c_cc[VMIN]), 0);
    QCOMPARE(int(tio.c_cc[VTIME]), 0);

    comm.Close(); // the device gets back the settings it had
    QCOMPARE(::tcgetattr(pty.slave(), &tio), 0);
    QCOMPARE(tio.c_lflag, cooked.c_lflag);
    QCOMPARE(tio.c_iflag, cooked.c_iflag);
    QCOMPARE(tio.c_oflag, cooked.c_oflag);
    QCOMPARE(tio.c_cflag, cooked.c_cflag);
    QCOMPARE(::cfgetispeed(&tio), speed_t(B38400));
    QVERIFY(std::equal(std::begin(tio.c_cc), std::end(tio.c_cc), std::begin(cooked.c_cc)));
}

void TestSerial::openErrors_data()
{
    // In names, %dir stands for a temporary folder and %pty for a pseudo-terminal.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    QTest::addColumn<ECommError::Kind>("kind");
    const QString accessing = "Error accessing specified device (Error: %1) ";
    const QString invalid = "Invalid device handle, access denied (Error: -1) ";
    using Kind = ECommError::Kind;
    QTest::newRow("missing device")
        << "/dev/brenvo-no-such-device" << accessing.arg(ENOENT) << ENOENT << Kind::NoDevice;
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
    first.Close();
    second.Open(); // released with the first close
    QVERIFY(second.IsOpen());
}

void TestSerial::deviceNameWhileOpen()
{
    Pty pty;
    TComm comm;
    comm.SetDeviceName(Std(pty.path()));
    comm.Open();
    try {
        comm.SetDeviceName("ttyS9");
        QFAIL("renamed while open");
    } catch (const ECommError& error) {
        QCOMPARE(QString::fromStdString(error.what()),
                 QString("Device already assigned (open) (Error: -1) "));
        QCOMPARE(error.code(), -1);
    }
    QCOMPARE(QString::fromStdString(comm.DeviceName()), pty.path());
    QVERIFY(comm.IsOpen());
}

void TestSerial::closeWhenClosed()
{
    TComm comm;
    comm.Close();
    QVERIFY(!comm.IsOpen());
    QCOMPARE(comm.Write("x", 1), -1);
    char c;
    QCOMPARE(comm.Read(&c, 1), -1);
}

void TestSerial::reopenDiscardsWaitingBytes()
{
    Pty pty;
    TComm comm;
    Recorder recorder;
    recorder.attach(comm);
    comm.SetDeviceName(Std(pty.path()));
    comm.Open();
    pty.write("stale");
    QTRY_COMPARE(recorder.counts.size(), std::size_t(1));
    comm.Open(); // open on an open port closes it first
    QVERIFY(comm.IsOpen());
    recorder.read = true;
    pty.write("X");
    QTRY_COMPARE(recorder.received, QByteArray("X"));
}

void TestSerial::notificationPerArrivalOnly()
{
    Pty pty;
    TComm comm;
    Recorder recorder;
    recorder.attach(comm);
    comm.SetDeviceName(Std(pty.path()));
    comm.Open();
    pty.write("a");
    QTRY_COMPARE(recorder.counts, std::vector<int>{1});
    QTest::qWait(200); // unread bytes alone raise nothing
    QCOMPARE(recorder.counts, std::vector<int>{1});
    pty.write("b");
    QTRY_COMPARE(recorder.counts, (std::vector<int>{1, 2}));
}

void TestSerial::arrivalDuringHandlerNotifiesOnceMore()
{
    // Bytes that arrive while a notification is handled raise exactly one more notification,
    // whose count covers them.
    Pty pty;
    TComm comm;
    std::vector<int> counts;
    comm.OnRxChar = [&](TComm& sender, int count) {
        counts.push_back(count);
        if (counts.size() == 1) {
            pty.write("more");
            SleepWithoutEvents(50);
        }
        QByteArray buffer(count, '\0');
        sender.Read(buffer.data(), count);
    };
    comm.SetDeviceName(Std(pty.path()));
    comm.Open();
    pty.write("a");
    QTRY_COMPARE(counts.size(), std::size_t(2));
    QTest::qWait(100);
    QCOMPARE(counts, (std::vector<int>{1, 4}));
}

void TestSerial::closeDeliversWaitingNotification()
{
    Pty pty;
    TComm comm;
    std::vector<bool> openDuringHandler;
    comm.OnRxChar = [&](TComm& sender, int) { openDuringHandler.push_back(sender.IsOpen()); };
    comm.SetDeviceName(Std(pty.path()));
    comm.Open();
    pty.write("abc");
    pollfd arrived{pty.slave(), POLLIN, 0};
    QCOMPARE(::poll(&arrived, 1, 2000), 1);
    SleepWithoutEvents(100); // the watcher has posted and waits for the GUI thread
    comm.Close();
    QCOMPARE(openDuringHandler, std::vector<bool>{true});
    QTest::qWait(50); // the queued copy of the notification finds the port closed
    QCOMPARE(openDuringHandler.size(), std::size_t(1));
}

void TestSerial::writeWholeAndRead()
{
    Pty pty;
    TComm comm;
    Recorder recorder;
    recorder.read = true;
    recorder.attach(comm);
    comm.SetDeviceName(Std(pty.path()));
    comm.Open();
    QCOMPARE(comm.Write("B+\r", 3), 3);
    QCOMPARE(pty.readFor(3, 2000), QByteArray("B+\r"));
    QByteArray zeros("\0\0\r", 3); // NUL bytes pass like any other
    pty.write(zeros);
    QTRY_COMPARE(recorder.received, zeros);
}

void TestSerial::writeToStalledPeer()
{
    Pty pty;
    TComm comm;
    comm.SetDeviceName(Std(pty.path()));
    comm.Open();
    QByteArray big = Letters(256 * 1024);
    // The pty takes a few kilobytes; the call does not wait for the rest.
    QCOMPARE(comm.Write(big.constData(), int(big.size())), -1);
    QCOMPARE(comm.Write("tail", 4), -1); // queued behind, in order
    big.fill('\0');                      // the link kept its own copy
    const QByteArray expected = Letters(256 * 1024) + "tail";
    QByteArray received = pty.readFor(expected.size(), 5000);
    QCOMPARE(received.size(), expected.size());
    QVERIFY(received == expected);
}

void TestSerial::pendingWritesDroppedAtDeadline()
{
    // Nobody reads the pty until the writes' deadline has passed: what the pty took goes out,
    // what still waited in the link is gone, and a later write goes out after it.
    Pty pty;
    TComm comm;
    comm.SetDeviceName(Std(pty.path()));
    comm.Open();
    const QByteArray big = Letters(256 * 1024);
    QCOMPARE(comm.Write(big.constData(), int(big.size())), -1);
    QCOMPARE(comm.Write("tail", 4), -1);
    QTest::qWait(int(TComm::WriteTimeout.count()) + 300);
    QCOMPARE(comm.Write("next", 4), -1); // the pty is still full: queued anew

    QByteArray received;
    QDeadlineTimer deadline(5000);
    while (!received.endsWith("next") && !deadline.hasExpired())
        received += pty.readFor(1, 50);
    received += pty.readFor(1, 200); // and nothing after it
    QVERIFY(received.endsWith("next"));
    const QByteArray taken = received.chopped(4);
    QVERIFY2(!taken.isEmpty(), "the pty took nothing before the deadline");
    QVERIFY2(taken.size() < big.size(), "nothing was dropped");
    QVERIFY(big.startsWith(taken));
    QVERIFY(!received.contains("tail"));
}

void TestSerial::hangUpClosesWithoutSpinning()
{
    Pty pty;
    // The device node of a USB adapter goes away with it. The pty's own number
    // may be handed straight to another test program, so it is reached through
    // a link of our own that can vanish.
    QTemporaryDir dir;
    const QString node = dir.filePath("ttyUSB0");
    QVERIFY(QFile::link(pty.path(), node));
    TComm comm;
    int hangUps = 0;
    comm.OnHangUp = [&](TComm&) { ++hangUps; };
    comm.SetDeviceName(Std(node));
    comm.Open();
    pty.closeSlave();
    pty.closeMaster(); // the adapter is unplugged
    QVERIFY(QFile::remove(node));
    QTRY_COMPARE(hangUps, 1);
    QVERIFY(!comm.IsOpen());

    const double cpuBefore = CpuSeconds();
    QTest::qWait(300);
    QVERIFY2(CpuSeconds() - cpuBefore < 0.15, "the link keeps the CPU busy after a hang-up");
    QCOMPARE(hangUps, 1);

    QVERIFY_THROWS_EXCEPTION(ECommError, comm.Open()); // the device is gone
    QVERIFY(!comm.IsOpen());
}

void TestSerial::receiveTwoLinesOneNotification()
{
    Pty pty;
    ReceivePath link(pty.path());
    DeviceState& state = link.state;
    pty.write("Base:+128%\rColdstart:+398%\r");
    QTRY_COMPARE(state.coldstartCorrection, 398);
    QCOMPARE(state.baseCorrection, 128);
    QCOMPARE(link.view.displays.size(), std::size_t(1));
    QCOMPARE(link.view.displays.back().baseText, std::string("25.10%"));
    QCOMPARE(state.rxCount, 0);
}

void TestSerial::receiveSplitLine()
{
    Pty pty;
    ReceivePath link(pty.path());
    DeviceState& state = link.state;
    pty.write("ADC:0");
    QTRY_COMPARE(state.rxCount, 5);
    for (int i = 0; i < ReceiveHandler::MaxIdleTicks; ++i)
        link.handler.CleanupTick(); // 80 quiet ticks keep the partial line
    pty.write("91\r");
    QTRY_COMPARE(state.adcValue, 91);
    QCOMPARE(state.rxCount, 0);
    QCOMPARE(link.handler.idleTicks(), 0);
}

void TestSerial::overlongLineIsDropped_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("notes");
    const QByteArray next = "\rBase:+050%\r";
    QTest::newRow("300 bytes in one write") << QList<QByteArray>{QByteArray(300, 'x') + next} << 1;
    QTest::newRow("600 bytes over three writes")
        << QList<QByteArray>{QByteArray(200, 'x'), QByteArray(200, 'x'),
                             QByteArray(200, 'x') + next}
        << 1;
    QTest::newRow("a full buffer, its CR later")
        << QList<QByteArray>{QByteArray(256, 'x'), next} << 1;
    QTest::newRow("two long lines")
        << QList<QByteArray>{QByteArray(300, 'x') + "\r" + QByteArray(700, 'y') + next} << 2;
    QTest::newRow("255 bytes and a CR fit") << QList<QByteArray>{QByteArray(255, 'x') + next} << 0;
}

void TestSerial::overlongLineIsDropped()
{
    // Noise or a board in the wrong mode: the line after the long one is read at once, with
    // no quiet spell for the cleanup tick.
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, notes);
    Pty pty;
    ReceivePath link(pty.path());
    link.state.debugMode = true;
    link.state.portName = "ttyUSB0";
    for (const QByteArray& chunk : chunks) {
        pty.write(chunk);
        QTest::qWait(20);
    }
    QTRY_COMPARE(link.state.baseCorrection, 50);
    QCOMPARE(link.state.rxCount, 0);
    const auto& debug = link.view.debugLog;
    QCOMPARE(int(std::count(debug.begin(), debug.end(), "* Line longer than 256 bytes dropped")),
             notes);
    QCOMPARE(debug.back(), std::string("* input from ttyUSB0: Base:+050%"));
    QCOMPARE(link.handler.idleTicks(), 0);
}

void TestSerial::backlogBehindSaveBoxIsRead()
{
    // While the save result is shown the board goes on talking; once the box is closed the
    // backlog is read to its end, so the next value shows at once.
    Pty pty;
    ReceivePath link(pty.path());
    link.state.pendingEeprom = EepromOp::Save;
    QByteArray status;
    for (int i = 0; i < 200; ++i) // 4 s of a status line every 20 ms
        status += "Base:+128% Coldstart:+200% ADC:098 Powerupcount:000100\r";
    link.view.whileMessageOpen = [&] {
        pty.writeWaiting(status, 0); // as much as the pty holds
    };
    pty.write("!Save Ok\r");
    QTRY_COMPARE(link.view.saveResults.size(), std::size_t(1));
    // The pty passes on what was written during the box in its own time.
    QTRY_COMPARE(link.state.baseCorrection, 128);
    pty.write("Base:+077%\r");
    QTRY_COMPARE_WITH_TIMEOUT(link.state.baseCorrection, 77, 5000);
    QCOMPARE(link.state.rxCount, 0);
}

void TestSerial::completeLinesOutliveCleanupBehindBox()
{
    // The board answers a save with its acknowledgement and its values in one burst; the box
    // stays open for longer than the cleanup waits for a partial line.
    Pty pty;
    ReceivePath link(pty.path());
    link.state.pendingEeprom = EepromOp::Save;
    link.view.whileMessageOpen = [&] {
        for (int tick = 0; tick <= ReceiveHandler::MaxIdleTicks + 5; ++tick)
            link.handler.CleanupTick();
    };
    pty.write("!Save Ok\rBase:+100%\rColdstart:+200%\rADC:0");
    QTRY_COMPARE(link.view.saveResults.size(), std::size_t(1));
    QTRY_COMPARE(link.state.coldstartCorrection, 200);
    QCOMPARE(link.state.baseCorrection, 100);
    QCOMPARE(link.state.rxCount, 0); // the partial line after them was stale all the same
    QCOMPARE(link.view.displays.back().baseText, std::string("19.61%"));
}

void TestSerial::burstingWriterNeverStalls_data()
{
    QTest::addColumn<bool>("debugMode");
    QTest::newRow("normal mode") << false;
    QTest::newRow("debug mode, shorter rounds") << true;
}

void TestSerial::burstingWriterNeverStalls()
{
    // A board whose bursts fill the pty: if the tool stopped reading while bytes are queued,
    // the writer would wait for room for ever.
    QFETCH(bool, debugMode);
    Pty pty;
    ReceivePath link(pty.path());
    link.state.debugMode = debugMode;
    QByteArray burst;
    for (int i = 0; i < 50; ++i)
        burst += "Base:+128% Coldstart:+200% ADC:098 Powerupcount:000100\r";
    QCOMPARE(burst.size(), 2750);
    std::atomic<int> written{0};
    std::atomic<bool> stalled{false};
    std::thread board([&] {
        while (written < 1024 * 1024) {
            if (!pty.writeWaiting(burst, 3000)) {
                stalled = true;
                return;
            }
            written += int(burst.size());
        }
        stalled = !pty.writeWaiting("Base:+077%\r", 3000);
    });
    QTRY_VERIFY_WITH_TIMEOUT(written >= 1024 * 1024 || stalled, 10000);
    board.join();
    QVERIFY2(!stalled, "the writer found no room for 3 s");
    QTRY_COMPARE(link.state.baseCorrection, 77);
    QCOMPARE(link.state.rxCount, 0);
    if (debugMode) { // every line read, in order
        const auto& debug = link.view.debugLog;
        QCOMPARE(std::count_if(debug.begin(), debug.end(),
                               [](const std::string& line) {
                                   return line.find("Powerupcount:000100") != std::string::npos;
                               }),
                 std::ptrdiff_t(written / 55));
        QVERIFY(debug.back().find("Base:+077%") != std::string::npos);
    }
}

void TestSerial::cleanupDiscardsAtTick81()
{
    DeviceState state;
    RecordingView view;
    ReceiveHandler handler(state, view);
    state.rxCount = 7;
    for (int tick = 1; tick <= ReceiveHandler::MaxIdleTicks; ++tick)
        handler.CleanupTick();
    QCOMPARE(state.rxCount, 7);
    handler.CleanupTick();
    QCOMPARE(state.rxCount, 0);
    QCOMPARE(handler.idleTicks(), ReceiveHandler::MaxIdleTicks);

    // A notification with nothing to read resets the count and still refreshes the display.
    Pty pty;
    TComm comm;
    comm.SetDeviceName(Std(pty.path()));
    comm.Open();
    handler.CommRxChar(comm, 0);
    QCOMPARE(handler.idleTicks(), 0);
    QCOMPARE(view.displays.size(), std::size_t(1));
}

void TestSerial::partialLineWaits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("saveBox"); // the board's bytes answer a save, whose box is open
    QTest::addColumn<bool>("partial");
    QTest::newRow("complete line") << QByteArray("Base:+128%\r") << false << false;
    QTest::newRow("partial line") << QByteArray("ADC:0") << false << true;
    QTest::newRow("complete line and a partial one")
        << QByteArray("Base:+128%\rADC:0") << false << true;
    QTest::newRow("overlong line, its end not yet come") << QByteArray(300, 'x') << false << true;
    QTest::newRow("overlong line and its end") << QByteArray(300, 'x') + "\r" << false << false;
    QTest::newRow("complete line behind the save box")
        << QByteArray("!Save Ok\rBase:+100%\r") << true << false;
    QTest::newRow("partial line behind the save box")
        << QByteArray("!Save Ok\rADC:0") << true << true;
}

void TestSerial::partialLineWaits()
{
    // The cleanup tick need only run while this holds; the 81st quiet tick ends it.
    QFETCH(QByteArray, bytes);
    QFETCH(bool, saveBox);
    QFETCH(bool, partial);
    Pty pty;
    ReceivePath link(pty.path());
    std::optional<bool> inBox;
    if (saveBox) {
        link.state.pendingEeprom = EepromOp::Save;
        link.view.whileMessageOpen = [&] { inBox = link.handler.HasPartialLine(); };
    }
    QVERIFY(!link.handler.HasPartialLine());
    pty.write(bytes);
    QTRY_VERIFY(!link.view.displays.empty() && link.comm.BytesWaiting() == 0);
    QCOMPARE(link.handler.HasPartialLine(), partial);
    if (saveBox)
        QCOMPARE(inBox, std::optional<bool>(partial));
    for (int tick = 1; tick <= ReceiveHandler::MaxIdleTicks; ++tick)
        link.handler.CleanupTick();
    QCOMPARE(link.handler.HasPartialLine(), partial);
    link.handler.CleanupTick();
    QVERIFY(!link.handler.HasPartialLine());
}

void TestSerial::simulatorAnswersStep()
{
    QProcess sim;
    sim.start(BOARD_SIM_PATH, {"--status-interval", "0", "--base", "128"});
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY(sim.canReadLine());
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();

    ReceivePath link(path);
    link.state.debugMode = true;
    link.comm.Write("B+\r", 3);
    QTRY_COMPARE(link.state.baseCorrection, 128 + 32);
    QCOMPARE(link.view.protocolLog, std::vector<std::string>{"Base:+160%"});

    link.comm.Close();
    sim.terminate();
    QVERIFY(sim.waitForFinished());
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
}

QObject* NewSerialTest()
{
    return new TestSerial;
}

#include "tst_serial.moc"
