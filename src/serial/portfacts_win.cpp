#include "portfacts.h"

#include <string_view>

PortFacts ProbePort(const std::string& path, ECommError::Kind)
{
    // Windows tells neither who may open a port nor which program holds it: what is left is
    // the port's name, as the Device Manager and the settings dialog show it.
    constexpr std::string_view DeviceNamespace = "\\\\.\\";
    std::string_view name = path;
    if (name.substr(0, DeviceNamespace.size()) == DeviceNamespace)
        name.remove_prefix(DeviceNamespace.size());
    PortFacts facts;
    facts.path = QString::fromUtf8(name.data(), qsizetype(name.size()));
    facts.deviceManager = true;
    return facts;
}
