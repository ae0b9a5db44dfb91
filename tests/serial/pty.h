#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal whose master end plays the board in a test.
class Pty
{
public:
    Pty()
    {
        char name[128] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0) {
            m_path = name;
            ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
            termios tio{};
            ::tcgetattr(m_slave, &tio);
            ::cfmakeraw(&tio);
            ::tcsetattr(m_slave, TCSANOW, &tio);
        }
    }
    ~Pty()
    {
        closeSlave();
        closeMaster();
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool valid() const { return m_master >= 0; }
    const QString& path() const { return m_path; }
    int slave() const { return m_slave; }

    void write(const QByteArray& bytes)
    {
        const char* p = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            ssize_t n = ::write(m_master, p, size_t(left));
            if (n <= 0)
                break;
            p += n;
            left -= n;
        }
    }
    // Writes everything, waiting while the tool has not read enough to make room, as a board
    // that sends in bursts does; false when no room came for `stallMs`. Safe on another thread.
    bool writeWaiting(const QByteArray& bytes, int stallMs)
    {
        const char* p = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            ssize_t n = ::write(m_master, p, size_t(left));
            if (n > 0) {
                p += n;
                left -= n;
                continue;
            }
            pollfd room{m_master, POLLOUT, 0};
            if (::poll(&room, 1, stallMs) != 1)
                return false;
        }
        return true;
    }
    // The same on the GUI thread: the event loop runs while the tool makes room.
    bool writeWhileRunning(const QByteArray& bytes, int timeoutMs)
    {
        qsizetype done = 0;
        QDeadlineTimer deadline(timeoutMs);
        while (done < bytes.size() && !deadline.hasExpired()) {
            ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return done == bytes.size();
    }
    // Whatever has arrived from the tool so far.
    QByteArray readAvailable()
    {
        QByteArray out;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_master, buffer, sizeof buffer)) > 0)
            out.append(buffer, n);
        return out;
    }
    // Reads while the event loop runs, until `size` bytes have come or the time is up.
    QByteArray readFor(qsizetype size, int timeoutMs)
    {
        QByteArray out;
        QDeadlineTimer deadline(timeoutMs);
        while (out.size() < size && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            out += readAvailable();
        }
        return out;
    }
    void closeSlave()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        m_slave = -1;
    }
    void closeMaster()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};
