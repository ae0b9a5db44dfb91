#pragma once

#include "devicestate.h"
#include "protocol.h"

#include <QString>
#include <QStringList>

#include <optional>

// What brenvo-cli was asked to do: one command, its arguments and the options that apply to it.
struct Invocation {
    enum class Command {
        Ports,
        Find,
        Read,
        SaveValues,
        Apply,
        Step,
        Zero,
        Save,
        Reload,
        Watch,
        Record
    };
    Command command = Command::Read;
    QString words; // the command and its arguments as given, for the log: "step base big up"
    std::optional<QString> port;
    std::optional<QString> language; // "EN" or "HU"
    std::optional<QString> log;
    bool verbose = false;
    bool identify = false;
    bool json = false;
    bool noSave = false;
    bool yes = false;
    bool csv = false;
    QString file; // save-values, apply, record
    QString note;
    AdjustGroup group = AdjustGroup::Base;
    protocol::Step step = protocol::Step::SmallIncrease;
    std::optional<qint64> forMs; // record --for
};

// The outcome of reading the command line: an invocation, or the text to print and the exit
// code (--help and --version on standard output with 0, a wrong usage on standard error with 2).
struct Parsed {
    std::optional<Invocation> invocation;
    QString output;
    int exitCode = 0;
};

// `arguments` without the program's name.
Parsed ParseArguments(const QStringList& arguments);

// "90", "90s", "10m", "1h30m": the milliseconds, when it is a duration of at least a second.
std::optional<qint64> ParseDuration(const QString& text);

// What --help prints, naming every file the program reads or writes.
QString HelpText();

// The exit codes.
namespace exitcode
{
inline constexpr int Done = 0;
inline constexpr int FileFailed = 1;
inline constexpr int Usage = 2;
inline constexpr int PortNotOpened = 3;
inline constexpr int NoBoard = 4;
inline constexpr int Unexpected = 5;
} // namespace exitcode
