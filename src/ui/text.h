#pragma once

#include "decode.h"

#include <QString>

#include <string>

// Encode for text the operator typed: a character the code page lacks would go out as another
// byte without a word, so it is refused with an error that names it.
std::string EncodeTyped(const QString& text);

// The standard error box's text: a full stop is added only after a last byte that sorts
// after ".", so messages ending in ".", "!", ")" or a space get none. Error messages are the
// program's own and the system's, with file and port names in them: UTF-8.
QString ErrorBoxText(const std::string& message);

// A hint shown as the text it is: tool tips would take anything that looks like markup as such.
QString PlainToolTip(const QString& text);
