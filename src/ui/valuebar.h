#pragma once

#include <QProgressBar>

// A bar that draws a value that is not the board's now in grey, whatever the style: the Windows
// styles draw a disabled bar's chunk in its live colour, so that only its percentage greyed.
class ValueBar : public QProgressBar
{
public:
    explicit ValueBar(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
