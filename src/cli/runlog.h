#pragma once

#include "valuesapply.h"

#include <QDateTime>
#include <QString>

#include <optional>

// --log FILE: one CSV row per run of brenvo-cli, in the recording's CSV form (recordingcsv.h),
// so that a workshop's day of boards is one file.
struct RunLogRow {
    QDateTime time;
    QString command; // "apply tuning.brenvo"
    QString port;
    QString productId;       // empty when the board did not tell it
    QString firmwareVersion; // likewise
    std::optional<BoardValues> before;
    std::optional<BoardValues> after;
    QString result;
    int exitCode = 0;
};

inline constexpr const char* RunLogHeader =
    "time,command,port,product_id,firmware_version,base_raw_before,base_percent_before,"
    "coldstart_percent_before,base_raw_after,base_percent_after,coldstart_percent_after,result,"
    "exit_code";

// Appends the row, the header first in a new or empty file; why it failed, or empty.
QString AppendRunLog(const QString& path, const RunLogRow& row);
