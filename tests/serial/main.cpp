#include <QCoreApplication>
#include <QTest>

#include <memory>

QObject* NewSerialTest();
QObject* NewPortFactsTest();
QObject* NewPortAdviceTest();

// The serial link's test classes, run one after another in one executable with an event loop.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    for (auto* make : {NewSerialTest, NewPortFactsTest, NewPortAdviceTest}) {
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures;
}
