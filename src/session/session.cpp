#include "session.h"

#include "portadvice.h"

Session::Session(DeviceView& view, SessionWindow& window, QObject* parent)
    : QObject(parent), m_view(view), m_window(window)
{
    m_comm.OnRxChar = [this](TComm& sender, int count) {
        // A burst's log lines reach the panes together.
        m_window.holdLogs();
        guarded([&] { m_receiver.CommRxChar(sender, count); });
        m_window.releaseLogs();
    };
    m_comm.OnHangUp = [this](TComm&) { onHangUp(); };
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
    m_cleanupTimer.start();
}

void Session::FormDestroy() noexcept
{
    m_state.languageStrings.reset();
    m_comm.Close();
}

void Session::showError(const std::string& message, bool* failing, const QString& detail) noexcept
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
    m_window.showErrorBox(message, detail);
    m_errorBoxOpen = false;
}

QString Session::portAdvice(const ECommError& error) noexcept
{
    try {
        const QString advice = PortAdvice(m_state, m_comm.DevicePath(), error.code(),
                                          m_portWentAway && error.code() > 0);
        m_portWentAway = false;
        return advice;
    } catch (...) {
        return {}; // the error itself is still told
    }
}

void Session::onHangUp()
{
    // The next board's first line must not be joined to this one's last, cut-off line.
    m_receiver.DiscardPartialLine();
    m_portWentAway = true;
    if (m_state.debugMode) {
        m_window.appendDebugLog("* " + QString::fromStdString(m_state.portName) +
                                " went away; the next command reopens it");
    }
}

void Session::step(AdjustGroup group, protocol::Step step)
{
    guarded([&] { m_parameters.Step(group, step); });
}

void Session::reload()
{
    guarded([this] { m_parameters.Reload(); });
}

void Session::save()
{
    guarded([this] { m_parameters.Save(); });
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
}
