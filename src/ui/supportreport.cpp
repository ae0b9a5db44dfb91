/*
 * Builds a plain-text report on the program, the system, the serial ports and the session's recent
 * activity, and saves it to a file the user picks. The helpers append lines to one shared list, so
 * the order of the calls is the order of the sections; the list is joined with newlines at the
 * end. Most facts come from the session, while the stored settings are read afresh and each port
 * is probed as its entry is written. The report's own wording is fixed English; the file dialog
 * and the error box take translated texts from the session.
 */
#include "supportreport.h"

#include "aboutlicence.h"
#include "mainwindow.h"
#include "messageboxes.h"
#include "portfacts.h"
#include "programfiles.h"
#include "session.h"
#include "settingsstore.h"
#include "tcomm.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSysInfo>

#include <algorithm>

namespace
{

QString YesNo(bool value)
{
    return value ? "yes" : "no";
}

// The empty line put in first sets each section off from the one before.
void Heading(QStringList& out, const QString& title)
{
    out << QString() << "== " + title + " ==";
}

// The store read afresh, as the next start would read it; reading writes nothing.
void Settings(QStringList& out, const QString& location)
{
    out << "Store: " + QDir::toNativeSeparators(location);
    SettingsStore store(location);
    StoredSettings settings;
    // The port and the language are loaded in separate tries, so a failure in one becomes a line
    // of the report and the other is still read.
    try {
        store.LoadPort(settings);
        out << QString(SettingsStore::PortValue) + ": " + QString::fromStdString(settings.portName);
    } catch (const std::exception& error) {
        out << QString(SettingsStore::PortValue) + " not read: " + error.what();
    }
    try {
        store.LoadModeAndLanguage(settings);
    } catch (const std::exception& error) {
        out << QString(SettingsStore::LanguageValue) + " not read: " + error.what();
    }
    // Written even when a load above has failed; the values are then whatever the struct held at
    // that point.
    out << QString(SettingsStore::DebugValue) + ": " + (settings.debugMode ? "on" : "off");
    out << QString(SettingsStore::LanguageValue) + ": " + QString::fromStdString(settings.language);
    out << QString(SettingsStore::RecordingFolderValue) + ": " + store.LoadRecordingFolder();
    if (!store.problem().empty())
        out << "Not read as a whole: " + QString::fromStdString(store.problem());
}

QString Facts(const PortFacts& facts)
{
    QStringList parts;
    parts << "path " + facts.path;
    // A port named in the Device Manager gets none of the file facts below, neither owner, group
    // nor mode.
    if (facts.deviceManager) {
        parts << "named in the Device Manager";
    } else {
        parts << "exists " + YesNo(facts.exists);
        if (facts.exists) {
            // The mode is written in octal, padded to four digits: 432 gives 660, then 0660.
            parts << "character device " + YesNo(facts.characterDevice)
                  << "folder " + YesNo(facts.folder) << "regular file " + YesNo(facts.regularFile)
                  << "owner " + facts.owner << "group " + facts.group
                  << "mode " + QString::number(facts.mode, 8).rightJustified(4, '0')
                  << "owner may read and write " + YesNo(facts.ownerMayReadWrite)
                  << "group may " + YesNo(facts.groupMayReadWrite)
                  << "others may " + YesNo(facts.othersMayReadWrite);
        }
        // The two group answers can differ: a user newly added to a group is in the database at
        // once, but a running session gains the group only after a new login.
        parts << "user " + facts.user << "user is owner " + YesNo(facts.userIsOwner)
              << "in the group (user database) " + YesNo(facts.inGroupInDatabase)
              << "in the group (this session) " + YesNo(facts.inGroupInSession);
        if (!facts.unsearchableFolder.isEmpty())
            parts << "folder not to be entered " + facts.unsearchableFolder;
    }
    if (facts.holder)
        parts << QString("held by %1 (%2)").arg(facts.holder->program).arg(facts.holder->pid);
    return parts.join("; ");
}

// The list is taken by value because the port in use may be put in front of it; the caller's list
// stays as it was.
void Ports(QStringList& out, const Session& session, QList<PortEntry> ports)
{
    out << "In use: " + QString::fromStdString(session.portName()) +
               (session.demo() ? " (the demo board inside the program)" : "");
    // The port in use is described too when the system does not list it (a pty, a name typed).
    const QString inUse = QString::fromStdString(session.portName());
    const bool listed = std::any_of(ports.cbegin(), ports.cend(),
                                    [&](const PortEntry& port) { return port.name == inUse; });
    // The demo board is left out because it lives inside the program, and so is a name that nobody
    // has chosen.
    if (!listed && session.portChosen() && !session.demo())
        ports.prepend({inUse, {}, "not in the system's list", {}});
    // Tested after the port in use may have been added; in that case its own entry tells that the
    // system does not list it.
    if (ports.isEmpty())
        out << "The system lists no serial port.";
    for (const PortEntry& port : ports) {
        // Empty details are dropped before joining, so a port with only a description and a
        // location shows two items with one comma between them.
        QStringList known{port.description, port.manufacturer, port.location};
        known.removeAll(QString());
        out << port.name + (known.isEmpty() ? QString() : ": " + known.join(", "));
        // Facts as the advice on a port that would not open is made of them; no port is opened.
        out << "    " + Facts(ProbePort(TComm::PathFor(port.name.toStdString()),
                                        ECommError::Kind::Other));
    }
}

void Lines(QStringList& out, const QStringList& lines, const QString& none)
{
    // Appending an empty list adds nothing, so the line given as none then stands alone.
    if (lines.isEmpty())
        out << none;
    out << lines;
}

} // namespace

QString SupportReportText(const Session& session, const QString& boardInformation,
                          const QList<PortEntry>& ports, const QDateTime& now)
{
    QStringList out;
    // The same moment is given twice. Converting to a fixed offset makes the ISO text carry it:
    // 12:00:00Z is followed by 14:00:00+02:00 on a computer two hours ahead.
    out << "Brenvo support report"
        << "Made: " + now.toUTC().toString(Qt::ISODate) + " (local time " +
               now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate) + ")"
        << "Made on this computer when asked for; the program sends nothing anywhere.";

    Heading(out, "Program and system");
    // QT_VERSION_STR is fixed when the program is built, while qVersion() asks the library loaded
    // now; the two can differ with a shared Qt.
    out << QString("Program: Brenvo %1, built on %2, with Qt %3; running on Qt %4")
               .arg(BRENVO_VERSION, BuildDate, QT_VERSION_STR, qVersion())
        << "System: " + QSysInfo::prettyProductName() + "; kernel " + QSysInfo::kernelType() + " " +
               QSysInfo::kernelVersion() + "; " + QSysInfo::currentCpuArchitecture() +
               " (program built for " + QSysInfo::buildAbi() + ")"
        << "Language in use: " + QString::fromStdString(session.language()) +
               "; debug mode: " + (session.debugMode() ? "on" : "off");

    Heading(out, "Settings");
    Settings(out, session.settingsLocation());

    Heading(out, "Serial ports");
    Ports(out, session, ports);

    Heading(out, "Board information");
    out << boardInformation;

    Heading(out, "Link events of the last hour (UTC)");
    Lines(out, session.recentEvents(), "None.");

    Heading(out, "Traffic of the last ten minutes (UTC), as the debug and protocol logs show it");
    Lines(out, session.recentTraffic(), "None.");

    Heading(out, QString("Save history: the last %1 rows").arg(SupportReportSaves));
    out << "File: " + QDir::toNativeSeparators(session.historyFile());
    QStringList saves;
    for (const QStringList& row : session.recentSaves(SupportReportSaves))
        saves << row.join(',');
    // The header is added only above real rows; added always, it would keep the list from being
    // empty and "None." would never appear.
    if (!saves.isEmpty())
        saves.prepend(SaveHistory::Header);
    Lines(out, saves, "None.");

    Heading(out, "Restore points");
    const QStringList points = session.restorePoints();
    // The folder is taken from the first point and written once, the points below by file name
    // alone. The check is needed because constFirst() must not be called on an empty list.
    if (!points.isEmpty())
        out << "Folder: " + QDir::toNativeSeparators(QFileInfo(points.constFirst()).absolutePath());
    QStringList names;
    for (const QString& point : points)
        names << QFileInfo(point).fileName();
    Lines(out, names, "None.");
    return out.join('\n') + '\n';
}

void SaveSupportReport(const Session& session, MessageBoxes& boxes, QWidget& window,
                       const QString& boardInformation)
{
    // Taken once, so that the suggested file name and the time inside the report agree.
    const QDateTime now = QDateTime::currentDateTime();
    const QString path =
        boxes.saveFileName(&window, session.text(added::SupportReportTitle),
                           QDir(DocumentsFolder()).filePath(SupportReportName(now)),
                           session.text(added::SupportReportFilter));
    // An empty path ends it quietly, before any port is probed or the report is built.
    if (path.isEmpty())
        return;
    const QByteArray bytes =
        SupportReportText(session, boardInformation, SystemPorts(), now).toUtf8();
    // Whole or not at all: a report cut short would mislead the one who reads it.
    QSaveFile file(path);
    // The steps run left to right and stop at the first failure. Without a successful commit()
    // QSaveFile leaves a file already at that path as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // Both values go into one arg() call, so a path that happens to contain %2 is not filled
        // in again.
        boxes.error(&window, ApplicationTitle,
                    session.text(added::SupportReportFailed)
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}
