/*
 * Plays a serial port in memory: write gathers command characters and queues the board's answer at
 * each CR, and read drains that queue. No timer produces the status lines; read, write,
 * bytesWaiting and the watcher's wait each first send those already due.
 */
#include "demodevice.h"

#include "boardmodel.h"

#include <algorithm>

DemoDevice::DemoDevice(std::shared_ptr<BoardModel> board)
    : m_board(std::move(board)), m_nextStatus(Clock::now() + StatusInterval)
{
}

bool DemoDevice::sendDue(Clock::time_point now)
{
    const std::uint64_t before = m_sent;
    while (m_nextStatus <= now) {
        // With a full queue the overdue lines are skipped in one step: due at 10 s and now 13.4 s,
        // 3 + 1 intervals are added and the next is due at 14 s.
        if (m_queue.size() >= QueueSize) {
            // Lost, as on a line nobody reads; the next one goes out at its own second.
            m_nextStatus += ((now - m_nextStatus) / StatusInterval + 1) * StatusInterval;
            break;
        }
        send(m_board->statusLine());
        m_nextStatus += StatusInterval;
    }
    return m_sent != before;
}

void DemoDevice::send(const std::string& bytes)
{
    // With 4090 bytes queued, a 10-byte line keeps its first 6. The inner min keeps the unsigned
    // subtraction from wrapping.
    const std::size_t taken =
        std::min(bytes.size(), QueueSize - std::min(QueueSize, m_queue.size()));
    m_queue.append(bytes, 0, taken);
    m_sent += taken;
}

int DemoDevice::read(char* buffer, int count)
{
    bool sent;
    std::size_t n;
    {
        std::lock_guard lock(m_mutex);
        sent = sendDue(Clock::now());
        n = std::min(m_queue.size(), static_cast<std::size_t>(std::max(count, 0)));
        m_queue.copy(buffer, n);
        m_queue.erase(0, n);
    }
    if (sent)
        m_wake.notify_all();
    return static_cast<int>(n);
}

int DemoDevice::write(const char* bytes, int count)
{
    {
        std::lock_guard lock(m_mutex);
        sendDue(Clock::now()); // what fell due goes out before the answer
        for (int i = 0; i < count; ++i) {
            const char c = bytes[i];
            // CR ends a command and LF is ignored, so CR LF works as well as CR alone.
            if (c == '\r') {
                send(m_board->handleCommand(m_command));
                m_command.clear();
            } else if (c != '\n' && m_command.size() < CommandSize) {
                m_command += c;
            }
        }
    }
    m_wake.notify_all();
    return std::max(count, 0);
}

int DemoDevice::bytesWaiting()
{
    bool sent;
    std::size_t n;
    {
        std::lock_guard lock(m_mutex);
        sent = sendDue(Clock::now());
        n = m_queue.size();
    }
    if (sent)
        m_wake.notify_all();
    return static_cast<int>(n);
}

CommDevice::Arrival DemoDevice::waitForBytes()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stopped)
            return Arrival::Stopped;
        sendDue(Clock::now());
        // Comparing running totals instead of the queue's size keeps unread bytes from being
        // reported twice.
        if (m_sent != m_waited) {
            m_waited = m_sent;
            return Arrival::Bytes;
        }
        // Sleeps until the next status line is due or a notification comes; the loop rechecks
        // everything, so a spurious wakeup does no harm.
        m_wake.wait_until(lock, m_nextStatus);
    }
}

void DemoDevice::stopWaiting() noexcept
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_wake.notify_all();
}
