#include "tst_mainwindow.h"

// What wine cannot show.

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
