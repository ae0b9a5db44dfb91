#include "tst_settings.h"

#include "../ui/formcheck.h"
#include "datafiles.h"
#include "localisation.h"
#include "settingsstore.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

void TestSettings::firstStart()
{
    StoreFixture store;
    Dialog d;
    d.form.FormCreate();
    QCOMPARE(d.state.portName, std::string("COM??"));
    QCOMPARE(d.state.language, std::string("EN"));
    QVERIFY(!d.state.debugMode);
    QCOMPARE(d.host.ports, QStringList{"COM??"});
    QCOMPARE(d.form.windowTitle(), QString("Settings"));
    QCOMPARE(d.form.findChild<QComboBox*>("cbBaudrate")->currentText(), QString("19200"));
    d.form.FormDestroy();
    QCOMPARE(store.text("ConfiguredSerialPort"), std::optional<QString>("COM??"));
    QCOMPARE(store.text("Language"), std::optional<QString>("EN"));
    QVERIFY(!store.has("Debug"));
}

void TestSettings::emptyValues()
{
    StoreFixture store;
    store.setText("ConfiguredSerialPort", "");
    store.setText("Language", "");
    Dialog d;
    d.form.FormCreate();
    QCOMPARE(d.state.portName, std::string());
    QCOMPARE(d.state.language, std::string());
    d.form.FormDestroy();
    QCOMPARE(store.text("ConfiguredSerialPort"), std::optional<QString>("")); // not written
    QCOMPARE(store.text("Language"), std::optional<QString>("EN"));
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
    StoreFixture store;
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
    QTest::newRow("a pseudo-terminal's path")
        << "/dev/pts/7" << ports << "/dev/pts/7 - not present" << 4 << "/dev/pts/7";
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
    StoreFixture store;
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
    StoreFixture store;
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

void TestSettings::listFollowsAdapters()
{
    // While the dialog is open, adapters come and go; the operator's choice stays chosen.
    StoreFixture store;
    Dialog d;
    d.form.FormCreate();
    d.state.portName = "ttyUSB0";
    d.ports = Listed({"ttyS0=/dev/ttyS0", "ttyUSB0=/dev/ttyUSB0=FT232R USB UART=FTDI"});
    d.form.showDialog();
    d.portBox()->setCurrentIndex(0); // ttyS0 chosen, not yet confirmed
    d.ports = Listed({"ttyS0=/dev/ttyS0", "ttyACM0=/dev/ttyACM0=Uno=Arduino"});
    QTRY_COMPARE_WITH_TIMEOUT(d.portBox()->itemText(1), QString("ttyACM0 - Uno (Arduino)"), 3000);
    QCOMPARE(d.portBox()->count(), 2);
    QCOMPARE(d.portBox()->currentText(), QString("ttyS0 (/dev/ttyS0)"));

    d.ports = Listed({"ttyACM0=/dev/ttyACM0=Uno=Arduino"}); // the chosen one is pulled out
    QTRY_COMPARE_WITH_TIMEOUT(d.portBox()->itemData(0).toString(), QString("ttyACM0"), 3000);
    QCOMPARE(d.portBox()->currentText(), QString("ttyS0 - not present"));
    d.form.findChild<QPushButton*>("btnCancel")->click();
    d.ports = Listed({});
    QTest::qWait(TfrmSettings::PortWatchIntervalMs + 300); // hidden: no longer watched
    QCOMPARE(d.portBox()->count(), 2);
}

void TestSettings::okWithSamePortKeepsLink()
{
    StoreFixture store;
    Pty pty;
    Dialog d;
    d.openOn(pty, {});
    d.form.findChild<QPushButton*>("btnOk")->click();
    QVERIFY(d.comm.IsOpen());
    QCOMPARE(d.host.debugLog, QStringList{"Configured serial port: " + pty.path()});
}

void TestSettings::okWithOtherPortClosesLink()
{
    StoreFixture store;
    Pty pty;
    Dialog d;
    d.openOn(pty, {"ttyUSB1=/dev/ttyUSB1"});
    d.portBox()->setCurrentIndex(1);
    d.form.findChild<QPushButton*>("btnOk")->click();
    QVERIFY(!d.comm.IsOpen());
    QCOMPARE(d.state.portName, std::string("ttyUSB1"));
    d.form.FormDestroy();
    QCOMPARE(store.text("ConfiguredSerialPort"), std::optional<QString>("ttyUSB1"));
}

void TestSettings::okWithNothingSelected()
{
    // Enter in a dialog with nothing chosen keeps the port in use and its link.
    StoreFixture store;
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
    StoreFixture store;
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
