#pragma once

#include "ecommerror.h"

// What an errno value from opening or setting up a port says, in the link's own words.
ECommError::Kind KindOfErrno(int error);
