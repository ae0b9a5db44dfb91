#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The simulated board's state and its answers; the pseudo-terminal plumbing lives in main.cpp.
// Every answer is one or more lines, each ending in CR.
class Board
{
public:
    struct Options {
        int base = 128;
        int coldstart = 200;
        std::uint32_t powerupCount = 256;
        bool failSaves = false;
        // An engine warming up: the temperature rises from 10 towards 90 degrees over the status
        // lines and the ADC reading of its sensor falls with it.
        bool warmUp = false;
    };

    static constexpr int BaseMaximum = 255;
    static constexpr int ColdstartMaximum = 400;
    static constexpr int SmallStep = 3;
    static constexpr int BigBaseStep = 32;      // 12.5% of the base range
    static constexpr int BigColdstartStep = 50; // 12.5% of the coldstart range

    explicit Board(const Options& options);

    // The answer to one command line, given without its CR.
    std::string handleCommand(std::string_view command);
    std::string statusLine();
    std::string versionLine() const;

    // Sets both values, clamped to their ranges, as the knobs of a bench would.
    void setValues(int base, int coldstart);

    int base() const { return m_base; }
    int coldstart() const { return m_coldstart; }

private:
    std::string step(char group, char step);
    std::string record(int code) const;
    std::string baseLine() const;
    std::string coldstartLine() const;

    int m_base;
    int m_coldstart;
    int m_eepromBase;
    int m_eepromColdstart;
    int m_adc = 91;
    int m_temperature = 25;
    long long m_statusLines = 0;
    std::uint32_t m_powerupCount;
    bool m_failSaves;
    bool m_warmUp;
    char m_group = 0; // the group the short step forms address, 0 before any full form
};
