#include "text.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextDocument>

#include <stdexcept>

namespace
{
constexpr const char* CodePage = "windows-1250";
}

QString Decode(const std::string& bytes)
{
    QStringDecoder decoder(CodePage);
    return decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

std::string Encode(const QString& text)
{
    QStringEncoder encoder(CodePage);
    QByteArray bytes = encoder(text);
    return bytes.toStdString();
}

std::string EncodeTyped(const QString& text)
{
    for (char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        if (Decode(Encode(one)) != one) {
            throw std::runtime_error(
                QString("Cannot send \"%1\" (U+%2): the board's character "
                        "set, Windows-1250, has no such character")
                    .arg(one, QString::number(uint(c), 16).toUpper().rightJustified(4, '0'))
                    .toStdString());
        }
    }
    return Encode(text);
}

QString ErrorBoxText(const std::string& message)
{
    std::string text = message;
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
