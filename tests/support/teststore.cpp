#include "teststore.h"

#include <QSettings>

namespace
{

// The registry's own format on Windows, a file's elsewhere, as the program's store.
QSettings::Format FormatOf(const QString& location)
{
    return location.startsWith("HKEY_") ? QSettings::NativeFormat : QSettings::IniFormat;
}

} // namespace

void TestStore::set(const QString& port, bool debug, const QString& language)
{
    QSettings settings(location(), FormatOf(location()));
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
    return QSettings(location(), FormatOf(location())).value(name).toString();
}
