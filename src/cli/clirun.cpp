/*
 * Runs one command against a board through a session and turns the outcome into console text, an
 * exit code and, if asked, a log row. exec() picks the command's method; those that need the
 * session's port go through open() or hear(), then block in waitFor(), a nested event loop. The
 * session's signals store what arrived in members and call check(), which ends that loop once the
 * awaited condition holds or the user interrupts. When open() or hear() returns false, the exit
 * code is already in m_code and the command returns it. m_before, m_result and m_code collect what
 * writeLog() puts down at the end.
 */
#include "clirun.h"

#include "boardfinder.h"
#include "console.h"
#include "decode.h"
#include "interpreter.h"
#include "portlist.h"
#include "recorder.h"
#include "runlog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace
{

using Command = Invocation::Command;

// What the rescan's commands after "I" ask for: the product's id, date and item id. Their
// answers are the last of it.
constexpr unsigned IdentityAnswers =
    Reported::ProductId | Reported::ProductId << 1 | Reported::ProductId << 2;

// The flags answered() looks at when it tells an answer for one value from a report that carries
// several. Flags outside this mask do not count against a sample.
constexpr unsigned ValueFlags = Reported::Base | Reported::Coldstart | Reported::Adc |
                                Reported::PowerupCount | Reported::EngineTemperature;

// Only what the command line gave is filled in; a port or language left out keeps the default of
// ThisRun.
SettingsStore::ThisRun ThisRunOf(const Invocation& run)
{
    SettingsStore::ThisRun thisRun;
    if (run.port)
        thisRun.port = run.port->toStdString();
    if (run.language)
        thisRun.language = run.language->toStdString();
    // The board's lines reach the protocol pane only in debug mode: watch prints them.
    thisRun.debug = run.verbose || (run.command == Command::Watch && !run.csv);
    return thisRun;
}

// Each arg() fills the lowest marker left, so the order of the calls is the order in the text. The
// bare percent signs have no digit after them and stay as they are.
QString ValuesText(const BoardValues& values)
{
    return QString("%1 % (%2), %3 %")
        .arg(QString::number(BasePercent(values.baseRaw), 'f', 2))
        .arg(values.baseRaw)
        .arg(values.coldstartPercent);
}

} // namespace

// The run's overrides go into the store here, ahead of loadSettings() in exec(), and the signals
// are connected before a port is opened, so nothing reported during the opening is missed.
CliRun::CliRun(const Invocation& run) : m_run(run), m_window(run.verbose), m_session(m_store)
{
    m_store.keepForThisRun(ThisRunOf(run));
    // Whatever the board or the link did may be what a wait waits for.
    connect(&m_session, &Session::sampled, this, [this](const BoardSample& sample) {
        // Stored before check(), since the condition check() tests may search m_samples through
        // answered(). The two result handlers below keep the same order.
        m_samples.push_back(sample);
        check();
    });
    connect(&m_session, &Session::happened, this, &CliRun::check);
    connect(&m_session, &Session::linkChanged, this, &CliRun::check);
    connect(&m_session, &Session::displayChanged, this, &CliRun::check);
    connect(&m_session, &Session::saveOutcome, this, [this](SaveResult result) {
        m_saveResult = result;
        check();
    });
    connect(&m_session, &Session::applyFinished, this, [this](const ApplyResult& result) {
        m_applyResult = result;
        check();
    });
}

// Members are destroyed only after this body has run, so the window still exists while the session
// is detached from it.
CliRun::~CliRun()
{
    m_session.detach();
}

int CliRun::exec()
{
    m_session.attach(m_window);
    m_session.loadSettings();
    // These three have something to finish when interrupted: an apply is stopped through the
    // session, a watch writes its last row, a recording is stopped. The other commands install no
    // handler, so the signal keeps its usual effect.
    if (m_run.command == Command::Apply || m_run.command == Command::Watch ||
        m_run.command == Command::Record) {
        OnInterrupt([this] {
            // Set before the apply is stopped, so that a check() reached from there already sees
            // it. It is not cleared again: a later waitFor() whose condition does not hold returns
            // at once.
            m_interrupted = true;
            if (m_session.applying())
                m_session.stopApply();
            check();
        });
    }
    switch (m_run.command) {
    case Command::Ports:
        m_code = ports();
        break;
    case Command::Find:
        m_code = find();
        break;
    case Command::Read:
        m_code = read(m_run.identify, m_run.json);
        break;
    case Command::SaveValues:
        m_code = saveValues();
        break;
    case Command::Apply:
        m_code = apply();
        break;
    case Command::Step:
        m_code = step();
        break;
    case Command::Zero:
        m_code = zero();
        break;
    case Command::Save:
        m_code = save();
        break;
    case Command::Reload:
        m_code = reload();
        break;
    case Command::Watch:
        m_code = watch();
        break;
    case Command::Record:
        m_code = record();
        break;
    }
    // A box asked for while a line was handled is shown from the event loop.
    QCoreApplication::processEvents();
    // The log comes last because it needs the command's final code and result, and it may itself
    // change m_code; hence m_code is returned only after it.
    if (m_run.log)
        writeLog();
    return m_code;
}

// Prints the message to standard error, keeps it for the log and hands the code back, so that a
// command can end with "return fail(...)". It does not set m_code: exec() does that from the
// returned value, and hear() assigns it itself.
int CliRun::fail(int code, const QString& message)
{
    if (!message.isEmpty())
        WriteErr(message + "\n");
    m_result = message;
    return code;
}

void CliRun::check()
{
    // m_quit is set only while waitFor() runs its loop, so a signal that arrives outside a wait
    // does nothing here beyond what its handler has stored.
    if (m_quit && (m_interrupted || (m_done && m_done())))
        m_quit();
}

// The condition is tested before the interruption, so something that has already happened counts
// even after Ctrl+C. Only one condition and one loop are kept in the members, so a wait must not
// be started from within another.
bool CliRun::waitFor(const std::function<bool()>& done, int ms)
{
    if (done())
        return true;
    if (m_interrupted)
        return false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A negative time leaves the timer unstarted, and only the condition or an interruption ends
    // the loop. With 0 the timer fires as soon as the loop runs.
    if (ms >= 0)
        deadline.start(ms);
    m_done = done;
    m_quit = [&loop] { loop.quit(); };
    loop.exec();
    // m_quit refers to the local loop and has to be cleared before that goes out of scope;
    // otherwise a later check() would call into a dead object.
    m_quit = nullptr;
    m_done = nullptr;
    // Asked again instead of remembering what ended the loop: a condition that became true just at
    // the deadline still counts.
    return done();
}

bool CliRun::open()
{
    // Texts first, then the port, with nothing sent; a language file that cannot be read is
    // told, and the messages stay English.
    m_session.start([] {});
    // The result is set directly and not through fail(), which would print a second message after
    // the box.
    if (m_session.link().state != LinkState::NoPort)
        return true;
    m_code = exitcode::PortNotOpened;
    m_result = "the port cannot be opened";
    return false;
}

bool CliRun::hear(bool identify)
{
    if (!open())
        return false;
    // The rescan is sent before the first wait, so its answers can arrive while the values are
    // still awaited. With the wait for the identity a silent rescan costs at most 3000 + 2000 ms.
    if (identify)
        m_session.rescan();
    // The status line carries the ADC reading and the power-up count too; the identity's
    // records may bring the two values before it.
    constexpr unsigned status = Reported::Adc | Reported::PowerupCount;
    waitFor([this] { return m_session.liveValues() && (m_session.received() & status) == status; },
            HearMs);
    // Only the two values are required. If they came but the ADC reading or the power-up count did
    // not, the wait above runs out and the command goes on without them.
    if (!m_session.liveValues()) {
        m_code = fail(exitcode::NoBoard, text(added::CliNoBoard)
                                             .arg(QString::fromStdString(m_session.portName()))
                                             .arg(HearMs / 1000));
        return false;
    }
    // A missing identity is only a warning: hear() still returns true, and the callers must cope
    // with fields the board has not told.
    if (identify &&
        !waitFor([this] { return (m_session.received() & IdentityAnswers) == IdentityAnswers; },
                 IdentifyMs))
        WriteErr(text(added::CliNoIdentity) + "\n");
    // Taken before the command sends its change, so the log can show the values on both sides of
    // it.
    m_before = m_session.liveValues();
    return true;
}

// A sample counts if, among ValueFlags, it has the group's flag and no other. For the base, a
// sample with Base alone matches, while one with Base, Coldstart and Adc does not. Callers clear
// m_samples just before sending, so older samples cannot pass for the answer.
bool CliRun::answered(AdjustGroup group) const
{
    const unsigned alone = group == AdjustGroup::Base ? Reported::Base : Reported::Coldstart;
    for (const BoardSample& sample : m_samples) {
        if ((sample.reported & ValueFlags) == alone)
            return true;
    }
    return false;
}

QString CliRun::told(unsigned flag, const std::string& field) const
{
    // Without its flag the field has not been received; the result is then empty, whatever the
    // state holds.
    if (!(m_session.received() & flag))
        return {};
    QString value = Decode(field);
    while (value.endsWith('\r') || value.endsWith('\n'))
        value.chop(1);
    return value.trimmed();
}

// Uses the text the display shows, so the console and the window's display agree. For the base the
// raw correction follows in brackets.
QString CliRun::valueLine(AdjustGroup group) const
{
    const DeviceState board = m_session.board();
    if (group == AdjustGroup::Base) {
        return text(added::TrendBase) + ": " + Decode(m_session.display().baseText) + " (" +
               QString::number(board.baseCorrection) + ")";
    }
    return text(added::TrendColdstart) + ": " + Decode(m_session.display().coldstartText);
}

int CliRun::ports()
{
    // The texts only: no port is opened.
    m_session.setLanguage(m_session.language());
    // The demo port is put in front of the system's ports, so the list has at least one entry.
    QList<PortEntry> entries{PortEntry{TComm::DemoName, {}, {}, {}}};
    entries += SystemPorts();
    QString out;
    // Starts out true when the user has chosen no port, which keeps the extra row below from being
    // printed for a port that was not picked.
    bool configuredListed = !m_session.portChosen();
    const QString configured = QString::fromStdString(m_session.portName());
    for (const PortEntry& port : entries) {
        // Compared before the demo port's "continue", so a configured demo port counts as listed
        // too. Case is ignored: "com3" finds "COM3".
        configuredListed =
            configuredListed || port.name.compare(configured, Qt::CaseInsensitive) == 0;
        if (port.name == TComm::DemoName) {
            out += port.name + "\t" + text(added::DemoPort) + "\n";
            continue;
        }
        // As the settings dialog labels it.
        out += port.name + "\t" + PortLabel(port) + "\n";
    }
    // A pseudo-terminal, a by-id name, an unplugged adapter: the port in use all the same.
    if (!configuredListed) {
        out += configured + "\t" +
               (Session::portPresent(m_session.portName())
                    ? configured
                    : configured + " - " + text(added::PortNotPresent)) +
               "\n";
    }
    WriteOut(out);
    m_result = QString::number(entries.size()) + " ports";
    return exitcode::Done;
}

int CliRun::find()
{
    m_session.setLanguage(m_session.language());
    QStringList listed;
    for (const PortEntry& port : SystemPorts())
        listed << port.name;
    // Passed on as a candidate only if the user chose it; otherwise it is empty and the candidates
    // come from the system's list.
    const QString configured =
        m_session.portChosen() ? QString::fromStdString(m_session.portName()) : QString();
    const QStringList candidates = BoardFinder::Candidates(listed, configured);
    if (candidates.isEmpty())
        return fail(exitcode::NoBoard, text(added::FindNoPorts));
    BoardFinder finder;
    bool finished = false;
    // The flag is set before check(), because it is the very condition the wait below tests.
    connect(&finder, &BoardFinder::finished, this, [&] {
        finished = true;
        check();
    });
    finder.start(candidates, {});
    // The finder ends itself after its listening time; the bound is for a system that hangs.
    waitFor([&] { return finished; }, BoardFinder::ListenMs + 10000);
    // Called whether the finder finished or the bound ran out, so it is no longer at work when its
    // outcomes are read.
    finder.stop();
    using Kind = BoardFinder::Outcome::Kind;
    QString out;
    for (const BoardFinder::Outcome& outcome : finder.outcomes()) {
        switch (outcome.kind) {
        case Kind::Board:
            out += outcome.firmwareVersion.isEmpty()
                       ? text(added::FindBoard).arg(outcome.port)
                       : text(added::FindBoardVersion).arg(outcome.port, outcome.firmwareVersion);
            break;
        case Kind::Silent:
            out += text(added::FindSilent).arg(outcome.port);
            break;
        case Kind::OtherData:
            out += text(added::FindOtherData).arg(outcome.port);
            break;
        case Kind::Busy:
            // Names the program and its process id when the holder is known, and otherwise speaks
            // of another program.
            out += text(added::FindBusy)
                       .arg(outcome.port, outcome.holder
                                              ? text(added::Holder)
                                                    .arg(outcome.holder->program,
                                                         QString::number(outcome.holder->pid))
                                              : text(added::AnotherProgram));
            break;
        case Kind::NoPermission:
            out += text(added::FindNoPermission).arg(outcome.port);
            break;
        case Kind::NotSerial:
            out += text(added::FindNotSerial).arg(outcome.port);
            break;
        case Kind::NotPresent:
            out += text(added::FindNotPresent).arg(outcome.port);
            break;
        case Kind::NotOpened:
        case Kind::InUseHere:
            out += text(added::FindNotOpened).arg(outcome.port);
            break;
        }
        out += "\n";
    }
    WriteOut(out);
    const QStringList boards = finder.boards();
    // The line for each port has been printed by now, also when no board was found; the failure
    // adds its message on standard error and the exit code.
    if (boards.isEmpty())
        return fail(exitcode::NoBoard, text(added::FindNone));
    m_result = boards.join(' ');
    return exitcode::Done;
}

int CliRun::read(bool identify, bool json)
{
    if (!hear(identify))
        return m_code;
    const DeviceState board = m_session.board();
    const unsigned received = m_session.received();
    const BoardValues values = *m_session.liveValues();
    m_result = ValuesText(values);
    // One row of the identity table, which serves both output forms: label for the text, key for
    // the JSON object, flag to tell whether the board sent the field, and a member pointer to read
    // it from the state.
    struct Told {
        AddedText label;
        const char* key;
        unsigned flag;
        std::string DeviceState::*field;
    };
    // The product's answers have consecutive flags counted from ProductId, hence the shifts. The
    // step from 3 to 5 passes over one flag that is not shown here.
    const Told identity[] = {
        {added::InfoProductId, "product_id", Reported::ProductId, &DeviceState::productId},
        {added::InfoProductDate, "product_date", Reported::ProductId << 1,
         &DeviceState::productDate},
        {added::InfoProductItemId, "item_id", Reported::ProductId << 2,
         &DeviceState::productItemId},
        {added::InfoControllerType, "controller_type", Reported::ProductId << 3,
         &DeviceState::controllerType},
        {added::InfoProductName, "product_name", Reported::ProductId << 5,
         &DeviceState::productName},
        {added::InfoFirmwareVersion, "firmware_version", Reported::FirmwareVersion,
         &DeviceState::firmwareVersion},
        {added::InfoFirmwareDate, "firmware_date", Reported::FirmwareDate,
         &DeviceState::firmwareDate},
    };
    if (json) {
        // The percentage is rounded to two decimals: 12.3456 becomes 1234.56, rounds to 1235 and
        // is written as 12.35. The raw value beside it stays exact.
        QJsonObject object{{"port", QString::fromStdString(m_session.portName())},
                           {"base_raw", values.baseRaw},
                           {"base_percent", std::round(BasePercent(values.baseRaw) * 100) / 100},
                           {"coldstart_percent", values.coldstartPercent}};
        // These keys are left out when the board has not reported the value, so a reader of the
        // JSON can tell "not told" from zero.
        if (received & Reported::Adc)
            object["adc"] = board.adcValue;
        if (received & Reported::PowerupCount)
            object["powerup_count"] = board.powerupCount;
        if (received & Reported::EngineTemperature)
            object["engine_temperature"] = board.engineTemperature;
        // The "board" object is there whenever the identity was asked for, and is empty if no
        // answer came.
        if (identify) {
            QJsonObject about;
            for (const Told& row : identity) {
                if (received & row.flag)
                    about[row.key] = told(row.flag, board.*row.field);
            }
            object["board"] = about;
        }
        WriteOut(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + "\n");
        return exitcode::Done;
    }
    QString out = text(added::InfoPort) + ": " + QString::fromStdString(m_session.portName()) +
                  "\n" + valueLine(AdjustGroup::Base) + "\n" + valueLine(AdjustGroup::Coldstart) +
                  "\n";
    if (received & Reported::Adc)
        out += text(added::InfoAdc) + ": " + QString::number(board.adcValue) + "\n";
    if (received & Reported::PowerupCount)
        out += text(added::InfoPowerupCount) + ": " + QString::number(board.powerupCount) + "\n";
    if (received & Reported::EngineTemperature)
        out += text(added::InfoEngineTemperature) + ": " +
               QString::number(board.engineTemperature) + "\n";
    if (identify) {
        for (const Told& row : identity) {
            if (received & row.flag)
                out += text(row.label) + ": " + told(row.flag, board.*row.field) + "\n";
        }
    }
    WriteOut(out);
    return exitcode::Done;
}

int CliRun::saveValues()
{
    // The identity is asked for so that the file can name its board. If the board does not tell
    // it, hear() only warns and the file is written all the same.
    if (!hear(true))
        return m_code;
    const ValuesFile values = m_session.valuesFile(m_run.note);
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed or short
    // write leaves an existing file as it was.
    QSaveFile file(m_run.file);
    const QByteArray bytes = WriteValuesFile(values);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return fail(exitcode::FileFailed,
                    text(added::CliValuesNotWritten)
                        .arg(QDir::toNativeSeparators(m_run.file), file.errorString()));
    }
    m_result = text(added::CliValuesWritten).arg(QDir::toNativeSeparators(m_run.file));
    WriteOut(m_result + "\n" + ValuesText({values.baseRaw, values.coldstartPercent}) + "\n");
    return exitcode::Done;
}

int CliRun::apply()
{
    // Read before the port is opened: an unreadable file ends the command without touching the
    // board.
    const ValuesFileRead read = ReadValuesFileAt(m_run.file);
    if (!read.values) {
        return fail(exitcode::FileFailed,
                    text(added::CliValuesUnreadable)
                        .arg(QDir::toNativeSeparators(m_run.file), read.problem));
    }
    const ValuesFile& file = *read.values;
    // Only a file that names its board needs the board's name: nothing else is asked of it.
    if (!hear(file.productId.has_value()))
        return m_code;
    if (file.productId) {
        const std::optional<QString> board = m_session.productId();
        // A board that told no id counts as an empty one, so it does not match a file that names a
        // board. The yes option lets the values go to a different or unnamed board.
        const QString boardId = board ? board->trimmed() : QString();
        if (boardId != file.productId->trimmed() && !m_run.yes) {
            return fail(exitcode::Unexpected,
                        text(added::CliOtherBoard)
                            .arg(QDir::toNativeSeparators(m_run.file), *file.productId,
                                 board ? boardId : text(added::CliBoardNotTold)));
        }
    }
    BoardValues target{file.baseRaw, file.coldstartPercent};
    // The plan's sizes may still be unknown; the apply finds an unreachable target on its way.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // On the first pass there may be no plan yet, and the apply runs without one. If it ends
        // as unreachable, the second pass plans again; an inexact plan then either ends the
        // command or, with the yes option, replaces the target by the values it reaches. A second
        // unreachable end is final.
        const std::optional<ApplyPlan> plan = m_session.planApply(target);
        if (plan && !plan->exact) {
            if (!m_run.yes) {
                return fail(
                    exitcode::Unexpected,
                    text(added::CliUnreachable).arg(ValuesText(target), ValuesText(plan->reaches)));
            }
            target = plan->reaches;
        }
        // Cleared for each attempt, or the wait below would end at once on the result of the
        // previous one.
        m_applyResult.reset();
        m_session.apply(target, !m_run.noSave);
        waitFor([this] { return m_applyResult.has_value(); }, -1);
        if (!m_applyResult) // interrupted before it could start
            return fail(exitcode::Unexpected, text(added::ApplyStopped));
        if (m_applyResult->end != ApplyEnd::Unreachable)
            break;
    }
    const ApplyResult& result = *m_applyResult;
    // What counts as success depends on the save: without one, reaching the target is enough; with
    // one, only a verified end is, and a mere Reached gives a failing exit code.
    const bool done = result.end == (m_run.noSave ? ApplyEnd::Reached : ApplyEnd::Verified);
    if (!done)
        return fail(exitcode::Unexpected, result.reason);
    m_result = result.reason;
    WriteOut(result.reason + "\n" + valueLine(AdjustGroup::Base) + "\n" +
             valueLine(AdjustGroup::Coldstart) + "\n");
    return exitcode::Done;
}

int CliRun::step()
{
    if (!hear(false))
        return m_code;
    // Cleared after hear() and right before the step is sent, so that only samples from here on
    // can count as its answer.
    m_samples.clear();
    m_session.step(m_run.group, m_run.step);
    if (!waitFor([this] { return answered(m_run.group); }, AnswerMs))
        return fail(exitcode::Unexpected, text(added::CliNoAnswer).arg(m_run.words));
    m_result = valueLine(m_run.group);
    WriteOut(m_result + "\n");
    return exitcode::Done;
}

int CliRun::zero()
{
    if (!hear(false))
        return m_code;
    m_samples.clear();
    m_session.zero();
    // Both groups must answer, each in a sample of its own: one sample that carries both values
    // satisfies neither test in answered().
    if (!waitFor([this] { return answered(AdjustGroup::Base) && answered(AdjustGroup::Coldstart); },
                 AnswerMs))
        return fail(exitcode::Unexpected, text(added::CliNoAnswer).arg(m_run.words));
    m_result = valueLine(AdjustGroup::Base) + ", " + valueLine(AdjustGroup::Coldstart);
    WriteOut(valueLine(AdjustGroup::Base) + "\n" + valueLine(AdjustGroup::Coldstart) + "\n");
    return exitcode::Done;
}

int CliRun::save()
{
    if (!hear(false))
        return m_code;
    // Cleared first, so that the wait ends only on an outcome reported from here on.
    m_saveResult.reset();
    m_session.save();
    // The session tells a save the board does not acknowledge in time as not confirmed.
    waitFor([this] { return m_saveResult.has_value(); }, Session::AcknowledgementMs + AnswerMs);
    const QString said = m_window.lastSaveText();
    // An empty optional is not equal to Done, so a save without any outcome fails here too. The
    // window's text is preferred, and the general "no answer" stands in when there is none.
    if (m_saveResult != SaveResult::Done)
        return fail(exitcode::Unexpected,
                    said.isEmpty() ? text(added::CliNoAnswer).arg(m_run.words) : said);
    m_result = said;
    WriteOut(said + "\n");
    return exitcode::Done;
}

int CliRun::reload()
{
    if (!hear(false))
        return m_code;
    constexpr unsigned acknowledged = Reported::ReloadOk | Reported::ReloadFailed;
    // The acknowledgement bits already set are remembered and masked out, so that only a bit that
    // appears after the command counts. With none set before, ReloadOk makes the answer nonzero
    // and ReloadFailed absent, which is success.
    const unsigned before = m_session.received() & acknowledged;
    m_samples.clear();
    m_session.reload();
    const auto answer = [this, before] { return (m_session.received() & acknowledged) & ~before; };
    if (!waitFor([&] { return answer() != 0; }, Session::AcknowledgementMs))
        return fail(exitcode::Unexpected, text(added::CliNoAnswer).arg(m_run.words));
    if (answer() & Reported::ReloadFailed)
        return fail(exitcode::Unexpected, text(added::CliReloadFailed));
    // The board reports the values it reloaded.
    waitFor([this] { return answered(AdjustGroup::Base) && answered(AdjustGroup::Coldstart); },
            AnswerMs);
    // Reached also when the wait for the values ran out: the acknowledgement decides about
    // success, and the values printed are the latest ones known.
    m_result = valueLine(AdjustGroup::Base) + ", " + valueLine(AdjustGroup::Coldstart);
    WriteOut(valueLine(AdjustGroup::Base) + "\n" + valueLine(AdjustGroup::Coldstart) + "\n");
    return exitcode::Done;
}

int CliRun::watch()
{
    QElapsedTimer elapsed;
    BoardSample last;
    // Standard output is read by programs: the plain form.
    auto row = [&](const QDateTime& time, const QString& event, const QString& note,
                   LinkState link) {
        RecordingRow line;
        line.time = time;
        // Every row, events included, carries the latest sample's values, since an event brings
        // none of its own; the time counts from just before the head is written.
        line.elapsedSeconds = double(elapsed.elapsed()) / 1000.0;
        line.values = last;
        line.link = link;
        line.event = event;
        line.note = note;
        line.demo = m_session.demo();
        WriteOut(QString::fromUtf8(RecordingRowLine(line, PlainForm)));
    };
    QMetaObject::Connection samples;
    QMetaObject::Connection events;
    if (m_run.csv) {
        // Connected before open(), so that the events of the opening get their rows as well.
        samples = connect(&m_session, &Session::sampled, this, [&](const BoardSample& sample) {
            last = sample;
            row(sample.time, {}, {}, LinkState::Answering);
        });
        events = connect(&m_session, &Session::happened, this, [&](const SessionEvent& event) {
            row(event.time, event.token(), event.note(), event.link);
        });
    } else {
        // In the plain form the lines come from the window's protocol pane, which ThisRunOf()
        // fills by switching debug on.
        m_window.followLines([](const QString& line) { WriteOut(line + "\n"); });
    }
    // The head before the rows of the opening.
    elapsed.start();
    if (m_run.csv) {
        RecordingHead head = m_session.recordingHead(QDateTime::currentDateTime());
        head.form = PlainForm;
        QByteArray lines = RecordingHeadLines(head);
        // No byte-order mark on a stream: it would cling to the first field of the header.
        if (lines.startsWith("\xEF\xBB\xBF"))
            lines.remove(0, 3);
        WriteOut(QString::fromUtf8(lines));
    }
    if (!open())
        return m_code;
    const bool heard =
        waitFor([this] { return m_session.link().state == LinkState::Answering; }, HearMs);
    if (heard) {
        m_before = m_session.liveValues();
        // The condition never holds and there is no time limit, so only an interruption ends the
        // watch.
        waitFor([] { return false; }, -1);
    }
    if (m_run.csv)
        row(QDateTime::currentDateTimeUtc(), "stopped", {}, m_session.link().state);
    // The handlers refer to locals of this method, while the session outlives it and exec() still
    // processes events afterwards. Without CSV both connections are empty, and disconnecting them
    // does nothing.
    disconnect(samples);
    disconnect(events);
    m_window.followLines(nullptr);
    if (!heard) {
        return fail(exitcode::NoBoard, text(added::CliNoBoard)
                                           .arg(QString::fromStdString(m_session.portName()))
                                           .arg(HearMs / 1000));
    }
    m_result = "watched";
    return exitcode::Done;
}

int CliRun::record()
{
    if (!open())
        return m_code;
    Recorder recorder(m_session);
    QString failure;
    // Both handlers put their message into the same string, and the two waits below end as soon as
    // it is not empty.
    connect(&recorder, &Recorder::failed, this, [&](const QString& file, const QString& reason) {
        failure = text(added::RecordingFailed).arg(QDir::toNativeSeparators(file), reason);
        check();
    });
    connect(&recorder, &Recorder::fellBehind, this, [&](const QString& file) {
        failure = text(added::RecordingFellBehind).arg(QDir::toNativeSeparators(file));
        check();
    });
    try {
        recorder.start(m_run.file);
    } catch (const std::exception& error) {
        return fail(exitcode::FileFailed, QString::fromStdString(error.what()));
    }
    QElapsedTimer elapsed;
    // Started before the board is heard, so the wait for it is part of the requested duration.
    elapsed.start();
    WriteErr(text(added::RecordingHint).arg(QDir::toNativeSeparators(m_run.file)) + "\n");
    const bool heard = waitFor(
        [&] { return m_session.link().state == LinkState::Answering || !failure.isEmpty(); },
        HearMs);
    if (heard && failure.isEmpty()) {
        m_before = m_session.liveValues();
        // With 10000 ms asked for and the board heard after 1200, 8800 are left. Once the time is
        // used up the clamp gives 0 and not a negative number, which waitFor() would take as no
        // limit; the upper bound keeps the value within an int.
        const int left = m_run.forMs
                             ? int(std::clamp<qint64>(*m_run.forMs - elapsed.elapsed(), 0, INT_MAX))
                             : -1;
        waitFor([&] { return !failure.isEmpty(); }, left);
    }
    // Reached after a failure, an interruption, the end of the time and an unheard board alike, so
    // the recorder is stopped in each case before the result is judged.
    recorder.stop();
    // A disk that stopped answering is left to the system.
    Recorder::WaitForFiles(Recorder::FinishWaitMs);
    if (!failure.isEmpty())
        return fail(exitcode::FileFailed, failure);
    if (!heard) {
        return fail(exitcode::NoBoard, text(added::CliNoBoard)
                                           .arg(QString::fromStdString(m_session.portName()))
                                           .arg(HearMs / 1000));
    }
    m_result = QDir::toNativeSeparators(m_run.file);
    return exitcode::Done;
}

void CliRun::writeLog()
{
    const DeviceState board = m_session.board();
    RunLogRow row;
    row.time = QDateTime::currentDateTime();
    row.command = m_run.words;
    row.port = QString::fromStdString(m_session.portName());
    row.productId = told(Reported::ProductId, board.productId);
    row.firmwareVersion = told(Reported::FirmwareVersion, board.firmwareVersion);
    // Empty for commands that did not get as far as hearing the board, such as listing the ports.
    row.before = m_before;
    row.after = m_session.liveValues();
    // The live values may be gone by now; if the board was heard earlier, its last known state
    // takes their place.
    if (!row.after && m_before)
        row.after = BoardValues{board.baseCorrection, board.coldstartCorrection};
    row.result = m_result;
    row.exitCode = m_code;
    if (const QString why = AppendRunLog(*m_run.log, row); !why.isEmpty()) {
        WriteErr(text(added::CliLogNotWritten).arg(QDir::toNativeSeparators(*m_run.log), why) +
                 "\n");
        // The row already holds the command's own code; only the process's exit code changes here,
        // and a command that failed keeps its more telling code.
        if (m_code == exitcode::Done)
            m_code = exitcode::FileFailed;
    }
}
