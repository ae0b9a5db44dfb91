/*
 * Runs the brenvo-slow-disk tool as a child process over two folders of a temporary directory and
 * steers it with lines of text. The constructor waits for the tool to print "mounted" and sets
 * problem() if that fails. An order is written to the tool's input and blocks until its "ok" is
 * counted; closing that input in the destructor makes the tool unmount. The counters these waits
 * look at change only in read().
 */
#include "slowdisk.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <sys/mount.h>

struct SlowDisk::State {
    // Declared before fs, so destroyed after it: the process is gone before its folders are
    // removed.
    QTemporaryDir dir;
    QProcess fs;
    QByteArray heard;
    int mounted = 0;
    int acknowledged = 0;
    int waiting = 0;

    void read()
    {
        heard += fs.readAllStandardOutput();
        // A chunk may end inside a line: after "ok\nwai" the "ok" is counted and "wai" stays in
        // heard until its newline arrives.
        for (qsizetype end; (end = heard.indexOf('\n')) >= 0; heard.remove(0, end + 1)) {
            const QByteArray line = heard.left(end);
            if (line == "mounted")
                ++mounted;
            else if (line == "ok")
                ++acknowledged;
            else if (line == "waiting")
                ++waiting;
        }
    }
    // The 5000 ms bound each wait for output, not the whole order; an order the tool does not
    // acknowledge returns without telling the caller.
    void order(const QByteArray& line)
    {
        if (fs.state() != QProcess::Running)
            return;
        const int before = acknowledged;
        fs.write(line + '\n');
        // At once, unless the file system is gone.
        while (acknowledged == before && fs.waitForReadyRead(5000)) {
        }
    }
};

SlowDisk::SlowDisk() : m_state(std::make_unique<State>())
{
#ifndef SLOW_DISK_PATH
    m_problem = "brenvo-slow-disk was not built: libfuse3-dev was not installed (scripts/setup)";
    return;
#else
    if (!QFileInfo::exists("/dev/fuse")) {
        m_problem = "no /dev/fuse here";
        return;
    }
    State& s = *m_state;
    if (!s.dir.isValid() || !QDir(s.dir.path()).mkdir("disk") ||
        !QDir(s.dir.path()).mkdir("backing")) {
        m_problem = "no folder for the disk";
        return;
    }
    // Connected before the start, since the waiting loops end early only when this handler has
    // raised a counter.
    QObject::connect(&s.fs, &QProcess::readyReadStandardOutput, [&s] { s.read(); });
    s.fs.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    s.fs.start(SLOW_DISK_PATH, {folder(), s.dir.filePath("backing")});
    while (!s.mounted && s.fs.waitForReadyRead(10000)) {
    }
    if (!s.mounted) {
        s.fs.kill();
        s.fs.waitForFinished(5000);
        m_problem = "brenvo-slow-disk could not mount a FUSE file system here";
    }
#endif
}

SlowDisk::~SlowDisk()
{
    State& s = *m_state;
    if (s.fs.state() == QProcess::NotRunning)
        return;
    // Sent before the input closes, because a write still waiting when the tool ends is answered
    // with EIO.
    s.order("answer");
    s.fs.closeWriteChannel(); // it unmounts and ends
    if (!s.fs.waitForFinished(10000)) {
        s.fs.kill();
        s.fs.waitForFinished(5000);
        // A FUSE mount whose server has gone only answers "not connected"; out of the way.
        ::umount2(qPrintable(folder()), MNT_DETACH);
    }
}

QString SlowDisk::folder() const
{
    return m_state->dir.filePath("disk");
}

QString SlowDisk::backing(const QString& name) const
{
    return QDir(m_state->dir.filePath("backing")).filePath(name);
}

void SlowDisk::slow(int minMs, int maxMs)
{
    m_state->order(QByteArray("slow ") + QByteArray::number(minMs) + ' ' +
                   QByteArray::number(maxMs));
}

void SlowDisk::hang()
{
    m_state->order("hang");
}

void SlowDisk::answer()
{
    m_state->order("answer");
}

void SlowDisk::fill(qint64 bytes, bool cached)
{
    // With room for 10 bytes, a write of 16 stores 10 and returns 10; once cached it returns 16,
    // still storing 10.
    m_state->order("full " + QByteArray::number(bytes));
    if (cached)
        m_state->order("cached");
}

void SlowDisk::roomy()
{
    m_state->order("roomy");
}

bool SlowDisk::detach()
{
    // fusermount3 for an account without the right to unmount; umount2 where it is missing.
    if (QProcess::execute("fusermount3", {"-u", "-z", folder()}) == 0)
        return true;
    return ::umount2(qPrintable(folder()), MNT_DETACH) == 0;
}

int SlowDisk::waitingWrites()
{
    m_state->read();
    return m_state->waiting;
}

bool SlowDisk::waitForWaitingWrites(int count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (waitingWrites() < count) {
        if (deadline.hasExpired() || m_state->fs.state() != QProcess::Running)
            return false;
        QEventLoop loop;
        QObject::connect(&m_state->fs, &QProcess::readyReadStandardOutput, &loop,
                         &QEventLoop::quit);
        // Wakes at new output or at the deadline. A timeoutMs of -1 never expires; its remaining
        // time of -1 becomes 0, so the loop polls.
        QTimer::singleShot(std::max<qint64>(deadline.remainingTime(), 0), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
