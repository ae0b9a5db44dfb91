#pragma once

#include "mainwindow.h"
#include "messageboxes.h"
#include "settingsstore.h"
#include "teststore.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// The real main window as main() composes it, offscreen, its message boxes answered by a
// recorder instead of a person; the main window's suite and the values files' share it.

struct RecordedBoxes : MessageBoxes {
    QStringList shown; // "error|caption|text" or "warning|caption|text"
    QStringList informative;
    std::function<void()> whileOpen;

    void error(QWidget*, const QString& caption, const QString& text,
               const QString& details) override
    {
        informative << details;
        record("error|" + caption + "|" + text);
    }
    // The button offered beside OK is taken when it is named `answer`.
    QStringList offered;
    bool errorOffering(QWidget*, const QString& caption, const QString& text,
                       const QString& details, const QString& action) override
    {
        informative << details;
        offered << action;
        record("error|" + caption + "|" + text);
        return action == answer;
    }
    void warning(QWidget*, const QString& caption, const QString& text) override
    {
        record("warning|" + caption + "|" + text);
    }
    // A question is answered with the button named `answer`; none, or one not offered, is
    // Escape: the cancelling button.
    QString answer;
    int choose(QWidget*, const QString& caption, const QString& text, const QStringList& buttons,
               int cancel) override
    {
        record("question|" + caption + "|" + text + "|" + buttons.join("/"));
        const int chosen = int(buttons.indexOf(answer));
        return chosen < 0 ? cancel : chosen;
    }
    // The file dialog: its caption and the path it proposed, each time; it hands back
    // `fileAnswer` (empty: cancelled).
    QStringList proposals;
    QString fileAnswer;
    QString saveFileName(QWidget*, const QString& caption, const QString& proposal,
                         const QString&) override
    {
        proposals << caption + "|" + proposal;
        return fileAnswer;
    }
    QString openFileName(QWidget*, const QString& caption, const QString& folder,
                         const QString& filter) override
    {
        proposals << caption + "|" + folder + "|" + filter;
        return fileAnswer;
    }
    // A dialog of the program's own is answered by `fill`, which may set its fields and says
    // whether it is accepted; none is Escape.
    std::function<bool(QDialog&)> fill;
    bool run(QDialog& dialog) override
    {
        record("dialog|" + dialog.windowTitle());
        return fill ? fill(dialog) : false;
    }
    void record(const QString& box)
    {
        shown << box;
        if (whileOpen)
            whileOpen();
    }
};

// The program as main() composes it: a store of the test's own that names the port, the
// session, the window.
struct Window {
    RecordedBoxes boxes;
    TestStore settings;
    QTemporaryDir data;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<Session> session;
    std::unique_ptr<TfrmBrenvo> form;

    Window(const std::string& port, bool debug, const QString& language = "EN")
    {
        settings.set(QString::fromStdString(port), debug, language);
        store = std::make_unique<SettingsStore>(settings.location());
        session = std::make_unique<Session>(*store);
        session->setHistoryFile(data.filePath("save-history.csv")); // not the user's
        form = std::make_unique<TfrmBrenvo>(*session, boxes);
        session->loadSettings();
    }
    ~Window() { form.reset(); }
    void show()
    {
        form->showFirstTime();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    template <typename T> T* find(const char* name) const
    {
        T* child = form->findChild<T*>(name);
        if (!child)
            qFatal("no control named %s", name);
        return child;
    }
    QStringList debugLines() const
    {
        QString text = find<QPlainTextEdit>("mDebug")->toPlainText();
        return text.isEmpty() ? QStringList() : text.split('\n');
    }
};
