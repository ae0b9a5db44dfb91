#pragma once

#include <QObject>
#include <QString>

class MessageBoxes;
class QAction;
class QMainWindow;
class Session;
class TfrmBoardInfo;
class TfrmCompare;

// Values files as the window offers them: File > Save values as... (the note dialog, the file
// dialog, the atomic write), File > Open values... and a .brenvo file dropped on the window (each
// a comparison window, TfrmCompare), board information's Compare and Restore of a restore point,
// and Parameters > Undo step and Redo step. The menu items are the window's, from its rows:
// mSaveValues, mOpenValues, mUndoStep, mRedoStep.
class ValuesControls : public QObject
{
    Q_OBJECT
public:
    ValuesControls(Session& session, MessageBoxes& boxes, QMainWindow& window);

    void saveValues();
    // The file dialog, then the file's comparison.
    void openValues();
    // The file's comparison, or one box naming the file and what is wrong with it; a comparison
    // of the same file that is open already is read again and raised. Sends nothing.
    TfrmCompare* open(const QString& path);
    // The file's comparison, then its verified apply, asking first.
    void restore(const QString& path);
    void undo();
    void redo();
    // Board information's Compare and Restore.
    void follow(TfrmBoardInfo& info);
    // The items' texts in the language in use, and whether they can be chosen now.
    void showItems();

private:
    void undoEnded(bool ok, const QString& reason);
    void place(TfrmCompare& compare) const;

    Session& m_session;
    MessageBoxes& m_boxes;
    QMainWindow& m_window;
    QAction& mSaveValues;
    QAction& mOpenValues;
    QAction& mUndoStep;
    QAction& mRedoStep;
    QString m_folder; // of the last values file saved or opened in this run
    enum class Stepping { None, Undo, Redo } m_stepping = Stepping::None;
};
