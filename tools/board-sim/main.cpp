// brenvo-board-sim: plays the board on a pseudo-terminal, so that the tool can be run and
// tested with no hardware. See README.md beside this file.

#include "boardmodel.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <fcntl.h>
#include <getopt.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

namespace
{

// The defaults make a plain run: one status line a second and no disturbances. Two numbers double
// as switches: statusIntervalMs of 0 or less turns the periodic lines off, and hangupAfterSeconds
// is off only while negative, so 0 hangs up on the first pass of the loop.
struct Settings {
    BoardModel::Options board;
    std::string link;
    int statusIntervalMs = 1000;
    int hangupAfterSeconds = -1;
    int floodSeconds = 0;
    bool sweep = false;
    bool lineFeeds = false;
    bool longLines = false;
    bool garbage = false;
};

void Usage(FILE* out)
{
    std::fprintf(
        out, "usage: brenvo-board-sim [options]\n"
             "  --link PATH            also make PATH a symbolic link to the port\n"
             "  --status-interval MS   send a status line every MS ms (default 1000, 0: never)\n"
             "  --base N               base correction at start, 0..255 (default 128)\n"
             "  --coldstart N          coldstart correction at start, 0..400 (default 200)\n"
             "  --powerup N            power-up counter (default 256)\n"
             "  --fail-saves           answer every save with a failure\n"
             "  --lf                   send a line feed after every CR\n"
             "  --long-lines           send a 300-byte line before every status line\n"
             "  --garbage              send a line of random bytes before every status line\n"
             "  --hangup-after S       hang up the line after S seconds and exit\n"
             "  --sweep                every status line carries new values (see README)\n"
             "  --flood S              from the first command on, send status lines as fast as\n"
             "                         they are read, for S seconds\n"
             "SIGUSR1 prints the count of status lines sent and the values of the last one.\n");
}

// Fills settings from the options and leaves the defaults for those not given. Returns false on an
// unknown option, a missing argument or a leftover operand, which main turns into exit code 2;
// --help exits at once with 0.
bool ParseArguments(int argc, char** argv, Settings& settings)
{
    // Counting from 1 keeps these codes clear of 0, of -1, which ends the parsing, and of the
    // character codes 'h' and '?' that getopt_long also returns.
    enum {
        Link = 1,
        Status,
        Base,
        Coldstart,
        Powerup,
        FailSaves,
        Lf,
        LongLines,
        Garbage,
        Hangup,
        Sweep,
        Flood
    };
    static const option options[] = {
        {"link", required_argument, nullptr, Link},
        {"status-interval", required_argument, nullptr, Status},
        {"base", required_argument, nullptr, Base},
        {"coldstart", required_argument, nullptr, Coldstart},
        {"powerup", required_argument, nullptr, Powerup},
        {"fail-saves", no_argument, nullptr, FailSaves},
        {"lf", no_argument, nullptr, Lf},
        {"long-lines", no_argument, nullptr, LongLines},
        {"garbage", no_argument, nullptr, Garbage},
        {"hangup-after", required_argument, nullptr, Hangup},
        {"sweep", no_argument, nullptr, Sweep},
        {"flood", required_argument, nullptr, Flood},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    int c;
    while ((c = getopt_long(argc, argv, "h", options, nullptr)) != -1) {
        switch (c) {
        case Link:
            settings.link = optarg;
            break;
        case Status:
            settings.statusIntervalMs = std::atoi(optarg);
            break;
        case Base:
            settings.board.base = std::atoi(optarg);
            break;
        case Coldstart:
            settings.board.coldstart = std::atoi(optarg);
            break;
        case Powerup:
            // Base 0 lets the prefix choose the notation, so 256 and 0x100 give the same counter,
            // while a leading 0 means octal.
            settings.board.powerupCount =
                static_cast<std::uint32_t>(std::strtoul(optarg, nullptr, 0));
            break;
        case FailSaves:
            settings.board.failSaves = true;
            break;
        case Lf:
            settings.lineFeeds = true;
            break;
        case LongLines:
            settings.longLines = true;
            break;
        case Garbage:
            settings.garbage = true;
            break;
        case Hangup:
            settings.hangupAfterSeconds = std::atoi(optarg);
            break;
        case Sweep:
            settings.sweep = true;
            break;
        case Flood:
            settings.floodSeconds = std::atoi(optarg);
            break;
        case 'h':
            Usage(stdout);
            std::exit(0);
        default:
            Usage(stderr);
            return false;
        }
    }
    return optind == argc;
}

// Writes lines to the master side of the pseudo-terminal. It keeps the descriptors without owning
// them, so they must stay open as long as it is used; main closes the master after the loop.
class Line
{
public:
    // A signal waiting on signalFd ends a wait for room, so that SIGTERM is never held up.
    Line(int master, bool lineFeeds, int signalFd)
        : m_master(master), m_lineFeeds(lineFeeds), m_signalFd(signalFd)
    {
    }

    // Like a real line: what the other end does not take in time is lost. Waiting, the line
    // goes only as fast as the other end reads, as a flooding board's would.
    void send(std::string bytes, bool waiting = false)
    {
        // Works on the call's own copy of the bytes: "A\rB\r" goes out as "A\r\nB\r\n".
        if (m_lineFeeds) {
            std::string withFeeds;
            for (char c : bytes) {
                withFeeds += c;
                if (c == '\r')
                    withFeeds += '\n';
            }
            bytes.swap(withFeeds);
        }
        const char* p = bytes.data();
        size_t left = bytes.size();
        // write may take only part of the bytes, so the loop moves on by what was taken until
        // nothing is left.
        while (left > 0) {
            ssize_t n = ::write(m_master, p, left);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                pollfd room[2] = {{m_master, POLLOUT, 0}, {m_signalFd, POLLIN, 0}};
                // The master is non-blocking, so a full buffer shows up as EAGAIN. A waiting call
                // then gives the reader up to a second to make room before each retry; a timeout,
                // a pending signal or any other error drops the rest of the line. The signal is
                // only noticed here, not read, so main's loop still finds it.
                if (waiting && errno == EAGAIN && ::poll(room, 2, 1000) > 0 &&
                    !(room[1].revents & POLLIN))
                    continue;
                return;
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
    }

private:
    int m_master;
    bool m_lineFeeds;
    int m_signalFd;
};

} // namespace

// Sets up the port, then runs everything in one thread. Each pass of the loop sends what is due,
// sleeps in poll until the next deadline, and then handles a signal or the bytes of a command.
// Returns 2 for bad arguments, 1 when the port or the link cannot be made, and 0 once the loop has
// ended.
int main(int argc, char** argv)
{
    Settings settings;
    if (!ParseArguments(argc, argv, settings))
        return 2;

    // O_NONBLOCK is what lets Line::send give up on a reader that has stopped reading, instead of
    // hanging in write.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) < 0 || ::unlockpt(master) < 0) {
        std::perror("brenvo-board-sim: pseudo-terminal");
        return 1;
    }
    const std::string slavePath = ::ptsname(master);
    // Held open so that the master never sees a hang-up while the tool is not connected; raw,
    // so that nothing the board sends is echoed back to it as a command.
    int slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (slave < 0 || ::tcgetattr(slave, &tio) < 0) {
        std::perror("brenvo-board-sim: slave");
        return 1;
    }
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);

    if (!settings.link.empty()) {
        ::unlink(settings.link.c_str());
        // symlink does not replace an existing path, so the unlink before it is needed for a
        // second run to reuse the same link.
        if (::symlink(slavePath.c_str(), settings.link.c_str()) < 0) {
            std::perror("brenvo-board-sim: link");
            return 1;
        }
    }

    // The signals must be blocked for signalfd to receive them; otherwise their default action
    // would end the process before the link is removed. Reading them from a descriptor also lets
    // one poll wait for signals and commands together.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    int signalFd = ::signalfd(-1, &signals, SFD_CLOEXEC);

    std::printf("%s\n", slavePath.c_str());
    // Into a pipe, stdout is fully buffered, so without the flush a script waiting for the path
    // would not get it.
    std::fflush(stdout);

    BoardModel board(settings.board);
    Line line(master, settings.lineFeeds, signalFd);
    // The fixed seed makes --garbage send the same sequence of bytes in every run.
    std::mt19937 random(20091210);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto nextStatus = start + std::chrono::milliseconds(settings.statusIntervalMs);
    std::string command;
    long long statusLines = 0;
    auto sendStatus = [&](bool waiting) {
        if (settings.sweep) {
            board.setValues(int(statusLines % (BoardModel::BaseMaximum + 1)),
                            int(statusLines / (BoardModel::BaseMaximum + 1) %
                                (BoardModel::ColdstartMaximum + 1)));
        }
        line.send(board.statusLine(), waiting);
        ++statusLines;
    };
    auto report = [&](const char* what) {
        std::printf("%s: sent %lld base %d coldstart %d\n", what, statusLines, board.base(),
                    board.coldstart());
        std::fflush(stdout);
    };
    // The flood starts with the tool's first command, once it is surely listening.
    Clock::time_point floodEnd{};
    bool flooding = false;

    for (;;) {
        const auto now = Clock::now();
        if (settings.hangupAfterSeconds >= 0 &&
            now - start >= std::chrono::seconds(settings.hangupAfterSeconds))
            break;
        // The end of the flood is noticed here, between bursts, and reported once, because
        // flooding is cleared with it.
        if (flooding) {
            if (now < floodEnd) {
                for (int i = 0; i < 50; ++i) // a burst, then a look at commands and signals
                    sendStatus(true);
            } else {
                flooding = false;
                report("flood done");
            }
        }
        if (settings.statusIntervalMs > 0 && now >= nextStatus) {
            // 299 letters and the CR make the 300 bytes that the usage text promises.
            if (settings.longLines)
                line.send(std::string(299, 'L') + "\r");
            if (settings.garbage) {
                std::string junk;
                // The bytes are not filtered, so a CR can turn up among the twelve and split the
                // junk into two lines.
                for (int i = 0; i < 12; ++i)
                    junk += static_cast<char>(random() % 256);
                line.send(junk + "\r");
            }
            sendStatus(false);
            // Counted from now and not from the missed deadline, so a late pass sends one line and
            // does not catch up with a burst.
            nextStatus = now + std::chrono::milliseconds(settings.statusIntervalMs);
        }

        // -1 lets poll sleep without limit, which is right when no deadline is set. Each until()
        // call can only shorten the wait: a status line due in 1000 ms and a hang-up in 300 ms
        // give 300.
        int timeout = -1;
        auto until = [&](Clock::time_point t) {
            // Rounding up matters: 0.4 ms cut down to 0 would make the loop spin until the
            // deadline. An overdue time becomes 0, since a negative wait would mean forever to
            // poll.
            auto ms = std::chrono::ceil<std::chrono::milliseconds>(t - Clock::now()).count();
            int wait = static_cast<int>(std::max<long long>(ms, 0));
            timeout = timeout < 0 ? wait : std::min(timeout, wait);
        };
        if (settings.statusIntervalMs > 0)
            until(nextStatus);
        if (settings.hangupAfterSeconds >= 0)
            until(start + std::chrono::seconds(settings.hangupAfterSeconds));
        // While flooding, poll only takes a look; the pace comes from the waiting sends.
        if (flooding)
            timeout = 0;

        pollfd fds[2] = {{master, POLLIN, 0}, {signalFd, POLLIN, 0}};
        if (::poll(fds, 2, timeout) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Signals go before commands. SIGUSR1 reports and starts a new pass, and unread command
        // bytes stay in the port for it; the other signals leave the loop for the cleanup below.
        if (fds[1].revents) {
            signalfd_siginfo info{};
            if (::read(signalFd, &info, sizeof info) == sizeof info && info.ssi_signo == SIGUSR1) {
                report("status");
                continue;
            }
            break;
        }
        if (fds[0].revents & POLLIN) {
            char buffer[256];
            ssize_t n = ::read(master, buffer, sizeof buffer);
            // A command may arrive over several reads, so command lives outside the loop and is
            // handed over only at its CR. Line feeds are skipped, and bytes beyond 256 are dropped
            // until that CR. A failed read gives n = -1 and the loop does nothing.
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] == '\r') {
                    // floodEnd keeps its zero value only until the first command, so later
                    // commands do not start the flood again. The answer to that command still goes
                    // out ahead of the first burst, which waits for the next pass.
                    if (settings.floodSeconds > 0 && floodEnd == Clock::time_point{}) {
                        flooding = true;
                        floodEnd = Clock::now() + std::chrono::seconds(settings.floodSeconds);
                    }
                    line.send(board.handleCommand(command));
                    command.clear();
                } else if (buffer[i] != '\n' && command.size() < 256) {
                    command += buffer[i];
                }
            }
        }
    }

    if (!settings.link.empty())
        ::unlink(settings.link.c_str());
    ::close(slave);
    ::close(master);
    return 0;
}
