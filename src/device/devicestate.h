#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct AddedText;

// The parameter group that the board's short step commands address.
enum class AdjustGroup : std::int32_t {
    None = 0,
    Base = 1,
    Coldstart = 2,
};

// The EEPROM operation whose "!" acknowledgement is awaited.
enum class EepromOp : std::int32_t {
    None = 0,
    Reload = 1,
    Save = 2,
};

// The board's record: what it reported of itself and its values, and what the tool asked of it
// that decides the form of the next command or the meaning of the next line. Texts are 8-bit
// bytes as they came off the line; they are decoded only where they are shown.
struct DeviceState {
    // Whether the protocol code leaves its traces in the logs (the program's debug mode).
    bool debugMode = false;
    // Whether it leaves them also outside debug mode: the window's session keeps the recent
    // traffic for a support report in every mode, and shows it only in debug mode.
    bool keepTraces = false;
    EepromOp pendingEeprom = EepromOp::None;
    std::string productId;
    std::string productDate;
    std::string productItemId;
    std::string controllerType;
    std::string firmwareVersion;
    std::string productName;
    std::string designPlatform;
    std::string firmwareDate;
    std::string authors;
    std::int32_t adcValue = 0;
    std::int32_t engineTemperature = 0;
    std::int32_t powerupCount = -1; // -1 until the board reports a counter
    std::int32_t baseCorrection = 0;
    std::int32_t coldstartCorrection = 0;
    AdjustGroup adjustGroup = AdjustGroup::None;
    std::string currentCommand;
};

// The texts of the language in use, 8-bit as the language file holds them: the file's values in
// order (empty until a file was read: English) and the four that the protocol's display and
// the save result show.
struct LanguageTexts {
    std::vector<std::string> strings;
    std::string powerupLabel = "Powerup:";
    std::string savingDoneText;
    std::string savingFailedText;
    std::string savingCaptionText;
};

// An added text in the language of the file last read, or in English when the file lacks it.
std::string LanguageText(const LanguageTexts& texts, const AddedText& text);

inline constexpr int BaseBarMaximum = 255;
inline constexpr int ColdstartBarMaximum = 400;

// The base correction as a percentage, as every view shows it: the raw value clamped to the
// bar's range, times 50/255.
double BasePercent(int raw);
// The coldstart correction as shown: clamped to the bar's range.
int ColdstartPercent(int raw);

// What the window shows of the board's values. The bars never leave their ranges and the
// percentage texts are computed from the clamped positions.
struct DisplayValues {
    int basePosition = 0;
    int coldstartPosition = 0;
    std::string baseText;
    std::string coldstartText;
    std::optional<std::string> powerupPanel; // empty: leave the panel as it is
    std::string versionPanel;
    std::string datePanel;

    bool operator==(const DisplayValues&) const = default;
};

DisplayValues ComputeDisplay(const DeviceState& board, const LanguageTexts& texts);

// How a save ended, as the box tells it.
enum class SaveResult {
    Done,
    Failed,
    NotConfirmed, // no "!" within the time the board takes
};

// When a line's bytes arrived at the port, on the system clock.
using Arrival = std::chrono::system_clock::time_point;

// A line off the link, as interpreted.
struct HeardLine {
    bool boardForm = false; // one of the board's own forms: the board answers
    // The Reported flags of what it stored; of a line in no form of the board's, only an
    // EEPROM acknowledgement (the board's report of a completed save is free text).
    unsigned reported = 0;
    Arrival arrival;
};

// Whether the protocol code leaves its traces for the view.
inline bool Traced(const DeviceState& state)
{
    return state.debugMode || state.keepTraces;
}

// Where the protocol code's traces and results go. The session implements it and hands them
// on to the window; tests record them.
class DeviceView
{
public:
    virtual ~DeviceView() = default;
    virtual void appendProtocolLog(const std::string& line) = 0;
    virtual void appendDebugLog(const std::string& line) = 0;
    // A debug-log line that names the port: before + portName + after. The port name is a file
    // name (UTF-8 on Linux); the rest is 8-bit text like every other log line.
    virtual void appendPortLog(const std::string& before, const std::string& portName,
                               const std::string& after) = 0;
    // The board answered a save (or it went unanswered). Told as the line is interpreted; the
    // message is shown after the batch of lines, never from inside the interpreter.
    virtual void showSaveResult(SaveResult result) = 0;
    // The board's record as it now shows; once per batch of lines.
    virtual void showDisplay(const DisplayValues& values) = 0;
    // A line off the link was interpreted (simulated lines are no board's and are not told).
    // Called for each line, after its values are in the record and before the batch's display.
    virtual void heardLine(const HeardLine& line) { (void)line; }
    // Whether only lines of the board's own forms may reach the record now: the port opened by
    // itself and has not shown the board yet. Asked before each line.
    virtual bool boardLinesOnly() const { return false; }
};

// Hands the display values to the view; the one writer of the bars, the percentage texts and
// status panels 1 to 3.
void RefreshDisplay(const DeviceState& board, const LanguageTexts& texts, DeviceView& view);
