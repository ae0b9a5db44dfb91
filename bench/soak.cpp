// brenvo-soak: the main window against the simulated board for a long time, printing what a
// long session costs. See scripts/soak.
//   brenvo-soak [--minutes N] [--normal]     status line every 5 ms, debug mode unless --normal
//   brenvo-soak --flood S [--normal]         the board sends as fast as the line is read

#include "cputime.h"
#include "harness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// Waits in a local event loop rather than sleeping, so that the window's events and timers on this
// thread go on being served meanwhile.
void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Keeps the clock and CPU readings of the last row, so each row covers the time since the one
// before; the first covers the time since construction.
struct Sampler {
    double wallStart = 0;
    double lastCpu = CpuSeconds();
    QElapsedTimer clock;

    Sampler() { clock.start(); }

    // One row: seconds, resident MB, CPU % of one core since the last row.
    void row(const char* extra)
    {
        const double cpu = CpuSeconds();
        const double now = double(clock.elapsed()) / 1000.0;
        // 1.5 s of CPU in 30 s of wall time gives 5.0. Two rows within one millisecond would
        // divide by zero, hence the test.
        const double share = now > wallStart ? (cpu - lastCpu) / (now - wallStart) * 100.0 : 0.0;
        std::printf("%7.0f %9.1f %7.1f  %s\n", now, harness::ResidentMegabytes(), share, extra);
        // Flushed by row, so that progress shows at once when the output goes to a file or a pipe.
        std::fflush(stdout);
        wallStart = now;
        lastCpu = cpu;
    }
};

// Takes two samples a minute, so 10 minutes print 20 rows, and judges memory against the level at
// the end of the first minute.
int Soak(int minutes, bool debug)
{
    harness::Simulator sim({"--status-interval", "5", "--sweep"});
    harness::Window window(sim.port(), debug);
    std::printf("soak: %d min, %s mode, a status line every 5 ms\n", minutes,
                debug ? "debug" : "normal");
    std::printf("%7s %9s %7s  %s\n", "s", "RSS MB", "CPU %", "lines sent, lag of the bars");
    Sampler sampler;
    double firstMinuteRss = 0, lowest = 1e9, highest = 0, worstLag = 0;
    bool lagLost = false;
    for (int sample = 1; sample <= minutes * 2; ++sample) {
        RunFor(30 * 1000);
        auto sent = sim.askStatus();
        // A negative lag stands both for a status the simulator did not give and for bars that did
        // not catch up in 2 s.
        double lag = sent ? window.msUntilShown(*sent, 2000) : -1;
        char extra[96];
        if (lag < 0)
            std::snprintf(extra, sizeof extra, "%lld, not shown within 2 s",
                          sent ? sent->lines : 0);
        else
            std::snprintf(extra, sizeof extra, "%lld, %.1f ms", sent->lines, lag);
        // Printed after the lag was measured, so the row's CPU share and time include that wait;
        // the next row starts from here.
        sampler.row(extra);
        const double rss = harness::ResidentMegabytes();
        // The second sample ends the first minute (2 x 30 s) and is the baseline, which leaves the
        // start-up's growth out of the verdict.
        if (sample == 2)
            firstMinuteRss = rss;
        if (sample >= 2) {
            lowest = std::min(lowest, rss);
            highest = std::max(highest, rss);
        }
        // Remembered apart from the maximum, because a lag of -1 would leave worstLag as it is and
        // the loss would not show.
        lagLost = lagLost || lag < 0;
        worstLag = std::max(worstLag, lag);
    }
    if (minutes >= 1) {
        // With 80 MB after the first minute, a range of 75 to 88 MB is ok, and a highest of 91 MB
        // is over. From one minute on, the second sample has replaced the starting values 1e9 and
        // 0.
        std::printf("RSS after the first minute %.1f MB, from then on %.1f to %.1f MB "
                    "(goal: within 10 MB): %s\n",
                    firstMinuteRss, lowest, highest,
                    highest - firstMinuteRss <= 10 && firstMinuteRss - lowest <= 10 ? "ok"
                                                                                    : "over");
    }
    std::printf("worst lag of the bars behind the last line sent: %s\n",
                lagLost ? "not shown within 2 s"
                        : qPrintable(QString::number(worstLag, 'f', 1) + " ms"));
    return 0;
}

int Flood(int seconds, bool debug)
{
    harness::Simulator sim(
        {"--status-interval", "0", "--sweep", "--flood", QString::number(seconds)});
    harness::Window window(sim.port(), debug);
    std::printf("flood: %d s, %s mode, status lines as fast as the pty takes them\n", seconds,
                debug ? "debug" : "normal");
    window.sendCommand(); // the simulator floods from the first command on
    Sampler sampler;
    // The simulator gets 30 s beyond the flood's own length before the run counts as failed with
    // exit code 1.
    auto sent = sim.waitForFloodEnd((seconds + 30) * 1000);
    if (!sent) {
        std::printf("the flood did not end\n");
        return 1;
    }
    const double lag = window.msUntilShown(*sent, 5000);
    sampler.row("");
    std::printf("%lld lines in %d s (%.0f a second); the bars showed the last one %s after it was "
                "sent (goal: 100 ms): %s\n",
                sent->lines, seconds, double(sent->lines) / seconds,
                lag < 0 ? "not within 5 s" : qPrintable(QString::number(lag, 'f', 1) + " ms"),
                lag >= 0 && lag <= 100 ? "ok" : "over");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int minutes = 10;
    int flood = 0;
    bool debug = true;
    // An option's value is taken by the extra ++i; an option that lacks its value falls through to
    // the usage text.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--minutes") && i + 1 < argc)
            minutes = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--flood") && i + 1 < argc)
            flood = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--normal"))
            debug = false;
        else {
            std::fprintf(stderr, "usage: brenvo-soak [--minutes N | --flood S] [--normal]\n");
            return 2;
        }
    }
    // A positive flood length wins over --minutes, and Flood relies on it being positive when it
    // divides by the seconds.
    return flood > 0 ? Flood(flood, debug) : Soak(minutes, debug);
}
