#include "termination.h"

// A desktop program on Windows is not sent signals: at a logoff the session ends its windows, and
// the port and the language, written when they were chosen, are kept all the same.
void QuitOnTermination(QCoreApplication&) {}
