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

double BasePercent(int raw)
{
    // The double nearest to 50 / 255; no position from 0 to 255 lands halfway between two
    // results, so rounding is unambiguous.
    return std::clamp(raw, 0, BaseBarMaximum) * 0.19607843137254902;
}

int ColdstartPercent(int raw)
{
    return std::clamp(raw, 0, ColdstartBarMaximum);
}

DisplayValues ComputeDisplay(const DeviceState& board, const LanguageTexts& texts)
{
    DisplayValues values;
    values.basePosition = std::clamp(board.baseCorrection, 0, BaseBarMaximum);
    values.coldstartPosition = ColdstartPercent(board.coldstartCorrection);
    values.baseText = FormatPercent(BasePercent(board.baseCorrection));
    values.coldstartText = std::to_string(values.coldstartPosition) + "%";
    values.versionPanel = board.firmwareVersion;
    if (board.powerupCount != -1)
        values.powerupPanel = texts.powerupLabel + std::to_string(board.powerupCount);
    values.datePanel = board.firmwareDate;
    return values;
}

std::string LanguageText(const LanguageTexts& texts, const AddedText& text)
{
    return LanguageText(texts.strings, text);
}

void RefreshDisplay(const DeviceState& board, const LanguageTexts& texts, DeviceView& view)
{
    view.showDisplay(ComputeDisplay(board, texts));
}
