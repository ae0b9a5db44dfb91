#include "lineframer.h"

#include "interpreter.h"
#include "protocol.h"

#include <algorithm>
#include <cstring>

int FindLineEnd(const std::uint8_t* bytes, int n)
{
    const auto* end = std::find(bytes, bytes + n, std::uint8_t(protocol::CR));
    return end == bytes + n ? 0 : int(end - bytes) + 1;
}

int LineFramer::append(std::string_view bytes)
{
    const int n = std::min(int(bytes.size()), freeBytes());
    std::memcpy(freeSpace(), bytes.data(), std::size_t(n));
    m_count += n;
    return n;
}

int LineFramer::completeLinesLength() const
{
    for (int i = std::min(m_count, RxBufferSize); i > 0; --i) {
        if (m_buffer[std::size_t(i - 1)] == protocol::CR)
            return i;
    }
    return 0;
}

void LineFramer::interpretLines()
{
    while (int end = FindLineEnd(m_buffer.data(), m_count)) {
        const std::string_view whole(reinterpret_cast<const char*>(m_buffer.data()),
                                     std::size_t(end));
        const std::string_view line = WithoutLeadingLineFeeds(whole);
        if (line.size() > 1 && m_board.debugMode) {
            m_view.appendPortLog("* input from ", m_portName,
                                 ": " + std::string(line.substr(0, line.size() - 1)));
        }
        const LineOutcome outcome = InterpretLine(m_board, m_view, whole);
        if (!m_injecting) {
            const unsigned reported = outcome.boardForm
                                          ? outcome.reported
                                          : outcome.reported & Reported::Acknowledgements;
            m_view.heardLine({outcome.boardForm, reported, m_arrival});
        }
        removeFront(int(std::max<std::size_t>(outcome.consumed, 1)));
        if (outcome.saveResult)
            m_view.showSaveResult(*outcome.saveResult);
    }
}

void LineFramer::drainLines()
{
    interpretLines();
    RefreshDisplay(m_board, m_texts, m_view);
}

void LineFramer::injectLine(std::string_view bytes)
{
    // Refused rather than cut: a cut line would lose its CR and linger in the buffer.
    if (bytes.size() > std::size_t(RxBufferSize)) {
        if (m_board.debugMode) {
            m_view.appendDebugLog("* Simulated line not injected: " + std::to_string(bytes.size()) +
                                  " bytes, the receive buffer holds " +
                                  std::to_string(RxBufferSize));
        }
        return;
    }
    m_count = 0;
    append(bytes);
    const bool outer = std::exchange(m_injecting, true);
    drainLines();
    m_injecting = outer;
}

void LineFramer::removeFront(int count)
{
    const int remaining = m_count - count;
    if (remaining > 0)
        std::memmove(m_buffer.data(), m_buffer.data() + count, std::size_t(remaining));
    m_count = std::max(remaining, 0);
}
