#include "decimalcomma.h"

#include <QProcess>
#include <QTemporaryDir>

#include <clocale>

QString UseDecimalCommaCLocale()
{
    for (const char* name : {"hu_HU.UTF-8", "de_DE.UTF-8"}) {
        if (std::setlocale(LC_ALL, name))
            return {};
    }
    // A system with none made: one of our own, from the system's locale sources.
    static QTemporaryDir made;
    const QString path = made.filePath("hu_HU.UTF-8");
    QProcess::execute("localedef", {"-i", "hu_HU", "-f", "UTF-8", path});
    qputenv("LOCPATH", made.path().toLocal8Bit());
    if (std::setlocale(LC_ALL, "hu_HU.UTF-8"))
        return {};
    return "no locale with a decimal comma here, and localedef made none";
}

void ResetCLocale()
{
    std::setlocale(LC_ALL, "C");
}
