#include "boxqueue.h"

#include <QMetaObject>

#include <utility>

void BoxQueue::show(Box box, bool now)
{
    if (now && !m_open) {
        m_open = true;
        present(box);
        m_open = false;
        // What was asked for meanwhile.
        if (!m_waiting.empty())
            QMetaObject::invokeMethod(this, &BoxQueue::showWaiting, Qt::QueuedConnection);
        return;
    }
    m_waiting.push_back(std::move(box));
    QMetaObject::invokeMethod(this, &BoxQueue::showWaiting, Qt::QueuedConnection);
}

void BoxQueue::showWaiting()
{
    // A box open lower down this stack shows the rest when it closes.
    if (m_open)
        return;
    m_open = true;
    while (!m_waiting.empty()) {
        Box box = std::move(m_waiting.front());
        m_waiting.pop_front();
        present(box);
    }
    m_open = false;
}

void BoxQueue::present(Box& box)
{
    m_window->releaseLogs(); // the lines up to it are in view while it is open
    switch (box.kind) {
    case Box::Kind::Error:
        m_errorOpen = true;
        m_window->showErrorBox(box.message, box.text);
        m_errorOpen = false;
        break;
    case Box::Kind::SaveResult:
        m_window->showSaveResult(box.caption, box.text);
        break;
    case Box::Kind::Notice:
        m_window->showNotice(box.caption, box.text);
        break;
    }
    if (box.after)
        box.after();
}
