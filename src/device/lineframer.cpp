#include "lineframer.h"

#include "interpreter.h"

#include <algorithm>

void LineFramer::interpretLines()
{
    for (std::string_view whole; !(whole = firstLine()).empty();) {
        const std::string_view line = WithoutLeadingLineFeeds(whole);
        if (line.size() > 1 && Traced(m_board)) {
            m_view.appendPortLog("* input from ", m_portName,
                                 ": " + std::string(line.substr(0, line.size() - 1)));
        }
        if (line.size() > 1 && !m_injecting && m_view.boardLinesOnly() && !IsBoardForm(line)) {
            // Another program's text on a port that may not be the board's counts as nothing:
            // neither its values nor a save report reach the record. An empty line means
            // nothing anyway.
            if (Traced(m_board))
                m_view.appendDebugLog("* Not a line of the board's: not taken until the board "
                                      "shows itself on the port");
            removeFront(int(whole.size()));
            continue;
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
        if (Traced(m_board)) {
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
