#pragma once

#include "devicestate.h"

#include <cstdint>
#include <string>

class CommandSender;
class ReceiveHandler;

// Working the protocol by hand: typed commands, simulated board lines, raw register writes and
// the periodic version query.
class EngineeringPanel
{
public:
    EngineeringPanel(CommandSender& sender, ReceiveHandler& receiver)
        : m_sender(sender), m_receiver(receiver)
    {
    }

    // The text and one CR, unaltered; the log line leaves the CR out.
    void SendTypedText(const std::string& text);
    // The text and one CR fed to the interpreter as if the board had sent it; no port needed.
    void InjectSimulatedLine(const std::string& text);
    void WriteRegister(std::uint8_t value);
    void QueryVersion();

private:
    CommandSender& m_sender;
    ReceiveHandler& m_receiver;
};
