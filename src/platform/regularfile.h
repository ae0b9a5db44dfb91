#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Files that users edit and share (the settings, the language files) are read only when they
// are regular files of a bounded size, and opening them never waits: a FIFO in their place
// would wait for a writer, /dev/zero would never end.
inline constexpr std::size_t MaxOutsideFileBytes = 1024 * 1024;

// Reads the whole file at path (UTF-8) into bytes. Returns the empty text on success, otherwise
// why it could not be read, in words for the user ("it is a folder", "Permission denied", ...).
// One source file per system: regularfile_unix.cpp, regularfile_win.cpp.
std::string ReadRegularFile(const std::string& path, std::string& bytes,
                            std::size_t maxBytes = MaxOutsideFileBytes);

// The reason given for a file over the bound: "it is larger than 1 MiB".
std::string TooLargeReason(std::size_t maxBytes);

// For the system files: reads an opened regular file of the size the system reported, which
// a file of /proc or one still being written may belie; never more than maxBytes. read(into,
// count, why) gives the number of bytes read, 0 at the end, or -1 with why set.
using ReadChunk = std::function<long long(char* into, std::size_t count, std::string& why)>;
std::string ReadBounded(std::uint64_t reportedSize, std::size_t maxBytes, std::string& bytes,
                        const ReadChunk& read);
