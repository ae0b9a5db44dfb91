#include "termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{

int Wake[2] = {-1, -1};

// Only what is safe in a signal handler: the event loop hears of it through the pipe.
extern "C" void OnTermination(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(Wake[1], &byte, 1);
}

} // namespace

void QuitOnTermination(QCoreApplication& app)
{
    if (::pipe2(Wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(Wake[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char bytes[16];
        while (::read(Wake[0], bytes, sizeof bytes) > 0) {
        }
        // Not quit(): that asks each window to close, and a window with values not saved would
        // ask the operator, who is logging out.
        QCoreApplication::exit(0);
    });
    struct sigaction action {
    };
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}
