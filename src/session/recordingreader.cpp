/*
 * Reads a recording back into a TrendHistory with its start, end and port, or reports the first
 * line that does not fit. ReadRecording() loads the file whole, works out from its first lines
 * which form it has, and feeds the rest to a CsvReader in pieces. The reader's callback checks
 * each row with the helpers above it and adds it to the history as a sample or an event. It is all
 * or nothing: a bad row or a cancel drops the history built so far.
 */
#include "recordingreader.h"

#include "regularfile.h"

#include <QDate>
#include <QStringList>
#include <QTimeZone>

#include <memory>
#include <optional>

namespace
{

// The recording's own times, 2026-12-16T18:49:38.120+01:00, as milliseconds since the epoch,
// without QDateTime's general parser, which takes most of the time of a day's file; another
// form is left to that parser. The day's number is kept for the next row, which is on the same
// day nearly always.
std::optional<qint64> RecordingMoment(QStringView text, QStringView& lastDay, qint64& lastDays)
{
    // Fixed places: the day at 0 to 9, the time from 11, the milliseconds at 20 and the offset's
    // sign at 23. Checking the length first keeps every later index within the text.
    if (text.size() != 29 || text[10] != u'T' || text[19] != u'.' || text[26] != u':' ||
        (text[23] != u'+' && text[23] != u'-'))
        return std::nullopt;
    // Takes the digits 0 to 9 only, so a sign, a space or another script's digit sends the text to
    // the general parser.
    auto digits = [&text](qsizetype at, qsizetype count, int& value) {
        value = 0;
        for (qsizetype k = at; k < at + count; ++k) {
            const char16_t c = text[k].unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + int(c - u'0');
        }
        return true;
    };
    int hour, minute, second, milli, offsetHours, offsetMinutes;
    if (!digits(11, 2, hour) || text[13] != u':' || !digits(14, 2, minute) || text[16] != u':' ||
        !digits(17, 2, second) || !digits(20, 3, milli) || !digits(24, 2, offsetHours) ||
        !digits(27, 2, offsetMinutes) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QStringView day = text.first(10);
    // lastDay becomes a view into the caller's text, and only when a value is returned. The caller
    // has to point it at text of its own before that record goes.
    if (day != lastDay) {
        const QDate date = QDate::fromString(day.toString(), Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        lastDay = day;
        lastDays = QDate(1970, 1, 1).daysTo(date);
    }
    // The offset is subtracted to reach UTC: 18:49:38.120 is 67,778,120 ms into the day, less
    // 3,600,000 for +01:00 leaves 64,178,120, which is 17:49:38.120.
    const qint64 offset =
        (offsetHours * 60LL + offsetMinutes) * 60'000 * (text[23] == u'-' ? -1 : 1);
    return lastDays * 86'400'000 + ((hour * 60LL + minute) * 60 + second) * 1000 + milli - offset;
}

// Indexes into a record, in the order of RecordingHeader. The older form has the same columns
// without the last, so NoteColumn may lie past its end.
enum Column {
    TimeColumn,
    ElapsedColumn,
    BaseRawColumn,
    BasePercentColumn,
    ColdstartColumn,
    AdcColumn,
    TemperatureColumn,
    PowerupColumn,
    LinkColumn,
    EventColumn,
    NoteColumn
};

// An empty field is a value not known: it passes and leaves `value` unset. Text that is no
// integer, or one too large for an int, fails the row.
bool Number(const QString& field, std::optional<int>& value)
{
    if (field.isEmpty())
        return true;
    bool ok = false;
    const int n = field.toInt(&ok);
    if (ok)
        value = n;
    return ok;
}

// Only checks that the field is a number and hands no value back. The text is taken by value
// because the mark is replaced in it: "12,50" is tested as "12.50".
bool Decimal(QString field, QChar mark)
{
    if (field.isEmpty())
        return true;
    if (mark != u'.')
        field.replace(mark, u'.');
    bool ok = false;
    field.toDouble(&ok);
    return ok;
}

// "live" and "demo" both become Answering, so the history does not tell a demo board from a real
// one. An empty or unknown word fails the row.
bool LinkOf(const QString& token, LinkState& link)
{
    if (token == "closed")
        link = LinkState::NoPort;
    else if (token == "silent")
        link = LinkState::Silent;
    else if (token == "live" || token == "demo")
        link = LinkState::Answering;
    else
        return false;
    return true;
}

} // namespace

// Turns the event column back into a SessionEvent; false means an unknown token. With `own` set,
// the row is one the recording wrote about itself, `event` is left untouched and the caller makes
// the event.
bool EventOfToken(const QString& token, const QString& note, SessionEvent& event, bool& own)
{
    using Kind = SessionEvent::Kind;
    own = token == "started" || token == "stopped" || token == "fell behind";
    if (own)
        return true;
    static const std::pair<const char*, Kind> plain[] = {
        {"zero", Kind::Zero},
        {"save sent", Kind::SaveSent},
        {"save ok", Kind::SaveOk},
        {"save failed", Kind::SaveFailed},
        {"save not confirmed", Kind::SaveNotConfirmed},
        {"reload", Kind::Reload},
        {"link closed", Kind::LinkClosed},
        {"link silent", Kind::LinkSilent},
        {"link live", Kind::LinkLive},
    };
    for (const auto& [name, kind] : plain) {
        if (token == QLatin1String(name)) {
            event.kind = kind;
            event.detail.clear();
            return true;
        }
    }
    // The remaining tokens are a word and its argument: "step B+" gives "step" and "B+".
    // Everything after the first space is kept, so a port's name may hold spaces.
    const QString word = token.section(' ', 0, 0);
    const QString rest = token.section(' ', 1);
    if (rest.isEmpty())
        return false;
    if (word == "step") {
        static const QStringList steps{"B+", "B++", "B-", "B--", "C+", "C++", "C-", "C--"};
        if (!steps.contains(rest))
            return false;
        event.kind = Kind::Step;
        event.detail = rest;
        return true;
    }
    if (word == "restart" || word == "port") {
        event.kind = word == "port" ? Kind::PortChosen : Kind::Restarted;
        event.detail = rest;
        return true;
    }
    // "marker 3" gives a Marker with the detail "3"; "marker 3 note" with the note "cold" gives a
    // MarkerNote with "3 cold". A number below 1 or any other ending is refused.
    if (word == "marker") {
        bool ok = false;
        const int number = rest.section(' ', 0, 0).toInt(&ok);
        const QString after = rest.section(' ', 1);
        if (!ok || number <= 0 || (!after.isEmpty() && after != "note"))
            return false;
        event.kind = after.isEmpty() ? Kind::Marker : Kind::MarkerNote;
        event.detail =
            after.isEmpty() ? QString::number(number) : QString::number(number) + ' ' + note;
        return true;
    }
    return false;
}

OpenedRecording ReadRecording(const QString& path, const std::function<bool(double done)>& going)
{
    OpenedRecording opened;
    std::string bytes;
    if (const std::string why = ReadRegularFile(path.toStdString(), bytes, MaxRecordingBytes);
        !why.empty()) {
        opened.failure = QString::fromStdString(why);
        return opened;
    }
    // A view into `bytes`, which therefore has to stay unchanged until the last piece is read.
    QByteArrayView text(bytes.data(), qsizetype(bytes.size()));
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    // The older form: "#" lines, then the header without the note column.
    qint64 line = 1;
    while (text.startsWith("#")) {
        qsizetype end = text.indexOf('\n');
        const QString comment =
            QString::fromUtf8(text.first(end < 0 ? text.size() : end)).trimmed().mid(1).trimmed();
        if (comment.startsWith("port: "))
            opened.port = comment.mid(6);
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
        ++line;
    }
    // `line` now is the header's line in the file, and having passed even one "#" line marks the
    // older form.
    const bool old = line > 1;
    // The header's first separator settles the form of the whole file: ";" brings the decimal
    // comma with it.
    const QChar separator = text.startsWith("time;") ? u';' : u',';
    const QChar decimal = separator == u';' ? u',' : u'.';
    const QStringList header = QString(old ? OldRecordingHeader : RecordingHeader).split(',');

    // The history leaves this function with the result and takes its callback along, so the clock
    // is shared rather than a local captured by reference. It follows the times of the rows, not
    // the present.
    auto clock = std::make_shared<qint64>(0);
    qint64 rows = 0;
    bool headerSeen = false;
    bool linkTold = false; // a row said how the link was
    const double total = double(std::max<qsizetype>(text.size(), 1));
    qsizetype done = 0;
    QString dayText; // the day of the last row's time
    QStringView lastDay;
    qint64 lastDays = 0;
    CsvReader reader(separator, [&](QStringList& record, qint64 at) {
        const qint64 fileLine = at + line - 1;
        if (!headerSeen) {
            headerSeen = true;
            // Every column name has to match, in order. Returning false ends the reading, here and
            // for a bad row below.
            if (record != header) {
                opened.badLine = fileLine;
                return false;
            }
            return true;
        }
        if (record.size() == 1 && record[0].isEmpty())
            return true; // an empty line, as an editor may leave at the end
        BoardSample sample;
        LinkState link = LinkState::NoPort;
        QDateTime time;
        if (record.size() > TimeColumn) {
            // The day's text is kept beside its number: the record it came from goes.
            if (const std::optional<qint64> ms =
                    RecordingMoment(record[TimeColumn], lastDay, lastDays)) {
                dayText = record[TimeColumn].left(10);
                lastDay = dayText;
                time = QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
            } else {
                time = QDateTime::fromString(record[TimeColumn], Qt::ISODateWithMs);
            }
        }
        // The size comes first because the && chain then guards each index after it; the event
        // column below is likewise read only while `ok` holds.
        bool ok = record.size() == header.size() && time.isValid() &&
                  Decimal(record[ElapsedColumn], decimal) &&
                  Number(record[BaseRawColumn], sample.baseRaw) &&
                  Decimal(record[BasePercentColumn], decimal) &&
                  Number(record[ColdstartColumn], sample.coldstartPercent) &&
                  Number(record[AdcColumn], sample.adc) &&
                  Number(record[TemperatureColumn], sample.engineTemperature) &&
                  Number(record[PowerupColumn], sample.powerupCount) &&
                  LinkOf(record[LinkColumn], link);
        SessionEvent event{SessionEvent::Kind::Zero, time.toUTC(), {}, link};
        bool own = false;
        const QString note = old ? QString() : record.value(NoteColumn);
        if (ok && !record[EventColumn].isEmpty())
            ok = EventOfToken(record[EventColumn], note, event, own);
        if (!ok) {
            opened.badLine = fileLine;
            return false;
        }
        // Made at the first good row, so a file with nothing but a header ends without a history.
        if (!opened.history) {
            *clock = time.toMSecsSinceEpoch();
            opened.history = std::make_unique<TrendHistory>([clock] { return *clock; });
            opened.start = time;
        }
        *clock = std::max(*clock, time.toMSecsSinceEpoch());
        opened.end = time;
        // Only rows without an event give a sample. The values beside an event are checked but not
        // added.
        if (record[EventColumn].isEmpty()) {
            // The older form has no "started" row: its board answered from its first line.
            if (!linkTold)
                opened.history->addEvent(
                    {SessionEvent::Kind::LinkLive, time.toUTC(), {}, LinkState::Answering});
            linkTold = true;
            sample.time = time.toUTC();
            // Worked out again from the raw value; the percentage in the file has just two
            // decimals.
            if (sample.baseRaw)
                sample.basePercent = BasePercent(*sample.baseRaw);
            opened.history->addSample(sample);
        } else if (own) {
            linkTold = true;
            // The link as the recording's start and end found it: only the gaps follow.
            if (record[EventColumn] == "started" && !old && opened.port.isEmpty())
                for (const QString& part : note.split("; "))
                    if (part.startsWith("port: "))
                        opened.port = part.mid(6);
            // A "started" row with the board answering opens as live. With the board silent it is
            // a LinkClosed event that carries Silent, and "stopped" or "fell behind" closes with
            // NoPort.
            opened.history->addEvent(
                {link == LinkState::Answering && record[EventColumn] == "started"
                     ? SessionEvent::Kind::LinkLive
                     : SessionEvent::Kind::LinkClosed,
                 time.toUTC(),
                 {},
                 record[EventColumn] == "started" ? link : LinkState::NoPort});
        } else {
            // Other events, such as a marker, say nothing of the link, so an older file's first
            // sample still gets its LinkLive after them.
            linkTold = linkTold || event.kind == SessionEvent::Kind::LinkLive ||
                       event.kind == SessionEvent::Kind::LinkSilent ||
                       event.kind == SessionEvent::Kind::LinkClosed;
            opened.history->addEvent(event);
        }
        ++rows;
        return true;
    });
    // `going` is asked after each piece of 1 MiB: for a text of 2.5 MiB it hears 0.4, 0.8 and 1.0.
    constexpr qsizetype Piece = 1 << 20;
    bool more = true;
    while (more && done < text.size()) {
        const qsizetype take = std::min(Piece, text.size() - done);
        more = reader.feed(text.sliced(done, take));
        done += take;
        if (going && !going(double(done) / total)) {
            opened.cancelled = true;
            opened.history.reset();
            return opened;
        }
    }
    // Not after a refusal, when the reader may hold a record nobody wants. The last row may still
    // turn out bad here, so the checks of badLine come after it.
    if (more)
        reader.finish();
    // No record at all, as in an empty file: the line where the header was expected is named.
    if (opened.badLine == 0 && !headerSeen)
        opened.badLine = line;
    if (opened.badLine == 0 && !opened.history)
        opened.badLine = line + 1; // a header and nothing after it: not a recording of a drive
    // The good rows before a bad line go too, so a caller never gets part of a drive as if it were
    // the whole.
    if (opened.badLine != 0)
        opened.history.reset();
    return opened;
}
