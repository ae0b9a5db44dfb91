/*
 * Checks how received bytes become changes of the device state, log entries, save messages and
 * display refreshes. A test puts bytes into a LineFramer's buffer through Fixture::receive, then
 * calls drainLines, which takes the complete lines out, has them interpreted and refreshes the
 * display once; an incomplete tail waits in the buffer. The state is compared as a list of
 * differing fields, so an unexpected change fails a row as much as a missing one. The table in
 * lines_data covers the line forms singly; later tests cover chunked input, re-entry while a
 * message is open, injection and ports that have not shown the board.
 */
#include "interpreter.h"
#include "lineframer.h"
#include "recordingview.h"

#include <QTest>

#include <algorithm>
#include <cstring>
#include <optional>

// Lines are fed straight into the buffer, as the receive handler leaves them. Not covered
// here: how bytes get into the buffer from the port (the serial tests do that).

namespace
{

const QByteArray StatusLine = "Base:+128% Coldstart:+398% ADC:255 Powerupcount:000100\r";
const QByteArray VersionLine = "v00.05 built for PIC16F690 on Debian GNU/Linux 5.0 (lenny) with "
                               "sdcc at Thu Dec 10 11:48:35 2009\r";

// Latin-1 maps every byte to one character, so NULs and bytes above 7F survive into the
// comparison; the explicit length keeps a NUL from ending the text.
QString Text(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

QStringList Lines(const std::vector<SaveResult>& results)
{
    QStringList out;
    for (SaveResult result : results)
        out << (result == SaveResult::Done ? "Saved" : "Not saved");
    return out;
}

QStringList Lines(const std::vector<std::string>& lines)
{
    QStringList out;
    for (const auto& line : lines)
        out << Text(line);
    return out;
}

// Every field the interpreter may write, as "name=value", for the fields that differ.
QStringList Changes(const DeviceState& before, const DeviceState& after)
{
    QStringList out;
    auto text = [&](const char* name, const std::string& a, const std::string& b) {
        if (a != b)
            out << QString("%1=%2").arg(QLatin1String(name), Text(b));
    };
    auto number = [&](const char* name, std::int32_t a, std::int32_t b) {
        if (a != b)
            out << QString("%1=%2").arg(QLatin1String(name)).arg(b);
    };
    // The order of these calls fixes the order in which the expected lists must name their fields:
    // adcValue before powerupCount before baseCorrection, whatever the order on the line.
    // Enumerations appear as numbers, so pendingEeprom=0 stands for EepromOp::None. A field the
    // interpreter newly writes needs a call here, or its changes go unnoticed.
    number("pendingEeprom", std::int32_t(before.pendingEeprom), std::int32_t(after.pendingEeprom));
    text("productId", before.productId, after.productId);
    text("productDate", before.productDate, after.productDate);
    text("productItemId", before.productItemId, after.productItemId);
    text("controllerType", before.controllerType, after.controllerType);
    text("firmwareVersion", before.firmwareVersion, after.firmwareVersion);
    text("productName", before.productName, after.productName);
    text("designPlatform", before.designPlatform, after.designPlatform);
    text("firmwareDate", before.firmwareDate, after.firmwareDate);
    text("authors", before.authors, after.authors);
    number("adcValue", before.adcValue, after.adcValue);
    number("engineTemperature", before.engineTemperature, after.engineTemperature);
    number("powerupCount", before.powerupCount, after.powerupCount);
    number("baseCorrection", before.baseCorrection, after.baseCorrection);
    number("coldstartCorrection", before.coldstartCorrection, after.coldstartCorrection);
    number("adjustGroup", std::int32_t(before.adjustGroup), std::int32_t(after.adjustGroup));
    return out;
}

// The framer works on the members declared above it, so they must be built first. Debug mode is on
// unless a test asks otherwise, because both logs stay empty without it.
struct Fixture {
    DeviceState state;
    LanguageTexts texts;
    RecordingView view;
    std::string port = "COM3";
    LineFramer lines{state, texts, view, port};

    explicit Fixture(bool debugMode = true) { state.debugMode = debugMode; }
    void receive(const QByteArray& bytes)
    {
        // append returns how many bytes it took, so input that does not fit the 256-byte buffer is
        // reported here. On failure QCOMPARE leaves only this helper; the calling test runs on
        // with the failure recorded.
        QCOMPARE(lines.append({bytes.constData(), std::size_t(bytes.size())}), int(bytes.size()));
    }
    QByteArray buffer() const
    {
        const std::string_view bytes = lines.bytes();
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }
};

} // namespace

class TestInterpreter : public QObject
{
    Q_OBJECT
private slots:
    void findLineEnd_data();
    void findLineEnd();
    void lines_data();
    void lines();
    void debugModeOffLogsNothing();
    void twoLinesOneRefresh();
    void partialLineWaits();
    void crLfChunks_data();
    void crLfChunks();
    void saveMessageAfterLineLeftBuffer();
    void cleanupWhileMessageOpen();
    void secondAcknowledgementIgnored();
    void injectLine();
    void injectTooLong();
    void onlyBoardLines_data();
    void onlyBoardLines();
};

// The result is the length of the first line including its CR, so 0 can mean that there is none:
// two letters, CR, a letter and CR give 3. Only the first n bytes count, so abc and CR with n = 3
// have no line end yet, and an n of zero or below finds nothing.
void TestInterpreter::findLineEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("expected");

    QTest::newRow("CR alone") << QByteArray("\r") << 1 << 1;
    QTest::newRow("first of two CRs") << QByteArray("ab\rc\r") << 5 << 3;
    QTest::newRow("no CR") << QByteArray("abc") << 3 << 0;
    QTest::newRow("CR beyond n") << QByteArray("abc\r") << 3 << 0;
    QTest::newRow("n zero") << QByteArray("\r") << 0 << 0;
    QTest::newRow("n negative") << QByteArray("\r") << -4 << 0;
    QTest::newRow("LF is no line end") << QByteArray("ab\n") << 3 << 0;
}

void TestInterpreter::findLineEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, n);
    QFETCH(int, expected);
    QCOMPARE(FindLineEnd(reinterpret_cast<const std::uint8_t*>(bytes.constData()), n), expected);
}

void TestInterpreter::lines_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("pending");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("protocolLog");
    QTest::addColumn<QStringList>("debugLog");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("rest");

    // What a row leaves out: nothing pending, the input echoed as one line in the debug log, no
    // message, an empty buffer afterwards.
    struct Row {
        QByteArray input = {};
        EepromOp pending = EepromOp::None;
        QStringList changes = {};
        QStringList protocolLog = {};
        // Optional so that a row can demand an empty debug log, as for a lone CR, which differs
        // from leaving the field out and getting the echo.
        std::optional<QStringList> debugLog = {};
        QStringList messages = {};
        QByteArray rest = {};
    };
    auto echo = [](const QByteArray& line) {
        return QStringList{"* input from COM3: " + QString::fromLatin1(line.chopped(1))};
    };
    auto row = [&](const char* tag, const Row& r) {
        QTest::newRow(tag) << r.input << int(r.pending) << r.changes << r.protocolLog
                           << r.debugLog.value_or(echo(r.input)) << r.messages << r.rest;
    };
    using L = QStringList;

    // One line yields four segments, each logged on its own. The power-up count is hexadecimal:
    // 000100 is 256, while the corrections and the ADC value are decimal.
    row("status line",
        {.input = StatusLine,
         .changes = {"adcValue=255", "powerupCount=256", "baseCorrection=128",
                     "coldstartCorrection=398"},
         .protocolLog = {"Base:+128%", "Coldstart:+398%", "ADC:255", "Powerupcount:000100"}});
    row("base, offset 9 not examined", {.input = "Base:+114#\r",
                                        .changes = {"baseCorrection=114"},
                                        .protocolLog = {"Base:+114#"}});
    row("coldstart alone", {.input = "Coldstart:+054%\r",
                            .changes = {"coldstartCorrection=54"},
                            .protocolLog = {"Coldstart:+054%"}});
    row("adc alone",
        {.input = "ADC:091\r", .changes = {"adcValue=91"}, .protocolLog = {"ADC:091"}});
    row("base sign not read",
        {.input = "Base:-012%\r", .changes = {"baseCorrection=12"}, .protocolLog = {"Base:-012%"}});
    row("coldstart sign not read", {.input = "Coldstart:-054%\r",
                                    .changes = {"coldstartCorrection=54"},
                                    .protocolLog = {"Coldstart:-054%"}});
    // The value takes all four digits, yet the logged segment ends after ten bytes, so the % is
    // missing from the log.
    row("12-byte base line", {.input = "Base:+1234%\r",
                              .changes = {"baseCorrection=1234"},
                              .protocolLog = {"Base:+1234"}});
    row("base too short for its number", {.input = "Base:\r", .protocolLog = {"Base:"}});
    row("A then B", {.input = "ADC:255 Base:+128%\r",
                     .changes = {"adcValue=255", "baseCorrection=128"},
                     .protocolLog = {"ADC:255", "Base:+128%"}});
    // What follows the six digits of the count is treated as a new line. That begins with a blank,
    // which matches no form, so it is echoed a second time and the ADC value stays unread.
    row("P then blank and A", {.input = "Powerupcount:000100 ADC:255\r",
                               .changes = {"powerupCount=256"},
                               .protocolLog = {"Powerupcount:000100"},
                               .debugLog = L{"* input from COM3: Powerupcount:000100 ADC:255",
                                             "* input from COM3:  ADC:255"}});
    row("P too short", {.input = "Powerupcount:01\r", .protocolLog = {"Powerupcount:01\r"}});
    row("P with a bad digit, earlier segments kept",
        {.input = "Base:+128% Powerupcount:0001G0\r",
         .changes = {"baseCorrection=128"},
         .protocolLog = {"Base:+128%"},
         .debugLog = echo("Base:+128% Powerupcount:0001G0\r")
                     << "* Not a valid powerup count: \"0x0001G0\""});
    // The count's field is six characters wide. With five digits the CR becomes the sixth, and the
    // whole count is refused rather than read as 0x10.
    row("P whose digits reach the CR",
        {.input = "Powerupcount:00010\r",
         .debugLog = echo("Powerupcount:00010\r")
                     << "* Not a valid powerup count: \"0x00010\\r\""});
    row("version line",
        {.input = VersionLine,
         .changes = {"firmwareVersion=v00.05", "firmwareDate=Thu Dec 10 11:48:35 2009"},
         .protocolLog = {QString::fromLatin1(VersionLine.chopped(1))}});
    // The date starts at offset 72 and runs to the CR, and a version line needs at least 75 bytes.
    // With 73 characters and a CR it is 74 long and nothing is taken, not even for the protocol
    // log; with one character more the date is Th, from offsets 72 and 73.
    row("version line of 74 bytes", {.input = VersionLine.left(73) + "\r"});
    row("version line of 75 bytes", {.input = VersionLine.left(74) + "\r",
                                     .changes = {"firmwareVersion=v00.05", "firmwareDate=Th"},
                                     .protocolLog = {QString::fromLatin1(VersionLine.left(74))}});

    struct Code {
        const char* tag;
        const char* code;
        const char* field;
        const char* label;
    };
    // These eight codes share one form: the text after the code and its blank, up to the CR, goes
    // into the field and is logged behind its label.
    for (const Code& c : {Code{"$00", "00", "productId", "Product id: "},
                          Code{"$01", "01", "productDate", "Product date: "},
                          Code{"$02", "02", "productItemId", "Product item id: "},
                          Code{"$03", "03", "controllerType", "Controller type: "},
                          Code{"$04", "04", "firmwareVersion", "Firmware version: "},
                          Code{"$05", "05", "productName", "Product name: "},
                          Code{"$06", "06", "designPlatform", "Design platform: "},
                          Code{"$07", "07", "firmwareDate", "Firmware date: "}}) {
        row(c.tag, {.input = QByteArray("$") + c.code + " ABC\r",
                    .changes = {QString(c.field) + "=ABC"},
                    .protocolLog = {QString(c.label) + "ABC"}});
    }
    row("$00 without text", {.input = "$00 \r", .protocolLog = {"Product id: "}});
    row("$09 keeps its CR",
        {.input = "$09 ABC\r", .changes = {"authors=ABC\r"}, .protocolLog = {"Authors: ABC\r"}});
    row("$10", {.input = "$10 025 * temp\r",
                .changes = {"engineTemperature=25"},
                .protocolLog = {"Engine Temperature: 25"}});
    row("$10 negative", {.input = "$10 -12\r",
                         .changes = {"engineTemperature=-12"},
                         .protocolLog = {"Engine Temperature: -12"}});
    // The temperature is read from the three characters after the blank: -12 and 025 fill them,
    // while 25 lets the CR in and is refused.
    row("$10 with CR in its field",
        {.input = "$10 25\r",
         .debugLog = echo("$10 25\r") << "* Not a valid engine temperature: \"25\\r\""});
    row("$10 without value",
        {.input = "$10\r", .debugLog = echo("$10\r") << "* Not a valid engine temperature: \"\""});
    row("$11", {.input = "$11 000100 * powerup\r",
                .changes = {"powerupCount=256"},
                .protocolLog = {"Powerup count: 256"}});
    // Eight hexadecimal digits fill 32 bits, so FFFFFFFF is read as -1. No change is listed
    // because a fresh state already holds -1 as its count.
    row("$11 FFFFFFFF is -1", {.input = "$11 FFFFFFFF *\r", .protocolLog = {"Powerup count: -1"}});
    // The count ends at the blank and asterisk; without them the field is empty and only the 0x
    // prefix is left to convert.
    row("$11 without blank-asterisk",
        {.input = "$11 000100\r",
         .debugLog = echo("$11 000100\r") << "* Not a valid powerup count: \"0x\""});
    row("$80", {.input = "$80 123 * base\r",
                .changes = {"baseCorrection=123"},
                .protocolLog = {"Base correction: 123"}});
    row("$81", {.input = "$81 398 * cold\r",
                .changes = {"coldstartCorrection=398"},
                .protocolLog = {"Coldstart correction: 398"}});
    row("$08 carries nothing", {.input = "$08 ABC\r"});
    row("$ letters make no code", {.input = "$0A 1\r"});
    row("$ shorter than 4 bytes", {.input = "$0\r"});

    // The answer does not say what it answers: pendingEeprom decides between the reload and the
    // save texts, and goes back to None whether it went well or not. Of the two, only a save also
    // brings up a message.
    row("! Ok after reload", {.input = "!Ok\r",
                              .pending = EepromOp::Reload,
                              .changes = {"pendingEeprom=0"},
                              .protocolLog = {"* Reload from EEPROM Ok"}});
    row("! failed after reload", {.input = "!Error\r",
                                  .pending = EepromOp::Reload,
                                  .changes = {"pendingEeprom=0"},
                                  .protocolLog = {"* Reload from EEPROM Failed"}});
    row("! Ok after save", {.input = "! write Ok\r",
                            .pending = EepromOp::Save,
                            .changes = {"pendingEeprom=0"},
                            .protocolLog = {"* Saving to EEPROM: Ok"},
                            .messages = {"Saved"}});
    // The search for Ok is case-sensitive, but finds it further along the line too, as in the row
    // above.
    row("! OK in capitals is a failure", {.input = "!OK\r",
                                          .pending = EepromOp::Save,
                                          .changes = {"pendingEeprom=0"},
                                          .protocolLog = {"* Saving to EEPROM: Failed"},
                                          .messages = {"Not saved"}});
    row("! with nothing pending", {.input = "!Ok\r"});
    // A line beginning with S reports a save whatever is pending and does not touch pendingEeprom:
    // a reload still waits for its ! line.
    row("S with nothing pending",
        {.input = "Saved\r", .protocolLog = {"Saved"}, .messages = {"Saved"}});
    row("S leaves reload pending",
        {.input = "S\r", .pending = EepromOp::Reload, .protocolLog = {"S"}, .messages = {"Saved"}});
    for (const char* line : {"Debug text\r", "Error 5\r", "Hello\r", "Ready\r"}) {
        const QByteArray bytes(line);
        row(qPrintable("log only " + bytes.left(1)),
            {.input = bytes, .protocolLog = {QString::fromLatin1(bytes.chopped(1))}});
    }
    row("unknown first byte", {.input = "xyz\r"});
    row("CR alone", {.input = "\r", .debugLog = L{}});
    // A sender that ends lines with CR LF leaves the LF at the head of the next line. It is
    // dropped there, or the first byte would match no form; an LF further in belongs to the text,
    // as the $00 row below shows.
    row("LF after CR dropped before the next line",
        {.input = "ADC:091\r\nBase:+100%\r",
         .changes = {"adcValue=91", "baseCorrection=100"},
         .protocolLog = {"ADC:091", "Base:+100%"},
         .debugLog = L{"* input from COM3: ADC:091", "* input from COM3: Base:+100%"}});
    row("LFs alone make an empty line", {.input = "\n\n\r", .debugLog = L{}});
    row("LF within a line kept", {.input = "$00 A\nB\r",
                                  .changes = {"productId=A\nB"},
                                  .protocolLog = {"Product id: A\nB"}});
    row("partial line stays", {.input = "ADC:091\rBase:+1",
                               .changes = {"adcValue=91"},
                               .protocolLog = {"ADC:091"},
                               .debugLog = echo("ADC:091\r"),
                               .rest = "Base:+1"});
    // The length is given because the literal begins with a NUL and would otherwise make an empty
    // array.
    row("garbage bytes", {.input = QByteArray("\x00\xff\x80\r", 4)});
}

void TestInterpreter::lines()
{
    QFETCH(QByteArray, input);
    QFETCH(int, pending);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, protocolLog);
    QFETCH(QStringList, debugLog);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, rest);

    Fixture f;
    // Set before the copy is taken, so that pendingEeprom shows up as a change only when the
    // interpreter alters it.
    f.state.pendingEeprom = EepromOp(pending);
    const DeviceState before = f.state;
    f.receive(input);
    f.lines.drainLines();

    QCOMPARE(Changes(before, f.state), changes);
    QCOMPARE(Lines(f.view.protocolLog), protocolLog);
    QCOMPARE(Lines(f.view.debugLog), debugLog);
    QCOMPARE(Lines(f.view.saveResults), messages);
    QCOMPARE(f.buffer(), rest);
    QCOMPARE(f.view.displays.size(), std::size_t(1));
}

void TestInterpreter::debugModeOffLogsNothing()
{
    Fixture f(false);
    f.state.pendingEeprom = EepromOp::Save;
    // Holds what would fill both logs in debug mode, a bad temperature included. The state, the
    // pending operation and the save message must come out the same without them.
    f.receive(StatusLine + "$10 25\r!Ok\r");
    f.lines.drainLines();
    QCOMPARE(f.state.baseCorrection, 128);
    QCOMPARE(f.state.powerupCount, 256);
    QCOMPARE(f.state.pendingEeprom, EepromOp::None);
    QVERIFY(f.view.protocolLog.empty());
    QVERIFY(f.view.debugLog.empty());
    QCOMPARE(Lines(f.view.saveResults), QStringList{"Saved"});
}

void TestInterpreter::twoLinesOneRefresh()
{
    Fixture f;
    f.receive("Base:+010%\rBase:+020%\r");
    f.lines.drainLines();
    QCOMPARE(Lines(f.view.protocolLog), (QStringList{"Base:+010%", "Base:+020%"}));
    QCOMPARE(f.view.displays.size(), std::size_t(1));
    QCOMPARE(f.view.displays.back().basePosition, 20);
    // Only the state after the last line is displayed. The text fits 20 / 510 = 3.92%, as 128 /
    // 510 gives the 25.10% and 129 / 510 the 25.29% of the tests below.
    QCOMPARE(f.view.displays.back().baseText, std::string("3.92%"));
}

void TestInterpreter::partialLineWaits()
{
    Fixture f;
    f.receive("Base:+12");
    f.lines.drainLines();
    QCOMPARE(f.state.baseCorrection, 0);
    QCOMPARE(f.view.displays.size(), std::size_t(1)); // refreshed even without a line
    f.receive("8%\r");
    f.lines.drainLines();
    QCOMPARE(f.state.baseCorrection, 128);
    QCOMPARE(f.view.displays.back().baseText, std::string("25.10%"));
    QCOMPARE(f.lines.count(), 0);
}

void TestInterpreter::crLfChunks_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArray>("rest");
    // After the first two chunks line one is taken and an LF with Ba remains; the next two
    // complete the line, whose leading LF is dropped. The final LF stays until more input arrives,
    // so the expected rest is one LF whenever the input ends in CR LF.
    QTest::newRow("CR LF, cut inside the lines")
        << QByteArrayList{"Base:+1", "28%\r\nBa", "se:+129%", "\r\n"} << QByteArray("\n");
    QTest::newRow("CR LF, cut between CR and LF")
        << QByteArrayList{"Base:+128%\r", "\nBase:+129%\r", "\n"} << QByteArray("\n");
    QTest::newRow("CR LF, both lines in one chunk")
        << QByteArrayList{"Base:+128%\r\nBase:+129%\r\n"} << QByteArray("\n");
    QTest::newRow("CR only") << QByteArrayList{"Base:+128%\rBa", "se:+129%\r"} << QByteArray();
}

void TestInterpreter::crLfChunks()
{
    // Chunks as a board's lines arrive: the LF of one line comes with the next one.
    QFETCH(QByteArrayList, chunks);
    QFETCH(QByteArray, rest);
    Fixture f;
    for (const QByteArray& chunk : chunks) {
        f.receive(chunk);
        f.lines.drainLines();
    }
    QCOMPARE(Lines(f.view.protocolLog), (QStringList{"Base:+128%", "Base:+129%"}));
    QCOMPARE(Lines(f.view.debugLog),
             (QStringList{"* input from COM3: Base:+128%", "* input from COM3: Base:+129%"}));
    QCOMPARE(f.state.baseCorrection, 129);
    QCOMPARE(f.view.displays.back().baseText, std::string("25.29%"));
    QCOMPARE(f.buffer(), rest);
}

void TestInterpreter::saveMessageAfterLineLeftBuffer()
{
    // While the box is open a notification drains the buffer again: it must find only what
    // came after the acknowledgement, and the line after the box is still interpreted.
    Fixture f;
    f.state.pendingEeprom = EepromOp::Save;
    f.receive("!Ok\rADC:0");
    QByteArray seenWhileOpen;
    // The acknowledgement is taken out before the message is shown, so the hook sees ADC:0 alone.
    // Its bytes complete that line to ADC:012 and add a base line, and the nested drain reads
    // both; the outer one then finds an empty buffer. Were the acknowledgement still there, the
    // nested drain would meet it again.
    f.view.whileMessageOpen = [&] {
        seenWhileOpen = f.buffer();
        f.receive("12\rBase:+001%\r");
        f.lines.drainLines();
    };
    f.lines.drainLines();
    QCOMPARE(seenWhileOpen, QByteArray("ADC:0"));
    QCOMPARE(f.view.saveResults.size(), std::size_t(1));
    QCOMPARE(f.state.adcValue, 12);
    QCOMPARE(f.state.baseCorrection, 1);
    QCOMPARE(f.lines.count(), 0);
    QCOMPARE(f.view.displays.size(), std::size_t(2)); // the nested drain and the outer one
}

void TestInterpreter::cleanupWhileMessageOpen()
{
    // The cleanup tick empties the buffer while the box is open.
    Fixture f;
    f.receive("Saved\rADC:");
    // What the outer drain knew of the buffer before the message is out of date afterwards, for
    // the partial ADC: is gone. It has to look afresh, and the count must end at 0.
    f.view.whileMessageOpen = [&] { f.lines.clear(); };
    f.lines.drainLines();
    QCOMPARE(f.lines.count(), 0);
    QCOMPARE(f.view.saveResults.size(), std::size_t(1));
}

void TestInterpreter::secondAcknowledgementIgnored()
{
    Fixture f;
    f.state.pendingEeprom = EepromOp::Save;
    // The first line sets pendingEeprom back to None, so the second finds nothing to answer and
    // gives neither a protocol entry nor a message.
    f.receive("!Ok\r!Ok\r");
    f.lines.drainLines();
    QCOMPARE(f.view.saveResults.size(), std::size_t(1));
    QCOMPARE(Lines(f.view.protocolLog), QStringList{"* Saving to EEPROM: Ok"});
    QCOMPARE(f.state.pendingEeprom, EepromOp::None);
}

void TestInterpreter::injectLine()
{
    Fixture f;
    f.receive("Coldstart:+1"); // a partial line from the board is dropped
    // The injected line replaces what is in the buffer; appended to the partial line, it would no
    // longer begin with its $80.
    f.lines.injectLine("$80 123 * base\r");
    QCOMPARE(f.state.baseCorrection, 123);
    QCOMPARE(f.state.coldstartCorrection, 0);
    QCOMPARE(f.lines.count(), 0);
    QCOMPARE(Lines(f.view.protocolLog), QStringList{"Base correction: 123"});
    QCOMPARE(f.view.displays.size(), std::size_t(1));

    // 256 bytes fill the buffer exactly and are accepted. Without a CR they form no line and stay;
    // injectLine adds none itself.
    f.lines.injectLine(std::string(256, 'x'));
    QCOMPARE(f.lines.count(), 256);
}

void TestInterpreter::injectTooLong()
{
    Fixture f;
    f.receive("ADC:1");
    // 300 characters and the CR make 301, more than the 256 the buffer holds. The refusal comes
    // before the buffer is emptied, so the board's partial line survives, and nothing is drained,
    // hence no refresh.
    f.lines.injectLine(std::string(300, 'x') + "\r");
    QCOMPARE(f.buffer(), QByteArray("ADC:1"));
    QCOMPARE(Lines(f.view.debugLog),
             QStringList{"* Simulated line not injected: 301 bytes, the receive buffer holds 256"});
    QVERIFY(f.view.displays.empty());
}

void TestInterpreter::onlyBoardLines_data()
{
    // On a port that has not shown the board yet: what a line changes. The board's own lines
    // are read as ever; another program's, though they begin with the letters of the board's
    // forms, change nothing.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("changes");
    const QStringList nothing;
    QTest::newRow("status line") << StatusLine
                                 << QStringList{"adcValue=255", "powerupCount=256",
                                                "baseCorrection=128", "coldstartCorrection=398"};
    QTest::newRow("base alone, unit not read")
        << QByteArray("Base:+114#\r") << QStringList{"baseCorrection=114"};
    QTest::newRow("base with a minus")
        << QByteArray("Base:-012%\r") << QStringList{"baseCorrection=12"};
    QTest::newRow("coldstart alone")
        << QByteArray("Coldstart:+054%\r") << QStringList{"coldstartCorrection=54"};
    QTest::newRow("adc alone") << QByteArray("ADC:091\r") << QStringList{"adcValue=91"};
    QTest::newRow("adc then base")
        << QByteArray("ADC:255 Base:+128%\r") << QStringList{"adcValue=255", "baseCorrection=128"};
    // The rest after a power-up segment is a line of its own, and not the board's.
    QTest::newRow("power-up segment, then a blank and adc")
        << QByteArray("Powerupcount:000100 ADC:255\r") << QStringList{"powerupCount=256"};
    QTest::newRow("$80 record") << QByteArray("$80 123 * base\r")
                                << QStringList{"baseCorrection=123"};
    QTest::newRow("$00 record") << QByteArray("$00 ABC\r") << QStringList{"productId=ABC"};
    QTest::newRow("$11 record") << QByteArray("$11 000100 * powerup count\r")
                                << QStringList{"powerupCount=256"};
    QTest::newRow("$10 record") << QByteArray("$10 025 * engine temperature\r")
                                << QStringList{"engineTemperature=25"};
    QTest::newRow("version line") << VersionLine
                                  << QStringList{"firmwareVersion=v00.05",
                                                 "firmwareDate=Thu Dec 10 11:48:35 2009"};

    // Some of these lines would count in lines_data: Base:+1234% sets 1234 there, and a word with
    // S reports a save. Here a correction needs exactly three digits and one byte after them,
    // whose value is not read: Base:+114# passes, Base:+060 does not. The ADC value needs three
    // digits as well, so ADC:12 is refused.
    QTest::newRow("a build's output") << QByteArray("Build 1234 done\r") << nothing;
    QTest::newRow("a word with S, no save") << QByteArray("Saving 3 files\r") << nothing;
    QTest::newRow("adc of two digits") << QByteArray("ADC:12\r") << nothing;
    QTest::newRow("base of four digits") << QByteArray("Base:+1234%\r") << nothing;
    QTest::newRow("base without its unit") << QByteArray("Base:+060\r") << nothing;
    QTest::newRow("base followed by words") << QByteArray("Base:+060% extra\r") << nothing;
    QTest::newRow("coldstart with a blank") << QByteArray("Coldstart: 25\r") << nothing;
    QTest::newRow("power-up count too short") << QByteArray("Powerupcount:12\r") << nothing;
    QTest::newRow("$80 without a number") << QByteArray("$80 abc\r") << nothing;
    QTest::newRow("$11 without its asterisk") << QByteArray("$11 000100\r") << nothing;
    QTest::newRow("$ and one digit") << QByteArray("$1 x\r") << nothing;
    QTest::newRow("short version") << QByteArray("v1.2\r") << nothing;
    // Only the version's digits are exchanged and the length stays that of the real line, so this
    // row shows that length and first letter are not enough.
    QTest::newRow("lower-case version line") << "vxx.yy" + VersionLine.mid(6) << nothing;
}

void TestInterpreter::onlyBoardLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, changes);
    Fixture f;
    f.view.onlyBoardLines = true;
    const DeviceState before = f.state;
    f.receive(line);
    f.lines.drainLines();
    QCOMPARE(Changes(before, f.state), changes);
    QVERIFY(f.view.saveResults.empty());
    QCOMPARE(f.lines.count(), 0);
    const std::string note =
        "* Not a line of the board's: not taken until the board shows itself on the port";
    const auto notes = std::count(f.view.debugLog.begin(), f.view.debugLog.end(), note);
    // A refused line leaves one note, an accepted one none. The exception is a power-up line with
    // something behind the count: Powerupcount:000100 and its CR are 20 bytes, so a longer line
    // has a remainder, which is judged as a line of its own and refused. That row both changes the
    // count and leaves a note.
    const bool rest = line.startsWith("Powerupcount:") && line.size() > 20;
    QCOMPARE(notes, changes.isEmpty() || rest ? 1 : 0);
}

// The caller takes ownership: main knows the class only as a QObject and holds it in a unique_ptr
// while its slots run.
QObject* NewInterpreterTest()
{
    return new TestInterpreter;
}

#include "tst_interpreter.moc"
