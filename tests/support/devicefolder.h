#pragma once

#include "tcomm.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// While it lives, bare port names (ttyUSB0, ttyS0, the first start's COM??) lead into a folder of
// the test's own rather than /dev, so that a suite never sees, opens or holds a device the
// machine happens to have: only what the test makes there is present. On Windows, where bare
// names are COM ports that the suite's harness keeps, it changes nothing.
class OwnDeviceFolder
{
public:
    OwnDeviceFolder() { TComm::SetDeviceFolder(QFile::encodeName(m_folder.path()).toStdString()); }
    ~OwnDeviceFolder() { TComm::SetDeviceFolder({}); }
    OwnDeviceFolder(const OwnDeviceFolder&) = delete;
    OwnDeviceFolder& operator=(const OwnDeviceFolder&) = delete;

private:
    QTemporaryDir m_folder;
};
