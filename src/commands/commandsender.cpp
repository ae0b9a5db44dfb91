/*
 * Stores each command in the shared state, opens the port if needed, writes the bytes, then traces
 * them.
 */
#include "commandsender.h"

#include "tcomm.h"

void CommandSender::EnsurePortOpen()
{
    if (m_comm.IsOpen())
        return;
    m_comm.SetDeviceName(m_portName);
    m_comm.Open();
    m_state.adjustGroup = AdjustGroup::None;
}

bool CommandSender::SendCommand(std::string_view command)
{
    // Set before the port opens, so it stays current even when opening throws.
    m_state.currentCommand = command;
    return SendRaw(m_state.currentCommand, m_state.currentCommand);
}

bool CommandSender::SendRaw(const std::string& text, const std::string& logText)
{
    EnsurePortOpen();
    m_comm.Write(text.data(), static_cast<int>(text.size()));
    // Logged even if the link refused the bytes; only the return value tells.
    LogSent(logText);
    return m_comm.LastWriteTaken();
}

void CommandSender::LogSent(const std::string& text)
{
    if (Traced(m_state))
        m_view.appendPortLog("@ sent to ", m_portName, ": " + text);
}
