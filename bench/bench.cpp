// brenvo-bench: the figures that show where the tool is fast, each printed with its goal. Run by
// scripts/bench on a private X server; see the README.
//   brenvo-bench --brenvo PATH --minimal PATH

#include "cputime.h"
#include "format.h"
#include "harness.h"
#include "interpreter.h"
#include "lineframer.h"
#include "recorder.h"
#include "recordingreader.h"
#include "settingsstore.h"
#include "slowdisk.h"
#include "text.h"
#include "trendhistory.h"
#include "trendwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;

// The conversion to a double keeps the fraction: 2,500,000 ns gives 2.5, where a cast to whole
// milliseconds would give 2.
double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The longest time the event loop spent between two of its turns while the probe ran: how long
// the window did not answer. `eachTurn` runs at every turn.
class StallProbe
{
public:
    explicit StallProbe(std::function<void()> eachTurn = {}) : m_eachTurn(std::move(eachTurn))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            m_longest = std::max(m_longest, Ms(now - m_last));
            m_last = now;
            if (m_eachTurn)
                m_eachTurn();
        });
    }
    void start()
    {
        m_last = Clock::now();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double longest() const { return m_longest; }

private:
    std::function<void()> m_eachTurn;
    QTimer m_timer;
    Clock::time_point m_last;
    double m_longest = 0;
};

// One row of the table.
void Row(const char* figure, const std::string& measured, const char* goal, const char* verdict)
{
    // The widths match the heading that main() prints. A longer text is not cut; it pushes the
    // rest of its row to the right.
    std::printf("%-34s %-30s %-16s %s\n", figure, measured.c_str(), goal, verdict);
    // Flushed row by row, so that a pipe or a log file already holds the finished figures if a
    // later section ends the process.
    std::fflush(stdout);
}

// The verdict goes no further than the table: main() returns 0 with "over" rows too.
const char* Verdict(bool ok)
{
    return ok ? "ok" : "over";
}

// Sorts a copy, so the caller's order stays. Five values give the one at index 2; an even count
// gives the upper of the middle two, and an empty list gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The value at index p * n, rounded down, of a sorted copy: 2,000 samples at 0.99 give index 1980,
// which leaves 19 above it. The index is held to the last element, as p = 1 would otherwise read
// past the end.
double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return 0;
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// --- Interpreter throughput ---------------------------------------------------------------

// What a board sends, in the proportions of a session with a curious operator.
const std::string& Corpus()
{
    // Built on the first call and shared from then on, so the interpreter and the decoder are
    // measured on the same bytes.
    static const std::string corpus = [] {
        const char* lines[] = {
            "Base:+128% Coldstart:+398% ADC:255 Powerupcount:000100\r",
            "$80 128\r",
            "$81 398\r",
            "$00 BRENVO-E85-0001\r",
            "$10 025\r",
            "$11 00012A *\r",
            "v01.00 Brenvo injector pulse modifier, firmware for the ATmega8 board: Tue Dec 15 "
            "12:00:00 2026\r",
            "!Save Ok\r",
            "Base:+131%\r",
            "Error: unknown command Q\r",
        };
        // A fixed seed makes the noise the same in each run, so that figures from two runs can be
        // compared.
        std::mt19937 random(20091210);
        std::string text;
        // The size is tested before a piece is added, so the text ends with a whole line, at or a
        // little past 1 MiB.
        for (int i = 0; text.size() < (1u << 20); ++i) {
            // Noise takes the place of the line that was due. In 110 rounds it falls on i = 10,
            // 21, 32 and so on to 109, which skips each of the ten lines once, so the mix stays
            // even: nine of each line to ten of noise.
            if (i % 11 == 10) { // noise: a short line of random bytes
                for (int k = 0; k < 12; ++k) {
                    char c = char(random() % 256);
                    // A carriage return would end the line early, so a space stands in for it and
                    // each noise piece stays one line of 12 bytes.
                    text += c == '\r' ? ' ' : c;
                }
                text += '\r';
            } else {
                text += lines[i % 10];
            }
        }
        return text;
    }();
    return corpus;
}

// Takes the interpreter's output without a widget, so drawing is not part of the figure. The sum
// is of text sizes, not of lines; it gives the results a use that the optimiser has to respect.
struct NullView : DeviceView {
    std::size_t lines = 0;
    void appendProtocolLog(const std::string& line) override { lines += line.size(); }
    void appendDebugLog(const std::string& line) override { lines += line.size(); }
    void appendPortLog(const std::string& a, const std::string& b, const std::string& c) override
    {
        lines += a.size() + b.size() + c.size();
    }
    void showSaveResult(SaveResult) override {}
    void showDisplay(const DisplayValues& values) override { lines += values.baseText.size(); }
};

// The corpus through the buffer as notifications bring it: what fits, then a drain.
void InterpretCorpus(benchmark::State& run, bool debug)
{
    const std::string& corpus = Corpus();
    DeviceState state;
    state.debugMode = debug;
    const LanguageTexts texts;
    const std::string port = "ttyUSB0";
    NullView view;
    LineFramer lines(state, texts, view, port);
    for (auto _ : run) {
        std::size_t at = 0;
        while (at < corpus.size()) {
            // append() reports how many bytes it took, and the next round goes on from there. The
            // view of the corpus spares a copy of the remainder each time.
            at += std::size_t(lines.append(std::string_view(corpus).substr(at)));
            lines.drainLines();
            // A buffer still full after the drain holds no complete line and has no room for more.
            // Without emptying it, the loop would stop advancing.
            if (lines.count() == RxBufferSize)
                lines.clear();
        }
        benchmark::DoNotOptimize(view.lines);
    }
    // This is what makes the library work out the "bytes_per_second" counter that CaptureRates
    // picks up.
    run.SetBytesProcessed(std::int64_t(run.iterations()) * std::int64_t(corpus.size()));
}

// Stands in for the library's own report and keeps one rate for each benchmark, so that the
// results can be printed as rows of this table.
class CaptureRates : public benchmark::BenchmarkReporter
{
public:
    std::map<std::string, double> bytesPerSecond;
    // Returning false here would make the library skip the runs.
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            auto rate = run.counters.find("bytes_per_second");
            // Named "normal/min_time:1.000" and the like.
            const std::string name = run.benchmark_name();
            // The key is the name up to the first slash, so "normal/min_time:1.000" is stored as
            // "normal"; a name without a slash is kept whole.
            if (rate != run.counters.end())
                bytesPerSecond[name.substr(0, name.find('/'))] = rate->second;
        }
    }
};

void InterpreterThroughput()
{
    benchmark::RegisterBenchmark("normal", InterpretCorpus, false)->MinTime(1.0);
    benchmark::RegisterBenchmark("debug", InterpretCorpus, true)->MinTime(1.0);
    CaptureRates rates;
    benchmark::RunSpecifiedBenchmarks(&rates);
    // A name that was not reported reads as 0 from the map, which shows as 0 MB/s and fails the
    // goal.
    const double normal = rates.bytesPerSecond["normal"] / 1e6;
    const double debug = rates.bytesPerSecond["debug"] / 1e6;
    Row("interpreter, normal mode", Format("%.0f MB/s", normal), ">= 100 MB/s",
        Verdict(normal >= 100));
    Row("interpreter, debug mode (log text)", Format("%.0f MB/s", debug), "-", "");
    // The registry is global. Left in place, these two would run again when DecodeThroughput()
    // starts its own.
    benchmark::ClearRegisteredBenchmarks();
}

// --- Decoding for display -------------------------------------------------------------------

// Every log line is decoded on its way to a pane: the corpus line by line.
void DecodeLines(benchmark::State& run, const std::vector<std::string>* lines)
{
    // Counted before the timed loop, as the lines do not change. The board's lines come without
    // their carriage returns, so those are not in the rate.
    std::size_t bytes = 0;
    for (const std::string& line : *lines)
        bytes += line.size();
    for (auto _ : run) {
        for (const std::string& line : *lines) {
            QString text = Decode(line);
            benchmark::DoNotOptimize(text);
        }
    }
    run.SetBytesProcessed(std::int64_t(run.iterations()) * std::int64_t(bytes));
}

void DecodeThroughput()
{
    // Static, since the registered benchmarks are handed a pointer to it. It is filled by
    // appending, which relies on this function being called once.
    static std::vector<std::string> board;
    std::size_t from = 0;
    const std::string& corpus = Corpus();
    // Cuts at each carriage return and drops it. The corpus ends with one, so no tail is left over
    // after the last cut.
    for (std::size_t end; (end = corpus.find('\r', from)) != std::string::npos; from = end + 1)
        board.push_back(corpus.substr(from, end - from));
    // Hungarian texts as the language files hold them: a high byte in every few.
    static std::vector<std::string> hungarian(
        4096, "Alapjel cs\xF6kkent\xE9se 3%-kal, hidegind\xEDt\xE1s n\xF6vel\xE9se "
              "12,5%-kal: \xE1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p");
    benchmark::RegisterBenchmark("board", DecodeLines, &board)->MinTime(1.0);
    benchmark::RegisterBenchmark("hungarian", DecodeLines, &hungarian)->MinTime(1.0);
    CaptureRates rates;
    benchmark::RunSpecifiedBenchmarks(&rates);
    // The corpus size includes the line ends, so this average is one byte above the mean length of
    // the decoded lines.
    const double average = double(corpus.size()) / double(board.size());
    Row("decode, board's lines",
        Format("%.0f MB/s (%.0f B a line)", rates.bytesPerSecond["board"] / 1e6, average), "-", "");
    Row("decode, Hungarian text", Format("%.0f MB/s", rates.bytesPerSecond["hungarian"] / 1e6), "-",
        "");
    benchmark::ClearRegisteredBenchmarks();
}

// --- Byte to screen -------------------------------------------------------------------------

void WaitExposed(QWidget& widget)
{
    QElapsedTimer waited;
    waited.start();
    // The window handle is null until the native window exists, so it is tested first. After 5 s
    // the wait gives up without a word and the caller goes on.
    while ((!widget.windowHandle() || !widget.windowHandle()->isExposed()) &&
           waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Another 300 ms of events lets the first layout and paints pass before anything is timed.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Notes the first paint of the bar after its value changed.
struct PaintProbe : QObject {
    // valueChanged arms the probe and the next paint disarms it, so repaints for other reasons are
    // not taken for the answer to a line. The time in "at" belongs to the current line only once
    // "painted" is set.
    bool armed = false;
    bool painted = false;
    Clock::time_point at;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && armed) {
            armed = false;
            painted = true;
            // A filter sees the event before the bar does, so this is the moment painting begins,
            // not the moment it is done.
            at = Clock::now();
        }
        // The event has to go on to the bar, or it would not be drawn.
        return false;
    }
};

// Plays the board on the master end of a pseudo-terminal whose slave end the window opens as its
// port. Each line is timed twice from just before the write: to the bar's new value and to the
// bar's paint.
void ByteToScreen()
{
    int master = -1, slave = -1;
    char name[128] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        Row("byte to screen", "no pseudo-terminal", "", "");
        return;
    }
    // Raw mode stops the terminal from changing the bytes on their way: by default it may echo
    // them, hold them for line editing or turn the carriage return that ends a line into a
    // newline.
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    {
        // The enclosing block ends before the two descriptors are closed, so the window is gone
        // before its terminal is.
        harness::Window window(name, false);
        WaitExposed(window.form());
        QProgressBar& bar = window.baseBar();
        PaintProbe probe;
        bar.installEventFilter(&probe);
        Clock::time_point valueAt;
        // The probe is the connection's context object. It is declared after the window and so
        // destroyed first, which ends the connection before the bar goes away.
        QObject::connect(&bar, &QProgressBar::valueChanged, &probe, [&] {
            valueAt = Clock::now();
            probe.armed = true;
        });
        std::vector<double> toValue, toPaint;
        // 200 tries more than the samples wanted, so that up to 200 lines may go unpainted without
        // the figure failing.
        for (int i = 0; toPaint.size() < 2000 && i < 2200; ++i) {
            // Runs through 1 to 254 in steps of 37: 1, 38, 75 and so on, wrapping round, as i = 7
            // gives 259 % 254 + 1 = 6. Neighbours always differ.
            int value = 1 + (i * 37) % 254;
            // valueChanged is not emitted for an equal value; the probe would stay unarmed and the
            // line would wait out its full second.
            if (value == bar.value())
                value = value == 1 ? 2 : 1; // every line moves the bar
            const std::string line = Format("Base:+%03d%%\r", value);
            probe.painted = false;
            const auto sent = Clock::now();
            // A failed or partial write ends the run. The rows are still printed, but with fewer
            // than 2,000 samples they read "over".
            if (::write(master, line.data(), line.size()) != ssize_t(line.size()))
                break;
            QElapsedTimer waited;
            waited.start();
            while (!probe.painted && waited.elapsed() < 1000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (!probe.painted)
                continue;
            toValue.push_back(Ms(valueAt - sent));
            toPaint.push_back(Ms(probe.at - sent));
        }
        // The first lines may meet a window still settling; only lines that got painted count.
        auto row = [](const char* figure, const std::vector<double>& ms) {
            // The count is part of the verdict, so a good p99 drawn from a handful of painted
            // lines does not pass.
            const double p99 = Percentile(ms, 0.99);
            Row(figure,
                Format("p50 %.2f, p99 %.2f, max %.2f ms (%zu)", Percentile(ms, 0.5), p99,
                       ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()), ms.size()),
                "p99 <= 5 ms", Verdict(ms.size() >= 2000 && p99 <= 5));
        };
        row("byte to bar value", toValue);
        row("byte to bar painted", toPaint);
    }
    ::close(slave);
    ::close(master);
}

// --- GUI stall ------------------------------------------------------------------------------

// Tools > Trend: the trend is a window of its own, not the main window's child.
TrendChart* OpenTrend(TfrmBrenvo& form)
{
    form.mTrendClick();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* chart = window->findChild<TrendChart*>("trendChart"))
            return chart;
    }
    return nullptr;
}

void GuiStall(bool debug, bool trend = false)
{
    harness::Simulator sim({"--status-interval", "0", "--sweep", "--flood", "10"});
    harness::Window window(sim.port(), debug);
    WaitExposed(window.form());
    TrendChart* chart = nullptr;
    if (trend) {
        chart = OpenTrend(window.form());
        WaitExposed(*chart->window());
    }
    const int refreshesBefore = chart ? chart->refreshes() : 0;
    StallProbe probe;
    window.sendCommand(); // the flood starts with the first command
    probe.start();
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    QElapsedTimer flooded;
    flooded.start();
    loop.exec();
    probe.stop();
    const double longest = probe.longest();
    const int refreshes = chart ? chart->refreshes() - refreshesBefore : 0;
    const double seconds = double(flooded.elapsed()) / 1000.0;
    const auto sent = sim.askStatus();
    Row(trend   ? "GUI stall, flood, trend open"
        : debug ? "GUI stall, flood, debug mode"
                : "GUI stall, flood, normal mode",
        Format("%.1f ms longest (%lld lines)", longest, sent ? sent->lines : 0LL), "<= 16 ms",
        Verdict(longest <= 16));
    if (chart) {
        const double perSecond = refreshes / seconds;
        Row("trend redraws under the flood", Format("%.1f a second", perSecond), "<= 10 /s",
            Verdict(perSecond <= 10));
    }
}

// --- The trend ------------------------------------------------------------------------------

// A day of reports, `perSecond` lines a second, as a board that answers all day sends them, with
// the link silent for a minute every hour and a step now and then. From `clock` on.
void FillHistory(TrendHistory& history, qint64& clock, qint64 seconds, int perSecond = 1)
{
    const qint64 start = clock;
    // In UTC, as the board feed gives them: a local time would look up the zone each line.
    auto at = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); };
    history.addEvent({SessionEvent::Kind::LinkLive, at(start), {}, LinkState::Answering});
    BoardSample sample;
    sample.powerupCount = 256;
    for (qint64 second = 0; second < seconds; ++second) {
        clock = start + second * 1000;
        const QDateTime time = at(clock);
        if (second % 3600 == 1800)
            history.addEvent({SessionEvent::Kind::LinkSilent, time, {}, LinkState::Silent});
        if (second % 3600 > 1800 && second % 3600 < 1860)
            continue;
        if (second % 3600 == 1860)
            history.addEvent({SessionEvent::Kind::LinkLive, time, {}, LinkState::Answering});
        if (second % 600 == 300)
            history.addEvent({SessionEvent::Kind::Step, time, "C+", LinkState::Answering});
        for (int k = 0; k < perSecond; ++k) {
            clock = start + second * 1000 + k * 1000 / perSecond;
            sample.time = k == 0 ? time : at(clock);
            sample.baseRaw = int(128 + (second * perSecond + k) % 7);
            sample.coldstartPercent = int(400 - second * 400 / 86400);
            sample.adc = int(40 + second * 200 / 86400 + second % 5);
            history.addSample(sample);
        }
    }
}

// Milliseconds for each repaint of the whole chart into an image, its plots 1,600 pixels wide.
std::vector<double> Repaints(Session& session, qint64 seconds, int perSecond = 1)
{
    qint64 clock = 1'800'000'000'000;
    TrendHistory history([&clock] { return clock; });
    FillHistory(history, clock, seconds, perSecond);
    TrendChart chart(session, history);
    chart.resize(1600 + 190 + 52, 700);
    chart.setSpan(TrendChart::Span::All);
    chart.show();
    WaitExposed(chart);
    QImage image(chart.size(), QImage::Format_RGB32);
    std::vector<double> ms;
    BoardSample next;
    next.baseRaw = 130;
    next.coldstartPercent = 200;
    next.adc = 120;
    for (int i = 0; i < 300; ++i) {
        // As while following: a new line, the view moved on by a second, all drawn again.
        clock += 1000;
        next.time = QDateTime::fromMSecsSinceEpoch(clock, Qt::UTC);
        history.addSample(next);
        const auto started = Clock::now();
        chart.refresh();
        chart.render(&image);
        ms.push_back(Ms(Clock::now() - started));
    }
    return ms;
}

// The longest turn of the event loop from the click on Save CSV... to the file written, with
// `seconds` kept; the rows are made and written on the export's thread.
void ExportStall(Session& session, qint64 seconds, const char* figure)
{
    qint64 clock = 1'800'000'000'000;
    TrendHistory history([&clock] { return clock; });
    FillHistory(history, clock, seconds);
    harness::PrintedBoxes boxes;
    TfrmTrend trend(session, history, boxes);
    QTemporaryDir folder;
    const QString path = folder.filePath("trend.csv");
    trend.setFileChooser(
        [&](QWidget*, const QString&, const QString&, const QString&) { return path; });
    trend.show();
    WaitExposed(trend);
    Clock::time_point clicked;
    bool begun = false;
    QEventLoop loop;
    StallProbe probe([&] {
        if (begun && !trend.exporter().running())
            loop.quit();
    });
    QTimer::singleShot(0, [&] {
        clicked = Clock::now();
        trend.saveCsv(); // in a turn of its own: the copy of the history counts as a stall
        begun = true;
    });
    probe.start();
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    loop.exec();
    const double longest = probe.longest();
    const double total = Ms(Clock::now() - clicked);
    Row(figure,
        Format("%.1f ms longest (%.0f ms, %.1f MB)", longest, total,
               double(QFileInfo(path).size()) / 1e6),
        "<= 16 ms", Verdict(longest <= 16 && QFileInfo::exists(path)));
}

// What the export's thread spends on the rows of a day: the stall it would be on the GUI thread.
void CsvRows(qint64 seconds, const char* figure)
{
    qint64 clock = 1'800'000'000'000;
    TrendHistory history([&clock] { return clock; });
    FillHistory(history, clock, seconds);
    const RecordingHead head{"Brenvo", "ttyUSB0", {}, {}, {}};
    const auto started = Clock::now();
    const TrendSnapshot snapshot = history.snapshot();
    const double copied = Ms(Clock::now() - started);
    const QByteArray bytes = TrendCsv(snapshot, head);
    benchmark::DoNotOptimize(bytes);
    Row(figure, Format("%.0f ms (the copy %.2f ms)", Ms(Clock::now() - started), copied), "-", "");
}

void Trend()
{
    SettingsStore store(QDir::temp().filePath("brenvo-bench-trend.conf"));
    Session session(store);
    const std::vector<double> minute = Repaints(session, 60);
    const std::vector<double> day = Repaints(session, 86'400);
    const double p99Minute = Percentile(minute, 0.99), p99Day = Percentile(day, 0.99);
    Row("trend repaint, 1 min kept",
        Format("p50 %.2f, p99 %.2f ms", Percentile(minute, 0.5), p99Minute), "-", "");
    Row("trend repaint, 24 h kept",
        Format("p50 %.2f, p99 %.2f ms (%.2fx)", Percentile(day, 0.5), p99Day, p99Day / p99Minute),
        "p99 <= 4 ms, 2x", Verdict(p99Day <= 4 && p99Day <= 2 * p99Minute));
    const std::vector<double> full = Repaints(session, 86'400, 32);
    const double p99Full = Percentile(full, 0.99);
    Row("trend repaint, 24 h at 32 lines/s",
        Format("p50 %.2f, p99 %.2f ms (%.2fx)", Percentile(full, 0.5), p99Full,
               p99Full / p99Minute),
        "p99 <= 4 ms, 2x", Verdict(p99Full <= 4 && p99Full <= 2 * p99Minute));
    CsvRows(3600, "trend CSV rows, 1 h kept");
    CsvRows(86'400, "trend CSV rows, 24 h kept");
    ExportStall(session, 3600, "GUI stall, CSV export, 1 h kept");
    ExportStall(session, 86'400, "GUI stall, CSV export, 24 h kept");
}

// Before anything else of the trend's, so that the growth is its own; the line's limit first,
// before the other history's memory is there to be taken again.
void TrendMemory()
{
    for (const int perSecond : {32, 1}) {
        const double before = harness::ResidentMegabytes();
        qint64 clock = 1'800'000'000'000;
        auto history = std::make_unique<TrendHistory>([&clock] { return clock; });
        FillHistory(*history, clock, 86'400, perSecond);
        const double grown = harness::ResidentMegabytes() - before;
        const double held = double(history->memoryBytes()) / 1e6;
        const double goal = perSecond == 1 ? 8 : 16;
        Row(perSecond == 1 ? "trend memory, 24 h kept" : "trend memory, 24 h at 32 lines/s",
            Format("%.1f MB resident (%.1f MB held)", grown, held),
            perSecond == 1 ? "<= 8 MB" : "<= 16 MB", Verdict(grown <= goal && held <= goal));
        std::int16_t TrendPoint::*const fields[] = {&TrendPoint::baseRaw, &TrendPoint::coldstart,
                                                    &TrendPoint::adc, &TrendPoint::temperature};
        std::vector<double> ms;
        for (int i = 0; i < 200; ++i) {
            const auto started = Clock::now();
            const auto series = history->decimate(fields, history->start(), clock, 1600);
            ms.push_back(Ms(Clock::now() - started));
            benchmark::DoNotOptimize(series);
        }
        Row(perSecond == 1 ? "trend decimation, 24 h, 4 series" : "trend decimation, 24 h at 32/s",
            Format("p50 %.2f, p99 %.2f ms", Percentile(ms, 0.5), Percentile(ms, 0.99)), "-", "");
    }
}

// The program's CPU at the line's limit (a line every 31 ms from the simulator) with a day of
// such lines kept, the trend closed and then open on all of it.
void TrendCpu()
{
    harness::Simulator sim({"--status-interval", "31"});
    harness::Window window(sim.port(), false);
    WaitExposed(window.form());
    auto run = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    run(1500); // the link is live
    // The window's own history, not const itself: a day is put in ahead of the wall clock,
    // whose lines then follow it on the history's axis.
    auto& history = const_cast<TrendHistory&>(window.form().trendHistory());
    qint64 clock = history.now();
    FillHistory(history, clock, 86'400, 32);
    run(1000);
    auto cpuOver = [&](int ms, double* linesPerSecond) {
        const std::uint64_t revision = history.revision();
        const double before = CpuSeconds();
        run(ms);
        *linesPerSecond = double(history.revision() - revision) * 1000.0 / ms;
        return (CpuSeconds() - before) * 100'000.0 / ms;
    };
    double closedLines = 0, openLines = 0;
    const double closed = cpuOver(8000, &closedLines);
    TrendChart* chart = OpenTrend(window.form());
    chart->setSpan(TrendChart::Span::All);
    WaitExposed(*chart->window());
    run(1000);
    const double open = cpuOver(8000, &openLines);
    Row("CPU, 32 lines/s, trend closed", Format("%.1f %% (%.0f lines/s)", closed, closedLines), "-",
        "");
    Row("CPU, 32 lines/s, 24 h, trend open",
        Format("%.1f %% (+%.1f, %.0f lines/s, %d px)", open, open - closed, openLines,
               chart->findChild<QWidget*>("trendPlot0")->width()),
        "<= +1 %", Verdict(open - closed <= 1));
}

// --- Start-up and idle, as separate processes -----------------------------------------------

// Sees top-level windows being mapped on the X server.
class MapWatch
{
public:
    MapWatch()
    {
        // xcb_connect() does not return null on failure but a connection in error, which still has
        // to be disconnected; hence the plain destructor.
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        // On the root window this mask reports the mapping of its direct children, which is where
        // top-level windows are.
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        // Requests wait in a buffer until flushed; unflushed, a program could map its window
        // before the server knew to report it.
        xcb_flush(m_connection);
    }
    ~MapWatch() { xcb_disconnect(m_connection); }
    bool ok() const { return !xcb_connection_has_error(m_connection); }
    // Drops events left from the program started before. Events are allocated by xcb and freed by
    // the caller.
    void forget()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            std::free(event);
    }
    // The moment the next window is mapped, or nothing within the time.
    std::optional<Clock::time_point> nextMapped(int timeoutMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                // The top bit of the type only marks events sent by another client, so it is
                // masked off. Windows with override_redirect, such as menus and tooltips, are
                // passed over.
                const bool mapped =
                    (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                    !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
                std::free(event);
                if (mapped)
                    return Clock::now();
            }
            // Sleeps until the server sends something, at most 5 ms, so a mapping is noticed
            // promptly without spinning and the time limit is still checked.
            pollfd ready{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&ready, 1, 5);
        }
        return std::nullopt;
    }

private:
    xcb_connection_t* m_connection = nullptr;
};

// The defaults are what a failed start leaves behind: -1 for a window that was not mapped, and -1
// wake-ups where idling was not measured. Both fail their goals.
struct Launch {
    double msToMapped = -1;
    double peakMb = 0;
    long wakeUps = -1; // while idle: times any of its threads was switched in again
};

// Context switches of all of a process's threads so far: each is a wake-up or a preemption.
long ContextSwitches(qint64 pid)
{
    // Adds up the threads listed now; one that ends before its file is opened is skipped. Both
    // kinds of switch are matched by name, as in "voluntary_ctxt_switches: 150".
    long total = 0;
    const QDir tasks(QString("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + "/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLong();
        }
    }
    return total;
}

// Starts one program, times it to its first mapped window and ends it again. The idle part runs
// only with a non-null idleCpuPercent, and idleSeconds must then be above 0, as it is divided by.
Launch Start(MapWatch& watch, const QString& program, const QProcessEnvironment& environment,
             double idleSeconds = 0, double* idleCpuPercent = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    const QFileInfo info(program);
    process.setWorkingDirectory(info.absolutePath());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Otherwise a late event from the last program's window could be taken for this one's.
    watch.forget();
    const auto started = Clock::now();
    process.start(info.absoluteFilePath(), {});
    Launch launch;
    if (auto mapped = watch.nextMapped(10000)) {
        launch.msToMapped = Ms(*mapped - started);
        ::usleep(500 * 1000); // the first paint and whatever the program does next
        // Read while the process is alive, as its /proc entry goes with it. VmHWM is the highest
        // resident size so far.
        launch.peakMb = harness::StatusMegabytes(QString::number(process.processId()), "VmHWM:");
        if (idleCpuPercent) {
            // Past start-up: the window follows a window manager's frame for its first seconds.
            ::usleep(3 * 1000 * 1000);
            // CPU time and switches are read in the same order before and after the sleep. 0.02 s
            // of CPU in 10 s comes out as 0.2 %.
            const double before = CpuSeconds(process.processId());
            const long switchesBefore = ContextSwitches(process.processId());
            ::usleep(useconds_t(idleSeconds * 1e6));
            *idleCpuPercent = (CpuSeconds(process.processId()) - before) / idleSeconds * 100;
            launch.wakeUps = ContextSwitches(process.processId()) - switchesBefore;
        }
    }
    process.terminate();
    process.waitForFinished(3000);
    return launch;
}

// An hour of a board at the line's limit, 32 lines a second (a line of about 60 bytes at 19200
// bit/s, 8N2, takes 1/32 s), fed through the recorder as fast as it takes them: the file's size
// and the CPU time of the rows, their writing and their trips to the disk.
void RecordingAnHour()
{
    constexpr int Lines = 32 * 3600;
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("Brenvo.conf"));
    Session session(store);
    Recorder recorder(session);
    bool behind = false;
    QObject::connect(&recorder, &Recorder::fellBehind, [&behind] { behind = true; });
    const QString path = dir.filePath("hour.csv");
    recorder.start(path);
    const double cpuBefore = CpuSeconds();
    const QDateTime start = QDateTime::currentDateTime();
    BoardSample sample;
    sample.powerupCount = 256;
    sample.adc = 98;
    for (int n = 0; n < Lines; ++n) {
        // As brenvo-board-sim --sweep sends them: every line told apart.
        sample.time = start.addMSecs(qint64(n) * 1000 / 32);
        sample.baseRaw = n % 256;
        sample.basePercent = BasePercent(*sample.baseRaw);
        sample.coldstartPercent = n / 256 % 401;
        emit session.sampled(sample);
    }
    recorder.stop();
    Recorder::WaitForFiles(60000); // the writing thread's time is the recording's too
    const double cpu = CpuSeconds() - cpuBefore;
    const double megabytes = double(QFileInfo(path).size()) / 1e6;
    // Fed far faster than a board sends, a disk slow to sync may leave it behind.
    Row("recording, an hour at 32 lines/s",
        Format("%.1f MB, %.2f s CPU%s", megabytes, cpu, behind ? ", fell behind" : ""),
        "<= 36 s CPU", Verdict(cpu <= 36 && !behind));
}

// The window's longest time away from its event loop while it runs for `ms`, with `during` done
// first, from inside it.
double LongestStall(int ms, const std::function<void()>& during = {})
{
    StallProbe probe;
    probe.start();
    QEventLoop loop;
    if (during)
        QTimer::singleShot(0, &loop, during);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return probe.longest();
}

// File > Record... onto a disk whose writes take 0.5 to 2 s ("slow"), and onto one that stops
// answering ("hung"), with the board sweeping ten lines a second: the longest stall of the
// window at Stop recording and at the program's end (from the end's start until the window and
// the link are gone), and how long the end then gives the last rows.
void RecordingOnASlowDisk()
{
    SlowDisk disk;
    if (!disk.problem().isEmpty()) {
        Row("recording on a slow disk", disk.problem().toStdString(), "", "");
        return;
    }
    for (const bool hung : {false, true}) {
        const char* kind = hung ? "hung disk" : "slow disk";
        harness::Simulator sim({"--status-interval", "100", "--sweep"});
        harness::Window window(sim.port(), false);
        WaitExposed(window.form());
        QAction* record = window.form().findChild<QAction*>("mRecord");
        auto slowDown = [&] {
            if (hung)
                disk.hang();
            else
                disk.slow(500, 2000);
        };
        window.boxes().fileAnswer = QDir(disk.folder()).filePath("stop.csv");
        record->trigger();
        LongestStall(1000);
        slowDown();
        LongestStall(2500); // rows on their way
        const double stop = LongestStall(3000, [&] { record->trigger(); });
        Row(Format("stall, Stop recording, %s", kind).c_str(), Format("%.1f ms longest", stop),
            "<= 50 ms", Verdict(stop <= 50));
        disk.answer();
        Recorder::WaitForFiles(60000);

        disk.slow(0, 0);
        window.boxes().fileAnswer = QDir(disk.folder()).filePath("exit.csv");
        record->trigger();
        LongestStall(1000);
        slowDown();
        LongestStall(2500);
        const auto closing = Clock::now();
        window.close();
        const double exit = Ms(Clock::now() - closing);
        const auto waiting = Clock::now();
        const bool written = Recorder::WaitForFiles(Recorder::FinishWaitMs);
        const double last = Ms(Clock::now() - waiting);
        Row(Format("stall, exit, %s", kind).c_str(), Format("%.1f ms", exit), "<= 50 ms",
            Verdict(exit <= 50));
        Row(Format("exit's wait for rows, %s", kind).c_str(),
            Format("%.0f ms, %s", last, written ? "written" : "left to the system"),
            Format("<= %d ms", Recorder::FinishWaitMs).c_str(),
            Verdict(last <= Recorder::FinishWaitMs + 100));
        disk.answer();
        Recorder::WaitForFiles(60000);
        disk.slow(0, 0);
    }
}

void StartUpAndIdle(const QString& brenvo, const QString& minimal)
{
    MapWatch watch;
    if (!watch.ok()) {
        Row("start-up", "no X server (run through scripts/bench)", "", "");
        return;
    }
    harness::Simulator sim({"--status-interval", "0"});
    QTemporaryDir config;
    QFile file(config.filePath("Brenvo.conf"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Written and closed before the first start, so that the program finds a whole file naming the
    // simulator's port.
    file.write("[General]\nConfiguredSerialPort=" + sim.port().toUtf8() + "\nLanguage=EN\n");
    file.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", config.path());
    // On another platform plugin the windows would not reach the X server and MapWatch would see
    // nothing.
    environment.insert("QT_QPA_PLATFORM", "xcb");

    // One untimed start of each first: the first start of anything reads its files from disk.
    Start(watch, brenvo, environment);
    Start(watch, minimal, environment);
    std::vector<double> ourTime, ourPeak, minimalTime, minimalPeak;
    for (int run = 0; run < 5; ++run) { // alternating, so that both meet the same machine
        Launch ours = Start(watch, brenvo, environment);
        Launch yardstick = Start(watch, minimal, environment);
        ourTime.push_back(ours.msToMapped);
        ourPeak.push_back(ours.peakMb);
        minimalTime.push_back(yardstick.msToMapped);
        minimalPeak.push_back(yardstick.peakMb);
    }
    // A start that failed adds -1. One or two of those in five do not upset the median; three make
    // it -1, which the test for more than 0 turns into "over".
    const double time = Median(ourTime), minimalT = Median(minimalTime);
    const double peak = Median(ourPeak), minimalP = Median(minimalPeak);
    Row("start-up to window mapped",
        Format("%.0f ms, minimal window %.0f ms (%.2fx)", time, minimalT, time / minimalT),
        "<= 1.2x", Verdict(time > 0 && time <= 1.2 * minimalT));
    Row("peak resident memory",
        Format("%.1f MB, minimal window %.1f MB (%.2fx)", peak, minimalP, peak / minimalP),
        "<= 1.2x", Verdict(peak > 0 && peak <= 1.2 * minimalP));

    // Stays -1 if no window was mapped, and the verdict below requires at least 0.
    double idle = -1;
    const Launch idleRun = Start(watch, brenvo, environment, 10, &idle);
    Row("idle CPU, port open, no traffic", Format("%.3f %% of a core over 10 s", idle), "<= 0.2 %",
        Verdict(idle >= 0 && idle <= 0.2));
    // A board that stays silent makes no timer tick: the link's state needs none.
    Row("wake-ups while idle, port open", Format("%ld over 10 s", idleRun.wakeUps), "0",
        Verdict(idleRun.wakeUps == 0));
}

} // namespace

// --- A recording opened ---------------------------------------------------------------------

// A day's recording at `perSecond` lines a second, as the recorder writes it, in `path`.
bool WriteDayRecording(const QString& path, int perSecond)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    RecordingHead head;
    head.program = "Brenvo 1.0";
    head.port = "COM7";
    head.start = QDateTime(QDate(2026, 12, 30), QTime(8, 0), QTimeZone(3600));
    head.form = PlainForm;
    QByteArray chunk = RecordingHeadLines(head);
    const qint64 rows = 86'400LL * perSecond;
    RecordingRow row;
    row.link = LinkState::Answering;
    for (qint64 n = 0; n < rows; ++n) {
        const qint64 ms = n * 1000 / perSecond;
        row.time = head.start.addMSecs(ms);
        row.elapsedSeconds = double(ms) / 1000.0;
        row.values.baseRaw = int(n % 256);
        row.values.basePercent = BasePercent(int(n % 256));
        row.values.coldstartPercent = int((n / 256) % 401);
        row.values.adc = int(172 - n % 126);
        row.values.powerupCount = 256;
        chunk += RecordingRowLine(row, PlainForm);
        if (chunk.size() > (1 << 20)) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return file.write(chunk) == chunk.size();
}

void OpenRecording()
{
    QTemporaryDir dir;
    for (const int perSecond : {1, 32}) {
        const QString path = dir.filePath(QString("day-%1.csv").arg(perSecond));
        const char* figure = perSecond == 1 ? "open a day's recording, 1 line/s"
                                            : "open a day's recording, 32 lines/s";
        if (!WriteDayRecording(path, perSecond)) {
            Row(figure, "the file could not be written", "", "");
            continue;
        }
        const double megabytes = double(QFileInfo(path).size()) / 1e6;
        const double before = harness::ResidentMegabytes();
        const auto started = std::chrono::steady_clock::now();
        OpenedRecording opened = ReadRecording(path);
        const double seconds = Ms(std::chrono::steady_clock::now() - started) / 1000.0;
        const double grown = harness::ResidentMegabytes() - before;
        const bool read = opened.history && opened.badLine == 0;
        const double goal = perSecond == 1 ? 0.3 : 2.0;
        Row(figure,
            read ? Format("%.2f s, +%.0f MB resident (%.0f MB file)", seconds, grown, megabytes)
                 : std::string("not read"),
            perSecond == 1 ? "<= 0.3 s" : "<= 2 s, <= 150 MB",
            Verdict(read && seconds <= goal && (perSecond == 1 || grown <= 150)));
        if (!read)
            continue;
        // What a repaint of the whole day asks of the history: its decimation to 1,600 columns.
        std::int16_t TrendPoint::*const fields[] = {&TrendPoint::baseRaw, &TrendPoint::coldstart,
                                                    &TrendPoint::adc, &TrendPoint::temperature};
        const qint64 from = opened.start.toMSecsSinceEpoch();
        const qint64 to = opened.end.toMSecsSinceEpoch();
        std::vector<double> ms;
        for (int i = 0; i < 200; ++i) {
            const auto at = std::chrono::steady_clock::now();
            const auto series = opened.history->decimate(fields, from, to, 1600);
            ms.push_back(Ms(std::chrono::steady_clock::now() - at));
            benchmark::DoNotOptimize(series);
        }
        Row(perSecond == 1 ? "opened day, decimation 1,600 px" : "opened day at 32/s, 1,600 px",
            Format("p50 %.2f, p99 %.2f ms", Percentile(ms, 0.5), Percentile(ms, 0.99)), "<= 4 ms",
            Verdict(Percentile(ms, 0.99) <= 4.0));
        QFile::remove(path);
    }
}

// --- The verified apply ------------------------------------------------------------------

// Runs the event loop until `done` or the time is up; whether it came.
bool RunUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// One apply on the simulator, with its save and verification; `figure` null: not a row.
void ApplyOnce(Session& session, const BoardValues& target, const char* figure)
{
    if (!RunUntil([&] { return session.liveValues().has_value(); }, 5000)) {
        if (figure)
            Row(figure, "the board's values never came", "", "");
        return;
    }
    const BoardValues from = *session.liveValues();
    std::optional<ApplyResult> result;
    const QMetaObject::Connection connection = QObject::connect(
        &session, &Session::applyFinished, [&](const ApplyResult& r) { result = r; });
    const auto start = std::chrono::steady_clock::now();
    session.apply(target);
    RunUntil([&] { return result.has_value(); }, 30000);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QObject::disconnect(connection);
    if (!figure)
        return;
    if (!result || !result->ok()) {
        Row(figure, result ? result->reason.toStdString() : "no end", "", "over");
        return;
    }
    // The fewest the board's steps allow, now that they are known.
    const int fewest = FewestSteps(from, target, session.stepSizes(AdjustGroup::Base),
                                   session.stepSizes(AdjustGroup::Coldstart));
    Row(figure, Format("%.2f s, %d steps, fewest %d", seconds, result->sent, fewest),
        "<= 2 s, fewest", Verdict(seconds <= 2.0 && result->sent == fewest));
}

void Apply()
{
    {
        harness::Simulator sim({"--base", "0", "--coldstart", "0"});
        harness::Window window(sim.port(), false);
        ApplyOnce(window.session(), {255, 400}, "apply 0/0 to 255/400");
    }
    harness::Simulator sim({"--base", "128", "--coldstart", "200"});
    harness::Window window(sim.port(), false);
    // The first apply of a session learns the small steps on its way.
    ApplyOnce(window.session(), {100, 350}, "apply 128/200 to 100/350, first");
    ApplyOnce(window.session(), {128, 200}, nullptr);
    ApplyOnce(window.session(), {100, 350}, "apply 128/200 to 100/350");
}

int main(int argc, char** argv)
{
    QString brenvo, minimal;
    const char* only = std::getenv("BRENVO_BENCH_ONLY"); // one section while working on it
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--brenvo"))
            brenvo = argv[i + 1];
        else if (!std::strcmp(argv[i], "--minimal"))
            minimal = argv[i + 1];
    }
    if (brenvo.isEmpty() || minimal.isEmpty()) {
        std::fprintf(stderr, "usage: brenvo-bench --brenvo PATH --minimal PATH\n");
        return 2;
    }
    int benchmarkArgc = 1;
    benchmark::Initialize(&benchmarkArgc, argv);

    QApplication app(argc, argv);
    std::printf("%-34s %-30s %-16s %s\n", "figure", "measured", "goal", "");
    auto wanted = [only](const char* section) { return !only || std::strstr(only, section); };
    if (wanted("interpreter"))
        InterpreterThroughput();
    if (wanted("decode"))
        DecodeThroughput();
    if (wanted("start"))
        StartUpAndIdle(brenvo, minimal); // before this process shows windows of its own
    // Before the sections that free memory of their own, which a history would take again.
    if (wanted("trend"))
        TrendMemory();
    if (wanted("screen"))
        ByteToScreen();
    if (wanted("stall")) {
        GuiStall(false);
        GuiStall(true);
    }
    if (wanted("record"))
        RecordingAnHour();
    if (wanted("disk"))
        RecordingOnASlowDisk();
    if (wanted("trend")) {
        Trend();
        TrendCpu();
        GuiStall(false, true);
    }
    if (wanted("open"))
        OpenRecording();
    if (wanted("apply"))
        Apply();
    return 0;
}
