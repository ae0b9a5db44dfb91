#include "portfacts.h"

#include <QTest>

// Windows tells no owner, group or holder of a port: the probe names the port as the operator
// knows it, and says where Windows lists its ports.

class TestPortFacts : public QObject
{
    Q_OBJECT
private slots:
    void portByItsName_data();
    void portByItsName();
};

void TestPortFacts::portByItsName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<ECommError::Kind>("kind");
    QTest::addColumn<QString>("name");
    using Kind = ECommError::Kind;
    QTest::newRow("missing port") << "\\\\.\\COM3" << Kind::NoDevice << "COM3";
    QTest::newRow("busy port, no holder named") << "\\\\.\\COM12" << Kind::Busy << "COM12";
    QTest::newRow("placeholder") << "\\\\.\\COM??" << Kind::NoDevice << "COM??";
    QTest::newRow("empty name") << "\\\\.\\" << Kind::NoDevice << "";
}

void TestPortFacts::portByItsName()
{
    QFETCH(QString, path);
    QFETCH(ECommError::Kind, kind);
    QFETCH(QString, name);
    const PortFacts facts = ProbePort(path.toStdString(), kind);
    QCOMPARE(facts.path, name);
    QVERIFY(facts.deviceManager);
    QVERIFY(!facts.holder);
}

QObject* NewPortFactsTest()
{
    return new TestPortFacts;
}

#include "tst_portfacts_win.moc"
