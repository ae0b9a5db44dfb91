#pragma once

#include "portlist.h"

#include <QDateTime>
#include <QList>
#include <QString>

class MessageBoxes;
class QWidget;
class Session;

// The support report: one plain-text file (UTF-8) that a customer can mail to the vendor, made
// only when asked for and sent nowhere. Its parts, each under a heading of its own: the program
// and the system; the settings as the store holds them; the ports with the facts the port advice
// is made of; board information as its Copy puts it; the link's events of the last hour; the
// last ten minutes of traffic as the debug and protocol panes show it; the last rows of the save
// history; the restore points.
QString SupportReportText(const Session& session, const QString& boardInformation,
                          const QList<PortEntry>& ports, const QDateTime& now);

// Help > Save support report: the file dialog proposes a dated name in the documents folder; the
// file is written whole or not at all, and a failure is told in the error box.
void SaveSupportReport(const Session& session, MessageBoxes& boxes, QWidget& window,
                       const QString& boardInformation);

// The rows of the save history in the report.
inline constexpr int SupportReportSaves = 20;
