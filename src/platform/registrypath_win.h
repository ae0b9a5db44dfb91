#pragma once

#include <cwchar>
#include <string>

#include <windows.h>

// A key's full name, such as "HKEY_CURRENT_USER\Software\Brenvo", as its root and the path below
// it; false for a name under another root. The root's name is matched without letter case, as
// the registry matches names.
inline bool SplitRegistryPath(const std::wstring& key, HKEY& root, std::wstring& path)
{
    const struct {
        const wchar_t* name;
        HKEY root;
    } roots[] = {{L"HKEY_CURRENT_USER\\", HKEY_CURRENT_USER},
                 {L"HKEY_LOCAL_MACHINE\\", HKEY_LOCAL_MACHINE}};
    for (const auto& known : roots) {
        const std::size_t length = std::wcslen(known.name);
        if (key.size() >= length && ::_wcsnicmp(key.c_str(), known.name, length) == 0) {
            root = known.root;
            path = key.substr(length);
            return true;
        }
    }
    return false;
}
