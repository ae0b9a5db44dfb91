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
    operatorCommand();
    m_sequencer.whenIdle([=, this] {
        const std::optional<BoardValues> before = liveValues();
        if (!sendStep(group, step))
            return;
        if (before)
            noteUndoable(*before);
        std::optional<int> value;
        if (before)
            value = group == AdjustGroup::Coldstart ? before->coldstartPercent : before->baseRaw;
        m_steps.sent(group, step, value);
    });
}

bool Session::sendStep(AdjustGroup group, protocol::Step step)
{
    if (!command([&] { m_parameters.Step(group, step); }))
        return false;
    event(SessionEvent::Kind::Step, StepName(group, step));
    const ValueAges& ages = link().ages;
    const bool known =
        ages.base != ValuesAge::NotReadYet && ages.coldstart != ValuesAge::NotReadYet;
    m_unsaved.changed(
        known ? std::optional(m_display) : std::nullopt,
        known ? std::optional(BoardValues{m_board.baseCorrection, m_board.coldstartCorrection})
              : std::nullopt);
    return true;
}

void Session::reload()
{
    operatorCommand();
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
    operatorCommand();
    m_sequencer.whenIdle([this] {
        if (command([this] { m_parameters.Save(); })) {
            event(SessionEvent::Kind::SaveSent);
            m_unsaved.awaiting(EepromOp::Save, false);
        }
    });
}

void Session::zero()
{
    operatorCommand();
    m_sequencer.whenIdle([this] {
        const std::optional<BoardValues> before = liveValues();
        if (command([this] { m_parameters.Zero(); })) {
            event(SessionEvent::Kind::Zero);
            if (before)
                noteUndoable(*before);
            const ValueAges& ages = link().ages;
            const bool known =
                ages.base != ValuesAge::NotReadYet && ages.coldstart != ValuesAge::NotReadYet;
            m_unsaved.changed(known ? std::optional(m_display) : std::nullopt,
                              known ? std::optional(BoardValues{m_board.baseCorrection,
                                                                m_board.coldstartCorrection})
                                    : std::nullopt);
        }
    });
}

void Session::rescan()
{
    operatorCommand();
    m_sequencer.whenIdle([this] {
        // On a freshly opened port, whatever board is there now.
        m_comm.Close();
        m_link.refresh();
        m_sequencer.startRescan();
    });
}

void Session::writeRegister(std::uint8_t value)
{
    operatorCommand();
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

int Session::mark()
{
    event(SessionEvent::Kind::Marker, QString::number(++m_markers));
    return m_markers;
}

void Session::noteMarker(int number, const QString& note)
{
    QString line = note.simplified(); // one line in a cell and in the read-out
    if (!line.isEmpty())
        event(SessionEvent::Kind::MarkerNote, QString::number(number) + ' ' + line);
}
