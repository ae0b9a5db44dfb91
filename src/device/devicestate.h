#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

inline constexpr int RxBufferSize = 256;

// Everything the main window knows about the board and the link. Texts are 8-bit bytes as
// they came off the line or out of a file; they are decoded only where they are shown.
struct DeviceState {
    bool debugMode = false;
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
    std::string language;
    // Absent only after the main window has released it at shutdown.
    std::optional<std::vector<std::string>> languageStrings{std::in_place};
    std::array<std::uint8_t, RxBufferSize> rxBuffer{};
    std::int32_t rxCount = 0;
    std::string portName;
    AdjustGroup adjustGroup = AdjustGroup::None;
    std::string currentCommand;
    std::string powerupLabel = "Powerup:";
    std::string savingDoneText;
    std::string savingFailedText;
    std::string savingCaptionText;
};

inline constexpr int BaseBarMaximum = 255;
inline constexpr int ColdstartBarMaximum = 400;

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

// The window as the protocol code sees it. The window implements it; tests record it.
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
    // Modal: returns once the operator has closed the message.
    virtual void showSaveResult(const std::string& caption, const std::string& text) = 0;
    virtual void showDisplay(const DisplayValues& values) = 0;
};

DisplayValues ComputeDisplay(const DeviceState& state);

// Hands the display values to the view; the one writer of the bars, the percentage texts and
// status panels 1 to 3.
void RefreshDisplay(const DeviceState& state, DeviceView& view);

struct AddedText;
// An added text in the language of the file last read, or in English when the file lacks it.
std::string LanguageText(const DeviceState& state, const AddedText& text);
