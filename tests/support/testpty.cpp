/*
 * Builds Pty's timed reads and writes on writeNow() and readAvailable(), running the event loop in
 * between so that a port on the same thread can do its part.
 */
#include "testpty.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstring>

void Pty::write(const QByteArray& bytes)
{
    writeNow(bytes);
}

bool Pty::writeWhileRunning(const QByteArray& bytes, int timeoutMs)
{
    qsizetype done = 0;
    QDeadlineTimer deadline(timeoutMs);
    while (done < bytes.size() && !deadline.hasExpired()) {
        const qsizetype n = writeNow(bytes.mid(done));
        // Without progress, events run for up to 5 ms before the rest is offered again.
        if (n > 0)
            done += n;
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done == bytes.size();
}

QByteArray Pty::readFor(qsizetype size, int timeoutMs)
{
    QByteArray out;
    QDeadlineTimer deadline(timeoutMs);
    while (out.size() < size && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        out += readAvailable();
    }
    // May hold more than `size` bytes, as whole chunks are added, or fewer when time ran out.
    return out;
}

char* toString(const Pty::LineSettings& s)
{
    const QByteArray text =
        QByteArray::number(s.speed) + " bit/s, " + QByteArray::number(s.dataBits) + " data bits" +
        (s.twoStopBits ? ", 2 stop bits" : ", 1 stop bit") + (s.parity ? ", parity" : "") +
        (s.hardwareHandshake ? ", RTS/CTS" : "") + (s.softwareHandshake ? ", XON/XOFF" : "") +
        (s.raw ? ", raw" : "");
    // QCOMPARE frees this with delete[]. The extra byte takes the closing NUL.
    char* out = new char[std::size_t(text.size()) + 1];
    std::memcpy(out, text.constData(), std::size_t(text.size()) + 1);
    return out;
}
