/*
 * Puts the port's name into the advice expected on Windows, Device Manager hint included.
 */
#include "systemtexts.h"

QString NoPortAdvice(const QString& portName)
{
    return "There is no port " + portName +
           ". Plug the adapter in, or choose the port under Tools > Settings; the Device Manager "
           "shows which port the adapter has.";
}
