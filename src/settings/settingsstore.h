#pragma once

#include "devicestate.h"

#include <memory>

class QSettings;

// The three settings that outlive a run: the port, the debug switch and the language. Stored
// per user: Brenvo.conf in the user's configuration directory (the registry key
// Software\Brenvo on Windows).
class SettingsStore
{
public:
    SettingsStore();
    ~SettingsStore();

    // Reads the port, the debug switch and the language into the state. Throws when a value is
    // not text; the fields read before it stay loaded. Returns false when the store cannot be
    // opened at all (nothing loaded, no defaults applied).
    bool LoadSettings(DeviceState& state);
    // Writes the port (when not empty) and the language. Throws when the store cannot be
    // written; the previous file is then left as it was.
    void SaveSettings(const DeviceState& state);

    static constexpr const char* PortValue = "ConfiguredSerialPort";
    static constexpr const char* DebugValue = "Debug";
    static constexpr const char* LanguageValue = "Language";

private:
    std::unique_ptr<QSettings> m_settings;
};
