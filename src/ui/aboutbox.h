#pragma once

#include <QDialog>

class Session;

// Help > About: the version, the build's date, the Qt the program runs on, the program's licence
// and where the installer put the other parts' licences and notices, and where the settings and
// the user's data are. All of it plain text, selectable to copy; modal.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    TfrmAbout(const Session& session, QWidget* parent = nullptr);

    // What the box says, as plain text.
    QString text() const;
};
