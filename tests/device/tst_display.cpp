#include "devicestate.h"
#include "recordingview.h"

#include <QTest>

class TestDisplay : public QObject
{
    Q_OBJECT
private slots:
    void initialState();
    void baseText_data();
    void baseText();
    void coldstart_data();
    void coldstart();
    void panels();
};

void TestDisplay::initialState()
{
    DeviceState state;
    QCOMPARE(state.powerupCount, -1);
    QCOMPARE(state.adjustGroup, AdjustGroup::None);
    QCOMPARE(state.pendingEeprom, EepromOp::None);
    QCOMPARE(state.powerupLabel, std::string("Powerup:"));
    QVERIFY(state.savingDoneText.empty());
    QVERIFY(state.savingFailedText.empty());
    QVERIFY(state.savingCaptionText.empty());
    QVERIFY(state.languageStrings.has_value());
    QCOMPARE(state.rxCount, 0);
    QCOMPARE(static_cast<int>(sizeof(EepromOp)), 4);
    QCOMPARE(static_cast<int>(sizeof(AdjustGroup)), 4);
    QCOMPARE(static_cast<int>(AdjustGroup::Coldstart), 2);
    QCOMPARE(static_cast<int>(EepromOp::Save), 2);

    RecordingView view;
    RefreshDisplay(state, view);
    QCOMPARE(view.displays.size(), std::size_t(1));
    const DisplayValues& shown = view.displays.front();
    QCOMPARE(shown.basePosition, 0);
    QCOMPARE(shown.baseText, std::string("0.00%"));
    QCOMPARE(shown.coldstartText, std::string("0%"));
    QVERIFY(!shown.powerupPanel.has_value());
    QVERIFY(shown.versionPanel.empty());
    QVERIFY(shown.datePanel.empty());
}

void TestDisplay::baseText_data()
{
    QTest::addColumn<int>("correction");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << 0 << 0 << "0.00%";
    QTest::newRow("1") << 1 << 1 << "0.20%";
    QTest::newRow("51") << 51 << 51 << "10.00%";
    QTest::newRow("127") << 127 << 127 << "24.90%";
    QTest::newRow("128") << 128 << 128 << "25.10%";
    QTest::newRow("255") << 255 << 255 << "50.00%";
    QTest::newRow("300 clamps to full") << 300 << 255 << "50.00%";
    QTest::newRow("-5 clamps to empty") << -5 << 0 << "0.00%";
    QTest::newRow("int32 minimum") << INT_MIN << 0 << "0.00%";
}

void TestDisplay::baseText()
{
    QFETCH(int, correction);
    QFETCH(int, position);
    QFETCH(QString, text);
    DeviceState state;
    state.baseCorrection = correction;
    DisplayValues shown = ComputeDisplay(state);
    QCOMPARE(shown.basePosition, position);
    QCOMPARE(QString::fromStdString(shown.baseText), text);
    QCOMPARE(state.baseCorrection, correction); // the record keeps what was reported
}

void TestDisplay::coldstart_data()
{
    QTest::addColumn<int>("correction");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");

    QTest::newRow("398") << 398 << 398 << "398%";
    QTest::newRow("400") << 400 << 400 << "400%";
    QTest::newRow("450 clamps") << 450 << 400 << "400%";
    QTest::newRow("-1 clamps") << -1 << 0 << "0%";
}

void TestDisplay::coldstart()
{
    QFETCH(int, correction);
    QFETCH(int, position);
    QFETCH(QString, text);
    DeviceState state;
    state.coldstartCorrection = correction;
    DisplayValues shown = ComputeDisplay(state);
    QCOMPARE(shown.coldstartPosition, position);
    QCOMPARE(QString::fromStdString(shown.coldstartText), text);
}

void TestDisplay::panels()
{
    DeviceState state;
    state.powerupCount = 256;
    state.firmwareVersion = "v00.05";
    state.firmwareDate = "Thu Dec 10 11:48:35 2009";
    DisplayValues shown = ComputeDisplay(state);
    QCOMPARE(shown.powerupPanel.value_or("?"), std::string("Powerup:256"));
    QCOMPARE(shown.versionPanel, std::string("v00.05"));
    QCOMPARE(shown.datePanel, std::string("Thu Dec 10 11:48:35 2009"));

    state.powerupLabel = "Bekapcsolás:";
    state.powerupCount = -7;
    QCOMPARE(ComputeDisplay(state).powerupPanel.value_or("?"), std::string("Bekapcsolás:-7"));

    // A count of -1 leaves the panel alone; empty texts still clear theirs.
    state.powerupCount = -1;
    state.firmwareVersion.clear();
    state.firmwareDate.clear();
    shown = ComputeDisplay(state);
    QVERIFY(!shown.powerupPanel.has_value());
    QVERIFY(shown.versionPanel.empty());
    QVERIFY(shown.datePanel.empty());
}

QObject* NewDisplayTest()
{
    return new TestDisplay;
}

#include "tst_display.moc"
