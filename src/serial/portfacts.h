#pragma once

#include "ecommerror.h"

#include <QString>

#include <optional>
#include <string>

// What the system tells about a port that would not open: the facts its advice is made of.
// Each platform's file gathers them; what a platform cannot tell stays at its default.
struct PortFacts {
    QString path; // as the operator knows it: the node's path, or the port's name (COM3)
    // The system shows its ports and what they are called in a Device Manager.
    bool deviceManager = false;

    // The node, links followed.
    bool exists = false;
    bool characterDevice = false;
    bool folder = false;
    bool regularFile = false;
    QString owner; // names; numbers where the user database has none
    QString group;
    unsigned mode = 0; // the permission bits
    bool ownerMayReadWrite = false;
    bool groupMayReadWrite = false;
    bool othersMayReadWrite = false;

    // The account that runs the program.
    QString user;
    bool userIsOwner = false;
    bool inGroupInDatabase = false; // the node's group, as the user database has it
    bool inGroupInSession = false;  // the node's group, among the running session's groups
    QString unsearchableFolder;     // the first folder on the path that the account may not enter

    // The program holding the port: the lock's owner, else one that has it open.
    struct Holder {
        QString program;
        qint64 pid = 0;
    };
    std::optional<Holder> holder;
};

// The facts the advice on that failure needs, about the port the link opened at path; the holder
// is looked for only for a busy port.
PortFacts ProbePort(const std::string& path, ECommError::Kind failure);
