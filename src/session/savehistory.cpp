#include "savehistory.h"

#include "recordfile.h"
#include "recordingcsv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <string_view>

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
    const bool fresh = !info.exists() || info.size() == 0;
    QByteArray lines = fresh ? CsvRecord(QString(Header).split(',')) : QByteArray();
    // A last row cut short (a crash, a hand edit) must not take this one into it.
    if (QFile last(m_file); !fresh && last.open(QIODevice::ReadOnly) &&
                            last.seek(info.size() - 1) && last.read(1) != "\n")
        lines = "\r\n";
    lines += CsvRecord(fields);
    // A row the disk takes only in part is taken back: the next one starts on a line of its own.
    RecordFile file;
    SystemError why =
        file.open(std::filesystem::path(m_file.toStdU16String()), RecordFile::Mode::Append);
    if (!why.failed())
        why = file.write(std::string_view(lines.constData(), std::size_t(lines.size())));
    return QString::fromStdString(why.words);
}

QList<QStringList> SaveHistory::recent(int count) const
{
    const QFileInfo info(m_file);
    QFile file(m_file);
    if (!info.isFile() || count <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    // The last rows of a history of any size, from its end: a window that grows until it holds
    // enough of them, or the whole file, or MaxReadBytes.
    const qint64 size = file.size();
    QList<QStringList> rows;
    for (qint64 window = std::min<qint64>(TailBytes, size);;
         window = std::min({window * 2, size, MaxReadBytes})) {
        if (!file.seek(size - window))
            return {};
        QByteArray bytes = file.read(window);
        // A window that starts within a row begins after that row's end.
        if (window < size)
            bytes.remove(0, bytes.indexOf('\n') + 1);
        rows.clear();
        for (QStringList& record : CsvRecords(bytes)) {
            if (record.join(',') == Header || record == QStringList{QString()})
                continue;
            rows << std::move(record);
        }
        if (rows.size() >= count || window == size || window == MaxReadBytes)
            break;
    }
    if (rows.size() > count)
        rows.remove(0, rows.size() - count);
    return rows;
}
