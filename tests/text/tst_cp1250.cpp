/*
 * Checks the code page 1250 table and the functions that decode and encode with it, against fixed
 * rows and against the converters of Qt and Windows. The fixed rows state the expected bytes, text
 * and lacking characters, while the comparisons walk through all bytes or a whole range of
 * characters. A comparison first probes its converter and skips itself when there is none. The
 * round trip at the end needs no outside converter, as it sets the table against the encoder.
 */
#include "cp1250.h"
#include "systemcodepage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <string>
#include <vector>

// The table must give what QStringDecoder("windows-1250") (ICU) gave before it on Linux, and
// what Windows' own converter gives. Where Qt has no converter of that name (Windows), or the
// system none of its own (Linux), those comparisons are skipped and the fixed rows still run.

namespace
{

constexpr const char* CodePage = "windows-1250";

// The view points into text's own memory, so the string must outlive it.
std::u16string_view View(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

// The length is passed on, so a NUL inside the text does not end it; Bytes does the same.
QString FromUtf16(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

QByteArray Bytes(const std::string& bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// Takes one UTF-16 unit as it is, so that a row can hold half of a surrogate pair.
QString Lone(char16_t unit)
{
    return QString(QChar(unit));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot named before it.
class TestCp1250 : public QObject
{
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void decodeLikeQt();
    void decodeLikeWindows();
    void encode_data();
    void encode();
    void encodeEveryCharacterLikeQt();
    void encodeLikeWindows();
    void roundTrip();
};

void TestCp1250::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QByteArray("Base:+128%") << "Base:+128%";
    // The lengths are given because the NUL at the start would otherwise end both strings at once.
    QTest::newRow("NUL and controls")
        << QByteArray("\0\x1A\x7F", 3) << QString::fromUtf16(u"\0\x1A\x7F", 3);
    // The literal is split because a hex escape takes all hex digits that follow: "\xF3d" would
    // swallow the d.
    QTest::newRow("Hungarian title bytes") << QByteArray("m\xF3"
                                                         "dos\xED"
                                                         "t\xF3")
                                           << "módosító";
    QTest::newRow("double acute") << QByteArray("\xF5\xFB\xD5\xDB") << "őűŐŰ";
    QTest::newRow("euro and quotes") << QByteArray("\x80\x84\x93\x94") << "€„“”";
    QTest::newRow("undefined bytes are C1 controls")
        << QByteArray("\x81\x83\x88\x90\x98")
        << QString::fromUtf16(u"\u0081\u0083\u0088\u0090\u0098");
    QTest::newRow("last byte") << QByteArray("\xFF") << "˙";
}

void TestCp1250::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const std::string_view view(bytes.constData(), std::size_t(bytes.size()));
    QCOMPARE(FromUtf16(DecodeCp1250Utf16(view)), text);
    // fromStdString reads UTF-8, so the same expected text serves for both decoders.
    QCOMPARE(QString::fromStdString(DecodeCp1250Utf8(view)), text);
}

void TestCp1250::decodeLikeQt()
{
    QStringDecoder probe(CodePage);
    if (!probe.isValid())
        QSKIP("this Qt has no windows-1250 converter");
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        // A new decoder for each byte, so that no state is carried over from the byte before.
        QStringDecoder decoder(CodePage);
        const QString expected = decoder(QByteArrayView(&c, 1));
        // The table entry, the UTF-16 decoder and the UTF-8 decoder must agree on each byte by
        // itself; the comparison after the loop takes all 256 in one run.
        QCOMPARE(QString(QChar(Cp1250ToUnicode[std::size_t(byte)])), expected);
        QCOMPARE(FromUtf16(DecodeCp1250Utf16(std::string_view(&c, 1))), expected);
        QCOMPARE(QString::fromStdString(DecodeCp1250Utf8(std::string_view(&c, 1))), expected);
        all += c;
    }
    const std::string_view view(all.constData(), std::size_t(all.size()));
    QCOMPARE(FromUtf16(DecodeCp1250Utf16(view)), QStringDecoder(CodePage)(all));
}

void TestCp1250::decodeLikeWindows()
{
    // A trial with a plain letter: an empty result means that the system has no converter here.
    if (!SystemDecode1250("a"))
        QSKIP("only Windows has a converter of its own for code page 1250");
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        const std::u16string expected = *SystemDecode1250(std::string_view(&c, 1));
        QCOMPARE(FromUtf16(std::u16string(1, Cp1250ToUnicode[std::size_t(byte)])),
                 FromUtf16(expected));
        all += c;
    }
    QCOMPARE(FromUtf16(DecodeCp1250Utf16(all)), FromUtf16(*SystemDecode1250(all)));
}

void TestCp1250::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // The code points the encoder is expected to report, in the order of the text.
    QTest::addColumn<QList<uint>>("lacking");
    using Codes = QList<uint>;
    QTest::newRow("ASCII") << "V\r" << QByteArray("V\r") << Codes{};
    QTest::newRow("Hungarian") << "Fájl őű" << QByteArray("F\xE1jl \xF5\xFB") << Codes{};
    QTest::newRow("C1 control to its byte") << Lone(0x81) << QByteArray("\x81") << Codes{};
    QTest::newRow("SUB itself") << Lone(0x1A) << QByteArray("\x1A") << Codes{};
    // The byte 0x1A stands in for the character, while the list keeps what was lost, here 0x4E2D.
    QTest::newRow("CJK is SUB") << QString("V\u4E2D") << QByteArray("V\x1A") << Codes{0x4E2D};
    QTest::newRow("Latin-1 letter missing in Central Europe")
        << "à" << QByteArray("\x1A") << Codes{0xE0};
    // The units D83D and DE00 make up one character, so one 0x1A and one report of 0x1F600 are
    // expected, not two of each.
    QTest::newRow("emoji, a surrogate pair, is one SUB")
        << "a" + QString::fromUcs4(U"\U0001F600") + "b"
        << QByteArray("a\x1A"
                      "b")
        << Codes{0x1F600};
    // Gives no byte at all but is still reported, so the list can be longer than the count of 0x1A
    // bytes.
    QTest::newRow("zero-width space vanishes")
        << QString("a\u200Bb") << QByteArray("ab") << Codes{0x200B};
    QTest::newRow("byte-order mark vanishes")
        << Lone(0xFEFF) + "a" << QByteArray("a") << Codes{0xFEFF};
    QTest::newRow("soft hyphen is in the code page")
        << QString("\u00AD") << QByteArray("\xAD") << Codes{};
    // Half a pair is no character, so it is reported as U+FFFD and not as 0xD800.
    QTest::newRow("lone high surrogate") << "a" + Lone(0xD800) + "b"
                                         << QByteArray("a\x1A"
                                                       "b")
                                         << Codes{0xFFFD};
    QTest::newRow("lone low surrogate") << "a" + Lone(0xDC00) + "b"
                                        << QByteArray("a\x1A"
                                                      "b")
                                        << Codes{0xFFFD};
    // The first high surrogate must not swallow the second: each gives its own byte and report.
    QTest::newRow("two high surrogates") << "a" + Lone(0xD800) + Lone(0xD800) + "b"
                                         << QByteArray("a\x1A\x1A"
                                                       "b")
                                         << Codes{0xFFFD, 0xFFFD};
    QTest::newRow("low then high surrogate") << "a" + Lone(0xDC00) + Lone(0xD800) + "b"
                                             << QByteArray("a\x1A\x1A"
                                                           "b")
                                             << Codes{0xFFFD, 0xFFFD};
    // Unlike one inside the text, a high surrogate at the very end gives no byte, though it is
    // reported all the same.
    QTest::newRow("high surrogate at the end is dropped")
        << "a" + Lone(0xD800) << QByteArray("a") << Codes{0xFFFD};
    QTest::newRow("empty") << "" << QByteArray() << Codes{};
}

void TestCp1250::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<uint>, lacking);
    std::vector<char32_t> found;
    QCOMPARE(Bytes(EncodeCp1250(View(text), &found)), bytes);
    QCOMPARE(QList<uint>(found.begin(), found.end()), lacking);
    // The list is optional, and leaving it out must not change the bytes.
    QCOMPARE(Bytes(EncodeCp1250(View(text))), bytes);

    QStringEncoder encoder(CodePage);
    if (encoder.isValid()) // where Qt has the converter, as it gave it before the table
        QCOMPARE(QByteArray(encoder(text)), bytes);
}

void TestCp1250::encodeEveryCharacterLikeQt()
{
    QStringEncoder encoder(CodePage);
    if (!encoder.isValid())
        QSKIP("this Qt has no windows-1250 converter");
    // Every character gives at most one byte, so one text of them all compares them all.
    QString all;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are not characters of their own. Leaving out these 2,048 values makes
        // 1,112,064 characters in the text.
        if (c < 0xD800 || c > 0xDFFF)
            all += QString::fromUcs4(&c, 1);
    }
    const QByteArray expected = encoder(all);
    const QByteArray got = Bytes(EncodeCp1250(View(all)));
    // Compared by hand so that a failure names the position of the first difference. Where one
    // result is merely the start of the other, that position is the shorter length.
    if (got != expected) {
        qsizetype at = 0;
        while (at < got.size() && at < expected.size() && got[at] == expected[at])
            ++at;
        QFAIL(qPrintable(QString("the bytes differ from Qt's after %1 equal ones").arg(at)));
    }
}

void TestCp1250::encodeLikeWindows()
{
    if (!SystemEncode1250(u"a"))
        QSKIP("only Windows has a converter of its own for code page 1250");
    // Every character of the Basic Multilingual Plane: the same byte where Windows has one
    // (taking none for a similar one), reported lacking where it has none.
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        // Surrogates stand for no character by themselves; the fixed rows of encode() cover them.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const char16_t unit = char16_t(c);
        const std::u16string_view one(&unit, 1);
        std::vector<char32_t> lacking;
        const std::string ours = EncodeCp1250(one, &lacking);
        const std::optional<std::string> windows = SystemEncode1250(one);
        if (windows) {
            // Equal bytes are not enough: a character that has a byte must not be reported as
            // lacking either.
            QVERIFY2(ours == *windows && lacking.empty(),
                     qPrintable(QString("U+%1").arg(uint(c), 4, 16, QChar('0'))));
        } else {
            // Our own bytes are not compared here, since a lacking character may give 0x1A or
            // nothing, as the zero-width space does.
            QVERIFY2(!lacking.empty(), qPrintable(QString("U+%1").arg(uint(c), 4, 16, QChar('0'))));
        }
    }
}

void TestCp1250::roundTrip()
{
    // Each character of the table is encoded as its byte, and nothing is reported lacking.
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t c = Cp1250ToUnicode[std::size_t(byte)];
        std::vector<char32_t> lacking;
        // This also shows that no two bytes share a character: the encoder gives one byte for it,
        // so the other byte's turn would fail.
        QCOMPARE(Bytes(EncodeCp1250(std::u16string_view(&c, 1), &lacking)),
                 QByteArray(1, char(byte)));
        QVERIFY(lacking.empty());
    }
}

// Lets main() make the test without seeing its class. The caller owns the object.
QObject* NewCp1250Test()
{
    return new TestCp1250;
}

#include "tst_cp1250.moc"
