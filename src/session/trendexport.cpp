#include "trendexport.h"

#include "recordfile.h"

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>

namespace
{

// Building the bytes is the first half of the bar, writing them the second.
constexpr double BuildShare = 0.5;
// A write at a time: a slow disk still shows the bar move, and a cancel is seen between them.
constexpr qint64 ChunkBytes = 256 * 1024;

} // namespace

// Shared by the GUI thread and the export's thread, which may outlive the export's object.
struct TrendExport::State {
    Progress progress;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    SystemError error;
};

bool TrendExport::Progress::report(double done)
{
    const double whole = m_from + m_share * std::clamp(done, 0.0, 1.0);
    m_permille.store(int(whole * 1000));
    return !cancelled();
}

TrendExport::TrendExport(QObject* parent) : QObject(parent), m_write(&TrendExport::WriteWhole)
{
    m_look.setInterval(ProgressMs);
    connect(&m_look, &QTimer::timeout, this, &TrendExport::look);
}

TrendExport::~TrendExport()
{
    cancel();
    // A thread still building or writing to a disk that answers ends within a step; one that
    // waits on a disk that does not is left.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(LeaveAfterMs);
    for (const std::shared_ptr<State>& state : m_cancelled) {
        std::unique_lock lock(state->mutex);
        state->ended.wait_until(lock, until, [&] { return state->done; });
    }
}

bool TrendExport::start(const QString& path, Build build)
{
    if (m_running)
        return false;
    m_path = path;
    m_running = std::make_shared<State>();
    m_percent = -1;
    std::thread([state = m_running, path, build = std::move(build), write = m_write] {
        Progress& progress = state->progress;
        progress.m_share = BuildShare;
        const QByteArray bytes = build(progress);
        SystemError error = progress.m_failure;
        if (!error.failed() && !progress.cancelled()) {
            progress.m_from = BuildShare;
            progress.m_share = 1 - BuildShare;
            error = write(path, bytes, progress);
        }
        const std::lock_guard lock(state->mutex);
        state->done = true;
        state->error = error;
        state->ended.notify_all();
    }).detach();
    m_look.start();
    emit progressed(0);
    return true;
}

void TrendExport::cancel()
{
    std::erase_if(m_cancelled, [](const std::shared_ptr<State>& state) {
        const std::lock_guard lock(state->mutex);
        return state->done;
    });
    if (!m_running)
        return;
    m_running->progress.m_cancelled.store(true);
    m_cancelled.push_back(std::move(m_running));
    m_running.reset();
    m_look.stop();
}

void TrendExport::look()
{
    if (!m_running)
        return;
    bool done;
    SystemError error;
    {
        const std::lock_guard lock(m_running->mutex);
        done = m_running->done;
        error = m_running->error;
    }
    if (!done) {
        const int percent = m_running->progress.m_permille.load() / 10;
        if (percent != m_percent)
            emit progressed(m_percent = percent);
        return;
    }
    m_look.stop();
    m_running.reset();
    emit progressed(100);
    emit finished(m_path, error);
}

SystemError TrendExport::WriteWhole(const QString& path, const QByteArray& bytes,
                                    Progress& progress)
{
    const std::filesystem::path target(path.toStdU16String());
    // A name of its own beside the file, so that the rename stays on its disk.
    std::filesystem::path beside;
    RecordFile file;
    SystemError why;
    for (int attempt = 0; attempt < 8; ++attempt) {
        beside = target;
        beside += QString(".%1.part")
                      .arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'))
                      .toStdU16String();
        why = file.open(beside, RecordFile::Mode::New);
        // Another name only when one of these names was there already.
        std::error_code unknown;
        if (!why.failed() || !std::filesystem::exists(beside, unknown))
            break;
    }
    if (!file.isOpen())
        return why;
    auto giveUp = [&](SystemError error) {
        file.close();
        RemoveFile(beside);
        return error;
    };
    for (qint64 at = 0; at < bytes.size(); at += ChunkBytes) {
        const qint64 size = std::min(ChunkBytes, qint64(bytes.size()) - at);
        if (why = file.write(std::string_view(bytes.constData() + at, std::size_t(size)));
            why.failed())
            return giveUp(why);
        if (!progress.report(double(at + size) / double(bytes.size())))
            return giveUp({});
    }
    if (progress.cancelled())
        return giveUp({});
    if (why = file.sync(); why.failed())
        return giveUp(why);
    file.close();
    if (why = RenameOver(beside, target); why.failed())
        return giveUp(why);
    return {};
}
