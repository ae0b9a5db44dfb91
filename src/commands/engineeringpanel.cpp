/*
 * Passes hand-made text out through the sender or straight into the receiver. Only the version
 * query goes through SendCommand and becomes the current command; typed text and register writes
 * leave that record alone.
 */
#include "engineeringpanel.h"

#include "commandsender.h"
#include "protocol.h"
#include "receivehandler.h"

void EngineeringPanel::SendTypedText(const std::string& text)
{
    m_sender.SendRaw(text + protocol::CR, text);
}

void EngineeringPanel::InjectSimulatedLine(const std::string& text)
{
    const std::string line = text + protocol::CR;
    m_sender.LogSent(line);
    m_receiver.InjectLine(line);
}

void EngineeringPanel::WriteRegister(std::uint8_t value)
{
    const std::string command = protocol::RegisterWriteCommand(value);
    m_sender.SendRaw(command, command);
}

void EngineeringPanel::QueryVersion()
{
    m_sender.SendCommand(protocol::VersionQuery);
}
