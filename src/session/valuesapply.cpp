/*
 * Plans the way to the target values as a chain of board steps and drives the board along it.
 * PlanApply searches each group on its own for the fewest steps, using the sizes StepBook has
 * learnt. ValuesApply sends just the first step of a plan; when heard() accepts the answer, next()
 * plans again from the reported values, so a newly learnt size counts at once. Once no step is
 * left it saves if asked, waits for saveAnswered(), and compares the next report of both values
 * with the target. A timer watches for silence outside the save, and every ending goes through
 * end().
 */
#include "valuesapply.h"

#include "clock.h"
#include "interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>

namespace
{

constexpr bool Increases(protocol::Step step)
{
    return step == protocol::Step::SmallIncrease || step == protocol::Step::BigIncrease;
}

constexpr bool Big(protocol::Step step)
{
    return step == protocol::Step::BigIncrease || step == protocol::Step::BigDecrease;
}

struct Move {
    protocol::Step step;
    int delta;
};

// Big steps first: among ways of equal length the search keeps the first it finds.
std::vector<Move> MovesOf(const StepSizes& sizes)
{
    // A size not learnt gives no move, so with neither known the search reaches nothing but its
    // start. One size serves both directions: 32 gives +32 and -32.
    std::vector<Move> moves;
    if (sizes.big) {
        moves.push_back({protocol::Step::BigIncrease, *sizes.big});
        moves.push_back({protocol::Step::BigDecrease, -*sizes.big});
    }
    if (sizes.small) {
        moves.push_back({protocol::Step::SmallIncrease, *sizes.small});
        moves.push_back({protocol::Step::SmallDecrease, -*sizes.small});
    }
    return moves;
}

// Breadth first over the values in [low, high]: the fewest steps to each, and the step that
// came to it first.
struct Search {
    std::vector<int> distance; // -1: not reached
    // The value the search came from; -1 for the start and for values not reached.
    std::vector<int> from;
    std::vector<protocol::Step> via;
};

// The start must lie in 0 to maximum, as it indexes the vectors. A value gets its distance when it
// is queued; as a move costs one step whatever its size, the first arrival is a shortest one and
// later ones are skipped.
Search Explore(int start, int maximum, const std::vector<Move>& moves, int low, int high)
{
    Search s{std::vector<int>(std::size_t(maximum) + 1, -1),
             std::vector<int>(std::size_t(maximum) + 1, -1),
             std::vector<protocol::Step>(std::size_t(maximum) + 1, protocol::Step::SmallIncrease)};
    std::deque<int> queue{start};
    s.distance[std::size_t(start)] = 0;
    while (!queue.empty()) {
        const int value = queue.front();
        queue.pop_front();
        for (const Move& move : moves) {
            // The board stops at the ends of its range, so 250 plus 32 with maximum 255 lands on
            // 255.
            const int next = std::clamp(value + move.delta, 0, maximum);
            if (next < low || next > high || s.distance[std::size_t(next)] >= 0)
                continue;
            s.distance[std::size_t(next)] = s.distance[std::size_t(value)] + 1;
            s.from[std::size_t(next)] = value;
            s.via[std::size_t(next)] = move.step;
            queue.push_back(next);
        }
    }
    return s;
}

struct GroupWay {
    std::vector<PlannedStep> steps;
    int reaches = 0;
    bool exact = true;
    bool sizesKnown = true;
};

// Walks back from the end along `from`, then turns the list round. The end must have been reached
// in this search: an unreached value has no predecessor to follow.
std::vector<PlannedStep> PathTo(const Search& s, AdjustGroup group, int start, int end)
{
    std::vector<PlannedStep> steps;
    for (int value = end; value != start; value = s.from[std::size_t(value)])
        steps.push_back({group, s.via[std::size_t(value)], value});
    std::reverse(steps.begin(), steps.end());
    return steps;
}

GroupWay PlanGroup(AdjustGroup group, int from, int target, const StepSizes& sizes)
{
    const int maximum = MaximumOf(group);
    from = std::clamp(from, 0, maximum);
    target = std::clamp(target, 0, maximum);
    GroupWay way;
    way.reaches = target;
    // False as soon as one size is unknown, even if the path found below does without it.
    way.sizesKnown = sizes.small && sizes.big;
    if (from == target)
        return way;
    const std::vector<Move> moves = MovesOf(sizes);
    const Search all = Explore(from, maximum, moves, 0, maximum);
    if (all.distance[std::size_t(target)] < 0 && !way.sizesKnown) {
        // The known steps do not lead there: learn an unknown one, toward the target. The big
        // one first while it cannot carry far past.
        const StepSizes named = NamedStepSizes(group);
        const bool up = target > from;
        // With neither size known, the base going from 100 to 140 is 40 away, at least the named
        // 32, so the big step is learnt first; from 100 to 120 it is the small one.
        const bool big = !sizes.big && (sizes.small || std::abs(target - from) >= *named.big);
        const protocol::Step step =
            big ? (up ? protocol::Step::BigIncrease : protocol::Step::BigDecrease)
                : (up ? protocol::Step::SmallIncrease : protocol::Step::SmallDecrease);
        const int size = big ? *named.big : *named.small;
        // The plan holds this one step and stays exact, so that next() sends it and plans again
        // with what the answer taught.
        way.steps.push_back({group, step, std::clamp(from + (up ? size : -size), 0, maximum)});
        return way;
    }
    int end = target;
    if (all.distance[std::size_t(target)] < 0) {
        // The nearest value the steps reach; of two as near, the one reached in fewer steps.
        int best = from;
        for (int value = 0; value <= maximum; ++value) {
            const int d = all.distance[std::size_t(value)];
            if (d < 0)
                continue;
            // With steps of 8 and 32 from base 100, target 106 cannot be reached; 104 and 108 are
            // both 2 away, and 108 wins because it takes one step while 104 needs a detour over an
            // end of the range.
            const int nearer = std::abs(value - target) - std::abs(best - target);
            if (nearer < 0 || (nearer == 0 && d < all.distance[std::size_t(best)]))
                best = value;
        }
        end = best;
        way.exact = false;
        way.reaches = best;
        if (best == from)
            return way;
    }
    // Of the fewest steps, the way that strays least beyond the span from start to end.
    const int fewest = all.distance[std::size_t(end)];
    const int low = std::min(from, end);
    const int high = std::max(from, end);
    // Widens the window until the fewest steps fit in it; this ends, because the whole range is
    // known to hold such a way. From 100 to 124 with steps of 8 and 32 the fewest is 2: strays 0
    // to 7 allow only three small steps, and stray 8 gives 132, then 124.
    for (int stray = 0;; ++stray) {
        const Search within = Explore(from, maximum, moves, std::max(0, low - stray),
                                      std::min(maximum, high + stray));
        if (within.distance[std::size_t(end)] == fewest) {
            way.steps = PathTo(within, group, from, end);
            return way;
        }
    }
}

} // namespace

int MaximumOf(AdjustGroup group)
{
    return group == AdjustGroup::Coldstart ? ColdstartMaximum : BaseMaximum;
}

StepSizes NamedStepSizes(AdjustGroup group)
{
    const double range = MaximumOf(group);
    return {int(std::lround(range * 0.03)), int(std::lround(range * 0.125))};
}

ApplyPlan PlanApply(const BoardValues& from, const BoardValues& target, const StepSizes& base,
                    const StepSizes& coldstart)
{
    const GroupWay b = PlanGroup(AdjustGroup::Base, from.baseRaw, target.baseRaw, base);
    const GroupWay c = PlanGroup(AdjustGroup::Coldstart, from.coldstartPercent,
                                 target.coldstartPercent, coldstart);
    ApplyPlan plan;
    plan.from = from;
    plan.target = target;
    plan.reaches = {b.reaches, c.reaches};
    plan.exact = b.exact && c.exact;
    plan.sizesKnown = b.sizesKnown && c.sizesKnown;
    // Base steps come before coldstart steps, so next() finishes the base before it touches the
    // coldstart.
    plan.steps = b.steps;
    plan.steps.insert(plan.steps.end(), c.steps.begin(), c.steps.end());
    return plan;
}

// A group that still has to learn a size may count for its single learning step, and an
// unreachable target counts the steps to the nearest value.
int FewestSteps(const BoardValues& from, const BoardValues& target, const StepSizes& base,
                const StepSizes& coldstart)
{
    return int(PlanApply(from, target, base, coldstart).steps.size());
}

void StepBook::sent(AdjustGroup group, protocol::Step step, std::optional<int> before)
{
    // Without a value from before the step there is nothing to measure the answer against, so no
    // answer is awaited.
    if (before && group != AdjustGroup::None)
        m_pending = Pending{group, step, *before};
    else
        m_pending.reset();
}

bool StepBook::reported(AdjustGroup group, int value, bool alone)
{
    if (!m_pending || m_pending->group != group)
        return false;
    // A status line on its way before the step was taken still carries the old value.
    if (!alone && value == m_pending->before)
        return false;
    // Taken out before anything is learnt, so one step is answered at most once.
    const Pending step = *m_pending;
    m_pending.reset();
    const int moved = value - step.before;
    // Only a move in the step's direction that ends inside the range shows the full size: from 250
    // up to 255 the board may have stopped short, and 5 would be a wrong size. The step still
    // counts as answered.
    if (value > 0 && value < MaximumOf(group) && moved != 0 &&
        (moved > 0) == Increases(step.step)) {
        StepSizes& sizes = m_sizes[index(group)];
        (Big(step.step) ? sizes.big : sizes.small) = std::abs(moved);
    }
    return true;
}

ValuesApply::ValuesApply(Link& link, StepBook& book, Clock& clock, QObject* parent)
    : QObject(parent), m_link(link), m_book(book), m_timer(clock.timer([this] { answerOverdue(); }))
{
}

// Defined here because the header only declares ClockTimer, and unique_ptr needs the whole type to
// delete it.
ValuesApply::~ValuesApply() = default;

// Sizes learnt in earlier runs stay in the book and are used again. finished can be emitted before
// this returns, when the target is unreachable or the link takes no command.
void ValuesApply::start(const BoardValues& now, const BoardValues& target, bool save)
{
    m_now = now;
    m_target = target;
    m_reaches = target;
    m_save = save;
    m_sent = 0;
    m_misses = 0;
    m_pending.reset();
    m_phase = Phase::Stepping;
    next();
}

void ValuesApply::next()
{
    const ApplyPlan plan = PlanApply(m_now, m_target, m_book.sizes(AdjustGroup::Base),
                                     m_book.sizes(AdjustGroup::Coldstart));
    // Tested before the empty plan, since a plan can also be empty because no step leads nearer to
    // an unreachable target.
    if (!plan.exact) {
        m_reaches = plan.reaches;
        end(ApplyEnd::Unreachable);
        return;
    }
    if (plan.steps.empty()) {
        m_pending.reset();
        if (m_save) {
            // Set before the save goes out, as saveAnswered() ignores an answer in any other
            // phase.
            m_phase = Phase::Saving;
            tell();
            // The acknowledgement's own time limit ends a save that is not answered.
            if (!m_link.sendSave())
                end(ApplyEnd::NoPort);
        } else {
            m_phase = Phase::Verifying;
            tell();
            m_timer->start(VerifyMs);
        }
        return;
    }
    const PlannedStep step = plan.steps.front();
    m_pending = step;
    m_pendingBefore = step.group == AdjustGroup::Coldstart ? m_now.coldstartPercent : m_now.baseRaw;
    m_planned = m_sent + int(plan.steps.size());
    // Booked before it is sent; if sending fails, end() clears the entry again.
    m_book.sent(step.group, step.step, m_pendingBefore);
    if (!m_link.sendStep(step.group, step.step)) {
        end(ApplyEnd::NoPort);
        return;
    }
    ++m_sent;
    m_heardSinceStep = false;
    m_timer->start(StepAnswerMs);
    tell();
}

void ValuesApply::heard(unsigned reported, const BoardValues& now)
{
    if (m_phase == Phase::Idle)
        return;
    const bool base = reported & Reported::Base;
    const bool coldstart = reported & Reported::Coldstart;
    if (!base && !coldstart)
        return;
    m_heardSinceStep = true;
    if (m_phase == Phase::Verifying) {
        // Both values have to come in the same report; a line with one of them leaves the timer
        // running.
        if (!base || !coldstart)
            return;
        m_now = now;
        end(now == m_target ? (m_save ? ApplyEnd::Verified : ApplyEnd::Reached)
                            : ApplyEnd::Unexpected);
        return;
    }
    if (m_phase == Phase::Saving) {
        // Nothing moves the values while the board saves them.
        if ((base && now.baseRaw != m_now.baseRaw) ||
            (coldstart && now.coldstartPercent != m_now.coldstartPercent)) {
            m_now = now;
            end(ApplyEnd::Unexpected);
        }
        return;
    }
    if (!m_pending)
        return;
    const AdjustGroup group = m_pending->group;
    const bool other = group == AdjustGroup::Base ? coldstart : base;
    const int otherBefore = group == AdjustGroup::Base ? m_now.coldstartPercent : m_now.baseRaw;
    const int otherNow = group == AdjustGroup::Base ? now.coldstartPercent : now.baseRaw;
    // A step moves its own group only, so a change in the other one did not come from this apply.
    if (other && otherNow != otherBefore) {
        m_now = now;
        end(ApplyEnd::Unexpected);
        return;
    }
    if (!(group == AdjustGroup::Base ? base : coldstart))
        return;
    const int value = group == AdjustGroup::Base ? now.baseRaw : now.coldstartPercent;
    const unsigned values = Reported::Base | Reported::Coldstart | Reported::Adc |
                            Reported::PowerupCount | Reported::EngineTemperature;
    // Flags outside the mask do not matter, but base together with Adc, say, is a status line and
    // not the answer to a step.
    const bool alone =
        (reported & values) == (group == AdjustGroup::Base ? Reported::Base : Reported::Coldstart);
    const bool resyncing = m_phase == Phase::Resyncing;
    // After a second without an answer any report tells where the board is; before that, a
    // status line with the old value may have been on its way before the step was taken.
    if (!m_book.reported(group, value, alone || resyncing))
        return;
    m_timer->stop();
    m_now = now;
    const protocol::Step step = m_pending->step;
    const int before = m_pendingBefore;
    // Only while resyncing does the old value mean a lost step. In the single value form before
    // that, it goes on to the check below.
    if (resyncing && value == before) {
        // The step was lost on the way: it goes again, and a second loss ends the apply.
        m_phase = Phase::Stepping;
        next();
        return;
    }
    // Read after the book took in this answer, so a move the right way inside the range is
    // measured against its own size. What fails is standing still, moving the wrong way, or an end
    // the step should not have reached: 255 from 200 with a size of 32, where 232 was due.
    const StepSizes& sizes = m_book.sizes(group);
    const std::optional<int> size = Big(step) ? sizes.big : sizes.small;
    const int maximum = MaximumOf(group);
    const bool up = Increases(step);
    const bool fine =
        size ? value == std::clamp(before + (up ? *size : -*size), 0, maximum)
             : (up ? value > before || before == maximum : value < before || before == 0);
    if (!fine) {
        end(ApplyEnd::Unexpected);
        return;
    }
    // A step confirmed only by resyncing keeps its miss, so a timeout on the next step ends the
    // apply.
    if (!resyncing)
        m_misses = 0;
    m_phase = Phase::Stepping;
    next();
}

// An answer that comes after the apply has ended or left the save is ignored.
void ValuesApply::saveAnswered(bool ok)
{
    if (m_phase != Phase::Saving)
        return;
    if (!ok) {
        end(ApplyEnd::SaveFailed);
        return;
    }
    m_phase = Phase::Verifying;
    tell();
    m_timer->start(VerifyMs);
}

void ValuesApply::answerOverdue()
{
    switch (m_phase) {
    case Phase::Stepping:
        // The first miss leads to resyncing; a second, after the step was sent again, ends the
        // apply. Whether any value line came since the step decides between Unanswered and Silent.
        if (++m_misses >= 2) {
            end(m_heardSinceStep ? ApplyEnd::Unanswered : ApplyEnd::Silent);
            return;
        }
        // Where the board is now comes with its next report, within its period.
        m_phase = Phase::Resyncing;
        // 1500 ms, half a second more than a step gets, so that a periodic report has time to
        // arrive.
        m_timer->start(StepAnswerMs + StepAnswerMs / 2);
        return;
    case Phase::Resyncing:
        // Not even its reports came: the board is silent, not deaf to the step.
        end(m_heardSinceStep ? ApplyEnd::Unanswered : ApplyEnd::Silent);
        return;
    case Phase::Verifying:
        end(ApplyEnd::Silent);
        return;
    case Phase::Saving:
    case Phase::Idle:
        return;
    }
}

void ValuesApply::stop(ApplyEnd why)
{
    if (m_phase != Phase::Idle)
        end(why);
}

// The phase is Idle before the signal goes out, so a slot that asks running() gets false and later
// reports or timeouts do nothing.
void ValuesApply::end(ApplyEnd why)
{
    m_timer->stop();
    m_phase = Phase::Idle;
    m_pending.reset();
    m_book.forgetPending();
    emit finished(why, m_now, m_sent, m_reaches);
}

void ValuesApply::tell()
{
    ApplyProgress p;
    p.sent = m_sent;
    p.planned = std::max(m_planned, m_sent);
    p.now = m_now;
    // Resyncing is shown as Stepping; listeners do not learn of the wait.
    p.phase = m_phase == Phase::Saving      ? ApplyProgress::Phase::Saving
              : m_phase == Phase::Verifying ? ApplyProgress::Phase::Verifying
                                            : ApplyProgress::Phase::Stepping;
    emit progress(p);
}
