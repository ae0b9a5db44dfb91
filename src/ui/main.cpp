#include "appearance.h"
#include "datafiles.h"
#include "mainwindow.h"
#include "messageboxes.h"
#include "portlist.h"
#include "recorder.h"
#include "session.h"
#include "settingsstore.h"
#include "termination.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

void DescribeOptions(QCommandLineParser& parser)
{
    // Paths as the system writes them: C:\Program Files\Brenvo on Windows.
    parser.setApplicationDescription(
        "Shows and sets the two parameters of the Brenvo injector pulse modifier (base signal "
        "correction and coldstart correction) over a serial line at 19200 bit/s, 8N2.\n\n"
        "The serial port, the language and debug mode are kept in " +
        QDir::toNativeSeparators(SettingsStore::DefaultLocation()) +
        "; choose the port under Tools > Settings. " + PortAccessNote() +
        "Language files and pictures are read from the working directory, or else from " +
        QDir::toNativeSeparators(InstalledDataFolder()) + ".");
    parser.addHelpOption();
    parser.addVersionOption();
}

// --help and --version print and end before any window, also without a display.
bool OnlyPrints(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "-?", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

// A word that no option before it takes as its value ("brenvo extra"). Found before QApplication,
// which without a display would abort first; the values of Qt's own options ("-platform
// offscreen") are left to it, and what it leaves over is checked once it has run.
bool StrayArgument(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-' && (i == 1 || argv[i - 1][0] != '-'))
            return true;
    }
    return false;
}

void RefuseArguments()
{
    std::fprintf(stderr, "brenvo takes no arguments; see brenvo --help\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (OnlyPrints(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName("brenvo");
        QCoreApplication::setApplicationVersion(BRENVO_VERSION);
        QCommandLineParser parser;
        DescribeOptions(parser);
        parser.process(app);
        return 0;
    }
    if (StrayArgument(argc, argv)) {
        RefuseArguments();
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setApplicationVersion(BRENVO_VERSION);
    QGuiApplication::setDesktopFileName(BRENVO_APP_ID);
    {
        // Anything else on the command line is refused before a window opens.
        QCommandLineParser parser;
        DescribeOptions(parser);
        parser.process(app);
        if (!parser.positionalArguments().isEmpty()) {
            RefuseArguments();
            return 1;
        }
    }

    FollowDesktopAppearance(app);
    SettingsStore store;
    Session session(store);
    MessageBoxes boxes;
    auto frmBrenvo = std::make_unique<TfrmBrenvo>(session, boxes);
    session.loadSettings();

    QuitOnTermination(app);
    QTimer::singleShot(0, frmBrenvo.get(), [&] { frmBrenvo->showFirstTime(); });
    app.exec();

    CloseWindow(session, std::move(frmBrenvo));
    // A disk that stopped answering is left to the system.
    Recorder::WaitForFiles(Recorder::FinishWaitMs);
    return 0;
}
