#include "session.h"

// The operator's commands: each goes out when no rescan runs, through the one guard, and tells
// the board feed and the not-saved tracking what it did.

namespace
{

// A step as a recording names it: the group's letter, then + or - once for a small step and
// twice for a big one.
QString StepName(AdjustGroup group, protocol::Step step)
{
    const QString letter = group == AdjustGroup::Coldstart ? "C" : "B";
    switch (step) {
    case protocol::Step::SmallIncrease:
        return letter + "+";
    case protocol::Step::BigIncrease:
        return letter + "++";
    case protocol::Step::SmallDecrease:
        return letter + "-";
    case protocol::Step::BigDecrease:
        return letter + "--";
    }
    return letter;
}

} // namespace

QString Session::unsavedChanges() const
{
    return m_unsaved.changes(m_display, [this](const AddedText& t) { return text(t); });
}

void Session::step(AdjustGroup group, protocol::Step step)
{
    m_sequencer.whenIdle([=, this] {
        if (command([&] { m_parameters.Step(group, step); })) {
            event(SessionEvent::Kind::Step, StepName(group, step));
            const ValueAges& ages = link().ages;
            const bool known =
                ages.base != ValuesAge::NotReadYet && ages.coldstart != ValuesAge::NotReadYet;
            m_unsaved.changed(known ? std::optional(m_display) : std::nullopt);
        }
    });
}

void Session::reload()
{
    m_sequencer.whenIdle([this] {
        const bool savePending = m_board.pendingEeprom == EepromOp::Save;
        if (command([this] { m_parameters.Reload(); })) {
            event(SessionEvent::Kind::Reload);
            m_unsaved.awaiting(EepromOp::Reload, savePending);
        }
    });
}

void Session::save()
{
    m_sequencer.whenIdle([this] {
        if (command([this] { m_parameters.Save(); })) {
            event(SessionEvent::Kind::SaveSent);
            m_unsaved.awaiting(EepromOp::Save, false);
        }
    });
}

void Session::zero()
{
    m_sequencer.whenIdle([this] {
        if (command([this] { m_parameters.Zero(); })) {
            event(SessionEvent::Kind::Zero);
            const ValueAges& ages = link().ages;
            const bool known =
                ages.base != ValuesAge::NotReadYet && ages.coldstart != ValuesAge::NotReadYet;
            m_unsaved.changed(known ? std::optional(m_display) : std::nullopt);
        }
    });
}

void Session::rescan()
{
    m_sequencer.whenIdle([this] {
        // On a freshly opened port, whatever board is there now.
        m_comm.Close();
        m_link.refresh();
        m_sequencer.startRescan();
    });
}

void Session::writeRegister(std::uint8_t value)
{
    m_sequencer.whenIdle([=, this] { command([&] { m_panel.WriteRegister(value); }); });
}

void Session::setVersionQuery(bool on)
{
    m_versionQueryFailing = false;
    m_sequencer.setPeriodicQuery(on);
}

void Session::queryVersion()
{
    // Every tick fails alike while the port is missing: one box per run of failures.
    guarded([this] { m_panel.QueryVersion(); }, &m_versionQueryFailing);
    m_link.refresh();
}
