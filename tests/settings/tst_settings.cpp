/*
 * Drives the settings dialog through its widgets, as a user would, and checks what reaches the
 * session, the store, the debug log and the link. A usual test puts values in the StoreFixture
 * first, since create() reads them, then sets d.ports, since show() fills the port box from them.
 * A choice made in the box counts only once OK is clicked, and exit() is what the tests call
 * before they read the stored text back. Later tests let Find board listen on pseudo-terminals, to
 * which the test itself writes a status line. Tests with a _data twin run once for each row that
 * it adds.
 */
#include "tst_settings.h"

#include "../ui/formcheck.h"
#include "datafiles.h"
#include "localisation.h"
#include "settingsdialogform.h"
#include "settingsstore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// QCOMPARE returns from the function it stands in, so a failure here leaves this helper only: the
// calling test is marked as failed but runs on after the call.
void LoadRefused(const QString& message, const QString& port, const QStringList& panel,
                 const QString& language)
{
    Dialog d;
    d.create();
    QCOMPARE(d.boxes.size(), 1);
    // A recorded box holds several parts joined by '|'. Only the part before the first '|' is
    // compared, so the rest may change without failing this check.
    QCOMPARE(d.boxes.first().section('|', 0, 0), message);
    QCOMPARE(d.port(), port);
    QCOMPARE(d.panel, panel);
    QCOMPARE(QString::fromStdString(d.session->language()), language);
}

void TestSettings::firstStart()
{
    StoreFixture store;
    Dialog d;
    d.create();
    QCOMPARE(d.port(), QString("COM??"));
    QCOMPARE(d.session->language(), std::string("EN"));
    QVERIFY(!d.session->debugMode());
    // The whole list is compared, so a panel that is told the port twice during create() fails
    // here.
    QCOMPARE(d.panel, QStringList{"COM??"});
    QCOMPARE(d.form.windowTitle(), QString("Settings"));
    QVERIFY(d.boxes.isEmpty());
    QCOMPARE(d.form.findChild<QComboBox*>("cbBaudrate")->currentText(), QString("19200"));
    d.exit();
    QCOMPARE(store.text("ConfiguredSerialPort"), std::optional<QString>("COM??"));
    QCOMPARE(store.text("Language"), std::optional<QString>("EN"));
    // Exit stores the port and the language but must not create a Debug value that was not there
    // before.
    QVERIFY(!store.has("Debug"));
}

void TestSettings::runOfItsOwn()
{
    // brenvo-cli: its --port and --language for the run, the rest as stored, and nothing written
    // back, whatever the session asks the store to keep.
    StoreFixture stored;
    stored.setText("ConfiguredSerialPort", "ttyS4");
    stored.setText("Language", "HU");
    stored.setText("Debug", "1");
    // The first pass names a port and a language, so "Demo" and "EN" win over the stored "ttyS4"
    // and "HU". The second leaves the run empty, so the stored values come through.
    for (const bool named : {true, false}) {
        SettingsStore store;
        SettingsStore::ThisRun run;
        if (named) {
            run.port = "Demo";
            run.language = "EN";
        }
        store.keepForThisRun(run);
        Session session(store);
        session.loadSettings();
        QCOMPARE(session.portName(), std::string(named ? "Demo" : "ttyS4"));
        QCOMPARE(session.language(), std::string(named ? "EN" : "HU"));
        // Debug is stored as "1", yet debug mode is off in both passes: this stored value does not
        // carry over to such a run.
        QVERIFY(!session.debugMode());
        // These calls would change the store in an ordinary session. The second pass starts after
        // the first has made them, so finding "HU" again there already shows that nothing was
        // kept.
        session.setLanguage("EN");
        session.setRecordingFolder(QDir::tempPath());
        session.saveSettings();
    }
    QCOMPARE(stored.text("ConfiguredSerialPort"), std::optional<QString>("ttyS4"));
    QCOMPARE(stored.text("Language"), std::optional<QString>("HU"));
    // The folder had no stored value at the start, so its mere presence would mean that a write
    // got through.
    QVERIFY(!stored.has("RecordingFolder"));
}

void TestSettings::emptyValues()
{
    StoreFixture store;
    store.setText("ConfiguredSerialPort", "");
    store.setText("Language", "");
    Dialog d;
    d.create();
    QCOMPARE(d.port(), QString());
    QCOMPARE(d.session->language(), std::string());
    d.exit();
    QCOMPARE(store.text("ConfiguredSerialPort"), std::optional<QString>("")); // not written
    // The empty language is replaced by "EN" on exit, while the empty port above stays as it was.
    QCOMPARE(store.text("Language"), std::optional<QString>("EN"));
}

void TestSettings::recordingFolderSeparators_data()
{
    QTest::addColumn<QString>("stored");
    // On Linux both rows are one: the system's separator is Qt's.
    QTest::newRow("the system's separators") << QDir::toNativeSeparators(QDir::tempPath());
    QTest::newRow("Qt's separators") << QDir::tempPath();
}

void TestSettings::recordingFolderSeparators()
{
    // The folder is written as the system writes paths, and read in either form.
    QFETCH(QString, stored);
    StoreFixture store;
    store.setText(SettingsStore::RecordingFolderValue, stored);
    {
        // The block ends this store object before the next one opens the same location, so the
        // save below starts from a fresh object.
        SettingsStore settings(store.location());
        QCOMPARE(settings.LoadRecordingFolder(), QDir::tempPath());
    }
    const QString chosen = QDir::tempPath() + "/recordings";
    {
        SettingsStore settings(store.location());
        QVERIFY(settings.SaveRecordingFolder(chosen));
    }
    // The raw text is compared, not a loaded value, because loading turns the separators back to
    // '/' and would hide a path written in the wrong form.
    QCOMPARE(store.text(SettingsStore::RecordingFolderValue),
             std::optional<QString>(QDir::toNativeSeparators(chosen)));
}

void TestSettings::dialogLayout_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "EN";
    QTest::newRow("Hungarian") << "HU";
}

// The language is switched after create() and before show(), so the layout is checked with the
// texts already translated. Both rows expect the same 278 by 149 size: a longer translation must
// fit and may not widen the form.
void TestSettings::dialogLayout()
{
    QFETCH(QString, language);
    StoreFixture store;
    Dialog d;
    d.create();
    QVERIFY(d.session->setLanguage(language.toStdString()));
    d.show();
    QCOMPARE(d.form.size(), QSize(278, 149));
    QVERIFY(!d.form.isModal());
    // Captions are spelled out for English only. For Hungarian the general form check below has to
    // do.
    if (language == "EN") {
        const std::pair<const char*, QString> captions[] = {{"gbCommunication", "Communication"},
                                                            {"lblSerialPort", "&SerialPort:"},
                                                            {"lblBaud", "Baudrate:"},
                                                            {"cbBaudrate", "19200"},
                                                            {"btnOk", "&Ok"},
                                                            {"btnCancel", "&Cancel"}};
        for (const auto& [name, caption] : captions)
            QCOMPARE(FormCheck::caption(d.form.findChild<QWidget*>(name)), caption);
    }
    FormCheck::check(&d.form);
    // The default button is what Enter presses when the form itself gets the key, which
    // okWithNothingSelected() relies on.
    QVERIFY(d.form.findChild<QPushButton*>("btnOk")->isDefault());
    QVERIFY(!d.form.findChild<QComboBox*>("cbBaudrate")->isEnabled());
    // The '&' in the label's caption makes a shortcut that moves the focus to its buddy. Without
    // the buddy the shortcut would lead nowhere.
    QCOMPARE(d.form.findChild<QLabel*>("lblSerialPort")->buddy(), d.portBox());
    // Qt's focus chain is a ring, so the last button has a successor as well: Tab goes from Cancel
    // to OK.
    QCOMPARE(d.form.findChild<QWidget*>("btnCancel")->nextInFocusChain()->objectName(),
             QString("btnOk"));
}

void TestSettings::selection_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("chosen");
    // An entry reads name=location, then optionally =description and =maker. "ttyS0=/dev/ttyS0" is
    // shown as "ttyS0 (/dev/ttyS0)", while an entry with all four parts is shown as "ttyUSB0 -
    // FT232R USB UART (FTDI)".
    const QStringList ports{"ttyS0=/dev/ttyS0", "COM3=/dev/ttyUSB0", "ttyACM0=/dev/ttyACM0"};
    QTest::newRow("exact") << "COM3" << ports << "COM3 (/dev/ttyUSB0)" << 3 << "COM3";
    // "com3" finds the listed COM3, so no fourth entry is added, and OK stores the name in the
    // list's spelling.
    QTest::newRow("other letter case") << "com3" << ports << "COM3 (/dev/ttyUSB0)" << 3 << "COM3";
    // The port in use stays on offer, so that OK does not lose it.
    // %absent: a port that is not there, whatever the machine has.
    QTest::newRow("no longer listed")
        << "%absent" << ports << "%absent - not present" << 4 << "%absent";
    // A pseudo-terminal, a /dev/serial/by-id/ name or a COM port no list has is still there.
    QTest::newRow("a pseudo-terminal's port") << "%pty" << ports << "%pty" << 4 << "%pty";
    QTest::newRow("a pseudo-terminal's port by another name")
        << "%other" << ports << "%other" << 4 << "%other";
    QTest::newRow("placeholder, none chosen") << "COM??" << ports << "" << 3 << "COM??";
    QTest::newRow("with a description")
        << "ttyUSB0"
        << QStringList{"ttyUSB0=/dev/ttyUSB0=FT232R USB UART=FTDI",
                       "ttyACM0=/dev/ttyACM0=Arduino Uno=Arduino (www.arduino.cc)"}
        << "ttyUSB0 - FT232R USB UART (FTDI)" << 2 << "ttyUSB0";
}

// Checks the way from a configured name to the entry selected on showing, and from there through
// OK to the session, the panel and the log.
void TestSettings::selection()
{
    QFETCH(QString, configured);
    QFETCH(QStringList, ports);
    QFETCH(QString, selected);
    QFETCH(int, items);
    QFETCH(QString, chosen);
    Pty pty;
    const QString other = AnotherNameOf(pty);
    QVERIFY(!other.isEmpty());
    // The rows are made before the pseudo-terminal exists, so they carry marks that are replaced
    // here, in the input and in both expected texts alike. For "%absent - not present" only the
    // mark changes and the rest of the label stays.
    for (QString* text : {&configured, &selected, &chosen})
        text->replace("%other", other)
            .replace("%pty", pty.path())
            .replace("%absent", Pty::AbsentPortName("ttyUSB7"));
    StoreFixture store;
    Dialog d;
    // This must come before create(), which loads the configured port. The list can wait until
    // just before show().
    store.setText("ConfiguredSerialPort", configured);
    d.create();
    d.ports = Listed(ports);
    d.show();
    // With no entry selected the index is -1, and that counts as an empty text here whatever the
    // editable box may hold.
    QCOMPARE(d.portBox()->currentIndex() >= 0 ? d.portBox()->currentText() : QString(), selected);
    QCOMPARE(d.portBox()->count(), items);
    d.form.findChild<QPushButton*>("btnOk")->click();
    QCOMPARE(d.port(), chosen);
    // Only the last entry is compared, because the panel was already told the configured port
    // during create().
    QCOMPARE(d.panel.last(), chosen);
    QCOMPARE(d.debugLog, QStringList{"Configured serial port: " + chosen});
    QVERIFY(d.form.isHidden());
}

void TestSettings::labelsShowTheAdapter()
{
    StoreFixture store;
    Dialog d;
    d.create();
    // The entries are given out of order on purpose: ttyACM0 comes third here and first in the
    // expected labels.
    d.ports = Listed({"ttyUSB0=/dev/ttyUSB0=FT232R USB UART=FTDI", "ttyS0=/dev/ttyS0",
                      "ttyACM0=/dev/ttyACM0=Uno=Arduino (www.arduino.cc)",
                      "ttyUSB1=/dev/ttyUSB1=CP2102 USB to UART Bridge Controller=Silicon Labs"});
    d.show();
    QStringList labels, names;
    // Each item has two sides: its text is the label to read, and its data is the bare port name
    // that OK stores. A change to the label's wording must leave the data alone.
    for (int i = 0; i < d.portBox()->count(); ++i) {
        labels << d.portBox()->itemText(i);
        names << d.portBox()->itemData(i).toString();
    }
    QCOMPARE(labels,
             (QStringList{"ttyACM0 - Uno (Arduino (www.arduino.cc))", "ttyS0 (/dev/ttyS0)",
                          "ttyUSB0 - FT232R USB UART (FTDI)",
                          "ttyUSB1 - CP2102 USB to UART Bridge Controller (Silicon Labs)"}));
    QCOMPARE(names, (QStringList{"ttyACM0", "ttyS0", "ttyUSB0", "ttyUSB1"}));
    d.portBox()->setCurrentIndex(3);
    d.form.findChild<QPushButton*>("btnOk")->click();
    QCOMPARE(d.port(), QString("ttyUSB1")); // the bare name is what is stored
}

// The popup has to grow past the box, which stays 145 pixels wide, until the longest label fits.
// The configured by-id path is not among the listed ports, so it is added as a third entry and
// makes a long label.
void TestSettings::popupShowsWholeLabels()
{
    StoreFixture store;
    Dialog d;
    // A long by-id path, in the suite's own device folder.
    store.setText("ConfiguredSerialPort",
                  QString::fromStdString(
                      TComm::PathFor("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0")));
    d.create();
    d.ports = Listed({"ttyS0=/dev/ttyS0",
                      "ttyUSB1=/dev/ttyUSB1=CP2102 USB to UART Bridge Controller=Silicon Labs"});
    d.show();
    QCOMPARE(d.portBox()->width(), 145); // the box keeps its place in the form
    d.portBox()->showPopup();
    QAbstractItemView* view = d.portBox()->view();
    // The popup may need some turns of the event loop before it is on the screen, and its widths
    // mean nothing until then.
    QTRY_VERIFY(view->isVisible());
    QCOMPARE(d.portBox()->count(), 3);
    QVERIFY(view->viewport()->width() >= view->sizeHintForColumn(0));
    for (int i = 0; i < d.portBox()->count(); ++i) {
        const QString text = d.portBox()->itemText(i);
        // The comparison is strict: the text has to leave some room at the side, since a label as
        // wide as the viewport would touch its edge. The failing label is printed.
        QVERIFY2(view->fontMetrics().horizontalAdvance(text) < view->viewport()->width(),
                 qPrintable(text));
    }
    d.portBox()->hidePopup();
}

void TestSettings::chosenEntryShowsThePort_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("configured");
    QTest::newRow("the port in use, on showing") << "shown"
                                                 << "COM12";
    QTest::newRow("chosen with the keyboard") << "key"
                                              << "";
    QTest::newRow("chosen in the list") << "list"
                                        << "";
    QTest::newRow("not present, the mark's language switched") << "language"
                                                               << "%absent";
}

void TestSettings::chosenEntryShowsThePort()
{
    // Whatever its length, a chosen entry shows its start, the port's name; typing goes on at
    // the end of what is typed.
    QFETCH(QString, how);
    QFETCH(QString, configured);
    configured.replace("%absent", Pty::AbsentPortName("ttyUSB7"));
    StoreFixture store;
    Dialog d;
    // An empty configured name in a row means that nothing is stored, so the dialog opens with no
    // entry chosen. Storing "" would be another case, the one emptyValues() covers.
    if (!configured.isEmpty())
        store.setText("ConfiguredSerialPort", configured);
    d.create();
    d.ports = Listed({"COM3=\\Device\\ProlificSerial0=Prolific USB-to-Serial Comm Port",
                      "COM12=\\Device\\VCP0=USB Serial Port (FTDI)=FTDI"});
    d.show();
    QComboBox* box = d.portBox();
    QLineEdit* edit = box->lineEdit();
    // The "shown" row takes none of these branches: show() alone has chosen COM12.
    if (how == "key") {
        edit->setFocus();
        // Nothing is chosen yet, so the Down key moves from index -1 to the first entry.
        QTest::keyClick(edit, Qt::Key_Down);
    } else if (how == "list") {
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        const QModelIndex item = box->model()->index(1, 0);
        // The click goes to the viewport, because visualRect() gives its rectangle in the
        // viewport's coordinates.
        QTest::mouseClick(box->view()->viewport(), Qt::LeftButton, {},
                          box->view()->visualRect(item).center());
        QTRY_VERIFY(!box->view()->isVisible());
    } else if (how == "language") {
        d.form.setProperty("notPresentText", QString("nincs csatlakoztatva"));
    }
    QVERIFY(box->currentIndex() >= 0);
    const QString entry = box->currentText();
    // Guards the test itself: if the entry fitted the field, its start would show wherever the
    // cursor stood, and the checks below would prove nothing.
    QVERIFY2(edit->fontMetrics().horizontalAdvance(entry) > edit->width(),
             qPrintable(entry + " fits: nothing to show"));
    QCOMPARE(edit->cursorPosition(), 0);
    // The line edit scrolls to its cursor: at the start, the name is where the text begins.
    QVERIFY(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() <
            edit->fontMetrics().averageCharWidth() + 4);

    edit->setFocus();
    // Moves the cursor to the end and drops any selection. With the text still selected, the typed
    // "x" would replace the entry, not extend it.
    edit->end(false);
    QTest::keyClicks(edit, "x");
    QCOMPARE(edit->text(), entry + "x");
    QCOMPARE(edit->cursorPosition(), int(entry.size()) + 1);
}

void TestSettings::typedPort_data()
{
    QTest::addColumn<QString>("entry"); // "typed" or "pasted"
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enter"); // Enter in the box, or the OK button
    QTest::addColumn<QString>("stored");
    // %link: the name of a port that works, as a user types it: on Linux a link to a
    // pseudo-terminal, as the board simulator's --link makes one; on Windows a COM port.
    QTest::newRow("a link typed, OK") << "typed"
                                      << "%link" << false << "%link";
    QTest::newRow("a link typed, Enter") << "typed"
                                         << "%link" << true << "%link";
    QTest::newRow("a link pasted with white space around") << "pasted"
                                                           << " \t%link  \n"
                                                           << false << "%link";
    QTest::newRow("typed over a chosen port") << "over ttyS0"
                                              << "%link" << false << "%link";
    QTest::newRow("a listed port's bare name") << "typed"
                                               << "ttyS0" << false << "ttyS0";
    // A typed name is kept as typed, even when a listed port differs only in letter case. This is
    // unlike the configured "com3" in selection_data(), which takes on the list's spelling.
    QTest::newRow("a name in other letter case") << "typed"
                                                 << "TTYS0" << true << "TTYS0";
    // A typed text that equals an entry's label stands for that entry, so the bare name is stored
    // and not the label.
    QTest::newRow("a listed port's label") << "typed"
                                           << "ttyS0 (/dev/ttyS0)" << true << "ttyS0";
    QTest::newRow("white space only keeps the port") << "typed"
                                                     << "   " << false << "COM??";
    QTest::newRow("nothing keeps the port") << "typed"
                                            << "" << true << "COM??";
}

void TestSettings::typedPort()
{
    // The README's first steps: a first start, the simulated board's link typed in as the port.
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(bool, enter);
    QFETCH(QString, stored);
    Pty pty;
    // The directory is deleted with this object. It is declared before the dialog, so it is
    // destroyed after it and the link stays in place while the session can still use it.
    QTemporaryDir links;
    const QString link = TypedNameOf(pty, links);
    QVERIFY(!link.isEmpty());
    text.replace("%link", link);
    stored.replace("%link", link);
    StoreFixture store;
    Dialog d;
    d.create();
    d.ports = Listed({"ttyS0=/dev/ttyS0"});
    d.show();
    QCOMPARE(d.portBox()->currentText(), QString());
    QLineEdit* edit = d.portBox()->lineEdit();
    QVERIFY(edit);
    edit->setFocus();
    // The whole label is selected first, so that the typing replaces it. Otherwise the link would
    // be added to the text of ttyS0.
    if (entry == "over ttyS0") {
        d.portBox()->setCurrentIndex(0);
        edit->selectAll();
    }
    if (entry == "pasted") {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        // For the empty row this sends no key at all, so Enter or OK then acts on an untouched
        // field.
        QTest::keyClicks(edit, text);
    }
    if (enter)
        QTest::keyClick(edit, Qt::Key_Return);
    else
        d.form.findChild<QPushButton*>("btnOk")->click();
    QVERIFY(d.form.isHidden());
    QCOMPARE(d.port(), stored);
    QCOMPARE(d.debugLog, QStringList{"Configured serial port: " + stored});
    QCOMPARE(d.portBox()->count(), 1); // nothing typed became an item
    d.exit();
    QCOMPARE(store.text("ConfiguredSerialPort"), std::optional<QString>(stored));
    // Only the rows that store the link can go on to use it. The version query has to arrive at
    // the other end of the pseudo-terminal, as the two bytes "V" and carriage return, which shows
    // that the stored name really opens.
    if (stored == link) { // the name is a port that works
        d.session->setVersionQuery(true);
        QCOMPARE(pty.readFor(2, 2000), QByteArray("V\r"));
        d.session->setVersionQuery(false);
    }
}

void TestSettings::listFollowsAdapters()
{
    // While the dialog is open, adapters come and go; the operator's choice stays chosen.
    const QString gone = Pty::AbsentPortName("ttyS90"); // not there once pulled out
    const QString listed = gone + "=" + gone;
    StoreFixture store;
    Dialog d;
    store.setText("ConfiguredSerialPort", "ttyUSB0");
    d.create();
    d.ports = Listed({listed, "ttyUSB0=/dev/ttyUSB0=FT232R USB UART=FTDI"});
    d.show();
    // The choice now differs from the configured ttyUSB0, which is about to leave the list. What
    // has to survive the update is this choice, not the port in use.
    d.portBox()->setCurrentIndex(0); // chosen, not yet confirmed
    d.ports = Listed({listed, "ttyACM0=/dev/ttyACM0=Uno=Arduino"});
    // The dialog reads the ports again at intervals, so the test waits for the new entry to
    // appear. Checking at once would see the old list.
    QTRY_COMPARE_WITH_TIMEOUT(d.portBox()->itemText(1), QString("ttyACM0 - Uno (Arduino)"), 3000);
    QCOMPARE(d.portBox()->count(), 2);
    QCOMPARE(d.portBox()->currentText(), gone + " (" + gone + ")");

    d.ports = Listed({"ttyACM0=/dev/ttyACM0=Uno=Arduino"}); // the chosen one is pulled out
    // The chosen port is no longer listed, so ttyACM0 moves up to index 0, and the choice is kept
    // with the mark for a missing port.
    QTRY_COMPARE_WITH_TIMEOUT(d.portBox()->itemData(0).toString(), QString("ttyACM0"), 3000);
    QCOMPARE(d.portBox()->currentText(), gone + " - not present");
    // From here on the field holds free text that belongs to no entry. The next update may change
    // the list but not this text.
    d.portBox()->lineEdit()->setText("/tmp/brenvo-bo"); // being typed
    d.ports = Listed({"ttyUSB0=/dev/ttyUSB0", "ttyACM0=/dev/ttyACM0=Uno=Arduino"});
    QTRY_COMPARE_WITH_TIMEOUT(d.portBox()->itemData(1).toString(), QString("ttyUSB0"), 3000);
    QCOMPARE(d.portBox()->currentText(), QString("/tmp/brenvo-bo"));
    d.form.findChild<QPushButton*>("btnCancel")->click();
    d.ports = Listed({});
    // Waits one full interval and 300 ms more, so a watch still running would have read the empty
    // list by then. The two old entries show that it did not.
    QTest::qWait(TfrmSettings::PortWatchIntervalMs + 300); // hidden: no longer watched
    QCOMPARE(d.portBox()->count(), 2);
}

void TestSettings::notPresentMarkFollowsLanguage()
{
    // Set by a language switch while the dialog is open: the list follows at once, and a text
    // being typed stays as it is.
    const QString absent = Pty::AbsentPortName("ttyUSB7");
    StoreFixture store;
    Dialog d;
    store.setText("ConfiguredSerialPort", absent);
    d.create();
    d.ports = Listed({"ttyS90=/dev/ttyS90"});
    d.show();
    QCOMPARE(d.portBox()->currentText(), absent + " - not present");
    // Setting the property takes effect within the call, so the new text is compared directly,
    // without waiting.
    d.form.setProperty("notPresentText", QString("nincs csatlakoztatva"));
    QCOMPARE(d.portBox()->currentText(), absent + " - nincs csatlakoztatva");
    d.portBox()->lineEdit()->setText("/tmp/brenvo-bo");
    d.form.setProperty("notPresentText", QString("not present"));
    QCOMPARE(d.portBox()->currentText(), QString("/tmp/brenvo-bo"));
    // The typed text hides the entry but does not remove it: at index 1, behind ttyS90, its mark
    // has changed back too.
    QCOMPARE(d.portBox()->itemText(1), absent + " - not present");
}

void TestSettings::demoShowsItsName()
{
    // The field shows the demo board's port name, which fits it, in either language; the list
    // says what it is; and OK stores the name.
    StoreFixture store;
    Dialog d;
    d.create();
    d.ports = Listed({"COM3=\\Device\\Serial0", "Demo"});
    d.show();
    QComboBox* box = d.portBox();
    // Wherever the list's order puts it.
    int demo = -1;
    // Reads the model's own data, since for this entry the list and the field show different
    // texts: the full description in the one, only "Demo" in the other.
    for (int i = 0; i < box->count(); ++i) {
        if (box->model()->index(i, 0).data().toString().startsWith("Demo"))
            demo = i;
    }
    QVERIFY(demo >= 0);
    box->setCurrentIndex(demo);
    QCOMPARE(box->currentText(), QString("Demo"));
    QCOMPARE(box->lineEdit()->text(), QString("Demo"));
    QVERIFY(box->lineEdit()->fontMetrics().horizontalAdvance("Demo") < box->lineEdit()->width());
    QCOMPARE(box->model()->index(demo, 0).data().toString(),
             QString("Demo \u2013 simulated board"));
    // A screen reader gets the full description as well, not just the short name.
    QCOMPARE(box->model()->index(demo, 0).data(Qt::AccessibleTextRole).toString(),
             QString("Demo \u2013 simulated board"));
    // A new description must reach the list without spilling into the field, although the demo is
    // the chosen entry.
    d.form.setProperty("demoText", QString("Demo \u2013 szimul\u00e1lt k\u00e1rtya"));
    QCOMPARE(box->lineEdit()->text(), QString("Demo"));
    QCOMPARE(box->model()->index(demo, 0).data().toString(),
             QString("Demo \u2013 szimul\u00e1lt k\u00e1rtya"));
    d.form.findChild<QPushButton*>("btnOk")->click();
    QCOMPARE(d.port(), QString("Demo"));
    // Shown again with the demo in use, it is the one chosen.
    d.show();
    QCOMPARE(box->currentIndex(), demo);
    QCOMPARE(box->lineEdit()->text(), QString("Demo"));
}

// Confirming the port already in use must not close and reopen it, but the log still gets its
// line.
void TestSettings::okWithSamePortKeepsLink()
{
    StoreFixture store;
    Pty pty;
    Dialog d;
    d.openOn(store, pty, {});
    d.form.findChild<QPushButton*>("btnOk")->click();
    QVERIFY(d.linkOpen());
    QCOMPARE(d.debugLog, QStringList{"Configured serial port: " + pty.path()});
}

void TestSettings::okWithOtherPortClosesLink()
{
    StoreFixture store;
    Pty pty;
    Dialog d;
    d.openOn(store, pty, {"ttyUSB1=/dev/ttyUSB1"});
    // Index 0 is the port in use, which the box adds although the list lacks it, so index 1 is
    // ttyUSB1.
    d.portBox()->setCurrentIndex(1);
    d.form.findChild<QPushButton*>("btnOk")->click();
    QVERIFY(!d.linkOpen());
    QCOMPARE(d.port(), QString("ttyUSB1"));
    d.exit();
    QCOMPARE(store.text("ConfiguredSerialPort"), std::optional<QString>("ttyUSB1"));
}

void TestSettings::okWithNothingSelected()
{
    // Enter in a dialog with nothing chosen keeps the port in use and its link.
    StoreFixture store;
    Pty pty;
    Dialog d;
    d.openOn(store, pty, {"ttyUSB1=/dev/ttyUSB1"});
    d.portBox()->setCurrentIndex(-1);
    // The key goes to the form and not to the port box, so it is the default button that acts.
    QTest::keyClick(&d.form, Qt::Key_Return);
    QVERIFY(d.form.isHidden());
    QCOMPARE(d.port(), pty.path());
    QVERIFY(d.linkOpen());
    QCOMPARE(d.debugLog, QStringList{"Configured serial port: " + pty.path()});
}

void TestSettings::cancelChangesNothing()
{
    StoreFixture store;
    Pty pty;
    Dialog d;
    d.openOn(store, pty, {"ttyUSB1=/dev/ttyUSB1"});
    d.portBox()->setCurrentIndex(1);
    d.form.findChild<QPushButton*>("btnCancel")->click();
    QVERIFY(d.form.isHidden());
    QVERIFY(d.linkOpen());
    QCOMPARE(d.port(), pty.path());
    // The log gets its line from OK only, so an empty log shows that Cancel did not pass through
    // the same steps.
    QVERIFY(d.debugLog.isEmpty());
    d.show(); // the configured port is selected again
    QCOMPARE(d.portBox()->currentIndex(), 0);
}

namespace
{

// Hearing this line on a port makes the search count it as a board's. The carriage return ends the
// line.
const QByteArray StatusLine = "Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r";

QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

} // namespace

// "%1" stands for the port's path, which is known only once the pseudo-terminals exist, so
// findBoard() fills it in.
void TestSettings::findBoard_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("silent");
    QTest::addColumn<QString>("status");
    QTest::newRow("English") << "EN"
                             << "%1: board found"
                             << "%1: silent"
                             << "Board found on %1. OK keeps this port.";
    QTest::newRow("Hungarian") << "HU"
                               << "%1: vezérlő megtalálva"
                               << "%1: néma"
                               << "Vezérlő a(z) %1 porton. Az OK megtartja ezt a portot.";
}

void TestSettings::findBoard()
{
    // The board on the second of two listed ports: it is chosen, every port is told of, and OK
    // keeps the choice as any other.
    QFETCH(QString, language);
    QFETCH(QString, found);
    QFETCH(QString, silent);
    QFETCH(QString, status);
    StoreFixture store;
    Pty quiet;
    Pty board;
    QVERIFY(quiet.valid() && board.valid());
    Dialog d;
    d.create();
    QVERIFY(d.session->setLanguage(language.toStdString()));
    // The path serves as both name and location, so the result lines and the item data can be
    // compared with path() directly.
    d.ports = Listed({quiet.path() + "=" + quiet.path(), board.path() + "=" + board.path()});
    d.show();
    QCOMPARE(d.portBox()->currentIndex(), -1);
    auto* results = d.form.findChild<QListWidget*>("lstFindResults");
    auto* progress = d.form.findChild<QProgressBar*>("pbFind");
    QVERIFY(results->isHidden());

    d.form.findChild<QPushButton*>("btnFindBoard")->click();
    // The search goes on in the event loop after the click returns, which is why the states during
    // the search can be checked here.
    QVERIFY(d.form.finding());
    QVERIFY(progress->isVisible());
    QVERIFY(!d.form.findChild<QPushButton*>("btnFindBoard")->isEnabled());
    QVERIFY(d.portBox()->isEnabled()); // the dialog stays usable meanwhile
    // Written only after the search has started, so the line arrives while the port is being
    // listened to.
    board.write(StatusLine);
    // Waits for the listening time plus five seconds of slack for a slow machine. The wait also
    // runs the event loop, without which the search would not move on.
    QTRY_VERIFY_WITH_TIMEOUT(!d.form.finding(), BoardFinder::ListenMs + 5000);

    QCOMPARE(d.portBox()->currentData().toString(), board.path());
    const QStringList lines = Lines(results);
    QVERIFY2(lines.contains(found.arg(board.path())), qPrintable(lines.join('\n')));
    QVERIFY2(lines.contains(silent.arg(quiet.path())), qPrintable(lines.join('\n')));
    QCOMPARE(d.form.findChild<QLabel*>("lblFindStatus")->text(), status.arg(board.path()));
    // Plain text keeps a port name with markup characters in it from being shown as rich text.
    QCOMPARE(d.form.findChild<QLabel*>("lblFindStatus")->textFormat(), Qt::PlainText);
    QVERIFY(progress->isHidden());
    QVERIFY(!results->accessibleName().isEmpty());
    QCOMPARE(d.form.size(), settingsform::SizeWithFindResults);
    FormCheck::check(&d.form);
    // Nothing was said to either port.
    QCOMPARE(quiet.readFor(1, 200), QByteArray());
    QCOMPARE(board.readFor(1, 200), QByteArray());

    d.form.findChild<QPushButton*>("btnOk")->click();
    QCOMPARE(d.port(), board.path());
    d.show(); // the dialog opens as it was first
    QCOMPARE(d.form.size(), settingsform::Size);
    QVERIFY(results->isHidden());
}

// The first Cancel ends the search and the second closes the dialog. The configured port stays the
// placeholder throughout.
void TestSettings::findBoardCancelled()
{
    StoreFixture store;
    Pty quiet;
    QVERIFY(quiet.valid());
    Dialog d;
    d.create();
    d.ports = Listed({quiet.path() + "=" + quiet.path()});
    d.show();
    d.form.findChild<QPushButton*>("btnFindBoard")->click();
    QVERIFY(d.form.finding());
    d.form.findChild<QPushButton*>("btnCancel")->click();
    QVERIFY(!d.form.finding());
    QVERIFY(d.form.isVisible()); // Cancel stopped the search, not the dialog
    QCOMPARE(d.form.findChild<QLabel*>("lblFindStatus")->text(),
             QString("The search was stopped."));
    // A port that was not listened to until the end is not reported as silent, so the list stays
    // empty.
    QCOMPARE(d.form.findChild<QListWidget*>("lstFindResults")->count(), 0);
    QVERIFY(d.form.findChild<QPushButton*>("btnFindBoard")->isEnabled());
    // The port was let go.
    TComm comm;
    // Opening the port from here would fail if the stopped search still held it.
    comm.SetDeviceName(quiet.path().toStdString());
    comm.Open();
    QVERIFY(comm.IsOpen());
    comm.Close();
    d.form.findChild<QPushButton*>("btnCancel")->click();
    QVERIFY(d.form.isHidden());
    QCOMPARE(d.port(), QString("COM??"));
}

void TestSettings::findBoardWithTwoBoardsChoosesNone()
{
    // The second board speaks most of a second after the first: both are told, neither chosen.
    StoreFixture store;
    Pty first;
    Pty second;
    QVERIFY(first.valid() && second.valid());
    Dialog d;
    d.create();
    d.ports = Listed({first.path() + "=" + first.path(), second.path() + "=" + second.path()});
    d.show();
    d.form.findChild<QPushButton*>("btnFindBoard")->click();
    first.write(StatusLine);
    // The timer fires inside the wait below, which runs the event loop. A search that ended at the
    // first board found would miss this one, 800 ms later.
    QTimer::singleShot(800, [&] { second.write(StatusLine); });
    QTRY_VERIFY_WITH_TIMEOUT(!d.form.finding(), BoardFinder::ListenMs + 5000);
    const QStringList lines = Lines(d.form.findChild<QListWidget*>("lstFindResults"));
    QVERIFY2(lines.contains(first.path() + ": board found"), qPrintable(lines.join('\n')));
    QVERIFY2(lines.contains(second.path() + ": board found"), qPrintable(lines.join('\n')));
    QCOMPARE(d.form.findChild<QLabel*>("lblFindStatus")->text(),
             QString("More than one board found: choose the port yourself."));
    QCOMPARE(d.portBox()->currentIndex(), -1);
}

void TestSettings::findResultsAllReachable()
{
    // Twenty-one ports, none there: every line of the results can be seen, the dialog grows
    // within the screen and can be made larger still, the list with it.
    StoreFixture store;
    Dialog d;
    d.create();
    QStringList ports;
    // arg() replaces both marks with the same number, so 3 gives "ttyUSB3=/dev/ttyUSB3".
    for (int i = 0; i < 21; ++i)
        ports << QString("ttyUSB%1=/dev/ttyUSB%1").arg(i);
    d.ports = Listed(ports);
    d.show();
    d.form.findChild<QPushButton*>("btnFindBoard")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!d.form.finding(), BoardFinder::ListenMs + 5000);
    auto* results = d.form.findChild<QListWidget*>("lstFindResults");
    QCOMPARE(results->count(), 21);
    const QRect available = d.form.screen()->availableGeometry();
    QVERIFY(available.contains(d.form.frameGeometry()));
    QVERIFY(d.form.rect().contains(results->geometry()));
    const QRect view = results->viewport()->rect();
    int shown = 0;
    // Counts only the lines that lie wholly within the viewport; one cut off at the edge does not
    // count as shown.
    for (int i = 0; i < results->count(); ++i)
        shown += view.contains(results->visualItemRect(results->item(i))) ? 1 : 0;
    // Only a screen too small for them all leaves some a scroll away.
    if (d.form.frameGeometry().height() < available.height())
        QCOMPARE(shown, 21);
    else
        QVERIFY(results->verticalScrollBar()->isVisible());

    QVERIFY(d.form.minimumSize() != d.form.maximumSize());
    const int listHeight = results->height();
    // All the added height goes to the list: 40 pixels more for the form are 40 more for the list.
    // Its width follows the form's, less 11 pixels.
    d.form.resize(d.form.width() + 40, d.form.height() + 40);
    QCOMPARE(results->height(), listHeight + 40);
    QCOMPARE(results->width(), d.form.width() - 11);
}

void TestSettings::portsInNaturalOrder()
{
    // As the system may list them: the dialog and Find board give numbers their order, the
    // demo board first.
    StoreFixture store;
    Dialog d;
    d.create();
    // Entries here are bare names without a location. Compared character by character, COM10 would
    // come right after COM1 and ttyUSB10 before ttyUSB2; by number, COM10 follows COM9.
    d.ports = Listed({"COM10", "COM7", "ttyUSB10", "COM1", "COM9", "ttyUSB2", "COM8", "Demo"});
    d.show();
    QStringList names;
    for (int i = 0; i < d.portBox()->count(); ++i)
        names << d.portBox()->itemData(i).toString();
    const QStringList sorted{"COM1", "COM7", "COM8", "COM9", "COM10", "ttyUSB2", "ttyUSB10"};
    QCOMPARE(names, QStringList{"Demo"} + sorted);

    d.form.findChild<QPushButton*>("btnFindBoard")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!d.form.finding(), BoardFinder::ListenMs + 5000);
    QStringList heard;
    // The port's name is what stands before the first colon of a result line. The demo board is
    // missing from the expected names, as the search has no result for it.
    for (const QString& line : Lines(d.form.findChild<QListWidget*>("lstFindResults")))
        heard << line.section(':', 0, 0);
    QCOMPARE(heard, sorted);
}

void TestSettings::findBoardOnTheLinksPort()
{
    // The link answers on the configured port: the search leaves it to the link and takes it as
    // the board's.
    StoreFixture store;
    Pty pty;
    QVERIFY(pty.valid());
    Dialog d;
    d.openOn(store, pty, {});
    pty.write(StatusLine);
    // The link must be known to answer before the search begins, because the search judges this
    // port by the link and does not open it itself.
    QTRY_COMPARE_WITH_TIMEOUT(d.session->link().state, LinkState::Answering, 5000);
    // Clears the selection, so that the port found chosen afterwards can only have been chosen by
    // the search.
    d.portBox()->setCurrentIndex(-1);
    d.form.findChild<QPushButton*>("btnFindBoard")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!d.form.finding(), BoardFinder::ListenMs + 5000);
    QVERIFY(Lines(d.form.findChild<QListWidget*>("lstFindResults"))
                .contains(pty.path() + ": board found, in use by this program"));
    QCOMPARE(d.portBox()->currentData().toString(), pty.path());
    QVERIFY(d.linkOpen());
}

void TestSettings::findBoardFromFirstStartBox()
{
    // The window offers Find board in the box that says no port is chosen yet.
    StoreFixture store;
    Pty board;
    QVERIFY(board.valid());
    Dialog d;
    d.create();
    d.ports = Listed({board.path() + "=" + board.path()});
    // The dialog has not been shown before this call, which has to open it, fill the list and
    // start the search in one go.
    d.form.findBoard(QString());
    QVERIFY(d.form.isVisible());
    QVERIFY(d.form.finding());
    board.write(StatusLine);
    QTRY_VERIFY_WITH_TIMEOUT(!d.form.finding(), BoardFinder::ListenMs + 5000);
    QCOMPARE(d.portBox()->currentData().toString(), board.path());
}

// Makes a main() with a QApplication, which the widgets need. Qt Test runs the class's private
// slots as tests and takes the rows for a test from the slot of the same name ending in _data.
QTEST_MAIN(TestSettings)
