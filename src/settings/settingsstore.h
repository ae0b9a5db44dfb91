#pragma once

#include "devicestate.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

class QSettings;

// What the store keeps: 8-bit texts as the store holds them (the port name is UTF-8 text).
struct StoredSettings {
    std::string portName;
    bool debugMode = false;
    std::string language;
};

// The three settings that outlive a run: the port, the debug switch and the language, where the
// system keeps a user's settings: Brenvo.conf in the user's configuration folder (Linux), the
// registry key HKEY_CURRENT_USER\Software\Brenvo (Windows). A file that cannot be read as a whole
// is used as far as it can be and never written back, so that nothing the user had is lost.
class SettingsStore
{
public:
    // Where the user's "Brenvo" settings are: $XDG_CONFIG_HOME/Brenvo.conf, or the registry key.
    static QString DefaultLocation();

    explicit SettingsStore(const QString& location = DefaultLocation());
    ~SettingsStore();

    const QString& location() const { return m_location; }

    // A run that names its own port and language (brenvo-cli): what it names stands in for the
    // stored value, the debug switch is `debug` whatever is stored, and nothing is written, so
    // that the user's choices stay as the window left them.
    struct ThisRun {
        std::optional<std::string> port;
        std::optional<std::string> language;
        bool debug = false;
    };
    void keepForThisRun(const ThisRun& run) { m_thisRun = run; }

    // Why the file could not be read as a whole; empty when it could (or does not exist yet).
    const std::string& problem() const { return m_problem; }

    // Reads the port ("COM??" when there is none). Throws when it is not text.
    void LoadPort(StoredSettings& settings);
    // Reads the debug switch and the language ("EN" when there is none, or when it is not text,
    // which throws).
    void LoadModeAndLanguage(StoredSettings& settings);
    // Writes the port (when not empty) and the language, unless the file could not be read.
    // Throws a DetailedError when the write fails, naming the first value that changes (or the
    // first written), and the store and the reason in the language of `texts`; the previous
    // store is then left as it was.
    void SaveSettings(const StoredSettings& settings, const LanguageTexts& texts);

    // The folder the last recording was made in; empty when there is none, or when it is not
    // text.
    QString LoadRecordingFolder() const;
    // Writes it at once (a recording is chosen long before the exit), unless the file could not
    // be read. Returns whether it was written.
    bool SaveRecordingFolder(const QString& folder);

    static constexpr const char* PortValue = "ConfiguredSerialPort";
    static constexpr const char* DebugValue = "Debug";
    static constexpr const char* LanguageValue = "Language";
    static constexpr const char* RecordingFolderValue = "RecordingFolder";
    // The port name of a store that has none: no port chosen yet.
    static constexpr const char* NoPortYet = "COM??";

private:
    // Whether a value of that name is there, whatever its type and data.
    bool has(const char* name) const;
    // A text value up to its first NUL into field; false when there is none. Throws when the
    // value is not text.
    bool readText(const char* name, std::string& field) const;
    // What the error box says about a store that could not be written, in the language of
    // `texts`.
    std::string whyNotSaved(const LanguageTexts& texts) const;

    QString m_location;
    std::string m_problem;
    std::unique_ptr<QSettings> m_settings; // absent when the store could not be opened at all
    std::optional<ThisRun> m_thisRun;
};
