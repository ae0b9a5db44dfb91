#pragma once

#include "ecommerror.h"

#include <cstdint>

// What a Windows error number from opening or setting up a port says, in the link's own words.
// Windows gives ERROR_ACCESS_DENIED both for a port that another program holds and for one that
// may not be opened: both are told as busy, the usual cause.
ECommError::Kind KindOfWindowsError(std::uint32_t error);
