#pragma once

#include <cstddef>
#include <string>

// Files that users edit and share (the settings, the language files) are read only when they
// are regular files of a bounded size, and opening them never waits: a FIFO in their place
// would wait for a writer, /dev/zero would never end.
inline constexpr std::size_t MaxOutsideFileBytes = 1024 * 1024;

// Reads the whole file into bytes. Returns the empty text on success, otherwise why it could
// not be read, in words for the user ("it is a folder", "Permission denied", ...).
std::string ReadRegularFile(const std::string& path, std::string& bytes,
                            std::size_t maxBytes = MaxOutsideFileBytes);
