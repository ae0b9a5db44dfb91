#pragma once

#include <string>
#include <string_view>
#include <vector>

// The language files' format, apart from any window: files that users edit and share, read
// byte for byte.

struct DeviceState;

// A language file's lines: split at CR LF, CR and LF; a NUL ends the text.
std::vector<std::string> SplitLanguageFile(std::string_view bytes);

// The value of the first entry whose name equals key, letter case aside; empty when none.
std::string LookupLanguageKey(const std::vector<std::string>& lines, std::string_view key);

// The value of key in the language file last read, or the English text when the file has none:
// for the texts added after the first language files, which older files lack.
std::string LanguageText(const DeviceState& state, std::string_view key, std::string_view english);
