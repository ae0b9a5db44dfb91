/*
 * Checks that values files are written, read back and refused as they should be. Full gives one
 * good set of values; WriteValuesFile turns it into JSON, and Edited changes or removes a single
 * field of that JSON, so each row of the accepted and broken tables differs from a good file in
 * one place. ReadValuesFile must then give either values or a problem text, never both. The
 * remaining tests build a file from a DeviceState and its mask of told fields, and read paths that
 * are missing, are not regular files or lie at the size limit.
 */
#include "valuesfile.h"

#include "interpreter.h"
#include "specialfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// The values file: what is written is read back as it was, and a file that is broken in any field,
// or is no file to read, gives the one reason a box will show.

namespace
{

// Every optional field is filled, and the texts hold letters beyond ASCII, a line break and
// quotes, which JSON has to escape. The tables below rely on these numbers: base 100 goes with
// 19.61 %, so changing it here changes the expected reasons too.
ValuesFile Full()
{
    ValuesFile file;
    file.time = QDateTime(QDate(2026, 12, 16), QTime(18, 49, 38, 120), Qt::UTC);
    file.programVersion = "1.0.0";
    file.productId = "EC-1";
    file.productName = "Brenvo gázvezérlő";
    file.itemId = "0042";
    file.controllerType = "ATmega8";
    file.firmwareVersion = "2.07";
    file.firmwareDate = "2019.03.11";
    file.powerupCount = 1234;
    file.baseRaw = 100;
    file.coldstartPercent = 350;
    file.note = "E85, measured 78 %\nthe red car, \"quoted\"";
    return file;
}

// A good file's object, changed at one field: "board.product_id" names a nested one; an
// undefined value takes the field out.
QByteArray Edited(const QString& path, const QJsonValue& value)
{
    // Starts from the writer's own output, so a change in the format reaches all the edited rows
    // without further work.
    QJsonObject top = QJsonDocument::fromJson(WriteValuesFile(Full())).object();
    // One or two names are handled; a third level would be ignored.
    const QStringList keys = path.split('.');
    if (keys.size() == 1) {
        if (value.isUndefined())
            top.remove(keys[0]);
        else
            top.insert(keys[0], value);
    } else {
        // toObject() gives a copy, so the changed object has to be put back into the top one
        // below, or the edit would be lost.
        QJsonObject inner = top.value(keys[0]).toObject();
        if (value.isUndefined())
            inner.remove(keys[1]);
        else
            inner.insert(keys[1], value);
        top.insert(keys[0], inner);
    }
    return QJsonDocument(top).toJson();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    // The file is closed when it goes out of scope, so its bytes are on disk by the time the
    // caller looks at its size. Opening for writing alone empties a file that was there.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Lets the table of roundTrip carry whole ValuesFile objects in a column.
Q_DECLARE_METATYPE(ValuesFile)

class TestValuesFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void accepted_data();
    void accepted();
    void broken_data();
    void broken();
    void fromBoard();
    void fileThatIsNotRead_data();
    void fileThatIsNotRead();
};

void TestValuesFile::roundTrip_data()
{
    QTest::addColumn<ValuesFile>("values");
    QTest::newRow("every field, texts beyond ASCII") << Full();
    ValuesFile bare = Full();
    // Takes away what a board may leave untold. Time, program version and the two values stay,
    // since a file without them is refused.
    bare.productId = bare.productName = bare.itemId = bare.controllerType = bare.firmwareVersion =
        bare.firmwareDate = std::nullopt;
    bare.powerupCount = std::nullopt;
    bare.note.clear();
    QTest::newRow("a board that told nothing of itself") << bare;
    ValuesFile ends = Full();
    // 255 is the top of the base range and stands for 50 %, while coldstart is put at its lower
    // end.
    ends.baseRaw = 255;
    ends.coldstartPercent = 0;
    // Nought is a count that was told, so it must come back as 0 and not as an empty optional.
    ends.powerupCount = 0;
    QTest::newRow("the ends of the ranges") << ends;
    ValuesFile empty = Full();
    // An empty text has to be written as "" and read as such; leaving the field out would bring it
    // back as nullopt and fail the comparison.
    empty.productId = "";
    QTest::newRow("an empty text told is not one untold") << empty;
}

void TestValuesFile::roundTrip()
{
    QFETCH(ValuesFile, values);
    const QByteArray bytes = WriteValuesFile(values);
    const ValuesFileRead read = ReadValuesFile(bytes);
    QCOMPARE(read.problem, QString());
    QVERIFY(read.values);
    // Compared by itself first, so that a lost millisecond or a shifted zone shows as two times
    // and not just as a failed equality.
    QCOMPARE(read.values->time, values.time);
    QVERIFY(*read.values == values);

    // Looks at the bytes with Qt's own parser. The round trip alone would still pass if writer and
    // reader changed a name or a version together, and files kept from before would then no longer
    // be read.
    const QJsonObject top = QJsonDocument::fromJson(bytes).object();
    QCOMPARE(top.value("format").toString(), "brenvo-values");
    QCOMPARE(top.value("version").toInt(), 1);
    // The time in local time with its offset written out, even an offset of nought.
    QCOMPARE(top.value("time").toString(),
             values.time.toLocalTime()
                 .toOffsetFromUtc(values.time.toLocalTime().offsetFromUtc())
                 .toString(Qt::ISODateWithMs)
                 .replace('Z', "+00:00"));
    // 100 * 50 / 255 is 19.607..., rounded to 19.61. The rows have a base value of either 100 or
    // 255, so a row with another one needs its percentage here.
    QCOMPARE(top.value("values").toObject().value("base_percent").toDouble(),
             values.baseRaw == 100 ? 19.61 : 50.0);
    // Untold is left out, not written as null.
    QCOMPARE(top.value("board").toObject().contains("product_id"), values.productId.has_value());
    QVERIFY(bytes.contains("\n    ")); // indented, for a reader of the file
}

void TestValuesFile::accepted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Z is an offset like another, though the writer itself never uses it.
    QTest::newRow("a time in UTC") << Edited("time", "2026-12-16T17:49:38.120Z");
    QTest::newRow("a time without milliseconds") << Edited("time", "2026-12-16T18:49:38-05:00");
    // 19.6078 rounds to 19.61 and so agrees with base 100. Compare 19.6 in the broken table, which
    // has too few decimals to agree.
    QTest::newRow("a percentage of more decimals") << Edited("values.base_percent", 19.6078);
    // Each field of the board may be missing, but the object itself may not: without "board" the
    // file is refused.
    QTest::newRow("a board object of nothing told") << Edited("board", QJsonObject());
}

void TestValuesFile::accepted()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(ReadValuesFile(bytes).problem, QString());
}

void TestValuesFile::broken_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // Passed to Edited, this value removes the field.
    const QJsonValue out = QJsonValue::Undefined;
    // One character over the limit, 201 in all by the message expected below, so the row tests the
    // limit itself and not just some long text.
    const QString tooLong(ValuesFileTextLimit + 1, 'x');

    // White space alone counts as empty and gets its own reason, not the parser's complaint.
    QTest::newRow("empty") << QByteArray(" \n") << "it is empty";
    QTest::newRow("an array") << QByteArray("[1, 2]")
                              << "it is not a values file: it holds no JSON object";
    QTest::newRow("no format") << Edited("format", out)
                               << "it is not a values file: its \"format\" is not "
                                  "\"brenvo-values\"";
    // One letter short of the right name: the format must match as a whole.
    QTest::newRow("another format") << Edited("format", "brenvo-value")
                                    << "it is not a values file: its \"format\" is not "
                                       "\"brenvo-values\"";
    QTest::newRow("a later version")
        << Edited("version", 2)
        << "its version 2 is not one this program reads (it reads version 1)";
    // A number in quotes is not converted; the same holds for base_raw and base_percent further
    // down.
    QTest::newRow("a version in quotes")
        << Edited("version", "1") << "the version (\"version\") is not a number";
    QTest::newRow("no version") << Edited("version", out) << "the version (\"version\") is missing";
    // Unknown fields are refused and not skipped, at the top and inside both objects, so a
    // misspelt name cannot pass for a field left out.
    QTest::newRow("an unknown field") << Edited("base_raw", 100)
                                      << "it holds the field \"base_raw\", which this program "
                                         "does not know";
    QTest::newRow("an unknown field of the board")
        << Edited("board.product_idd", "EC-2")
        << "it holds the field \"product_idd\" in \"board\", which this program does not know";
    QTest::newRow("an unknown value")
        << Edited("values.adc", 512)
        << "it holds the field \"adc\" in \"values\", which this program does not know";

    QTest::newRow("no time") << Edited("time", out) << "the time (\"time\") is missing";
    QTest::newRow("a time without its offset")
        << Edited("time", "2026-12-16T18:49:38.120")
        << "the time \"2026-12-16T18:49:38.120\" is not an ISO 8601 time with its offset from UTC";
    QTest::newRow("a time that is none")
        << Edited("time", "16/12/2026 18:49")
        << "the time \"16/12/2026 18:49\" is not an ISO 8601 time with its offset from UTC";
    QTest::newRow("a time as a number")
        << Edited("time", 1797443378) << "the time (\"time\") is not a text";
    QTest::newRow("no program version")
        << Edited("program_version", out) << "the program version (\"program_version\") is missing";

    QTest::newRow("no board") << Edited("board", out) << "the field \"board\" is missing";
    QTest::newRow("a board that is a text")
        << Edited("board", "EC-1") << "the field \"board\" is not an object";
    QTest::newRow("a product id as a number")
        << Edited("board.product_id", 1) << "the product id (\"product_id\") is not a text";
    // Null is not the same as untold: leaving product_id out is accepted, writing null is not.
    QTest::newRow("a product id of null") << Edited("board.product_id", QJsonValue::Null)
                                          << "the product id (\"product_id\") is not a text";
    QTest::newRow("a product name too long") << Edited("board.product_name", tooLong)
                                             << "the product name is longer than 200 characters";
    QTest::newRow("a firmware date as a list")
        << Edited("board.firmware_date", QJsonArray{2019})
        << "the firmware date (\"firmware_date\") is not a text";
    QTest::newRow("a negative power-up count")
        << Edited("board.powerup_count", -1) << "the power-up count -1 is negative";
    // 3e9 is beyond a signed 32-bit int, which ends at 2147483647. The message must still show the
    // number as it stood in the file.
    QTest::newRow("a power-up count past the board's counter")
        << Edited("board.powerup_count", 3e9) << "the power-up count 3000000000 is too large";
    QTest::newRow("a power-up count in parts")
        << Edited("board.powerup_count", 1.5) << "the power-up count 1.5 is not a whole number";

    QTest::newRow("no values") << Edited("values", out) << "the field \"values\" is missing";
    // Edited leaves base_percent at 19.61, which does not belong to 300 either. The range has to
    // be checked before the match, or the reason would be the wrong one.
    QTest::newRow("a base value over the range")
        << Edited("values.base_raw", 300) << "the base value 300 is outside 0 to 255";
    QTest::newRow("a base value under the range")
        << Edited("values.base_raw", -1) << "the base value -1 is outside 0 to 255";
    // Far beyond what an int can hold. Converting such a double to int is undefined in C++, so the
    // range has to be judged on the double.
    QTest::newRow("a base value far out")
        << Edited("values.base_raw", 1e300) << "the base value 1e+300 is outside 0 to 255";
    // Inside the range but no whole number; cutting it to 99 without a word would change the value
    // the user kept.
    QTest::newRow("a base value in parts")
        << Edited("values.base_raw", 99.5) << "the base value 99.5 is not a whole number";
    QTest::newRow("a base value in quotes")
        << Edited("values.base_raw", "100") << "the base value (\"base_raw\") is not a number";
    QTest::newRow("no base value")
        << Edited("values.base_raw", out) << "the base value (\"base_raw\") is missing";
    QTest::newRow("no base percentage") << Edited("values.base_percent", out)
                                        << "the base percentage (\"base_percent\") is missing";
    QTest::newRow("a base percentage in quotes")
        << Edited("values.base_percent", "19.61")
        << "the base percentage (\"base_percent\") is not a number";
    // 25.1 is the percentage of 128. The raw value and the percentage say the same thing twice,
    // and a file where they disagree is refused rather than one of them being believed.
    QTest::newRow("a base percentage of another value")
        << Edited("values.base_percent", 25.1)
        << "the base percentage 25.1 does not match the base value 100 (19.61)";
    // At two decimals this is 19.60 against 19.61, so it is refused although it is nearer than any
    // other base value's percentage.
    QTest::newRow("a base percentage rounded too far")
        << Edited("values.base_percent", 19.6)
        << "the base percentage 19.6 does not match the base value 100 (19.61)";
    QTest::newRow("a coldstart percentage over the range")
        << Edited("values.coldstart_percent", 401)
        << "the coldstart percentage 401 is outside 0 to 400";
    QTest::newRow("no coldstart percentage")
        << Edited("values.coldstart_percent", out)
        << "the coldstart percentage (\"coldstart_percent\") is missing";

    QTest::newRow("no note") << Edited("note", out) << "the note (\"note\") is missing";
    QTest::newRow("a note too long") << Edited("note", QString(ValuesFileNoteLimit + 1, 'n'))
                                     << "the note is longer than 4000 characters";
}

void TestValuesFile::broken()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const ValuesFileRead read = ReadValuesFile(bytes);
    // The whole text is compared, not its beginning, as these are the words the user will read.
    QCOMPARE(read.problem, reason);
    QVERIFY(!read.values);
}

void TestValuesFile::fromBoard()
{
    DeviceState board;
    board.productId = "EC-1";
    // The bytes E1, E9 and F5 are á, é and ő in that code page. They are not valid UTF-8 here, so
    // the name comes out right only if it is decoded by the code page; the expected name has no CR
    // either.
    board.productName = "G\xE1zvez\xE9rl\xF5\r"; // the Central European code page, its CR kept
    board.productItemId = "0042";
    board.controllerType = "ATmega8";
    board.firmwareVersion = "2.07";
    board.firmwareDate = "2019.03.11";
    board.powerupCount = 17;
    board.baseCorrection = 128;
    board.coldstartCorrection = 200;
    // A name and a count from a board on this port before: not this one's, and not told.
    const unsigned told = Reported::ProductId | Reported::ProductId << 5 |
                          Reported::ProductId << 2 | Reported::FirmwareVersion | Reported::Base |
                          Reported::Coldstart;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The state also holds a controller type, a firmware date and a power-up count, but their bits
    // are not in told, so these must come out empty below. The mask decides, not whether the field
    // has something in it.
    const ValuesFile file = ValuesFileOf(board, told, now, "note");
    QCOMPARE(file.productId, "EC-1");
    QCOMPARE(file.productName, QString("Gázvezérlő"));
    QCOMPARE(file.itemId, "0042");
    QCOMPARE(file.firmwareVersion, "2.07");
    QVERIFY(!file.controllerType);
    QVERIFY(!file.firmwareDate);
    QVERIFY(!file.powerupCount);
    QCOMPARE(file.baseRaw, 128);
    // 128 * 50 / 255 is 25.098, rounded to 25.1.
    QCOMPARE(file.basePercent(), 25.1);
    QCOMPARE(file.coldstartPercent, 200);
    // The program version is no part of the device state; it is filled in for the file, and the
    // reader insists on it.
    QVERIFY(!file.programVersion.isEmpty());

    // A text longer than the reader takes is cut, never written to be refused.
    board.controllerType = std::string(300, 'c');
    // The extra bit marks the controller type as told. Without it the 300 characters would be left
    // out and the check below would say nothing about cutting.
    const ValuesFile cut = ValuesFileOf(board, told | Reported::ProductId << 3, now, {});
    QCOMPARE(ReadValuesFile(WriteValuesFile(cut)).problem, QString());
}

void TestValuesFile::fileThatIsNotRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // its start, for the JSON parser's words
    QTest::newRow("missing") << "missing"
                             << "it does not exist";
    QTest::newRow("a folder") << "folder"
                              << "it is a folder";
    // Opening a FIFO to read blocks until somebody opens it to write, so the kind of file has to
    // be found out before the open; otherwise the test would hang here.
    QTest::newRow("a FIFO, which must not wait for a writer") << "fifo"
                                                              << "it is not a regular file";
    QTest::newRow("64 KiB") << "large"
                            << "it is 64 KiB or larger";
    // An empty reason means that the file must be read. Together with the row above it pins the
    // limit to the byte: 65535 bytes pass, 65536 do not.
    QTest::newRow("one byte under 64 KiB, read") << "bound"
                                                 << "";
    QTest::newRow("not JSON") << "garbage"
                              << "it is not JSON (";
}

void TestValuesFile::fileThatIsNotRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("values.brenvo");
    if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("values.brenvo"));
    } else if (kind == "fifo") {
        // On a platform that cannot make FIFOs the row is skipped, not failed.
        if (!MakeFifo(path))
            QSKIP("no FIFOs here");
    } else if (kind == "garbage") {
        QVERIFY(Write(path, "base_raw=100\n"));
    } else if (kind != "missing") {
        // A good file, its trailing white space filling it to the size.
        const QByteArray good = WriteValuesFile(Full());
        const qint64 size = qint64(ValuesFileBytesLimit) - (kind == "bound" ? 1 : 0);
        QVERIFY(Write(path, good + QByteArray(size - good.size(), ' ')));
        // Makes sure the padding gave the intended size, as one byte off would test the wrong side
        // of the limit.
        QCOMPARE(QFileInfo(path).size(), size);
    }
    const ValuesFileRead read = ReadValuesFileAt(path);
    // An empty reason needs a check of its own, since every text starts with an empty one and a
    // problem would pass unseen.
    QVERIFY2(reason.isEmpty() ? read.problem.isEmpty() : read.problem.startsWith(reason),
             qPrintable(read.problem));
    // Only the reason for broken JSON ends in a bracket, because the parser's own words follow it.
    // The others must match to the last character.
    if (!reason.endsWith('('))
        QCOMPARE(read.problem, reason);
    QCOMPARE(read.values.has_value(), reason.isEmpty());
}

QTEST_GUILESS_MAIN(TestValuesFile)
#include "tst_valuesfile.moc"
