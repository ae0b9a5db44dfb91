#pragma once

#include "recordingcsv.h"
#include "session.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>

// A recording of a drive (File > Record...): from start() to stop(), every sample and every
// event of the session becomes a row of a CSV file (recordingcsv.h). The rows are written by a
// thread of their own, each handed to the system as it comes and put on the disk at once, so
// that a crash or a pulled plug loses at most the row being written and a slow stick never
// holds up the window. A write that fails ends the recording: `failed` says so once, and what
// was written stays.
class Recorder : public QObject
{
    Q_OBJECT
public:
    explicit Recorder(Session& session, QObject* parent = nullptr);
    // Stops a recording that runs.
    ~Recorder() override;

    // Makes the file at path (one already there is replaced) and writes its "#" lines and its
    // header. Throws a std::runtime_error naming the file and the reason when it cannot be made.
    void start(const QString& path);
    // The last row, "stopped", and the file closed. Nothing when no recording runs.
    void stop();
    bool recording() const { return m_writer != nullptr; }
    // The file of the recording that runs, or ran last.
    const QString& file() const { return m_file; }
    // Since the start, on a clock that the system's time setting does not move.
    qint64 elapsedMs() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }

signals:
    void recordingChanged(bool recording);
    // A write failed: the recording has stopped. `reason` is the system's.
    void failed(const QString& file, const QString& reason);

private:
    class Writer;
    void sampled(const BoardSample& sample);
    void happened(const SessionEvent& event);
    void write(const QDateTime& time, const QString& event, LinkState link);
    void writeFailed(unsigned generation);
    void end();

    Session& m_session;
    std::unique_ptr<Writer> m_writer;
    // Of the writer that runs: a failure told late may belong to an older one.
    unsigned m_generation = 0;
    QString m_file;
    QElapsedTimer m_clock;
    BoardSample m_last; // what the board had told by its last line, also before the start
};
