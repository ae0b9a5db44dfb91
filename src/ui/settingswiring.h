#pragma once

#include <QString>

class Session;
class TfrmSettings;

// The settings dialog wired to the session, once for the window and its tests alike: the port
// chosen goes to the session, Find board is told the link's port and whether the board answers
// there, a port in use is marked when it is not there, and the dialog's texts follow the
// session's language.
void ConnectSettingsDialog(TfrmSettings& dialog, Session& session);

// The port the dialog opens with: the session's, or none before one was chosen.
QString PortInUse(const Session& session);
