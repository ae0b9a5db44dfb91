#include "datafiles.h"

#include <QCoreApplication>

// The installer puts the language files and Media/ beside the .exe.
QString SystemDataFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString NoticesFolder()
{
    return QCoreApplication::applicationDirPath() + "/licenses";
}
