#include "portlist_win.h"

#include "registrypath_win.h"

#include <string>
#include <vector>

#include <windows.h>

QList<PortEntry> RegistryPorts(const QString& key)
{
    HKEY root = nullptr;
    std::wstring path;
    QList<PortEntry> ports;
    HKEY opened = nullptr;
    if (!SplitRegistryPath(key.toStdWString(), root, path) ||
        ::RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return ports;
    DWORD longestName = 0;
    DWORD longestData = 0;
    auto askSizes = [&] {
        return ::RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, &longestName, &longestData, nullptr,
                                  nullptr) == ERROR_SUCCESS;
    };
    // Without the sizes the buffers would be guesses: no list rather than a cut one.
    if (!askSizes()) {
        ::RegCloseKey(opened);
        return ports;
    }
    for (DWORD index = 0;;) {
        std::vector<wchar_t> name(longestName + 1);
        std::vector<BYTE> data(longestData + sizeof(wchar_t));
        DWORD nameSize = DWORD(name.size());
        DWORD dataSize = DWORD(data.size() - sizeof(wchar_t)); // room for a closing NUL
        DWORD type = 0;
        const LONG result = ::RegEnumValueW(opened, index, name.data(), &nameSize, nullptr, &type,
                                            data.data(), &dataSize);
        if (result == ERROR_MORE_DATA) { // a value added since the sizes were asked for
            if (!askSizes())
                break;
            continue;
        }
        if (result != ERROR_SUCCESS)
            break; // ERROR_NO_MORE_ITEMS at the end
        ++index;
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            continue; // names no port; the ports after it still count
        // The text up to its first NUL, also when the data lack their own.
        const auto* text = reinterpret_cast<const wchar_t*>(data.data());
        const std::size_t units = dataSize / sizeof(wchar_t);
        std::size_t length = 0;
        while (length < units && text[length] != L'\0')
            ++length;
        ports.append({QString::fromWCharArray(text, qsizetype(length)),
                      QString::fromWCharArray(name.data(), qsizetype(nameSize)),
                      {},
                      {}});
    }
    ::RegCloseKey(opened);
    return ports;
}

QList<PortEntry> SystemPorts()
{
    return RegistryPorts("HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM");
}

QString PortAccessNote()
{
    return {};
}
