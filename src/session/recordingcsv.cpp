/*
 * Turns the rows of a recording into CSV bytes, and CSV bytes back into records. On the way out,
 * RecordingHeadLines() and RecordingRowLine() make text of the values with the form's decimal
 * mark, and CsvRecord() quotes, joins and encodes it. On the way in, CsvReader goes byte by byte
 * and keeps its state between calls of feed(), so the input may be cut anywhere; finish() has to
 * follow the last piece. CsvRecords() runs that reader over text held whole.
 */
#include "recordingcsv.h"

#include <QStringList>

#include <cstdlib>
#include <utility>

namespace
{

// QString::number ignores the user's locale: always a full stop, which the form then replaces.
template <typename T> QString Field(const std::optional<T>& value)
{
    // An unset value gives an empty field, so it stays distinct from a measured 0.
    return value ? QString::number(*value) : QString();
}

QString Decimal(double value, int digits, const CsvForm& form)
{
    QString text = QString::number(value, 'f', digits);
    // With two digits and a decimal comma, 12.5 becomes "12.50" and then "12,50".
    if (form.decimal != u'.')
        text.replace(u'.', form.decimal);
    return text;
}

QString OneLine(const QString& text)
{
    // A line break in a board's text would make the note hard to read in a cell.
    QString line = text;
    return line.replace('\r', ' ').replace('\n', ' ');
}

} // namespace

CsvForm RegionForm(const QLocale& region)
{
    // A region whose mark is neither a comma nor a full stop also gets the plain form.
    if (region.decimalPoint() == QStringLiteral(","))
        return {u';', u','};
    return PlainForm;
}

QString CsvField(const QString& field, QChar separator)
{
    // With ";" between the fields, 12,50 stays bare, while a "b"; c becomes "a ""b""; c".
    if (!field.contains(separator) && !field.contains('"') && !field.contains('\n') &&
        !field.contains('\r'))
        return field;
    QString quoted = field;
    return '"' + quoted.replace('"', "\"\"") + '"';
}

QByteArray CsvRecord(const QStringList& fields, QChar separator)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted << CsvField(field, separator);
    return (quoted.join(separator) + "\r\n").toUtf8();
}

bool CsvReader::endRecord()
{
    // The fields are moved out before m_take runs, so the next record starts empty whatever it
    // answers. m_cr is left alone: feed() has just set it for an LF that may follow.
    m_fields << QString::fromUtf8(std::exchange(m_field, {}));
    QStringList record = std::exchange(m_fields, {});
    m_any = false;
    m_fresh = true;
    return m_take(record, m_recordLine);
}

bool CsvReader::feed(QByteArrayView bytes)
{
    // Compared as a single byte, so the separator has to be ASCII. The bytes of a longer UTF-8
    // character are all above 0x7F and cannot be taken for a separator, quote or line break.
    const char separator = char(m_separator.unicode());
    for (const char c : bytes) {
        if (c == '\n')
            ++m_line;
        // Has to come before the test of m_fresh: the LF of a CR LF belongs to the record already
        // delivered and must not begin the next one.
        if (std::exchange(m_cr, false) && c == '\n')
            continue;
        if (std::exchange(m_fresh, false))
            m_recordLine = m_line - (c == '\n' ? 1 : 0);
        if (m_quoted) {
            // The close is provisional: in "a""b" the second quote closes the field, the third
            // reopens it and adds one quote, giving a"b.
            if (c == '"') {
                m_quoted = false;
                m_closedQuote = true;
            } else {
                m_field += c;
            }
            continue;
        }
        // A quote right after the one that closed a quoted field is a doubled quote of its text.
        const bool doubled = std::exchange(m_closedQuote, false) && c == '"';
        if (c == '"') {
            if (doubled)
                m_field += '"';
            m_quoted = true;
            m_any = true;
        } else if (c == separator) {
            m_fields << QString::fromUtf8(std::exchange(m_field, {}));
            m_any = true;
        } else if (c == '\r' || c == '\n') {
            m_cr = c == '\r';
            if (!endRecord())
                return false;
        } else {
            m_field += c;
            m_any = true;
        }
    }
    return true;
}

// m_any tells a record begun with an empty last field, such as "a,", from nothing at all after the
// last line break.
bool CsvReader::finish()
{
    // A last record without its line break.
    if (m_any || !m_field.isEmpty() || m_quoted)
        return endRecord();
    return true;
}

QList<QStringList> CsvRecords(const QByteArray& utf8, QChar separator)
{
    QList<QStringList> records;
    CsvReader reader(separator, [&records](QStringList& record, qint64) {
        records << std::move(record);
        return true;
    });
    reader.feed(utf8);
    reader.finish();
    return records;
}

QString RecordingTime(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    // The session's moments are in UTC, cheap to take per line; the file shows the local time.
    const QDateTime time = moment.timeSpec() == Qt::UTC ? moment.toLocalTime() : moment;
    // Qt's ISO form writes "Z" for an offset of nought (London in winter), where the column has
    // "+00:00" like every other offset; the format's digits ignore the locale.
    const int offset = time.offsetFromUtc();
    // The sign is written apart from the digits, since dividing would lose it below an hour: -1800
    // s is 30 minutes, written "-00:30".
    const int minutes = std::abs(offset) / 60;
    return time.toString("yyyy-MM-dd'T'HH:mm:ss.zzz") + (offset < 0 ? '-' : '+') +
           QString("%1:%2")
               .arg(minutes / 60, 2, 10, QChar('0'))
               .arg(minutes % 60, 2, 10, QChar('0'));
}

QString LinkToken(LinkState state, bool demo)
{
    // The demo flag counts only while the board answers. LinkOf() in the reader knows these four
    // words, so a new one has to be added there too.
    switch (state) {
    case LinkState::NoPort:
        return "closed";
    case LinkState::Silent:
        return "silent";
    case LinkState::Answering:
        return demo ? "demo" : "live";
    }
    return {};
}

// ReadRecording() splits this note at "; " and looks for the part beginning "port: ", so both
// belong to the file format.
QString StartedNote(const RecordingHead& head)
{
    QStringList parts{OneLine(head.program), "port: " + OneLine(head.port),
                      "start: " + RecordingTime(head.start)};
    if (!head.firmwareVersion.isEmpty())
        parts << "firmware version: " + OneLine(head.firmwareVersion);
    if (!head.productId.isEmpty())
        parts << "product id: " + OneLine(head.productId);
    parts << QString("separator: %1").arg(head.form.separator)
          << QString("decimal mark: %1").arg(head.form.decimal);
    return parts.join("; ");
}

QByteArray RecordingHeadLines(const RecordingHead& head, LinkState link, const BoardSample& known)
{
    QByteArray lines("\xEF\xBB\xBF");
    lines += CsvRecord(QString(RecordingHeader).split(','), head.form.separator);
    RecordingRow started;
    started.time = head.start;
    started.values = known;
    started.link = link;
    started.event = "started";
    started.note = StartedNote(head);
    started.demo = head.demo;
    return lines + RecordingRowLine(started, head.form);
}

// The fields stand in the order of RecordingHeader and of the reader's Column; moving one means
// changing all three.
QByteArray RecordingRowLine(const RecordingRow& row, const CsvForm& form)
{
    const BoardSample& v = row.values;
    return CsvRecord(
        {
            RecordingTime(row.time),
            Decimal(row.elapsedSeconds, 3, form),
            Field(v.baseRaw),
            v.basePercent ? Decimal(*v.basePercent, 2, form) : QString(),
            Field(v.coldstartPercent),
            Field(v.adc),
            Field(v.engineTemperature),
            Field(v.powerupCount),
            LinkToken(row.link, row.demo),
            row.event,
            row.note,
        },
        form.separator);
}
