// The yardstick for start-up: a minimal Qt 6 window with the same kinds of parts as the tool's
// (a main window, a progress bar, a label, a menu and a status bar) and nothing else.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    auto* bar = new QProgressBar(central);
    // At rest: the Windows Vista style runs a glow across a bar between empty and full.
    bar->setValue(0);
    layout->addWidget(bar);
    layout->addWidget(new QLabel("25.10%", central));
    window.setCentralWidget(central);
    window.menuBar()->addMenu("&File")->addAction("E&xit", &window, &QWidget::close);
    window.statusBar()->showMessage("ready");
    window.resize(400, 420);
    window.show();
    return app.exec();
}
