#include "datafiles.h"
#include "logoutguard.h"
#include "testpty.h"
#include "tst_mainwindow.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <QTimer>
#include <QtTest>

// A logout or shutdown with values not saved: the session manager's request answered by the
// exit question, over the real window and a pty playing the board.

class TestLogout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SetInstalledDataFolder(DATA_DIR); }
    void logoutAsksForWhatIsNotSaved_data();
    void logoutAsksForWhatIsNotSaved();
};

void TestLogout::logoutAsksForWhatIsNotSaved_data()
{
    QTest::addColumn<bool>("stepped");     // values not saved
    QTest::addColumn<bool>("interaction"); // the manager lets the program ask
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("ends");
    QTest::newRow("nothing to save") << false << true << QString() << true;
    QTest::newRow("don't save") << true << true << QString("&Don't save") << true;
    QTest::newRow("cancel") << true << true << QString("Cancel") << false;
    QTest::newRow("save, confirmed") << true << true << QString("&Save") << true;
    QTest::newRow("nobody to ask") << true << false << QString() << true;
}

void TestLogout::logoutAsksForWhatIsNotSaved()
{
    QFETCH(bool, stepped);
    QFETCH(bool, interaction);
    QFETCH(QString, answer);
    QFETCH(bool, ends);
    Pty pty;
    Window w(pty.path().toStdString(), true);
    LogoutGuard guard(*w.form, *w.session);
    w.show();
    pty.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r");
    QTRY_COMPARE(w.find<QLabel>("sbLinkWord")->text(), QString("Live"));
    if (stepped) {
        QTest::keyClick(w.form.get(), Qt::Key_F4);
        QCOMPARE(pty.readFor(3, 2000), QByteArray("B+\r"));
        pty.write("Base:+160%\r");
        QTRY_COMPARE(w.find<QLabel>("stBase")->text(), QString("31.37%"));
        QVERIFY(w.session->unsaved());
    }
    w.boxes.answer = answer;
    // The board confirms a save while the logout waits for it.
    QTimer confirm;
    connect(&confirm, &QTimer::timeout, [&] {
        if (pty.readAvailable().contains("S\r"))
            pty.write("!Save Ok\r");
    });
    confirm.start(50);
    QCOMPARE(guard.mayEnd(interaction), ends);
    // The window closes itself only after the question; otherwise Qt closes it once the
    // manager goes on.
    if (stepped && interaction)
        QCOMPARE(w.form->isVisible(), !ends);
    const QStringList questions = w.boxes.shown.filter("question|Values not saved|");
    QCOMPARE(questions.size(), stepped && interaction ? 1 : 0);
    if (stepped && !interaction) {
        // What is lost is named as the program ends.
        QVERIFY(!w.find<QPlainTextEdit>("mDebug")->toPlainText().isEmpty());
        QVERIFY2(w.find<QPlainTextEdit>("mDebug")->toPlainText().contains(
                     "Values not saved: base 25.10% \u2192 31.37%"),
                 qPrintable(w.find<QPlainTextEdit>("mDebug")->toPlainText().right(300)));
    }
    if (answer == "&Save")
        QVERIFY(!w.session->unsaved());
}

QTEST_MAIN(TestLogout)
#include "tst_logout.moc"
