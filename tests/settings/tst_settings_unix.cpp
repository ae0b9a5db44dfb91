/*
 * Puts a settings file, or something that only stands in its place, where the program will look,
 * then runs the program's start and exit around it and checks what was read, shown and left on
 * disk. The fixture redirects a process-wide environment variable, so it has to be constructed
 * before Dialog::create() opens the store. Most tests are tables: a _data method gives the content
 * and the expected texts, and the method of the same name plays each row. Raw bytes go through
 * Write and Read, so that malformed content and exact preservation can be tested, while has, text
 * and setText go through QSettings.
 */
#include "tst_settings.h"

#include "detailederror.h"
#include "languagefile.h"
#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// The file on Linux: Brenvo.conf in the folder that XDG_CONFIG_HOME names, here a temporary one.

struct StoreFixture::Place {
    // Deletes itself with all its content when the fixture goes, so links, folders and FIFOs that
    // a test makes inside need no clean-up of their own.
    QTemporaryDir dir;
};

StoreFixture::StoreFixture() : m_place(std::make_unique<Place>())
{
    // Holds for the whole process and is not put back afterwards; the next fixture simply
    // overwrites it. Code that asks for the location without a live fixture would get a folder
    // that is already deleted.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_place->dir.path()));
}

// Defaulted here and not in the header, because unique_ptr can only delete Place where its full
// definition is known.
StoreFixture::~StoreFixture() = default;

QString StoreFixture::location() const
{
    return m_place->dir.filePath("Brenvo.conf");
}

bool StoreFixture::has(const char* name) const
{
    // A key without a group belongs to the [General] section of an INI file, which is why the
    // plain name finds what the tests write under that heading.
    return QSettings(location(), QSettings::IniFormat).contains(name);
}

std::optional<QString> StoreFixture::text(const char* name) const
{
    const QVariant value = QSettings(location(), QSettings::IniFormat).value(name);
    // The type is checked before converting, since toString() would also turn a number or a byte
    // array into text. An absent value is an invalid QVariant and ends here too, as does an
    // unquoted "a, b", which QSettings reads as a string list.
    if (value.typeId() != QMetaType::QString)
        return {};
    return value.toString();
}

void StoreFixture::setText(const char* name, const QString& text)
{
    // The temporary QSettings is destroyed at the end of this statement and writes the file then,
    // so the value is on disk before a Dialog loads it.
    QSettings(location(), QSettings::IniFormat).setValue(name, text);
}

namespace
{

void Write(const StoreFixture& store, const QByteArray& content)
{
    QFile f(store.location());
    // A failure here returns from this helper only: the test is marked failed, but the caller
    // carries on. Opening for writing alone also truncates, so earlier content never remains
    // behind the new.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray Read(const StoreFixture& store)
{
    QFile f(store.location());
    // A file that cannot be opened gives the same empty result as an empty file, so a comparison
    // with nonempty content fails in both cases.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QDir Folder(const StoreFixture& store)
{
    // absoluteDir() works on the path alone and follows no link, so this stays the fixture's
    // folder even when the settings file is a link to somewhere else.
    return QFileInfo(store.location()).absoluteDir();
}

constexpr const char* PortValue = SettingsStore::PortValue;
constexpr const char* LanguageValue = SettingsStore::LanguageValue;

} // namespace

QString AnotherNameOf(const Pty& pty)
{
    // Numbered past the names the tests list, and never given twice: a link outlives its pty.
    static int count = 100;
    // The count is raised before use, so the first name is ttyUSB101. QFile::link does not replace
    // an existing entry, hence a repeated name would fail and return an empty string.
    const QString name = QString("ttyUSB%1").arg(++count);
    const QString link = QDir(QFile::decodeName(TComm::DeviceFolder().c_str())).filePath(name);
    return QFile::link(pty.path(), link) ? name : QString();
}

QString TypedNameOf(const Pty& pty, const QTemporaryDir& links)
{
    // The name is fixed, so each `links` folder serves for one call; a second link in the same
    // folder fails and gives an empty name.
    const QString link = links.filePath("brenvo-board");
    return QFile::link(pty.path(), link) ? link : QString();
}

void TestSettings::storeLocation()
{
    StoreFixture store;
    QCOMPARE(SettingsStore::DefaultLocation(), store.location());
}

void TestSettings::debugPresence_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("debug");
    QTest::newRow("absent") << QByteArray() << false;
    // The presence of the key decides, not its value: an empty text and a 0 both turn debug mode
    // on.
    QTest::newRow("empty value") << QByteArray("Debug=\n") << true;
    QTest::newRow("zero") << QByteArray("Debug=0\n") << true;
    QTest::newRow("not text") << QByteArray("Debug=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\0)\n") << true;
}

void TestSettings::debugPresence()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, debug);
    StoreFixture store;
    Write(store, "[General]\nConfiguredSerialPort=ttyUSB0\n" + line);
    Dialog d;
    d.create();
    QCOMPARE(d.session->debugMode(), debug);
    d.exit();
    // Looks at the bytes after the exit has saved, so a Debug line that the save dropped or added
    // by itself is caught.
    QVERIFY(Read(store).contains("Debug") == !line.isEmpty()); // never written, never removed
}

void TestSettings::notText_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QStringList>("panel");
    QTest::addColumn<QString>("language");
    // The port is shown before the language is read; a value that cannot be read leaves the
    // language at EN, never empty.
    QTest::newRow("language as bytes")
        << QByteArray("[General]\nConfiguredSerialPort=ttyS1\nLanguage=@ByteArray(HU)\n")
        << "Invalid data type for 'Language'"
        << "ttyS1" << QStringList{"ttyS1"} << "EN";
    // Without quotes the comma makes QSettings split the value into a list of two texts, so it is
    // no longer a single text.
    QTest::newRow("language as a list")
        << QByteArray("[General]\nConfiguredSerialPort=ttyS1\nLanguage=a, b\n")
        << "Invalid data type for 'Language'"
        << "ttyS1" << QStringList{"ttyS1"} << "EN";
    // A refused port does not stop the load: the panel is told nothing and the port stays empty,
    // yet the language after it is still taken as HU.
    QTest::newRow("port as a number")
        << QByteArray("[General]\nConfiguredSerialPort=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"
                      "Language=HU\n")
        << "Invalid data type for 'ConfiguredSerialPort'"
        << "" << QStringList{} << "HU";
}

void TestSettings::notText()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(QString, port);
    QFETCH(QStringList, panel);
    QFETCH(QString, language);
    StoreFixture store;
    Write(store, content);
    LoadRefused(message, port, panel, language);
}

void TestSettings::unreadableStore_data()
{
    // Names what unreadableStore() puts at the store's path; `content` matters only for "file".
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("language");
    // What can be read is used; the file is never written back over.
    QTest::newRow("section without its bracket")
        << "file" << QByteArray("[General\nConfiguredSerialPort=ttyUSB0\nLanguage=HU\n")
        << "Line 1 (\"[General\") is not a setting"
        << "ttyUSB0"
        << "HU";
    // The lines end in CRLF, and the reason must quote the line without its CR. The port on the
    // line before is still used.
    QTest::newRow("a bare Debug line")
        << "file" << QByteArray("[General]\r\nConfiguredSerialPort=ttyUSB1\r\nDebug\r\n")
        << "Line 3 (\"Debug\") is not a setting"
        << "ttyUSB1"
        << "EN";
    QTest::newRow("a folder in its place") << "folder" << QByteArray() << "It is a folder"
                                           << "COM??"
                                           << "EN";
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so the kind
    // of file must be found out before a blocking open.
    QTest::newRow("a FIFO in its place") << "fifo" << QByteArray() << "It is not a regular file"
                                         << "COM??"
                                         << "EN";
    // Reading this device never reaches an end, so a load that simply read everything would not
    // return.
    QTest::newRow("linked to /dev/zero") << "zero" << QByteArray() << "It is not a regular file"
                                         << "COM??"
                                         << "EN";
    QTest::newRow("linked to itself")
        << "loop" << QByteArray() << "Too many levels of symbolic links"
        << "COM??"
        << "EN";
    // 2 << 20 is 2,097,152 semicolons, twice the limit. They form one INI comment line, so size
    // alone is the ground for refusal, and the language stays EN although the file says HU.
    QTest::newRow("larger than a settings file")
        << "file" << QByteArray("[General]\nLanguage=HU\n") + QByteArray(2 << 20, ';')
        << "It is larger than 1 MiB"
        << "COM??"
        << "EN";
}

void TestSettings::unreadableStore()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QFETCH(QString, port);
    QFETCH(QString, language);
    StoreFixture store;
    if (kind == "file")
        Write(store, content);
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(store.location()));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(store.location()).constData(), 0600), 0);
    else if (kind == "loop")
        QVERIFY(QFile::link(store.location(), store.location()));
    else
        QVERIFY(QFile::link("/dev/zero", store.location()));

    Dialog d;
    d.create(); // returns at once, also for the FIFO
    QCOMPARE(d.boxes,
             QStringList{"Cannot read the settings file " + store.location() + "|" + reason +
                         ". The file is left as it is, and nothing changed in this run "
                         "is saved to it."});
    QCOMPARE(d.port(), port);
    QCOMPARE(QString::fromStdString(d.session->language()), language);
    // The panel is told its port exactly once even though the file was refused, unlike a port of
    // the wrong type, where it is told nothing.
    QCOMPARE(d.panel, QStringList{port});

    d.session->choosePort("ttyACM0"); // written when chosen, were the store read
    d.exit();                         // and at exit: neither writes nor complains
    QVERIFY(d.boxes.filter("Failed to set data").isEmpty());
    // The file must be the same byte for byte. For the other kinds isFile() follows links and is
    // false for a folder, a FIFO, a device and a link loop, so it turns true only if a save put a
    // regular file there.
    if (kind == "file")
        QCOMPARE(Read(store), content);
    else
        QVERIFY(!QFileInfo(store.location()).isFile());
}

void TestSettings::linkToFileNotMadeYet()
{
    // Settings kept elsewhere through a link, before the first save: a first start.
    StoreFixture store;
    // This folder exists and only the file in it is missing, so a save can create the target. The
    // "dangling link" rows of unwritableStore() lack the folder as well.
    QVERIFY(Folder(store).mkdir("elsewhere"));
    const QString target = Folder(store).filePath("elsewhere/Brenvo.conf");
    QVERIFY(QFile::link(target, store.location()));
    Dialog d;
    d.create();
    QCOMPARE(d.port(), QString("COM??"));
    d.session->setLanguage("HU");
    d.exit();
    // A save that renamed a new file over this path would replace the link, and the settings would
    // no longer reach the place the user chose.
    QVERIFY(QFileInfo(store.location()).isSymLink());
    QCOMPARE(QSettings(target, QSettings::IniFormat).value("Language").toString(), QString("HU"));
}

void TestSettings::unwritableStore_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("existing"); // the file as the load finds it
    QTest::addColumn<QString>("language");    // at exit; HU with the shipped Hungarian texts
    // The value the error box names. With no file yet it is the port, although the test only sets
    // the language; with a stored port it is the language. Empty means that no box may appear.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("detail");   // %S the store's file, %D its folder
    QTest::addColumn<bool>("permissions"); // the case needs an account that permissions stop
    const QString failed = "The settings file %S could not be written: ";
    const QByteArray hungarian = "[General]\nConfiguredSerialPort=ttyUSB0\nLanguage=HU\n";
    const QByteArray english = "[General]\nConfiguredSerialPort=ttyUSB0\nLanguage=EN\n";
    QTest::newRow("its folder cannot be made")
        << "no folder" << QByteArray() << "EN" << PortValue
        << failed + "its folder /dev/null/brenvo cannot be made." << false;
    QTest::newRow("a folder put in its place")
        << "folder in place" << QByteArray() << "EN" << PortValue
        << failed + "a folder is in its place." << false;
    QTest::newRow("a link to a file whose folder is gone")
        << "dangling link" << QByteArray() << "EN" << PortValue
        << failed + "it is a link to %D/gone/Brenvo.conf, which does not exist and cannot be made."
        << false;
    QTest::newRow("a link to a file whose folder is gone, in Hungarian")
        << "dangling link" << QByteArray() << "HU" << PortValue
        << "A(z) %S beállításfájlt nem sikerült írni: ez egy hivatkozás a(z) %D/gone/Brenvo.conf "
           "fájlra, amely nem létezik, és nem is hozható létre."
        << false;
    QTest::newRow("a read-only file, only the language changed")
        << "read-only file" << hungarian << "EN" << LanguageValue
        << failed + "the file is read-only." << true;
    // A read-only home: nothing is written, so nothing fails, at the choice and at the exit.
    QTest::newRow("a read-only file, nothing changed")
        << "read-only file" << english << "EN" << QString() << QString() << true;
    QTest::newRow("a read-only file, in Hungarian")
        << "read-only file" << english << "HU" << LanguageValue
        << "A(z) %S beállításfájlt nem sikerült írni: a fájl írásvédett." << true;
    QTest::newRow("a read-only folder, only the language changed")
        << "read-only folder" << hungarian << "EN" << LanguageValue
        << failed + "its folder %D may not be written." << true;
    QTest::newRow("a read-only folder, first start")
        << "read-only folder" << QByteArray() << "EN" << PortValue
        << failed + "its folder %D may not be written." << true;
}

void TestSettings::unwritableStore()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, existing);
    QFETCH(QString, language);
    QFETCH(QString, value);
    QFETCH(QString, detail);
    QFETCH(bool, permissions);
    if (permissions && ::geteuid() == 0)
        QSKIP("permissions do not stop root; tst_settings_unprivileged runs this as nobody");
    StoreFixture store;
    // Must follow the fixture, which sets the same variable, and precede DefaultLocation(). Since
    // /dev/null is no folder, not even root can make one beneath it, so this row needs no
    // permissions. From here `file` and store.location() differ.
    if (setup == "no folder")
        qputenv("XDG_CONFIG_HOME", "/dev/null/brenvo");
    const QString file = SettingsStore::DefaultLocation();
    if (!existing.isEmpty())
        Write(store, existing);
    if (setup == "dangling link")
        QVERIFY(QFile::link(Folder(store).filePath("gone/Brenvo.conf"), file));
    Dialog d;
    d.create();
    // Each made after the load, which would otherwise not write at all or could not read.
    if (setup == "folder in place")
        QVERIFY(Folder(store).mkdir("Brenvo.conf"));
    if (setup == "read-only file")
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    // Taken before the folder is restricted, to be put back after the write has failed. The
    // restricted folder keeps its execute bit, without which the file inside could not be reached
    // at all.
    const QFile::Permissions folderPermissions = QFile::permissions(Folder(store).path());
    if (setup == "read-only folder")
        QVERIFY(QFile::setPermissions(Folder(store).path(), QFile::ReadOwner | QFile::ExeOwner));
    // A language chosen is written at once, in its own language's words when that fails.
    d.session->setLanguage(language.toStdString());
    // Comes after the write that has to fail and before the checks, which may return early: a
    // folder left without write permission could not be emptied when the fixture goes.
    QFile::setPermissions(Folder(store).path(), folderPermissions);
    if (value.isEmpty()) {
        // Runs only for the row where EN is chosen over a stored EN, to show that neither the
        // choice nor the exit tries to write to the read-only file.
        d.exit();
        QCOMPARE(d.boxes, QStringList());
    } else {
        // The box speaks the language in use, its first line too.
        const QString first = language == "HU" ? QString("Nem sikerült a(z) '%1' adat beállítása")
                                               : QString("Failed to set data for '%1'");
        // Comparing the whole list also proves that there was one box only, not one for each value
        // that could not be saved.
        QCOMPARE(
            d.boxes,
            QStringList{first.arg(value) + "|" +
                        QString(detail).replace("%S", file).replace("%D", Folder(store).path())});
    }
    // A failed save must leave the old settings whole, neither truncated nor partly rewritten.
    if (!existing.isEmpty())
        QCOMPARE(Read(store), existing);
}

void TestSettings::systemPortList()
{
    QSKIP("Linux's list comes from QSerialPortInfo, whose own tests cover it");
}
