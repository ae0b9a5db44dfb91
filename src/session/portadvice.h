#pragma once

#include "devicestate.h"

#include <QString>

#include <optional>
#include <string>
#include <sys/types.h>

// What the operator can do about a serial port that would not open: the error box's second
// paragraph, in the language in use. Permission, a missing adapter and a port that another
// program holds are what users of serial tools meet first.

// The group that owns the device node ("dialout" on Debian, "uucp" elsewhere); empty when the
// node cannot be seen.
std::string DeviceGroup(const std::string& path);

// A process of this user that has the device open, by name and id, as /proc shows it.
struct PortHolder {
    std::string name;
    pid_t pid = 0;
};
std::optional<PortHolder> FindPortHolder(const std::string& path);

// The advice for an opening of path that failed with the system's error code; empty for codes
// that have none. wentAway: the device hung up while it was open, since the last opening.
QString PortAdvice(const DeviceState& state, const std::string& path, int code, bool wentAway);
