/*
 * Turns a link's status into a word, a hint and a colour, and draws that colour as a round dot.
 */
#include "linkmark.h"

#include <QPainter>

LinkLook LookOf(const LinkStatus& status)
{
    // Tested before the switch, which would give an open demo port the look of its state.
    if (status.demo && status.state != LinkState::NoPort)
        return {added::LinkDemo, added::LinkDemoHint, QColor(0x6a, 0x1b, 0x9a)};
    switch (status.state) {
    case LinkState::Answering:
        return {added::LinkAnswering, added::LinkAnsweringHint, QColor(0x2e, 0x7d, 0x32)};
    case LinkState::Silent:
        return {added::LinkSilent, added::LinkSilentHint, QColor(0xc7, 0x7c, 0x02)};
    case LinkState::NoPort:
        break;
    }
    return {added::LinkNoPort, added::LinkNoPortHint, QColor(0x80, 0x80, 0x80)};
}

QPixmap LinkDot(const QColor& colour, qreal devicePixelRatio)
{
    QPixmap dot(int(8 * devicePixelRatio), int(8 * devicePixelRatio));
    dot.setDevicePixelRatio(devicePixelRatio);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Half a unit stays free around the circle: at ratio 2 it spans pixels 1 to 15 of 16.
    painter.drawEllipse(QRectF(0.5, 0.5, 7, 7));
    return dot;
}
