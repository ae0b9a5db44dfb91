#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The files the window writes, where they go unless the operator chooses another place: what
// the --help of brenvo and of brenvo-cli names.
struct ProgramFile {
    QString path; // native separators
    QString what;
};
QList<ProgramFile> ProgramFiles();

// The list for --help: each path on a line of its own, indented, and what it holds below it.
QString ProgramFilesHelp();

// The user's documents folder, or the home folder where there is none: where recordings, values
// files and support reports are proposed at first.
QString DocumentsFolder();

// The name proposed for a support report made at `time` (local):
// brenvo-support-20261231-204800.txt.
QString SupportReportName(const QDateTime& time);
