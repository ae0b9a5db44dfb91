#pragma once

// The program's working half, without a widget:
//   Session           owns what is known of the board (DeviceState), the link (TComm), the
//                     command sender, the parameter and EEPROM commands, the engineering panel,
//                     the receive handler and the two timers, and decides what a failure, a
//                     hang-up or a run of failing queries shows.
//   SessionWindow     what the session needs of a window besides DeviceView: the error box and
//                     the batching of log lines.
// The window (TfrmBrenvo) builds the form, shows what the session reports and forwards each
// handler to it in one line.

#include "commandsender.h"
#include "detailederror.h"
#include "devicestate.h"
#include "ecommerror.h"
#include "engineeringpanel.h"
#include "parametercommands.h"
#include "protocol.h"
#include "receivehandler.h"
#include "tcomm.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <exception>
#include <string>

class SessionWindow
{
public:
    virtual ~SessionWindow() = default;
    // The standard error box, modal: the message as the error put it, and what exactly failed
    // and what to do about it (may be empty).
    virtual void showErrorBox(const std::string& message, const QString& informative) = 0;
    // While held, log lines wait and reach the panes in one edit on release.
    virtual void holdLogs() = 0;
    virtual void releaseLogs() = 0;
    virtual void appendDebugLog(const QString& line) = 0;
};

class Session : public QObject
{
    Q_OBJECT
public:
    Session(DeviceView& view, SessionWindow& window, QObject* parent = nullptr);
    ~Session() override;

    DeviceState& state() { return m_state; }
    const DeviceState& state() const { return m_state; }
    TComm& comm() { return m_comm; }
    ParameterCommands& parameterCommands() { return m_parameters; }

    // The one guard: an error that escapes a handler is shown in the standard error box. A
    // handler that may fail the same way again and again passes its `failing` flag: only the
    // first error of a run gets a box, the rest go to the debug log.
    // Returns whether the handler ran to its end.
    template <typename Handler> bool guarded(Handler&& handler, bool* failing = nullptr) noexcept
    {
        try {
            handler();
            if (failing)
                *failing = false;
            return true;
        } catch (const DetailedError& error) {
            showError(error.what(), failing, QString::fromStdString(error.detail()));
        } catch (const ECommError& error) {
            showError(error.what(), failing, portAdvice(error));
        } catch (const std::exception& error) {
            showError(error.what(), failing);
        } catch (...) {
            showError("Unknown error", failing);
        }
        return false;
    }
    void showError(const std::string& message, bool* failing = nullptr,
                   const QString& detail = {}) noexcept;

    // The window's creation: a board not heard from yet, the cleanup tick running.
    void FormCreate();
    // The window's first showing: the port is opened (errors reach the caller's guard).
    void openPort() { m_sender.EnsurePortOpen(); }
    // The window's destruction: the language list goes and the port closes.
    void FormDestroy() noexcept;

    void step(AdjustGroup group, protocol::Step step);
    void reload();
    void save();
    void zero();
    void rescan();
    // Bytes as typed, already in the board's code page; `encode` may refuse the text by
    // throwing, which the guard reports.
    template <typename Encode> bool sendTypedText(Encode&& encode)
    {
        return guarded([&] { m_panel.SendTypedText(encode()); });
    }
    template <typename Encode> bool injectSimulatedLine(Encode&& encode)
    {
        return guarded([&] { m_panel.InjectSimulatedLine(encode()); });
    }
    void writeRegister(std::uint8_t value);
    // The periodic version query; each run of it reports its first failure.
    void setVersionQuery(bool on);

    void tSorozatTimer();
    void tRS232CleanupTimer();

    bool versionQueryRunning() const { return m_versionTimer.isActive(); }
    static constexpr int VersionQueryIntervalMs = 500;

private:
    QString portAdvice(const ECommError& error) noexcept;
    void onHangUp();

    DeviceView& m_view;
    SessionWindow& m_window;
    DeviceState m_state;
    TComm m_comm;
    CommandSender m_sender{m_state, m_view, m_comm};
    ParameterCommands m_parameters{m_state, m_sender, m_comm};
    EngineeringPanel m_panel{m_state, m_view, m_sender};
    ReceiveHandler m_receiver{m_state, m_view};
    QTimer m_cleanupTimer;
    QTimer m_versionTimer;
    bool m_errorBoxOpen = false;
    bool m_versionQueryFailing = false;
    bool m_portWentAway = false; // told with the next failure to open it
};
