/*
 * Makes a FIFO for its owner alone; false also when the path is taken.
 */
#include "specialfiles.h"

#include <QFile>

#include <sys/stat.h>

bool MakeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}
