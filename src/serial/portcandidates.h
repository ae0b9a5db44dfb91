#pragma once

#include <QString>
#include <QStringList>

// Device nodes that may carry a board though the system's port list leaves them out: on Linux
// every ttyUSB*, ttyACM* and serial/by-id/* there is now in the folder bare names lead to
// (TComm::DeviceFolder) or in `deviceFolder` (the list has only what udev announced, and in a
// container it announces nothing); none on Windows, whose list is the registry's own.
QStringList UnlistedPortNames();
QStringList UnlistedPortNames(const QString& deviceFolder);

// What two names of one port share: on Linux the node the name leads to, links followed (a
// /dev/serial/by-id/ link and its /dev/ttyUSB0); on Windows the port's name in capitals. A name
// that leads to nothing stands for itself.
QString PortIdentity(const QString& name);

// Ports in the order a person looks for them: by name, numbers compared as numbers, letter case
// aside (COM2 before COM10, ttyUSB2 before ttyUSB10). Our own comparison: QCollator's numeric
// mode is not there in the C locale, nor dependable in a Qt without ICU, Windows' usual build.
bool PortNameLess(QStringView a, QStringView b);
void SortPortNames(QStringList& names);
