#include "mainwindow.h"
#include "messageboxes.h"
#include "settingsdialog.h"

#include <QApplication>
#include <QTimer>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);

    MessageBoxes boxes;
    auto frmBrenvo = std::make_unique<TfrmBrenvo>(boxes);
    // Created after the main window, whose state it loads; shown only from the Tools menu.
    auto frmSettings = std::make_unique<TfrmSettings>(frmBrenvo->state(), frmBrenvo->comm(),
                                                      frmBrenvo->settingsHost(), frmBrenvo.get());
    frmBrenvo->setSettingsDialog(frmSettings.get());
    frmBrenvo->guarded([&] { frmSettings->FormCreate(); });

    QTimer::singleShot(0, frmBrenvo.get(), [&] { frmBrenvo->showFirstTime(); });
    app.exec();

    // Reverse order of creation: the settings are saved while the main window's state exists.
    frmBrenvo->guarded([&] { frmSettings->FormDestroy(); });
    frmBrenvo->setSettingsDialog(nullptr);
    frmSettings.reset();
    frmBrenvo.reset();
    return 0;
}
