#pragma once

// The main window, a thin form over the session:
//   TfrmBrenvo   builds its controls and menus from the rows in mainwindowform.cpp (in
//                mainwindowbuild.cpp), shows what the session reports (its notifications, and
//                SessionWindow for boxes and logs), and forwards each handler to the session in
//                one line; it asks before values not saved are left behind.
//   TfrmBoardInfo what the board has told of itself (boardinfo.h), from the Tools menu.
//   TfrmTrend    the trend (trendwindow.h), from the Tools menu, over the TrendHistory the
//                window keeps from its creation to its end.
//   LogPane      the protocol and debug panes of debug mode.
//   TfrmSettings the settings dialog (settingsdialog.h), reached from the Tools menu; the port
//                it hands back goes to the session.
//   RecordingControls  the recording of a drive from the File menu (recordingcontrols.h): its
//                menu item, file dialog, REC mark and boxes, over the widget-free Recorder.
//   ValuesControls  values files (valuescontrols.h): saving one, opening one or a dropped one in a
//                comparison window (TfrmCompare, comparewindow.h) with its verified apply, board
//                information's restore, and undo and redo of steps.
//   TfrmAbout    Help > About (aboutbox.h); Help > Save support report writes the report of
//                supportreport.h.

#include "devicestate.h"
#include "session.h"
#include "settingsdialog.h"

#include <QMainWindow>
#include <QMargins>

#include <array>
#include <memory>
#include <vector>

class LogPane;
class MessageBoxes;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QScrollArea;
class TfrmBoardInfo;
class TfrmTrend;
class MarkerBox;
class TrendHistory;
class QSlider;
class RecordingControls;
class ValuesControls;

inline constexpr const char* ApplicationTitle = "Brenvo injector pulse modifier";
inline constexpr const char* EnglishTitle = "Brenvo injector pulse modifier - v1.0";
// Hours of a talkative board in debug mode; older lines go, so memory and the cost of a line
// stay flat.
inline constexpr int LogPaneLines = 5000;

class TfrmBrenvo : public QMainWindow, private SessionWindow
{
    Q_OBJECT
public:
    // The session outlives the window.
    TfrmBrenvo(Session& session, MessageBoxes& boxes, QWidget* parent = nullptr);
    ~TfrmBrenvo() override;

    TfrmSettings* settingsDialog() const { return m_settingsDialog; }
    // The board's values and the events since the window was made, for the trend.
    const TrendHistory& trendHistory() const { return *m_trendHistory; }

    // Sizes the window for the mode; run once, before the window first becomes visible.
    void FormShow();
    // The session's start: the texts, the window shown centred, the port opened, and what
    // failed on the way told over the window.
    void showFirstTime();
    // Opens the comparison of the board with the values file at `path` (the File menu, a file
    // dropped, the command line, a second start), or one box naming the file when it cannot be
    // read.
    void openValuesFile(const QString& path);

    // Status bar panels 0..3.
    QLabel* statusPanel(int index) const { return m_panels[std::size_t(index)]; }

public slots: // connected from the rows in mainwindowform.cpp
    void btnBaseMinus125Click();
    void btnBaseMinus3Click();
    void btnBasePlus3Click();
    void btnBasePlus125Click();
    void btnTempMinus125Click();
    void btnTempMinus3Click();
    void btnTempPlus3Click();
    void btnTempPlus125Click();
    void mReloadFromEepromClick();
    void mSaveToEepromClick();
    void btnZeroClick();
    void btnRescanClick();
    void edtTextToSendKeyPress();
    void edtSimulationKeyPress();
    // Felső, alsó: upper, lower; each writes its track bar's value to register 06B.
    void btnFelsoClick();
    void btnAlsoClick();
    // Sorozat: series; the serial version query, twice a second while ticked.
    void cbSorozatClick();
    void mExitClick();
    void pClearClick();
    void mSettingsClick();
    void mBoardInfoClick();
    void mTrendClick();
    void mEnglishClick();
    void mMagyarClick();
    void mRecordClick();
    void mMarkClick();
    void mOpenRecordingClick();
    // Reads a recording or a trend export on a thread of its own, with a bar and Cancel, and
    // shows it in a trend window of its own; one box naming the file when it cannot.
    void openRecording(const QString& path);
    void showRecording(const QString& path, struct OpenedRecording& opened);
    void mOpenValuesClick();
    void mSaveValuesClick();
    void mUndoStepClick();
    void mRedoStepClick();
    void mSupportReportClick();
    void mAboutClick();

private:
    void FormCreate();
    void FormDestroy();
    void connectSession();
    void buildControls();
    void buildPanes();
    void buildStatusBar();
    void buildMenus();
    void loadLogos();
    void applyOuterSize();
    void switchLanguage(const char* code, const QString& title);
    // The title in the language in use, marked while the port in use is the demo board.
    void showTitle();
    void languageChosen(); // the check marks and the title follow the language in use
    void languageChanged();
    void nameValues();
    void describeSteps(); // in the language in use
    void showLinkTexts(); // in the language in use
    template <typename T> T* control(const char* name) const;

    void showDisplay(const DisplayValues& values);
    void showUnsaved();
    void exitSaveAnswered(SaveResult result);
    void closeEvent(QCloseEvent* event) override;
    void showLink(const LinkStatus& status);
    void showPortName();
    // SessionWindow
    void showErrorBox(const std::string& message, const QString& informative) override;
    void showSaveResult(const QString& caption, const QString& text) override;
    void showNotice(const QString& caption, const QString& text) override;
    void holdLogs() override;
    void releaseLogs() override; // what was held is shown, before any box and after each burst
    void appendProtocolLog(const QString& line) override;
    void appendDebugLog(const QString& line) override;

    Session& m_session;
    MessageBoxes& m_boxes;
    QMargins m_appliedFrame;
    QString m_title; // without the demo's mark
    bool m_shown = false;
    TfrmSettings* m_settingsDialog = nullptr;
    TfrmBoardInfo* m_boardInfo = nullptr;
    // Made before the session is started, so that it holds everything from the first line on.
    std::unique_ptr<TrendHistory> m_trendHistory;
    TfrmTrend* m_trend = nullptr;
    MarkerBox* m_marker = nullptr;

    QScrollArea* m_scroller = nullptr; // only where the screen is too small for the window
    QWidget* pnlClient = nullptr;
    QWidget* pnlRight = nullptr;
    LogPane* mProtocol = nullptr;
    LogPane* mDebug = nullptr;
    QLabel* ITarvic = nullptr;
    QLabel* IZolva = nullptr;
    QProgressBar* pbBaseSignal = nullptr;
    QProgressBar* pbTemperature = nullptr;
    QLabel* stBase = nullptr;
    QLabel* stTemp = nullptr;
    QLineEdit* edtTextToSend = nullptr;
    QLineEdit* edtSimulation = nullptr;
    QSlider* tbFelso = nullptr;
    QSlider* tbAlso = nullptr;
    QCheckBox* cbSorozat = nullptr;
    QAction* mClear = nullptr;
    QAction* mEnglish = nullptr;
    QAction* mMagyar = nullptr;
    QMenu* pmDebug = nullptr;
    std::array<QLabel*, 4> m_panels{};
    QWidget* sbLink = nullptr;   // the link at a glance, right of the four panels
    QLabel* sbUnsaved = nullptr; // left of it while values are not saved to the EEPROM
    bool m_exitSaving = false;   // the close waits for the board's answer to a save
    bool m_closeConfirmed = false;
    RecordingControls* m_recording = nullptr;
    ValuesControls* m_values = nullptr;
    QLabel* m_linkMark = nullptr;
    QLabel* m_linkWord = nullptr;
    // Below the normal window's edge: shown, and reachable, in debug mode only.
    std::vector<QWidget*> m_engineeringControls;
};

// The end of a run once the event loop has returned, as main() has it: the window goes at once
// (also when a signal ended the loop), the settings go back to the store, a recording that runs
// is stopped and the link closed, none of it waiting for a disk. What is left is the recording's
// last rows (Recorder::WaitForFiles).
void CloseWindow(Session& session, std::unique_ptr<TfrmBrenvo> window);
