/*
 * Keeps a queue of lines in order of arrival, with a running byte total adjusted at every push and
 * pop. Adding trims from the front by age, then by size; reading filters by age again, as time may
 * have passed since the last add.
 */
#include "recentlines.h"

namespace
{

qint64 Size(const QString& text)
{
    return qint64(text.size()) * qint64(sizeof(QChar));
}

} // namespace

void RecentLines::add(const QDateTime& time, const QString& line)
{
    // A single line beyond the bound is cut to it rather than emptying everything before it.
    QString text =
        Size(line) > m_maxBytes ? line.left(int(m_maxBytes / qint64(sizeof(QChar)))) : line;
    m_bytes += Size(text);
    m_lines.push_back({time, std::move(text)});
    dropBefore(time.addMSecs(-m_spanMs));
    while (m_bytes > m_maxBytes && !m_lines.empty()) {
        m_bytes -= Size(m_lines.front().text);
        m_lines.pop_front();
    }
}

void RecentLines::dropBefore(const QDateTime& limit)
{
    // Stops at the first line young enough: after a clock set back, older stamps behind it stay
    // queued, and lines() skips them.
    while (!m_lines.empty() && m_lines.front().time < limit) {
        m_bytes -= Size(m_lines.front().text);
        m_lines.pop_front();
    }
}

QStringList RecentLines::lines(const QDateTime& now) const
{
    const QDateTime limit = now.addMSecs(-m_spanMs);
    QStringList out;
    for (const Line& line : m_lines) {
        if (line.time >= limit)
            out << line.time.toUTC().toString(Qt::ISODateWithMs) + "  " + line.text;
    }
    return out;
}
