#pragma once

#include <stdexcept>
#include <string>

// An error whose box carries a second paragraph: what exactly failed, and what to do about it.
class DetailedError : public std::runtime_error
{
public:
    DetailedError(const std::string& message, std::string detail)
        : std::runtime_error(message), m_detail(std::move(detail))
    {
    }
    const std::string& detail() const { return m_detail; }

private:
    std::string m_detail;
};
