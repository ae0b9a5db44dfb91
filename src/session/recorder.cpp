#include "recorder.h"

#include "addedtexts.h"
#include "decode.h"
#include "filereason.h"
#include "recordfile.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// What the GUI thread and the writing thread share. The thread holds it while it runs, so that
// a thread left waiting on a disk that stopped answering touches nothing that has been freed;
// and it touches nothing else but the recorder, which it tells of a failure only while the
// recorder is there. A write, then the wait for the disk; rows that come meanwhile go out
// together with the next write.
struct Recorder::Writer {
    explicit Writer(const QString& file) : path(file) {}

    // Whether the rows waiting are still within BacklogBytes; the bytes are queued either way.
    bool put(const QByteArray& bytes)
    {
        bool behind = false;
        {
            const std::lock_guard lock(mutex);
            if (closing || failed)
                return true; // the file takes no more; the recording is being ended
            pending.append(bytes.constData(), std::size_t(bytes.size()));
            behind = pending.size() + writing > BacklogBytes;
        }
        wake.notify_one();
        return !behind;
    }
    void finish()
    {
        {
            const std::lock_guard lock(mutex);
            closing = true;
        }
        wake.notify_one();
    }
    static void Run(const std::shared_ptr<Writer>& self)
    {
        using std::chrono::steady_clock;
        Writer& w = *self;
        const std::filesystem::path place(w.path.toStdU16String());
        auto nextLook = steady_clock::now() + std::chrono::milliseconds(LookMs);
        std::unique_lock lock(w.mutex);
        for (;;) {
            w.wake.wait_until(lock, nextLook, [&w] { return !w.pending.empty() || w.closing; });
            SystemError why;
            bool gone = false;
            if (!w.closing && steady_clock::now() >= nextLook) {
                nextLook = steady_clock::now() + std::chrono::milliseconds(LookMs);
                lock.unlock();
                gone = !w.file.isAt(place);
                lock.lock();
            }
            if (!gone) {
                if (w.pending.empty()) {
                    if (w.closing)
                        break;
                    continue;
                }
                const std::string bytes = std::exchange(w.pending, {});
                w.writing = bytes.size();
                lock.unlock();
                why = w.file.write(bytes);
                if (!why.failed())
                    why = w.file.sync();
                lock.lock();
                w.writing = 0;
            }
            if (gone || why.failed()) {
                w.failed = true;
                w.pending.clear();
                if (Recorder* recorder = w.recorder) {
                    QMetaObject::invokeMethod(
                        recorder,
                        [recorder, self, why, gone] { recorder->writeFailed(self, why, gone); },
                        Qt::QueuedConnection);
                }
                break;
            }
        }
        lock.unlock();
        w.file.close();
        lock.lock();
        w.done = true;
        w.closed.notify_all();
    }

    const QString path;
    RecordFile file; // the thread's once it runs
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable closed;
    std::string pending;
    std::size_t writing = 0; // bytes of the write under way
    bool closing = false;
    bool failed = false;
    bool done = false;
    Recorder* recorder = nullptr; // to tell of a failure; none once it has gone
};

// Every writer of the process whose thread may still run, for the program's last wait. Only the
// GUI thread touches the list; a thread holds its own writer.
std::vector<std::weak_ptr<Recorder::Writer>>& Recorder::Writers()
{
    static std::vector<std::weak_ptr<Recorder::Writer>> writers;
    std::erase_if(writers, [](const auto& writer) { return writer.expired(); });
    return writers;
}

Recorder::Recorder(Session& session, QObject* parent) : QObject(parent), m_session(session)
{
    connect(&m_session, &Session::sampled, this, &Recorder::sampled);
    connect(&m_session, &Session::happened, this, &Recorder::happened);
}

Recorder::~Recorder()
{
    // Whoever listened may be going too: the file is finished without a word.
    blockSignals(true);
    stop();
    for (const auto& weak : Writers()) {
        if (const auto writer = weak.lock()) {
            const std::lock_guard lock(writer->mutex);
            if (writer->recorder == this)
                writer->recorder = nullptr;
        }
    }
}

bool Recorder::WaitForFiles(int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool all = true;
    for (const auto& weak : Writers()) {
        const auto writer = weak.lock();
        if (!writer)
            continue;
        std::unique_lock lock(writer->mutex);
        // One that still records is not waited for: nothing would end it.
        all = writer->closed.wait_until(lock, until, [&writer] {
            return writer->done || !(writer->closing || writer->failed);
        }) && all;
    }
    return all;
}

void Recorder::start(const QString& path, const CsvForm& form)
{
    stop();
    auto refuse = [&](const QString& why) {
        return std::runtime_error(m_session.text(added::RecordingNotMade)
                                      .arg(QDir::toNativeSeparators(path), why)
                                      .toStdString());
    };
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const auto& weak : Writers()) {
        // Emptied under it, the file would take the last rows at their old places.
        if (const auto writer = weak.lock();
            writer && QFileInfo(writer->path).absoluteFilePath() == absolute)
            throw refuse("the last recording to it is still being written");
    }
    auto writer = std::make_shared<Writer>(path);
    if (const SystemError why = writer->file.open(std::filesystem::path(path.toStdU16String()));
        why.failed())
        throw refuse(ReasonText(m_session, why));
    RecordingHead head = m_session.recordingHead(QDateTime::currentDateTime());
    head.form = form;
    writer->put(RecordingHeadLines(head, m_session.link().state, m_last));
    writer->recorder = this;
    // Never joined: the program goes on, and may end, while a disk takes its time.
    std::thread([writer] { Writer::Run(writer); }).detach();
    Writers().push_back(writer);
    m_writer = std::move(writer);
    m_file = path;
    m_form = form;
    m_clock.start();
    emit recordingChanged(true);
}

void Recorder::stop()
{
    if (!m_writer)
        return;
    write(QDateTime::currentDateTime(), "stopped", m_session.link().state, {});
    end();
}

void Recorder::end()
{
    m_writer->finish();
    m_writer.reset();
    m_clock.invalidate();
    emit recordingChanged(false);
}

void Recorder::writeFailed(const std::shared_ptr<Writer>& writer, const SystemError& why, bool gone)
{
    if (writer == m_writer)
        end();
    emit failed(writer->path,
                gone ? m_session.text(added::RecordingGone) : ReasonText(m_session, why));
}

void Recorder::sampled(const BoardSample& sample)
{
    m_last = sample;
    // Only the board's own lines carry values: the board answers.
    if (m_writer)
        record(sample.time, {}, LinkState::Answering, {});
}

void Recorder::happened(const SessionEvent& event)
{
    if (m_writer)
        record(event.time, event.token(), event.link, event.note());
}

void Recorder::record(const QDateTime& time, const QString& event, LinkState link,
                      const QString& note)
{
    if (write(time, event, link, note))
        return;
    // One row past the bound, so that the file says where and why it ends.
    write(time, "fell behind", link, {});
    end();
    emit fellBehind(m_file);
}

bool Recorder::write(const QDateTime& time, const QString& event, LinkState link,
                     const QString& note)
{
    return m_writer->put(RecordingRowLine(
        {time, double(elapsedMs()) / 1000.0, m_last, link, event, note, m_session.demo()}, m_form));
}
