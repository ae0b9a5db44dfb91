// Plays another program on a port: opens it, takes the lock it is told to, says "ready" and
// keeps the port until its standard input closes. Its name is longer than the kernel's
// 15-character process name on purpose.
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s open|flock|posix|ofd PATH\n", argv[0]);
        return 2;
    }
    const char* how = argv[1];
    const int fd = ::open(argv[2], O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        std::perror(argv[2]);
        return 1;
    }
    struct flock range {
    };
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    int locked = 0;
    if (std::strcmp(how, "flock") == 0)
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    else if (std::strcmp(how, "posix") == 0)
        locked = ::fcntl(fd, F_SETLK, &range);
    else if (std::strcmp(how, "ofd") == 0)
        locked = ::fcntl(fd, F_OFD_SETLK, &range);
    else if (std::strcmp(how, "open") != 0)
        return 2;
    if (locked < 0) {
        std::perror(how);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    char byte;
    while (::read(0, &byte, 1) > 0) {
    }
    return 0;
}
