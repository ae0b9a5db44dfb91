#pragma once

#include "addedtexts.h"
#include "boardfinder.h"
#include "portlist.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

// Chooses the serial port from the ports the system lists, or as typed, or the one Find board
// heard the board on. Not modal. It hands back the chosen port's name and nothing else; it
// neither reads nor writes the settings, nor touches the link: Find board leaves the port the
// link holds to what the window tells of it.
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
    // The device nodes Find board listens to besides the listed ports; by default those the
    // system has (UnlistedPortNames).
    using UnlistedSource = std::function<QStringList()>;
    void setUnlistedSource(UnlistedSource source) { m_unlistedSource = std::move(source); }
    // Whether a port of that name is there now; a port in use that is not is marked.
    using Presence = std::function<bool(const QString&)>;
    void setPresence(Presence presence) { m_presence = std::move(presence); }
    // How often the open dialog looks for adapters plugged in or out.
    static constexpr int PortWatchIntervalMs = 1000;

    const QString& notPresentText() const { return m_notPresentText; }
    void setNotPresentText(const QString& text);
    const QString& demoText() const { return m_demoText; }
    void setDemoText(const QString& text);

    // The program's own link: the port it holds open and whether the board answers on it.
    using OwnLinkSource = std::function<BoardFinder::OwnLink()>;
    void setOwnLink(OwnLinkSource source) { m_ownLink = std::move(source); }
    // An added text in the language in use; English until set.
    using TextSource = std::function<QString(const AddedText&)>;
    void setTextSource(TextSource source) { m_text = std::move(source); }
    // What the error box advises for a port that the account may not open; none until set.
    using AdviceSource = std::function<QString(const QString& port)>;
    void setPermissionAdvice(AdviceSource source) { m_permissionAdvice = std::move(source); }
    // The language changed: what Find board shows follows.
    void showFindTexts();
    // Shows the dialog as showDialog does and starts Find board, unless a search runs already.
    void findBoard(const QString& portInUse);
    bool finding() const { return m_finder.running(); }

signals:
    // OK: the chosen item's port name, or the text as typed, trimmed; empty when the box is
    // empty.
    void portChosen(const QString& port);

public slots: // connected from the rows in settingsdialogform.cpp
    void btnOkClick();
    // While Find board listens, Cancel stops it and the dialog stays.
    void btnCancelClick();
    void btnFindBoardClick();

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormShow();
    void ListSerialPorts();
    // Fills the list from the entries, in the order of their names, and selects the port named `selected` (letter case aside),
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
    // The demo board's item: its field shows the port's name, its line in the list its label.
    void addDemoItem();
    void labelDemoItem(int index);
    // The item whose field shows text, or -1.
    int itemShowing(const QString& text) const;
    void showPortStart();
    // Back to the dialog's first look: no search, nothing heard.
    void hideFindResults();
    void findFinished();
    // Chooses the port in the box, adding it when the list lacks it.
    void choosePort(const QString& port);
    QString outcomeText(const BoardFinder::Outcome& outcome) const;
    QString findStatusText() const;
    // The search's status, bar and results below the buttons, over the dialog's width, the
    // list taking the height that is left.
    void placeFindResults();
    // Grows the dialog, within the screen's available area, until every result shows.
    void fitFindResults();

    QString m_portInUse;
    bool m_positioned = false;
    PortSource m_portSource = OfferedPorts;
    UnlistedSource m_unlistedSource = [] { return UnlistedPortNames(); };
    Presence m_presence = [](const QString&) { return true; };
    QList<PortEntry> m_listed;
    QString m_notPresentText = added::PortNotPresent.english;
    QString m_demoText;
    QTimer* m_portWatch = nullptr;
    OwnLinkSource m_ownLink = [] { return BoardFinder::OwnLink{}; };
    TextSource m_text = [](const AddedText& text) { return QString::fromUtf8(text.english); };
    AdviceSource m_permissionAdvice = [](const QString&) { return QString(); };
    BoardFinder m_finder;
    QTimer* m_findProgress = nullptr;
    // What the status line says of the search.
    enum class FindState { None, Listening, Stopped, Done };
    FindState m_findState = FindState::None;
    int m_candidates = 0;

    QGroupBox* gbCommunication = nullptr;
    QLabel* lblSerialPort = nullptr;
    QLabel* lblBaud = nullptr;
    QComboBox* cbSerialPort = nullptr;
    QComboBox* cbBaudrate = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnFindBoard = nullptr;
    QLabel* lblFindStatus = nullptr;
    QProgressBar* pbFind = nullptr;
    QListWidget* lstFindResults = nullptr;
};
