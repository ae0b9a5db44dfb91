#pragma once

// The settings dialog's form as data: its controls, one row each, with their places, English
// texts and language-file keys. settingsdialog.cpp builds from it.

#include "formbuilder.h"

#include <QSize>

#include <span>
#include <vector>

class TfrmSettings;

namespace settingsform
{

using Control = form::Control<TfrmSettings>;

inline constexpr const char* Name = "frmSettings";
inline constexpr const char* Caption = "Settings";
inline constexpr const char* CaptionKey = "settingsTitle";
inline constexpr QSize Size{278, 149};
// With what Find board heard, below the buttons, as a message box shows its details.
inline constexpr QSize SizeWithFindResults{278, 282};

// In creation order.
extern const std::span<const Control> Controls;

// Every text of the dialog that the language file replaces.
const std::vector<form::LocalText>& Texts();

} // namespace settingsform
