#pragma once

#include <QString>

class QWidget;

// The window's modal boxes, behind one small service so that tests can answer them.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // The standard error box: error icon, one OK.
    virtual void error(QWidget* parent, const QString& caption, const QString& text);
    // The save result: warning icon, one OK.
    virtual void warning(QWidget* parent, const QString& caption, const QString& text);
};
