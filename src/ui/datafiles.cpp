/*
 * Picks the path for a data file: the working directory first, then the installed folder, which an
 * override can replace.
 */
#include "datafiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{

QString& InstalledFolderOverride()
{
    static QString folder;
    return folder;
}

bool Holds(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links, so a broken one needs the second test; it then counts as held and
    // hides the installed copy.
    return info.exists() || info.isSymLink();
}

} // namespace

QString InstalledDataFolder()
{
    if (!InstalledFolderOverride().isEmpty())
        return InstalledFolderOverride();
    // Folds the "..": /usr/bin gives /usr/share/brenvo.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/brenvo");
}

void SetInstalledDataFolder(const QString& folder)
{
    InstalledFolderOverride() = folder;
}

QString DataFilePath(const QString& name)
{
    if (Holds(name))
        return name;
    const QString installed = InstalledDataFolder() + "/" + name;
    return Holds(installed) ? installed : name;
}
