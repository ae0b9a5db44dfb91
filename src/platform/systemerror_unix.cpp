/*
 * Pairs errno values with strerror's words and sorts a few of them into shared reasons.
 */
#include "systemerror.h"

#include <cerrno>
#include <cstring>

SystemError LastSystemError()
{
    // Call this straight after the failure, as a later library call may overwrite errno.
    return SystemErrorOf(static_cast<unsigned long>(errno));
}

SystemError SystemErrorOf(unsigned long code)
{
    return {code, std::strerror(static_cast<int>(code))};
}

const AddedText* CommonReason(unsigned long code)
{
    switch (static_cast<int>(code)) {
    case ENOSPC:
    // A used-up quota is told as a full disk.
    case EDQUOT:
        return &added::ReasonNoSpace;
    case EROFS:
        return &added::ReasonReadOnly;
    case EACCES:
    case EPERM:
        return &added::ReasonNoPermission;
    case ENOENT:
    case ENOTDIR:
        return &added::ReasonNoFolder;
    default:
        return nullptr;
    }
}
