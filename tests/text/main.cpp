#include <QTest>

#include <memory>

QObject* NewCp1250Test();
QObject* NewLanguageFileTest();

// The text library's test classes, run one after another in one executable.
int main(int argc, char** argv)
{
    int failures = 0;
    for (auto* make : {NewCp1250Test, NewLanguageFileTest}) {
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures;
}
