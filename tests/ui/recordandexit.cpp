// record-and-exit: the program as main() composes it and ends it, recording to FILE from the
// start, for a test that ends it (SIGTERM, as a logout does) while its disk does not answer.
// Prints "recording" once the file is made.
//   record-and-exit PORT FILE

#include "mainwindow.h"
#include "messageboxes.h"
#include "recorder.h"
#include "session.h"
#include "settingsstore.h"
#include "termination.h"
#include "teststore.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace
{

// The file dialog answers FILE; any box is printed and closed.
struct AnsweringBoxes : MessageBoxes {
    QString file;
    void error(QWidget*, const QString&, const QString& text, const QString&) override
    {
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
    }
    void warning(QWidget*, const QString&, const QString& text) override
    {
        std::fprintf(stderr, "warning box: %s\n", qPrintable(text));
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return file;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: record-and-exit PORT FILE\n");
        return 2;
    }
    TestStore settings;
    settings.set(QString::fromLocal8Bit(argv[1]), false);
    QTemporaryDir data;
    SettingsStore store(settings.location());
    Session session(store);
    session.setHistoryFile(data.filePath("save-history.csv")); // not the user's
    AnsweringBoxes boxes;
    boxes.file = QString::fromLocal8Bit(argv[2]);
    auto window = std::make_unique<TfrmBrenvo>(session, boxes);
    session.loadSettings();
    QuitOnTermination(app);
    QTimer::singleShot(0, window.get(), [&] {
        window->showFirstTime();
        window->findChild<QAction*>("mRecord")->trigger();
        std::printf("recording\n");
        std::fflush(stdout);
    });
    app.exec();

    CloseWindow(session, std::move(window));
    Recorder::WaitForFiles(Recorder::FinishWaitMs);
    return 0;
}
