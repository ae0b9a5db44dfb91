#pragma once

#include "systemerror.h"

#include <QString>

class Session;

// Why a file could not be written or read, for a box of the program: the reasons the system
// commonly gives (no space, read-only, no permission, no such folder) in the language in use,
// any other in the system's words.
QString ReasonText(const Session& session, const SystemError& error);
