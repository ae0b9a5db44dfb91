// A stand-in for the comparison window, until it comes: a window of its title, so that the
// program's start with a file and the hand-off can be tried from the desktop.
#include "mainwindow.h"

#include <QFileInfo>
#include <QWidget>

void TfrmBrenvo::openValuesFile(const QString& path)
{
    auto* window = new QWidget(this, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QFileInfo(path).fileName() + " - Board and file");
    window->resize(400, 200);
    window->show();
    window->raise();
    window->activateWindow();
}
