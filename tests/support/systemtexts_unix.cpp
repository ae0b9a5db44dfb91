#include "systemtexts.h"

#include "tcomm.h"

#include <QFile>

QString NoPortAdvice(const QString& portName)
{
    // A path stays as it is; a bare name is the device of that name.
    const QString path =
        QFile::decodeName(TComm::PathFor(QFile::encodeName(portName).toStdString()).c_str());
    return "There is no device " + path +
           ". Plug the adapter in, or choose the port under Tools > Settings.";
}
