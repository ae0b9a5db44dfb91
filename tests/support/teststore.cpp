#include "teststore.h"

#include <QSettings>

void TestStore::set(const QString& port, bool debug, const QString& language)
{
    // The registry's own format on Windows, a file's elsewhere, as the program's store.
    QSettings settings(location(), location().startsWith("HKEY_") ? QSettings::NativeFormat
                                                                  : QSettings::IniFormat);
    if (!port.isEmpty()) // none chosen yet
        settings.setValue("ConfiguredSerialPort", port);
    settings.setValue("Language", language);
    if (debug)
        settings.setValue("Debug", "1");
    else
        settings.remove("Debug");
    settings.sync();
}

QString TestStore::value(const char* name) const
{
    QSettings settings(location(), location().startsWith("HKEY_") ? QSettings::NativeFormat
                                                                  : QSettings::IniFormat);
    return settings.value(name).toString();
}
