/*
 * Takes the note for a marker the session has already set. mark() stores the marker's number in
 * m_number and opens the box; Enter, Escape and closing all end in keep(), which passes the note
 * on or leaves it out, sets the number back to 0 and hides the box.
 */
#include "markerbox.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

MarkerBox::MarkerBox(Session& session, const QList<QAction*>& keys, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_session(session)
{
    setObjectName("frmMarker");
    // An open box does not keep the application running once the last main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    addActions(keys);
    auto* layout = new QVBoxLayout(this);
    m_prompt = new QLabel(this);
    m_prompt->setWordWrap(true);
    m_prompt->setTextFormat(Qt::PlainText);
    m_note = new QLineEdit(this);
    m_note->setObjectName("edtMarkerNote");
    m_note->setMaxLength(200);
    m_prompt->setBuddy(m_note);
    layout->addWidget(m_prompt);
    layout->addWidget(m_note);
    connect(m_note, &QLineEdit::returnPressed, this, [this] { keep(true); });
    connect(&m_session, &Session::languageChanged, this, &MarkerBox::retranslate);
    resize(360, sizeHint().height());
}

void MarkerBox::mark()
{
    // A marker still pending gets its typed text first, as the lines below overwrite its number
    // and clear the field.
    if (m_number != 0)
        keep(true);
    m_number = m_session.mark();
    m_note->clear();
    retranslate();
    show();
    raise();
    activateWindow();
    m_note->setFocus();
}

void MarkerBox::keep(bool withNote)
{
    // 0 means nothing is pending, so a close after Enter or Escape does nothing more.
    if (m_number == 0)
        return;
    if (withNote)
        m_session.noteMarker(m_number, m_note->text());
    m_number = 0;
    hide();
}

void MarkerBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        keep(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

void MarkerBox::closeEvent(QCloseEvent* event)
{
    keep(false); // closed by its title bar: the marker stays, without a note
    QWidget::closeEvent(event);
}

void MarkerBox::retranslate()
{
    const QString title = m_session.text(added::MarkTitle).arg(m_number);
    setWindowTitle(title);
    m_prompt->setText(m_session.text(added::MarkPrompt));
    m_note->setAccessibleName(title);
}
