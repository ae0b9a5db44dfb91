#include "handoff.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <functional>
#include <memory>

// A local socket in the user's runtime folder (XDG_RUNTIME_DIR, which only the user may enter),
// with the socket itself open to the user only. The listener runs on the window's thread: a
// message is a few hundred bytes.

struct FileHandOff::Platform {
    QString name; // the socket's path
    QLocalServer server;
};

namespace
{

QString UsersChannel()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QString() : folder + "/brenvo-values";
}

void Serve(QLocalSocket* socket, const std::function<void(QString)>& taken)
{
    auto reader = std::make_shared<handoff::Reader>();
    // A sender that stops halfway is not waited for.
    QTimer::singleShot(FileHandOff::AnswerMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, reader, taken] {
        while (reader->state() == handoff::Reader::State::Incomplete && socket->bytesAvailable())
            reader->take(socket->read(reader->wanted()));
        switch (reader->state()) {
        case handoff::Reader::State::Incomplete:
            return;
        case handoff::Reader::State::Invalid:
            socket->abort();
            socket->deleteLater();
            return;
        case handoff::Reader::State::Complete:
            // Anything after the message is no part of it.
            QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
            socket->readAll();
            socket->write(&handoff::Taken, 1);
            socket->disconnectFromServer();
            taken(reader->path());
            return;
        }
    });
}

} // namespace

FileHandOff::FileHandOff(const QString& channel, QObject* parent)
    : QObject(parent), m_platform(std::make_unique<Platform>())
{
    m_platform->name = channel.isEmpty() ? UsersChannel() : channel;
    m_platform->server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_platform->server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_platform->server.nextPendingConnection())
            Serve(socket, [this](const QString& path) { emit handed(path); });
    });
}

FileHandOff::~FileHandOff() = default;

bool FileHandOff::deliver(const QByteArray& message)
{
    if (m_platform->name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_platform->name);
    if (!socket.waitForConnected(AnswerMs))
        return false;
    QDeadlineTimer deadline(AnswerMs);
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == handoff::Taken;
}

bool FileHandOff::listen()
{
    const QString& name = m_platform->name;
    if (name.isEmpty()) {
        m_problem = "there is no runtime folder (XDG_RUNTIME_DIR) to put the socket in";
        return false;
    }
    if (m_platform->server.isListening())
        return true;
    // Qt puts the socket in place by a rename, over whatever is there: the one of a program that
    // listens is not to be taken away.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(AnswerMs)) {
        m_problem = "another program listens on " + name;
        return false;
    }
    // Left by a program that ended without closing it.
    QLocalServer::removeServer(name);
    if (m_platform->server.listen(name))
        return true;
    m_problem = m_platform->server.errorString();
    return false;
}
