/*
 * Draws a label's text shortened to the width it has. shownText() works out the shortened form,
 * which painting uses and the tool tip compares with the whole text.
 */
#include "elidinglabel.h"

#include "text.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

ElidingLabel::ElidingLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), m_mode(mode)
{
    setTextFormat(Qt::PlainText);
}

namespace
{

// As QLabel indents: half an "x" inside a frame unless told otherwise.
int Indent(const QLabel& label)
{
    if (label.indent() >= 0)
        return label.indent();
    return label.frameWidth() > 0 ? label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
}

} // namespace

QString ElidingLabel::shownText() const
{
    // Must take off the same margins and indent as paintEvent(), or the text would not fit its
    // area.
    const int room = contentsRect().width() - 2 * margin() - Indent(*this);
    return fontMetrics().elidedText(text(), m_mode, std::max(room, 0));
}

QSize ElidingLabel::minimumSizeHint() const
{
    const QSize whole = QLabel::minimumSizeHint();
    // What QLabel adds around the text. With a whole width of 100, a text of 90 and an ellipsis of
    // 12, the minimum is 10 + 12 = 22.
    const int frame = whole.width() - fontMetrics().horizontalAdvance(text());
    const int ellipsis = fontMetrics().horizontalAdvance(QChar(0x2026));
    return {std::min(whole.width(), std::max(frame, 0) + ellipsis), whole.height()};
}

bool ElidingLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && shownText() != text()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), PlainToolTip(text()),
                           this);
        return true;
    }
    return QLabel::event(event);
}

void ElidingLabel::paintEvent(QPaintEvent* event)
{
    // QLabel's own paintEvent() would also draw the whole text beneath the shortened one.
    QFrame::paintEvent(event); // the frame only
    QPainter painter(this);
    const QRect area =
        contentsRect().adjusted(margin() + Indent(*this), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}
