/*
 * Makes writes past a given offset fail by holding an exclusive lock on the rest of the file
 * through a separate handle. The constructor then tries the same kind of lock on a probe file, to
 * learn whether the system enforces it, and leaves the reason in m_problem if not. The lock lasts
 * until the destructor releases it.
 */
#include "writelimit.h"

#include <string>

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
    // The lock starts at this 64-bit offset, given in two halves: 0x100000005 becomes Offset 5 and
    // OffsetHigh 1.
    m_state->at.Offset = DWORD(quint64(bytes) & 0xFFFFFFFFu);
    m_state->at.OffsetHigh = DWORD(quint64(bytes) >> 32);
    if (!::LockFileEx(m_state->file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                      0xFFFFFFFFu, 0x7FFFFFFFu, &m_state->at)) {
        m_problem = "cannot lock the file";
        return;
    }
    // Wine keeps locks without enforcing them on writes: a file of the test's own, locked the
    // same way, tells.
    const std::wstring probePath = (file + ".probe").toStdWString();
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE holder = ::CreateFileW(probePath.c_str(), GENERIC_READ | GENERIC_WRITE, share,
                                        nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    const HANDLE writer = ::CreateFileW(probePath.c_str(), GENERIC_WRITE, share, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED from{};
    DWORD written = 0;
    // The lock belongs to the holder's handle, so the trial write goes through the other one. The
    // checks run in this order, and a write that succeeds despite the lock is the sign of trouble.
    if (holder == INVALID_HANDLE_VALUE || writer == INVALID_HANDLE_VALUE ||
        !::LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 0xFFFFFFFFu,
                      0x7FFFFFFFu, &from) ||
        ::WriteFile(writer, "x", 1, &written, &from))
        m_problem = "this system does not enforce file locks on writes";
    // The probe file is deleted once its handles are closed.
    for (HANDLE handle : {writer, holder}) {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
}

WriteLimit::~WriteLimit()
{
    if (m_state->file == INVALID_HANDLE_VALUE)
        return;
    ::UnlockFileEx(m_state->file, 0, 0xFFFFFFFFu, 0x7FFFFFFFu, &m_state->at);
    ::CloseHandle(m_state->file);
}
