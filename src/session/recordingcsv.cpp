#include "recordingcsv.h"

#include <QStringList>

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

QString RecordingTime(const QDateTime& time)
{
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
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
    const QStringList fields{
        RecordingTime(row.time),
        QString::number(row.elapsedSeconds, 'f', 3),
        Field(v.baseRaw),
        v.basePercent ? QString::number(*v.basePercent, 'f', 2) : QString(),
        Field(v.coldstartPercent),
        Field(v.adc),
        Field(v.engineTemperature),
        Field(v.powerupCount),
        LinkToken(row.link),
        CsvField(row.event),
    };
    return (fields.join(',') + "\r\n").toUtf8();
}
