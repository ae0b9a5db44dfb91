#include "logoutguard.h"

// The desktop's session manager asks through commitDataRequest alone.
void LogoutGuard::blockShutdown(bool unsaved)
{
    m_blocking = unsaved;
}
