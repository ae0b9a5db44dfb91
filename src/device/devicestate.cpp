#include "devicestate.h"

#include "languagefile.h"

#include <algorithm>
#include <charconv>

namespace
{

// to_chars rather than printf: the GUI sets the user's locale, which may use a decimal comma.
std::string FormatPercent(double value)
{
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return std::string(text, result.ptr) + "%";
}

} // namespace

DisplayValues ComputeDisplay(const DeviceState& state)
{
    DisplayValues values;
    values.basePosition = std::clamp(state.baseCorrection, 0, BaseBarMaximum);
    values.coldstartPosition = std::clamp(state.coldstartCorrection, 0, ColdstartBarMaximum);
    // The double nearest to 50 / 255; no position from 0 to 255 lands halfway between two
    // results, so rounding is unambiguous.
    values.baseText = FormatPercent(values.basePosition * 0.19607843137254902);
    values.coldstartText = std::to_string(values.coldstartPosition) + "%";
    values.versionPanel = state.firmwareVersion;
    if (state.powerupCount != -1)
        values.powerupPanel = state.powerupLabel + std::to_string(state.powerupCount);
    values.datePanel = state.firmwareDate;
    return values;
}

void RefreshDisplay(const DeviceState& state, DeviceView& view)
{
    view.showDisplay(ComputeDisplay(state));
}

std::string LanguageText(const DeviceState& state, const AddedText& text)
{
    return state.languageStrings ? LanguageText(*state.languageStrings, text) : text.english;
}
