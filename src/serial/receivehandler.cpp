#include "receivehandler.h"

#include "tcomm.h"

#include <algorithm>
#include <string>

void ReceiveHandler::CommRxChar(TComm& sender, int count)
{
    using Clock = std::chrono::steady_clock;
    m_idleTicks = 0;
    m_lines.setArrival(sender.ArrivedAt());
    const auto roundEnd = Clock::now() + RoundTime;
    int roundBytes = 0;
    // Bytes left in the link raise no notification of their own: read until it is dry.
    for (;;) {
        dropOverlongLine();
        const int got = count > 0 ? readMore(sender, count) : 0;
        if (got <= 0)
            break;
        roundBytes += got;
        m_lines.interpretLines();
        count = sender.BytesWaiting();
        const bool roundFull =
            Clock::now() >= roundEnd || (m_board.debugMode && roundBytes >= DebugRoundBytes);
        if (count > 0 && roundFull) {
            sender.NotifyAgain(); // the rest after the event loop has had its turn
            break;
        }
    }
    m_lines.drainLines();
}

int ReceiveHandler::readMore(TComm& sender, int count)
{
    std::uint8_t* free = m_lines.freeSpace();
    const int n = std::min(count, m_lines.freeBytes());
    if (n <= 0)
        return 0;
    const int got = sender.Read(reinterpret_cast<char*>(free), n);
    if (got > 0)
        m_lines.added(got);
    return got;
}

void ReceiveHandler::dropOverlongLine()
{
    // A full buffer without a CR holds a line that can never be interpreted; keeping it would
    // stop every line after it.
    if (m_lines.dropOverlongLine() && Traced(m_board)) {
        m_view.appendDebugLog("* Line longer than " + std::to_string(RxBufferSize) +
                              " bytes dropped");
    }
}

void ReceiveHandler::CleanupTick()
{
    if (++m_idleTicks > MaxIdleTicks) {
        m_idleTicks = MaxIdleTicks;
        DiscardPartialLine();
    }
}

bool ReceiveHandler::HasPartialLine() const
{
    return m_lines.hasPartialLine();
}

void ReceiveHandler::DiscardPartialLine()
{
    m_lines.discardPartialLine();
}
