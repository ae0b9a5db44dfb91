#pragma once

#include "devicestate.h"

#include <cstddef>
#include <optional>
#include <string_view>

// The receiving half of the protocol: a complete line is interpreted into the board's record,
// with its traces in the logs. Framing the bytes into lines is the receive handler's.

// The line without the line feeds that start it (what a board ending its lines with CR LF
// leaves in front of each); a line of LFs alone keeps its last byte.
std::string_view WithoutLeadingLineFeeds(std::string_view line);

struct LineOutcome {
    // The bytes of the line taken, its leading line feeds included. Less than the whole line
    // after a power-up segment: the rest is a line of its own, to be handed in again.
    std::size_t consumed = 0;
    // A save result to show once the line has left the buffer.
    std::optional<SaveResult> saveResult;
};

// Interprets a line that ends in its one CR.
LineOutcome InterpretLine(DeviceState& state, DeviceView& view, std::string_view line);
