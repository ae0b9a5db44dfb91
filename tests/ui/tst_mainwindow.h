#pragma once

#include "windowfixture.h"

#include "devicefolder.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// The real main window, offscreen, with a pseudo-terminal or the board simulator on the line.
// What only one system can show is tested in tst_mainwindow_unix.cpp and tst_mainwindow_win.cpp.

// The system's error number for a port named COM??, the store's "no port chosen yet".
extern const int NoPortYetError;
// A port's name as an operator types it, without the device folder, for a port that is not
// there whatever the machine has: on Linux a bare name, which leads into the suite's own device
// folder, on Windows a COM port of the suite's own.
QString BareNameOfAbsentPort();

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QDir::setCurrent(DATA_DIR); } // where Media/ is
    void controls_data();
    void controls();
    void layout_data();
    void layout();
    void barsGreyWhenNotLive_data();
    void barsGreyWhenNotLive();
    void tabOrder();
    void engineeringControlsOnlyInDebugMode_data();
    void engineeringControlsOnlyInDebugMode();
    void everyRowNamesOneObject();
    void startState();
    void barsShowTheShare_data();
    void barsShowTheShare();
    void menuCommands_data();
    void menuCommands();
    void windowSize_data();
    void windowSize();
    void logos_data();
    void logos();
    void keysAndButtons_data();
    void keysAndButtons();
    void stepsFromStartUp();
    void sendWithoutPort();
    void failingTimerShowsOneBox();
    void errorBoxText_data();
    void errorBoxText();
    void rescan();
    void engineeringPanel();
    void simulationWithPortClosed();
    void clearPanes();
    void endToEndWithSimulator();
    void simulatorChosenInSettings_data();
    void simulatorChosenInSettings();
    void demoChosenInSettings_data();
    void demoChosenInSettings();
    void panesKeepTheirLastLines();
    void outsideTextIsPlain();
    void portPanelKeepsTheNameEnd_data();
    void portPanelKeepsTheNameEnd();
    void portNamesAreUtf8();
    void untypableCharacterRefused_data();
    void untypableCharacterRefused();
    void adviceInTheErrorBox();
    void noPortChosenYet_data();
    void noPortChosenYet();
    void firstStartFindsTheBoard();
    void busyPortNamesItsHolder();
    void valuesGreyOneByOne();
    void notSavedIsMarkedAndAskedAtExit();
    void exitSavesAndClosesOnlyWhenConfirmed_data();
    void exitSavesAndClosesOnlyWhenConfirmed();
    void boardInformation();
    void accessibleNames();
    void labelInName_data();
    void labelInName();
    void terminationIsAnOrderlyExit();
    void exitWhileTheDiskDoesNotAnswer();
    void commandLineWithoutDisplay_data();
    void commandLineWithoutDisplay();
    void partialLineGoesWithHangUp();
    void recordFromTheFileMenu_data();
    void recordFromTheFileMenu();
    void recordingTroubleShowsOneBox_data();
    void recordingTroubleShowsOneBox();
    void stopAndExitOnASlowDisk_data();
    void stopAndExitOnASlowDisk();
    void recordingMarkLeavesThePanelsTheirRoom_data();
    void recordingMarkLeavesThePanelsTheirRoom();
    void boxesNeverStopTheReading();
    void silentSinceInLocalTime(); // on Linux only: a zone of the test's own

private:
    OwnDeviceFolder m_devices; // bare port names lead to no device of the machine's
};
