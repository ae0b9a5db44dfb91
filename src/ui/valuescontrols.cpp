/*
 * Carries a board's values between a session and files on disk, and gives the window's undo and
 * redo steps their state and their failure messages. Saving checks that the values are live, takes
 * a note, copies the values and only then asks for a path. The open dialog, dropped files and
 * board information all meet in open, which shows one comparison window per visible path. Undo and
 * redo leave a mark in m_stepping that the session's applyFinished signal later takes up, so the
 * mark must be set before the step starts.
 */
#include "valuescontrols.h"

#include "boardinfo.h"
#include "comparewindow.h"
#include "filedrops.h"
#include "formbuilder.h"
#include "mainwindow.h"
#include "messageboxes.h"
#include "session.h"
#include "valuesnotedialog.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMimeData>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace
{

// The folder the file dialogs start in: the last one used in this run, at first the documents
// folder, or home where there is none.
QString StartFolder(const QString& last)
{
    // The folder may have been removed or unplugged since it was last used, so it is tested again
    // each time.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// A reason inside the menu item's sentence: "the values are not live".
QString InBrackets(const QString& reason)
{
    // A capital second letter marks an abbreviation, which keeps its first: "The values" becomes
    // "the values", while "USB" stays as it is. The size test also keeps an empty reason from
    // being indexed.
    if (reason.size() > 1 && reason[1].isLower())
        return reason.front().toLower() + reason.mid(1);
    return reason;
}

} // namespace

// The four actions are dereferenced here, so the window must already hold them under these names.
// As a child of the window, this object is deleted with it.
ValuesControls::ValuesControls(Session& session, MessageBoxes& boxes, QMainWindow& window)
    : QObject(&window), m_session(session), m_boxes(boxes), m_window(window),
      mSaveValues(*form::Find<QAction>(&window, "mSaveValues")),
      mOpenValues(*form::Find<QAction>(&window, "mOpenValues")),
      mUndoStep(*form::Find<QAction>(&window, "mUndoStep")),
      mRedoStep(*form::Find<QAction>(&window, "mRedoStep"))
{
    // A dropped file goes straight to open, so unlike the open dialog it leaves m_folder alone.
    new FileDrops(m_window, ValuesFileSuffix, [this](const QString& path) { open(path); });
    connect(&m_session, &Session::linkChanged, this, &ValuesControls::showItems);
    connect(&m_session, &Session::displayChanged, this, &ValuesControls::showItems);
    connect(&m_session, &Session::portChanged, this, &ValuesControls::showItems);
    connect(&m_session, &Session::undoChanged, this, &ValuesControls::showItems);
    // This fires for other applies too; undoEnded ignores those because no step is marked. A stop
    // or the operator's own step counts as a good end here.
    connect(&m_session, &Session::applyFinished, this, [this](const ApplyResult& result) {
        undoEnded(result.ok() || result.end == ApplyEnd::Stopped ||
                      result.end == ApplyEnd::OperatorStep,
                  result.reason);
    });
    showItems();
}

void ValuesControls::showItems()
{
    // One string serves as both switch and reason: empty means the values can be saved.
    const QString unavailable = m_session.valuesUnavailable();
    const QString text =
        unavailable.isEmpty()
            ? m_session.text(added::SaveValuesMenu)
            : m_session.text(added::SaveValuesUnavailableMenu).arg(InBrackets(unavailable));
    if (mSaveValues.text() != text)
        mSaveValues.setText(text);
    mSaveValues.setEnabled(unavailable.isEmpty());
    mUndoStep.setEnabled(m_session.canUndo());
    mRedoStep.setEnabled(m_session.canRedo());
}

void ValuesControls::saveValues()
{
    if (!m_session.liveValues()) {
        m_boxes.warning(
            &m_window, m_session.text(added::SaveValuesTitle),
            m_session.text(added::SaveValuesNotLive).arg(m_session.valuesUnavailable()));
        return;
    }
    TfrmValuesNote dialog(m_session, &m_window);
    if (!m_boxes.run(dialog))
        return;
    // The values of the moment the note was confirmed.
    if (!m_session.liveValues()) {
        m_boxes.warning(
            &m_window, m_session.text(added::SaveValuesTitle),
            m_session.text(added::SaveValuesNotLive).arg(m_session.valuesUnavailable()));
        return;
    }
    // The values are fixed before the file dialog opens, so changes on the board while it is up do
    // not reach the file. The suggested name carries their own time: values taken at 14:05:09 end
    // in -140509.
    const ValuesFile values = m_session.valuesFile(dialog.note());
    const QString folder = StartFolder(m_folder);
    const QString name =
        "brenvo-values-" + values.time.toString("yyyyMMdd-HHmmss") + "." + ValuesFileSuffix;
    QString path =
        m_boxes.saveFileName(&m_window, m_session.text(added::SaveValuesFileTitle),
                             QDir(folder).filePath(name), m_session.text(added::ValuesFilter));
    if (path.isEmpty())
        return;
    // Case is ignored, so an upper-case suffix is accepted, while "notes.txt" keeps its ending and
    // gets the suffix after it.
    if (QFileInfo(path).suffix().compare(ValuesFileSuffix, Qt::CaseInsensitive) != 0) {
        path += QString(".") + ValuesFileSuffix;
        // The file dialog asked about the name without it.
        if (QFileInfo::exists(path) &&
            m_boxes.choose(
                &m_window, m_session.text(added::SaveValuesTitle),
                m_session.text(added::SaveValuesReplace).arg(QDir::toNativeSeparators(path)),
                {m_session.text(added::ValuesReplaceButton),
                 m_session.text(added::ValuesCancelButton)},
                1) != 0)
            return;
    }
    m_folder = QFileInfo(path).absolutePath();
    QSaveFile file(path);
    const QByteArray bytes = WriteValuesFile(values);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed open, a
    // short write or a failed commit leaves an earlier file of that name as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_boxes.error(&m_window, ApplicationTitle,
                      m_session.text(added::SaveValuesFailed)
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}

void ValuesControls::openValues()
{
    const QString folder = StartFolder(m_folder);
    const QString path = m_boxes.openFileName(&m_window, m_session.text(added::OpenValuesTitle),
                                              folder, m_session.text(added::ValuesFilter));
    if (path.isEmpty())
        return;
    m_folder = QFileInfo(path).absolutePath();
    open(path);
}

TfrmCompare* ValuesControls::open(const QString& path)
{
    // Read before any window is touched: an unreadable file leaves a comparison already open with
    // its old contents, and the caller gets null.
    const ValuesFileRead read = ReadValuesFileAt(path);
    if (!read.values) {
        m_boxes.error(&m_window, ApplicationTitle,
                      m_session.text(added::ValuesFileUnreadable)
                          .arg(QDir::toNativeSeparators(path), read.problem));
        return nullptr;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    TfrmCompare* compare = nullptr;
    // A closed comparison can still be a child until its deferred deletion runs, so hidden ones
    // are passed over.
    for (TfrmCompare* open : m_window.findChildren<TfrmCompare*>()) {
        if (open->path() == absolute && open->isVisible())
            compare = open;
    }
    if (compare) {
        compare->setFile(*read.values);
    } else {
        compare = new TfrmCompare(m_session, m_boxes, absolute, *read.values, &m_window);
        compare->setAttribute(Qt::WA_DeleteOnClose);
        // Only a new window is placed; one already open stays where the operator put it.
        place(*compare);
    }
    compare->show();
    compare->raise();
    compare->activateWindow();
    return compare;
}

void ValuesControls::place(TfrmCompare& compare) const
{
    // Beside the main window where the screen has room, so that both are in sight; each further
    // one a step down and right of the last.
    compare.adjustSize();
    const QRect main = m_window.frameGeometry();
    const QScreen* screen = m_window.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = compare.frameSize().expandedTo(compare.sizeHint());
    // The new window is already a child and counts itself, hence the one less: the first gets no
    // offset, the third 48 pixels each way.
    const int others = int(m_window.findChildren<TfrmCompare*>().size()) - 1;
    QPoint at(main.right() + 1, main.top());
    // Right side first, then left. With a screen ending at 1919 and the main window from 900 to
    // 1399, a width of 500 fits at 1400, while 600 would reach 2000 and goes to 300.
    if (at.x() + size.width() > area.right())
        at.setX(main.left() - size.width());
    if (at.x() < area.left())
        return; // no room beside it: over it, as a dialog is
    at += QPoint(24, 24) * others;
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires;
    // a window larger than the screen lands at its top left.
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
    compare.move(at);
}

void ValuesControls::restore(const QString& path)
{
    if (TfrmCompare* compare = open(path))
        compare->restore();
}

void ValuesControls::undo()
{
    // Marked before the call because the step may finish inside it. If nothing is running
    // afterwards the mark is cleared, or a later apply that fails would be reported as a failed
    // undo.
    m_stepping = Stepping::Undo;
    m_session.undo();
    if (!m_session.applying())
        m_stepping = Stepping::None; // it ended at once, or never began
}

void ValuesControls::redo()
{
    m_stepping = Stepping::Redo;
    m_session.redo();
    if (!m_session.applying())
        m_stepping = Stepping::None;
}

void ValuesControls::undoEnded(bool ok, const QString& reason)
{
    // Taken and cleared in one go, so the silent return leaves no mark behind either.
    const Stepping stepping = std::exchange(m_stepping, Stepping::None);
    // The operator's own Escape or step needs no word; anything else is told.
    if (stepping == Stepping::None || ok)
        return;
    const bool undo = stepping == Stepping::Undo;
    m_boxes.warning(
        &m_window,
        form::WithoutAccessKey(m_session.text(undo ? added::UndoStepMenu : added::RedoStepMenu)),
        m_session.text(undo ? added::UndoFailed : added::RedoFailed)
            .arg(reason.isEmpty() ? m_session.text(added::ApplyNoReason) : reason));
}

void ValuesControls::follow(TfrmBoardInfo& info)
{
    // Each call adds its own connections, so call this once per window; a second call would open
    // each file twice.
    connect(&info, &TfrmBoardInfo::compareRequested, this,
            [this](const QString& path) { open(path); });
    connect(&info, &TfrmBoardInfo::restoreRequested, this,
            [this](const QString& path) { restore(path); });
}
