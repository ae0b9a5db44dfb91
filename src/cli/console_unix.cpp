/*
 * Writes UTF-8 to the standard streams and turns termination signals into an ordinary callback.
 * The signal handler only puts a byte into a pipe, and a notifier on the read end empties it and
 * runs the callback.
 */
#include "console.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{

int Wake[2] = {-1, -1};

// Only what is safe in a signal handler: the event loop hears of it through the pipe.
extern "C" void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(Wake[1], &byte, 1);
}

void Write(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void WriteOut(const QString& text)
{
    Write(stdout, text);
}

void WriteErr(const QString& text)
{
    Write(stderr, text);
}

void OnInterrupt(std::function<void()> interrupted)
{
    // The pipe has to exist before the handlers below are installed; if it cannot be made, the
    // signals keep their effect.
    if (Wake[0] < 0 && ::pipe2(Wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(Wake[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [interrupted = std::move(interrupted)] {
                         char bytes[16];
                         // The pipe is non-blocking, so this ends when it is empty; several quick
                         // signals may give one call.
                         while (::read(Wake[0], bytes, sizeof bytes) > 0) {
                         }
                         interrupted();
                     });
    struct sigaction action {
    };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}
