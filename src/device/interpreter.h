#pragma once

#include "devicestate.h"

#include <cstdint>
#include <string_view>

// The receiving half of the protocol: complete lines are cut off the front of
// DeviceState::rxBuffer and interpreted into the state, with their traces in the logs.

// Index just after the first CR among the first n bytes, or 0 when there is none.
int FindLineEnd(const std::uint8_t* bytes, int n);

// Interprets every complete line in the buffer, then refreshes the display once.
void DrainLines(DeviceState& state, DeviceView& view);

// Interprets every complete line in the buffer; the display is left for the caller to refresh.
void InterpretLines(DeviceState& state, DeviceView& view);

// The length of the complete lines at the front of the buffer: the index just after its last CR,
// or 0 when there is none. What follows is a partial line.
int CompleteLinesLength(const DeviceState& state);

// Interprets the line of length a (its CR included) at the start of the buffer and removes it
// from the buffer; line feeds that start it are dropped first. Always returns true.
bool InterpretLine(DeviceState& state, DeviceView& view, int a);

// Replaces the buffer's content with bytes, as if the board had sent them, then drains.
void InjectLine(DeviceState& state, DeviceView& view, std::string_view bytes);
