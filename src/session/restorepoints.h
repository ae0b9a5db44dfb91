#pragma once

#include "valuesfile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// A values file for each confirmed save, in a folder of their own beside the save history, named
// by the save's time and the board's product id; the newest are kept.
class RestorePoints
{
public:
    explicit RestorePoints(QString folder) : m_folder(std::move(folder)) {}

    const QString& folder() const { return m_folder; }
    // Writes the values of a save confirmed at `values.time`, then lets the oldest go beyond
    // Kept. Returns why it could not, or empty.
    QString add(const ValuesFile& values) const;
    // The files kept, oldest first.
    QStringList files() const;

    // The file's name: its time to the millisecond, then the product id in letters, digits and
    // dashes only, so that no board's text can reach another folder or make an odd name.
    static QString FileName(const QDateTime& time, const std::optional<QString>& productId);
    // "restore-points" in the save history's folder.
    static QString FolderBeside(const QString& historyFile);

    static constexpr int Kept = 200;

private:
    QString m_folder;
};
