#pragma once

#include "devicestate.h"
#include "protocol.h"

#include <array>
#include <chrono>
#include <string_view>

class CommandSender;

// The operator's everyday actions: stepping the two parameters, reload, save, zero, rescan.
class ParameterCommands
{
public:
    ParameterCommands(DeviceState& state, CommandSender& sender) : m_state(state), m_sender(sender)
    {
    }

    // A step goes out in the short form only when the board is known to address the group.
    void Step(AdjustGroup group, protocol::Step step);
    void Reload();
    void Save();
    void Zero();
    // A rescan asks for the identification on a freshly opened port, one command after the
    // other with a pause after each; the session sequences it. Sends command `step`.
    void RescanStep(std::size_t step);
    static constexpr std::array<std::string_view, 4> RescanCommands{
        protocol::Identify, protocol::QueryProductId, protocol::QueryProductDate,
        protocol::QueryProductItemId};
    static constexpr std::chrono::milliseconds RescanPause{200};

private:
    DeviceState& m_state;
    CommandSender& m_sender;
};
