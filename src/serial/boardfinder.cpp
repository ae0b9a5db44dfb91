#include "boardfinder.h"

#include "commdevice.h"
#include "ecommerror.h"
#include "interpreter.h"
#include "linesplitter.h"
#include "tcomm.h"

#include <QSet>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace
{

using Kind = BoardFinder::Outcome::Kind;

// The interpreter's traces of a line heard while searching go nowhere: only what it stored
// counts.
class Unheard final : public DeviceView
{
    void appendProtocolLog(const std::string&) override {}
    void appendDebugLog(const std::string&) override {}
    void appendPortLog(const std::string&, const std::string&, const std::string&) override {}
    void showSaveResult(SaveResult) override {}
    void showDisplay(const DisplayValues&) override {}
};

Kind KindOfFailure(ECommError::Kind kind)
{
    switch (kind) {
    case ECommError::Kind::Busy:
        return Kind::Busy;
    case ECommError::Kind::NoPermission:
        return Kind::NoPermission;
    case ECommError::Kind::NotSerial:
        return Kind::NotSerial;
    case ECommError::Kind::NoDevice:
        return Kind::NotPresent;
    case ECommError::Kind::WentAway:
    case ECommError::Kind::NotReady:
    case ECommError::Kind::Other:
        break;
    }
    return Kind::NotOpened;
}

bool InProgram(const QString& name)
{
    return BoardFinder::InProgramPorts.contains(name.trimmed(), Qt::CaseInsensitive);
}

// Bytes taken from one port in one poll at most: a port that floods cannot hold the window up.
constexpr int PollBudget = 4096;

} // namespace

// One port listened to. On Windows the device's bytes reach its buffer only through the wait,
// so a thread of its own waits; the GUI thread reads on the poll's timer and never waits.
struct BoardFinder::Listener {
    int outcome = 0; // its index in m_outcomes
    std::unique_ptr<CommDevice> device;
    std::thread watcher;
    std::atomic<bool> gone{false};
    LineSplitter lines; // framed as the link frames them
    bool heardBytes = false;
    qint64 lastBytesMs = 0; // on the search's clock: when bytes came last, or it was opened
    DeviceState heard;      // what the board's lines told, for its version

    void close() noexcept
    {
        if (!device)
            return;
        device->stopWaiting();
        if (watcher.joinable())
            watcher.join();
        device.reset(); // gives the port back its settings, unread bytes dropped
    }
    ~Listener() { close(); }
};

BoardFinder::BoardFinder(QObject* parent) : QObject(parent)
{
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &BoardFinder::poll);
}

BoardFinder::~BoardFinder()
{
    closeAll();
}

QStringList BoardFinder::Candidates(const QStringList& listed, const QString& configured,
                                    const QStringList& unlisted)
{
    QStringList candidates;
    QSet<QString> seen;
    auto add = [&](const QString& name) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty() || InProgram(trimmed))
            return;
        const QString identity = PortIdentity(trimmed);
        if (seen.contains(identity))
            return;
        seen.insert(identity);
        candidates << trimmed;
    };
    for (const QString& name : listed)
        add(name);
    add(configured);
    for (const QString& name : unlisted)
        add(name);
    return candidates;
}

void BoardFinder::start(const QStringList& candidates, const OwnLink& own)
{
    stop();
    m_outcomes.clear();
    const QString ownIdentity = own.port.isEmpty() ? QString() : PortIdentity(own.port);
    for (const QString& port : candidates) {
        Outcome outcome;
        outcome.port = port;
        if (InProgram(port))
            continue;
        if (!ownIdentity.isEmpty() && PortIdentity(port) == ownIdentity) {
            // Opening it would fail, or take bytes from the link: the link knows better.
            outcome.kind = Kind::InUseHere;
            outcome.answering = own.answering;
        } else {
            try {
                auto listener = std::make_unique<Listener>();
                listener->outcome = int(m_outcomes.size());
                const std::string path = TComm::PathFor(port.toStdString());
                // Never watched for room: nothing is written.
                listener->device = OpenCommDevice(path, [] {});
                Listener& l = *listener;
                l.watcher = std::thread([&l] {
                    for (;;) {
                        const CommDevice::Arrival arrival = l.device->waitForBytes();
                        if (arrival == CommDevice::Arrival::Stopped)
                            return;
                        if (arrival == CommDevice::Arrival::Gone) {
                            l.gone = true;
                            return;
                        }
                    }
                });
                m_listeners.push_back(std::move(listener));
            } catch (const ECommError& error) {
                outcome.kind = KindOfFailure(error.kind());
                try {
                    if (outcome.kind == Kind::Busy)
                        outcome.holder =
                            ProbePort(TComm::PathFor(port.toStdString()), error.kind()).holder;
                } catch (...) {
                    // busy all the same, its holder unnamed
                }
            } catch (const std::exception&) {
                outcome.kind = Kind::NotOpened; // a thread that could not be made, say
            }
        }
        m_outcomes.append(outcome);
    }
    m_running = true;
    m_clock.start();
    m_poll.start();
}

void BoardFinder::stop() noexcept
{
    m_poll.stop();
    m_running = false;
    closeAll();
}

void BoardFinder::closeAll() noexcept
{
    for (auto& listener : m_listeners)
        listener->close();
    m_listeners.clear();
}

QStringList BoardFinder::boards() const
{
    QStringList ports;
    for (const Outcome& outcome : m_outcomes) {
        if (outcome.board())
            ports << outcome.port;
    }
    return ports;
}

void BoardFinder::listen(Listener& listener)
{
    Outcome& outcome = m_outcomes[listener.outcome];
    LineSplitter& lines = listener.lines;
    bool boardLine = false;
    for (int taken = 0; taken < PollBudget;) {
        lines.dropOverlongLine(); // longer than any line of the board's: no line of it
        const int n =
            listener.device->read(reinterpret_cast<char*>(lines.freeSpace()), lines.freeBytes());
        if (n < 0 || (n == 0 && listener.gone)) {
            listener.close();
            if (outcome.kind != Kind::Board)
                outcome.kind = Kind::NotPresent;
            return;
        }
        if (n == 0)
            break;
        taken += n;
        listener.heardBytes = true;
        listener.lastBytesMs = m_clock.elapsed();
        lines.added(n);
        for (std::string_view whole; !(whole = lines.firstLine()).empty();) {
            std::string_view line = WithoutLeadingLineFeeds(whole);
            if (IsBoardForm(line)) {
                boardLine = true;
                Unheard nowhere;
                while (!line.empty()) {
                    const LineOutcome told = InterpretLine(listener.heard, nowhere, line);
                    if (told.consumed == 0)
                        break;
                    line.remove_prefix(std::min(told.consumed, line.size()));
                }
            }
            lines.removeFront(int(whole.size()));
        }
    }
    if (boardLine)
        outcome.kind = Kind::Board;
    else if (listener.heardBytes && outcome.kind == Kind::Silent)
        outcome.kind = Kind::OtherData;
    if (!listener.heard.firmwareVersion.empty())
        outcome.firmwareVersion = QString::fromStdString(listener.heard.firmwareVersion);
}

void BoardFinder::poll()
{
    bool settled = true;
    for (auto& listener : m_listeners) {
        if (!listener->device)
            continue;
        listen(*listener);
        // A port still to be settled: neither has the board spoken there, nor has it been quiet
        // for longer than the board ever is; one that sends something else is listened to
        // until the time is up.
        if (m_outcomes[listener->outcome].kind != Kind::Board &&
            m_clock.elapsed() - listener->lastBytesMs < QuietMs)
            settled = false;
    }
    // The board the link already hears is known without listening.
    if (settled || m_clock.elapsed() >= ListenMs)
        finish();
}

void BoardFinder::finish()
{
    stop();
    emit finished();
}
