#pragma once

#include "devicestate.h"
#include "linesplitter.h"

#include <string>
#include <string_view>
#include <utility>

// The receive buffer and its framing: complete lines are cut off its front and handed to the
// interpreter one by one, each logged as input from the port in debug mode. The receive handler
// owns it and fills it from the link.
class LineFramer : public LineSplitter
{
public:
    // The port's name is read for the log; the texts are those of the language in use.
    LineFramer(DeviceState& board, const LanguageTexts& texts, DeviceView& view,
               const std::string& portName)
        : m_board(board), m_texts(texts), m_view(view), m_portName(portName)
    {
    }

    // Interprets every complete line; the display is left for the caller to refresh.
    void interpretLines();
    // Interprets every complete line, then refreshes the display once.
    void drainLines();
    // Replaces the content with bytes, as if the board had sent them, then drains; more than
    // the buffer holds is refused, with a debug-log line.
    void injectLine(std::string_view bytes);
    // When the bytes now being framed arrived: each line is told with it.
    void setArrival(Arrival arrival) { m_arrival = arrival; }

private:
    DeviceState& m_board;
    const LanguageTexts& m_texts;
    DeviceView& m_view;
    const std::string& m_portName;
    Arrival m_arrival;
    bool m_injecting = false; // simulated lines are no board's
};
