#include "consolewindow.h"

#include "console.h"

void ConsoleWindow::showErrorBox(const std::string& message, const QString& informative)
{
    ++m_errors;
    // The box's text: the message ends in a full stop unless it ends in a mark of its own.
    QString text = QString::fromStdString(message);
    if (!text.isEmpty() && text.back() > QChar('.'))
        text += '.';
    WriteErr(text + "\n" + (informative.isEmpty() ? QString() : informative + "\n"));
}

void ConsoleWindow::showSaveResult(const QString&, const QString& text)
{
    // The command prints it where its answer goes.
    m_saveText = text;
}

void ConsoleWindow::showNotice(const QString& caption, const QString& text)
{
    WriteErr(caption + ": " + text + "\n");
}

void ConsoleWindow::appendProtocolLog(const QString& line)
{
    if (m_lines)
        m_lines(line);
    else if (m_verbose)
        WriteErr(line + "\n");
}

void ConsoleWindow::appendDebugLog(const QString& line)
{
    if (m_verbose)
        WriteErr(line + "\n");
}
