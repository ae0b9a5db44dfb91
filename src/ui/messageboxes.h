#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// The window's modal boxes and dialogs, behind one small service so that tests can answer them.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // The standard error box: error icon, one OK; the informative text, when there is one, says
    // what exactly failed and what to do.
    virtual void error(QWidget* parent, const QString& caption, const QString& text,
                       const QString& informative = {});
    // The standard error box with a second button, `action`, beside OK; whether it was chosen.
    virtual bool errorOffering(QWidget* parent, const QString& caption, const QString& text,
                               const QString& informative, const QString& action);
    // The save result: warning icon, one OK.
    virtual void warning(QWidget* parent, const QString& caption, const QString& text);
    // A question: warning icon, the buttons in order; the last is the default and what Escape
    // and the close button mean. Returns the index of the button chosen.
    virtual int choose(QWidget* parent, const QString& caption, const QString& text,
                       const QStringList& buttons, int cancel);
    // The system's dialog for a file to write, proposing `proposal` (a path); it asks itself
    // before a file that is there is replaced. Returns the path chosen, or empty.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& proposal,
                                 const QString& filter);
    // The filter chosen in the last dialog of the system's; empty when another answered.
    const QString& chosenFilter() const { return m_chosenFilter; }
    // The system's dialog for a file to read, in `folder`. Returns the path chosen, or empty.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter);
    // A dialog of the program's own, modal; whether it was accepted.
    virtual bool run(QDialog& dialog);

protected:
    QString m_chosenFilter;
};
