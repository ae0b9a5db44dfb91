#include "recordfile.h"
#include "systemmessage_win.h"

#include <algorithm>
#include <utility>

#include <windows.h>

namespace
{

HANDLE Handle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

std::string RecordFile::open(const std::filesystem::path& path)
{
    close();
    // Read access for others: the recording may be looked at while it runs. A pipe with no
    // instance free fails at once, never waits.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return SystemMessage(::GetLastError());
    auto refuse = [file](std::string why) {
        ::CloseHandle(file);
        return why;
    };
    // Consoles, pipes, NUL and serial ports are characters or pipes, not disk files.
    if (::GetFileType(file) != FILE_TYPE_DISK)
        return refuse("it is not a regular file");
    // Emptied only once it is known to be a file.
    if (!::SetEndOfFile(file))
        return refuse(SystemMessage(::GetLastError()));
    m_handle = reinterpret_cast<std::intptr_t>(file);
    m_length = 0;
    return {};
}

std::string RecordFile::write(std::string_view bytes)
{
    const std::size_t size = bytes.size();
    auto takeBack = [this](DWORD error) {
        const std::string why = SystemMessage(error);
        // Best effort: a disk that refuses the write may refuse this too.
        LARGE_INTEGER end;
        end.QuadPart = LONGLONG(m_length);
        if (::SetFilePointerEx(Handle(m_handle), end, nullptr, FILE_BEGIN))
            ::SetEndOfFile(Handle(m_handle));
        return why;
    };
    while (!bytes.empty()) {
        const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size(), std::size_t(1) << 30));
        DWORD written = 0;
        if (!::WriteFile(Handle(m_handle), bytes.data(), chunk, &written, nullptr))
            return takeBack(::GetLastError());
        if (written == 0)
            return takeBack(ERROR_WRITE_FAULT);
        bytes.remove_prefix(written);
    }
    m_length += size;
    return {};
}

std::string RecordFile::sync()
{
    if (!::FlushFileBuffers(Handle(m_handle))) {
        // A redirector that cannot be asked has what was written all the same.
        const DWORD error = ::GetLastError();
        if (error != ERROR_INVALID_FUNCTION && error != ERROR_NOT_SUPPORTED)
            return SystemMessage(error);
    }
    return {};
}

void RecordFile::close() noexcept
{
    if (m_handle != -1)
        ::CloseHandle(Handle(std::exchange(m_handle, -1)));
}
