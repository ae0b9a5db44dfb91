/*
 * Opens the path without blocking, refuses whatever is not a regular file, and leaves the bounded
 * reading to ReadBounded through a callback. The type is taken from the opened descriptor, not
 * from the path, so the check holds for the very file that is read.
 */
#include "regularfile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (::fstat(fd, &info) < 0)
        return std::strerror(errno);
    if (S_ISDIR(info.st_mode))
        return "it is a folder";
    if (!S_ISREG(info.st_mode))
        return "it is not a regular file";
    return ReadBounded(static_cast<std::uint64_t>(info.st_size), maxBytes, bytes,
                       [fd](char* into, std::size_t count, std::string& why) -> long long {
                           // A signal may interrupt read before a byte came, which is no failure,
                           // so it is tried again.
                           for (;;) {
                               const ssize_t n = ::read(fd, into, count);
                               if (n < 0 && errno == EINTR)
                                   continue;
                               if (n < 0)
                                   why = std::strerror(errno);
                               return n;
                           }
                       });
}
