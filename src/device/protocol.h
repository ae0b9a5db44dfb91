#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Every text the tool puts on the line, in one place. Each command ends in exactly one CR:
// no line feed, no terminating zero byte.
namespace protocol
{

inline constexpr char CR = '\r';
// Not part of the protocol: a board that ends its lines with CR LF sends it after the CR.
inline constexpr char LF = '\n';

// The group letters that a full step command starts with.
inline constexpr char BaseLetter = 'B';
inline constexpr char ColdstartLetter = 'C';

// The step characters; alone (plus CR) they are the short forms that the board applies to
// the group named by the last full step command.
enum class Step : char {
    SmallDecrease = '<',
    SmallIncrease = '>',
    BigDecrease = '-',
    BigIncrease = '+',
};

inline constexpr std::string_view Reload = "R\r";
inline constexpr std::string_view Save = "S\r";
inline constexpr std::string_view Zero = "Z\r";
inline constexpr std::string_view Identify = "I\r";
inline constexpr std::string_view QueryProductId = "$00\r";
inline constexpr std::string_view QueryProductDate = "$01\r";
inline constexpr std::string_view QueryProductItemId = "$02\r";
inline constexpr std::string_view VersionQuery = "V\r";
inline constexpr std::string_view RegisterWritePrefix = "W R06B:";

// "B<" CR and the like; the group letter is left out for the short form.
std::string StepCommand(char groupLetter, Step step, bool shortForm);

// "W R06B:" followed by the value as two upper-case hexadecimal digits and CR.
std::string RegisterWriteCommand(std::uint8_t value);

} // namespace protocol
