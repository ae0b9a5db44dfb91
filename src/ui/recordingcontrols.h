#pragma once

#include <QObject>

class MessageBoxes;
class QAction;
class QLabel;
class QMainWindow;
class QTimer;
class Recorder;
class Session;

// The recording of a drive as the window offers it, over the widget-free Recorder it owns: the
// File menu's item (Record... or Stop recording), the file dialog and the folder it proposes,
// the REC mark at the menu bar's right end with the time it has run, and the one box of a
// recording that failed or fell behind. Its names are the window's: mRecord, lblRecording,
// tRecording.
class RecordingControls : public QObject
{
    Q_OBJECT
public:
    // The item is the window's, from its menu rows; the mark goes in the window's menu bar.
    RecordingControls(Session& session, MessageBoxes& boxes, QMainWindow& window, QAction& item);

    // The menu item: a file chosen and a recording started, or the one that runs stopped.
    void toggle();
    // The one that runs ended as the operator would end it; the disk is not waited for.
    void stop();
    // The menu item's text and the REC mark, in the language in use.
    void showRecording();

private:
    Session& m_session;
    MessageBoxes& m_boxes;
    QMainWindow& m_window;
    QAction& mRecord;
    Recorder* m_recorder = nullptr;
    // "REC" and the time it has run, while a recording runs, at the menu bar's right end: the
    // normal window's status bar has no room left beside its panels and marks.
    QLabel* lblRecording = nullptr;
    QTimer* tRecording = nullptr; // runs only while a recording does
};
