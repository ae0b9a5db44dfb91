/*
 * Plays the board over a pseudo-terminal: the test reads and writes the master end, while the port
 * opened by the name in m_path is the slave end. Both descriptors stay in Ends, where -1 means
 * closed. The master is non-blocking, so reads and writes return at once and only writeWaiting
 * waits, in poll. Line settings and flow characters go through the slave descriptor, so those
 * methods need it open: after closeSlave the getters return defaults. A named port is a symbolic
 * link to the pty, removed together with the master.
 */
#include "testpty.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

struct Pty::Ends {
    int master = -1;
    int slave = -1;
    QString link; // the port's own name, a link to the pty
};

Pty::Pty() : m_ends(std::make_unique<Ends>())
{
    char name[128] = {};
    if (::openpty(&m_ends->master, &m_ends->slave, name, nullptr, nullptr) != 0)
        return;
    m_path = name;
    ::fcntl(m_ends->master, F_SETFL, ::fcntl(m_ends->master, F_GETFL) | O_NONBLOCK);
    // Raw from the start: otherwise the terminal would echo the board's bytes back to the master
    // and could alter them on the way.
    termios tio{};
    ::tcgetattr(m_ends->slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_ends->slave, TCSANOW, &tio);
}

Pty::Pty(const QString& portName) : Pty()
{
    // m_path still holds the pty's own path here. If the link cannot be made, the object stays
    // valid under that path.
    if (valid() && QFile::link(m_path, portName)) {
        m_ends->link = portName;
        m_path = portName;
    }
}

Pty::~Pty()
{
    closeSlave();
    closeMaster();
}

namespace
{

// Gone with the test program.
const QTemporaryDir& OwnFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

} // namespace

QString Pty::SparePortName()
{
    // The pty's own number may be handed straight to another test program: a link of our own
    // can vanish and come back.
    static std::atomic<int> count{0};
    return OwnFolder().filePath(QString("brenvo-port-%1").arg(++count));
}

QString Pty::AbsentPortName(const QString& name)
{
    return OwnFolder().filePath(name); // nothing is made under such a name
}

bool Pty::valid() const
{
    return m_ends->master >= 0;
}

int Pty::slave() const
{
    return m_ends->slave;
}

qsizetype Pty::writeNow(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    // A full pty makes write return -1, which ends the loop as an error does. When 4 of 10 bytes
    // are taken, left is 6 and the result is 4.
    while (left > 0) {
        const ssize_t n = ::write(m_ends->master, p, size_t(left));
        if (n <= 0)
            break;
        p += n;
        left -= n;
    }
    return bytes.size() - left;
}

bool Pty::writeWaiting(const QByteArray& bytes, int stallMs)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_ends->master, p, size_t(left));
        if (n > 0) {
            p += n;
            left -= n;
            continue;
        }
        // The time limit is for each wait, not the whole call: it starts anew whenever the pty has
        // taken something. On false, the bytes already written stay written.
        pollfd room{m_ends->master, POLLOUT, 0};
        if (::poll(&room, 1, stallMs) != 1)
            return false;
    }
    return true;
}

QByteArray Pty::readAvailable()
{
    QByteArray out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(m_ends->master, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    return out;
}

void Pty::closeSlave()
{
    if (m_ends->slave >= 0)
        ::close(m_ends->slave);
    m_ends->slave = -1;
}

void Pty::closeMaster()
{
    if (m_ends->master >= 0)
        ::close(m_ends->master);
    m_ends->master = -1;
    // Removes the link itself, not the pty it leads to. Clearing the name afterwards lets the
    // destructor call this again without harm.
    if (!m_ends->link.isEmpty())
        QFile::remove(m_ends->link);
    m_ends->link.clear();
}

Pty::LineSettings Pty::lineSettings()
{
    termios tio{};
    if (::tcgetattr(m_ends->slave, &tio) != 0)
        return {};
    LineSettings settings;
    switch (::cfgetispeed(&tio)) {
    case B9600:
        settings.speed = 9600;
        break;
    case B19200:
        settings.speed = 19200;
        break;
    case B38400:
        settings.speed = 38400;
        break;
    default:
        // Tells an unlisted speed from the 0 of settings that could not be read.
        settings.speed = -1;
    }
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        settings.dataBits = 5;
        break;
    case CS6:
        settings.dataBits = 6;
        break;
    case CS7:
        settings.dataBits = 7;
        break;
    default:
        settings.dataBits = 8;
    }
    settings.twoStopBits = tio.c_cflag & CSTOPB;
    settings.parity = tio.c_cflag & PARENB;
    settings.hardwareHandshake = tio.c_cflag & CRTSCTS;
    settings.softwareHandshake = tio.c_iflag & (IXON | IXOFF);
    settings.raw = !(tio.c_lflag & (ICANON | ECHO | ISIG)) && !(tio.c_oflag & OPOST) &&
                   !(tio.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP));
    return settings;
}

QByteArray Pty::flowCharacters()
{
    termios tio{};
    if (::tcgetattr(m_ends->slave, &tio) != 0)
        return {};
    // Starting from a one-byte array makes + append a byte; two chars would be added as integers.
    return QByteArray(1, char(tio.c_cc[VSTART])) + char(tio.c_cc[VSTOP]);
}

void Pty::setFlowCharacters(char start, char stop)
{
    termios tio{};
    ::tcgetattr(m_ends->slave, &tio);
    tio.c_cc[VSTART] = cc_t(start);
    tio.c_cc[VSTOP] = cc_t(stop);
    ::tcsetattr(m_ends->slave, TCSANOW, &tio);
}

void Pty::makeCooked(int speed)
{
    termios tio{};
    ::tcgetattr(m_ends->slave, &tio);
    // Adds to the flags already set and clears none. Any speed but 9600 and 19200 is set as 38400.
    tio.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    tio.c_iflag |= ICRNL | IXON;
    tio.c_oflag |= OPOST;
    ::cfsetspeed(&tio, speed == 9600 ? B9600 : speed == 19200 ? B19200 : B38400);
    ::tcsetattr(m_ends->slave, TCSANOW, &tio);
}
