#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QString>

class QTemporaryDir;

// The channel of the program started by the suite, in `folder` where the system allows, with
// what the program must be given to use it.
QString ProgramsChannel(const QTemporaryDir& folder, QProcessEnvironment& environment);

// Hands `path` over from a thread of its own, as another program would, while this thread serves
// the listener; whether the listener took it.
bool HandOver(const QString& channel, const QString& path);

class TestHandOff : public QObject
{
    Q_OBJECT
private slots:
    void handsAPathOver_data();
    void handsAPathOver();
    void refusesWhatIsNotAPath_data();
    void refusesWhatIsNotAPath();
    void oneMessageAConnection();
    void nothingListens();
    void oneListenerToAChannel();
    void startsAtOnceAreServedInTurn();
    void channelIsTheUsersOnly();
    void socketLeftByACrashIsReplaced();
    void startWithAFileHandsItOver();
    void startWithoutAFileListens();
};
