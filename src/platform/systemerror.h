#pragma once

#include "addedtexts.h"

#include <string>

// A call to the system that failed: the system's number for why (errno; on Windows a
// GetLastError() code; 0 for a fault the program found itself) and its words for it. Nothing
// failed while both are empty.
struct SystemError {
    unsigned long code = 0;
    std::string words;

    bool failed() const { return code != 0 || !words.empty(); }
};

// The call that failed just now, by errno or GetLastError(). One source file per system:
// systemerror_unix.cpp, systemerror_win.cpp.
SystemError LastSystemError();
SystemError SystemErrorOf(unsigned long code);

// The reasons a file commonly cannot be written or read for, which a box names in the language
// in use: no space left, a read-only disk, no permission, no such folder. Null for any other
// reason, which is told in the system's words.
const AddedText* CommonReason(unsigned long code);
