#include "portfacts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{

constexpr qint64 ProcFileBound = 1 << 20;

QString Local(const std::string& text)
{
    return QString::fromStdString(text); // names and paths on Linux: UTF-8
}

std::string UserName(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_name;
    return std::to_string(uid);
}

std::string GroupName(gid_t gid)
{
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->gr_name;
    return std::to_string(gid);
}

// The groups the user database gives the account, its primary group among them.
bool InGroupInDatabase(uid_t uid, gid_t gid)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    if (found->pw_gid == gid)
        return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    while (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        if (count <= static_cast<int>(groups.size()))
            return false;
        groups.resize(static_cast<std::size_t>(count));
    }
    groups.resize(static_cast<std::size_t>(count));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// The groups this process runs with: those the account had when the session began.
bool InGroupInSession(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    if (got <= 0)
        return false;
    groups.resize(static_cast<std::size_t>(got));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

QString UnsearchableFolder(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) == 0)
            continue;
        return errno == EACCES ? Local(folder) : QString();
    }
    return {};
}

QByteArray ReadProcFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(ProcFileBound);
}

// The program's name as it was started, not the kernel's 15 characters: the first word of its
// command line without its folder. A title that a program gave itself ("sshd: user") stays whole.
QString ProgramName(qint64 pid)
{
    const QString proc = "/proc/" + QString::number(pid);
    const QByteArray commandLine = ReadProcFile(proc + "/cmdline");
    QString program = Local(commandLine.left(commandLine.indexOf('\0')).toStdString());
    if (program.isEmpty())
        return Local(ReadProcFile(proc + "/comm").trimmed().toStdString());
    if (!program.contains(' '))
        program = program.mid(program.lastIndexOf('/') + 1);
    return program;
}

bool IsRunning(qint64 pid)
{
    return pid > 0 && QFile::exists("/proc/" + QString::number(pid));
}

// A lock on the node from /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 00:1a:5 0 EOF", the device
// as hexadecimal major and minor numbers and the inode in decimal; "->" marks a waiter.
qint64 LockHolder(const struct stat& node)
{
    const QByteArray locks = ReadProcFile("/proc/locks");
    for (const QByteArray& line : locks.split('\n')) {
        QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] == "->")
            continue;
        const QByteArray& type = fields[1];
        if (type != "FLOCK" && type != "POSIX" && type != "OFDLCK")
            continue;
        const QList<QByteArray> id = fields[5].split(':');
        if (id.size() != 3)
            continue;
        bool ok[4] = {};
        const qint64 pid = fields[4].toLongLong(&ok[0]);
        const unsigned major = id[0].toUInt(&ok[1], 16);
        const unsigned minor = id[1].toUInt(&ok[2], 16);
        const qulonglong inode = id[2].toULongLong(&ok[3]);
        if (std::find(std::begin(ok), std::end(ok), false) != std::end(ok))
            continue;
        if (major == ::major(node.st_dev) && minor == ::minor(node.st_dev) &&
            inode == node.st_ino && IsRunning(pid))
            return pid; // an open file description's lock (OFDLCK) has no process: -1
    }
    return 0;
}

// A process that has the node open, one whose descriptor holds a lock on it first (its fdinfo
// lists the lock: the way to an open file description's lock, which /proc/locks gives no
// process). Other users' descriptors stay hidden.
qint64 OpenedBy(const struct stat& node)
{
    const QDir proc("/proc");
    const qint64 self = ::getpid();
    qint64 opener = 0;
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == self)
            continue;
        const QDir fds(proc.filePath(entry + "/fd"));
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
            struct stat target {
            };
            if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &target) != 0 ||
                target.st_dev != node.st_dev || target.st_ino != node.st_ino)
                continue;
            if (ReadProcFile(proc.filePath(entry + "/fdinfo/" + fd)).contains("\nlock:"))
                return pid;
            if (opener == 0)
                opener = pid;
        }
    }
    return opener;
}

} // namespace

PortFacts ProbePort(const std::string& path, ECommError::Kind failure)
{
    PortFacts facts;
    facts.path = Local(path);
    const uid_t uid = ::geteuid();
    facts.user = Local(UserName(uid));
    facts.unsearchableFolder = UnsearchableFolder(path);

    struct stat node {
    };
    if (::stat(path.c_str(), &node) < 0)
        return facts;
    facts.exists = true;
    facts.characterDevice = S_ISCHR(node.st_mode);
    facts.folder = S_ISDIR(node.st_mode);
    facts.regularFile = S_ISREG(node.st_mode);
    facts.owner = Local(UserName(node.st_uid));
    facts.group = Local(GroupName(node.st_gid));
    facts.mode = node.st_mode & 07777;
    facts.ownerMayReadWrite = (node.st_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR);
    facts.groupMayReadWrite = (node.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    facts.othersMayReadWrite = (node.st_mode & (S_IROTH | S_IWOTH)) == (S_IROTH | S_IWOTH);
    facts.userIsOwner = node.st_uid == uid;
    facts.inGroupInDatabase = InGroupInDatabase(uid, node.st_gid);
    facts.inGroupInSession = InGroupInSession(node.st_gid);

    if (failure == ECommError::Kind::Busy) {
        qint64 pid = LockHolder(node);
        if (pid == 0)
            pid = OpenedBy(node);
        if (pid != 0)
            facts.holder = PortFacts::Holder{ProgramName(pid), pid};
    }
    return facts;
}
