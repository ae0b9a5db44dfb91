/*
 * Builds the About dialog once, in its constructor, as a column of plain-text labels with the
 * licence in a read-only editor among them, and gives the same words back as one string. No widget
 * is kept in a member: text() walks the dialog's children, so it returns what they hold. The
 * wording is taken from the session at construction.
 */
#include "aboutbox.h"

#include "aboutlicence.h"
#include "datafiles.h"
#include "session.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

QLabel* PlainLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(parent);
    // Paths and names are data: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace

TfrmAbout::TfrmAbout(const Session& session, QWidget* parent) : QDialog(parent)
{
    setObjectName("frmAbout");
    setWindowTitle(session.text(added::AboutTitle));
    auto* layout = new QVBoxLayout(this);
    // The data folder is the one that holds the history file: absolutePath() drops the file name,
    // so /home/u/x/history shows as /home/u/x.
    const QString dataFolder = QFileInfo(session.historyFile()).absolutePath();
    for (const QString& line : {QString("Brenvo injector pulse modifier"),
                                session.text(added::AboutVersion).arg(BRENVO_VERSION, BuildDate),
                                session.text(added::AboutQt).arg(qVersion())})
        layout->addWidget(PlainLabel(this, line));

    QLabel* licenceLabel = PlainLabel(this, session.text(added::AboutLicence));
    auto* licence = new QPlainTextEdit(this);
    licence->setObjectName("edtLicence");
    licence->setReadOnly(true);
    licence->setPlainText(QString::fromUtf8(LicenceText));
    licence->setAccessibleName(licenceLabel->text());
    licence->setMinimumWidth(480);
    licenceLabel->setBuddy(licence);
    layout->addWidget(licenceLabel);
    // The stretch of 1 gives the licence the spare height when the dialog grows; the labels have
    // none.
    layout->addWidget(licence, 1);

    for (const QString& line :
         {session.text(added::AboutNotices).arg(QDir::toNativeSeparators(NoticesFolder())),
          session.text(added::AboutSettings)
              .arg(QDir::toNativeSeparators(session.settingsLocation())),
          session.text(added::AboutDataFolder).arg(QDir::toNativeSeparators(dataFolder))})
        layout->addWidget(PlainLabel(this, line));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close =
        buttons->addButton(session.text(added::AboutClose), QDialogButtonBox::RejectRole);
    close->setObjectName("btnClose");
    close->setDefault(true);
    // The button's RejectRole makes the box emit rejected, so Close ends the dialog the same way
    // as Esc.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString TfrmAbout::text() const
{
    QStringList lines;
    // Direct children only, which leaves out the editor's inner widgets. They come in the order
    // they were created, so the constructor's order decides the order of the text.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto* label = qobject_cast<QLabel*>(child))
            lines << label->text();
        else if (auto* edit = qobject_cast<QPlainTextEdit*>(child))
            lines << edit->toPlainText();
    }
    return lines.join('\n');
}
