#pragma once

#include "portcandidates.h"
#include "portfacts.h"
#include "tcomm.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

// Finds the board by listening alone: it reports a status line every second by itself, so no
// byte is ever written to a port, and another device on one is not upset. All candidates are
// opened at once with the link's line settings, unshared, and listened to until each has carried
// a line of the board's own forms or has been quiet for longer than the board's period, or the
// time is up: a second board, whose line comes a moment later, is heard too. Then every port is
// closed before `finished` tells the outcome. A port that the program's own link holds is not
// opened: the link knows whether the board answers on it.
class BoardFinder : public QObject
{
    Q_OBJECT
public:
    struct Outcome {
        enum class Kind {
            Board,        // a line of the board's own forms came
            Silent,       // nothing came
            OtherData,    // bytes came, but no line of the board's
            Busy,         // another program holds the port
            NoPermission, // the account may not open it
            NotSerial,    // a file, a folder or another kind of device
            NotPresent,   // nothing at that name, or the device went away while listened to
            NotOpened,    // any other failure to open
            InUseHere,    // the program's own link holds it
        };
        QString port;
        Kind kind = Kind::Silent;
        QString firmwareVersion;                 // "v01.23", when the board said its version line
        std::optional<PortFacts::Holder> holder; // Busy: who holds it, when the system tells
        bool answering = false;                  // InUseHere: the link hears the board on it
        bool board() const { return kind == Kind::Board || (kind == Kind::InUseHere && answering); }
    };
    // The program's own link: its port (empty when none is open) and whether the board answers.
    struct OwnLink {
        QString port;
        bool answering = false;
    };

    static constexpr int ListenMs = 2500;
    static constexpr int PollMs = 50;
    // A port quiet for this long carries no board: it reports every second, and a line takes
    // a few tens of milliseconds; the rest is the margin for a late line and the poll.
    static constexpr int QuietMs = 1500;
    // Names that no device node carries, served inside the program: nothing to listen to.
    static inline const QStringList InProgramPorts{TComm::DemoName};

    explicit BoardFinder(QObject* parent = nullptr);
    ~BoardFinder() override;

    // The ports worth listening to: the listed ones, the configured one, then the device nodes
    // the system's list may have missed (`unlisted`), each port once under the first name it
    // came by (a by-id link and the node it leads to are one port); no in-program port.
    static QStringList Candidates(const QStringList& listed, const QString& configured,
                                  const QStringList& unlisted = UnlistedPortNames());

    // Starts listening on the candidates (a search under way is stopped first); `finished`
    // follows once, from the event loop, even when nothing could be opened.
    void start(const QStringList& candidates, const OwnLink& own);
    // Closes every port; no `finished` follows.
    void stop() noexcept;
    bool running() const { return m_running; }
    int elapsedMs() const { return m_running ? int(m_clock.elapsed()) : 0; }

    // One per candidate, in their order; final once `finished` came.
    const QList<Outcome>& outcomes() const { return m_outcomes; }
    // The ports the board was found on.
    QStringList boards() const;

signals:
    void finished();

private:
    struct Listener;

    void poll();
    // Reads what the port holds, and tells its outcome so far.
    void listen(Listener& listener);
    void finish();
    void closeAll() noexcept;

    QList<Outcome> m_outcomes;
    std::vector<std::unique_ptr<Listener>> m_listeners;
    QTimer m_poll;
    QElapsedTimer m_clock;
    bool m_running = false;
};
