#include "interpreter.h"
#include "recordingview.h"

#include <QTest>

#include <cstring>

// Lines are fed straight into the buffer, as the receive handler leaves them. Not covered
// here: how bytes get into the buffer from the port (the serial tests do that).

namespace
{

const QByteArray StatusLine = "Base:+128% Coldstart:+398% ADC:255 Powerupcount:000100\r";
const QByteArray VersionLine = "v00.05 built for PIC16F690 on Debian GNU/Linux 5.0 (lenny) with "
                               "sdcc at Thu Dec 10 11:48:35 2009\r";

QString Text(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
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

struct Fixture {
    DeviceState state;
    RecordingView view;

    explicit Fixture(bool debugMode = true)
    {
        state.debugMode = debugMode;
        state.portName = "COM3";
        state.savingCaptionText = "EEPROM";
        state.savingDoneText = "Saved";
        state.savingFailedText = "Not saved";
    }
    void receive(const QByteArray& bytes)
    {
        QVERIFY(state.rxCount + bytes.size() <= RxBufferSize);
        std::memcpy(state.rxBuffer.data() + state.rxCount, bytes.constData(), size_t(bytes.size()));
        state.rxCount += std::int32_t(bytes.size());
    }
    QByteArray buffer() const
    {
        return QByteArray(reinterpret_cast<const char*>(state.rxBuffer.data()), state.rxCount);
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
};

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

    const int none = int(EepromOp::None);
    const int reload = int(EepromOp::Reload);
    const int save = int(EepromOp::Save);
    auto echo = [](const QByteArray& line) {
        return QStringList{"* input from COM3: " + QString::fromLatin1(line.chopped(1))};
    };

    QTest::newRow("status line") << StatusLine << none
                                 << QStringList{"adcValue=255", "powerupCount=256",
                                                "baseCorrection=128", "coldstartCorrection=398"}
                                 << QStringList{"Base:+128%", "Coldstart:+398%", "ADC:255",
                                                "Powerupcount:000100"}
                                 << echo(StatusLine) << QStringList{} << QByteArray();
    QTest::newRow("base, offset 9 not examined")
        << QByteArray("Base:+114#\r") << none << QStringList{"baseCorrection=114"}
        << QStringList{"Base:+114#"} << echo("Base:+114#\r") << QStringList{} << QByteArray();
    QTest::newRow("coldstart alone")
        << QByteArray("Coldstart:+054%\r") << none << QStringList{"coldstartCorrection=54"}
        << QStringList{"Coldstart:+054%"} << echo("Coldstart:+054%\r") << QStringList{}
        << QByteArray();
    QTest::newRow("adc alone") << QByteArray("ADC:091\r") << none << QStringList{"adcValue=91"}
                               << QStringList{"ADC:091"} << echo("ADC:091\r") << QStringList{}
                               << QByteArray();
    QTest::newRow("base sign not read")
        << QByteArray("Base:-012%\r") << none << QStringList{"baseCorrection=12"}
        << QStringList{"Base:-012%"} << echo("Base:-012%\r") << QStringList{} << QByteArray();
    QTest::newRow("coldstart sign not read")
        << QByteArray("Coldstart:-054%\r") << none << QStringList{"coldstartCorrection=54"}
        << QStringList{"Coldstart:-054%"} << echo("Coldstart:-054%\r") << QStringList{}
        << QByteArray();
    QTest::newRow("12-byte base line")
        << QByteArray("Base:+1234%\r") << none << QStringList{"baseCorrection=1234"}
        << QStringList{"Base:+1234"} << echo("Base:+1234%\r") << QStringList{} << QByteArray();
    QTest::newRow("base too short for its number")
        << QByteArray("Base:\r") << none << QStringList{} << QStringList{"Base:"} << echo("Base:\r")
        << QStringList{} << QByteArray();
    QTest::newRow("A then B") << QByteArray("ADC:255 Base:+128%\r") << none
                              << QStringList{"adcValue=255", "baseCorrection=128"}
                              << QStringList{"ADC:255", "Base:+128%"}
                              << echo("ADC:255 Base:+128%\r") << QStringList{} << QByteArray();
    QTest::newRow("P then blank and A")
        << QByteArray("Powerupcount:000100 ADC:255\r") << none << QStringList{"powerupCount=256"}
        << QStringList{"Powerupcount:000100"}
        << QStringList{"* input from COM3: Powerupcount:000100 ADC:255",
                       "* input from COM3:  ADC:255"}
        << QStringList{} << QByteArray();
    QTest::newRow("P too short") << QByteArray("Powerupcount:01\r") << none << QStringList{}
                                 << QStringList{"Powerupcount:01\r"} << echo("Powerupcount:01\r")
                                 << QStringList{} << QByteArray();
    QTest::newRow("P with a bad digit, earlier segments kept")
        << QByteArray("Base:+128% Powerupcount:0001G0\r") << none
        << QStringList{"baseCorrection=128"} << QStringList{"Base:+128%"}
        << (echo("Base:+128% Powerupcount:0001G0\r") << "* Not a valid powerup count: \"0x0001G0\"")
        << QStringList{} << QByteArray();
    QTest::newRow("P whose digits reach the CR")
        << QByteArray("Powerupcount:00010\r") << none << QStringList{} << QStringList{}
        << (echo("Powerupcount:00010\r") << "* Not a valid powerup count: \"0x00010\\r\"")
        << QStringList{} << QByteArray();
    QTest::newRow("version line") << VersionLine << none
                                  << QStringList{"firmwareVersion=v00.05",
                                                 "firmwareDate=Thu Dec 10 11:48:35 2009"}
                                  << QStringList{QString::fromLatin1(VersionLine.chopped(1))}
                                  << echo(VersionLine) << QStringList{} << QByteArray();
    QTest::newRow("version line of 74 bytes")
        << VersionLine.left(73) + "\r" << none << QStringList{} << QStringList{}
        << echo(VersionLine.left(73) + "\r") << QStringList{} << QByteArray();
    QTest::newRow("version line of 75 bytes")
        << VersionLine.left(74) + "\r" << none
        << QStringList{"firmwareVersion=v00.05", "firmwareDate=Th"}
        << QStringList{QString::fromLatin1(VersionLine.left(74))}
        << echo(VersionLine.left(74) + "\r") << QStringList{} << QByteArray();

    struct Code {
        const char* tag;
        const char* code;
        const char* field;
        const char* label;
    };
    for (const Code& c : {Code{"$00", "00", "productId", "Product id: "},
                          Code{"$01", "01", "productDate", "Product date: "},
                          Code{"$02", "02", "productItemId", "Product item id: "},
                          Code{"$03", "03", "controllerType", "Controller type: "},
                          Code{"$04", "04", "firmwareVersion", "Firmware version: "},
                          Code{"$05", "05", "productName", "Product name: "},
                          Code{"$06", "06", "designPlatform", "Design platform: "},
                          Code{"$07", "07", "firmwareDate", "Firmware date: "}}) {
        QByteArray line = QByteArray("$") + c.code + " ABC\r";
        QTest::newRow(c.tag) << line << none << QStringList{QString(c.field) + "=ABC"}
                             << QStringList{QString(c.label) + "ABC"} << echo(line) << QStringList{}
                             << QByteArray();
    }
    QTest::newRow("$00 without text")
        << QByteArray("$00 \r") << none << QStringList{} << QStringList{"Product id: "}
        << echo("$00 \r") << QStringList{} << QByteArray();
    QTest::newRow("$09 keeps its CR")
        << QByteArray("$09 ABC\r") << none << QStringList{"authors=ABC\r"}
        << QStringList{"Authors: ABC\r"} << echo("$09 ABC\r") << QStringList{} << QByteArray();
    QTest::newRow("$10") << QByteArray("$10 025 * temp\r") << none
                         << QStringList{"engineTemperature=25"}
                         << QStringList{"Engine Temperature: 25"} << echo("$10 025 * temp\r")
                         << QStringList{} << QByteArray();
    QTest::newRow("$10 negative") << QByteArray("$10 -12\r") << none
                                  << QStringList{"engineTemperature=-12"}
                                  << QStringList{"Engine Temperature: -12"} << echo("$10 -12\r")
                                  << QStringList{} << QByteArray();
    QTest::newRow("$10 with CR in its field")
        << QByteArray("$10 25\r") << none << QStringList{} << QStringList{}
        << (echo("$10 25\r") << "* Not a valid engine temperature: \"25\\r\"") << QStringList{}
        << QByteArray();
    QTest::newRow("$10 without value")
        << QByteArray("$10\r") << none << QStringList{} << QStringList{}
        << (echo("$10\r") << "* Not a valid engine temperature: \"\"") << QStringList{}
        << QByteArray();
    QTest::newRow("$11") << QByteArray("$11 000100 * powerup\r") << none
                         << QStringList{"powerupCount=256"} << QStringList{"Powerup count: 256"}
                         << echo("$11 000100 * powerup\r") << QStringList{} << QByteArray();
    QTest::newRow("$11 FFFFFFFF is -1")
        << QByteArray("$11 FFFFFFFF *\r") << none << QStringList{}
        << QStringList{"Powerup count: -1"} << echo("$11 FFFFFFFF *\r") << QStringList{}
        << QByteArray();
    QTest::newRow("$11 without blank-asterisk")
        << QByteArray("$11 000100\r") << none << QStringList{} << QStringList{}
        << (echo("$11 000100\r") << "* Not a valid powerup count: \"0x\"") << QStringList{}
        << QByteArray();
    QTest::newRow("$80") << QByteArray("$80 123 * base\r") << none
                         << QStringList{"baseCorrection=123"} << QStringList{"Base correction: 123"}
                         << echo("$80 123 * base\r") << QStringList{} << QByteArray();
    QTest::newRow("$81") << QByteArray("$81 398 * cold\r") << none
                         << QStringList{"coldstartCorrection=398"}
                         << QStringList{"Coldstart correction: 398"} << echo("$81 398 * cold\r")
                         << QStringList{} << QByteArray();
    QTest::newRow("$08 carries nothing")
        << QByteArray("$08 ABC\r") << none << QStringList{} << QStringList{} << echo("$08 ABC\r")
        << QStringList{} << QByteArray();
    QTest::newRow("$ letters make no code")
        << QByteArray("$0A 1\r") << none << QStringList{} << QStringList{} << echo("$0A 1\r")
        << QStringList{} << QByteArray();
    QTest::newRow("$ shorter than 4 bytes")
        << QByteArray("$0\r") << none << QStringList{} << QStringList{} << echo("$0\r")
        << QStringList{} << QByteArray();

    QTest::newRow("! Ok after reload")
        << QByteArray("!Ok\r") << reload << QStringList{"pendingEeprom=0"}
        << QStringList{"* Reload from EEPROM Ok"} << echo("!Ok\r") << QStringList{} << QByteArray();
    QTest::newRow("! failed after reload")
        << QByteArray("!Error\r") << reload << QStringList{"pendingEeprom=0"}
        << QStringList{"* Reload from EEPROM Failed"} << echo("!Error\r") << QStringList{}
        << QByteArray();
    QTest::newRow("! Ok after save")
        << QByteArray("! write Ok\r") << save << QStringList{"pendingEeprom=0"}
        << QStringList{"* Saving to EEPROM: Ok"} << echo("! write Ok\r")
        << QStringList{"EEPROM|Saved"} << QByteArray();
    QTest::newRow("! OK in capitals is a failure")
        << QByteArray("!OK\r") << save << QStringList{"pendingEeprom=0"}
        << QStringList{"* Saving to EEPROM: Failed"} << echo("!OK\r")
        << QStringList{"EEPROM|Not saved"} << QByteArray();
    QTest::newRow("! with nothing pending")
        << QByteArray("!Ok\r") << none << QStringList{} << QStringList{} << echo("!Ok\r")
        << QStringList{} << QByteArray();
    QTest::newRow("S with nothing pending")
        << QByteArray("Saved\r") << none << QStringList{} << QStringList{"Saved"} << echo("Saved\r")
        << QStringList{"EEPROM|Saved"} << QByteArray();
    QTest::newRow("S leaves reload pending")
        << QByteArray("S\r") << reload << QStringList{} << QStringList{"S"} << echo("S\r")
        << QStringList{"EEPROM|Saved"} << QByteArray();
    for (const char* line : {"Debug text\r", "Error 5\r", "Hello\r", "Ready\r"}) {
        QByteArray bytes(line);
        QTest::newRow(qPrintable("log only " + bytes.left(1)))
            << bytes << none << QStringList{} << QStringList{QString::fromLatin1(bytes.chopped(1))}
            << echo(bytes) << QStringList{} << QByteArray();
    }
    QTest::newRow("unknown first byte")
        << QByteArray("xyz\r") << none << QStringList{} << QStringList{} << echo("xyz\r")
        << QStringList{} << QByteArray();
    QTest::newRow("CR alone") << QByteArray("\r") << none << QStringList{} << QStringList{}
                              << QStringList{} << QStringList{} << QByteArray();
    QTest::newRow("LF after CR dropped before the next line")
        << QByteArray("ADC:091\r\nBase:+100%\r") << none
        << QStringList{"adcValue=91", "baseCorrection=100"} << QStringList{"ADC:091", "Base:+100%"}
        << QStringList{"* input from COM3: ADC:091", "* input from COM3: Base:+100%"}
        << QStringList{} << QByteArray();
    QTest::newRow("LFs alone make an empty line")
        << QByteArray("\n\n\r") << none << QStringList{} << QStringList{} << QStringList{}
        << QStringList{} << QByteArray();
    QTest::newRow("LF within a line kept")
        << QByteArray("$00 A\nB\r") << none << QStringList{"productId=A\nB"}
        << QStringList{"Product id: A\nB"} << echo("$00 A\nB\r") << QStringList{} << QByteArray();
    QTest::newRow("partial line stays")
        << QByteArray("ADC:091\rBase:+1") << none << QStringList{"adcValue=91"}
        << QStringList{"ADC:091"} << echo("ADC:091\r") << QStringList{} << QByteArray("Base:+1");
    QTest::newRow("garbage bytes")
        << QByteArray("\x00\xff\x80\r", 4) << none << QStringList{} << QStringList{}
        << QStringList{"* input from COM3: " + QString::fromLatin1("\x00\xff\x80", 3)}
        << QStringList{} << QByteArray();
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
    f.state.pendingEeprom = EepromOp(pending);
    const DeviceState before = f.state;
    f.receive(input);
    DrainLines(f.state, f.view);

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
    f.receive(StatusLine + "$10 25\r!Ok\r");
    DrainLines(f.state, f.view);
    QCOMPARE(f.state.baseCorrection, 128);
    QCOMPARE(f.state.powerupCount, 256);
    QCOMPARE(f.state.pendingEeprom, EepromOp::None);
    QVERIFY(f.view.protocolLog.empty());
    QVERIFY(f.view.debugLog.empty());
    QCOMPARE(Lines(f.view.saveResults), QStringList{"EEPROM|Saved"});
}

void TestInterpreter::twoLinesOneRefresh()
{
    Fixture f;
    f.receive("Base:+010%\rBase:+020%\r");
    DrainLines(f.state, f.view);
    QCOMPARE(Lines(f.view.protocolLog), (QStringList{"Base:+010%", "Base:+020%"}));
    QCOMPARE(f.view.displays.size(), std::size_t(1));
    QCOMPARE(f.view.displays.back().basePosition, 20);
    QCOMPARE(f.view.displays.back().baseText, std::string("3.92%"));
}

void TestInterpreter::partialLineWaits()
{
    Fixture f;
    f.receive("Base:+12");
    DrainLines(f.state, f.view);
    QCOMPARE(f.state.baseCorrection, 0);
    QCOMPARE(f.view.displays.size(), std::size_t(1)); // refreshed even without a line
    f.receive("8%\r");
    DrainLines(f.state, f.view);
    QCOMPARE(f.state.baseCorrection, 128);
    QCOMPARE(f.view.displays.back().baseText, std::string("25.10%"));
    QCOMPARE(f.state.rxCount, 0);
}

void TestInterpreter::crLfChunks_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArray>("rest");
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
        DrainLines(f.state, f.view);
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
    f.view.whileMessageOpen = [&] {
        seenWhileOpen = f.buffer();
        f.receive("12\rBase:+001%\r");
        DrainLines(f.state, f.view);
    };
    DrainLines(f.state, f.view);
    QCOMPARE(seenWhileOpen, QByteArray("ADC:0"));
    QCOMPARE(f.view.saveResults.size(), std::size_t(1));
    QCOMPARE(f.state.adcValue, 12);
    QCOMPARE(f.state.baseCorrection, 1);
    QCOMPARE(f.state.rxCount, 0);
    QCOMPARE(f.view.displays.size(), std::size_t(2)); // the nested drain and the outer one
}

void TestInterpreter::cleanupWhileMessageOpen()
{
    // The cleanup tick empties the buffer while the box is open.
    Fixture f;
    f.receive("Saved\rADC:");
    f.view.whileMessageOpen = [&] { f.state.rxCount = 0; };
    DrainLines(f.state, f.view);
    QCOMPARE(f.state.rxCount, 0);
    QCOMPARE(f.view.saveResults.size(), std::size_t(1));
}

void TestInterpreter::secondAcknowledgementIgnored()
{
    Fixture f;
    f.state.pendingEeprom = EepromOp::Save;
    f.receive("!Ok\r!Ok\r");
    DrainLines(f.state, f.view);
    QCOMPARE(f.view.saveResults.size(), std::size_t(1));
    QCOMPARE(Lines(f.view.protocolLog), QStringList{"* Saving to EEPROM: Ok"});
    QCOMPARE(f.state.pendingEeprom, EepromOp::None);
}

void TestInterpreter::injectLine()
{
    Fixture f;
    f.receive("Coldstart:+1"); // a partial line from the board is dropped
    InjectLine(f.state, f.view, "$80 123 * base\r");
    QCOMPARE(f.state.baseCorrection, 123);
    QCOMPARE(f.state.coldstartCorrection, 0);
    QCOMPARE(f.state.rxCount, 0);
    QCOMPARE(Lines(f.view.protocolLog), QStringList{"Base correction: 123"});
    QCOMPARE(f.view.displays.size(), std::size_t(1));

    InjectLine(f.state, f.view, std::string(256, 'x'));
    QCOMPARE(f.state.rxCount, 256);
}

void TestInterpreter::injectTooLong()
{
    Fixture f;
    f.receive("ADC:1");
    InjectLine(f.state, f.view, std::string(300, 'x') + "\r");
    QCOMPARE(f.buffer(), QByteArray("ADC:1"));
    QCOMPARE(Lines(f.view.debugLog),
             QStringList{"* Simulated line not injected: 301 bytes, the receive buffer holds 256"});
    QVERIFY(f.view.displays.empty());
}

QObject* NewInterpreterTest()
{
    return new TestInterpreter;
}

#include "tst_interpreter.moc"
