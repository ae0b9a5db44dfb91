#include "logoutguard.h"

#include "addedtexts.h"
#include "session.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>

#include <cstdio>

LogoutGuard::LogoutGuard(QWidget& window, Session& session) : m_window(window), m_session(session)
{
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &LogoutGuard::commitData,
            Qt::DirectConnection);
    connect(&session, &Session::unsavedChanged, this, &LogoutGuard::blockShutdown);
}

LogoutGuard::~LogoutGuard()
{
    if (m_blocking)
        blockShutdown(false);
}

void LogoutGuard::commitData(QSessionManager& manager)
{
    if (!mayEnd(manager.allowsInteraction()))
        manager.cancel();
    manager.release();
}

bool LogoutGuard::mayEnd(bool interaction)
{
    if (!m_session.unsaved())
        return true;
    if (!interaction) {
        const QString lost = m_session.text(added::ExitCaption) + ": " + m_session.unsavedChanges();
        // Nobody may be there to answer: the program ends, and says what it leaves.
        std::fprintf(stderr, "brenvo: %s\n", lost.toLocal8Bit().constData());
        m_session.debugNote(lost);
        return true;
    }
    // The window's own exit question; "Save" keeps the window until the board confirmed.
    bool saveSent = false;
    const QMetaObject::Connection sent =
        connect(&m_session, &Session::happened, this, [&](const SessionEvent& event) {
            if (event.kind == SessionEvent::Kind::SaveSent)
                saveSent = true;
        });
    m_window.close();
    disconnect(sent);
    if (m_window.isVisible() && saveSent) {
        QEventLoop wait;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
        // The window closes itself once the save is confirmed, or tells why not.
        connect(&m_session, &Session::saveOutcome, &wait,
                [&] { QTimer::singleShot(0, &wait, &QEventLoop::quit); });
        limit.start(Session::AcknowledgementMs + 1000);
        wait.exec();
    }
    return !m_window.isVisible();
}
