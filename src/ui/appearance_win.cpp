/*
 * Asks Windows for high contrast and for dark apps, and changes style and palette only for dark
 * without high contrast. The look is set once, while SystemColoursOnly() asks the system anew at
 * each call.
 */
#include "appearance.h"

#include <QApplication>
#include <QPalette>
#include <QSettings>

#include <QtGui/private/qguiapplication_p.h>

#include <windows.h>

namespace
{

bool HighContrast()
{
    // The size must be filled in before the call. A call that fails counts as high contrast off.
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

bool AppsDark()
{
    const QSettings personalize(
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        QSettings::NativeFormat);
    // A missing value counts as 1, light.
    return personalize.value("AppsUseLightTheme", 1).toInt() == 0;
}

} // namespace

void FollowDesktopAppearance(QApplication& app)
{
    if (!HighContrast() && AppsDark()) {
        using QNativeInterface::Private::QWindowsApplication;
        // Null when another platform plugin runs; style and palette are set all the same.
        if (auto* windows = app.nativeInterface<QWindowsApplication>())
            windows->setDarkModeHandling(QWindowsApplication::DarkModeWindowFrames);
        QApplication::setStyle("Fusion");
        QApplication::setPalette(DarkPalette());
        return;
    }
    // Light, or the system's colours in high contrast: the native style with the system's
    // palette, as Qt chose them.
}

bool SystemColoursOnly()
{
    return HighContrast();
}
