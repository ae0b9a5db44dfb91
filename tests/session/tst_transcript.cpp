#include "session.h"

#include "datafiles.h"
#include "decode.h"
#include "testpty.h"
#include "teststore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Scripted sessions, over a pty that plays the board and over the demo board, each written down
// as one ordered list of what the session notified and what it asked of its window, and compared
// with the text checked in under tests/session/transcripts. Whatever the session is made of
// behind its public face, a change in this order is a change the operator may see.
//
// What varies from run to run is left out or replaced: no times, the port's path as <port>, the
// system's error numbers as <n>, and on the demo board the engine's ADC reading, which follows
// the clock as the engine warms up. The script waits for each line of the board to be handled
// before its next step; a read that found no whole line (the pty delivered a line in two parts)
// is dropped, and on the demo board, whose status line comes every second whatever the script
// does, a batch repeated unchanged is kept once.
//
// BRENVO_TRANSCRIPT_UPDATE=1 rewrites the checked-in texts with what this run wrote down, for a
// change of the order that is meant; the diff then shows it for review.

namespace
{

QString Name(LinkState state)
{
    switch (state) {
    case LinkState::NoPort:
        return "NoPort";
    case LinkState::Silent:
        return "Silent";
    case LinkState::Answering:
        return "Answering";
    }
    return "?";
}

QString Name(ValuesAge age)
{
    switch (age) {
    case ValuesAge::NotReadYet:
        return "NotReadYet";
    case ValuesAge::LastKnown:
        return "LastKnown";
    case ValuesAge::Live:
        return "Live";
    }
    return "?";
}

QString Name(SaveResult result)
{
    switch (result) {
    case SaveResult::Done:
        return "Done";
    case SaveResult::Failed:
        return "Failed";
    case SaveResult::NotConfirmed:
        return "NotConfirmed";
    }
    return "?";
}

QString Flags(unsigned reported)
{
    static const std::pair<unsigned, const char*> names[] = {
        {Reported::Base, "Base"},
        {Reported::Coldstart, "Coldstart"},
        {Reported::Adc, "Adc"},
        {Reported::PowerupCount, "PowerupCount"},
        {Reported::FirmwareVersion, "FirmwareVersion"},
        {Reported::FirmwareDate, "FirmwareDate"},
        {Reported::EngineTemperature, "EngineTemperature"},
        {Reported::Identity, "Identity"},
        {Reported::SaveOk, "SaveOk"},
        {Reported::SaveFailed, "SaveFailed"},
        {Reported::ReloadOk, "ReloadOk"},
        {Reported::ReloadFailed, "ReloadFailed"},
    };
    QStringList out;
    for (const auto& [flag, name] : names) {
        if (reported & flag)
            out << name;
    }
    // The identity texts, each by its record's code.
    for (unsigned code = 0; Reported::ProductId << code <= Reported::Authors; ++code) {
        if (reported & (Reported::ProductId << code))
            out << "Record" + QString::number(code);
    }
    return out.isEmpty() ? "-" : out.join('|');
}

template <typename T> QString Optional(const std::optional<T>& value)
{
    return value ? QString::number(*value) : "-";
}

// Control characters made visible, so that each entry stays one line of the text.
QString Visible(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QString("\\x%1").arg(c.unicode(), 2, 16, QChar('0'));
        else
            out += c;
    }
    return out;
}

// The session's notifications and its calls on the window, in the order they came.
class Transcript : public SessionWindow
{
public:
    // Every notification of the session, from before it is attached.
    void follow(Session& session)
    {
        auto* s = &session;
        QObject::connect(s, &Session::displayChanged, [this](const DisplayValues& v) {
            add(QString("displayChanged base=%1 \"%2\" coldstart=%3 \"%4\" powerup=%5 "
                        "version=\"%6\" date=\"%7\"")
                    .arg(v.basePosition)
                    .arg(Decode(v.baseText))
                    .arg(v.coldstartPosition)
                    .arg(Decode(v.coldstartText),
                         v.powerupPanel ? "\"" + Decode(*v.powerupPanel) + "\"" : "(kept)",
                         Decode(v.versionPanel), Decode(v.datePanel)));
        });
        QObject::connect(s, &Session::linkChanged, [this](const LinkStatus& l) {
            add(QString("linkChanged %1 values=%2 ages=base:%3,coldstart:%4,powerup:%5,"
                        "firmware:%6%7")
                    .arg(Name(l.state), Name(l.values), Name(l.ages.base), Name(l.ages.coldstart),
                         Name(l.ages.powerupCount), Name(l.ages.firmware), l.demo ? " demo" : ""));
        });
        QObject::connect(s, &Session::portChanged, [this, s] {
            add("portChanged " + QString::fromStdString(s->portName()));
        });
        QObject::connect(s, &Session::languageChosen, [this, s] {
            add("languageChosen " + QString::fromStdString(s->language()));
        });
        QObject::connect(s, &Session::languageChanged, [this] { add("languageChanged"); });
        QObject::connect(s, &Session::unsavedChanged, [this](bool unsaved) {
            add(QString("unsavedChanged ") + (unsaved ? "true" : "false"));
        });
        QObject::connect(s, &Session::saveOutcome,
                         [this](SaveResult result) { add("saveOutcome " + Name(result)); });
        QObject::connect(s, &Session::sampled, [this](const BoardSample& b) {
            if (b.reported & Reported::Adc)
                ++statusLines;
            add(QString("sampled reported=%1 base=%2 percent=%3 coldstart=%4 adc=%5 temp=%6 "
                        "powerup=%7")
                    .arg(Flags(b.reported), Optional(b.baseRaw),
                         b.basePercent ? QString::number(*b.basePercent, 'f', 4) : "-",
                         Optional(b.coldstartPercent), Optional(b.adc),
                         Optional(b.engineTemperature), Optional(b.powerupCount)));
        });
        QObject::connect(s, &Session::happened,
                         [this](const SessionEvent& event) { add("happened " + event.token()); });
    }

    // `from` stands as `to` in every entry from now on; a text that holds another is to be
    // given before it.
    void mask(const QString& from, const QString& to)
    {
        if (!from.isEmpty())
            m_masks.emplace_back(from, to);
    }
    // The demo board's engine warms up by the clock: its reading is no part of the script.
    bool maskAdc = false;
    // The demo board's status line comes every second, whatever the script does.
    bool keepRepeatsOnce = false;
    bool recording = true;

    void add(const QString& entry)
    {
        if (!recording)
            return;
        QString line = Visible(entry);
        for (const auto& [from, to] : m_masks)
            line.replace(from, to);
        static const QRegularExpression errorNumber("\\(Error: -?\\d+\\)");
        line.replace(errorNumber, "(Error: <n>)");
        if (maskAdc) {
            static const QRegularExpression reading("(ADC:|adc=)\\d+");
            line.replace(reading, "\\1<adc>");
        }
        if (line.startsWith("appendDebugLog * input from "))
            ++linesIn;
        m_entries << line;
    }

    // What was written down, with the reads that found no whole line left out and, where asked,
    // a batch repeated unchanged kept once.
    QStringList lines() const
    {
        QStringList out;
        QString lastDisplay;
        QStringList lastBatch;
        for (qsizetype i = 0; i < m_entries.size();) {
            const QString& entry = m_entries[i];
            if (entry != "holdLogs") {
                out << entry;
                if (entry.startsWith("displayChanged "))
                    lastDisplay = entry;
                lastBatch.clear();
                ++i;
                continue;
            }
            qsizetype end = m_entries.indexOf("releaseLogs", i);
            end = end < 0 ? m_entries.size() : end + 1;
            const QStringList batch = m_entries.mid(i, end - i);
            i = end;
            const bool nothingRead =
                std::all_of(batch.begin() + 1, batch.end(), [&](const QString& line) {
                    return line == "releaseLogs" || line == lastDisplay;
                });
            if (nothingRead || (keepRepeatsOnce && batch == lastBatch))
                continue;
            out << batch;
            for (const QString& line : batch) {
                if (line.startsWith("displayChanged "))
                    lastDisplay = line;
            }
            lastBatch = batch;
        }
        return out;
    }

    qsizetype count(const QString& entry) const { return m_entries.count(entry); }

    // Counted as written down: the script waits on them.
    int linesIn = 0;     // the board's lines, as the debug log tells them
    int statusLines = 0; // samples that carry the ADC reading: status lines
    int saveResults = 0;

    // What happens while the next box is open, before the operator closes it.
    std::function<void()> whileBoxOpen;

    void showErrorBox(const std::string& message, const QString& informative) override
    {
        box("showErrorBox " + QString::fromStdString(message) + "|" + informative);
    }
    void showSaveResult(const QString& caption, const QString& text) override
    {
        ++saveResults;
        box("showSaveResult " + caption + "|" + text);
    }
    void showNotice(const QString& caption, const QString& text) override
    {
        box("showNotice " + caption + "|" + text);
    }
    void holdLogs() override { add("holdLogs"); }
    void releaseLogs() override { add("releaseLogs"); }
    void appendProtocolLog(const QString& line) override { add("appendProtocolLog " + line); }
    void appendDebugLog(const QString& line) override { add("appendDebugLog " + line); }

private:
    void box(const QString& entry)
    {
        add(entry);
        if (auto open = std::exchange(whileBoxOpen, nullptr)) {
            open();
            add("(box closed)");
        }
    }

    QStringList m_entries;
    std::vector<std::pair<QString, QString>> m_masks;
};

// Lets what the session posted for after a batch (a box, a notification) run too.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Runs the event loop until `done` holds, then settles.
bool Until(const std::function<bool()>& done, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    Settle();
    return true;
}

// The session as main() composes it, in debug mode (the logs show every line and command), on a
// store of its own that names the port.
struct Scripted {
    TestStore settings;
    QTemporaryDir data;
    Transcript transcript; // outlives the session, which may still notify while it goes
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<Session> session;

    explicit Scripted(const QString& port)
    {
        settings.set(port, true);
        transcript.mask(TComm::PathFor(port.toStdString()).c_str(), "<port>");
        transcript.mask(port, "<port>");
        store = std::make_unique<SettingsStore>(settings.location());
        session = std::make_unique<Session>(*store);
        session->setHistoryFile(data.filePath("save-history.csv")); // not the user's
        transcript.follow(*session);
        session->attach(transcript);
        session->loadSettings();
    }
    ~Scripted()
    {
        transcript.recording = false;
        session->detach();
    }

    void start()
    {
        session->start([this] { transcript.add("(window shown)"); });
    }

    // The board's line, CR included, written whole; true once the session has handled it and
    // `alsoHandled` lines more that it brings about (one the board says while a box is open).
    bool says(Pty& board, const QByteArray& line, int alsoHandled = 0)
    {
        const int before = transcript.linesIn;
        transcript.add("board says " + QString::fromLatin1(line));
        return board.writeWhileRunning(line, 2000) &&
               Until([&] { return transcript.linesIn > before + alsoHandled; });
    }
    // While the next box is open the board says `line`; the operator closes the box once the
    // session has handled it, or after a second when the box holds reading.
    void whileNextBoxOpen(Pty& board, const QByteArray& line)
    {
        transcript.whileBoxOpen = [this, &board, line] {
            const int before = transcript.linesIn;
            transcript.add("board says " + QString::fromLatin1(line));
            board.writeWhileRunning(line, 2000);
            Until([&] { return transcript.linesIn > before; }, 1000);
        };
    }
    // What the board received: `commands` lines, each up to its CR.
    bool gets(Pty& board, int commands)
    {
        QByteArray got;
        const bool all = Until(
            [&] {
                got += board.readAvailable();
                return got.count('\r') >= commands;
            },
            5000);
        transcript.add("board got " + (got.isEmpty() ? "(nothing)" : QString::fromLatin1(got)));
        return all;
    }
    // On the demo board, which answers at once: `command` given, and its answer handled up to
    // its last line.
    bool answered(const std::function<void()>& command, const QString& lastLine)
    {
        const QString entry = "appendDebugLog * input from <port>: " + lastLine;
        const qsizetype before = transcript.count(entry);
        command();
        return Until([&] { return transcript.count(entry) > before; });
    }
    // The demo board's next status line handled. Right after it the script has a second before
    // the one after.
    bool nextStatus()
    {
        const int before = transcript.statusLines;
        return Until([&] { return transcript.statusLines > before; }, 4000);
    }

    // What the save history holds by now, as its rows without their times.
    void history()
    {
        for (const QStringList& row : session->recentSaves(10))
            transcript.add("history " + row.mid(1).join(','));
    }
};

} // namespace

class TestTranscript : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SetInstalledDataFolder(DATA_DIR); } // the language files
    void adjustingOnAPty();
    void linkComingAndGoing();
    void demoBoard();

private:
    void compare(const QString& name, const QStringList& actual);
};

void TestTranscript::compare(const QString& name, const QStringList& actual)
{
    const QString expectedPath = QString(TRANSCRIPT_DIR) + "/" + name + ".txt";
    const QByteArray text = actual.join('\n').toUtf8() + '\n';
    if (qEnvironmentVariableIntValue("BRENVO_TRANSCRIPT_UPDATE") == 1) {
        QFile out(expectedPath);
        QVERIFY2(out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                     out.write(text) == text.size(),
                 qPrintable(expectedPath + ": " + out.errorString()));
        qInfo("rewrote %s", qPrintable(expectedPath));
        return;
    }
    QFile in(expectedPath);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(expectedPath + ": " + in.errorString()));
    QStringList expected = QString::fromUtf8(in.readAll()).split('\n');
    if (!expected.isEmpty() && expected.last().isEmpty())
        expected.removeLast();
    for (QString& line : expected) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (expected == actual)
        return;

    // This run's transcript beside the suite, for a diff of the whole.
    const QString actualPath =
        QDir(QCoreApplication::applicationDirPath()).filePath("transcripts/" + name + ".txt");
    QDir().mkpath(QFileInfo(actualPath).absolutePath());
    QFile out(actualPath);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(text);
    qsizetype first = 0;
    while (first < expected.size() && first < actual.size() && expected[first] == actual[first])
        ++first;
    QString message = QString("transcript %1 differs from line %2:\n").arg(name).arg(first + 1);
    for (qsizetype i = std::max<qsizetype>(0, first - 3); i < first; ++i)
        message += "    " + expected[i] + "\n";
    for (qsizetype i = first; i < std::min(expected.size(), first + 4); ++i)
        message += "  - " + expected[i] + "\n";
    for (qsizetype i = first; i < std::min(actual.size(), first + 4); ++i)
        message += "  + " + actual[i] + "\n";
    message +=
        QString("expected %1 lines, got %2; diff -u %3 %4\n(BRENVO_TRANSCRIPT_UPDATE=1 "
                "rewrites the expected file)")
            .arg(expected.size())
            .arg(actual.size())
            .arg(QDir::toNativeSeparators(expectedPath), QDir::toNativeSeparators(actualPath));
    QFAIL(qPrintable(message));
}

void TestTranscript::adjustingOnAPty()
{
    Pty board;
    QVERIFY(board.valid());
    Scripted s(board.path());
    s.start();
    QVERIFY(s.says(board, "Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r"));

    // Small and big steps of both values, each answered as the board answers it.
    s.session->step(AdjustGroup::Base, protocol::Step::SmallIncrease);
    QVERIFY(s.gets(board, 1));
    QVERIFY(s.says(board, "Base:+131%\r"));
    s.session->step(AdjustGroup::Base, protocol::Step::BigIncrease);
    QVERIFY(s.gets(board, 1));
    QVERIFY(s.says(board, "Base:+163%\r"));
    s.session->step(AdjustGroup::Coldstart, protocol::Step::SmallDecrease);
    QVERIFY(s.gets(board, 1));
    QVERIFY(s.says(board, "Coldstart:+057%\r"));
    s.session->step(AdjustGroup::Coldstart, protocol::Step::BigDecrease);
    QVERIFY(s.gets(board, 1));
    QVERIFY(s.says(board, "Coldstart:+007%\r"));
    s.session->zero();
    QVERIFY(s.gets(board, 1));
    QVERIFY(s.says(board, "Base:+000%\r"));
    QVERIFY(s.says(board, "Coldstart:+000%\r"));

    // Saved and confirmed; then a change taken back by a reload.
    // The board goes on reporting while the save's box is open.
    s.session->save();
    QVERIFY(s.gets(board, 1));
    s.whileNextBoxOpen(board, "Base:+000% Coldstart:+000% ADC:101 Powerupcount:000100\r");
    QVERIFY(s.says(board, "!Save Ok\r", 1));
    s.session->step(AdjustGroup::Base, protocol::Step::BigIncrease);
    QVERIFY(s.gets(board, 1));
    QVERIFY(s.says(board, "Base:+032%\r"));
    s.session->reload();
    QVERIFY(s.gets(board, 1));
    QVERIFY(s.says(board, "!Reload Ok\r"));
    QVERIFY(s.says(board, "Base:+000%\r"));
    QVERIFY(s.says(board, "Coldstart:+000%\r"));

    // A save the board refuses, and one a reload overtook before its answer came.
    s.session->step(AdjustGroup::Coldstart, protocol::Step::SmallIncrease);
    QVERIFY(s.gets(board, 1));
    QVERIFY(s.says(board, "Coldstart:+003%\r"));
    s.session->save();
    QVERIFY(s.gets(board, 1));
    QVERIFY(s.says(board, "!Save failed: EEPROM write error\r"));
    s.session->save();
    s.session->reload();
    QVERIFY(s.gets(board, 2));
    QVERIFY(s.says(board, "!Save Ok\r"));
    QVERIFY(s.says(board, "!Reload Ok\r"));
    QVERIFY(s.says(board, "Base:+000%\r"));
    QVERIFY(s.says(board, "Coldstart:+000%\r"));

    // The board restarts with a change not saved: it runs on what its EEPROM holds.
    s.session->step(AdjustGroup::Base, protocol::Step::SmallIncrease);
    QVERIFY(s.gets(board, 1));
    QVERIFY(s.says(board, "Base:+003%\r"));
    s.whileNextBoxOpen(board, "Base:+000% Coldstart:+000% ADC:102 Powerupcount:000101\r");
    QVERIFY(s.says(board, "Base:+000% Coldstart:+000% ADC:100 Powerupcount:000101\r", 1));

    // A rescan on the port opened afresh; a step given meanwhile goes out after it.
    s.session->rescan();
    s.session->step(AdjustGroup::Base, protocol::Step::SmallIncrease);
    QVERIFY(s.gets(board, 5));
    QVERIFY(s.says(board, "$00 BRV-FFV-01\r"));
    QVERIFY(s.says(board, "$04 v01.00\r"));
    QVERIFY(s.says(board, "Base:+003%\r"));
    s.history();
    compare("pty-adjusting", s.transcript.lines());
}

void TestTranscript::linkComingAndGoing()
{
    // On a name of its own, which the test's ptys take and give back.
    const QString name = Pty::SparePortName();
    auto board = std::make_unique<Pty>(name);
    QVERIFY(board->valid());
    Scripted s(name);
    s.start();
    QVERIFY(s.says(*board, "Base:+128% Coldstart:+060% ADC:100 Powerupcount:000100\r"));

    // The board falls silent; a save it then never confirms, and its late answer.
    QVERIFY(Until([&] { return s.session->link().state == LinkState::Silent; },
                  Session::AnswerWindowMs + 3000));
    // The board speaks again while that box is open.
    s.session->save();
    QVERIFY(s.gets(*board, 1));
    s.whileNextBoxOpen(*board, "Base:+128% Coldstart:+060% ADC:101 Powerupcount:000100\r");
    QVERIFY(Until([&] { return s.transcript.saveResults == 1 && s.transcript.linesIn == 2; },
                  Session::AcknowledgementMs + 3000));
    QVERIFY(s.says(*board, "!Save Ok\r"));

    // Hang-up with half a line read: a command meanwhile finds the port gone.
    board->write("Base:+1");
    board.reset();
    QVERIFY(Until([&] { return s.session->link().state == LinkState::NoPort; }));
    s.session->zero();

    // The board comes back at the name: opened with nothing sent, kept once it shows itself.
    board = std::make_unique<Pty>(name);
    QVERIFY(Until([&] { return s.session->link().state != LinkState::NoPort; },
                  6 * Session::ReturnWatchMs));
    QVERIFY(s.says(*board, "Base:+140% Coldstart:+060% ADC:100 Powerupcount:000100\r"));
    QVERIFY(s.gets(*board, 0));

    // Gone again, and another device comes at the name: released once its probation is over.
    board.reset();
    QVERIFY(Until([&] { return s.session->link().state == LinkState::NoPort; }));
    Pty stranger(name);
    QVERIFY(Until([&] { return s.session->link().state != LinkState::NoPort; },
                  6 * Session::ReturnWatchMs));
    QVERIFY(s.says(stranger, "ls -l\r"));
    QVERIFY(s.says(stranger, "total 0\r"));
    QVERIFY(Until([&] { return s.session->link().state == LinkState::NoPort; },
                  Session::ProbationMs + 3000));
    QVERIFY(s.gets(stranger, 0));
    s.history();
    compare("pty-link", s.transcript.lines());
}

void TestTranscript::demoBoard()
{
    Scripted s(TComm::DemoName);
    s.transcript.maskAdc = true;
    s.transcript.keepRepeatsOnce = true;
    s.start();
    QVERIFY(s.nextStatus());
    QVERIFY(s.nextStatus());

    // Each command right after a status line, so that its answer comes on its own.
    Session& session = *s.session;
    QVERIFY(s.answered([&] { session.step(AdjustGroup::Base, protocol::Step::BigIncrease); },
                       "Base:+160%"));
    QVERIFY(s.nextStatus());
    QVERIFY(s.answered([&] { session.step(AdjustGroup::Coldstart, protocol::Step::SmallDecrease); },
                       "Coldstart:+197%"));
    QVERIFY(s.nextStatus());
    QVERIFY(s.answered([&] { session.save(); }, "!Save Ok"));
    QVERIFY(s.nextStatus());
    QVERIFY(s.answered([&] { session.zero(); }, "Coldstart:+000%"));
    QVERIFY(s.nextStatus());
    QVERIFY(s.answered([&] { session.reload(); }, "Coldstart:+197%"));
    QVERIFY(s.nextStatus());
    // No rescan here: the demo board's answer to its identification is longer than the receive
    // buffer, and whether its second part is read in the same round depends on the clock.
    s.history();
    compare("demo", s.transcript.lines());
}

QTEST_GUILESS_MAIN(TestTranscript)

#include "tst_transcript.moc"
