/*
 * Works out where the program's files go and describes them for --help. The list takes its paths
 * from the classes that own the files and from the documents folder, and the help text is built
 * from that list, so a location changed in its owner shows here too.
 */
#include "programfiles.h"

#include "restorepoints.h"
#include "savehistory.h"
#include "settingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The system may name a documents folder that was never created, hence the check that it is
    // there.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString SupportReportName(const QDateTime& time)
{
    // Fixed-width fields, largest unit first, make names sort by time; two reports within one
    // second get the same name.
    return "brenvo-support-" + time.toString("yyyyMMdd-HHmmss") + ".txt";
}

QList<ProgramFile> ProgramFiles()
{
    // Asked for once, since the restore points' folder is derived from this same path.
    const QString history = SaveHistory::DefaultFile();
    const QString documents = QDir::toNativeSeparators(DocumentsFolder());
    return {
        {QDir::toNativeSeparators(SettingsStore::DefaultLocation()),
         "the settings: the port, the language, debug mode, the last recording's folder"},
        {QDir::toNativeSeparators(history),
         "the save history: a row for each save the board confirmed"},
        {QDir::toNativeSeparators(RestorePoints::FolderBeside(history)),
         QString("restore points: a values file of each confirmed save, the newest %1 kept")
             .arg(RestorePoints::Kept)},
        {documents, "recordings and values files, proposed here (a recording later in the "
                    "last one's folder)"},
        {QDir::toNativeSeparators(
             QDir(DocumentsFolder()).filePath("brenvo-support-YYYYMMDD-HHMMSS.txt")),
         "support reports (Help > Save support report...), proposed here; none is sent"},
    };
}

QString ProgramFilesHelp()
{
    QString text;
    for (const ProgramFile& file : ProgramFiles())
        text += "  " + file.path + "\n      " + file.what + "\n";
    return text;
}
