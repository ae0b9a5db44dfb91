#include "recorder.h"

#include "addedtexts.h"
#include "decode.h"
#include "recordfile.h"

#include <QDir>
#include <QMetaObject>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

// Takes the rows on the GUI thread and writes them on its own: a write, then the wait for the
// disk. Rows that come while it waits go out together with the next write.
class Recorder::Writer
{
public:
    Writer(Recorder& recorder, unsigned generation) : m_recorder(recorder), m_generation(generation)
    {
    }
    ~Writer() { finish(); }

    std::string open(const QString& path)
    {
        return m_file.open(std::filesystem::path(path.toStdU16String()));
    }
    void run()
    {
        m_thread = std::thread([this] { loop(); });
    }
    void put(const QByteArray& bytes)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_error.empty())
                return; // the file cannot take them; the recording is being ended
            m_pending.append(bytes.constData(), std::size_t(bytes.size()));
        }
        m_wake.notify_one();
    }
    // Writes what is queued and closes the file. Returns why a write failed, once.
    std::string finish()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        m_file.close();
        return std::exchange(m_error, {});
    }

private:
    void loop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_pending.empty() || m_closing; });
            if (m_pending.empty())
                return;
            const std::string bytes = std::exchange(m_pending, {});
            lock.unlock();
            std::string why = m_file.write(bytes);
            if (why.empty())
                why = m_file.sync();
            lock.lock();
            if (!why.empty()) {
                m_error = why;
                QMetaObject::invokeMethod(
                    &m_recorder,
                    [recorder = &m_recorder, generation = m_generation] {
                        recorder->writeFailed(generation);
                    },
                    Qt::QueuedConnection);
                return;
            }
        }
    }

    Recorder& m_recorder;
    const unsigned m_generation;
    RecordFile m_file;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_pending;
    std::string m_error;
    bool m_closing = false;
};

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
}

void Recorder::start(const QString& path)
{
    stop();
    auto writer = std::make_unique<Writer>(*this, ++m_generation);
    if (const std::string why = writer->open(path); !why.empty()) {
        throw std::runtime_error(
            m_session.text(added::RecordingNotMade)
                .arg(QDir::toNativeSeparators(path), QString::fromStdString(why))
                .toStdString());
    }
    writer->put(RecordingHeadLines(m_session.recordingHead(QDateTime::currentDateTime())));
    writer->run();
    m_writer = std::move(writer);
    m_file = path;
    m_clock.start();
    emit recordingChanged(true);
}

void Recorder::stop()
{
    if (!m_writer)
        return;
    write(QDateTime::currentDateTime(), "stopped", m_session.link().state);
    end();
}

void Recorder::end()
{
    const std::string why = m_writer->finish();
    m_writer.reset();
    m_clock.invalidate();
    emit recordingChanged(false);
    if (!why.empty())
        emit failed(m_file, QString::fromStdString(why));
}

void Recorder::writeFailed(unsigned generation)
{
    if (m_writer && generation == m_generation)
        end();
}

void Recorder::sampled(const BoardSample& sample)
{
    m_last = sample;
    // Only the board's own lines carry values: the board answers.
    if (m_writer)
        write(sample.time, {}, LinkState::Answering);
}

void Recorder::happened(const SessionEvent& event)
{
    if (m_writer)
        write(event.time, event.token(), event.link);
}

void Recorder::write(const QDateTime& time, const QString& event, LinkState link)
{
    m_writer->put(RecordingRowLine({time, double(elapsedMs()) / 1000.0, m_last, link, event}));
}
