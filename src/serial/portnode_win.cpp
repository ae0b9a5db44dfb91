/*
 * Turns a port's presence into one fixed text, or nothing.
 */
#include "portnode.h"

#include "tcomm.h"

std::optional<std::string> PortNode(const std::string& portName)
{
    // The demo board always passes.
    if (!TComm::Present(portName))
        return std::nullopt;
    return std::string("present");
}
