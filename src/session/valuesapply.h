#pragma once

// Bringing the board to given values. It takes no "set value" command, only its steps, so this
// is a closed loop: one step at a time, each sent once the board has reported the result of the
// last, with the step sizes learnt from its answers; then a save, its acknowledgement, and the
// board's next report of both values, which must equal the target.

#include "devicestate.h"
#include "protocol.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// The two values the board keeps, in its own units.
struct BoardValues {
    int baseRaw = 0;          // 0 to BaseMaximum
    int coldstartPercent = 0; // 0 to ColdstartMaximum
    bool operator==(const BoardValues&) const = default;
};

inline constexpr int BaseMaximum = 255;
inline constexpr int ColdstartMaximum = 400;

// The sizes of the board's steps in raw units, each once an answer of the board's showed it.
struct StepSizes {
    std::optional<int> small;
    std::optional<int> big;
    bool operator==(const StepSizes&) const = default;
};

// One step of a plan.
struct PlannedStep {
    AdjustGroup group = AdjustGroup::Base;
    protocol::Step step = protocol::Step::SmallIncrease;
    int expected = 0; // the group's value after it
    bool operator==(const PlannedStep&) const = default;
};

// The way from the board's values to a target.
struct ApplyPlan {
    BoardValues from;
    BoardValues target;
    // Where the steps lead: the target, or the nearest value the steps can reach.
    BoardValues reaches;
    bool exact = true;
    std::vector<PlannedStep> steps;
    // Whether every step size the plan uses was learnt; otherwise the plan takes the sizes the
    // menu names (3 % and 12.5 % of the range) until the board's answers tell.
    bool sizesKnown = true;
};

// Why an apply ended.
enum class ApplyEnd {
    Verified,     // the board reported the target after its save was acknowledged
    Reached,      // without a save (undo, redo, or asked so): the board reported the target
    Silent,       // the board fell silent
    Unanswered,   // a step was not answered within a second, twice
    Unexpected,   // the board reported something the steps cannot explain
    OtherBoard,   // another board answers now (it restarted, or another product id)
    Stopped,      // the operator pressed Escape or stopped it
    OperatorStep, // the operator sent a command of their own
    SaveFailed,   // the board answered the save with a failure, or not at all
    NoPort,       // the link closed, or could not be opened
};

struct ApplyProgress {
    int sent = 0;    // steps sent so far
    int planned = 0; // steps sent and still to send, as the plan stands now
    std::optional<BoardValues> now;
    enum class Phase { Stepping, Saving, Verifying } phase = Phase::Stepping;
};

struct ApplyResult {
    ApplyEnd end = ApplyEnd::Verified;
    bool ok() const { return end == ApplyEnd::Verified || end == ApplyEnd::Reached; }
    BoardValues target;
    std::optional<BoardValues> last; // what the board reported last
    int sent = 0;
    qint64 elapsedMs = 0;
    QString reason; // in the language in use: what the window says
};
