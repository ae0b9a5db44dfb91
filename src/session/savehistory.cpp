#include "savehistory.h"

#include "recordingcsv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString SaveHistory::DefaultFile()
{
    // Beside the program's own data folder, under the product's short name on every system.
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QFileInfo(appData).dir().filePath("Brenvo/save-history.csv");
}

QString SaveHistory::record(const Row& row) const
{
    const QStringList fields{RecordingTime(QDateTime::currentDateTimeUtc()),
                             row.port,
                             row.productId,
                             row.firmwareVersion,
                             QString::number(row.baseRaw),
                             row.basePercent,
                             row.coldstartPercent};
    const QFileInfo info(m_file);
    if (!QDir().mkpath(info.absolutePath()))
        return "its folder cannot be made";
    // A FIFO in its place would hold the save until a reader came; a device would take the row.
    if (info.exists() && !info.isFile())
        return "it is not a regular file";
    QFile file(m_file);
    const bool fresh = !file.exists() || file.size() == 0;
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return file.errorString();
    QByteArray lines = fresh ? CsvRecord(QString(Header).split(',')) : QByteArray();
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

QList<QStringList> SaveHistory::recent(int count) const
{
    const QFileInfo info(m_file);
    QFile file(m_file);
    if (!info.isFile() || info.size() > MaxReadBytes || !file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    for (QStringList& record : CsvRecords(file.readAll())) {
        if (record.join(',') == Header || record == QStringList{QString()})
            continue;
        rows << std::move(record);
        if (rows.size() > count)
            rows.removeFirst();
    }
    return rows;
}
