/*
 * Builds a small form in which the session supplies the shown values and the user supplies the
 * note. The constructor ties two of the session's signals to showValues, which rebuilds the
 * label's text from the session's current state and keeps no copy of the values. A caller can fill
 * the field with setNote before showing the dialog and read it with note afterwards.
 */
#include "valuesnotedialog.h"

#include "comparewindow.h"
#include "session.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmValuesNote::TfrmValuesNote(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName("frmValuesNote");
    setWindowTitle(m_session.text(added::SaveValuesTitle));
    auto* layout = new QVBoxLayout(this);
    m_values = new QLabel(this);
    m_values->setObjectName("lblValuesToKeep");
    // Without this QLabel guesses the format, and text that looks like markup would be rendered as
    // such.
    m_values->setTextFormat(Qt::PlainText);
    m_values->setWordWrap(true);
    layout->addWidget(m_values);
    auto* label = new QLabel(m_session.text(added::SaveValuesNote), this);
    label->setObjectName("lblValuesNote");
    layout->addWidget(label);
    m_note = new QLineEdit(this);
    m_note->setObjectName("edtValuesNote");
    // The limit holds for setNote as well as for typing: QLineEdit cuts a longer text to this
    // length.
    m_note->setMaxLength(ValuesFileNoteLimit);
    m_note->setMinimumWidth(360);
    label->setBuddy(m_note);
    layout->addWidget(m_note);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        buttons->addButton(m_session.text(added::OkButton), QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnValuesNoteOk");
    ok->setDefault(true); // Enter in the note confirms it
    buttons->addButton(m_session.text(added::CancelButton), QDialogButtonBox::RejectRole)
        ->setObjectName("btnValuesNoteCancel");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(&m_session, &Session::displayChanged, this, &TfrmValuesNote::showValues);
    connect(&m_session, &Session::linkChanged, this, &TfrmValuesNote::showValues);
    // The signals tell of changes only, so the first text has to be set here.
    showValues();
    m_note->setFocus(Qt::OtherFocusReason);
}

QString TfrmValuesNote::note() const
{
    return m_note->text();
}

void TfrmValuesNote::setNote(const QString& note)
{
    m_note->setText(note);
}

void TfrmValuesNote::showValues()
{
    // Empty when there are no live values; the label then shows the session's reason instead of
    // numbers.
    const std::optional<BoardValues> values = m_session.liveValues();
    const QString text = values ? m_session.text(added::SaveValuesValues)
                                      .arg(BaseValueText(values->baseRaw),
                                           ColdstartValueText(values->coldstartPercent))
                                : m_session.valuesUnavailable();
    m_values->setText(text);
    m_values->setAccessibleName(text);
}
