#pragma once

#include "receivehandler.h"
#include "tcomm.h"

#include "../device/recordingview.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

// The link over real pseudo-terminals: the test's own on Linux, behind wine's COM ports on
// Windows. Ptys ignore the baud rate and the modem lines, so the line settings are read back
// rather than measured. Delivery through a pty is asynchronous: every wait has a timeout and
// ends as soon as its condition holds. The functions whose checks differ by system are defined
// in tst_serial_unix.cpp and tst_serial_win.cpp.

inline std::string Std(const QString& s)
{
    return s.toStdString();
}

class Pty;

// Another program holding the port until the object goes; nothing where a port open in one
// program opens once more in another (wine).
std::unique_ptr<QObject> HoldInAnotherProgram(const QString& path);
inline const char* const HolderProgram = "brenvo-port-holder";
// Whether a port open in the program refuses a second opening.
extern const bool HeldPortRefused;
// Board simulators, each started `apartMs` after the last, so that their status lines (one a
// second) come at different moments; their ports' paths in `paths`. They stop when the object
// goes. Nothing where the simulator does not run (Windows).
std::unique_ptr<QObject> StartBoardSimulators(int count, int apartMs, QStringList& paths);
// A name that opens something that is no serial device: a file in dir on Linux, NUL on Windows.
QString NotSerialPortName(const QTemporaryDir& dir);
// A name that leads to no port.
QString MissingPortName();
// The pty's port by a second name: a link to it in dir on Linux, its name in small letters on
// Windows. Empty when it could not be made.
QString SecondNameOf(const Pty& pty, const QTemporaryDir& dir);
// Device nodes as the system names them, all of them the pty's, made in `folder` among files
// that are no device: what UnlistedPortNames(folder) finds, in its order. None on Windows, where
// no folder is looked at.
QStringList MakeDeviceNodes(const Pty& pty, const QTemporaryDir& folder);

// The link feeding the receive handler, as the main window wires them; counts every notification.
struct ReceivePath {
    TComm comm;
    DeviceState state;
    LanguageTexts texts;
    RecordingView view;
    std::string port = "COM3";
    ReceiveHandler handler{state, texts, view, port};
    std::vector<int> counts;

    explicit ReceivePath(const QString& device)
    {
        comm.OnRxChar = [this](TComm& sender, int count) {
            counts.push_back(count);
            handler.CommRxChar(sender, count);
        };
        comm.SetDeviceName(Std(device));
        comm.Open();
    }
    // A notification still pending is delivered by the close, while the handler is alive.
    ~ReceivePath() { comm.Close(); }
};

class TestSerial : public QObject
{
    Q_OBJECT
private slots:
    void devicePath_data();
    void devicePath();
    void bareNameLeadsIntoTheDeviceFolder();
    void errorNumbers_data();
    void errorNumbers();
    void presentFollowsThePort();
    void portOpensUnderItsDevicePath();
    void lineSettings();
    void lineSettingsGivenBackExactly();
    void openErrors_data();
    void openErrors();
    void busyPort();
    void deviceNameWhileOpen();
    void closeWhenClosed();
    void closeWhileWatcherWaits();
    void reopenDiscardsWaitingBytes();
    void notificationPerArrivalOnly();
    void arrivalDuringHandlerNotifiesOnceMore();
    void closeDeliversWaitingNotification();
    void writeWholeAndRead();
    void writeToStalledPeer();
    void pendingWritesDroppedAtDeadline();
    void hangUpClosesWithoutSpinning();
    void closeWithWriteInFlight();
    void quietLineKeepsTheLink();
    void unreadBytesAreKept();
    void writeErrorsMeaningGone_data();
    void writeErrorsMeaningGone();
    void flowCharactersSet();
    void abortedReadIsReadAgain();
    void demoBoardBehindTheLink();

    void receiveTwoLinesOneNotification();
    void receiveSplitLine();
    void overlongLineIsDropped_data();
    void overlongLineIsDropped();
    void backlogBehindSaveBoxIsRead();
    void completeLinesOutliveCleanupBehindBox();
    void burstingWriterNeverStalls_data();
    void burstingWriterNeverStalls();
    void cleanupDiscardsAtTick81();
    void partialLineWaits_data();
    void partialLineWaits();
    void simulatorAnswersStep();
};
