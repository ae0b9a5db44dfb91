#pragma once

class QCoreApplication;

// A request from outside to end the program (on Linux SIGTERM at a logout, SIGHUP when its
// terminal goes, SIGINT for Ctrl+C) ends it as File > Exit does: the event loop returns, the
// settings are written and the port is closed.
void QuitOnTermination(QCoreApplication& app);
