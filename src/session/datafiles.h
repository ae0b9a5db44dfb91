#pragma once

#include <QString>

// The language files and Media/ are looked for in the working directory first, as the program
// always has, then in the data folder installed with it, found from the program's own place:
// a package installed under any prefix works from any folder.

// The path to open for a data file named relative to the data folder ("Media/zolva.bmp"): in
// the working directory when it holds the name, else in the installed folder when that holds
// it, else the name as it is (whose opening then fails with the usual error). With
// Qt::CaseInsensitive a folder that lacks the name as it is written may hold it in other
// letter case ("Language_hu.ini" finds "Language_HU.ini"), as the file names of Windows are.
QString DataFilePath(const QString& name, Qt::CaseSensitivity fileNameCase = Qt::CaseSensitive);

QString InstalledDataFolder();
// Tests put the installed folder where they like; an empty folder restores the default.
void SetInstalledDataFolder(const QString& folder);

// Where the installer puts the data: <bin>/../share/brenvo on Linux (datafiles_unix.cpp), the
// program's own folder on Windows (datafiles_win.cpp).
QString SystemDataFolder();

// Where the installer puts the licence texts and the third-party notices: the package's
// <bin>/../share/doc/brenvo on Linux, licenses\ beside the program on Windows.
QString NoticesFolder();
