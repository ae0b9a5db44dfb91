#include "tst_handoff.h"

#include "handoff.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

#include <aclapi.h>

#include <string>

// The program's pipe is named after the user and the logon session, as the suite's own are: wine
// runs the suite in a prefix of its build, where no other program of ours listens.
QString ProgramsChannel(const QTemporaryDir&, QProcessEnvironment&)
{
    return {};
}

void TestHandOff::channelIsTheUsersOnly()
{
    // The pipe's access list: the user alone, nothing inherited.
    QTemporaryDir folder;
    const QString channel = QDir(folder.path()).filePath("handoff");
    FileHandOff listener(channel);
    QVERIFY2(listener.listen(), qPrintable(listener.problem()));
    const std::wstring name = L"\\\\.\\pipe\\" + channel.toStdWString();
    HANDLE pipe = CreateFileW(name.c_str(), READ_CONTROL, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(pipe != INVALID_HANDLE_VALUE);
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD read = GetSecurityInfo(pipe, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                       nullptr, &acl, nullptr, &descriptor);
    CloseHandle(pipe);
    QCOMPARE(read, DWORD(ERROR_SUCCESS));
    QVERIFY(acl);
    QCOMPARE(int(acl->AceCount), 1);
    void* ace = nullptr;
    QVERIFY(GetAce(acl, 0, &ace));
    QCOMPARE(int(static_cast<ACE_HEADER*>(ace)->AceType), int(ACCESS_ALLOWED_ACE_TYPE));
    PSID allowed = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;

    HANDLE token = nullptr;
    QVERIFY(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    char user[256];
    DWORD size = 0;
    const bool got = GetTokenInformation(token, TokenUser, user, sizeof user, &size);
    CloseHandle(token);
    QVERIFY(got);
    QVERIFY(EqualSid(allowed, reinterpret_cast<TOKEN_USER*>(user)->User.Sid));
    LocalFree(descriptor);
}

void TestHandOff::socketLeftByACrashIsReplaced()
{
    QSKIP("a named pipe goes with the program that made it: none is left by a crash");
}
