/*
 * Measures colours and shifts them until they can be read, and holds the dark palette.
 * MarkColour() first asks SystemColoursOnly(); unless that says yes, Legible() mixes the wanted
 * colour towards black or white in steps and checks each step with ContrastRatio(), which rests on
 * Luminance().
 */
#include "appearance.h"

#include <QColor>
#include <QPalette>

#include <cmath>

namespace
{

// From 0 for black to 1 for white: the channels are made linear, then weighted by how bright they
// look, the weights adding up to 1.
double Luminance(const QColor& colour)
{
    // Undoes the sRGB curve, straight near black and a power above: 0.5 becomes about 0.214.
    auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// A share of 0 gives from, 1 gives to. The result is opaque, whatever the alpha of the two.
QColor Mix(const QColor& from, const QColor& to, double share)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                            float(from.greenF() + (to.greenF() - from.greenF()) * share),
                            float(from.blueF() + (to.blueF() - from.blueF()) * share));
}

} // namespace

QPalette DarkPalette()
{
    // Near Windows 11's dark apps: the text white on greys, a blue that white text reads on.
    const QColor window(0x20, 0x20, 0x20);
    const QColor base(0x2b, 0x2b, 0x2b);
    const QColor button(0x33, 0x33, 0x33);
    const QColor text(0xf2, 0xf2, 0xf2);
    const QColor disabled(0x8c, 0x8c, 0x8c);
    QPalette palette(button, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(0x32, 0x32, 0x32));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabled);
    palette.setColor(QPalette::Highlight, QColor(0x00, 0x67, 0xc0));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x99, 0xeb, 0xff));
    palette.setColor(QPalette::LinkVisited, QColor(0xd6, 0xb4, 0xff));
    palette.setColor(QPalette::Light, QColor(0x48, 0x48, 0x48));
    palette.setColor(QPalette::Midlight, QColor(0x3c, 0x3c, 0x3c));
    palette.setColor(QPalette::Mid, QColor(0x28, 0x28, 0x28));
    palette.setColor(QPalette::Dark, QColor(0x16, 0x16, 0x16));
    palette.setColor(QPalette::Shadow, Qt::black);
    // Must follow the calls above, which set a role for all groups at once and would overwrite
    // these greys.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x50));
    return palette;
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21. The order of
    // the arguments doesn't matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Legible(const QColor& wanted, const QColor& background, double ratio)
{
    // At a luminance of about 0.18 black and white contrast equally with the background, so this
    // picks the end that can reach further.
    const QColor towards = Luminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    // Steps of 5 %. Step 0 is the wanted colour itself, so one that is already legible comes back
    // unchanged.
    for (int step = 0; step <= 20; ++step) {
        const QColor colour = Mix(wanted, towards, step / 20.0);
        if (ContrastRatio(colour, background) >= ratio)
            return colour;
    }
    // Reached when not even pure black or white meets the ratio. One of them gives at least about
    // 4.56 on any background, so 4.5 can be met.
    return towards;
}

QColor MarkColour(const QColor& wanted, const QPalette& palette, int background, double ratio)
{
    const auto role = QPalette::ColorRole(background);
    if (SystemColoursOnly())
        return palette.color(role == QPalette::Base ? QPalette::Text : QPalette::WindowText);
    return Legible(wanted, palette.color(role), ratio);
}
