#include "protocol.h"

#include <QTest>

class TestProtocol : public QObject
{
    Q_OBJECT
private slots:
    void stepCommands_data();
    void stepCommands();
    void registerWrite_data();
    void registerWrite();
};

void TestProtocol::stepCommands_data()
{
    QTest::addColumn<char>("group");
    QTest::addColumn<char>("step");
    QTest::addColumn<bool>("shortForm");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("base small decrease") << 'B' << '<' << false << QByteArray("B<\r");
    QTest::newRow("base big increase") << 'B' << '+' << false << QByteArray("B+\r");
    QTest::newRow("coldstart big decrease") << 'C' << '-' << false << QByteArray("C-\r");
    QTest::newRow("short small increase") << 'C' << '>' << true << QByteArray(">\r");
}

void TestProtocol::stepCommands()
{
    QFETCH(char, group);
    QFETCH(char, step);
    QFETCH(bool, shortForm);
    QFETCH(QByteArray, expected);
    auto command = protocol::StepCommand(group, static_cast<protocol::Step>(step), shortForm);
    QCOMPARE(QByteArray::fromStdString(command), expected);
}

void TestProtocol::registerWrite_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("00") << 0 << QByteArray("W R06B:00\r");
    QTest::newRow("0A") << 10 << QByteArray("W R06B:0A\r");
    QTest::newRow("40") << 64 << QByteArray("W R06B:40\r");
    QTest::newRow("80") << 128 << QByteArray("W R06B:80\r");
    QTest::newRow("FF") << 255 << QByteArray("W R06B:FF\r");
}

void TestProtocol::registerWrite()
{
    QFETCH(int, value);
    QFETCH(QByteArray, expected);
    auto command = protocol::RegisterWriteCommand(static_cast<std::uint8_t>(value));
    QCOMPARE(QByteArray::fromStdString(command), expected);
}

QObject* NewProtocolTest()
{
    return new TestProtocol;
}

#include "tst_protocol.moc"
