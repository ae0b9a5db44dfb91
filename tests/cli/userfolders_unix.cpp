/*
 * Points XDG_CONFIG_HOME and XDG_DATA_HOME at the subfolders config and data, which it creates
 * under the given folder.
 */
#include "userfolders.h"

#include <QDir>

bool UseOwnUserFolders(QProcessEnvironment& environment, const QString& folder)
{
    for (const char* name : {"config", "data"}) {
        QDir(folder).mkpath(name);
        environment.insert(QString("XDG_%1_HOME").arg(QString(name).toUpper()),
                           QDir(folder).filePath(name));
    }
    return true;
}
