#pragma once

#include "clock.h"
#include "devicestate.h"

#include "valuesapply.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Whether the board runs on values not saved to its EEPROM: from a step or zero sent until the
// board confirms a save or a reload, or restarts on what its EEPROM holds. It also awaits each
// save's and reload's acknowledgement, and tells when one is overdue.
class UnsavedTracker : public QObject
{
    Q_OBJECT
public:
    explicit UnsavedTracker(Clock& clock, QObject* parent = nullptr);

    bool unsaved() const { return m_unsaved; }
    // The values at the first change since the last confirmed save or reload, when the board
    // had reported them.
    const std::optional<DisplayValues>& savedValues() const { return m_savedValues; }

    // A step or zero went out; `shown` is what the board had reported, when it had, and
    // `values` the same in the board's units.
    void changed(const std::optional<DisplayValues>& shown,
                 const std::optional<BoardValues>& values = std::nullopt);
    // The board reported both values: when they are those of the last confirmed save or reload
    // again (every step undone), nothing is unsaved, though nothing was saved.
    void reported(const BoardValues& now);
    // A save or a reload went out; `savePending` whether a save's answer is still awaited.
    void awaiting(EepromOp op, bool savePending);
    // An EEPROM acknowledgement came (Reported flags). Returns whether it confirms a save.
    bool acknowledged(unsigned reported);
    // The board restarted and runs on what its EEPROM holds: returns whether something was lost.
    bool restarted();
    // Another port: an answer awaited from the old one means nothing here.
    void portChanged() { m_saveOvertaken = false; }

    // What changed, in the language in use ("base 25.10% -> 28.24%"), as far as it is known.
    QString changes(const DisplayValues& now,
                    const std::function<QString(const AddedText&)>& text) const;

    // A save or reload is acknowledged at once; after this the operator is told.
    static constexpr int AcknowledgementMs = 3000;

signals:
    void unsavedChanged(bool unsaved);
    // No answer came in time: the operation, if the board's record still awaits it.
    void overdue(EepromOp op);

private:
    void setSaved();

    std::unique_ptr<ClockTimer> m_acknowledgement;
    EepromOp m_awaited = EepromOp::None;
    bool m_unsaved = false;
    std::optional<DisplayValues> m_savedValues;
    std::optional<BoardValues> m_saved; // the same, in the board's units
    bool m_saveOvertaken = false;       // a reload went out before the save's answer came
};
