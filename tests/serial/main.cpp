#include "devicefolder.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <vector>

QObject* NewSerialTest();
QObject* NewPortFactsTest();
QObject* NewPortAdviceTest();
QObject* NewBoardFinderTest();

namespace
{

// Whether the class has the test function that an argument such as "name" or "name:tag" names.
bool HasFunction(const QObject& test, const char* argument)
{
    const QByteArray name = QByteArray(argument).split(':').front() + "()";
    return test.metaObject()->indexOfSlot(name.constData()) >= 0;
}

} // namespace

// The serial link's test classes, run one after another in one executable with an event loop.
// Test functions named on the command line go to the class that has them.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const OwnDeviceFolder devices; // bare port names lead to no device of the machine's
    const QList<QByteArray> valueOptions = {"-o",        "-maxwarnings", "-eventdelay",
                                            "-keydelay", "-mousedelay",  "-seed",
                                            "-platform", "-repeat"};
    int failures = 0;
    for (auto* make : {NewSerialTest, NewPortFactsTest, NewPortAdviceTest, NewBoardFinderTest}) {
        std::unique_ptr<QObject> test(make());
        std::vector<char*> args{argv[0]};
        bool named = false;
        bool ours = false;
        for (int i = 1; i < argc; ++i) {
            if (argv[i][0] == '-') {
                args.push_back(argv[i]);
                if (valueOptions.contains(argv[i]) && i + 1 < argc)
                    args.push_back(argv[++i]);
                continue;
            }
            named = true;
            if (HasFunction(*test, argv[i])) {
                args.push_back(argv[i]);
                ours = true;
            }
        }
        if (named && !ours)
            continue;
        failures += QTest::qExec(test.get(), int(args.size()), args.data());
    }
    return failures;
}
