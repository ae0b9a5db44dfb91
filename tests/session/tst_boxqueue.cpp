#include "boxqueue.h"

#include <QRegularExpression>
#include <QTest>

// The boxes as a window would meet them: each "open" box runs the event loop for a while, as a
// modal box's exec does.
struct OpenBoxes : SessionWindow {
    QStringList log; // "open X", "close X", and what ran while one was open
    std::function<void(const QString&)> whileOpen;
    BoxQueue* boxes = nullptr;

    void open(const QString& what)
    {
        log << "open " + what;
        if (whileOpen)
            whileOpen(what);
        QTest::qWait(50);
        log << "close " + what;
    }
    void showErrorBox(const std::string& message, const QString&) override
    {
        log << QString("error open: %1").arg(boxes->errorOpen());
        open(QString::fromStdString(message));
    }
    void showSaveResult(const QString&, const QString& text) override { open(text); }
    void showNotice(const QString&, const QString& text) override { open(text); }
    void holdLogs() override {}
    void releaseLogs() override {}
    void appendProtocolLog(const QString&) override {}
    void appendDebugLog(const QString&) override {}
};

class TestBoxQueue : public QObject
{
    Q_OBJECT
private slots:
    void oneAtATime_data();
    void oneAtATime();
    void waitingBoxesAreShownFromTheEventLoop();
    void clearedBoxesAreNotShown();
};

using Box = BoxQueue::Box;

void TestBoxQueue::oneAtATime_data()
{
    // The first box is asked for at once (an error from a command) or for later (a board's
    // answer); while it is open, a second comes.
    QTest::addColumn<bool>("firstNow");
    QTest::addColumn<bool>("secondNow");
    QTest::newRow("an error, then a save's answer") << true << false;
    QTest::newRow("an error, then another error") << true << true;
    QTest::newRow("a save's answer, then an error") << false << true;
    QTest::newRow("a save's answer, then a restart") << false << false;
}

void TestBoxQueue::oneAtATime()
{
    QFETCH(bool, firstNow);
    QFETCH(bool, secondNow);
    OpenBoxes window;
    BoxQueue boxes(window);
    window.boxes = &boxes;
    QStringList after;
    window.whileOpen = [&](const QString& what) {
        if (what == "first")
            boxes.show({Box::Kind::Notice, {}, "second", "second", [&] { after << "second"; }},
                       secondNow);
    };
    boxes.show({Box::Kind::Error, {}, {}, "first", [&] { after << "first"; }}, firstNow);
    QTRY_COMPARE(window.log.filter("close").size(), 2);
    QCOMPARE(window.log.filter(QRegularExpression("^(open|close)")),
             (QStringList{"open first", "close first", "open second", "close second"}));
    QCOMPARE(after, (QStringList{"first", "second"}));
    QCOMPARE(window.log.first(), "error open: 1"); // errors meanwhile go to the debug log
    QVERIFY(!boxes.errorOpen());
}

void TestBoxQueue::waitingBoxesAreShownFromTheEventLoop()
{
    // Asked for while the board's bytes are handled: nothing opens until the handler is done.
    OpenBoxes window;
    BoxQueue boxes(window);
    window.boxes = &boxes;
    boxes.show({Box::Kind::SaveResult, {}, "saved", {}, {}}, false);
    boxes.show({Box::Kind::Notice, {}, "restarted", {}, {}}, false);
    QVERIFY(window.log.isEmpty());
    QTRY_COMPARE(window.log,
                 (QStringList{"open saved", "close saved", "open restarted", "close restarted"}));
}

void TestBoxQueue::clearedBoxesAreNotShown()
{
    OpenBoxes window;
    BoxQueue boxes(window);
    window.boxes = &boxes;
    boxes.show({Box::Kind::SaveResult, {}, "saved", {}, {}}, false);
    boxes.clear(); // the window went
    QTest::qWait(50);
    QVERIFY(window.log.isEmpty());
}

QTEST_GUILESS_MAIN(TestBoxQueue)
#include "tst_boxqueue.moc"
