#include "windowframe.h"

#include <QTimer>
#include <QWidget>

void FollowWindowFrame(QWidget& window, std::function<void()> reapply)
{
    // Windows knows the frame when the window is created: one look once it is shown is enough.
    QTimer::singleShot(0, &window, std::move(reapply));
}
