#include "tcomm_win.h"
#include "commdevice.h"
#include "ecommerror.h"
#include "tcomm.h"

#include <QWinEventNotifier>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <windows.h>

namespace
{

using Kind = ECommError::Kind;

// ERROR_NO_SUCH_DEVICE, which mingw-w64's headers lack.
constexpr DWORD ErrorNoSuchDevice = 433;

// The driver's queue sizes: what the watcher holds for the GUI thread at most, and the largest
// write handed to the driver at once.
constexpr DWORD ReceiveQueue = 4096;
constexpr DWORD TransmitQueue = 2048;

std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(std::max(size, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
    return wide;
}

// How Windows writes a device's path; a port may be given in that form too, as the only one
// some programs accept for COM10 and above. "COM3:" is the old DOS spelling of COM3.
constexpr std::string_view DevicePrefix = "\\\\.\\";

std::string PortNameOf(const std::string& deviceName)
{
    std::string name =
        deviceName.starts_with(DevicePrefix) ? deviceName.substr(DevicePrefix.size()) : deviceName;
    if (name.ends_with(':'))
        name.pop_back();
    return name;
}

int Code(DWORD error)
{
    return static_cast<int>(error);
}

HANDLE NewEvent(bool manualReset = true)
{
    return ::CreateEventW(nullptr, manualReset, FALSE, nullptr);
}

class Handle
{
public:
    explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~Handle()
    {
        if (m_handle)
            ::CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// How long a driver is given to end a transfer that was cancelled, before the queue is purged,
// and again after that.
constexpr DWORD CancelWait = 500;
// Aborted reads in a row that a driver may give (usbser does, now and then) before the link
// counts as lost: a driver that aborts every read would otherwise keep the watcher spinning.
constexpr int AbortedReadsInARow = 8;

// One overlapped transfer. The driver writes to its OVERLAPPED, event and buffer until it ends
// the transfer, so a transfer that a driver never ends is left allocated rather than freed under
// it.
struct Transfer {
    OVERLAPPED overlapped{};
    Handle event{NewEvent()};
    std::string bytes;

    OVERLAPPED* start()
    {
        overlapped = {};
        overlapped.hEvent = event.get();
        return &overlapped;
    }
    bool ended(DWORD waitMs) const
    {
        return ::WaitForSingleObject(event.get(), waitMs) == WAIT_OBJECT_0;
    }
};

std::unique_ptr<Transfer> NewTransfer(std::size_t size)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->bytes.resize(size);
    return transfer;
}

// Cancels a transfer in flight and gives the driver a bounded time to end it, purging the queue
// (purge: PURGE_RXABORT or PURGE_TXABORT) when the cancel alone does not. False when the driver
// still holds it.
bool CancelTransfer(HANDLE handle, Transfer& transfer, DWORD purge)
{
    ::CancelIoEx(handle, &transfer.overlapped);
    if (transfer.ended(CancelWait))
        return true;
    ::PurgeComm(handle, purge);
    return transfer.ended(CancelWait);
}

// An opened port, for overlapped I/O. The watcher thread is its only reader: it waits for one
// byte, then takes what else the driver holds, into a buffer that the GUI thread reads from, so
// that nothing on the GUI thread waits for the line.
class WinDevice final : public CommDevice
{
public:
    WinDevice(HANDLE handle, const DCB& found, const COMMTIMEOUTS& foundTimeouts,
              std::function<void()> writable)
        : m_handle(handle), m_found(found), m_foundTimeouts(foundTimeouts),
          m_writable(std::move(writable))
    {
    }

    ~WinDevice() override
    {
        delete m_writeNotifier;
        // The last command still goes out, for as long as a write may take; a driver that keeps
        // it longer (one that ignores the write's time limit) has it cancelled.
        if (m_writing && !m_write->ended(DWORD(TComm::WriteTimeout.count())) &&
            !CancelTransfer(m_handle, *m_write, PURGE_TXABORT))
            (void)m_write.release();
        ::PurgeComm(m_handle, PURGE_RXABORT | PURGE_RXCLEAR);
        ::SetCommTimeouts(m_handle, &m_foundTimeouts);
        ::SetCommState(m_handle, &m_found);
        ::CloseHandle(m_handle);
    }

    // Whether the events of the transfers, of the stop and of the room were made.
    bool ready() const
    {
        return m_read->event.get() && m_write->event.get() && m_stopEvent.get() &&
               m_goneEvent.get() && m_roomEvent.get();
    }

    int read(char* buffer, int count) override
    {
        std::lock_guard lock(m_mutex);
        const std::size_t n = std::min(m_received.size(), std::size_t(std::max(count, 0)));
        std::copy_n(m_received.begin(), n, buffer);
        m_received.erase(0, n);
        if (n > 0)
            ::SetEvent(m_roomEvent.get());
        return int(n);
    }

    int write(const char* bytes, int count) override
    {
        if (m_writing) {
            DWORD sent = 0;
            if (!::GetOverlappedResult(m_handle, &m_write->overlapped, &sent, FALSE)) {
                const DWORD error = ::GetLastError();
                if (error == ERROR_IO_INCOMPLETE)
                    return 0;
                m_writing = false;
                return writeFailed(error);
            }
            m_writing = false;
            // The write's time limit ended it part way. Bytes queued behind it would arrive
            // without the start of their command; a write once the queue was given up starts
            // afresh.
            if (sent < m_write->bytes.size() && m_continuing)
                return Failed;
        }
        const DWORD size = std::min(DWORD(std::max(count, 0)), TransmitQueue);
        m_write->bytes.assign(bytes, size);
        OVERLAPPED* overlapped = m_write->start();
        if (!::WriteFile(m_handle, m_write->bytes.data(), size, nullptr, overlapped)) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_IO_PENDING)
                return writeFailed(error);
            m_writing = true; // the driver has our copy and sends it in its own time
            m_writeFinished = false;
            return int(size);
        }
        DWORD sent = 0;
        if (!::GetOverlappedResult(m_handle, overlapped, &sent, FALSE))
            return writeFailed(::GetLastError());
        if (sent < size)
            return Failed;
        m_writeFinished = true;
        return int(size);
    }

    bool writeFinished() const override { return m_writeFinished; }

    int bytesWaiting() override
    {
        std::lock_guard lock(m_mutex);
        return int(m_received.size());
    }

    int bytesArrived() override
    {
        COMSTAT status{};
        DWORD errors = 0;
        const int queued = ::ClearCommError(m_handle, &errors, &status) ? int(status.cbInQue) : 0;
        return bytesWaiting() + queued;
    }

    Arrival waitForBytes() override
    {
        if (stopped())
            return Arrival::Stopped;
        // A write found the adapter gone, or the driver kept a cancelled read: nothing more can
        // be read from this opening.
        if (::WaitForSingleObject(m_goneEvent.get(), 0) == WAIT_OBJECT_0 || !m_read)
            return Arrival::Gone;
        // A byte read with no room for it would be lost: wait until the GUI thread makes room.
        if (!waitForRoom())
            return Arrival::Stopped;
        // Asking for one byte waits for one that has not been read yet: bytes that the GUI thread
        // left in the buffer do not end the wait.
        DWORD got = 0;
        for (int aborted = 0;;) {
            const Outcome outcome = readOverlapped(1, got);
            if (outcome == Outcome::Stopped)
                return Arrival::Stopped;
            if (outcome == Outcome::Gone)
                return Arrival::Gone;
            if (outcome == Outcome::Failed) {
                // Not our cancel (that is a stop): usbser aborts a read now and then, and the
                // port works on once its error state is cleared.
                DWORD errors = 0;
                if (m_readError == ERROR_OPERATION_ABORTED && ++aborted < AbortedReadsInARow &&
                    ::ClearCommError(m_handle, &errors, nullptr))
                    continue;
                return Arrival::Gone; // any other error: the link is lost
            }
            if (got == 1)
                break;
            aborted = 0; // the read's time limit: nothing came yet
        }
        std::string arrived(m_read->bytes.data(), 1);
        for (;;) {
            DWORD errors = 0;
            COMSTAT status{}; // framing, parity and overrun errors are dropped unreported
            if (!::ClearCommError(m_handle, &errors, &status) || status.cbInQue == 0)
                break;
            const DWORD room =
                ReceiveQueue -
                DWORD(std::min<std::size_t>(ReceiveQueue, arrived.size() + queued()));
            if (room == 0)
                break; // the rest waits in the driver and ends the next wait at once
            // Returns at once with what the driver holds; an empty result is its time limit.
            const Outcome outcome = readOverlapped(std::min(status.cbInQue, room), got);
            if (outcome == Outcome::Stopped)
                return Arrival::Stopped;
            if (outcome != Outcome::Done || got == 0)
                break; // a failure is told by the next wait
            arrived.append(m_read->bytes.data(), got);
        }
        std::lock_guard lock(m_mutex);
        // Never more than the room: the GUI thread only ever makes more of it.
        m_received.append(arrived);
        return Arrival::Bytes;
    }

    void stopWaiting() noexcept override { ::SetEvent(m_stopEvent.get()); }

    void watchWritable(bool on) override
    {
        m_continuing = on;
        if (!m_writeNotifier) {
            if (!on)
                return;
            // Signalled when the write in flight has ended: the driver can take the next one.
            m_writeNotifier = new QWinEventNotifier(m_write->event.get());
            QObject::connect(m_writeNotifier, &QWinEventNotifier::activated,
                             [this] { m_writable(); });
        }
        m_writeNotifier->setEnabled(on);
    }

private:
    enum class Outcome { Done, Failed, Stopped, Gone };

    bool stopped() const { return ::WaitForSingleObject(m_stopEvent.get(), 0) == WAIT_OBJECT_0; }

    std::size_t queued()
    {
        std::lock_guard lock(m_mutex);
        return m_received.size();
    }

    // False when stopped first.
    bool waitForRoom()
    {
        while (queued() >= ReceiveQueue) {
            HANDLE events[] = {m_roomEvent.get(), m_stopEvent.get()};
            if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0)
                return false;
        }
        return true;
    }

    int writeFailed(DWORD error)
    {
        if (WriteErrorMeansGone(error))
            ::SetEvent(m_goneEvent.get()); // the watcher's read ends and tells it
        return Failed;
    }

    // One read into the read transfer's buffer on the watcher thread, until it has its bytes
    // (none when its time limit came first), fails, or the wait is stopped or a write found the
    // adapter gone.
    Outcome readOverlapped(DWORD count, DWORD& got)
    {
        got = 0;
        m_readError = ERROR_SUCCESS;
        OVERLAPPED* overlapped = m_read->start();
        if (!::ReadFile(m_handle, m_read->bytes.data(), count, nullptr, overlapped)) {
            m_readError = ::GetLastError();
            if (m_readError != ERROR_IO_PENDING)
                return Outcome::Failed;
            m_readError = ERROR_SUCCESS;
        }
        HANDLE events[] = {m_read->event.get(), m_stopEvent.get(), m_goneEvent.get()};
        const DWORD which = ::WaitForMultipleObjects(3, events, FALSE, INFINITE);
        if (which != WAIT_OBJECT_0) {
            // A read the driver keeps is left to it; nothing more is read on this opening.
            if (!CancelTransfer(m_handle, *m_read, PURGE_RXABORT))
                (void)m_read.release();
            return which == WAIT_OBJECT_0 + 2 ? Outcome::Gone : Outcome::Stopped;
        }
        if (::GetOverlappedResult(m_handle, overlapped, &got, FALSE))
            return Outcome::Done;
        m_readError = ::GetLastError();
        return Outcome::Failed;
    }

    HANDLE m_handle;
    DCB m_found;                  // as found at opening, put back at closing
    COMMTIMEOUTS m_foundTimeouts; // likewise
    std::function<void()> m_writable;
    Handle m_stopEvent{NewEvent()};
    Handle m_goneEvent{NewEvent()};      // a write found the adapter gone
    Handle m_roomEvent{NewEvent(false)}; // the GUI thread has read from a full buffer

    std::unique_ptr<Transfer> m_read = NewTransfer(ReceiveQueue); // the watcher thread's
    DWORD m_readError = ERROR_SUCCESS;
    std::mutex m_mutex;
    std::string m_received; // read from the driver, not yet by the GUI thread

    std::unique_ptr<Transfer> m_write = NewTransfer(0); // the GUI thread's, like everything below
    bool m_writing = false;
    bool m_writeFinished = true;
    bool m_continuing = false; // the link has bytes queued behind the write in flight
    QWinEventNotifier* m_writeNotifier = nullptr;
};

} // namespace

ECommError::Kind KindOfWindowsError(std::uint32_t error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: // a name that no port can have, such as COM??
    case ERROR_BAD_PATHNAME:
    case ErrorNoSuchDevice: // a port whose adapter is not plugged in
        return Kind::NoDevice;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return Kind::Busy;
    case ERROR_GEN_FAILURE: // what a USB adapter pulled out while open answers with
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_BAD_COMMAND: // usbser, for a device that left while its port was being set up
        return Kind::WentAway;
    case ERROR_NOT_READY:   // an adapter plugged in a moment ago, its driver still starting
    case ERROR_SEM_TIMEOUT: // a Bluetooth port whose device did not answer the connection
        return Kind::NotReady;
    case ERROR_INVALID_FUNCTION: // a device without the serial calls, such as NUL
    case ERROR_INVALID_HANDLE:
    case ERROR_NOT_SUPPORTED:
        return Kind::NotSerial;
    default:
        return Kind::Other;
    }
}

bool WriteErrorMeansGone(std::uint32_t error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED: // usbser, once its device has left
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ErrorNoSuchDevice:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
        return true;
    default:
        return false;
    }
}

void TComm::SetDeviceFolder(const std::string&) {}

std::string TComm::DeviceFolder()
{
    return std::string(DevicePrefix.substr(0, DevicePrefix.size() - 1));
}

std::string SystemDevicePath(const std::string& deviceName)
{
    return std::string(DevicePrefix) + PortNameOf(deviceName);
}

bool SystemDevicePresent(const std::string& deviceName)
{
    const std::string portName = PortNameOf(deviceName);
    if (portName.empty())
        return false;
    // The object namespace knows every port of Windows, without a word to its driver.
    wchar_t target[1024];
    if (::QueryDosDeviceW(Wide(portName).c_str(), target, DWORD(std::size(target))) != 0 ||
        ::GetLastError() == ERROR_INSUFFICIENT_BUFFER)
        return true;
    // Wine's ports that are links to Unix devices are not in it; opening with no access finds
    // those. On Windows a name the namespace lacks never reaches a driver this way either.
    HANDLE probe =
        ::CreateFileW(Wide(SystemDevicePath(deviceName)).c_str(), 0,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(probe);
    return true;
}

std::unique_ptr<CommDevice> OpenCommDevice(const std::string& path, std::function<void()> writable)
{
    // "\\.\" alone names no port; what it would open is no business of ours.
    if (PortNameOf(path).empty())
        throw ECommError("No serial port given", -1, Kind::NoDevice);
    // Not shared: no other program can open the port while it is open here.
    HANDLE handle = ::CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        throw ECommError("Error accessing specified device", Code(error),
                         KindOfWindowsError(error));
    }
    // Only the serial calls tell a port: virtual ports are not all character devices to
    // GetFileType, and a port just plugged in answers 31 for a moment, which is no "not serial".
    DCB found{};
    found.DCBlength = sizeof found;
    if (!::GetCommState(handle, &found)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        throw ECommError("Invalid device handle, access denied", Code(error),
                         KindOfWindowsError(error));
    }
    COMMTIMEOUTS foundTimeouts{};
    ::GetCommTimeouts(handle, &foundTimeouts);

    // From here the device closes itself, giving back the settings it had.
    auto device = std::make_unique<WinDevice>(handle, found, foundTimeouts, std::move(writable));
    auto fail = [](const char* text) {
        const DWORD error = ::GetLastError();
        throw ECommError(text, Code(error), KindOfWindowsError(error));
    };
    if (!device->ready())
        fail("Error accessing specified device");

    DCB dcb = found;
    dcb.BaudRate = CBR_19200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = TWOSTOPBITS;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    // Unused without XON/XOFF, but SetCommState refuses equal ones (87), as some drivers leave
    // them.
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.fNull = FALSE; // NUL bytes are passed on like any other
    // Few drivers can release RTS between transmissions; no handshake needs it.
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fAbortOnError = FALSE;
    if (!::SetCommState(handle, &dcb))
        fail("Error updating DataControlBlock");
    // The sizes are only a recommendation, which some drivers refuse; the port works without.
    ::SetupComm(handle, ReceiveQueue, TransmitQueue);
    // A read returns at once with what the driver holds, or waits at most ReadWaitLimit for a
    // first byte and ends empty (the watcher's one-byte read is its wait, and it reads again). A
    // write is given WriteTimeout in all.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = DWORD(ReadWaitLimit.count());
    timeouts.WriteTotalTimeoutConstant = DWORD(TComm::WriteTimeout.count());
    if (!::SetCommTimeouts(handle, &timeouts))
        fail("Error updating CommTimeouts");
    ::PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
    return device;
}
