/*
 * Checks that the texts of a language file reach the window, the settings dialog and the session,
 * and what happens when the file is missing, incomplete, oversized or not a file. Fixture builds
 * store, session and window in a temporary working directory, where the tests write
 * Language_XX.ini files. Switching the language goes through Session::setLanguage() or the menu,
 * which makes the session read the file and the window show the texts; a failure arrives as an
 * error box, which RecordedBoxes keeps as a string. Files must be written before the switch. The
 * file lookup and the shipped files are also tested without a window.
 */
#include "datafiles.h"
#include "localisation.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "messageboxes.h"
#include "sessionseam.h"
#include "settingsdialog.h"
#include "settingsdialogform.h"
#include "settingsstore.h"
#include "teststore.h"

#include "specialfiles.h"
#include "testpty.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <memory>

// Language files are written into a temporary working directory, byte for byte.

namespace
{

// The order matters: everyTarget() gives each key its index as text and looks for that index at
// the matching widget. A key put in the middle shifts the numbers of those after it, so t(17)
// would no longer be the text of gbBaseSignal.
const QStringList Keys = {"menuFile",
                          "menuExit",
                          "menuParameters",
                          "menuReloadFromEEPROM",
                          "menuSaveToEEPROM",
                          "menuTools",
                          "menuBaseDecreaseBig",
                          "menuBaseDecreaseSmall",
                          "menuBaseIncreaseSmall",
                          "menuBaseIncreaseBig",
                          "menuColdDecreaseBig",
                          "menuColdDecreaseSmall",
                          "menuColdIncreaseSmall",
                          "menuColdIncreaseBig",
                          "menuSettings",
                          "menuEnglish",
                          "menuMagyar",
                          "groupBaseSignal",
                          "groupColdstart",
                          "buttonZero",
                          "buttonRescan",
                          "buttonReload",
                          "buttonSave",
                          "buttonZeroHint",
                          "buttonRescanHint",
                          "buttonReloadHint",
                          "buttonSaveHint",
                          "btnBaseMinus3Hint",
                          "btnBaseMinus125Hint",
                          "btnBasePlus3Hint",
                          "btnBasePlus125Hint",
                          "btnTempMinus3Hint",
                          "btnTempMinus125Hint",
                          "btnTempPlus3Hint",
                          "btnTempPlus125Hint",
                          "textSavingDone",
                          "textSavingFailed",
                          "textSavingCaption",
                          "textPowerup",
                          "settingsTitle",
                          "groupCommunication",
                          "labelSerialPort",
                          "labelBaudrate"};

// Stands in for boxes that would stop the test until someone closed them. Errors are kept in order
// as "caption|text", so a test can compare the whole list; warnings are dropped.
struct RecordedBoxes : MessageBoxes {
    QStringList shown;
    void error(QWidget*, const QString& caption, const QString& text, const QString&) override
    {
        shown << caption + "|" + text;
    }
    // Recorded like a plain error, so a test sees no difference between the two, and answered with
    // false.
    bool errorOffering(QWidget* parent, const QString& caption, const QString& text,
                       const QString& informative, const QString&) override
    {
        error(parent, caption, text, informative);
        return false;
    }
    void warning(QWidget*, const QString&, const QString&) override {}
};

// The members are destroyed from last to first, so the session goes before the store it refers to,
// and the temporary folder goes after everything that used it. previousDir is read before the
// constructor's body changes the working directory.
struct Fixture {
    QTemporaryDir dir;
    QString previousDir = QDir::currentPath();
    RecordedBoxes boxes;
    TestStore stored;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<Session> session;
    std::unique_ptr<TfrmBrenvo> window;
    // Owned by the window, whose child it is; not to be used once the window is reset.
    TfrmSettings* settings = nullptr;

    explicit Fixture(const QString& port = NoSuchPort(), const QString& language = "EN")
    {
        // Language files are looked for in the working directory, so it has to be the test's
        // folder before any language is loaded.
        QDir::setCurrent(dir.path());
        stored.set(port, false, language);
        store = std::make_unique<SettingsStore>(stored.location());
        session = std::make_unique<Session>(*store);
        window = std::make_unique<TfrmBrenvo>(*session, boxes);
        settings = window->settingsDialog();
        // Called once the window exists, in the order the program itself uses, so the window is
        // there for what the loading reports.
        session->loadSettings();
    }
    ~Fixture()
    {
        // The window goes while the session and the working directory it was built with are still
        // in place. Leaving the folder before it is removed matters on systems that refuse to
        // delete a working directory.
        window.reset();
        QDir::setCurrent(previousDir);
    }
    // Takes bytes rather than a QString because the files are in Windows-1250, and a conversion
    // would change the accented letters. The file is closed on return, so a load that follows sees
    // all of it. A failed QVERIFY here marks the test as failed but leaves just this helper.
    void writeFile(const QString& code, const QByteArray& bytes)
    {
        QFile file(dir.filePath("Language_" + code + ".ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // For the texts that the session keeps for later use and that no widget shows yet, such as the
    // saving messages.
    const LanguageTexts& texts() const { return SessionSeam::texts(*session); }
    // Switches to the language as the menu does; the error box's text, empty when it loaded.
    QString load(const QString& code)
    {
        // Cleared first, so a box from an earlier load is not taken for this one's. section() then
        // drops the caption: "Title|Cannot open file X." gives "Cannot open file X."
        boxes.shown.clear();
        session->setLanguage(code.toStdString());
        return boxes.shown.isEmpty() ? QString() : boxes.shown.last().section('|', 1);
    }
    QString menuTitle(const char* name) { return window->findChild<QMenu*>(name)->title(); }
    QAction* action(const char* name) { return window->findChild<QAction*>(name); }
};

} // namespace

// Qt Test runs a slot named x_data once to fill a table and then x once for each row, so the two
// names must keep matching.
class TestLocalisation : public QObject
{
    Q_OBJECT
private slots:
    void everyTarget();
    void everyRowTextFollowsTheFile();
    void emptyValueChangesNothing();
    void missingFile_data();
    void missingFile();
    void dataLookup_data();
    void dataLookup();
    void dataFilePathCase_data();
    void dataFilePathCase();
    void notAFile_data();
    void notAFile();
    void markupShownAsText();
    void unsafeCodes_data();
    void unsafeCodes();
    void menusSwitchLanguage();
    void hungarianToIncompleteEnglish();
    void missingFileAtFirstShow();
    void captionsThatHadNoKey_data();
    void captionsThatHadNoKey();
    void shippedFilesAreComplete_data();
    void shippedFilesAreComplete();
};

void TestLocalisation::everyTarget()
{
    Fixture f;
    QByteArray file;
    // Gives "menuFile=T0" up to "labelBaudrate=T42". As no two values are alike, a text that lands
    // on the wrong widget is noticed.
    for (int i = 0; i < Keys.size(); ++i)
        file += Keys[i].toLatin1() + "=T" + QByteArray::number(i) + "\r\n";
    f.writeFile("XX", file);
    QCOMPARE(f.load("XX"), QString());

    auto t = [](int i) { return QString("T%1").arg(i); };
    QWidget* w = f.window.get();
    QCOMPARE(f.menuTitle("mFile"), t(0));
    QCOMPARE(f.action("mExit")->text(), t(1));
    QCOMPARE(f.menuTitle("mParameters"), t(2));
    QCOMPARE(f.action("mReloadFromEeprom")->text(), t(3));
    QCOMPARE(f.action("mSaveToEeprom")->text(), t(4));
    QCOMPARE(f.menuTitle("mTools"), t(5));
    // In the order of the keys from index 6 on: mDecreaseBaseBig must show T6, mMagyar T16.
    const char* items[] = {"mDecreaseBaseBig",
                           "mDecreaseBaseSmall",
                           "mIncreaseBaseSmall",
                           "mIncreaseBaseBig",
                           "mDecreaseTempBig",
                           "mDecreaseTempSmall",
                           "mIncreaseTempSmall",
                           "mIncreaseTempBig",
                           "mSettings",
                           "mEnglish",
                           "mMagyar"};
    for (int i = 0; i < 11; ++i)
        QCOMPARE(f.action(items[i])->text(), t(6 + i));
    QCOMPARE(w->findChild<QGroupBox*>("gbBaseSignal")->title(), t(17));
    QCOMPARE(w->findChild<QGroupBox*>("gbTempCorr")->title(), t(18));
    const char* buttons[] = {"btnZero", "btnRescan", "btnReload", "btnSave"};
    // The captions start at key 19 and the hints at 23, in the same order of buttons: btnRescan
    // shows T20 and has the tool tip T24.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(w->findChild<QPushButton*>(buttons[i])->text(), t(19 + i));
        QCOMPARE(w->findChild<QPushButton*>(buttons[i])->toolTip(), t(23 + i));
    }
    const char* steps[] = {"btnBaseMinus3", "btnBaseMinus125", "btnBasePlus3", "btnBasePlus125",
                           "btnTempMinus3", "btnTempMinus125", "btnTempPlus3", "btnTempPlus125"};
    // The step buttons take just a tool tip from the file; their faces stay arrows made of < and >
    // in every language.
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(w->findChild<QPushButton*>(steps[i])->toolTip(), t(27 + i));
        QVERIFY(
            w->findChild<QPushButton*>(steps[i])->text().contains(QRegularExpression("^[<>]+$")));
    }
    QCOMPARE(f.texts().savingDoneText, t(35).toStdString());
    QCOMPARE(f.texts().savingFailedText, t(36).toStdString());
    QCOMPARE(f.texts().savingCaptionText, t(37).toStdString());
    QCOMPARE(f.texts().powerupLabel, t(38).toStdString());
    QCOMPARE(f.settings->windowTitle(), t(39));
    QCOMPARE(f.settings->findChild<QGroupBox*>("gbCommunication")->title(), t(40));
    QCOMPARE(f.settings->findChild<QLabel*>("lblSerialPort")->text(), t(41));
    QCOMPARE(f.settings->findChild<QLabel*>("lblBaud")->text(), t(42));
    QCOMPARE(f.window->windowTitle(), QString(EnglishTitle)); // the file does not touch it
    // One stored entry for each line of the file, so none was dropped, merged or added.
    QCOMPARE(f.texts().strings.size(), std::size_t(Keys.size()));
}

void TestLocalisation::everyRowTextFollowsTheFile()
{
    // A key on a form's row that the language is never put through would leave its text English
    // in every language; a name that no object carries, or two, would put it nowhere or astray.
    Fixture f;
    // A copy, since the dialog's rows are appended to it and the form's own list must stay as it
    // is.
    std::vector<form::LocalText> texts = mainform::Texts();
    const std::vector<form::LocalText>& dialog = settingsform::Texts();
    texts.insert(texts.end(), dialog.begin(), dialog.end());
    QByteArray file;
    // Each value is its own key in brackets, "[menuFile]" for menuFile, so the expected text
    // follows from the row without a second list. Two rows that share a key expect the same text.
    for (const form::LocalText& text : texts)
        file += QByteArray(text.key) + "=[" + text.key + "]\r\n";
    f.writeFile("XX", file);
    QCOMPARE(f.load("XX"), QString());
    for (const form::LocalText& text : texts) {
        const QString where = QString(text.object) + "." + text.property;
        // The settings dialog is the window's child.
        const QList<QObject*> objects = f.window->findChildren<QObject*>(text.object);
        // The search goes through all descendants of the window, so a name used in both the window
        // and the dialog is counted twice and fails here.
        QVERIFY2(objects.size() == 1, qPrintable(where));
        // Read by the property's name, which lets one loop check titles, texts and tool tips
        // alike.
        const QString shown = objects.front()->property(text.property).toString();
        QVERIFY2(shown == QString("[") + text.key + "]", qPrintable(where + ": " + shown));
    }
}

// A key with nothing after "=" counts as not given: the text in place stays, and the lines after
// it are still read. A text with no default, like savingDoneText, stays empty.
void TestLocalisation::emptyValueChangesNothing()
{
    Fixture f;
    f.writeFile("XX", "menuFile=\r\nmenuExit=Quit\r\n");
    QCOMPARE(f.load("XX"), QString());
    QCOMPARE(f.menuTitle("mFile"), QString("&File"));
    QCOMPARE(f.action("mExit")->text(), QString("Quit"));
    QCOMPARE(f.texts().powerupLabel, std::string("Powerup:"));
    QVERIFY(f.texts().savingDoneText.empty());
}

void TestLocalisation::missingFile_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::newRow("EN") << "EN" << QString(EnglishTitle);
    QTest::newRow("HU sets the title first") << "HU"
                                             << "Brenvo injektor impulzus módosító - v1.0";
    // An empty code is no special case: the name asked for is "Language_.ini", and the message
    // says so.
    QTest::newRow("empty code") << "" << QString(EnglishTitle);
}

void TestLocalisation::missingFile()
{
    QFETCH(QString, code);
    QFETCH(QString, title);
    Fixture f;
    // The message names the file even though nothing could be read, and the menu texts stay as
    // they were.
    QCOMPARE(f.load(code), "Cannot open file Language_" + code + ".ini.");
    QCOMPARE(f.window->windowTitle(), title);
    QCOMPARE(f.menuTitle("mFile"), QString("&File"));
}

void TestLocalisation::dataLookup_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("fileCode"); // as the files' names write it
    QTest::addColumn<bool>("inWorkingDir");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("menuFile"); // empty: the file cannot be opened
    QTest::newRow("working directory wins") << "EN"
                                            << "EN" << true << true << "Here";
    QTest::newRow("installed folder when the working one has none")
        << "EN"
        << "EN" << false << true << "Installed";
    QTest::newRow("neither") << "EN"
                             << "EN" << false << false << "";
    QTest::newRow("refused code, file in the working directory") << "../EN"
                                                                 << "EN" << true << false << "";
    QTest::newRow("refused code, file in the installed folder") << "../EN"
                                                                << "EN" << false << true << "";
    // The code's letter case may differ from the file's, in both folders. The working directory
    // still comes first.
    QTest::newRow("code in small letters, working directory") << "hu"
                                                              << "HU" << true << false << "Here";
    QTest::newRow("code in small letters, installed folder")
        << "hu"
        << "HU" << false << true << "Installed";
    QTest::newRow("code in mixed case, working directory first") << "Hu"
                                                                 << "HU" << true << true << "Here";
    QTest::newRow("refused code in small letters") << "../hu"
                                                   << "HU" << true << true << "";
}

void TestLocalisation::dataLookup()
{
    QFETCH(QString, code);
    QFETCH(QString, fileCode);
    QFETCH(bool, inWorkingDir);
    QFETCH(bool, installed);
    QFETCH(QString, menuFile);
    Fixture f;
    QTemporaryDir share;
    // This setting holds for the whole process, so it is taken back at the end of the test.
    SetInstalledDataFolder(share.path());
    // Files where a refused code would reach too: "Language_../EN.ini", where the system allows
    // such a name (Windows drops the dots that end a folder's name).
    for (const QString& folder : {f.dir.path(), share.path()})
        QDir(folder).mkpath("Language_..");
    // Writes the same text to the proper file and to a decoy. For EN the decoy is
    // "Language_../EN.ini", just what the code "../EN" would spell if it were put into the name
    // unchecked. The decoy's open() is not verified, because some systems cannot have such a
    // folder.
    auto put = [&](const QString& folder, const QByteArray& value) {
        QFile file(folder + "/Language_" + fileCode + ".ini");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("menuFile=" + value + "\r\n");
        QFile decoy(folder + "/Language_../" + fileCode + ".ini");
        if (decoy.open(QIODevice::WriteOnly))
            decoy.write("menuFile=" + value + "\r\n");
    };
    if (inWorkingDir)
        put(f.dir.path(), "Here");
    if (installed)
        put(share.path(), "Installed");
    const QString error = f.load(code);
    // An empty expectation covers both a file that is in neither folder and a code that is
    // refused: the user sees the same message, with the code spelled as given, and the texts stay.
    if (menuFile.isEmpty()) {
        QCOMPARE(error, "Cannot open file Language_" + code + ".ini.");
        QCOMPARE(f.menuTitle("mFile"), QString("&File"));
    } else {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(f.menuTitle("mFile"), menuFile);
    }
    // "hu" stays "hu" although Language_HU.ini was read, and a refused code is kept as well.
    QCOMPARE(f.session->language(), code.toStdString()); // kept as written
    SetInstalledDataFolder({});
}

void TestLocalisation::dataFilePathCase_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("anyCase");
    QTest::addColumn<QString>("path");
    const QStringList upper{"Language_HU.ini"};
    QTest::newRow("other case found") << upper << "Language_hu.ini" << true << "Language_HU.ini";
    // When nothing is found the name comes back as it was given, so the caller fails on opening it
    // and can report that name.
    QTest::newRow("other case not looked for")
        << upper << "Language_hu.ini" << false << "Language_hu.ini";
    QTest::newRow("the name as written first")
        << QStringList{"Language_HU.ini", "Language_hu.ini", "Language_Hu.ini"} << "Language_hu.ini"
        << true << "Language_hu.ini";
    // Capital H sorts before small h, so Language_HU.ini wins over Language_hU.ini. It is made
    // second here, so that the order of creation cannot give the right answer by chance.
    QTest::newRow("of two in other case, the first in sorted order")
        << QStringList{"Language_hU.ini", "Language_HU.ini"} << "Language_hu.ini" << true
        << "Language_HU.ini";
    // If the star were taken as a wildcard, it would match Language_HU.ini.
    QTest::newRow("a name is no pattern") << upper << "Language_*.ini" << true << "Language_*.ini";
    QTest::newRow("in a folder below")
        << QStringList{"Media/ZOLVA.BMP"} << "Media/zolva.bmp" << true << "Media/ZOLVA.BMP";
}

void TestLocalisation::dataFilePathCase()
{
    QFETCH(QStringList, files);
    QFETCH(QString, name);
    QFETCH(bool, anyCase);
    QFETCH(QString, path);
    QTemporaryDir dir;
    QTemporaryDir empty;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // An empty folder, so that a file installed on the machine cannot answer for the one looked
    // for.
    SetInstalledDataFolder(empty.path());
    for (const QString& file : files) {
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The name was not created in this spelling, so if it exists the file system itself ignores
    // case. This has to be asked while the working directory is still the test's.
    const bool anyCaseItself = !files.contains(name) && QFileInfo::exists(name);
    const QString found = DataFilePath(name, anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    // Folder and working directory are put back before the checks, because a failed check or a
    // skip leaves the function at once.
    SetInstalledDataFolder({});
    QDir::setCurrent(previous);
    if (anyCaseItself)
        QSKIP("this file system finds a name in any letter case itself");
    QCOMPARE(found, path);
}

void TestLocalisation::notAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("loads");
    QTest::newRow("a FIFO, which would wait for a writer") << "fifo" << false;
    QTest::newRow("linked to /dev/zero, which never ends") << "zero" << false;
    QTest::newRow("a folder") << "folder" << false;
    QTest::newRow("larger than 1 MiB") << "large" << false;
    QTest::newRow("1 MiB") << "limit" << true;
}

void TestLocalisation::notAFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, loads);
    Fixture f;
    const QString path = f.dir.filePath("Language_EN.ini");
    // The entry is 15 bytes long. The "limit" row adds 1048561 semicolons to reach 1048576 bytes,
    // exactly 1 MiB, and still loads; for "large" the comparison counts as 1 and adds the one byte
    // too many.
    const QByteArray entry = "menuFile=F\xE1jl\r\n"; // Windows-1250, as the files are
    if (kind == "fifo") {
        if (!MakeFifo(path))
            QSKIP("no FIFOs on this system");
    } else if (kind == "zero") {
        if (!QFileInfo::exists("/dev/zero"))
            QSKIP("no /dev/zero on this system");
        QVERIFY(QFile::link("/dev/zero", path));
    } else if (kind == "folder")
        QVERIFY(QDir(f.dir.path()).mkdir("Language_EN.ini"));
    else
        f.writeFile("EN", entry + QByteArray((1 << 20) - entry.size() + (kind == "large"), ';'));
    // Returns at once, with the error of a file that cannot be opened.
    const QString error = f.load("EN");
    if (loads) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The Windows-1250 byte E1 has become á, so the file was decoded as well as accepted.
        QCOMPARE(f.menuTitle("mFile"), QString("Fájl"));
    } else {
        QCOMPARE(error, QString("Cannot open file Language_EN.ini."));
        QCOMPARE(f.menuTitle("mFile"), QString("&File"));
    }
}

void TestLocalisation::markupShownAsText()
{
    // Language files are shared and edited by hand: what looks like markup is shown as text.
    Fixture f;
    f.writeFile("EN", "labelSerialPort=<h1>Port</h1>\r\n"
                      "buttonZeroHint=<img src=x width=20000 height=20000>\r\n");
    QCOMPARE(f.load("EN"), QString());
    auto* label = f.settings->findChild<QLabel*>("lblSerialPort");
    QCOMPARE(label->text(), QString("<h1>Port</h1>"));
    // In a QLabel's default format, text that looks like markup would be drawn as a heading.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // A tool tip has no plain-text setting, so its text must arrive escaped. Laid out as HTML it
    // has to give back the tag's own characters; an unescaped tag would become an image and leave
    // no such text.
    QTextDocument shown; // what the tool tip makes of its text
    shown.setHtml(f.window->findChild<QPushButton*>("btnZero")->toolTip());
    QCOMPARE(shown.toPlainText(), QString("<img src=x width=20000 height=20000>"));
}

void TestLocalisation::unsafeCodes_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::newRow("parent directory") << QByteArray("../EN");
    QTest::newRow("dot dot") << QByteArray("..");
    QTest::newRow("absolute") << QByteArray("/tmp/x");
    QTest::newRow("backslash") << QByteArray("a\\b");
    QTest::newRow("control character") << QByteArray("E\nN");
}

void TestLocalisation::unsafeCodes()
{
    QFETCH(QByteArray, code);
    Fixture f;
    // A file that "../EN" would reach if it were followed, where the system allows its name: it
    // must not be read.
    QVERIFY(QDir(f.dir.path()).mkpath("sub"));
    QDir(f.dir.path()).mkpath("sub/Language_..");
    // The decoy's path is relative to the working directory, so the test moves to where it would
    // be found. The fixture's destructor goes back to the directory from before the test.
    QDir::setCurrent(f.dir.filePath("sub"));
    QFile elsewhere(f.dir.filePath("sub/Language_../EN.ini"));
    if (elsewhere.open(QIODevice::WriteOnly))
        elsewhere.write("menuFile=Elsewhere\r\n");
    elsewhere.close();
    // Just the start is compared, which leaves open how a code with a control character is written
    // in the message.
    QVERIFY(f.load(QString::fromLatin1(code)).startsWith("Cannot open file"));
    QCOMPARE(f.menuTitle("mFile"), QString("&File"));
}

void TestLocalisation::menusSwitchLanguage()
{
    Fixture f;
    f.writeFile("HU", "menuFile=&F\xE1jl\r\ntextPowerup=Bekapcsol\xE1s:\r\n");
    f.writeFile("EN", "menuFile=&File\r\ntextPowerup=Powerup:\r\n");
    // Triggered through the menu action rather than load(), so the wiring from menu to session is
    // tested too.
    f.window->findChild<QAction*>("mMagyar")->trigger();
    QCOMPARE(f.session->language(), std::string("HU"));
    QCOMPARE(f.menuTitle("mFile"), QString("&Fájl"));
    QCOMPARE(f.window->windowTitle(), QString("Brenvo injektor impulzus módosító - v1.0"));
    QVERIFY(f.action("mMagyar")->isChecked());
    QVERIFY(!f.action("mEnglish")->isChecked());
    // The session keeps this text as the file's own bytes, with á still the single byte E1, while
    // the menu title above was turned into Unicode.
    QCOMPARE(f.texts().powerupLabel, std::string("Bekapcsol\xE1s:"));

    f.action("mEnglish")->trigger();
    QCOMPARE(f.session->language(), std::string("EN"));
    QCOMPARE(f.menuTitle("mFile"), QString("&File"));
    QCOMPARE(f.window->windowTitle(), QString(EnglishTitle));
    QVERIFY(f.action("mEnglish")->isChecked());
    QVERIFY(!f.action("mMagyar")->isChecked());

    // A failed read from the menu: code and check marks change, the texts stay, one box.
    QFile::remove(f.dir.filePath("Language_HU.ini"));
    f.action("mMagyar")->trigger();
    // Nothing has cleared the list since the start, so this also shows that the two switches
    // before it raised no box.
    QCOMPARE(f.boxes.shown,
             QStringList{"Brenvo injector pulse modifier|Cannot open file Language_HU.ini."});
    QCOMPARE(f.session->language(), std::string("HU"));
    QVERIFY(f.action("mMagyar")->isChecked());
    QCOMPARE(f.menuTitle("mFile"), QString("&File"));
    // The title goes with the chosen code and not with the file, so it turns Hungarian although
    // the read failed.
    QCOMPARE(f.window->windowTitle(), QString("Brenvo injektor impulzus módosító - v1.0"));
}

void TestLocalisation::hungarianToIncompleteEnglish()
{
    Fixture f;
    // Both files give menuExit but one gives menuFile. After the switch back, the first is English
    // again, and the second keeps what the Hungarian file gave it instead of returning to a
    // built-in text.
    f.writeFile("HU", "menuFile=&F\xE1jl\r\nmenuExit=&Kil\xE9p\xE9s\r\n");
    f.writeFile("EN", "menuExit=E&xit\r\n");
    f.action("mMagyar")->trigger();
    f.action("mEnglish")->trigger();
    QCOMPARE(f.action("mExit")->text(), QString("E&xit"));
    QCOMPARE(f.menuTitle("mFile"), QString("&Fájl")); // the English file lacks it
}

void TestLocalisation::missingFileAtFirstShow()
{
    // Made before the fixture, so the port exists when the window opens it and goes away after the
    // window has.
    Pty pty;
    Fixture f(pty.path(), "HU");
    f.window->showFirstTime();
    // One box and no more: showing the window for the first time must not report the missing file
    // twice.
    QCOMPARE(f.boxes.shown,
             QStringList{"Brenvo injector pulse modifier|Cannot open file Language_HU.ini."});
    // The language chosen, as when it is chosen from the menu; its texts are not there.
    QVERIFY(!f.action("mEnglish")->isChecked());
    QVERIFY(f.action("mMagyar")->isChecked());
    QCOMPARE(f.menuTitle("mFile"), QString("&File"));
    QVERIFY(f.session->link().state != LinkState::NoPort); // the port opens all the same
    QCOMPARE(f.window->windowTitle(), QString("Brenvo injektor impulzus módosító - v1.0"));
}

void TestLocalisation::captionsThatHadNoKey_data()
{
    // The object's name, then its caption in each language as the shipped files give it.
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("hungarian");
    QTest::newRow("settings OK") << "btnOk"
                                 << "&Ok"
                                 << "&OK";
    QTest::newRow("settings Cancel") << "btnCancel"
                                     << "&Cancel"
                                     << "&Mégse";
    QTest::newRow("Tools menu's clear") << "mClear"
                                        << "&Clear debug window"
                                        << "Hibakeresési ablak &törlése";
    QTest::newRow("panes' popup clear") << "pClear"
                                        << "Clear"
                                        << "Törlés";
    QTest::newRow("send label") << "stTextToSend"
                                << "Send to Com port:"
                                << "Küldés a portra:";
    QTest::newRow("File menu's record") << "mRecord"
                                        << "&Record\u2026"
                                        << "&Felvétel\u2026";
    // %port: a name no port has, whatever the machine has.
    QTest::newRow("a port that is not there") << "cbSerialPort"
                                              << "%port - not present"
                                              << "%port - nincs csatlakoztatva";
}

void TestLocalisation::captionsThatHadNoKey()
{
    // Each follows a switch of language at once, and back, with the shipped files.
    QFETCH(QString, object);
    QFETCH(QString, english);
    QFETCH(QString, hungarian);
    const QString port = Pty::AbsentPortName("ttyUSB7");
    // Rows without %port are left as they are.
    english.replace("%port", port);
    hungarian.replace("%port", port);
    // Storing a port that the machine lacks is what makes the combo box show its "not present"
    // entry.
    Fixture f(port);
    for (const char* file : {"Language_EN.ini", "Language_HU.ini"})
        QVERIFY(QFile::copy(QString(DATA_DIR) + "/" + file, f.dir.filePath(file)));
    // An empty list of ports, so the entry does not depend on what is plugged into the machine.
    f.settings->setPortSource([] { return QList<PortEntry>{}; });
    f.settings->showDialog(port); // opened before the switch and left open
    // Looks the object up anew on each call and reads its caption by type: an action's text, a
    // combo box's current entry, and the text property for labels and buttons.
    auto text = [&] {
        QObject* target = f.window->findChild<QObject*>(object);
        if (!target)
            target = f.settings->findChild<QObject*>(object);
        if (auto* action = qobject_cast<QAction*>(target))
            return action->text();
        if (auto* box = qobject_cast<QComboBox*>(target))
            return box->currentText();
        return target->property("text").toString();
    };
    QCOMPARE(text(), english);
    f.action("mMagyar")->trigger();
    QCOMPARE(text(), hungarian);
    f.action("mEnglish")->trigger();
    // The way back catches a text that follows the first switch and then stays Hungarian.
    QCOMPARE(text(), english);
    QVERIFY(f.boxes.shown.isEmpty());
}

void TestLocalisation::shippedFilesAreComplete_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("English") << "Language_EN.ini";
    QTest::newRow("Hungarian") << "Language_HU.ini";
}

void TestLocalisation::shippedFilesAreComplete()
{
    QFETCH(QString, file);
    QFile f(QString(DATA_DIR) + "/" + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The view points into bytes, which must stay unchanged for as long as the lines are used.
    const auto lines = SplitLanguageFile(std::string_view(bytes.constData(), size_t(bytes.size())));
    // An empty result fails the check, whether the key is absent or has no value, since in both
    // cases the widget would keep its former text.
    for (const QString& key : Keys)
        QVERIFY2(!LookupLanguageKey(lines, key.toStdString()).empty(), qPrintable(key));
    // These texts are not among Keys, so they need a loop of their own; a new entry in the table
    // is covered without a change here.
    for (const AddedText& text : added::All)
        QVERIFY2(!LookupLanguageKey(lines, text.key).empty(), text.key);
}

// Makes a full QApplication, which the widgets in these tests need.
QTEST_MAIN(TestLocalisation)

#include "tst_localisation.moc"
