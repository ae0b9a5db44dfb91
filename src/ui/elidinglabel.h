#pragma once

#include <QLabel>

// A label that, when its text does not fit, draws it shortened with "…" instead of cut off at
// the edge: a port panel showing "COM1" for COM12 would name the wrong port. text() stays whole
// for tool tips, screen readers and tests.
class ElidingLabel : public QLabel
{
public:
    ElidingLabel(Qt::TextElideMode mode, QWidget* parent);

    // What is drawn: the whole text, or the part that fits with "…" in place of the rest.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode;
};
