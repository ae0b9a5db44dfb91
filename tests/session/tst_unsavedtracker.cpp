#include "unsavedtracker.h"

#include "addedtexts.h"
#include "interpreter.h"
#include "manualclock.h"

#include <QTest>

// The not-saved tracking on a clock moved by hand: what a step leaves unsaved, which "!" confirms
// it, the acknowledgement's timer and what a restart loses.

namespace
{

constexpr int Acknowledgement = UnsavedTracker::AcknowledgementMs;

QString English(const AddedText& text)
{
    return QString::fromUtf8(text.english);
}

DisplayValues Shown(const char* base, const char* coldstart)
{
    DisplayValues values;
    values.baseText = base;
    values.coldstartText = coldstart;
    return values;
}

struct Tracker {
    ManualClock clock;
    UnsavedTracker tracker{clock};
    QList<bool> marks; // each unsavedChanged
    QList<EepromOp> overdue;

    Tracker()
    {
        QObject::connect(&tracker, &UnsavedTracker::unsavedChanged,
                         [this](bool unsaved) { marks << unsaved; });
        QObject::connect(&tracker, &UnsavedTracker::overdue,
                         [this](EepromOp op) { overdue << op; });
    }
};

} // namespace

class TestUnsavedTracker : public QObject
{
    Q_OBJECT
private slots:
    void firstChangeKeepsTheValuesBefore();
    void acknowledgements_data();
    void acknowledgements();
    void overdue();
    void restart_data();
    void restart();
    void changes_data();
    void changes();
    void valuesAsSavedAgainAreNotUnsaved();
};

void TestUnsavedTracker::firstChangeKeepsTheValuesBefore()
{
    Tracker t;
    t.tracker.changed(Shown("25.10%", "100%"));
    t.tracker.changed(Shown("26.08%", "100%"));
    QVERIFY(t.tracker.unsaved());
    QCOMPARE(t.marks, QList{true}); // one mark, not one per step
    QCOMPARE(t.tracker.savedValues(), std::optional(Shown("25.10%", "100%")));
}

void TestUnsavedTracker::acknowledgements_data()
{
    // After a step: what goes out and what comes back, in order. "save", "reload", "reload while
    // a save is pending" and "another port" are the session's doings, "! ..." the board's
    // answers; `outcome` says after each answer whether it confirms a save and what is left.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("outcome");
    QTest::newRow("save confirmed")
        << QStringList{"save", "! save ok"} << QStringList{"confirms a save, saved"};
    QTest::newRow("save failed") << QStringList{"save", "! save failed"} << QStringList{"unsaved"};
    QTest::newRow("reload confirmed")
        << QStringList{"reload", "! reload ok"} << QStringList{"saved"};
    QTest::newRow("reload failed")
        << QStringList{"reload", "! reload failed"} << QStringList{"unsaved"};
    // The first "!" may be the save's: it confirms neither; the next one is the reload's.
    QTest::newRow("reload overtaking a save")
        << QStringList{"save", "reload while a save is pending", "! save ok", "! reload ok"}
        << QStringList{"unsaved", "saved"};
    QTest::newRow("reload overtaking a save that failed")
        << QStringList{"save", "reload while a save is pending", "! save failed", "! reload ok"}
        << QStringList{"unsaved", "saved"};
    QTest::newRow("reload with the save answered")
        << QStringList{"save", "! save failed", "reload", "! reload ok"}
        << QStringList{"unsaved", "saved"};
    QTest::newRow("a value line is no answer")
        << QStringList{"save", "! nothing but values", "! save ok"}
        << QStringList{"unsaved", "confirms a save, saved"};
    // An answer awaited from the old port means nothing on the new one.
    QTest::newRow("another port after the overtaking")
        << QStringList{"save", "reload while a save is pending", "another port", "! reload ok"}
        << QStringList{"saved"};
}

void TestUnsavedTracker::acknowledgements()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, outcome);
    const QMap<QString, unsigned> answers{
        {"! save ok", Reported::SaveOk},
        {"! save failed", Reported::SaveFailed},
        {"! reload ok", Reported::ReloadOk},
        {"! reload failed", Reported::ReloadFailed},
        {"! nothing but values", Reported::Base | Reported::Coldstart},
    };
    Tracker t;
    t.tracker.changed(Shown("25.10%", "100%"));
    QStringList outcomes;
    for (const QString& step : steps) {
        if (step == "save") {
            t.tracker.awaiting(EepromOp::Save, false);
        } else if (step == "reload") {
            t.tracker.awaiting(EepromOp::Reload, false);
        } else if (step == "reload while a save is pending") {
            t.tracker.awaiting(EepromOp::Reload, true);
        } else if (step == "another port") {
            t.tracker.portChanged();
        } else {
            QVERIFY2(answers.contains(step), qPrintable(step));
            const bool confirmsSave = t.tracker.acknowledged(answers[step]);
            const QString left = t.tracker.unsaved() ? "unsaved" : "saved";
            outcomes << (confirmsSave ? "confirms a save, " + left : left);
        }
        t.clock.advance(200);
    }
    QCOMPARE(outcomes, outcome);
    QCOMPARE(t.marks.size(), t.tracker.unsaved() ? 1 : 2);
    if (!t.tracker.unsaved())
        QVERIFY(!t.tracker.savedValues());
}

void TestUnsavedTracker::overdue()
{
    Tracker t;
    t.tracker.changed(std::nullopt);
    t.tracker.awaiting(EepromOp::Save, false);
    t.clock.advance(Acknowledgement - 1);
    QVERIFY(t.overdue.isEmpty());
    t.clock.advance(1);
    QCOMPARE(t.overdue, QList{EepromOp::Save});
    t.clock.advance(10 * Acknowledgement);
    QCOMPARE(t.overdue.size(), 1); // told once

    // A late "!" is still the result.
    QVERIFY(t.tracker.acknowledged(Reported::SaveOk));
    QVERIFY(!t.tracker.unsaved());

    // The count is the last operation's: a reload sent 1 s after a save is overdue 3 s after it.
    t.overdue.clear();
    t.tracker.awaiting(EepromOp::Save, false);
    t.clock.advance(1000);
    t.tracker.awaiting(EepromOp::Reload, true);
    t.clock.advance(Acknowledgement - 1);
    QVERIFY(t.overdue.isEmpty());
    t.clock.advance(1);
    QCOMPARE(t.overdue, QList{EepromOp::Reload});
}

void TestUnsavedTracker::restart_data()
{
    QTest::addColumn<bool>("stepped");
    QTest::newRow("with a step unsaved") << true;
    QTest::newRow("with nothing unsaved") << false;
}

void TestUnsavedTracker::restart()
{
    QFETCH(bool, stepped);
    Tracker t;
    if (stepped)
        t.tracker.changed(Shown("25.10%", "100%"));
    // The board runs on what its EEPROM holds: the steps are lost, and nothing is unsaved.
    QCOMPARE(t.tracker.restarted(), stepped);
    QVERIFY(!t.tracker.unsaved());
    QVERIFY(!t.tracker.savedValues());
    QCOMPARE(t.marks, stepped ? (QList{true, false}) : QList<bool>());
}

void TestUnsavedTracker::changes_data()
{
    QTest::addColumn<bool>("known"); // the board had reported its values before the first step
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("coldstart");
    QTest::addColumn<QString>("changes");
    const QString arrow = QString(" ") + QChar(0x2192) + " ";
    QTest::newRow("base") << true << "28.24%"
                          << "100%"
                          << "base 25.10%" + arrow + "28.24%";
    QTest::newRow("coldstart") << true << "25.10%"
                               << "120%"
                               << "coldstart 100%" + arrow + "120%";
    QTest::newRow("both") << true << "28.24%"
                          << "120%"
                          << "base 25.10%" + arrow + "28.24%, coldstart 100%" + arrow + "120%";
    QTest::newRow("stepped there and back") << true << "25.10%"
                                            << "100%" << English(added::NotSavedChanges);
    QTest::newRow("values not known before") << false << "28.24%"
                                             << "120%" << English(added::NotSavedChanges);
}

void TestUnsavedTracker::changes()
{
    QFETCH(bool, known);
    QFETCH(QString, base);
    QFETCH(QString, coldstart);
    QFETCH(QString, changes);
    Tracker t;
    t.tracker.changed(known ? std::optional(Shown("25.10%", "100%")) : std::nullopt);
    const DisplayValues now = Shown(base.toLatin1().constData(), coldstart.toLatin1().constData());
    QCOMPARE(t.tracker.changes(now, English), changes);
}

void TestUnsavedTracker::valuesAsSavedAgainAreNotUnsaved()
{
    Tracker t;
    const BoardValues saved{128, 200};
    t.tracker.changed(Shown("25.10%", "200%"), saved);
    t.tracker.reported({160, 200});
    QVERIFY(t.tracker.unsaved());
    // Every step undone: the board runs on what its EEPROM holds.
    t.tracker.reported(saved);
    QVERIFY(!t.tracker.unsaved());
    QCOMPARE(t.marks, (QList<bool>{true, false}));
    // The next step starts from the same values as saved.
    t.tracker.changed(Shown("25.10%", "200%"), saved);
    t.tracker.reported({128, 212});
    QVERIFY(t.tracker.unsaved());
    // After a confirmed save the values before it mean nothing.
    t.tracker.awaiting(EepromOp::Save, false);
    QVERIFY(t.tracker.acknowledged(Reported::SaveOk));
    t.tracker.changed(std::nullopt, std::nullopt);
    t.tracker.reported(saved);
    QVERIFY(t.tracker.unsaved());
}

QTEST_GUILESS_MAIN(TestUnsavedTracker)
#include "tst_unsavedtracker.moc"
