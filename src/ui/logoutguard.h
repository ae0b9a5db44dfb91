#pragma once

#include <QObject>
#include <QString>

class QSessionManager;
class Session;
class QWidget;

// A desktop logout or a Windows shutdown goes through the session manager, which lets a program
// ask: with values not saved, the exit question is asked where the manager allows it, and the
// logout waits for its answer (or a save's) or is cancelled; where it does not, the values not
// saved are named in the debug log and on standard error as the program ends. On Windows the
// shutdown screen also names why it waits while values are not saved.
class LogoutGuard : public QObject
{
    Q_OBJECT
public:
    LogoutGuard(QWidget& window, Session& session);
    ~LogoutGuard() override;

    // Whether the logout may go on; `interaction` whether the manager lets the program ask.
    bool mayEnd(bool interaction);

private:
    void commitData(QSessionManager& manager);
    // The system's own note of why the shutdown waits; per platform.
    void blockShutdown(bool unsaved);

    QWidget& m_window;
    Session& m_session;
    bool m_blocking = false;
};
