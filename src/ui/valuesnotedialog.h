#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// File > Save values as...: the operator's note for the file (fuel, measured blend, car), above
// the values it will keep, which follow the board while the dialog is open. Modal; it hands back
// the note and touches nothing else.
class TfrmValuesNote : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmValuesNote(Session& session, QWidget* parent = nullptr);

    QString note() const;
    void setNote(const QString& note);

private:
    void showValues();

    Session& m_session;
    QLabel* m_values = nullptr;
    QLineEdit* m_note = nullptr;
};
