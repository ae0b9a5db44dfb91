/*
 * Checks how a DeviceState record becomes the values a window shows: bar positions, percentage
 * texts and panel texts. One test goes through RefreshDisplay and reads back what RecordingView
 * stored; the bar and panel tests call ComputeDisplay, which returns the values without a view.
 * NewDisplayTest hands the test object to main().
 */
#include "devicestate.h"
#include "recordingview.h"

#include <QTest>

class TestDisplay : public QObject
{
    Q_OBJECT
private slots:
    void newRecordShowsNothingRead();
    void bars_data();
    void bars();
    void panels();
};

void TestDisplay::newRecordShowsNothingRead()
{
    // What a new record shows before the board reported anything.
    RecordingView view;
    RefreshDisplay(DeviceState(), LanguageTexts(), view);
    // One refresh must reach the view exactly once.
    QCOMPARE(view.displays.size(), std::size_t(1));
    const DisplayValues& shown = view.displays.front();
    QCOMPARE(shown.basePosition, 0);
    QCOMPARE(shown.baseText, std::string("0.00%"));
    QCOMPARE(shown.coldstartText, std::string("0%"));
    QVERIFY(!shown.powerupPanel.has_value());
    QVERIFY(shown.versionPanel.empty());
    QVERIFY(shown.datePanel.empty());
}

void TestDisplay::bars_data()
{
    QTest::addColumn<bool>("base"); // else the coldstart bar
    QTest::addColumn<int>("correction");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");

    // The base text is position * 50 / 255 with two decimals: 51 gives 10.00%, and 128 gives
    // 25.098, shown as 25.10%.
    QTest::newRow("base 0") << true << 0 << 0 << "0.00%";
    QTest::newRow("base 1") << true << 1 << 1 << "0.20%";
    QTest::newRow("base 51") << true << 51 << 51 << "10.00%";
    QTest::newRow("base 127") << true << 127 << 127 << "24.90%";
    QTest::newRow("base 128") << true << 128 << 128 << "25.10%";
    QTest::newRow("base 255") << true << 255 << 255 << "50.00%";
    // Values outside 0 to 255 are clamped before the percentage is worked out, so 300 reads the
    // same as 255.
    QTest::newRow("base 300 clamps to full") << true << 300 << 255 << "50.00%";
    QTest::newRow("base -5 clamps to empty") << true << -5 << 0 << "0.00%";
    QTest::newRow("base int32 minimum") << true << INT_MIN << 0 << "0.00%";
    // The coldstart value is itself the percentage, with its own upper limit of 400.
    QTest::newRow("coldstart 398") << false << 398 << 398 << "398%";
    QTest::newRow("coldstart 400") << false << 400 << 400 << "400%";
    QTest::newRow("coldstart 450 clamps") << false << 450 << 400 << "400%";
    QTest::newRow("coldstart -1 clamps") << false << -1 << 0 << "0%";
}

void TestDisplay::bars()
{
    QFETCH(bool, base);
    QFETCH(int, correction);
    QFETCH(int, position);
    QFETCH(QString, text);
    DeviceState state;
    (base ? state.baseCorrection : state.coldstartCorrection) = correction;
    const DisplayValues shown = ComputeDisplay(state, LanguageTexts());
    QCOMPARE(base ? shown.basePosition : shown.coldstartPosition, position);
    QCOMPARE(QString::fromStdString(base ? shown.baseText : shown.coldstartText), text);
    // The record keeps what was reported.
    QCOMPARE(base ? state.baseCorrection : state.coldstartCorrection, correction);
}

void TestDisplay::panels()
{
    DeviceState state;
    LanguageTexts texts;
    state.powerupCount = 256;
    state.firmwareVersion = "v00.05";
    state.firmwareDate = "Thu Dec 10 11:48:35 2009";
    DisplayValues shown = ComputeDisplay(state, texts);
    // value_or turns a missing panel into "?", so the comparison fails with a readable message.
    QCOMPARE(shown.powerupPanel.value_or("?"), std::string("Powerup:256"));
    QCOMPARE(shown.versionPanel, std::string("v00.05"));
    QCOMPARE(shown.datePanel, std::string("Thu Dec 10 11:48:35 2009"));

    texts.powerupLabel = "Bekapcsolás:";
    // Of the negative counts tried here, -7 is still printed; -1 is the one that means no count.
    state.powerupCount = -7;
    QCOMPARE(ComputeDisplay(state, texts).powerupPanel.value_or("?"),
             std::string("Bekapcsolás:-7"));

    // A count of -1 leaves the panel alone; empty texts still clear theirs.
    state.powerupCount = -1;
    state.firmwareVersion.clear();
    state.firmwareDate.clear();
    shown = ComputeDisplay(state, texts);
    QVERIFY(!shown.powerupPanel.has_value());
    QVERIFY(shown.versionPanel.empty());
    QVERIFY(shown.datePanel.empty());
}

// The caller owns the new object; main() puts it into a unique_ptr.
QObject* NewDisplayTest()
{
    return new TestDisplay;
}

#include "tst_display.moc"
