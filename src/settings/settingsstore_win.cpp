#include "settingsstore.h"

#include "addedtexts.h"
#include "decode.h"
#include "registrypath_win.h"
#include "systemmessage_win.h"

#include <QSettings>

#include <stdexcept>
#include <string>
#include <vector>

#include <windows.h>

// QSettings writes the texts (as REG_SZ). Values are read with the registry's own calls: Qt would
// take a REG_BINARY value for text, and a text beginning with "@" for one of its own types.

namespace
{

// The key at location ("HKEY_CURRENT_USER\Software\Brenvo"), made when it is not there, opened
// for `access`; without it, error() says why.
class Key
{
public:
    explicit Key(const QString& location, REGSAM access = KEY_READ)
    {
        HKEY root = nullptr;
        std::wstring path;
        if (!SplitRegistryPath(location.toStdWString(), root, path))
            m_error = ERROR_BAD_PATHNAME;
        else
            m_error = ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, access, nullptr, &m_key,
                                        nullptr);
        if (m_error != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~Key()
    {
        if (m_key)
            ::RegCloseKey(m_key);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY get() const { return m_key; }
    LONG error() const { return m_error; }

private:
    HKEY m_key = nullptr;
    LONG m_error = ERROR_SUCCESS;
};

std::wstring Wide(const char* name)
{
    return QString(name).toStdWString();
}

} // namespace

QString SettingsStore::DefaultLocation()
{
    // The key itself: QSettings given only an organisation name would use a subkey of it.
    return "HKEY_CURRENT_USER\\Software\\Brenvo";
}

SettingsStore::SettingsStore(const QString& location) : m_location(location)
{
    // Loading makes the key, so a first start leaves it there, empty until the first save.
    if (Key(location).get())
        m_settings = std::make_unique<QSettings>(location, QSettings::NativeFormat);
}

bool SettingsStore::has(const char* name) const
{
    const Key key(m_location);
    return key.get() && ::RegQueryValueExW(key.get(), Wide(name).c_str(), nullptr, nullptr, nullptr,
                                           nullptr) == ERROR_SUCCESS;
}

bool SettingsStore::readText(const char* name, std::string& field) const
{
    const Key key(m_location);
    const std::wstring valueName = Wide(name);
    DWORD type = 0;
    DWORD size = 0;
    if (!key.get() || ::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, nullptr,
                                         &size) != ERROR_SUCCESS)
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw std::runtime_error(std::string("Invalid data type for '") + name + "'");
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0'); // a NUL after any data
    if (::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        throw std::runtime_error(std::string("Failed to get data for '") + name + "'");
    field = QString::fromWCharArray(data.data()).toStdString(); // up to the first NUL
    return true;
}

std::string SettingsStore::whyNotSaved(const LanguageTexts& texts) const
{
    // QSettings says only that the write failed; opening the key for writing tells why.
    const Key key(m_location, KEY_SET_VALUE);
    const QString why = key.get()
                                ? Decode(LanguageText(texts, added::SaveSettingsUnknown))
                                : QString::fromStdString(SystemMessage(DWORD(key.error())));
    return Decode(LanguageText(texts, added::SaveSettingsKeyFailed))
        .arg(m_location, why)
        .toStdString();
}
