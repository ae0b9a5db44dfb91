#pragma once

#include "elidinglabel.h"
#include "formbuilder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <algorithm>

// Properties every fixed form keeps, whatever its texts: checked on the real widgets.
namespace FormCheck
{

inline QString caption(const QWidget* control)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    return {};
}

// The room a caption has inside its control, in pixels, and the room it needs.
inline std::pair<int, int> roomFor(const QWidget* control)
{
    const QString text = form::WithoutAccessKey(caption(control));
    const int needed = control->fontMetrics().horizontalAdvance(text);
    const QStyle* style = control->style();
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
        // Where the style draws the caption.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool check = qobject_cast<const QCheckBox*>(control);
        const QRect contents = style->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
        return {contents.width(), needed};
    }
    if (qobject_cast<const QGroupBox*>(control))
        return {control->width() - 16, needed};
    // Shortened by design where the text does not fit: what it draws must.
    if (auto* eliding = dynamic_cast<const ElidingLabel*>(control))
        return {control->width(), control->fontMetrics().horizontalAdvance(eliding->shownText())};
    // A text that wraps must fit in height.
    if (auto* label = qobject_cast<const QLabel*>(control); label && label->wordWrap())
        return {control->height(), label->heightForWidth(control->width())};
    if (qobject_cast<const QLabel*>(control) &&
        !qobject_cast<const QLabel*>(control)->hasScaledContents())
        return {control->width(), needed};
    return {control->width(), 0}; // edit boxes scroll, lists and images have no caption to fit
}

// Whether a caption drawn from its label's left edge keeps its first pixel column: a text at a
// fractional scale can lose it to the edge ("Live" read as "_ive"). Only unframed labels draw
// there; the ink is what differs from the window's colour.
inline bool firstColumnKept(QLabel* label)
{
    if (label->frameWidth() > 0 || label->text().isEmpty() || !label->pixmap().isNull() ||
        !(label->alignment() & Qt::AlignLeft))
        return true;
    const QImage image = label->grab().toImage();
    const QColor background = label->palette().color(label->backgroundRole());
    auto ink = [&](int x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                96)
                return true;
        }
        return false;
    };
    return image.width() < 2 || !ink(0);
}

inline bool isControl(const QWidget* widget)
{
    return !widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_") &&
           widget->isVisibleTo(widget->window()) && !widget->inherits("QScrollBar") &&
           !widget->inherits("QMenuBar") && !widget->inherits("QStatusBar") &&
           !widget->inherits("QStackedWidget");
}

// `together`: names of controls that may overlap each other.
inline void check(QWidget* window, const QStringList& together = {})
{
    const QRect inside = window->rect();
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (isControl(widget) && widget->parentWidget() != nullptr)
            controls << widget;
    }
    QVERIFY(!controls.isEmpty());
    for (QWidget* control : controls) {
        const QRect where(control->mapTo(window, QPoint(0, 0)), control->size());
        QVERIFY2(inside.contains(where),
                 qPrintable(control->objectName() + " lies outside the window"));
        if (auto* label = qobject_cast<QLabel*>(control))
            QVERIFY2(firstColumnKept(label),
                     qPrintable(control->objectName() + ": \"" + label->text() +
                                "\" is cut at its left edge"));
        const auto [room, needed] = roomFor(control);
        QVERIFY2(needed <= room,
                 qPrintable(control->objectName() + ": \"" + caption(control) + "\" needs " +
                            QString::number(needed) + " pixels, has " + QString::number(room)));
        for (QWidget* other : controls) {
            if (other == control || other->parentWidget() != control->parentWidget() ||
                (together.contains(control->objectName()) &&
                 together.contains(other->objectName())))
                continue;
            QVERIFY2(!control->geometry().intersects(other->geometry()),
                     qPrintable(control->objectName() + " overlaps " + other->objectName()));
        }
    }
}

} // namespace FormCheck
