#pragma once

#include "trendexport.h"

#include <condition_variable>
#include <memory>
#include <mutex>

// A disk that hangs, for the trend's exports: their writer waits at the gate until the test lets
// it go. Shared with the export's thread, which may outlive the test's objects.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    bool left = false;

    void pass()
    {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void leave()
    {
        const std::lock_guard lock(mutex);
        left = true;
        changed.notify_all();
    }
    void letGo()
    {
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    bool has(bool Gate::*flag)
    {
        const std::lock_guard lock(mutex);
        return this->*flag;
    }
    // Waits until the thread is through, so that nothing of a test runs on into the next.
    void waitLeft()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return left; });
    }
    // Tells it has come, reports `done` of the write, waits at the gate, then writes as the
    // export does.
    static TrendExport::Write HeldWrite(std::shared_ptr<Gate> gate, double done = 0)
    {
        return [gate, done](const QString& path, const QByteArray& bytes,
                            TrendExport::Progress& progress) {
            progress.report(done);
            gate->pass();
            const SystemError error = TrendExport::WriteWhole(path, bytes, progress);
            gate->leave();
            return error;
        };
    }
};
