#include "tst_settings.h"

#include "detailederror.h"
#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The file on Linux: Brenvo.conf in the folder that XDG_CONFIG_HOME names, here a temporary one.

struct StoreFixture::Place {
    QTemporaryDir dir;
};

StoreFixture::StoreFixture() : m_place(std::make_unique<Place>())
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_place->dir.path()));
}

StoreFixture::~StoreFixture() = default;

QString StoreFixture::location() const
{
    return m_place->dir.filePath("Brenvo.conf");
}

bool StoreFixture::has(const char* name) const
{
    return QSettings(location(), QSettings::IniFormat).contains(name);
}

std::optional<QString> StoreFixture::text(const char* name) const
{
    const QVariant value = QSettings(location(), QSettings::IniFormat).value(name);
    if (value.typeId() != QMetaType::QString)
        return {};
    return value.toString();
}

void StoreFixture::setText(const char* name, const QString& text)
{
    QSettings(location(), QSettings::IniFormat).setValue(name, text);
}

namespace
{

void Write(const StoreFixture& store, const QByteArray& content)
{
    QFile f(store.location());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray Read(const StoreFixture& store)
{
    QFile f(store.location());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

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
    d.form.FormCreate();
    QCOMPARE(d.state.debugMode, debug);
    d.form.FormDestroy();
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
    QTest::newRow("language as a list")
        << QByteArray("[General]\nConfiguredSerialPort=ttyS1\nLanguage=a, b\n")
        << "Invalid data type for 'Language'"
        << "ttyS1" << QStringList{"ttyS1"} << "EN";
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
    Dialog d;
    try {
        d.form.FormCreate();
        QFAIL("loaded a value that is not text");
    } catch (const std::exception& error) {
        QCOMPARE(QString(error.what()), message);
    }
    QCOMPARE(QString::fromStdString(d.state.portName), port);
    QCOMPARE(d.host.ports, panel);
    QCOMPARE(QString::fromStdString(d.state.language), language);
    QCOMPARE(d.form.findChild<QComboBox*>("cbBaudrate")->currentIndex(), -1);
}

void TestSettings::unreadableStore_data()
{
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
    QTest::newRow("a bare Debug line")
        << "file" << QByteArray("[General]\r\nConfiguredSerialPort=ttyUSB1\r\nDebug\r\n")
        << "Line 3 (\"Debug\") is not a setting"
        << "ttyUSB1"
        << "EN";
    QTest::newRow("a folder in its place") << "folder" << QByteArray() << "It is a folder"
                                           << "COM??"
                                           << "EN";
    QTest::newRow("a FIFO in its place") << "fifo" << QByteArray() << "It is not a regular file"
                                         << "COM??"
                                         << "EN";
    QTest::newRow("linked to /dev/zero") << "zero" << QByteArray() << "It is not a regular file"
                                         << "COM??"
                                         << "EN";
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
    else
        QVERIFY(QFile::link("/dev/zero", store.location()));

    Dialog d;
    try {
        d.form.FormCreate(); // returns at once, also for the FIFO
        QFAIL("an unreadable store went unreported");
    } catch (const DetailedError& error) {
        QCOMPARE(QString(error.what()), "Cannot read the settings file " + store.location());
        QCOMPARE(QString::fromStdString(error.detail()),
                 reason + ". The file is left as it is, and nothing changed in this run is "
                          "saved to it.");
    }
    QCOMPARE(QString::fromStdString(d.state.portName), port);
    QCOMPARE(QString::fromStdString(d.state.language), language);
    QCOMPARE(d.host.ports, QStringList{port});

    d.state.portName = "ttyACM0";
    d.form.FormDestroy(); // no write, no error
    if (kind == "file")
        QCOMPARE(Read(store), content);
    else
        QVERIFY(!QFileInfo(store.location()).isFile());
}

void TestSettings::unwritableStore_data()
{
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("reason");
    QTest::newRow("its folder cannot be made") << "/dev/null/brenvo"
                                               << "its folder /dev/null/brenvo cannot be made";
    QTest::newRow("a folder put in its place") << ""
                                               << "a folder is in its place";
}

void TestSettings::unwritableStore()
{
    QFETCH(QString, configHome);
    QFETCH(QString, reason);
    StoreFixture store;
    if (!configHome.isEmpty())
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    const QString file = SettingsStore::DefaultLocation();
    Dialog d;
    d.form.FormCreate();
    QCOMPARE(d.state.portName, std::string("COM??"));
    if (configHome.isEmpty())
        QVERIFY(QDir().mkdir(store.location()));
    try {
        d.form.FormDestroy();
        QFAIL("a store that cannot be written reported success");
    } catch (const DetailedError& error) {
        QCOMPARE(QString(error.what()), QString("Failed to set data for 'ConfiguredSerialPort'"));
        QCOMPARE(QString::fromStdString(error.detail()),
                 "The settings file " + file + " could not be written: " + reason + ".");
    }
}

void TestSettings::systemPortList()
{
    QSKIP("Linux's list comes from QSerialPortInfo, whose own tests cover it");
}
