#pragma once

// Bringing the board to given values. It takes no "set value" command, only its steps, so this
// is a closed loop: one step at a time, each sent once the board has reported the result of the
// last, with the step sizes learnt from its answers; then a save, its acknowledgement, and the
// board's next report of both values, which must equal the target.

#include "devicestate.h"
#include "protocol.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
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
    NotLive,      // the values were not live when it was asked to start
    Unreachable,  // the step sizes, once learnt, cannot reach the target exactly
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

// The sizes the menu names, 3 % and 12.5 % of the range, for a step not learnt yet: only to
// judge which step to learn first, never to plan a path.
StepSizes NamedStepSizes(AdjustGroup group);
int MaximumOf(AdjustGroup group);

// The fewest steps from `from` to `target` that the known sizes allow, values stopping at the
// ends of their ranges as the board's do; among those, the order that strays least beyond the
// span between start and end. While a size the way needs is unknown, the plan's first step is
// one that learns it, toward the target (sizesKnown false).
ApplyPlan PlanApply(const BoardValues& from, const BoardValues& target, const StepSizes& base,
                    const StepSizes& coldstart);
// The fewest steps the sizes allow, as PlanApply counts them: for the bench.
int FewestSteps(const BoardValues& from, const BoardValues& target, const StepSizes& base,
                const StepSizes& coldstart);

// What the board's answers taught of its steps. A step is learnt from an answer that moved the
// value and did not end at a range's end (there the board stops short).
class StepBook
{
public:
    const StepSizes& sizes(AdjustGroup group) const { return m_sizes[index(group)]; }
    // A step went out on a board that had reported `before`.
    void sent(AdjustGroup group, protocol::Step step, std::optional<int> before);
    // A line reported the group's value; `alone` when it was the single value form, the board's
    // answer to a step. Returns whether it answered the step sent.
    bool reported(AdjustGroup group, int value, bool alone);
    // Another board, or the line went away: a step awaiting its answer is not answered now.
    void forgetPending() { m_pending.reset(); }
    void forgetSizes() { m_sizes = {}; }

private:
    static std::size_t index(AdjustGroup group) { return group == AdjustGroup::Coldstart; }
    struct Pending {
        AdjustGroup group;
        protocol::Step step;
        int before;
    };
    std::array<StepSizes, 2> m_sizes;
    std::optional<Pending> m_pending;
};

class Clock;
class ClockTimer;

// One apply at a time, run by the session: it hands in what the board reports and sends what
// this asks for.
class ValuesApply : public QObject
{
    Q_OBJECT
public:
    struct Link {
        virtual ~Link() = default;
        // Each returns whether the command went out.
        virtual bool sendStep(AdjustGroup group, protocol::Step step) = 0;
        virtual bool sendSave() = 0;
    };

    ValuesApply(Link& link, StepBook& book, Clock& clock, QObject* parent = nullptr);
    ~ValuesApply() override;

    bool running() const { return m_phase != Phase::Idle; }
    // From the live values `now`; `save`: then saves and verifies.
    void start(const BoardValues& now, const BoardValues& target, bool save);
    // A line of the board's own form carried values: `reported` its Reported flags, `now` the
    // values as the board's record holds them after it.
    void heard(unsigned reported, const BoardValues& now);
    void saveAnswered(bool ok);
    // Ends it, when running, for a reason from outside: silence, another board, the operator.
    void stop(ApplyEnd end);

    // Each step gets this long for its answer; twice unanswered ends the apply.
    static constexpr int StepAnswerMs = 1000;
    // After the save's acknowledgement the board's next report of both values comes within its
    // period of a second; this allows for a late one.
    static constexpr int VerifyMs = 2500;

signals:
    void progress(const ApplyProgress& progress);
    // `last`: the values last reported; `reaches`: the nearest reachable value for Unreachable.
    void finished(ApplyEnd end, const std::optional<BoardValues>& last, int sent,
                  const BoardValues& reaches);

private:
    enum class Phase { Idle, Stepping, Resyncing, Saving, Verifying };
    void next();
    void answerOverdue();
    void end(ApplyEnd end);
    void tell();

    Link& m_link;
    StepBook& m_book;
    std::unique_ptr<ClockTimer> m_timer;
    Phase m_phase = Phase::Idle;
    BoardValues m_target;
    BoardValues m_now;
    bool m_save = true;
    int m_sent = 0;
    int m_planned = 0;
    int m_misses = 0;
    bool m_heardSinceStep = false; // a value line came since the last step went out
    std::optional<PlannedStep> m_pending;
    int m_pendingBefore = 0;
    BoardValues m_reaches;
};
