#include "messageboxes.h"

#include <QMessageBox>

namespace
{

void Show(QMessageBox::Icon icon, QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

void MessageBoxes::error(QWidget* parent, const QString& caption, const QString& text)
{
    Show(QMessageBox::Critical, parent, caption, text);
}

void MessageBoxes::warning(QWidget* parent, const QString& caption, const QString& text)
{
    Show(QMessageBox::Warning, parent, caption, text);
}
