/*
 * Keeps values files in one folder with no index but their names: each starts with a fixed-width
 * UTC time, so name order is age order. The listing that shows the files also picks those to
 * remove. Trimming follows a completed write, so a failed one costs no older file.
 */
#include "restorepoints.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace
{

constexpr int ProductInName = 40;

QDir::Filters KeptFiles()
{
    // Files of our own only: a link or a folder someone put there is left alone.
    return QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot;
}

} // namespace

QString RestorePoints::FileName(const QDateTime& time, const std::optional<QString>& productId)
{
    QString product;
    for (const QChar c : productId.value_or(QString()).trimmed()) {
        if (product.size() == ProductInName)
            break;
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        // "AB/12 c" gives "AB-12-c"; an id of spaces alone was trimmed to nothing and adds no
        // part.
        product += plain ? c : QChar('-');
    }
    // Names sort as the times do: the oldest first.
    return time.toUTC().toString("yyyyMMdd-HHmmss-zzz'Z'") +
           (product.isEmpty() ? QString() : "-" + product) + "." + ValuesFileSuffix;
}

QString RestorePoints::FolderBeside(const QString& historyFile)
{
    return QFileInfo(historyFile).dir().filePath("restore-points");
}

QString RestorePoints::add(const ValuesFile& values) const
{
    if (!QDir().mkpath(m_folder))
        return "its folder cannot be made";
    QSaveFile file(QDir(m_folder).filePath(FileName(values.time, values.productId)));
    const QByteArray bytes = WriteValuesFile(values);
    // QSaveFile puts the file under its name only at commit, so a failure leaves no half-written
    // one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    const QStringList kept = files();
    // With 202 files, i takes 0 and 1: the two oldest go.
    for (qsizetype i = 0; i + Kept < kept.size(); ++i)
        QFile::remove(QDir(m_folder).filePath(kept[i]));
    return {};
}

QStringList RestorePoints::files() const
{
    return QDir(m_folder).entryList({QString("*.") + ValuesFileSuffix}, KeptFiles(), QDir::Name);
}
