/*
 * Carries out each Pty operation by sending a line of text over a loopback TCP connection to
 * pty-harness and turning the reply into the method's result. The single Harness connects at the
 * first request and serves every Pty, one request at a time. Data bytes travel as hex, so that a
 * space or newline among them cannot break up the line. Ends keeps just the harness's id for the
 * pty, empty when none was made. Without a harness the replies are empty lists, which the methods
 * turn into empty, zero or false results.
 */
#include "testpty.h"

#include <QByteArrayList>
#include <QMap>

#include <cstdlib>
#include <mutex>

#include <winsock2.h>

// The harness's side of each request is in pty-harness: one line out, one line back.

namespace
{

// Once the connection fails it is not made again: the socket stays INVALID_SOCKET and later
// requests return an empty list at once.
class Harness
{
public:
    static Harness& instance()
    {
        static Harness harness;
        return harness;
    }

    bool connected() const { return m_socket != INVALID_SOCKET; }

    // The reply's words after "ok", or nothing when the harness refused or cannot be reached.
    QByteArrayList ask(const QByteArray& request)
    {
        // Held until the reply has been read, so that two threads cannot take each other's
        // replies. A request that is slow to be answered holds up the others meanwhile.
        std::lock_guard lock(m_mutex);
        if (!connected())
            return {};
        const QByteArray line = request + '\n';
        // send may take only part of the line, so it goes on from where the last call stopped.
        for (qsizetype sent = 0; sent < line.size();) {
            const int n = ::send(m_socket, line.constData() + sent, int(line.size() - sent), 0);
            if (n <= 0)
                return fail("sending " + request.left(40));
            sent += n;
        }
        qsizetype end;
        // A recv may bring part of a line or more than one. What follows the newline stays in
        // m_pending for the next request.
        while ((end = m_pending.indexOf('\n')) < 0) {
            char buffer[65536];
            const int n = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (n <= 0)
                return fail("reading the reply to " + request.left(40));
            m_pending.append(buffer, n);
        }
        QByteArrayList words = m_pending.left(end).split(' ');
        m_pending.remove(0, end + 1);
        if (words.value(0) != "ok") {
            qWarning("pty-harness refused %s: %s", request.left(40).constData(),
                     words.join(' ').constData());
            return {};
        }
        words.removeFirst();
        // A bare "ok" becomes one empty word, so that an empty list is left to mean failure. "ok
        // 5" gives the single word "5".
        if (words.isEmpty())
            words.append(QByteArray());
        return words;
    }

private:
    Harness()
    {
        const char* port = std::getenv("BRENVO_PTY_HARNESS");
        WSADATA data;
        if (!port || ::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
            qWarning("no pty-harness: run this suite through CTest");
            return;
        }
        m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = ::htons(u_short(std::atoi(port)));
        address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        if (::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::closesocket(m_socket);
            m_socket = INVALID_SOCKET;
            qWarning("cannot reach pty-harness on port %s", port);
            return;
        }
        // Requests are small and each waits for its reply, so TCP must not hold them back to
        // gather more data.
        const BOOL noDelay = TRUE;
        ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
                     sizeof noDelay);
    }

    // Runs with m_mutex held by ask. It closes the connection because a reply cut short would
    // leave later requests and replies out of step.
    QByteArrayList fail(const QByteArray& what)
    {
        qWarning("pty-harness gone while %s", what.constData());
        ::closesocket(m_socket);
        m_socket = INVALID_SOCKET;
        return {};
    }

    std::mutex m_mutex;
    SOCKET m_socket = INVALID_SOCKET;
    QByteArray m_pending;
};

QByteArrayList Ask(const QByteArray& request)
{
    return Harness::instance().ask(request);
}

} // namespace

struct Pty::Ends {
    QByteArray id; // the harness's name for the pty
    // The inner sum makes a QByteArray first, as two C strings cannot be added. For the id "3",
    // request("read") gives "read 3".
    QByteArray request(const char* what) const { return what + (" " + id); }
};

Pty::Pty() : m_ends(std::make_unique<Ends>())
{
    const QByteArrayList reply = Ask("new");
    // A good reply is exactly two words, the id and the port's name. With anything else the id
    // stays empty and valid() is false.
    if (reply.size() == 2) {
        m_ends->id = reply[0];
        m_path = QString::fromLatin1(reply[1]);
    }
}

Pty::Pty(const QString& portName) : m_ends(std::make_unique<Ends>())
{
    const QByteArrayList reply = Ask("new " + portName.toLatin1());
    if (reply.size() == 2) {
        m_ends->id = reply[0];
        m_path = QString::fromLatin1(reply[1]);
    }
}

Pty::~Pty()
{
    if (valid())
        Ask(m_ends->request("delete"));
}

QString Pty::SparePortName()
{
    return QString::fromLatin1(Ask("spare").value(0));
}

QString Pty::AbsentPortName(const QString& name)
{
    static std::mutex mutex;
    static QMap<QString, QString> reserved;
    // The lock spans the request too, so that two threads asking for the same name cannot reserve
    // two ports. The answer is kept for the whole run, an empty one included.
    std::lock_guard lock(mutex);
    if (!reserved.contains(name))
        reserved.insert(name, QString::fromLatin1(Ask("absent").value(0)));
    return reserved.value(name);
}

bool Pty::valid() const
{
    return !m_ends->id.isEmpty();
}

int Pty::slave() const
{
    return -1;
}

qsizetype Pty::writeNow(const QByteArray& bytes)
{
    // The bytes "AB" go out as "4142". A failed request has no first word, which converts to 0
    // bytes written.
    return Ask(m_ends->request("write") + ' ' + bytes.toHex()).value(0).toLongLong();
}

bool Pty::writeWaiting(const QByteArray& bytes, int stallMs)
{
    // The waiting is left to the harness, and a failed request counts as false.
    return Ask(m_ends->request("writewaiting") + ' ' + QByteArray::number(stallMs) + ' ' +
               bytes.toHex())
               .value(0) == "1";
}

QByteArray Pty::readAvailable()
{
    return QByteArray::fromHex(Ask(m_ends->request("read")).value(0));
}

void Pty::closeSlave()
{
    Ask(m_ends->request("closeslave"));
}

void Pty::closeMaster()
{
    Ask(m_ends->request("closemaster"));
}

Pty::LineSettings Pty::lineSettings()
{
    // "speed=19200 bits=8 stop=2 parity=0 rtscts=0 xonxoff=0 raw=1"
    LineSettings settings;
    // Fields are matched by name, so their order does not matter, unknown ones are skipped and
    // absent ones keep their defaults. A word without "=" has the value 0.
    for (const QByteArray& word : Ask(m_ends->request("linesettings"))) {
        const QByteArrayList pair = word.split('=');
        const int value = pair.value(1).toInt();
        const QByteArray& name = pair[0];
        if (name == "speed")
            settings.speed = value;
        else if (name == "bits")
            settings.dataBits = value;
        else if (name == "stop")
            settings.twoStopBits = value == 2;
        else if (name == "parity")
            settings.parity = value;
        else if (name == "rtscts")
            settings.hardwareHandshake = value;
        else if (name == "xonxoff")
            settings.softwareHandshake = value;
        else if (name == "raw")
            settings.raw = value;
    }
    return settings;
}

QByteArray Pty::flowCharacters()
{
    const QByteArrayList reply = Ask(m_ends->request("flowchars"));
    if (reply.size() != 2)
        return {};
    // The reply gives the characters as decimal numbers: "17 19" becomes the bytes 0x11 and 0x13.
    return QByteArray(1, char(reply[0].toInt())) + char(reply[1].toInt());
}

void Pty::setFlowCharacters(char start, char stop)
{
    // The same request word as for reading, here followed by the two values. Through uchar a
    // character such as 0xFF goes out as 255 rather than -1.
    Ask(m_ends->request("flowchars") + ' ' + QByteArray::number(uchar(start)) + ' ' +
        QByteArray::number(uchar(stop)));
}

void Pty::makeCooked(int speed)
{
    Ask(m_ends->request("makecooked") + ' ' + QByteArray::number(speed));
}
