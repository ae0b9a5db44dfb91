/*
 * Builds a port's label from its name and description, adding the manufacturer unless the
 * description contains it, and the location only when both are empty.
 */
#include "portlist.h"

QString PortLabel(const PortEntry& port)
{
    QString label = port.name;
    if (!port.description.isEmpty())
        label += " - " + port.description;
    if (!port.manufacturer.isEmpty() && !port.description.contains(port.manufacturer))
        label += " (" + port.manufacturer + ")";
    if (port.description.isEmpty() && port.manufacturer.isEmpty() && !port.location.isEmpty())
        label += " (" + port.location + ")";
    return label;
}
