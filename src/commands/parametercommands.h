#pragma once

#include "devicestate.h"
#include "protocol.h"

#include <chrono>
#include <functional>

class CommandSender;
class TComm;

// The operator's everyday actions: stepping the two parameters, reload, save, zero, rescan.
class ParameterCommands
{
public:
    using Pause = std::function<void(std::chrono::milliseconds)>;

    ParameterCommands(DeviceState& state, CommandSender& sender, TComm& comm);

    // A step goes out in the short form only when the board is known to address the group.
    void Step(AdjustGroup group, protocol::Step step);
    void Reload();
    void Save();
    void Zero();
    // Closes the port, then asks for the identification with a blocking pause after each.
    void Rescan();

    // The rescan's pauses; blocking the calling thread by default.
    void setPause(Pause pause) { m_pause = std::move(pause); }
    static constexpr std::chrono::milliseconds RescanPause{200};

private:
    DeviceState& m_state;
    CommandSender& m_sender;
    TComm& m_comm;
    Pause m_pause;
};
