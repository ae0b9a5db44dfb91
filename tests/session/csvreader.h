#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A recording read back as RFC 4180 has it, independently of the code that writes it: the "#"
// lines before the header, then records of fields, each ending in CR LF; a quoted field may hold
// commas, CR LF and doubled quotes. What breaks the rules (a bare CR or LF outside quotes, a
// quote inside an unquoted field, text after a closing quote) makes `error` say where.
struct Csv {
    bool bom = false;     // the file began with UTF-8's byte-order mark
    QStringList comments; // without their "# ", in a file of the older form
    QStringList header;
    QStringList started; // the first row, when it is the event "started" of the newer form
    QList<QStringList> rows;
    QString tail; // an unfinished last record, as a crash or a full disk leaves it
    QString error;
};

inline Csv ReadCsv(const QByteArray& file, QChar separator = u',')
{
    Csv csv;
    csv.bom = file.startsWith("\xEF\xBB\xBF");
    const QByteArray bytes = csv.bom ? file.mid(3) : file;
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes) {
        csv.error = "not UTF-8";
        return csv;
    }
    qsizetype at = 0;
    while (text.mid(at, 1) == "#") {
        const qsizetype end = text.indexOf("\r\n", at);
        if (end < 0) {
            csv.error = "a # line without CR LF";
            return csv;
        }
        csv.comments << text.mid(at, end - at).remove(0, 2);
        at = end + 2;
    }
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    const qsizetype recordStart = at;
    qsizetype lastEnd = recordStart;
    while (at < text.size()) {
        const QChar c = text[at];
        if (quoted) {
            if (c == '"' && text.mid(at + 1, 1) == "\"") {
                field += '"';
                at += 2;
                continue;
            }
            if (c == '"')
                quoted = false;
            else
                field += c;
            ++at;
            continue;
        }
        if (c == '"') {
            if (!field.isEmpty() || wasQuoted) {
                csv.error = QString("a quote inside a field at %1").arg(at);
                return csv;
            }
            quoted = wasQuoted = true;
            ++at;
        } else if (c == separator) {
            record << field;
            field.clear();
            wasQuoted = false;
            ++at;
        } else if (text.mid(at, 2) == "\r\n") {
            record << field;
            records << record;
            record.clear();
            field.clear();
            wasQuoted = false;
            at += 2;
            lastEnd = at;
        } else if (c == '\r' || c == '\n') {
            csv.error = QString("a bare line break at %1").arg(at);
            return csv;
        } else if (wasQuoted) {
            csv.error = QString("text after a closing quote at %1").arg(at);
            return csv;
        } else {
            field += c;
            ++at;
        }
    }
    csv.tail = text.mid(lastEnd);
    if (!records.isEmpty())
        csv.header = records.takeFirst();
    csv.rows = records;
    if (!csv.rows.isEmpty() && csv.rows.first().value(9) == "started")
        csv.started = csv.rows.takeFirst();
    return csv;
}
