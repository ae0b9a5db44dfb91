/*
 * Turns the error code of a failed opening into advice for the operator. PortAdvice picks the text
 * by code, asking DeviceGroup only when permission was refused and FindPortHolder only when the
 * port is busy. Both look at the system afresh and keep no state, so they describe the moment of
 * asking, not that of the failure.
 */
#include "portadvice.h"

#include "languagefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString Text(const DeviceState& state, const AddedText& text)
{
    const std::string bytes = LanguageText(state, text);
    return QStringDecoder("windows-1250")(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

QString Local(const std::string& text)
{
    return QString::fromStdString(text); // paths and names on Linux: UTF-8
}

std::string CurrentUser()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user id without an entry gives 0 and a null found, so both are tested.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_name;
    const char* user = std::getenv("USER");
    // With no name to be had, the literal $USER is left for the shell to expand when the command
    // is pasted.
    return user ? user : "$USER";
}

} // namespace

std::string DeviceGroup(const std::string& path)
{
    struct stat node {
    };
    if (::stat(path.c_str(), &node) < 0)
        return {};
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(node.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->gr_name;
    // A group without a name is told by its number; the empty result is left for a failed stat.
    return std::to_string(node.st_gid);
}

std::optional<PortHolder> FindPortHolder(const std::string& path)
{
    char resolved[PATH_MAX];
    // The links in /proc show the real device node, so a path that is itself a symbolic link must
    // be resolved before comparing.
    if (!::realpath(path.c_str(), resolved))
        return std::nullopt;
    const QString device = QString::fromLocal8Bit(resolved);
    const QDir proc("/proc");
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t id = pid_t(pid.toInt(&number));
        if (!number || id == ::getpid())
            continue;
        // Other users' descriptors stay hidden: then the holder is "another program".
        const QDir fds(proc.filePath(pid + "/fd"));
        // QDir::System is needed: Files alone would leave out descriptors that lead to a device
        // node.
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
            if (QFileInfo(fds.filePath(fd)).symLinkTarget() != device)
                continue;
            QFile comm(proc.filePath(pid + "/comm"));
            if (!comm.open(QIODevice::ReadOnly))
                continue;
            return PortHolder{comm.read(64).trimmed().toStdString(), id};
        }
    }
    return std::nullopt;
}

QString PortAdvice(const DeviceState& state, const std::string& path, int code, bool wentAway)
{
    QString advice;
    switch (code) {
    case EACCES:
    case EPERM: {
        std::string group = DeviceGroup(path);
        if (group.empty())
            group = "dialout";
        advice = Text(state, added::NoPermission).arg(Local(path), Local(group)) +
                 "\n\nsudo adduser " + Local(CurrentUser()) + " " + Local(group);
        break;
    }
    case ENOENT:
    case ENODEV:
    case ENXIO:
        advice = Text(state, added::NoDevice).arg(Local(path));
        break;
    case EWOULDBLOCK:
    case EBUSY: {
        QString holder = Text(state, added::AnotherProgram);
        if (auto found = FindPortHolder(path))
            holder =
                Text(state, added::Holder).arg(Local(found->name), QString::number(found->pid));
        advice = Text(state, added::Busy).arg(Local(path), holder);
        break;
    }
    case EIO:
        // Sets the flag so that the block after the switch supplies the text.
        wentAway = true;
        break;
    default:
        break;
    }
    if (wentAway) {
        const QString away = Text(state, added::WentAway).arg(Local(path));
        // ENOENT after a hang-up gives both sentences, the hang-up first; EIO, or a code without
        // advice, gives the hang-up alone.
        advice = advice.isEmpty() || code == EIO ? away : away + " " + advice;
    }
    return advice;
}
