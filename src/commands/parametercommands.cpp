#include "parametercommands.h"

#include "commandsender.h"
#include "tcomm.h"

#include <thread>

ParameterCommands::ParameterCommands(DeviceState& state, CommandSender& sender, TComm& comm)
    : m_state(state), m_sender(sender), m_comm(comm),
      m_pause([](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); })
{
}

void ParameterCommands::Step(AdjustGroup group, protocol::Step step)
{
    // Opened first: a fresh opening forgets the group, so this step goes out in full.
    m_sender.EnsurePortOpen();
    const char letter =
        group == AdjustGroup::Base ? protocol::BaseLetter : protocol::ColdstartLetter;
    // Only a step the link took addresses the group; otherwise the next one repeats the full form.
    if (m_sender.SendCommand(protocol::StepCommand(letter, step, m_state.adjustGroup == group)))
        m_state.adjustGroup = group;
}

void ParameterCommands::Reload()
{
    m_state.pendingEeprom = EepromOp::Reload;
    m_sender.SendCommand(protocol::Reload);
}

void ParameterCommands::Save()
{
    m_state.pendingEeprom = EepromOp::Save;
    m_sender.SendCommand(protocol::Save);
}

void ParameterCommands::Zero()
{
    m_sender.SendCommand(protocol::Zero);
}

void ParameterCommands::Rescan()
{
    m_comm.Close();
    for (std::string_view command : {protocol::Identify, protocol::QueryProductId,
                                     protocol::QueryProductDate, protocol::QueryProductItemId}) {
        m_sender.SendCommand(command);
        m_pause(RescanPause);
    }
}
