#pragma once

#include "clock.h"
#include "linkstatus.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>

// What the supervision needs of the link and the port's name; the session gives it the real
// ones, the supervision's tests a port of their own.
class SupervisedPort
{
public:
    virtual ~SupervisedPort() = default;
    virtual bool isOpen() const = 0;
    // The demo board inside the program: what answers there is no board.
    virtual bool isDemo() const = 0;
    // Opens the port with nothing sent; throws ECommError.
    virtual void open() = 0;
    virtual void close() noexcept = 0;
    // The device node the port's name leads to now, when there is one.
    virtual std::optional<std::string> node() const = 0;
};

// Watches over the link: opens the port or, while its device is missing, watches for it and
// opens it when it is back; keeps a port that opened by itself only when the board shows itself
// there; tells silence from an answering board; and says how old each value on screen is.
class LinkSupervisor : public QObject
{
    Q_OBJECT
public:
    LinkSupervisor(SupervisedPort& port, Clock& clock, QObject* parent = nullptr);

    const LinkStatus& status() const { return m_status; }
    // Whether a port that opened by itself has not shown the board yet: nothing is sent there.
    bool onProbation() const { return m_probation->isActive(); }
    bool watchingForDevice() const { return m_returnWatch->isActive(); }
    // Whether the device went away since the last look: the advice on a failed open says so.
    bool takeWentAway() { return std::exchange(m_wentAway, false); }

    // Opens the port; a device that is not there is watched for. Throws what the open threw.
    void openOrWatch();
    // A line of the board's own came: the board answers, as of the moment it arrived.
    void heard(const QDateTime& arrival, unsigned reported);
    // The device went away and the link closed itself.
    void hungUp();
    // Another port was chosen: nothing on screen is from a board on it.
    void portChanged();
    // The operator uses the port as it is.
    void operatorUsesPort() { m_probation->stop(); }
    // The link may have been opened or closed: the status follows.
    void refresh() noexcept;

    static constexpr int AnswerWindowMs = 3000; // about three of the board's reports
    static constexpr int ReturnWatchMs = 500;
    // A port opened again by itself is kept only when a line of the board comes within this.
    static constexpr int ProbationMs = 3000;

signals:
    void changed(const LinkStatus& status);
    // The state alone changed, at `at`: a line's arrival when the line brought the board back.
    void stateChanged(LinkState state, const QDateTime& at);
    // The port was closed by the supervision (a device that did not answer as the board): a
    // partial line of it must not join the next device's first.
    void released();
    // What a debug log says of the supervision's doings.
    void noted(const QString& line);

private:
    qint64 sinceLastLine() const;
    void silenceDue();
    void lookForDevice();
    void probationOver();

    SupervisedPort& m_port;
    Clock& m_clock;
    std::unique_ptr<ClockTimer> m_silence;     // runs while the board answers; its end is silence
    std::unique_ptr<ClockTimer> m_returnWatch; // runs while a device that went away is awaited
    std::unique_ptr<ClockTimer> m_probation;
    LinkStatus m_status;
    ValueAges m_ages;
    QDateTime m_openedAt;
    QDateTime m_lastBoardLine;
    QDateTime m_changeAt; // the moment of the change being told, when not now
    bool m_wasOpen = false;
    bool m_wentAway = false;
    // The node that opened by itself and did not answer as the board: not opened again until
    // the name leads elsewhere.
    std::optional<std::string> m_refusedNode;
};
