#include "boardanswers.h"
#include "boardmodel.h"

#include <QTest>

#include <memory>
#include <string>
#include <string_view>

// The simulated board's model, which brenvo-board-sim serves on a pseudo-terminal and the
// program's demo port serves inside it: its answers, its status line and its engine's warm-up.
// How the bytes travel is left out here: the simulator's main.cpp, and the demo board through
// the session in the session's suite.

using namespace std::chrono_literals;

namespace
{

// A clock that moves only when the test moves it.
struct HandClock {
    std::shared_ptr<BoardModel::Clock::time_point> now =
        std::make_shared<BoardModel::Clock::time_point>();

    BoardModel::Options options() const
    {
        BoardModel::Options options;
        options.clock = [now = now] { return *now; };
        return options;
    }
    void advance(BoardModel::Clock::duration by) { *now += by; }
};

// Each command line of `lines`, up to its CR, handed to the board as the line brings it.
void Send(BoardModel& board, std::string_view lines)
{
    for (std::size_t end; (end = lines.find('\r')) != std::string_view::npos;
         lines.remove_prefix(end + 1))
        board.handleCommand(lines.substr(0, end));
}

QByteArray Bytes(const std::string& text)
{
    return QByteArray::fromStdString(text);
}

} // namespace

class TestBoardModel : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void failingSaves();
    void statusLine_data();
    void statusLine();
    void warmUp_data();
    void warmUp();
    void warmUpMovesAllTheWay();
};

void TestBoardModel::answers_data()
{
    AddBoardAnswerRows();
}

void TestBoardModel::answers()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, answer);
    HandClock clock;
    BoardModel board(clock.options());
    Send(board, before.toStdString());
    QCOMPARE(Bytes(board.handleCommand(command.toStdString())), answer);
}

void TestBoardModel::failingSaves()
{
    // --fail-saves: the EEPROM keeps what it held, as a reload shows.
    BoardModel::Options options = HandClock().options();
    options.failSaves = true;
    BoardModel board(options);
    Send(board, "B+\r");
    QCOMPARE(Bytes(board.handleCommand("S")), QByteArray("!Save failed: EEPROM write error\r"));
    QCOMPARE(Bytes(board.handleCommand("R")),
             QByteArray("!Reload Ok\rBase:+128%\rColdstart:+200%\r"));
}

void TestBoardModel::statusLine_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("coldstart");
    QTest::addColumn<uint>("powerupCount");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("defaults, the engine cold")
        << 128 << 200 << 256u
        << QByteArray("Base:+128% Coldstart:+200% ADC:172 Powerupcount:000100\r");
    QTest::newRow("values beyond their ranges are clamped")
        << 300 << -5 << 256u
        << QByteArray("Base:+255% Coldstart:+000% ADC:172 Powerupcount:000100\r");
    QTest::newRow("the power-up count in its six digits")
        << 0 << 400 << 0x1234567u
        << QByteArray("Base:+000% Coldstart:+400% ADC:172 Powerupcount:234567\r");
}

void TestBoardModel::statusLine()
{
    QFETCH(int, base);
    QFETCH(int, coldstart);
    QFETCH(uint, powerupCount);
    QFETCH(QByteArray, line);
    BoardModel::Options options = HandClock().options();
    options.base = base;
    options.coldstart = coldstart;
    options.powerupCount = powerupCount;
    QCOMPARE(Bytes(BoardModel(options).statusLine()), line);
}

void TestBoardModel::warmUp_data()
{
    // As the line writes them: three digits each.
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QByteArray>("adc");
    QTest::addColumn<QByteArray>("temperature");
    QTest::newRow("cold at the start") << 0 << QByteArray("172") << QByteArray("025");
    QTest::newRow("warm after ten minutes") << 600 << QByteArray("046") << QByteArray("090");
    QTest::newRow("holds an hour later") << 3600 << QByteArray("046") << QByteArray("090");
    QTest::newRow("holds after a day") << 86400 << QByteArray("046") << QByteArray("090");
}

void TestBoardModel::warmUp()
{
    // What the status line and the engine temperature's record tell.
    QFETCH(int, seconds);
    QFETCH(QByteArray, adc);
    QFETCH(QByteArray, temperature);
    HandClock clock;
    BoardModel board(clock.options());
    clock.advance(std::chrono::seconds(seconds));
    QCOMPARE(Bytes(board.statusLine()),
             "Base:+128% Coldstart:+200% ADC:" + adc + " Powerupcount:000100\r");
    QCOMPARE(Bytes(board.handleCommand("$10")), "$10 " + temperature + " * engine temperature\r");
}

void TestBoardModel::warmUpMovesAllTheWay()
{
    // As a coolant warms: quickly at first, slower towards the thermostat's temperature, and on
    // the move until the end of the ten minutes.
    HandClock clock;
    BoardModel board(clock.options());
    int previousAdc = board.adc();
    int previousTemperature = board.engineTemperature();
    int minuteAgoAdc = previousAdc;
    QList<int> drops; // of the ADC reading, minute by minute
    for (int second = 10; second <= 600; second += 10) {
        clock.advance(10s);
        QVERIFY2(board.adc() <= previousAdc, qPrintable(QString::number(second)));
        QVERIFY2(board.engineTemperature() >= previousTemperature,
                 qPrintable(QString::number(second)));
        previousAdc = board.adc();
        previousTemperature = board.engineTemperature();
        if (second % 60 == 0) {
            drops << minuteAgoAdc - board.adc();
            minuteAgoAdc = board.adc();
        }
    }
    QCOMPARE(drops.size(), 10);
    for (qsizetype minute = 0; minute < drops.size(); ++minute)
        QVERIFY2(drops[minute] > 0, qPrintable(QString("minute %1 stands still").arg(minute + 1)));
    QVERIFY(drops.first() > 3 * drops.last());
}

QTEST_GUILESS_MAIN(TestBoardModel)

#include "tst_boardmodel.moc"
