#include "runlog.h"

#include "recordingcsv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

QStringList ValueFields(const std::optional<BoardValues>& values)
{
    if (!values)
        return {QString(), QString(), QString()};
    return {QString::number(values->baseRaw), QString::number(BasePercent(values->baseRaw), 'f', 2),
            QString::number(values->coldstartPercent)};
}

} // namespace

QString AppendRunLog(const QString& path, const RunLogRow& row)
{
    const QStringList fields = QStringList{RecordingTime(row.time), row.command, row.port,
                                           row.productId, row.firmwareVersion} +
                               ValueFields(row.before) + ValueFields(row.after) +
                               QStringList{row.result, QString::number(row.exitCode)};
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return "its folder cannot be made";
    // A FIFO in its place would hold the run until a reader came; a device would take the row.
    if (info.exists() && !info.isFile())
        return "it is not a regular file";
    QFile file(path);
    const bool fresh = !file.exists() || file.size() == 0;
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return file.errorString();
    QByteArray lines = fresh ? CsvRecord(QString(RunLogHeader).split(',')) : QByteArray();
    // A last row cut short (a crash, a full disk) must not take this one into it.
    if (!fresh && file.seek(file.size() - 1) && file.read(1) != "\n")
        lines = "\r\n";
    lines += CsvRecord(fields);
    // Unix appends whatever was read; Windows writes where the reading left the file.
    file.seek(file.size());
    if (file.write(lines) != lines.size() || !file.flush())
        return file.errorString();
    return {};
}
