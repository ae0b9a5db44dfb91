#pragma once

#include <QString>

#include <functional>

// The console's two streams and its interruption, per system (console_unix.cpp,
// console_win.cpp): UTF-8 on Linux; on Windows UTF-16 to a console window, which shows every
// letter whatever its code page, and UTF-8 to a pipe or a file.
void WriteOut(const QString& text);
void WriteErr(const QString& text);

// Ctrl+C (SIGINT, SIGTERM and SIGHUP on Linux; Ctrl+C, Ctrl+Break and closing the console on
// Windows) calls `interrupted` from the event loop instead of ending the program there.
void OnInterrupt(std::function<void()> interrupted);
