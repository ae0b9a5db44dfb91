#pragma once

// The program's working half, without a widget:
//   Session           the composition root: it owns what is known of the board (DeviceState),
//                     the link (TComm: only the session opens and closes it), the settings store,
//                     the language in use, the commands and the receive handler, and the owners
//                     below; it keeps the start-up order and the one guard. Its public
//                     face is commands and read-only views with change notifications.
//   LinkSupervisor    open or watch, probation, silence, hang-up and return, the values' ages.
//   UnsavedTracker    what is not saved yet, and the EEPROM answers awaited.
//   CommandSequencer  the rescan's steps and the commands held meanwhile, the periodic query.
//   BoardFeed         the one publisher of the per-line samples and of the events.
//   SaveHistory       the file of confirmed saves.
//   BoxQueue          the boxes, one at a time, never from inside the receive path.
//   SessionWindow     what the session needs of the one window: its boxes and its log panes.
// main() composes store -> session -> window; the window (TfrmBrenvo) shows what the session
// reports and forwards each handler to it in one line.

#include "addedtexts.h"
#include "boardfeed.h"
#include "boxqueue.h"
#include "commandsender.h"
#include "commandsequencer.h"
#include "detailederror.h"
#include "devicestate.h"
#include "ecommerror.h"
#include "engineeringpanel.h"
#include "interpreter.h"
#include "linksupervisor.h"
#include "parametercommands.h"
#include "protocol.h"
#include "receivehandler.h"
#include "recentlines.h"
#include "recordingcsv.h"
#include "savehistory.h"
#include "settingsstore.h"
#include "tcomm.h"
#include "unsavedtracker.h"
#include "valuesapply.h"
#include "valuesfile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Session : public QObject, private DeviceView
{
    Q_OBJECT
public:
    // `clock` runs the owners' timers: the system's in the program, a test's own in its suites.
    explicit Session(SettingsStore& store, QObject* parent = nullptr);
    Session(SettingsStore& store, Clock& clock, QObject* parent = nullptr);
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
        operatorCommand();
        m_sequencer.whenIdle([this, text] { command([&] { m_panel.SendTypedText(text); }); });
        return true;
    }
    template <typename Encode> bool injectSimulatedLine(Encode&& encode)
    {
        const bool done = guarded([&] { m_panel.InjectSimulatedLine(encode()); });
        armCleanup(false);
        return done;
    }
    void writeRegister(std::uint8_t value);
    // The operator's marker at this moment, numbered from 1 in the run; returns its number. Its
    // note, typed after it, is an event of its own, so that the marker stays where it was put.
    int mark();
    void noteMarker(int number, const QString& note);
    // The periodic version query; each run of it reports its first failure.
    void setVersionQuery(bool on);
    // The port chosen in the settings: another name closes the link to the old one (whatever is
    // on screen is then not from a board on it), and the next command opens the new one.
    void choosePort(const std::string& name);
    // Switches the texts; the choice stands even when its file cannot be read (the box says
    // so). Returns whether the texts were read.
    bool setLanguage(const std::string& code);

    // A line for the debug log, in debug mode.
    void debugNote(const QString& line);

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
    // What the error box advises for a port of that name that the account may not open, in the
    // language in use.
    QString permissionAdvice(const std::string& name) const noexcept;
    // The language file's values in order (empty: English), for the window's captions.
    const std::vector<std::string>& languageStrings() const { return m_texts.strings; }
    // An added text in the language in use.
    QString text(const AddedText& text) const;
    // A copy of the board's record.
    DeviceState board() const { return m_board; }
    const DisplayValues& display() const { return m_display; }
    const LinkStatus& link() const { return m_link.status(); }
    // Whether the board runs on values not saved to its EEPROM: from a step or zero sent until
    // the board confirms a save or a reload.
    bool unsaved() const { return m_unsaved.unsaved(); }
    // What changed since the last confirmed save or reload, in the language in use ("base
    // 25.10% -> 28.24%"), as far as it is known.
    QString unsavedChanges() const;
    // The Reported flags of what a board on this port has told since the port was chosen.
    unsigned received() const { return m_feed.received(); }
    // The head of a recording or an export made now: the program, the port, what the board told
    // of itself.
    RecordingHead recordingHead(const QDateTime& start) const;
    // Each confirmed save is one row of this CSV file; a file that cannot be written is told
    // once in the debug log and never stops a save.
    const QString& historyFile() const { return m_history.file(); }
    void setHistoryFile(const QString& path) { m_history.setFile(path); }
    // The last rows of the history, newest last, as its fields.
    QList<QStringList> recentSaves(int count) const { return m_history.recent(count); }
    // Where the next recording is proposed: the folder of the last one, at first the user's
    // documents. A new one is kept in the store at once; a store that cannot take it is told in
    // the debug log.
    QString recordingFolder() const;
    void setRecordingFolder(const QString& folder);
    // The form of the next recording or export: the region's as of now, unless the plain one was
    // chosen last in this run.
    CsvForm csvForm() const { return m_plainCsv ? PlainForm : RegionForm(); }
    // Both forms as a file dialog's filter, the one in use first.
    QString csvFilters() const;
    // The filter the dialog says was chosen; empty (a dialog that does not tell) keeps the form.
    void chooseCsvForm(const QString& filter);

    // Values files and the verified apply.
    // The two values when both are live, that is, reported by the board that answers now.
    std::optional<BoardValues> liveValues() const;
    // Why the values cannot be kept in a file now, in the language in use; empty when they can.
    QString valuesUnavailable() const;
    // The live values and what the board told of itself, with the operator's note, at this
    // moment; only when liveValues() has them.
    ValuesFile valuesFile(const QString& note) const;
    // The product id the board told, when it did.
    std::optional<QString> productId() const;
    // The way from the live values to `target`, with the step sizes learnt so far; sends
    // nothing. Empty while the values are not live.
    std::optional<ApplyPlan> planApply(const BoardValues& target) const;
    // Brings the board to `target` (to the plan's nearest reachable value when not exact), then,
    // with `save`, saves and verifies. The end comes as applyFinished, also when it cannot start.
    void apply(const BoardValues& target, bool save = true);
    // The operator's Escape.
    void stopApply();
    bool applying() const;
    // The step sizes learnt from the board's answers.
    StepSizes stepSizes(AdjustGroup group) const;
    // Undo and redo of the operator's steps and zeroes since the last confirmed save or reload,
    // each by the same verified stepping, without a save.
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();
    // The restore points kept, as paths, oldest first.
    QStringList restorePoints() const;

    // For a support report, kept in every mode and shown in none: the events of the last hour
    // (as a recording names them), and the last ten minutes of traffic in both directions as
    // the debug and protocol panes show it, each line with its moment, oldest first.
    QStringList recentEvents() const { return m_events.lines(m_clock.now()); }
    QStringList recentTraffic() const { return m_traffic.lines(m_clock.now()); }
    // Where the settings are kept: the store's file or registry key.
    const QString& settingsLocation() const { return m_store.location(); }
    static constexpr qint64 EventsKeptMs = 60 * 60 * 1000;
    static constexpr qint64 TrafficKeptMs = 10 * 60 * 1000;
    static constexpr qint64 TrafficKeptBytes = 1024 * 1024;

    static constexpr int VersionQueryIntervalMs = 500;
    static constexpr int AnswerWindowMs = LinkSupervisor::AnswerWindowMs;
    static constexpr int AcknowledgementMs = UnsavedTracker::AcknowledgementMs;
    static constexpr int ReturnWatchMs = LinkSupervisor::ReturnWatchMs;
    static constexpr int ProbationMs = LinkSupervisor::ProbationMs;

signals:
    // The values and panels as the board's record now shows them.
    void displayChanged(const DisplayValues& values);
    void linkChanged(const LinkStatus& status);
    // Another port name was chosen or loaded.
    void portChanged();
    // Another language was chosen: its code is set, its texts may not be read yet.
    void languageChosen();
    // Values not saved came or went.
    void unsavedChanged(bool unsaved);
    // A save was answered, failed or went unconfirmed; after its box.
    void saveOutcome(SaveResult result);
    // The language file was read: its texts are in place.
    void languageChanged();
    // The board feed's: see BoardFeed.
    void sampled(const BoardSample& sample);
    void happened(const SessionEvent& event);
    // An apply's steps, save and verification as they go, and its end.
    void applyProgress(const ApplyProgress& progress);
    void applyFinished(const ApplyResult& result);
    // canUndo() or canRedo() may have changed.
    void undoChanged();

private:
    friend struct SessionSeam; // the suites' look behind the public face

    struct Port : SupervisedPort {
        Session& s;
        explicit Port(Session& session) : s(session) {}
        bool isOpen() const override { return s.m_comm.IsOpen(); }
        bool isDemo() const override { return s.demo(); }
        void open() override { s.m_sender.EnsurePortOpen(); }
        void close() noexcept override { s.m_comm.Close(); }
        std::optional<std::string> node() const override;
    };
    using Box = BoxQueue::Box;

    // DeviceView: the protocol code's traces and results, handed on to the window.
    void appendProtocolLog(const std::string& line) override;
    void appendDebugLog(const std::string& line) override;
    void appendPortLog(const std::string& before, const std::string& portName,
                       const std::string& after) override;
    void showSaveResult(SaveResult result) override;
    void showDisplay(const DisplayValues& values) override;
    void heardLine(const HeardLine& line) override;
    // A trace for the recent traffic, and for its pane in debug mode.
    void trace(bool protocolPane, const QString& line);
    bool boardLinesOnly() const override { return m_link.onProbation(); }

    void connectOwners();
    // A command of the operator's: guarded, and the link's status follows what it did.
    template <typename Handler> bool command(Handler&& handler)
    {
        const bool done = guarded(std::forward<Handler>(handler));
        m_link.refresh();
        return done;
    }
    void event(SessionEvent::Kind kind, const QString& detail = {});
    // The detail is worked out only for a box that is shown: probing a port takes a look at
    // the system.
    void showError(const std::string& message, bool* failing = nullptr,
                   const std::function<QString()>& detail = {}) noexcept;
    QString portAdvice(const ECommError& error) noexcept;
    void saveResult(SaveResult result, const QDateTime& at);
    void loadLanguage();
    void openOrWatch();
    void restarted(int previous);
    void onHangUp();
    void onBytes(TComm& sender, int count);
    void acknowledgementOverdue(EepromOp op);
    void noteLink(const QString& what);
    void queryVersion();
    void cleanupTick();
    void armCleanup(bool restart);
    void recordSave();
    // The verified apply's side: see sessionapply.cpp.
    struct ApplyPort : ValuesApply::Link {
        Session& s;
        explicit ApplyPort(Session& session) : s(session) {}
        bool sendStep(AdjustGroup group, protocol::Step step) override;
        bool sendSave() override;
    };
    enum class ApplyKind { Apply, Undo, Redo };
    void startApply(const BoardValues& target, bool save, ApplyKind kind);
    void applyEnded(ApplyEnd end, const std::optional<BoardValues>& last, int sent,
                    const BoardValues& reaches);
    // A command of the operator's own ends an apply that runs.
    void operatorCommand();
    // A step or zero of the operator's: the values before it are one more to undo.
    void noteUndoable(const BoardValues& before);
    void forgetUndo();
    void heardValues(const HeardLine& line);
    // Sends a step and tells the feed and the not-saved tracking; returns whether it went out.
    bool sendStep(AdjustGroup group, protocol::Step step);

    SettingsStore& m_store;
    Clock& m_clock;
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
    Port m_port{*this};
    LinkSupervisor m_link{m_port, m_clock};
    UnsavedTracker m_unsaved{m_clock};
    CommandSequencer m_sequencer;
    BoardFeed m_feed;
    SaveHistory m_history;
    StepBook m_steps;
    ApplyPort m_applyPort{*this};
    ValuesApply m_apply{m_applyPort, m_steps, m_clock};
    ApplyKind m_applyKind = ApplyKind::Apply;
    bool m_applySaving = false; // the save sent is the apply's: its answer shows no box
    std::optional<std::string> m_applyProductId;
    QDateTime m_applyStarted;
    BoardValues m_applyTarget;
    std::vector<BoardValues> m_undo; // newest last
    std::vector<BoardValues> m_redo;
    QTimer m_cleanupTimer;
    BoxQueue m_boxes;
    bool m_inReceive = false;
    QDateTime m_lineArrival;      // of the line being interpreted
    bool m_historyFailed = false; // told once
    bool m_restorePointFailed = false;
    QString m_recordingFolder; // empty: the documents folder
    RecentLines m_events{EventsKeptMs, 256 * 1024};
    RecentLines m_traffic{TrafficKeptMs, TrafficKeptBytes};
    bool m_plainCsv = false;
    int m_markers = 0;
    bool m_versionQueryFailing = false;
};
