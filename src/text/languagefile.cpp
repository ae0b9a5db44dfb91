/*
 * Splits a language file into lines and finds "name=value" entries in them by a scan from the top.
 * Callers split once and pass the same lines to each lookup; values stay undecoded bytes.
 */
#include "languagefile.h"

#include <algorithm>

namespace
{

char Lower(char c)
{
    // ASCII letters only, whatever the locale; other bytes must match exactly.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

} // namespace

std::vector<std::string> SplitLanguageFile(std::string_view bytes)
{
    // Without a NUL, find() gives npos and substr() keeps everything.
    bytes = bytes.substr(0, bytes.find('\0'));
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    // Keeps a last line that has no line end; a final line end adds no empty line.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::string LookupLanguageKey(const std::vector<std::string>& lines, std::string_view key)
{
    for (const std::string& line : lines) {
        // The first '=' divides, so "a=b=c" gives "b=c". Spaces around it are not trimmed.
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos &&
            EqualsIgnoringCase(std::string_view(line).substr(0, equals), key))
            return line.substr(equals + 1);
    }
    return {};
}

std::string LanguageText(const std::vector<std::string>& lines, const AddedText& text)
{
    std::string value = LookupLanguageKey(lines, text.key);
    // An entry with an empty value also falls back to English.
    return value.empty() ? std::string(text.english) : value;
}
