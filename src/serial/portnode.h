#pragma once

#include <optional>
#include <string>

// Which device node a port's name leads to now, so that a node seen before can be told from a
// new one at the same name (a pseudo-terminal number or a USB adapter's name given to another
// device): on Linux its file system's and inode's numbers and the device number; on Windows,
// where a COM port has no such numbers, only that it is there (a port that vanished and came
// back is a new one). Nothing when the name leads to nothing.
std::optional<std::string> PortNode(const std::string& portName);
