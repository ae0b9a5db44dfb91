/*
 * Shows log lines in a plain text pane, collects them while held, and cuts the oldest ones once
 * the pane exceeds its limit.
 */
#include "logpane.h"

#include <QTextBlock>
#include <QTextCursor>

LogPane::LogPane(QWidget* parent, const char* name, int keptLines, bool readOnly)
    : QPlainTextEdit(parent), m_keptLines(keptLines)
{
    setObjectName(name);
    setReadOnly(readOnly);
    // Each log line would stay in the undo history: memory without bound on a talkative line.
    setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::ClickFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void LogPane::append(const QString& line)
{
    if (m_holding) {
        m_pending << line;
    } else {
        appendPlainText(line);
        trim();
    }
}

void LogPane::release()
{
    m_holding = false;
    if (m_pending.isEmpty())
        return;
    appendPlainText(m_pending.join('\n'));
    m_pending.clear();
    trim();
}

void LogPane::clearLines()
{
    // Held lines go too, or release() would bring them back.
    m_pending.clear();
    clear();
}

void LogPane::trim()
{
    QTextDocument* lines = document();
    const int excess = lines->blockCount() - m_keptLines;
    if (excess <= 0)
        return;
    // With 1003 blocks and 1000 kept, excess is 3: the selection runs from the document's start to
    // the start of block 3, so blocks 0 to 2 go in one edit.
    QTextCursor oldest(lines);
    oldest.setPosition(lines->findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
}
