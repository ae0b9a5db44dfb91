/*
 * Checks two number readers against tables of texts and expected values. ReadDecimal is lenient:
 * it starts at an offset, skips white space, takes an optional sign, stops at the first non-digit,
 * wraps modulo 2^32 and gives 0 when it finds no digit. StrictToInt accepts a text as a whole or
 * not at all, and reports failure apart from the value. Qt Test runs a _data slot first, then
 * calls the slot it is named after once per row.
 */
#include "numbers.h"

#include <QTest>

#include <climits>

class TestNumbers : public QObject
{
    Q_OBJECT
private slots:
    void readDecimal_data();
    void readDecimal();
    void strictToInt_data();
    void strictToInt();
};

void TestNumbers::readDecimal_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("expected");

    // Offset 6 skips the five characters of "Base:" and the sign at index 5, so reading begins at
    // the 1 of 128.
    QTest::newRow("base line") << QByteArray("Base:+128%\r") << 6 << 128;
    QTest::newRow("sign before the offset is not read") << QByteArray("Base:-012%\r") << 6 << 12;
    QTest::newRow("sign at the offset is read") << QByteArray("$80 -17 *\r") << 4 << -17;
    QTest::newRow("plus sign") << QByteArray("$80 +17\r") << 4 << 17;
    QTest::newRow("white space skipped") << QByteArray("$80 \t\v\f 42\r") << 4 << 42;
    QTest::newRow("CR and LF are white space") << QByteArray("xxxx\r\n7") << 4 << 7;
    QTest::newRow("no digit") << QByteArray("$80 *\r") << 4 << 0;
    QTest::newRow("sign without digit") << QByteArray("$80 -\r") << 4 << 0;
    QTest::newRow("offset at the end") << QByteArray("$80") << 4 << 0;
    // Offset 6 lies beyond the 2 bytes; std::string_view::substr would throw std::out_of_range
    // there, so the reader has to allow for it.
    QTest::newRow("offset past the end") << QByteArray("B\r") << 6 << 0;
    QTest::newRow("digits stop at the text's end") << QByteArray("ADC:12") << 4 << 12;
    QTest::newRow("int32 maximum") << QByteArray("    2147483647") << 4 << INT_MAX;
    // 2147483648 is 2^31, whose 32-bit pattern 0x80000000 reads as INT_MIN when signed.
    QTest::newRow("one past the maximum wraps") << QByteArray("    2147483648") << 4 << INT_MIN;
    QTest::newRow("int32 minimum") << QByteArray("    -2147483648") << 4 << INT_MIN;
    QTest::newRow("2^32 wraps to 0") << QByteArray("    4294967296") << 4 << 0;
    QTest::newRow("2^32 + 5 wraps to 5") << QByteArray("    4294967301") << 4 << 5;
    // 99999999999999999999 mod 2^32
    QTest::newRow("very long number wraps")
        << QByteArray("    99999999999999999999") << 4 << 1661992959;
}

void TestNumbers::readDecimal()
{
    QFETCH(QByteArray, text);
    QFETCH(int, offset);
    QFETCH(int, expected);
    // The view points into the buffer of text and carries its length, so the reader has an end
    // even where no CR follows the digits.
    std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
    QCOMPARE(ReadDecimal(view, static_cast<std::size_t>(offset)), expected);
}

void TestNumbers::strictToInt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("expected");

    QTest::newRow("0x hex") << QByteArray("0x000100") << true << 256;
    QTest::newRow("0X hex") << QByteArray("0X1f") << true << 31;
    QTest::newRow("dollar hex") << QByteArray("$FF") << true << 255;
    QTest::newRow("x hex") << QByteArray("xff") << true << 255;
    QTest::newRow("X hex") << QByteArray("Xa") << true << 10;
    // Hex gives a 32-bit pattern: all 32 bits set read as -1. Decimal is held to the signed range,
    // so 2147483648 is refused below although 0x80000000 is accepted.
    QTest::newRow("FFFFFFFF is -1") << QByteArray("0xFFFFFFFF") << true << -1;
    QTest::newRow("80000000 is int32 minimum") << QByteArray("0x80000000") << true << INT_MIN;
    // The value counts, not the number of digits: these ten pass, while 0x100000000 needs 33 bits
    // and fails.
    QTest::newRow("leading zeros beyond 8 digits") << QByteArray("0x0000000001") << true << 1;
    QTest::newRow("hex over 32 bits") << QByteArray("0x100000000") << false << 0;
    QTest::newRow("hex prefix alone") << QByteArray("0x") << false << 0;
    QTest::newRow("dollar alone") << QByteArray("$") << false << 0;
    QTest::newRow("bad hex digit") << QByteArray("0x1g") << false << 0;
    QTest::newRow("signed hex") << QByteArray("-0x10") << false << 0;
    QTest::newRow("blank after prefix") << QByteArray("0x 100") << false << 0;
    // A leading 0 does not mean octal, which would give 21.
    QTest::newRow("decimal") << QByteArray("025") << true << 25;
    QTest::newRow("plus decimal") << QByteArray("+7") << true << 7;
    QTest::newRow("minus decimal") << QByteArray("-7") << true << -7;
    QTest::newRow("int32 maximum") << QByteArray("2147483647") << true << INT_MAX;
    QTest::newRow("int32 minimum") << QByteArray("-2147483648") << true << INT_MIN;
    QTest::newRow("above int32") << QByteArray("2147483648") << false << 0;
    QTest::newRow("below int32") << QByteArray("-2147483649") << false << 0;
    QTest::newRow("huge decimal") << QByteArray("99999999999999999999") << false << 0;
    // Spaces are accepted in front only; a tab there, or a space or CR behind the digits, makes
    // the text invalid.
    QTest::newRow("leading blanks") << QByteArray("   12") << true << 12;
    QTest::newRow("leading blanks before hex") << QByteArray("  $10") << true << 16;
    QTest::newRow("trailing blank") << QByteArray("12 ") << false << 0;
    QTest::newRow("trailing CR") << QByteArray("25\r") << false << 0;
    QTest::newRow("leading tab") << QByteArray("\t12") << false << 0;
    QTest::newRow("sign alone") << QByteArray("-") << false << 0;
    QTest::newRow("empty") << QByteArray("") << false << 0;
    QTest::newRow("blanks only") << QByteArray("   ") << false << 0;
    QTest::newRow("letters") << QByteArray("abc") << false << 0;
}

void TestNumbers::strictToInt()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, expected);
    auto value =
        StrictToInt(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    QCOMPARE(value.has_value(), valid);
    // The rows for invalid texts hold 0 just to fill the column; dereferencing an empty result
    // would be undefined.
    if (valid)
        QCOMPARE(*value, expected);
}

QObject* NewNumbersTest()
{
    return new TestNumbers;
}

#include "tst_numbers.moc"
