/*
 * Gives the hand-off suite its Unix side, where the channel is a socket file: the environment that
 * leads the started program to a socket in the test's folder, and tests of that file's permissions
 * and of a stale one.
 */
#include "tst_handoff.h"

#include "handoff.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

// The socket in the folder that the program takes for the user's runtime folder.
QString ProgramsChannel(const QTemporaryDir& folder, QProcessEnvironment& environment)
{
    // Without these three entries the program would use the user's own runtime and settings
    // folders and need a display.
    environment.insert("XDG_RUNTIME_DIR", folder.path());
    environment.insert("XDG_CONFIG_HOME", QDir(folder.path()).filePath("config"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return QDir(folder.path()).filePath("brenvo-values");
}

void TestHandOff::channelIsTheUsersOnly()
{
    QTemporaryDir folder;
    const QString channel = QDir(folder.path()).filePath("handoff");
    FileHandOff listener(channel);
    QVERIFY2(listener.listen(), qPrintable(listener.problem()));
    const QFileInfo socket(channel);
    QVERIFY(socket.exists());
    // The mask drops the owner's bits, so this asks just that group and others can neither read
    // nor write.
    QCOMPARE(socket.permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
}

void TestHandOff::socketLeftByACrashIsReplaced()
{
    // A program that crashed leaves its socket behind, bound and listened to by nobody.
    QTemporaryDir folder;
    const QString channel = QDir(folder.path()).filePath("handoff");
    const QByteArray path = QFile::encodeName(channel);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so that a zero byte from the cleared structure is left to end the path.
    QVERIFY(std::size_t(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int left = socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(left >= 0);
    // bind() makes the socket file and close() leaves it there, which is the state a crash leaves.
    QCOMPARE(bind(left, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(left);
    QVERIFY(QFileInfo::exists(channel));

    FileHandOff listener(channel);
    QVERIFY2(listener.listen(), qPrintable(listener.problem()));
    QSignalSpy handed(&listener, &FileHandOff::handed);
    const QString file = QDir(folder.path()).filePath("tuning.brenvo");
    // Listening alone would not show that the new socket is the one reached under this name.
    QVERIFY(HandOver(channel, file));
    QTRY_COMPARE(handed.size(), 1);
    QCOMPARE(handed.at(0).at(0).toString(), file);
}
