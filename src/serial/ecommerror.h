#pragma once

#include <stdexcept>
#include <string>

// The serial link's error: its message is the failing step's text followed by
// " (Error: <code>) ", the code being the system's error number for a failed system call or -1
// for our own checks. The kind says what went wrong in words every platform shares, so that
// nobody above the link switches on a platform's numbers.
class ECommError : public std::runtime_error
{
public:
    enum class Kind {
        Other,
        NoPermission,
        NoDevice,
        Busy,      // another program holds the port
        WentAway,  // the device stopped answering, as an unplugged adapter does
        NotSerial, // a file, a folder or another kind of device
        NotReady,  // there, but not answering yet (a Bluetooth link connecting): worth a retry
    };

    ECommError(const std::string& text, int code, Kind kind = Kind::Other)
        : std::runtime_error(text + " (Error: " + std::to_string(code) + ") "), m_code(code),
          m_kind(kind)
    {
    }
    int code() const noexcept { return m_code; }
    Kind kind() const noexcept { return m_kind; }

private:
    int m_code;
    Kind m_kind;
};
