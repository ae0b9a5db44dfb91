/*
 * Builds the commands whose text depends on arguments, each as a new string closed by its CR.
 */
#include "protocol.h"

namespace protocol
{

std::string StepCommand(char groupLetter, Step step, bool shortForm)
{
    std::string command;
    if (!shortForm)
        command += groupLetter;
    command += static_cast<char>(step);
    command += CR;
    return command;
}

std::string RegisterWriteCommand(std::uint8_t value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string command(RegisterWritePrefix);
    // The high four bits go first: 0x3A gives '3', then 'A'.
    command += digits[value >> 4];
    command += digits[value & 0x0F];
    command += CR;
    return command;
}

} // namespace protocol
