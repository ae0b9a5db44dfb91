/*
 * Reads a regular disk file through the wide Windows calls and turns system error codes into UTF-8
 * text. ReadRegularFile converts the path, opens it, rules out what is not a plain file by handle
 * type and then by attributes, and gives ReadBounded a callback over ReadFile. SystemMessage
 * supplies the words for failures on the way.
 */
#include "regularfile.h"
#include "systemmessage_win.h"

#include <algorithm>
#include <climits>
#include <string>

#include <windows.h>

namespace
{

std::string Utf8(const wchar_t* text, int length)
{
    // The first call only measures, the second fills. The length is passed explicitly, so no
    // terminator is counted or written; a length of 0 makes the call fail and gives the empty
    // string.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// Paths come as UTF-8; the wide functions take them as they are, in any code page.
bool WidePath(const std::string& path, std::wstring& wide)
{
    wide.clear();
    // MultiByteToWideChar fails on a length of 0, so an empty path is passed on as empty and left
    // for CreateFileW to refuse.
    if (path.empty())
        return true;
    if (path.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    const int length = static_cast<int>(path.size());
    // Malformed UTF-8 fails here instead of turning into replacement characters, which would name
    // a different file.
    const int size =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, nullptr, 0);
    if (size <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(size));
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, wide.data(),
                                 size) == size;
}

} // namespace

std::string ReadRegularFile(const std::string& path, std::string& bytes, std::size_t maxBytes)
{
    bytes.clear();
    std::wstring wide;
    if (!WidePath(path, wide))
        return SystemMessage(ERROR_NO_UNICODE_TRANSLATION);
    // A folder opens only with backup semantics; opened, it is told apart below instead of
    // failing with "Access is denied". A pipe with no instance free fails at once, never waits.
    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return SystemMessage(::GetLastError());
    // The returned text is built before this destructor runs, so closing the handle cannot disturb
    // the error code being reported.
    struct Closer {
        HANDLE handle;
        ~Closer() { ::CloseHandle(handle); }
    } closer{file};
    // Consoles, pipes, NUL and serial ports are characters or pipes, not disk files.
    if (::GetFileType(file) != FILE_TYPE_DISK)
        return "it is not a regular file";
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info))
        return SystemMessage(::GetLastError());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return "it is a folder";
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
        return "it is not a regular file";
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size))
        return SystemMessage(::GetLastError());
    if (size.QuadPart < 0)
        return "it is not a regular file";
    return ReadBounded(static_cast<std::uint64_t>(size.QuadPart), maxBytes, bytes,
                       [file](char* into, std::size_t count, std::string& why) -> long long {
                           DWORD got = 0;
                           // ReadFile counts in 32 bits, so one request is capped at 1 GiB;
                           // ReadBounded loops, so a short read loses nothing.
                           const DWORD want = static_cast<DWORD>(
                               std::min<std::size_t>(count, std::size_t(1) << 30));
                           // Success with got still 0 is the end of the file, which ReadBounded
                           // takes as its signal to stop.
                           if (!::ReadFile(file, into, want, &got, nullptr)) {
                               why = SystemMessage(::GetLastError());
                               return -1;
                           }
                           return static_cast<long long>(got);
                       });
}

std::string SystemMessage(unsigned long code)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    if (length == 0 || !text)
        return "Windows error " + std::to_string(code);
    // The system allocated the text, so it is copied and then released with LocalFree.
    std::wstring message(text, length);
    ::LocalFree(text);
    // "Access is denied.\r\n" loses its line break first, then the full stop.
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                                message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    return Utf8(message.data(), static_cast<int>(message.size()));
}
