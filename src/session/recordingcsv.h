#pragma once

// The recording's file format, shared by File > Record... and the trend's CSV export: a few
// lines that begin with "#", the header row, then one row per value-carrying line of the board
// and per event. RFC 4180 (quoted fields, CR LF), UTF-8, full stops for decimals whatever the
// user's locale, an empty field for a value not known.

#include "boardfeed.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct RecordingHead {
    QString program; // "Brenvo 1.0"
    QString port;
    QDateTime start;
    QString firmwareVersion; // empty when not known
    QString productId;       // empty when not known
};

struct RecordingRow {
    QDateTime time;
    double elapsedSeconds = 0;
    BoardSample values; // its time is not written: `time` is
    LinkState link = LinkState::NoPort;
    QString event; // SessionEvent::token(), empty for a line's row
};

inline constexpr const char* RecordingHeader = "time,elapsed_s,base_raw,base_percent,"
                                               "coldstart_percent,adc,engine_temperature,"
                                               "powerup_count,link,event";

// The "#" lines and the header row, each ending in CR LF.
QByteArray RecordingHeadLines(const RecordingHead& head);
// One row, ending in CR LF.
QByteArray RecordingRowLine(const RecordingRow& row);
// How the link column names a state: "closed", "silent", "live".
QString LinkToken(LinkState state);
// A field as RFC 4180 has it: quoted when it holds a comma, a quote or a line break.
QString CsvField(const QString& field);
// The fields as one record, in UTF-8, ending in CR LF: the one writer of every CSV row.
QByteArray CsvRecord(const QStringList& fields);
// The records of RFC 4180 text (quoted fields may hold commas, line breaks and doubled quotes;
// CR LF or a bare LF ends a record): the one reader of what the program wrote.
QList<QStringList> CsvRecords(const QByteArray& utf8);
// In local time, with milliseconds and the offset from UTC: 2026-12-16T18:49:38.120+01:00.
QString RecordingTime(const QDateTime& time);
