#include "recordfile.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

SystemError NotRegular()
{
    return {0, "it is not a regular file"};
}

} // namespace

SystemError RecordFile::open(const std::filesystem::path& path, Mode mode)
{
    close();
    struct stat info {
    };
    // A FIFO is told as such rather than as the "no such device" of a FIFO without a reader.
    if (mode != Mode::New && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return NotRegular();
    // Not truncated before it is known to be a regular file; a FIFO without a reader fails at
    // once instead of waiting.
    const int flags =
        O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (mode == Mode::New ? O_EXCL : 0);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0)
        return LastSystemError();
    auto refuse = [fd](SystemError why) {
        ::close(fd);
        return why;
    };
    if (::fstat(fd, &info) != 0)
        return refuse(LastSystemError());
    if (!S_ISREG(info.st_mode))
        return refuse(NotRegular());
    if (mode == Mode::Replace && ::ftruncate(fd, 0) != 0)
        return refuse(LastSystemError());
    const off_t end = mode == Mode::Append ? ::lseek(fd, 0, SEEK_END) : 0;
    if (end < 0)
        return refuse(LastSystemError());
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        return refuse(LastSystemError());
    m_handle = fd;
    m_length = m_synced = std::uint64_t(end);
    m_device = std::uint64_t(info.st_dev);
    m_inode = std::uint64_t(info.st_ino);
    return {};
}

void RecordFile::cutBack(std::uint64_t length) noexcept
{
    // Best effort: a disk that refuses the write may refuse this too.
    if (::ftruncate(int(m_handle), off_t(length)) == 0)
        ::lseek(int(m_handle), off_t(length), SEEK_SET);
    m_length = length;
}

SystemError RecordFile::write(std::string_view bytes)
{
    const std::size_t size = bytes.size();
    while (!bytes.empty()) {
        const ssize_t written = ::write(int(m_handle), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const SystemError why = written < 0 ? LastSystemError() : SystemErrorOf(ENOSPC);
            cutBack(m_length);
            return why;
        }
        bytes.remove_prefix(std::size_t(written));
    }
    m_length += size;
    return {};
}

SystemError RecordFile::sync()
{
    while (::fdatasync(int(m_handle)) != 0) {
        // A file system that cannot be asked (some network and FUSE ones) has what was written
        // all the same.
        if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
            break;
        if (errno != EINTR) {
            const SystemError why = LastSystemError();
            cutBack(m_synced);
            return why;
        }
    }
    m_synced = m_length;
    return {};
}

void RecordFile::close() noexcept
{
    if (m_handle != -1)
        ::close(int(std::exchange(m_handle, -1)));
}

bool RecordFile::isAt(const std::filesystem::path& path) const
{
    struct stat info {
    };
    if (::stat(path.c_str(), &info) != 0) {
        // Only the answers of a path that leads nowhere now; a disk that is slow to answer, or a
        // folder the account may no longer look into, still holds the file.
        return !(errno == ENOENT || errno == ENOTDIR || errno == ENOTCONN || errno == ESTALE ||
                 errno == ENODEV || errno == ENXIO);
    }
    return std::uint64_t(info.st_dev) == m_device && std::uint64_t(info.st_ino) == m_inode;
}

SystemError RenameOver(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0 ? SystemError{} : LastSystemError();
}

void RemoveFile(const std::filesystem::path& path) noexcept
{
    ::unlink(path.c_str());
}
