#pragma once

#include "session.h"

// What the suites look at behind the session's public face: its timers and its buffer, which no
// view of the program reads.
struct SessionSeam {
    static int bufferedBytes(const Session& s) { return s.m_receiver.bufferedBytes(); }
    static bool cleanupArmed(const Session& s) { return s.m_cleanupTimer.isActive(); }
    static bool waitingForAdapter(const Session& s) { return s.m_link.watchingForDevice(); }
    static bool versionQueryRunning(const Session& s) { return s.m_sequencer.querying(); }
    static bool rescanning(const Session& s) { return s.m_sequencer.rescanning(); }
    static const LanguageTexts& texts(const Session& s) { return s.m_texts; }
    static void queryVersion(Session& s) { s.queryVersion(); }
    static void cleanupTick(Session& s) { s.cleanupTick(); }
};
