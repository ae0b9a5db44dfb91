#include "systemtexts.h"

QString NoPortAdvice(const QString& portName)
{
    // A path stays as it is; a bare name is the device of that name.
    const QString path = portName.startsWith('/') ? portName : "/dev/" + portName;
    return "There is no device " + path +
           ". Plug the adapter in, or choose the port under Tools > Settings.";
}
