// brenvo-record-run: a recording as File > Record... makes it, without a window, for a run of a
// given length against a board (brenvo-board-sim); what the window would show in a box is
// printed. Prints the rows' count as it goes and the CPU time at the end.
//   brenvo-record-run --port PATH --out FILE --seconds N

#include "cputime.h"
#include "recorder.h"
#include "session.h"
#include "settingsstore.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Everything a session would put in a box goes to standard error, so standard output carries only
// the row counts and the closing figures. The log calls do nothing, since no log is displayed.
struct PrintedWindow : SessionWindow {
    void showErrorBox(const std::string& message, const QString& informative) override
    {
        std::fprintf(stderr, "error box: %s %s\n", message.c_str(), qPrintable(informative));
    }
    void showSaveResult(const QString& caption, const QString& text) override
    {
        std::fprintf(stderr, "save box: %s %s\n", qPrintable(caption), qPrintable(text));
    }
    void showNotice(const QString& caption, const QString& text) override
    {
        std::fprintf(stderr, "notice: %s %s\n", qPrintable(caption), qPrintable(text));
    }
    void holdLogs() override {}
    void releaseLogs() override {}
    void appendProtocolLog(const QString&) override {}
    void appendDebugLog(const QString&) override {}
};

} // namespace

// Exits with 2 on wrong usage, 1 when the recording cannot start or fails on the way, and 0 once
// the time is up.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString port, out;
    int seconds = 0;
    // Options are read in pairs, and the bound on i + 1 keeps the value inside argv. A last option
    // without a value is skipped, which the check below then catches as missing.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--port"))
            port = argv[i + 1];
        else if (!std::strcmp(argv[i], "--out"))
            out = argv[i + 1];
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atoi(argv[i + 1]);
    }
    // Text that is not a number also ends here, as atoi makes it 0.
    if (port.isEmpty() || out.isEmpty() || seconds <= 0) {
        std::fprintf(stderr, "usage: brenvo-record-run --port PATH --out FILE --seconds N\n");
        return 2;
    }
    QTemporaryDir dir; // a store of its own, not the user's
    const QString location = dir.filePath("Brenvo.conf");
    // The temporary QSettings is destroyed at the end of this statement, which writes the port to
    // the file before the store below opens it.
    QSettings(location, QSettings::IniFormat).setValue(SettingsStore::PortValue, port);
    SettingsStore store(location);
    Session session(store);
    PrintedWindow window;
    session.attach(window);
    session.loadSettings();
    session.start([] {});
    Recorder recorder(session);
    long long rows = 0;
    // Counts the session's samples, not the rows that have reached the file.
    QObject::connect(&session, &Session::sampled, [&] { ++rows; });
    QObject::connect(&recorder, &Recorder::failed, [&](const QString& file, const QString& why) {
        std::fprintf(stderr, "recording %s failed: %s\n", qPrintable(file), qPrintable(why));
        app.exit(1);
    });
    try {
        recorder.start(out);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    // Taken after the setup, so the figure printed at the end leaves out the start-up.
    const double cpuBefore = CpuSeconds();
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, [&] {
        std::printf("%3lld s: %lld lines recorded\n", recorder.elapsedMs() / 1000, rows);
        // Without the flush, a pipe or a file would get the progress lines in late blocks.
        std::fflush(stdout);
    });
    // The first line comes after a minute; a shorter run prints only its final figures.
    progress.start(60 * 1000);
    QTimer::singleShot(seconds * 1000, &app, [&] { app.exit(0); });
    const int result = app.exec();
    recorder.stop();
    // The window is declared after the session and so destroyed before it; detaching ends the
    // session's use of it first.
    session.detach();
    // Waiting before the CPU time is read lets that figure include work done on the last rows
    // meanwhile.
    if (!Recorder::WaitForFiles(Recorder::FinishWaitMs))
        std::fprintf(stderr, "the recording's last rows were not written in time\n");
    std::printf("%lld lines recorded in %d s, %.2f s CPU\n", rows, seconds,
                CpuSeconds() - cpuBefore);
    return result;
}
