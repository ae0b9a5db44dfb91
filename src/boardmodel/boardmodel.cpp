/*
 * Simulates a board that answers text commands with lines ending in CR. handleCommand recognises a
 * command, changes the live values or their saved copies, and builds the answer from the line and
 * record functions. The engine's readings are not stored: the ADC value and the temperature both
 * follow from warmth, worked out from the clock at each call. The values are clamped wherever they
 * come in or are stepped, so the saved copies stay in range too.
 */
#include "boardmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// printf into a std::string; every line of the board fits the buffer.
template <typename... Values> std::string Format(const char* format, Values... values)
{
    char text[160];
    const int size = std::snprintf(text, sizeof text, format, values...);
    if (size < 0)
        return {};
    // snprintf returns the length the whole text would need, so the count is held to the 159
    // characters the buffer can carry.
    return std::string(text, std::min(static_cast<std::size_t>(size), sizeof text - 1));
}

} // namespace

BoardModel::BoardModel() : BoardModel(Options{}) {}

// Members are initialised in the order of their declaration: the saved copies take the clamped
// values, and m_clock must be declared before m_started, which calls it.
BoardModel::BoardModel(Options options)
    : m_base(std::clamp(options.base, 0, BaseMaximum)),
      m_coldstart(std::clamp(options.coldstart, 0, ColdstartMaximum)), m_eepromBase(m_base),
      m_eepromColdstart(m_coldstart), m_powerupCount(options.powerupCount),
      m_failSaves(options.failSaves), m_clock(std::move(options.clock)), m_started(m_clock())
{
}

double BoardModel::warmth() const
{
    using Seconds = std::chrono::duration<double>;
    const double elapsed = Seconds(m_clock() - m_started).count();
    const double warmUp = Seconds(WarmUp).count();
    if (elapsed <= 0)
        return 0;
    if (elapsed >= warmUp)
        return 1;
    // A coolant's temperature approaches the thermostat's as a first-order lag: fast at first,
    // slower towards the end. Scaled to arrive exactly at the end of the warm-up.
    const double lag = warmUp / 4;
    // With a warm-up of 600 s the lag is 150 s; after 150 s this gives 0.632 / 0.982, about 0.644.
    return (1 - std::exp(-elapsed / lag)) / (1 - std::exp(-warmUp / lag));
}

int BoardModel::adc() const
{
    // The difference is negative, so the reading falls: at a warmth of 0.644 it is 172 - 81 = 91.
    return ColdAdc + static_cast<int>(std::lround((WarmAdc - ColdAdc) * warmth()));
}

int BoardModel::engineTemperature() const
{
    return ColdTemperature +
           static_cast<int>(std::lround((WarmTemperature - ColdTemperature) * warmth()));
}

void BoardModel::setValues(int base, int coldstart)
{
    m_base = std::clamp(base, 0, BaseMaximum);
    m_coldstart = std::clamp(coldstart, 0, ColdstartMaximum);
}

std::string BoardModel::baseLine() const
{
    // The plus sign is fixed text, as the value is never negative, and the number is the raw one:
    // 128 gives "Base:+128%".
    return Format("Base:+%03d%%\r", m_base);
}

std::string BoardModel::coldstartLine() const
{
    return Format("Coldstart:+%03d%%\r", m_coldstart);
}

std::string BoardModel::statusLine() const
{
    // The mask keeps the counter to six hexadecimal digits, the width the status line's reader
    // counts on; 256 is sent as 000100.
    return Format("Base:+%03d%% Coldstart:+%03d%% ADC:%03d Powerupcount:%06X\r", m_base,
                  m_coldstart, adc(), static_cast<unsigned>(m_powerupCount & 0xFFFFFF));
}

std::string BoardModel::versionLine() const
{
    // The build date starts at offset 72, as on the real firmware.
    std::string line = "v01.00 built for PIC16F690 (Brenvo board simulator) with sdcc at";
    // The text is 64 characters long and gets 8 spaces; one longer than 72 would be cut here.
    line.resize(72, ' ');
    return line + "Tue Dec 15 12:00:00 2026\r";
}

std::string BoardModel::record(int code) const
{
    switch (code) {
    case 0x00:
        return "$00 BRV-FFV-01\r";
    case 0x01:
        return "$01 2009-12-10\r";
    case 0x02:
        return "$02 SIM-000001\r";
    case 0x03:
        return "$03 PIC16F690\r";
    case 0x04:
        return "$04 v01.00\r";
    case 0x05:
        return "$05 Brenvo injector pulse modifier (simulated)\r";
    case 0x06:
        return "$06 sdcc on Debian GNU/Linux\r";
    case 0x07:
        return "$07 Tue Dec 15 12:00:00 2026\r";
    case 0x09:
        return "$09 Brenvo board simulator\r";
    case 0x10:
        return Format("$10 %03d * engine temperature\r", engineTemperature());
    case 0x11:
        return Format("$11 %06X * powerup count\r", static_cast<unsigned>(m_powerupCount));
    case 0x80:
        return Format("$80 %d * base\r", m_base);
    case 0x81:
        return Format("$81 %d * coldstart\r", m_coldstart);
    default:
        return "Error: no such record\r";
    }
}

std::string BoardModel::step(char group, char stepChar)
{
    const bool base = group == 'B';
    // A reference, so that the switch and the clamp below change the chosen live value itself.
    int& value = base ? m_base : m_coldstart;
    const int maximum = base ? BaseMaximum : ColdstartMaximum;
    const int big = base ? BigBaseStep : BigColdstartStep;
    switch (stepChar) {
    case '<':
        value -= SmallStep;
        break;
    case '>':
        value += SmallStep;
        break;
    case '-':
        value -= big;
        break;
    case '+':
        value += big;
        break;
    }
    // A step past the end stops there: 250 and a big step up give 255, and a big step down then
    // gives 223.
    value = std::clamp(value, 0, maximum);
    return base ? baseLine() : coldstartLine();
}

std::string BoardModel::handleCommand(std::string_view command)
{
    auto isStep = [](char c) { return c == '<' || c == '>' || c == '-' || c == '+'; };
    if (command.empty())
        return {};
    if (command.size() == 2 && (command[0] == 'B' || command[0] == 'C') && isStep(command[1])) {
        // The full form selects the group that later one-character steps address; R, S and Z leave
        // the selection as it is.
        m_group = command[0];
        return step(m_group, command[1]);
    }
    if (command.size() == 1 && isStep(command[0]))
        return m_group ? step(m_group, command[0]) : "Error: no group selected\r";
    if (command == "R") {
        m_base = m_eepromBase;
        m_coldstart = m_eepromColdstart;
        return "!Reload Ok\r" + baseLine() + coldstartLine();
    }
    if (command == "S") {
        // A failed save leaves the saved copies alone, so a later R brings back the values of the
        // last good save.
        if (m_failSaves)
            return "!Save failed: EEPROM write error\r";
        m_eepromBase = m_base;
        m_eepromColdstart = m_coldstart;
        return "!Save Ok\r";
    }
    if (command == "Z") {
        // Only the live values are cleared; until an S, R still restores the saved ones.
        m_base = 0;
        m_coldstart = 0;
        return baseLine() + coldstartLine();
    }
    if (command == "I") {
        std::string all;
        for (int code :
             {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x09, 0x10, 0x11, 0x80, 0x81})
            all += record(code);
        return all;
    }
    if (command == "V")
        return versionLine();
    if (command.size() == 3 && command[0] == '$') {
        unsigned code = 0;
        // Copied into a string because sscanf needs a terminating NUL, which a string_view does
        // not promise. "$80" selects record 0x80; without a readable number the command ends as
        // unknown.
        if (std::sscanf(std::string(command.substr(1)).c_str(), "%2x", &code) == 1)
            return record(static_cast<int>(code));
    }
    // Seven characters of prefix and two digits. The model keeps no register: the answer repeats
    // the value and no state changes.
    if (command.starts_with("W R06B:") && command.size() == 9) {
        unsigned value = 0;
        if (std::sscanf(std::string(command.substr(7)).c_str(), "%2X", &value) == 1)
            return Format("Register 06B set to %02X\r", value);
    }
    return "Error: unknown command " + std::string(command) + "\r";
}
