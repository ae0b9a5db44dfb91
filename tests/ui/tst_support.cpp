/*
 * Runs the real main window through its test fixture, triggers Help menu actions by object name
 * and checks the menu, the boxes the fixture noted and the report written to disk. For the report,
 * the demo session first does something worth reporting; the saved text is then cut up by Parts
 * and compared with facts asked of the same session. ReportHeadings is both the expected order of
 * parts and the source of the part numbers in the checks, so moving a heading shifts those
 * numbers.
 */
#include "windowfixture.h"

#include "aboutbox.h"
#include "boardinfo.h"
#include "datafiles.h"

#include "testpty.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStringDecoder>

// The Help menu over the real window: the About box, and the support report saved from it with
// the demo board answering.

namespace
{

// Compared whole with the headings found, so a missing, extra, repeated or reordered part fails.
// The position is the part number has() takes: 0 is the program, 7 the restore points.
const QStringList ReportHeadings = {
    "== Program and system ==",
    "== Settings ==",
    "== Serial ports ==",
    "== Board information ==",
    "== Link events of the last hour (UTC) ==",
    "== Traffic of the last ten minutes (UTC), as the debug and protocol logs show it ==",
    "== Save history: the last 20 rows ==",
    "== Restore points =="};

// The report's parts by their headings; what comes before the first is the report's own head.
QMap<QString, QStringList> Parts(const QString& text, QStringList& headings)
{
    // Lines before the first heading go under the empty key, as `current` starts empty. A heading
    // met twice would merge two bodies here, but `headings` would then hold it twice and show it.
    QMap<QString, QStringList> parts;
    QString current;
    for (const QString& line : text.split('\n')) {
        if (line.startsWith("== ")) {
            current = line;
            headings << line;
        } else {
            // The first line of a part creates its entry; a heading with no line after it gets
            // none, and value() then gives an empty list.
            parts[current] << line;
        }
    }
    return parts;
}

} // namespace

class TestSupport : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot once before the tests, so relative paths are resolved from DATA_DIR
    // in the whole run.
    void initTestCase() { QDir::setCurrent(DATA_DIR); }
    void helpMenuByItsAccessKey_data();
    void helpMenuByItsAccessKey();
    void aboutNamesTheVersionAndTheLicence();
    void reportHoldsEachPartAndNothingElse();
    void reportNotWrittenIsTold();
};

void TestSupport::helpMenuByItsAccessKey_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("English") << "EN"
                             << "&Help";
    QTest::newRow("Hungarian") << "HU"
                               << "&S\u00fag\u00f3";
}

void TestSupport::helpMenuByItsAccessKey()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    Window w(NoSuchPort(), false, language);
    w.show();
    auto* help = w.find<QMenu>("mHelp");
    QCOMPARE(help->title(), title);
    // Its access key is its own in the menu bar.
    const QChar key = title.at(title.indexOf('&') + 1).toLower();
    for (QAction* menu : w.form->menuBar()->actions()) {
        if (menu->menu() == help)
            continue;
        const QString other = menu->text();
        // "&Help" gives the key h. A title without & has no key and must be let through first:
        // indexOf gives -1 there, and -1 + 1 would take its first letter for one. Both sides are
        // in lower case because access keys ignore case.
        QVERIFY2(other.indexOf('&') < 0 || other.at(other.indexOf('&') + 1).toLower() != key,
                 qPrintable(other));
    }
    QStringList items;
    for (QAction* item : help->actions())
        items << item->objectName();
    QCOMPARE(items, (QStringList{"mSupportReport", "N7", "mAbout"}));
    for (const char* name : {"mSupportReport", "mAbout"})
        QVERIFY(w.find<QAction>(name)->text().contains('&'));
}

void TestSupport::aboutNamesTheVersionAndTheLicence()
{
    Window w(NoSuchPort(), false);
    w.show();
    QString shown;
    // The text is copied out while the callback has the dialog in hand; the checks come after
    // trigger() has returned.
    w.boxes.fill = [&](QDialog& dialog) {
        shown = qobject_cast<TfrmAbout*>(&dialog)->text();
        return false;
    };
    // Showing the window on an absent port brings a box of its own, which must not count here.
    w.boxes.shown.clear();
    w.find<QAction>("mAbout")->trigger();
    QCOMPARE(w.boxes.shown, QStringList{"dialog|About Brenvo"});
    for (const QString& part :
         {QString("Version 1.0, built on "), QString("Running on Qt ") + qVersion(),
          QString("License: proprietary"), QString("All rights reserved."),
          QString("GNU Lesser General Public License, version 3"),
          QDir::toNativeSeparators(NoticesFolder()),
          "Settings: " + QDir::toNativeSeparators(w.settings.location()),
          "Data folder (save history, restore points): " + QDir::toNativeSeparators(w.data.path())})
        QVERIFY2(shown.contains(part), qPrintable(part + "\n" + shown));
}

void TestSupport::reportHoldsEachPartAndNothingElse()
{
    Window w("Demo", false);
    w.show();
    QTRY_VERIFY(w.session->liveValues().has_value());
    // A step and a confirmed save: an event, traffic both ways, a history row, a restore point.
    w.find<QAction>("mIncreaseBaseSmall")->trigger();
    // The demo board answers through the event loop, so one stage is waited for before the next: a
    // value to step, a change to save, then the row and the restore point the report is to hold.
    QTRY_VERIFY(w.session->unsaved());
    w.find<QAction>("mSaveToEeprom")->trigger();
    QTRY_COMPARE(w.session->recentSaves(1).size(), 1);
    QTRY_COMPARE(w.session->restorePoints().size(), 1);

    QTemporaryDir folder;
    const QString path = folder.filePath("report.txt");
    w.boxes.fileAnswer = path;
    w.boxes.shown.clear();
    w.find<QAction>("mSupportReport")->trigger();
    QCOMPARE(w.boxes.shown, QStringList()); // written without a box
    QCOMPARE(w.boxes.proposals.size(), 1);
    QVERIFY2(QRegularExpression("^Save support report\\|.*brenvo-support-\\d{8}-\\d{6}\\.txt$")
                 .match(QDir::fromNativeSeparators(w.boxes.proposals[0]))
                 .hasMatch(),
             qPrintable(w.boxes.proposals[0]));
    // The one file, and nothing beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"report.txt"});

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Plain text as it claims: UTF-8 throughout, no NUL, lines of text.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder returns a proxy that does its work on becoming a QString. With `auto` here,
    // hasError() would be asked before a byte was decoded.
    const QString text = utf8(bytes);
    QVERIFY(!utf8.hasError());
    QVERIFY(!bytes.contains('\0'));
    QVERIFY(text.startsWith("Brenvo support report\n"));

    QStringList headings;
    const QMap<QString, QStringList> parts = Parts(text, headings);
    QCOMPARE(headings, ReportHeadings);
    // The body is joined again with line ends, so that `what` may span several lines, as the board
    // information does.
    auto has = [&](int part, const QString& what) {
        const QString body = parts.value(ReportHeadings[part]).join('\n');
        if (!body.contains(what))
            qWarning("%s lacks %s:\n%s", qPrintable(ReportHeadings[part]), qPrintable(what),
                     qPrintable(body));
        return body.contains(what);
    };
    QVERIFY(has(0, "Program: Brenvo 1.0, built on "));
    QVERIFY(has(0, QString("running on Qt ") + qVersion()));
    QVERIFY(has(0, "System: " + QSysInfo::prettyProductName()));
    QVERIFY(has(1, "Store: " + QDir::toNativeSeparators(w.settings.location())));
    QVERIFY(has(1, "ConfiguredSerialPort: Demo"));
    QVERIFY(has(1, "Language: EN"));
    QVERIFY(has(2, "In use: Demo (the demo board inside the program)"));
    TfrmBoardInfo info(*w.session);
    QVERIFY(has(3, info.currentText()));
    QVERIFY(has(4, "step B+"));
    QVERIFY(has(4, "save ok"));
    // Outside debug mode, and never shown there.
    QVERIFY(has(5, "debug     @ sent to Demo: B>"));
    QVERIFY(has(5, "debug     * input from Demo: "));
    QVERIFY(has(5, "protocol  "));
    QVERIFY(w.debugLines().filter("@ sent to").isEmpty());
    QVERIFY(has(6, "File: " + QDir::toNativeSeparators(w.session->historyFile())));
    QVERIFY(has(6, w.session->recentSaves(1).constFirst().join(',')));
    QVERIFY(has(7, QFileInfo(w.session->restorePoints().constFirst()).fileName()));
}

void TestSupport::reportNotWrittenIsTold()
{
    Window w(NoSuchPort(), false);
    w.show();
    QTemporaryDir folder;
    // The folder "gone" is not created, so the write has nowhere to go; the last check proves that
    // the folder was not made on the way either.
    const QString path = folder.filePath("gone/report.txt");
    w.boxes.fileAnswer = path;
    w.boxes.shown.clear();
    w.find<QAction>("mSupportReport")->trigger();
    QCOMPARE(w.boxes.shown.size(), 1);
    QVERIFY2(w.boxes.shown[0].startsWith("error|") &&
                 w.boxes.shown[0].contains("The support report could not be saved to " +
                                           QDir::toNativeSeparators(path) + ": "),
             qPrintable(w.boxes.shown[0]));
    QVERIFY(QDir(folder.path()).isEmpty());
}

QTEST_MAIN(TestSupport)
#include "tst_support.moc"
