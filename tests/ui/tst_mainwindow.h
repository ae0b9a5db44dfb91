#pragma once

#include "mainwindow.h"
#include "messageboxes.h"
#include "settingsstore.h"
#include "teststore.h"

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
// Message boxes are answered by a recorder instead of a person. What only one system can show is
// tested in tst_mainwindow_unix.cpp and tst_mainwindow_win.cpp.

struct RecordedBoxes : MessageBoxes {
    QStringList shown; // "error|caption|text" or "warning|caption|text"
    QStringList informative;
    std::function<void()> whileOpen;

    void error(QWidget*, const QString& caption, const QString& text,
               const QString& details) override
    {
        informative << details;
        record("error|" + caption + "|" + text);
    }
    // The button offered beside OK is taken when it is named `answer`.
    QStringList offered;
    bool errorOffering(QWidget*, const QString& caption, const QString& text,
                       const QString& details, const QString& action) override
    {
        informative << details;
        offered << action;
        record("error|" + caption + "|" + text);
        return action == answer;
    }
    void warning(QWidget*, const QString& caption, const QString& text) override
    {
        record("warning|" + caption + "|" + text);
    }
    // A question is answered with the button named `answer`; none, or one not offered, is
    // Escape: the cancelling button.
    QString answer;
    int choose(QWidget*, const QString& caption, const QString& text, const QStringList& buttons,
               int cancel) override
    {
        record("question|" + caption + "|" + text + "|" + buttons.join("/"));
        const int chosen = int(buttons.indexOf(answer));
        return chosen < 0 ? cancel : chosen;
    }
    // The file dialog: its caption and the path it proposed, each time; it hands back
    // `fileAnswer` (empty: cancelled).
    QStringList proposals;
    QString fileAnswer;
    QString saveFileName(QWidget*, const QString& caption, const QString& proposal,
                         const QString&) override
    {
        proposals << caption + "|" + proposal;
        return fileAnswer;
    }
    void record(const QString& box)
    {
        shown << box;
        if (whileOpen)
            whileOpen();
    }
};

// The system's error number for a port named COM??, the store's "no port chosen yet".
extern const int NoPortYetError;
// A port's name as an operator types it, without the device folder, for a port that is not
// there whatever the machine has: on Linux a bare name, which leads into the suite's own device
// folder, on Windows a COM port of the suite's own.
QString BareNameOfAbsentPort();

// The program as main() composes it: a store of the test's own that names the port, the
// session, the window.
struct Window {
    RecordedBoxes boxes;
    TestStore settings;
    QTemporaryDir data;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<Session> session;
    std::unique_ptr<TfrmBrenvo> form;

    Window(const std::string& port, bool debug, const QString& language = "EN")
    {
        settings.set(QString::fromStdString(port), debug, language);
        store = std::make_unique<SettingsStore>(settings.location());
        session = std::make_unique<Session>(*store);
        session->setHistoryFile(data.filePath("save-history.csv")); // not the user's
        form = std::make_unique<TfrmBrenvo>(*session, boxes);
        session->loadSettings();
    }
    ~Window() { form.reset(); }
    void show()
    {
        form->showFirstTime();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    template <typename T> T* find(const char* name) const
    {
        T* child = form->findChild<T*>(name);
        if (!child)
            qFatal("no control named %s", name);
        return child;
    }
    QStringList debugLines() const
    {
        QString text = find<QPlainTextEdit>("mDebug")->toPlainText();
        return text.isEmpty() ? QStringList() : text.split('\n');
    }
};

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
