#pragma once

#include "cliarguments.h"
#include "consolewindow.h"
#include "session.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One run of brenvo-cli: the session as main() composes it for the window, on the user's settings
// store read for this run only, a console in place of the window, and one command over it.
class CliRun : public QObject
{
    Q_OBJECT
public:
    explicit CliRun(const Invocation& run);
    ~CliRun() override;

    // Runs the command; the exit code.
    int exec();

    // How long a command waits for the board: its values after the opening (about three of its
    // reports), the identity after them, an answer to a step.
    static constexpr int HearMs = 3000;
    static constexpr int IdentifyMs = 2000;
    static constexpr int AnswerMs = 2000;

private:
    int ports();
    int find();
    int read(bool identify, bool json);
    int saveValues();
    int apply();
    int step();
    int zero();
    int save();
    int reload();
    int watch();
    int record();

    // Opens the port, as the window's start does, with nothing sent: false with the exit code
    // set when it would not open (the box has said why).
    bool open();
    // Until the board has reported both values, and with `identify` its identity: false with
    // the exit code set when it was not heard.
    bool hear(bool identify);
    // Runs the event loop until `done`, an interruption, or `ms` (-1: no limit); whether done.
    bool waitFor(const std::function<bool()>& done, int ms);
    void check();
    // The samples since the last command that answer for the group alone (a step's answer).
    bool answered(AdjustGroup group) const;
    int fail(int code, const QString& message);
    QString text(const AddedText& text) const { return m_session.text(text); }
    QString valueLine(AdjustGroup group) const;
    QString told(unsigned flag, const std::string& field) const;
    void writeLog();

    Invocation m_run;
    SettingsStore m_store;
    ConsoleWindow m_window;
    Session m_session;
    std::function<bool()> m_done;
    std::function<void()> m_quit;
    bool m_interrupted = false;
    std::vector<BoardSample> m_samples; // since the last command sent
    std::optional<SaveResult> m_saveResult;
    std::optional<ApplyResult> m_applyResult;
    std::optional<BoardValues> m_before;
    int m_code = exitcode::Done;
    QString m_result; // for the log
};
