#include "handoff.h"

#include <QMetaObject>

#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <string>
#include <thread>

// A named pipe, \\.\pipe\brenvo-values-<the user's SID>-<logon session>: pipes are seen by every
// session of the machine, and the same user may be logged on twice. Its security descriptor admits
// the user only, it takes no clients from other machines, and its first instance is ours or the
// name is taken. (Qt's local sockets would do the same, but the program's Qt for Windows is built
// without its network module.) One thread serves it, asleep in the wait for a client or for the
// end; each path goes to the window's thread as a queued call.

namespace
{

class Handle
{
public:
    explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    void reset(HANDLE handle = nullptr)
    {
        if (valid())
            CloseHandle(m_handle);
        m_handle = handle;
    }
    bool valid() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

std::wstring UsersSid()
{
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw))
        return {};
    Handle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return {};
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return {};
    std::wstring sid(text);
    LocalFree(text);
    return sid;
}

std::wstring UsersChannel()
{
    const std::wstring sid = UsersSid();
    DWORD session = 0;
    if (sid.empty() || !ProcessIdToSessionId(GetCurrentProcessId(), &session))
        return {};
    return L"brenvo-values-" + sid + L"-" + std::to_wstring(session);
}

QString LastError()
{
    return QString("error %1").arg(GetLastError());
}

// Brings one overlapped read or write of `file` to its end within `ms`, or to nothing when `stop`
// is set first; `started` is what ReadFile or WriteFile returned.
bool Finish(HANDLE file, OVERLAPPED& overlapped, BOOL started, DWORD& done, HANDLE stop, DWORD ms)
{
    if (!started && GetLastError() != ERROR_IO_PENDING)
        return false;
    const HANDLE events[] = {overlapped.hEvent, stop};
    const DWORD woken = WaitForMultipleObjects(stop ? 2 : 1, events, FALSE, ms);
    if (woken != WAIT_OBJECT_0) {
        CancelIoEx(file, &overlapped);
        GetOverlappedResult(file, &overlapped, &done, TRUE);
        return false;
    }
    return GetOverlappedResult(file, &overlapped, &done, FALSE);
}

DWORD Remaining(ULONGLONG deadline)
{
    const ULONGLONG now = GetTickCount64();
    return now < deadline ? DWORD(deadline - now) : 0;
}

} // namespace

struct FileHandOff::Platform {
    std::wstring path; // \\.\pipe\...
    Handle pipe;
    Handle stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    Handle io{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::thread thread;

    // Waits for a client; false once stopped or broken.
    bool accept()
    {
        OVERLAPPED overlapped{};
        overlapped.hEvent = io.get();
        if (ConnectNamedPipe(pipe.get(), &overlapped))
            return true;
        if (GetLastError() == ERROR_PIPE_CONNECTED)
            return true;
        DWORD done = 0;
        return Finish(pipe.get(), overlapped, FALSE, done, stop.get(), INFINITE);
    }

    // One client's message, read within AnswerMs; the path, or empty.
    QString receive()
    {
        const ULONGLONG deadline = GetTickCount64() + AnswerMs;
        handoff::Reader reader;
        char buffer[4096];
        while (reader.state() == handoff::Reader::State::Incomplete) {
            OVERLAPPED overlapped{};
            overlapped.hEvent = io.get();
            const DWORD wanted = DWORD(std::min<qsizetype>(reader.wanted(), sizeof buffer));
            DWORD done = 0;
            const BOOL started = ReadFile(pipe.get(), buffer, wanted, nullptr, &overlapped);
            if (!Finish(pipe.get(), overlapped, started, done, stop.get(), Remaining(deadline)) ||
                done == 0)
                return {};
            reader.take(QByteArrayView(buffer, done));
        }
        return reader.state() == handoff::Reader::State::Complete ? reader.path() : QString();
    }

    // The answer, and the client's end: a disconnect would throw away an answer not yet read.
    void answer()
    {
        const ULONGLONG deadline = GetTickCount64() + AnswerMs;
        OVERLAPPED overlapped{};
        overlapped.hEvent = io.get();
        DWORD done = 0;
        if (!Finish(pipe.get(), overlapped,
                    WriteFile(pipe.get(), &handoff::Taken, 1, nullptr, &overlapped), done,
                    stop.get(), Remaining(deadline)))
            return;
        char rest[64];
        do {
            overlapped = OVERLAPPED{};
            overlapped.hEvent = io.get();
        } while (Finish(pipe.get(), overlapped,
                        ReadFile(pipe.get(), rest, sizeof rest, nullptr, &overlapped), done,
                        stop.get(), Remaining(deadline)) &&
                 done > 0);
    }

    void serve(FileHandOff* owner)
    {
        while (accept()) {
            const QString path = receive();
            if (!path.isEmpty()) {
                QMetaObject::invokeMethod(
                    owner, [owner, path] { emit owner->handed(path); }, Qt::QueuedConnection);
                answer();
            }
            DisconnectNamedPipe(pipe.get());
        }
    }
};

FileHandOff::FileHandOff(const QString& channel, QObject* parent)
    : QObject(parent), m_platform(std::make_unique<Platform>())
{
    const std::wstring name = channel.isEmpty() ? UsersChannel() : channel.toStdWString();
    if (!name.empty())
        m_platform->path = L"\\\\.\\pipe\\" + name;
}

FileHandOff::~FileHandOff()
{
    if (m_platform->thread.joinable()) {
        SetEvent(m_platform->stop.get());
        m_platform->thread.join();
    }
}

bool FileHandOff::deliver(const QByteArray& message)
{
    const std::wstring& path = m_platform->path;
    if (path.empty())
        return false;
    // One start is served at a time: the others wait their turn, as long as one would wait for
    // the answer.
    const ULONGLONG turn = GetTickCount64() + AnswerMs;
    Handle pipe;
    while (!pipe.valid()) {
        // Identification only: the listener learns who sends, and cannot act as the sender.
        pipe.reset(CreateFileW(
            path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (!pipe.valid() && (GetLastError() != ERROR_PIPE_BUSY || Remaining(turn) == 0 ||
                              !WaitNamedPipeW(path.c_str(), Remaining(turn))))
            return false;
    }
    // The running program may bring its window to the front: this start was the user's doing.
    ULONG server = 0;
    if (GetNamedPipeServerProcessId(pipe.get(), &server))
        AllowSetForegroundWindow(server);

    const ULONGLONG deadline = GetTickCount64() + AnswerMs;
    Handle io(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED overlapped{};
    overlapped.hEvent = io.get();
    DWORD done = 0;
    if (!Finish(
            pipe.get(), overlapped,
            WriteFile(pipe.get(), message.constData(), DWORD(message.size()), nullptr, &overlapped),
            done, nullptr, Remaining(deadline)) ||
        done != DWORD(message.size()))
        return false;
    overlapped = OVERLAPPED{};
    overlapped.hEvent = io.get();
    char answer = 0;
    return Finish(pipe.get(), overlapped, ReadFile(pipe.get(), &answer, 1, nullptr, &overlapped),
                  done, nullptr, Remaining(deadline)) &&
           done == 1 && answer == handoff::Taken;
}

bool FileHandOff::listen()
{
    if (m_platform->thread.joinable())
        return true;
    if (m_platform->path.empty() || !m_platform->stop.valid() || !m_platform->io.valid()) {
        m_problem = "the user's pipe cannot be named: " + LastError();
        return false;
    }
    const std::wstring descriptor = L"D:P(A;;GA;;;" + UsersSid() + L")";
    PSECURITY_DESCRIPTOR security = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1,
                                                              &security, nullptr)) {
        m_problem = "no security descriptor: " + LastError();
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security, FALSE};
    m_platform->pipe.reset(CreateNamedPipeW(
        m_platform->path.c_str(),
        PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 4096, 4096,
        0, &attributes));
    const DWORD error = GetLastError();
    LocalFree(security);
    if (!m_platform->pipe.valid()) {
        // A pipe goes with the program that made it: none is ever left behind.
        m_problem = error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY
                        ? "another program listens"
                        : QString("the pipe cannot be made: error %1").arg(error);
        return false;
    }
    m_platform->thread = std::thread([this] { m_platform->serve(this); });
    return true;
}
