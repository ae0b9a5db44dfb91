#pragma once

#include <optional>
#include <string>
#include <string_view>

// The system's own converter for code page 1250, where it has one: Windows' MultiByteToWideChar
// and WideCharToMultiByte. Nothing elsewhere. One source file per system.
std::optional<std::u16string> SystemDecode1250(std::string_view bytes);
// The bytes of text, with no character taken for a similar one; nothing when the code page
// lacks one of its characters (or the system has no converter).
std::optional<std::string> SystemEncode1250(std::u16string_view text);
