/*
 * Shows the modal boxes and file dialogs and turns the operator's answer into a plain value. The
 * error and warning boxes share Show(), while choose() builds its own box because its buttons
 * vary. Each call blocks until its dialog is answered; only the filter of the save dialog outlasts
 * the call, in m_chosenFilter.
 */
#include "messageboxes.h"

#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace
{

// Every text here comes from outside (the board, the language files, the settings, the system)
// and is shown as it stands, never as markup. Returns whether `action`, a button beside OK, was
// chosen.
bool Show(QMessageBox::Icon icon, QWidget* parent, const QString& caption, const QString& text,
          const QString& informative = {}, const QString& action = {})
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    // The default format guesses, and would render text that looks like HTML.
    box.setTextFormat(Qt::PlainText);
    QAbstractButton* offered =
        action.isEmpty() ? nullptr : box.addButton(action, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    // Escape and the title bar's close button count as OK, so dismissing the box never chooses the
    // action.
    box.setEscapeButton(QMessageBox::Ok);
    if (!informative.isEmpty()) {
        box.setInformativeText(informative);
        // The box creates this label in setInformativeText(), so it can be looked up only
        // afterwards, by Qt's internal name. If the name is not found, the text still shows,
        // without these two settings.
        if (auto* label = box.findChild<QLabel*>("qt_msgbox_informativelabel")) {
            label->setTextFormat(Qt::PlainText);
            // It may hold a command to copy.
            label->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
        }
    }
    box.exec();
    // Without an action, offered is null and the result is false whatever closed the box.
    return offered && box.clickedButton() == offered;
}

} // namespace

void MessageBoxes::error(QWidget* parent, const QString& caption, const QString& text,
                         const QString& informative)
{
    Show(QMessageBox::Critical, parent, caption, text, informative);
}

bool MessageBoxes::errorOffering(QWidget* parent, const QString& caption, const QString& text,
                                 const QString& informative, const QString& action)
{
    return Show(QMessageBox::Critical, parent, caption, text, informative, action);
}

void MessageBoxes::warning(QWidget* parent, const QString& caption, const QString& text)
{
    Show(QMessageBox::Warning, parent, caption, text);
}

int MessageBoxes::choose(QWidget* parent, const QString& caption, const QString& text,
                         const QStringList& buttons, int cancel)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QList<QAbstractButton*> added;
    for (int i = 0; i < buttons.size(); ++i) {
        added << box.addButton(buttons[i],
                               i == cancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    }
    // value() gives null for an index outside the list, so such a cancel sets no default or escape
    // button.
    box.setDefaultButton(qobject_cast<QPushButton*>(added.value(cancel)));
    box.setEscapeButton(added.value(cancel));
    box.exec();
    // With three buttons and cancel 2, the first returns 0; a box closed without one of them gives
    // -1 here and returns 2.
    const int chosen = int(added.indexOf(box.clickedButton()));
    return chosen < 0 ? cancel : chosen;
}

QString MessageBoxes::saveFileName(QWidget* parent, const QString& caption, const QString& proposal,
                                   const QString& filter)
{
    // The dialog also reads this string as the filter to preselect, so an earlier choice must not
    // linger.
    m_chosenFilter.clear();
    return QFileDialog::getSaveFileName(parent, caption, proposal, filter, &m_chosenFilter);
}

QString MessageBoxes::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

bool MessageBoxes::run(QDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}
