#include "tst_mainwindow.h"

#include "datafiles.h"
#include "elidinglabel.h"
#include "localisation.h"
#include "mainwindowform.h"
#include "recorder.h"
#include "settingsdialogform.h"
#include "tcomm.h"

#include "../session/csvreader.h"
#include "formcheck.h"
#include "sessionseam.h"
#include "slowdisk.h"
#include "systemtexts.h"
#include "testpty.h"
#include "writelimit.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <functional>
#include <memory>

namespace
{

// A menu item as the operator finds it: "&Parameters/Save to EEPROM".
QAction* menuItem(const Window& w, const QString& path)
{
    // The path is cut at its first slash only: "&Parameters/Save to EEPROM" looks for the menu
    // "&Parameters" and in it the item "Save to EEPROM", so a further slash would belong to the
    // item's text. Both parts are compared with their ampersands and in the language the window
    // shows at that moment.
    for (QAction* menu : w.form->menuBar()->actions()) {
        if (menu->text() != path.section('/', 0, 0))
            continue;
        // A hidden item counts as not found, since the operator could not pick it. The search then
        // ends in a null pointer, which the callers check before they use the action.
        for (QAction* item : menu->menu()->actions()) {
            if (item->isVisible() && item->text() == path.section('/', 1))
                return item;
        }
    }
    return nullptr;
}

// A recording's rows, read back; none when it cannot be read as RFC 4180 has it.
QList<QStringList> RecordedRows(const QString& path)
{
    // A file that is not there yet and one that does not parse both give an empty list, not a
    // failure. That lets a test poll this function with QTRY_COMPARE while a recording is still
    // being written.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const Csv csv = ReadCsv(file.readAll());
    return csv.error.isEmpty() ? csv.rows : QList<QStringList>();
}

// How often this process has the file open (the tests that use it run on Linux only).
int TimesOpen(const QString& path)
{
    int times = 0;
    const QDir descriptors("/proc/self/fd");
    // Each entry in the folder is a link named by descriptor number, and QDir::System is needed to
    // list those that lead to devices, a pty among them. The comparison adds 0 or 1, so a file
    // opened twice counts twice. The number covers the whole process, the test's own descriptors
    // included, which is why the caller compares a count before with a count after.
    for (const QFileInfo& fd : descriptors.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        times += fd.symLinkTarget() == path;
    return times;
}

} // namespace

void TestMainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");

    // The control's name serves as the row's tag and as the name to look up. A row without a hint
    // expects an empty tooltip, so a hint that turns up on such a control fails the test.
    auto row = [](const char* name, const char* caption, const char* hint = "") {
        QTest::newRow(name) << QString(name) << QString(caption) << QString(hint);
    };
    row("ITarvic", "");
    row("IZolva", "");
    row("gbBaseSignal", "Base signal correction");
    row("gbTempCorr", "Coldstart Correction");
    row("btnSave", "&Save", "Press to save current parameters to eeprom.");
    row("btnReload", "&Reload", "Press to reload parameters from eeprom.");
    row("btnRescan", "&Rescan", "Press to read (newly plugged) chip parameters");
    row("btnZero", "&Zero", "Press to zero actual parameters");
    row("edtTextToSend", "");
    row("stTextToSend", "Send to Com port:");
    row("btnFelso", "Felso ->");
    row("btnAlso", "Also ->");
    row("tbFelso", "");
    row("tbAlso", "");
    row("edtSimulation", "$80 123 * base");
    row("cbSorozat", "RS232 sorozatos verziolekerdezes");
    row("pbBaseSignal", "");
    row("pbTemperature", "");
    row("btnBaseMinus125", "<<<", "Big decrease of base signal correction");
    row("btnBaseMinus3", "<", "Small decrease of base signal correction");
    row("stBase", "0.00%");
    row("btnBasePlus3", ">", "Small increase of base signal correction");
    row("btnBasePlus125", ">>>", "Big increase of base signal correction");
    row("btnTempMinus125", "<<<", "Big decrease of coldstart correction");
    row("btnTempMinus3", "<", "Small decrease of coldstart correction");
    row("stTemp", "0%");
    row("btnTempPlus3", ">", "Small increase of coldstart correction");
    row("btnTempPlus125", ">>>", "Big increase of coldstart correction");
}

void TestMainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    // The window is not shown here. The language file is read in show(), so the captions and hints
    // compared are the ones the form is built with.
    Window w(NoSuchPort(), false);
    QWidget* control = w.find<QWidget>(qPrintable(name));
    QCOMPARE(control->toolTip(), hint);
    QCOMPARE(FormCheck::caption(control), caption);
}

void TestMainWindow::layout_data()
{
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QString>("language");
    // Captions differ in length between the languages and the window differs in size between the
    // modes, so a text that fits in one combination can be cut off in another. All four are laid
    // out.
    QTest::newRow("normal mode, English") << false << "EN";
    QTest::newRow("normal mode, Hungarian") << false << "HU";
    QTest::newRow("debug mode, English") << true << "EN";
    QTest::newRow("debug mode, Hungarian") << true << "HU";
}

void TestMainWindow::layout()
{
    // Whatever the mode and the language: nothing visible covers another control, nothing
    // sticks out of the window, no caption is cut off.
    QFETCH(bool, debug);
    QFETCH(QString, language);
    Window w(NoSuchPort(), debug, language);
    w.show();
    // Without this check a language file that was not found would leave the built-in captions in
    // place, and the Hungarian rows would pass without a Hungarian text ever being laid out.
    QVERIFY(!w.session->languageStrings().empty());
    // The widest texts the board's lines put there.
    w.find<QLabel>("stBase")->setText("-12.55%");
    w.find<QLabel>("stTemp")->setText("-100%");
    // These go into panels 1 to 3; panel 0 already shows the port. The power-up count comes from
    // the board as six hexadecimal digits, so FFFFFF, or 16777215, is the longest number the first
    // of them has to hold.
    const QString panels[] = {"Powerup:16777215", "v01.00", "Tue Dec 15 12:00:00 2026"};
    for (int i = 1; i <= 3; ++i)
        w.form->statusPanel(i)->setText(panels[i - 1]);
    // The two logos are drawn one over the other by design.
    FormCheck::check(w.form.get(), {"ITarvic", "IZolva"});
}

void TestMainWindow::barsGreyWhenNotLive_data()
{
    QTest::addColumn<QString>("style");
    // The rows are whatever styles this Qt offers on the machine, so their number and names vary
    // from one platform to the next.
    for (const QString& key : QStyleFactory::keys())
        QTest::newRow(qPrintable(key)) << key;
}

void TestMainWindow::barsGreyWhenNotLive()
{
    // What the window shows of a value that is not the board's now: the bar's pixels, grey in
    // every style, and in its colour when live.
    QFETCH(QString, style);
    Window w(NoSuchPort(), false);
    w.show();
    // setStyle does not take ownership, so the test keeps the style alive itself for as long as
    // the bar draws with it.
    std::unique_ptr<QStyle> drawing(QStyleFactory::create(style));
    QVERIFY(drawing);
    for (const char* name : {"pbBaseSignal", "pbTemperature"}) {
        auto* bar = w.find<QProgressBar>(name);
        bar->setStyle(drawing.get());
        // As Windows' own palette has it: the disabled highlight is the live one.
        QPalette palette = bar->palette();
        // With both highlights alike, a bar that relies on the palette to look disabled would keep
        // its full colour. The grey asked for below then has to come from somewhere other than the
        // disabled highlight.
        palette.setColor(QPalette::Disabled, QPalette::Highlight,
                         palette.color(QPalette::Active, QPalette::Highlight));
        bar->setPalette(palette);
        bar->setValue(bar->maximum() / 2);
        // Draws the bar in the given state and returns two things: the strongest colour found in
        // its filled part, and whether that part cannot be told from the empty one. The strength
        // is the largest channel less the smallest, so a grey of 160, 160, 160 gives 0 and a blue
        // of 0, 120, 215 gives 215.
        auto colours = [bar](bool enabled) {
            bar->setEnabled(enabled);
            const QImage image = bar->grab().toImage();
            // The filled half, along the middle, inside the frame.
            int strongest = 0;
            QSet<QRgb> seen;
            const int y = image.height() / 2;
            // The bar stands at half its range, so samples from a tenth to four tenths of the
            // width lie inside the filled part and clear of the frame. On a bar 200 pixels wide
            // these are columns 20 to 79, and the empty part is sampled at column 180.
            for (int x = image.width() / 10; x < image.width() * 4 / 10; ++x) {
                const QColor colour = image.pixelColor(x, y);
                strongest = std::max(strongest,
                                     std::max({colour.red(), colour.green(), colour.blue()}) -
                                         std::min({colour.red(), colour.green(), colour.blue()}));
                seen.insert(colour.rgb());
            }
            // The fill counts as blank only when all samples have one colour and it is the empty
            // part's colour. A grey fill on a lighter grey groove is therefore still a value the
            // operator can see.
            const QColor empty = image.pixelColor(image.width() * 9 / 10, y);
            return std::tuple{strongest, seen.contains(empty.rgb()) && seen.size() == 1};
        };
        const auto [live, liveBlank] = colours(true);
        // The two limits lie far apart on purpose of the check: over 80 is plainly a colour, under
        // 16 is at most a faint tint. A washed-out colour between them fails the test in either
        // state.
        QVERIFY2(live > 80, qPrintable(QString(name) + ": no colour when live"));
        QVERIFY(!liveBlank);
        const auto [stale, staleBlank] = colours(false);
        QVERIFY2(stale < 16, qPrintable(QString(name) + ": a colour of " + QString::number(stale) +
                                        " when not live"));
        QVERIFY2(!staleBlank, qPrintable(QString(name) + ": the value is not shown"));
        // Locals are destroyed in reverse order, so the style goes before the window does. The bar
        // has to let go of it here, or it would be left pointing at a destroyed style. The palette
        // is reset so that it is the bar's own again.
        bar->setPalette(QPalette());
        bar->setStyle(nullptr);
    }
}

void TestMainWindow::tabOrder()
{
    Window w(NoSuchPort(), false);
    auto* first = w.find<QWidget>("btnZero");
    QStringList order;
    QWidget* widget = first;
    // The focus chain is a ring through all the widgets of the window, so the walk ends when it is
    // back at btnZero. Only widgets inside pnlClient that accept Tab are noted. Visibility plays
    // no part, which is why the engineering controls are in the list although this window is in
    // normal mode.
    do {
        // Tab focus is one bit of the policy, and strong focus contains it along with click focus.
        // The masked value is compared so that both kinds count as a Tab stop.
        if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
            w.find<QWidget>("pnlClient")->isAncestorOf(widget))
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != first);
    QCOMPARE(order,
             (QStringList{"btnZero", "btnRescan", "btnBaseMinus125", "btnBaseMinus3",
                          "btnBasePlus3", "btnBasePlus125", "btnTempMinus125", "btnTempMinus3",
                          "btnTempPlus3", "btnTempPlus125", "btnReload", "btnSave", "btnFelso",
                          "btnAlso", "tbFelso", "tbAlso", "edtSimulation", "cbSorozat"}));
    // The send box is in the chain but must not accept Tab, which is why it is absent from the
    // order above.
    QVERIFY(!(w.find<QWidget>("edtTextToSend")->focusPolicy() & Qt::TabFocus));
}

void TestMainWindow::engineeringControlsOnlyInDebugMode_data()
{
    QTest::addColumn<bool>("debug");
    QTest::newRow("normal mode") << false;
    QTest::newRow("debug mode") << true;
}

void TestMainWindow::engineeringControlsOnlyInDebugMode()
{
    // Below the normal window's edge a control could take the focus unseen, and Space on it
    // would write a register of the board.
    QFETCH(bool, debug);
    Pty pty;
    Window w(pty.path().toStdString(), debug);
    w.show();
    const QStringList engineering{"edtTextToSend", "stTextToSend", "btnFelso",      "btnAlso",
                                  "tbFelso",       "tbAlso",       "edtSimulation", "cbSorozat"};
    for (const QString& name : engineering)
        QCOMPARE(w.find<QWidget>(qPrintable(name))->isVisible(), debug);

    // In the tab order btnSave is followed by btnFelso. In normal mode btnFelso and the controls
    // after it are hidden, Qt passes over hidden widgets, and the next stop is btnZero at the
    // start of the ring.
    w.find<QWidget>("btnSave")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString(debug ? "btnFelso" : "btnZero"));
    QStringList reached;
    // Thirty presses are more than one full round: the client panel has 18 Tab stops, 12 of them
    // outside the engineering panel. A hidden control that could still be reached would turn up in
    // the list.
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    for (const QString& name : engineering)
        QVERIFY2(debug || !reached.contains(name), qPrintable(name));
}

void TestMainWindow::everyRowNamesOneObject()
{
    // A misspelt name in a form's rows would leave a control unbuilt, a menu item in no menu,
    // or a text on nothing.
    Window w(NoSuchPort(), true);
    // The names are gathered from the same tables that the forms are built from, so a new row is
    // covered without a change here. A name may occur several times, for example as the parent of
    // many controls, and is then simply looked up again.
    QStringList names;
    for (const mainform::Control& row : mainform::Controls)
        names << row.name << row.parent;
    for (const mainform::Menu& menu : mainform::Menus)
        names << menu.name;
    for (const mainform::MenuItem& item : mainform::MenuItems)
        names << item.menu << item.name;
    for (const mainform::Pane& pane : mainform::Panes)
        names << pane.name;
    for (const mainform::Panel& panel : mainform::Panels)
        names << panel.name;
    for (const settingsform::Control& row : settingsform::Controls)
        names << row.name << row.parent;
    // Rows may leave a name or a parent empty. An empty name identifies no single object, so it
    // must not reach the lookup below.
    names.removeAll(QString());
    // Exactly one match is asked for: none means that the object was not built or is misspelt, two
    // mean that a lookup by name could return the wrong one. The search goes down from the main
    // window, so it also finds the settings dialog's controls, which live below it.
    for (const QString& name : names)
        QVERIFY2(w.form->findChildren<QObject*>(name).size() == 1, qPrintable(name));
    QCOMPARE(w.form->settingsDialog()->objectName(), QString(settingsform::Name));
}

void TestMainWindow::startState()
{
    // What the operator sees before the board has said anything.
    Window w(NoSuchPort(), true);
    QCOMPARE(w.form->windowTitle(), QString("Brenvo injector pulse modifier - v1.0"));
    QCOMPARE(w.form->statusPanel(0)->text(), QString(NoSuchPort())); // the port from the store
    for (int i = 1; i < 4; ++i)
        QCOMPARE(w.form->statusPanel(i)->text(), QString()); // nothing from a board yet
    QVERIFY(!w.find<QCheckBox>("cbSorozat")->isChecked());   // no version query running
    // The debug pane is the program's record; the protocol pane takes notes.
    QTest::keyClicks(w.find<QPlainTextEdit>("mDebug"), "x");
    // The same key goes to both panes. It must leave no trace in the debug pane and must appear in
    // the protocol pane, which tells a read-only pane apart from one that merely received no keys.
    QTest::keyClicks(w.find<QPlainTextEdit>("mProtocol"), "x");
    QVERIFY(w.debugLines().isEmpty());
    QCOMPARE(w.find<QPlainTextEdit>("mProtocol")->toPlainText(), QString("x"));
}

void TestMainWindow::barsShowTheShare_data()
{
    QTest::addColumn<QString>("line"); // as the board sends it
    QTest::addColumn<QString>("bar");
    QTest::addColumn<double>("share"); // of the bar that is filled
    QTest::newRow("base at its top") << "$80 255 * base"
                                     << "pbBaseSignal" << 1.0;
    QTest::newRow("base at none") << "$80 0 * base"
                                  << "pbBaseSignal" << 0.0;
    QTest::newRow("coldstart at 400%") << "$81 400 * cold"
                                       << "pbTemperature" << 1.0;
    QTest::newRow("coldstart at 100%") << "$81 100 * cold"
                                       << "pbTemperature" << 0.25;
}

void TestMainWindow::barsShowTheShare()
{
    QFETCH(QString, line);
    QFETCH(QString, bar);
    QFETCH(double, share);
    Window w(NoSuchPort(), true);
    w.show();
    auto* simulation = w.find<QLineEdit>("edtSimulation");
    // A line entered in the simulation box is treated as if the board had sent it, so the bars can
    // be tested without a port.
    simulation->setText(line);
    simulation->setFocus();
    QTest::keyClick(simulation, Qt::Key_Return);
    auto* shown = w.find<QProgressBar>(qPrintable(bar));
    // The share is worked out from the bar's own range, whatever its units are. A coldstart of 100
    // on a bar that runs to 400 gives 100 / 400 = 0.25. The cast comes before the division, since
    // whole numbers would give 0.
    QCOMPARE(double(shown->value() - shown->minimum()) / (shown->maximum() - shown->minimum()),
             share);
    QVERIFY(!shown->isTextVisible()); // the value is the text beside or below it
}

void TestMainWindow::menuCommands_data()
{
    QTest::addColumn<QString>("item"); // as the menu bar shows it: menu, item
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("effect"); // EN: the window starts in Hungarian
    QTest::newRow("Exit") << "&File/E&xit" << QKeySequence("Ctrl+X") << "closed";
    QTest::newRow("Settings") << "&Tools/&Settings" << QKeySequence() << "settings shown";
    QTest::newRow("Clear") << "&Tools/&Clear debug window" << QKeySequence("Ctrl+D")
                           << "panes cleared";
    QTest::newRow("Magyar") << "&Tools/&Magyar" << QKeySequence("Ctrl+M") << "HU";
    // The path is Hungarian in this row because the window starts in Hungarian when the effect
    // expected is English. An item is looked up in the language shown before the command is given.
    QTest::newRow("English") << "&Eszközök/&English" << QKeySequence("Ctrl+E") << "EN";
}

void TestMainWindow::menuCommands()
{
    // The parameter commands' keys and items are tested with their buttons (keysAndButtons).
    QFETCH(QString, item);
    QFETCH(QKeySequence, key);
    QFETCH(QString, effect);
    // The key and the menu item each get a window of their own, so that the effect of one cannot
    // pass for the effect of the other. A command without a key, such as Settings, is tried
    // through the menu only.
    for (bool useKey : {true, false}) {
        if (useKey && key.isEmpty())
            continue;
        // The window starts in the language that the command does not choose. For "HU" it starts
        // in English, so a command that does nothing leaves the wrong title and fails.
        Window w(NoSuchPort(), true, effect == "EN" ? "HU" : "EN");
        w.show();
        QAction* action = menuItem(w, item);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), key);
        auto* simulation = w.find<QLineEdit>("edtSimulation");
        simulation->setFocus();
        QTest::keyClick(simulation, Qt::Key_Return); // something in both panes
        if (useKey)
            QTest::keySequence(w.form.get(), key);
        else
            action->trigger();
        if (effect == "closed") {
            QVERIFY(!w.form->isVisible());
        } else if (effect == "settings shown") {
            QVERIFY(w.form->settingsDialog()->isVisible());
        } else if (effect == "panes cleared") {
            QVERIFY(w.debugLines().isEmpty());
            QVERIFY(w.find<QPlainTextEdit>("mProtocol")->toPlainText().isEmpty());
        } else {
            QCOMPARE(w.form->windowTitle(), effect == "HU"
                                                ? "Brenvo injektor impulzus módosító - v1.0"
                                                : "Brenvo injector pulse modifier - v1.0");
            // The two language items exclude each other, so both are checked: one ticked and the
            // other not.
            QCOMPARE(w.form->findChild<QAction*>("mMagyar")->isChecked(), effect == "HU");
            QCOMPARE(w.form->findChild<QAction*>("mEnglish")->isChecked(), effect == "EN");
        }
        QCOMPARE(w.boxes.shown.size(), 1); // the port that is not there, nothing more
    }
}

void TestMainWindow::windowSize_data()
{
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QSize>("size");
    QTest::newRow("normal") << false << QSize(400, 420);
    QTest::newRow("debug") << true << QSize(730, 600);
}

void TestMainWindow::windowSize()
{
    // The window as the operator gets it, frame included, and keeps it.
    QFETCH(bool, debug);
    QFETCH(QSize, size);
    Window w(NoSuchPort(), debug);
    w.show();
    QCOMPARE(w.form->frameGeometry().size(), size);
    // Equal minimum and maximum sizes are what keeps the operator from resizing the window.
    QCOMPARE(w.form->minimumSize(), w.form->maximumSize());
    QCOMPARE(w.find<QWidget>("pnlRight")->isVisible(), debug);
    QCOMPARE(w.form->findChild<QAction*>("mClear")->isVisible(), debug);
    // The engineering panel is in view only at the debug height.
    const QPoint panelTop = w.find<QWidget>("edtTextToSend")->mapTo(w.form.get(), QPoint(0, 0));
    QCOMPARE(panelTop.y() < w.form->statusBar()->y(), debug);
    QCOMPARE(w.boxes.shown.size(), 1); // the port that is not there
}

void TestMainWindow::logos_data()
{
    QTest::addColumn<bool>("zolva");
    QTest::addColumn<bool>("company");
    QTest::addColumn<QRect>("tarvic");
    QTest::addColumn<bool>("installed"); // in the installed data folder, not the working one
    // The label ITarvic, which shows company.bmp, has the narrow place at x 139 only when both
    // pictures are there. If either is missing it takes the wide place, 300 pixels from x 51, even
    // when it is its own picture that is missing.
    QTest::newRow("both") << true << true << QRect(139, 8, 210, 73) << false;
    QTest::newRow("zolva missing") << false << true << QRect(51, 8, 300, 73) << false;
    QTest::newRow("company missing") << true << false << QRect(51, 8, 300, 73) << false;
    QTest::newRow("both missing") << false << false << QRect(51, 8, 300, 73) << false;
    QTest::newRow("both installed") << true << true << QRect(139, 8, 210, 73) << true;
    QTest::newRow("zolva only installed") << true << false << QRect(51, 8, 300, 73) << true;
}

void TestMainWindow::logos()
{
    QFETCH(bool, zolva);
    QFETCH(bool, company);
    QFETCH(QRect, tarvic);
    QFETCH(bool, installed);
    // One folder gets the pictures and the other stays empty. The row decides which is the working
    // folder and which the installed one, so a picture that appears can only have come from the
    // place under test.
    QTemporaryDir dir, empty;
    QVERIFY(QDir(dir.path()).mkdir("Media"));
    if (zolva)
        QVERIFY(QFile::copy(DATA_DIR "/Media/zolva.bmp", dir.filePath("Media/zolva.bmp")));
    if (company)
        QVERIFY(QFile::copy(DATA_DIR "/Media/company.bmp", dir.filePath("Media/company.bmp")));
    const QString previous = QDir::currentPath();
    // The working folder and the installed data folder belong to the whole process. They are
    // changed just for the construction of the window, which loads the pictures, and are put back
    // before the first comparison: a failing comparison leaves the function at once, and later
    // tests would otherwise start in a folder that has been removed.
    QDir::setCurrent(installed ? empty.path() : dir.path());
    SetInstalledDataFolder(installed ? dir.path() : empty.path());
    Window w(NoSuchPort(), false);
    SetInstalledDataFolder({});
    QDir::setCurrent(previous);
    QCOMPARE(w.find<QLabel>("ITarvic")->geometry(), tarvic);
    QCOMPARE(w.find<QLabel>("IZolva")->pixmap().isNull(), !zolva);
    QCOMPARE(w.find<QLabel>("ITarvic")->pixmap().isNull(), !company);
    // A missing picture is not reported to the operator. The port's error box is not in the list
    // either, because the window is never shown.
    QVERIFY(w.boxes.shown.isEmpty());
}

void TestMainWindow::keysAndButtons_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("item"); // as the menu bar shows it: menu, item
    QTest::addColumn<QByteArray>("bytes");
    const QString menu = "&Parameters/";
    QTest::newRow("F1") << int(Qt::Key_F1) << "btnBaseMinus125" << menu + "Decrease Base by 12,5%"
                        << QByteArray("B-\r");
    QTest::newRow("F2") << int(Qt::Key_F2) << "btnBaseMinus3" << menu + "Decrease Base by 3%"
                        << QByteArray("B<\r");
    QTest::newRow("F3") << int(Qt::Key_F3) << "btnBasePlus3" << menu + "Increase Base by 3%"
                        << QByteArray("B>\r");
    QTest::newRow("F4") << int(Qt::Key_F4) << "btnBasePlus125" << menu + "Increase Base by 12,5%"
                        << QByteArray("B+\r");
    QTest::newRow("F5") << int(Qt::Key_F5) << "btnTempMinus125" << menu + "Decrease Temp by 12,5%"
                        << QByteArray("C-\r");
    QTest::newRow("F6") << int(Qt::Key_F6) << "btnTempMinus3" << menu + "Decrease Temp by 3%"
                        << QByteArray("C<\r");
    QTest::newRow("F7") << int(Qt::Key_F7) << "btnTempPlus3" << menu + "Increase Temp by 3%"
                        << QByteArray("C>\r");
    QTest::newRow("F8") << int(Qt::Key_F8) << "btnTempPlus125" << menu + "Increase Temp by 12,5%"
                        << QByteArray("C+\r");
    QTest::newRow("F9") << int(Qt::Key_F9) << "btnReload" << menu + "Reload from EEPROM"
                        << QByteArray("R\r");
    QTest::newRow("F10") << int(Qt::Key_F10) << "btnSave" << menu + "Save to EEPROM"
                         << QByteArray("S\r");
}

void TestMainWindow::keysAndButtons()
{
    // The key, the button and the menu item, each on its own, send the same command.
    QFETCH(int, key);
    QFETCH(QString, button);
    QFETCH(QString, item);
    QFETCH(QByteArray, bytes);
    // Each way starts with a new pty and a new session. A command repeated within one session can
    // be sent in a shorter form, so only a fresh session makes all three ways send the same bytes.
    for (const char* way : {"key", "button", "menu item"}) {
        Pty pty;
        Window w(pty.path().toStdString(), false);
        w.show();
        QAction* action = menuItem(w, item);
        QVERIFY2(action, qPrintable(item));
        QCOMPARE(action->shortcut(), QKeySequence(key)); // what the menu shows beside it
        // The loop variable is a plain pointer to characters, and comparing two of those would
        // compare addresses. The string_view makes it a comparison of the text.
        if (way == std::string_view("key"))
            QTest::keyClick(w.form.get(), Qt::Key(key));
        else if (way == std::string_view("button"))
            w.find<QPushButton>(qPrintable(button))->click();
        else
            action->trigger();
        QVERIFY2(pty.readFor(bytes.size(), 2000) == bytes, way);
        QVERIFY(w.boxes.shown.isEmpty());
    }
}

void TestMainWindow::stepsFromStartUp()
{
    Pty pty;
    Window w(pty.path().toStdString(), true);
    w.show();
    // The session remembers which group was adjusted last and leaves its letter out when the next
    // step is in the same group. The second base step is therefore a bare ">", while the change to
    // coldstart sends "C-" and the return to base "B<". With a CR after each that is 3 + 2 + 3 + 3
    // = 11 bytes.
    for (const char* name : {"btnBasePlus3", "btnBasePlus3", "btnTempMinus125", "btnBaseMinus3"})
        w.find<QPushButton>(name)->click();
    QCOMPARE(pty.readFor(11, 2000), QByteArray("B>\r>\rC-\rB<\r"));
    const QString sent = "@ sent to " + pty.path() + ": ";
    QCOMPARE(w.debugLines(), (QStringList{sent + "B>", sent + ">", sent + "C-", sent + "B<"}));
}

void TestMainWindow::sendWithoutPort()
{
    Window w(NoSuchPort(), true);
    w.show();
    // Showing the window tries the port and reports the failure. An entry in this list reads kind,
    // title and text with bars between them; a question adds its buttons at the end.
    QCOMPARE(w.boxes.shown,
             QStringList{"error|Brenvo injector pulse modifier|Error accessing specified "
                         "device (Error: 2) "});
    // A step that could not be sent is reported in a second box, is not logged as sent, and does
    // not set the remembered group. Had the group been set to base, the next step would go out as
    // a bare ">" to a board that was never told the group.
    w.find<QPushButton>("btnBasePlus3")->click();
    QCOMPARE(w.boxes.shown.size(), 2);
    QVERIFY(w.debugLines().isEmpty());
    QCOMPARE(w.session->board().adjustGroup, AdjustGroup::None);

    Pty pty; // the adapter is plugged in: the next send opens it, in full form
    // Choosing a port that works is enough to recover. The step after it goes out as "B>" with its
    // letter, and no further box appears.
    w.session->choosePort(pty.path().toStdString());
    w.find<QPushButton>("btnBasePlus3")->click();
    QCOMPARE(pty.readFor(3, 2000), QByteArray("B>\r"));
    QCOMPARE(w.boxes.shown.size(), 2);
}

void TestMainWindow::failingTimerShowsOneBox()
{
    Window w(NoSuchPort(), true);
    w.show();
    w.boxes.shown.clear();
    // The periodic query keeps failing: one box, then only debug lines until it works again.
    w.find<QCheckBox>("cbSorozat")->click();
    // Two debug lines mean that the query has failed at least twice, and only then does a single
    // box prove that repeated failures are kept quiet.
    QTRY_VERIFY(w.debugLines().size() >= 2);
    QCOMPARE(w.boxes.shown.size(), 1);
    QVERIFY(w.debugLines().front().startsWith("* Error accessing specified device"));

    Pty pty;
    w.session->choosePort(pty.path().toStdString());
    // Two queries are read from the working port before it is taken away again. They show that the
    // run of failures is over, so the next failure has to count as the start of a new run.
    QCOMPARE(pty.readFor(4, 2000), QByteArray("V\rV\r"));
    w.session->choosePort(NoSuchPort());
    QTRY_COMPARE(w.boxes.shown.size(), 2); // a new run of failures is reported again
    w.find<QCheckBox>("cbSorozat")->click();

    // Unticked in the middle of a run, then ticked again: the new run gets its own box.
    w.find<QCheckBox>("cbSorozat")->click();
    // The port is still the one that fails, so no query has succeeded since the second box.
    // Unticking alone must end the run, or this third box would not come.
    QTRY_COMPARE(w.boxes.shown.size(), 3);
    w.find<QCheckBox>("cbSorozat")->click();
}

void TestMainWindow::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // The ending decides: a message that ends in a letter or a digit gets a full stop, one that
    // ends in a space, a full stop or a bracket stays as it is.
    QTest::newRow("letter gets a full stop") << "Cannot open file Language_EN.ini"
                                             << "Cannot open file Language_EN.ini.";
    QTest::newRow("space gets none") << "Error (Error: 2) "
                                     << "Error (Error: 2) ";
    QTest::newRow("full stop gets none") << "Done."
                                         << "Done.";
    QTest::newRow("bracket gets none") << "x (y)"
                                       << "x (y)";
    QTest::newRow("digit gets one") << "code 5"
                                    << "code 5.";
}

void TestMainWindow::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    Window w(NoSuchPort(), false);
    // guarded() runs the function and turns an exception from it into an error box, so any message
    // can be tried without causing a real fault. The window is not shown, so the port's own error
    // is not in the list.
    w.session->guarded([&] { throw std::runtime_error(message.toStdString()); });
    QCOMPARE(w.boxes.shown, QStringList{"error|Brenvo injector pulse modifier|" + shown});
}

void TestMainWindow::rescan()
{
    Pty pty;
    Window w(pty.path().toStdString(), false);
    w.show();
    w.find<QPushButton>("btnBasePlus3")->click();
    QCOMPARE(pty.readFor(3, 2000), QByteArray("B>\r"));
    w.find<QPushButton>("btnRescan")->click();
    // Pressed while the rescan runs: it waits for its end, and the window keeps painting.
    w.find<QPushButton>("btnBasePlus3")->click();
    // The board's line arrives while the rescan is still running. That the label follows it shows
    // that the rescan does not block the event loop.
    pty.write("Base:+064%\r");
    QTRY_COMPARE(w.find<QLabel>("stBase")->text(), QString("12.55%"));
    // The reopened port starts in full form.
    QCOMPARE(pty.readFor(17, 3000), QByteArray("I\r$00\r$01\r$02\rB>\r"));
}

void TestMainWindow::engineeringPanel()
{
    Pty pty;
    Window w(pty.path().toStdString(), true);
    w.show();
    w.find<QPushButton>("btnFelso")->click();
    w.find<QPushButton>("btnAlso")->click();
    // The value is used by the next press of the button only. The 20 bytes read next are exactly
    // the two commands of 10 bytes from the presses before, and a command sent by the move would
    // show up ahead of the 0A read after them.
    w.find<QSlider>("tbFelso")->setValue(10); // moving sends nothing
    QCOMPARE(pty.readFor(20, 2000), QByteArray("W R06B:40\rW R06B:80\r"));
    // The slider's value goes out as two hexadecimal digits, so 10 becomes 0A with its leading
    // zero.
    w.find<QPushButton>("btnFelso")->click();
    QCOMPARE(pty.readFor(10, 2000), QByteArray("W R06B:0A\r"));

    auto* send = w.find<QLineEdit>("edtTextToSend");
    send->setFocus();
    QTest::keyClick(send, Qt::Key_Return); // empty box: a lone CR
    // The V is typed before the reply to the empty line is checked, and must not go out by itself.
    // It is sent by the keypad's Enter, which has a key code of its own and must act as Return
    // does.
    QTest::keyClicks(send, "V");
    QCOMPARE(pty.readFor(1, 2000), QByteArray("\r"));
    QTest::keyClick(send, Qt::Key_Enter);
    QCOMPARE(pty.readFor(2, 2000), QByteArray("V\r"));
    // The text stays in the box, selected, so that the next thing typed replaces it and Return
    // alone repeats it.
    QCOMPARE(send->selectedText(), QString("V"));
    const QString sent = "@ sent to " + pty.path() + ": ";
    // The first three log lines belong to the register commands above and are skipped. The empty
    // line is logged too, as a prefix with nothing after it.
    QCOMPARE(w.debugLines().mid(3), (QStringList{sent, sent + "V"}));
}

void TestMainWindow::simulationWithPortClosed()
{
    Window w(NoSuchPort(), true);
    w.show();
    // The box about the port came with show(). It is cleared so that the check below speaks of the
    // simulated line alone.
    w.boxes.shown.clear();
    auto* simulation = w.find<QLineEdit>("edtSimulation");
    simulation->setFocus();
    QTest::keyClick(simulation, Qt::Key_Return);
    // The box still holds the text it is built with, "$80 123 * base". The value is kept raw, and
    // the bar shows it raw; the label shows it scaled so that 255 is 50%: 123 * 50 / 255 = 24.12%.
    QCOMPARE(w.session->board().baseCorrection, 123);
    QCOMPARE(w.find<QLabel>("stBase")->text(), QString("24.12%"));
    QCOMPARE(w.find<QProgressBar>("pbBaseSignal")->value(), 123);
    // A simulated line sets values but says nothing about the link, so the state stays NoPort. It
    // needs no port either, so no box is shown.
    QCOMPARE(w.session->link().state, LinkState::NoPort);
    QVERIFY(w.boxes.shown.isEmpty());
    QCOMPARE(w.debugLines(),
             (QStringList{QString("@ sent to %1: $80 123 * base").arg(NoSuchPort()),
                          QString("* input from %1: $80 123 * base").arg(NoSuchPort())}));
    QCOMPARE(w.find<QPlainTextEdit>("mProtocol")->toPlainText(), QString("Base correction: 123"));
}

void TestMainWindow::clearPanes()
{
    Window w(NoSuchPort(), true);
    w.show();
    auto* simulation = w.find<QLineEdit>("edtSimulation");
    simulation->setFocus();
    QTest::keyClick(simulation, Qt::Key_Return);
    QVERIFY(!w.debugLines().isEmpty());
    // The key goes to the window while the focus is in the simulation box, as it would in use, and
    // one command empties both panes.
    QTest::keyClick(w.form.get(), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(w.debugLines().isEmpty());
    QVERIFY(w.find<QPlainTextEdit>("mProtocol")->toPlainText().isEmpty());
}

void TestMainWindow::panesKeepTheirLastLines()
{
    // A board talking for hours in debug mode: the panes keep the newest lines, not every line.
    Pty pty;
    Window w(pty.path().toStdString(), true);
    w.show();
    w.find<QPushButton>("btnZero")->click(); // opens the port
    QByteArray lines;
    for (int i = 1; i <= 6000; ++i)
        lines += "DATA " + QByteArray::number(i) + "\r"; // logged as it stands
    // The lines come to nearly 59,000 bytes, far more than a pty holds at once. They can only be
    // delivered while the window reads, so its event loop has to run during the write.
    QVERIFY(pty.writeWhileRunning(lines, 10000));
    auto* protocol = w.find<QPlainTextEdit>("mProtocol");
    auto* debug = w.find<QPlainTextEdit>("mDebug");
    QTRY_COMPARE(protocol->document()->lastBlock().text(), QString("DATA 6000"));
    // The limit counts text blocks, one to a line. There is no empty block at the end, since the
    // last block was just found to be DATA 6000.
    QCOMPARE(protocol->blockCount(), 5000);
    QCOMPARE(debug->blockCount(), 5000);
    // Text removed from the top would live on in the undo history if the panes kept one, and
    // memory would grow in spite of the limit on lines.
    for (auto* pane : {protocol, debug}) // nor do they keep what they dropped
        QCOMPARE(pane->document()->availableUndoSteps(), 0);
    // With 6000 lines sent and 5000 kept, the oldest one left is 6000 - 5000 + 1 = 1001.
    QCOMPARE(protocol->document()->firstBlock().text(), QString("DATA 1001"));
    QCOMPARE(debug->document()->lastBlock().text(), "* input from " + pty.path() + ": DATA 6000");
}

void TestMainWindow::partialLineGoesWithHangUp()
{
    // An adapter pulled out mid-line and a board plugged in again: the new board's first line
    // stands on its own.
    const QString port = Pty::SparePortName();
    // Both ptys must appear under the same name, so it is chosen once in advance. The first one is
    // held by a pointer so that it can be destroyed, which is the unplugging, while the window
    // lives on.
    auto first = std::make_unique<Pty>(port);
    Window w(port.toStdString(), false);
    w.show();
    w.find<QPushButton>("btnZero")->click();
    QCOMPARE(first->readFor(2, 2000), QByteArray("Z\r"));
    first->write("$00 PARTIAL-OLD");
    // The piece of line has no CR and stays in the session's buffer. Waiting until it is there
    // matters: if the hang-up came first, the buffer would be empty anyway and the test would
    // prove nothing.
    QTRY_VERIFY(SessionSeam::bufferedBytes(*w.session) > 0);
    first.reset(); // unplugged
    // The session must have noticed the hang-up before the name is used again, or the next command
    // could meet the old connection.
    QTRY_COMPARE(w.session->link().state, LinkState::NoPort);

    Pty second(port);
    w.find<QPushButton>("btnZero")->click(); // reopens the port
    QCOMPARE(second.readFor(2, 2000), QByteArray("Z\r"));
    second.write("$00 NEW\r");
    // If the old piece were still in the buffer, the line would read "$00 PARTIAL-OLD$00 NEW" and
    // the product id would not be NEW.
    QTRY_COMPARE(w.session->board().productId, std::string("NEW"));
    QVERIFY(w.boxes.shown.isEmpty());
}

void TestMainWindow::outsideTextIsPlain()
{
    // A board's texts and the error boxes' texts are shown as they stand, never as markup.
    Window w(NoSuchPort(), true);
    w.show();
    auto* simulation = w.find<QLineEdit>("edtSimulation");
    // The line that starts with $04 fills panel 2. Read as markup it would show a bold v1 without
    // its tags.
    simulation->setText("$04 <b>v1</b>");
    simulation->setFocus();
    QTest::keyClick(simulation, Qt::Key_Return);
    QCOMPARE(w.form->statusPanel(2)->text(), QString("<b>v1</b>"));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(w.form->statusPanel(i)->textFormat(), Qt::PlainText);

    MessageBoxes real;
    QString text, informative;
    QSize size;
    // error() does not return until the box is closed. The timer is therefore set before the call,
    // and fires inside the box's own event loop, where the box is the active modal window.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        size = box->size();
        for (auto* label : box->findChildren<QLabel*>()) {
            // These are the names Qt itself gives to the two labels of a message box. A label that
            // would interpret markup leaves the text empty, and the comparison below fails.
            if (label->objectName() == "qt_msgbox_label")
                text = label->textFormat() == Qt::PlainText ? label->text() : QString();
            if (label->objectName() == "qt_msgbox_informativelabel")
                informative = label->textFormat() == Qt::PlainText ? label->text() : QString();
        }
        // Closing the box is what lets error() return, so it comes after everything has been read
        // from it.
        box->accept();
    });
    real.error(w.form.get(), "Brenvo", "<img src=x width=20000 height=20000>", "<h1>why</h1>");
    QCOMPARE(text, QString("<img src=x width=20000 height=20000>"));
    QCOMPARE(informative, QString("<h1>why</h1>"));
    // Taken as markup, the image would ask for 20000 by 20000 pixels and stretch the box with it.
    QVERIFY2(size.width() < 1000 && size.height() < 1000, "the box grew with the markup");
}

void TestMainWindow::portPanelKeepsTheNameEnd_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("a short name") << "COM3";
    QTest::newRow("port 10 and above") << "COM12";
    QTest::newRow("a placeholder") << "COM??";
    // %dev/: the device path of the name, in the suite's own device folder (\\.\ on Windows).
    QTest::newRow("a device path") << "%dev/ttyUSB1";
    QTest::newRow("a long link")
        << "%dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
}

void TestMainWindow::portPanelKeepsTheNameEnd()
{
    // The panel is 45 pixels wide: a name that does not fit is drawn shortened at its start, so
    // that COM12 never reads as COM1; the whole name stays its text.
    QFETCH(QString, port);
    // The five characters of "%dev/" are cut off and PathFor puts the platform's own prefix in
    // front of the rest, so the row gives a full device path on each system.
    if (port.startsWith("%dev/"))
        port = QString::fromStdString(TComm::PathFor(port.mid(5).toStdString()));
    Window w(port.toStdString(), false);
    w.show();
    auto* panel = dynamic_cast<ElidingLabel*>(w.form->statusPanel(0));
    QVERIFY(panel);
    QCOMPARE(panel->text(), port);
    // text() stays the whole name and shownText() is what is drawn, which has to fit between the
    // panel's margins.
    const QString shown = panel->shownText();
    QVERIFY2(panel->fontMetrics().horizontalAdvance(shown) <= panel->contentsRect().width(),
             qPrintable(shown));
    if (shown != port) {
        // A shortened name is one ellipsis followed by the end of the real name: "…port0" would
        // pass, "COM1…" would not. The length is checked as well, because an ellipsis alone leaves
        // an empty rest, and every name ends with that.
        QVERIFY2(shown.startsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.size() > 1 && port.endsWith(shown.mid(1)), qPrintable(shown));
    }
    // Names this long cannot fit into the panel. Without this check a panel that never shortened
    // would skip the block above unnoticed.
    if (port.size() > 20)
        QVERIFY(shown != port);
}

void TestMainWindow::portNamesAreUtf8()
{
    // Device names on Linux are file names, in UTF-8; the tooltip names the device opened.
    QTemporaryDir dir;
    // The file is never made, so the port cannot be opened. The name must still reach the panel,
    // the tooltip and the debug lines unharmed.
    const QString name = dir.filePath("pét");
    const std::string port = name.toStdString();
    Window w(port, true);
    w.show();
    QCOMPARE(w.form->statusPanel(0)->text(), name);
    QCOMPARE(w.form->statusPanel(0)->toolTip(), QString::fromStdString(TComm::PathFor(port)));
    auto* simulation = w.find<QLineEdit>("edtSimulation");
    simulation->setFocus();
    QTest::keyClick(simulation, Qt::Key_Return);
    QCOMPARE(w.debugLines().mid(w.debugLines().size() - 2),
             (QStringList{"@ sent to " + name + ": $80 123 * base",
                          "* input from " + name + ": $80 123 * base"}));
    // A bare name and a path are shown differently: the panel keeps the name as it was chosen,
    // while the tooltip gives the path that PathFor makes of it.
    const std::string bare = BareNameOfAbsentPort().toStdString();
    w.session->choosePort(bare);
    QCOMPARE(w.form->statusPanel(0)->text(), QString::fromStdString(bare));
    QCOMPARE(w.form->statusPanel(0)->toolTip(),
             QString::fromStdString(TComm::PathFor(bare))); // the path opened
}

void TestMainWindow::untypableCharacterRefused_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    QTest::newRow("send box, CJK") << "edtTextToSend" << QString("V\u4E2D")
                                   << "Cannot send \"\u4E2D\" (U+4E2D): the board's character "
                                      "set, Windows-1250, has no such character.";
    // This character lies beyond U+FFFF, so a QString holds it as a pair of two units. The message
    // has to name the character as a whole, U+1F600, and not half of the pair.
    QTest::newRow("simulation box, emoji")
        << "edtSimulation" << QString("$00 ") + QString::fromUcs4(U"\U0001F600")
        << "Cannot send \"" + QString::fromUcs4(U"\U0001F600") +
               "\" (U+1F600): the board's character set, Windows-1250, has no such character.";
}

void TestMainWindow::untypableCharacterRefused()
{
    // Never a different byte than the operator typed, without a word.
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, error);
    Pty pty;
    Window w(pty.path().toStdString(), true);
    w.show();
    w.boxes.shown.clear();
    auto* edit = w.find<QLineEdit>(qPrintable(box));
    edit->setText(typed);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(w.boxes.shown, QStringList{"error|Brenvo injector pulse modifier|" + error});
    // Nothing may arrive, so this read is expected to run its full 300 milliseconds. The whole
    // line is refused, including the V or the "$00" that could have been sent.
    QCOMPARE(pty.readFor(1, 300), QByteArray());
    // In the simulation box the refused line must not be taken as the board's either, or it would
    // have set the product id.
    QVERIFY(w.session->board().productId.empty());

    edit->setText("V\u0151"); // ő is in the code page: it goes out as its byte
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(w.boxes.shown.size(), 1);
    // Only the send box puts its text on the wire; the other takes it as input. In Windows-1250
    // the letter is the single byte F5.
    if (box == "edtTextToSend")
        QCOMPARE(pty.readFor(3, 2000), QByteArray("V\xF5\r"));
}

void TestMainWindow::adviceInTheErrorBox()
{
    Window w(NoSuchPort(), false);
    w.show();
    QCOMPARE(w.boxes.shown, QStringList{"error|Brenvo injector pulse modifier|Error accessing "
                                        "specified device (Error: 2) "});
    QCOMPARE(w.boxes.informative, QStringList{NoPortAdvice(NoSuchPort())});
}

void TestMainWindow::noPortChosenYet_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("advice");
    QTest::addColumn<QString>("offered");
    QTest::newRow("English") << "EN"
                             << "No serial port is chosen yet. Choose the port under Tools > "
                                "Settings."
                             << "&Find board";
    QTest::newRow("Hungarian") << "HU"
                               << "Még nincs kiválasztva soros port. Válassza ki a portot az "
                                  "Eszközök > Beállítások menüben."
                               << "Vezérlő &keresése";
    QTest::newRow("a file without the new key") << "XX"
                                                << "No serial port is chosen yet. Choose the "
                                                   "port under Tools > Settings."
                                                << "&Find board";
}

void TestMainWindow::noPortChosenYet()
{
    // A first start: the port is the store's placeholder, which names no device.
    QFETCH(QString, language);
    QFETCH(QString, advice);
    QFETCH(QString, offered);
    QTemporaryDir dir;
    for (const char* file : {"Language_EN.ini", "Language_HU.ini"})
        QVERIFY(QFile::copy(QString(DATA_DIR) + "/" + file, dir.filePath(file)));
    // Stands for a language file that has one key and lacks the one for the advice. The English
    // text must be used in its place, for the button as well.
    QFile older(dir.filePath("Language_XX.ini"));
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("menuFile=&File\r\n");
    older.close();
    const QString previous = QDir::currentPath();
    // The language files are read from the working folder in show(), so the folder is changed
    // until then and put back before the first check that could leave the function.
    QDir::setCurrent(dir.path());
    Window w("COM??", false, language);
    w.show();
    QDir::setCurrent(previous);
    QCOMPARE(w.boxes.shown, QStringList{"error|Brenvo injector pulse modifier|Error accessing "
                                        "specified device (Error: " +
                                        QString::number(NoPortYetError) + ") "});
    QCOMPARE(w.boxes.informative, QStringList{advice});
    QCOMPARE(w.boxes.offered, QStringList{offered}); // not taken: no search follows
    // The dialog would open from the event loop, after show() has returned. One turn of the loop
    // gives a wrongly started search the chance to appear before the dialog is found hidden.
    QTest::qWait(0);
    QVERIFY(w.form->settingsDialog()->isHidden());
}

void TestMainWindow::firstStartFindsTheBoard()
{
    // Find board taken in the first-start box: the settings dialog opens listening, and the
    // board's port, once chosen there, is the session's.
    Pty board;
    QVERIFY(board.valid());
    Window w("COM??", false);
    TfrmSettings* settings = w.form->settingsDialog();
    // Both sources of port names are replaced before the window is shown: one lists the pty alone
    // and the other looks into an empty folder. The search therefore listens on no real port of
    // the machine.
    settings->setPortSource([&] { return QList<PortEntry>{{board.path(), {}, {}, {}}}; });
    const QTemporaryDir devices; // none of the machine's
    settings->setUnlistedSource([&] { return UnlistedPortNames(devices.path()); });
    // The box comes up during show(), so the answer must be ready before it.
    w.boxes.answer = "&Find board";
    w.show();
    QCOMPARE(w.boxes.offered, QStringList{"&Find board"});
    QTRY_VERIFY(settings->isVisible());
    QVERIFY(settings->finding());
    // The dialog is already listening when this line is written. It is one the board sends on its
    // own, so the search can recognise the board without asking it anything.
    board.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r");
    QTRY_VERIFY_WITH_TIMEOUT(!settings->finding(), BoardFinder::ListenMs + 5000);
    // Finding the board only selects its port in the dialog. The session changes over when OK is
    // pressed.
    settings->findChild<QPushButton*>("btnOk")->click();
    QCOMPARE(w.session->portName(), board.path().toStdString());
}

void TestMainWindow::valuesGreyOneByOne()
{
    // A board that has told only its base value: the base is its own, the coldstart value on
    // screen is nobody's yet, and a screen reader hears as much.
    Pty pty;
    Window w(pty.path().toStdString(), false);
    w.show();
    auto* linkWord = w.find<QLabel>("sbLinkWord");
    // Silent means that the port is open and nothing has been understood from it yet.
    QCOMPARE(linkWord->text(), QString("Silent"));
    pty.write("total 0\rdrwxr-xr-x 2 root root 4096 bin\r"); // not the board's lines
    // That something does not happen cannot be polled for, so the test gives the text time to
    // arrive and then looks again. Bytes alone must not make the link live; it takes a line in the
    // board's form.
    QTest::qWait(300);
    QCOMPARE(linkWord->text(), QString("Silent"));
    pty.write("Base:+064%\r");
    QTRY_COMPARE(linkWord->text(), QString("Live"));
    QVERIFY(w.find<QProgressBar>("pbBaseSignal")->isEnabled());
    QVERIFY(w.find<QLabel>("stBase")->isEnabled());
    QVERIFY(!w.find<QProgressBar>("pbTemperature")->isEnabled());
    QVERIFY(!w.find<QLabel>("stTemp")->isEnabled());
    QCOMPARE(w.find<QLabel>("stBase")->accessibleName(), QString("Base signal correction: 12.55%"));
    // The 0% is only what the label starts with. The addition in brackets tells a screen reader
    // what the grey tells the eye.
    QCOMPARE(w.find<QLabel>("stTemp")->accessibleName(),
             QString("Coldstart Correction: 0% (not read yet)"));
    QCOMPARE(w.find<QLabel>("sbLinkMark")->accessibleName(), QString("Live"));

    // This line tells the rest but not the firmware version. The count is hexadecimal, so 000100
    // is 256 in the panel and in its spoken name.
    pty.write("Base:+064% Coldstart:+100% ADC:010 Powerupcount:000100\r");
    QTRY_VERIFY(w.find<QLabel>("stTemp")->isEnabled());
    QVERIFY(w.form->statusPanel(1)->isEnabled());
    // The number once, not the panel's own label again.
    QCOMPARE(w.form->statusPanel(1)->accessibleName(), QString("Power-up count: 256"));
    QVERIFY(!w.form->statusPanel(2)->isEnabled()); // no version told
    QCOMPARE(w.form->statusPanel(2)->accessibleName(), QString("Firmware version: not read yet"));
    // Hungarian at once, also for the panel the board filled in English.
    QTest::keyClick(w.form.get(), Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(w.form->statusPanel(1)->text(), QString("Bekapcsolás:256"));
}

void TestMainWindow::notSavedIsMarkedAndAskedAtExit()
{
    Pty pty;
    Window w(pty.path().toStdString(), false);
    w.show();
    pty.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r");
    QTRY_COMPARE(w.find<QLabel>("sbLinkWord")->text(), QString("Live"));
    auto* mark = w.find<QLabel>("sbUnsaved");
    QVERIFY(!mark->isVisible());
    // A close with nothing to save goes straight through. The session keeps its link, so the same
    // window can be shown again for the rest of the test.
    w.form->close(); // nothing changed: nothing asked
    QVERIFY(w.boxes.shown.isEmpty());
    QVERIFY(!w.form->isVisible());
    w.form->show();
    // Keyboard shortcuts work only in the active window, and the window has just been hidden and
    // shown again.
    QApplication::setActiveWindow(w.form.get());
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));

    QTest::keyClick(w.form.get(), Qt::Key_F4);
    QCOMPARE(pty.readFor(3, 2000), QByteArray("B+\r"));
    // The mark appears once the step is sent; the board has not reported a new value at this
    // point.
    QVERIFY(mark->isVisible());
    QCOMPARE(mark->text(), QString("Not saved"));
    pty.write("Base:+160% Coldstart:+060% ADC:100 Powerupcount:000100\r");
    // The mark's text names the old and the new value. The board sends them raw out of 255, which
    // stands for 50%: 128 gives 25.10% and 160 gives 31.37%.
    const QString hint = QString("Not saved: base 25.10% ") + QChar(0x2192) +
                         " 31.37%. F10 saves it to the EEPROM; F9 reloads what the EEPROM holds.";
    QTRY_COMPARE(mark->accessibleName(), hint);

    // Cancel and Escape keep the window and the link.
    for (const QString& answer : {QString("Cancel"), QString()}) {
        w.boxes.shown.clear();
        w.boxes.answer = answer;
        w.form->close();
        QCOMPARE(w.boxes.shown.size(), 1);
        QVERIFY(w.boxes.shown.first().startsWith(
            "question|Values not saved|The values on the board are not saved to its EEPROM "
            "(base 25.10% "));
        QVERIFY(w.boxes.shown.first().endsWith("|&Save/&Don't save/Cancel"));
        QVERIFY(w.form->isVisible());
        QVERIFY(w.session->link().state != LinkState::NoPort);
    }

    // Ctrl+S saves, as F10 does; a failed save keeps the mark.
    w.boxes.shown.clear();
    QTest::keyClick(w.form.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(pty.readFor(2, 2000), QByteArray("S\r"));
    pty.write("!Failed\r");
    // The board's refusal is reported in one box. The values count as saved only after a
    // confirmation, so the mark stays.
    QTRY_COMPARE(w.boxes.shown.size(), 1);
    QVERIFY(mark->isVisible());

    // Don't save: the window closes.
    w.boxes.shown.clear();
    w.boxes.answer = "&Don't save";
    w.form->close();
    QVERIFY(!w.form->isVisible());
}

void TestMainWindow::exitSavesAndClosesOnlyWhenConfirmed_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("confirmed") << QByteArray("!Ok\r") << true;
    QTest::newRow("failed") << QByteArray("!Failed\r") << false;
    // The empty answer stands for a board that never replies to the save, so the window has to
    // give up waiting by itself.
    QTest::newRow("unanswered") << QByteArray() << false;
}

void TestMainWindow::exitSavesAndClosesOnlyWhenConfirmed()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, closes);
    Pty pty;
    Window w(pty.path().toStdString(), false);
    w.show();
    pty.write("Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r");
    QTRY_COMPARE(w.find<QLabel>("sbLinkWord")->text(), QString("Live"));
    QTest::keyClick(w.form.get(), Qt::Key_F4);
    QCOMPARE(pty.readFor(3, 2000), QByteArray("B+\r"));
    w.boxes.answer = "&Save";
    w.form->close();
    QCOMPARE(pty.readFor(2, 2000), QByteArray("S\r"));
    // close() returns without having closed the window. The decision falls later, when the board
    // answers or the time for an answer runs out.
    QVERIFY(w.form->isVisible()); // waiting for the board, and working meanwhile
    // A report goes ahead of the answer in the same write. The label follows it, which shows that
    // lines are still read while the exit is waiting.
    pty.write("Base:+160% Coldstart:+060% ADC:100 Powerupcount:000100\r" + answer);
    QTRY_COMPARE(w.find<QLabel>("stBase")->text(), QString("31.37%"));
    if (closes) {
        QTRY_VERIFY(!w.form->isVisible());
        return;
    }
    // A refusal and a missing answer end in the same warning, the latter only after
    // AcknowledgementMs, hence the longer limit. The text is searched for in the list because the
    // question shown before it is in there as well.
    QTRY_VERIFY_WITH_TIMEOUT(
        w.boxes.shown.contains("warning|Values not saved|The board did not confirm the save: the "
                               "values are not saved, and the window stays open."),
        Session::AcknowledgementMs + 2000);
    QVERIFY(w.form->isVisible());
}

void TestMainWindow::boardInformation()
{
    Pty pty;
    Window w(pty.path().toStdString(), false);
    w.show();
    w.form->findChild<QAction*>("mBoardInfo")->trigger();
    auto* info = w.form->findChild<QDialog*>("frmBoardInfo");
    QVERIFY(info && info->isVisible() && !info->isModal());
    QVERIFY(info->windowTitle().startsWith("Board information"));
    auto* productId = info->findChild<QLabel*>("infoValue0");
    QCOMPARE(productId->text(), QString("not read yet"));
    QCOMPARE(productId->accessibleName(), QString("Product id: not read yet"));

    info->findChild<QPushButton*>("btnInfoRescan")->click(); // the same rescan
    // These are the 14 bytes that the main window's rescan sends: one request of 2 bytes and three
    // of 4.
    QCOMPARE(pty.readFor(14, 3000), QByteArray("I\r$00\r$01\r$02\r"));
    // Only two of the three requests are answered, so the third value has to stay "not read yet".
    // The first answer holds markup and an ampersand, which must come through as plain text.
    pty.write("$00 <b>BRV</b> & <img src=x>\r$01 2026-12\r");
    QTRY_COMPARE(productId->text(), QString("<b>BRV</b> & <img src=x>"));
    QCOMPARE(productId->textFormat(), Qt::PlainText);
    QCOMPARE(productId->accessibleName(), QString("Product id: <b>BRV</b> & <img src=x>"));
    QCOMPARE(info->findChild<QLabel*>("infoValue1")->text(), QString("2026-12"));
    QCOMPARE(info->findChild<QLabel*>("infoValue2")->text(), QString("not read yet"));

    info->findChild<QPushButton*>("btnInfoCopy")->click();
    const QString copied = QApplication::clipboard()->text();
    QVERIFY2(copied.startsWith("Product id: <b>BRV</b> & <img src=x>\nProduct date: 2026-12\n"),
             qPrintable(copied));
    QVERIFY(copied.contains("\nPort: " + pty.path() + "\n"));

    // A bell, an escape sequence and a backspace are shown and copied as visible escapes; a
    // text of 250 characters shortens, the window stays inside the screen with its buttons.
    const QByteArray longName(250, 'N');
    // In a C++ string a hexadecimal escape takes in every hexadecimal digit that follows. Here
    // each one is followed by a space, a bracket or a backslash, which ends it; a letter from a to
    // f in that place would become part of the number.
    pty.write("$05 ring\x07 red\x1b[31m back\x08\r$03 " + longName + "\r");
    auto* name = info->findChild<QLabel*>("infoValue4");
    QTRY_COMPARE(name->text(), QString("ring\\x07 red\\x1B[31m back\\x08"));
    // The label's text stays complete, all 250 characters, and so does the copy. Only the drawing
    // is shortened.
    QTRY_COMPARE(info->findChild<QLabel*>("infoValue3")->text(), QString(longName));
    info->close();
    info->show();
    // The dialog is closed and shown again with the long text in place, and has to be on screen
    // before its frame can be measured against the screen.
    QVERIFY(QTest::qWaitForWindowExposed(info));
    const QRect area = info->screen()->availableGeometry();
    QVERIFY2(area.contains(info->frameGeometry()),
             qPrintable(QString("%1 wide").arg(info->frameGeometry().width())));
    QVERIFY(info->rect().contains(
        info->findChild<QPushButton*>("btnInfoClose")->geometry().bottomRight()));
    info->findChild<QPushButton*>("btnInfoCopy")->click();
    QVERIFY(QApplication::clipboard()->text().contains(QString(longName)));
    QVERIFY(QApplication::clipboard()->text().contains("ring\\x07 red\\x1B[31m back\\x08"));
    // Escape closes it, as it closes the trend.
    QTest::keyClick(info, Qt::Key_Escape);
    QVERIFY(!info->isVisible());
}

void TestMainWindow::accessibleNames()
{
    Window w(NoSuchPort(), true);
    w.show(); // reads Language_EN.ini
    const QString port = Pty::AbsentPortName("ttyUSB0");
    w.session->choosePort(port.toStdString());
    // Asks Qt's accessibility interface, as a screen reader does, so the result includes names
    // that Qt derives from a caption or a label. A control without an interface gives an empty
    // text and fails the comparison.
    auto name = [&](const char* control) {
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(w.find<QWidget>(control));
        return accessible ? accessible->text(QAccessible::Name) : QString();
    };
    auto description = [&](const char* control) {
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(w.find<QWidget>(control));
        return accessible ? accessible->text(QAccessible::Description) : QString();
    };
    // A caption with words becomes the name without its ampersand, as in "Rescan". A caption such
    // as "<<<" says nothing, so the hint stands in for it. A value not yet read is named as such.
    const std::pair<const char*, QString> english[] = {
        {"btnBaseMinus125", "Big decrease of base signal correction"},
        {"btnTempPlus3", "Small increase of coldstart correction"},
        {"pbBaseSignal", "Base signal correction: 0.00% (not read yet)"},
        {"pbTemperature", "Coldstart Correction: 0% (not read yet)"},
        {"mProtocol", "Protocol log"},
        {"mDebug", "Debug log"},
        {"sbStatusPanel0", "Serial port: " + port},
        {"btnFelso", "Felso ->"},
        {"btnRescan", "Rescan"},
        {"tbAlso", "Lower value for register 06B"},
        {"edtSimulation", "Line to take as sent by the board"},
        {"cbSorozat", "RS232 sorozatos verziolekerdezes"},
        {"edtTextToSend", "Send to Com port:"},
    };
    for (const auto& [control, expected] : english)
        QCOMPARE(name(control), expected);
    QCOMPARE(description("btnFelso"), QString("Send the upper value to register 06B"));
    QCOMPARE(description("cbSorozat"), QString("Ask for the firmware version twice a second"));
    QCOMPARE(description("btnRescan"), QString("Press to read (newly plugged) chip parameters"));

    // Every control reads as words, not as "<<<".
    for (QWidget* control : w.form->findChildren<QWidget*>()) {
        // Only controls that take input or show a value are examined. Labels, group boxes and
        // panels are passed over.
        if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QAbstractSlider*>(control) &&
            !qobject_cast<QProgressBar*>(control) && !qobject_cast<QLineEdit*>(control) &&
            !qobject_cast<QPlainTextEdit*>(control))
            continue;
        // A scroll bar is a slider to Qt and would otherwise be included. Names with "qt_" are
        // Qt's own helper widgets.
        if (qobject_cast<QScrollBar*>(control) || control->objectName().startsWith("qt_") ||
            control->window() != w.form.get())
            continue; // parts of a pane or of the menu bar, or of the settings dialog
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        const QString words = accessible ? accessible->text(QAccessible::Name) : QString();
        // Three letters in a row count as a word, which "<<<" and a bare number do not have.
        QVERIFY2(words.count(QRegularExpression("[[:alpha:]]{3,}")) >= 1,
                 qPrintable(control->objectName() + " " + control->metaObject()->className() +
                            ": " + words));
    }

    QTest::keyClick(w.form.get(), Qt::Key_M, Qt::ControlModifier); // Magyar
    // The names must change with the language while the window is open. "Felso ->" is the same in
    // both languages, so only its description shows the switch.
    const std::pair<const char*, QString> hungarian[] = {
        {"btnBaseMinus125", "Az alapjel-korrekció nagy lépésű csökkentése"},
        {"pbBaseSignal", "Alapjel-korrekció: 0.00% (még nincs beolvasva)"},
        {"mProtocol", "Protokollnapló"},
        {"sbStatusPanel0", "Soros port: " + port},
        {"btnFelso", "Felso ->"},
        {"btnRescan", "Újraolvasás"},
    };
    for (const auto& [control, expected] : hungarian)
        QCOMPARE(name(control), expected);
    QCOMPARE(description("btnFelso"), QString("A felső érték küldése a 06B regiszterbe"));
}

void TestMainWindow::labelInName_data()
{
    QTest::addColumn<QStringList>("languages"); // at start, then each switched to
    QTest::addColumn<QString>("rescan");
    QTest::addColumn<QString>("rescanHint");
    QTest::addColumn<QString>("bigDecrease"); // what the <<< of the base group describes
    const QString english = "Press to read (newly plugged) chip parameters";
    const QString hungarian = "Az (újonnan csatlakoztatott) vezérlő adatainak beolvasása";
    // The first language is the one the window starts in, the others are chosen in the menu. The
    // last two rows expect the texts of a window started in that language, so nothing may remain
    // from the language before.
    QTest::newRow("English") << QStringList{"EN"} << "Rescan" << english
                             << "Decrease Base by 12,5% (F1)";
    QTest::newRow("Hungarian") << QStringList{"HU"} << "Újraolvasás" << hungarian
                               << "Alapjel csökkentése 12,5%-kal (F1)";
    QTest::newRow("English, then Hungarian") << QStringList{"EN", "HU"} << "Újraolvasás"
                                             << hungarian << "Alapjel csökkentése 12,5%-kal (F1)";
    QTest::newRow("Hungarian, then English")
        << QStringList{"HU", "EN"} << "Rescan" << english << "Decrease Base by 12,5% (F1)";
}

void TestMainWindow::labelInName()
{
    // Who says what they see reaches the control: a caption is the name (or its start), the
    // hint the description, never both.
    QFETCH(QStringList, languages);
    QFETCH(QString, rescan);
    QFETCH(QString, rescanHint);
    QFETCH(QString, bigDecrease);
    Window w(NoSuchPort(), true, languages.takeFirst());
    w.show();
    for (const QString& language : languages)
        w.form->findChild<QAction*>(language == "HU" ? "mMagyar" : "mEnglish")->trigger();
    auto spoken = [](QWidget* control, QAccessible::Text text) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        return accessible ? accessible->text(text) : QString();
    };
    // The client panel holds 15 buttons, counting the check box. The check on their number keeps
    // the loop below from passing on an empty list.
    const QList<QAbstractButton*> buttons =
        w.find<QWidget>("pnlClient")->findChildren<QAbstractButton*>();
    QVERIFY(buttons.size() >= 15);
    for (QAbstractButton* button : buttons) {
        const QString caption = form::WithoutAccessKey(button->text());
        const QString name = spoken(button, QAccessible::Name);
        const QString description = spoken(button, QAccessible::Description);
        const QString what = button->objectName() + ": " + name + " / " + description;
        // A caption with a letter or digit must open the name, so that a voice command with the
        // words on screen finds the button. The "<<<" of btnBaseMinus125 has none: there the name
        // is the tooltip, and the description is the menu's wording with its key, "Decrease Base
        // by 12,5% (F1)".
        if (caption.contains(QRegularExpression("[[:alnum:]]")))
            QVERIFY2(name.startsWith(caption), qPrintable(what));
        else
            QVERIFY2(name == button->toolTip() && !name.isEmpty(), qPrintable(what));
        QVERIFY2(!description.isEmpty() && description != name, qPrintable(what));
        // A screen reader reads the name and then the description, so if one contained the other
        // the same words would be heard twice.
        QVERIFY2(!name.contains(description) && !description.contains(name), qPrintable(what));
    }
    auto* btnRescan = w.find<QWidget>("btnRescan");
    QCOMPARE(spoken(btnRescan, QAccessible::Name), rescan);
    QCOMPARE(spoken(btnRescan, QAccessible::Description), rescanHint);
    QCOMPARE(spoken(w.find<QWidget>("btnBaseMinus125"), QAccessible::Description), bigDecrease);
    // The send box has no caption of its own and is called by the label beside it, in whichever
    // language that label is.
    QCOMPARE(spoken(w.find<QWidget>("edtTextToSend"), QAccessible::Name),
             w.find<QLabel>("stTextToSend")->text());
}

void TestMainWindow::demoChosenInSettings_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("title");
    QTest::newRow("English") << "EN" << QString("Demo \u2013 simulated board") << "Demo"
                             << "Brenvo injector pulse modifier - v1.0 (demo)";
    QTest::newRow("Hungarian") << "HU" << QString("Demo \u2013 szimulált vezérlő") << "Demó"
                               << "Brenvo injektor impulzus módosító - v1.0 (demó)";
}

void TestMainWindow::demoChosenInSettings()
{
    // The README's way to try the program without a board: the demo, first in the list under
    // Tools > Settings. It answers as a board does, and the link mark and the title say that it
    // is none.
    QFETCH(QString, language);
    QFETCH(QString, entry);
    QFETCH(QString, mark);
    QFETCH(QString, title);
    Window w("", false, language); // a store without a port: the first start
    w.show();
    // The first start may already have shown a box. The number is noted so that the end of the
    // test can tell that choosing and using the demo added none.
    const qsizetype boxes = w.boxes.shown.size();
    const QString boardTitle = w.form->windowTitle();

    w.form->findChild<QAction*>("mSettings")->trigger();
    TfrmSettings& settings = *w.form->settingsDialog();
    auto* port = settings.findChild<QComboBox*>("cbSerialPort");
    QVERIFY(port->count() > 0);
    // The list's line and the port's name differ: the line is a translated description, the data
    // behind it the fixed name that is stored. The field itself shows the name once the entry is
    // chosen.
    QCOMPARE(port->model()->index(0, 0).data().toString(), entry); // the list's line
    QCOMPARE(port->itemData(0).toString(), QString(TComm::DemoName));
    port->setCurrentIndex(0);
    settings.findChild<QPushButton*>("btnOk")->click();
    QCOMPARE(w.session->portName(), std::string("Demo"));
    QCOMPARE(w.settings.value("ConfiguredSerialPort"), QString("Demo")); // kept at once
    QCOMPARE(w.form->statusPanel(0)->text(), QString("Demo"));
    QCOMPARE(w.form->windowTitle(), title);

    auto* word = w.find<QLabel>("sbLinkWord");
    QTRY_COMPARE(w.session->link().state, LinkState::Answering);
    QCOMPARE(word->text(), mark);
    QCOMPARE(w.find<QLabel>("sbLinkMark")->accessibleName(), mark);
    // The demo starts from a raw base value of 128, as 128 * 50 / 255 = 25.10%. The big step adds
    // 32 and leads to 160, or 31.37%.
    QCOMPARE(w.find<QLabel>("stBase")->text(), QString("25.10%"));
    QCOMPARE(w.find<QLabel>("stTemp")->text(), QString("200%"));
    QVERIFY(w.find<QProgressBar>("pbBaseSignal")->isEnabled()); // the demo's current values

    w.form->findChild<QAction*>("mIncreaseBaseBig")->trigger();
    QTRY_COMPARE(w.find<QLabel>("stBase")->text(), QString("31.37%"));
    QCOMPARE(word->text(), mark);
    // The marks and the dialog's entry, open meanwhile, follow a switch of language.
    w.form->findChild<QAction*>("mSettings")->trigger();
    QCOMPARE(port->currentIndex(), 0);
    w.form->findChild<QAction*>("mMagyar")->trigger();
    QCOMPARE(w.form->windowTitle(), QString("Brenvo injektor impulzus módosító - v1.0 (demó)"));
    QCOMPARE(word->text(), QString("Demó"));
    QCOMPARE(port->currentText(), QString("Demo")); // the field shows the port's name
    QCOMPARE(port->model()->index(0, 0).data().toString(),
             QString("Demo \u2013 szimulált vezérlő"));
    settings.findChild<QPushButton*>("btnCancel")->click();
    QCOMPARE(w.boxes.shown.size(), boxes);

    // Another port: the title is a board's again, the mark no longer the demo's.
    w.session->choosePort(NoSuchPort());
    // No waiting is needed: choosePort gives up the demo before it returns, and the port chosen
    // does not exist.
    QCOMPARE(w.session->link().state, LinkState::NoPort);
    QVERIFY(w.form->windowTitle() != title);
    QVERIFY(!w.form->windowTitle().contains("("));
    // The word is Hungarian in both rows, because the test itself switched the language above.
    QCOMPARE(word->text(), QString("Zárva"));
}

// The macro defines main(). The class is declared in the header, so its test functions may be
// defined after this point and still run.
QTEST_MAIN(TestMainWindow)

void TestMainWindow::recordFromTheFileMenu_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("record"); // as the menu bar shows it
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QString>("otherLanguage"); // switched to while recording
    QTest::addColumn<QString>("otherStop");
    QTest::newRow("English") << "EN"
                             << "&File/&Record\u2026"
                             << "Stop &recording"
                             << "mMagyar"
                             << "Felvétel &leállítása";
    QTest::newRow("Hungarian") << "HU"
                               << "&Fájl/&Felvétel\u2026"
                               << "Felvétel &leállítása"
                               << "mEnglish"
                               << "Stop &recording";
}

void TestMainWindow::recordFromTheFileMenu()
{
    QFETCH(QString, language);
    QFETCH(QString, record);
    QFETCH(QString, stop);
    QFETCH(QString, otherLanguage);
    QFETCH(QString, otherStop);
    Pty pty;
    Window w(pty.path().toStdString(), false, language);
    w.show();
    QTemporaryDir dir;
    w.boxes.fileAnswer = dir.filePath("drive.csv");
    auto* tick = w.form->findChild<QTimer*>("tRecording");
    auto* mark = w.find<QLabel>("lblRecording");
    QVERIFY(tick && !tick->isActive()); // nothing wakes the program while none runs
    QVERIFY(!mark->isVisible());
    QAction* item = menuItem(w, record);
    QVERIFY(item);

    item->trigger();
    // At first in the documents folder (the home folder where none was made), named by the time.
    QCOMPARE(w.boxes.proposals.size(), 1);
    // Works out the folder expected for a first recording, with the fallback to the home folder on
    // a machine without a documents folder.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(documents).isDir())
        documents = QDir::homePath();
    // The name proposed is "brenvo-", eight digits of date, a hyphen, six digits of time and
    // ".csv". The folder is escaped because a dot or a backslash in it would mean something else
    // in the expression.
    QVERIFY2(w.boxes.proposals[0].contains(QRegularExpression(
                 "\\|" + QRegularExpression::escape(QDir(documents).filePath("brenvo-")) +
                 "\\d{8}-\\d{6}\\.csv$")),
             qPrintable(w.boxes.proposals[0]));
    QCOMPARE(item->text(), stop);
    QVERIFY(mark->isVisible());
    QVERIFY(tick->isActive());
    QCOMPARE(mark->text(), "REC 0:00");
    QVERIFY(mark->toolTip().contains(QDir::toNativeSeparators(w.boxes.fileAnswer)));
    // The folder is stored when the recording starts, and the second proposal further down depends
    // on it.
    QCOMPARE(w.settings.value(SettingsStore::RecordingFolderValue),
             QDir::toNativeSeparators(dir.path()));
    pty.write("Base:+128%\r");
    QTRY_COMPARE(mark->text(), "REC 0:01");
    // Red, as a recording's mark is.
    const QImage drawn = mark->grab().toImage();
    bool red = false;
    for (int x = 0; x < drawn.width() && !red; ++x) {
        for (int y = 0; y < drawn.height() && !red; ++y) {
            const QColor c = drawn.pixelColor(x, y);
            // Looks for one clearly red pixel, since letters are mostly edge and background. A
            // colour of 200, 40, 40 passes; 200, 120, 0 does not, because 200 is less than twice
            // 120.
            red = c.red() > 120 && c.red() > 2 * c.green() && c.red() > 2 * c.blue();
        }
    }
    QVERIFY(red);
    // Laid out with room for the time as it grows, inside the window.
    QVERIFY(mark->width() >= mark->fontMetrics().horizontalAdvance("REC 9:59:59"));
    QVERIFY(w.form->rect().contains(QRect(mark->mapTo(w.form.get(), QPoint()), mark->size())));
    // The language file's caption does not stand for a recording that runs.
    w.form->findChild<QAction*>(otherLanguage)->trigger();
    QCOMPARE(item->text(), otherStop);
    w.form->findChild<QAction*>(language == "EN" ? "mEnglish" : "mMagyar")->trigger();
    QCOMPARE(item->text(), stop);

    item->trigger();
    QCOMPARE(item->text(), record.section('/', 1));
    QVERIFY(!mark->isVisible());
    QVERIFY(!tick->isActive());
    // Stopping returns before the file is complete, as the last rows are written in the
    // background. The file is read only after they are done.
    QVERIFY(Recorder::WaitForFiles(Recorder::FinishWaitMs));
    const QList<QStringList> rows = RecordedRows(w.boxes.fileAnswer);
    QVERIFY(!rows.isEmpty());
    // The first row notes that the link came alive and the second holds the board's line. Column 2
    // is the raw base value and column 9 the event, which is empty for a line. value() gives an
    // empty text where a row is missing, so a short file fails the comparison instead of stopping
    // the program.
    QCOMPARE(rows.value(1).value(2), "128");
    QCOMPARE(rows.last().value(9), "stopped");

    // Next time in the folder used last; a dialog cancelled records nothing.
    w.boxes.fileAnswer.clear();
    item->trigger();
    QCOMPARE(w.boxes.proposals.size(), 2);
    QVERIFY2(w.boxes.proposals[1].contains("|" + QDir(dir.path()).filePath("brenvo-")),
             qPrintable(w.boxes.proposals[1]));
    QCOMPARE(item->text(), record.section('/', 1));
    QVERIFY(!tick->isActive());
    QVERIFY(w.boxes.shown.isEmpty());

    // A recording that runs when the window goes is ended as the operator would end it.
    w.boxes.fileAnswer = dir.filePath("until-exit.csv");
    item->trigger();
    QCOMPARE(item->text(), stop);
    // Destroys the window while the recording runs, without going through the menu or close(). The
    // file must still end with its "stopped" row.
    w.form.reset();
    QVERIFY(Recorder::WaitForFiles(Recorder::FinishWaitMs));
    const QList<QStringList> last = RecordedRows(w.boxes.fileAnswer);
    QVERIFY(!last.isEmpty());
    QCOMPARE(last.last().value(9), "stopped");
}

void TestMainWindow::recordingTroubleShowsOneBox_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QString>("text");
    QTest::newRow("the disk fills up") << "full"
                                       << "could not be written: ";
    QTest::newRow("the folder is gone") << "gone"
                                        << "could not be made: ";
    QTest::newRow("the disk falls behind")
        << "behind"
        << "has stopped: the disk did not keep up with the board's lines. What was written before "
           "is kept.";
}

void TestMainWindow::recordingTroubleShowsOneBox()
{
    QFETCH(QString, trouble);
    QFETCH(QString, text);
    std::unique_ptr<SlowDisk> disk;
    // Only one row needs the slow disk. Where it cannot be set up on a machine, that row is
    // skipped and the others still run.
    if (trouble == "behind") {
        disk = std::make_unique<SlowDisk>();
        if (!disk->problem().isEmpty())
            QSKIP(qPrintable(disk->problem()));
    }
    QTemporaryDir dir; // outlives the recording, which may still run at a skip
    Pty pty;
    Window w(pty.path().toStdString(), false);
    w.show();
    const QString folder = disk ? disk->folder() : dir.path();
    // The folder "gone" is never made, so the file cannot be created and the trouble comes at the
    // start of the recording.
    const QString path = QDir(folder).filePath(trouble == "gone" ? "gone/drive.csv" : "drive.csv");
    // While the disk hangs, the rows have to be looked up under its backing path and not under the
    // path the recorder writes to.
    const QString stored = disk ? disk->backing("drive.csv") : path;
    w.boxes.fileAnswer = path;
    QAction* item = w.form->findChild<QAction*>("mRecord");
    item->trigger();
    std::unique_ptr<WriteLimit> full;
    if (trouble != "gone") {
        pty.write("Base:+128%\r");
        QTRY_COMPARE(RecordedRows(stored).size(), 2); // "link live" and the line's
    }
    if (trouble == "full") {
        // Leaves room for 20 more bytes. A row opens with its time in ISO form with milliseconds,
        // which alone takes 23 characters, so the very next row cannot be written in full.
        full = std::make_unique<WriteLimit>(path, QFile(path).size() + 20);
        if (!full->problem().isEmpty())
            QSKIP(qPrintable(full->problem()));
        pty.write("Base:+129%\r");
    } else if (trouble == "behind") {
        disk->hang();
        // The board's lines as the session tells them, until the rows waiting pass the bound.
        BoardSample sample;
        sample.baseRaw = 129;
        // A row is longer than 20 bytes, so this many samples are more than enough to pass the
        // bound. The loop stops as soon as the menu item offers a new recording, which is the sign
        // that the recorder has given up.
        for (std::size_t n = 0; n < Recorder::BacklogBytes / 20 && item->text() != "&Record\u2026";
             ++n) {
            sample.time = QDateTime::currentDateTime();
            emit w.session->sampled(sample);
        }
    }
    QTRY_COMPARE(w.boxes.shown.size(), 1);
    full.reset();
    const QString box = w.boxes.shown[0];
    QVERIFY2(box.startsWith("error|Brenvo injector pulse modifier|The recording " +
                            QDir::toNativeSeparators(path) + " " + text),
             qPrintable(box));
    QCOMPARE(item->text(), "&Record\u2026");
    QVERIFY(!w.find<QLabel>("lblRecording")->isVisible());
    QVERIFY(!w.form->findChild<QTimer*>("tRecording")->isActive());
    // The board talks on: no second box.
    pty.write("Base:+130%\r");
    // Waits until the line has been processed; before that, a missing second box would mean
    // nothing.
    QTRY_COMPARE(w.session->board().baseCorrection, 130);
    QCOMPARE(w.boxes.shown.size(), 1);
    if (disk)
        disk->answer();
    // A disk that hung must answer before this wait, or the writes still pending could not finish.
    QVERIFY(Recorder::WaitForFiles(60000));
    if (trouble != "gone") {
        // What was written is there to read.
        QCOMPARE(RecordedRows(stored).value(1).value(2), "128");
    }
}

void TestMainWindow::stopAndExitOnASlowDisk_data()
{
    QTest::addColumn<bool>("hung");
    QTest::newRow("writes of 0.5 to 2 s") << false;
    QTest::newRow("a disk that stopped answering") << true;
}

void TestMainWindow::stopAndExitOnASlowDisk()
{
    // The window goes on while the disk takes its time: its event loop runs (a timer ticks) and
    // the board is heard, every line, while the recording's last rows are still on their way.
    QFETCH(bool, hung);
    SlowDisk disk;
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(disk.problem()));
    Pty pty;
    Window w(pty.path().toStdString(), false);
    w.show();
    const QString stored = disk.backing("drive.csv");
    w.boxes.fileAnswer = QDir(disk.folder()).filePath("drive.csv");
    QAction* item = w.form->findChild<QAction*>("mRecord");
    item->trigger();
    pty.write("Base:+001%\r");
    // The first rows must have reached the disk before it is made slow or hung, so that the file
    // exists and its row numbers are known.
    QTRY_COMPARE(RecordedRows(stored).size(), 2);
    if (hung)
        disk.hang();
    else
        disk.slow(500, 2000);
    pty.write("Base:+002%\r");
    QTRY_COMPARE(w.session->board().baseCorrection, 2);

    // The rows are the link coming alive, the values 1 and 2, and then the stop, so the stop is at
    // index 3. Until it can be read back, the recording is still on its way to the disk.
    auto written = [&stored] { return RecordedRows(stored).value(3).value(9) == "stopped"; };
    int ticks = 0, heard = 0, sent = 0;
    QTimer tick;
    // Both counters move only while the last row is not yet on the disk. A count above zero
    // therefore means that the window was alive during the wait and not just after it.
    connect(&tick, &QTimer::timeout, this, [&] {
        if (!written())
            ++ticks;
    });
    connect(w.session.get(), &Session::sampled, this, [&] {
        if (!written())
            ++heard;
    });
    QTimer board;
    connect(&board, &QTimer::timeout, this, [&] {
        ++sent;
        // The values run from 100 to 199, so the number has three digits without padding, and each
        // line differs from the one before.
        pty.write("Base:+" + QByteArray::number(100 + sent % 100) + "%\r");
    });
    tick.start(10);
    board.start(50);
    item->trigger();
    QCOMPARE(item->text(), "&Record\u2026");
    if (hung) {
        // The disk is released only after ten lines have been heard, about half a second at one
        // line in 50 milliseconds. Only then is it shown that a hanging disk does not stop the
        // reading.
        QTRY_VERIFY(heard >= 10);
        disk.answer();
    }
    QTRY_VERIFY_WITH_TIMEOUT(written(), 30000);
    board.stop();
    tick.stop();
    QVERIFY(ticks > 0);
    QVERIFY(heard > 0);
    // The board's timer has stopped, so this is the last line it sent. The session must have
    // caught up with it.
    QTRY_COMPARE(w.session->board().baseCorrection, 100 + sent % 100);

    // At the end as well: the window and the link go, the last rows after them.
    const QString last = disk.backing("exit.csv");
    w.boxes.fileAnswer = QDir(disk.folder()).filePath("exit.csv");
    item->trigger();
    pty.write("Base:+003%\r");
    // This recording starts on a link that is already live, so it has no row for that and its
    // first row is the value 3. The long limit allows for a disk that is still slow.
    QTRY_COMPARE_WITH_TIMEOUT(RecordedRows(last).value(0).value(2), "3", 20000);
    if (hung)
        disk.hang();
    pty.write("Base:+004%\r");
    // The session must have heard the line before the window goes, or it would not belong to the
    // recording.
    QTRY_COMPARE(w.session->board().baseCorrection, 4);
    const int open = TimesOpen(pty.path());
    CloseWindow(*w.session, std::move(w.form));
    // The pty may be open in the test as well, so the number before is compared with the number
    // after: exactly one descriptor, the session's, must be gone, although the rows may still be
    // waiting for the disk.
    QCOMPARE(TimesOpen(pty.path()), open - 1);
    if (hung) {
        // A wait of 0 only asks for the state. With the disk hanging, the file must still be
        // unfinished after the window has closed, which shows that closing did not wait for it.
        QVERIFY(!Recorder::WaitForFiles(0));
        disk.answer();
    }
    QVERIFY(Recorder::WaitForFiles(30000));
    const QList<QStringList> rows = RecordedRows(last);
    QCOMPARE(rows.size(), 3); // 3, 4, stopped
    QCOMPARE(rows.last().value(9), "stopped");
}

void TestMainWindow::recordingMarkLeavesThePanelsTheirRoom_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("elapsed"); // the widest the mark shows in its first hours
    QTest::newRow("English, in the first hour") << "EN"
                                                << "59:59";
    QTest::newRow("Hungarian, in the first hour") << "HU"
                                                  << "59:59";
    QTest::newRow("English, hours on") << "EN"
                                       << "9:59:59";
}

void TestMainWindow::recordingMarkLeavesThePanelsTheirRoom()
{
    // The normal window with every mark it can show at once: recording, values not saved, the
    // link. The status bar's panels keep their widths, the mark leaves the menus theirs, and
    // every text fits.
    QFETCH(QString, language);
    QFETCH(QString, elapsed);
    Window w(NoSuchPort(), false, language);
    w.show();
    const QString panels[] = {"Powerup:16777215", "v01.00", "Tue Dec 15 12:00:00 2026"};
    for (int i = 1; i <= 3; ++i)
        w.form->statusPanel(i)->setText(panels[i - 1]);
    auto* unsaved = w.find<QLabel>("sbUnsaved");
    // The marks are set directly, with the texts the program itself would use. The widest time can
    // then be checked without recording for ten hours.
    unsaved->setText(w.session->text(added::NotSaved));
    unsaved->show();
    auto* mark = w.find<QLabel>("lblRecording");
    mark->setText(w.session->text(added::RecordingMark).arg(elapsed));
    mark->show();
    // A layout is normally worked out later, from the event loop. Activating it here gives the
    // status bar's panels their final widths before they are measured.
    w.form->statusBar()->layout()->activate();
    QTRY_VERIFY(mark->isVisible() && mark->width() >= mark->sizeHint().width());
    for (std::size_t i = 0; i < mainform::Panels.size(); ++i) {
        // Panels whose table entry has no positive width are left out, as there is no fixed value
        // to compare them with.
        if (mainform::Panels[i].width > 0)
            QCOMPARE(w.form->statusPanel(int(i))->width(), mainform::Panels[i].width);
    }
    QMenuBar* bar = w.form->menuBar();
    // The mark sits in the menu bar, so its rectangle is translated to the bar's coordinates, the
    // ones in which actionGeometry gives the place of each menu.
    const QRect markAt(mark->mapTo(bar, QPoint(0, 0)), mark->size());
    for (QAction* menu : bar->actions())
        QVERIFY2(!bar->actionGeometry(menu).intersects(markAt), qPrintable(menu->text()));
    FormCheck::check(w.form.get(), {"ITarvic", "IZolva"});
}

void TestMainWindow::boxesNeverStopTheReading()
{
    // The board reports on behind every box the program shows: its lines are read, the bars and
    // the recording follow them at their own times, and the link stays live.
    Pty pty;
    Window w(pty.path().toStdString(), false);
    w.show();
    QTemporaryDir dir;
    const QString path = dir.filePath("drive.csv");
    w.boxes.fileAnswer = path;
    int base = 10;
    QByteArray powerup = "000100";
    QTimer board;
    // One report every 250 milliseconds, with the base value one higher each time, so the bar
    // shows how many lines were read. The number is padded to three digits: 10 is sent as 010.
    QObject::connect(&board, &QTimer::timeout, [&] {
        pty.write("Base:+" + QByteArray::number(base++).rightJustified(3, '0') +
                  "% Coldstart:+060% ADC:100 Powerupcount:" + powerup + "\r");
    });
    board.start(250);
    auto* word = w.find<QLabel>("sbLinkWord");
    QTRY_COMPARE(word->text(), QString("Live"));
    w.find<QAction>("mRecord")->trigger();
    auto* bar = w.find<QProgressBar>("pbBaseSignal");
    auto* mark = w.find<QLabel>("sbUnsaved");

    struct Open {
        QString box;
        int firstValue = 0; // the bar as the box came up, and as it went
        int lastValue = 0;
        QString link; // the link mark's word after longer than silence takes
        bool notSavedMark = false;
    };
    QList<Open> boxes;
    // Runs in place of the operator looking at an open box. It notes the bar and the marks, lets
    // the event loop run for longer than the session waits before it calls a link silent, and
    // notes them again. If a box stopped the reading, the link would have gone silent in that
    // time.
    w.boxes.whileOpen = [&] {
        Open open{w.boxes.shown.last().section('|', 0, 1), bar->value(), 0, {}, mark->isVisible()};
        QTest::qWait(Session::AnswerWindowMs + 1000);
        open.lastValue = bar->value();
        open.link = word->text();
        boxes << open;
    };
    // Done twice, so that a second box of the same kind is checked as well as the first. Each box
    // must have closed before the next save is sent.
    for (int save = 1; save <= 2; ++save) {
        QTest::keyClick(w.form.get(), Qt::Key_F10);
        QCOMPARE(pty.readFor(2, 2000), QByteArray("S\r"));
        pty.write("!Ok\r");
        QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), save, Session::AnswerWindowMs + 5000);
    }
    // A restart while values are not saved: the box says they are lost, and the mark goes.
    QTest::keyClick(w.form.get(), Qt::Key_F4);
    QCOMPARE(pty.readFor(3, 2000), QByteArray("B+\r"));
    QVERIFY(mark->isVisible());
    // The board takes up a power-up count one higher in its next report. From that change alone
    // the session can tell that it has restarted and that the unsaved step is lost.
    powerup = "000101";
    QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), 3, Session::AnswerWindowMs + 5000);
    board.stop();
    w.find<QAction>("mRecord")->trigger();

    QCOMPARE(boxes[0].box, QString("warning|Save to EEPROM"));
    QCOMPARE(boxes[1].box, boxes[0].box);
    QCOMPARE(boxes[2].box, QString("warning|Board restarted"));
    for (const Open& open : boxes) {
        // The value rises by one with each line, so this asks for more than five lines read and
        // shown while the box was open.
        QVERIFY2(open.lastValue > open.firstValue + 5, qPrintable(open.box));
        QCOMPARE(open.link, QString("Live"));
    }
    // By the time the box about the restart is up, the mark must already be gone, as there is
    // nothing left to save.
    QVERIFY(!boxes[2].notSavedMark);

    // Each line's row has the time it arrived, not that of a box closing.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Csv csv = ReadCsv(file.readAll());
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    QDateTime previous;
    QList<QDateTime> lineTimes;
    // Times may be equal but must never go back. Only rows without an event are the board's lines,
    // so only their times are collected, and no row may say that the link fell silent.
    for (const QStringList& row : csv.rows) {
        const QDateTime time = QDateTime::fromString(row.value(0), Qt::ISODateWithMs);
        QVERIFY2(!previous.isValid() || time >= previous, qPrintable(row.join(',')));
        previous = time;
        if (row.value(9).isEmpty())
            lineTimes << time;
        QVERIFY2(row.value(9) != "link silent", qPrintable(row.join(',')));
    }
    // The three boxes were open for AnswerWindowMs + 1000 milliseconds each, with a line every
    // 250, and half of those lines are asked for to allow for a slow machine. If AnswerWindowMs
    // were 3000, that would be 3 * 4000 / 250 / 2 = 24 rows.
    QVERIFY(lineTimes.size() >= 3 * (Session::AnswerWindowMs + 1000) / 250 / 2);
    int sameAsBefore = 0;
    // Lines that had piled up behind a box would be stamped together when it closed and share one
    // time. A few equal neighbours can happen by chance, so anything below a quarter is accepted.
    for (qsizetype i = 1; i < lineTimes.size(); ++i)
        sameAsBefore += lineTimes[i] == lineTimes[i - 1];
    QVERIFY2(sameAsBefore < lineTimes.size() / 4, qPrintable(QString::number(sameAsBefore)));
}
