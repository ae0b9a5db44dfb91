#pragma once

#include <QProcessEnvironment>
#include <QString>

// Where brenvo-cli finds the user's settings store and keeps the save history, pointed at a
// folder of the test's own where the system lets the environment say so (Linux's XDG folders).
// Returns whether it could: Windows keeps them in the registry and the known folders, which a
// child of the suite shares with the suite's wine prefix.
bool UseOwnUserFolders(QProcessEnvironment& environment, const QString& folder);
