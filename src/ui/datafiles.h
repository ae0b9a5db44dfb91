#pragma once

#include <QString>

// The language files and Media/ are looked for in the working directory first, as the program
// always has, then in the data folder installed with it, found from the program's own place
// (<bin>/../share/brenvo): a package installed under any prefix works from any folder.

// The path to open for a data file named relative to the data folder ("Media/zolva.bmp"): in
// the working directory when it holds the name, else in the installed folder when that holds
// it, else the name as it is (whose opening then fails with the usual error).
QString DataFilePath(const QString& name);

QString InstalledDataFolder();
// Tests put the installed folder where they like; an empty folder restores the default.
void SetInstalledDataFolder(const QString& folder);
