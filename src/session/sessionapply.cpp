#include "session.h"

#include "restorepoints.h"

// Values files, the verified apply, undo and redo.

std::optional<BoardValues> Session::liveValues() const
{
    const ValueAges& ages = link().ages;
    if (ages.base != ValuesAge::Live || ages.coldstart != ValuesAge::Live)
        return std::nullopt;
    return BoardValues{m_board.baseCorrection, m_board.coldstartCorrection};
}

QString Session::valuesUnavailable() const
{
    return liveValues() ? QString() : QString("The values are not live");
}

ValuesFile Session::valuesFile(const QString& note) const
{
    return ValuesFileOf(m_board, m_feed.received(), QDateTime::currentDateTime(), note);
}

std::optional<QString> Session::productId() const
{
    return valuesFile({}).productId;
}

std::optional<ApplyPlan> Session::planApply(const BoardValues&) const
{
    return std::nullopt;
}

void Session::apply(const BoardValues& target, bool)
{
    ApplyResult result;
    result.end = ApplyEnd::NoPort;
    result.target = target;
    emit applyFinished(result);
}

void Session::stopApply() {}

bool Session::applying() const
{
    return false;
}

StepSizes Session::stepSizes(AdjustGroup) const
{
    return {};
}

bool Session::canUndo() const
{
    return false;
}

bool Session::canRedo() const
{
    return false;
}

void Session::undo() {}

void Session::redo() {}

QStringList Session::restorePoints() const
{
    return RestorePoints(RestorePoints::FolderBeside(m_history.file())).files();
}
