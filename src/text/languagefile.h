#pragma once

#include <string>
#include <string_view>
#include <vector>

// The language files' format, apart from any window: files that users edit and share, read
// byte for byte.

#include "addedtexts.h"

// A language file's lines: split at CR LF, CR and LF; a NUL ends the text.
std::vector<std::string> SplitLanguageFile(std::string_view bytes);

// The value of the first entry whose name equals key, letter case aside; empty when none.
std::string LookupLanguageKey(const std::vector<std::string>& lines, std::string_view key);

// An added text from a language file's lines, or its English text when they lack it.
std::string LanguageText(const std::vector<std::string>& lines, const AddedText& text);
