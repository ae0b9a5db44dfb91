#include "tst_settings.h"

#include "portlist_win.h"
#include "settingsstore.h"

#include <QTest>

#include <windows.h>

// The registry on Windows: the key HKEY_CURRENT_USER\Software\Brenvo of the private wine prefix,
// removed before and after each test. Values are written and read back here with the system's
// own calls, so that their types show.

namespace
{

const wchar_t* const StoreKey = L"Software\\Brenvo";

std::wstring Wide(const char* name)
{
    return QString(name).toStdWString();
}

// Writes a value of any type into the store's key, making the key when it is not there.
void SetRaw(const char* name, DWORD type, const QByteArray& data)
{
    HKEY key = nullptr;
    QCOMPARE(::RegCreateKeyExW(HKEY_CURRENT_USER, StoreKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                               &key, nullptr),
             LONG(ERROR_SUCCESS));
    QCOMPARE(::RegSetValueExW(key, Wide(name).c_str(), 0, type,
                              reinterpret_cast<const BYTE*>(data.constData()), DWORD(data.size())),
             LONG(ERROR_SUCCESS));
    ::RegCloseKey(key);
}

// A value's type and data; false when it is not there.
bool GetRaw(const wchar_t* keyPath, const char* name, DWORD& type, QByteArray& data)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    LONG result = ::RegQueryValueExW(key, Wide(name).c_str(), nullptr, &type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        data.resize(size);
        result = ::RegQueryValueExW(key, Wide(name).c_str(), nullptr, &type,
                                    reinterpret_cast<BYTE*>(data.data()), &size);
    }
    ::RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// A text's data as the registry keeps it: UTF-16 with its closing NUL.
QByteArray TextData(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), (text.size() + 1) * 2);
}

QByteArray Number(quint32 value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

struct StoreFixture::Place {
};

StoreFixture::StoreFixture()
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, StoreKey);
}

StoreFixture::~StoreFixture()
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, StoreKey);
}

QString StoreFixture::location() const
{
    return "HKEY_CURRENT_USER\\Software\\Brenvo";
}

bool StoreFixture::has(const char* name) const
{
    DWORD type = 0;
    QByteArray data;
    return GetRaw(StoreKey, name, type, data);
}

std::optional<QString> StoreFixture::text(const char* name) const
{
    DWORD type = 0;
    QByteArray data;
    if (!GetRaw(StoreKey, name, type, data) || type != REG_SZ)
        return {};
    QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
    return text.left(text.indexOf(QChar(0))); // up to its NUL
}

void StoreFixture::setText(const char* name, const QString& text)
{
    SetRaw(name, REG_SZ, TextData(text));
}

QString AnotherNameOf(const Pty& pty)
{
    return pty.path().toLower(); // Windows' names of devices ignore letter case
}

QString TypedNameOf(const Pty& pty, const QTemporaryDir&)
{
    return pty.path();
}

void TestSettings::storeLocation()
{
    // The key itself, its texts as REG_SZ: not a subkey such as OrganizationDefaults.
    StoreFixture store;
    QCOMPARE(SettingsStore::DefaultLocation(), QString("HKEY_CURRENT_USER\\Software\\Brenvo"));
    Dialog d;
    store.setText("ConfiguredSerialPort", "COM7");
    d.create();
    d.session->setLanguage("HU");
    d.exit();
    DWORD type = 0;
    QByteArray data;
    QVERIFY(GetRaw(StoreKey, "ConfiguredSerialPort", type, data));
    QCOMPARE(type, DWORD(REG_SZ));
    QCOMPARE(data, TextData("COM7"));
    QVERIFY(GetRaw(StoreKey, "Language", type, data));
    QCOMPARE(type, DWORD(REG_SZ));
    QCOMPARE(data, TextData("HU"));
    HKEY key = nullptr;
    QVERIFY(::RegOpenKeyExW(HKEY_CURRENT_USER, StoreKey, 0, KEY_READ, &key) == ERROR_SUCCESS);
    DWORD subkeys = 1;
    ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr);
    ::RegCloseKey(key);
    QCOMPARE(subkeys, DWORD(0));

    // A text is read up to its first NUL.
    SetRaw("ConfiguredSerialPort", REG_SZ, TextData(QString("COM3") + QChar(0) + "junk"));
    Dialog again;
    again.create();
    QCOMPARE(again.port(), QString("COM3"));
}

void TestSettings::debugPresence_data()
{
    QTest::addColumn<int>("type"); // -1: absent
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("debug");
    QTest::newRow("absent") << -1 << QByteArray() << false;
    QTest::newRow("empty text") << int(REG_SZ) << TextData("") << true;
    QTest::newRow("number 0") << int(REG_DWORD) << Number(0) << true;
    QTest::newRow("64-bit number") << int(REG_QWORD) << QByteArray(8, '\0') << true;
    QTest::newRow("no data, no type") << int(REG_NONE) << QByteArray() << true;
    QTest::newRow("bytes") << int(REG_BINARY) << QByteArray("\x01\x02", 2) << true;
    QTest::newRow("list of texts")
        << int(REG_MULTI_SZ) << TextData("a") + QByteArray(2, '\0') << true;
}

void TestSettings::debugPresence()
{
    QFETCH(int, type);
    QFETCH(QByteArray, data);
    QFETCH(bool, debug);
    StoreFixture store;
    store.setText("ConfiguredSerialPort", "COM3");
    if (type >= 0)
        SetRaw("Debug", DWORD(type), data);
    Dialog d;
    d.create();
    QCOMPARE(d.session->debugMode(), debug);
    d.exit();
    // Never written, never removed.
    DWORD typeAfter = 0;
    QByteArray dataAfter;
    QCOMPARE(GetRaw(StoreKey, "Debug", typeAfter, dataAfter), type >= 0);
    if (type >= 0) {
        QCOMPARE(int(typeAfter), type);
        QCOMPARE(dataAfter, data);
    }
}

void TestSettings::notText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QStringList>("panel");
    QTest::addColumn<QString>("language");
    // The port is shown before the language is read; a value that cannot be read leaves the
    // language at EN, never empty.
    QTest::newRow("language as a number")
        << "Language" << int(REG_DWORD) << Number(1) << "Invalid data type for 'Language'"
        << "COM3" << QStringList{"COM3"} << "EN";
    QTest::newRow("language as bytes")
        << "Language" << int(REG_BINARY) << QByteArray("HU") << "Invalid data type for 'Language'"
        << "COM3" << QStringList{"COM3"} << "EN";
    QTest::newRow("language as a list of texts")
        << "Language" << int(REG_MULTI_SZ) << TextData("HU") + QByteArray(2, '\0')
        << "Invalid data type for 'Language'"
        << "COM3" << QStringList{"COM3"} << "EN";
    QTest::newRow("port as a number") << "ConfiguredSerialPort" << int(REG_DWORD) << Number(5)
                                      << "Invalid data type for 'ConfiguredSerialPort'"
                                      << "" << QStringList{} << "HU";
}

void TestSettings::notText()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    QFETCH(QString, port);
    QFETCH(QStringList, panel);
    QFETCH(QString, language);
    StoreFixture store;
    store.setText("ConfiguredSerialPort", "COM3");
    store.setText("Language", "HU");
    SetRaw(name.toLatin1().constData(), DWORD(type), data);
    LoadRefused(message, port, panel, language);
}

void TestSettings::unreadableStore_data() {}

void TestSettings::unreadableStore()
{
    QSKIP("a registry key has no file to be unreadable, too large or a FIFO");
}

void TestSettings::linkToFileNotMadeYet()
{
    QSKIP("a registry key is no link to a file");
}

void TestSettings::unwritableStore_data() {}

void TestSettings::unwritableStore()
{
    QSKIP("wine lets every program write the user's key; the texts are the Linux file's");
}

void TestSettings::findBoardWithoutPermission_data() {}

void TestSettings::findBoardWithoutPermission()
{
    QSKIP("wine opens every COM port it has for every program");
}

void TestSettings::systemPortList()
{
    // A key laid out as SERIALCOMM: one text per port, named after the device, in the system's
    // order; a value that is not text is passed over.
    const wchar_t* const testKey = L"Software\\BrenvoTest\\SERIALCOMM";
    const QString testKeyPath = "HKEY_CURRENT_USER\\Software\\BrenvoTest\\SERIALCOMM";
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\BrenvoTest");
    QCOMPARE(RegistryPorts(testKeyPath), Ports{}); // no key, no ports
    HKEY key = nullptr;
    QCOMPARE(::RegCreateKeyExW(HKEY_CURRENT_USER, testKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                               &key, nullptr),
             LONG(ERROR_SUCCESS));
    auto set = [&](const wchar_t* name, DWORD type, const QByteArray& data) {
        ::RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.constData()),
                         DWORD(data.size()));
    };
    // Named so that wine's order (by name) and Windows' (as written) are the same.
    set(L"\\Device\\Serial0", REG_SZ, TextData("COM3"));
    set(L"\\Device\\Serial1", REG_SZ, TextData("COM12"));
    set(L"\\Device\\Serial2", REG_SZ,
        QByteArray("C\0O\0M\0"
                   "4\0",
                   8)); // without its NUL
    set(L"\\Device\\Serial3", REG_DWORD, Number(7));
    set(L"\\Device\\Serial4", REG_SZ, TextData("COM10"));
    ::RegCloseKey(key);
    QCOMPARE(RegistryPorts(testKeyPath), (Ports{{"COM3", "\\Device\\Serial0", {}, {}},
                                                {"COM12", "\\Device\\Serial1", {}, {}},
                                                {"COM4", "\\Device\\Serial2", {}, {}},
                                                {"COM10", "\\Device\\Serial4", {}, {}}}));
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\BrenvoTest");

    // The system's own list: what wine's mount manager put there, and a port added for the test.
    HKEY system = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_SET_VALUE,
                        &system) != ERROR_SUCCESS)
        QSKIP("the system's port list may not be written here");
    const QByteArray port = TextData("COM199");
    ::RegSetValueExW(system, L"\\Device\\BrenvoTest", 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(port.constData()), DWORD(port.size()));
    const Ports listed = SystemPorts();
    ::RegDeleteValueW(system, L"\\Device\\BrenvoTest");
    ::RegCloseKey(system);
    QVERIFY(listed.contains(PortEntry{"COM199", "\\Device\\BrenvoTest", {}, {}}));
}
