#pragma once

#include "addedtexts.h"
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

// Chooses the serial port from the ports the system lists, or as typed. Not modal. It hands
// back the chosen port's name and nothing else; it neither reads nor writes the settings, nor
// touches the link.
class TfrmSettings : public QDialog
{
    Q_OBJECT
    // Marks a port that is not there; set from the language file, and the list follows at once.
    Q_PROPERTY(QString notPresentText READ notPresentText WRITE setNotPresentText)
    // The demo board's entry; set from the language file too.
    Q_PROPERTY(QString demoText READ demoText WRITE setDemoText)
public:
    explicit TfrmSettings(QWidget* parent = nullptr);
    ~TfrmSettings() override;

    // Shows the dialog with the port in use chosen (empty: none chosen yet); a hidden dialog is
    // refilled first, a visible one only comes forward.
    void showDialog(const QString& portInUse);

    using PortEntry = ::PortEntry;
    // The ports on offer; by default OfferedPorts.
    using PortSource = std::function<QList<PortEntry>()>;
    void setPortSource(PortSource source) { m_portSource = std::move(source); }
    // The demo board first, on every system and with no adapter at all, then the system's
    // serial ports.
    static QList<PortEntry> OfferedPorts();
    // Whether a port of that name is there now; a port in use that is not is marked.
    using Presence = std::function<bool(const QString&)>;
    void setPresence(Presence presence) { m_presence = std::move(presence); }
    // How often the open dialog looks for adapters plugged in or out.
    static constexpr int PortWatchIntervalMs = 1000;

    const QString& notPresentText() const { return m_notPresentText; }
    void setNotPresentText(const QString& text);
    const QString& demoText() const { return m_demoText; }
    void setDemoText(const QString& text);

signals:
    // OK: the chosen item's port name, or the text as typed, trimmed; empty when the box is
    // empty.
    void portChosen(const QString& port);

public slots: // connected from the rows in settingsdialogform.cpp
    void btnOkClick();
    void btnCancelClick();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void FormShow();
    void ListSerialPorts();
    // Fills the list from the entries and selects the port named `selected` (letter case aside),
    // adding it when the list lacks it, marked when it is not there.
    void fillPortList(const QList<PortEntry>& entries, const QString& selected);
    void followPorts();
    // What OK would store: the chosen item's port name, or the text as typed, trimmed; empty
    // when the box is empty.
    QString chosenPort() const;
    // The popup is as wide as its longest item, the box keeps its place in the form.
    void fitPopup();
    // The labels that carry a text of the language: the demo board's, a port not present.
    void relabel();
    void showPortStart();

    QString m_portInUse;
    bool m_positioned = false;
    PortSource m_portSource = OfferedPorts;
    Presence m_presence = [](const QString&) { return true; };
    QList<PortEntry> m_listed;
    QString m_notPresentText = added::PortNotPresent.english;
    QString m_demoText;
    QTimer* m_portWatch = nullptr;

    QGroupBox* gbCommunication = nullptr;
    QLabel* lblSerialPort = nullptr;
    QLabel* lblBaud = nullptr;
    QComboBox* cbSerialPort = nullptr;
    QComboBox* cbBaudrate = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
