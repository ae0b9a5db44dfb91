#include "tcomm.h"

#include <QSocketNotifier>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// One receive watcher per opening of the port. The GUI thread and the watcher meet only in
// the flags below; a notification posted by a watcher that has since been replaced is ignored.
struct TComm::Watcher {
    int epollFd = -1;
    int stopFd = -1;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    bool pending = false;    // posted to the GUI thread and not yet handled
    bool delivering = false; // the GUI thread is inside its handler
    bool hungUp = false;     // what is pending is the device's hang-up

    ~Watcher()
    {
        if (epollFd >= 0)
            ::close(epollFd);
        if (stopFd >= 0)
            ::close(stopFd);
    }

    // Posts one notification and waits until the GUI thread has handled it. False once the
    // port is being closed.
    bool notify(TComm* comm, const std::shared_ptr<Watcher>& self, bool hangUp)
    {
        std::unique_lock lock(mutex);
        if (stop)
            return false;
        pending = true;
        hungUp = hangUp;
        // Queued, never blocking: Close() may be joining this thread on the GUI thread.
        QMetaObject::invokeMethod(
            comm, [comm, self] { comm->deliver(self); }, Qt::QueuedConnection);
        changed.wait(lock, [this] { return !pending || stop; });
        return !stop;
    }

    void run(TComm* comm, const std::shared_ptr<Watcher>& self)
    {
        for (;;) {
            epoll_event events[2];
            int n = epoll_wait(epollFd, events, 2, -1);
            if (n < 0 && errno == EINTR)
                continue;
            bool data = false;
            bool gone = n < 0; // cannot wait any more: as good as a device that went away
            for (int i = 0; i < n; ++i) {
                if (events[i].data.fd == stopFd)
                    return;
                data = data || (events[i].events & EPOLLIN);
                gone = gone || (events[i].events & (EPOLLHUP | EPOLLERR));
            }
            if (gone) {
                // Reported once; then only the stop request is awaited, so nothing spins.
                notify(comm, self, true);
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return stop; });
                return;
            }
            if (data && !notify(comm, self, false))
                return;
        }
    }
};

TComm::TComm(QObject* parent) : QObject(parent)
{
    m_writeDeadline.setSingleShot(true);
    connect(&m_writeDeadline, &QTimer::timeout, this, &TComm::flushPendingWrites);
}

TComm::~TComm()
{
    Close();
}

std::string TComm::PathFor(const std::string& deviceName)
{
    if (!deviceName.empty() && deviceName.front() == '/')
        return deviceName;
    return "/dev/" + deviceName;
}

void TComm::SetDeviceName(const std::string& name)
{
    if (IsOpen())
        throw ECommError("Device already assigned (open)", -1);
    m_deviceName = name;
}

void TComm::Open()
{
    if (m_closing)
        throw ECommError("Device already assigned (open)", -1);
    Close();

    const std::string path = DevicePath();
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw ECommError("Error accessing specified device", errno);
    auto fail = [fd](const char* text, int code) {
        ::close(fd);
        throw ECommError(text, code);
    };

    // Not shared: another program holding the port makes this open fail.
    if (::flock(fd, LOCK_EX | LOCK_NB) < 0)
        fail("Error accessing specified device", errno);
    termios tio{};
    if (::tcgetattr(fd, &tio) < 0)
        fail("Invalid device handle, access denied", -1);
    if (::ioctl(fd, TIOCEXCL) < 0)
        fail("Error accessing specified device", errno);
    const termios found = tio;

    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B19200);
    ::cfsetospeed(&tio, B19200);
    tio.c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
    tio.c_cflag |= CS8 | CSTOPB | CREAD | CLOCAL;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNBRK);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) < 0)
        fail("Error updating DataControlBlock", errno);

    // Best effort: pseudo-terminals and some adapters have no modem lines.
    int dtr = TIOCM_DTR;
    ::ioctl(fd, TIOCMBIS, &dtr);
    int rts = TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &rts);

    ::tcflush(fd, TCIFLUSH);

    auto watcher = std::make_shared<Watcher>();
    watcher->epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    watcher->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (watcher->epollFd < 0 || watcher->stopFd < 0)
        fail("Error accessing specified device", errno);
    epoll_event device{};
    device.events = EPOLLIN | EPOLLET; // new bytes only, not bytes left unread
    device.data.fd = fd;
    epoll_event stop{};
    stop.events = EPOLLIN;
    stop.data.fd = watcher->stopFd;
    if (::epoll_ctl(watcher->epollFd, EPOLL_CTL_ADD, fd, &device) < 0 ||
        ::epoll_ctl(watcher->epollFd, EPOLL_CTL_ADD, watcher->stopFd, &stop) < 0)
        fail("Error accessing specified device", errno);

    m_fd = fd;
    m_deviceSettings = found;
    m_writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &TComm::flushPendingWrites);
    m_watcher = watcher;
    watcher->thread = std::thread([this, watcher] { watcher->run(this, watcher); });
}

void TComm::Close() noexcept
{
    if (!IsOpen() || m_closing)
        return;
    m_closing = true;
    std::shared_ptr<Watcher> watcher = m_watcher;
    bool deliverNow;
    {
        std::lock_guard lock(watcher->mutex);
        deliverNow = watcher->pending && !watcher->delivering && !watcher->hungUp;
    }
    // The notification the watcher is waiting on is handled here, while the device is open.
    if (deliverNow)
        runNotification(watcher);
    {
        std::lock_guard lock(watcher->mutex);
        watcher->stop = true;
    }
    watcher->changed.notify_all();
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(watcher->stopFd, &one, sizeof one);
    watcher->thread.join();
    m_watcher.reset();
    closeDevice();
    m_closing = false;
}

void TComm::closeDevice() noexcept
{
    m_pendingWrites.clear();
    m_writeDeadline.stop();
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    ::tcflush(m_fd, TCIFLUSH);
    // A terminal opened by mistake gets its echo and its Ctrl+C back.
    ::tcsetattr(m_fd, TCSANOW, &m_deviceSettings);
    ::ioctl(m_fd, TIOCNXCL);
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

void TComm::deliver(const std::shared_ptr<Watcher>& watcher)
{
    if (watcher != m_watcher)
        return; // posted before a Close that has dealt with it
    {
        std::lock_guard lock(watcher->mutex);
        if (!watcher->pending || watcher->delivering)
            return;
    }
    runNotification(watcher);
}

void TComm::runNotification(const std::shared_ptr<Watcher>& watcher)
{
    bool hungUp;
    {
        std::lock_guard lock(watcher->mutex);
        watcher->delivering = true;
        hungUp = watcher->hungUp;
    }
    // Lets the watcher wait for the line again, also when the handler leaves by an exception;
    // a notification asked for again keeps it waiting until that one has been handled too.
    struct Done {
        Watcher& w;
        bool again = false;
        ~Done()
        {
            {
                std::lock_guard lock(w.mutex);
                w.delivering = false;
                w.pending = again;
            }
            w.changed.notify_all();
        }
    } done{*watcher};

    if (hungUp) {
        hangUp();
        return;
    }
    int count = 0;
    if (::ioctl(m_fd, FIONREAD, &count) < 0) {
        if (errno == EIO) {
            hangUp();
            return;
        }
        count = 0;
    }
    m_readFailedWithIo = false;
    m_notifyAgain = false;
    if (OnRxChar)
        OnRxChar(*this, count);
    if (watcher != m_watcher)
        return; // the handler closed the port
    if (m_readFailedWithIo) {
        hangUp();
        return;
    }
    if (m_notifyAgain && !m_closing) {
        done.again = true;
        QMetaObject::invokeMethod(
            this, [this, watcher] { deliver(watcher); }, Qt::QueuedConnection);
    }
}

void TComm::hangUp()
{
    Close();
    if (OnHangUp)
        OnHangUp(*this);
}

int TComm::Read(char* buffer, int count)
{
    if (!IsOpen() || count < 0)
        return -1;
    ssize_t n = ::read(m_fd, buffer, static_cast<size_t>(count));
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        m_readFailedWithIo = m_readFailedWithIo || errno == EIO;
        return -1;
    }
    return static_cast<int>(n);
}

int TComm::BytesWaiting() const
{
    int count = 0;
    if (!IsOpen() || ::ioctl(m_fd, FIONREAD, &count) < 0)
        return 0;
    return count;
}

int TComm::Write(const char* bytes, int count)
{
    m_lastWriteTaken = false;
    if (!IsOpen() || count < 0)
        return -1;
    ssize_t written = 0;
    if (m_pendingWrites.empty()) {
        written = ::write(m_fd, bytes, static_cast<size_t>(count));
        if (written == count) {
            m_lastWriteTaken = true;
            return count;
        }
        if (written < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return -1;
            written = 0;
        }
    }
    m_lastWriteTaken = true;
    // The rest goes out as the device takes it; the caller's buffer is free at once.
    m_pendingWrites.push_back({std::string(bytes + written, bytes + count),
                               std::chrono::steady_clock::now() + WriteTimeout});
    flushPendingWrites();
    return -1;
}

void TComm::flushPendingWrites()
{
    const auto now = std::chrono::steady_clock::now();
    while (!m_pendingWrites.empty() && m_pendingWrites.front().deadline <= now)
        m_pendingWrites.pop_front();
    while (!m_pendingWrites.empty()) {
        std::string& front = m_pendingWrites.front().bytes;
        ssize_t n = ::write(m_fd, front.data(), front.size());
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                break;
            m_pendingWrites.clear(); // the device refuses bytes: the watcher reports why
            break;
        }
        if (static_cast<size_t>(n) < front.size()) {
            front.erase(0, static_cast<size_t>(n));
            break;
        }
        m_pendingWrites.pop_front();
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_pendingWrites.empty());
    if (m_pendingWrites.empty()) {
        m_writeDeadline.stop();
    } else {
        auto left =
            std::chrono::ceil<std::chrono::milliseconds>(m_pendingWrites.front().deadline - now);
        m_writeDeadline.start(std::max(left, std::chrono::milliseconds(1)));
    }
}
