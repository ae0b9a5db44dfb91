#include "tst_serial.h"

#include "boardfinder.h"
#include "testpty.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// The search for the board over real pseudo-terminals (wine's COM ports on Windows): one plays a
// board that reports by itself, the others a silent port, a chatty device that is no board, a
// port another program holds and a name that is no serial device. What the search must never do
// is write: every pty is read after it.

namespace
{

using Kind = BoardFinder::Outcome::Kind;

const QByteArray StatusLine = "Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r";
const QByteArray VersionLine = "v00.05 built for PIC16F690 on Debian GNU/Linux 5.0 (lenny) with "
                               "sdcc at Thu Dec 10 11:48:35 2009\r";

const BoardFinder::Outcome* OutcomeOf(const BoardFinder& finder, const QString& port)
{
    for (const BoardFinder::Outcome& outcome : finder.outcomes()) {
        if (outcome.port == port)
            return &outcome;
    }
    return nullptr;
}

// Waits for the search's end: never longer than its own limit, with room for a slow machine.
bool Finished(QSignalSpy& finished)
{
    return finished.count() > 0 || finished.wait(BoardFinder::ListenMs + 5000);
}

} // namespace

class TestBoardFinder : public QObject
{
    Q_OBJECT
private slots:
    void findsTheBoard_data();
    void findsTheBoard();
    void anotherDeviceIsNoBoard();
    void twoBoardsBothShown();
    void boardsSpeakingAtDifferentMoments_data();
    void boardsSpeakingAtDifferentMoments();
    void ownLinkIsNotOpened_data();
    void ownLinkIsNotOpened();
    void stopClosesEveryPort();
    void candidates();
    void unlistedNodes();
    void portNamesInNaturalOrder_data();
    void portNamesInNaturalOrder();
};

void TestBoardFinder::findsTheBoard_data()
{
    QTest::addColumn<QByteArrayList>("said");
    QTest::addColumn<bool>("repeated");
    QTest::addColumn<QString>("version");
    QTest::newRow("status line once") << QByteArrayList{StatusLine} << false << "";
    QTest::newRow("status line every 300 ms") << QByteArrayList{StatusLine} << true << "";
    QTest::newRow("version line with the status line")
        << QByteArrayList{VersionLine, StatusLine} << false << "v00.05";
    QTest::newRow("lines ending in CR LF, in pieces")
        << QByteArrayList{"\nBase:+128% Cold", "start:+060% ADC:100 Powerupcount:000100\r\n"}
        << false << "";
}

void TestBoardFinder::findsTheBoard()
{
    QFETCH(QByteArrayList, said);
    QFETCH(bool, repeated);
    QFETCH(QString, version);
    Pty silent;
    Pty board;
    Pty held;
    QVERIFY(silent.valid() && board.valid() && held.valid());
    QTemporaryDir dir;
    const QString notSerial = NotSerialPortName(dir);
    const std::unique_ptr<QObject> holder = HoldInAnotherProgram(held.path());
    const QString missing = MissingPortName();

    BoardFinder finder;
    QSignalSpy finished(&finder, &BoardFinder::finished);
    finder.start({silent.path(), board.path(), held.path(), notSerial, missing}, {});
    QVERIFY(finder.running());
    // Opened by now, and what was waiting flushed: the board speaks after.
    auto speak = [&] {
        for (const QByteArray& piece : said)
            board.write(piece);
    };
    speak();
    QTimer again;
    if (repeated) {
        connect(&again, &QTimer::timeout, speak);
        again.start(300);
    }
    QVERIFY(Finished(finished));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!finder.running());

    QCOMPARE(finder.boards(), QStringList{board.path()});
    QCOMPARE(finder.outcomes().size(), 5);
    QCOMPARE(OutcomeOf(finder, board.path())->kind, Kind::Board);
    QCOMPARE(OutcomeOf(finder, board.path())->firmwareVersion, version);
    QCOMPARE(OutcomeOf(finder, silent.path())->kind, Kind::Silent);
    QCOMPARE(OutcomeOf(finder, notSerial)->kind, Kind::NotSerial);
    QCOMPARE(OutcomeOf(finder, missing)->kind, Kind::NotPresent);
    if (holder) {
        const BoardFinder::Outcome& busy = *OutcomeOf(finder, held.path());
        QCOMPARE(busy.kind, Kind::Busy);
        QVERIFY(busy.holder);
        QCOMPARE(busy.holder->program, QString(HolderProgram));
    }
    again.stop();
    // Not a byte went to any of them.
    for (Pty* pty : {&silent, &board, &held})
        QCOMPARE(pty->readFor(1, 300), QByteArray());
}

void TestBoardFinder::anotherDeviceIsNoBoard()
{
    // A modem's chatter, or the board heard at the wrong speed: bytes, but no line of the board.
    Pty modem;
    QVERIFY(modem.valid());
    BoardFinder finder;
    QSignalSpy finished(&finder, &BoardFinder::finished);
    finder.start({modem.path()}, {});
    modem.write("\r\nOK\r\nBase\r\n");
    modem.write(QByteArray(300, 'x'));
    QVERIFY(Finished(finished));
    QCOMPARE(finder.outcomes().value(0).kind, Kind::OtherData);
    QVERIFY(finder.boards().isEmpty());
    QCOMPARE(modem.readFor(1, 300), QByteArray());
}

void TestBoardFinder::twoBoardsBothShown()
{
    // Both heard before the search looks: neither is the one.
    Pty first;
    Pty second;
    QVERIFY(first.valid() && second.valid());
    BoardFinder finder;
    QSignalSpy finished(&finder, &BoardFinder::finished);
    finder.start({first.path(), second.path()}, {});
    first.write(StatusLine);
    second.write(StatusLine);
    QTimer again;
    connect(&again, &QTimer::timeout, [&] {
        first.write(StatusLine);
        second.write(StatusLine);
    });
    again.start(5);
    QVERIFY(Finished(finished));
    again.stop();
    QCOMPARE(finder.boards(), (QStringList{first.path(), second.path()}));
}

void TestBoardFinder::boardsSpeakingAtDifferentMoments_data()
{
    // Three boards whose first lines come at different moments of the search, and a silent port:
    // every board is heard, however late in its second it speaks.
    QTest::addColumn<bool>("simulators");
    QTest::newRow("ptys, first lines 0, 450 and 950 ms in") << false;
    QTest::newRow("board simulators started 350 ms apart") << true;
}

void TestBoardFinder::boardsSpeakingAtDifferentMoments()
{
    QFETCH(bool, simulators);
    Pty silent;
    QVERIFY(silent.valid());
    QStringList boards;
    std::vector<std::unique_ptr<Pty>> ptys;
    std::unique_ptr<QObject> sims;
    if (simulators) {
        sims = StartBoardSimulators(3, 350, boards);
        if (!sims)
            QSKIP("the board simulator does not run here");
    } else {
        for (int i = 0; i < 3; ++i) {
            ptys.push_back(std::make_unique<Pty>());
            QVERIFY(ptys.back()->valid());
            boards << ptys.back()->path();
        }
    }
    BoardFinder finder;
    QSignalSpy finished(&finder, &BoardFinder::finished);
    finder.start(QStringList{silent.path()} + boards, {});
    // Each pty reports once a second, as the board does, from its own moment on.
    std::vector<std::unique_ptr<QTimer>> reports;
    const int firstMs[] = {0, 450, 950};
    for (std::size_t i = 0; i < ptys.size(); ++i) {
        Pty* pty = ptys[i].get();
        auto timer = std::make_unique<QTimer>();
        connect(timer.get(), &QTimer::timeout, [pty, t = timer.get()] {
            pty->write(StatusLine);
            t->start(1000);
        });
        timer->setSingleShot(true);
        timer->start(firstMs[i]);
        reports.push_back(std::move(timer));
    }
    QVERIFY(Finished(finished));
    QCOMPARE(finder.boards(), boards);
    QCOMPARE(OutcomeOf(finder, silent.path())->kind, Kind::Silent);
}

void TestBoardFinder::ownLinkIsNotOpened_data()
{
    QTest::addColumn<bool>("answering");
    QTest::newRow("the link hears the board: it is the board") << true;
    QTest::newRow("the link is silent") << false;
}

void TestBoardFinder::ownLinkIsNotOpened()
{
    QFETCH(bool, answering);
    Pty own;
    QVERIFY(own.valid());
    TComm link; // the session's
    link.SetDeviceName(Std(own.path()));
    link.Open();
    BoardFinder finder;
    QSignalSpy finished(&finder, &BoardFinder::finished);
    finder.start({own.path()}, {own.path(), answering});
    QVERIFY(Finished(finished));
    const BoardFinder::Outcome outcome = finder.outcomes().value(0);
    QCOMPARE(outcome.kind, Kind::InUseHere); // not busy: it was never opened
    QCOMPARE(outcome.board(), answering);
    QCOMPARE(finder.boards(), answering ? QStringList{own.path()} : QStringList());
    QVERIFY(link.IsOpen());
    // The link still reads what the board says: the search took nothing from it.
    own.write(StatusLine);
    QByteArray received;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 char buffer[128];
                                 const int n = link.Read(buffer, int(sizeof buffer));
                                 if (n > 0)
                                     received.append(buffer, n);
                                 return received == StatusLine;
                             }()),
                             5000);
}

void TestBoardFinder::stopClosesEveryPort()
{
    Pty pty;
    QVERIFY(pty.valid());
    BoardFinder finder;
    QSignalSpy finished(&finder, &BoardFinder::finished);
    finder.start({pty.path()}, {});
    TComm other;
    other.SetDeviceName(Std(pty.path()));
    if (HeldPortRefused)
        QVERIFY_THROWS_EXCEPTION(ECommError, other.Open());
    finder.stop();
    QVERIFY(!finder.running());
    other.Open(); // let go
    QVERIFY(other.IsOpen());
    QTest::qWait(2 * BoardFinder::PollMs);
    QCOMPARE(finished.count(), 0);
}

void TestBoardFinder::candidates()
{
    Pty pty;
    QVERIFY(pty.valid());
    QTemporaryDir dir;
    const QString second = SecondNameOf(pty, dir);
    QVERIFY(!second.isEmpty());
    const QStringList found =
        BoardFinder::Candidates({pty.path(), "Demo", " ", second}, second, {second});
    // Listed first, under the list's name; the second name of the same port and the port served
    // in the program are left out.
    QCOMPARE(found.value(0), pty.path());
    QCOMPARE(found.count(pty.path()), 1);
    QVERIFY(!found.contains(second));
    QVERIFY(!found.contains("Demo"));
    QVERIFY(!found.contains(""));
    QCOMPARE(found.size(), QSet<QString>(found.begin(), found.end()).size());
    // The configured port comes next when it is another one.
    const QString missing = MissingPortName();
    QCOMPARE(BoardFinder::Candidates({pty.path()}, missing, {}),
             (QStringList{pty.path(), missing}));
}

void TestBoardFinder::unlistedNodes()
{
    // The adapters' nodes the system's list may miss, in a folder of the test's own: numbered as
    // the system numbers them, then the by-id links; one port under several names is one
    // candidate, under the first.
    Pty pty;
    QVERIFY(pty.valid());
    QTemporaryDir devices;
    const QStringList made = MakeDeviceNodes(pty, devices);
    QCOMPARE(UnlistedPortNames(devices.path()), made);
    QCOMPARE(BoardFinder::Candidates({}, {}, made), made.mid(0, 1));
}

void TestBoardFinder::portNamesInNaturalOrder_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("COM ports") << QStringList{"COM10", "COM1", "COM9", "COM7", "COM8"}
                               << QStringList{"COM1", "COM7", "COM8", "COM9", "COM10"};
    QTest::newRow("USB adapters") << QStringList{"ttyUSB10", "ttyUSB2", "ttyUSB1"}
                                  << QStringList{"ttyUSB1", "ttyUSB2", "ttyUSB10"};
    QTest::newRow("letter case aside")
        << QStringList{"com3", "Com10", "COM2"} << QStringList{"COM2", "com3", "Com10"};
    QTest::newRow("leading zeros aside")
        << QStringList{"ttyS010", "ttyS9", "ttyS01"} << QStringList{"ttyS01", "ttyS9", "ttyS010"};
    QTest::newRow("kinds of port") << QStringList{"ttyUSB0", "ttyACM1", "ttyS0", "ttyACM0"}
                                   << QStringList{"ttyACM0", "ttyACM1", "ttyS0", "ttyUSB0"};
    QTest::newRow("by-id links, numbers inside")
        << QStringList{"/dev/serial/by-id/usb-FTDI_A10-if00-port0",
                       "/dev/serial/by-id/usb-FTDI_A9-if01-port0",
                       "/dev/serial/by-id/usb-FTDI_A9-if00-port0"}
        << QStringList{"/dev/serial/by-id/usb-FTDI_A9-if00-port0",
                       "/dev/serial/by-id/usb-FTDI_A9-if01-port0",
                       "/dev/serial/by-id/usb-FTDI_A10-if00-port0"};
    QTest::newRow("a name before its longer form")
        << QStringList{"COM1A", "COM1"} << QStringList{"COM1", "COM1A"};
    QTest::newRow("numbers longer than any integer")
        << QStringList{"COM100000000000000000000", "COM99999999999999999999"}
        << QStringList{"COM99999999999999999999", "COM100000000000000000000"};
}

void TestBoardFinder::portNamesInNaturalOrder()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, sorted);
    SortPortNames(names);
    QCOMPARE(names, sorted);
    QStringList reversed(sorted.rbegin(), sorted.rend());
    SortPortNames(reversed);
    QCOMPARE(reversed, sorted);
}

QObject* NewBoardFinderTest()
{
    return new TestBoardFinder;
}

#include "tst_boardfinder.moc"
