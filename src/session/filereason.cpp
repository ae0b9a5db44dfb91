/*
 * Words a system error for display; code 0 skips the lookup of common reasons.
 */
#include "filereason.h"

#include "session.h"

QString ReasonText(const Session& session, const SystemError& error)
{
    if (const AddedText* common = error.code != 0 ? CommonReason(error.code) : nullptr)
        return session.text(*common);
    return QString::fromStdString(error.words);
}
