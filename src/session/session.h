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

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <string>

// What the operator sees of the link at a glance.
enum class LinkState {
    NoPort,    // no port open
    Silent,    // open, and no line from the board for a while (or ever since opening)
    Answering, // a line from the board within the last few seconds
};

// Whether the values on screen are the board's current ones.
enum class ValuesAge {
    NotReadYet, // nothing read from a board on this port yet: what is shown is no board's
    LastKnown,  // read once, but the board has gone quiet or away since
    Live,
};

struct LinkStatus {
    LinkState state = LinkState::NoPort;
    ValuesAge values = ValuesAge::NotReadYet;
    QDateTime since; // Silent: the last line, or the opening when no line came since
    bool operator==(const LinkStatus&) const = default;
};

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
    virtual void showLink(const LinkStatus& status) = 0;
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
        // Any handler may have opened or closed the port.
        struct Follow {
            Session& s;
            ~Follow() { s.updateLink(); }
        } follow{*this};
        try {
            handler();
            if (failing)
                *failing = false;
            return true;
        } catch (const DetailedError& error) {
            showError(error.what(), failing,
                      [&] { return QString::fromStdString(error.detail()); });
        } catch (const ECommError& error) {
            showError(error.what(), failing, [&] { return portAdvice(error); });
        } catch (const std::exception& error) {
            showError(error.what(), failing);
        } catch (...) {
            showError("Unknown error", failing);
        }
        return false;
    }
    // The detail is worked out only for a box that is shown: probing a port takes a look at
    // the system.
    void showError(const std::string& message, bool* failing = nullptr,
                   const std::function<QString()>& detail = {}) noexcept;

    // The window's creation: a board not heard from yet, the cleanup tick running.
    void FormCreate();
    // The window's first showing: the port is opened (errors reach the caller's guard).
    void openPort()
    {
        m_sender.EnsurePortOpen();
        updateLink();
    }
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
        const bool done = guarded([&] { m_panel.InjectSimulatedLine(encode()); });
        armCleanup(false);
        return done;
    }
    void writeRegister(std::uint8_t value);
    // Another port was chosen: whatever is on screen is not from a board on it.
    void portChanged();
    // The periodic version query; each run of it reports its first failure.
    void setVersionQuery(bool on);

    void tSorozatTimer();
    void tRS232CleanupTimer();

    bool versionQueryRunning() const { return m_versionTimer.isActive(); }
    const LinkStatus& link() const { return m_link; }
    bool waitingForAdapter() const { return m_returnWatch.isActive(); }
    // The cleanup tick runs only while a partial line waits: an idle program does not wake.
    bool cleanupArmed() const { return m_cleanupTimer.isActive(); }

    static constexpr int VersionQueryIntervalMs = 500;
    // The board reports about once a second: three seconds without a line is silence.
    static constexpr int AnswerWindowMs = 3000;
    // A save or reload is acknowledged at once; after this the operator is told.
    static constexpr int AcknowledgementMs = 3000;
    // How often the path of an adapter that went away is looked for.
    static constexpr int ReturnWatchMs = 500;

private:
    QString portAdvice(const ECommError& error) noexcept;
    void onHangUp();
    void onBytes(TComm& sender, int count);
    void updateLink() noexcept;
    void awaitAcknowledgement(EepromOp op);
    void acknowledgementOverdue();
    void lookForAdapter();
    void armCleanup(bool restart);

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
    QTimer m_silence;     // runs while the board answers; its end is silence
    QTimer m_returnWatch; // runs while an adapter that went away is awaited
    QTimer m_acknowledgement;
    EepromOp m_awaited = EepromOp::None;
    bool m_valuesRead = false; // a line from a board on this port since start or port change
    QDateTime m_quietSince;
    LinkStatus m_link;
    bool m_errorBoxOpen = false;
    bool m_versionQueryFailing = false;
    bool m_portWentAway = false; // told with the next failure to open it
};
