/*
 * Drives the main window through menu actions, keys, drops and direct calls, then checks boxes,
 * comparison windows, files on disk and bytes on the line. A test picks its board by the port
 * given to Window: "Demo", a Pty it writes reports to, or a port that is not there. Answers for
 * dialogs go into w.boxes before the action that needs them, and what was shown is read back from
 * there as "kind|title|text" strings. Values files come from FileWith and Written, mostly in one
 * temporary folder shared by the tests. Widgets are found by object name, so a renamed widget
 * shows up only when the tests run.
 */
#include "windowfixture.h"

#include "boardinfo.h"
#include "comparewindow.h"
#include "restorepoints.h"
#include "valuesfile.h"

#include "specialfiles.h"
#include "testpty.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeZone>
#include <QUrl>

// Values files as the operator meets them in the real window: saving one from the File menu,
// opening one (from the menu, dropped, or handed over) in the comparison window, the comparison
// itself, and its apply. The board is the demo board inside the program, or a pty the test
// plays.

namespace
{

// The time is fixed so that results can be compared exactly, and the note carries a percent sign,
// a comma and markup, which must survive writing, reading and display unchanged. With no productId
// given the file names no board; the port is left for the caller to set.
ValuesFile FileWith(int base, int coldstart, std::optional<QString> productId = std::nullopt)
{
    ValuesFile file;
    // The zone is an offset of 3600 seconds, so the moment is 17:49:38 UTC whatever zone the
    // machine is in. Code that compares a shown time has to convert with toLocalTime() first.
    file.time = QDateTime(QDate(2026, 12, 16), QTime(18, 49, 38), QTimeZone(3600));
    file.programVersion = "1.0.0";
    file.productId = std::move(productId);
    file.baseRaw = base;
    file.coldstartPercent = coldstart;
    file.note = "E85, measured 78 %, <b>the red car</b>";
    return file;
}

// Writes the bytes under the folder and returns the full path, ready for openValuesFile. An
// existing file of that name is replaced, which lets data rows of one test reuse a name.
QString Written(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // The order matters: write is tried only once the file is open. A short write counts as a
    // failure too, and qFatal ends the whole run, so callers need not check the path they get.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Goes through the program's own writer, so the tests do not keep a second copy of the file
// format.
QString Written(const QTemporaryDir& dir, const QString& name, const ValuesFile& values)
{
    return Written(dir, name, WriteValuesFile(values));
}

// The demo board answering, its values live.
void WaitForDemo(Window& w)
{
    w.show();
    QTRY_VERIFY(w.session->liveValues().has_value());
}

// The texts of one comparison row: label, board's side, file's side, difference. Row 0 is the
// base, row 1 the coldstart and row 2 the product id. Every cell must hold an item, since item()
// gives null for an empty one.
QStringList Row(const TfrmCompare& compare, int row)
{
    auto* table = compare.findChild<QTableWidget*>("tblCompare");
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells << table->item(row, column)->text();
    return cells;
}

} // namespace

class TestValues : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests, so relative paths used afterwards resolve inside DATA_DIR.
    void initTestCase() { QDir::setCurrent(DATA_DIR); }
    void menuItems();
    void saveKeepsTheBoardsValues_data();
    void saveKeepsTheBoardsValues();
    void saveRefusedWhileNotLive_data();
    void saveRefusedWhileNotLive();
    void saveFailureNamesTheFile();
    void addedSuffixAsksBeforeReplacing();
    void brokenFileGivesOneBox_data();
    void brokenFileGivesOneBox();
    void comparisonShowsBoardAndFile_data();
    void comparisonShowsBoardAndFile();
    void comparisonFollowsTheBoard();
    void otherBoardsFileSaysSo();
    void openingSendsNothing();
    void openFromMenuAndByDrop();
    void applyUnavailableSaysWhy();
    void applyVerified();
    void escapeStopsTheApply();
    void otherBoardAsksBeforeApplying();
    void restorePointsInBoardInformation();
    void undoAndRedo();

private:
    // Shared by the tests and kept until the object goes, so each test uses file names of its own;
    // a leftover could otherwise bring up a replace question.
    QTemporaryDir m_dir;
};

void TestValues::menuItems()
{
    // File: Open values, Save values as; Parameters ends with a separator, Undo step, Redo step.
    Window w(NoSuchPort(), false);
    auto* file = w.form->findChild<QMenu*>("mFile");
    auto* parameters = w.form->findChild<QMenu*>("mParameters");
    const QList<QAction*> items = parameters->actions();
    // The last three entries are counted from the end, so items added higher up in the menu do not
    // disturb the test. The size check keeps the indexes valid.
    QVERIFY(items.size() >= 3);
    QVERIFY(items[items.size() - 3]->isSeparator());
    QCOMPARE(items[items.size() - 2]->objectName(), QString("mUndoStep"));
    QCOMPARE(items[items.size() - 2]->shortcut(), QKeySequence("Ctrl+Z"));
    QCOMPARE(items[items.size() - 1]->objectName(), QString("mRedoStep"));
    QCOMPARE(items[items.size() - 1]->shortcut(), QKeySequence("Ctrl+Y"));
    QCOMPARE(file->actions().value(0)->text(), QString("&Open values\u2026"));
    QCOMPARE(file->actions().value(0)->shortcut(), QKeySequence("Ctrl+O"));
    QCOMPARE(file->actions().value(1)->objectName(), QString("mSaveValues"));
}

void TestValues::saveKeepsTheBoardsValues_data()
{
    QTest::addColumn<QString>("answer"); // the name the file dialog hands back
    // The name expected on disk: a suffix already there is not doubled, a missing one is added.
    QTest::addColumn<QString>("written");
    QTest::newRow("name with the suffix") << "kept.brenvo"
                                          << "kept.brenvo";
    QTest::newRow("suffix added") << "kept-plain"
                                  << "kept-plain.brenvo";
}

void TestValues::saveKeepsTheBoardsValues()
{
    QFETCH(QString, answer);
    QFETCH(QString, written);
    Window w("Demo", false);
    WaitForDemo(w);
    auto* item = w.find<QAction>("mSaveValues");
    QVERIFY(item->isEnabled());
    QCOMPARE(item->text(), QString("&Save values as\u2026"));
    // A step first: the file holds what the board reports now.
    w.find<QAction>("mIncreaseBaseBig")->trigger(); // 128 + 32
    QTRY_COMPARE(w.session->board().baseCorrection, 160);
    // Both the reported base and the live pair must have arrived before saving, because the
    // dialog's text and the file are compared with exactly 160 and 200 below.
    QTRY_VERIFY(w.session->liveValues() == BoardValues({160, 200}));

    const QString note = "E85, measured 78 %, the red car";
    QString shownValues;
    // Runs while the dialog is open, within the trigger() call below, so it must be set beforehand
    // and may capture locals by reference. The QtTest macros return nothing and do not fit a
    // function that returns bool; the length check therefore reports through the result.
    w.boxes.fill = [&](QDialog& dialog) {
        shownValues = dialog.findChild<QLabel*>("lblValuesToKeep")->text();
        auto* edit = dialog.findChild<QLineEdit*>("edtValuesNote");
        if (edit->maxLength() != ValuesFileNoteLimit)
            return false;
        QTest::keyClicks(edit, note);
        return true;
    };
    w.boxes.fileAnswer = m_dir.filePath(answer);
    item->trigger();
    QCOMPARE(w.boxes.shown, QStringList{"dialog|Save values"});
    // The percentage is the raw value times 50 / 255: 160 * 50 / 255 = 31.37. The coldstart is a
    // percentage already and is shown as it is.
    QCOMPARE(shownValues, QString("Values to keep: base 31.37 % (160), coldstart 200 %"));
    QCOMPARE(w.boxes.proposals.size(), 1);
    // Only the title and the ending are compared; the proposed name between them is left open.
    QVERIFY2(w.boxes.proposals[0].startsWith("Save values to a file|") &&
                 w.boxes.proposals[0].endsWith(".brenvo"),
             qPrintable(w.boxes.proposals[0]));

    // Reading back with the program's own reader shows that a saved file can be opened again. If
    // values is empty, problem says why and becomes the failure message.
    const ValuesFileRead read = ReadValuesFileAt(m_dir.filePath(written));
    QVERIFY2(read.values, qPrintable(read.problem));
    QCOMPARE(read.values->baseRaw, 160);
    QCOMPARE(read.values->coldstartPercent, 200);
    QCOMPARE(read.values->note, note);
    // Compared as optionals, so a board that has told no product id must give a file without one.
    QCOMPARE(read.values->productId, w.session->productId());
    QCOMPARE(w.boxes.shown.size(), 1); // the dialog, nothing more
    // Removing the file leaves the shared folder as it was, so a repeated run meets no file of
    // that name.
    QVERIFY(QFile::remove(m_dir.filePath(written)));
}

void TestValues::saveRefusedWhileNotLive_data()
{
    QTest::addColumn<bool>("liveAtFirst");
    QTest::newRow("never live") << false;
    QTest::newRow("no longer live when the note is confirmed") << true;
}

void TestValues::saveRefusedWhileNotLive()
{
    QFETCH(bool, liveAtFirst);
    // Two ways of not being live: a port that is not there from the start, or the demo board,
    // which is left while the dialog is open.
    Window w(liveAtFirst ? "Demo" : NoSuchPort(), false);
    if (liveAtFirst)
        WaitForDemo(w);
    else
        w.show();
    auto* item = w.find<QAction>("mSaveValues");
    QCOMPARE(item->isEnabled(), liveAtFirst);
    w.boxes.shown.clear();
    // An answer is ready although no file dialog may come: if the save went on, it would leave
    // both a proposal and a file for the checks below to find.
    w.boxes.fileAnswer = m_dir.filePath("never.brenvo");
    if (!liveAtFirst) {
        // The item itself says why it cannot be chosen.
        const QString reason = w.session->valuesUnavailable();
        QVERIFY(!reason.isEmpty());
        // mid(1) leaves out the first letter of the reason, so the menu may write it in another
        // case inside the brackets.
        QVERIFY2(item->text().startsWith("Save values as\u2026 (unavailable: ") &&
                     item->text().contains(reason.mid(1)),
                 qPrintable(item->text()));
        // A disabled action ignores trigger(), so the slot is called directly to show that it
        // checks for live values itself.
        w.form->mSaveValuesClick(); // as if it had been chosen all the same
    } else {
        // The action was enabled when chosen, so its state cannot guard this case; the values have
        // to be checked again after the note is confirmed.
        w.boxes.fill = [&](QDialog&) {
            w.session->choosePort(NoSuchPort()); // the values stop being live meanwhile
            return true;
        };
        item->trigger();
    }
    // In the second row the note dialog is in the list as well, so only the warnings are counted.
    const QStringList shown = w.boxes.shown.filter(QRegularExpression("^warning\\|"));
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].startsWith("warning|Save values|The values were not saved: "),
             qPrintable(shown[0]));
    QVERIFY(w.boxes.proposals.isEmpty()); // no file dialog
    QVERIFY(!QFile::exists(m_dir.filePath("never.brenvo")));
    QVERIFY(!item->isEnabled());
}

void TestValues::saveFailureNamesTheFile()
{
    Window w("Demo", false);
    WaitForDemo(w);
    w.boxes.shown.clear();
    w.boxes.fill = [](QDialog&) { return true; };
    // The folder is never made, so the write fails even for a user who may write anywhere.
    const QString path = m_dir.filePath("no-such-folder/kept.brenvo");
    w.boxes.fileAnswer = path;
    w.find<QAction>("mSaveValues")->trigger();
    QCOMPARE(w.boxes.shown.size(), 2); // the note, then one box
    // The text is compared up to the colon only; the reason after it comes from the system and may
    // differ between platforms.
    QVERIFY2(w.boxes.shown[1].startsWith("error|Brenvo injector pulse modifier|The values file " +
                                         QDir::toNativeSeparators(path) +
                                         " could not be written: "),
             qPrintable(w.boxes.shown[1]));
}

void TestValues::addedSuffixAsksBeforeReplacing()
{
    // The file dialog asked about the name as typed; the name with the suffix is asked about here.
    Window w("Demo", false);
    WaitForDemo(w);
    // The content need not be a valid values file. It only has to be recognisable, so that the end
    // of the test can tell whether the file was touched.
    const QString kept = Written(m_dir, "kept-before.brenvo", QByteArray("older"));
    w.boxes.shown.clear();
    w.boxes.fill = [](QDialog&) { return true; };
    w.boxes.fileAnswer = m_dir.filePath("kept-before");
    w.find<QAction>("mSaveValues")->trigger(); // answered with Cancel
    // The whole list is compared, which fixes the order too: the note dialog first, then the
    // question. The part after the last bar names the buttons, with & before the access key.
    QCOMPARE(w.boxes.shown,
             (QStringList{"dialog|Save values",
                          "question|Save values|The file " + QDir::toNativeSeparators(kept) +
                              " exists already. Replace it?|&Replace/Cancel"}));
    QFile file(kept);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("older"));
}

void TestValues::brokenFileGivesOneBox_data()
{
    // Picks the branch in brokenFileGivesOneBox() that makes the file, so the strings must match
    // there. "missing" has no branch: nothing is made and the path leads nowhere.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem"); // a part of what the box says is wrong
    QTest::newRow("missing") << "missing"
                             << "it does not exist";
    QTest::newRow("empty") << "empty"
                           << "it is empty";
    QTest::newRow("not JSON") << "not JSON"
                              << "it is not JSON";
    QTest::newRow("value out of range") << "base 300"
                                        << "outside 0 to 255";
    QTest::newRow("oversized") << "oversized"
                               << "64 KiB or larger";
    QTest::newRow("folder") << "folder"
                            << "it is a folder";
    QTest::newRow("FIFO") << "fifo"
                          << "it is not a regular file";
}

void TestValues::brokenFileGivesOneBox()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    // A folder for each row, not m_dir: the rows share one file name, "missing" needs it absent,
    // and a folder or FIFO left there would get in the way of the next row.
    QTemporaryDir dir;
    QString path = dir.filePath("broken.brenvo");
    if (kind == "empty") {
        Written(dir, "broken.brenvo", QByteArray());
    } else if (kind == "not JSON") {
        // The object is never closed, so the text starts like a values file but does not parse.
        Written(dir, "broken.brenvo", "{\"format\": \"brenvo-values\",");
    } else if (kind == "base 300") {
        // Starts from a valid file at the top of the range and changes only the number in the
        // text, so nothing but the range can be at fault. It leans on the writer's spelling, one
        // space after the colon; if that changes, nothing is replaced and the file stays valid.
        Written(
            dir, "broken.brenvo",
            WriteValuesFile(FileWith(255, 0)).replace("\"base_raw\": 255", "\"base_raw\": 300"));
    } else if (kind == "oversized") {
        ValuesFile big = FileWith(100, 200);
        big.note = QString(ValuesFileNoteLimit, 'x');
        QByteArray bytes = WriteValuesFile(big);
        // Pads with spaces to exactly ValuesFileBytesLimit bytes, the smallest size that counts as
        // too large. Spaces after JSON are allowed and the note is just at its own limit, so the
        // size alone is the reason for refusing.
        bytes.append(QByteArray(int(ValuesFileBytesLimit) - bytes.size(), ' '));
        Written(dir, "broken.brenvo", bytes);
    } else if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("broken.brenvo"));
    } else if (kind == "fifo") {
        // A plain open of a FIFO for reading waits until someone writes to it. The kind of file
        // therefore has to be found out before reading, or this row would hang.
        if (!MakeFifo(path))
            QSKIP("this system has no FIFO");
    }
    Window w(NoSuchPort(), false);
    w.show();
    w.boxes.shown.clear();
    w.form->openValuesFile(path); // as the command line and a second start hand it over
    QCOMPARE(w.boxes.shown.size(), 1);
    const QString prefix = "error|Brenvo injector pulse modifier|The values file " +
                           QDir::toNativeSeparators(path) + " cannot be read: ";
    QVERIFY2(w.boxes.shown[0].startsWith(prefix) && w.boxes.shown[0].contains(problem),
             qPrintable(w.boxes.shown[0]));
    // A file that cannot be read must not leave an empty comparison window behind.
    QVERIFY(w.form->findChildren<TfrmCompare*>().isEmpty());
}

void TestValues::comparisonShowsBoardAndFile_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("base");
    QTest::addColumn<QStringList>("coldstart");
    QTest::addColumn<QString>("summary");
    // The base differs by 28 raw steps: 28 * 50 / 255 = 5.49 percentage points. The coldstart
    // differs by 200 - 212 = -12, so the two rows cover both "higher" and "lower".
    QTest::newRow("English") << "EN"
                             << "other.brenvo - Board and file"
                             << QStringList{"Base signal correction", "25.10 % (128)",
                                            "19.61 % (100)",
                                            "5.49 percentage points higher on the board"}
                             << QStringList{"Coldstart correction", "200 %", "212 %",
                                            "12 percentage points lower on the board"}
                             << "The board's values differ from the file's: base signal "
                                "correction, coldstart correction.";
    // Only the words change with the language; the numbers keep their decimal point in Hungarian
    // too.
    QTest::newRow("Hungarian") << "HU"
                               << "other.brenvo - Vezérlő és fájl"
                               << QStringList{"Alapjel-korrekció", "25.10 % (128)", "19.61 % (100)",
                                              "a vezérlőn 5.49 százalékponttal magasabb"}
                               << QStringList{"Hidegindítási korrekció", "200 %", "212 %",
                                              "a vezérlőn 12 százalékponttal alacsonyabb"}
                               << "A vezérlő értékei eltérnek a fájlétól: alapjel-korrekció, "
                                  "hidegindítási korrekció.";
}

void TestValues::comparisonShowsBoardAndFile()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QStringList, base);
    QFETCH(QStringList, coldstart);
    QFETCH(QString, summary);
    Window w("Demo", false, language);
    WaitForDemo(w);
    const QString path = Written(m_dir, "other.brenvo", FileWith(100, 212));
    w.boxes.shown.clear();
    w.form->openValuesFile(path);
    QCOMPARE(w.boxes.shown, QStringList());
    auto* compare = w.form->findChild<TfrmCompare*>();
    // The window must not be modal, so that the main window can be used while the comparison is
    // open. The pointer is tested first, so a window that never came fails the check instead of
    // crashing it.
    QVERIFY(compare && compare->isVisible() && !compare->isModal());
    QCOMPARE(compare->windowTitle(), title);
    QCOMPARE(Row(*compare, 0), base);
    QCOMPARE(Row(*compare, 1), coldstart);
    QCOMPARE(compare->findChild<QLabel*>("lblCompareSummary")->text(), summary);
    // Row 2 serves as the unmarked example below: FileWith got no product id here, and an id the
    // file lacks is not marked as a difference.
    auto* table = compare->findChild<QTableWidget*>("tblCompare");
    // Marked in a colour as well as in words; rows that agree are not.
    QVERIFY(table->item(0, 3)->background().color() != table->item(2, 3)->background().color());
    QVERIFY(table->item(0, 3)->font().bold());
    // Everything from the file is plain text.
    auto* note = compare->findChild<QLabel*>("lblCompareNote");
    QCOMPARE(note->text(), QString("E85, measured 78 %, <b>the red car</b>"));
    QCOMPARE(note->textFormat(), Qt::PlainText);
    // The expected text is converted the same way as the shown one, so the test passes in any time
    // zone.
    QCOMPARE(compare->findChild<QLabel*>("lblCompareTime")->text(),
             FileWith(0, 0).time.toLocalTime().toString("yyyy-MM-dd HH:mm:ss"));
    QVERIFY(!compare->findChild<QLabel*>("lblCompareOtherBoard")->isVisible());

    // The expected accessible texts are written in English only, so the Hungarian row skips them.
    if (language == "EN") {
        // A screen reader hears the row and the column with each cell, and the difference.
        QCOMPARE(table->item(0, 1)->data(Qt::AccessibleTextRole).toString(),
                 QString("Base signal correction, On the board: 25.10 % (128)"));
        // The spoken text adds "(differs)", which the visible cell leaves to colour and bold type.
        QCOMPARE(table->item(1, 3)->data(Qt::AccessibleTextRole).toString(),
                 QString("Coldstart correction, Difference: 12 percentage points lower on the "
                         "board (differs)"));
        QCOMPARE(table->accessibleDescription(), summary);
        QCOMPARE(note->accessibleName(), "Note: " + note->text());
        // A text the file lacks.
        QCOMPARE(Row(*compare, 2).value(2), QString());
        // The demo board need not have told an id; without one on either side, this test expects
        // no particular text.
        if (w.session->productId())
            QCOMPARE(Row(*compare, 2).value(3), QString("not in the file"));
    }
    compare->close();
    // The window may be deleted only on a later turn of the event loop, hence the wait after
    // close().
    QTRY_VERIFY(w.form->findChildren<TfrmCompare*>().isEmpty()); // gone with its window
}

void TestValues::comparisonFollowsTheBoard()
{
    // The board's side follows each report; the file's stays.
    Pty pty;
    Window w(pty.path().toStdString(), false);
    w.show();
    const QString path = Written(m_dir, "follow.brenvo", FileWith(128, 200, "BRV-1"));
    w.form->openValuesFile(path);
    auto* compare = w.form->findChild<TfrmCompare*>();
    QVERIFY(compare);
    // Opened before any report, the window already shows the file's side and says the board's is
    // unknown. mid(1) leaves out the row's label.
    QCOMPARE(Row(*compare, 0).mid(1),
             (QStringList{"not read yet", "25.10 % (128)", "not told by the board"}));
    QCOMPARE(compare->findChild<QLabel*>("lblCompareSummary")->text(),
             QString("The board's values are not read yet."));
    // The number after Base is the raw value in spite of its percent sign: 128 here equals the
    // file's baseRaw of 128, shown as 25.10 %. The carriage return ends the report.
    pty.write("Base:+128% Coldstart:+200% ADC:172 Powerupcount:000100\r");
    // Only the first check waits. One report carries both values, so once row 0 has changed, row 1
    // and the summary are expected to have changed with it.
    QTRY_COMPARE(Row(*compare, 0).value(3), QString("the same"));
    QCOMPARE(Row(*compare, 1).value(3), QString("the same"));
    QCOMPARE(compare->findChild<QLabel*>("lblCompareSummary")->text(),
             QString("The board holds the file's values."));
    // Base 131 - 128 = 3 raw steps, 3 * 50 / 255 = 0.59 points. Coldstart 199 is one below 200,
    // which also covers the singular "percentage point".
    pty.write("Base:+131% Coldstart:+199% ADC:172 Powerupcount:000100\r");
    QTRY_COMPARE(Row(*compare, 0).value(3), QString("0.59 percentage points higher on the board"));
    QCOMPARE(Row(*compare, 1).value(3), QString("1 percentage point lower on the board"));
    // The board's product id and power-up count, once told.
    pty.write("$00 BRV-1\r");
    QTRY_COMPARE(Row(*compare, 2).value(3), QString("the same"));
    // Silent: the values read as the last known.
    QTRY_VERIFY_WITH_TIMEOUT(Row(*compare, 0).value(1).endsWith("(last known)"), 10000);
    QVERIFY(Row(*compare, 0).value(3).endsWith("(last known)"));
}

void TestValues::otherBoardsFileSaysSo()
{
    Pty pty;
    Window w(pty.path().toStdString(), false);
    w.show();
    // The product id follows the report in the same write, so once the id has arrived the values
    // have been read too. They equal the file's, which leaves the id as the only difference.
    pty.write("Base:+128% Coldstart:+200% ADC:172 Powerupcount:000100\r$00 BRV-1\r");
    QTRY_COMPARE(w.session->productId(), std::optional<QString>("BRV-1"));
    w.form->openValuesFile(Written(m_dir, "another.brenvo", FileWith(128, 200, "BRV-2")));
    auto* compare = w.form->findChild<TfrmCompare*>();
    QVERIFY(compare);
    auto* line = compare->findChild<QLabel*>("lblCompareOtherBoard");
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(),
             QString("This file is from another board: its product id is BRV-2, the board's is "
                     "BRV-1."));
    // The sentence includes an id taken from the file, so it must be shown as plain text like the
    // note.
    QCOMPARE(line->textFormat(), Qt::PlainText);
    QCOMPARE(Row(*compare, 2), (QStringList{"Product id", "BRV-1", "BRV-2", "different"}));
}

void TestValues::openingSendsNothing()
{
    // Opening a file, or several, puts nothing on the line.
    Pty pty;
    Window w(pty.path().toStdString(), false);
    w.show();
    pty.write("Base:+128% Coldstart:+200% ADC:172 Powerupcount:000100\r");
    QTRY_VERIFY(w.session->liveValues().has_value());
    // The line is emptied first, so that the read at the end sees only what opening the files
    // might have sent.
    pty.readFor(1 << 16, 300); // whatever the start sent
    // Both files are far from the board's 128 and 200, so an apply started by mistake would have
    // something to send.
    w.form->openValuesFile(Written(m_dir, "quiet.brenvo", FileWith(10, 390)));
    w.form->openValuesFile(Written(m_dir, "quiet2.brenvo", FileWith(250, 0)));
    QCOMPARE(w.form->findChildren<TfrmCompare*>().size(), 2);
    QCOMPARE(pty.readFor(1, 1500), QByteArray());
}

void TestValues::openFromMenuAndByDrop()
{
    Window w(NoSuchPort(), false);
    w.show();
    const QString path = Written(m_dir, "menu.brenvo", FileWith(100, 200));
    w.boxes.fileAnswer = path;
    w.find<QAction>("mOpenValues")->trigger();
    QCOMPARE(w.boxes.proposals.size(), 1);
    // The last part of a proposal is here the name filter, which limits the dialog to values
    // files.
    QVERIFY(w.boxes.proposals[0].endsWith("|Values files (*.brenvo)"));
    QCOMPARE(w.form->findChildren<TfrmCompare*>().size(), 1);
    // The same file again is the same window, read again.
    w.form->openValuesFile(path);
    QCOMPARE(w.form->findChildren<TfrmCompare*>().size(), 1);

    // A drop: the values files among the files are opened, the rest left alone.
    const QString dropped = Written(m_dir, "dropped.brenvo", FileWith(1, 2));
    QMimeData data;
    // The folder holds no x.csv. If the name were not sorted out by its suffix, opening it would
    // bring up an error box, which the last check of this test would find.
    data.setUrls({QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(m_dir.filePath("x.csv"))});
    const QPoint at = w.form->rect().center();
    // The events are built by hand and sent straight to the form, so no real drag or mouse is
    // needed.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.form.get(), &drop);
    QVERIFY(drop.isAccepted());
    QTRY_COMPARE(w.form->findChildren<TfrmCompare*>().size(), 2);
    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(m_dir.filePath("x.txt"))});
    QDragEnterEvent refused(at, Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    // Cleared by hand, so the check below does not depend on the state a new event starts in.
    refused.setAccepted(false);
    QApplication::sendEvent(w.form.get(), &refused);
    QVERIFY(!refused.isAccepted());
    QCOMPARE(w.boxes.shown.filter("values file").size(), 0);
}

void TestValues::applyUnavailableSaysWhy()
{
    // No live values, no plan: the button cannot be pressed and the window says why.
    Window w(NoSuchPort(), false);
    w.show();
    w.form->openValuesFile(Written(m_dir, "nowhere.brenvo", FileWith(100, 350)));
    auto* compare = w.form->findChild<TfrmCompare*>();
    auto* apply = compare->findChild<QPushButton*>("btnCompareApply");
    QVERIFY(!apply->isEnabled());
    auto* why = compare->findChild<QLabel*>("lblApplyWhy");
    QVERIFY(why->isVisible());
    QCOMPARE(why->text(), "Apply is not possible now: " + w.session->valuesUnavailable());
    QCOMPARE(apply->accessibleDescription(), why->text());
    // A disabled button takes no click, so the method is called directly: it must refuse by
    // itself, without starting an apply or asking anything.
    compare->startApply();
    QVERIFY(!compare->applyRunning());
    QVERIFY(w.boxes.shown.filter("question|").isEmpty());
}

void TestValues::applyVerified()
{
    Window w("Demo", false);
    WaitForDemo(w);
    // Checked on its own first: if there were no plan from the board's present values to these,
    // the test would stop here with a clear reason, not at a disabled button.
    QVERIFY(w.session->planApply({100, 350}));
    w.form->openValuesFile(Written(m_dir, "apply.brenvo", FileWith(100, 350)));
    auto* compare = w.form->findChild<TfrmCompare*>();
    auto* apply = compare->findChild<QPushButton*>("btnCompareApply");
    QVERIFY(apply->isEnabled());
    apply->click();
    // No event loop runs between the click and these checks, so the progress bar and the Stop
    // button must appear within the click itself.
    QVERIFY(compare->findChild<QProgressBar*>("pbApply")->isVisible());
    QVERIFY(compare->findChild<QPushButton*>("btnCompareStop")->isVisible());
    auto* result = compare->findChild<QLabel*>("lblApplyResult");
    // Applying and verifying take several exchanges with the board, so the wait is longer than the
    // usual five seconds of QTRY_VERIFY.
    QTRY_VERIFY_WITH_TIMEOUT(result->isVisible(), 10000);
    QCOMPARE(result->text(), QString("Applied and verified"));
    QCOMPARE(result->accessibleName(), QString("Applied and verified"));
    // The board's own reported values are checked as well, so the success text is not taken at its
    // word.
    QCOMPARE(w.session->board().baseCorrection, 100);
    QCOMPARE(w.session->board().coldstartCorrection, 350);
    QCOMPARE(Row(*compare, 0).value(3), QString("the same"));
    QVERIFY(!compare->findChild<QProgressBar*>("pbApply")->isVisible());
}

void TestValues::escapeStopsTheApply()
{
    Window w("Demo", false);
    WaitForDemo(w);
    // From 128 and 200 down to 0 and 0 is a long way, which keeps the apply running until the key
    // is pressed.
    QVERIFY(w.session->planApply({0, 0}));
    w.form->openValuesFile(Written(m_dir, "escape.brenvo", FileWith(0, 0)));
    auto* compare = w.form->findChild<TfrmCompare*>();
    compare->findChild<QPushButton*>("btnCompareApply")->click();
    QVERIFY(compare->applyRunning());
    QTest::keyClick(compare, Qt::Key_Escape);
    auto* result = compare->findChild<QLabel*>("lblApplyResult");
    // Stopping is not expected to be instant: the result may appear only after the key press has
    // been handled.
    QTRY_VERIFY_WITH_TIMEOUT(result->isVisible(), 10000);
    QVERIFY(compare->isVisible()); // Escape stopped the apply, not the window
    QCOMPARE(result->text(), QString("Stopped by the operator"));
}

void TestValues::otherBoardAsksBeforeApplying()
{
    Pty pty;
    Window w(pty.path().toStdString(), false);
    w.show();
    pty.write("Base:+128% Coldstart:+200% ADC:172 Powerupcount:000100\r$00 BRV-1\r");
    QTRY_COMPARE(w.session->productId(), std::optional<QString>("BRV-1"));
    QVERIFY(w.session->planApply({125, 200}));
    const QString path = Written(m_dir, "asks.brenvo", FileWith(125, 200, "BRV-2"));
    w.form->openValuesFile(path);
    auto* compare = w.form->findChild<TfrmCompare*>();
    // Empties the line, so the last read would catch any byte that applying sent in spite of
    // Cancel.
    pty.readFor(1 << 16, 300);
    w.boxes.shown.clear();
    compare->findChild<QPushButton*>("btnCompareApply")->click(); // answered with Cancel
    QCOMPARE(w.boxes.shown,
             QStringList{"question|Apply to the board|The file " + QDir::toNativeSeparators(path) +
                         " is from another board (its product id is BRV-2, this board's is "
                         "BRV-1). Apply its values to this board?|&Apply/Cancel"});
    QVERIFY(!compare->applyRunning());
    QCOMPARE(pty.readFor(1, 500), QByteArray());
}

void TestValues::restorePointsInBoardInformation()
{
    Window w("Demo", false);
    WaitForDemo(w);
    // Takes the folder from the session's history file, the place where the board information
    // window looks for the saves added here.
    const RestorePoints points(RestorePoints::FolderBeside(w.session->historyFile()));
    ValuesFile older = FileWith(100, 350);
    older.port = "Demo";
    ValuesFile newer = FileWith(90, 0);
    newer.port = "Demo";
    // The saves are a minute apart: 18:49:38 for older, 18:50:38 for newer, 18:51:38 for
    // elsewhere. None has a product id, so the port is what ties a save to this board.
    newer.time = older.time.addSecs(60);
    newer.note.clear();
    // Another board's save, on another port, newer than both: not this board's.
    ValuesFile elsewhere = FileWith(7, 7);
    elsewhere.port = "COM7";
    elsewhere.time = older.time.addSecs(120);
    // add() returns the problem as text; an empty string means the save was stored.
    QCOMPARE(points.add(older), QString());
    QCOMPARE(points.add(newer), QString());
    QCOMPARE(points.add(elsewhere), QString());
    w.find<QAction>("mBoardInfo")->trigger();
    auto* info = w.form->findChild<TfrmBoardInfo*>();
    auto* saves = info->findChild<QListWidget*>("infoSaves");
    QCOMPARE(saves->count(), 2);
    const QString at = newer.time.toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
    // The newest save comes first although it was added second. Raw 90 gives 90 * 50 / 255 = 17.65
    // %, and with the note cleared the line ends after the port.
    QCOMPARE(saves->item(0)->text(), at + ": base 17.65 % (90), coldstart 0 % \u2013 Port: Demo");
    QVERIFY(saves->item(1)->text().endsWith("coldstart 350 % \u2013 Port: Demo \u2013 E85, "
                                            "measured 78 %, <b>the red car</b>"));
    // The newest save is selected beforehand, and the Compare button below acts on that selection.
    QCOMPARE(saves->currentRow(), 0);
    QVERIFY(info->text().contains("Last saves: " + saves->item(0)->text() + "\n"));

    info->findChild<QPushButton*>("btnInfoCompare")->click();
    auto* compare = w.form->findChild<TfrmCompare*>();
    QVERIFY(compare);
    QCOMPARE(compare->file(), newer);
    QCOMPARE(Row(*compare, 0).value(2), QString("17.65 % (90)"));

    // Restore asks first; Cancel leaves the board as it is.
    w.boxes.shown.clear();
    saves->setCurrentRow(1);
    info->findChild<QPushButton*>("btnInfoRestore")->click();
    // Restore works through a comparison window of its own, already open when the question comes,
    // so Cancel leaves two windows: the one for newer and the one for older.
    QCOMPARE(w.form->findChildren<TfrmCompare*>().size(), 2);
    QCOMPARE(w.boxes.shown.size(), 1);
    QVERIFY2(w.boxes.shown[0].startsWith("question|Restore|Bring the board back to the values "
                                         "saved at "),
             qPrintable(w.boxes.shown[0]));
    QCOMPARE(w.session->board().baseCorrection, 128);

    QVERIFY(w.session->planApply({100, 350}));
    // The answer is the button's label with its & in place; until now the question was answered
    // with Cancel.
    w.boxes.answer = "Res&tore";
    info->findChild<QPushButton*>("btnInfoRestore")->click();
    TfrmCompare* restoring = nullptr;
    // More than one comparison window is open, so findChild could return the one for newer. The
    // right one is found by the values it holds.
    for (TfrmCompare* open : w.form->findChildren<TfrmCompare*>()) {
        if (open->file() == older)
            restoring = open;
    }
    QVERIFY(restoring);
    auto* result = restoring->findChild<QLabel*>("lblApplyResult");
    QTRY_VERIFY_WITH_TIMEOUT(result->isVisible(), 10000);
    QCOMPARE(result->text(), QString("Applied and verified"));
    QCOMPARE(w.session->board().baseCorrection, 100);
}

void TestValues::undoAndRedo()
{
    Window w("Demo", false);
    WaitForDemo(w);
    auto* undo = w.find<QAction>("mUndoStep");
    auto* redo = w.find<QAction>("mRedoStep");
    QVERIFY(!undo->isEnabled()); // nothing since the start
    QVERIFY(!redo->isEnabled());
    // F4 raises the base by 32: 128 + 32 = 160, the step that undo takes back and redo makes
    // again.
    QTest::keyClick(w.form.get(), Qt::Key_F4);
    QTRY_COMPARE(w.session->board().baseCorrection, 160);
    QVERIFY(w.session->canUndo());
    // The session knows of the step before the menu has to, so the menu item is waited for.
    QTRY_VERIFY(undo->isEnabled());
    QTest::keyClick(w.form.get(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(w.session->board().baseCorrection, 128, 10000);
    QTRY_VERIFY(redo->isEnabled());
    // Redo is pressed only once the undo has settled and the session holds nothing unsaved.
    QTRY_VERIFY(!w.session->unsaved());
    QTest::keyClick(w.form.get(), Qt::Key_Y, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(w.session->board().baseCorrection, 160, 10000);
    QVERIFY(w.boxes.shown.filter("warning|").isEmpty());
}

// Supplies main() with an application object and runs the private slots. The class is declared in
// a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestValues)

#include "tst_values.moc"
