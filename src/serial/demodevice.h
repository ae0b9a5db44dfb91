#pragma once

#include "commdevice.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class BoardModel;

// The demo board: the simulator's board model served inside the program behind the same seam as
// a port, so that the receive path, the write queue and the notifications are the real ones. Like
// the simulator on a pseudo-terminal it answers each command line as its CR arrives and sends a
// status line every second. The GUI thread writes and reads, the watcher thread waits: the model
// and the queue are touched only under the mutex.
class DemoDevice final : public CommDevice
{
public:
    using Clock = std::chrono::steady_clock;

    // The board outlives the device: closing and opening the port again does not restart it.
    explicit DemoDevice(std::shared_ptr<BoardModel> board);

    int read(char* buffer, int count) override;
    int write(const char* bytes, int count) override;
    int bytesWaiting() override;
    Arrival waitForBytes() override;
    void stopWaiting() noexcept override;
    // Every write is taken whole: there is never anything to wait for room.
    void watchWritable(bool) override {}

    static constexpr std::chrono::seconds StatusInterval{1};
    // What the receive queue holds, as a port's driver does; lines beyond it are lost as they are
    // on a line nobody reads.
    static constexpr std::size_t QueueSize = 4096;
    // The longest command line the board keeps; the rest of a longer one is dropped.
    static constexpr std::size_t CommandSize = 256;

private:
    // Sends the status lines that fell due by now; whether any went. Under the mutex, as is
    // sending.
    bool sendDue(Clock::time_point now);
    void send(const std::string& bytes);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<BoardModel> m_board;
    std::string m_queue;   // sent by the board, not read yet
    std::string m_command; // received up to its CR
    Clock::time_point m_nextStatus;
    std::uint64_t m_sent = 0;   // bytes the board has sent since opening
    std::uint64_t m_waited = 0; // of those, the ones a wait has reported
    bool m_stopped = false;
};
