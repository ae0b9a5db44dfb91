#pragma once

#include "sessionwindow.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <string>

// The session's boxes, one at a time: a box asked for while another is open, or while the port's
// bytes are being handled, waits and is shown from the event loop, whose box then goes on reading
// the port. Boxes do not stand on one another.
class BoxQueue : public QObject
{
    Q_OBJECT
public:
    struct Box {
        enum class Kind { Error, SaveResult, Notice } kind;
        QString caption;
        QString text;                // an error's informative text
        std::string message;         // an error's
        std::function<void()> after; // once it was closed
    };

    explicit BoxQueue(SessionWindow& window, QObject* parent = nullptr)
        : QObject(parent), m_window(&window)
    {
    }
    void setWindow(SessionWindow& window) { m_window = &window; }

    // Shown now when `now` and no box is open; otherwise after what is open and waiting.
    void show(Box box, bool now);
    // An error box is open: further errors go to the debug log.
    bool errorOpen() const { return m_errorOpen; }
    void clear() { m_waiting.clear(); }

private:
    void present(Box& box);
    void showWaiting();

    SessionWindow* m_window;
    std::deque<Box> m_waiting;
    bool m_open = false;
    bool m_errorOpen = false;
};
