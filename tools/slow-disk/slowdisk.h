#pragma once

#include <QString>

#include <memory>

// A folder on a disk whose writes are slow, that stops answering, that is full or that goes away,
// for as long as this lives:
// brenvo-slow-disk (a FUSE file system beside this file) mounted over a backing folder of its
// own. Only where FUSE is there to use (Linux, /dev/fuse, the tool built against libfuse3);
// elsewhere problem() says why not. One source file per system.
class SlowDisk
{
public:
    SlowDisk();
    // Lets every write that waits go on, then unmounts.
    ~SlowDisk();
    SlowDisk(const SlowDisk&) = delete;
    SlowDisk& operator=(const SlowDisk&) = delete;

    // Empty when mounted, else why not.
    const QString& problem() const { return m_problem; }
    // Where to write: the mounted folder.
    QString folder() const;
    // A file of the folder as the disk holds it, read past the mount (which may not answer).
    QString backing(const QString& name) const;

    // Each write then takes minMs to maxMs.
    void slow(int minMs, int maxMs);
    // Writes wait until answer(), as on a disk that stopped answering.
    void hang();
    void answer();
    // The disk has room for `bytes` more, as a full one: a write takes what fits and the next
    // fails. Cached: writes are answered as whole and keep only what fits, and the file's next
    // sync fails, as on a network disk. roomy() ends both.
    void fill(qint64 bytes, bool cached = false);
    void roomy();
    // Unmounted while files are open, as `umount -l` does when a stick is pulled: their writes
    // still go on, but the folder leads to them no more. False when it could not be.
    bool detach();
    // Writes that have begun to wait on the hung disk so far.
    int waitingWrites();
    // Waits until that many have, the event loop running; false when the time is up.
    bool waitForWaitingWrites(int count, int timeoutMs);

private:
    struct State;
    std::unique_ptr<State> m_state;
    QString m_problem;
};
