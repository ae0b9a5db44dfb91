#pragma once

// The recording's file format, shared by File > Record... and the trend's CSV export: a UTF-8
// byte-order mark, the header row, the row of the event "started" whose note says what the old
// "#" lines said, then one row per value-carrying line of the board and per event. The fields are
// separated and the decimals written as the user's region has it (";" and "," where the decimal
// mark is a comma), so that the region's spreadsheet opens it by double-click, or in the plain
// RFC 4180 form for programs. Quoted fields, CR LF, an empty field for a value not known, never a
// thousands separator.

#include "boardfeed.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

// How the fields of a file are separated and its decimals written.
struct CsvForm {
    QChar separator = u',';
    QChar decimal = u'.';
    bool operator==(const CsvForm&) const = default;
};
// RFC 4180's, for programs.
inline constexpr CsvForm PlainForm{};
// The region's: a decimal comma goes with ";" between the fields, as spreadsheets expect.
CsvForm RegionForm(const QLocale& region = QLocale::system());

struct RecordingHead {
    QString program; // "Brenvo 1.0"
    QString port;
    QDateTime start;
    QString firmwareVersion; // empty when not known
    QString productId;       // empty when not known
    CsvForm form;
    bool demo = false; // the port is the demo board inside the program
};

struct RecordingRow {
    QDateTime time;
    double elapsedSeconds = 0;
    BoardSample values; // its time is not written: `time` is
    LinkState link = LinkState::NoPort;
    QString event; // SessionEvent::token(), empty for a line's row
    QString note;
    bool demo = false; // the row is the demo board's
};

inline constexpr const char* RecordingHeader = "time,elapsed_s,base_raw,base_percent,"
                                               "coldstart_percent,adc,engine_temperature,"
                                               "powerup_count,link,event,note";
// The columns of the recordings written before the note column came, after their "#" lines.
inline constexpr const char* OldRecordingHeader = "time,elapsed_s,base_raw,base_percent,"
                                                  "coldstart_percent,adc,engine_temperature,"
                                                  "powerup_count,link,event";

// The byte-order mark, the header row and the row "started" at head.start, with what is known
// then, each row ending in CR LF.
QByteArray RecordingHeadLines(const RecordingHead& head, LinkState link = LinkState::NoPort,
                              const BoardSample& known = {});
// What the "started" row's note says.
QString StartedNote(const RecordingHead& head);
// One row, ending in CR LF.
QByteArray RecordingRowLine(const RecordingRow& row, const CsvForm& form);
// How the link column names a state: "closed", "silent", "live", and "demo" for the demo board
// answering.
QString LinkToken(LinkState state, bool demo = false);
// A field as RFC 4180 has it: quoted when it holds the separator, a quote or a line break.
QString CsvField(const QString& field, QChar separator = u',');
// The fields as one record, in UTF-8, ending in CR LF: the one writer of every CSV row.
QByteArray CsvRecord(const QStringList& fields, QChar separator = u',');
// The records of RFC 4180 text (quoted fields may hold separators, line breaks and doubled
// quotes; CR LF or a bare LF ends a record): the one reader of what the program wrote.
QList<QStringList> CsvRecords(const QByteArray& utf8, QChar separator = u',');
// In local time, with milliseconds and the offset from UTC: 2026-12-16T18:49:38.120+01:00.
QString RecordingTime(const QDateTime& time);

// The same reader taking its bytes in pieces, for a file too long to hold as text: each record
// goes to `take` with the number of the line it began on (from 1), as soon as it is complete.
class CsvReader
{
public:
    using Take = std::function<bool(QStringList& record, qint64 line)>;
    CsvReader(QChar separator, Take take) : m_separator(separator), m_take(std::move(take)) {}
    // Whether `take` wanted more.
    bool feed(QByteArrayView bytes);
    // A last record without its line break; whether `take` wanted more.
    bool finish();
    void setSeparator(QChar separator) { m_separator = separator; }

private:
    bool endRecord();

    QChar m_separator;
    Take m_take;
    QStringList m_fields;
    QByteArray m_field;
    bool m_quoted = false;
    bool m_any = false;
    bool m_closedQuote = false; // the last byte closed a quoted field
    bool m_cr = false;
    bool m_fresh = true; // the next byte begins a record // the last byte was a CR ending a record:
                         // an LF after it is its part
    qint64 m_line = 1;
    qint64 m_recordLine = 1;
};
