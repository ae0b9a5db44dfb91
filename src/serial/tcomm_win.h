#pragma once

#include "ecommerror.h"

#include <chrono>
#include <cstdint>

// What a Windows error number from opening or setting up a port says, in the link's own words.
// Windows gives ERROR_ACCESS_DENIED both for a port that another program holds and for one that
// may not be opened: both are told as busy, the usual cause.
ECommError::Kind KindOfWindowsError(std::uint32_t error);

// Whether a write that failed with this error number means the adapter is gone: the link then
// hangs up as it does on a failed read. Any other write error fails that write only.
bool WriteErrorMeansGone(std::uint32_t error);

// The longest a read waits for its first byte before it ends with none: an empty read is a time
// limit reached, not a lost link.
inline constexpr std::chrono::milliseconds ReadWaitLimit{1000};
