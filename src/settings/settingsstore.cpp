#include "settingsstore.h"

#include "addedtexts.h"
#include "decode.h"
#include "detailederror.h"
#include "languagefile.h"

#include <QDir>
#include <QSettings>

SettingsStore::~SettingsStore() = default;

void SettingsStore::LoadPort(StoredSettings& settings)
{
    if (m_thisRun && m_thisRun->port) {
        settings.portName = *m_thisRun->port;
        return;
    }
    if (!m_settings || !readText(PortValue, settings.portName))
        settings.portName = NoPortYet;
}

void SettingsStore::LoadModeAndLanguage(StoredSettings& settings)
{
    settings.debugMode = m_settings && has(DebugValue);
    settings.language = "EN"; // also when the stored one cannot be read: never an empty code
    std::string language;
    if (m_thisRun && m_thisRun->language)
        settings.language = *m_thisRun->language;
    else if (m_settings && readText(LanguageValue, language))
        settings.language = language;
    if (m_thisRun)
        settings.debugMode = m_thisRun->debug;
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
    if (!m_settings || !m_problem.empty() || m_thisRun)
        return false;
    // As the system writes paths, for a user who reads the registry or the file.
    m_settings->setValue(RecordingFolderValue, QDir::toNativeSeparators(folder));
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

void SettingsStore::SaveSettings(const StoredSettings& settings, const LanguageTexts& texts)
{
    if (!m_settings || !m_problem.empty() || m_thisRun)
        return; // the user was told at start, or the run is its own; the store stays as it was
    // Only what differs is written: a store that cannot be written but holds these values
    // already (a read-only home) is no failure. A failed write names the first value written.
    const char* named = nullptr;
    auto write = [&](const char* name, const std::string& text) {
        const QString value = QString::fromStdString(text);
        std::string stored;
        bool isText = false;
        try {
            isText = readText(name, stored);
        } catch (const std::exception&) {
        }
        if (isText && QString::fromStdString(stored) == value)
            return;
        if (!named)
            named = name;
        m_settings->setValue(name, value);
    };
    if (!settings.portName.empty())
        write(PortValue, settings.portName);
    write(LanguageValue, settings.language.empty() ? "EN" : settings.language);
    if (!named)
        return;
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        throw DetailedError(
            Decode(LanguageText(texts, added::SetDataFailed)).arg(named).toStdString(),
            whyNotSaved(texts));
    }
}
