/*
 * Carries text between Qt's strings and the byte strings used elsewhere, refusing or escaping what
 * would otherwise change on the way.
 */
#include "text.h"

#include "cp1250.h"

#include <QTextDocument>

#include <stdexcept>
#include <vector>

std::string EncodeTyped(const QString& text)
{
    std::vector<char32_t> lacking;
    std::string bytes =
        EncodeCp1250(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                         std::size_t(text.size())),
                     &lacking);
    if (!lacking.empty()) {
        const char32_t c = lacking.front();
        // Only the first lacking character is named; its number is padded to four hex digits, so
        // 0x3B1 reads U+03B1.
        throw std::runtime_error(
            QString("Cannot send \"%1\" (U+%2): the board's character "
                    "set, Windows-1250, has no such character")
                .arg(QString::fromUcs4(&c, 1),
                     QString::number(uint(c), 16).toUpper().rightJustified(4, '0'))
                .toStdString());
    }
    return bytes;
}

QString ErrorBoxText(const std::string& message)
{
    std::string text = message;
    // Without the cast, where char is signed, a UTF-8 byte from 0x80 up would be negative and get
    // no full stop.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return QString::fromStdString(text);
}

QString PlainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return "<qt>" + text.toHtmlEscaped() + "</qt>";
}
