#include "recordingcsv.h"

#include <QStringList>

#include <cstdlib>
#include <utility>

namespace
{

// QString::number ignores the user's locale: always a full stop.
template <typename T> QString Field(const std::optional<T>& value)
{
    return value ? QString::number(*value) : QString();
}

QString Comment(const QString& text)
{
    // A line break in a board's text must not end the comment early.
    QString line = text;
    line.replace('\r', ' ').replace('\n', ' ');
    return "# " + line + "\r\n";
}

} // namespace

QString CsvField(const QString& field)
{
    if (!field.contains(',') && !field.contains('"') && !field.contains('\n') &&
        !field.contains('\r'))
        return field;
    QString quoted = field;
    return '"' + quoted.replace('"', "\"\"") + '"';
}

QByteArray CsvRecord(const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted << CsvField(field);
    return (quoted.join(',') + "\r\n").toUtf8();
}

QList<QStringList> CsvRecords(const QByteArray& utf8)
{
    const QString text = QString::fromUtf8(utf8);
    QList<QStringList> records;
    QStringList fields{QString()};
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                fields.last() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.last() += c;
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            fields << QString();
            any = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            records << std::exchange(fields, {QString()});
            any = false;
        } else {
            fields.last() += c;
            any = true;
        }
    }
    if (any)
        records << fields; // a last record without its line break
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
    const int minutes = std::abs(offset) / 60;
    return time.toString("yyyy-MM-dd'T'HH:mm:ss.zzz") + (offset < 0 ? '-' : '+') +
           QString("%1:%2")
               .arg(minutes / 60, 2, 10, QChar('0'))
               .arg(minutes % 60, 2, 10, QChar('0'));
}

QString LinkToken(LinkState state)
{
    switch (state) {
    case LinkState::NoPort:
        return "closed";
    case LinkState::Silent:
        return "silent";
    case LinkState::Answering:
        return "live";
    }
    return {};
}

QByteArray RecordingHeadLines(const RecordingHead& head)
{
    QString lines = Comment(head.program) + Comment("port: " + head.port) +
                    Comment("start: " + RecordingTime(head.start));
    if (!head.firmwareVersion.isEmpty())
        lines += Comment("firmware version: " + head.firmwareVersion);
    if (!head.productId.isEmpty())
        lines += Comment("product id: " + head.productId);
    return (lines + RecordingHeader + "\r\n").toUtf8();
}

QByteArray RecordingRowLine(const RecordingRow& row)
{
    const BoardSample& v = row.values;
    return CsvRecord({
        RecordingTime(row.time),
        QString::number(row.elapsedSeconds, 'f', 3),
        Field(v.baseRaw),
        v.basePercent ? QString::number(*v.basePercent, 'f', 2) : QString(),
        Field(v.coldstartPercent),
        Field(v.adc),
        Field(v.engineTemperature),
        Field(v.powerupCount),
        LinkToken(row.link),
        row.event,
    });
}
