/*
 * Compares the command bytes that protocol::StepCommand and protocol::RegisterWriteCommand build
 * with the bytes expected in tables. The step rows stand here; the register rows come from
 * AddRegisterWriteRows.
 */
#include "protocol.h"
#include "registerwrites.h"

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
    // The short form leaves the group letter out: 'C' is passed, but just ">" and the CR come
    // back.
    QTest::newRow("short small increase") << 'C' << '>' << true << QByteArray(">\r");
}

void TestProtocol::stepCommands()
{
    QFETCH(char, group);
    QFETCH(char, step);
    QFETCH(bool, shortForm);
    QFETCH(QByteArray, expected);
    // The table holds the step as a plain char; the cast relies on a Step having the value of the
    // character it sends.
    auto command = protocol::StepCommand(group, static_cast<protocol::Step>(step), shortForm);
    QCOMPARE(QByteArray::fromStdString(command), expected);
}

void TestProtocol::registerWrite_data()
{
    // This call has to define the columns value and bytes, which registerWrite() fetches by name
    // and type.
    AddRegisterWriteRows();
}

void TestProtocol::registerWrite()
{
    QFETCH(int, value);
    QFETCH(QByteArray, bytes);
    auto command = protocol::RegisterWriteCommand(static_cast<std::uint8_t>(value));
    QCOMPARE(QByteArray::fromStdString(command), bytes);
}

QObject* NewProtocolTest()
{
    return new TestProtocol;
}

#include "tst_protocol.moc"
