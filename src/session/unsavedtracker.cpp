/*
 * Keeps a flag for values not yet in the board's EEPROM, with the values before the first change
 * as a baseline. changed() raises the flag; a matching report, an acknowledgement or a restart
 * lowers it. awaiting() times each answer and marks a reload sent over a pending save, which
 * acknowledged() then takes into account.
 */
#include "unsavedtracker.h"

#include "addedtexts.h"
#include "decode.h"
#include "interpreter.h"

#include <QStringList>

#include <utility>

UnsavedTracker::UnsavedTracker(Clock& clock, QObject* parent)
    : QObject(parent), m_acknowledgement(clock.timer([this] {
          // Told once; a late "!" is still taken as the result.
          emit overdue(std::exchange(m_awaited, EepromOp::None));
      }))
{
}

void UnsavedTracker::changed(const std::optional<DisplayValues>& shown,
                             const std::optional<BoardValues>& values)
{
    // Later steps must not move the baseline: after 128, 129 and 130 it is still 128, so going
    // back to 128 clears the flag.
    if (m_unsaved)
        return;
    m_savedValues = shown;
    m_saved = values;
    m_unsaved = true;
    emit unsavedChanged(true);
}

void UnsavedTracker::reported(const BoardValues& now)
{
    if (!m_unsaved || !m_saved || now != *m_saved)
        return;
    m_unsaved = false;
    emit unsavedChanged(false);
}

void UnsavedTracker::awaiting(EepromOp op, bool savePending)
{
    // Once set, the mark survives a second reload with no save pending; only an acknowledgement or
    // another port clears it.
    if (op == EepromOp::Reload)
        m_saveOvertaken = m_saveOvertaken || savePending;
    m_awaited = op;
    m_acknowledgement->start(AcknowledgementMs);
}

bool UnsavedTracker::acknowledged(unsigned reported)
{
    if (reported & (Reported::SaveOk | Reported::ReloadOk)) {
        // The "!" that a reload overtook may be the save's: it confirms neither.
        if (std::exchange(m_saveOvertaken, false))
            return false;
        setSaved();
        return reported & Reported::SaveOk;
    }
    // Other acknowledgements end the overtaken state too, but the values stay unsaved.
    if (reported & Reported::Acknowledgements)
        m_saveOvertaken = false;
    return false;
}

bool UnsavedTracker::restarted()
{
    // Read first, because setSaved() clears the flag.
    const bool lost = m_unsaved;
    setSaved();
    return lost;
}

void UnsavedTracker::setSaved()
{
    m_savedValues.reset();
    m_saved.reset();
    // The baseline is dropped either way; the signal goes out only if the flag was up.
    if (!std::exchange(m_unsaved, false))
        return;
    emit unsavedChanged(false);
}

QString UnsavedTracker::changes(const DisplayValues& now,
                                const std::function<QString(const AddedText&)>& text) const
{
    QStringList parts;
    if (m_savedValues) {
        const QString arrow = QString(" ") + QChar(0x2192) + " ";
        if (m_savedValues->baseText != now.baseText)
            parts << text(added::BaseChange)
                         .arg(Decode(m_savedValues->baseText) + arrow + Decode(now.baseText));
        if (m_savedValues->coldstartText != now.coldstartText)
            parts << text(added::ColdstartChange)
                         .arg(Decode(m_savedValues->coldstartText) + arrow +
                              Decode(now.coldstartText));
    }
    return parts.isEmpty() ? text(added::NotSavedChanges) : parts.join(", ");
}
