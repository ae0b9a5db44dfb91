#pragma once

#include "boardfeed.h"

// An event as the session tells it: a link event with the state it brings, any other while the
// board answers.
inline SessionEvent TestEvent(const QDateTime& time, SessionEvent::Kind kind,
                              const QString& detail = {})
{
    const LinkState link = kind == SessionEvent::Kind::LinkClosed   ? LinkState::NoPort
                           : kind == SessionEvent::Kind::LinkSilent ? LinkState::Silent
                                                                    : LinkState::Answering;
    return SessionEvent{kind, time, detail, link};
}
