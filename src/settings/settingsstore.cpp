#include "settingsstore.h"

#include "detailederror.h"

#include <QSettings>

SettingsStore::~SettingsStore() = default;

void SettingsStore::LoadPort(DeviceState& state)
{
    if (!m_settings || !readText(PortValue, state.portName))
        state.portName = NoPortYet;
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
        return; // the user was told at start; their store stays as it was
    // A failed write is reported under the first value that changes, or else the first written.
    const char* named = nullptr;
    auto write = [&](const char* name, const std::string& text) {
        const QString value = QString::fromStdString(text);
        std::string stored;
        bool isText = false;
        try {
            isText = readText(name, stored);
        } catch (const std::exception&) {
        }
        if (!named && (!isText || QString::fromStdString(stored) != value))
            named = name;
        m_settings->setValue(name, value);
    };
    if (!state.portName.empty())
        write(PortValue, state.portName);
    write(LanguageValue, state.language.empty() ? "EN" : state.language);
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        if (!named)
            named = state.portName.empty() ? LanguageValue : PortValue;
        throw DetailedError(std::string("Failed to set data for '") + named + "'",
                            whyNotSaved(state));
    }
}
