#pragma once

#include <functional>
#include <memory>
#include <string>

// The platform's half of TComm: one opened port device. Each platform's file defines the
// device, OpenCommDevice, SystemDevicePath, SystemDevicePresent and TComm's device folder; the rest
// of the link (handing notifications over to the GUI thread, the queue of bytes a device could not
// take at once) is shared, and so is the demo board's device (demodevice.h).
class CommDevice
{
public:
    // What a read, a write or a look at the receive queue reports instead of a count.
    static constexpr int Failed = -1;
    static constexpr int Gone = -2; // the device went away, as an unplugged adapter does

    enum class Arrival { Bytes, Gone, Stopped };

    CommDevice() = default;
    CommDevice(const CommDevice&) = delete;
    CommDevice& operator=(const CommDevice&) = delete;
    // Discards unread input, gives the device back the settings it had and closes it.
    virtual ~CommDevice() = default;

    // None of these waits for the line. Bytes copied (0 when none waits), Failed or Gone.
    virtual int read(char* buffer, int count) = 0;
    // Bytes the device took now (0 when it has no room), or Failed.
    virtual int write(const char* bytes, int count) = 0;
    // Whether the bytes the last write took are out of our hands already; false while the system
    // still sends a copy of them in its own time (Windows' overlapped writes).
    virtual bool writeFinished() const { return true; }
    // Bytes in the receive queue, or Gone; 0 when it cannot be told.
    virtual int bytesWaiting() = 0;
    // Bytes that have reached us and wait somewhere, the system's own queue included: they go on
    // growing while the watcher waits for the GUI thread.
    virtual int bytesArrived() { return bytesWaiting(); }

    // The watcher thread's wait: until bytes arrive that were not there when the previous wait
    // returned (bytes left unread do not count), the device goes away, or stopWaiting is called.
    virtual Arrival waitForBytes() = 0;
    // From any thread; every wait returns Stopped from then on.
    virtual void stopWaiting() noexcept = 0;

    // Whether to call the writable handler given at opening when the device has room again.
    virtual void watchWritable(bool on) = 0;
};

// Opens the device at path with the link's line settings, shared with no other program.
// Throws ECommError with the failing step's text, the system's error number and its kind.
// writable runs on the calling (GUI) thread while watched and the device can take bytes.
std::unique_ptr<CommDevice> OpenCommDevice(const std::string& path, std::function<void()> writable);

// The system's device path for a port's name, and whether that device is there now.
std::string SystemDevicePath(const std::string& deviceName);
bool SystemDevicePresent(const std::string& deviceName);
