#include "console.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRegularExpression>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

#include <windows.h>

namespace
{

std::function<void()>& Interrupted()
{
    static std::function<void()> interrupted;
    return interrupted;
}

// Called on a thread of the system's own: the event loop is handed the interruption.
BOOL WINAPI OnControl(DWORD)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (Interrupted())
                Interrupted()();
        },
        Qt::QueuedConnection);
    return TRUE;
}

void Write(DWORD which, std::FILE* stream, const QString& text)
{
    const HANDLE handle = ::GetStdHandle(which);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode)) {
        const std::wstring wide = text.toStdWString();
        DWORD written = 0;
        ::WriteConsoleW(handle, wide.data(), DWORD(wide.size()), &written, nullptr);
        return;
    }
    // A pipe or a file takes the lines as Windows programs write them, with CR LF; what ends in
    // CR LF already (the recording's rows) stays so. The stream is binary, so that the C
    // library adds no CR of its own.
    static const bool binary = [] {
        ::_setmode(::_fileno(stdout), _O_BINARY);
        ::_setmode(::_fileno(stderr), _O_BINARY);
        return true;
    }();
    (void)binary;
    static const QRegularExpression bareLineFeed("(?<!\r)\n");
    const QByteArray bytes = QString(text).replace(bareLineFeed, "\r\n").toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void WriteOut(const QString& text)
{
    Write(STD_OUTPUT_HANDLE, stdout, text);
}

void WriteErr(const QString& text)
{
    Write(STD_ERROR_HANDLE, stderr, text);
}

void OnInterrupt(std::function<void()> interrupted)
{
    Interrupted() = std::move(interrupted);
    ::SetConsoleCtrlHandler(OnControl, TRUE);
}
