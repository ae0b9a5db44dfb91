#include "recordfile.h"

#include <algorithm>
#include <utility>

#include <windows.h>

namespace
{

HANDLE Handle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

SystemError NotRegular()
{
    return {0, "it is not a regular file"};
}

} // namespace

SystemError RecordFile::open(const std::filesystem::path& path, Mode mode)
{
    close();
    // Read access for others: the recording may be looked at while it runs. A pipe with no
    // instance free fails at once, never waits.
    const DWORD disposition = mode == Mode::New ? CREATE_NEW : OPEN_ALWAYS;
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return LastSystemError();
    auto refuse = [file](SystemError why) {
        ::CloseHandle(file);
        return why;
    };
    // Consoles, pipes, NUL and serial ports are characters or pipes, not disk files.
    if (::GetFileType(file) != FILE_TYPE_DISK)
        return refuse(NotRegular());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info))
        return refuse(LastSystemError());
    // Emptied only once it is known to be a file.
    if (mode == Mode::Replace && !::SetEndOfFile(file))
        return refuse(LastSystemError());
    LARGE_INTEGER end{};
    if (mode == Mode::Append && !::SetFilePointerEx(file, LARGE_INTEGER{}, &end, FILE_END))
        return refuse(LastSystemError());
    m_handle = reinterpret_cast<std::intptr_t>(file);
    m_length = m_synced = std::uint64_t(end.QuadPart);
    m_device = info.dwVolumeSerialNumber;
    m_inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return {};
}

void RecordFile::cutBack(std::uint64_t length) noexcept
{
    // Best effort: a disk that refuses the write may refuse this too.
    LARGE_INTEGER end;
    end.QuadPart = LONGLONG(length);
    if (::SetFilePointerEx(Handle(m_handle), end, nullptr, FILE_BEGIN))
        ::SetEndOfFile(Handle(m_handle));
    m_length = length;
}

SystemError RecordFile::write(std::string_view bytes)
{
    const std::size_t size = bytes.size();
    while (!bytes.empty()) {
        const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size(), std::size_t(1) << 30));
        DWORD written = 0;
        SystemError why;
        if (!::WriteFile(Handle(m_handle), bytes.data(), chunk, &written, nullptr))
            why = LastSystemError();
        else if (written == 0)
            why = SystemErrorOf(ERROR_DISK_FULL);
        if (why.failed()) {
            cutBack(m_length);
            return why;
        }
        bytes.remove_prefix(written);
    }
    m_length += size;
    return {};
}

SystemError RecordFile::sync()
{
    if (!::FlushFileBuffers(Handle(m_handle))) {
        // A redirector that cannot be asked has what was written all the same.
        const DWORD error = ::GetLastError();
        if (error != ERROR_INVALID_FUNCTION && error != ERROR_NOT_SUPPORTED) {
            const SystemError why = SystemErrorOf(error);
            cutBack(m_synced);
            return why;
        }
    }
    m_synced = m_length;
    return {};
}

void RecordFile::close() noexcept
{
    if (m_handle != -1)
        ::CloseHandle(Handle(std::exchange(m_handle, -1)));
}

bool RecordFile::isAt(const std::filesystem::path& path) const
{
    // Attributes only, sharing everything: the recording's own handle is no obstacle.
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Only the answers of a path that leads nowhere now.
        switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_NOT_READY:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_NETNAME_DELETED:
            return false;
        default:
            return true;
        }
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(file, &info);
    ::CloseHandle(file);
    return !known || (info.dwVolumeSerialNumber == m_device &&
                      ((std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow) == m_inode);
}

SystemError RenameOver(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return ::MoveFileExW(from.c_str(), to.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? SystemError{}
               : LastSystemError();
}

void RemoveFile(const std::filesystem::path& path) noexcept
{
    ::DeleteFileW(path.c_str());
}
