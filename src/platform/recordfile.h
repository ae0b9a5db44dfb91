#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// A file that a recording writes row by row: made anew (a file already there is emptied),
// never waited on at opening (anything but a regular file in its place is refused: a FIFO would
// wait for a reader, a device would take the rows elsewhere), each write handed to the system
// at once and put on the disk by sync(). Errors come back in the system's words. One source
// file per system: recordfile_unix.cpp, recordfile_win.cpp.
class RecordFile
{
public:
    RecordFile() = default;
    ~RecordFile() { close(); }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // The empty text on success, otherwise why the file could not be made.
    std::string open(const std::filesystem::path& path);
    // Writes all of bytes; the empty text, or why not. A write that fails is taken back, so that
    // the file ends as the writes before it left it: in whole rows.
    std::string write(std::string_view bytes);
    // Waits until the system has put what was written on the disk; the empty text, or why not.
    std::string sync();
    void close() noexcept;
    bool isOpen() const { return m_handle != -1; }

private:
    std::intptr_t m_handle = -1; // a descriptor, or a Windows HANDLE
    std::uint64_t m_length = 0;  // what the whole writes have put in the file
};
