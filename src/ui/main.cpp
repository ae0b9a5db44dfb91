#include "appearance.h"
#include "datafiles.h"
#include "handoff.h"
#include "logoutguard.h"
#include "mainwindow.h"
#include "messageboxes.h"
#include "portlist.h"
#include "programfiles.h"
#include "recorder.h"
#include "session.h"
#include "settingsstore.h"
#include "termination.h"
#include "valuesfile.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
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
        QDir::toNativeSeparators(InstalledDataFolder()) + ".\n\nFiles the program writes:\n" +
        ProgramFilesHelp().chopped(1));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        "file",
        QString("A values file (.%1) to compare the board with, as File > Open values does. When "
                "the program already runs for this user, the file opens there instead.")
            .arg(ValuesFileSuffix),
        QString("[FILE.%1]").arg(ValuesFileSuffix));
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

// The one argument there may be: a values file by its name, or anything that is there (a file
// of another name that the desktop took for one by its contents); the reader says what is wrong
// with it. A word such as "extra" is refused.
bool NamesValuesFile(const QString& argument)
{
    return argument.endsWith(QString(".") + ValuesFileSuffix, Qt::CaseInsensitive) ||
           (!argument.isEmpty() && QFileInfo::exists(argument));
}

// The words that no option before them takes as its value ("brenvo extra"). Found before
// QApplication, which without a display would abort first; the values of Qt's own options
// ("-platform offscreen") are left to it, and what it leaves over is checked once it has run.
QStringList Positional(int argc, char** argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-' && (i == 1 || argv[i - 1][0] != '-'))
            words << QString::fromLocal8Bit(argv[i]);
    }
    return words;
}

bool Refused(const QStringList& positional)
{
    return positional.size() > 1 || (positional.size() == 1 && !NamesValuesFile(positional[0]));
}

void RefuseArguments()
{
    std::fprintf(stderr, "brenvo takes one values file and no other arguments; see brenvo "
                         "--help\n");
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
    if (Refused(Positional(argc, argv))) {
        RefuseArguments();
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setApplicationVersion(BRENVO_VERSION);
    QGuiApplication::setDesktopFileName(BRENVO_APP_ID);
    QString file;
    {
        // Anything else on the command line is refused before a window opens.
        QCommandLineParser parser;
        DescribeOptions(parser);
        parser.process(app);
        if (Refused(parser.positionalArguments())) {
            RefuseArguments();
            return 1;
        }
        if (!parser.positionalArguments().isEmpty())
            file = parser.positionalArguments().constFirst();
    }
    // Opened from the desktop while the program runs: the running one shows it.
    auto handOff = std::make_unique<FileHandOff>();
    if (!file.isEmpty() && handOff->handToRunning(file))
        return 0;

    FollowDesktopAppearance(app);
    SettingsStore store;
    Session session(store);
    MessageBoxes boxes;
    auto frmBrenvo = std::make_unique<TfrmBrenvo>(session, boxes);
    session.loadSettings();
    const LogoutGuard logout(*frmBrenvo, session);

    QuitOnTermination(app);
    QObject::connect(handOff.get(), &FileHandOff::handed, frmBrenvo.get(),
                     [&](const QString& path) {
                         frmBrenvo->setWindowState(frmBrenvo->windowState() & ~Qt::WindowMinimized);
                         frmBrenvo->raise();
                         frmBrenvo->activateWindow();
                         frmBrenvo->openValuesFile(path);
                     });
    QTimer::singleShot(0, frmBrenvo.get(), [&] {
        // Before the start, whose boxes wait for the operator: the window is shown by then.
        // Without it, a file opened later starts a program of its own.
        if (!handOff->listen())
            std::fprintf(stderr, "brenvo: files opened meanwhile are not handed here: %s\n",
                         qPrintable(handOff->problem()));
        frmBrenvo->showFirstTime();
        if (!file.isEmpty())
            frmBrenvo->openValuesFile(file);
    });
    app.exec();
    // A file handed over from now on would not be shown.
    handOff.reset();

    CloseWindow(session, std::move(frmBrenvo));
    // A disk that stopped answering is left to the system.
    Recorder::WaitForFiles(Recorder::FinishWaitMs);
    return 0;
}
