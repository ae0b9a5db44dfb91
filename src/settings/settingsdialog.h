#pragma once

#include "devicestate.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class SettingsStore;
class TComm;

// What the dialog needs of the main window.
class SettingsHost
{
public:
    virtual ~SettingsHost() = default;
    // Port names are file names: UTF-8 text.
    virtual void showPortName(const std::string& portName) = 0;
    virtual void appendDebugLog(const QString& line) = 0;
};

// Chooses the serial port from the ports the system lists. Not modal. It owns the settings
// store: FormCreate loads it, FormDestroy saves it.
class TfrmSettings : public QDialog
{
    Q_OBJECT
public:
    TfrmSettings(DeviceState& state, TComm& comm, SettingsHost& host, QWidget* parent = nullptr);
    ~TfrmSettings() override;

    void FormCreate();
    void FormDestroy();
    // Shows the dialog; a hidden dialog is refilled first, a visible one only comes forward.
    void showDialog();

    // The ports on offer, each "portName=systemLocation"; the system's serial ports by default.
    using PortSource = std::function<QStringList()>;
    void setPortSource(PortSource source) { m_portSource = std::move(source); }
    static QStringList SystemPorts();

private slots:
    void btnOkClick();
    void btnCancelClick();

private:
    void FormShow();
    void ListSerialPorts();
    void LoadSettings();

    DeviceState& m_state;
    TComm& m_comm;
    SettingsHost& m_host;
    std::unique_ptr<SettingsStore> m_store;
    bool m_positioned = false;
    PortSource m_portSource = SystemPorts;

    QGroupBox* gbCommunication = nullptr;
    QLabel* lblSerialPort = nullptr;
    QLabel* lblBaud = nullptr;
    QComboBox* cbSerialPort = nullptr;
    QComboBox* cbBaudrate = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
