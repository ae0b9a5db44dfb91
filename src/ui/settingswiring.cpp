/*
 * Joins the settings dialog to the session through callbacks and two signal connections, so the
 * dialog asks the session for the current state whenever it needs an answer. The callbacks hold
 * references, so the session must still exist whenever the dialog uses them.
 */
#include "settingswiring.h"

#include "localisation.h"
#include "session.h"
#include "settingsdialog.h"

void ConnectSettingsDialog(TfrmSettings& dialog, Session& session)
{
    dialog.setPresence(
        [](const QString& port) { return Session::portPresent(port.toStdString()); });
    QObject::connect(&dialog, &TfrmSettings::portChosen, &session,
                     [&session](const QString& port) { session.choosePort(port.toStdString()); });
    dialog.setOwnLink([&session] {
        // With NoPort the name is left empty whatever portName() gives; any state but Answering
        // counts as no answer.
        const LinkState state = session.link().state;
        return BoardFinder::OwnLink{
            state == LinkState::NoPort ? QString() : QString::fromStdString(session.portName()),
            state == LinkState::Answering};
    });
    dialog.setTextSource([&session](const AddedText& text) { return session.text(text); });
    dialog.setPermissionAdvice(
        [&session](const QString& port) { return session.permissionAdvice(port.toStdString()); });
    QObject::connect(&session, &Session::languageChanged, &dialog, [&dialog, &session] {
        ApplyLanguage(session.languageStrings(), nullptr, &dialog);
        dialog.showFindTexts();
    });
}

QString PortInUse(const Session& session)
{
    return session.portChosen() ? QString::fromStdString(session.portName()) : QString();
}
