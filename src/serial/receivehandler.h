#pragma once

#include "devicestate.h"

class TComm;

// Where the board's bytes enter the program: each notification appends what fits into the
// receive buffer and drains it; a cleanup tick every 100 ms throws away a partial line that
// has waited 81 ticks without a notification.
class ReceiveHandler
{
public:
    ReceiveHandler(DeviceState& state, DeviceView& view) : m_state(state), m_view(view) {}

    void CommRxChar(TComm& sender, int count);
    void CleanupTick();

    int idleTicks() const { return m_idleTicks; }

    static constexpr int CleanupIntervalMs = 100;
    static constexpr int MaxIdleTicks = 80;

private:
    DeviceState& m_state;
    DeviceView& m_view;
    int m_idleTicks = 0;
};
