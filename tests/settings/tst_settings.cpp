#include "detailederror.h"
#include "settingsdialog.h"
#include "settingsstore.h"
#include "tcomm.h"

#include "../serial/pty.h"
#include "../ui/formcheck.h"
#include "datafiles.h"
#include "localisation.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// The store is pointed at a temporary folder: each test writes its own Brenvo.conf there.

namespace
{

struct RecordingHost : SettingsHost {
    QStringList ports;
    QStringList debugLog;
    void showPortName(const std::string& portName) override
    {
        ports << QString::fromStdString(portName);
    }
    void appendDebugLog(const QString& line) override { debugLog << line; }
    void portChanged() override { ++changes; }
    int changes = 0;
};

struct StoreFolder {
    QTemporaryDir dir;
    StoreFolder() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path())); }
    QString file() const { return dir.filePath("Brenvo.conf"); }
    void write(const QByteArray& content)
    {
        QFile f(file());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray read() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

using Ports = QList<TfrmSettings::PortEntry>;

// Ports as "name=location" or "name=location=description=manufacturer".
Ports Listed(const QStringList& items)
{
    Ports ports;
    for (const QString& item : items) {
        const QStringList parts = item.split('=');
        ports.append({parts.value(0), parts.value(1), parts.value(2), parts.value(3)});
    }
    return ports;
}

struct Dialog {
    DeviceState state;
    TComm comm;
    RecordingHost host;
    TfrmSettings form{state, comm, host};
    Ports ports;

    Dialog()
    {
        form.setPortSource([this] { return ports; });
    }
    QComboBox* portBox() { return form.findChild<QComboBox*>("cbSerialPort"); }

    // Configured on the pty, the link open on it, the dialog shown with the pty listed first.
    void openOn(const Pty& pty, const QStringList& otherPorts)
    {
        form.FormCreate();
        state.portName = pty.path().toStdString();
        ports = Listed(QStringList{pty.path() + "=" + pty.path()} + otherPorts);
        comm.SetDeviceName(state.portName);
        comm.Open();
        form.showDialog();
    }
};

constexpr const char* PortValue = SettingsStore::PortValue;
constexpr const char* LanguageValue = SettingsStore::LanguageValue;

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void firstStart();
    void debugPresence_data();
    void debugPresence();
    void emptyValues();
    void notText_data();
    void notText();
    void unreadableStore_data();
    void unreadableStore();
    void linkToFileNotMadeYet();
    void unwritableStore_data();
    void unwritableStore();
    void dialogLayout_data();
    void dialogLayout();
    void selection_data();
    void selection();
    void labelsShowTheAdapter();
    void popupShowsWholeLabels();
    void typedPort_data();
    void typedPort();
    void listFollowsAdapters();
    void notPresentMarkFollowsLanguage();
    void okWithSamePortKeepsLink();
    void okWithOtherPortClosesLink();
    void okWithNothingSelected();
    void cancelChangesNothing();
};

void TestSettings::firstStart()
{
    StoreFolder store;
    Dialog d;
    d.form.FormCreate();
    QCOMPARE(d.state.portName, std::string("COM??"));
    QCOMPARE(d.state.language, std::string("EN"));
    QVERIFY(!d.state.debugMode);
    QCOMPARE(d.host.ports, QStringList{"COM??"});
    QCOMPARE(d.form.windowTitle(), QString("Settings"));
    QCOMPARE(d.form.findChild<QComboBox*>("cbBaudrate")->currentText(), QString("19200"));
    d.form.FormDestroy();
    QSettings saved(store.file(), QSettings::IniFormat);
    QCOMPARE(saved.value("ConfiguredSerialPort").toString(), QString("COM??"));
    QCOMPARE(saved.value("Language").toString(), QString("EN"));
    QVERIFY(!saved.contains("Debug"));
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
    StoreFolder store;
    store.write("[General]\nConfiguredSerialPort=ttyUSB0\n" + line);
    Dialog d;
    d.form.FormCreate();
    QCOMPARE(d.state.debugMode, debug);
    d.form.FormDestroy();
    QVERIFY(store.read().contains("Debug") == !line.isEmpty()); // never written, never removed
}

void TestSettings::emptyValues()
{
    StoreFolder store;
    store.write("[General]\nConfiguredSerialPort=\nLanguage=\n");
    Dialog d;
    d.form.FormCreate();
    QCOMPARE(d.state.portName, std::string());
    QCOMPARE(d.state.language, std::string());
    d.form.FormDestroy();
    QSettings saved(store.file(), QSettings::IniFormat);
    QCOMPARE(saved.value("ConfiguredSerialPort").toString(), QString()); // not written
    QCOMPARE(saved.value("Language").toString(), QString("EN"));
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
    StoreFolder store;
    store.write(content);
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
    QTest::newRow("linked to itself")
        << "loop" << QByteArray() << "Too many levels of symbolic links"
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
    StoreFolder store;
    if (kind == "file")
        store.write(content);
    else if (kind == "folder")
        QVERIFY(QDir(store.dir.path()).mkdir("Brenvo.conf"));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(store.file()).constData(), 0600), 0);
    else if (kind == "loop")
        QVERIFY(QFile::link(store.file(), store.file()));
    else
        QVERIFY(QFile::link("/dev/zero", store.file()));

    Dialog d;
    try {
        d.form.FormCreate(); // returns at once, also for the FIFO
        QFAIL("an unreadable store went unreported");
    } catch (const DetailedError& error) {
        QCOMPARE(QString(error.what()), "Cannot read the settings file " + store.file());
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
        QCOMPARE(store.read(), content);
    else
        QVERIFY(!QFileInfo(store.file()).isFile());
}

void TestSettings::linkToFileNotMadeYet()
{
    // Settings kept elsewhere through a link, before the first save: a first start.
    StoreFolder store;
    QVERIFY(QDir(store.dir.path()).mkdir("elsewhere"));
    const QString target = store.dir.filePath("elsewhere/Brenvo.conf");
    QVERIFY(QFile::link(target, store.file()));
    Dialog d;
    d.form.FormCreate();
    QCOMPARE(d.state.portName, std::string("COM??"));
    d.state.language = "HU";
    d.form.FormDestroy();
    QVERIFY(QFileInfo(store.file()).isSymLink());
    QCOMPARE(QSettings(target, QSettings::IniFormat).value("Language").toString(), QString("HU"));
}

void TestSettings::unwritableStore_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("existing"); // the file as the load finds it
    QTest::addColumn<QString>("language");    // at exit; HU with the shipped Hungarian texts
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
    QTest::newRow("a read-only file, nothing changed")
        << "read-only file" << english << "EN" << PortValue << failed + "the file is read-only."
        << true;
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
    StoreFolder store;
    if (setup == "no folder")
        qputenv("XDG_CONFIG_HOME", "/dev/null/brenvo");
    const QString file = SettingsStore::DefaultFile();
    if (!existing.isEmpty())
        store.write(existing);
    if (setup == "dangling link")
        QVERIFY(QFile::link(store.dir.filePath("gone/Brenvo.conf"), file));
    Dialog d;
    d.form.FormCreate();
    d.state.language = language.toStdString();
    if (language == "HU") {
        QFile texts(QString(DATA_DIR) + "/Language_HU.ini");
        QVERIFY(texts.open(QIODevice::ReadOnly));
        const QByteArray bytes = texts.readAll();
        d.state.languageStrings =
            SplitLanguageFile(std::string_view(bytes.constData(), size_t(bytes.size())));
    }
    // Each made after the load, which would otherwise not write at all or could not read.
    if (setup == "folder in place")
        QVERIFY(QDir(store.dir.path()).mkdir("Brenvo.conf"));
    if (setup == "read-only file")
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    const QFile::Permissions folderPermissions = QFile::permissions(store.dir.path());
    if (setup == "read-only folder")
        QVERIFY(QFile::setPermissions(store.dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    try {
        d.form.FormDestroy();
        QFile::setPermissions(store.dir.path(), folderPermissions);
        QFAIL("a store that cannot be written reported success");
    } catch (const DetailedError& error) {
        QFile::setPermissions(store.dir.path(), folderPermissions);
        QCOMPARE(QString(error.what()), "Failed to set data for '" + value + "'");
        QCOMPARE(QString::fromStdString(error.detail()),
                 QString(detail).replace("%S", file).replace("%D", store.dir.path()));
    }
    if (!existing.isEmpty())
        QCOMPARE(store.read(), existing);
}

void TestSettings::dialogLayout_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "EN";
    QTest::newRow("Hungarian") << "HU";
}

void TestSettings::dialogLayout()
{
    QFETCH(QString, language);
    StoreFolder store;
    Dialog d;
    d.form.FormCreate();
    d.state.language = language.toStdString();
    SetInstalledDataFolder(DATA_DIR);
    LoadLanguage(d.state, nullptr, &d.form);
    SetInstalledDataFolder({});
    d.form.showDialog();
    QCOMPARE(d.form.size(), QSize(278, 149));
    QVERIFY(!d.form.isModal());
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
    QVERIFY(d.form.findChild<QPushButton*>("btnOk")->isDefault());
    QVERIFY(!d.form.findChild<QComboBox*>("cbBaudrate")->isEnabled());
    QCOMPARE(d.form.findChild<QLabel*>("lblSerialPort")->buddy(), d.portBox());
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
    const QStringList ports{"ttyS0=/dev/ttyS0", "COM3=/dev/ttyUSB0", "ttyACM0=/dev/ttyACM0"};
    QTest::newRow("exact") << "COM3" << ports << "COM3 (/dev/ttyUSB0)" << 3 << "COM3";
    QTest::newRow("other letter case") << "com3" << ports << "COM3 (/dev/ttyUSB0)" << 3 << "COM3";
    // The port in use stays on offer, so that OK does not lose it.
    QTest::newRow("no longer listed")
        << "ttyUSB7" << ports << "ttyUSB7 - not present" << 4 << "ttyUSB7";
    QTest::newRow("a path that does not exist")
        << "/dev/brenvo-no-such-port" << ports << "/dev/brenvo-no-such-port - not present" << 4
        << "/dev/brenvo-no-such-port";
    // A pseudo-terminal or a /dev/serial/by-id/ name is there, though no list has it.
    QTest::newRow("a pseudo-terminal's path") << "%pty" << ports << "%pty" << 4 << "%pty";
    QTest::newRow("a pseudo-terminal's name under /dev")
        << "%ptyname" << ports << "%ptyname" << 4 << "%ptyname";
    QTest::newRow("placeholder, none chosen") << "COM??" << ports << "" << 3 << "COM??";
    QTest::newRow("with a description")
        << "ttyUSB0"
        << QStringList{"ttyUSB0=/dev/ttyUSB0=FT232R USB UART=FTDI",
                       "ttyACM0=/dev/ttyACM0=Arduino Uno=Arduino (www.arduino.cc)"}
        << "ttyUSB0 - FT232R USB UART (FTDI)" << 2 << "ttyUSB0";
}

void TestSettings::selection()
{
    QFETCH(QString, configured);
    QFETCH(QStringList, ports);
    QFETCH(QString, selected);
    QFETCH(int, items);
    QFETCH(QString, chosen);
    Pty pty;
    for (QString* text : {&configured, &selected, &chosen})
        text->replace("%ptyname", pty.path().mid(5)).replace("%pty", pty.path());
    StoreFolder store;
    Dialog d;
    d.form.FormCreate();
    d.state.portName = configured.toStdString();
    d.ports = Listed(ports);
    d.form.showDialog();
    QCOMPARE(d.portBox()->currentIndex() >= 0 ? d.portBox()->currentText() : QString(), selected);
    QCOMPARE(d.portBox()->count(), items);
    d.form.findChild<QPushButton*>("btnOk")->click();
    QCOMPARE(QString::fromStdString(d.state.portName), chosen);
    QCOMPARE(d.host.ports.last(), chosen);
    QCOMPARE(d.host.debugLog, QStringList{"Configured serial port: " + chosen});
    QVERIFY(d.form.isHidden());
}

void TestSettings::labelsShowTheAdapter()
{
    StoreFolder store;
    Dialog d;
    d.form.FormCreate();
    d.ports = Listed({"ttyUSB0=/dev/ttyUSB0=FT232R USB UART=FTDI", "ttyS0=/dev/ttyS0",
                      "ttyACM0=/dev/ttyACM0=Uno=Arduino (www.arduino.cc)",
                      "ttyUSB1=/dev/ttyUSB1=CP2102 USB to UART Bridge Controller=Silicon Labs"});
    d.form.showDialog();
    QStringList labels, names;
    for (int i = 0; i < d.portBox()->count(); ++i) {
        labels << d.portBox()->itemText(i);
        names << d.portBox()->itemData(i).toString();
    }
    QCOMPARE(labels,
             (QStringList{"ttyUSB0 - FT232R USB UART (FTDI)", "ttyS0 (/dev/ttyS0)",
                          "ttyACM0 - Uno (Arduino (www.arduino.cc))",
                          "ttyUSB1 - CP2102 USB to UART Bridge Controller (Silicon Labs)"}));
    QCOMPARE(names, (QStringList{"ttyUSB0", "ttyS0", "ttyACM0", "ttyUSB1"}));
    d.portBox()->setCurrentIndex(3);
    d.form.findChild<QPushButton*>("btnOk")->click();
    QCOMPARE(d.state.portName, std::string("ttyUSB1")); // the bare name is what is stored
}

void TestSettings::popupShowsWholeLabels()
{
    StoreFolder store;
    Dialog d;
    d.form.FormCreate();
    d.state.portName = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    d.ports = Listed({"ttyS0=/dev/ttyS0",
                      "ttyUSB1=/dev/ttyUSB1=CP2102 USB to UART Bridge Controller=Silicon Labs"});
    d.form.showDialog();
    QCOMPARE(d.portBox()->width(), 145); // the box keeps its place in the form
    d.portBox()->showPopup();
    QAbstractItemView* view = d.portBox()->view();
    QTRY_VERIFY(view->isVisible());
    QCOMPARE(d.portBox()->count(), 3);
    QVERIFY(view->viewport()->width() >= view->sizeHintForColumn(0));
    for (int i = 0; i < d.portBox()->count(); ++i) {
        const QString text = d.portBox()->itemText(i);
        QVERIFY2(view->fontMetrics().horizontalAdvance(text) < view->viewport()->width(),
                 qPrintable(text));
    }
    d.portBox()->hidePopup();
}

void TestSettings::typedPort_data()
{
    QTest::addColumn<QString>("entry"); // "typed" or "pasted"
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enter"); // Enter in the box, or the OK button
    QTest::addColumn<QString>("stored");
    // %link: a link to a pseudo-terminal, as the board simulator's --link makes one.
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
    QTest::newRow("a name in other letter case") << "typed"
                                                 << "TTYS0" << true << "TTYS0";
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
    QTemporaryDir links;
    const QString link = links.filePath("brenvo-board");
    QVERIFY(QFile::link(pty.path(), link));
    text.replace("%link", link);
    stored.replace("%link", link);
    StoreFolder store;
    Dialog d;
    d.form.FormCreate();
    d.ports = Listed({"ttyS0=/dev/ttyS0"});
    d.form.showDialog();
    QCOMPARE(d.portBox()->currentText(), QString());
    QLineEdit* edit = d.portBox()->lineEdit();
    QVERIFY(edit);
    edit->setFocus();
    if (entry == "over ttyS0") {
        d.portBox()->setCurrentIndex(0);
        edit->selectAll();
    }
    if (entry == "pasted") {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(edit, text);
    }
    if (enter)
        QTest::keyClick(edit, Qt::Key_Return);
    else
        d.form.findChild<QPushButton*>("btnOk")->click();
    QVERIFY(d.form.isHidden());
    QCOMPARE(QString::fromStdString(d.state.portName), stored);
    QCOMPARE(d.host.debugLog, QStringList{"Configured serial port: " + stored});
    QCOMPARE(d.portBox()->count(), 1); // nothing typed became an item
    d.form.FormDestroy();
    QCOMPARE(QSettings(store.file(), QSettings::IniFormat).value("ConfiguredSerialPort").toString(),
             stored);
    if (stored == link) { // the link is a port that works
        d.comm.SetDeviceName(d.state.portName);
        d.comm.Open();
        QCOMPARE(d.comm.Write("V\r", 2), 2);
        QCOMPARE(pty.readFor(2, 2000), QByteArray("V\r"));
    }
}

void TestSettings::listFollowsAdapters()
{
    // While the dialog is open, adapters come and go; the operator's choice stays chosen.
    QVERIFY(!QFileInfo::exists("/dev/ttyS90"));
    StoreFolder store;
    Dialog d;
    d.form.FormCreate();
    d.state.portName = "ttyUSB0";
    d.ports = Listed({"ttyS90=/dev/ttyS90", "ttyUSB0=/dev/ttyUSB0=FT232R USB UART=FTDI"});
    d.form.showDialog();
    d.portBox()->setCurrentIndex(0); // ttyS90 chosen, not yet confirmed
    d.ports = Listed({"ttyS90=/dev/ttyS90", "ttyACM0=/dev/ttyACM0=Uno=Arduino"});
    QTRY_COMPARE_WITH_TIMEOUT(d.portBox()->itemText(1), QString("ttyACM0 - Uno (Arduino)"), 3000);
    QCOMPARE(d.portBox()->count(), 2);
    QCOMPARE(d.portBox()->currentText(), QString("ttyS90 (/dev/ttyS90)"));

    d.ports = Listed({"ttyACM0=/dev/ttyACM0=Uno=Arduino"}); // the chosen one is pulled out
    QTRY_COMPARE_WITH_TIMEOUT(d.portBox()->itemData(0).toString(), QString("ttyACM0"), 3000);
    QCOMPARE(d.portBox()->currentText(), QString("ttyS90 - not present"));
    d.portBox()->lineEdit()->setText("/tmp/brenvo-bo"); // being typed
    d.ports = Listed({"ttyUSB0=/dev/ttyUSB0", "ttyACM0=/dev/ttyACM0=Uno=Arduino"});
    QTRY_COMPARE_WITH_TIMEOUT(d.portBox()->itemData(0).toString(), QString("ttyUSB0"), 3000);
    QCOMPARE(d.portBox()->currentText(), QString("/tmp/brenvo-bo"));
    d.form.findChild<QPushButton*>("btnCancel")->click();
    d.ports = Listed({});
    QTest::qWait(TfrmSettings::PortWatchIntervalMs + 300); // hidden: no longer watched
    QCOMPARE(d.portBox()->count(), 2);
}

void TestSettings::notPresentMarkFollowsLanguage()
{
    // Set by a language switch while the dialog is open: the list follows at once, and a text
    // being typed stays as it is.
    StoreFolder store;
    Dialog d;
    d.form.FormCreate();
    d.state.portName = "ttyUSB7";
    d.ports = Listed({"ttyS90=/dev/ttyS90"});
    d.form.showDialog();
    QCOMPARE(d.portBox()->currentText(), QString("ttyUSB7 - not present"));
    d.form.setProperty("notPresentText", QString("nincs csatlakoztatva"));
    QCOMPARE(d.portBox()->currentText(), QString("ttyUSB7 - nincs csatlakoztatva"));
    d.portBox()->lineEdit()->setText("/tmp/brenvo-bo");
    d.form.setProperty("notPresentText", QString("not present"));
    QCOMPARE(d.portBox()->currentText(), QString("/tmp/brenvo-bo"));
    QCOMPARE(d.portBox()->itemText(1), QString("ttyUSB7 - not present"));
}

void TestSettings::okWithSamePortKeepsLink()
{
    StoreFolder store;
    Pty pty;
    Dialog d;
    d.openOn(pty, {});
    d.form.findChild<QPushButton*>("btnOk")->click();
    QVERIFY(d.comm.IsOpen());
    QCOMPARE(d.host.debugLog, QStringList{"Configured serial port: " + pty.path()});
}

void TestSettings::okWithOtherPortClosesLink()
{
    StoreFolder store;
    Pty pty;
    Dialog d;
    d.openOn(pty, {"ttyUSB1=/dev/ttyUSB1"});
    d.portBox()->setCurrentIndex(1);
    d.form.findChild<QPushButton*>("btnOk")->click();
    QVERIFY(!d.comm.IsOpen());
    QCOMPARE(d.state.portName, std::string("ttyUSB1"));
    d.form.FormDestroy();
    QCOMPARE(QSettings(store.file(), QSettings::IniFormat).value("ConfiguredSerialPort").toString(),
             QString("ttyUSB1"));
}

void TestSettings::okWithNothingSelected()
{
    // Enter in a dialog with nothing chosen keeps the port in use and its link.
    StoreFolder store;
    Pty pty;
    Dialog d;
    d.openOn(pty, {"ttyUSB1=/dev/ttyUSB1"});
    d.portBox()->setCurrentIndex(-1);
    QTest::keyClick(&d.form, Qt::Key_Return);
    QVERIFY(d.form.isHidden());
    QCOMPARE(QString::fromStdString(d.state.portName), pty.path());
    QVERIFY(d.comm.IsOpen());
    QCOMPARE(d.host.debugLog, QStringList{"Configured serial port: " + pty.path()});
}

void TestSettings::cancelChangesNothing()
{
    StoreFolder store;
    Pty pty;
    Dialog d;
    d.openOn(pty, {"ttyUSB1=/dev/ttyUSB1"});
    d.portBox()->setCurrentIndex(1);
    d.form.findChild<QPushButton*>("btnCancel")->click();
    QVERIFY(d.form.isHidden());
    QVERIFY(d.comm.IsOpen());
    QCOMPARE(QString::fromStdString(d.state.portName), pty.path());
    QVERIFY(d.host.debugLog.isEmpty());
    d.form.showDialog(); // the configured port is selected again
    QCOMPARE(d.portBox()->currentIndex(), 0);
}

QTEST_MAIN(TestSettings)

#include "tst_settings.moc"
