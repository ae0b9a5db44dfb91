#pragma once

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>

// A log pane that keeps its newest lines and takes the lines of a burst in one go. Each edit
// costs the pane a layout pass, and letting the pane drop its oldest lines one by one
// (setMaximumBlockCount) costs several times more: a board talking as fast as the line allows
// would keep the window busy with its own log.
class LogPane
{
public:
    LogPane(QPlainTextEdit*& pane, int keptLines) : m_pane(pane), m_keptLines(keptLines) {}

    void append(const QString& line)
    {
        if (m_holding) {
            m_pending << line;
        } else {
            m_pane->appendPlainText(line);
            trim();
        }
    }
    // While held, lines wait; release() shows them, in order, as one edit.
    void hold() { m_holding = true; }
    void release()
    {
        m_holding = false;
        if (m_pending.isEmpty())
            return;
        m_pane->appendPlainText(m_pending.join('\n'));
        m_pending.clear();
        trim();
    }
    void clear()
    {
        m_pending.clear();
        m_pane->clear();
    }

private:
    void trim()
    {
        QTextDocument* document = m_pane->document();
        const int excess = document->blockCount() - m_keptLines;
        if (excess <= 0)
            return;
        QTextCursor oldest(document);
        oldest.setPosition(document->findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
    }

    QPlainTextEdit*& m_pane;
    const int m_keptLines;
    QStringList m_pending;
    bool m_holding = false;
};
