#pragma once

#include "commandsender.h"
#include "detailederror.h"
#include "devicestate.h"
#include "engineeringpanel.h"
#include "logpane.h"
#include "parametercommands.h"
#include "receivehandler.h"
#include "settingsdialog.h"
#include "tcomm.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <exception>
#include <vector>

class MessageBoxes;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;

inline constexpr const char* ApplicationTitle = "Brenvo injector pulse modifier";
inline constexpr const char* EnglishTitle = "Brenvo injector pulse modifier - v1.0";
// Hours of a talkative board in debug mode; older lines go, so memory and the cost of a line
// stay flat.
inline constexpr int LogPaneLines = 5000;

// The main window: lays out the controls, shows what the protocol code computes and forwards
// every handler to the commands. It does no protocol work of its own.
class TfrmBrenvo : public QMainWindow, private DeviceView, private SettingsHost
{
    Q_OBJECT
public:
    explicit TfrmBrenvo(MessageBoxes& boxes, QWidget* parent = nullptr);
    ~TfrmBrenvo() override;

    DeviceState& state() { return m_state; }
    TComm& comm() { return m_comm; }
    ParameterCommands& parameterCommands() { return m_parameters; }
    SettingsHost& settingsHost() { return *this; }
    // The dialog is created after the window and destroyed before it.
    void setSettingsDialog(TfrmSettings* dialog) { m_settingsDialog = dialog; }

    // Sizes the window for the mode, loads the language and opens the port; run once, before
    // the window first becomes visible.
    void FormShow();
    // Shows the window centred, with FormShow's errors reported on the way.
    void showFirstTime();

    // The one guard: an error that escapes a handler is shown in the standard error box. A
    // handler that may fail the same way again and again passes its `failing` flag: only the
    // first error of a run gets a box, the rest go to the debug log.
    template <typename Handler> void guarded(Handler&& handler, bool* failing = nullptr) noexcept
    {
        try {
            handler();
            if (failing)
                *failing = false;
        } catch (const DetailedError& error) {
            showError(error.what(), failing, QString::fromStdString(error.detail()));
        } catch (const ECommError& error) {
            showError(error.what(), failing, portAdvice(error));
        } catch (const std::exception& error) {
            showError(error.what(), failing);
        } catch (...) {
            showError("Unknown error", failing);
        }
    }
    void showError(const std::string& message, bool* failing = nullptr,
                   const QString& detail = {}) noexcept;

    // Status bar panels 0..3.
    QLabel* statusPanel(int index) const { return m_panels[std::size_t(index)]; }

private slots:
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
    void cbSorozatClick(bool checked);
    void tSorozatTimer();
    void tRS232CleanupTimer();
    void mExitClick();
    void pClearClick();
    void mSettingsClick();
    void mEnglishClick();
    void mMagyarClick();

private:
    void FormCreate();
    void FormDestroy();
    void buildControls();
    void buildGroup(QGroupBox* box, QProgressBar*& bar, QLabel*& text, const char* prefix,
                    const char* what);
    void buildMenus();
    void loadLogos();
    void applyOuterSize();
    void switchLanguage(const char* code, const QString& title);
    void checkLanguage(); // the check marks follow the language in use
    void nameValues();
    QString portAdvice(const ECommError& error) noexcept;
    QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                        const QString& hint = {});

    void appendProtocolLog(const std::string& line) override;
    void appendDebugLog(const std::string& line) override;
    void appendPortLog(const std::string& before, const std::string& portName,
                       const std::string& after) override;
    void appendDebugLog(const QString& line) override;
    void showSaveResult(const std::string& caption, const std::string& text) override;
    void holdLogs();
    void releaseLogs(); // what was held is shown, before any box and after each notification
    void showDisplay(const DisplayValues& values) override;
    void showPortName(const std::string& portName) override;

    MessageBoxes& m_boxes;
    DeviceState m_state;
    TComm m_comm;
    CommandSender m_sender{m_state, *this, m_comm};
    ParameterCommands m_parameters{m_state, m_sender, m_comm};
    EngineeringPanel m_panel{m_state, *this, m_sender};
    ReceiveHandler m_receiver{m_state, *this};
    QTimer m_cleanupTimer;
    QTimer m_versionTimer;
    QTimer m_frameWatch;
    QMargins m_appliedFrame;
    int m_frameChecks = 0;
    bool m_errorBoxOpen = false;
    bool m_versionQueryFailing = false;
    bool m_portWentAway = false; // told with the next failure to open it
    bool m_shown = false;
    TfrmSettings* m_settingsDialog = nullptr;

    QWidget* pnlClient = nullptr;
    QWidget* pnlRight = nullptr;
    QPlainTextEdit* mProtocol = nullptr;
    QPlainTextEdit* mDebug = nullptr;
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
    LogPane m_protocolLog{mProtocol, LogPaneLines};
    LogPane m_debugLog{mDebug, LogPaneLines};
    // Below the normal window's edge: shown, and reachable, in debug mode only.
    std::vector<QWidget*> m_engineeringControls;
};
