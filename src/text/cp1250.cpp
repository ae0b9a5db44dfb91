/*
 * Converts between Windows-1250 bytes and UTF-16 or UTF-8 text. Both directions come from
 * MakeTable(), so they cannot drift apart: decoding indexes the table by byte, while encoding
 * searches a copy of its upper half sorted by character. ASCII stands for itself and skips the
 * search. The tables are constant, so no call depends on an earlier one.
 */
#include "cp1250.h"

#include <algorithm>
#include <utility>

namespace
{

constexpr std::array<char16_t, 256> MakeTable()
{
    constexpr char16_t High[128] = {
        0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, // 80
        0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
        0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
        0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
        0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
        0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
        0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
        0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
        0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
        0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
        0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
        0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
        0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
        0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
        0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
    };
    std::array<char16_t, 256> table{};
    for (int byte = 0; byte < 128; ++byte)
        table[std::size_t(byte)] = char16_t(byte);
    // High starts at byte 0x80, hence the offset: byte 0x8A reads High[10], U+0160.
    for (int byte = 128; byte < 256; ++byte)
        table[std::size_t(byte)] = High[byte - 128];
    return table;
}

using Entry = std::pair<char16_t, unsigned char>;

// The upper half by character, for the encoder's binary search.
constexpr std::array<Entry, 128> MakeReverse(const std::array<char16_t, 256>& table)
{
    std::array<Entry, 128> reverse{};
    for (int byte = 128; byte < 256; ++byte)
        reverse[std::size_t(byte - 128)] = {table[std::size_t(byte)],
                                            static_cast<unsigned char>(byte)};
    // Pairs compare by character first, the order lower_bound needs. The table's own order will
    // not do: byte 0x80 gives U+20AC, but 0x81 gives U+0081.
    std::sort(reverse.begin(), reverse.end());
    return reverse;
}

constexpr std::array<Entry, 128> Reverse = MakeReverse(MakeTable());

constexpr char Substitute = 0x1A;
constexpr char32_t Replacement = 0xFFFD;

// ICU's converter writes nothing for these rather than its substitute.
constexpr bool DefaultIgnorable(char32_t c)
{
    // U+00AD is listed although byte 0xAD stands for it. The encoder asks here only after
    // ByteFor() has failed, so a soft hyphen is still written.
    return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 ||
           (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) ||
           (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

// The byte for a character, or -1 when the code page lacks it.
int ByteFor(char32_t c)
{
    if (c < 0x80)
        return int(c);
    // The table holds single UTF-16 units, and the cast below would cut a larger value to 16 bits.
    if (c > 0xFFFF)
        return -1;
    // With 0 as its byte the key sorts no later than the entry for the same character. lower_bound
    // gives the next larger entry when there is none, so the character is compared again: U+0141
    // gives 0xA3.
    const auto found = std::lower_bound(Reverse.begin(), Reverse.end(), Entry{char16_t(c), 0});
    return found != Reverse.end() && found->first == c ? found->second : -1;
}

void AppendUtf8(std::string& out, char16_t c)
{
    // Three bytes are enough, as the table has no surrogates. U+0141 becomes C5 81, and U+20AC
    // becomes E2 82 AC.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

const std::array<char16_t, 256> Cp1250ToUnicode = MakeTable();

void DecodeCp1250(std::string_view bytes, char16_t* out)
{
    // Where char is signed, bytes from 0x80 up are negative and would index outside the table
    // without the cast.
    for (const char byte : bytes)
        *out++ = Cp1250ToUnicode[static_cast<unsigned char>(byte)];
}

std::u16string DecodeCp1250Utf16(std::string_view bytes)
{
    std::u16string text(bytes.size(), u'\0');
    DecodeCp1250(bytes, text.data());
    return text;
}

std::string DecodeCp1250Utf8(std::string_view bytes)
{
    std::string text;
    // Only a lower bound: characters from U+0080 up take two or three bytes, and the string grows
    // for them.
    text.reserve(bytes.size());
    for (const char byte : bytes)
        AppendUtf8(text, Cp1250ToUnicode[static_cast<unsigned char>(byte)]);
    return text;
}

std::string EncodeCp1250(std::u16string_view text, std::vector<char32_t>* lacking)
{
    std::string bytes;
    // Enough for any text, as a unit gives at most one byte and a surrogate pair also gives at
    // most one.
    bytes.reserve(text.size());
    auto lack = [lacking](char32_t c) {
        if (lacking)
            lacking->push_back(c);
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == text.size()) {
                lack(Replacement);
                break;
            }
            const char16_t low = text[i + 1];
            // Only the high surrogate is replaced. The unit after it is left for the next round,
            // so an ordinary letter there is kept.
            if (low < 0xDC00 || low > 0xDFFF) {
                lack(Replacement);
                bytes += Substitute;
                continue;
            }
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra step of i passes over
            // the low half, which would otherwise count as a lone surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            lack(Replacement);
            bytes += Substitute;
            continue;
        }
        const int byte = ByteFor(c);
        if (byte >= 0) {
            bytes += char(byte);
            continue;
        }
        // Recorded even when no byte is written. A SUB already in the text encodes as itself, so
        // lacking, not a search for 0x1A, tells whether something was lost.
        lack(c);
        if (!DefaultIgnorable(c))
            bytes += Substitute;
    }
    return bytes;
}
