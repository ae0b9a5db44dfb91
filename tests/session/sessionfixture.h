#pragma once

#include "session.h"

#include "teststore.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

// The session without a window, as the session's and the recording's suites drive it.

struct RecordingWindow : SessionWindow {
    QStringList boxes; // "message|informative"
    QStringList debugLines;
    QStringList protocolLines;
    QStringList saveResults; // "caption|text"
    std::function<void()> whileBoxOpen;
    int held = 0;

    void showErrorBox(const std::string& message, const QString& informative) override
    {
        boxes << QString::fromStdString(message) + "|" + informative;
        if (whileBoxOpen)
            whileBoxOpen();
    }
    void showSaveResult(const QString& caption, const QString& text) override
    {
        saveResults << caption + "|" + text;
        if (whileSaveBoxOpen)
            whileSaveBoxOpen();
    }
    std::function<void()> whileSaveBoxOpen;
    QStringList notices; // "caption|text"
    void showNotice(const QString& caption, const QString& text) override
    {
        notices << caption + "|" + text;
    }
    void holdLogs() override { ++held; }
    void releaseLogs() override { held = 0; }
    void appendProtocolLog(const QString& line) override { protocolLines << line; }
    void appendDebugLog(const QString& line) override { debugLines << line; }
};

// The session as main() composes it, on a store of the test's own that names the port.
struct Fixture {
    TestStore settings;
    QTemporaryDir data;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<Session> session;
    RecordingWindow window;
    std::vector<LinkStatus> links;
    std::vector<DisplayValues> displays;

    explicit Fixture(const QString& port, bool debug = true)
    {
        settings.set(port, debug);
        store = std::make_unique<SettingsStore>(settings.location());
        session = std::make_unique<Session>(*store);
        session->setHistoryFile(data.filePath("save-history.csv")); // not the user's
        QObject::connect(session.get(), &Session::linkChanged,
                         [this](const LinkStatus& status) { links.push_back(status); });
        QObject::connect(session.get(), &Session::displayChanged,
                         [this](const DisplayValues& values) { displays.push_back(values); });
        session->attach(window);
        session->loadSettings();
    }
    ~Fixture() { session->detach(); }
    // Opens the port as the start does, with nothing shown.
    void start()
    {
        session->start([] {});
    }
};
