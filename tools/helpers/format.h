#pragma once

#include <cstdio>
#include <string>

// printf into a std::string, for the simulator's lines and the benchmarks' figures.
template <typename... Values> std::string Format(const char* format, Values... values)
{
    char text[160];
    const int size = std::snprintf(text, sizeof text, format, values...);
    if (size < 0)
        return {};
    if (static_cast<std::size_t>(size) < sizeof text)
        return std::string(text, static_cast<std::size_t>(size));
    std::string longer(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(longer.data(), longer.size(), format, values...);
    longer.resize(static_cast<std::size_t>(size));
    return longer;
}
