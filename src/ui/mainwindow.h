#pragma once

// The main window, a thin form over the session:
//   TfrmBrenvo   builds its controls and menus from the tables in mainwindow.cpp, shows what
//                the session and the protocol code report (DeviceView, SessionWindow), and
//                forwards each handler to the session in one line.
//   LogPane      the protocol and debug panes of debug mode.
//   TfrmSettings the settings dialog (settingsdialog.h), reached from the Tools menu.

#include "devicestate.h"
#include "session.h"
#include "settingsdialog.h"

#include <QMainWindow>
#include <QMargins>

#include <array>
#include <vector>

class LogPane;
class MessageBoxes;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QSlider;

inline constexpr const char* ApplicationTitle = "Brenvo injector pulse modifier";
inline constexpr const char* EnglishTitle = "Brenvo injector pulse modifier - v1.0";
// Hours of a talkative board in debug mode; older lines go, so memory and the cost of a line
// stay flat.
inline constexpr int LogPaneLines = 5000;

class TfrmBrenvo : public QMainWindow,
                   private DeviceView,
                   private SessionWindow,
                   private SettingsHost
{
    Q_OBJECT
public:
    explicit TfrmBrenvo(MessageBoxes& boxes, QWidget* parent = nullptr);
    ~TfrmBrenvo() override;

    Session& session() { return m_session; }
    SettingsHost& settingsHost() { return *this; }
    // The dialog is created after the window and destroyed before it.
    void setSettingsDialog(TfrmSettings* dialog) { m_settingsDialog = dialog; }

    // Sizes the window for the mode, loads the language and opens the port; run once, before
    // the window first becomes visible.
    void FormShow();
    // Shows the window centred, with FormShow's errors reported on the way.
    void showFirstTime();

    // Status bar panels 0..3.
    QLabel* statusPanel(int index) const { return m_panels[std::size_t(index)]; }

public slots: // connected from the tables in mainwindow.cpp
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
    void btnFelsoClick();
    void btnAlsoClick();
    void cbSorozatClick();
    void mExitClick();
    void pClearClick();
    void mSettingsClick();
    void mEnglishClick();
    void mMagyarClick();

private:
    void FormCreate();
    void FormDestroy();
    void buildControls();
    void buildPanes();
    void buildStatusBar();
    void buildMenus();
    void loadLogos();
    void applyOuterSize();
    void switchLanguage(const char* code, const QString& title);
    void checkLanguage(); // the check marks follow the language in use
    void nameValues();
    void describeSteps(); // in the language in use
    void showLinkTexts(); // in the language in use
    template <typename T> T* control(const char* name) const;

    // DeviceView
    void appendProtocolLog(const std::string& line) override;
    void appendDebugLog(const std::string& line) override;
    void appendPortLog(const std::string& before, const std::string& portName,
                       const std::string& after) override;
    void showSaveResult(const std::string& caption, const std::string& text) override;
    void showDisplay(const DisplayValues& values) override;
    // SessionWindow
    void showErrorBox(const std::string& message, const QString& informative) override;
    void holdLogs() override;
    void releaseLogs() override; // what was held is shown, before any box and after each burst
    void appendDebugLog(const QString& line) override;
    void showLink(const LinkStatus& status) override;
    // SettingsHost
    void showPortName(const std::string& portName) override;
    void portChanged() override;

    MessageBoxes& m_boxes;
    Session m_session;
    QMargins m_appliedFrame;
    bool m_shown = false;
    TfrmSettings* m_settingsDialog = nullptr;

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
    QWidget* sbLink = nullptr; // the link at a glance, right of the four panels
    QLabel* m_linkMark = nullptr;
    QLabel* m_linkWord = nullptr;
    // Below the normal window's edge: shown, and reachable, in debug mode only.
    std::vector<QWidget*> m_engineeringControls;
};
