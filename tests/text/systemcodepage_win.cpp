/*
 * Converts between code page 1250 and UTF-16 with Windows' own functions, asking first for the
 * size and then filling a buffer of that size.
 */
#include "systemcodepage.h"

#include <windows.h>

namespace
{

constexpr UINT CodePage = 1250;

} // namespace

std::optional<std::u16string> SystemDecode1250(std::string_view bytes)
{
    // Windows treats a length of 0 as an error, which would look like a missing converter.
    if (bytes.empty())
        return std::u16string();
    const int size =
        ::MultiByteToWideChar(CodePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring text(std::size_t(size), L'\0');
    ::MultiByteToWideChar(CodePage, 0, bytes.data(), int(bytes.size()), text.data(), size);
    return std::u16string(text.begin(), text.end());
}

std::optional<std::string> SystemEncode1250(std::u16string_view text)
{
    if (text.empty())
        return std::string();
    // wchar_t has 16 bits on Windows, so the units are copied one for one.
    const std::wstring wide(text.begin(), text.end());
    BOOL lacking = FALSE;
    const int size = ::WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, wide.data(),
                                           int(wide.size()), nullptr, 0, nullptr, &lacking);
    // lacking is set when a character had to be replaced by the default one.
    if (size <= 0 || lacking)
        return {};
    std::string bytes(std::size_t(size), '\0');
    ::WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()),
                          bytes.data(), size, nullptr, nullptr);
    return bytes;
}
