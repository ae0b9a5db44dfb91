#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Each confirmed save is one row of a CSV file of the user's: when, on which port, which board
// and firmware, and the values saved. A file that cannot be written never stops a save.
class SaveHistory
{
public:
    struct Row {
        QString port;
        QString productId;
        QString firmwareVersion;
        int baseRaw = 0;
        QString basePercent;      // as shown, without its "%"
        QString coldstartPercent; // as shown, without its "%"
    };

    const QString& file() const { return m_file; }
    void setFile(const QString& path) { m_file = path; }
    // Brenvo/save-history.csv in the user's data folder.
    static QString DefaultFile();

    // Appends the row, the header first in a new file; returns why it failed, or empty. A row
    // that fails leaves the file as it was.
    QString record(const Row& row) const;
    // The last rows, newest last, as their fields.
    QList<QStringList> recent(int count) const;

    static constexpr const char* Header =
        "time,port,product_id,firmware_version,base_raw,base_percent,coldstart_percent";
    // What recent() reads of a history at first, from its end: some hundreds of rows.
    static constexpr qint64 TailBytes = 64 * 1024;
    // What recent() reads at most, from the end: a history of years is still smaller, and a
    // row larger than this is not one.
    static constexpr qint64 MaxReadBytes = 4 * 1024 * 1024;

private:
    QString m_file = DefaultFile();
};
