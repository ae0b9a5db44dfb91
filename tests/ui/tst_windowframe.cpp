#include "mainwindow.h"
#include "messageboxes.h"
#include "testpty.h"
#include "teststore.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>

// The outer size of the window as a window manager frames it, measured by the X tools rather
// than by Qt, on a real X server with openbox (tests/ui/under-openbox).

namespace
{

struct SilentBoxes : MessageBoxes {
    void error(QWidget*, const QString&, const QString&, const QString&) override {}
    bool errorOffering(QWidget*, const QString&, const QString&, const QString&,
                       const QString&) override
    {
        return false;
    }
    void warning(QWidget*, const QString&, const QString&) override {}
};

QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The client area's size and the frame extents (left, right, top, bottom) that openbox set.
QSize OuterSize(WId window)
{
    const QString id = QString::number(window);
    const auto extents = QRegularExpression(R"(= (\d+), (\d+), (\d+), (\d+))")
                             .match(Run("xprop", {"-id", id, "_NET_FRAME_EXTENTS"}));
    const QString info = Run("xwininfo", {"-id", id});
    const auto width = QRegularExpression(R"(Width: (\d+))").match(info);
    const auto height = QRegularExpression(R"(Height: (\d+))").match(info);
    if (!extents.hasMatch() || !width.hasMatch() || !height.hasMatch())
        return {};
    return {width.captured(1).toInt() + extents.captured(1).toInt() + extents.captured(2).toInt(),
            height.captured(1).toInt() + extents.captured(3).toInt() + extents.captured(4).toInt()};
}

// The program as main() composes it, on a port that is not there, shown.
struct Shown {
    SilentBoxes boxes;
    TestStore settings;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<Session> session;
    std::unique_ptr<TfrmBrenvo> window;

    explicit Shown(bool debug)
    {
        settings.set(NoSuchPort(), debug);
        store = std::make_unique<SettingsStore>(settings.location());
        session = std::make_unique<Session>(*store);
        window = std::make_unique<TfrmBrenvo>(*session, boxes);
        session->loadSettings();
        window->showFirstTime();
    }
};

} // namespace

class TestWindowFrame : public QObject
{
    Q_OBJECT
private slots:
    void outerSize_data();
    void outerSize();
    void fitsTheScreen_data() { outerSize_data(); }
    void fitsTheScreen();
};

void TestWindowFrame::outerSize_data()
{
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QSize>("size");
    QTest::newRow("normal") << false << QSize(400, 420);
    QTest::newRow("debug") << true << QSize(730, 600);
}

void TestWindowFrame::outerSize()
{
    QFETCH(bool, debug);
    QFETCH(QSize, size);
    if (QGuiApplication::platformName() != "xcb")
        QSKIP("needs an X server with a window manager: run through tests/ui/under-openbox");
    if (QGuiApplication::primaryScreen()->availableGeometry().height() < size.height())
        QSKIP("the screen is too small for the window: fitsTheScreen checks it");
    Shown shown(debug);
    TfrmBrenvo& form = *shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE_WITH_TIMEOUT(OuterSize(form.winId()), size, 5000);
    QTest::qWait(500); // and it stays so
    QCOMPARE(OuterSize(form.winId()), size);
}

void TestWindowFrame::fitsTheScreen()
{
    // Whatever the scale (tst_windowframe_openbox_2x runs at twice it): the whole window is on
    // the screen, and so are its status bar and the link mark at its end.
    QFETCH(bool, debug);
    if (QGuiApplication::platformName() != "xcb")
        QSKIP("needs an X server with a window manager: run through tests/ui/under-openbox");
    Shown shown(debug);
    TfrmBrenvo& form = *shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(500); // the frame has come
    const QRect screen = form.screen()->availableGeometry();
    QVERIFY2(screen.contains(form.frameGeometry()),
             qPrintable(QString("%1x%2 at %3,%4 on %5x%6")
                            .arg(form.frameGeometry().width())
                            .arg(form.frameGeometry().height())
                            .arg(form.frameGeometry().x())
                            .arg(form.frameGeometry().y())
                            .arg(screen.width())
                            .arg(screen.height())));
    for (const char* name : {"sbStatus", "sbLink"}) {
        auto* widget = form.findChild<QWidget*>(name);
        QVERIFY(widget && widget->isVisible());
        const QRect global(widget->mapToGlobal(QPoint()), widget->size());
        QVERIFY2(screen.contains(global), name);
    }
}

QTEST_MAIN(TestWindowFrame)

#include "tst_windowframe.moc"
