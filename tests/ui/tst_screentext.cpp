/*
 * Checks the conversions between the board's 8-bit Windows-1250 text and QString, and the rule
 * that closes an error message with a full stop. Qt Test calls a _data slot first, then runs the
 * slot of the same name once for each row, which fetches its columns by name. Decoding has to give
 * one character for each byte, and both encoders have to turn the result back into the same bytes.
 */
#include "text.h"

#include <QTest>

#include <stdexcept>

// Where 8-bit text meets the screen: decoding, encoding what the operator typed, and the error
// box's full stop.

class TestScreenText : public QObject
{
    Q_OBJECT
private slots:
    void errorBoxText_data();
    void errorBoxText();
    void decode_data();
    void decode();
    void everyByteComesBack();
    void encodeTyped_data();
    void encodeTyped();
};

void TestScreenText::errorBoxText_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("a letter gets a full stop")
        << QByteArray("Cannot open file Language_HU.ini") << "Cannot open file Language_HU.ini.";
    // The rows fit one rule: a last character above '.' (0x2E) gets a full stop, so '2' (0x32)
    // does, while ')' (0x29), ',' (0x2C) and a space (0x20) stay as they are.
    QTest::newRow("a digit gets one") << QByteArray("(Error: 2") << "(Error: 2.";
    QTest::newRow("a slash sorts after the full stop") << QByteArray("/dev/") << "/dev/.";
    // The message is read as UTF-8 here, not as the board's code page. The last byte, 0xA9, is
    // negative as a signed char, so a plain char comparison with '.' could miss it.
    QTest::newRow("UTF-8 at the end gets one") << QByteArray("/dev/p\xC3\xA9t") << "/dev/pét.";
    QTest::newRow("full stop") << QByteArray("Done.") << "Done.";
    QTest::newRow("exclamation mark") << QByteArray("Stop!") << "Stop!";
    QTest::newRow("closing parenthesis") << QByteArray("(see above)") << "(see above)";
    QTest::newRow("the port error's final space")
        << QByteArray("Error accessing specified device (Error: 2) ")
        << "Error accessing specified device (Error: 2) ";
    QTest::newRow("hyphen") << QByteArray("a-") << "a-";
    QTest::newRow("comma") << QByteArray("a,") << "a,";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestScreenText::errorBoxText()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, text);
    QCOMPARE(ErrorBoxText(message.toStdString()), text);
}

void TestScreenText::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("the board's line") << QByteArray("Base:+128%") << "Base:+128%";
    // The literal is split because a hex escape takes all the hex digits that follow: "\xF3dos"
    // would begin with the escape \xF3d.
    QTest::newRow("Hungarian title") << QByteArray("m\xF3"
                                                   "dos\xED"
                                                   "t\xF3")
                                     << "módosító";
    // The length is given on both sides, since either constructor would otherwise stop at the NUL
    // and compare only "a".
    QTest::newRow("NUL inside") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("empty") << QByteArray() << "";
}

void TestScreenText::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Decode(bytes.toStdString()), text);
}

void TestScreenText::everyByteComesBack()
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += char(byte);
    const QString text = Decode(all);
    // Windows-1250 leaves some bytes unassigned, such as 0x81. They too must become one character
    // each, and a distinct one, or the comparisons below could not get them back.
    QCOMPARE(text.size(), qsizetype(256));
    QCOMPARE(QByteArray::fromStdString(Encode(text)), QByteArray::fromStdString(all));
    QCOMPARE(QByteArray::fromStdString(EncodeTyped(text)), QByteArray::fromStdString(all));
}

void TestScreenText::encodeTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error"); // empty: sent
    const QString lacks = ": the board's character set, Windows-1250, has no such character";
    QTest::newRow("ASCII") << "V" << QByteArray("V") << "";
    QTest::newRow("double acute") << "őŰ" << QByteArray("\xF5\xDB") << "";
    QTest::newRow("CJK") << "V\u4E2D" << QByteArray() << "Cannot send \"\u4E2D\" (U+4E2D)" + lacks;
    // Two UTF-16 units, but the message has to name the one code point they form.
    QTest::newRow("emoji") << "a" + QString::fromUcs4(U"\U0001F600") << QByteArray()
                           << "Cannot send \"" + QString::fromUcs4(U"\U0001F600") + "\" (U+1F600)" +
                                  lacks;
    QTest::newRow("zero-width space, which would vanish")
        << QString("a\u200Bb") << QByteArray() << "Cannot send \"\u200B\" (U+200B)" + lacks;
    QTest::newRow("a lone surrogate is named U+FFFD")
        << "a" + QString(QChar(0xD800)) << QByteArray()
        << "Cannot send \"\uFFFD\" (U+FFFD)" + lacks;
    QTest::newRow("the first one is named")
        << "à\u4E2D" << QByteArray() << "Cannot send \"à\" (U+00E0)" + lacks;
}

void TestScreenText::encodeTyped()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    // Either outcome is checked: a row with an error fails if EncodeTyped() returns, and a row
    // without one fails in the handler, because the message is compared with an empty string.
    try {
        const std::string sent = EncodeTyped(typed);
        QVERIFY2(error.isEmpty(), "sent what the code page lacks");
        QCOMPARE(QByteArray::fromStdString(sent), bytes);
    } catch (const std::runtime_error& refused) {
        QCOMPARE(QString::fromStdString(refused.what()), error);
    }
}

// The class is declared in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestScreenText)

#include "tst_screentext.moc"
