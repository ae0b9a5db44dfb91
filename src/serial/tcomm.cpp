#include "tcomm.h"

#include "boardmodel.h"
#include "commdevice.h"
#include "demodevice.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

// One receive watcher per opening of the port. The GUI thread and the watcher meet only in
// the flags below; a notification posted by a watcher that has since been replaced is ignored.
struct TComm::Watcher {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    bool pending = false;    // posted to the GUI thread and not yet handled
    bool delivering = false; // the GUI thread is inside its handler
    bool hungUp = false;     // what is pending is the device's hang-up
    // When the wait for the pending notification's bytes ended: the moment they arrived, however
    // long the GUI thread then takes to read them.
    std::chrono::system_clock::time_point arrivedAt;

    // Posts one notification and waits until the GUI thread has handled it. False once the
    // port is being closed.
    bool notify(TComm* comm, const std::shared_ptr<Watcher>& self, bool hangUp)
    {
        const auto now = std::chrono::system_clock::now();
        std::unique_lock lock(mutex);
        if (stop)
            return false;
        arrivedAt = now;
        pending = true;
        hungUp = hangUp;
        // Queued, never blocking: Close() may be joining this thread on the GUI thread.
        QMetaObject::invokeMethod(
            comm, [comm, self] { comm->deliver(self); }, Qt::QueuedConnection);
        changed.wait(lock, [this] { return !pending || stop; });
        return !stop;
    }

    // The device lives until this thread has been joined.
    void run(TComm* comm, const std::shared_ptr<Watcher>& self, CommDevice& device)
    {
        for (;;) {
            switch (device.waitForBytes()) {
            case CommDevice::Arrival::Stopped:
                return;
            case CommDevice::Arrival::Gone: {
                // Reported once; then only the stop request is awaited, so nothing spins.
                notify(comm, self, true);
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return stop; });
                return;
            }
            case CommDevice::Arrival::Bytes:
                if (!notify(comm, self, false))
                    return;
                break;
            }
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

    if (IsDemo(m_deviceName)) {
        if (!m_demoBoard)
            m_demoBoard = std::make_shared<BoardModel>();
        m_device = std::make_unique<DemoDevice>(m_demoBoard);
    } else {
        m_device = OpenCommDevice(DevicePath(), [this] { flushPendingWrites(); });
    }
    auto watcher = std::make_shared<Watcher>();
    m_watcher = watcher;
    watcher->thread = std::thread(
        [this, watcher, device = m_device.get()] { watcher->run(this, watcher, *device); });
}

std::string TComm::PathFor(const std::string& deviceName)
{
    return IsDemo(deviceName) ? deviceName : SystemDevicePath(deviceName);
}

bool TComm::Present(const std::string& deviceName)
{
    return IsDemo(deviceName) || SystemDevicePresent(deviceName);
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
    m_device->stopWaiting();
    watcher->thread.join();
    m_watcher.reset();
    closeDevice();
    m_closing = false;
}

void TComm::closeDevice() noexcept
{
    m_pendingWrites.clear();
    m_writeDeadline.stop();
    m_device.reset();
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
        m_arrivedAt = watcher->arrivedAt;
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
    const int count = m_device->bytesWaiting();
    if (count == CommDevice::Gone) {
        hangUp();
        return;
    }
    m_readFoundGone = false;
    m_notifyAgain = false;
    if (OnRxChar)
        OnRxChar(*this, count);
    if (watcher != m_watcher)
        return; // the handler closed the port
    if (m_readFoundGone) {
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
    const int n = m_device->read(buffer, count);
    if (n == CommDevice::Gone) {
        m_readFoundGone = true;
        return -1;
    }
    return n < 0 ? -1 : n;
}

int TComm::BytesWaiting() const
{
    if (!IsOpen())
        return 0;
    return std::max(m_device->bytesWaiting(), 0);
}

int TComm::BytesArrived() const
{
    if (!IsOpen())
        return 0;
    return std::max(m_device->bytesArrived(), 0);
}

int TComm::Write(const char* bytes, int count)
{
    m_lastWriteTaken = false;
    if (!IsOpen() || count < 0)
        return -1;
    int written = 0;
    if (m_pendingWrites.empty()) {
        written = m_device->write(bytes, count);
        if (written == count) {
            m_lastWriteTaken = true;
            return m_device->writeFinished() ? count : -1;
        }
        if (written < 0)
            return -1;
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
    if (!IsOpen())
        return;
    const auto now = std::chrono::steady_clock::now();
    while (!m_pendingWrites.empty() && m_pendingWrites.front().deadline <= now)
        m_pendingWrites.pop_front();
    while (!m_pendingWrites.empty()) {
        std::string& front = m_pendingWrites.front().bytes;
        const int n = m_device->write(front.data(), static_cast<int>(front.size()));
        if (n < 0) {
            m_pendingWrites.clear(); // the device refuses bytes: the watcher reports why
            break;
        }
        if (static_cast<std::size_t>(n) < front.size()) {
            front.erase(0, static_cast<std::size_t>(n));
            break;
        }
        m_pendingWrites.pop_front();
    }
    m_device->watchWritable(!m_pendingWrites.empty());
    if (m_pendingWrites.empty()) {
        m_writeDeadline.stop();
    } else {
        auto left =
            std::chrono::ceil<std::chrono::milliseconds>(m_pendingWrites.front().deadline - now);
        m_writeDeadline.start(std::max(left, std::chrono::milliseconds(1)));
    }
}
