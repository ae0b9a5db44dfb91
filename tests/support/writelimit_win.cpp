#include "writelimit.h"

#include <clocale>

#include <windows.h>

struct WriteLimit::State {
    HANDLE file = INVALID_HANDLE_VALUE;
    OVERLAPPED at{};
};

WriteLimit::WriteLimit(const QString& file, qint64 bytes) : m_state(std::make_unique<State>())
{
    // Another handle's lock on the rest of the file: the writer's writes there are refused.
    m_state->file = ::CreateFileW(reinterpret_cast<const wchar_t*>(file.utf16()), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_state->file == INVALID_HANDLE_VALUE) {
        m_problem = "cannot open the file to lock it";
        return;
    }
    m_state->at.Offset = DWORD(quint64(bytes) & 0xFFFFFFFFu);
    m_state->at.OffsetHigh = DWORD(quint64(bytes) >> 32);
    if (!::LockFileEx(m_state->file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                      0xFFFFFFFFu, 0x7FFFFFFFu, &m_state->at)) {
        m_problem = "cannot lock the file";
        return;
    }
    // Wine keeps locks without enforcing them on writes: a write through a third handle tells.
    const HANDLE probe = ::CreateFileW(reinterpret_cast<const wchar_t*>(file.utf16()),
                                       GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        OVERLAPPED end = m_state->at;
        end.Offset += 1u << 20;
        DWORD written = 0;
        if (::WriteFile(probe, "x", 1, &written, &end))
            m_problem = "this system does not enforce file locks on writes";
        ::CloseHandle(probe);
    }
}

WriteLimit::~WriteLimit()
{
    if (m_state->file == INVALID_HANDLE_VALUE)
        return;
    ::UnlockFileEx(m_state->file, 0, 0xFFFFFFFFu, 0x7FFFFFFFu, &m_state->at);
    ::CloseHandle(m_state->file);
}

QString UseDecimalCommaCLocale()
{
    for (const char* name : {"Hungarian_Hungary.1250", "hu-HU", "German_Germany.1252"}) {
        if (std::setlocale(LC_ALL, name))
            return {};
    }
    return "no locale with a decimal comma here";
}

void ResetCLocale()
{
    std::setlocale(LC_ALL, "C");
}
