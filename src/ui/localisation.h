#pragma once

#include "devicestate.h"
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

// Reads "Language_<code>.ini" from the data folders, the code in any letter case, and puts its
// texts on the main window, the settings dialog and the four texts kept in the state. Throws
// "Cannot open file <name>" when the file cannot be read; a code that would lead out of the
// folder counts as such a file.
void LoadLanguage(DeviceState& state, QWidget* mainWindow, QWidget* settingsDialog);
