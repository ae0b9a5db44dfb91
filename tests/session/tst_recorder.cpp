#include "recorder.h"
#include "recordingreader.h"

#include "csvreader.h"
#include "datafiles.h"
#include "decimalcomma.h"
#include "recordingcsv.h"
#include "sessionfixture.h"
#include "slowdisk.h"
#include "specialfiles.h"
#include "testpty.h"
#include "writelimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>

// A recording of a drive over a pseudo-terminal that plays the board, read back with a reader of
// the test's own: its "#" lines, its header, and its rows in the order the lines and the
// operator's commands came; a hang-up and a return; a locale that writes decimal commas; a disk
// that fills up (also one that answers from a cache), one whose writes are slow, one that stops
// answering, one that falls behind, and one unmounted under the recording.

namespace
{

// The columns of the header.
enum Column {
    Time,
    Elapsed,
    BaseRaw,
    BasePercentColumn,
    Coldstart,
    Adc,
    Temperature,
    Powerup,
    Link,
    Event,
    Note
};

// A file that cannot be opened comes back as a Csv with its error set and no rows. Callers check
// the error before they trust the rows, or poll until the expected rows appear.
Csv ReadBack(const QString& path)
{
    QFile file(path);
    Csv unread;
    if (!file.open(QIODevice::ReadOnly)) {
        unread.error = "cannot open " + path;
        return unread;
    }
    return ReadCsv(file.readAll());
}

// Each row's values from base_raw on: what the board had told, the link, the event.
QList<QStringList> Values(const Csv& csv)
{
    QList<QStringList> values;
    for (const QStringList& row : csv.rows)
        values << row.mid(BaseRaw, Note - BaseRaw);
    return values;
}

// The link state as it stood in each row, event rows included. value() gives an empty string for a
// row that is too short, so a broken row shows up as a failed comparison and not as an index out
// of range.
QStringList Links(const Csv& csv)
{
    QStringList links;
    for (const QStringList& row : csv.rows)
        links << row.value(Link);
    return links;
}

// The rows' events and, for a board's line, its base value, in order.
QStringList Story(const Csv& csv)
{
    QStringList story;
    // An event hides the base value of its row: a board's line with 51 becomes "base 51", while
    // the row of the hang-up becomes just "link closed".
    for (const QStringList& row : csv.rows)
        story << (row.value(Event).isEmpty() ? "base " + row.value(BaseRaw) : row.value(Event));
    return story;
}

} // namespace

class TestRecorder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SetInstalledDataFolder(DATA_DIR); }
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
        ResetCLocale();
    }
    void rowFormat_data();
    void rowFormat();
    void rowsFollowTheBoardAndTheOperator();
    void regionForm_data();
    void regionForm();
    void recordingInTheRegionsForm_data();
    void recordingInTheRegionsForm();
    void demoRowsSayDemo();
    void readingBackIsBoundedAndCancelled();
    void hangUpAndReturn();
    void decimalsWithAFullStop_data();
    void decimalsWithAFullStop();
    void writeFailureStopsOnceAndKeepsTheRows();
    void fileThatCannotBeMade_data();
    void fileThatCannotBeMade();
    void folderIsKeptForTheNextRun();
    void stopLeavesTheDiskItsTime_data();
    void stopLeavesTheDiskItsTime();
    void fallingBehindEndsTheRecordingOnce();
    void aFullDiskLeavesWholeRows_data();
    void aFullDiskLeavesWholeRows();
    void aFileThatWentAwayEndsTheRecording();
};

void TestRecorder::rowFormat_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QByteArray>("line");
    const QDate day(2026, 12, 16);
    const QTime at(18, 49, 38, 120);
    QTest::newRow("an hour east of Greenwich")
        << QDateTime(day, at, QTimeZone(3600)) << QString()
        << QByteArray("2026-12-16T18:49:38.120+01:00,1.500,128,25.10,60,,,256,live,,\r\n");
    // Qt's own ISO form would end in "Z" here.
    QTest::newRow("at Greenwich, UTC")
        << QDateTime(day, at, QTimeZone::utc()) << QString("zero")
        << QByteArray("2026-12-16T18:49:38.120+00:00,1.500,128,25.10,60,,,256,live,zero,\r\n");
    QTest::newRow("west, with half an hour")
        << QDateTime(day, at, QTimeZone(-(3 * 3600 + 1800))) << QString("step B+")
        << QByteArray("2026-12-16T18:49:38.120-03:30,1.500,128,25.10,60,,,256,live,step B+,\r\n");
    QTest::newRow("an event with a comma and quotes")
        << QDateTime(day, at, QTimeZone(3600)) << QString("say \"a,b\"")
        << QByteArray("2026-12-16T18:49:38.120+01:00,1.500,128,25.10,60,,,256,live,\"say "
                      "\"\"a,b\"\"\",\r\n");
}

void TestRecorder::rowFormat()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, event);
    QFETCH(QByteArray, line);
    BoardSample values; // the status line's example, Base:+128% Coldstart:+060% ... 000100
    values.baseRaw = 128;
    values.basePercent = 128 * 50.0 / 255;
    values.coldstartPercent = 60;
    values.powerupCount = 256;
    QCOMPARE(
        RecordingRowLine({time, 1.5, values, LinkState::Answering, event, {}, false}, PlainForm),
        line);
}

void TestRecorder::regionForm_data()
{
    QTest::addColumn<QLocale>("region");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("decimal");
    QTest::newRow("Hungary") << QLocale(QLocale::Hungarian, QLocale::Hungary) << ";"
                             << ",";
    QTest::newRow("Germany") << QLocale(QLocale::German, QLocale::Germany) << ";"
                             << ",";
    QTest::newRow("United States") << QLocale(QLocale::English, QLocale::UnitedStates) << ","
                                   << ".";
    QTest::newRow("United Kingdom") << QLocale(QLocale::English, QLocale::UnitedKingdom) << ","
                                    << ".";
    QTest::newRow("C") << QLocale::c() << ","
                       << ".";
}

void TestRecorder::regionForm()
{
    QFETCH(QLocale, region);
    QFETCH(QString, separator);
    QFETCH(QString, decimal);
    const CsvForm form = RegionForm(region);
    QCOMPARE(QString(form.separator), separator);
    QCOMPARE(QString(form.decimal), decimal);
}

void TestRecorder::recordingInTheRegionsForm_data()
{
    QTest::addColumn<QLocale>("region");
    QTest::newRow("Hungarian") << QLocale(QLocale::Hungarian, QLocale::Hungary);
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
}

// What a spreadsheet of the region needs: the byte-order mark, the header first, the region's
// separator and decimal mark, never a thousands separator; and Python's csv module reads it.
void TestRecorder::recordingInTheRegionsForm()
{
    QFETCH(QLocale, region);
    const CsvForm form = RegionForm(region);
    Pty pty;
    Fixture f(pty.path(), false);
    f.start();
    QTemporaryDir dir;
    const QString path = dir.filePath("drive.csv");
    Recorder recorder(*f.session);
    recorder.start(path, form);
    // A count of 4660 would carry a thousands separator if one were written.
    pty.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:001234\r");
    QTRY_COMPARE(f.session->board().coldstartCorrection, 60);
    // A marker, and its note with both separators and a quote in it.
    QCOMPARE(f.session->mark(), 1);
    f.session->noteMarker(1, "Demó; \"őű\", 2,5 km");
    recorder.stop();
    QVERIFY(Recorder::WaitForFiles(Recorder::FinishWaitMs));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBFtime" + QByteArray(1, char(form.separator.unicode()))));
    const Csv csv = ReadCsv(bytes, form.separator);
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    QCOMPARE(csv.header, QString(RecordingHeader).split(','));
    QVERIFY(csv.started.value(Note).endsWith(
        QString("separator: %1; decimal mark: %2").arg(form.separator, form.decimal)));
    const QString mark = QRegularExpression::escape(QString(form.decimal));
    QVERIFY(!csv.rows.isEmpty());
    for (const QStringList& row : csv.rows) {
        QCOMPARE(row.size(), 11);
        QVERIFY2(row[Elapsed].contains(QRegularExpression("^\\d+" + mark + "\\d{3}$")),
                 qPrintable(row[Elapsed]));
    }
    QCOMPARE(csv.rows.value(csv.rows.size() - 3).value(Event), "marker 1");
    QCOMPARE(csv.rows.value(csv.rows.size() - 2).value(Event), "marker 1 note");
    QCOMPARE(csv.rows.value(csv.rows.size() - 2).value(Note), "Demó; \"őű\", 2,5 km");
    const QStringList line = csv.rows.value(1); // after "link live"
    QCOMPARE(line.value(BasePercentColumn), "25" + QString(form.decimal) + "10");
    QCOMPARE(line.value(Powerup), "4660"); // the count is hexadecimal on the line

    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        QSKIP("no python3 to read the file with its csv module");
    QProcess reader;
    reader.start(python,
                 {"-c",
                  "import csv, sys\n"
                  "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline=''), "
                  "delimiter=sys.argv[2]))\n"
                  "print(len(rows), {len(r) for r in rows}, rows[0][0], rows[1][9], rows[3][3])\n",
                  path, QString(form.separator)});
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(),
             QString("%1 {11} time started 25%2")
                 .arg(csv.rows.size() + 2)
                 .arg(QString(form.decimal) + "10"));
}

// The demo board inside the program is never taken for a board on the line.
void TestRecorder::demoRowsSayDemo()
{
    Fixture f(TComm::DemoName, false);
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(f.session->liveValues().has_value(), 5000);
    QTemporaryDir dir;
    const QString path = dir.filePath("demo.csv");
    Recorder recorder(*f.session);
    recorder.start(path, PlainForm);
    f.session->zero();
    int lines = 0;
    QObject listening;
    connect(f.session.get(), &Session::sampled, &listening, [&lines] { ++lines; });
    QTRY_VERIFY_WITH_TIMEOUT(lines >= 3, 10000);
    recorder.stop();
    QVERIFY(Recorder::WaitForFiles(Recorder::FinishWaitMs));
    const Csv csv = ReadBack(path);
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    QCOMPARE(csv.started.value(Link), "demo");
    QVERIFY(csv.rows.size() >= 4);
    QCOMPARE(Links(csv), QStringList(csv.rows.size(), "demo"));
}

// What opens a recording reads only a regular file, and stops when told to.
void TestRecorder::readingBackIsBoundedAndCancelled()
{
    QTemporaryDir dir;
    QVERIFY(!ReadRecording(dir.path()).failure.isEmpty()); // a folder
    QVERIFY(!ReadRecording(dir.filePath("none.csv")).failure.isEmpty());
    RecordingHead head{"Brenvo 1.0", "x", QDateTime::currentDateTime(), {}, {}, PlainForm, false};
    QByteArray bytes = RecordingHeadLines(head, LinkState::Answering);
    // Some 3 MB: read in pieces, each of which asks whether to go on.
    for (int n = 0; n < 40'000; ++n) {
        RecordingRow row;
        row.time = head.start.addMSecs(n * 1000LL);
        row.elapsedSeconds = n;
        row.values.baseRaw = n % 256;
        row.link = LinkState::Answering;
        bytes += RecordingRowLine(row, PlainForm);
    }
    const QString path = dir.filePath("long.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    int asked = 0;
    const OpenedRecording read = ReadRecording(path, [&asked](double) { return ++asked < 2; });
    QVERIFY(read.cancelled);
    QVERIFY(!read.history);
    QCOMPARE(asked, 2);
    double last = 0;
    const OpenedRecording whole = ReadRecording(path, [&last](double done) {
        last = done;
        return true;
    });
    QVERIFY(!whole.cancelled && whole.badLine == 0 && whole.history);
    // A row a second: the last hour as every row, the hours before it a second each.
    QCOMPARE(whole.history->points().size() + whole.history->seconds().size(),
             std::size_t(40'000));
    QCOMPARE(last, 1.0);
    QCOMPARE(whole.port, "x");
    QCOMPARE(whole.end, head.start.addMSecs(39'999'000LL));
}

void TestRecorder::rowsFollowTheBoardAndTheOperator()
{
    Pty pty;
    Fixture f(pty.path(), false);
    f.start();
    pty.write("$00 BRV-FFV-01\r$04 v01.00\r");
    QTRY_COMPARE(f.session->board().firmwareVersion, std::string("v01.00"));
    QTemporaryDir dir;
    const QString path = dir.filePath("drive.csv");
    Recorder recorder(*f.session);
    QSignalSpy changes(&recorder, &Recorder::recordingChanged);
    QSignalSpy failures(&recorder, &Recorder::failed);
    recorder.start(path, PlainForm);
    QVERIFY(recorder.recording());
    pty.write("Base:+128%\r");
    pty.write("Coldstart:+060% ADC:100 Powerupcount:000100\r$10 085\r");
    QTRY_COMPARE(f.session->board().engineTemperature, 85);
    f.session->step(AdjustGroup::Base, protocol::Step::SmallIncrease);
    f.session->zero();
    f.session->save();
    pty.write("!Ok\r");
    QTRY_VERIFY(!f.session->unsaved());
    recorder.stop();
    QVERIFY(Recorder::WaitForFiles(Recorder::FinishWaitMs));
    QVERIFY(!recorder.recording());
    QCOMPARE(changes.size(), 2);
    QVERIFY(failures.isEmpty());

    const Csv csv = ReadBack(path);
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    QVERIFY(csv.tail.isEmpty());
    QVERIFY(csv.bom);
    QVERIFY(csv.comments.isEmpty());
    QCOMPARE(csv.header, QString(RecordingHeader).split(','));
    // What the board told of itself before the start is in the "started" row's note.
    const QStringList note = csv.started.value(Note).split("; ");
    QCOMPARE(note.size(), 7);
    QVERIFY(note[0].startsWith("Brenvo "));
    QCOMPARE(note[1], "port: " + pty.path());
    QVERIFY(note[2].startsWith("start: "));
    QVERIFY(QDateTime::fromString(note[2].mid(7), Qt::ISODateWithMs).isValid());
    QCOMPARE(note[3], "firmware version: v01.00");
    QCOMPARE(note[4], "product id: BRV-FFV-01");
    QCOMPARE(note[5], "separator: ,");
    QCOMPARE(note[6], "decimal mark: .");
    QCOMPARE(csv.started.value(Elapsed), "0.000");
    // A value is empty until the board told it; an event row carries what was known.
    const QStringList known{"128", "25.10", "60", "100", "85", "256", "live"};
    QCOMPARE(Values(csv), (QList<QStringList>{
                              {"128", "25.10", "", "", "", "", "live", ""},
                              {"128", "25.10", "60", "100", "", "256", "live", ""},
                              known + QStringList{""},
                              known + QStringList{"step B+"},
                              known + QStringList{"zero"},
                              known + QStringList{"save sent"},
                              known + QStringList{"save ok"},
                              known + QStringList{"stopped"},
                          }));
    QDateTime previous;
    double elapsed = 0;
    for (const QStringList& row : csv.rows) {
        QVERIFY2(row[Time].contains(
                     QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)")),
                 qPrintable(row[Time]));
        const QDateTime time = QDateTime::fromString(row[Time], Qt::ISODateWithMs);
        QVERIFY(time.isValid() && (!previous.isValid() || time >= previous));
        previous = time;
        QVERIFY2(row[Elapsed].contains(QRegularExpression(R"(^\d+\.\d{3}$)")),
                 qPrintable(row[Elapsed]));
        QVERIFY(row[Elapsed].toDouble() >= elapsed);
        elapsed = row[Elapsed].toDouble();
    }
}

void TestRecorder::hangUpAndReturn()
{
    // On a name of its own, which the board takes away and brings back.
    const QString link = Pty::SparePortName();
    auto first = std::make_unique<Pty>(link);
    Fixture f(link, false);
    f.start();
    QTemporaryDir dir;
    const QString path = dir.filePath("drive.csv");
    Recorder recorder(*f.session);
    recorder.start(path, PlainForm);
    first->write("Base:+051%\r");
    QTRY_COMPARE(f.session->link().state, LinkState::Answering);
    first.reset(); // the adapter is pulled out
    QTRY_COMPARE(f.session->link().state, LinkState::NoPort);
    Pty second(link);
    QTRY_VERIFY_WITH_TIMEOUT(f.session->link().state != LinkState::NoPort,
                             4 * Session::ReturnWatchMs);
    second.write("Base:+052%\r");
    QTRY_COMPARE(f.session->link().state, LinkState::Answering);
    recorder.stop();
    QVERIFY(Recorder::WaitForFiles(Recorder::FinishWaitMs));

    const Csv csv = ReadBack(path);
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    // The line that brings the link to life is recorded as live.
    QCOMPARE(Story(csv), (QStringList{"link live", "base 51", "link closed", "link silent",
                                      "link live", "base 52", "stopped"}));
    // The last known value stays in the rows while the board is away.
    for (const QStringList& row : csv.rows.mid(2, 2))
        QCOMPARE(row[BaseRaw], "51");
    // A line of the board is the board answering, also the first after a silence.
    QCOMPARE(Links(csv), (QStringList{"live", "live", "closed", "silent", "live", "live", "live"}));
}

// Qt's default locale and the C library's are set separately and steer different formatting
// functions, so each is tried alone and then both together.
void TestRecorder::decimalsWithAFullStop_data()
{
    QTest::addColumn<bool>("qtLocale");
    QTest::addColumn<bool>("cLocale");
    QTest::newRow("Qt's default locale Hungarian") << true << false;
    QTest::newRow("the C library's locale with a decimal comma") << false << true;
    QTest::newRow("both") << true << true;
}

void TestRecorder::decimalsWithAFullStop()
{
    QFETCH(bool, qtLocale);
    QFETCH(bool, cLocale);
    if (qtLocale) {
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        QCOMPARE(QLocale().toString(25.1, 'f', 2), "25,10");
    }
    if (cLocale) {
        if (const QString why = UseDecimalCommaCLocale(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    Pty pty;
    Fixture f(pty.path(), false);
    f.start();
    QTemporaryDir dir;
    const QString path = dir.filePath("drive.csv");
    Recorder recorder(*f.session);
    recorder.start(path, PlainForm); // for programs: whatever the locales say
    pty.write("Base:+128% Coldstart:+060%\r");
    QTRY_COMPARE(f.session->board().coldstartCorrection, 60);
    recorder.stop();
    QVERIFY(Recorder::WaitForFiles(Recorder::FinishWaitMs));
    const Csv csv = ReadBack(path);
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    QVERIFY(!csv.rows.isEmpty());
    for (const QStringList& row : csv.rows) {
        QCOMPARE(row.size(), 11); // a decimal comma would make more
        QVERIFY2(row[Elapsed].contains(QRegularExpression(R"(^\d+\.\d{3}$)")),
                 qPrintable(row[Elapsed]));
        QVERIFY(row[Time].contains(QRegularExpression(R"(:\d\d\.\d{3}[+-])")));
    }
    QCOMPARE(csv.rows.value(1).value(BasePercentColumn), "25.10"); // after "link live"
}

void TestRecorder::writeFailureStopsOnceAndKeepsTheRows()
{
    Pty pty;
    Fixture f(pty.path(), false);
    f.start();
    QTemporaryDir dir;
    const QString path = dir.filePath("drive.csv");
    Recorder recorder(*f.session);
    QSignalSpy failures(&recorder, &Recorder::failed);
    QSignalSpy changes(&recorder, &Recorder::recordingChanged);
    recorder.start(path, PlainForm);
    pty.write("Base:+128%\r");
    // The rows are in the file, not in a buffer.
    QTRY_COMPARE(Story(ReadBack(path)), (QStringList{"link live", "base 128"}));
    {
        // The disk fills up in the middle of the next row.
        WriteLimit full(path, QFile(path).size() + 20);
        if (!full.problem().isEmpty())
            QSKIP(qPrintable(full.problem()));
        pty.write("Base:+129%\r");
        QTRY_COMPARE(failures.size(), 1);
        QVERIFY(!recorder.recording());
        pty.write("Base:+130%\r");
        QTRY_COMPARE(f.session->board().baseCorrection, 130);
    }
    recorder.stop(); // ended already: nothing more
    QVERIFY(Recorder::WaitForFiles(Recorder::FinishWaitMs));
    QCOMPARE(failures.size(), 1);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(failures[0][0].toString(), path);
    QVERIFY(!failures[0][1].toString().isEmpty());

    const Csv csv = ReadBack(path);
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    QCOMPARE(csv.header, QString(RecordingHeader).split(','));
    QCOMPARE(Story(csv), (QStringList{"link live", "base 128"}));
}

void TestRecorder::fileThatCannotBeMade_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder in its place") << "folder";
    QTest::newRow("its folder missing") << "missing";
    QTest::newRow("a FIFO in its place, which must not wait for a reader") << "fifo";
}

void TestRecorder::fileThatCannotBeMade()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath("drive.csv");
    if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir("drive.csv"));
    else if (kind == "missing")
        path = dir.filePath("gone/drive.csv");
    else if (!MakeFifo(path))
        QSKIP("no FIFOs here");
    Pty pty;
    Fixture f(pty.path(), false);
    Recorder recorder(*f.session);
    QSignalSpy changes(&recorder, &Recorder::recordingChanged);
    try {
        recorder.start(path, PlainForm);
        QFAIL("started");
    } catch (const std::runtime_error& error) {
        const QString message = QString::fromStdString(error.what());
        QVERIFY2(message.startsWith("The recording " + QDir::toNativeSeparators(path) +
                                    " could not be made: "),
                 qPrintable(message));
    }
    QVERIFY(!recorder.recording());
    QVERIFY(changes.isEmpty());
}

void TestRecorder::folderIsKeptForTheNextRun()
{
    Fixture f(NoSuchPort());
    // At first the documents folder, or the home folder where none was ever made.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString first = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    QCOMPARE(f.session->recordingFolder(), first);
    auto dir = std::make_unique<QTemporaryDir>();
    const QString chosen = dir->path();
    f.session->setRecordingFolder(chosen);
    QCOMPARE(f.session->recordingFolder(), chosen);
    // Written when chosen, not only at exit: the next run proposes it.
    SettingsStore store(f.settings.location());
    Session next(store);
    next.loadSettings();
    QCOMPARE(next.recordingFolder(), chosen);
    // A folder that went away with its stick: not proposed.
    dir.reset();
    QCOMPARE(next.recordingFolder(), first);
}

void TestRecorder::stopLeavesTheDiskItsTime_data()
{
    QTest::addColumn<bool>("hung");
    QTest::newRow("writes of 0.5 to 2 s") << false;
    QTest::newRow("a disk that stopped answering") << true;
}

void TestRecorder::stopLeavesTheDiskItsTime()
{
    QFETCH(bool, hung);
    SlowDisk disk;
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(disk.problem()));
    Pty pty;
    Fixture f(pty.path(), false);
    f.start();
    const QString path = QDir(disk.folder()).filePath("drive.csv");
    Recorder recorder(*f.session);
    QSignalSpy failures(&recorder, &Recorder::failed);
    recorder.start(path, PlainForm);
    pty.write("Base:+001%\r");
    QTRY_COMPARE(Story(ReadBack(disk.backing("drive.csv"))), (QStringList{"link live", "base 1"}));
    if (hung)
        disk.hang();
    else
        disk.slow(500, 2000);
    pty.write("Base:+002%\r");
    QTRY_COMPARE(f.session->board().baseCorrection, 2);
    if (hung)
        QVERIFY(disk.waitForWaitingWrites(1, 10000));
    recorder.stop();
    QVERIFY(!recorder.recording());
    // The board is heard on, every line, while the disk takes its time.
    int heard = 0;
    connect(f.session.get(), &Session::sampled, this, [&heard] { ++heard; });
    for (int base = 3; base <= 12; ++base)
        pty.write(QByteArray("Base:+0") + QByteArray::number(base).rightJustified(2, '0') + "%\r");
    QTRY_COMPARE(f.session->board().baseCorrection, 12);
    QCOMPARE(heard, 10);
    if (hung) {
        QVERIFY(!Recorder::WaitForFiles(0));
        // Emptied under the rows still on their way, the file would take them at their old places.
        try {
            recorder.start(path, PlainForm);
            QFAIL("started");
        } catch (const std::runtime_error& error) {
            QVERIFY2(
                QString(error.what()).endsWith("the last recording to it is still being written."),
                error.what());
        }
        QVERIFY(!recorder.recording());
        disk.answer();
    }
    QVERIFY(Recorder::WaitForFiles(30000));
    QVERIFY(failures.isEmpty());
    const Csv csv = ReadBack(disk.backing("drive.csv"));
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    QVERIFY(csv.tail.isEmpty());
    QCOMPARE(Story(csv), (QStringList{"link live", "base 1", "base 2", "stopped"}));
}

void TestRecorder::fallingBehindEndsTheRecordingOnce()
{
    SlowDisk disk;
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(disk.problem()));
    Fixture f(NoSuchPort());
    const QString path = QDir(disk.folder()).filePath("drive.csv");
    Recorder recorder(*f.session);
    QSignalSpy behind(&recorder, &Recorder::fellBehind);
    QSignalSpy changes(&recorder, &Recorder::recordingChanged);
    QSignalSpy failures(&recorder, &Recorder::failed);
    recorder.start(path, PlainForm);
    disk.hang();
    // A board's lines as they come, far more than the bound holds while nothing is written.
    BoardSample sample;
    const QDateTime start = QDateTime::currentDateTime();
    const int most = int(Recorder::BacklogBytes / 20);
    int sent = 0;
    for (; behind.isEmpty() && sent < most; ++sent) {
        sample.time = start.addMSecs(sent);
        sample.baseRaw = sent % 256;
        emit f.session->sampled(sample);
    }
    QCOMPARE(behind.size(), 1);
    QCOMPARE(behind[0][0].toString(), path);
    QVERIFY(!recorder.recording());
    QCOMPARE(changes.size(), 2);
    // Later lines are not the recording's; nothing is told twice.
    for (int more = 0; more < 100; ++more)
        emit f.session->sampled(sample);
    QCOMPARE(behind.size(), 1);
    disk.answer();
    QVERIFY(Recorder::WaitForFiles(60000));
    QVERIFY(failures.isEmpty());
    // Every row up to the end, in order, and the end said.
    const Csv csv = ReadBack(disk.backing("drive.csv"));
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    QVERIFY(csv.tail.isEmpty());
    QCOMPARE(csv.rows.size(), sent + 1);
    for (int n = 0; n < sent; ++n)
        QCOMPARE(csv.rows[n][BaseRaw], QString::number(n % 256));
    QCOMPARE(csv.rows.last()[Event], "fell behind");
}

void TestRecorder::aFullDiskLeavesWholeRows_data()
{
    QTest::addColumn<bool>("cached");
    QTest::newRow("a write takes what fits, the next fails") << false;
    // As a network disk does: the writes answered whole, the sync finds no room for them.
    QTest::newRow("a cache takes the writes, the sync fails") << true;
}

void TestRecorder::aFullDiskLeavesWholeRows()
{
    QFETCH(bool, cached);
    SlowDisk disk;
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(disk.problem()));
    Pty pty;
    Fixture f(pty.path(), false);
    f.start();
    const QString path = QDir(disk.folder()).filePath("drive.csv");
    Recorder recorder(*f.session);
    QSignalSpy failures(&recorder, &Recorder::failed);
    recorder.start(path, PlainForm);
    pty.write("Base:+128%\r");
    QTRY_COMPARE(Story(ReadBack(disk.backing("drive.csv"))),
                 (QStringList{"link live", "base 128"}));
    // Room for the time of the next row, and no more.
    disk.fill(24, cached);
    pty.write("Base:+129%\r");
    QTRY_COMPARE(failures.size(), 1);
    QCOMPARE(failures[0][1].toString(), "there is no space left on the disk");
    disk.roomy();
    QVERIFY(Recorder::WaitForFiles(Recorder::FinishWaitMs));
    const Csv csv = ReadBack(disk.backing("drive.csv"));
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    QVERIFY2(csv.tail.isEmpty(), qPrintable(csv.tail));
    QCOMPARE(Story(csv), (QStringList{"link live", "base 128"}));
}

void TestRecorder::aFileThatWentAwayEndsTheRecording()
{
    SlowDisk disk;
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(disk.problem()));
    Pty pty;
    Fixture f(pty.path(), false);
    f.start();
    const QString path = QDir(disk.folder()).filePath("drive.csv");
    Recorder recorder(*f.session);
    QSignalSpy failures(&recorder, &Recorder::failed);
    recorder.start(path, PlainForm);
    pty.write("Base:+128%\r");
    QTRY_COMPARE(Story(ReadBack(disk.backing("drive.csv"))),
                 (QStringList{"link live", "base 128"}));
    // As a stick pulled out: the writes would go on into a file nothing leads to.
    if (!disk.detach())
        QSKIP("the disk could not be unmounted here");
    QVERIFY(!QFileInfo::exists(path));
    QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 3 * Recorder::LookMs);
    QVERIFY(!recorder.recording());
    QCOMPARE(failures[0][0].toString(), path);
    QCOMPARE(failures[0][1].toString(), f.session->text(added::RecordingGone));
    // Once.
    pty.write("Base:+129%\r");
    QTRY_COMPARE(f.session->board().baseCorrection, 129);
    QTest::qWait(Recorder::LookMs);
    QCOMPARE(failures.size(), 1);
    QVERIFY(Recorder::WaitForFiles(Recorder::FinishWaitMs));
}

// Runs the tests under a QCoreApplication, which gives the event loop the waits rely on without
// needing a display.
QTEST_GUILESS_MAIN(TestRecorder)

#include "tst_recorder.moc"
