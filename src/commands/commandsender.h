#pragma once

#include "devicestate.h"

#include <string>
#include <string_view>

class TComm;

// Every command leaves through here: the port is opened on demand on the configured port and
// each transmission is noted in the debug log.
class CommandSender
{
public:
    // The port's name is the session's, read at each opening and for the log.
    CommandSender(DeviceState& state, DeviceView& view, TComm& comm, const std::string& portName)
        : m_state(state), m_view(view), m_comm(comm), m_portName(portName)
    {
    }

    // Opens the port when it is closed; throws ECommError when it cannot. Whatever board is on
    // a freshly opened line has not seen our last full step command.
    void EnsurePortOpen();

    // Makes command the current one and sends it. Throws when the port cannot be opened;
    // returns whether the link took the bytes.
    bool SendCommand(std::string_view command);

    // Writes text as it is and logs "@ sent to <port>: " + logText.
    bool SendRaw(const std::string& text, const std::string& logText);

    void LogSent(const std::string& text);

private:
    DeviceState& m_state;
    DeviceView& m_view;
    TComm& m_comm;
    const std::string& m_portName;
};
