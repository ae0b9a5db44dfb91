/*
 * Paints an enabled bar as usual; for a disabled one the style draws into an off-screen image,
 * which is greyed pixel by pixel and then put on the widget.
 */
#include "valuebar.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionProgressBar>

ValueBar::ValueBar(QWidget* parent) : QProgressBar(parent) {}

void ValueBar::paintEvent(QPaintEvent* event)
{
    if (isEnabled()) {
        QProgressBar::paintEvent(event);
        return;
    }
    // The style's own drawing, its colours taken away.
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels: at a ratio of 1.5, a 100 by 20 bar gets 150 by 30.
    QImage image(size() * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // The scope ends the painter before the pixels are changed below.
        QPainter painter(&image);
        QStyleOptionProgressBar option;
        initStyleOption(&option);
        style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    QPainter(this).drawImage(QPoint(0, 0), image);
}
