#pragma once

#include "addedtexts.h"
#include "session.h"

#include <QColor>
#include <QPixmap>

// How the status bar shows the link's state at a glance: its word, the tool tip's text and the
// colour of its dot.
struct LinkLook {
    AddedText word;
    AddedText hint;
    QColor colour;
};

// The demo board has a look of its own while its port is open, so that it is never taken for a
// board that answers.
LinkLook LookOf(const LinkStatus& status);

// The dot, eight pixels across at any device pixel ratio.
QPixmap LinkDot(const QColor& colour, qreal devicePixelRatio);
