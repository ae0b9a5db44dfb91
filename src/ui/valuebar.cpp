#include "valuebar.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionProgressBar>

#include <limits>

ValueBar::ValueBar(QWidget* parent) : QProgressBar(parent)
{
    // QProgressBar repaints a new value only where its own sums say the chunk moved.
    connect(this, &QProgressBar::valueChanged, this, qOverload<>(&QWidget::update));
}

void ValueBar::initStyleOption(QStyleOptionProgressBar* option) const
{
    QProgressBar::initStyleOption(option);
    // The Windows Vista style runs a glow across every bar between empty and full, waking the
    // program some sixty times a second for good, and only while the value is above zero: the
    // range moved down to end at zero draws the same share and never starts it. The text is
    // made from the value itself already.
    const qint64 minimum = option->minimum;
    const qint64 maximum = option->maximum;
    if (maximum <= minimum || minimum - maximum <= std::numeric_limits<int>::min())
        return;
    option->minimum = int(minimum - maximum);
    option->progress = int(qint64(option->progress) - maximum);
    option->maximum = 0;
}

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
