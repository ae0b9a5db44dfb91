/*
 * Lists the serial ports from Qt's own enumeration, in its order, and words the access hint for
 * the help.
 */
#include "portlist.h"

#include <QSerialPortInfo>

QList<PortEntry> SystemPorts()
{
    QList<PortEntry> ports;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        ports.append(
            {port.portName(), port.systemLocation(), port.description(), port.manufacturer()});
    return ports;
}

QString PortAccessNote()
{
    return "Opening a serial port usually needs membership of the dialout group. ";
}
