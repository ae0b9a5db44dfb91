#pragma once

#include <QDateTime>

// What the operator sees of the link at a glance.
enum class LinkState {
    NoPort,    // no port open
    Silent,    // open, and no line from the board for a while (or ever since opening)
    Answering, // a line from the board within the last few seconds
};

// Whether a value on screen is the board's current one.
enum class ValuesAge {
    NotReadYet, // not reported by a board on this port yet: what is shown is no board's
    LastKnown,  // reported, but the board has gone quiet or away since
    Live,       // reported since the port was opened, and the board has answered ever since
};

// The age of each value the window shows.
struct ValueAges {
    ValuesAge base = ValuesAge::NotReadYet;
    ValuesAge coldstart = ValuesAge::NotReadYet;
    ValuesAge powerupCount = ValuesAge::NotReadYet;
    ValuesAge firmware = ValuesAge::NotReadYet; // its version and date
    bool operator==(const ValueAges&) const = default;
};

struct LinkStatus {
    LinkState state = LinkState::NoPort;
    // Live while the board answers, else last known once any value was read, else not read yet.
    ValuesAge values = ValuesAge::NotReadYet;
    ValueAges ages;
    QDateTime since; // Silent: the board's last line, or the opening when none came since (UTC)
    // Open to the demo board inside the program: what answers is no board.
    bool demo = false;
    bool operator==(const LinkStatus&) const = default;
};
