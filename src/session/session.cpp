#include "session.h"

#include "decode.h"
#include "interpreter.h"
#include "portadvice.h"
#include "portnode.h"
#include "restorepoints.h"

#include <QDir>

namespace
{

// A log line may end in the CR of the command or line it quotes; the pane shows no break for it.
QString PaneText(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return Decode(std::string(line));
}

// Stands in for the window until one is attached: nothing is shown, nothing is lost that a
// window would have kept.
struct NoWindow : SessionWindow {
    void showErrorBox(const std::string&, const QString&) override {}
    void showSaveResult(const QString&, const QString&) override {}
    void showNotice(const QString&, const QString&) override {}
    void holdLogs() override {}
    void releaseLogs() override {}
    void appendProtocolLog(const QString&) override {}
    void appendDebugLog(const QString&) override {}
};
NoWindow NoWindowYet;

} // namespace

Session::Session(SettingsStore& store, QObject* parent) : Session(store, SystemClock(), parent) {}

Session::Session(SettingsStore& store, Clock& clock, QObject* parent)
    : QObject(parent), m_store(store), m_clock(clock), m_window(&NoWindowYet),
      m_sequencer(
          clock,
          {ParameterCommands::RescanCommands.size(),
           [this](std::size_t step) { return command([&] { m_parameters.RescanStep(step); }); }},
          int(ParameterCommands::RescanPause.count())),
      m_boxes(NoWindowYet)
{
    m_comm.OnRxChar = [this](TComm& sender, int count) { onBytes(sender, count); };
    m_comm.OnHangUp = [this](TComm&) { onHangUp(); };
    m_board.keepTraces = true;
    m_cleanupTimer.setInterval(ReceiveHandler::CleanupIntervalMs);
    connect(&m_cleanupTimer, &QTimer::timeout, this, &Session::cleanupTick);
    m_sequencer.setQuery(
        VersionQueryIntervalMs, [this] { return !m_link.onProbation(); },
        [this] { queryVersion(); });
    connectOwners();
    m_display = ComputeDisplay(m_board, m_texts);
}

Session::~Session()
{
    m_comm.OnRxChar = nullptr;
    m_comm.OnHangUp = nullptr;
    m_comm.Close();
}

void Session::connectOwners()
{
    connect(&m_link, &LinkSupervisor::changed, this, &Session::linkChanged);
    connect(&m_link, &LinkSupervisor::stateChanged, this,
            [this](LinkState state, const QDateTime& at) {
                m_feed.event(state == LinkState::NoPort   ? SessionEvent::Kind::LinkClosed
                             : state == LinkState::Silent ? SessionEvent::Kind::LinkSilent
                                                          : SessionEvent::Kind::LinkLive,
                             at, state);
            });
    connect(&m_link, &LinkSupervisor::released, this, [this] {
        m_receiver.DiscardPartialLine();
        armCleanup(false);
    });
    connect(&m_link, &LinkSupervisor::noted, this, &Session::noteLink);
    connect(&m_unsaved, &UnsavedTracker::unsavedChanged, this, &Session::unsavedChanged);
    connect(&m_unsaved, &UnsavedTracker::overdue, this, &Session::acknowledgementOverdue);
    connect(&m_sequencer, &CommandSequencer::commandStarting, &m_link,
            &LinkSupervisor::operatorUsesPort);
    connect(&m_apply, &ValuesApply::progress, this, &Session::applyProgress);
    connect(&m_apply, &ValuesApply::finished, this, &Session::applyEnded);
    connect(&m_link, &LinkSupervisor::stateChanged, this, [this](LinkState state) {
        if (state != LinkState::Answering)
            m_apply.stop(state == LinkState::NoPort ? ApplyEnd::NoPort : ApplyEnd::Silent);
    });
    connect(&m_feed, &BoardFeed::sampled, this, &Session::sampled);
    connect(&m_feed, &BoardFeed::happened, this, &Session::happened);
    connect(&m_feed, &BoardFeed::happened, this,
            [this](const SessionEvent& event) { m_events.add(event.time, event.token()); });
}

std::optional<std::string> Session::Port::node() const
{
    return PortNode(s.m_portName);
}

void Session::attach(SessionWindow& window)
{
    m_window = &window;
    m_boxes.setWindow(window);
    emit displayChanged(m_display);
    emit linkChanged(link());
}

void Session::detach() noexcept
{
    m_comm.Close();
    m_link.refresh();
    m_boxes.clear();
    m_boxes.setWindow(NoWindowYet);
    m_window = &NoWindowYet;
}

void Session::start(const std::function<void()>& showWindow)
{
    // Texts first, so that the window never shows itself in the wrong language.
    std::exception_ptr failure;
    try {
        loadLanguage();
    } catch (...) {
        failure = std::current_exception();
    }
    showWindow();
    if (failure)
        guarded([&] { std::rethrow_exception(failure); });
    // A language file that cannot be read does not keep the port closed.
    guarded([this] { openOrWatch(); });
}

void Session::openOrWatch()
{
    // A first start: no device to watch for.
    if (!portChosen()) {
        m_sender.EnsurePortOpen();
        m_link.refresh();
        return;
    }
    m_link.openOrWatch();
}

void Session::showError(const std::string& message, bool* failing,
                        const std::function<QString()>& detail) noexcept
{
    const bool repeated = failing && *failing;
    if (failing)
        *failing = true;
    // Errors while a box is open, or repeats of one, must not pile box upon box.
    if (m_boxes.errorOpen() || repeated) {
        if (m_board.debugMode)
            m_window->appendDebugLog("* " + QString::fromStdString(message));
        return;
    }
    QString informative;
    try {
        if (detail)
            informative = detail();
    } catch (...) {
        // the error itself is still told
    }
    // Reading the port never waits for a box: one asked for while receiving comes after.
    m_boxes.show({Box::Kind::Error, {}, informative, message, {}}, !m_inReceive);
}

QString Session::portAdvice(const ECommError& error) noexcept
{
    try {
        // A first start: no device to advise on, only where a port is chosen.
        if (!portChosen())
            return text(added::NoPortChosen);
        const QString advice = PortAdvice(m_texts, ProbePort(m_comm.DevicePath(), error.kind()),
                                          error.kind(), error.code(), m_link.takeWentAway());
        return advice;
    } catch (...) {
        return {}; // the error itself is still told
    }
}

QString Session::permissionAdvice(const std::string& name) const noexcept
{
    try {
        const std::string path = TComm::PathFor(name);
        const auto kind = ECommError::Kind::NoPermission;
        return PortAdvice(m_texts, ProbePort(path, kind), kind, 0, false);
    } catch (...) {
        return {};
    }
}

void Session::appendProtocolLog(const std::string& line)
{
    trace(true, PaneText(line));
}

void Session::appendDebugLog(const std::string& line)
{
    trace(false, PaneText(line));
}

void Session::appendPortLog(const std::string& before, const std::string& portName,
                            const std::string& after)
{
    trace(false, Decode(before) + QString::fromStdString(portName) + PaneText(after));
}

void Session::trace(bool protocolPane, const QString& line)
{
    m_traffic.add(m_clock.now(), (protocolPane ? "protocol  " : "debug     ") + line);
    if (!m_board.debugMode)
        return;
    if (protocolPane)
        m_window->appendProtocolLog(line);
    else
        m_window->appendDebugLog(line);
}

void Session::showSaveResult(SaveResult result)
{
    saveResult(result, m_inReceive ? m_lineArrival : m_clock.now());
}

void Session::saveResult(SaveResult result, const QDateTime& at)
{
    // The answer is the board's line: the link is as that line left it.
    m_feed.event(result == SaveResult::Done     ? SessionEvent::Kind::SaveOk
                 : result == SaveResult::Failed ? SessionEvent::Kind::SaveFailed
                                                : SessionEvent::Kind::SaveNotConfirmed,
                 at, link().state);
    if (std::exchange(m_applySaving, false)) {
        // The apply's window tells how it ended.
        m_apply.saveAnswered(result == SaveResult::Done);
        emit saveOutcome(result);
        return;
    }
    const std::string& text = result == SaveResult::Done ? m_texts.savingDoneText
                              : result == SaveResult::Failed
                                  ? m_texts.savingFailedText
                                  : LanguageText(m_texts, added::SaveNotConfirmed);
    m_boxes.show({Box::Kind::SaveResult,
                  Decode(m_texts.savingCaptionText),
                  Decode(text),
                  {},
                  [this, result] { emit saveOutcome(result); }},
                 false);
}

void Session::showDisplay(const DisplayValues& values)
{
    const std::optional<std::string> panel = m_display.powerupPanel;
    m_display = values;
    if (!m_display.powerupPanel)
        m_display.powerupPanel = panel;
    emit displayChanged(values);
}

void Session::onBytes(TComm& sender, int count)
{
    // A burst's log lines reach the panes together.
    m_window->holdLogs();
    const bool outer = std::exchange(m_inReceive, true);
    guarded([&] { m_receiver.CommRxChar(sender, count); });
    m_inReceive = outer;
    armCleanup(true);
    m_window->releaseLogs();
}

void Session::heardLine(const HeardLine& line)
{
    m_lineArrival = MomentOf(line.arrival);
    if (m_unsaved.acknowledged(line.reported))
        recordSave();
    // What is undone reaches back to the last confirmed save or reload.
    if (line.reported & (Reported::SaveOk | Reported::ReloadOk))
        forgetUndo();
    // Only the board's own lines say that it answers: a shell's or another device's do not.
    if (!line.boardForm)
        return;
    m_link.heard(m_lineArrival, line.reported);
    if (const std::optional<int> previous = m_feed.line(m_board, line)) {
        restarted(*previous);
        return;
    }
    heardValues(line);
}

void Session::debugNote(const QString& line)
{
    if (m_board.debugMode)
        m_window->appendDebugLog("* " + line);
}

void Session::restarted(int previous)
{
    // A restarted board has forgotten which group its short steps address.
    m_board.adjustGroup = AdjustGroup::None;
    m_apply.stop(ApplyEnd::OtherBoard);
    m_steps.forgetPending();
    forgetUndo();
    if (m_board.debugMode) {
        m_window->appendDebugLog(QString("* The board restarted: power-up count %1, now %2; the "
                                         "next step goes out in full")
                                     .arg(previous)
                                     .arg(m_board.powerupCount));
    }
    // It runs on what its EEPROM holds: nothing is unsaved from here on, whatever the box says.
    if (m_unsaved.restarted()) {
        const DisplayValues now = ComputeDisplay(m_board, m_texts);
        m_boxes.show({Box::Kind::Notice,
                      text(added::RestartedCaption),
                      text(added::RestartedLost)
                          .arg(previous)
                          .arg(m_board.powerupCount)
                          .arg(Decode(now.baseText), Decode(now.coldstartText)),
                      {},
                      {}},
                     false);
    }
    m_feed.event(SessionEvent::Kind::Restarted, m_lineArrival, link().state,
                 QString::number(m_board.powerupCount));
}

void Session::onHangUp()
{
    // The next board's first line must not be joined to this one's last, cut-off line.
    m_receiver.DiscardPartialLine();
    armCleanup(false);
    m_link.hungUp();
}

void Session::noteLink(const QString& what)
{
    if (m_board.debugMode)
        m_window->appendDebugLog("* " + QString::fromStdString(m_portName) + what);
}

void Session::choosePort(const std::string& name)
{
    operatorCommand();
    m_sequencer.whenIdle([this, name] {
        // Nothing chosen keeps the port in use: an empty name would open no device at all.
        const std::string portName = name.empty() ? m_portName : name;
        // Exact comparison: a port chosen again in other letter case is a new name.
        const bool changed = portName != m_portName;
        if (changed) {
            m_comm.Close();
            m_portName = portName;
            m_feed.portChanged();
            m_unsaved.portChanged();
            m_link.portChanged();
            m_steps.forgetSizes();
            forgetUndo();
            // A recording or an export names the port from which its rows come at each change.
            m_feed.event(SessionEvent::Kind::PortChosen, m_clock.now(), LinkState::NoPort,
                         QString::fromStdString(portName));
        }
        emit portChanged();
        m_window->appendDebugLog("Configured serial port: " + QString::fromStdString(portName));
        if (changed)
            saveSettings(); // kept at once, as the language is
        // Opened at once, as at start, with nothing sent.
        if (!m_comm.IsOpen())
            guarded([this] { openOrWatch(); });
    });
}

void Session::event(SessionEvent::Kind kind, const QString& detail)
{
    m_feed.event(kind, m_clock.now(), link().state, detail);
}

void Session::acknowledgementOverdue(EepromOp op)
{
    if (op == EepromOp::None || m_board.pendingEeprom != op)
        return;
    if (op == EepromOp::Save)
        saveResult(SaveResult::NotConfirmed, m_clock.now());
    else if (m_board.debugMode)
        m_window->appendDebugLog("* " + text(added::ReloadNotConfirmed));
}

RecordingHead Session::recordingHead(const QDateTime& start) const
{
    RecordingHead head;
    head.program = QString("Brenvo ") + BRENVO_VERSION;
    head.port = QString::fromStdString(m_portName);
    head.start = start;
    head.demo = demo();
    if (received() & Reported::FirmwareVersion)
        head.firmwareVersion = Decode(m_board.firmwareVersion).trimmed();
    if (received() & Reported::ProductId)
        head.productId = Decode(m_board.productId).trimmed();
    return head;
}

void Session::recordSave()
{
    const DisplayValues shown = ComputeDisplay(m_board, m_texts);
    QString percent = Decode(shown.baseText);
    percent.chop(1);
    QString coldstart = Decode(shown.coldstartText);
    coldstart.chop(1);
    const QString reason = m_history.record(
        {QString::fromStdString(m_portName), Decode(m_board.productId),
         Decode(m_board.firmwareVersion), m_board.baseCorrection, percent, coldstart});
    if (!reason.isEmpty() && !std::exchange(m_historyFailed, true) && m_board.debugMode) {
        m_window->appendDebugLog("* The save history " +
                                 QDir::toNativeSeparators(m_history.file()) +
                                 " cannot be written: " + reason);
    }
    // The values the board confirmed, to come back to; beside the history, wherever it is.
    const RestorePoints points(RestorePoints::FolderBeside(m_history.file()));
    const QString why = points.add(valuesFile({}));
    if (!why.isEmpty() && !std::exchange(m_restorePointFailed, true) && m_board.debugMode) {
        m_window->appendDebugLog("* No restore point could be kept in " +
                                 QDir::toNativeSeparators(points.folder()) + ": " + why);
    }
}

void Session::cleanupTick()
{
    m_receiver.CleanupTick();
    armCleanup(false);
}

void Session::armCleanup(bool restart)
{
    // A notification starts the count of 81 ticks afresh, as it resets the handler's count.
    if (!m_receiver.HasPartialLine())
        m_cleanupTimer.stop();
    else if (restart || !m_cleanupTimer.isActive())
        m_cleanupTimer.start();
}
