#include "portcandidates.h"

#include "tcomm.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

QStringList UnlistedPortNames(const QString& deviceFolder)
{
    QStringList names;
    const std::pair<QString, QStringList> places[] = {
        {deviceFolder, {"ttyUSB*", "ttyACM*"}},
        {deviceFolder + "/serial/by-id", {"*"}},
    };
    for (const auto& [folder, patterns] : places) {
        const QDir dir(folder);
        // Device nodes are "system" entries; a by-id link counts as what it leads to.
        QStringList entries = dir.entryList(patterns, QDir::System | QDir::NoDotAndDotDot);
        SortPortNames(entries); // ttyUSB2 before ttyUSB10, as the system numbers them
        for (const QString& entry : entries)
            names << dir.filePath(entry);
    }
    return names;
}

QStringList UnlistedPortNames()
{
    return UnlistedPortNames(QFile::decodeName(TComm::DeviceFolder().c_str()));
}

QString PortIdentity(const QString& name)
{
    struct stat node {
    };
    if (::stat(TComm::PathFor(QFile::encodeName(name).toStdString()).c_str(), &node) != 0)
        return "name:" + name;
    return QString("node:%1:%2").arg(node.st_dev).arg(node.st_ino);
}
