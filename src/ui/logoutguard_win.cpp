/*
 * Gives Windows a shutdown block reason while values are unsaved and withdraws it afterwards;
 * m_blocking records whether Windows took it, so only a registered one is destroyed.
 */
#include "logoutguard.h"

#include "addedtexts.h"
#include "session.h"

#include <QWidget>

#include <windows.h>

// The shutdown screen names the program and why it waits.
void LogoutGuard::blockShutdown(bool unsaved)
{
    const HWND window = reinterpret_cast<HWND>(m_window.winId());
    if (unsaved) {
        const std::wstring reason = m_session.text(added::ExitCaption).toStdWString();
        m_blocking = ShutdownBlockReasonCreate(window, reason.c_str()) != FALSE;
    } else if (m_blocking) {
        ShutdownBlockReasonDestroy(window);
        m_blocking = false;
    }
}
