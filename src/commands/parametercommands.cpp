#include "parametercommands.h"

#include "commandsender.h"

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

void ParameterCommands::RescanStep(std::size_t step)
{
    m_sender.SendCommand(RescanCommands.at(step));
}
