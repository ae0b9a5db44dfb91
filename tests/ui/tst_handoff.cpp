/*
 * Passes paths from one FileHandOff to another over a channel and checks what arrives and what is
 * turned down. A listener on the test's thread reports a path through its handed signal, while the
 * sender mostly runs on a thread or in a process of its own. The usual order is to listen, attach
 * a QSignalSpy and then send, because a spy records nothing emitted before it was attached. The
 * last two tests start the program itself and play the other side.
 */
#include "tst_handoff.h"

#include "handoff.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// Sends ready-made bytes through the sender's own deliver(), so a test can send a malformed or
// doubled message where handToRunning() takes just a path.
struct FileHandOffSeam {
    static bool deliver(FileHandOff& handOff, const QByteArray& message)
    {
        return handOff.deliver(message);
    }
};

namespace
{

// The listener serves on this thread; the sender, like another program, has its own.
bool FromAnotherThread(const QString& channel, const std::function<bool(FileHandOff&)>& send)
{
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // Built inside the thread, so the sender belongs to the thread that uses it.
        FileHandOff sender(channel);
        done = send(sender);
    }));
    thread->start();
    const QDeadlineTimer deadline(30000);
    // qWait() runs this thread's event loop, which the listener needs to answer. A plain wait()
    // here would leave the sender waiting for a reply that cannot come.
    while (!thread->isFinished() && !deadline.hasExpired())
        QTest::qWait(10);
    // The thread's function holds references to done, send and channel, so this function must not
    // return before it has ended, even past the deadline.
    thread->wait();
    return done;
}

// The magic bytes, then the length as four bytes, highest first: 13 becomes 00 00 00 0D. The
// length is the caller's word and need not match what follows.
QByteArray Header(quint32 length)
{
    QByteArray header(handoff::Magic, sizeof handoff::Magic);
    for (int shift = 24; shift >= 0; shift -= 8)
        header.append(char((length >> shift) & 0xFFu));
    return header;
}

// A channel of the test's own: on Linux a socket in the test's folder.
QString ChannelIn(const QTemporaryDir& folder)
{
    return QDir(folder.path()).filePath("handoff");
}

} // namespace

bool HandOver(const QString& channel, const QString& path)
{
    return FromAnotherThread(channel,
                             [&](FileHandOff& sender) { return sender.handToRunning(path); });
}

void TestHandOff::handsAPathOver_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("arrives");
    const QString absolute = QDir(QDir::tempPath()).filePath("tuning.brenvo");
    QTest::newRow("an absolute path") << absolute << absolute;
    const QString accents = QDir(QDir::tempPath()).filePath("Gábor autója/E85 ősz.brenvo");
    QTest::newRow("spaces and accents") << accents << accents;
    // The running program has another working folder.
    QTest::newRow("a relative path, made absolute")
        << "tuning.brenvo" << QFileInfo("tuning.brenvo").absoluteFilePath();
    const QString prefix = QDir::tempPath() + "/";
    // Fills up with one-byte letters to exactly PathBytesLimit bytes of UTF-8: after "/tmp/", 5
    // bytes, come PathBytesLimit - 5 letters. The limit counts bytes, not characters, hence
    // toUtf8().
    const QString longest =
        prefix + QString(FileHandOff::PathBytesLimit - int(prefix.toUtf8().size()), 'a');
    QTest::newRow("the longest path taken") << longest << longest;
}

void TestHandOff::handsAPathOver()
{
    QFETCH(QString, given);
    QFETCH(QString, arrives);
    QTemporaryDir folder;
    FileHandOff listener(ChannelIn(folder));
    QVERIFY2(listener.listen(), qPrintable(listener.problem()));
    QSignalSpy handed(&listener, &FileHandOff::handed);
    QVERIFY(HandOver(ChannelIn(folder), given));
    QTRY_COMPARE(handed.size(), 1);
    QCOMPARE(handed.at(0).at(0).toString(), arrives);
}

void TestHandOff::refusesWhatIsNotAPath_data()
{
    QTest::addColumn<QByteArray>("message");
    const QByteArray path = QDir(QDir::tempPath()).filePath("tuning.brenvo").toUtf8();
    QTest::newRow("another program's greeting") << "HTTP" + Header(quint32(path.size())) + path;
    QTest::newRow("no path") << Header(0);
    QTest::newRow("longer than any path")
        << Header(quint32(FileHandOff::PathBytesLimit + 1)) + path;
    // As a signed 32-bit number this length is -1, which a plain "greater than the limit" check
    // would let through.
    QTest::newRow("a length that overflows") << Header(0xFFFFFFFFu) + path;
    // 13 is the true byte count, so being relative is the one thing wrong with this message.
    QTest::newRow("a relative path") << Header(13) + QByteArray("tuning.brenvo");
    const QByteArray latin1 = QDir::tempPath().toUtf8() + "/aut\xf3.brenvo";
    // The byte F3 opens a four-byte UTF-8 sequence, but a full stop follows it.
    QTest::newRow("not UTF-8") << Header(quint32(latin1.size())) + latin1;
    // The size is given because the constructor would otherwise stop at the NUL and leave an empty
    // array.
    const QByteArray nul = path + QByteArray("\0.sh", 4);
    QTest::newRow("a NUL inside") << Header(quint32(nul.size())) + nul;
    // The listener does not wait for the rest for ever.
    QTest::newRow("cut short") << Header(quint32(path.size())) + path.left(4);
}

void TestHandOff::refusesWhatIsNotAPath()
{
    QFETCH(QByteArray, message);
    QTemporaryDir folder;
    FileHandOff listener(ChannelIn(folder));
    QVERIFY2(listener.listen(), qPrintable(listener.problem()));
    QSignalSpy handed(&listener, &FileHandOff::handed);
    QVERIFY(!FromAnotherThread(ChannelIn(folder), [&](FileHandOff& sender) {
        return FileHandOffSeam::deliver(sender, message);
    }));
    // The next start is served, and is the only one heard.
    const QString path = QDir(QDir::tempPath()).filePath("next.brenvo");
    QVERIFY(HandOver(ChannelIn(folder), path));
    QTRY_COMPARE(handed.size(), 1);
    // The spy was there before the refused message, so had that been emitted it would stand first
    // and fail this comparison.
    QCOMPARE(handed.at(0).at(0).toString(), path);
}

void TestHandOff::oneMessageAConnection()
{
    // What follows a message is no second path.
    QTemporaryDir folder;
    FileHandOff listener(ChannelIn(folder));
    QVERIFY2(listener.listen(), qPrintable(listener.problem()));
    QSignalSpy handed(&listener, &FileHandOff::handed);
    const QString first = QDir(folder.path()).filePath("first.brenvo");
    const QString second = QDir(folder.path()).filePath("second.brenvo");
    QVERIFY(FromAnotherThread(ChannelIn(folder), [&](FileHandOff& sender) {
        // Both messages go out in one delivery, which succeeds because the first is taken.
        return FileHandOffSeam::deliver(sender, handoff::Encode(first) + handoff::Encode(second));
    }));
    const QString next = QDir(folder.path()).filePath("next.brenvo");
    QVERIFY(HandOver(ChannelIn(folder), next));
    QTRY_COMPARE(handed.size(), 2);
    QCOMPARE(handed.at(0).at(0).toString(), first);
    QCOMPARE(handed.at(1).at(0).toString(), next);
}

void TestHandOff::nothingListens()
{
    QTemporaryDir folder;
    FileHandOff sender(ChannelIn(folder));
    // Called on this thread: with no listener to serve, nothing here needs the event loop
    // meanwhile.
    QVERIFY(!sender.handToRunning(QDir(folder.path()).filePath("tuning.brenvo")));
}

void TestHandOff::oneListenerToAChannel()
{
    // A second window started without a file leaves the channel to the first.
    QTemporaryDir folder;
    auto first = std::make_unique<FileHandOff>(ChannelIn(folder));
    QVERIFY2(first->listen(), qPrintable(first->problem()));
    FileHandOff second(ChannelIn(folder));
    QVERIFY(!second.listen());
    QVERIFY(!second.problem().isEmpty());
    QSignalSpy firstHanded(first.get(), &FileHandOff::handed);
    // The failed listen() must not have taken the channel from the first or removed it.
    QVERIFY(HandOver(ChannelIn(folder), QDir(folder.path()).filePath("a.brenvo")));
    QTRY_COMPARE(firstHanded.size(), 1);

    // Once the first has gone, the channel is free again.
    first.reset();
    FileHandOff third(ChannelIn(folder));
    QVERIFY2(third.listen(), qPrintable(third.problem()));
    QSignalSpy thirdHanded(&third, &FileHandOff::handed);
    QVERIFY(HandOver(ChannelIn(folder), QDir(folder.path()).filePath("b.brenvo")));
    QTRY_COMPARE(thirdHanded.size(), 1);
}

void TestHandOff::startsAtOnceAreServedInTurn()
{
    // Several files opened together in the file manager: one start each, at the same moment.
    QTemporaryDir folder;
    FileHandOff listener(ChannelIn(folder));
    QVERIFY2(listener.listen(), qPrintable(listener.problem()));
    QSignalSpy handed(&listener, &FileHandOff::handed);
    constexpr int Starts = 4;
    std::atomic<int> taken{0};
    std::vector<std::unique_ptr<QThread>> starts;
    QStringList paths;
    for (int i = 0; i < Starts; ++i) {
        paths << QDir(folder.path()).filePath(QString("file %1.brenvo").arg(i));
        // The path is copied into the lambda, since the list goes on growing while earlier lambdas
        // exist.
        starts.emplace_back(QThread::create([&, path = paths.last()] {
            FileHandOff sender(ChannelIn(folder));
            if (sender.handToRunning(path))
                ++taken;
        }));
    }
    // Started in a loop of their own, once all are made, to bring the starts close together.
    for (auto& start : starts)
        start->start();
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(starts.begin(), starts.end(),
                                         [](const auto& start) { return start->isFinished(); }),
                             30000);
    QCOMPARE(taken.load(), Starts);
    QTRY_COMPARE(handed.size(), Starts);
    QStringList arrived;
    for (const QList<QVariant>& signal : handed)
        arrived << signal.at(0).toString();
    // The arrival order is open, so it is sorted away. The sent paths are in sorted order already,
    // which holds up to ten starts: "file 10" would sort before "file 2".
    arrived.sort();
    QCOMPARE(arrived, paths);
}

void TestHandOff::startWithAFileHandsItOver()
{
    // The program started from the file manager while another runs: it hands the file over and
    // ends, without a window of its own.
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    FileHandOff listener(ProgramsChannel(folder, environment));
    QVERIFY2(listener.listen(), qPrintable(listener.problem()));
    QSignalSpy handed(&listener, &FileHandOff::handed);
    QProcess brenvo;
    // Set after ProgramsChannel() has added its entries, because the process keeps a copy.
    brenvo.setProcessEnvironment(environment);
    brenvo.setWorkingDirectory(folder.path());
    brenvo.setProcessChannelMode(QProcess::ForwardedChannels);
    brenvo.start(BRENVO_PATH, {"tuning.brenvo"});
    // The wait runs the event loop, for the listener in this process must answer before the
    // program can end.
    QTRY_VERIFY_WITH_TIMEOUT(brenvo.state() == QProcess::NotRunning, 30000);
    QCOMPARE(brenvo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(brenvo.exitCode(), 0);
    QTRY_COMPARE(handed.size(), 1);
    QCOMPARE(QFileInfo(handed.at(0).at(0).toString()),
             QFileInfo(QDir(folder.path()).filePath("tuning.brenvo")));
}

void TestHandOff::startWithoutAFileListens()
{
    // The program started from the menu takes the files opened afterwards.
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString channel = ProgramsChannel(folder, environment);
    QProcess brenvo;
    brenvo.setProcessEnvironment(environment);
    brenvo.setWorkingDirectory(DATA_DIR);
    brenvo.setProcessChannelMode(QProcess::ForwardedChannels);
    brenvo.start(BRENVO_PATH, QStringList{});
    QVERIFY(brenvo.waitForStarted());
    FileHandOff sender(channel);
    const QString path = QDir(folder.path()).filePath("tuning.brenvo");
    // Tried again until the program has come up and listens; until then each attempt returns
    // false. The sender can stay on this thread because the listener is in another process.
    QTRY_VERIFY_WITH_TIMEOUT(sender.handToRunning(path), 30000);
    QCOMPARE(brenvo.state(), QProcess::Running);
    // The program would run on by itself; it is ended and waited for before its folder is removed.
    brenvo.kill();
    QVERIFY(brenvo.waitForFinished());
}

QTEST_GUILESS_MAIN(TestHandOff)
