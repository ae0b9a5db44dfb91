#pragma once

#include "session.h"

#include <QList>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;

// The small box that takes a marker's note (F12, File > Mark, the trend's button). Not modal, and
// it never holds the main window's keys: F1 to F10 step the values while it is open. Enter keeps
// the note, Escape keeps the marker without one; a marker put while the box is open keeps the
// note typed so far for the one before.
class MarkerBox : public QWidget
{
    Q_OBJECT
public:
    MarkerBox(Session& session, const QList<QAction*>& keys, QWidget* parent = nullptr);

    // Puts a marker into the session now and asks for its note.
    void mark();
    // The marker the box asks about; 0 when it is closed.
    int number() const { return m_number; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void keep(bool withNote);
    void retranslate();

    Session& m_session;
    QLabel* m_prompt = nullptr;
    QLineEdit* m_note = nullptr;
    int m_number = 0;
};
