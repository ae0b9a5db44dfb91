#pragma once

#include "session.h"

#include <QDialog>
#include <QString>

class MessageBoxes;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

// The values in the board's units, as the comparison, the note dialog and board information
// show them: "25.10 % (128)", "200 %".
QString BaseValueText(int raw);
QString ColdstartValueText(int percent);

// The board against a values file: one row per value and per identity text, the board's, the
// file's and the difference in words, following the board live; and the verified apply of the
// file's values. Not modal; several may be open. Everything from the file and the board is shown
// as plain text.
class TfrmCompare : public QDialog
{
    Q_OBJECT
public:
    TfrmCompare(Session& session, MessageBoxes& boxes, const QString& path, const ValuesFile& file,
                QWidget* parent = nullptr);

    const QString& path() const { return m_path; }
    const ValuesFile& file() const { return m_file; }
    // The file read again.
    void setFile(const ValuesFile& file);
    // Apply to the board: asks what needs asking, then applies, saves and verifies.
    void startApply();
    // The same after asking whether to bring the board back to the file's values (a restore
    // point's).
    void restore();
    bool applyRunning() const { return m_applying; }
    // Texts of the language in use.
    void retranslate();

protected:
    // Escape, and closing, stop an apply that runs; the window stays until it has ended.
    void reject() override;

private:
    void refresh();
    void fitTable();
    void showApplyState();
    void progressed(const ApplyProgress& progress);
    void finished(const ApplyResult& result);
    BoardValues target() const { return {m_file.baseRaw, m_file.coldstartPercent}; }
    // The board's product id when it and the file's are both known and differ.
    std::optional<QString> otherBoard() const;

    Session& m_session;
    MessageBoxes& m_boxes;
    QString m_path;
    ValuesFile m_file;
    bool m_applying = false; // this window's apply runs
    bool m_fitted = false;   // the table was sized once
    QLabel* m_otherBoard = nullptr;
    QLabel* m_fileLabel = nullptr;
    QLabel* m_fileValue = nullptr;
    QLabel* m_timeLabel = nullptr;
    QLabel* m_timeValue = nullptr;
    QLabel* m_noteLabel = nullptr;
    QLabel* m_noteValue = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_why = nullptr;    // why Apply cannot be pressed now
    QLabel* m_result = nullptr; // how the last apply ended
    QProgressBar* m_progress = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_rescan = nullptr;
    QPushButton* m_close = nullptr;
};
