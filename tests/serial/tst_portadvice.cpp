#include <QTest>

class TestPortAdvice : public QObject
{
    Q_OBJECT
};

QObject* NewPortAdviceTest()
{
    return new TestPortAdvice;
}

#include "tst_portadvice.moc"
