/*
 * Leaves the environment untouched and reports that nothing was redirected.
 */
#include "userfolders.h"

bool UseOwnUserFolders(QProcessEnvironment&, const QString&)
{
    return false;
}
