#include "session.h"

#include "decode.h"
#include "interpreter.h"
#include "restorepoints.h"

#include <QDir>

// Values files, the verified apply, undo and redo.

namespace
{

QString BaseText(int raw)
{
    return QString::number(BasePercent(raw), 'f', 2) + " % (" + QString::number(raw) + ")";
}

QString ColdstartText(int percent)
{
    return QString::number(percent) + " %";
}

} // namespace

std::optional<BoardValues> Session::liveValues() const
{
    const ValueAges& ages = link().ages;
    if (ages.base != ValuesAge::Live || ages.coldstart != ValuesAge::Live)
        return std::nullopt;
    return BoardValues{m_board.baseCorrection, m_board.coldstartCorrection};
}

QString Session::valuesUnavailable() const
{
    if (liveValues())
        return {};
    const ValueAges& ages = link().ages;
    if (link().state == LinkState::NoPort && ages.base == ValuesAge::NotReadYet)
        return text(added::UnliveNoPort);
    if (ages.base == ValuesAge::NotReadYet || ages.coldstart == ValuesAge::NotReadYet)
        return text(added::UnliveNotReadYet);
    return text(added::UnliveLastKnown);
}

ValuesFile Session::valuesFile(const QString& note) const
{
    ValuesFile file = ValuesFileOf(m_board, m_feed.received(), QDateTime::currentDateTime(), note);
    file.port = QString::fromStdString(m_portName);
    return file;
}

std::optional<QString> Session::productId() const
{
    if (!(m_feed.received() & Reported::ProductId))
        return std::nullopt;
    return Decode(m_board.productId);
}

std::optional<ApplyPlan> Session::planApply(const BoardValues& target) const
{
    const std::optional<BoardValues> now = liveValues();
    if (!now)
        return std::nullopt;
    return PlanApply(*now, target, m_steps.sizes(AdjustGroup::Base),
                     m_steps.sizes(AdjustGroup::Coldstart));
}

void Session::apply(const BoardValues& target, bool save)
{
    startApply(target, save, ApplyKind::Apply);
}

void Session::startApply(const BoardValues& target, bool save, ApplyKind kind)
{
    m_apply.stop(ApplyEnd::Stopped);
    m_applyKind = kind;
    m_applyTarget = target;
    m_applyStarted = m_clock.now();
    m_sequencer.whenIdle([this, target, save] {
        const std::optional<BoardValues> now = liveValues();
        if (!now) {
            applyEnded(ApplyEnd::NotLive, std::nullopt, 0, target);
            return;
        }
        m_applyProductId.reset();
        if (m_feed.received() & Reported::ProductId)
            m_applyProductId = m_board.productId;
        m_apply.start(*now, target, save);
        emit undoChanged();
    });
}

void Session::stopApply()
{
    m_apply.stop(ApplyEnd::Stopped);
}

bool Session::applying() const
{
    return m_apply.running();
}

StepSizes Session::stepSizes(AdjustGroup group) const
{
    return m_steps.sizes(group);
}

bool Session::ApplyPort::sendStep(AdjustGroup group, protocol::Step step)
{
    return s.sendStep(group, step);
}

bool Session::ApplyPort::sendSave()
{
    if (!s.command([this] { s.m_parameters.Save(); }))
        return false;
    s.m_applySaving = true;
    s.event(SessionEvent::Kind::SaveSent);
    s.m_unsaved.awaiting(EepromOp::Save, false);
    return true;
}

void Session::operatorCommand()
{
    m_apply.stop(ApplyEnd::OperatorStep);
}

void Session::heardValues(const HeardLine& line)
{
    if (!(line.reported & (Reported::Base | Reported::Coldstart)))
        return;
    const BoardValues now{m_board.baseCorrection, m_board.coldstartCorrection};
    const bool alone = (line.reported & (Reported::Base | Reported::Coldstart | Reported::Adc |
                                         Reported::PowerupCount)) ==
                       (line.reported & (Reported::Base | Reported::Coldstart));
    if (m_apply.running()) {
        if ((line.reported & Reported::ProductId) && m_applyProductId &&
            *m_applyProductId != m_board.productId) {
            m_apply.stop(ApplyEnd::OtherBoard);
            return;
        }
        m_apply.heard(line.reported, now);
        return;
    }
    // The operator's steps teach their sizes too.
    if (line.reported & Reported::Base)
        m_steps.reported(AdjustGroup::Base, now.baseRaw,
                         alone && !(line.reported & Reported::Coldstart));
    if (line.reported & Reported::Coldstart)
        m_steps.reported(AdjustGroup::Coldstart, now.coldstartPercent,
                         alone && !(line.reported & Reported::Base));
    const ValueAges& ages = link().ages;
    if (ages.base == ValuesAge::Live && ages.coldstart == ValuesAge::Live)
        m_unsaved.reported(now);
}

void Session::applyEnded(ApplyEnd end, const std::optional<BoardValues>& last, int sent,
                         const BoardValues& reaches)
{
    m_applySaving = false;
    ApplyResult result;
    result.end = end;
    result.target = m_applyTarget;
    result.last = last;
    result.sent = sent;
    result.elapsedMs = m_applyStarted.msecsTo(m_clock.now());
    const QString values =
        last ? text(added::ApplyValues)
                   .arg(BaseText(last->baseRaw), ColdstartText(last->coldstartPercent))
             : QString();
    switch (end) {
    case ApplyEnd::Verified:
        result.reason = text(added::ApplyVerified);
        break;
    case ApplyEnd::Reached:
        result.reason = text(added::ApplyReached);
        break;
    case ApplyEnd::Silent:
        result.reason = text(added::ApplySilent);
        break;
    case ApplyEnd::Unanswered:
        result.reason = text(added::ApplyUnanswered);
        break;
    case ApplyEnd::Unexpected:
        result.reason = text(added::ApplyUnexpected).arg(values);
        break;
    case ApplyEnd::OtherBoard:
        result.reason = text(added::ApplyOtherBoard);
        break;
    case ApplyEnd::Stopped:
        result.reason = text(added::ApplyStopped);
        break;
    case ApplyEnd::OperatorStep:
        result.reason = text(added::ApplyOperatorStep);
        break;
    case ApplyEnd::SaveFailed:
        result.reason = text(added::ApplySaveFailed);
        break;
    case ApplyEnd::NoPort:
        result.reason = text(added::ApplyNoPort);
        break;
    case ApplyEnd::NotLive:
        result.reason = valuesUnavailable();
        if (result.reason.isEmpty())
            result.reason = text(added::UnliveNotReadYet);
        break;
    case ApplyEnd::Unreachable:
        result.reason =
            text(added::ApplyUnreachable)
                .arg(text(added::ApplyValues)
                         .arg(BaseText(reaches.baseRaw), ColdstartText(reaches.coldstartPercent)));
        break;
    }
    if (!result.ok()) {
        // An undo that did not get there is still to be undone.
        if (m_applyKind == ApplyKind::Undo && !m_redo.empty()) {
            m_undo.push_back(m_applyTarget);
            m_redo.pop_back();
        } else if (m_applyKind == ApplyKind::Redo && !m_undo.empty()) {
            m_redo.push_back(m_applyTarget);
            m_undo.pop_back();
        }
    }
    if (result.ok() && last) {
        const ValueAges& ages = link().ages;
        if (ages.base == ValuesAge::Live && ages.coldstart == ValuesAge::Live)
            m_unsaved.reported(*last);
    }
    if (m_board.debugMode) {
        m_window->appendDebugLog(QString("* Apply of base %1, coldstart %2 ended after %3 steps "
                                         "in %4 ms: %5")
                                     .arg(m_applyTarget.baseRaw)
                                     .arg(m_applyTarget.coldstartPercent)
                                     .arg(sent)
                                     .arg(result.elapsedMs)
                                     .arg(result.reason));
    }
    m_applyKind = ApplyKind::Apply;
    emit applyFinished(result);
    emit undoChanged();
}

void Session::noteUndoable(const BoardValues& before)
{
    m_undo.push_back(before);
    m_redo.clear();
    emit undoChanged();
}

void Session::forgetUndo()
{
    if (m_undo.empty() && m_redo.empty())
        return;
    m_undo.clear();
    m_redo.clear();
    emit undoChanged();
}

bool Session::canUndo() const
{
    return !m_undo.empty() && !m_apply.running() && liveValues();
}

bool Session::canRedo() const
{
    return !m_redo.empty() && !m_apply.running() && liveValues();
}

void Session::undo()
{
    const std::optional<BoardValues> now = liveValues();
    if (m_undo.empty() || m_apply.running() || !now)
        return;
    const BoardValues target = m_undo.back();
    m_undo.pop_back();
    m_redo.push_back(*now);
    startApply(target, false, ApplyKind::Undo);
}

void Session::redo()
{
    const std::optional<BoardValues> now = liveValues();
    if (m_redo.empty() || m_apply.running() || !now)
        return;
    const BoardValues target = m_redo.back();
    m_redo.pop_back();
    m_undo.push_back(*now);
    startApply(target, false, ApplyKind::Redo);
}

QStringList Session::restorePoints() const
{
    const RestorePoints points(RestorePoints::FolderBeside(m_history.file()));
    QStringList paths;
    for (const QString& name : points.files())
        paths << QDir(points.folder()).filePath(name);
    return paths;
}
