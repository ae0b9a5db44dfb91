#include "settingsdialog.h"

#include "detailederror.h"
#include "formbuilder.h"
#include "formfont.h"
#include "portlist.h"
#include "settingsstore.h"
#include "tcomm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cctype>
#include <exception>

TfrmSettings::TfrmSettings(DeviceState& state, TComm& comm, SettingsHost& host, QWidget* parent)
    : QDialog(parent), m_state(state), m_comm(comm), m_host(host)
{
    setObjectName("frmSettings");
    setFont(FormFont());
    setModal(false);
    setFixedSize(278, 149);

    gbCommunication = form::GroupBox(this, "gbCommunication", {0, 0, 273, 89}, "Communication");
    // The labels run up to the drop-down lists, so that the sans-serif and the Hungarian
    // texts are not cut off.
    lblSerialPort = form::Label(gbCommunication, "lblSerialPort", {8, 27, 108, 13}, "&SerialPort:");
    lblBaud = form::Label(gbCommunication, "lblBaud", {8, 60, 108, 13}, "Baudrate:");
    cbSerialPort = form::DropDown(gbCommunication, "cbSerialPort", {120, 23, 145, 21});
    cbBaudrate = form::DropDown(gbCommunication, "cbBaudrate", {120, 56, 145, 21});
    cbBaudrate->addItem("19200");
    cbBaudrate->setCurrentIndex(-1);
    cbBaudrate->setEnabled(false);
    lblSerialPort->setBuddy(cbSerialPort);
    btnOk = form::Button(this, "btnOk", {120, 121, 75, 25}, "&Ok");
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
    btnCancel = form::Button(this, "btnCancel", {200, 121, 75, 25}, "&Cancel");
    btnCancel->setAutoDefault(false);
    setTabOrder(btnCancel, btnOk);
    setTabOrder(btnOk, cbSerialPort);
    setTabOrder(cbSerialPort, cbBaudrate);

    connect(btnOk, &QPushButton::clicked, this, &TfrmSettings::btnOkClick);
    // Esc, Cancel and the title bar's close button all just hide the dialog.
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSettings::btnCancelClick);
    connect(this, &QDialog::rejected, this, &TfrmSettings::btnCancelClick);

    m_portWatch = new QTimer(this);
    m_portWatch->setInterval(PortWatchIntervalMs);
    connect(m_portWatch, &QTimer::timeout, this, &TfrmSettings::followPorts);
}

TfrmSettings::~TfrmSettings() = default;

void TfrmSettings::FormCreate()
{
    setWindowTitle("Settings");
    m_store = std::make_unique<SettingsStore>();
    LoadSettings();
    cbBaudrate->setCurrentIndex(0);
    // Told once, at start: the program runs on what could be read.
    if (std::string reason = m_store->problem(); !reason.empty()) {
        reason[0] = char(std::toupper(static_cast<unsigned char>(reason[0])));
        throw DetailedError("Cannot read the settings file " + m_store->location().toStdString(),
                            reason + ". The file is left as it is, and nothing changed in this run "
                                     "is saved to it.");
    }
}

void TfrmSettings::LoadSettings()
{
    cbSerialPort->clear();
    if (!m_store)
        return;
    // A value that is not text is reported, and the others are read all the same: a bad port
    // must not leave the language code empty.
    std::exception_ptr failure;
    try {
        m_store->LoadPort(m_state);
        m_host.showPortName(m_state.portName);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        m_store->LoadModeAndLanguage(m_state);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TfrmSettings::FormDestroy()
{
    if (m_store)
        m_store->SaveSettings(m_state);
    m_store.reset();
}

void TfrmSettings::showDialog()
{
    if (isHidden()) {
        FormShow();
        if (!m_positioned) {
            m_positioned = true;
            if (QScreen* screen = QGuiApplication::primaryScreen())
                move(screen->availableGeometry().center() - rect().center());
        }
    }
    show();
    raise();
    activateWindow();
}

void TfrmSettings::FormShow()
{
    ListSerialPorts();
    m_portWatch->start(); // adapters plugged in or out while the dialog is open
}

void TfrmSettings::ListSerialPorts()
{
    m_listed = m_portSource();
    fillPortList(m_listed, QString::fromStdString(m_state.portName));
}

void TfrmSettings::fillPortList(const QList<PortEntry>& entries, const QString& selected)
{
    cbSerialPort->clear();
    for (const PortEntry& port : entries) {
        QString label = port.name;
        if (!port.description.isEmpty())
            label += " - " + port.description;
        if (!port.manufacturer.isEmpty() && !port.description.contains(port.manufacturer))
            label += " (" + port.manufacturer + ")";
        if (port.description.isEmpty() && port.manufacturer.isEmpty() && !port.location.isEmpty())
            label += " (" + port.location + ")";
        cbSerialPort->addItem(label, port.name);
    }
    cbSerialPort->setCurrentIndex(-1);
    // "COM??" stands for no port chosen yet: there is nothing to show for it.
    if (selected.isEmpty() || selected == "COM??")
        return;
    for (int i = 0; i < cbSerialPort->count(); ++i) {
        if (cbSerialPort->itemData(i).toString().compare(selected, Qt::CaseInsensitive) == 0) {
            cbSerialPort->setCurrentIndex(i);
            return;
        }
    }
    // An unplugged adapter, a pseudo-terminal, a /dev/serial/by-id/ name: still the port in use.
    cbSerialPort->addItem(selected + " - " + m_notPresentText, selected);
    cbSerialPort->setCurrentIndex(cbSerialPort->count() - 1);
}

void TfrmSettings::followPorts()
{
    QList<PortEntry> now = m_portSource();
    if (now == m_listed)
        return;
    m_listed = std::move(now);
    const QString chosen = cbSerialPort->currentData().toString();
    fillPortList(m_listed, chosen.isEmpty() ? QString::fromStdString(m_state.portName) : chosen);
}

void TfrmSettings::btnOkClick()
{
    // Nothing chosen keeps the port in use: an empty name would open no device at all.
    const std::string portName = cbSerialPort->currentIndex() >= 0
                                     ? cbSerialPort->currentData().toString().toStdString()
                                     : m_state.portName;
    // Exact comparison: a port chosen again in other letter case is a new name.
    const bool changed = portName != m_state.portName;
    if (changed)
        m_comm.Close();
    m_state.portName = portName;
    if (changed)
        m_host.portChanged();
    m_host.showPortName(portName);
    m_host.appendDebugLog("Configured serial port: " + QString::fromStdString(portName));
    hide();
}

void TfrmSettings::btnCancelClick()
{
    hide();
}

void TfrmSettings::hideEvent(QHideEvent* event)
{
    m_portWatch->stop();
    QDialog::hideEvent(event);
}
