/*
 * Checks how a pair of board values is reached by single step commands, first as planning alone
 * and then against a simulated board on a pty. The table tests take a plan from PlanApply and
 * check its length, its stray and each value it expects. The later tests call Start, which joins a
 * PtyBoard and a Fixture's Session through one pty and waits until the session reports the board's
 * values; they then apply, undo or redo and judge the ApplyResult that applyFinished brings. The
 * board answers from timers in the test's own thread, so it does nothing unless the event loop
 * runs, as it does inside the QTRY_ macros.
 */
#include "boardmodel.h"
#include "datafiles.h"
#include "sessionfixture.h"
#include "testpty.h"
#include "valuesapply.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>

// QtTest keeps table columns and signal arguments as QVariant, so these types must be known to the
// meta-type system before addColumn and QFETCH name them.
Q_DECLARE_METATYPE(BoardValues)
Q_DECLARE_METATYPE(StepSizes)

namespace
{

// The small step comes first and the big one second. The tests on the pty count on the same sizes
// in the board model: learntStepsGiveTheFewest compares what the session learnt with this
// constant.
const StepSizes BaseSteps{3, 32};
const StepSizes ColdstartSteps{3, 50};

// The board model behind a pty: it answers each command as the simulator does and sends its
// status line on a period; the test may make it deaf to steps, mute, or put another board there.
class PtyBoard : public QObject
{
public:
    // Both timers live in the thread that made the board. Input is polled every 5 ms, so a command
    // waits little for its answer, while the status line comes every 250 ms unless the caller asks
    // for another period.
    explicit PtyBoard(BoardModel::Options options, int statusMs = 250)
        : m_model(std::make_unique<BoardModel>(options))
    {
        connect(&m_reader, &QTimer::timeout, this, [this] { read(); });
        connect(&m_status, &QTimer::timeout, this, [this] {
            if (!mute)
                pty.write(QByteArray::fromStdString(m_model->statusLine()));
        });
        m_reader.start(5);
        m_status.start(statusMs);
    }
    Pty pty;
    // Every complete command is logged here without its carriage return, also those that a mute or
    // deaf board leaves unanswered, so a test can count what was sent whatever the board did with
    // it.
    QStringList commands;
    // Steps are dropped before they reach the model, so the values stay put and no answer comes,
    // yet the status line goes on. This sets an unanswered step apart from a silent board.
    bool deafToSteps = false;
    bool mute = false;
    BoardModel& model() { return *m_model; }
    // The timers' lambdas look up m_model each time they run, so the new board takes over at the
    // next command or status line. A reference got from model() earlier dangles after this.
    void replace(BoardModel::Options options) { m_model = std::make_unique<BoardModel>(options); }
    int count(const QString& command) const { return int(commands.count(command)); }

private:
    void read()
    {
        // A read may end in the middle of a command. The loop below takes out what is closed by a
        // carriage return and leaves the rest in m_pending, to be completed by a later poll.
        m_pending += pty.readAvailable();
        for (qsizetype end; (end = m_pending.indexOf('\r')) >= 0;) {
            const QByteArray command = m_pending.left(end);
            m_pending.remove(0, end + 1);
            commands << QString::fromLatin1(command);
            // The empty check must come first, since back() on an empty array is not allowed and a
            // lone carriage return gives an empty command.
            const bool step = !command.isEmpty() && QByteArray("<>-+").contains(command.back());
            if (mute || (deafToSteps && step))
                continue;
            pty.write(QByteArray::fromStdString(m_model->handleCommand(command.toStdString())));
        }
    }
    std::unique_ptr<BoardModel> m_model;
    QByteArray m_pending;
    QTimer m_reader;
    QTimer m_status;
};

// The largest distance any step of the plan strays beyond the span from start to end.
int Stray(const ApplyPlan& plan)
{
    // Starting at nought keeps the result from being negative when every step stays inside the
    // span. With a span of 100 to 128, a step to 97 gives 100 - 97 = 3, and one to 131 gives 131 -
    // 128 = 3.
    int stray = 0;
    int base = plan.from.baseRaw;
    int coldstart = plan.from.coldstartPercent;
    for (const PlannedStep& step : plan.steps) {
        const bool isBase = step.group == AdjustGroup::Base;
        // Each group is measured against its own span, and the span ends at what the plan reaches,
        // not at the target asked for, which may be out of reach.
        const int from = isBase ? plan.from.baseRaw : plan.from.coldstartPercent;
        const int to = isBase ? plan.reaches.baseRaw : plan.reaches.coldstartPercent;
        stray = std::max(
            {stray, std::min(from, to) - step.expected, step.expected - std::max(from, to)});
        (isBase ? base : coldstart) = step.expected;
    }
    return stray;
}

} // namespace

class TestValuesApply : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this slot once before the first test, so the data folder is set before a session
    // is started.
    void initTestCase() { SetInstalledDataFolder(DATA_DIR); }
    void planTakesTheFewestSteps_data();
    void planTakesTheFewestSteps();
    void planLearnsAnUnknownStepFirst_data();
    void planLearnsAnUnknownStepFirst();
    void applyReachesTheValuesAndVerifiesThem_data();
    void applyReachesTheValuesAndVerifiesThem();
    void learntStepsGiveTheFewest();
    void applyEndsWithItsReason_data();
    void applyEndsWithItsReason();
    void undoAndRedoStepTheBoardBack();

private:
    // What one test on the pty needs. Members are destroyed in reverse order: the spy goes first,
    // then the fixture with its session, and last the board whose pty the session was given.
    struct Run {
        std::unique_ptr<PtyBoard> board;
        std::unique_ptr<Fixture> fixture;
        std::unique_ptr<QSignalSpy> finished;
        // Gives the latest end, so after a second apply it is that one's. The spy must hold at
        // least one signal, as last() on an empty list is an error; the tests wait for its size
        // first.
        ApplyResult result() const { return qvariant_cast<ApplyResult>(finished->last().at(0)); }
    };
    // Static, so it has no test object to report through: a wait that fails inside it returns from
    // Start alone. Each caller must therefore check currentTestFailed() before it uses the run.
    static void Start(Run& run, int base, int coldstart, BoardModel::Options options = {});
};

Q_DECLARE_METATYPE(ApplyResult)

void TestValuesApply::planTakesTheFewestSteps_data()
{
    QTest::addColumn<BoardValues>("from");
    QTest::addColumn<BoardValues>("target");
    QTest::addColumn<StepSizes>("base");
    QTest::addColumn<int>("steps");
    QTest::addColumn<BoardValues>("reaches");
    QTest::addColumn<int>("stray");

    // 28 down takes two big steps and twelve small ones back; no order of them stays within
    // 100 to 128, and the best strays by 3.
    QTest::newRow("past the target as little as possible")
        << BoardValues{128, 200} << BoardValues{100, 350} << BaseSteps << 14 + 3
        << BoardValues{100, 350} << 3;
    // From 0, seven big steps give 224 and the eighth would give 256, which the board holds at
    // 255. The plan has to count on that stop to get by with 8. Coldstart gets to 400 in eight
    // steps of 50 exactly.
    QTest::newRow("the ends stop the steps") << BoardValues{0, 0} << BoardValues{255, 400}
                                             << BaseSteps << 8 + 8 << BoardValues{255, 400} << 0;
    // Upwards the stop helps again: four steps of 32 from 128 would make 256 and end at 255.
    // Coldstart comes down from 200 to 0 in four steps of 50.
    QTest::newRow("down to the ends") << BoardValues{128, 200} << BoardValues{255, 0} << BaseSteps
                                      << 4 + 4 << BoardValues{255, 0} << 0;
    QTest::newRow("already there")
        << BoardValues{7, 9} << BoardValues{7, 9} << BaseSteps << 0 << BoardValues{7, 9} << 0;
    // Three big steps make 96, and two small ones take 400 to 394, so no value leaves its span.
    QTest::newRow("between start and end") << BoardValues{0, 400} << BoardValues{96, 394}
                                           << BaseSteps << 3 + 2 << BoardValues{96, 394} << 0;
    // Steps of 4 and 32 reach only multiples of 4, and through 255 the values 3 above them.
    QTest::newRow("the nearest reachable")
        << BoardValues{128, 200} << BoardValues{101, 200} << StepSizes{4, 32} << 1 + 1
        << BoardValues{100, 200} << 4;
}

void TestValuesApply::planTakesTheFewestSteps()
{
    QFETCH(BoardValues, from);
    QFETCH(BoardValues, target);
    QFETCH(StepSizes, base);
    QFETCH(int, steps);
    QFETCH(BoardValues, reaches);
    QFETCH(int, stray);
    const ApplyPlan plan = PlanApply(from, target, base, ColdstartSteps);
    QCOMPARE(int(plan.steps.size()), steps);
    QCOMPARE(plan.reaches, reaches);
    // The last row is the one where this must be false: it asks for 101 and reaches 100.
    QCOMPARE(plan.exact, reaches == target);
    QVERIFY(plan.sizesKnown);
    QCOMPARE(Stray(plan), stray);
    // Each step's value is where the board's step takes the one before.
    int b = from.baseRaw;
    int c = from.coldstartPercent;
    for (const PlannedStep& step : plan.steps) {
        // A reference, so that the step moves the running value of its own group and the other
        // group's value stays as it was.
        int& value = step.group == AdjustGroup::Base ? b : c;
        const StepSizes& sizes = step.group == AdjustGroup::Base ? base : ColdstartSteps;
        const bool big =
            step.step == protocol::Step::BigIncrease || step.step == protocol::Step::BigDecrease;
        const bool up =
            step.step == protocol::Step::BigIncrease || step.step == protocol::Step::SmallIncrease;
        // Both sizes are given in every row of this table, so neither optional is empty here.
        const int size = big ? *sizes.big : *sizes.small;
        // The same stop at the ends as on the board: 224 + 32 becomes 255. Without the clamp the
        // replay would part from the plan in the rows that run into an end.
        value = std::clamp(value + (up ? size : -size), 0, MaximumOf(step.group));
        QCOMPARE(step.expected, value);
    }
    QCOMPARE((BoardValues{b, c}), reaches);
}

void TestValuesApply::planLearnsAnUnknownStepFirst_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("target");
    QTest::addColumn<StepSizes>("known");
    QTest::addColumn<int>("first"); // the step's character
    QTest::addColumn<int>("length");

    // With no size known the plan is a single step, since nothing after it could be worked out
    // until the board has shown how far that step went.
    QTest::newRow("nothing known, far") << 0 << 255 << StepSizes{} << int('+') << 1;
    QTest::newRow("nothing known, near") << 128 << 100 << StepSizes{} << int('<') << 1;
    // Eight steps of 32 cover 0 to 255 with the stop at the end, so the plan is complete although
    // the small size is unknown. sizesKnown must still be false.
    QTest::newRow("the big step does it")
        << 0 << 255 << StepSizes{std::nullopt, 32} << int('+') << 8;
    // 28 is no multiple of 32, so the known big step cannot do it alone. The plan is cut to one
    // small step, whose size has to be learnt first.
    QTest::newRow("the small one is needed")
        << 128 << 100 << StepSizes{std::nullopt, 32} << int('<') << 1;
}

void TestValuesApply::planLearnsAnUnknownStepFirst()
{
    QFETCH(int, from);
    QFETCH(int, target);
    QFETCH(StepSizes, known);
    QFETCH(int, first);
    QFETCH(int, length);
    // Coldstart is 0 at both ends, so it adds no steps and the length counts base steps alone.
    const ApplyPlan plan = PlanApply({from, 0}, {target, 0}, known, ColdstartSteps);
    QVERIFY(!plan.sizesKnown);
    QCOMPARE(int(plan.steps.size()), length);
    QCOMPARE(int(char(plan.steps.front().step)), first);
}

void TestValuesApply::Start(Run& run, int base, int coldstart, BoardModel::Options options)
{
    // These two overwrite whatever the caller's options held for them; the other options pass
    // through untouched.
    options.base = base;
    options.coldstart = coldstart;
    run.board = std::make_unique<PtyBoard>(options);
    // The fixture needs the path of the pty, so the board has to exist before it.
    run.fixture = std::make_unique<Fixture>(run.board->pty.path());
    run.fixture->start();
    run.finished =
        std::make_unique<QSignalSpy>(run.fixture->session.get(), &Session::applyFinished);
    // The values arrive with the board's own output. Waiting for them gives each test a known
    // start, and it is why trouble such as muteness may be set only after Start.
    QTRY_VERIFY_WITH_TIMEOUT(
        run.fixture->session->liveValues() == std::optional(BoardValues{base, coldstart}), 5000);
}

void TestValuesApply::applyReachesTheValuesAndVerifiesThem_data()
{
    QTest::addColumn<BoardValues>("from");
    QTest::addColumn<BoardValues>("target");
    QTest::newRow("128/200 to 100/350") << BoardValues{128, 200} << BoardValues{100, 350};
    QTest::newRow("128/200 to 255/0") << BoardValues{128, 200} << BoardValues{255, 0};
    QTest::newRow("0/0 to 255/400") << BoardValues{0, 0} << BoardValues{255, 400};
}

void TestValuesApply::applyReachesTheValuesAndVerifiesThem()
{
    QFETCH(BoardValues, from);
    QFETCH(BoardValues, target);
    Run run;
    Start(run, from.baseRaw, from.coldstartPercent);
    if (QTest::currentTestFailed())
        return;
    Session& session = *run.fixture->session;
    QSignalSpy unsaved(&session, &Session::unsavedChanged);
    session.apply(target);
    QTRY_COMPARE_WITH_TIMEOUT(run.finished->size(), 1, 20000);
    const ApplyResult result = run.result();
    QCOMPARE(result.end, ApplyEnd::Verified);
    QCOMPARE(result.reason, QString("Applied and verified"));
    // Asks the model itself, so that the session's own idea of the values is not the sole witness.
    QCOMPARE((BoardValues{run.board->model().base(), run.board->model().coldstart()}), target);
    QCOMPARE(result.last, std::optional(target));
    // Saved once, at the end, and no box for it: the window that asked tells the end.
    QCOMPARE(run.board->count("S"), 1);
    QCOMPARE(run.board->commands.last(), QString("S"));
    QVERIFY(run.fixture->window.saveResults.isEmpty());
    QVERIFY(!session.unsaved());
    // The save left its restore point.
    QCOMPARE(session.restorePoints().size(), 1);
    const ValuesFileRead kept = ReadValuesFileAt(session.restorePoints().last());
    QVERIFY2(kept.values, qPrintable(kept.problem));
    QCOMPARE((BoardValues{kept.values->baseRaw, kept.values->coldstartPercent}), target);
    // The steps it learnt are the board's.
    if (from.baseRaw != target.baseRaw)
        QCOMPARE(session.stepSizes(AdjustGroup::Base).big, std::optional(32));
}

void TestValuesApply::learntStepsGiveTheFewest()
{
    Run run;
    Start(run, 128, 200);
    if (QTest::currentTestFailed())
        return;
    Session& session = *run.fixture->session;
    session.apply({100, 350});
    QTRY_COMPARE_WITH_TIMEOUT(run.finished->size(), 1, 20000);
    QCOMPARE(run.result().end, ApplyEnd::Verified);
    QCOMPARE(session.stepSizes(AdjustGroup::Base), BaseSteps);
    // Back where it began, and there again with every size known: no step more than needed.
    run.board->model().setValues(128, 200);
    QTRY_VERIFY_WITH_TIMEOUT(session.liveValues() == std::optional(BoardValues{128, 200}), 5000);
    // Taken after the wait, so that the difference below counts the commands of the second apply
    // alone.
    const qsizetype before = run.board->commands.size();
    session.apply({100, 350});
    QTRY_COMPARE_WITH_TIMEOUT(run.finished->size(), 2, 20000);
    QCOMPARE(run.result().end, ApplyEnd::Verified);
    const int fewest = FewestSteps({128, 200}, {100, 350}, BaseSteps, ColdstartSteps);
    // By the first row of the planning table this is 14 + 3 = 17 steps, which makes 18 commands
    // with the save.
    QCOMPARE(run.result().sent, fewest);
    QCOMPARE(int(run.board->commands.size() - before), fewest + 1); // and the save
}

void TestValuesApply::applyEndsWithItsReason_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("reason");
    QTest::newRow("silent board") << "mute" << int(ApplyEnd::Silent)
                                  << "Stopped: the board fell silent";
    QTest::newRow("unanswered step") << "deaf" << int(ApplyEnd::Unanswered)
                                     << "Stopped: the board did not answer a step within a "
                                        "second, twice";
    QTest::newRow("escape") << "escape" << int(ApplyEnd::Stopped) << "Stopped by the operator";
    QTest::newRow("a step key") << "step" << int(ApplyEnd::OperatorStep)
                                << "Stopped: a command of the operator's was sent";
    // The text is a beginning only: how far coldstart has come when the status line shows the
    // change depends on timing. Base 90 is shown as 90 * 50 / 255 = 17.65 %.
    QTest::newRow("values moved by another hand")
        << "moved" << int(ApplyEnd::Unexpected)
        << "Stopped: the board reported something unexpected (base 17.65 % (90), coldstart";
    QTest::newRow("another board")
        << "restart" << int(ApplyEnd::OtherBoard) << "Stopped: another board answers now";
    QTest::newRow("save failed") << "fail saves" << int(ApplyEnd::SaveFailed)
                                 << "Stopped: the board did not confirm the save";
}

void TestValuesApply::applyEndsWithItsReason()
{
    QFETCH(QString, trouble);
    QFETCH(int, end);
    QFETCH(QString, reason);
    BoardModel::Options options;
    options.failSaves = trouble == "fail saves";
    Run run;
    Start(run, 100, 0, options);
    if (QTest::currentTestFailed())
        return;
    Session& session = *run.fixture->session;
    QSignalSpy progress(&session, &Session::applyProgress);
    // Set after Start, which could not see the board's values if it were mute from the beginning.
    run.board->mute = trouble == "mute";
    run.board->deafToSteps = trouble == "deaf";
    // From 100/0 to 100/400: eight big coldstart steps, time enough to meet the trouble.
    // The trouble comes as the first step goes out.
    bool met = false;
    // The signal comes again as the apply goes on. The exchange sets the flag before the trouble
    // is made, so a signal raised meanwhile does not make it a second time.
    connect(&session, &Session::applyProgress, this, [&] {
        if (std::exchange(met, true))
            return;
        if (trouble == "escape")
            session.stopApply();
        else if (trouble == "step")
            session.step(AdjustGroup::Base, protocol::Step::SmallIncrease);
        else if (trouble == "moved")
            run.board->model().setValues(90, 0);
        else if (trouble == "restart") {
            // The base value stays at 100, so it cannot tell the two boards apart by itself.
            BoardModel::Options other;
            other.base = 100;
            other.powerupCount = 257;
            run.board->replace(other);
        }
    });
    session.apply({100, 400});
    QTRY_COMPARE_WITH_TIMEOUT(run.finished->size(), 1, 10000);
    QCOMPARE(int(run.result().end), end);
    QVERIFY2(run.result().reason.startsWith(reason), qPrintable(run.result().reason));
    QVERIFY(!session.applying());
    // Another board, or a value moved that no step touched, tells itself only by the next
    // status line, which may come after the save: the verification catches it.
    if (trouble != "fail saves" && trouble != "restart" && trouble != "moved")
        QCOMPARE(run.board->count("S"), 0);
}

void TestValuesApply::undoAndRedoStepTheBoardBack()
{
    Run run;
    Start(run, 128, 200);
    if (QTest::currentTestFailed())
        return;
    Session& session = *run.fixture->session;
    QSignalSpy undoable(&session, &Session::undoChanged);
    QVERIFY(!session.canUndo());
    // One big step of 32 takes the base value from 128 to 160.
    session.step(AdjustGroup::Base, protocol::Step::BigIncrease); // F4
    QTRY_COMPARE_WITH_TIMEOUT(session.liveValues().value_or(BoardValues{}).baseRaw, 160, 5000);
    QVERIFY(session.unsaved());
    QVERIFY(session.canUndo());
    QVERIFY(!session.canRedo());

    session.undo(); // Ctrl+Z
    // The count is 1 here because the single step before it raised no applyFinished; the first one
    // belongs to the undo.
    QTRY_COMPARE_WITH_TIMEOUT(run.finished->size(), 1, 10000);
    // Reached and not Verified: undo and redo bring the board to the values but do not save them,
    // as the count of "S" below confirms.
    QCOMPARE(run.result().end, ApplyEnd::Reached);
    QCOMPARE(run.board->model().base(), 128);
    // The values are those the board had before the step: nothing is unsaved, and nothing was
    // saved for it.
    QVERIFY(!session.unsaved());
    QCOMPARE(run.board->count("S"), 0);
    QVERIFY(!session.canUndo());
    QVERIFY(session.canRedo());

    session.redo(); // Ctrl+Y
    QTRY_COMPARE_WITH_TIMEOUT(run.finished->size(), 2, 10000);
    QCOMPARE(run.result().end, ApplyEnd::Reached);
    QCOMPARE(run.board->model().base(), 160);
    // 160 is not the value the board has saved, so the redo makes the session unsaved again.
    QVERIFY(session.unsaved());
    QVERIFY(session.canUndo());

    // A confirmed save is where the history begins.
    session.save();
    QTRY_VERIFY_WITH_TIMEOUT(!session.unsaved(), 5000);
    QVERIFY(!session.canUndo());
    QVERIFY(!session.canRedo());
}

// No window system is needed, but the application object is: without its event loop neither the
// pty board's timers nor the waits would run.
QTEST_GUILESS_MAIN(TestValuesApply)
#include "tst_valuesapply.moc"
