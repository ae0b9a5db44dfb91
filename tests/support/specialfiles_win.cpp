/*
 * Makes nothing and answers false, so a caller must do without a FIFO.
 */
#include "specialfiles.h"

bool MakeFifo(const QString&)
{
    return false;
}
