/*
 * Puts the port's bare name, without /dev/, into the advice expected on Linux.
 */
#include "systemtexts.h"

QString NoPortAdvice(const QString& portName)
{
    return "There is no device /dev/" + portName +
           ". Plug the adapter in, or choose the port under Tools > Settings.";
}
