#pragma once

#include "recordingcsv.h"
#include "session.h"
#include "systemerror.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

// A recording of a drive (File > Record...): from start() to stop(), every sample and every
// event of the session becomes a row of a CSV file (recordingcsv.h). The rows are written by a
// thread of their own, each handed to the system as it comes and put on the disk at once, so
// that a crash or a pulled plug loses at most the row being written. Nothing here waits for the
// disk: stop() hands the last row over and returns, and the thread finishes the file on its
// own time. A write that fails ends the recording: `failed` says so once, and what was written
// stays, in whole rows. So does a file that is no longer where it was written (its disk unmounted,
// a stick pulled out, the file moved or deleted), which the thread looks for every LookMs. Rows the
// disk has not taken are held up to BacklogBytes; a recording that falls further behind ends with a
// last row saying so, and `fellBehind`.
class Recorder : public QObject
{
    Q_OBJECT
public:
    // Rows waiting for the disk at most: some eight minutes of a board at the line's limit (an
    // hour is about 8 MB), so a recording this far behind has a disk that does not keep up,
    // rather than one slow write.
    static constexpr std::size_t BacklogBytes = 1 << 20;
    // How long the program's end gives a recording's last rows to reach the disk; a write that
    // takes longer (a disk that stopped answering) is left to the system.
    static constexpr int FinishWaitMs = 5000;
    // How often the file's path is looked at; a recording into a file that nothing can reach
    // any more is told within this.
    static constexpr int LookMs = 3000;

    explicit Recorder(Session& session, QObject* parent = nullptr);
    // Stops a recording that runs, without a word and without waiting for the disk.
    ~Recorder() override;

    // Makes the file at path (one already there is replaced) and writes its header and its
    // "started" row, in `form` (the region's as of now unless the plain one was chosen). Throws a
    // std::runtime_error naming the file and the reason when it cannot be made.
    void start(const QString& path, const CsvForm& form = RegionForm());
    // The last row, "stopped", handed to the thread, which closes the file when the disk has
    // taken it. Nothing when no recording runs.
    void stop();
    bool recording() const { return m_writer != nullptr; }
    // The file of the recording that runs, or ran last.
    const QString& file() const { return m_file; }
    // Since the start, on a clock that the system's time setting does not move.
    qint64 elapsedMs() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }

    // Waits at most `timeoutMs` until every recording of the process that was stopped has its
    // file closed; whether they all have.
    static bool WaitForFiles(int timeoutMs);

signals:
    void recordingChanged(bool recording);
    // A write failed, or the file went away: the recording has stopped (or had, and its last
    // rows are lost). `reason` is in the language in use where it is a common one.
    void failed(const QString& file, const QString& reason);
    // The disk did not keep up: the recording has stopped, its rows so far are written.
    void fellBehind(const QString& file);

private:
    struct Writer;
    static std::vector<std::weak_ptr<Writer>>& Writers();
    void sampled(const BoardSample& sample);
    void happened(const SessionEvent& event);
    // A row, and the end of a recording that falls too far behind.
    void record(const QDateTime& time, const QString& event, LinkState link, const QString& note);
    // Whether the recording is still within BacklogBytes of the disk.
    bool write(const QDateTime& time, const QString& event, LinkState link, const QString& note);
    void writeFailed(const std::shared_ptr<Writer>& writer, const SystemError& why, bool gone);
    void end();

    Session& m_session;
    // Shared with its thread, which may outlive the recording and this recorder.
    std::shared_ptr<Writer> m_writer;
    QString m_file;
    CsvForm m_form;
    QElapsedTimer m_clock;
    BoardSample m_last; // what the board had told by its last line, also before the start
};
