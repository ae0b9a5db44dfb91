#pragma once

#include "systemerror.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

// A file written piece by piece, each piece whole or not at all: a recording's rows, a save
// history's, an export's bytes. Never waited on at opening (anything but a regular file in its
// place is refused: a FIFO would wait for a reader, a device would take the rows elsewhere), each
// write handed to the system at once and put on the disk by sync(). Errors come back as the
// system told them. One source file per system: recordfile_unix.cpp, recordfile_win.cpp.
class RecordFile
{
public:
    enum class Mode {
        Replace, // made anew; a file already there is emptied
        Append,  // written after what a file already there holds
        New,     // made anew; a file already there is left alone and refused
    };

    RecordFile() = default;
    ~RecordFile() { close(); }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    SystemError open(const std::filesystem::path& path, Mode mode = Mode::Replace);
    // Writes all of bytes. A write that fails, also after a part of it was taken, is taken back,
    // so that the file ends as the writes before it left it: in whole pieces.
    SystemError write(std::string_view bytes);
    // Waits until the system has put what was written on the disk. When it cannot (a network or
    // FUSE disk that took the writes into a cache and then found no room), what was written since
    // the last sync is taken back, for the disk may hold any part of it.
    SystemError sync();
    void close() noexcept;
    bool isOpen() const { return m_handle != -1; }
    // Whether path still leads to this file: not once the disk it is on was unmounted (a stick
    // pulled out) or the file was moved or deleted. A path that cannot be looked at for another
    // reason counts as leading to it.
    bool isAt(const std::filesystem::path& path) const;

private:
    void cutBack(std::uint64_t length) noexcept;

    std::intptr_t m_handle = -1; // a descriptor, or a Windows HANDLE
    std::uint64_t m_length = 0;  // what the whole writes have put in the file
    std::uint64_t m_synced = 0;  // what the disk is known to hold
    std::uint64_t m_device = 0;  // the file's identity: device and inode, or volume and file index
    std::uint64_t m_inode = 0;
};

// Puts the file at `from` in the place of `to` (one there is replaced) in one step of the
// system's.
SystemError RenameOver(const std::filesystem::path& from, const std::filesystem::path& to);
void RemoveFile(const std::filesystem::path& path) noexcept;
