#include "tst_mainwindow.h"

// What wine cannot show.

const int NoPortYetError = 123; // ERROR_INVALID_NAME: no port can be named COM??

void TestMainWindow::endToEndWithSimulator()
{
    QSKIP("the board simulator is a Linux program on a pseudo-terminal of its own; the installed "
          "program's check runs it against wine's COM port");
}

void TestMainWindow::busyPortNamesItsHolder()
{
    QSKIP("Windows does not say which program holds a port, and wine opens a held port twice; the "
          "advice for it (\"another program\") is in the serial suite's advice table");
}

void TestMainWindow::simulatorChosenInSettings_data() {}

void TestMainWindow::simulatorChosenInSettings()
{
    QSKIP("the board simulator is a Linux program; the settings suite types a COM port instead");
}

void TestMainWindow::commandLineWithoutDisplay_data() {}

void TestMainWindow::commandLineWithoutDisplay()
{
    QSKIP("a Windows program always has its desktop");
}
