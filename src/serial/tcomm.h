#pragma once

#include "ecommerror.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class BoardModel;
class CommDevice;

// The one serial port of the program: 19200 bit/s, 8 data bits, no parity, 2 stop bits, no
// handshake. All calls are made on the GUI thread; a worker thread only waits for received
// bytes and hands each notification over to the GUI thread.
class TComm : public QObject
{
    Q_OBJECT
public:
    explicit TComm(QObject* parent = nullptr);
    ~TComm() override;

    bool IsOpen() const { return m_device != nullptr; }
    void Open();
    void Close() noexcept;
    // Never blocks: returns count when everything went out at once, otherwise -1 (the rest is
    // sent in order as the device takes it, for at most WriteTimeout after the call).
    int Write(const char* bytes, int count);
    int Read(char* buffer, int count);
    // Bytes waiting in the receive queue now; 0 when closed or unknown.
    int BytesWaiting() const;
    // Bytes that have arrived and wait, in the system's queue too; they go on growing while a
    // notification is being handled.
    int BytesArrived() const;
    // Called from OnRxChar: raises one more OnRxChar once the event loop has had its turn, for
    // bytes the handler leaves queued. New arrivals alone would not report them.
    void NotifyAgain() { m_notifyAgain = true; }
    // During OnRxChar: when the bytes it was raised for arrived at the port, on the system clock.
    std::chrono::system_clock::time_point ArrivedAt() const { return m_arrivedAt; }
    // Whether the last Write handed its bytes on, at once or queued; -1 alone cannot tell.
    bool LastWriteTaken() const { return m_lastWriteTaken; }

    const std::string& DeviceName() const { return m_deviceName; }
    void SetDeviceName(const std::string& name);
    // The path that Open uses. Linux: an absolute name as it is, any other in DeviceFolder();
    // Windows: the name in the device namespace (\\.\COM3). The demo board's name is its own
    // path.
    std::string DevicePath() const { return PathFor(m_deviceName); }
    static std::string PathFor(const std::string& deviceName);
    // Whether the device of that name is there now (an adapter plugged in, a link in place); the
    // demo board always is.
    static bool Present(const std::string& deviceName);
    // Where a bare name (ttyUSB0) leads on Linux: /dev, or a folder a test gives so that its bare
    // names meet no device of the machine's; an empty one gives /dev back. Windows' bare names
    // are COM ports in the device namespace, \\., whatever is given.
    static void SetDeviceFolder(const std::string& folder);
    static std::string DeviceFolder();

    // The port served by the board model inside the program (demodevice.h), on every system.
    // Exactly this name: it is what is stored.
    static constexpr const char* DemoName = "Demo";
    static bool IsDemo(const std::string& deviceName) { return deviceName == DemoName; }

    // Called on the GUI thread with the number of bytes waiting (possibly 0).
    std::function<void(TComm& sender, int count)> OnRxChar;
    // Called on the GUI thread after the device went away and the link closed itself.
    std::function<void(TComm& sender)> OnHangUp;

    static constexpr std::chrono::milliseconds WriteTimeout{1500};

private:
    struct Watcher;
    struct PendingWrite {
        std::string bytes;
        std::chrono::steady_clock::time_point deadline;
    };

    void deliver(const std::shared_ptr<Watcher>& watcher);
    void runNotification(const std::shared_ptr<Watcher>& watcher);
    void hangUp();
    void flushPendingWrites();
    void closeDevice() noexcept;

    std::string m_deviceName = "Com2";
    std::unique_ptr<CommDevice> m_device; // the platform's part; set while open
    // The demo board, made at its first opening: it runs on while the port is closed, as a
    // board does, and its engine keeps warming.
    std::shared_ptr<BoardModel> m_demoBoard;
    std::shared_ptr<Watcher> m_watcher;
    bool m_closing = false;
    bool m_readFoundGone = false;
    bool m_lastWriteTaken = false;
    bool m_notifyAgain = false;
    std::chrono::system_clock::time_point m_arrivedAt;
    std::deque<PendingWrite> m_pendingWrites;
    QTimer m_writeDeadline;
};
