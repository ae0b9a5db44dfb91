#pragma once

// A recording or a trend export read back into a history of its own, for a trend window: every
// form this program has written (the header first after a byte-order mark, in the region's or the
// plain form; and the older one with "#" lines before a header without the note column). Only a
// regular file of at most MaxBytes is read; the first line that is not of these forms ends the
// reading, and is named.

#include "trendhistory.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

struct OpenedRecording {
    std::unique_ptr<TrendHistory> history; // on the reading thread: move it to the one using it
    QDateTime start;                       // the first row's
    QDateTime end;                         // the last row's
    QString port;                          // as its head says; empty when it does not
    qint64 badLine = 0;                    // the first line that could not be read; 0: none
    QString failure;                       // the system's reason the file could not be read
    bool cancelled = false;
};

// A day at the line's limit is some 200 MB: room for it and more, not for anything at all.
inline constexpr std::size_t MaxRecordingBytes = std::size_t(512) * 1024 * 1024;

// Reads the file; `going` is told the share done now and then, and stops the reading when it says
// false. Meant for a thread of its own.
OpenedRecording ReadRecording(const QString& path,
                              const std::function<bool(double done)>& going = {});

// The event a recording's token names, with its note; none for the recording's own ("started",
// "stopped", "fell behind"). Whether the token is one this program writes.
bool EventOfToken(const QString& token, const QString& note, SessionEvent& event, bool& own);
