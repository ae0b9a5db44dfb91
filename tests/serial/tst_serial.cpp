#include "tst_serial.h"

#include "cputime.h"
#include "testpty.h"

#include <QDeadlineTimer>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace
{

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

// What the link's notifications do in a test: nothing of the test's own, record them, or record
// them and read what they announce.
enum class Watch { Nothing, Counts, Reads };

// A pty that plays the board and the link open on it; taken apart with
// `auto& [pty, comm, recorder] = link;`.
struct PtyLink {
    Pty pty;
    TComm comm;
    Recorder recorder;

    explicit PtyLink(Watch watch = Watch::Nothing) { open(watch); }
    // On the port of that name, which goes away with the pty.
    PtyLink(const QString& portName, Watch watch) : pty(portName) { open(watch); }

private:
    void open(Watch watch)
    {
        recorder.read = watch == Watch::Reads;
        if (watch != Watch::Nothing)
            recorder.attach(comm);
        comm.SetDeviceName(Std(pty.path()));
        comm.Open();
    }
};

} // namespace

void TestSerial::devicePath()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    path.replace("%folder", QString::fromStdString(TComm::DeviceFolder()));
    TComm comm;
    comm.SetDeviceName(Std(name));
    QCOMPARE(QString::fromStdString(comm.DevicePath()), path);
}

void TestSerial::presentFollowsThePort()
{
    // What the session looks at for an adapter to come back: there while its pty is, gone with
    // it, and never there for a name no port has.
    QVERIFY(!TComm::Present(NoSuchPort()));
    Pty pty(Pty::SparePortName());
    QVERIFY(TComm::Present(Std(pty.path())));
    pty.closeMaster();
    QVERIFY(!TComm::Present(Std(pty.path())));
}

void TestSerial::portOpensUnderItsDevicePath()
{
    // The path the link opens, typed as the port's name (/dev/ttyUSB0, \\.\COM12), is the
    // same port.
    Pty pty;
    const std::string path = TComm::PathFor(Std(pty.path()));
    QVERIFY(TComm::Present(path));
    TComm comm;
    comm.SetDeviceName(path);
    QCOMPARE(comm.DevicePath(), path);
    comm.Open();
    comm.Write("V\r", 2);
    QCOMPARE(pty.readFor(2, 2000), QByteArray("V\r"));
}

void TestSerial::lineSettings()
{
    Pty pty;
    QVERIFY(pty.valid());
    pty.makeCooked(38400); // a terminal as a shell leaves it
    TComm comm;
    comm.SetDeviceName(Std(pty.path()));
    comm.Open();
    QVERIFY(comm.IsOpen());
    Pty::LineSettings link;
    link.speed = 19200;
    link.dataBits = 8;
    link.twoStopBits = true;
    link.raw = true;
    QCOMPARE(pty.lineSettings(), link);

    comm.Close(); // the device gets back the settings it had
    const Pty::LineSettings given = pty.lineSettings();
    QCOMPARE(given.speed, 38400);
    QVERIFY(given.softwareHandshake);
}

void TestSerial::deviceNameWhileOpen()
{
    PtyLink link;
    auto& [pty, comm, recorder] = link;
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

void TestSerial::closeWhileWatcherWaits()
{
    // The watcher waits for the line when Close comes: it ends without a notification, and
    // the port is free for the next opening.
    PtyLink link(Watch::Reads);
    auto& [pty, comm, recorder] = link;
    QTest::qWait(50);
    comm.Close();
    QVERIFY(!comm.IsOpen());
    pty.write("x");
    QTest::qWait(100);
    QVERIFY(recorder.counts.empty());
    comm.Open();
    pty.write("y");
    QTRY_COMPARE(recorder.received, QByteArray("y"));
}

void TestSerial::reopenDiscardsWaitingBytes()
{
    PtyLink link(Watch::Counts);
    auto& [pty, comm, recorder] = link;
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
    PtyLink link(Watch::Counts);
    auto& [pty, comm, recorder] = link;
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
    PtyLink link;
    auto& [pty, comm, recorder] = link;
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
    pty.write("a");
    QTRY_COMPARE(counts.size(), std::size_t(2));
    QTest::qWait(100);
    QCOMPARE(counts, (std::vector<int>{1, 4}));
}

void TestSerial::closeDeliversWaitingNotification()
{
    PtyLink link;
    auto& [pty, comm, recorder] = link;
    std::vector<bool> openDuringHandler;
    comm.OnRxChar = [&](TComm& sender, int) { openDuringHandler.push_back(sender.IsOpen()); };
    pty.write("abc");
    // No events meanwhile: the notification must still wait when Close comes.
    QDeadlineTimer arrival(2000);
    while (comm.BytesWaiting() < 3 && !arrival.hasExpired())
        SleepWithoutEvents(5);
    QCOMPARE(comm.BytesWaiting(), 3);
    SleepWithoutEvents(100); // the watcher has posted and waits for the GUI thread
    comm.Close();
    QCOMPARE(openDuringHandler, std::vector<bool>{true});
    QTest::qWait(50); // the queued copy of the notification finds the port closed
    QCOMPARE(openDuringHandler.size(), std::size_t(1));
}

void TestSerial::writeWholeAndRead()
{
    // Each write meets the watcher waiting for the line, and neither waits for the other.
    PtyLink link(Watch::Reads);
    auto& [pty, comm, recorder] = link;
    QCOMPARE(comm.Write("B+\r", 3), 3);
    QCOMPARE(pty.readFor(3, 2000), QByteArray("B+\r"));
    QByteArray zeros("\0\0\r", 3); // NUL bytes pass like any other
    pty.write(zeros);
    QTRY_COMPARE(recorder.received, zeros);
}

void TestSerial::writeToStalledPeer()
{
    PtyLink link;
    auto& [pty, comm, recorder] = link;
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
    PtyLink link;
    auto& [pty, comm, recorder] = link;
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
    // The device node of a USB adapter, or its COM port, goes away with it.
    PtyLink link(Pty::SparePortName(), Watch::Nothing);
    auto& [pty, comm, recorder] = link;
    int hangUps = 0;
    comm.OnHangUp = [&](TComm&) { ++hangUps; };
    pty.closeSlave();
    pty.closeMaster(); // the adapter is unplugged
    QTRY_COMPARE(hangUps, 1);
    QVERIFY(!comm.IsOpen());

    const double cpuBefore = CpuSeconds();
    QTest::qWait(300);
    QVERIFY2(CpuSeconds() - cpuBefore < 0.15, "the link keeps the CPU busy after a hang-up");
    QCOMPARE(hangUps, 1);

    QVERIFY_THROWS_EXCEPTION(ECommError, comm.Open()); // the device is gone
    QVERIFY(!comm.IsOpen());
}

void TestSerial::closeWithWriteInFlight()
{
    // Nobody reads the pty, so a write stays with the system when the port closes: the close
    // ends it and the port is free; the next opening's bytes arrive whole.
    Pty pty;
    TComm comm;
    comm.SetDeviceName(Std(pty.path()));
    comm.Open();
    const QByteArray big = Letters(256 * 1024);
    QCOMPARE(comm.Write(big.constData(), int(big.size())), -1);
    comm.Close();
    QVERIFY(!comm.IsOpen());

    QByteArray stale;
    for (QByteArray chunk; !(chunk = pty.readFor(1, 200)).isEmpty();)
        stale += chunk + pty.readAvailable();
    QVERIFY2(big.startsWith(stale), "the pty got bytes out of order");
    comm.Open();
    QCOMPARE(comm.Write("V\r", 2), 2);
    QCOMPARE(pty.readFor(2, 2000), QByteArray("V\r"));
}

void TestSerial::quietLineKeepsTheLink()
{
    // A board that says nothing for longer than any read time limit of the link (1 s on
    // Windows): an empty read is no hang-up, and the next byte is still told.
    Pty pty;
    TComm comm;
    Recorder recorder;
    recorder.read = true;
    recorder.attach(comm);
    int hangUps = 0;
    comm.OnHangUp = [&](TComm&) { ++hangUps; };
    comm.SetDeviceName(Std(pty.path()));
    comm.Open();
    QTest::qWait(2500);
    QCOMPARE(hangUps, 0);
    QVERIFY(comm.IsOpen());
    pty.write("B");
    QTRY_COMPARE(recorder.received, QByteArray("B"));
    QCOMPARE(recorder.counts, std::vector<int>{1});
}

void TestSerial::unreadBytesAreKept()
{
    // The tool leaves more unread than the link holds while the board sends on: every byte
    // comes once it reads, in order; none is taken from the line and dropped for want of room.
    Pty pty;
    TComm comm;
    comm.SetDeviceName(Std(pty.path()));
    comm.Open();
    const QByteArray sent = Letters(3 * 4096 + 100);
    std::atomic<bool> written{false};
    std::thread board([&] { written = pty.writeWaiting(sent, 20000); });
    QTRY_VERIFY(comm.BytesWaiting() > 0);
    QTest::qWait(500); // the link and the pty fill up meanwhile

    QByteArray received;
    QDeadlineTimer deadline(20000);
    while (received.size() < sent.size() && !deadline.hasExpired()) {
        char buffer[1000];
        const int n = comm.Read(buffer, int(sizeof buffer));
        if (n > 0)
            received.append(buffer, n);
        else
            QTest::qWait(10);
    }
    board.join();
    QVERIFY(written);
    QCOMPARE(received.size(), sent.size());
    QVERIFY(received == sent);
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
    QCOMPARE(link.handler.bufferedBytes(), 0);
}

void TestSerial::receiveSplitLine()
{
    Pty pty;
    ReceivePath link(pty.path());
    DeviceState& state = link.state;
    pty.write("ADC:0");
    QTRY_COMPARE(link.handler.bufferedBytes(), 5);
    for (int i = 0; i < ReceiveHandler::MaxIdleTicks; ++i)
        link.handler.CleanupTick(); // 80 quiet ticks keep the partial line
    pty.write("91\r");
    QTRY_COMPARE(state.adcValue, 91);
    QCOMPARE(link.handler.bufferedBytes(), 0);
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
    link.port = "ttyUSB0";
    for (const QByteArray& chunk : chunks) {
        pty.write(chunk);
        QTest::qWait(20);
    }
    QTRY_COMPARE(link.state.baseCorrection, 50);
    QCOMPARE(link.handler.bufferedBytes(), 0);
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
    QCOMPARE(link.handler.bufferedBytes(), 0);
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
    QCOMPARE(link.handler.bufferedBytes(), 0); // the partial line after them was stale all the same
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
    QCOMPARE(link.handler.bufferedBytes(), 0);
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
    LanguageTexts texts;
    RecordingView view;
    const std::string port = "COM3";
    ReceiveHandler handler(state, texts, view, port);
    handler.InjectLine("ADC:123"); // a partial line
    view.displays.clear();
    for (int tick = 1; tick <= ReceiveHandler::MaxIdleTicks; ++tick)
        handler.CleanupTick();
    QCOMPARE(handler.bufferedBytes(), 7);
    handler.CleanupTick();
    QCOMPARE(handler.bufferedBytes(), 0);
    QCOMPARE(handler.idleTicks(), ReceiveHandler::MaxIdleTicks);

    // A notification with nothing to read resets the count and still refreshes the display.
    PtyLink link;
    auto& [pty, comm, recorder] = link;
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

QObject* NewSerialTest()
{
    return new TestSerial;
}

void TestSerial::demoBoardBehindTheLink()
{
    // The demo board is there on every system, with no device behind it. What it answers comes
    // through the watcher's notifications as a port's bytes do; a close ends the watcher's wait
    // for its next status line at once (a wait that did not end would hang the close).
    QVERIFY(TComm::Present(TComm::DemoName));
    ReceivePath link(TComm::DemoName);
    QCOMPARE(link.comm.Write("V\r$00\r", 6), 6);
    QTRY_COMPARE(link.state.firmwareVersion, std::string("v01.00"));
    QTRY_COMPARE(link.state.productId, std::string("BRV-FFV-01"));
    for (int i = 0; i < 20; ++i) {
        link.comm.Close();
        link.comm.Open();
    }
    link.state.baseCorrection = 0;
    QTRY_COMPARE_WITH_TIMEOUT(link.state.baseCorrection, 128, 5000); // its status line
}
