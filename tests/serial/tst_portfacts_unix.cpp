/*
 * Checks ProbePort by building a situation whose answer is known and comparing the PortFacts it
 * returns with it. Each test has a data slot that fills a table, and the test slot runs once for
 * each row. Paths in the tables carry %dir and %pty, which stand for names known only once the
 * temporary folder and the pseudo-terminal exist. For the holder test, child programs take the
 * port first and are kept alive until the probe has been made.
 */
#include "portfacts.h"
#include "tcomm.h"
#include "testpty.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

// The probe on things an ordinary process can make: a pseudo-terminal, files, folders, and
// other programs holding a port. Owners and groups other than the account's own need root.

namespace
{

// The effective id is the one that owns what this process creates, so it is the one to expect. An
// id without an entry in the user database gives a null string.
QString UserName()
{
    const passwd* user = ::getpwuid(::geteuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QString();
}

// Taken from the user database, while new files usually get the effective group: the expected
// names hold as long as the process runs with its primary group in effect.
QString PrimaryGroupName()
{
    const passwd* user = ::getpwuid(::geteuid());
    const group* primary = user ? ::getgrgid(user->pw_gid) : nullptr;
    return primary ? QString::fromLocal8Bit(primary->gr_name) : QString();
}

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// Another program on the port, started with how it should hold it ("open", "flock", ...).
struct Holder {
    QProcess process;

    // Returns true only once the program has printed its "ready" line, so the port is already held
    // when the test goes on. Half a line sends the loop round again; 5 s without output, or the
    // program's end, gives false.
    bool start(const QString& how, const QString& path)
    {
        process.start(PORT_HOLDER_PATH, {how, path});
        if (!process.waitForStarted())
            return false;
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(5000))
                return false;
        }
        return process.readLine() == "ready\n";
    }
    // Also runs for a Holder that was never started, as in the row without a lock; there the wait
    // returns at once and the kill has nothing to end.
    ~Holder()
    {
        process.closeWriteChannel(); // it lets the port go and ends
        if (!process.waitForFinished(5000))
            process.kill();
    }
};

} // namespace

class TestPortFacts : public QObject
{
    Q_OBJECT
private slots:
    void node_data();
    void node();
    void unsearchableFolder_data();
    void unsearchableFolder();
    void groupMembership_data();
    void groupMembership();
    void holder_data();
    void holder();
};

void TestPortFacts::node_data()
{
    // %dir: a temporary folder holding "file" (0640) and "link" to %pty, a pseudo-terminal of
    // this account that the test gives its primary group and the mode 0660.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("kind"); // "character", "folder", "file" or ""
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("group");
    QTest::addColumn<unsigned>("mode");
    const QString me = UserName();
    const QString mine = PrimaryGroupName();
    QTest::newRow("pseudo-terminal") << "%pty" << true << "character" << me << mine << 0660u;
    QTest::newRow("link to it") << "%dir/link" << true << "character" << me << mine << 0660u;
    QTest::newRow("regular file") << "%dir/file" << true << "file" << me << mine << 0640u;
    QTest::newRow("folder") << "%dir" << true << "folder" << me << mine << 0700u;
    QTest::newRow("/dev/null") << "/dev/null" << true << "character"
                               << "root"
                               << "root" << 0666u;
    // Mode 0 makes the three expected read-write flags false as well.
    QTest::newRow("missing path") << "%dir/ttyUSB9" << false << "" << QString() << QString() << 0u;
}

void TestPortFacts::node()
{
    QFETCH(QString, path);
    QFETCH(bool, exists);
    QFETCH(QString, kind);
    QFETCH(QString, owner);
    QFETCH(QString, group);
    QFETCH(unsigned, mode);
    QTemporaryDir dir;
    Pty pty;
    QVERIFY(pty.valid());
    // An owner of -1 leaves the owner as it is. An ordinary owner may hand the node to a group it
    // belongs to, so this needs no root.
    QCOMPARE(::chown(Native(pty.path()).constData(), uid_t(-1), ::getegid()), 0);
    QCOMPARE(::chmod(Native(pty.path()).constData(), 0660), 0);
    QVERIFY(QFile::link(pty.path(), dir.filePath("link")));
    QFile file(dir.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Set explicitly, because the mode a new file gets depends on the umask.
    QCOMPARE(::chmod(Native(file.fileName()).constData(), 0640), 0);
    path.replace("%dir", dir.path()).replace("%pty", pty.path());

    const PortFacts facts = ProbePort(path.toStdString(), ECommError::Kind::Other);
    // The path comes back as given: in the link row it is still the link, while kind, owner and
    // mode are those of the terminal behind it.
    QCOMPARE(facts.path, path);
    QCOMPARE(facts.user, UserName());
    QCOMPARE(facts.exists, exists);
    QCOMPARE(facts.characterDevice, kind == "character");
    QCOMPARE(facts.folder, kind == "folder");
    QCOMPARE(facts.regularFile, kind == "file");
    QCOMPARE(facts.owner, owner);
    QCOMPARE(facts.group, group);
    QCOMPARE(facts.mode, mode);
    // Both bits must be set. With 0640 the owner's 0600 is complete, but the group's part is 040
    // and not 060, so the group flag is false.
    QCOMPARE(facts.ownerMayReadWrite, (mode & 0600) == 0600);
    QCOMPARE(facts.groupMayReadWrite, (mode & 060) == 060);
    QCOMPARE(facts.othersMayReadWrite, (mode & 06) == 06);
    QCOMPARE(facts.userIsOwner, exists && owner == UserName());
    QVERIFY(facts.unsearchableFolder.isEmpty());
    QVERIFY(!facts.holder);
}

void TestPortFacts::unsearchableFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("node in a closed folder") << "%dir/closed/ttyUSB0"
                                             << "%dir/closed";
    // The folder to name is the one that blocks the way, not the last one before the node.
    QTest::newRow("deeper down") << "%dir/closed/usb/ttyUSB0"
                                 << "%dir/closed";
    // Looking at a folder needs search permission on its parents only, so its own missing bit
    // doesn't count here.
    QTest::newRow("the closed folder itself") << "%dir/closed" << QString();
    QTest::newRow("missing folder") << "%dir/missing/ttyUSB0" << QString();
}

void TestPortFacts::unsearchableFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    if (::geteuid() == 0)
        QSKIP("root enters every folder; run-unprivileged covers this as nobody");
    QTemporaryDir dir;
    // The inner folder has to be made before the mode changes, since afterwards this account can't
    // get past "closed".
    QVERIFY(QDir(dir.path()).mkpath("closed/usb"));
    const QByteArray closed = Native(dir.filePath("closed"));
    // 0600 leaves reading and writing but takes the execute bit, which is what lets a process pass
    // through a folder.
    QCOMPARE(::chmod(closed.constData(), 0600), 0);
    path.replace("%dir", dir.path());
    folder.replace("%dir", dir.path());
    const PortFacts facts = ProbePort(path.toStdString(), ECommError::Kind::NoPermission);
    ::chmod(closed.constData(), 0700); // for the temporary folder's removal
    // Compared after the mode is back, because a failing QCOMPARE leaves the function at once.
    QCOMPARE(facts.unsearchableFolder, folder);
}

void TestPortFacts::groupMembership_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("member"); // in the user database and in the running session alike
    QTest::newRow("the account's primary group") << PrimaryGroupName() << true;
    QTest::newRow("a group it is not in") << "nogroup" << false;
}

void TestPortFacts::groupMembership()
{
    QFETCH(QString, group);
    QFETCH(bool, member);
    if (!member && ::geteuid() != 0)
        QSKIP("only root gives a file a group the account is not in");
    // The leading :: reaches the system's struct, which the local string "group" hides. The entry
    // lies in static storage that a later lookup may overwrite, so its id is used before the probe
    // runs.
    const ::group* entry = ::getgrnam(group.toLocal8Bit().constData());
    if (!entry)
        QSKIP("no such group here");
    QTemporaryDir dir;
    QFile file(dir.filePath("ttyUSB0"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(::chown(Native(file.fileName()).constData(), uid_t(-1), entry->gr_gid), 0);
    const PortFacts facts = ProbePort(file.fileName().toStdString(), ECommError::Kind::Other);
    QCOMPARE(facts.group, group);
    QCOMPARE(facts.inGroupInDatabase, member);
    QCOMPARE(facts.inGroupInSession, member);
}

void TestPortFacts::holder_data()
{
    QTest::addColumn<QString>("lock"); // how the second program holds the port, if at all
    QTest::newRow("flock, as the link and terminal programs lock") << "flock";
    QTest::newRow("POSIX record lock") << "posix";
    QTest::newRow("open file description lock") << "ofd";
    QTest::newRow("nobody locks: the program that has it open") << "";
}

void TestPortFacts::holder()
{
    // The first program only has the port open (as "sleep 300 < port" does) and comes first in
    // /proc; the one holding the lock is the one to name.
    QFETCH(QString, lock);
    Pty pty;
    QVERIFY(pty.valid());
    // Declared after the pty, so both programs are ended before the pty goes away.
    Holder opener;
    QVERIFY(opener.start("open", pty.path()));
    Holder locker;
    if (!lock.isEmpty())
        QVERIFY(locker.start(lock, pty.path()));
    const qint64 expected =
        lock.isEmpty() ? opener.process.processId() : locker.process.processId();
    // The first Open proves that the link is refused; the second is there to read the kind, since
    // its catch block would be skipped silently if nothing were thrown.
    if (lock == "flock") {
        TComm comm;
        comm.SetDeviceName(pty.path().toStdString());
        QVERIFY_THROWS_EXCEPTION(ECommError, comm.Open());
        try {
            comm.Open();
        } catch (const ECommError& error) {
            QCOMPARE(error.kind(), ECommError::Kind::Busy);
        }
    }

    const PortFacts facts = ProbePort(pty.path().toStdString(), ECommError::Kind::Busy);
    QVERIFY(facts.holder);
    QCOMPARE(facts.holder->pid, expected);
    // The name has 18 characters; cut to 15 it would read "brenvo-port-hol".
    QCOMPARE(facts.holder->program, QString("brenvo-port-holder")); // not cut to 15 characters
    // The port is still held here, yet a failure for lack of permission names no holder.
    QVERIFY(!ProbePort(pty.path().toStdString(), ECommError::Kind::NoPermission).holder);
}

// The object has no parent, so it belongs to the caller. The Windows test defines the same
// function and class name, so a program can link only one of the two.
QObject* NewPortFactsTest()
{
    return new TestPortFacts;
}

#include "tst_portfacts_unix.moc"
