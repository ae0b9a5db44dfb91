#include "mainwindow.h"
#include "messageboxes.h"

#include <QApplication>
#include <QTimer>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);

    MessageBoxes boxes;
    auto frmBrenvo = std::make_unique<TfrmBrenvo>(boxes);
    QTimer::singleShot(0, frmBrenvo.get(), [&] { frmBrenvo->showFirstTime(); });
    app.exec();
    frmBrenvo.reset();
    return 0;
}
