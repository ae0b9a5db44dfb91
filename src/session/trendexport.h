#pragma once

#include "systemerror.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// One of the trend's exports (the CSV, the picture), built and written by a thread of its own so
// that the window answers whatever the disk does. The bytes are made from what the caller took
// on the GUI thread, then written whole: into a file beside the chosen one, put in its place at
// the end, so that a cancelled or failed export leaves the file as it was. What is done is told
// while it runs. A write that hangs is not waited for: cancelling returns at once, and the end
// of the program waits for it only LeaveAfterMs before leaving the thread to end on its own.
class TrendExport : public QObject
{
    Q_OBJECT
public:
    static constexpr int LeaveAfterMs = 300;
    static constexpr int ProgressMs = 50; // how often a running export is looked at

    // What the thread tells of its work and is told to stop by. From the thread.
    class Progress
    {
    public:
        // `done` from 0 to 1 of the present step. False once cancelled: stop, write nothing.
        bool report(double done);
        bool cancelled() const { return m_cancelled.load(); }
        // The bytes could not be made: the export ends with this reason, nothing written.
        void fail(const QString& reason) { m_failure = {0, reason.toStdString()}; }

    private:
        friend class TrendExport;
        std::atomic<int> m_permille{0};
        std::atomic<bool> m_cancelled{false};
        double m_from = 0; // the present step's share of the whole
        double m_share = 1;
        SystemError m_failure;
    };
    // Makes the bytes on the thread; what it returns after a cancel is not written.
    using Build = std::function<QByteArray(Progress&)>;
    // Puts the bytes in the file at path; nothing, or why not as the system told it.
    using Write =
        std::function<SystemError(const QString& path, const QByteArray& bytes, Progress&)>;

    explicit TrendExport(QObject* parent = nullptr);
    // Cancels an export that runs, waiting at most LeaveAfterMs for its thread.
    ~TrendExport() override;

    // Tests give a disk of their own; WriteWhole otherwise.
    void setWriter(Write write) { m_write = std::move(write); }
    // Starts one; false while one runs.
    bool start(const QString& path, Build build);
    // Nothing more is told of the export that runs, and the file stays as it was.
    void cancel();
    bool running() const { return m_running != nullptr; }
    const QString& path() const { return m_path; }

    // The file made whole beside `path`, put on the disk and renamed over it, in steps that tell
    // their progress. A write the disk takes only in part fails the export: the file beside is
    // removed, and `path` is as it was.
    static SystemError WriteWhole(const QString& path, const QByteArray& bytes, Progress& progress);

signals:
    // Percent done, while it runs.
    void progressed(int percent);
    // The export ended: `error` has not failed when the file was written, else it says why not.
    // Not told after cancel().
    void finished(const QString& path, const SystemError& error);

private:
    struct State;
    void look();

    Write m_write;
    QString m_path;
    std::shared_ptr<State> m_running;
    std::vector<std::shared_ptr<State>> m_cancelled; // until their threads end
    QTimer m_look;
    int m_percent = -1;
};
