#include "writelimit.h"

#include <cerrno>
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
