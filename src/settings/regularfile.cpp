/*
 * Checks a file's kind and size through one open descriptor, then reads it into a buffer that may
 * grow to one byte past the bound; every failure returns its reason and leaves the bytes empty.
 */
#include "regularfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string TooLarge(std::size_t maxBytes)
{
    constexpr std::size_t MiB = 1024 * 1024;
    // A bound of 1048576 reads "1 MiB", one of 1500 reads "1500 bytes".
    return "it is larger than " + (maxBytes % MiB == 0 ? std::to_string(maxBytes / MiB) + " MiB"
                                                       : std::to_string(maxBytes) + " bytes");
}

} // namespace

std::string ReadRegularFile(const std::string& path, std::string& bytes, std::size_t maxBytes)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {
    };
    // Asked of the descriptor, not the path, so the file checked is the one read even if the path
    // is replaced meanwhile.
    if (::fstat(fd, &info) < 0)
        return std::strerror(errno);
    if (S_ISDIR(info.st_mode))
        return "it is a folder";
    if (!S_ISREG(info.st_mode))
        return "it is not a regular file";
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        return TooLarge(maxBytes);
    // Sized from the file, one byte more to see it grow; never more than the bound. Filling a
    // buffer of the bound itself would cost every start a megabyte of zeroes.
    std::size_t capacity = std::min(static_cast<std::size_t>(info.st_size), maxBytes) + 1;
    bytes.resize(capacity);
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            bytes.clear();
            return std::strerror(errno);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
        // A 100-byte file gets room for 101; filling it all means growth, so the room doubles to
        // 202, capped at maxBytes + 1.
        if (got == bytes.size() && bytes.size() <= maxBytes) // it grew since fstat
            bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
    }
    // Only a file that outgrew the bound fills that last byte.
    if (got > maxBytes) {
        bytes.clear();
        return TooLarge(maxBytes);
    }
    bytes.resize(got);
    return {};
}
