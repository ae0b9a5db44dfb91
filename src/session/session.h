#pragma once

// The program's working half, without a widget:
//   Session           the one owner of what is known of the board (DeviceState), the link
//                     (TComm: only the session opens and closes it), the settings store, the
//                     language in use, the command sender, the parameter and EEPROM commands,
//                     the engineering panel, the receive handler and the timers. It decides what
//                     a failure, a hang-up, a run of failing queries, a silent board or an
//                     unconfirmed save shows. Its public face is commands and read-only views
//                     with change notifications.
//   SessionWindow     what the session needs of the one window: its boxes and its log panes.
// main() composes store -> session -> window; the window (TfrmBrenvo) shows what the session
// reports and forwards each handler to it in one line.

#include "addedtexts.h"
#include "commandsender.h"
#include "detailederror.h"
#include "devicestate.h"
#include "ecommerror.h"
#include "engineeringpanel.h"
#include "interpreter.h"
#include "parametercommands.h"
#include "protocol.h"
#include "receivehandler.h"
#include "settingsstore.h"
#include "tcomm.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the operator sees of the link at a glance.
enum class LinkState {
    NoPort,    // no port open
    Silent,    // open, and no line from the board for a while (or ever since opening)
    Answering, // a line from the board within the last few seconds
};

// Whether a value on screen is the board's current one.
enum class ValuesAge {
    NotReadYet, // not reported by a board on this port yet: what is shown is no board's
    LastKnown,  // reported, but the board has gone quiet or away since
    Live,       // reported since the port was opened, and the board has answered ever since
};

// The age of each value the window shows.
struct ValueAges {
    ValuesAge base = ValuesAge::NotReadYet;
    ValuesAge coldstart = ValuesAge::NotReadYet;
    ValuesAge powerupCount = ValuesAge::NotReadYet;
    ValuesAge firmware = ValuesAge::NotReadYet; // its version and date
    bool operator==(const ValueAges&) const = default;
};

struct LinkStatus {
    LinkState state = LinkState::NoPort;
    // Live while the board answers, else last known once any value was read, else not read yet.
    ValuesAge values = ValuesAge::NotReadYet;
    ValueAges ages;
    QDateTime since; // Silent: the board's last line, or the opening when none came since
    // Open to the demo board inside the program: what answers is no board.
    bool demo = false;
    bool operator==(const LinkStatus&) const = default;
};

// What the board had reported by the moment one of its lines carrying a value came: each value is
// empty until a board on this port reported it.
struct BoardSample {
    QDateTime time;
    unsigned reported = 0; // the Reported flags of the line itself
    std::optional<int> baseRaw;
    std::optional<double> basePercent; // as shown: the raw value clamped to 0..255, times 50/255
    std::optional<int> coldstartPercent; // as shown: clamped to 0..400
    std::optional<int> adc;
    std::optional<int> engineTemperature;
    std::optional<int> powerupCount;
};

// Something the operator did, or that happened to the link or the board, at a moment.
struct SessionEvent {
    enum class Kind {
        Step,             // detail: the group's letter and the step, "B+", "B++", "C-", "C--"
        Zero,
        SaveSent,
        SaveOk,
        SaveFailed,
        SaveNotConfirmed,
        Reload,
        LinkClosed,
        LinkSilent,
        LinkLive,
        Restarted, // the power-up count changed; detail: the new count
    };
    Kind kind;
    QDateTime time;
    QString detail;
    // How a recording names it: "step B+", "zero", "save sent", "link live", ...
    QString token() const;
};

class SessionWindow
{
public:
    virtual ~SessionWindow() = default;
    // The standard error box, modal: the message as the error put it, and what exactly failed
    // and what to do about it (may be empty).
    virtual void showErrorBox(const std::string& message, const QString& informative) = 0;
    // The save result's box, modal.
    virtual void showSaveResult(const QString& caption, const QString& text) = 0;
    // Something the operator must know of, in a modal box (a restart that lost what was not
    // saved).
    virtual void showNotice(const QString& caption, const QString& text) = 0;
    // While held, log lines wait and reach the panes in one edit on release.
    virtual void holdLogs() = 0;
    virtual void releaseLogs() = 0;
    virtual void appendProtocolLog(const QString& line) = 0;
    virtual void appendDebugLog(const QString& line) = 0;
};

class Session : public QObject, private DeviceView
{
    Q_OBJECT
public:
    explicit Session(SettingsStore& store, QObject* parent = nullptr);
    ~Session() override;

    // The one window, attached before anything is shown or sent. Detaching closes the link
    // while the window can still take what the link delivers on closing.
    void attach(SessionWindow& window);
    void detach() noexcept;

    // Start-up, in this order: the stored port, mode and language (a store that cannot be read
    // is told, and the program runs on what could be read); then `start`, which reads the
    // language file, shows the window through `showWindow` and opens the port. The port opens
    // even when the language file cannot be read; what failed is told once the window is up.
    void loadSettings();
    void start(const std::function<void()>& showWindow);
    // At exit: the port and the language go back to the store (errors in the standard box).
    void saveSettings();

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

    // The operator's commands. While a rescan runs, those that would put bytes on the line wait
    // for its end, so that nothing lands between its commands.
    void step(AdjustGroup group, protocol::Step step);
    void reload();
    void save();
    void zero();
    void rescan();
    // Bytes as typed, already in the board's code page; `encode` may refuse the text by
    // throwing, which the guard reports. Returns whether the text was taken.
    template <typename Encode> bool sendTypedText(Encode&& encode)
    {
        std::string text;
        if (!guarded([&] { text = encode(); }))
            return false;
        whenIdle([this, text] { guarded([&] { m_panel.SendTypedText(text); }); });
        return true;
    }
    template <typename Encode> bool injectSimulatedLine(Encode&& encode)
    {
        const bool done = guarded([&] { m_panel.InjectSimulatedLine(encode()); });
        armCleanup(false);
        return done;
    }
    void writeRegister(std::uint8_t value);
    // The periodic version query; each run of it reports its first failure.
    void setVersionQuery(bool on);
    // The port chosen in the settings: another name closes the link to the old one (whatever is
    // on screen is then not from a board on it), and the next command opens the new one.
    void choosePort(const std::string& name);
    // Switches the texts; the choice stands even when its file cannot be read (the box says
    // so). Returns whether the texts were read.
    bool setLanguage(const std::string& code);

    // The timers' handlers: the engineering panel's "V" every half second, and the receive
    // buffer's cleanup tick.
    void queryVersion();
    void cleanupTick();

    // Read-only views.
    bool debugMode() const { return m_board.debugMode; }
    const std::string& language() const { return m_language; }
    // "COM??" when none was chosen yet.
    const std::string& portName() const { return m_portName; }
    bool portChosen() const { return m_portName != SettingsStore::NoPortYet; }
    // Whether the port in use is the demo board inside the program.
    bool demo() const { return TComm::IsDemo(m_portName); }
    // The path the port's name opens.
    std::string portPath() const { return TComm::PathFor(m_portName); }
    static bool portPresent(const std::string& name) { return TComm::Present(name); }
    // The language file's values in order (empty: English), for the window's captions, and the
    // texts the protocol's display and the save result take from it.
    const std::vector<std::string>& languageStrings() const { return m_texts.strings; }
    const LanguageTexts& texts() const { return m_texts; }
    // An added text in the language in use.
    QString text(const AddedText& text) const;
    // A copy of the board's record.
    DeviceState board() const { return m_board; }
    const DisplayValues& display() const { return m_display; }
    const LinkStatus& link() const { return m_link; }
    bool rescanning() const { return m_rescanStep.has_value(); }
    // Whether the board runs on values not saved to its EEPROM: from a step or zero sent until
    // the board confirms a save or a reload.
    bool unsaved() const { return m_unsaved; }
    // What changed since the last confirmed save or reload, in the language in use ("base
    // 25.10% -> 28.24%"), as far as it is known.
    QString unsavedChanges() const;
    // The Reported flags of what a board on this port has told since the port was chosen.
    unsigned received() const { return m_received; }
    // Each confirmed save is one row of this CSV file; a file that cannot be written is told
    // once in the debug log and never stops a save.
    const QString& historyFile() const { return m_historyFile; }
    void setHistoryFile(const QString& path) { m_historyFile = path; }
    // Where it is by default: Brenvo/save-history.csv in the user's data folder.
    static QString DefaultHistoryFile();
    // The last rows of the history, newest last, as its fields.
    QList<QStringList> recentSaves(int count) const;
    // Where the next recording is proposed: the folder of the last one, at first the user's
    // documents. A new one is kept in the store at once; a store that cannot take it is told in
    // the debug log.
    QString recordingFolder() const;
    void setRecordingFolder(const QString& folder);
    bool versionQueryRunning() const { return m_versionTimer.isActive(); }
    bool waitingForAdapter() const { return m_returnWatch.isActive(); }
    // The cleanup tick runs only while a partial line waits: an idle program does not wake.
    bool cleanupArmed() const { return m_cleanupTimer.isActive(); }
    // Bytes held in the receive buffer.
    int bufferedBytes() const { return m_receiver.bufferedBytes(); }

    static constexpr int VersionQueryIntervalMs = 500;
    // The board reports about once a second: three seconds without a line is silence.
    static constexpr int AnswerWindowMs = 3000;
    // A save or reload is acknowledged at once; after this the operator is told.
    static constexpr int AcknowledgementMs = 3000;
    // How often the path of an adapter that went away is looked for.
    static constexpr int ReturnWatchMs = 500;
    // A port opened again by itself is kept only when a line of the board comes within this.
    static constexpr int ProbationMs = 3000;

signals:
    // The values and panels as the board's record now shows them.
    void displayChanged(const DisplayValues& values);
    void linkChanged(const LinkStatus& status);
    // Another port name was chosen or loaded.
    void portChanged();
    // Another language was chosen: its code is set, its texts may not be read yet.
    void languageChosen();
    // The board's power-up count changed while it was connected: it restarted, and runs on what
    // its EEPROM holds.
    void boardRestarted(int previousCount, int count);
    // Values not saved came or went.
    void unsavedChanged(bool unsaved);
    // A save was answered, failed or went unconfirmed; after its box.
    void saveOutcome(SaveResult result);
    // The language file was read: its texts are in place.
    void languageChanged();
    // A line off the link carried a value (base, coldstart, ADC, engine temperature or power-up
    // count): what is known of the board at that moment. One per line, as it is interpreted.
    void sampled(const BoardSample& sample);
    // A command went out, an EEPROM operation was answered, the link's state changed or the
    // board restarted.
    void happened(const SessionEvent& event);

private:
    // DeviceView: the protocol code's traces and results, handed on to the window.
    void appendProtocolLog(const std::string& line) override;
    void appendDebugLog(const std::string& line) override;
    void appendPortLog(const std::string& before, const std::string& portName,
                       const std::string& after) override;
    void showSaveResult(SaveResult result) override;
    void showDisplay(const DisplayValues& values) override;
    void heardBoardLine(unsigned reported) override;
    void emitEvent(SessionEvent::Kind kind, const QString& detail = {});

    // The detail is worked out only for a box that is shown: probing a port takes a look at
    // the system.
    void showError(const std::string& message, bool* failing = nullptr,
                   const std::function<QString()>& detail = {}) noexcept;
    QString portAdvice(const ECommError& error) noexcept;
    void loadLanguage();
    void openPort();
    // Opens the port; a port that is not there is watched for, as after a hang-up.
    void openOrWatch();
    void onSilence();
    void probationOver();
    void heardBoard(const LineFramer::Heard& heard);
    void changed(); // a step or zero went out
    void recordSave();
    void setSaved();
    void onHangUp();
    void onBytes(TComm& sender, int count);
    void updateLink() noexcept;
    void awaitAcknowledgement(EepromOp op);
    void acknowledgementOverdue();
    void lookForAdapter();
    void armCleanup(bool restart);
    // Runs `command` now, or after the rescan that is under way.
    void whenIdle(std::function<void()> command);
    void rescanNext();

    SettingsStore& m_store;
    SessionWindow* m_window = nullptr;
    DeviceState m_board;
    LanguageTexts m_texts;
    std::string m_language = "EN";
    std::string m_portName; // empty until the store was read
    DisplayValues m_display;
    TComm m_comm;
    CommandSender m_sender{m_board, *this, m_comm, m_portName};
    ParameterCommands m_parameters{m_board, m_sender};
    ReceiveHandler m_receiver{m_board, m_texts, *this, m_portName};
    EngineeringPanel m_panel{m_sender, m_receiver};
    QTimer m_cleanupTimer;
    QTimer m_versionTimer;
    QTimer m_silence;     // runs while the board answers; its end is silence
    QTimer m_returnWatch; // runs while an adapter that went away is awaited
    QTimer m_acknowledgement;
    QTimer m_rescanPause;
    QTimer m_probation; // runs while a port opened by itself has not shown the board yet
    std::optional<std::size_t> m_rescanStep;   // the rescan command sent next, while one runs
    std::vector<std::function<void()>> m_held; // commands given while the rescan runs
    EepromOp m_awaited = EepromOp::None;
    ValueAges m_ages;
    QDateTime m_openedAt;
    QDateTime m_lastBoardLine;
    bool m_wasOpen = false;
    // The node that was opened again by itself and did not answer as the board: not opened again
    // until the name leads elsewhere.
    std::optional<std::string> m_refusedNode;
    int m_knownPowerup = -1; // the board's count as last reported on this port
    bool m_unsaved = false;
    // The values at the first change since the last confirmed save or reload, when the board
    // had reported them.
    std::optional<DisplayValues> m_savedValues;
    bool m_saveOvertaken = false; // a reload went out before the save's answer came
    unsigned m_received = 0;
    QString m_historyFile = DefaultHistoryFile();
    bool m_historyFailed = false; // told once
    QString m_recordingFolder;    // empty: the documents folder
    bool m_inReceive = false;
    int m_waitingWhileHeld = 0; // bytes waiting at the port when the silence first fell due
    LinkStatus m_link;
    bool m_errorBoxOpen = false;
    bool m_versionQueryFailing = false;
    bool m_portWentAway = false; // told with the next failure to open it
};
