#include "recordfile.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string RecordFile::open(const std::filesystem::path& path)
{
    close();
    struct stat info {
    };
    // A FIFO is told as such rather than as the "no such device" of a FIFO without a reader.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return "it is not a regular file";
    // Not truncated before it is known to be a regular file; a FIFO without a reader fails at
    // once instead of waiting.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::strerror(errno);
    auto refuse = [fd](std::string why) {
        ::close(fd);
        return why;
    };
    if (::fstat(fd, &info) != 0)
        return refuse(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return refuse("it is not a regular file");
    if (::ftruncate(fd, 0) != 0)
        return refuse(std::strerror(errno));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refuse(std::strerror(errno));
    m_handle = fd;
    m_length = 0;
    return {};
}

std::string RecordFile::write(std::string_view bytes)
{
    const std::size_t size = bytes.size();
    while (!bytes.empty()) {
        const ssize_t written = ::write(int(m_handle), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            const std::string why = std::strerror(errno);
            // Best effort: a disk that refuses the write may refuse this too.
            if (::ftruncate(int(m_handle), off_t(m_length)) == 0)
                ::lseek(int(m_handle), off_t(m_length), SEEK_SET);
            return why;
        }
        bytes.remove_prefix(std::size_t(written));
    }
    m_length += size;
    return {};
}

std::string RecordFile::sync()
{
    while (::fdatasync(int(m_handle)) != 0) {
        // A file system that cannot be asked (some network and FUSE ones) has what was written
        // all the same.
        if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
            return {};
        if (errno != EINTR)
            return std::strerror(errno);
    }
    return {};
}

void RecordFile::close() noexcept
{
    if (m_handle != -1)
        ::close(int(std::exchange(m_handle, -1)));
}
