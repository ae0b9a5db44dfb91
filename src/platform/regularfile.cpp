#include "regularfile.h"

#include <algorithm>

std::string TooLargeReason(std::size_t maxBytes)
{
    constexpr std::size_t MiB = 1024 * 1024;
    return "it is larger than " + (maxBytes % MiB == 0 ? std::to_string(maxBytes / MiB) + " MiB"
                                                       : std::to_string(maxBytes) + " bytes");
}

std::string ReadBounded(std::uint64_t reportedSize, std::size_t maxBytes, std::string& bytes,
                        const ReadChunk& read)
{
    bytes.clear();
    if (reportedSize > maxBytes)
        return TooLargeReason(maxBytes);
    // Sized from the file, one byte more to see it grow; never more than the bound. Filling a
    // buffer of the bound itself would cost every start a megabyte of zeroes.
    bytes.resize(static_cast<std::size_t>(reportedSize) + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
        std::string why;
        const long long n = read(bytes.data() + got, bytes.size() - got, why);
        if (n < 0) {
            bytes.clear();
            return why;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
        if (got == bytes.size() && bytes.size() <= maxBytes) // it grew since the size was told
            bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
    }
    if (got > maxBytes) {
        bytes.clear();
        return TooLargeReason(maxBytes);
    }
    bytes.resize(got);
    return {};
}
