#pragma once

#include <QString>

#include <string>

// 8-bit texts (the protocol, the language files, the settings) stay bytes everywhere else and
// meet the screen only here, through the Central European code page.
QString Decode(const std::string& bytes);
std::string Encode(const QString& text);

// The standard error box's text: a full stop is added only after a last byte that sorts
// after ".", so messages ending in ".", "!", ")" or a space get none.
QString ErrorBoxText(const std::string& message);
