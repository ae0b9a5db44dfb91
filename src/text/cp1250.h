#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Windows-1250, the code page of the board's lines, the language files and the settings: the one
// table the program decodes and encodes with, so that a Qt without a converter of that name (no
// ICU, as on Windows) shows the same text.

// The character each byte stands for. The five bytes the code page leaves undefined (0x81, 0x83,
// 0x88, 0x90, 0x98) stand for the C1 control of the same number, as ICU's converter has them, so
// every byte comes back from a round trip.
extern const std::array<char16_t, 256> Cp1250ToUnicode;

// Writes one UTF-16 unit per byte to out, which holds bytes.size() units.
void DecodeCp1250(std::string_view bytes, char16_t* out);
std::u16string DecodeCp1250Utf16(std::string_view bytes);
std::string DecodeCp1250Utf8(std::string_view bytes);

// A character the code page lacks becomes SUB (0x1A), except for the default-ignorable ones
// (U+200B, U+FEFF, variation selectors, ...), which vanish, and a high surrogate that ends the
// text, which is dropped: what ICU's converter writes. Each such character is added to lacking
// when it is given, a lone surrogate as U+FFFD.
std::string EncodeCp1250(std::u16string_view text, std::vector<char32_t>* lacking = nullptr);
