#include "datafiles.h"

#include <QDir>
#include <QDirIterator>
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
    return info.exists() || info.isSymLink();
}

// The path of name below folder ("" for the working directory), or empty when folder lacks it.
// Only the file name's case may differ; of several such names the first in sorted order wins.
QString Find(const QString& folder, const QString& name, Qt::CaseSensitivity fileNameCase)
{
    const QString path = folder.isEmpty() ? name : folder + "/" + name;
    if (Holds(path))
        return path;
    if (fileNameCase == Qt::CaseSensitive)
        return {};
    const QFileInfo wanted(path);
    QString found;
    // Names are compared, never used as patterns: a code may hold '*' or '['.
    QDirIterator entries(wanted.path(),
                         QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString entry = entries.nextFileInfo().fileName();
        if (entry.compare(wanted.fileName(), Qt::CaseInsensitive) == 0 &&
            (found.isEmpty() || entry < found))
            found = entry;
    }
    if (found.isEmpty())
        return {};
    return wanted.path() == "." ? found : wanted.path() + "/" + found;
}

} // namespace

QString InstalledDataFolder()
{
    if (!InstalledFolderOverride().isEmpty())
        return InstalledFolderOverride();
    return SystemDataFolder();
}

void SetInstalledDataFolder(const QString& folder)
{
    InstalledFolderOverride() = folder;
}

QString DataFilePath(const QString& name, Qt::CaseSensitivity fileNameCase)
{
    for (const QString& folder : {QString(), InstalledDataFolder()}) {
        const QString path = Find(folder, name, fileNameCase);
        if (!path.isEmpty())
            return path;
    }
    return name;
}
