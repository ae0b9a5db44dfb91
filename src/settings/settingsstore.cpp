#include "settingsstore.h"

#include "detailederror.h"

#include <QDir>
#include <QSettings>

SettingsStore::~SettingsStore() = default;

void SettingsStore::LoadPort(StoredSettings& settings)
{
    if (!m_settings || !readText(PortValue, settings.portName))
        settings.portName = NoPortYet;
}

void SettingsStore::LoadModeAndLanguage(StoredSettings& settings)
{
    settings.debugMode = m_settings && has(DebugValue);
    settings.language = "EN"; // also when the stored one cannot be read: never an empty code
    std::string language;
    if (m_settings && readText(LanguageValue, language))
        settings.language = language;
}

QString SettingsStore::LoadRecordingFolder() const
{
    std::string folder;
    try {
        if (!m_settings || !readText(RecordingFolderValue, folder))
            return {};
    } catch (const std::exception&) {
        return {}; // only a proposal: the documents folder stands in
    }
    // Either separator: written by hand, or by a version that kept Qt's own.
    return QDir::fromNativeSeparators(QString::fromStdString(folder));
}

bool SettingsStore::SaveRecordingFolder(const QString& folder)
{
    if (!m_settings || !m_problem.empty())
        return false;
    // As the system writes paths, for a user who reads the registry or the file.
    m_settings->setValue(RecordingFolderValue, QDir::toNativeSeparators(folder));
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

void SettingsStore::SaveSettings(const StoredSettings& settings, const LanguageTexts& texts)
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
    if (!settings.portName.empty())
        write(PortValue, settings.portName);
    write(LanguageValue, settings.language.empty() ? "EN" : settings.language);
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        if (!named)
            named = settings.portName.empty() ? LanguageValue : PortValue;
        throw DetailedError(std::string("Failed to set data for '") + named + "'",
                            whyNotSaved(texts));
    }
}
