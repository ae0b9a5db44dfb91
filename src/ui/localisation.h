#pragma once

#include "languagefile.h"

#include <string>
#include <string_view>
#include <vector>

class QObject;
class QWidget;

// What a status panel shows, for a screen reader: "Serial port" and the like, before its text.
inline constexpr const char* RoleNameProperty = "roleName";

inline constexpr std::string_view HungarianTitle = "Brenvo injektor impulzus m\xF3"
                                                   "dos\xED"
                                                   "t\xF3 - v1.0";

// Where one of the language file's texts goes: a property of a named object of the main window
// or of the settings dialog.
struct LanguageTarget {
    const char* key;
    const char* object;
    const char* property;
    bool inSettingsDialog;
};
// In the order they are applied.
const std::vector<LanguageTarget>& LanguageTargets();

// Puts the language file's texts (its values in order) on the main window and the settings
// dialog; a key the file lacks leaves its control as it is.
void ApplyLanguage(const std::vector<std::string>& strings, QWidget* mainWindow,
                   QWidget* settingsDialog);
