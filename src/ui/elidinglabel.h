#pragma once

#include <QLabel>

// A label that, when its text does not fit, draws it shortened with "…" instead of cut off at
// the edge: a port panel showing "COM1" for COM12 would name the wrong port. text() stays whole
// for tool tips, screen readers and tests; without a tool tip of its own, a shortened text shows
// the whole of it as its tool tip.
class ElidingLabel : public QLabel
{
public:
    ElidingLabel(Qt::TextElideMode mode, QWidget* parent);

    // What is drawn: the whole text, or the part that fits with "…" in place of the rest.
    QString shownText() const;
    // Room for "…" alone: a label that shortens its text may be given less than the whole, so
    // that a stretching panel gives way rather than pushing its neighbours over each other.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode;
};
