#include "writelimit.h"

#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <csignal>
#include <cstring>

#include <sys/resource.h>

struct WriteLimit::State {
    rlimit previous{};
    void (*handler)(int) = SIG_DFL;
};

WriteLimit::WriteLimit(const QString&, qint64 bytes) : m_state(std::make_unique<State>())
{
    ::getrlimit(RLIMIT_FSIZE, &m_state->previous);
    // A write past the limit then fails with EFBIG instead of ending the process.
    m_state->handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_state->previous;
    limit.rlim_cur = rlim_t(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        m_problem = QString::fromLocal8Bit(std::strerror(errno));
}

WriteLimit::~WriteLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_state->previous);
    std::signal(SIGXFSZ, m_state->handler);
}

QString UseDecimalCommaCLocale()
{
    for (const char* name : {"hu_HU.UTF-8", "de_DE.UTF-8"}) {
        if (std::setlocale(LC_ALL, name))
            return {};
    }
    // A system with none made: one of our own, from the system's locale sources.
    static QTemporaryDir made;
    const QString path = made.filePath("hu_HU.UTF-8");
    QProcess::execute("localedef", {"-i", "hu_HU", "-f", "UTF-8", path});
    qputenv("LOCPATH", made.path().toLocal8Bit());
    if (std::setlocale(LC_ALL, "hu_HU.UTF-8"))
        return {};
    return "no locale with a decimal comma here, and localedef made none";
}

void ResetCLocale()
{
    std::setlocale(LC_ALL, "C");
}
