#pragma once

#include <QString>

// What the program tells about a port that is not there, on this system: the error box's second
// paragraph for the port of that name. One source file per system.
QString NoPortAdvice(const QString& portName);
