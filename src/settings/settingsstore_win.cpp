#include "settingsstore.h"

#include <QSettings>

#include <windows.h>

QString SettingsStore::DefaultLocation()
{
    // The key itself: QSettings given only an organisation name would use a subkey of it.
    return "HKEY_CURRENT_USER\\Software\\Brenvo";
}

SettingsStore::SettingsStore(const QString& location) : m_location(location)
{
    m_settings = std::make_unique<QSettings>(location, QSettings::NativeFormat);
}

bool SettingsStore::has(const char* name) const
{
    return m_settings->contains(name);
}

std::string SettingsStore::whyNotSaved() const
{
    return "The registry key " + m_location.toStdString() + " could not be written.";
}
