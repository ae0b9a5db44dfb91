#pragma once

#include "devicestate.h"

#include <QString>

#include <memory>

class QSettings;

// The three settings that outlive a run: the port, the debug switch and the language, in
// Brenvo.conf in the user's configuration folder. A file that cannot be read as a whole is used
// as far as it can be and never written back, so that nothing the user had is lost.
class SettingsStore
{
public:
    // Where QSettings keeps the user's "Brenvo" settings: $XDG_CONFIG_HOME/Brenvo.conf.
    static QString DefaultFile();

    explicit SettingsStore(const QString& file = DefaultFile());
    ~SettingsStore();

    const QString& fileName() const { return m_file; }
    // Why the file could not be read as a whole; empty when it could (or does not exist yet).
    const std::string& problem() const { return m_problem; }

    // Reads the port into the state ("COM??" when there is none). Throws when it is not text.
    void LoadPort(DeviceState& state);
    // Reads the debug switch and the language ("EN" when there is none, or when it is not text,
    // which throws).
    void LoadModeAndLanguage(DeviceState& state);
    // Writes the port (when not empty) and the language, unless the file could not be read.
    // Throws a DetailedError when the write fails, naming the first value that changes (or the
    // first written), and the file and the reason in the language of the state's texts; the
    // previous file is then left as it was.
    void SaveSettings(const DeviceState& state);

    static constexpr const char* PortValue = "ConfiguredSerialPort";
    static constexpr const char* DebugValue = "Debug";
    static constexpr const char* LanguageValue = "Language";
    // The port name of a store that has none: no port chosen yet.
    static constexpr const char* NoPortYet = "COM??";

private:
    QString m_file;
    std::string m_problem;
    std::unique_ptr<QSettings> m_settings; // absent when the file could not be opened at all
};
