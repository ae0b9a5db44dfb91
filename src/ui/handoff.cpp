/*
 * Turns a path into one message and puts it together again from pieces at the other end. The
 * sender's path is made absolute, encoded and passed to deliver(); a listener feeds take() no more
 * than wanted() bytes until the state leaves Incomplete, after which it no longer changes.
 */
#include "handoff.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstdint>
#include <cstring>

namespace handoff
{

QByteArray Encode(const QString& path)
{
    const QByteArray bytes = path.toUtf8();
    const auto length = std::uint32_t(bytes.size());
    QByteArray message(Magic, sizeof Magic);
    // Highest byte first: 300 goes out as 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8)
        message.append(char((length >> shift) & 0xFFu));
    return message + bytes;
}

Reader::State Reader::take(QByteArrayView bytes)
{
    if (m_state != State::Incomplete)
        return m_state;
    // As wanted() stops at the header's end until the length is known, no piece spans header and
    // path.
    if (bytes.size() > wanted())
        return m_state = State::Invalid;
    m_bytes.append(bytes);
    if (m_length < 0) {
        if (m_bytes.size() < HeaderBytes)
            return m_state;
        if (std::memcmp(m_bytes.constData(), Magic, sizeof Magic) != 0)
            return m_state = State::Invalid;
        std::uint32_t length = 0;
        for (int i = 4; i < HeaderBytes; ++i)
            length = (length << 8) | std::uint8_t(m_bytes[i]);
        // Checked before the path is awaited, so that an announced length cannot grow the buffer
        // past the limit.
        if (length == 0 || length > std::uint32_t(FileHandOff::PathBytesLimit))
            return m_state = State::Invalid;
        m_length = qsizetype(length);
    }
    if (m_bytes.size() < HeaderBytes + m_length)
        return m_state;
    const QByteArray bytesOfPath = m_bytes.mid(HeaderBytes);
    // Stateless makes a character cut off at the end an error, not one awaiting more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = utf8(bytesOfPath);
    if (utf8.hasError() || bytesOfPath.contains('\0') || !QDir::isAbsolutePath(path))
        return m_state = State::Invalid;
    m_path = path;
    return m_state = State::Complete;
}

qsizetype Reader::wanted() const
{
    if (m_state != State::Incomplete)
        return 0;
    return (m_length < 0 ? HeaderBytes : HeaderBytes + m_length) - m_bytes.size();
}

} // namespace handoff

bool FileHandOff::handToRunning(const QString& path)
{
    // The running program has a working folder of its own.
    const QByteArray message = handoff::Encode(QFileInfo(path).absoluteFilePath());
    if (message.size() > handoff::HeaderBytes + PathBytesLimit)
        return false;
    return deliver(message);
}
