#include "tst_mainwindow.h"

#include "testpty.h"

#include "recorder.h"
#include "settingsdialog.h"
#include "slowdisk.h"

#include "../session/csvreader.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// With Linux's own: the board simulator on its pseudo-terminal, and a program that locks a port.

const int NoPortYetError = ENOENT; // COM?? is a file name that is not there

QString BareNameOfAbsentPort()
{
    return "ttyUSB0"; // nothing is made in the suite's device folder under that name
}

void TestMainWindow::endToEndWithSimulator()
{
    QProcess sim;
    sim.start(BOARD_SIM_PATH, {"--status-interval", "100", "--base", "128", "--coldstart", "398",
                               "--powerup", "256"});
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY(sim.canReadLine());
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();

    Window w(path.toStdString(), false);
    w.show();
    QTRY_COMPARE(w.find<QLabel>("stBase")->text(), QString("25.10%"));
    QCOMPARE(w.find<QLabel>("stTemp")->text(), QString("398%"));
    QCOMPARE(w.find<QProgressBar>("pbBaseSignal")->value(), 128);
    QCOMPARE(w.find<QProgressBar>("pbTemperature")->value(), 398);
    QCOMPARE(w.form->statusPanel(1)->text(), QString("Powerup:256"));

    QTest::keyClick(w.form.get(), Qt::Key_F3);
    QTRY_COMPARE(w.find<QLabel>("stBase")->text(), QString("25.69%")); // 131 of 255
    QTest::keyClick(w.form.get(), Qt::Key_F10);
    QTRY_COMPARE(w.boxes.shown, QStringList{"warning|Save to EEPROM|The parameters have been "
                                            "saved to the EEPROM."});
    QCOMPARE(w.session->board().pendingEeprom, EepromOp::None);

    w.find<QCheckBox>("cbSorozat")->click();
    QTRY_COMPARE(w.form->statusPanel(2)->text(), QString("v01.00"));
    QCOMPARE(w.form->statusPanel(3)->text(), QString("Tue Dec 15 12:00:00 2026"));

    w.form.reset(); // closes the port
    sim.terminate();
    QVERIFY(sim.waitForFinished());
}

void TestMainWindow::busyPortNamesItsHolder()
{
    // A terminal program holding the port, played by a child that locks it; named as it was
    // started, not by the name it gives itself.
    Pty pty;
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(QFile::encodeName(pty.path()).constData(), O_RDWR | O_NOCTTY);
        ::flock(fd, LOCK_EX);
        ::prctl(PR_SET_NAME, "minicom");
        [[maybe_unused]] auto n = ::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte;
    QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
    Window w(pty.path().toStdString(), false);
    w.show();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    QCOMPARE(w.boxes.informative,
             QStringList{QString("%1 is in use by tst_mainwindow (process %2). Close that "
                                 "program, or choose another port under Tools > Settings.")
                             .arg(pty.path())
                             .arg(child)});
}

void TestMainWindow::simulatorChosenInSettings_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "EN";
    QTest::newRow("Hungarian") << "HU";
}

void TestMainWindow::simulatorChosenInSettings()
{
    // The README's steps on a first start: brenvo-board-sim --link <folder>/brenvo-board, then
    // that path chosen as the port under Tools > Settings.
    QFETCH(QString, language);
    QTemporaryDir dir;
    const QString link = dir.filePath("brenvo-board");
    QProcess sim;
    sim.start(BOARD_SIM_PATH, {"--link", link, "--status-interval", "100", "--base", "128"});
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY(sim.canReadLine()); // the link is there before the port's path is told

    Window w("", false, language); // a store without a port: the first start
    QCOMPARE(w.session->portName(), std::string("COM??"));
    w.show();
    const qsizetype boxes = w.boxes.shown.size();

    w.form->findChild<QAction*>("mSettings")->trigger();
    TfrmSettings& settings = *w.form->settingsDialog();
    QVERIFY(settings.isVisible());
    auto* port = settings.findChild<QComboBox*>("cbSerialPort");
    QVERIFY(port->isEditable());
    port->lineEdit()->setFocus();
    QTest::keyClicks(port->lineEdit(), link);
    settings.findChild<QPushButton*>("btnOk")->click();
    QVERIFY(settings.isHidden());
    QCOMPARE(w.form->statusPanel(0)->text(), link);
    w.find<QPushButton>("btnReload")->click(); // opens the port
    QTRY_COMPARE(w.find<QLabel>("stBase")->text(), QString("25.10%"));
    QCOMPARE(w.boxes.shown.size(), boxes);

    w.session->saveSettings(); // as at exit
    QCOMPARE(w.settings.value("ConfiguredSerialPort"), link);
    w.form.reset();
    sim.terminate();
    QVERIFY(sim.waitForFinished());
}

void TestMainWindow::terminationIsAnOrderlyExit()
{
    // A logout ends the session's programs with SIGTERM: the program exits as File > Exit does,
    // and writes its settings.
    QTemporaryDir home;
    Pty pty;
    {
        QSettings stored(home.filePath("Brenvo.conf"), QSettings::IniFormat);
        stored.setValue("ConfiguredSerialPort", pty.path()); // no language yet
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", home.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess brenvo;
    brenvo.setProcessEnvironment(environment);
    brenvo.setWorkingDirectory(DATA_DIR);
    brenvo.start(BRENVO_PATH, QStringList{});
    QVERIFY(brenvo.waitForStarted());
    pty.write("Base:+128%\r");
    QTest::qWait(1500); // up, with the port open
    QCOMPARE(brenvo.state(), QProcess::Running);
    brenvo.terminate();
    QVERIFY(brenvo.waitForFinished(10000));
    QCOMPARE(brenvo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(brenvo.exitCode(), 0);
    QCOMPARE(
        QSettings(home.filePath("Brenvo.conf"), QSettings::IniFormat).value("Language").toString(),
        QString("EN"));
}

void TestMainWindow::exitWhileTheDiskDoesNotAnswer()
{
    // A write that never comes back does not keep the program: it ends as a logout ends it,
    // gives the last rows their time, and leaves the write to the system. What the disk holds
    // is whole rows.
    SlowDisk disk;
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(disk.problem()));
    Pty pty;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(DATA_DIR);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(RECORD_AND_EXIT_PATH, {pty.path(), QDir(disk.folder()).filePath("drive.csv")});
    QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine(), 30000);
    QCOMPARE(program.readLine(), "recording\n");
    auto stored = [&disk] {
        QFile file(disk.backing("drive.csv"));
        return file.open(QIODevice::ReadOnly) ? ReadCsv(file.readAll()) : Csv{};
    };
    pty.write("Base:+001%\r");
    QTRY_COMPARE(stored().rows.size(), 2); // the line's and "link live"
    disk.hang();
    pty.write("Base:+002%\r");
    QVERIFY(disk.waitForWaitingWrites(1, 10000));
    program.terminate();
    QVERIFY(program.waitForFinished(Recorder::FinishWaitMs + 20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const Csv csv = stored();
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    QVERIFY(csv.tail.isEmpty());
    QCOMPARE(csv.rows.size(), 2);
    disk.answer();
}

void TestMainWindow::commandLineWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("printed");
    const QString refused =
        "brenvo takes one values file and no other arguments; see brenvo --help\n";
    QTest::newRow("a word that names no file") << QStringList{"extra"} << 1 << refused;
    QTest::newRow("an empty argument") << QStringList{""} << 1 << refused;
    QTest::newRow("two words") << QStringList{"extra", "more"} << 1 << refused;
    QTest::newRow("two values files") << QStringList{"a.brenvo", "b.brenvo"} << 1 << refused;
    QTest::newRow("a values file and a word") << QStringList{"a.brenvo", "extra"} << 1 << refused;
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: ";
    QTest::newRow("--help names the file") << QStringList{"--help"} << 0 << "[FILE.brenvo]";
    // Every file it writes, each where it goes unless the operator chooses another place.
    for (const char* name :
         {"Files the program writes:", "save-history.csv", "restore-points",
          "recordings and values files, proposed here", "brenvo-support-YYYYMMDD-HHMMSS.txt"})
        QTest::addRow("--help names %s", name) << QStringList{"--help"} << 0 << QString(name);
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "brenvo 1.0\n";
}

void TestMainWindow::commandLineWithoutDisplay()
{
    // Over ssh or in a script: no display, and no platform chosen for Qt.
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(name);
    QProcess brenvo;
    brenvo.setProcessEnvironment(environment);
    brenvo.setProcessChannelMode(QProcess::MergedChannels);
    brenvo.start(BRENVO_PATH, arguments);
    QVERIFY(brenvo.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(brenvo.readAll());
    QCOMPARE(brenvo.exitStatus(), QProcess::NormalExit);
    QVERIFY2(output.contains(printed), qPrintable(output));
    QCOMPARE(brenvo.exitCode(), exitCode);
}

void TestMainWindow::silentSinceInLocalTime()
{
    // The link's hint names the moment in the operator's own time, far from UTC here.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "UTC-05:30");
    tzset();
    struct Restore {
        QByteArray zone;
        ~Restore()
        {
            if (zone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", zone);
            tzset();
        }
    } restore{zone};
    Pty pty;
    Window w(pty.path().toStdString(), false);
    const QString before = QDateTime::currentDateTime().toString("HH:mm:ss");
    w.show();
    QCOMPARE(w.session->link().state, LinkState::Silent);
    const QString after = QDateTime::currentDateTime().toString("HH:mm:ss");
    const QString hint = w.find<QWidget>("sbLink")->toolTip();
    QVERIFY2(hint.endsWith(" since " + before + ".") || hint.endsWith(" since " + after + "."),
             qPrintable(hint + " at " + before));
}
