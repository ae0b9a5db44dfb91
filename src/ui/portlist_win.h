#pragma once

#include "portlist.h"

// The ports listed in a registry key laid out as HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM
// is: one text value per port, named after the device and holding the port's name. key is the
// key's full path, its root spelt out ("HKEY_CURRENT_USER\Software\..."). In the system's order;
// a value that is not text ends the list. Empty when the key cannot be opened.
QList<PortEntry> RegistryPorts(const QString& key);
