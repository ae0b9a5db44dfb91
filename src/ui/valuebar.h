#pragma once

#include <QProgressBar>

// A bar that draws a value that is not the board's now in grey, whatever the style: the Windows
// styles draw a disabled bar's chunk in its live colour, so that only its percentage greyed.
// It shows a value, never progress: no style animates it.
class ValueBar : public QProgressBar
{
public:
    explicit ValueBar(QWidget* parent);

protected:
    void initStyleOption(QStyleOptionProgressBar* option) const override;
    void paintEvent(QPaintEvent* event) override;
};
