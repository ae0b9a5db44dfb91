#pragma once

#include "session.h"

#include <QDialog>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

// Board information: what the board has told about itself, its port and link, as "label: value"
// rows a screen reader reads as they stand, and the last saves from the restore points, each to
// compare with the board or to restore. Not modal; it follows the session while it is open. Every
// value is the board's own text, shown as plain text.
// A board's text with its control characters as visible escapes ("\x07" for a bell).
QString VisibleControls(const QString& text);

class TfrmBoardInfo : public QDialog
{
    Q_OBJECT
public:
    TfrmBoardInfo(Session& session, QWidget* parent = nullptr);

    // The rows as plain text, one "label: value" a line, as Copy puts them on the clipboard.
    QString text() const;
    // The same, brought up to date first: also of a box not shown (the support report's).
    QString currentText();
    // Texts of the language in use.
    void retranslate();

    // The restore points shown, newest first.
    static constexpr int SavesShown = 10;

signals:
    // The chosen restore point's comparison, and its restore.
    void compareRequested(const QString& path);
    void restoreRequested(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void fill();
    void refreshSaves();
    void showSaveButtons();
    QString chosenSave() const;

    Session& m_session;
    std::vector<std::pair<QLabel*, QLabel*>> m_rows;
    QListWidget* m_saves = nullptr;
    QLabel* m_savesLabel = nullptr;
    QPushButton* m_compare = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_rescan = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_close = nullptr;
};
