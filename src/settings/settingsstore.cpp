#include "settingsstore.h"

#include <QSettings>

#include <stdexcept>

namespace
{

// Text values only; QSettings keeps other types (@Variant, @ByteArray, lists) apart.
bool ReadText(QSettings& settings, const char* name, std::string& field)
{
    if (!settings.contains(name))
        return false;
    const QVariant value = settings.value(name);
    if (value.typeId() != QMetaType::QString)
        throw std::runtime_error(std::string("Invalid data type for '") + name + "'");
    // Up to the first NUL, as a text value is read.
    field = value.toString().toStdString().c_str();
    return true;
}

} // namespace

SettingsStore::SettingsStore()
    : m_settings(
          std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Brenvo"))
{
}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::LoadSettings(DeviceState& state)
{
    if (m_settings->status() != QSettings::NoError)
        return false;
    if (!ReadText(*m_settings, PortValue, state.portName))
        state.portName = "COM??";
    state.debugMode = m_settings->contains(DebugValue);
    if (!ReadText(*m_settings, LanguageValue, state.language))
        state.language = "EN";
    return true;
}

void SettingsStore::SaveSettings(const DeviceState& state)
{
    // A failed write is reported under the first value written, as the registry would.
    const char* firstWritten = LanguageValue;
    if (!state.portName.empty()) {
        m_settings->setValue(PortValue, QString::fromStdString(state.portName));
        firstWritten = PortValue;
    }
    m_settings->setValue(LanguageValue,
                         QString::fromStdString(state.language.empty() ? "EN" : state.language));
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw std::runtime_error(std::string("Failed to set data for '") + firstWritten + "'");
}
