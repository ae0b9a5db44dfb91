/*
 * Drives TrendExport through an export that succeeds, paths that cannot be written, a cancel, a
 * held write and a disk without enough room, and checks both what it signals and what it leaves in
 * the folder. An export gets a path and a function that builds its bytes, and its outcome arrives
 * as the finished signal, so the tests run the event loop until that comes before they look at the
 * file. Where the moment matters, a shared gate fixes it: the test waits until the export has
 * entered, acts, and then lets it go.
 */
#include "gate.h"
#include "slowdisk.h"
#include "trendexport.h"
#include "trendhistory.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The trend's exports on their thread, into real files in a folder of the test's own, and on a
// disk that is full (brenvo-slow-disk). A disk that hangs is a gate the test's writer waits at
// until the test lets it go.

namespace
{

// Milliseconds since the epoch. A fixed start keeps the sample times the same in every run.
constexpr qint64 Start = 1'800'000'000'000;

// The bytes are captured by value, so the function stays valid after the caller's argument is
// gone.
TrendExport::Build Bytes(const QByteArray& bytes)
{
    return [bytes](TrendExport::Progress&) { return bytes; };
}

// A file that cannot be opened reads as "(none)", which sets it apart from an empty one in a
// comparison.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// The clock is the caller's and moves on before each sample, so a second call continues where the
// first stopped. The base value wraps: second 255 gives 255, second 256 gives 0.
void Fill(TrendHistory& history, qint64& clock, int seconds)
{
    for (int second = 0; second < seconds; ++second) {
        clock += 1000;
        BoardSample sample;
        sample.time = QDateTime::fromMSecsSinceEpoch(clock);
        sample.baseRaw = second % 256;
        sample.adc = 100;
        history.addSample(sample);
    }
}

} // namespace

class TestTrendExport : public QObject
{
    Q_OBJECT
private slots:
    void writesTheCopyWhileTheHistoryGrows();
    void failureSaysWhy_data();
    void failureSaysWhy();
    void cancelLeavesTheFileAsItWas();
    void aHungDiskIsLeft();
    void aFullDiskLeavesNoFile_data();
    void aFullDiskLeavesNoFile();
};

void TestTrendExport::writesTheCopyWhileTheHistoryGrows()
{
    QTemporaryDir folder;
    qint64 clock = Start;
    // The history reads the same variable that Fill advances, so its present is the time of the
    // newest sample.
    TrendHistory history([&clock] { return clock; });
    Fill(history, clock, 3600);
    RecordingHead head{"Brenvo 1.0", "ttyUSB0", {}, {}, {}, PlainForm, false};
    // Taken before the history grows again: the 600 samples added later must not show in the file.
    const TrendSnapshot snapshot = history.snapshot();
    const QByteArray expected = TrendCsv(snapshot, head);

    auto gate = std::make_shared<Gate>();
    TrendExport exporter;
    QSignalSpy progressed(&exporter, &TrendExport::progressed);
    QSignalSpy finished(&exporter, &TrendExport::finished);
    const QString path = folder.filePath("hour.csv");
    QVERIFY(exporter.start(path, [gate, snapshot, head](TrendExport::Progress& progress) {
        gate->pass();
        return TrendCsv(snapshot, head, [&](double done) { return progress.report(done); });
    }));
    QVERIFY(exporter.running());
    QVERIFY(!exporter.start(path, Bytes("another"))); // one at a time
    // Only once the build stands at the gate is the history filled further, so the growth falls
    // between the start of the export and the making of its text.
    QTRY_VERIFY(gate->has(&Gate::entered));
    Fill(history, clock, 600); // the history goes on meanwhile
    gate->letGo();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].toString(), path);
    QVERIFY(!finished[0][1].value<SystemError>().failed());
    QVERIFY(!exporter.running());
    QCOMPARE(Read(path), expected);
    QCOMPARE(expected.count('\n'), 3600 + 2); // the header and the "started" row
    // Below any percentage, so a first report of 0 passes. Equal reports may follow each other,
    // but none may fall, and the last must be 100.
    int last = -1;
    for (const QList<QVariant>& told : progressed) {
        QVERIFY(told[0].toInt() >= last);
        last = told[0].toInt();
    }
    QCOMPARE(last, 100);
}

void TestTrendExport::failureSaysWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a folder not there") << "no-such-folder/trend.csv";
    QTest::newRow("a folder in its place") << "taken";
}

void TestTrendExport::failureSaysWhy()
{
    QFETCH(QString, name);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir("taken"));
    TrendExport exporter;
    QSignalSpy finished(&exporter, &TrendExport::finished);
    const QString path = folder.filePath(name);
    // The start itself succeeds even for a path that cannot be written; the failure is told
    // through finished.
    QVERIFY(exporter.start(path, Bytes("time\r\n")));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].toString(), path);
    QVERIFY(finished[0][1].value<SystemError>().failed());
    QVERIFY(QFileInfo(folder.filePath("taken")).isDir());
    // The folder "taken" is no file and is not listed, so an empty list means that nothing was
    // left behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

void TestTrendExport::cancelLeavesTheFileAsItWas()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("trend.csv");
    {
        QFile before(path);
        QVERIFY(before.open(QIODevice::WriteOnly));
        before.write("before");
    }
    auto gate = std::make_shared<Gate>();
    TrendExport exporter;
    exporter.setWriter(Gate::HeldWrite(gate));
    QSignalSpy finished(&exporter, &TrendExport::finished);
    QVERIFY(exporter.start(path, Bytes(QByteArray(1 << 20, 'x'))));
    QTRY_VERIFY(gate->has(&Gate::entered));
    exporter.cancel();
    QVERIFY(!exporter.running());
    gate->letGo();
    gate->waitLeft();
    // A signal that must not come cannot be waited for, so the event loop runs for three progress
    // intervals to give a late one time to show.
    QTest::qWait(3 * TrendExport::ProgressMs);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(Read(path), QByteArray("before"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"trend.csv"});
}

void TestTrendExport::aHungDiskIsLeft()
{
    QTemporaryDir folder;
    auto first = std::make_shared<Gate>();
    auto second = std::make_shared<Gate>();
    auto exporter = std::make_unique<TrendExport>();
    exporter->setWriter(Gate::HeldWrite(first));
    QVERIFY(exporter->start(folder.filePath("hung.csv"), Bytes("rows")));
    QTRY_VERIFY(first->has(&Gate::entered));
    // Cancelled, another may start while the disk still holds the first.
    exporter->cancel();
    exporter->setWriter(&TrendExport::WriteWhole);
    QSignalSpy finished(exporter.get(), &TrendExport::finished);
    QVERIFY(exporter->start(folder.filePath("next.csv"), Bytes("rows")));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(Read(folder.filePath("next.csv")), QByteArray("rows"));
    // The end of the program does not wait for a disk that hangs.
    exporter->setWriter(Gate::HeldWrite(second));
    QVERIFY(exporter->start(folder.filePath("hung-too.csv"), Bytes("rows")));
    QTRY_VERIFY(second->has(&Gate::entered));
    // Were the destructor to wait for the held write, the test would hang here, since only this
    // thread opens the gate.
    exporter.reset();
    QVERIFY(!first->has(&Gate::left) && !second->has(&Gate::left));
    // Both writes are let out and waited for before the temporary folder is removed at the end of
    // the test.
    for (const std::shared_ptr<Gate>& gate : {first, second}) {
        gate->letGo();
        gate->waitLeft();
    }
}

void TestTrendExport::aFullDiskLeavesNoFile_data()
{
    QTest::addColumn<qint64>("room");
    QTest::addColumn<bool>("before");
    QTest::newRow("no room at all") << qint64(0) << false;
    // The first write is taken in part, the next one fails.
    QTest::newRow("room for a part, a file there before") << qint64(131072) << true;
    // One less than the 412851 bytes exported below.
    QTest::newRow("room for all but the last bytes") << qint64(412850) << false;
}

void TestTrendExport::aFullDiskLeavesNoFile()
{
    QFETCH(qint64, room);
    QFETCH(bool, before);
    SlowDisk disk;
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(disk.problem()));
    const QString path = QDir(disk.folder()).filePath("trend.csv");
    // The earlier file is written before the disk is filled, as it needs room of its own.
    if (before) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("before") == 6);
    }
    disk.fill(room);
    TrendExport exporter;
    QSignalSpy finished(&exporter, &TrendExport::finished);
    QVERIFY(exporter.start(path, Bytes(QByteArray(412851, 'x'))));
    QTRY_COMPARE(finished.size(), 1);
    const SystemError error = finished[0][1].value<SystemError>();
    QVERIFY(error.failed());
    QCOMPARE(CommonReason(error.code), &added::ReasonNoSpace);
    disk.roomy();
    // Neither a part of it in the file's place nor a file beside it.
    QCOMPARE(QDir(disk.folder()).entryList(QDir::Files),
             before ? QStringList{"trend.csv"} : QStringList());
    if (before)
        QCOMPARE(Read(path), QByteArray("before"));
}

QTEST_GUILESS_MAIN(TestTrendExport)

#include "tst_trendexport.moc"
