/*
 * Compares ports by the spelling of their names alone, without asking the system, and adds no
 * unlisted ones.
 */
#include "portcandidates.h"

QStringList UnlistedPortNames()
{
    return {};
}

QStringList UnlistedPortNames(const QString&)
{
    return {};
}

QString PortIdentity(const QString& name)
{
    // COM3, com3 and \\.\COM3 open one port.
    QString port = name.trimmed().toUpper();
    if (port.startsWith("\\\\.\\"))
        port.remove(0, 4);
    // One trailing colon goes too, so "com3:" gives COM3.
    if (port.endsWith(':'))
        port.chop(1);
    return port;
}
