#pragma once

#include "sessionwindow.h"

#include <QString>

#include <functional>

// What the session shows in the window's boxes and panes, on the console: every box on standard
// error as the window's box words it, the debug log there too with --verbose, and each line of
// the board to whoever follows them (watch).
class ConsoleWindow : public SessionWindow
{
public:
    explicit ConsoleWindow(bool verbose) : m_verbose(verbose) {}

    // The board's lines as the protocol pane has them (in debug mode), one at a time.
    void followLines(std::function<void(const QString&)> follower)
    {
        m_lines = std::move(follower);
    }
    // The boxes told so far.
    int errors() const { return m_errors; }
    const QString& lastSaveText() const { return m_saveText; }

    void showErrorBox(const std::string& message, const QString& informative) override;
    void showSaveResult(const QString& caption, const QString& text) override;
    void showNotice(const QString& caption, const QString& text) override;
    void holdLogs() override {}
    void releaseLogs() override {}
    void appendProtocolLog(const QString& line) override;
    void appendDebugLog(const QString& line) override;

private:
    bool m_verbose;
    int m_errors = 0;
    QString m_saveText;
    std::function<void(const QString&)> m_lines;
};
