#pragma once

#include "devicestate.h"

#include <cstdint>
#include <string>

class CommandSender;

// Working the protocol by hand: typed commands, simulated board lines, raw register writes and
// the periodic version query.
class EngineeringPanel
{
public:
    EngineeringPanel(DeviceState& state, DeviceView& view, CommandSender& sender)
        : m_state(state), m_view(view), m_sender(sender)
    {
    }

    // The text and one CR, unaltered; the log line leaves the CR out.
    void SendTypedText(const std::string& text);
    // The text and one CR fed to the interpreter as if the board had sent it; no port needed.
    void InjectSimulatedLine(const std::string& text);
    void WriteRegister(std::uint8_t value);
    void QueryVersion();

private:
    DeviceState& m_state;
    DeviceView& m_view;
    CommandSender& m_sender;
};
