// Feeds arbitrary bytes through the language-file reader: files that users edit and share. The
// lines must come out without their breaks, and every lookup must give the rest of a line that
// holds the key; every line must come back from decoding and encoding in the code page byte for
// byte. Seeds: the shipped language files (scripts/test copies them in).

#include "cp1250.h"
#include "languagefile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{

bool SameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

void CheckLookup(const std::vector<std::string>& lines, std::string_view key)
{
    const std::string value = LookupLanguageKey(lines, key);
    if (value.empty())
        return;
    for (const std::string& line : lines) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos &&
            SameLetters(std::string_view(line).substr(0, equals), key))
            return line.substr(equals + 1) == value ? void() : std::abort(); // the first one wins
    }
    std::abort(); // a value from nowhere
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = SplitLanguageFile(bytes);
    std::size_t total = 0;
    for (const std::string& line : lines) {
        if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            std::abort();
        total += line.size();
    }
    if (total > size)
        std::abort();
    for (std::string_view key :
         {"menuFile", "MENUEXIT", "textSavingDone", "btnTempPlus125Hint", "labelBaudrate", "", "="})
        CheckLookup(lines, key);
    for (const std::string& line : lines) { // every name the file itself uses
        CheckLookup(lines, std::string_view(line).substr(0, line.find('=')));
        std::vector<char32_t> lacking;
        if (EncodeCp1250(DecodeCp1250Utf16(line), &lacking) != line || !lacking.empty())
            std::abort();
    }
    return 0;
}
