/*
 * Turns the words of a command line into a checked Invocation, or into the text and exit code to
 * end with. One pass separates plain words from options, so options may stand before or after the
 * command. The command is then looked up in a table that gives its argument count and its own
 * options, and only after that are the options matched to it and their values checked. The first
 * mistake found ends the parsing with a usage message. File and port names are passed on as text,
 * without being opened here.
 */
#include "cliarguments.h"

#include "datafiles.h"
#include "programfiles.h"
#include "tcomm.h"
#include "valuesfile.h"

#include <QDir>
#include <QRegularExpression>

#include <map>

namespace
{

using Command = Invocation::Command;

// One row of the command table, from which the parser takes both its lookup and its checks.
struct CommandForm {
    const char* name;
    Command command;
    int arguments;       // the words after the command's name
    QStringList options; // of its own, beside every command's
};

// A new command needs a row here and its text in HelpText; an option of its own that takes a value
// must also be in ValueOptions, or it is parsed as a switch.
const CommandForm Commands[] = {
    {"ports", Command::Ports, 0, {}},
    {"find", Command::Find, 0, {}},
    {"read", Command::Read, 0, {"identify", "json"}},
    {"save-values", Command::SaveValues, 1, {"note"}},
    {"apply", Command::Apply, 1, {"no-save", "yes"}},
    {"step", Command::Step, 3, {}},
    {"zero", Command::Zero, 0, {}},
    {"save", Command::Save, 0, {}},
    {"reload", Command::Reload, 0, {}},
    {"watch", Command::Watch, 0, {"csv"}},
    {"record", Command::Record, 1, {"for"}},
};

// Accepted with every command. The two lists overlap: this one says where an option is allowed,
// the next whether it takes a value, so verbose is here only and note there only.
const QStringList CommonOptions{"port", "language", "log", "verbose"};
const QStringList ValueOptions{"port", "language", "log", "note", "for"};

// Ends the parsing with no invocation, the reason and the usage exit code.
Parsed Wrong(const QString& why)
{
    return {std::nullopt, "brenvo-cli: " + why + "\nSee brenvo-cli --help.\n", exitcode::Usage};
}

} // namespace

// The parts must come in the order hours, minutes, seconds, and a number without a letter counts
// as seconds: "1h30m" gives (3600 + 1800) * 1000 = 5400000 ms, while "1h30" is one hour and 30
// seconds.
std::optional<qint64> ParseDuration(const QString& text)
{
    // The digit limits keep the sum far from overflow: the largest text accepted comes to
    // 1959996339 s, about 1.96e12 ms, which a qint64 holds easily.
    static const QRegularExpression form("^(?:(\\d{1,5})h)?(?:(\\d{1,7})m)?(?:(\\d{1,9})s?)?$");
    const QRegularExpressionMatch match = form.match(text);
    // Every part of the pattern is optional, so an empty text would match it and has to be refused
    // separately.
    if (text.isEmpty() || !match.hasMatch())
        return std::nullopt;
    // A part that was not given is captured as an empty string, which converts to 0.
    const qint64 ms = (match.captured(1).toLongLong() * 3600 + match.captured(2).toLongLong() * 60 +
                       match.captured(3).toLongLong()) *
                      1000;
    // The parts are whole seconds, so this refuses only a total of zero, such as "0s" or "0h0m".
    if (ms < 1000)
        return std::nullopt;
    return ms;
}

Parsed ParseArguments(const QStringList& arguments)
{
    // Being sorted by name, the map makes the check against the command report the alphabetically
    // first misplaced option, not the first one typed.
    std::map<QString, QString> options; // name -> value ("" for a switch)
    QStringList words;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Answered as soon as it is met: mistakes after it go unnoticed, while one before it is
        // reported instead.
        if (argument == "-h" || argument == "--help" || argument == "-?")
            return {std::nullopt, HelpText(), exitcode::Done};
        if (argument == "-v" || argument == "--version")
            return {std::nullopt, QString("brenvo-cli %1\n").arg(BRENVO_VERSION), exitcode::Done};
        // A lone "-" counts as a word, but "--" and anything else starting with a single dash is
        // refused, so a file name beginning with a dash has to be given with a path, such as
        // "./-x".
        if (!argument.startsWith("--") || argument == "--") {
            if (argument.startsWith('-') && argument.size() > 1)
                return Wrong("unknown option " + argument);
            words << argument;
            continue;
        }
        QString name = argument.mid(2);
        std::optional<QString> value;
        // Splits at the first equals sign only, so "--note=a=b" gives the note "a=b". "--port="
        // gives an empty value, which is not the same as no value.
        if (const qsizetype equals = name.indexOf('='); equals >= 0) {
            value = name.mid(equals + 1);
            name = name.left(equals);
        }
        // The command may not have been read yet, so here an option only has to belong to some
        // command; whether it fits the one given is checked after the loop.
        const bool takesValue = ValueOptions.contains(name);
        if (!takesValue && !CommonOptions.contains(name)) {
            bool known = false;
            for (const CommandForm& form : Commands)
                known = known || form.options.contains(name);
            if (!known)
                return Wrong("unknown option --" + name);
        }
        // The next argument is taken whatever it looks like: "--note --json" makes "--json" the
        // note and does not turn on JSON.
        if (takesValue && !value) {
            if (i + 1 >= arguments.size())
                return Wrong("--" + name + " needs a value");
            value = arguments[++i];
        }
        if (!takesValue && value)
            return Wrong("--" + name + " takes no value");
        if (options.count(name))
            return Wrong("--" + name + " is given twice");
        // A switch is stored with an empty value; later only its presence counts.
        options[name] = value.value_or(QString());
    }
    if (words.isEmpty())
        return Wrong("no command given");
    const CommandForm* form = nullptr;
    // Names are compared whole and with their case, so "Read" is unknown.
    for (const CommandForm& candidate : Commands) {
        if (words.front() == candidate.name)
            form = &candidate;
    }
    if (!form)
        return Wrong("unknown command " + words.front());
    // The command's own name is not counted. Once this has passed, words[1] up to
    // words[form->arguments] can be read without further checks.
    if (words.size() - 1 != form->arguments) {
        return Wrong(QString("%1 takes %2")
                         .arg(form->name, form->arguments == 0   ? QString("no arguments")
                                          : form->arguments == 1 ? QString("one argument")
                                                                 : QString("three arguments")));
    }
    // The second half of the option check: "find --json" gets through the loop because read has
    // that option, and is refused here.
    for (const auto& [name, value] : options) {
        if (!CommonOptions.contains(name) && !form->options.contains(name))
            return Wrong(QString("--%1 is not an option of %2").arg(name, form->name));
    }

    Invocation run;
    run.command = form->command;
    // For the log only: the spaces between words cannot be told from spaces inside a file name, so
    // the file is taken from words[1] below.
    run.words = words.join(' ');
    // Keeps an option that was not given (no value) apart from one given empty, which the checks
    // on port and log rely on.
    auto option = [&](const char* name) -> std::optional<QString> {
        const auto found = options.find(name);
        if (found == options.end())
            return std::nullopt;
        return found->second;
    };
    run.port = option("port");
    if (run.port && run.port->isEmpty())
        return Wrong("--port needs a port's name");
    if (const std::optional<QString> language = option("language")) {
        // Either case is accepted, and the code is stored in capitals: "hu" becomes "HU".
        const QString code = language->toUpper();
        if (code != "EN" && code != "HU")
            return Wrong("--language is EN or HU");
        run.language = code;
    }
    run.log = option("log");
    if (run.log && run.log->isEmpty())
        return Wrong("--log needs a file");
    run.verbose = option("verbose").has_value();
    run.identify = option("identify").has_value();
    run.json = option("json").has_value();
    run.noSave = option("no-save").has_value();
    run.yes = option("yes").has_value();
    run.csv = option("csv").has_value();
    run.note = option("note").value_or(QString());
    // QString's size counts UTF-16 units, so a character outside the basic plane, such as an
    // emoji, counts as two.
    if (run.note.size() > ValuesFileNoteLimit)
        return Wrong(QString("the note is longer than %1 characters").arg(ValuesFileNoteLimit));
    // Each command in the table with exactly one argument takes a file; a new one with another
    // kind of argument would need its own case here. The word can still be empty when the shell
    // passes "".
    if (form->arguments == 1) {
        run.file = words[1];
        if (run.file.isEmpty())
            return Wrong(QString("%1 needs a file").arg(form->name));
    }
    // All three words are checked before any is used, so the choices below need only test one of
    // each pair: "step base big up" gives Base and BigIncrease.
    if (run.command == Command::Step) {
        const QString group = words[1];
        const QString size = words[2];
        const QString way = words[3];
        if ((group != "base" && group != "coldstart") || (size != "small" && size != "big") ||
            (way != "up" && way != "down"))
            return Wrong("step takes base|coldstart small|big up|down");
        run.group = group == "base" ? AdjustGroup::Base : AdjustGroup::Coldstart;
        const bool up = way == "up";
        run.step = size == "small"
                       ? (up ? protocol::Step::SmallIncrease : protocol::Step::SmallDecrease)
                       : (up ? protocol::Step::BigIncrease : protocol::Step::BigDecrease);
    }
    // A failed conversion must be reported here, since an empty forMs otherwise means that no
    // duration was given.
    if (const std::optional<QString> duration = option("for")) {
        run.forMs = ParseDuration(*duration);
        if (!run.forMs)
            return Wrong("--for takes a duration such as 90s, 10m or 1h30m");
    }
    return {run, {}, exitcode::Done};
}

// The text is kept by hand, so a change to the command table or the option lists has to be
// repeated in it.
QString HelpText()
{
    const QString data = QDir::toNativeSeparators(InstalledDataFolder());
    // Both places are filled by a single arg call with two strings, so a "%1" or "%2" that happens
    // to be in an inserted path is left as it is. Two chained calls would replace it.
    return QString(
               R"(Usage: brenvo-cli COMMAND [ARGUMENTS] [OPTIONS]

Sets up the Brenvo injector pulse modifier over a serial line (19200 bit/s, 8N2) without a
window, with the same port names, the same opening and advice, the same reading of the board's
lines and the same demo board as the brenvo window. It sends the board only what the command
needs: ports, find, read (without --identify), watch and record send nothing at all.

Commands:
  ports                 the serial ports, one a line, as the settings dialog names them
  find                  listens on every port, sending nothing, and tells what each one
                        carries, as Find board in the settings dialog does
  read [--identify] [--json]
                        listens until the board has reported both values (at most 3 s) and
                        prints them, the ADC reading and the power-up count; --identify also
                        sends the rescan's commands (I, $00, $01, $02) and prints the board's
                        identity; --json prints one JSON object instead
  save-values FILE [--note TEXT]
                        read --identify into the values file FILE (.brenvo)
  apply FILE [--no-save] [--yes]
                        brings the board to the values of the values file FILE one step at a
                        time, saves them to its EEPROM and checks its next report, as the
                        window does; --no-save leaves them unsaved; a file of another board
                        (another product id), or values the board's steps cannot reach
                        exactly (the nearest reachable is named), need --yes
  step base|coldstart small|big up|down
                        one step, printing the board's answer
  zero                  sets both values to 0, printing the board's answer
  save                  saves the values to the board's EEPROM, printing its answer
  reload                reloads the values from the board's EEPROM, printing its answer
  watch [--csv]         prints each line of the board until interrupted (Ctrl+C); --csv
                        prints the recording's rows instead
  record FILE [--for DURATION]
                        records to FILE as File > Record... does, until interrupted or for
                        DURATION (90s, 10m, 1h30m)

Options of every command:
  --port NAME           the port (ttyUSB0, COM3, a device path; Demo is the simulated board
                        inside the program); without it, the port chosen in the window
  --language EN|HU      the language of the messages; without it, the window's
  --log FILE            appends one CSV row per run to FILE: time, command, port, product
                        id, firmware, the values before and after, result, exit code
  --verbose             the debug log on standard error
  -h, --help            prints this text
  -v, --version         prints the version

Exit codes:
  0  done (apply: the values verified on the board)
  1  a file could not be read or written
  2  wrong usage
  3  the port cannot be opened (the advice on standard error, as the window's box says it)
  4  no board heard
  5  the board answered otherwise than expected: apply not verified, a file of another board
     or values not reachable without --yes, a step or reload not answered, a failed save

Files the brenvo window writes (brenvo-cli reads the settings and never writes them; save and
apply add to the save history and the restore points as the window does):
%1
Files of brenvo-cli's own:
  FILE of save-values and of record
      written (replaced); FILE of apply is read
  FILE of --log
      appended to
  Language_EN.ini, Language_HU.ini
      read from the working directory, or else from %2
)")
        .arg(ProgramFilesHelp(), data);
}
