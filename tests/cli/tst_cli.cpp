/*
 * Runs the command-line program as a child process against a board simulated in the test's own
 * thread. TestCli::run starts the program and keeps the event loop turning, which fires PtyBoard's
 * timers: they write status lines and pass arriving commands to the model. Afterwards a test
 * compares the outcome with the model's values and the commands recorded. A PtyBoard must
 * therefore exist before run is called and live until it returns. Before each test and data row
 * init renews the folder and environment, so files and settings do not carry over between rows.
 */
#include "boardmodel.h"
#include "recordingcsv.h"
#include "settingsstore.h"
#include "testpty.h"
#include "userfolders.h"
#include "valuesapply.h"
#include "valuesfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// brenvo-cli driven as a workshop's script drives it: the real program, its exit code, its
// standard output and error, and what the board on the pty received.

namespace
{

// The board model behind a pty, answering each command as the simulator does and reporting its
// status on a period.
class PtyBoard : public QObject
{
public:
    // Both timers need a turning event loop: while the test blocks, the board neither answers nor
    // reports. The first status line goes out after statusMs, not at once.
    explicit PtyBoard(BoardModel::Options options = {}, int statusMs = 250) : model(options)
    {
        connect(&m_reader, &QTimer::timeout, this, [this] { read(); });
        connect(&m_status, &QTimer::timeout, this,
                [this] { pty.write(QByteArray::fromStdString(model.statusLine())); });
        m_reader.start(5);
        m_status.start(statusMs);
    }
    Pty pty;
    BoardModel model;
    // A command cut off before its CR is missing here but present in `received`, so a test for
    // silence has to look at `received`.
    QStringList commands; // each as received, without its CR
    QByteArray received;  // every byte

private:
    void read()
    {
        const QByteArray bytes = pty.readAvailable();
        received += bytes;
        m_pending += bytes;
        // A read may end in the middle of a command, or bring several. Complete ones are taken off
        // the front and the rest waits in m_pending: "B" followed by "+\rS" gives the command "B+"
        // and leaves "S" for the next read.
        for (qsizetype end; (end = m_pending.indexOf('\r')) >= 0;) {
            const QByteArray command = m_pending.left(end);
            m_pending.remove(0, end + 1);
            commands << QString::fromLatin1(command);
            pty.write(QByteArray::fromStdString(model.handleCommand(command.toStdString())));
        }
    }
    QByteArray m_pending;
    QTimer m_reader;
    QTimer m_status;
};

// The code stays -1 when the program did not start, crashed or was killed, which keeps those cases
// apart from its own exit codes.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
    qint64 ms = 0;
};

// Differs from the model's defaults of 128 and 200, so a test that finds 64 and 300 knows they
// came from the board it set up.
const BoardValues Start{64, 300};
const char* const BoardId = "BRV-FFV-01"; // the model's

} // namespace

// QtTest runs the private slots as tests, apart from init; a slot ending in _data supplies the
// rows for the test of the same name.
class TestCli : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void listeningCommandsSendNothing_data();
    void listeningCommandsSendNothing();
    void operatorCommandsSendTheirCommandAlone_data();
    void operatorCommandsSendTheirCommandAlone();
    void applyBringsTheBoardThere_data();
    void applyBringsTheBoardThere();
    void absentPortIsAdvised();
    void silentPortIsNoBoard();
    void logHoldsOneRowPerRun();
    void demoBoard();
    void defaultPortIsTheStoredOne();
    void wrongUsage_data();
    void wrongUsage();
    void helpNamesTheFiles();

private:
    // Runs the program to its end, the event loop turning meanwhile (the board answers);
    // `whileRunning` is called on each turn with the output so far.
    Outcome run(const QStringList& arguments,
                const std::function<void(QProcess&, const QString&)>& whileRunning = {});
    QString writeValues(const BoardValues& values, const std::optional<QString>& productId);

    // Replaced by init, which deletes the previous folder with its contents. It is not yet the
    // row's own folder while a _data slot runs.
    std::unique_ptr<QTemporaryDir> m_folder;
    QProcessEnvironment m_environment;
    // True when the settings store could be moved into m_folder. Tests that write the store or
    // name its place must ask this first, or they would touch or expect the shared one.
    bool m_ownStore = false;
};

void TestCli::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_environment = QProcessEnvironment::systemEnvironment();
    m_ownStore = UseOwnUserFolders(m_environment, m_folder->path());
}

// Waiting with waitForFinished alone would stop the simulated board, and the program would hear
// nothing. The wait is therefore cut into short turns of an event loop, with the output collected
// after each.
Outcome TestCli::run(const QStringList& arguments,
                     const std::function<void(QProcess&, const QString&)>& whileRunning)
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    // The language files, as an installed program finds them beside itself.
    process.setWorkingDirectory(DATA_DIR);
    QElapsedTimer clock;
    clock.start();
    process.start(BRENVO_CLI_PATH, arguments);
    Outcome outcome;
    // The default outcome goes back with code -1, which fails a test's comparison of the exit
    // code.
    if (!process.waitForStarted(30000))
        return outcome;
    QByteArray out;
    // The 90 seconds are a guard against a program that hangs; past them it is killed below and
    // reported as -1.
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 90000) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        // Ends the turn as soon as the program does, so that `ms` is not rounded up to the next 20
        // ms.
        connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        loop.exec();
        out += process.readAllStandardOutput();
        if (whileRunning)
            whileRunning(process, QString::fromUtf8(out));
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    // Picks up what came in after the last turn, for example while a killed program was being
    // waited for.
    out += process.readAllStandardOutput();
    outcome.ms = clock.elapsed();
    // exitCode means nothing after a crash or a kill, so it is read for a normal exit only.
    outcome.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Dropping the CRs lets the same expected texts match where lines end in CR LF.
    outcome.out = QString::fromUtf8(out).remove('\r');
    outcome.err = QString::fromUtf8(process.readAllStandardError()).remove('\r');
    return outcome;
}

// Writes a values file into the test's folder and returns its path, or an empty string on failure,
// which the caller must check. The name comes from the base value alone, so a second file with the
// same base in one test replaces the first. An empty productId makes a file that names no board.
QString TestCli::writeValues(const BoardValues& values, const std::optional<QString>& productId)
{
    ValuesFile file;
    file.time = QDateTime::currentDateTime();
    file.programVersion = "1.0";
    file.productId = productId;
    file.baseRaw = values.baseRaw;
    file.coldstartPercent = values.coldstartPercent;
    const QString path = m_folder->filePath(QString("values-%1.brenvo").arg(values.baseRaw));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(WriteValuesFile(file)) < 0)
        return {};
    return path;
}

void TestCli::listeningCommandsSendNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("printed");

    // 64 of 255 is 12.55 %; the model's engine starts cold, its ADC reading at 172.
    QTest::newRow("read") << QStringList{"read"}
                          << QStringList{"Base correction: 12.55% (64)",
                                         "Coldstart correction: 300%", "ADC reading: 172",
                                         "Power-up count: 256"};
    QTest::newRow("read --json") << QStringList{"read", "--json"}
                                 << QStringList{"\"base_raw\":64", "\"coldstart_percent\":300",
                                                "\"powerup_count\":256"};
    QTest::newRow("find") << QStringList{"find"} << QStringList{": board found"};
    QTest::newRow("watch") << QStringList{"watch"} << QStringList{"Base:+064%"};
    // The numbers are the raw base, its percentage, the coldstart and the ADC reading. The
    // percentage is raw * 50 / 255: 64 gives 12.549, printed as 12.55.
    QTest::newRow("watch --csv") << QStringList{"watch", "--csv"}
                                 << QStringList{RecordingHeader, ",64,12.55,300,172,"};
    // RECORDING is a placeholder: the rows are built before init has made the folder, so the test
    // puts the real path in.
    QTest::newRow("record") << QStringList{"record", "RECORDING", "--for", "2s"} << QStringList{};
}

void TestCli::listeningCommandsSendNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, printed);
    PtyBoard board({.base = Start.baseRaw, .coldstart = Start.coldstartPercent});
    QVERIFY(board.pty.valid());
    const QString recording = m_folder->filePath("drive.csv");
    arguments.replaceInStrings("RECORDING", recording);
    const bool watch = arguments.front() == "watch";
    // watch runs until interrupted: it is ended once it has printed what the row expects.
    const Outcome outcome =
        run(arguments + QStringList{"--port", board.pty.path(), "--language", "EN"},
            [&](QProcess& process, const QString& out) {
                // The kill makes the exit code -1, which is why the code is not checked for watch
                // below. If an expected text never appears, run's own time limit ends the program
                // and the check of the output fails.
                if (watch && std::all_of(printed.begin(), printed.end(),
                                         [&](const QString& text) { return out.contains(text); }))
                    process.kill();
            });
    for (const QString& text : printed)
        QVERIFY2(outcome.out.contains(text), qPrintable(outcome.out + outcome.err));
    if (!watch)
        QCOMPARE(outcome.code, 0);
    if (arguments.front() == "record") {
        QFile file(recording);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rows = file.readAll();
        // The recording must hold both a row with the board's values and the mark of a regular
        // stop.
        QVERIFY2(rows.contains(",64,12.55,300,172,"), rows.constData());
        QVERIFY2(rows.contains(",stopped"), rows.constData());
    }
    // Whatever was on its way still arrives.
    QTest::qWait(100);
    // Compares raw bytes, so even a single byte without a CR counts as having sent something.
    QCOMPARE(board.received, QByteArray());
}

void TestCli::operatorCommandsSendTheirCommandAlone_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<BoardValues>("after");
    QTest::addColumn<QString>("printed");

    // One big step is 32 of the base's 255: 96 is 18.82 %.
    QTest::newRow("step base big up")
        << QStringList{"step", "base", "big", "up"} << QStringList{"B+"} << BoardValues{96, 300}
        << "Base correction: 18.82% (96)";
    // A small step is 3, so the coldstart goes from 300 to 297 while the base stays at 64.
    QTest::newRow("step coldstart small down")
        << QStringList{"step", "coldstart", "small", "down"} << QStringList{"C<"}
        << BoardValues{64, 297} << "Coldstart correction: 297%";
    QTest::newRow("zero") << QStringList{"zero"} << QStringList{"Z"} << BoardValues{0, 0}
                          << "Base correction: 0.00% (0)";
    // Neither save nor reload moves the values here: the board has not been stepped, so the EEPROM
    // holds what is in use.
    QTest::newRow("save") << QStringList{"save"} << QStringList{"S"} << Start
                          << "The parameters have been saved to the EEPROM.";
    QTest::newRow("reload") << QStringList{"reload"} << QStringList{"R"} << Start
                            << "Coldstart correction: 300%";
}

Q_DECLARE_METATYPE(BoardValues)

void TestCli::operatorCommandsSendTheirCommandAlone()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, sent);
    QFETCH(BoardValues, after);
    QFETCH(QString, printed);
    PtyBoard board({.base = Start.baseRaw, .coldstart = Start.coldstartPercent});
    const Outcome outcome =
        run(arguments + QStringList{"--port", board.pty.path(), "--language", "EN"});
    QVERIFY2(outcome.out.contains(printed), qPrintable(outcome.out + outcome.err));
    QCOMPARE(outcome.code, 0);
    // The whole list is compared, so an extra question to the board, or a command sent twice,
    // fails the test.
    QCOMPARE(board.commands, sent);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((BoardValues{board.model.base(), board.model.coldstart()}), after);
}

// `reached` says whether the board ends at the file's values, `saved` whether a save was sent. A
// file for another board is refused with code 5 unless --yes is given, and --no-save gives the one
// row that reaches the values without saving them.
void TestCli::applyBringsTheBoardThere_data()
{
    QTest::addColumn<std::optional<QString>>("productId");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("reached");
    QTest::addColumn<bool>("saved");

    QTest::newRow("this board's") << std::optional<QString>(BoardId) << QStringList{} << 0 << true
                                  << true;
    QTest::newRow("a file that names no board")
        << std::optional<QString>() << QStringList{} << 0 << true << true;
    QTest::newRow("another board's")
        << std::optional<QString>("BRV-OTHER-02") << QStringList{} << 5 << false << false;
    QTest::newRow("another board's with --yes")
        << std::optional<QString>("BRV-OTHER-02") << QStringList{"--yes"} << 0 << true << true;
    QTest::newRow("--no-save") << std::optional<QString>(BoardId) << QStringList{"--no-save"} << 0
                               << true << false;
}

Q_DECLARE_METATYPE(std::optional<QString>)

void TestCli::applyBringsTheBoardThere()
{
    QFETCH(std::optional<QString>, productId);
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(bool, reached);
    QFETCH(bool, saved);
    PtyBoard board({.base = Start.baseRaw, .coldstart = Start.coldstartPercent});
    // Both values can be met exactly in whole steps: the base needs 36 more, twelve small steps of
    // 3, and the coldstart 50 more, one big step.
    const BoardValues target{100, 350};
    const QString file = writeValues(target, productId);
    QVERIFY(!file.isEmpty());
    const Outcome outcome =
        run(QStringList{"apply", file, "--port", board.pty.path(), "--language", "EN"} + options);
    QVERIFY2(outcome.code == code, qPrintable(outcome.out + outcome.err));
    const BoardValues now{board.model.base(), board.model.coldstart()};
    QCOMPARE(now, reached ? target : Start);
    // Exactly one save is allowed, however many steps were needed to get there.
    QCOMPARE(board.commands.count("S"), saved ? 1 : 0);
    if (reached) {
        QVERIFY2(outcome.out.contains(saved ? "Applied and verified" : "not saved"),
                 qPrintable(outcome.out));
    } else {
        // Refused before a step: the board was only asked who it is.
        QVERIFY2(outcome.err.contains("BRV-OTHER-02") && outcome.err.contains(BoardId),
                 qPrintable(outcome.err));
        // Questions are let through, "I" and the "$" records; a step, a zero or a save here would
        // mean the board was changed or written despite the refusal.
        for (const QString& command : board.commands)
            QVERIFY2(command == "I" || command.startsWith('$'), qPrintable(command));
    }
    // A file that names no board needs no question to the board.
    if (!productId)
        QVERIFY(!board.commands.contains("I"));
}

// A port that cannot be opened gives code 3. Standard output must stay empty, so a script that
// captures it does not take the error for a result.
void TestCli::absentPortIsAdvised()
{
    const QString absent = Pty::AbsentPortName();
    const Outcome outcome = run({"read", "--port", absent, "--language", "EN"});
    QCOMPARE(outcome.code, 3);
    QCOMPARE(outcome.out, QString());
    // The box's text: the error, then the advice that names the port.
    const QStringList lines = outcome.err.trimmed().split('\n');
    QVERIFY2(lines.size() >= 2, qPrintable(outcome.err));
    // The last line is searched for the file name alone, not the whole path.
    QVERIFY2(lines.last().contains(QFileInfo(absent).fileName()), qPrintable(outcome.err));
    QVERIFY2(outcome.err.contains("Plug the adapter in"), qPrintable(outcome.err));
}

void TestCli::silentPortIsNoBoard()
{
    // A bare Pty without a PtyBoard: the port opens, but no status line ever comes.
    Pty silent;
    QVERIFY(silent.valid());
    const Outcome outcome = run({"read", "--port", silent.path(), "--language", "EN"});
    QCOMPARE(outcome.code, 4);
    QVERIFY2(outcome.err.contains("No board was heard on " + silent.path() + " within 3 s"),
             qPrintable(outcome.err));
    // It listened its three seconds, no more; the rest is the program's start and end.
    QVERIFY2(outcome.ms >= 2900 && outcome.ms < 3000 + 15000,
             qPrintable(QString::number(outcome.ms)));
    // Listening must not turn into probing: the program may send nothing even when it hears
    // nothing.
    QCOMPARE(silent.readAvailable(), QByteArray());
}

void TestCli::logHoldsOneRowPerRun()
{
    // The subfolder does not exist in the fresh folder, so the program has to create it along with
    // the log.
    const QString log = m_folder->filePath("workshop/day.csv");
    {
        // One board serves both runs, so the second finds the base at 96, where the first left it.
        PtyBoard board({.base = Start.baseRaw, .coldstart = Start.coldstartPercent});
        QCOMPARE(run({"step", "base", "big", "up", "--port", board.pty.path(), "--log", log}).code,
                 0);
        QCOMPARE(run({"read", "--identify", "--port", board.pty.path(), "--log", log}).code, 0);
    }
    Pty silent;
    QCOMPARE(run({"read", "--port", silent.path(), "--log", log}).code, 4);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = CsvRecords(file.readAll());
    // The header, written once, and a row for each of the three runs, the failed one included.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].join(','),
             QString("time,command,port,product_id,firmware_version,base_raw_before,"
                     "base_percent_before,coldstart_percent_before,base_raw_after,"
                     "base_percent_after,coldstart_percent_after,result,exit_code"));
    QCOMPARE(rows[1].mid(1, 2), (QStringList{"step base big up", rows[1][2]}));
    // Six columns from base_raw_before on: raw base, percentage and coldstart before the command,
    // then the same after it.
    QCOMPARE(rows[1].mid(5, 6), (QStringList{"64", "12.55", "300", "96", "18.82", "300"}));
    QCOMPARE(rows[1].last(), QString("0"));
    // --identify is what fills in the product and firmware columns for a read.
    QCOMPARE(rows[2][3], QString(BoardId));
    QCOMPARE(rows[2][4], QString("v01.00"));
    QCOMPARE(rows[2].mid(5, 6), (QStringList{"96", "18.82", "300", "96", "18.82", "300"}));
    QCOMPARE(rows[3][2], silent.path());
    // No board was heard, so the values are left empty rather than written as zeros.
    QCOMPARE(rows[3].mid(5, 6), QStringList(6, QString()));
    QCOMPARE(rows[3].last(), QString("4"));
}

void TestCli::demoBoard()
{
    // The demo board inside the program starts at 128 and 200.
    const Outcome read = run({"read", "--port", "Demo", "--language", "EN"});
    QVERIFY2(read.out.contains("Base correction: 25.10% (128)"), qPrintable(read.out + read.err));
    QCOMPARE(read.code, 0);
    // Each run has a demo board of its own: this step starts from 128 again and gives 160, which
    // is 31.37 %.
    const Outcome stepped =
        run({"step", "base", "big", "up", "--port", "Demo", "--language", "HU"});
    // The label depends on the language, so only the part from the colon on is compared; the next
    // check makes sure that the label is not the English one.
    QVERIFY2(stepped.out.contains(": 31.37% (160)"), qPrintable(stepped.out + stepped.err));
    QVERIFY2(!stepped.out.contains("Base correction"), qPrintable(stepped.out));
    QCOMPARE(stepped.code, 0);
}

void TestCli::defaultPortIsTheStoredOne()
{
    if (!m_ownStore)
        QSKIP("the settings store is the registry, which the suite's wine prefix shares");
    PtyBoard board({.base = Start.baseRaw, .coldstart = Start.coldstartPercent});
    const QString store = QDir(m_environment.value("XDG_CONFIG_HOME")).filePath("Brenvo.conf");
    // The stored language differs from the one given below, so a program that wrote its option
    // back would change the file and fail the last comparison.
    const QByteArray settings =
        "[General]\nConfiguredSerialPort=" + board.pty.path().toUtf8() + "\nLanguage=EN\n";
    {
        QFile file(store);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }
    const Outcome outcome = run({"read", "--language", "HU"});
    // 64 shows that the port came from the store: the demo board would have given 128.
    QVERIFY2(outcome.out.contains("12.55% (64)"), qPrintable(outcome.out + outcome.err));
    QCOMPARE(outcome.code, 0);
    // Read, never written: the window's choices stay.
    QFile file(store);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), settings);
}

void TestCli::wrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"dance"};
    QTest::newRow("unknown option") << QStringList{"read", "--fast"};
    // The option exists, but for apply; being known to another command must not make it acceptable
    // here.
    QTest::newRow("another command's option") << QStringList{"read", "--yes"};
    QTest::newRow("a missing argument") << QStringList{"apply"};
    QTest::newRow("an argument too many") << QStringList{"read", "extra"};
    QTest::newRow("a step of no group") << QStringList{"step", "idle", "big", "up"};
    QTest::newRow("a language not shipped") << QStringList{"read", "--language", "DE"};
    QTest::newRow("an option without its value") << QStringList{"read", "--port"};
    // The value is there but is no duration, unlike the "2s" used for record above.
    QTest::newRow("no duration") << QStringList{"record", "x.csv", "--for", "soon"};
}

// Wrong usage gives code 2 and a pointer to the help on standard error, with nothing on standard
// output.
void TestCli::wrongUsage()
{
    QFETCH(QStringList, arguments);
    const Outcome outcome = run(arguments);
    QCOMPARE(outcome.code, 2);
    QCOMPARE(outcome.out, QString());
    QVERIFY2(outcome.err.contains("See brenvo-cli --help."), qPrintable(outcome.err));
}

void TestCli::helpNamesTheFiles()
{
    // Help that was asked for is a success: code 0, and the text goes to standard output, not to
    // standard error.
    const Outcome outcome = run({"--help"});
    QCOMPARE(outcome.code, 0);
    // The store the program would read: the test's own where the environment says so.
    const QString store = m_ownStore
                              ? QDir(m_environment.value("XDG_CONFIG_HOME")).filePath("Brenvo.conf")
                              : SettingsStore::DefaultLocation();
    // The path is compared with the platform's own separators, as the help prints it. The elements
    // are all QString because a braced list in a loop needs a single type.
    for (const QString& text :
         {QDir::toNativeSeparators(store), QString("save-history.csv"), QString("restore-points"),
          QString("brenvo-support-YYYYMMDD-HHMMSS.txt"), QString("--log FILE"),
          QString("  3  the port cannot be opened"), QString("  4  no board heard")})
        QVERIFY2(outcome.out.contains(text), qPrintable(text + "\n" + outcome.out));
}

// Runs on a QCoreApplication: the timers and processes get their event loop, and no display is
// needed.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
