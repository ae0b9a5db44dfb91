/*
 * Tries Windows' names of locales with a decimal comma in turn and keeps the first one accepted.
 */
#include "decimalcomma.h"

#include <clocale>

QString UseDecimalCommaCLocale()
{
    for (const char* name : {"Hungarian_Hungary.1250", "hu-HU", "German_Germany.1252"}) {
        if (std::setlocale(LC_ALL, name))
            return {};
    }
    return "no locale with a decimal comma here";
}

void ResetCLocale()
{
    std::setlocale(LC_ALL, "C");
}
