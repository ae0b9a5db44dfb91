#include "session.h"

#include "decode.h"
#include "datafiles.h"
#include "interpreter.h"
#include "languagefile.h"
#include "portadvice.h"
#include "portnode.h"
#include "recordingcsv.h"
#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace
{


// A log line may end in the CR of the command or line it quotes; the pane shows no break for it.
QString PaneText(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return Decode(std::string(line));
}

// The name carries no directory: a code that would reach elsewhere names no file we open.
bool SafeLanguageCode(const std::string& code)
{
    if (code.find("..") != std::string::npos)
        return false;
    return std::none_of(code.begin(), code.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

// The language file's texts that the protocol's display and the save result show.
struct TextKey {
    const char* key;
    std::string LanguageTexts::*field;
};
constexpr TextKey TextKeys[] = {
    {"textSavingDone", &LanguageTexts::savingDoneText},
    {"textSavingFailed", &LanguageTexts::savingFailedText},
    {"textSavingCaption", &LanguageTexts::savingCaptionText},
    {"textPowerup", &LanguageTexts::powerupLabel},
};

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

// A step as a recording names it: the group's letter, then + or - once for a small step and
// twice for a big one.
QString StepName(AdjustGroup group, protocol::Step step)
{
    const QString letter = group == AdjustGroup::Coldstart ? "C" : "B";
    switch (step) {
    case protocol::Step::SmallIncrease:
        return letter + "+";
    case protocol::Step::BigIncrease:
        return letter + "++";
    case protocol::Step::SmallDecrease:
        return letter + "-";
    case protocol::Step::BigDecrease:
        return letter + "--";
    }
    return letter;
}

} // namespace

Session::Session(SettingsStore& store, QObject* parent)
    : QObject(parent), m_store(store), m_window(&NoWindowYet)
{
    m_comm.OnRxChar = [this](TComm& sender, int count) { onBytes(sender, count); };
    m_comm.OnHangUp = [this](TComm&) { onHangUp(); };
    m_silence.setSingleShot(true);
    m_silence.setInterval(AnswerWindowMs);
    connect(&m_silence, &QTimer::timeout, this, &Session::onSilence);
    m_probation.setSingleShot(true);
    m_probation.setInterval(ProbationMs);
    connect(&m_probation, &QTimer::timeout, this, &Session::probationOver);
    m_returnWatch.setInterval(ReturnWatchMs);
    connect(&m_returnWatch, &QTimer::timeout, this, &Session::lookForAdapter);
    m_acknowledgement.setSingleShot(true);
    m_acknowledgement.setInterval(AcknowledgementMs);
    connect(&m_acknowledgement, &QTimer::timeout, this, &Session::acknowledgementOverdue);
    m_cleanupTimer.setInterval(ReceiveHandler::CleanupIntervalMs);
    connect(&m_cleanupTimer, &QTimer::timeout, this, &Session::cleanupTick);
    m_versionTimer.setInterval(VersionQueryIntervalMs);
    connect(&m_versionTimer, &QTimer::timeout, this, &Session::queryVersion);
    m_rescanPause.setSingleShot(true);
    m_rescanPause.setInterval(int(ParameterCommands::RescanPause.count()));
    m_rescanPause.setTimerType(Qt::PreciseTimer);
    connect(&m_rescanPause, &QTimer::timeout, this, &Session::rescanNext);
    m_display = ComputeDisplay(m_board, m_texts);
}

Session::~Session()
{
    m_comm.OnRxChar = nullptr;
    m_comm.OnHangUp = nullptr;
    m_comm.Close();
}

void Session::attach(SessionWindow& window)
{
    m_window = &window;
    emit displayChanged(m_display);
    emit linkChanged(m_link);
}

void Session::detach() noexcept
{
    m_comm.Close();
    m_window = &NoWindowYet;
}

void Session::loadSettings()
{
    // A value that is not text is reported, and the others are read all the same: a bad port
    // must not leave the language code empty.
    std::exception_ptr failure;
    StoredSettings settings;
    try {
        m_store.LoadPort(settings);
        m_portName = settings.portName;
        emit portChanged();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        m_store.LoadModeAndLanguage(settings);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    m_board.debugMode = settings.debugMode;
    m_recordingFolder = m_store.LoadRecordingFolder();
    m_language = settings.language; // an empty code is kept: its file is told missing
    guarded([&] {
        if (failure)
            std::rethrow_exception(failure);
        // Told once, at start: the program runs on what could be read.
        if (std::string reason = m_store.problem(); !reason.empty()) {
            reason[0] = char(std::toupper(static_cast<unsigned char>(reason[0])));
            throw DetailedError("Cannot read the settings file " + m_store.location().toStdString(),
                                reason + ". The file is left as it is, and nothing changed in "
                                         "this run is saved to it.");
        }
    });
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
    try {
        openPort();
    } catch (const ECommError& error) {
        // Started with the adapter unplugged: it is opened when it is plugged in.
        if (portChosen() && error.kind() == ECommError::Kind::NoDevice)
            m_returnWatch.start();
        throw;
    }
}

QString Session::recordingFolder() const
{
    // A folder on a stick that was pulled out, or a documents folder never made: the file dialog
    // would fall back to the working folder, which an operator would not look in.
    if (!m_recordingFolder.isEmpty() && QFileInfo(m_recordingFolder).isDir())
        return m_recordingFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void Session::setRecordingFolder(const QString& folder)
{
    if (folder == m_recordingFolder)
        return;
    m_recordingFolder = folder;
    if (!m_store.SaveRecordingFolder(folder) && m_board.debugMode)
        m_window->appendDebugLog("* The recording's folder could not be kept in " +
                                 m_store.location());
}

void Session::saveSettings()
{
    guarded([this] { m_store.SaveSettings({m_portName, m_board.debugMode, m_language}, m_texts); });
}

void Session::showError(const std::string& message, bool* failing,
                        const std::function<QString()>& detail) noexcept
{
    const bool repeated = failing && *failing;
    if (failing)
        *failing = true;
    // Errors while a box is open, or repeats of one, must not pile box upon box.
    if (m_errorBoxOpen || repeated) {
        if (m_board.debugMode)
            m_window->appendDebugLog("* " + QString::fromStdString(message));
        return;
    }
    m_errorBoxOpen = true;
    m_window->releaseLogs();
    QString informative;
    try {
        if (detail)
            informative = detail();
    } catch (...) {
        // the error itself is still told
    }
    m_window->showErrorBox(message, informative);
    m_errorBoxOpen = false;
}

QString Session::portAdvice(const ECommError& error) noexcept
{
    try {
        // A first start: no device to advise on, only where a port is chosen.
        if (!portChosen())
            return text(added::NoPortChosen);
        const QString advice = PortAdvice(m_texts, ProbePort(m_comm.DevicePath(), error.kind()),
                                          error.kind(), error.code(), m_portWentAway);
        m_portWentAway = false;
        return advice;
    } catch (...) {
        return {}; // the error itself is still told
    }
}

QString Session::text(const AddedText& text) const
{
    return Decode(LanguageText(m_texts, text));
}

void Session::loadLanguage()
{
    emit languageChosen();
    const std::string fileName = "Language_" + m_language + ".ini";
    std::string bytes;
    const bool read =
        SafeLanguageCode(m_language) &&
        ReadRegularFile(
            DataFilePath(QString::fromStdString(fileName), Qt::CaseInsensitive).toStdString(),
            bytes)
            .empty();
    if (!read)
        throw std::runtime_error("Cannot open file " + fileName);
    m_texts.strings = SplitLanguageFile(bytes);
    for (const TextKey& key : TextKeys) {
        std::string value = LookupLanguageKey(m_texts.strings, key.key);
        if (!value.empty())
            m_texts.*key.field = std::move(value);
    }
    emit languageChanged();
    RefreshDisplay(m_board, m_texts, *this); // the power-up panel's label
}

bool Session::setLanguage(const std::string& code)
{
    m_language = code;
    const bool read = guarded([this] { loadLanguage(); });
    // Kept at once: a session that ends without an orderly exit keeps the choice.
    saveSettings();
    return read;
}

void Session::openPort()
{
    m_sender.EnsurePortOpen();
    updateLink();
}

void Session::appendProtocolLog(const std::string& line)
{
    m_window->appendProtocolLog(PaneText(line));
}

void Session::appendDebugLog(const std::string& line)
{
    m_window->appendDebugLog(PaneText(line));
}

void Session::appendPortLog(const std::string& before, const std::string& portName,
                            const std::string& after)
{
    m_window->appendDebugLog(Decode(before) + QString::fromStdString(portName) + PaneText(after));
}

void Session::showSaveResult(SaveResult result)
{
    const std::string& text = result == SaveResult::Done ? m_texts.savingDoneText
                              : result == SaveResult::Failed
                                  ? m_texts.savingFailedText
                                  : LanguageText(m_texts, added::SaveNotConfirmed);
    m_window->releaseLogs(); // the lines up to the result are in view while the box is open
    if (m_inReceive)
        heardBoard(m_receiver.takeHeard()); // the answer is the board's: live while it is read
    emitEvent(result == SaveResult::Done     ? SessionEvent::Kind::SaveOk
              : result == SaveResult::Failed ? SessionEvent::Kind::SaveFailed
                                             : SessionEvent::Kind::SaveNotConfirmed);
    m_window->showSaveResult(Decode(m_texts.savingCaptionText), Decode(text));
    emit saveOutcome(result);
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
    {
        // A box the lines bring up (the save result) holds reading while it is open.
        struct Receiving {
            Session& s;
            const bool outer = std::exchange(s.m_inReceive, true);
            ~Receiving() { s.m_inReceive = outer; }
        } receiving{*this};
        guarded([&] { m_receiver.CommRxChar(sender, count); });
    }
    armCleanup(true);
    heardBoard(m_receiver.takeHeard());
    m_window->releaseLogs();
}

void Session::heardBoard(const LineFramer::Heard& heard)
{
    if (heard.reported & (Reported::SaveOk | Reported::ReloadOk)) {
        // The "!" that a reload overtook may be the save's: it confirms neither.
        if (!std::exchange(m_saveOvertaken, false)) {
            setSaved();
            if (heard.reported & Reported::SaveOk)
                recordSave();
        }
    } else if (heard.reported & Reported::Acknowledgements) {
        m_saveOvertaken = false;
    }
    // Only the board's own lines say that it answers: a shell's or another device's do not.
    if (!heard.boardLine)
        return;
    m_received |= heard.reported;
    m_lastBoardLine = QDateTime::currentDateTime();
    m_silence.start();
    m_probation.stop(); // the port opened by itself is the board's
    m_refusedNode.reset();
    const auto live = [&](unsigned flags, ValuesAge& age) {
        if (heard.reported & flags)
            age = ValuesAge::Live;
    };
    live(Reported::Base, m_ages.base);
    live(Reported::Coldstart, m_ages.coldstart);
    live(Reported::PowerupCount, m_ages.powerupCount);
    live(Reported::FirmwareVersion | Reported::FirmwareDate, m_ages.firmware);
    if (heard.reported & Reported::PowerupCount) {
        const int previous = std::exchange(m_knownPowerup, m_board.powerupCount);
        if (previous != -1 && previous != m_board.powerupCount) {
            // A restarted board has forgotten which group its short steps address.
            m_board.adjustGroup = AdjustGroup::None;
            if (m_board.debugMode) {
                m_window->appendDebugLog(QString("* The board restarted: power-up count %1, "
                                                 "now %2; the next step goes out in full")
                                             .arg(previous)
                                             .arg(m_board.powerupCount));
            }
            if (m_unsaved) {
                const DisplayValues now = ComputeDisplay(m_board, m_texts);
                m_window->showNotice(text(added::RestartedCaption),
                                     text(added::RestartedLost)
                                         .arg(previous)
                                         .arg(m_board.powerupCount)
                                         .arg(Decode(now.baseText), Decode(now.coldstartText)));
            }
            setSaved(); // it runs on what its EEPROM holds
            emitEvent(SessionEvent::Kind::Restarted, QString::number(m_board.powerupCount));
            emit boardRestarted(previous, m_board.powerupCount);
        }
    }
    updateLink();
}

void Session::onSilence()
{
    // While a box holds reading the board's lines wait at the port: bytes still arriving there
    // mean it answers.
    if (m_inReceive && m_comm.IsOpen()) {
        const int waiting = m_comm.BytesArrived();
        if (waiting > m_waitingWhileHeld) {
            m_waitingWhileHeld = waiting;
            m_silence.start();
            return;
        }
    }
    m_waitingWhileHeld = 0;
    updateLink();
}

void Session::onHangUp()
{
    // The next board's first line must not be joined to this one's last, cut-off line.
    m_receiver.DiscardPartialLine();
    armCleanup(false);
    m_portWentAway = true;
    m_silence.stop();
    if (m_board.debugMode) {
        m_window->appendDebugLog("* " + QString::fromStdString(m_portName) +
                                 " went away; it is opened again when it is back");
    }
    // Its path comes back with the adapter (or the restarted board): then it is opened again.
    m_returnWatch.start();
    updateLink();
}

void Session::lookForAdapter()
{
    if (m_comm.IsOpen()) { // a command opened it meanwhile
        m_returnWatch.stop();
        return;
    }
    const std::optional<std::string> node = PortNode(m_portName);
    if (!node) {
        m_refusedNode.reset(); // gone: whatever comes next at the name is new
        return;
    }
    if (m_refusedNode == node)
        return; // the device that did not answer as the board
    // Only opened: nothing is sent that the operator did not ask for, and it is kept only when
    // the board shows itself. A port that exists but will not open yet (udev still setting its
    // group) is tried again at the next look.
    try {
        m_sender.EnsurePortOpen();
        m_returnWatch.stop();
        m_portWentAway = false;
        m_probation.start();
        if (m_board.debugMode) {
            m_window->appendDebugLog("* " + QString::fromStdString(m_portName) +
                                     " is there and open again");
        }
    } catch (const std::exception&) {
    }
    updateLink();
}

void Session::probationOver()
{
    if (!m_comm.IsOpen())
        return;
    // Another program's terminal, or another device under the adapter's name: let it go.
    m_refusedNode = PortNode(m_portName);
    m_comm.Close();
    m_receiver.DiscardPartialLine();
    armCleanup(false);
    if (m_board.debugMode) {
        m_window->appendDebugLog("* " + QString::fromStdString(m_portName) +
                                 " sent no line of the board: closed again, and opened only when "
                                 "another device appears there");
    }
    m_returnWatch.start();
    updateLink();
}

void Session::choosePort(const std::string& name)
{
    whenIdle([this, name] {
        // Nothing chosen keeps the port in use: an empty name would open no device at all.
        const std::string portName = name.empty() ? m_portName : name;
        // Exact comparison: a port chosen again in other letter case is a new name.
        const bool changed = portName != m_portName;
        if (changed) {
            m_comm.Close();
            m_portName = portName;
            m_returnWatch.stop();
            m_probation.stop();
            m_refusedNode.reset();
            m_portWentAway = false;
            m_silence.stop();
            m_ages = {}; // nothing on screen is from a board on this port
            m_knownPowerup = -1;
            m_saveOvertaken = false;
            m_received = 0;
            updateLink();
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

void Session::updateLink() noexcept
{
    const bool open = m_comm.IsOpen();
    if (open && !m_wasOpen)
        m_openedAt = QDateTime::currentDateTime();
    m_wasOpen = open;
    LinkStatus now;
    if (!open) {
        now.state = LinkState::NoPort;
        m_silence.stop();
    } else if (m_silence.isActive()) {
        now.state = LinkState::Answering;
    } else {
        now.state = LinkState::Silent;
        now.since = m_lastBoardLine.isValid() && m_lastBoardLine >= m_openedAt ? m_lastBoardLine
                                                                               : m_openedAt;
    }
    if (now.state != LinkState::Answering) {
        // Silence or a hang-up: what was current is what the board said last.
        for (ValuesAge* age :
             {&m_ages.base, &m_ages.coldstart, &m_ages.powerupCount, &m_ages.firmware}) {
            if (*age == ValuesAge::Live)
                *age = ValuesAge::LastKnown;
        }
    }
    now.ages = m_ages;
    now.demo = open && demo();
    const bool anyKnown = m_ages != ValueAges();
    now.values = now.state == LinkState::Answering ? ValuesAge::Live
                 : anyKnown                        ? ValuesAge::LastKnown
                                                   : ValuesAge::NotReadYet;
    if (now == m_link)
        return;
    const LinkState previous = std::exchange(m_link, now).state;
    if (now.state != previous) {
        emitEvent(now.state == LinkState::NoPort     ? SessionEvent::Kind::LinkClosed
                  : now.state == LinkState::Silent ? SessionEvent::Kind::LinkSilent
                                                   : SessionEvent::Kind::LinkLive);
    }
    emit linkChanged(m_link);
}

void Session::emitEvent(SessionEvent::Kind kind, const QString& detail)
{
    emit happened(SessionEvent{kind, QDateTime::currentDateTime(), detail});
}

QString SessionEvent::token() const
{
    switch (kind) {
    case Kind::Step:
        return "step " + detail;
    case Kind::Zero:
        return "zero";
    case Kind::SaveSent:
        return "save sent";
    case Kind::SaveOk:
        return "save ok";
    case Kind::SaveFailed:
        return "save failed";
    case Kind::SaveNotConfirmed:
        return "save not confirmed";
    case Kind::Reload:
        return "reload";
    case Kind::LinkClosed:
        return "link closed";
    case Kind::LinkSilent:
        return "link silent";
    case Kind::LinkLive:
        return "link live";
    case Kind::Restarted:
        return "restart " + detail;
    }
    return {};
}

void Session::heardBoardLine(unsigned reported)
{
    m_received |= reported;
    constexpr unsigned values = Reported::Base | Reported::Coldstart | Reported::Adc |
                                Reported::EngineTemperature | Reported::PowerupCount;
    if (!(reported & values))
        return;
    BoardSample sample;
    sample.time = QDateTime::currentDateTime();
    sample.reported = reported;
    const DisplayValues shown = ComputeDisplay(m_board, m_texts);
    if (m_received & Reported::Base) {
        sample.baseRaw = m_board.baseCorrection;
        sample.basePercent = BasePercent(m_board.baseCorrection);
    }
    if (m_received & Reported::Coldstart)
        sample.coldstartPercent = shown.coldstartPosition;
    if (m_received & Reported::Adc)
        sample.adc = m_board.adcValue;
    if (m_received & Reported::EngineTemperature)
        sample.engineTemperature = m_board.engineTemperature;
    if (m_received & Reported::PowerupCount)
        sample.powerupCount = m_board.powerupCount;
    emit sampled(sample);
}

void Session::awaitAcknowledgement(EepromOp op)
{
    m_awaited = op;
    m_acknowledgement.start();
}

void Session::acknowledgementOverdue()
{
    // Told once; a late "!" is still taken as the result.
    if (m_board.pendingEeprom != m_awaited || m_awaited == EepromOp::None)
        return;
    const bool save = m_awaited == EepromOp::Save;
    m_awaited = EepromOp::None;
    if (save) {
        showSaveResult(SaveResult::NotConfirmed);
    } else if (m_board.debugMode) {
        m_window->appendDebugLog("* " + text(added::ReloadNotConfirmed));
    }
}

void Session::whenIdle(std::function<void()> command)
{
    m_probation.stop(); // the operator uses the port as it is
    if (m_rescanStep)
        m_held.push_back(std::move(command));
    else
        command();
}

void Session::changed()
{
    if (m_unsaved)
        return;
    const bool known =
        m_ages.base != ValuesAge::NotReadYet && m_ages.coldstart != ValuesAge::NotReadYet;
    m_savedValues = known ? std::optional(m_display) : std::nullopt;
    m_unsaved = true;
    emit unsavedChanged(true);
}

QString Session::DefaultHistoryFile()
{
    // Beside the program's own data folder, under the product's short name on every system.
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QFileInfo(appData).dir().filePath("Brenvo/save-history.csv");
}

namespace
{

QStringList CsvFields(const QString& line)
{
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.last() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields << QString();
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

constexpr const char* HistoryHeader =
    "time,port,product_id,firmware_version,base_raw,base_percent,coldstart_percent";

} // namespace

void Session::recordSave()
{
    const DisplayValues shown = ComputeDisplay(m_board, m_texts);
    QString percent = Decode(shown.baseText);
    percent.chop(1);
    QString coldstart = Decode(shown.coldstartText);
    coldstart.chop(1);
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList row{RecordingTime(now),
                          CsvField(QString::fromStdString(m_portName)),
                          CsvField(Decode(m_board.productId)),
                          CsvField(Decode(m_board.firmwareVersion)),
                          QString::number(m_board.baseCorrection),
                          percent,
                          coldstart};
    QString reason;
    if (!QDir().mkpath(QFileInfo(m_historyFile).absolutePath())) {
        reason = "its folder cannot be made";
    } else {
        QFile file(m_historyFile);
        const bool fresh = !file.exists() || file.size() == 0;
        // CR LF on every system, as RFC 4180 has it.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            reason = file.errorString();
        } else {
            const QByteArray line =
                (fresh ? QByteArray(HistoryHeader) + "\r\n" : QByteArray()) +
                row.join(',').toUtf8() + "\r\n";
            if (file.write(line) != line.size() || !file.flush())
                reason = file.errorString();
        }
    }
    if (!reason.isEmpty() && !std::exchange(m_historyFailed, true) && m_board.debugMode) {
        m_window->appendDebugLog("* The save history " + QDir::toNativeSeparators(m_historyFile) +
                                 " cannot be written: " + reason);
    }
}

QList<QStringList> Session::recentSaves(int count) const
{
    QFile file(m_historyFile);
    // A history of years is still small; a file that is not one is not read.
    if (!QFileInfo(m_historyFile).isFile() || file.size() > 4 * 1024 * 1024 ||
        !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<QStringList> rows;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line == HistoryHeader)
            continue;
        rows << CsvFields(line);
        if (rows.size() > count)
            rows.removeFirst();
    }
    return rows;
}

void Session::setSaved()
{
    m_savedValues.reset();
    if (!std::exchange(m_unsaved, false))
        return;
    emit unsavedChanged(false);
}

QString Session::unsavedChanges() const
{
    QStringList parts;
    if (m_savedValues) {
        const QString arrow = QString(" ") + QChar(0x2192) + " ";
        if (m_savedValues->baseText != m_display.baseText)
            parts << text(added::BaseChange)
                         .arg(Decode(m_savedValues->baseText) + arrow + Decode(m_display.baseText));
        if (m_savedValues->coldstartText != m_display.coldstartText)
            parts << text(added::ColdstartChange)
                         .arg(Decode(m_savedValues->coldstartText) + arrow +
                              Decode(m_display.coldstartText));
    }
    return parts.isEmpty() ? text(added::NotSavedChanges) : parts.join(", ");
}

void Session::step(AdjustGroup group, protocol::Step step)
{
    whenIdle([=, this] {
        if (guarded([&] { m_parameters.Step(group, step); })) {
            emitEvent(SessionEvent::Kind::Step, StepName(group, step));
            changed();
        }
    });
}

void Session::reload()
{
    whenIdle([this] {
        m_saveOvertaken = m_saveOvertaken || m_board.pendingEeprom == EepromOp::Save;
        if (guarded([this] { m_parameters.Reload(); })) {
            emitEvent(SessionEvent::Kind::Reload);
            awaitAcknowledgement(EepromOp::Reload);
        }
    });
}

void Session::save()
{
    whenIdle([this] {
        if (guarded([this] { m_parameters.Save(); })) {
            emitEvent(SessionEvent::Kind::SaveSent);
            awaitAcknowledgement(EepromOp::Save);
        }
    });
}

void Session::zero()
{
    whenIdle([this] {
        if (guarded([this] { m_parameters.Zero(); })) {
            emitEvent(SessionEvent::Kind::Zero);
            changed();
        }
    });
}

void Session::rescan()
{
    whenIdle([this] {
        // On a freshly opened port, whatever board is there now.
        m_comm.Close();
        updateLink();
        m_rescanStep = 0;
        rescanNext();
    });
}

void Session::rescanNext()
{
    if (!m_rescanStep)
        return;
    const std::size_t step = *m_rescanStep;
    // A failed command ends the rescan as the error box tells it.
    if (step < ParameterCommands::RescanCommands.size() &&
        guarded([&] { m_parameters.RescanStep(step); })) {
        m_rescanStep = step + 1;
        m_rescanPause.start();
        return;
    }
    m_rescanStep.reset();
    // What the operator asked for meanwhile, in order.
    for (auto held = std::exchange(m_held, {}); auto& command : held)
        whenIdle(std::move(command));
}

void Session::writeRegister(std::uint8_t value)
{
    whenIdle([=, this] { guarded([&] { m_panel.WriteRegister(value); }); });
}

void Session::setVersionQuery(bool on)
{
    m_versionQueryFailing = false;
    if (on)
        m_versionTimer.start();
    else
        m_versionTimer.stop();
}

void Session::queryVersion()
{
    if (m_rescanStep || m_probation.isActive())
        return; // the next tick asks; nothing goes to a device not known to be the board
    // Every tick fails alike while the port is missing: one box per run of failures.
    guarded([this] { m_panel.QueryVersion(); }, &m_versionQueryFailing);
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
