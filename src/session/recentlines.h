#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <deque>

// The lines of the last span of time, each with its moment, for a support report: older ones
// go as new ones come, and so do the oldest beyond a size, so that a talkative link never
// holds more memory than that.
class RecentLines
{
public:
    RecentLines(qint64 spanMs, qint64 maxBytes) : m_spanMs(spanMs), m_maxBytes(maxBytes) {}

    // `time` in UTC; a moment before the last one (the clock set back) keeps the order of
    // arrival.
    void add(const QDateTime& time, const QString& line);
    // "2026-12-31T20:41:07.250Z  line", oldest first, of the span before `now`.
    QStringList lines(const QDateTime& now) const;
    // What the lines take, as the bound counts it: their UTF-16 text.
    qint64 bytes() const { return m_bytes; }

private:
    struct Line {
        QDateTime time;
        QString text;
    };
    void dropBefore(const QDateTime& limit);

    qint64 m_spanMs;
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
    std::deque<Line> m_lines;
};
