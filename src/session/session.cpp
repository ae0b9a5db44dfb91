#include "session.h"

#include "cp1250.h"
#include "languagefile.h"
#include "portadvice.h"
#include "settingsstore.h"

Session::Session(DeviceView& view, SessionWindow& window, QObject* parent)
    : QObject(parent), m_view(view), m_window(window)
{
    m_comm.OnRxChar = [this](TComm& sender, int count) { onBytes(sender, count); };
    m_comm.OnHangUp = [this](TComm&) { onHangUp(); };
    m_silence.setSingleShot(true);
    m_silence.setInterval(AnswerWindowMs);
    connect(&m_silence, &QTimer::timeout, this, [this] { updateLink(); });
    m_returnWatch.setInterval(ReturnWatchMs);
    connect(&m_returnWatch, &QTimer::timeout, this, &Session::lookForAdapter);
    m_acknowledgement.setSingleShot(true);
    m_acknowledgement.setInterval(AcknowledgementMs);
    connect(&m_acknowledgement, &QTimer::timeout, this, &Session::acknowledgementOverdue);
    m_cleanupTimer.setInterval(ReceiveHandler::CleanupIntervalMs);
    connect(&m_cleanupTimer, &QTimer::timeout, this, &Session::tRS232CleanupTimer);
    m_versionTimer.setInterval(VersionQueryIntervalMs);
    connect(&m_versionTimer, &QTimer::timeout, this, &Session::tSorozatTimer);
}

Session::~Session()
{
    m_comm.OnRxChar = nullptr;
    m_comm.OnHangUp = nullptr;
    m_comm.Close();
}

void Session::FormCreate()
{
    m_state.languageStrings.emplace();
    m_state.powerupCount = -1;
    RefreshDisplay(m_state, m_view);
    m_state.adjustGroup = AdjustGroup::None;
    m_state.powerupLabel = "Powerup:";
    m_window.showLink(m_link);
}

void Session::FormDestroy() noexcept
{
    m_state.languageStrings.reset();
    m_comm.Close();
}

void Session::showError(const std::string& message, bool* failing,
                        const std::function<QString()>& detail) noexcept
{
    const bool repeated = failing && *failing;
    if (failing)
        *failing = true;
    // Errors while a box is open, or repeats of one, must not pile box upon box.
    if (m_errorBoxOpen || repeated) {
        if (m_state.debugMode)
            m_window.appendDebugLog("* " + QString::fromStdString(message));
        return;
    }
    m_errorBoxOpen = true;
    m_window.releaseLogs();
    QString informative;
    try {
        if (detail)
            informative = detail();
    } catch (...) {
        // the error itself is still told
    }
    m_window.showErrorBox(message, informative);
    m_errorBoxOpen = false;
}

QString Session::portAdvice(const ECommError& error) noexcept
{
    try {
        // A first start: no device to advise on, only where a port is chosen.
        if (m_state.portName == SettingsStore::NoPortYet)
            return QString::fromStdString(
                DecodeCp1250Utf8(LanguageText(m_state, added::NoPortChosen)));
        const QString advice = PortAdvice(m_state, ProbePort(m_comm.DevicePath(), error.kind()),
                                          error.kind(), error.code(), m_portWentAway);
        m_portWentAway = false;
        return advice;
    } catch (...) {
        return {}; // the error itself is still told
    }
}

void Session::onBytes(TComm& sender, int count)
{
    // A burst's log lines reach the panes together.
    m_window.holdLogs();
    guarded([&] { m_receiver.CommRxChar(sender, count); });
    armCleanup(true);
    if (m_receiver.takeLineHeard()) {
        m_valuesRead = true;
        m_silence.start();
        m_quietSince = {};
        updateLink();
    }
    m_window.releaseLogs();
}

void Session::onHangUp()
{
    // The next board's first line must not be joined to this one's last, cut-off line.
    m_receiver.DiscardPartialLine();
    armCleanup(false);
    m_portWentAway = true;
    m_silence.stop();
    if (m_state.debugMode) {
        m_window.appendDebugLog("* " + QString::fromStdString(m_state.portName) +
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
    if (!TComm::Present(m_state.portName))
        return;
    // Only opened: nothing is sent that the operator did not ask for. A port that exists but
    // will not open yet (udev still setting its group) is tried again at the next look.
    try {
        m_sender.EnsurePortOpen();
        m_returnWatch.stop();
        m_portWentAway = false;
        if (m_state.debugMode) {
            m_window.appendDebugLog("* " + QString::fromStdString(m_state.portName) +
                                    " is back and open again");
        }
    } catch (const std::exception&) {
    }
    updateLink();
}

void Session::portChanged()
{
    m_returnWatch.stop();
    m_portWentAway = false;
    m_valuesRead = false;
    m_silence.stop();
    updateLink();
}

void Session::updateLink() noexcept
{
    LinkStatus now;
    if (!m_comm.IsOpen()) {
        now.state = LinkState::NoPort;
        m_quietSince = {};
    } else if (m_silence.isActive()) {
        now.state = LinkState::Answering;
    } else {
        now.state = LinkState::Silent;
        if (!m_quietSince.isValid())
            m_quietSince = QDateTime::currentDateTime();
        now.since = m_quietSince;
    }
    now.values = now.state == LinkState::Answering ? ValuesAge::Live
                 : m_valuesRead                    ? ValuesAge::LastKnown
                                                   : ValuesAge::NotReadYet;
    if (now == m_link)
        return;
    m_link = now;
    m_window.showLink(m_link);
}

void Session::awaitAcknowledgement(EepromOp op)
{
    m_awaited = op;
    m_acknowledgement.start();
}

void Session::acknowledgementOverdue()
{
    // Told once; a late "!" is still taken as the result.
    if (m_state.pendingEeprom != m_awaited || m_awaited == EepromOp::None)
        return;
    const bool save = m_awaited == EepromOp::Save;
    m_awaited = EepromOp::None;
    if (save) {
        m_window.releaseLogs();
        m_view.showSaveResult(m_state.savingCaptionText,
                              LanguageText(m_state, added::SaveNotConfirmed));
    } else if (m_state.debugMode) {
        m_view.appendDebugLog("* " + LanguageText(m_state, added::ReloadNotConfirmed));
    }
}

void Session::step(AdjustGroup group, protocol::Step step)
{
    guarded([&] { m_parameters.Step(group, step); });
}

void Session::reload()
{
    if (guarded([this] { m_parameters.Reload(); }))
        awaitAcknowledgement(EepromOp::Reload);
}

void Session::save()
{
    if (guarded([this] { m_parameters.Save(); }))
        awaitAcknowledgement(EepromOp::Save);
}

void Session::zero()
{
    guarded([this] { m_parameters.Zero(); });
}

void Session::rescan()
{
    guarded([this] { m_parameters.Rescan(); });
}

void Session::writeRegister(std::uint8_t value)
{
    guarded([&] { m_panel.WriteRegister(value); });
}

void Session::setVersionQuery(bool on)
{
    m_versionQueryFailing = false;
    if (on)
        m_versionTimer.start();
    else
        m_versionTimer.stop();
}

void Session::tSorozatTimer()
{
    // Every tick fails alike while the port is missing: one box per run of failures.
    guarded([this] { m_panel.QueryVersion(); }, &m_versionQueryFailing);
}

void Session::tRS232CleanupTimer()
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
