#pragma once

#include "datafiles.h"
#include "session.h"
#include "settingsdialog.h"
#include "settingsstore.h"
#include "settingswiring.h"

#include "devicefolder.h"
#include "testpty.h"

#include <QComboBox>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// The settings store as the session reads it at start and writes it at exit, and the settings
// dialog that hands the chosen port to the session. Each test has the user's store to itself: a
// Brenvo.conf in a folder of its own on Linux, the user's registry key of the private wine
// prefix on Windows, emptied before and after. What only one system has is tested in
// tst_settings_unix.cpp and tst_settings_win.cpp.

// The user's store for one test, empty at its start and gone at its end.
class StoreFixture
{
public:
    StoreFixture();
    ~StoreFixture();
    QString location() const;
    bool has(const char* name) const;
    // A value's text as the system stores it; nothing when it is absent or not text.
    std::optional<QString> text(const char* name) const;
    void setText(const char* name, const QString& text);

private:
    struct Place;
    std::unique_ptr<Place> m_place;
};

using Ports = QList<TfrmSettings::PortEntry>;

// Ports as "name=location" or "name=location=description=manufacturer".
inline Ports Listed(const QStringList& items)
{
    Ports ports;
    for (const QString& item : items) {
        const QStringList parts = item.split('=');
        ports.append({parts.value(0), parts.value(1), parts.value(2), parts.value(3)});
    }
    return ports;
}

// The program around the dialog, as main() and the window wire it: the store at the user's
// place, the session that reads and writes it, the dialog wired to the session as the window
// wires it. The window's part is recorded: the port panel, the debug log and the error boxes.
// The ports on offer are the test's, and Find board hears none of the machine's device nodes.
struct Dialog : SessionWindow {
    TfrmSettings form;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<Session> session;
    QStringList panel;    // each port name the window was told to show
    QStringList debugLog; // the debug pane
    QStringList boxes;    // "message|informative"
    Ports ports;
    QTemporaryDir devices; // stays empty

    Dialog()
    {
        form.setPortSource([this] { return ports; });
        form.setUnlistedSource([this] { return UnlistedPortNames(devices.path()); });
    }
    ~Dialog() override
    {
        if (session)
            session->detach();
    }
    // The start: the store read; what it refused is in `boxes`.
    void create()
    {
        store = std::make_unique<SettingsStore>();
        session = std::make_unique<Session>(*store);
        ConnectSettingsDialog(form, *session);
        QObject::connect(session.get(), &Session::portChanged,
                         [this] { panel << QString::fromStdString(session->portName()); });
        session->attach(*this);
        session->loadSettings();
    }
    // The exit: the settings written; what failed is in `boxes`.
    void exit() { session->saveSettings(); }
    QString port() const { return QString::fromStdString(session->portName()); }
    bool linkOpen() const { return session->link().state != LinkState::NoPort; }
    void show() { form.showDialog(PortInUse(*session)); }
    QComboBox* portBox() { return form.findChild<QComboBox*>("cbSerialPort"); }

    // Configured on the pty, the link open on it, the dialog shown with the pty listed first.
    void openOn(StoreFixture& stored, const Pty& pty, const QStringList& otherPorts)
    {
        stored.setText("ConfiguredSerialPort", pty.path());
        create();
        session->start([] {});
        ports = Listed(QStringList{pty.path() + "=" + pty.path()} + otherPorts);
        debugLog.clear();
        show();
    }

    void showErrorBox(const std::string& message, const QString& informative) override
    {
        boxes << QString::fromStdString(message) + "|" + informative;
    }
    void showSaveResult(const QString&, const QString&) override {}
    void showNotice(const QString&, const QString&) override {}
    void holdLogs() override {}
    void releaseLogs() override {}
    void appendProtocolLog(const QString&) override {}
    void appendDebugLog(const QString& line) override { debugLog << line; }
};

// The pty's port by a second name that reaches it: on Linux a bare name, a link to the pty made
// in the folder bare names lead to, as udev names an adapter's node; on Windows its COM name in
// other letter case.
QString AnotherNameOf(const Pty& pty);
// The name a user types for the pty's port: on Linux a link to it made in `links`, on Windows its
// COM name. Empty when it could not be made.
QString TypedNameOf(const Pty& pty, const QTemporaryDir& links);

// Loading the store is refused with `message` in the error box: the port and the language are as
// far as they were read, and the panel shows what it was told.
void LoadRefused(const QString& message, const QString& port, const QStringList& panel,
                 const QString& language);

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SetInstalledDataFolder(DATA_DIR); } // the shipped language files
    void storeLocation();
    void firstStart();
    void debugPresence_data();
    void debugPresence();
    void emptyValues();
    void runOfItsOwn();
    void recordingFolderSeparators_data();
    void recordingFolderSeparators();
    void notText_data();
    void notText();
    void unreadableStore_data();
    void unreadableStore();
    void linkToFileNotMadeYet();
    void unwritableStore_data();
    void unwritableStore();
    void systemPortList();
    void dialogLayout_data();
    void dialogLayout();
    void selection_data();
    void selection();
    void labelsShowTheAdapter();
    void popupShowsWholeLabels();
    void chosenEntryShowsThePort_data();
    void chosenEntryShowsThePort();
    void typedPort_data();
    void typedPort();
    void listFollowsAdapters();
    void notPresentMarkFollowsLanguage();
    void demoShowsItsName();
    void okWithSamePortKeepsLink();
    void okWithOtherPortClosesLink();
    void okWithNothingSelected();
    void cancelChangesNothing();
    void findBoard_data();
    void findBoard();
    void findBoardCancelled();
    void findBoardWithTwoBoardsChoosesNone();
    void findBoardWithoutPermission_data();
    void findBoardWithoutPermission();
    void findResultsAllReachable();
    void portsInNaturalOrder();
    void findBoardOnTheLinksPort();
    void findBoardFromFirstStartBox();

private:
    OwnDeviceFolder m_devices; // bare port names lead to no device of the machine's
};
