#include "cliarguments.h"
#include "clirun.h"
#include "console.h"

#include <QCoreApplication>

// brenvo-cli: the window's session, without the window. No widget and no display: a workshop's
// script or a terminal over ssh drives it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("brenvo-cli");
    QCoreApplication::setApplicationVersion(BRENVO_VERSION);
    const Parsed parsed = ParseArguments(QCoreApplication::arguments().mid(1));
    if (!parsed.invocation) {
        (parsed.exitCode == exitcode::Done ? WriteOut : WriteErr)(parsed.output);
        return parsed.exitCode;
    }
    CliRun run(*parsed.invocation);
    return run.exec();
}
