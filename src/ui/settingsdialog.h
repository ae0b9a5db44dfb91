#pragma once

#include "addedtexts.h"
#include "devicestate.h"
#include "portlist.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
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
    // Another port was chosen and the link to the old one closed.
    virtual void portChanged() = 0;
};

// Chooses the serial port from the ports the system lists. Not modal. It owns the settings
// store: FormCreate loads it, FormDestroy saves it.
class TfrmSettings : public QDialog
{
    Q_OBJECT
    // Marks a port that is not there; set from the language file, and the list follows at once.
    Q_PROPERTY(QString notPresentText READ notPresentText WRITE setNotPresentText)
public:
    TfrmSettings(DeviceState& state, TComm& comm, SettingsHost& host, QWidget* parent = nullptr);
    ~TfrmSettings() override;

    void FormCreate();
    void FormDestroy();
    // Shows the dialog; a hidden dialog is refilled first, a visible one only comes forward.
    void showDialog();

    using PortEntry = ::PortEntry;
    // The ports on offer; the system's serial ports by default.
    using PortSource = std::function<QList<PortEntry>()>;
    void setPortSource(PortSource source) { m_portSource = std::move(source); }
    // How often the open dialog looks for adapters plugged in or out.
    static constexpr int PortWatchIntervalMs = 1000;

    const QString& notPresentText() const { return m_notPresentText; }
    void setNotPresentText(const QString& text);

protected:
    void hideEvent(QHideEvent* event) override;

private slots:
    void btnOkClick();
    void btnCancelClick();

private:
    void FormShow();
    void ListSerialPorts();
    void LoadSettings();
    // Fills the list from the entries and selects the port named `selected` (letter case aside),
    // adding it when the list lacks it, marked when it is not there.
    void fillPortList(const QList<PortEntry>& entries, const QString& selected);
    void followPorts();
    // What OK would store: the chosen item's port name, or the text as typed, trimmed; empty
    // when the box is empty.
    QString chosenPort() const;
    // The popup is as wide as its longest item, the box keeps its place in the form.
    void fitPopup();

    DeviceState& m_state;
    TComm& m_comm;
    SettingsHost& m_host;
    std::unique_ptr<SettingsStore> m_store;
    bool m_positioned = false;
    PortSource m_portSource = SystemPorts;
    QList<PortEntry> m_listed;
    QString m_notPresentText = added::PortNotPresent.english;
    QTimer* m_portWatch = nullptr;

    QGroupBox* gbCommunication = nullptr;
    QLabel* lblSerialPort = nullptr;
    QLabel* lblBaud = nullptr;
    QComboBox* cbSerialPort = nullptr;
    QComboBox* cbBaudrate = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
