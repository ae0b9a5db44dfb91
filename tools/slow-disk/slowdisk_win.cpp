/*
 * Stands in for the slow disk where none can be mounted: problem() is always set, paths are empty,
 * orders do nothing, and waitForWaitingWrites() is false even for zero writes.
 */
#include "slowdisk.h"

struct SlowDisk::State {
};

SlowDisk::SlowDisk() : m_problem("no FUSE file systems on Windows") {}

SlowDisk::~SlowDisk() = default;

QString SlowDisk::folder() const
{
    return {};
}

QString SlowDisk::backing(const QString&) const
{
    return {};
}

void SlowDisk::slow(int, int) {}

void SlowDisk::hang() {}

void SlowDisk::answer() {}

void SlowDisk::fill(qint64, bool) {}

void SlowDisk::roomy() {}

bool SlowDisk::detach()
{
    return false;
}

int SlowDisk::waitingWrites()
{
    return 0;
}

bool SlowDisk::waitForWaitingWrites(int, int)
{
    return false;
}
