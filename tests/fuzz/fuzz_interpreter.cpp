// Feeds arbitrary byte chunks through the framing and the interpreter, the way the receive
// handler does, and checks the buffer's invariants after every drain. The input is a series of
// chunks, each behind a control byte: its top two bits pick what happens (0, 1: received bytes;
// 2: an injected line; 3: received bytes with more arriving while a save-result message is
// open), its low six bits the chunk's length. tests/fuzz/seeds holds inputs in this form.

#include "interpreter.h"
#include "lineframer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace
{

class FuzzView : public DeviceView
{
public:
    LineFramer* lines = nullptr;
    std::string_view nested;
    int depth = 0;

    void appendProtocolLog(const std::string&) override {}
    void appendDebugLog(const std::string&) override {}
    void appendPortLog(const std::string&, const std::string&, const std::string&) override {}
    void showDisplay(const DisplayValues& values) override
    {
        if (values.basePosition < 0 || values.basePosition > BaseBarMaximum ||
            values.coldstartPosition < 0 || values.coldstartPosition > ColdstartBarMaximum)
            std::abort();
    }
    void showSaveResult(SaveResult) override;
};

void CheckInvariants(const LineFramer& lines)
{
    if (lines.count() < 0 || lines.count() > RxBufferSize)
        std::abort();
    if (lines.bytes().find('\r') != std::string_view::npos)
        std::abort();
}

void FuzzView::showSaveResult(SaveResult)
{
    // Events that run while the box is open: the cleanup tick or another notification.
    if (depth > 2 || nested.empty())
        return;
    ++depth;
    if (nested.front() & 1) {
        lines->discardPartialLine(); // the cleanup tick
    } else {
        lines->append(nested.substr(1));
        lines->drainLines();
        CheckInvariants(*lines);
    }
    nested = {};
    --depth;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DeviceState state;
    state.debugMode = size > 0 && (data[0] & 0x80);
    state.pendingEeprom = static_cast<EepromOp>(size > 0 ? data[0] % 3 : 0);
    FuzzView view;
    const LanguageTexts texts;
    const std::string port = "COM3";
    LineFramer lines(state, texts, view, port);
    view.lines = &lines;

    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        // Chunks of up to 64 bytes, introduced by a control byte.
        unsigned char control = static_cast<unsigned char>(input.front());
        input.remove_prefix(1);
        std::size_t length = control & 0x3F;
        std::string_view chunk = input.substr(0, length);
        input.remove_prefix(chunk.size());
        switch (control >> 6) {
        case 0:
        case 1:
            lines.append(chunk);
            lines.drainLines();
            break;
        case 2:
            lines.injectLine(std::string(chunk) + std::string(control & 0x0F ? 1 : 300, '\r'));
            break;
        case 3:
            view.nested = input.substr(0, 32);
            lines.append(chunk);
            lines.drainLines();
            state.pendingEeprom = EepromOp::Save;
            break;
        }
        CheckInvariants(lines);
    }
    return 0;
}
