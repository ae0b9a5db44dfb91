#pragma once

#include "devicestate.h"
#include "lineframer.h"

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

class TComm;

// Where the board's bytes enter the program. It owns the receive buffer: each notification
// reads while the link holds bytes, in rounds short enough to keep the window responsive, and
// the buffer's framer hands every complete line to the interpreter; a cleanup tick every
// 100 ms throws away a partial line that has waited 81 ticks without a notification.
class ReceiveHandler
{
public:
    // The port's name is the session's, read for the log; the texts are those of the language
    // in use.
    ReceiveHandler(DeviceState& board, const LanguageTexts& texts, DeviceView& view,
                   const std::string& portName)
        : m_board(board), m_view(view), m_lines(board, texts, view, portName)
    {
    }

    void CommRxChar(TComm& sender, int count);
    void CleanupTick();
    // Drops the partial line at the end of the buffer; complete lines before it stay.
    void DiscardPartialLine();
    // The bytes as if the board had sent them, in place of what the buffer held.
    void InjectLine(std::string_view bytes) { m_lines.injectLine(bytes); }

    // Whether the cleanup tick has anything to drop: a partial line at the end of the buffer,
    // or the rest of an overlong line still being skipped. Its timer need only run meanwhile.
    bool HasPartialLine() const;
    // Bytes in the buffer: a partial line.
    int bufferedBytes() const { return m_lines.count(); }

    int idleTicks() const { return m_idleTicks; }

    static constexpr int CleanupIntervalMs = 100;
    static constexpr int MaxIdleTicks = 80;
    // A board flooding the line must not freeze the window: what a round reads, the log lines
    // it writes in debug mode and the paint that follows fit in one frame (16 ms). In debug mode
    // each line costs several times more once the panes take it, after the round: there a round
    // also ends after a kilobyte (still hundreds of times what the line carries in a round).
    static constexpr std::chrono::milliseconds RoundTime{4};
    static constexpr int DebugRoundBytes = 1024;

private:
    int readMore(TComm& sender, int count);
    void dropOverlongLine();

    DeviceState& m_board;
    DeviceView& m_view;
    LineFramer m_lines;
    int m_idleTicks = 0;
};
