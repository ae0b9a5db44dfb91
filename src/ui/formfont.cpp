/*
 * Picks a family for the forms' text, preferring an outline font, and returns it as a sans-serif
 * font of fixed pixel height.
 */
#include "formfont.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace
{

bool Outline(const QString& family)
{
    return QFontDatabase::hasFamily(family) && QFontDatabase::isSmoothlyScalable(family);
}

QString FormFamily()
{
    const QString designed = "MS Sans Serif";
    if (!QFontDatabase::hasFamily(designed) || Outline(designed))
        return designed; // missing: the style hint picks the desktop's sans-serif
    const QString twin = "Microsoft Sans Serif";
    if (Outline(twin))
        return twin;
    // Reached when the designed family is installed as a bitmap font and no outline twin is found.
    return QGuiApplication::font().family();
}

} // namespace

QFont FormFont()
{
    QFont font(FormFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(FormFontPixels);
    return font;
}
