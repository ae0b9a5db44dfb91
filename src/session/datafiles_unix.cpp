/*
 * Derives both folders from the executable's own: /opt/x/bin gives /opt/x/share/brenvo, ".."
 * folded as text.
 */
#include "datafiles.h"

#include <QCoreApplication>
#include <QDir>

QString SystemDataFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/brenvo");
}

QString NoticesFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/doc/brenvo");
}
