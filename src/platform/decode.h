#pragma once

#include <QString>

#include <string>
#include <string_view>

// 8-bit texts (the protocol, the language files, the settings) stay bytes below the screen and
// become Qt's text here, through the Central European code page: the one decoder every Qt layer
// uses.
QString Decode(std::string_view bytes);
std::string Encode(const QString& text);
