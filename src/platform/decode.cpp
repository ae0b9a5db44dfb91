#include "decode.h"

#include "cp1250.h"

QString Decode(std::string_view bytes)
{
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    DecodeCp1250(bytes, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

std::string Encode(const QString& text)
{
    return EncodeCp1250(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                            std::size_t(text.size())));
}
