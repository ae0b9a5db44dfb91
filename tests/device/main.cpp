#include <QTest>

#include <memory>

QObject* NewNumbersTest();
QObject* NewDisplayTest();
QObject* NewInterpreterTest();
QObject* NewLineSplitterTest();
QObject* NewProtocolTest();

// The protocol core's test classes, run one after another in one executable.
int main(int argc, char** argv)
{
    int failures = 0;
    for (auto* make : {NewNumbersTest, NewDisplayTest, NewLineSplitterTest, NewInterpreterTest,
                       NewProtocolTest}) {
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures;
}
