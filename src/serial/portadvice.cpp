#include "portadvice.h"

#include "addedtexts.h"
#include "cp1250.h"

namespace
{

QString Text(const DeviceState& state, const AddedText& text)
{
    const std::u16string decoded = DecodeCp1250Utf16(LanguageText(state, text));
    return QString::fromUtf16(decoded.data(), qsizetype(decoded.size()));
}

// Joining these would give far more than the port: root's files, or writing to every terminal.
bool MayBeJoined(const QString& group)
{
    return group != "root" && group != "tty";
}

QString PermissionAdvice(const DeviceState& state, const PortFacts& facts)
{
    const QString& path = facts.path;
    if (!facts.unsearchableFolder.isEmpty())
        return Text(state, added::Folder).arg(path, facts.unsearchableFolder);
    // Where the mode is not the cause (an access list, a security module), no reason is given.
    if (!facts.exists || facts.othersMayReadWrite)
        return Text(state, added::Denied).arg(path);
    if (facts.groupMayReadWrite && MayBeJoined(facts.group)) {
        if (!facts.inGroupInDatabase) {
            return Text(state, added::NoPermission).arg(path, facts.group) + "\n\nsudo adduser " +
                   facts.user + " " + facts.group;
        }
        if (!facts.inGroupInSession)
            return Text(state, added::LogInAgain).arg(path, facts.group);
        return Text(state, added::Denied).arg(path);
    }
    if (!facts.ownerMayReadWrite) {
        return Text(state, added::Nobody)
            .arg(path, QString::number(facts.mode, 8).rightJustified(4, '0'));
    }
    if (!facts.userIsOwner)
        return Text(state, added::OnlyOwner).arg(path, facts.owner);
    return Text(state, added::Denied).arg(path);
}

} // namespace

QString PortAdvice(const DeviceState& state, const PortFacts& facts, ECommError::Kind kind,
                   int code, bool wentAway)
{
    using Kind = ECommError::Kind;
    const QString& path = facts.path;
    QString advice;
    switch (kind) {
    case Kind::NoPermission:
        advice = PermissionAdvice(state, facts);
        break;
    case Kind::NoDevice:
        // An empty name is no port at all: where to choose one says more than "no port ''".
        advice = path.isEmpty()
                     ? Text(state, added::NoPortChosen)
                     : Text(state, facts.deviceManager ? added::NoPort : added::NoDevice).arg(path);
        break;
    case Kind::Busy: {
        const QString holder =
            facts.holder ? Text(state, added::Holder)
                               .arg(facts.holder->program, QString::number(facts.holder->pid))
                         : Text(state, added::AnotherProgram);
        advice = Text(state, added::Busy).arg(path, holder);
        break;
    }
    case Kind::NotSerial:
        advice = Text(state, added::NotSerial).arg(path);
        break;
    case Kind::NotReady:
        advice = Text(state, added::NotReady).arg(path);
        break;
    case Kind::WentAway:
    case Kind::Other:
        break;
    }
    if (kind == Kind::WentAway || (wentAway && code > 0)) {
        const QString away = Text(state, added::WentAway).arg(path);
        advice = advice.isEmpty() ? away : away + " " + advice;
    }
    return advice;
}
