#pragma once

#include <QByteArray>
#include <QTest>

// What the simulated board answers to each command, written out as the protocol has it: one
// table for the board model's suite (which is the simulator's) and for the demo board through
// the session, so that the demo answers exactly as the simulator does. Every row starts from a
// board at its defaults (base 128, coldstart 200, power-up count 256, the engine cold).
struct BoardAnswer {
    const char* tag;
    const char* before;  // command lines sent first, each ending in CR; their answers not compared
    const char* command; // one command line, without its CR
    const char* answer;  // every line ending in CR
};

inline constexpr BoardAnswer BoardAnswers[] = {
    {"base, small step up", "", "B>", "Base:+131%\r"},
    {"base, small step down", "", "B<", "Base:+125%\r"},
    {"base, big step up", "", "B+", "Base:+160%\r"},
    {"base, big step down", "", "B-", "Base:+096%\r"},
    {"coldstart, small step up", "", "C>", "Coldstart:+203%\r"},
    {"coldstart, small step down", "", "C<", "Coldstart:+197%\r"},
    {"coldstart, big step up", "", "C+", "Coldstart:+250%\r"},
    {"coldstart, big step down", "", "C-", "Coldstart:+150%\r"},
    {"short form steps the group named last", "C+\rB>\r", "-", "Base:+099%\r"},
    {"short form before any full one", "", ">", "Error: no group selected\r"},
    {"base stops at its top", "B+\rB+\rB+\rB+\r", "B>", "Base:+255%\r"},
    {"coldstart stops at zero", "C-\rC-\rC-\rC-\r", "C<", "Coldstart:+000%\r"},
    {"zero", "B>\r", "Z", "Base:+000%\rColdstart:+000%\r"},
    {"save", "B+\r", "S", "!Save Ok\r"},
    {"reload brings back what the EEPROM holds", "B+\rC-\r", "R",
     "!Reload Ok\rBase:+128%\rColdstart:+200%\r"},
    {"reload after a save brings back what was saved", "B+\rS\rZ\r", "R",
     "!Reload Ok\rBase:+160%\rColdstart:+200%\r"},
    {"identification", "", "I",
     "$00 BRV-FFV-01\r$01 2009-12-10\r$02 SIM-000001\r$03 PIC16F690\r$04 v01.00\r"
     "$05 Brenvo injector pulse modifier (simulated)\r$06 sdcc on Debian GNU/Linux\r"
     "$07 Tue Dec 15 12:00:00 2026\r$09 Brenvo board simulator\r$10 025 * engine temperature\r"
     "$11 000100 * powerup count\r$80 128 * base\r$81 200 * coldstart\r"},
    {"one record", "", "$02", "$02 SIM-000001\r"},
    {"the base's record follows a step", "B>\r", "$80", "$80 131 * base\r"},
    {"the engine temperature's record, cold", "", "$10", "$10 025 * engine temperature\r"},
    {"the power-up count's record", "", "$11", "$11 000100 * powerup count\r"},
    {"a record the board lacks", "", "$7F", "Error: no such record\r"},
    {"version, its date at offset 72", "", "V",
     "v01.00 built for PIC16F690 (Brenvo board simulator) with sdcc at        "
     "Tue Dec 15 12:00:00 2026\r"},
    {"register write", "", "W R06B:4A", "Register 06B set to 4A\r"},
    {"an unknown command", "", "X", "Error: unknown command X\r"},
};

// The table as a QtTest data table: columns before, command and answer, a row per case.
inline void AddBoardAnswerRows()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("answer");
    for (const BoardAnswer& row : BoardAnswers)
        QTest::newRow(row.tag) << QByteArray(row.before) << QByteArray(row.command)
                               << QByteArray(row.answer);
}
