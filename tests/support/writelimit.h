#pragma once

#include <QString>

#include <memory>

// From now on, until it goes, writes to `file` beyond its first `bytes` bytes fail, as on a disk
// that is full: on Linux by the process's file size limit (which holds for every file, so keep
// other writes small meanwhile), on Windows by a lock on the rest of the file. One source file
// per system.
class WriteLimit
{
public:
    WriteLimit(const QString& file, qint64 bytes);
    ~WriteLimit();
    WriteLimit(const WriteLimit&) = delete;
    WriteLimit& operator=(const WriteLimit&) = delete;
    // Empty when in force, else why not (a system that does not enforce it).
    const QString& problem() const { return m_problem; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    QString m_problem;
};
