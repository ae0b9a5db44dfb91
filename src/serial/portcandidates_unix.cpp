#include "portcandidates.h"

#include "tcomm.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <tuple>

#include <sys/stat.h>

namespace
{

// ttyUSB2 before ttyUSB10, as the system numbers them. Not QCollator's numeric mode: the C
// locale, which a program started without a locale has, ignores it.
bool NumberedBefore(const QString& a, const QString& b)
{
    auto split = [](const QString& name) {
        qsizetype digits = name.size();
        while (digits > 0 && name[digits - 1].isDigit())
            --digits;
        QStringView number = QStringView(name).mid(digits);
        while (number.size() > 1 && number.front() == u'0')
            number = number.mid(1);
        return std::tuple(QStringView(name).left(digits), number.size(), number);
    };
    const auto [prefixA, lengthA, numberA] = split(a);
    const auto [prefixB, lengthB, numberB] = split(b);
    if (const int order = prefixA.compare(prefixB))
        return order < 0;
    if (lengthA != lengthB)
        return lengthA < lengthB;
    if (const int order = numberA.compare(numberB))
        return order < 0;
    return a < b;
}

} // namespace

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
        std::sort(entries.begin(), entries.end(), NumberedBefore);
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
