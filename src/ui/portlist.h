#pragma once

#include <QList>
#include <QString>

// A serial port the system offers, with what it knows of it.
struct PortEntry {
    QString name; // what is stored and opened
    QString location;
    QString description;
    QString manufacturer;
    bool operator==(const PortEntry&) const = default;
};

// The system's serial ports, as its own list has them.
QList<PortEntry> SystemPorts();

// What the help says a user needs to open a serial port, ending in a space; empty where any user
// may.
QString PortAccessNote();

// How the settings dialog and brenvo-cli name a port: its name, with what the system says of it
// ("ttyUSB0 - CP2102 USB to UART (Silicon Labs)").
QString PortLabel(const PortEntry& port);
