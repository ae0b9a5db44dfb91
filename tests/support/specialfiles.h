#pragma once

#include <QString>

// Makes a FIFO at path; false where the system has none. One source file per system.
bool MakeFifo(const QString& path);
