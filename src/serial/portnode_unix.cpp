#include "portnode.h"

#include "tcomm.h"

#include <sys/stat.h>

std::optional<std::string> PortNode(const std::string& portName)
{
    if (TComm::IsDemo(portName))
        return portName; // in the program: always there, and always the same
    const std::string path = TComm::PathFor(portName);
    struct stat node {
    };
    struct stat name {
    };
    if (::stat(path.c_str(), &node) != 0 || ::lstat(path.c_str(), &name) != 0)
        return std::nullopt;
    // The name's own inode too: a link made anew (a simulator's --link) is a new port even when
    // it leads to a terminal number used before.
    return std::to_string(node.st_dev) + ":" + std::to_string(node.st_ino) + ":" +
           std::to_string(node.st_rdev) + "/" + std::to_string(name.st_dev) + ":" +
           std::to_string(name.st_ino);
}
