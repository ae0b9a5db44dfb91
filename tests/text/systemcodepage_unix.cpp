/*
 * Answers both conversions with nothing, so comparisons with the system are skipped.
 */
#include "systemcodepage.h"

std::optional<std::u16string> SystemDecode1250(std::string_view)
{
    return {};
}

std::optional<std::string> SystemEncode1250(std::u16string_view)
{
    return {};
}
