#pragma once

#include <QPlainTextEdit>
#include <QStringList>

// A log pane that keeps its newest lines and takes the lines of a burst in one go. Each edit
// costs the pane a layout pass, and letting the pane drop its oldest lines one by one
// (setMaximumBlockCount) costs several times more: a board talking as fast as the line allows
// would keep the window busy with its own log.
class LogPane : public QPlainTextEdit
{
    Q_OBJECT
public:
    LogPane(QWidget* parent, const char* name, int keptLines, bool readOnly);

    void append(const QString& line);
    // While held, lines wait; release() shows them, in order, as one edit.
    void hold() { m_holding = true; }
    void release();
    void clearLines();

private:
    void trim();

    const int m_keptLines;
    QStringList m_pending;
    bool m_holding = false;
};
