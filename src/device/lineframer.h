#pragma once

#include "devicestate.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

inline constexpr int RxBufferSize = 256;

// Index just after the first CR among the first n bytes, or 0 when there is none.
int FindLineEnd(const std::uint8_t* bytes, int n);

// The receive buffer (256 bytes, as the board's longest line) and its framing: complete lines
// are cut off its front and handed to the interpreter one by one, each logged as input from the
// port in debug mode. The receive handler owns it and fills it from the link.
class LineFramer
{
public:
    // The port's name is read for the log; the texts are those of the language in use.
    LineFramer(DeviceState& board, const LanguageTexts& texts, DeviceView& view,
               const std::string& portName)
        : m_board(board), m_texts(texts), m_view(view), m_portName(portName)
    {
    }

    // Where the next bytes go, and how many fit.
    std::uint8_t* freeSpace() { return m_buffer.data() + m_count; }
    int freeBytes() const { return RxBufferSize - m_count; }
    // `count` bytes were written at freeSpace().
    void added(int count) { m_count += count; }
    // Appends what fits; returns how much did.
    int append(std::string_view bytes);

    int count() const { return m_count; }
    std::string_view bytes() const
    {
        return {reinterpret_cast<const char*>(m_buffer.data()), std::size_t(m_count)};
    }
    // The length of the complete lines at the front: the index just after the last CR, or 0
    // when there is none. What follows is a partial line.
    int completeLinesLength() const;

    // Interprets every complete line; the display is left for the caller to refresh.
    void interpretLines();
    // Interprets every complete line, then refreshes the display once.
    void drainLines();
    // Replaces the content with bytes, as if the board had sent them, then drains; more than
    // the buffer holds is refused, with a debug-log line.
    void injectLine(std::string_view bytes);
    // Keeps the complete lines: they may be waiting behind a save-result box.
    void discardPartialLine() { m_count = completeLinesLength(); }
    void clear() { m_count = 0; }

    // When the bytes now being framed arrived: each line is told with it.
    void setArrival(Arrival arrival) { m_arrival = arrival; }

private:
    void removeFront(int count);

    DeviceState& m_board;
    const LanguageTexts& m_texts;
    DeviceView& m_view;
    const std::string& m_portName;
    std::array<std::uint8_t, RxBufferSize> m_buffer{};
    int m_count = 0;
    Arrival m_arrival;
    bool m_injecting = false; // simulated lines are no board's
};
