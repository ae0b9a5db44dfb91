/*
 * Measures CPU time on Windows: both overloads pass a process handle to one helper, which adds
 * kernel and user time and gives 0 when the query fails.
 */
#include "cputime.h"

#include <windows.h>

namespace
{

double Seconds(const FILETIME& time)
{
    ULARGE_INTEGER ticks{};
    // The two halves are joined into one 64-bit count; 25,000,000 ticks give 2.5 seconds.
    ticks.LowPart = time.dwLowDateTime;
    ticks.HighPart = time.dwHighDateTime;
    return double(ticks.QuadPart) / 1e7; // 100 ns units
}

double ProcessSeconds(HANDLE process)
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return Seconds(kernel) + Seconds(user);
}

} // namespace

double CpuSeconds()
{
    // This pseudo-handle needs no closing, unlike one from OpenProcess.
    return ProcessSeconds(::GetCurrentProcess());
}

double CpuSeconds(long long processId)
{
    const HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
    if (!process)
        return 0;
    const double seconds = ProcessSeconds(process);
    ::CloseHandle(process);
    return seconds;
}
