#include "tst_mainwindow.h"

#include "testpty.h"

#include <QFileInfo>
#include <QProcess>

// What wine cannot show.

const int NoPortYetError = 123; // ERROR_INVALID_NAME: no port can be named COM??

QString BareNameOfAbsentPort()
{
    return Pty::AbsentPortName("ttyUSB0");
}

void TestMainWindow::endToEndWithSimulator()
{
    QSKIP("the board simulator is a Linux program on a pseudo-terminal of its own; the installed "
          "program's check runs it against wine's COM port");
}

void TestMainWindow::busyPortNamesItsHolder()
{
    QSKIP("Windows does not say which program holds a port, and wine opens a held port twice; the "
          "advice for it (\"another program\") is in the serial suite's advice table");
}

void TestMainWindow::simulatorChosenInSettings_data() {}

void TestMainWindow::simulatorChosenInSettings()
{
    QSKIP("the board simulator is a Linux program; the settings suite types a COM port instead");
}

void TestMainWindow::commandLineWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("printed");
    // The program looks for its data beside itself, and says so as Windows writes a folder.
    const QString folder = QFileInfo(BRENVO_PATH).absolutePath();
    QTest::newRow("--help names its folder with backslashes")
        << QStringList{"--help"} << 0 << "or else from " + QDir::toNativeSeparators(folder) + ".";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "brenvo 1.0";
    const QString refused =
        "brenvo takes one values file and no other arguments; see brenvo --help";
    QTest::newRow("a word that names no file") << QStringList{"extra"} << 1 << refused;
    QTest::newRow("two values files") << QStringList{"a.brenvo", "b.brenvo"} << 1 << refused;
    QTest::newRow("--help names the file") << QStringList{"--help"} << 0 << "[FILE.brenvo]";
    // Every file it writes, each where it goes unless the operator chooses another place.
    for (const char* name :
         {"Files the program writes:", "save-history.csv", "restore-points",
          "recordings and values files, proposed here", "brenvo-support-YYYYMMDD-HHMMSS.txt"})
        QTest::addRow("--help names %s", name) << QStringList{"--help"} << 0 << QString(name);
}

void TestMainWindow::commandLineWithoutDisplay()
{
    // Started by a program that takes its output, as a script does: Qt prints rather than
    // showing its text in a box.
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);
    QProcess brenvo;
    brenvo.setProcessChannelMode(QProcess::MergedChannels);
    brenvo.start(BRENVO_PATH, arguments);
    QVERIFY(brenvo.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(brenvo.readAll()).remove('\r');
    QCOMPARE(brenvo.exitStatus(), QProcess::NormalExit);
    QVERIFY2(output.contains(printed), qPrintable(output));
    QVERIFY2(!output.contains(QFileInfo(BRENVO_PATH).absolutePath()), qPrintable(output));
    QCOMPARE(brenvo.exitCode(), exitCode);
}

void TestMainWindow::terminationIsAnOrderlyExit()
{
    QSKIP("Windows sends a desktop program no signals; the port and language are written when "
          "chosen");
}

void TestMainWindow::silentSinceInLocalTime()
{
    QSKIP("the time zone is the system's on Windows; Linux's run sets one of its own");
}

void TestMainWindow::exitWhileTheDiskDoesNotAnswer()
{
    QSKIP("no FUSE file systems on Windows: a disk that does not answer cannot be made here");
}
