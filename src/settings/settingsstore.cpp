#include "settingsstore.h"

#include "detailederror.h"

#include <QSettings>

SettingsStore::~SettingsStore() = default;

void SettingsStore::LoadPort(DeviceState& state)
{
    if (!m_settings || !readText(PortValue, state.portName))
        state.portName = "COM??";
}

void SettingsStore::LoadModeAndLanguage(DeviceState& state)
{
    state.debugMode = m_settings && has(DebugValue);
    state.language = "EN"; // also when the stored one cannot be read: never an empty code
    std::string language;
    if (m_settings && readText(LanguageValue, language))
        state.language = language;
}

void SettingsStore::SaveSettings(const DeviceState& state)
{
    if (!m_settings || !m_problem.empty())
        return; // the user was told at start; their file stays as it was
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
        throw DetailedError(std::string("Failed to set data for '") + firstWritten + "'",
                            whyNotSaved());
}
