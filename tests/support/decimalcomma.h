#pragma once

#include <QString>

// Sets the C library's locale to one that writes decimals with a comma. Returns why not, or
// empty; ResetCLocale() puts "C" back. One source file per system.
QString UseDecimalCommaCLocale();
void ResetCLocale();
