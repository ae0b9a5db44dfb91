#include "lineframer.h"

#include "interpreter.h"

#include <algorithm>

void LineFramer::interpretLines()
{
    for (std::string_view whole; !(whole = firstLine()).empty();) {
        const std::string_view line = WithoutLeadingLineFeeds(whole);
        if (line.size() > 1 && m_board.debugMode) {
            m_view.appendPortLog("* input from ", m_portName,
                                 ": " + std::string(line.substr(0, line.size() - 1)));
        }
        const LineOutcome outcome = InterpretLine(m_board, m_view, whole);
        if (outcome.boardForm && !m_injecting) {
            m_heard.boardLine = true;
            m_heard.reported |= outcome.reported;
            m_view.heardBoardLine(outcome.reported);
        }
        // The board's report of a completed save is free text: it counts all the same.
        m_heard.reported |= outcome.reported & Reported::Acknowledgements;
        removeFront(int(std::max<std::size_t>(outcome.consumed, 1)));
        // Shown only once the line has left the buffer: events handled while the box is open
        // (timer ticks, notifications) must not see it again.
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
    replace(bytes);
    const bool outer = std::exchange(m_injecting, true);
    drainLines();
    m_injecting = outer;
}
