// brenvo-slow-disk: a folder mounted as a disk whose writes are slow, or that stops answering, so
// that a recording can be tried on one. A FUSE file system over a backing folder: every file
// operation is passed on at once, except a write (and a file's sync), which first waits as told.
//   brenvo-slow-disk MOUNTPOINT BACKING
// It prints "mounted" once the folder can be used, and reads orders, one a line, from its input,
// answering each with "ok" once it holds:
//   slow MIN MAX   each write waits MIN to MAX ms (chosen at random)
//   fast           writes go on at once (the start)
//   hang           writes wait until "answer", as on a disk that stopped answering; it prints
//                  "waiting" for each write that begins to wait
//   answer         the writes that wait go on; later ones as before the hang
//   full BYTES     the disk has room for BYTES more: a write takes what fits, the next one fails
//                  with "no space left"
//   cached         writes beyond the room are answered as whole, as a network disk's cache
//                  answers them, and keep only what fits; the file's next sync fails with "no
//                  space left"
//   roomy          room without end again, and no cache
// The end of its input unmounts the folder and ends it; so do SIGTERM and its parent's end.
// A write whose process gives it up (a signal, or the process ending) is answered "interrupted"
// and writes nothing, as a network file system's is.

#define FUSE_USE_VERSION 35

#include <fuse.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <pthread.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{

std::string Backing;

struct Orders {
    std::mutex mutex;
    std::condition_variable changed;
    int minMs = 0;
    int maxMs = 0;
    bool hung = false;
    unsigned answers = 0; // "answer" orders so far: a write that waited on an older count goes on
    bool ending = false;
    bool full = false;
    bool cached = false;
    std::uint64_t room = 0;
    std::set<std::uint64_t> unsynced; // files whose cached writes did not fit
    std::mt19937 random{20261216};
} orders;

std::mutex printing;

void Say(const char* what)
{
    const std::lock_guard lock(printing);
    std::printf("%s\n", what);
    std::fflush(stdout);
}

std::string Real(const char* path)
{
    return Backing + path;
}

int Fail()
{
    return -errno;
}

// 0 to go on writing, or the error the write is answered with.
int Wait()
{
    using namespace std::chrono;
    std::unique_lock lock(orders.mutex);
    if (orders.hung) {
        const unsigned answers = orders.answers;
        Say("waiting");
        while (orders.answers == answers && !orders.ending) {
            orders.changed.wait_for(lock, milliseconds(10));
            if (fuse_interrupted())
                return -EINTR;
        }
        return orders.ending ? -EIO : 0;
    }
    if (orders.maxMs <= 0)
        return 0;
    const int ms = std::uniform_int_distribution(orders.minMs, orders.maxMs)(orders.random);
    const auto until = steady_clock::now() + milliseconds(ms);
    while (steady_clock::now() < until && !orders.ending) {
        orders.changed.wait_for(lock, milliseconds(10));
        if (fuse_interrupted())
            return -EINTR;
    }
    return orders.ending ? -EIO : 0;
}

void* Init(fuse_conn_info*, fuse_config* config)
{
    // What the backing folder holds may change under the mount (a test reads it directly).
    config->attr_timeout = 0;
    config->entry_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 1;
    return nullptr;
}

int GetAttr(const char* path, struct stat* info, fuse_file_info* file)
{
    if (file)
        return ::fstat(int(file->fh), info) == 0 ? 0 : Fail();
    return ::lstat(Real(path).c_str(), info) == 0 ? 0 : Fail();
}

int Access(const char* path, int mode)
{
    return ::access(Real(path).c_str(), mode) == 0 ? 0 : Fail();
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags)
{
    DIR* dir = ::opendir(Real(path).c_str());
    if (!dir)
        return Fail();
    while (dirent* entry = ::readdir(dir)) {
        struct stat info {
        };
        info.st_ino = entry->d_ino;
        info.st_mode = mode_t(entry->d_type) << 12;
        if (fill(buffer, entry->d_name, &info, 0, fuse_fill_dir_flags(0)))
            break;
    }
    ::closedir(dir);
    return 0;
}

int MkDir(const char* path, mode_t mode)
{
    return ::mkdir(Real(path).c_str(), mode) == 0 ? 0 : Fail();
}

int Unlink(const char* path)
{
    return ::unlink(Real(path).c_str()) == 0 ? 0 : Fail();
}

int RmDir(const char* path)
{
    return ::rmdir(Real(path).c_str()) == 0 ? 0 : Fail();
}

int Rename(const char* from, const char* to, unsigned int flags)
{
    if (flags)
        return -EINVAL;
    return ::rename(Real(from).c_str(), Real(to).c_str()) == 0 ? 0 : Fail();
}

int MkNod(const char* path, mode_t mode, dev_t device)
{
    return ::mknod(Real(path).c_str(), mode, device) == 0 ? 0 : Fail();
}

int ChMod(const char* path, mode_t mode, fuse_file_info*)
{
    return ::chmod(Real(path).c_str(), mode) == 0 ? 0 : Fail();
}

int Truncate(const char* path, off_t size, fuse_file_info* file)
{
    const int result =
        file ? ::ftruncate(int(file->fh), size) : ::truncate(Real(path).c_str(), size);
    return result == 0 ? 0 : Fail();
}

int UTimens(const char* path, const timespec times[2], fuse_file_info*)
{
    return ::utimensat(AT_FDCWD, Real(path).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : Fail();
}

int Create(const char* path, mode_t mode, fuse_file_info* file)
{
    const int fd = ::open(Real(path).c_str(), file->flags & ~O_NONBLOCK, mode);
    if (fd < 0)
        return Fail();
    file->fh = std::uint64_t(fd);
    return 0;
}

int Open(const char* path, fuse_file_info* file)
{
    const int fd = ::open(Real(path).c_str(), file->flags & ~O_NONBLOCK);
    if (fd < 0)
        return Fail();
    file->fh = std::uint64_t(fd);
    return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    const ssize_t got = ::pread(int(file->fh), buffer, size, offset);
    return got < 0 ? Fail() : int(got);
}

int Write(const char*, const char* bytes, size_t size, off_t offset, fuse_file_info* file)
{
    if (const int error = Wait())
        return error;
    size_t fits = size;
    bool cached = false;
    {
        const std::lock_guard lock(orders.mutex);
        if (orders.full) {
            fits = size_t(std::min<std::uint64_t>(size, orders.room));
            orders.room -= fits;
            cached = orders.cached;
            if (cached && fits < size)
                orders.unsynced.insert(file->fh);
        }
    }
    if (fits == 0 && !cached)
        return -ENOSPC;
    const ssize_t written = fits == 0 ? 0 : ::pwrite(int(file->fh), bytes, fits, offset);
    if (written < 0)
        return Fail();
    return cached ? int(size) : int(written);
}

int StatFs(const char* path, struct statvfs* info)
{
    return ::statvfs(Real(path).c_str(), info) == 0 ? 0 : Fail();
}

int Release(const char*, fuse_file_info* file)
{
    ::close(int(file->fh));
    return 0;
}

int FSync(const char*, int dataOnly, fuse_file_info* file)
{
    {
        const std::lock_guard lock(orders.mutex);
        if (orders.unsynced.erase(file->fh) != 0)
            return -ENOSPC;
        if (!orders.hung)
            return (dataOnly ? ::fdatasync(int(file->fh)) : ::fsync(int(file->fh))) == 0 ? 0
                                                                                         : Fail();
    }
    if (const int error = Wait())
        return error;
    return (dataOnly ? ::fdatasync(int(file->fh)) : ::fsync(int(file->fh))) == 0 ? 0 : Fail();
}

void ReadOrders(pthread_t loop)
{
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::lock_guard lock(orders.mutex);
        int from = 0, to = 0;
        if (std::sscanf(line.c_str(), "slow %d %d", &from, &to) == 2 && from >= 0 && to >= from) {
            orders.minMs = from;
            orders.maxMs = to;
        } else if (unsigned long long room = 0;
                   std::sscanf(line.c_str(), "full %llu", &room) == 1) {
            orders.full = true;
            orders.room = room;
        } else if (line == "cached") {
            orders.cached = true;
        } else if (line == "roomy") {
            orders.full = orders.cached = false;
            orders.unsynced.clear();
        } else if (line == "fast") {
            orders.minMs = orders.maxMs = 0;
        } else if (line == "hang") {
            orders.hung = true;
        } else if (line == "answer") {
            orders.hung = false;
            ++orders.answers;
        } else {
            std::fprintf(stderr, "brenvo-slow-disk: unknown order: %s\n", line.c_str());
            continue;
        }
        orders.changed.notify_all();
        Say("ok");
    }
    {
        const std::lock_guard lock(orders.mutex);
        orders.ending = true;
        orders.changed.notify_all();
    }
    // As a SIGTERM would: the loop's thread wakes from its wait and ends the loop.
    ::pthread_kill(loop, SIGTERM);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: brenvo-slow-disk MOUNTPOINT BACKING\n");
        return 2;
    }
    // Not left mounted when whoever started it goes without a word.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    char* backing = ::realpath(argv[2], nullptr);
    if (!backing) {
        std::fprintf(stderr, "brenvo-slow-disk: %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    Backing = backing;
    std::free(backing);

    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.access = Access;
    operations.readdir = ReadDir;
    operations.mkdir = MkDir;
    operations.mknod = MkNod;
    operations.unlink = Unlink;
    operations.rmdir = RmDir;
    operations.rename = Rename;
    operations.chmod = ChMod;
    operations.truncate = Truncate;
    operations.utimens = UTimens;
    operations.create = Create;
    operations.open = Open;
    operations.read = Read;
    operations.write = Write;
    operations.statfs = StatFs;
    operations.release = Release;
    operations.fsync = FSync;

    char program[] = "brenvo-slow-disk";
    char* arguments[] = {program, nullptr};
    fuse_args args = FUSE_ARGS_INIT(1, arguments);
    fuse* mount = fuse_new(&args, &operations, sizeof operations, nullptr);
    if (!mount)
        return 1;
    if (fuse_mount(mount, argv[1]) != 0) {
        fuse_destroy(mount);
        return 1;
    }
    fuse_set_signal_handlers(fuse_get_session(mount));
    Say("mounted");
    // Signals go to the loop's threads, which the file system's handlers end.
    sigset_t all, before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    std::thread reader(ReadOrders, ::pthread_self());
    reader.detach();
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    fuse_loop_config* config = fuse_loop_cfg_create();
    const int result = fuse_loop_mt(mount, config);
    fuse_loop_cfg_destroy(config);
    {
        const std::lock_guard lock(orders.mutex);
        orders.ending = true;
        orders.changed.notify_all();
    }
    fuse_remove_signal_handlers(fuse_get_session(mount));
    fuse_unmount(mount);
    fuse_destroy(mount);
    return result == 0 ? 0 : 1;
}
