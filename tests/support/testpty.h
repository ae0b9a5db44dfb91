#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// A pseudo-terminal whose master end plays the board in a test, and whose other end is the
// port the link opens. On Linux the test holds both ends itself. On Windows the port is one of
// wine's COM ports linked to the pty, and a harness on the Linux side (pty-harness, the suite's
// CTest command) holds the pty and does what the test asks of it.
class Pty
{
public:
    Pty();
    // On the port of that name (one from SparePortName), which it takes away when it goes, as a
    // board that stops takes its link, or an adapter its device node.
    explicit Pty(const QString& portName);
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    // A name for a port that is not there yet: on Linux in a folder of the test program's own,
    // on Windows a COM port of the suite's own that no pty has yet.
    static QString SparePortName();
    // A name that no port has, nor gets while the test program runs, whatever the machine has:
    // on Linux `name` in a folder of the program's own where nothing is made, on Windows a COM
    // port of the suite's own that the harness keeps free (one for each `name`).
    static QString AbsentPortName(const QString& name = "brenvo-no-such-port");

    bool valid() const;
    // The port's name as the link is given it: the pty's path, or COM10.
    const QString& path() const { return m_path; }
    // The slave's descriptor on Linux, for checks of its own; -1 on Windows.
    int slave() const;

    // Writes what the pty takes now; the rest is dropped.
    void write(const QByteArray& bytes);
    // Writes everything, waiting while the tool has not read enough to make room, as a board
    // that sends in bursts does; false when no room came for `stallMs`. Safe on another thread.
    bool writeWaiting(const QByteArray& bytes, int stallMs);
    // The same on the GUI thread: the event loop runs while the tool makes room.
    bool writeWhileRunning(const QByteArray& bytes, int timeoutMs);
    // Whatever has arrived from the tool so far.
    QByteArray readAvailable();
    // Reads while the event loop runs, until `size` bytes have come or the time is up.
    QByteArray readFor(qsizetype size, int timeoutMs);

    void closeSlave();
    // The adapter is pulled out: the port's end hangs up, and a port of a name goes with it.
    void closeMaster();

    // The port's line settings as the terminal has them.
    struct LineSettings {
        int speed = 0; // bit/s
        int dataBits = 0;
        bool twoStopBits = false;
        bool parity = false;
        bool hardwareHandshake = false;
        bool softwareHandshake = false;
        bool raw = false; // no line editing, echo, signals, or changes to bytes either way
        bool operator==(const LineSettings&) const = default;
    };
    LineSettings lineSettings();
    // Sets the port's end as a shell leaves a terminal (line editing, echo, signals, CR to LF,
    // XON/XOFF, output processing) at `speed` bit/s, one of 9600, 19200 or 38400.
    void makeCooked(int speed);
    // The port end's XON and XOFF characters, as the terminal has them (two bytes), and setting
    // them.
    QByteArray flowCharacters();
    void setFlowCharacters(char start, char stop);

private:
    // Writes what the pty takes now; how many.
    qsizetype writeNow(const QByteArray& bytes);

    struct Ends;
    std::unique_ptr<Ends> m_ends;
    QString m_path;
};

// The absent port as the suites hand it on (to std::string, QString and arg alike).
inline const char* NoSuchPort()
{
    static const QByteArray name = Pty::AbsentPortName().toUtf8();
    return name.constData();
}

// For QCOMPARE's messages.
char* toString(const Pty::LineSettings& settings);
