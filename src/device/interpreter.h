#pragma once

#include "devicestate.h"

#include <cstddef>
#include <optional>
#include <string_view>

// The receiving half of the protocol: a complete line is interpreted into the board's record,
// with its traces in the logs. Framing the bytes into lines is the line splitter's.

// What a line told of the board, as flags.
namespace Reported
{
inline constexpr unsigned Base = 1u << 0;
inline constexpr unsigned Coldstart = 1u << 1;
inline constexpr unsigned Adc = 1u << 2;
inline constexpr unsigned PowerupCount = 1u << 3;
inline constexpr unsigned FirmwareVersion = 1u << 4;
inline constexpr unsigned FirmwareDate = 1u << 5;
inline constexpr unsigned EngineTemperature = 1u << 6;
inline constexpr unsigned Identity = 1u << 7; // product id, name, authors and the like
// The EEPROM operation's acknowledgement, and what it said.
inline constexpr unsigned SaveOk = 1u << 8;
inline constexpr unsigned SaveFailed = 1u << 9;
inline constexpr unsigned ReloadOk = 1u << 10;
inline constexpr unsigned ReloadFailed = 1u << 11;
inline constexpr unsigned Acknowledgements = SaveOk | SaveFailed | ReloadOk | ReloadFailed;
// Each identity text, by its record's code: ProductId << code.
inline constexpr unsigned ProductId = 1u << 12;
inline constexpr unsigned Authors = 1u << 20;
} // namespace Reported

// Whether the line (its CR included, no leading line feeds) has one of the board's own forms, as
// the board writes them: status segments of their exact lengths with their fixed words, three
// digits and a blank between them (a power-up segment ends what is read; its rest is a line of
// its own), a "$" record with its two digits and of a value record its number, a "!"
// acknowledgement, a version line long enough for its date. A shell's output or another
// device's text does not, though the interpreter takes what it can from any line.
bool IsBoardForm(std::string_view line);

struct LineOutcome {
    // The bytes of the line taken, its leading line feeds included. Less than the whole line
    // after a power-up segment: the rest is a line of its own, to be handed in again.
    std::size_t consumed = 0;
    // A save result to show once the line has left the buffer.
    std::optional<SaveResult> saveResult;
    bool boardForm = false;
    unsigned reported = 0; // Reported flags of the values the line stored
};

// Interprets a line that ends in its one CR.
LineOutcome InterpretLine(DeviceState& state, DeviceView& view, std::string_view line);
