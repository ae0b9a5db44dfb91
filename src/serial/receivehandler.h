#pragma once

#include "devicestate.h"

#include <chrono>
#include <utility>

class TComm;

// Where the board's bytes enter the program. Each notification reads and interprets while the
// link holds bytes, in rounds short enough to keep the window responsive; a cleanup tick every
// 100 ms throws away a partial line that has waited 81 ticks without a notification.
class ReceiveHandler
{
public:
    ReceiveHandler(DeviceState& state, DeviceView& view) : m_state(state), m_view(view) {}

    void CommRxChar(TComm& sender, int count);
    void CleanupTick();
    // Drops the partial line at the end of the buffer; complete lines before it stay.
    void DiscardPartialLine();

    // Whether the cleanup tick has anything to drop: a partial line at the end of the buffer,
    // or the rest of an overlong line still being skipped. Its timer need only run meanwhile.
    bool HasPartialLine() const;

    int idleTicks() const { return m_idleTicks; }
    // Whether a complete line came off the link since the last call.
    bool takeLineHeard() { return std::exchange(m_lineHeard, false); }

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

    DeviceState& m_state;
    DeviceView& m_view;
    int m_idleTicks = 0;
    bool m_skippingOverlongLine = false; // dropping bytes up to the end of a line too long to hold
    bool m_lineHeard = false;
};
