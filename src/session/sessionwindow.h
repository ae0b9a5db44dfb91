#pragma once

#include <QString>

#include <string>

// What the session needs of the one window: its boxes and its log panes.
class SessionWindow
{
public:
    virtual ~SessionWindow() = default;
    // The standard error box, modal: the message as the error put it, and what exactly failed
    // and what to do about it (may be empty).
    virtual void showErrorBox(const std::string& message, const QString& informative) = 0;
    // The save result's box, modal.
    virtual void showSaveResult(const QString& caption, const QString& text) = 0;
    // Something the operator must know of, in a modal box (a restart that lost what was not
    // saved).
    virtual void showNotice(const QString& caption, const QString& text) = 0;
    // While held, log lines wait and reach the panes in one edit on release.
    virtual void holdLogs() = 0;
    virtual void releaseLogs() = 0;
    virtual void appendProtocolLog(const QString& line) = 0;
    virtual void appendDebugLog(const QString& line) = 0;
};
