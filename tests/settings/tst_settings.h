#pragma once

#include "settingsdialog.h"
#include "tcomm.h"

#include "testpty.h"

#include <QComboBox>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// The settings dialog and the store it owns. Each test has the user's store to itself: a
// Brenvo.conf in a folder of its own on Linux, the user's registry key of the private wine
// prefix on Windows, emptied before and after. What only one system has is tested in
// tst_settings_unix.cpp and tst_settings_win.cpp.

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

// The pty's port by a second name that reaches it: on Linux its name under /dev, on Windows its
// COM name in other letter case.
QString AnotherNameOf(const Pty& pty);
// The name a user types for the pty's port: on Linux a link to it made in `links`, on Windows its
// COM name. Empty when it could not be made.
QString TypedNameOf(const Pty& pty, const QTemporaryDir& links);

// Loading the store throws `message`: the port and the language are as far as they were read, the
// panel shows what it was told, and creating the dialog stopped before it chose a baud rate.
void LoadRefused(const QString& message, const QString& port, const QStringList& panel,
                 const QString& language);

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void storeLocation();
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
    void systemPortList();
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
