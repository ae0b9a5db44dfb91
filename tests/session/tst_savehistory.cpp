/*
 * Checks the save history by writing rows with record() and reading them back with recent(), and
 * in places with the suites' own ReadCsv, so that a mistake shared by the program's writer and
 * reader still shows. Row() builds what is recorded and Fields() what should come back; the time
 * is cut off before comparing, since it differs in each run. Other tests prepare the path first,
 * with an older file, a folder, a FIFO or a very large file, and then look at what is returned and
 * what is left on the disk. The last test checks CsvRecords and CsvRecord without any file.
 */
#include "savehistory.h"

#include "csvreader.h"
#include "recordingcsv.h"
#include "specialfiles.h"
#include "writelimit.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The file of confirmed saves, always in a folder of the test's own, read back both by the
// program's reader and by the suites' own (csvreader.h); and the one CSV writer and reader that
// the recording, the trend's export and the history share.

namespace
{

// The percentage follows from the raw value on a scale where 255 is 50 %: 128 gives 25.098,
// written "25.10". The values are given by position, so their order must stay that of
// SaveHistory::Row.
SaveHistory::Row Row(int baseRaw, const QString& port = "COM3", const QString& productId = "EC-1")
{
    return {port, productId, "2.07", baseRaw, QString::number(baseRaw * 50.0 / 255, 'f', 2), "100"};
}

// What recent() gives for the row, its time aside.
QStringList Fields(const SaveHistory::Row& row)
{
    // In the order of the file's columns after the time; a column moved there has to move here as
    // well.
    return {row.port,        row.productId,       row.firmwareVersion, QString::number(row.baseRaw),
            row.basePercent, row.coldstartPercent};
}

// Works on its own copy, so the caller's rows keep their times. An empty row is left as it is,
// because removeFirst() needs an element.
QList<QStringList> WithoutTimes(QList<QStringList> rows)
{
    for (QStringList& row : rows) {
        if (!row.isEmpty())
            row.removeFirst();
    }
    return rows;
}

// A file that cannot be opened gives the same empty bytes as an empty one.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held. It is closed on return, so the history opened next finds all the
// bytes in it.
bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestSaveHistory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void headerOnceThenRows();
    void recent_data();
    void recent();
    void fieldsRoundTrip_data();
    void fieldsRoundTrip();
    void appendsToAFileFromBefore_data();
    void appendsToAFileFromBefore();
    void fileThatIsNotRead_data();
    void fileThatIsNotRead();
    void fileThatCannotBeWritten_data();
    void fileThatCannotBeWritten();
    void aLargeHistoryGivesItsLastRows_data();
    void aLargeHistoryGivesItsLastRows();
    void aRowTheDiskTakesInPartIsTakenBack();
    void csvReader_data();
    void csvReader();
};

// QTest runs this once before the other tests, so the test mode is on before any of them asks for
// a path.
void TestSaveHistory::initTestCase()
{
    // Nothing here may reach the user's data folder, not even by a mistake.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(SaveHistory::DefaultFile().endsWith("/Brenvo/save-history.csv"));
}

void TestSaveHistory::headerOnceThenRows()
{
    QTemporaryDir dir;
    SaveHistory history;
    // None of these folders exists: the first record() has to make all three.
    history.setFile(dir.filePath("not/made/yet/save-history.csv"));
    // A millisecond of margin on either side, as the times in the file are written to the
    // millisecond.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    QCOMPARE(history.record(Row(128)), QString());
    QCOMPARE(history.record(Row(140)), QString());
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);

    const Csv csv = ReadCsv(Contents(history.file()));
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    QVERIFY(csv.comments.isEmpty());
    QCOMPARE(csv.header, QString(SaveHistory::Header).split(','));
    QCOMPARE(WithoutTimes(csv.rows), (QList{Fields(Row(128)), Fields(Row(140))}));
    QVERIFY(csv.tail.isEmpty());
    // The moment of the save in local time, with its offset from UTC.
    for (const QStringList& row : csv.rows) {
        const QDateTime time = QDateTime::fromString(row.first(), Qt::ISODateWithMs);
        QVERIFY2(time.isValid() && time >= before && time <= after, qPrintable(row.first()));
    }
    // Here the times are compared too: recent() gives the rows just as they stand in the file,
    // oldest first, and asking for five of two is no error.
    QCOMPARE(history.recent(5), csv.rows);
}

void TestSaveHistory::recent_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("rows"); // their base values, newest last
    QTest::newRow("fewer than written") << 3 << QList<int>{3, 4, 5};
    QTest::newRow("as many as written") << 5 << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("more than written") << 10 << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("none") << 0 << QList<int>{};
}

void TestSaveHistory::recent()
{
    QFETCH(int, count);
    QFETCH(QList<int>, rows);
    QTemporaryDir dir;
    SaveHistory history;
    history.setFile(dir.filePath("save-history.csv"));
    for (int base = 1; base <= 5; ++base)
        QCOMPARE(history.record(Row(base)), QString());
    QList<QStringList> expected;
    for (const int base : rows)
        expected << Fields(Row(base));
    QCOMPARE(WithoutTimes(history.recent(count)), expected);
}

void TestSaveHistory::fieldsRoundTrip_data()
{
    // A port's name and a board's texts are outside input.
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "EC-1";
    QTest::newRow("comma") << "Brenvo, EC-1";
    QTest::newRow("quotes") << "the \"retro\" board";
    QTest::newRow("a quote alone") << "\"";
    QTest::newRow("CR LF") << "line one\r\nline two";
    QTest::newRow("LF") << "line one\nline two";
    QTest::newRow("CR") << "line one\rline two";
    QTest::newRow("all of them") << "\"a\",\r\n\"b\"";
    QTest::newRow("beyond ASCII") << QString::fromUtf8("Győr \xc5\x90 \xe2\x82\xac");
    QTest::newRow("spaces kept") << "  padded  ";
    QTest::newRow("empty") << "";
}

void TestSaveHistory::fieldsRoundTrip()
{
    QFETCH(QString, text);
    QTemporaryDir dir;
    SaveHistory history;
    history.setFile(dir.filePath("save-history.csv"));
    QCOMPARE(history.record(Row(1)), QString());
    // The text stands in two fields, between two plain rows. A break inside quotes that was taken
    // for the end of a row would change the number of rows or spoil a neighbour.
    QCOMPARE(history.record(Row(2, text, text)), QString());
    QCOMPARE(history.record(Row(3)), QString());
    const QList<QStringList> expected{Fields(Row(1)), Fields(Row(2, text, text)), Fields(Row(3))};
    QCOMPARE(WithoutTimes(history.recent(3)), expected);
    const Csv csv = ReadCsv(Contents(history.file()));
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    QCOMPARE(WithoutTimes(csv.rows), expected);
}

void TestSaveHistory::appendsToAFileFromBefore_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("rowsBefore");
    const QByteArray header = QByteArray(SaveHistory::Header) + "\r\n";
    // The cut made below, left(40), keeps the 29 characters of the time, then ",COM3,EC-1,": the
    // row ends right after a comma, with no line break.
    const QByteArray row = "2027-03-01T10:00:00.000+01:00,COM3,EC-1,2.07,100,19.61,100";
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("rows") << header + row + "\r\n" << 1;
    QTest::newRow("rows ending in LF") << header + row + "\n" << 1;
    // A crash or a full disk cut the last row short: the next one still starts a row.
    QTest::newRow("last row cut off") << header + row.left(40) << 1;
}

void TestSaveHistory::appendsToAFileFromBefore()
{
    QFETCH(QByteArray, before);
    QFETCH(int, rowsBefore);
    QTemporaryDir dir;
    const QString path = dir.filePath("save-history.csv");
    QVERIFY(Write(path, before));
    SaveHistory history;
    history.setFile(path);
    QCOMPARE(history.record(Row(128)), QString());
    const QList<QStringList> rows = history.recent(10);
    // The cut row still counts as one. Had the new row been joined to it, there would be one row
    // fewer.
    QCOMPARE(rows.size(), rowsBefore + 1);
    QCOMPARE(WithoutTimes(rows).last(), Fields(Row(128)));
    // The empty file gets its header with the first row; a file that has one gets no second.
    QCOMPARE(Contents(path).count(SaveHistory::Header), 1);
}

void TestSaveHistory::fileThatIsNotRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a FIFO, which must not wait for a writer") << "fifo";
    QTest::newRow("a row over the bound") << "large";
    QTest::newRow("at the bound") << "bound";
}

void TestSaveHistory::fileThatIsNotRead()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath("save-history.csv");
    if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("save-history.csv"));
    } else if (kind == "fifo") {
        // A FIFO has no writer here, so a plain open for reading would block and the test would
        // hang instead of failing.
        if (!MakeFifo(path))
            QSKIP("no FIFOs here");
    } else if (kind != "missing") {
        // One valid row, its port's name filling the file to the bound, or a row longer than
        // the bound (which no history row is).
        const QByteArray head = QByteArray(SaveHistory::Header) + "\r\n";
        const QByteArray rest = ",EC-1,2.07,100,19.61,100\r\n";
        // For "large" the row alone, its break included, is MaxReadBytes + 1 long, so its start
        // lies one byte beyond what may be read. For "bound" the whole file, header included, is
        // exactly MaxReadBytes.
        const qint64 size = kind == "large" ? head.size() + SaveHistory::MaxReadBytes + 1
                                            : SaveHistory::MaxReadBytes;
        // The filler is what remains of the size after the header and the end of the row, so the
        // file comes out at the exact byte; the next line makes sure of it.
        QVERIFY(Write(path, head + QByteArray(size - head.size() - rest.size(), 'p') + rest));
        QCOMPARE(QFileInfo(path).size(), size);
    }
    SaveHistory history;
    history.setFile(path);
    // Whatever cannot be read gives no rows, and no error to handle.
    QCOMPARE(history.recent(5).size(), kind == "bound" ? 1 : 0);
}

void TestSaveHistory::fileThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("its folder cannot be made") << "blocked";
    QTest::newRow("a folder in its place") << "folder";
    QTest::newRow("a FIFO in its place, which must not wait for a reader") << "fifo";
}

void TestSaveHistory::fileThatCannotBeWritten()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath("save-history.csv");
    if (kind == "blocked") {
        // A file where its folder would be.
        QVERIFY(Write(dir.filePath("Brenvo"), "not a folder"));
        path = dir.filePath("Brenvo/save-history.csv");
    } else if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("save-history.csv"));
    } else if (!MakeFifo(path)) {
        QSKIP("no FIFOs here");
    }
    SaveHistory history;
    history.setFile(path);
    // Why, for the debug log; the save itself is not held.
    const QString reason = history.record(Row(128));
    // Only the blocked folder has a fixed wording to compare; for the other kinds it is enough
    // that some reason is given.
    QVERIFY(!reason.isEmpty());
    if (kind == "blocked") {
        QCOMPARE(reason, "its folder cannot be made");
        // The file in the way must not be replaced to make room for the folder.
        QCOMPARE(Contents(dir.filePath("Brenvo")), "not a folder");
    }
    QVERIFY(history.recent(5).isEmpty());
}

void TestSaveHistory::aLargeHistoryGivesItsLastRows_data()
{
    QTest::addColumn<qint64>("size");
    // This is the size of the short rows alone. The long row comes on top, so even this file ends
    // up longer than TailBytes.
    QTest::newRow("within the first look at its end") << SaveHistory::TailBytes / 2;
    QTest::newRow("over the bound of what is read") << SaveHistory::MaxReadBytes + 4096;
}

void TestSaveHistory::aLargeHistoryGivesItsLastRows()
{
    QFETCH(qint64, size);
    QTemporaryDir dir;
    const QString path = dir.filePath("save-history.csv");
    // Years of saves, and a long one among the last.
    QByteArray before = QByteArray(SaveHistory::Header) + "\r\n";
    const QByteArray row =
        CsvRecord({"2026-01-02T03:04:05.000Z", "COM3", "EC-1", "2.07", "100", "19.61", "100"});
    // Stops at the first whole row that reaches the size, so no row is cut.
    while (before.size() < size)
        before += row;
    // Its port alone is TailBytes long, so the last TailBytes of the file hold the start of
    // neither this row nor the one before it: three rows are found only by looking further back.
    before += CsvRecord({"2026-01-03T03:04:05.000Z", QString(SaveHistory::TailBytes, 'p'), "EC-1",
                         "2.07", "101", "19.80", "100"});
    QVERIFY(Write(path, before));
    SaveHistory history;
    history.setFile(path);
    QCOMPARE(history.record(Row(128)), QString());
    const QList<QStringList> rows = WithoutTimes(history.recent(3));
    QCOMPARE(rows.size(), 3);
    // The last of the short rows, then the long one, then the row just recorded.
    QCOMPARE(rows[0], (QStringList{"COM3", "EC-1", "2.07", "100", "19.61", "100"}));
    QCOMPARE(rows[1].value(0), QString(SaveHistory::TailBytes, 'p'));
    QCOMPARE(rows[2], Fields(Row(128)));
}

void TestSaveHistory::aRowTheDiskTakesInPartIsTakenBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("save-history.csv");
    SaveHistory history;
    history.setFile(path);
    QCOMPARE(history.record(Row(100)), QString());
    const QByteArray before = Contents(path);
    {
        // The disk fills up in the middle of the row.
        WriteLimit full(path, before.size() + 3);
        // The limit leaves room for three bytes of the next row. It lasts as long as this block,
        // since the row recorded after it needs a file that can grow again.
        if (!full.problem().isEmpty())
            QSKIP(qPrintable(full.problem()));
        QVERIFY(!history.record(Row(101)).isEmpty());
    }
    // Compared byte for byte: the three bytes that did get in must be gone as well.
    QCOMPARE(Contents(path), before);
    // The next row on a line of its own.
    QCOMPARE(history.record(Row(102)), QString());
    QCOMPARE(WithoutTimes(history.recent(5)),
             (QList<QStringList>{Fields(Row(100)), Fields(Row(102))}));
    // Seven columns make six commas, which holds as no field here has a comma or a break of its
    // own. A leftover of row 101 would show as a line with another count. The piece after the last
    // break is empty and is passed over.
    for (const QByteArray& line : Contents(path).split('\n')) {
        if (!line.isEmpty())
            QVERIFY2(line.count(',') == 6, line.constData());
    }
}

void TestSaveHistory::csvReader_data()
{
    // Text the program's reader may meet in a file edited by hand or cut off.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QStringList>>("records");
    QTest::newRow("CR LF") << QByteArray("a,b\r\nc,d\r\n")
                           << QList<QStringList>{{"a", "b"}, {"c", "d"}};
    QTest::newRow("bare LF") << QByteArray("a,b\nc,d\n")
                             << QList<QStringList>{{"a", "b"}, {"c", "d"}};
    // A break ends a record and does not begin another, so the text gives two records with or
    // without the last one.
    QTest::newRow("no break at the end")
        << QByteArray("a,b\r\nc,d") << QList<QStringList>{{"a", "b"}, {"c", "d"}};
    QTest::newRow("empty fields") << QByteArray(",,\r\n") << QList<QStringList>{{"", "", ""}};
    // An empty line is a record of one empty field, neither skipped nor without fields, whereas no
    // text at all gives no records.
    QTest::newRow("an empty line")
        << QByteArray("a\r\n\r\nb\r\n") << QList<QStringList>{{"a"}, {""}, {"b"}};
    QTest::newRow("quoted breaks, commas and quotes")
        << QByteArray("\"x\r\ny\",\"1,2\",\"say \"\"hi\"\"\"\r\n")
        << QList<QStringList>{{"x\r\ny", "1,2", "say \"hi\""}};
    // The quotes alone make the last field, with neither a character nor a break after it.
    QTest::newRow("a quoted empty field at the end")
        << QByteArray("a,\"\"") << QList<QStringList>{{"a", ""}};
    QTest::newRow("UTF-8") << QByteArray("Gy\xc5\x91r\r\n")
                           << QList<QStringList>{{QString::fromUtf8("Győr")}};
    QTest::newRow("nothing") << QByteArray() << QList<QStringList>{};
}

void TestSaveHistory::csvReader()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QStringList>, records);
    QCOMPARE(CsvRecords(text), records);
    // What the one writer writes, the reader reads back as it was.
    if (!records.isEmpty()) {
        QByteArray written;
        for (const QStringList& record : records)
            written += CsvRecord(record);
        // Records are compared and not bytes, because the texts above end their lines in different
        // ways and the writer has just one.
        QCOMPARE(CsvRecords(written), records);
    }
}

QTEST_GUILESS_MAIN(TestSaveHistory)
#include "tst_savehistory.moc"
