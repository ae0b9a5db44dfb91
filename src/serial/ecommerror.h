#pragma once

#include <stdexcept>
#include <string>

// The serial link's error: its message is the failing step's text followed by
// " (Error: <code>) ", the code being errno for a failed system call or -1 for our own checks.
class ECommError : public std::runtime_error
{
public:
    ECommError(const std::string& text, int code)
        : std::runtime_error(text + " (Error: " + std::to_string(code) + ") "), m_code(code)
    {
    }
    int code() const noexcept { return m_code; }

private:
    int m_code;
};
