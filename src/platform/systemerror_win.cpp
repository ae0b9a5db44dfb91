/*
 * Pairs Win32 error numbers with the system's text and maps a few of them to shared reasons.
 */
#include "systemerror.h"
#include "systemmessage_win.h"

#include <windows.h>

SystemError LastSystemError()
{
    // This is the calling thread's own last error; another API call in between may replace it.
    return SystemErrorOf(::GetLastError());
}

SystemError SystemErrorOf(unsigned long code)
{
    return {code, SystemMessage(code)};
}

const AddedText* CommonReason(unsigned long code)
{
    switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return &added::ReasonNoSpace;
    case ERROR_WRITE_PROTECT:
        return &added::ReasonReadOnly;
    case ERROR_ACCESS_DENIED:
        return &added::ReasonNoPermission;
    case ERROR_PATH_NOT_FOUND:
    // A missing file shares the missing folder's reason.
    case ERROR_FILE_NOT_FOUND:
        return &added::ReasonNoFolder;
    default:
        return nullptr;
    }
}
