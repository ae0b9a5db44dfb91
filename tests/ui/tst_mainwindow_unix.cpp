#include "tst_mainwindow.h"

#include "testpty.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// With Linux's own: the board simulator on its pseudo-terminal, and a program that locks a port.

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
    QCOMPARE(w.form->session().state().pendingEeprom, EepromOp::None);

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
