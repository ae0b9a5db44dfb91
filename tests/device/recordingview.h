#pragma once

#include "devicestate.h"

#include <functional>
#include <string>
#include <vector>

// Records what the protocol code hands to the window.
class RecordingView : public DeviceView
{
public:
    std::vector<std::string> protocolLog;
    std::vector<std::string> debugLog;
    std::vector<SaveResult> saveResults;
    std::vector<DisplayValues> displays;
    // Runs while the save-result message is "open", as events would in the real window.
    std::function<void()> whileMessageOpen;
    bool onlyBoardLines = false; // as on a port that has not shown the board yet

    void appendProtocolLog(const std::string& line) override { protocolLog.push_back(line); }
    void appendDebugLog(const std::string& line) override { debugLog.push_back(line); }
    void appendPortLog(const std::string& before, const std::string& portName,
                       const std::string& after) override
    {
        debugLog.push_back(before + portName + after);
    }
    void showSaveResult(SaveResult result) override
    {
        saveResults.push_back(result);
        if (whileMessageOpen)
            whileMessageOpen();
    }
    void showDisplay(const DisplayValues& values) override { displays.push_back(values); }
    bool boardLinesOnly() const override { return onlyBoardLines; }
};
