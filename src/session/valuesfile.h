#pragma once

// The values file (File > "Save values as...", the restore points): the board's values and as
// much of its identity as it told, in JSON of our own format, UTF-8, extension ".brenvo".
//
//   {
//     "format": "brenvo-values", "version": 1,
//     "time": "2026-12-16T18:49:38.120+01:00", "program_version": "1.0.0", "port": "COM7",
//     "board": { "product_id": "...", "product_name": "...", "item_id": "...",
//                "controller_type": "...", "firmware_version": "...", "firmware_date": "...",
//                "powerup_count": 17 },
//     "values": { "base_raw": 100, "base_percent": 19.61, "coldstart_percent": 200 },
//     "note": "E85, measured 78 %, the red car"
//   }
//
// Qt writes the keys in its own order. A text or count the board has not told is left out of
// "board", never written as null. The reader checks every field and refuses one it does not know: a
// later format that adds fields raises the version, and a misspelt key in a file edited by hand
// would otherwise drop, say, the product id that tells another board's file.

#include "devicestate.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <optional>

inline constexpr const char* ValuesFileSuffix = "brenvo";
// Files of this size or larger are not read.
inline constexpr std::size_t ValuesFileBytesLimit = 64 * 1024;
// The longest texts the reader takes: the board's are one short line each; the note is typed.
inline constexpr int ValuesFileTextLimit = 200;
inline constexpr int ValuesFileNoteLimit = 4000;

struct ValuesFile {
    static constexpr const char* FormatName = "brenvo-values";
    static constexpr int FormatVersion = 1;

    QDateTime time;              // written in local time with its offset
    QString programVersion;      // of the program that wrote it: "1.0.0"
    std::optional<QString> port; // the port the board was on, as the settings name it
    // The board's identity, each text when the board told it.
    std::optional<QString> productId;
    std::optional<QString> productName;
    std::optional<QString> itemId;
    std::optional<QString> controllerType;
    std::optional<QString> firmwareVersion;
    std::optional<QString> firmwareDate;
    std::optional<int> powerupCount;
    int baseRaw = 0;          // 0 to 255
    int coldstartPercent = 0; // 0 to 400
    QString note;             // the operator's

    // The base value's percentage as the file has it: BasePercent, to two decimals.
    double basePercent() const;

    bool operator==(const ValuesFile&) const = default;
};

// What the board has told (`received`: the Reported flags of its lines), with this program's
// version. The caller sees that the two values are live.
ValuesFile ValuesFileOf(const DeviceState& board, unsigned received, const QDateTime& time,
                        const QString& note);

// The file's bytes: indented JSON, UTF-8.
QByteArray WriteValuesFile(const ValuesFile& values);

// A file read, or why it was not: one plain sentence without the file's name, such as "the base
// value 300 is outside 0 to 255" or "it is a folder".
struct ValuesFileRead {
    std::optional<ValuesFile> values;
    QString problem; // empty when read
};

ValuesFileRead ReadValuesFile(const QByteArray& bytes);
// Only a regular file under ValuesFileBytesLimit; opening it never waits.
ValuesFileRead ReadValuesFileAt(const QString& path);
