#include "portadvice.h"

#include "addedtexts.h"
#include "cp1250.h"

namespace
{

QString Text(const LanguageTexts& texts, const AddedText& text)
{
    const std::u16string decoded = DecodeCp1250Utf16(LanguageText(texts, text));
    return QString::fromUtf16(decoded.data(), qsizetype(decoded.size()));
}

// Joining these would give far more than the port: root's files, or writing to every terminal.
bool MayBeJoined(const QString& group)
{
    return group != "root" && group != "tty";
}

QString PermissionAdvice(const LanguageTexts& texts, const PortFacts& facts)
{
    const QString& path = facts.path;
    if (!facts.unsearchableFolder.isEmpty())
        return Text(texts, added::Folder).arg(path, facts.unsearchableFolder);
    // Where the mode is not the cause (an access list, a security module), no reason is given.
    if (!facts.exists || facts.othersMayReadWrite)
        return Text(texts, added::Denied).arg(path);
    if (facts.groupMayReadWrite && MayBeJoined(facts.group)) {
        if (!facts.inGroupInDatabase) {
            return Text(texts, added::NoPermission).arg(path, facts.group) + "\n\nsudo adduser " +
                   facts.user + " " + facts.group;
        }
        if (!facts.inGroupInSession)
            return Text(texts, added::LogInAgain).arg(path, facts.group);
        return Text(texts, added::Denied).arg(path);
    }
    if (!facts.ownerMayReadWrite) {
        return Text(texts, added::Nobody)
            .arg(path, QString::number(facts.mode, 8).rightJustified(4, '0'));
    }
    if (!facts.userIsOwner)
        return Text(texts, added::OnlyOwner).arg(path, facts.owner);
    return Text(texts, added::Denied).arg(path);
}

} // namespace

QString PortAdvice(const LanguageTexts& texts, const PortFacts& facts, ECommError::Kind kind,
                   int code, bool wentAway)
{
    using Kind = ECommError::Kind;
    const QString& path = facts.path;
    QString advice;
    switch (kind) {
    case Kind::NoPermission:
        advice = PermissionAdvice(texts, facts);
        break;
    case Kind::NoDevice:
        // An empty name is no port at all: where to choose one says more than "no port ''".
        advice = path.isEmpty()
                     ? Text(texts, added::NoPortChosen)
                     : Text(texts, facts.deviceManager ? added::NoPort : added::NoDevice).arg(path);
        break;
    case Kind::Busy: {
        const QString holder =
            facts.holder ? Text(texts, added::Holder)
                               .arg(facts.holder->program, QString::number(facts.holder->pid))
                         : Text(texts, added::AnotherProgram);
        advice = Text(texts, added::Busy).arg(path, holder);
        break;
    }
    case Kind::NotSerial:
        advice = Text(texts, added::NotSerial).arg(path);
        break;
    case Kind::NotReady:
        advice = Text(texts, added::NotReady).arg(path);
        break;
    case Kind::WentAway:
    case Kind::Other:
        break;
    }
    if (kind == Kind::WentAway || (wentAway && code > 0)) {
        // It says what to do about a missing device itself: the advice is not given twice.
        const QString away = Text(texts, added::WentAway).arg(path);
        advice = advice.isEmpty() || kind == Kind::NoDevice ? away : away + " " + advice;
    }
    return advice;
}
