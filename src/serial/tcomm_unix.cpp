/*
 * Opens a terminal device on Linux, sets up its line, and serves it through CommDevice.
 * OpenCommDevice opens, locks and configures the descriptor, then gives it to a UnixDevice, whose
 * destructor restores the settings found. TComm's watcher thread sits in waitForBytes while the
 * GUI thread reads, writes and finally calls stopWaiting; that thread must be joined before the
 * device is destroyed. System errors become ECommError kinds, and bare port names are resolved
 * against one folder shared by the whole process.
 */
#include "tcomm_unix.h"
#include "commdevice.h"
#include "ecommerror.h"
#include "tcomm.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <string>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace
{

using Kind = ECommError::Kind;

// Whatever the system said, a file, a folder or a pipe chosen as the port is the user's mistake
// to be told as such.
Kind OpenFailureKind(const std::string& path, int error)
{
    struct stat node {
    };
    // stat follows links, so a link to a terminal still counts as a character device. If stat
    // itself fails, the error from opening decides.
    if (::stat(path.c_str(), &node) == 0 && !S_ISCHR(node.st_mode))
        return Kind::NotSerial;
    return KindOfErrno(error);
}

// A terminal device opened without a controlling terminal, locked against other programs.
class UnixDevice final : public CommDevice
{
public:
    UnixDevice(int fd, const termios& found, std::function<void()> writable)
        : m_fd(fd), m_found(found), m_writable(std::move(writable))
    {
    }

    ~UnixDevice() override
    {
        // Deleted first, while the descriptor it watches is still open.
        delete m_writeNotifier;
        ::tcflush(m_fd, TCIFLUSH);
        // A terminal opened by mistake gets its echo and its Ctrl+C back.
        ::tcsetattr(m_fd, TCSANOW, &m_found);
        ::ioctl(m_fd, TIOCNXCL);
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        // Either descriptor is still -1 when prepareWait failed to create it.
        if (m_epollFd >= 0)
            ::close(m_epollFd);
        if (m_stopFd >= 0)
            ::close(m_stopFd);
    }

    // The wait's own descriptors; errno tells why when false.
    bool prepareWait()
    {
        m_epollFd = ::epoll_create1(EPOLL_CLOEXEC);
        m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_epollFd < 0 || m_stopFd < 0)
            return false;
        epoll_event device{};
        device.events = EPOLLIN | EPOLLET; // new bytes only, not bytes left unread
        device.data.fd = m_fd;
        epoll_event stop{};
        // Level-triggered, and the counter is never read back: a stop requested before the wait
        // begins still ends it.
        stop.events = EPOLLIN;
        stop.data.fd = m_stopFd;
        return ::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_fd, &device) == 0 &&
               ::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_stopFd, &stop) == 0;
    }

    int read(char* buffer, int count) override
    {
        const ssize_t n = ::read(m_fd, buffer, static_cast<size_t>(count));
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return 0;
        // TComm::Read remembers Gone, and the link is closed once the receive handler has
        // returned.
        return errno == EIO ? Gone : Failed;
    }

    int write(const char* bytes, int count) override
    {
        const ssize_t n = ::write(m_fd, bytes, static_cast<size_t>(count));
        if (n >= 0)
            return static_cast<int>(n);
        // With 0 the bytes stay in TComm's queue for a later try; a short count likewise leaves
        // the rest there.
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : Failed;
    }

    int bytesWaiting() override
    {
        int count = 0;
        if (::ioctl(m_fd, FIONREAD, &count) < 0)
            return errno == EIO ? Gone : 0;
        return count;
    }

    Arrival waitForBytes() override
    {
        for (;;) {
            epoll_event events[2];
            const int n = ::epoll_wait(m_epollFd, events, 2, -1);
            if (n < 0 && errno == EINTR)
                continue;
            bool data = false;
            bool gone = n < 0; // cannot wait any more: as good as a device that went away
            for (int i = 0; i < n; ++i) {
                // A stop request ends the wait at once, whatever else the same wake-up brought.
                if (events[i].data.fd == m_stopFd)
                    return Arrival::Stopped;
                data = data || (events[i].events & EPOLLIN);
                gone = gone || (events[i].events & (EPOLLHUP | EPOLLERR));
            }
            // A hang-up outranks bytes reported in the same wake-up.
            if (gone)
                return Arrival::Gone;
            if (data)
                return Arrival::Bytes;
        }
    }

    void stopWaiting() noexcept override
    {
        const std::uint64_t one = 1;
        // An eventfd takes exactly eight bytes per write, hence the 64-bit value.
        [[maybe_unused]] auto written = ::write(m_stopFd, &one, sizeof one);
    }

    void watchWritable(bool on) override
    {
        // Made at the first write that could not finish. It must be switched off when the queue is
        // empty, or a writable line would keep activating it.
        if (!m_writeNotifier) {
            if (!on)
                return;
            m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write);
            QObject::connect(m_writeNotifier, &QSocketNotifier::activated,
                             [this] { m_writable(); });
        }
        m_writeNotifier->setEnabled(on);
    }

private:
    int m_fd;
    termios m_found; // as found at opening, put back at closing
    std::function<void()> m_writable;
    int m_epollFd = -1;
    int m_stopFd = -1;
    QSocketNotifier* m_writeNotifier = nullptr;
};

} // namespace

ECommError::Kind KindOfErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return ECommError::Kind::NoPermission;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        return ECommError::Kind::NoDevice;
    case EBUSY:
    // flock with LOCK_NB reports a lock held elsewhere as EWOULDBLOCK; opening a terminal under
    // TIOCEXCL gives EBUSY.
    case EWOULDBLOCK:
        return ECommError::Kind::Busy;
    case EIO:
        return ECommError::Kind::WentAway;
    case ENOTTY:
    case EISDIR:
    case ENAMETOOLONG: // a path no device can have
    case ELOOP:
        return ECommError::Kind::NotSerial;
    default:
        return ECommError::Kind::Other;
    }
}

namespace
{

constexpr const char* SystemDeviceFolder = "/dev";

std::string& TheDeviceFolder()
{
    static std::string folder = SystemDeviceFolder;
    return folder;
}

} // namespace

void TComm::SetDeviceFolder(const std::string& folder)
{
    std::string path = folder.empty() ? std::string(SystemDeviceFolder) : folder;
    // "/tmp/ports//" becomes "/tmp/ports", while the root "/" keeps its only slash.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    TheDeviceFolder() = std::move(path);
}

std::string TComm::DeviceFolder()
{
    return TheDeviceFolder();
}

std::string SystemDevicePath(const std::string& deviceName)
{
    if (!deviceName.empty() && deviceName.front() == '/')
        return deviceName;
    const std::string folder = TComm::DeviceFolder();
    // "ttyUSB0" gives "/dev/ttyUSB0", and with the root as folder "/ttyUSB0". An empty name gives
    // "/dev/", which opening reports as NotSerial.
    return folder + (folder.ends_with('/') ? "" : "/") + deviceName;
}

bool SystemDevicePresent(const std::string& deviceName)
{
    struct stat node {
    };
    // Through links, as opening goes.
    return ::stat(SystemDevicePath(deviceName).c_str(), &node) == 0;
}

std::unique_ptr<CommDevice> OpenCommDevice(const std::string& path, std::function<void()> writable)
{
    // O_NONBLOCK keeps the open from waiting for a carrier, and later reads and writes from
    // blocking the GUI thread.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved first, because the stat in OpenFailureKind may overwrite errno.
        const int error = errno;
        throw ECommError("Error accessing specified device", error, OpenFailureKind(path, error));
    }
    // Always throws. Callers pass errno as an argument, so it is read before close can change it.
    auto fail = [fd](const char* text, int code, Kind kind) {
        ::close(fd);
        throw ECommError(text, code, kind);
    };

    // Not shared: another program holding the port makes this open fail.
    if (::flock(fd, LOCK_EX | LOCK_NB) < 0)
        fail("Error accessing specified device", errno, KindOfErrno(errno));
    termios tio{};
    // A character device that is no terminal, such as /dev/null, is turned away here with ENOTTY.
    if (::tcgetattr(fd, &tio) < 0)
        fail("Invalid device handle, access denied", -1,
             errno == ENOTTY ? Kind::NotSerial : Kind::Other);
    // flock stops only programs that ask for the lock too; TIOCEXCL also refuses further plain
    // opens, except privileged ones.
    if (::ioctl(fd, TIOCEXCL) < 0)
        fail("Error accessing specified device", errno, KindOfErrno(errno));
    const termios found = tio;

    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B19200);
    ::cfsetospeed(&tio, B19200);
    // The size bits are a field, not a flag: they must be cleared before CS8 is set.
    tio.c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
    tio.c_cflag |= CS8 | CSTOPB | CREAD | CLOCAL;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNBRK);
    // With both at 0 a read returns at once with what is there, or 0 bytes.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) < 0)
        fail("Error updating DataControlBlock", errno, KindOfErrno(errno));

    // Best effort: pseudo-terminals and some adapters have no modem lines.
    int dtr = TIOCM_DTR;
    ::ioctl(fd, TIOCMBIS, &dtr);
    int rts = TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &rts);

    ::tcflush(fd, TCIFLUSH);

    // From here the device closes itself, giving back the settings it had.
    auto device = std::make_unique<UnixDevice>(fd, found, std::move(writable));
    if (!device->prepareWait()) {
        // Saved before the throw destroys the device, whose closing calls may change errno.
        const int error = errno;
        throw ECommError("Error accessing specified device", error, KindOfErrno(error));
    }
    return device;
}
