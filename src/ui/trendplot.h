#pragma once

// The trend chart's painters, drawing what its TrendView says is in view:
//   TrendPlot    one strip's plot, painted with QPainter from the decimated series (Qt Charts
//                is GPL-only in Qt's open-source edition).
//   TrendAxis    the time axis under the strips, with the marks of the events.

#include "trendview.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

class TrendChart;

// A strip's colour, also its value's beside it.
QColor TrendColour(TrendQuantity quantity);

class TrendPlot : public QWidget
{
public:
    static constexpr int LeftMargin = 44; // the axis' numbers
    static constexpr int RightMargin = 8;
    static constexpr int VerticalMargin = 8;

    TrendPlot(const TrendChart& chart, TrendQuantity quantity, QWidget* parent);
    QRect plotArea() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const QPixmap& background(const TrendScale& scale);

    QPixmap m_background;
    int m_backgroundScale = 0;
    const TrendChart& m_chart;
    TrendQuantity m_quantity;
};

class TrendAxis : public QWidget
{
public:
    static constexpr int Height = 40;

    TrendAxis(const TrendChart& chart, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const TrendChart& m_chart;
};
