#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The simulated board's state and its answers, shared by the simulator on a pseudo-terminal
// (tools/board-sim) and the program's demo port; how the bytes travel is theirs. Every answer is
// one or more lines, each ending in CR. Not thread-safe: its user serialises the calls.
class BoardModel
{
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        int base = 128;
        int coldstart = 200;
        std::uint32_t powerupCount = 256;
        bool failSaves = false;
        // Where the engine's warm-up takes its time from; tests move it by hand.
        std::function<Clock::time_point()> clock = Clock::now;
    };

    static constexpr int BaseMaximum = 255;
    static constexpr int ColdstartMaximum = 400;
    static constexpr int SmallStep = 3;
    static constexpr int BigBaseStep = 32;      // 12.5% of the base range
    static constexpr int BigColdstartStep = 50; // 12.5% of the coldstart range

    // The engine starts cold when the model is made, and is warm after WarmUp. Its temperature
    // sensor is an NTC thermistor under a pull-up resistor: the ADC reading falls as it warms.
    static constexpr std::chrono::minutes WarmUp{10};
    static constexpr int ColdTemperature = 25; // degrees Celsius
    static constexpr int WarmTemperature = 90;
    static constexpr int ColdAdc = 172;
    static constexpr int WarmAdc = 46;

    BoardModel();
    explicit BoardModel(Options options);

    // The answer to one command line, given without its CR.
    std::string handleCommand(std::string_view command);
    std::string statusLine() const;
    std::string versionLine() const;

    // Sets both values, clamped to their ranges, as the knobs of a bench would.
    void setValues(int base, int coldstart);

    int base() const { return m_base; }
    int coldstart() const { return m_coldstart; }
    // The engine's state now: its ADC reading and its temperature.
    int adc() const;
    int engineTemperature() const;

private:
    // How far the warm-up has come, 0 (cold) to 1 (warm).
    double warmth() const;
    std::string step(char group, char step);
    std::string record(int code) const;
    std::string baseLine() const;
    std::string coldstartLine() const;

    int m_base;
    int m_coldstart;
    int m_eepromBase;
    int m_eepromColdstart;
    std::uint32_t m_powerupCount;
    bool m_failSaves;
    std::function<Clock::time_point()> m_clock;
    Clock::time_point m_started;
    char m_group = 0; // the group the short step forms address, 0 before any full form
};
