#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The two ways the board's numbers are read.

// Lenient reading from offset on: white space, an optional sign, then digits up to the first
// other byte or the end of the text. No digit gives 0; an overlong number wraps around in
// 32 bits. Never fails.
std::int32_t ReadDecimal(std::string_view text, std::size_t offset);

// A hexadecimal digit's value, either letter case; -1 for any other character.
int HexValue(char c);

// Strict reading of a whole text: leading blanks, then either an unsigned hexadecimal number
// after "$", "x", "X", "0x" or "0X" that fits in 32 bits (its bit pattern taken as signed, so
// FFFFFFFF is -1) or a signed decimal number in the int32 range; nothing may follow.
std::optional<std::int32_t> StrictToInt(std::string_view text);
