/*
 * Turns the board's values and identity into an indented JSON file and reads such a file back
 * under strict checks. ValuesFileOf collects what the board has told, WriteValuesFile writes it,
 * and ReadValuesFileAt loads a file of limited size and hands its bytes to ReadValuesFile. Reading
 * stops at the first fault and returns its reason as words that continue a sentence about the
 * file, so a caller gets either a complete ValuesFile or a reason. Writer and reader share the
 * table of identity keys and the length limits, which have to stay in step for the program to read
 * its own files.
 */
#include "valuesfile.h"

#include "decode.h"
#include "interpreter.h"
#include "recordingcsv.h"
#include "regularfile.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace
{

// The board's identity texts: the key, the words a reason names it by, the field.
struct IdentityKey {
    const char* key;
    const char* words;
    std::optional<QString> ValuesFile::*field;
};

// Both the writer and the reader go through this table. A key added here also has to join the list
// of known fields for "board" in Read, or the reader refuses files that hold it, and ValuesFileOf
// has to fill its field.
const IdentityKey IdentityKeys[] = {
    {"product_id", "product id", &ValuesFile::productId},
    {"product_name", "product name", &ValuesFile::productName},
    {"item_id", "item id", &ValuesFile::itemId},
    {"controller_type", "controller type", &ValuesFile::controllerType},
    {"firmware_version", "firmware version", &ValuesFile::firmwareVersion},
    {"firmware_date", "firmware date", &ValuesFile::firmwareDate},
};

constexpr const char* PowerupKey = "powerup_count";

// A text the board told, as board information shows it; cut to what the reader takes, so that
// the program never writes a file it would refuse.
std::optional<QString> Told(unsigned received, unsigned flag, const std::string& bytes)
{
    // A text the board never told stays absent, while one it told as empty is kept as an empty
    // text.
    if (!(received & flag))
        return std::nullopt;
    QString text = Decode(bytes);
    while (text.endsWith('\r') || text.endsWith('\n'))
        text.chop(1);
    // Cut after the line ends are gone, and counted in QString characters, the same unit Text()
    // checks against.
    return text.left(ValuesFileTextLimit);
}

QString Quoted(const char* key)
{
    return QString("\"%1\"").arg(QLatin1String(key));
}

// Up to 12 significant digits without trailing zeros, so a reason says 300 or 12.5 and not
// 300.000000.
QString Number(double value)
{
    return QString::number(value, 'g', 12);
}

// Each check gives the reason for the first fault it finds, or nothing.
using Problem = std::optional<QString>;

// Refuses a misspelt or foreign field instead of silently dropping it. `where` is put straight
// after the field's name, so it starts with a space or is empty; the name is cut to keep the
// reason short.
Problem OnlyKnown(const QJsonObject& object, std::initializer_list<const char*> keys,
                  const QString& where)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* key : keys)
            known = known || it.key() == QLatin1String(key);
        if (!known)
            return QString("it holds the field \"%1\"%2, which this program does not know")
                .arg(it.key().left(ValuesFileTextLimit), where);
    }
    return std::nullopt;
}

// When this returns nothing for a required key, `into` holds a text, so callers may dereference
// it; an optional key that is missing leaves it empty. A JSON null is not the same as missing and
// is refused as not a text.
Problem Text(const QJsonObject& object, const char* key, const QString& words, int limit,
             bool required, std::optional<QString>& into)
{
    into.reset();
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return required ? Problem(QString("the %1 (%2) is missing").arg(words, Quoted(key)))
                        : std::nullopt;
    if (!value.isString())
        return QString("the %1 (%2) is not a text").arg(words, Quoted(key));
    if (value.toString().size() > limit)
        return QString("the %1 is longer than %2 characters").arg(words).arg(limit);
    into = value.toString();
    return std::nullopt;
}

// As with Text(), success on a required key means `into` is set. JSON has one kind of number, so
// 12.0 passes as 12 and 12.5 is refused.
Problem Whole(const QJsonObject& object, const char* key, const QString& words, double minimum,
              double maximum, bool required, std::optional<int>& into)
{
    into.reset();
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return required ? Problem(QString("the %1 (%2) is missing").arg(words, Quoted(key)))
                        : std::nullopt;
    if (!value.isDouble())
        return QString("the %1 (%2) is not a number").arg(words, Quoted(key));
    const double number = value.toDouble();
    if (std::floor(number) != number)
        return QString("the %1 %2 is not a whole number").arg(words, Number(number));
    if (number < minimum || number > maximum) {
        // The largest 32-bit value as maximum stands for no real upper bound, so the reason avoids
        // quoting it: a version of -1 "is negative". The callers that pass it use 0 as minimum,
        // which makes that word right.
        if (maximum == std::numeric_limits<std::int32_t>::max())
            return QString("the %1 %2 is %3")
                .arg(words, Number(number), number < minimum ? "negative" : "too large");
        return QString("the %1 %2 is outside %3 to %4")
            .arg(words, Number(number), Number(minimum), Number(maximum));
    }
    // The range check above has to come first: converting a double that does not fit an int is
    // undefined.
    into = static_cast<int>(number);
    return std::nullopt;
}

Problem Object(const QJsonObject& parent, const char* key, QJsonObject& into)
{
    const QJsonValue value = parent.value(QLatin1String(key));
    if (value.isUndefined())
        return QString("the field %1 is missing").arg(Quoted(key));
    if (!value.isObject())
        return QString("the field %1 is not an object").arg(Quoted(key));
    into = value.toObject();
    return std::nullopt;
}

// Fills the file field by field, so after a fault it is half filled and the caller must drop it.
Problem Read(const QJsonObject& top, ValuesFile& file)
{
    // The format and version first: a later version may hold what this one does not know.
    if (top.value("format").toString() != QLatin1String(ValuesFile::FormatName))
        return QString("it is not a values file: its \"format\" is not \"%1\"")
            .arg(QLatin1String(ValuesFile::FormatName));
    std::optional<int> version;
    if (Problem p = Whole(top, "version", "version", 0, std::numeric_limits<std::int32_t>::max(),
                          true, version))
        return p;
    if (*version != ValuesFile::FormatVersion)
        return QString("its version %1 is not one this program reads (it reads version %2)")
            .arg(*version)
            .arg(ValuesFile::FormatVersion);
    if (Problem p = OnlyKnown(
            top,
            {"format", "version", "time", "program_version", "port", "board", "values", "note"},
            {}))
        return p;

    // Holds each required text in turn; Text() empties it first, so no value carries over from one
    // field to the next.
    std::optional<QString> text;
    if (Problem p = Text(top, "time", "time", ValuesFileTextLimit, true, text))
        return p;
    file.time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    // Without its offset a time would be taken in whatever zone the reader is in.
    if (!file.time.isValid() || file.time.timeSpec() == Qt::LocalTime)
        return QString("the time \"%1\" is not an ISO 8601 time with its offset from UTC")
            .arg(*text);
    if (Problem p =
            Text(top, "program_version", "program version", ValuesFileTextLimit, true, text))
        return p;
    file.programVersion = *text;
    if (Problem p = Text(top, "port", "port", ValuesFileTextLimit, false, file.port))
        return p;

    QJsonObject board;
    if (Problem p = Object(top, "board", board))
        return p;
    if (Problem p = OnlyKnown(board,
                              {"product_id", "product_name", "item_id", "controller_type",
                               "firmware_version", "firmware_date", PowerupKey},
                              " in \"board\""))
        return p;
    for (const IdentityKey& key : IdentityKeys) {
        if (Problem p =
                Text(board, key.key, key.words, ValuesFileTextLimit, false, file.*key.field))
            return p;
    }
    // A whole number and not a text, so it stays out of the table and is checked here. It may be
    // missing.
    if (Problem p = Whole(board, PowerupKey, "power-up count", 0,
                          std::numeric_limits<std::int32_t>::max(), false, file.powerupCount))
        return p;

    QJsonObject values;
    if (Problem p = Object(top, "values", values))
        return p;
    if (Problem p =
            OnlyKnown(values, {"base_raw", "base_percent", "coldstart_percent"}, " in \"values\""))
        return p;
    std::optional<int> number;
    if (Problem p = Whole(values, "base_raw", "base value", 0, BaseBarMaximum, true, number))
        return p;
    file.baseRaw = *number;
    const QJsonValue percent = values.value("base_percent");
    if (percent.isUndefined())
        return QString("the base percentage (\"base_percent\") is missing");
    if (!percent.isDouble())
        return QString("the base percentage (\"base_percent\") is not a number");
    // Two decimals of the raw value's percentage; a value edited on its own is caught here.
    if (std::abs(percent.toDouble() - BasePercent(file.baseRaw)) > 0.005 + 1e-9)
        return QString("the base percentage %1 does not match the base value %2 (%3)")
            .arg(Number(percent.toDouble()))
            .arg(file.baseRaw)
            .arg(file.basePercent(), 0, 'f', 2);
    if (Problem p = Whole(values, "coldstart_percent", "coldstart percentage", 0,
                          ColdstartBarMaximum, true, number))
        return p;
    file.coldstartPercent = *number;

    if (Problem p = Text(top, "note", "note", ValuesFileNoteLimit, true, text))
        return p;
    file.note = *text;
    return std::nullopt;
}

} // namespace

// Two decimals, the precision the file holds: 12.3456 becomes 1234.56, then 1235, then 12.35. The
// reader's tolerance is set to this rounding.
double ValuesFile::basePercent() const
{
    return std::round(BasePercent(baseRaw) * 100) / 100;
}

// Leaves the port unset. The base and coldstart values are copied whatever `received` says, so the
// caller has to make sure the board has reported them.
ValuesFile ValuesFileOf(const DeviceState& board, unsigned received, const QDateTime& time,
                        const QString& note)
{
    ValuesFile file;
    file.time = time;
    file.programVersion = BRENVO_VERSION;
    file.productId = Told(received, Reported::ProductId, board.productId);
    // The flags of these texts are counted in places above ProductId, so they depend on the order
    // of the flags in Reported.
    file.itemId = Told(received, Reported::ProductId << 2, board.productItemId);
    file.controllerType = Told(received, Reported::ProductId << 3, board.controllerType);
    file.productName = Told(received, Reported::ProductId << 5, board.productName);
    file.firmwareVersion = Told(received, Reported::FirmwareVersion, board.firmwareVersion);
    file.firmwareDate = Told(received, Reported::FirmwareDate, board.firmwareDate);
    // A negative count is left out even when flagged, because the reader takes nothing below 0.
    if ((received & Reported::PowerupCount) && board.powerupCount >= 0)
        file.powerupCount = board.powerupCount;
    file.baseRaw = board.baseCorrection;
    file.coldstartPercent = board.coldstartCorrection;
    file.note = note.left(ValuesFileNoteLimit);
    return file;
}

QByteArray WriteValuesFile(const ValuesFile& values)
{
    QJsonObject board;
    for (const IdentityKey& key : IdentityKeys) {
        // An absent text is left out and not written as null, which the reader would refuse.
        if (const std::optional<QString>& text = values.*key.field)
            board.insert(QLatin1String(key.key), *text);
    }
    if (values.powerupCount)
        board.insert(QLatin1String(PowerupKey), *values.powerupCount);
    // The board object is written even when it is empty, as the reader requires it. base_percent
    // is worked out from base_raw here, so the two agree. A field added here also needs a place in
    // Read's list of known fields.
    const QJsonObject top{
        {"format", ValuesFile::FormatName},
        {"version", ValuesFile::FormatVersion},
        {"time", RecordingTime(values.time)},
        {"program_version", values.programVersion},
        {"board", board},
        {"values", QJsonObject{{"base_raw", values.baseRaw},
                               {"base_percent", values.basePercent()},
                               {"coldstart_percent", values.coldstartPercent}}},
        {"note", values.note},
    };
    QJsonObject written = top;
    if (values.port)
        written.insert("port", *values.port);
    return QJsonDocument(written).toJson(QJsonDocument::Indented);
}

ValuesFileRead ReadValuesFile(const QByteArray& bytes)
{
    // Gives an empty or blank file its own plain reason instead of a JSON parse error.
    if (bytes.trimmed().isEmpty())
        return {std::nullopt, "it is empty"};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return {
            std::nullopt,
            QString("it is not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset)};
    // Valid JSON can also be an array at the top, which has no fields to check.
    if (!document.isObject())
        return {std::nullopt, "it is not a values file: it holds no JSON object"};
    ValuesFile file;
    if (Problem p = Read(document.object(), file))
        return {std::nullopt, *p};
    return {file, {}};
}

ValuesFileRead ReadValuesFileAt(const QString& path)
{
    // ReadRegularFile takes a file of its bound; the bound here is exclusive.
    constexpr std::size_t largest = ValuesFileBytesLimit - 1;
    std::string bytes;
    // An empty reason means the file was read.
    const std::string why = ReadRegularFile(path.toStdString(), bytes, largest);
    if (why.empty())
        return ReadValuesFile(QByteArray::fromStdString(bytes));
    // Recognised by comparing the text, so TooLargeReason must be given the same bound as
    // ReadRegularFile.
    if (why == TooLargeReason(largest))
        return {std::nullopt, QString("it is %1 KiB or larger").arg(ValuesFileBytesLimit / 1024)};
    // Asked only after reading has failed, to give a missing file a plainer reason; other failures
    // pass on the text they came with.
    if (!QFileInfo::exists(path))
        return {std::nullopt, "it does not exist"};
    return {std::nullopt, QString::fromStdString(why)};
}
