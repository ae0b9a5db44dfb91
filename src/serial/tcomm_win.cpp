#include "tcomm_win.h"
#include "commdevice.h"
#include "ecommerror.h"
#include "tcomm.h"

#include <QWinEventNotifier>

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>

#include <windows.h>

namespace
{

using Kind = ECommError::Kind;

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
// some programs accept for COM10 and above.
constexpr std::string_view DevicePrefix = "\\\\.\\";

std::string PortNameOf(const std::string& deviceName)
{
    return deviceName.starts_with(DevicePrefix) ? deviceName.substr(DevicePrefix.size())
                                                : deviceName;
}

int Code(DWORD error)
{
    return static_cast<int>(error);
}

HANDLE NewEvent()
{
    return ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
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

// An opened port, for overlapped I/O. The watcher thread is its only reader: it waits for one
// byte, then takes what else the driver holds, into a buffer that the GUI thread reads from, so
// that nothing on the GUI thread waits for the line.
class WinDevice final : public CommDevice
{
public:
    WinDevice(HANDLE handle, const DCB& found, std::function<void()> writable)
        : m_handle(handle), m_found(found), m_writable(std::move(writable))
    {
    }

    ~WinDevice() override
    {
        delete m_writeNotifier;
        // The last command still goes out; the write's own time limit ends a stalled one.
        if (m_writing) {
            DWORD sent = 0;
            ::GetOverlappedResult(m_handle, &m_writeOverlapped, &sent, TRUE);
        }
        ::PurgeComm(m_handle, PURGE_RXABORT | PURGE_RXCLEAR);
        ::SetCommState(m_handle, &m_found);
        ::CloseHandle(m_handle);
    }

    // Whether the events of the overlapped operations and of the stop were made.
    bool ready() const { return m_readEvent.get() && m_writeEvent.get() && m_stopEvent.get(); }

    int read(char* buffer, int count) override
    {
        std::lock_guard lock(m_mutex);
        const std::size_t n = std::min(m_received.size(), std::size_t(std::max(count, 0)));
        std::copy_n(m_received.begin(), n, buffer);
        m_received.erase(0, n);
        return int(n);
    }

    int write(const char* bytes, int count) override
    {
        if (m_writing) {
            DWORD sent = 0;
            if (!::GetOverlappedResult(m_handle, &m_writeOverlapped, &sent, FALSE)) {
                if (::GetLastError() == ERROR_IO_INCOMPLETE)
                    return 0;
                m_writing = false;
                return Failed;
            }
            m_writing = false;
        }
        const DWORD size = std::min(DWORD(std::max(count, 0)), TransmitQueue);
        m_outgoing.assign(bytes, size);
        m_writeOverlapped = {};
        m_writeOverlapped.hEvent = m_writeEvent.get();
        m_writeFinished =
            ::WriteFile(m_handle, m_outgoing.data(), size, nullptr, &m_writeOverlapped) != FALSE;
        if (!m_writeFinished) {
            if (::GetLastError() != ERROR_IO_PENDING)
                return Failed;
            m_writing = true; // the driver has our copy and sends it in its own time
        }
        return int(size);
    }

    bool writeFinished() const override { return m_writeFinished; }

    int bytesWaiting() override
    {
        std::lock_guard lock(m_mutex);
        return int(m_received.size());
    }

    Arrival waitForBytes() override
    {
        if (::WaitForSingleObject(m_stopEvent.get(), 0) == WAIT_OBJECT_0)
            return Arrival::Stopped;
        // Asking for one byte waits for one that has not been read yet: bytes that the GUI thread
        // left in the buffer do not end the wait.
        char first = 0;
        DWORD got = 0;
        switch (readOverlapped(&first, 1, got)) {
        case Outcome::Stopped:
            return Arrival::Stopped;
        case Outcome::Failed:
            return Arrival::Gone; // whatever the system says, the link is lost
        case Outcome::Done:
            if (got == 0)
                return Arrival::Gone;
            break;
        }
        std::string arrived(1, first);
        char rest[ReceiveQueue];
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
            const Outcome outcome = readOverlapped(rest, std::min(status.cbInQue, room), got);
            if (outcome == Outcome::Stopped)
                return Arrival::Stopped;
            arrived.append(rest, got);
            if (outcome == Outcome::Failed || got == 0)
                break; // told by the next wait
        }
        std::lock_guard lock(m_mutex);
        // A full buffer drops what comes, as a full receive queue would.
        const std::size_t room =
            ReceiveQueue - std::min<std::size_t>(ReceiveQueue, m_received.size());
        m_received.append(arrived, 0, room);
        return Arrival::Bytes;
    }

    void stopWaiting() noexcept override { ::SetEvent(m_stopEvent.get()); }

    void watchWritable(bool on) override
    {
        if (!m_writeNotifier) {
            if (!on)
                return;
            // Signalled when the write in flight has ended: the driver can take the next one.
            m_writeNotifier = new QWinEventNotifier(m_writeEvent.get());
            QObject::connect(m_writeNotifier, &QWinEventNotifier::activated,
                             [this] { m_writable(); });
        }
        m_writeNotifier->setEnabled(on);
    }

private:
    enum class Outcome { Done, Failed, Stopped };

    std::size_t queued()
    {
        std::lock_guard lock(m_mutex);
        return m_received.size();
    }

    // One read on the watcher thread, until it has its bytes, fails, or the wait is stopped.
    Outcome readOverlapped(char* buffer, DWORD count, DWORD& got)
    {
        got = 0;
        m_readOverlapped = {};
        m_readOverlapped.hEvent = m_readEvent.get();
        if (!::ReadFile(m_handle, buffer, count, nullptr, &m_readOverlapped) &&
            ::GetLastError() != ERROR_IO_PENDING)
            return Outcome::Failed;
        HANDLE events[] = {m_readEvent.get(), m_stopEvent.get()};
        if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
            ::CancelIoEx(m_handle, &m_readOverlapped);
            ::GetOverlappedResult(m_handle, &m_readOverlapped, &got, TRUE);
            return Outcome::Stopped;
        }
        return ::GetOverlappedResult(m_handle, &m_readOverlapped, &got, FALSE) ? Outcome::Done
                                                                               : Outcome::Failed;
    }

    HANDLE m_handle;
    DCB m_found; // as found at opening, put back at closing
    std::function<void()> m_writable;
    Handle m_readEvent{NewEvent()};
    Handle m_writeEvent{NewEvent()};
    Handle m_stopEvent{NewEvent()};

    OVERLAPPED m_readOverlapped{}; // the watcher thread's
    std::mutex m_mutex;
    std::string m_received; // read from the driver, not yet by the GUI thread

    OVERLAPPED m_writeOverlapped{}; // the GUI thread's, like everything below
    std::string m_outgoing;
    bool m_writing = false;
    bool m_writeFinished = true;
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
        return Kind::NoDevice;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return Kind::Busy;
    case ERROR_GEN_FAILURE: // what a USB adapter pulled out while open answers with
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
        return Kind::WentAway;
    case ERROR_INVALID_FUNCTION: // a device without the serial calls, such as NUL
    case ERROR_INVALID_HANDLE:
    case ERROR_NOT_SUPPORTED:
        return Kind::NotSerial;
    default:
        return Kind::Other;
    }
}

std::string TComm::PathFor(const std::string& deviceName)
{
    return std::string(DevicePrefix) + PortNameOf(deviceName);
}

bool TComm::Present(const std::string& deviceName)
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
        ::CreateFileW(Wide(PathFor(deviceName)).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(probe);
    return true;
}

std::unique_ptr<CommDevice> OpenCommDevice(const std::string& path, std::function<void()> writable)
{
    // Not shared: no other program can open the port while it is open here.
    HANDLE handle = ::CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        throw ECommError("Error accessing specified device", Code(error),
                         KindOfWindowsError(error));
    }
    DCB found{};
    found.DCBlength = sizeof found;
    if (::GetFileType(handle) != FILE_TYPE_CHAR || !::GetCommState(handle, &found)) {
        ::CloseHandle(handle);
        throw ECommError("Invalid device handle, access denied", -1, Kind::NotSerial);
    }

    // From here the device closes itself, giving back the settings it had.
    auto device = std::make_unique<WinDevice>(handle, found, std::move(writable));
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
    dcb.fNull = FALSE; // NUL bytes are passed on like any other
    // Few drivers can release RTS between transmissions; no handshake needs it.
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fAbortOnError = FALSE;
    if (!::SetCommState(handle, &dcb))
        fail("Error updating DataControlBlock");
    if (!::SetupComm(handle, ReceiveQueue, TransmitQueue))
        fail("Error initializing Read/Write Buffers");
    // Reads wait for their bytes without a limit (the watcher's one-byte read is its wait); a
    // write is given WriteTimeout in all.
    COMMTIMEOUTS timeouts{};
    timeouts.WriteTotalTimeoutConstant = DWORD(TComm::WriteTimeout.count());
    if (!::SetCommTimeouts(handle, &timeouts))
        fail("Error updating CommTimeouts");
    ::PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
    return device;
}
