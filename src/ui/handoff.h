#pragma once

// The hand-off of a values file to the program already running for the same user: a start with a
// file (the file manager's "open") hands its path to the running program, which opens its
// comparison, and ends. Every window listens, so that the next file finds it.
//
// The channel is the user's own: on Linux a local socket in the user's runtime folder, open to the
// user only; on Windows a named pipe named after the user's SID and logon session, whose security
// descriptor admits the user only, served by a thread of its own. What arrives is one message,
// "BVO1", the path's length in UTF-8 bytes (32 bits, big-endian), the path; the listener answers
// one byte once it has taken it. It is only ever a path to a values file, read as any other.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <memory>

class FileHandOff : public QObject
{
    Q_OBJECT
public:
    // Longer than any path either system opens.
    static constexpr int PathBytesLimit = 32 * 1024;
    // How long a start waits for the running program to take the path, and a listener for a
    // message to arrive whole.
    static constexpr int AnswerMs = 3000;

    // `channel` empty: this user's own. The suites name one of their own: on Linux the socket's
    // path, on Windows the pipe's name after \\.\pipe\.
    explicit FileHandOff(const QString& channel = {}, QObject* parent = nullptr);
    ~FileHandOff() override;

    // Hands `path` (made absolute here) to the program listening; true once it has taken it.
    // False at once when none listens.
    bool handToRunning(const QString& path);
    // Listens for paths; false when another program listens already or the channel cannot be
    // made (problem() says why). A socket left by a program that crashed is replaced.
    bool listen();
    QString problem() const { return m_problem; }

signals:
    // An absolute path, on the thread of this object.
    void handed(const QString& path);

private:
    friend struct FileHandOffSeam; // the suite's look behind the public face
    struct Platform;

    // Sends one message as it is and waits for the answer.
    bool deliver(const QByteArray& message);

    std::unique_ptr<Platform> m_platform;
    QString m_problem;
};

// The wire, the same on both systems.
namespace handoff
{

inline constexpr char Magic[] = {'B', 'V', 'O', '1'};
inline constexpr int HeaderBytes = 8;
inline constexpr char Taken = '\x06';

QByteArray Encode(const QString& path);

// One message as it arrives, in pieces of any size.
class Reader
{
public:
    enum class State { Incomplete, Complete, Invalid };

    // Takes at most wanted() bytes.
    State take(QByteArrayView bytes);
    // How many more bytes the message can need.
    qsizetype wanted() const;
    State state() const { return m_state; }
    // When complete: an absolute path of valid UTF-8, without NUL.
    QString path() const { return m_path; }

private:
    QByteArray m_bytes;
    qsizetype m_length = -1; // of the path, once the header is in
    State m_state = State::Incomplete;
    QString m_path;
};

} // namespace handoff
