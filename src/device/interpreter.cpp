#include "interpreter.h"

#include "linesplitter.h"
#include "numbers.h"
#include "protocol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

namespace
{

// Fixed segment lengths of the status line.
constexpr int AdcSegment = 8;
// "Base:+128% " with the space before the next segment; at the end of a line the CR takes that
// place.
constexpr int BaseSegment = 11;
// Ten characters of name, five of value such as "+200%", and the space or CR.
constexpr int ColdstartSegment = 16;
// Thirteen characters of name and six hexadecimal digits; the CR is not counted.
constexpr int PowerupSegment = 19;
// The date starts at offset 72, so the shortest accepted line holds two characters of it before
// the CR.
constexpr int VersionLineMinimum = 75;

// What a segment's handler tells the loop in InterpretLine: the bytes used, whether another
// segment starts right after them, and a save result, which ends the loop.
struct Outcome {
    Outcome(int consumed, bool segmentFollows = false, std::optional<SaveResult> saveResult = {})
        : consumed(consumed), segmentFollows(segmentFollows), saveResult(saveResult)
    {
    }
    int consumed;
    bool segmentFollows;
    std::optional<SaveResult> saveResult;
    unsigned reported = 0; // the Reported values the segment stored
};

// The bytes from offset `from` up to, not including, `to`, cut to what the segment holds.
std::string Field(std::string_view segment, std::size_t from, std::size_t to)
{
    to = std::min(to, segment.size());
    // Also keeps substr from throwing when a short line ends before the field starts; the field is
    // then empty.
    if (from >= to)
        return {};
    return std::string(segment.substr(from, to - from));
}

void LogProtocol(const DeviceState& state, DeviceView& view, const std::string& line)
{
    if (Traced(state))
        view.appendProtocolLog(line);
}

// Control bytes made visible, so that a stray CR or LF in a bad number shows in the log.
std::string Printable(std::string_view text)
{
    std::string out;
    // Unsigned, because with a signed char the bytes from 0x80 on would be negative and count as
    // control bytes.
    for (unsigned char c : text) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A malformed number stores nothing of its segment; the operator learns of it in debug mode.
std::optional<std::int32_t> Convert(const DeviceState& state, DeviceView& view, const char* what,
                                    const std::string& text)
{
    auto value = StrictToInt(text);
    if (!value && Traced(state))
        view.appendDebugLog(std::string("* Not a valid ") + what + ": \"" + Printable(text) + "\"");
    return value;
}

// Reload and save are both acknowledged by a "!" line, so the pending operation decides what it
// means. Without "Ok" in it the line is a failure, and with nothing pending it is consumed without
// effect.
Outcome Acknowledge(DeviceState& state, DeviceView& view, std::string_view segment)
{
    Outcome outcome{static_cast<int>(segment.size())};
    bool ok = segment.find("Ok") != std::string_view::npos;
    switch (state.pendingEeprom) {
    case EepromOp::Reload:
        state.pendingEeprom = EepromOp::None;
        LogProtocol(state, view, ok ? "* Reload from EEPROM Ok" : "* Reload from EEPROM Failed");
        outcome.reported = ok ? Reported::ReloadOk : Reported::ReloadFailed;
        break;
    case EepromOp::Save:
        // Cleared on failure too, so that one request is answered by one line and a further "!" is
        // not taken for it.
        state.pendingEeprom = EepromOp::None;
        LogProtocol(state, view, ok ? "* Saving to EEPROM: Ok" : "* Saving to EEPROM: Failed");
        outcome.saveResult = ok ? SaveResult::Done : SaveResult::Failed;
        outcome.reported = ok ? Reported::SaveOk : Reported::SaveFailed;
        break;
    case EepromOp::None:
        break;
    }
    return outcome;
}

// The code's two characters read as hexadecimal digits. Other characters make no code: no
// code written with them would select a record anyway.
std::optional<int> DollarCode(std::string_view segment)
{
    // Reads offsets 1 and 2 unchecked; DollarLine has made sure of four bytes. "$11" gives 1 * 16
    // + 1 = 17, that is 0x11.
    const int high = HexValue(segment[1]);
    const int low = HexValue(segment[2]);
    if (high < 0 || low < 0)
        return std::nullopt;
    return high * 16 + low;
}

// Records 00 to 07, by their code: texts.
struct TextRecord {
    std::string DeviceState::*field;
    const char* label;
};
// The position in the table is the record's code, so the order must not change.
constexpr TextRecord TextRecords[] = {
    {&DeviceState::productId, "Product id: "},
    {&DeviceState::productDate, "Product date: "},
    {&DeviceState::productItemId, "Product item id: "},
    {&DeviceState::controllerType, "Controller type: "},
    {&DeviceState::firmwareVersion, "Firmware version: "},
    {&DeviceState::productName, "Product name: "},
    {&DeviceState::designPlatform, "Design platform: "},
    {&DeviceState::firmwareDate, "Firmware date: "},
};

// Returns the Reported values it stored.
unsigned DollarLine(DeviceState& state, DeviceView& view, std::string_view segment)
{
    if (segment.size() < 4)
        return 0;
    auto code = DollarCode(segment);
    if (!code)
        return 0;
    const std::size_t length = segment.size();
    if (*code < static_cast<int>(std::size(TextRecords))) {
        // The value from offset 4 to the byte before the CR.
        const TextRecord& record = TextRecords[*code];
        // "$02 SIM-000001" and its CR are 15 bytes; offsets 4 to 13 give "SIM-000001".
        state.*record.field = Field(segment, 4, length - 1);
        LogProtocol(state, view, record.label + state.*record.field);
        // Code 2 shifts the product id's flag by two places, so the flags of these eight records
        // must be consecutive bits in the table's order.
        const unsigned text = Reported::ProductId << *code;
        // Records 04 and 07 fill the same fields as the version line, so they also raise the flags
        // which that line raises.
        return text | (*code == 0x04   ? Reported::FirmwareVersion
                       : *code == 0x07 ? Reported::FirmwareDate
                                       : Reported::Identity);
    }
    switch (*code) {
    case 0x09:
        // The authors' text keeps the line's CR.
        state.authors = Field(segment, 4, length);
        LogProtocol(state, view, "Authors: " + state.authors);
        return Reported::Identity | Reported::Authors;
    case 0x10:
        // The three digits at offsets 4 to 6, as in "$10 025 * engine temperature".
        if (auto value = Convert(state, view, "engine temperature", Field(segment, 4, 7))) {
            state.engineTemperature = *value;
            LogProtocol(state, view, "Engine Temperature: " + std::to_string(*value));
            return Reported::EngineTemperature;
        }
        return 0;
    case 0x11: {
        // The digits end before " *", whatever their number: "$11 000100 * powerup count" gives
        // 0x000100, that is 256.
        std::size_t end = segment.find(" *", 4);
        std::string digits = end == std::string_view::npos ? std::string() : Field(segment, 4, end);
        if (auto value = Convert(state, view, "powerup count", "0x" + digits)) {
            state.powerupCount = *value;
            LogProtocol(state, view, "Powerup count: " + std::to_string(*value));
            return Reported::PowerupCount;
        }
        return 0;
    }
    case 0x80:
        // Unlike the counter and the temperature, this goes through ReadDecimal, which has no
        // failure result, so the value is reported each time.
        state.baseCorrection = ReadDecimal(segment, 4);
        LogProtocol(state, view, "Base correction: " + std::to_string(state.baseCorrection));
        return Reported::Base;
    case 0x81:
        state.coldstartCorrection = ReadDecimal(segment, 4);
        LogProtocol(state, view,
                    "Coldstart correction: " + std::to_string(state.coldstartCorrection));
        return Reported::Coldstart;
    default:
        return 0;
    }
}

// An A, B or C segment: fixed length when more of the line follows, else up to the CR.
Outcome ValueSegment(DeviceState& state, DeviceView& view, std::string_view segment,
                     int fixedLength, std::int32_t& field, std::size_t offset, unsigned reported)
{
    const int length = static_cast<int>(segment.size());
    Outcome outcome{length};
    // "Base:+128%" with its CR is exactly 11 bytes and ends the line; anything longer means that
    // the next segment starts at offset 11.
    if (length > fixedLength)
        outcome = {fixedLength, true};
    outcome.reported = reported;
    field = ReadDecimal(segment, offset);
    // The last consumed byte, the space or the CR, stays out of the log.
    LogProtocol(state, view, std::string(segment.substr(0, outcome.consumed - 1)));
    return outcome;
}

Outcome PowerupSegmentLine(DeviceState& state, DeviceView& view, std::string_view segment)
{
    const int length = static_cast<int>(segment.size());
    if (length < PowerupSegment) {
        // Too short for its digits: logged with its CR, nothing stored.
        LogProtocol(state, view, std::string(segment));
        return {length};
    }
    // Whatever follows the digits is left in the buffer as a line of its own.
    Outcome outcome{PowerupSegment};
    // The prefix marks the digits as hexadecimal. If they do not convert, the 19 bytes are
    // consumed all the same and the old count stays.
    if (auto value =
            Convert(state, view, "powerup count", "0x" + std::string(segment.substr(13, 6)))) {
        state.powerupCount = *value;
        outcome.reported = Reported::PowerupCount;
        LogProtocol(state, view, std::string(segment.substr(0, PowerupSegment)));
    }
    return outcome;
}

Outcome InterpretSegment(DeviceState& state, DeviceView& view, std::string_view segment)
{
    const int length = static_cast<int>(segment.size());
    auto logWithoutCr = [&] {
        LogProtocol(state, view, std::string(segment.substr(0, length - 1)));
    };
    // The segment must not be empty. InterpretLine returns early on an empty line, and a segment
    // is said to follow only when bytes are left.
    switch (segment[0]) {
    case '!':
        return Acknowledge(state, view, segment);
    case '$': {
        Outcome outcome{length};
        outcome.reported = DollarLine(state, view, segment);
        return outcome;
    }
    case 'A':
        return ValueSegment(state, view, segment, AdcSegment, state.adcValue, 4, Reported::Adc);
    case 'B':
        return ValueSegment(state, view, segment, BaseSegment, state.baseCorrection, 6,
                            Reported::Base);
    case 'C':
        return ValueSegment(state, view, segment, ColdstartSegment, state.coldstartCorrection, 11,
                            Reported::Coldstart);
    case 'P':
        return PowerupSegmentLine(state, view, segment);
    case 'S': {
        logWithoutCr();
        Outcome outcome{length, false, SaveResult::Done};
        outcome.reported = Reported::SaveOk;
        return outcome;
    }
    case 'v':
        // A short version line is consumed with nothing stored and nothing logged.
        if (length >= VersionLineMinimum) {
            // The digits come from offsets 1, 2, 4 and 5 and the point is fixed, which gives a
            // text such as "v01.00".
            state.firmwareVersion = {'v', segment[1], segment[2], '.', segment[4], segment[5]};
            state.firmwareDate = Field(segment, 72, length - 1);
            logWithoutCr();
            Outcome outcome{length};
            outcome.reported = Reported::FirmwareVersion | Reported::FirmwareDate;
            return outcome;
        }
        return {length};
    // These lines, such as "Error: no such record", are only logged; they store and report
    // nothing.
    case 'D':
    case 'E':
    case 'H':
    case 'R':
        logWithoutCr();
        return {length};
    default:
        return {length};
    }
}

bool Digits(std::string_view text, std::size_t from, std::size_t count)
{
    if (text.size() < from + count)
        return false;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// A value segment as the board writes it, of its exact length: its word, a sign, three digits
// padded with zeros (of "B" and "C" then the unit, not read), and a blank when another segment
// follows, else the line's CR.
bool ValueSegmentForm(std::string_view line, std::string_view word, bool withSign,
                      std::size_t length)
{
    if (line.size() < length || line.substr(0, word.size()) != word)
        return false;
    std::size_t at = word.size();
    if (withSign && line[at] != '+' && line[at] != '-')
        return false;
    if (!Digits(line, withSign ? at + 1 : at, 3))
        return false;
    const char end = line[length - 1];
    return end == '\r' ? line.size() == length : end == ' ';
}

// A "$" record: two decimal digits, the separator, and of the value records a number where
// the tool reads one.
bool DollarForm(std::string_view line)
{
    if (line.size() < 5 || !Digits(line, 1, 2))
        return false;
    const std::string_view code = line.substr(1, 2);
    if (code == "10")
        return Digits(line, 4, 3);
    if (code == "11") {
        const std::size_t end = line.find(" *", 4);
        if (end == std::string_view::npos || end == 4)
            return false;
        for (std::size_t i = 4; i < end; ++i) {
            if (HexValue(line[i]) < 0)
                return false;
        }
        return true;
    }
    if (code == "80" || code == "81")
        return Digits(line, 4, 1);
    return true;
}

} // namespace

bool IsBoardForm(std::string_view line)
{
    if (line.empty() || line.back() != '\r')
        return false;
    switch (line[0]) {
    case '!':
        return true;
    case '$':
        return DollarForm(line);
    case 'v':
        return line.size() >= std::size_t(VersionLineMinimum) && Digits(line, 1, 2) &&
               line[3] == '.' && Digits(line, 4, 2);
    default:
        break;
    }
    // Status segments, one after another: each of its exact length, a power-up segment ending
    // what is read of the line (its rest is a line of its own).
    for (;;) {
        std::size_t length = 0;
        bool form = false;
        switch (line[0]) {
        case 'A':
            length = AdcSegment;
            form = ValueSegmentForm(line, "ADC:", false, length);
            break;
        case 'B':
            length = BaseSegment;
            form = ValueSegmentForm(line, "Base:", true, length);
            break;
        case 'C':
            length = ColdstartSegment;
            form = ValueSegmentForm(line, "Coldstart:", true, length);
            break;
        case 'P':
            if (line.size() <= std::size_t(PowerupSegment) || line.substr(0, 13) != "Powerupcount:")
                return false;
            for (std::size_t i = 13; i < 19; ++i) {
                if (HexValue(line[i]) < 0)
                    return false;
            }
            return true;
        default:
            // A CR alone after a segment's closing blank is no segment either.
            return false;
        }
        if (!form)
            return false;
        line.remove_prefix(length);
        if (line.empty())
            return true;
    }
}

LineOutcome InterpretLine(DeviceState& state, DeviceView& view, std::string_view line)
{
    const std::string_view whole = line;
    line = WithoutLeadingLineFeeds(line);
    if (line.empty())
        return {};
    // The skipped line feeds count as consumed, so the total is measured from the start of the
    // line as it was given.
    std::size_t taken = whole.size() - line.size();
    LineOutcome result;
    result.boardForm = IsBoardForm(line);
    // "Base:+128% Coldstart:+200% ADC:091 Powerupcount:000100" uses 11, 16, 8 and 19 bytes; the
    // loop ends with 54 consumed and the CR left over.
    for (;;) {
        const Outcome outcome = InterpretSegment(state, view, whole.substr(taken));
        taken += static_cast<std::size_t>(outcome.consumed);
        // Gathered over all segments, so one status line can report several values at once.
        result.reported |= outcome.reported;
        if (outcome.saveResult || !outcome.segmentFollows) {
            result.consumed = taken;
            result.saveResult = outcome.saveResult;
            return result;
        }
    }
}
