#pragma once

#include <string>

// The system's words for a Windows error number, in UTF-8, without the full stop and line break
// they end with (as strerror gives them on Linux); "Windows error N" when it has none.
std::string SystemMessage(unsigned long code);
