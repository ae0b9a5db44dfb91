#include "text.h"

#include <QStringDecoder>
#include <QStringEncoder>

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

QString ErrorBoxText(const std::string& message)
{
    std::string text = message;
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return Decode(text);
}
