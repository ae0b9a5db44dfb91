/*
 * Shows what the board has reported and its latest saves in a window that stays open beside the
 * others. The Rows table pairs each label with a function that reads its value from the session;
 * the constructor makes two labels per entry, and retranslate() and fill() walk both lists by the
 * same index. The session's signals lead to refresh(), which works only while the window is
 * visible, and to refreshSaves(), which rebuilds the list from the files. Comparing and restoring
 * are only requested here, by a signal that carries the chosen save's path.
 */
#include "boardinfo.h"

#include "comparewindow.h"
#include "elidinglabel.h"
#include "formbuilder.h"
#include "interpreter.h"
#include "linkmark.h"
#include "restorepoints.h"
#include "screenfit.h"
#include "text.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

// Turns the control characters, 0x00 to 0x1F and 0x7F to 0x9F, into \x and two upper-case hex
// digits, so an escape character becomes \x1B. Everything else passes unchanged.
QString VisibleControls(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0))
            shown += "\\x" + QString("%1").arg(int(code), 2, 16, QChar('0')).toUpper();
        else
            shown += c;
    }
    return shown;
}

namespace
{

// One row: its label, and its value when the board has told it.
struct Row {
    AddedText label;
    // Returns nullopt while the board hasn't told the value; fill() then shows the "not read yet"
    // text.
    std::function<std::optional<QString>(const Session&)> value;
};

// A text of the board's, when a board on this port has reported it. Its control characters (a
// bell, an escape sequence, a backspace) are shown and copied as visible escapes: as they are,
// they would ring, recolour a terminal or eat what comes before them where they are pasted.
std::optional<QString> Told(const Session& s, unsigned flag, std::string DeviceState::*field)
{
    // The flag decides, not the field: a text reported as empty is shown empty, and a field not
    // yet reported isn't taken for a value.
    if (!(s.received() & flag))
        return std::nullopt;
    QString text = Decode(s.board().*field);
    // Must come before VisibleControls(), which would show the line end as \x0D. Only the end is
    // trimmed: a CR inside the text stays and is shown as an escape.
    while (text.endsWith('\r') || text.endsWith('\n'))
        text.chop(1); // the authors' text keeps the line's CR
    return VisibleControls(text);
}

// As Told(), for a number: without the flag, a 0 in the field would look like a reading.
std::optional<QString> Number(const Session& s, unsigned flag, std::int32_t DeviceState::*field)
{
    if (!(s.received() & flag))
        return std::nullopt;
    return QString::number(s.board().*field);
}

// The order here is the order in the window and in the copied text. The shifted flags are the bits
// above Reported::ProductId, so each shift must stay with its own field. Port and link don't wait
// for a report and have a value at any time.
const Row Rows[] = {
    {added::InfoProductId,
     [](const Session& s) { return Told(s, Reported::ProductId, &DeviceState::productId); }},
    {added::InfoProductDate,
     [](const Session& s) { return Told(s, Reported::ProductId << 1, &DeviceState::productDate); }},
    {added::InfoProductItemId,
     [](const Session& s) {
         return Told(s, Reported::ProductId << 2, &DeviceState::productItemId);
     }},
    {added::InfoControllerType,
     [](const Session& s) {
         return Told(s, Reported::ProductId << 3, &DeviceState::controllerType);
     }},
    {added::InfoProductName,
     [](const Session& s) { return Told(s, Reported::ProductId << 5, &DeviceState::productName); }},
    {added::InfoDesignPlatform,
     [](const Session& s) {
         return Told(s, Reported::ProductId << 6, &DeviceState::designPlatform);
     }},
    {added::InfoAuthors,
     [](const Session& s) { return Told(s, Reported::Authors, &DeviceState::authors); }},
    {added::InfoFirmwareVersion,
     [](const Session& s) {
         return Told(s, Reported::FirmwareVersion, &DeviceState::firmwareVersion);
     }},
    {added::InfoFirmwareDate,
     [](const Session& s) { return Told(s, Reported::FirmwareDate, &DeviceState::firmwareDate); }},
    {added::InfoEngineTemperature,
     [](const Session& s) {
         return Number(s, Reported::EngineTemperature, &DeviceState::engineTemperature);
     }},
    {added::InfoAdc,
     [](const Session& s) { return Number(s, Reported::Adc, &DeviceState::adcValue); }},
    {added::InfoPowerupCount,
     [](const Session& s) {
         return Number(s, Reported::PowerupCount, &DeviceState::powerupCount);
     }},
    {added::InfoPort,
     [](const Session& s) -> std::optional<QString> {
         return QString::fromStdString(s.portName());
     }},
    {added::InfoLink,
     [](const Session& s) -> std::optional<QString> { return s.text(LookOf(s.link()).word); }},
};

QLabel* PlainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    form::KeepFirstColumn(*label);
    return label;
}

} // namespace

TfrmBoardInfo::TfrmBoardInfo(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName("frmBoardInfo");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (std::size_t i = 0; i < std::size(Rows); ++i) {
        QLabel* label = PlainLabel(this);
        // A board's text of any length shortens with "…", the whole of it in the tip and in
        // Copy: the window stays within the screen, its buttons in reach.
        QLabel* value = new ElidingLabel(Qt::ElideRight, this);
        // The board's text is data: a "<b>" in it is shown as typed.
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // The number is the index in Rows, so moving an entry there also changes the names of the
        // widgets after it.
        value->setObjectName(QString("infoValue%1").arg(i));
        label->setBuddy(value);
        form->addRow(label, value);
        // Keeps m_rows as long as Rows and in the same order, which retranslate() and fill() rely
        // on.
        m_rows.emplace_back(label, value);
    }
    m_savesLabel = PlainLabel(this);
    m_saves = new QListWidget(this);
    m_saves->setObjectName("infoSaves");
    m_saves->setSelectionMode(QAbstractItemView::SingleSelection);
    m_saves->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Five rows in sight, the rest a scroll away: the window stays within a small screen.
    m_saves->setFixedHeight(m_saves->fontMetrics().height() * 5 + 4 * m_saves->frameWidth() + 8);
    m_savesLabel->setBuddy(m_saves);
    auto* saves = new QVBoxLayout;
    saves->addWidget(m_saves);
    auto* saveButtons = new QHBoxLayout;
    m_compare = new QPushButton(this);
    m_compare->setObjectName("btnInfoCompare");
    m_restore = new QPushButton(this);
    m_restore->setObjectName("btnInfoRestore");
    for (QPushButton* button : {m_compare, m_restore}) {
        // In a dialog an auto-default button can be pressed by Enter. Switched off, so that Enter
        // on a save only activates the row and can't start a restore as well.
        button->setAutoDefault(false);
        saveButtons->addWidget(button);
    }
    saveButtons->addStretch();
    saves->addLayout(saveButtons);
    form->addRow(m_savesLabel, saves);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    m_rescan = new QPushButton(this);
    m_rescan->setObjectName("btnInfoRescan");
    m_copy = new QPushButton(this);
    m_copy->setObjectName("btnInfoCopy");
    m_close = new QPushButton(this);
    m_close->setObjectName("btnInfoClose");
    buttons->addStretch();
    for (QPushButton* button : {m_rescan, m_copy, m_close}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(m_rescan, &QPushButton::clicked, this, [this] { m_session.rescan(); });
    connect(m_copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(text()); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_compare, &QPushButton::clicked, this, [this] {
        // An empty path means there is nothing to act on: no current row, the "no saves" row or a
        // save that couldn't be read.
        if (const QString path = chosenSave(); !path.isEmpty())
            emit compareRequested(path);
    });
    connect(m_restore, &QPushButton::clicked, this, [this] {
        if (const QString path = chosenSave(); !path.isEmpty())
            emit restoreRequested(path);
    });
    // Enter or a double click on a save compares it; restoring is always the button's.
    connect(m_saves, &QListWidget::itemActivated, this, [this] {
        if (const QString path = chosenSave(); !path.isEmpty())
            emit compareRequested(path);
    });
    connect(m_saves, &QListWidget::currentRowChanged, this, [this] { showSaveButtons(); });
    // Each batch of the board's lines, a change of the link or of the port; the saves only when
    // one was answered, as they are read from their file.
    connect(&m_session, &Session::displayChanged, this, [this] { refresh(); });
    connect(&m_session, &Session::linkChanged, this, [this] { refresh(); });
    connect(&m_session, &Session::portChanged, this, [this] { refresh(); });
    connect(&m_session, &Session::saveOutcome, this, [this] { refreshSaves(); });
    connect(&m_session, &Session::languageChanged, this, [this] { retranslate(); });
    // Last, as it writes to all the widgets made above. The row values wait for showEvent(), since
    // the window isn't visible yet.
    retranslate();
}

void TfrmBoardInfo::retranslate()
{
    setWindowTitle(m_session.text(added::BoardInfoTitle));
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].first->setText(m_session.text(Rows[i].label) + ":");
    m_savesLabel->setText(m_session.text(added::InfoLastSaves) + ":");
    m_rescan->setText(m_session.text(added::InfoRescan));
    m_copy->setText(m_session.text(added::InfoCopy));
    m_compare->setText(m_session.text(added::InfoCompare));
    m_restore->setText(m_session.text(added::InfoRestore));
    m_close->setText(m_session.text(added::InfoClose));
    // The values and the rows of saves hold translated words too, so they are made anew.
    refresh();
    refreshSaves();
}

void TfrmBoardInfo::showEvent(QShowEvent* event)
{
    // Catches up with what changed while the window was hidden; Qt already counts it as visible
    // here, so refresh() does its work.
    refresh();
    refreshSaves();
    QDialog::showEvent(event);
    // After the filling, which can widen the list and with it the window.
    KeepOnScreen(*this);
}

void TfrmBoardInfo::refresh()
{
    if (isVisible())
        fill(); // else brought up to date when shown
}

void TfrmBoardInfo::fill()
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const std::optional<QString> value = Rows[i].value(m_session);
        QLabel* shown = m_rows[i].second;
        shown->setText(value ? *value : m_session.text(added::ValuesNotReadYet));
        // Names the value together with its label for screen readers, and must be set again
        // whenever the value changes.
        shown->setAccessibleName(m_session.text(Rows[i].label) + ": " + shown->text());
    }
}

void TfrmBoardInfo::refreshSaves()
{
    // Read before clear(), which deletes the items that hold the path.
    const QString chosen = chosenSave();
    m_saves->clear();
    const QStringList points = m_session.restorePoints(); // oldest first
    // Names in their folder, or whole paths, which filePath leaves as they are.
    const QDir folder(RestorePoints::FolderBeside(m_session.historyFile()));
    // This board's saves: by its product id, or by its port while it has told none.
    const std::optional<QString> productId = m_session.productId();
    const QString port = QString::fromStdString(m_session.portName());
    int listed = 0;
    // From the newest back, until SavesShown rows are listed. Saves of other boards don't count,
    // so more files may be read than are shown.
    for (qsizetype i = points.size() - 1; i >= 0 && listed < SavesShown; --i) {
        const QString path = folder.filePath(points[i]);
        // Small regular files, or refused at once: reading them never waits.
        const ValuesFileRead read = ReadValuesFileAt(path);
        // Once the product id is known, the port no longer matters, so a board moved to another
        // port keeps its saves. An unreadable file can't be matched to a board, so it is listed
        // with its problem.
        if (read.values &&
            (productId ? read.values->productId != productId : read.values->port != port))
            continue;
        ++listed;
        QString text;
        if (read.values) {
            const ValuesFile& values = *read.values;
            text = m_session.text(added::InfoRestorePoint)
                       .arg(values.time.toLocalTime().toString("yyyy-MM-dd HH:mm:ss"),
                            BaseValueText(values.baseRaw),
                            ColdstartValueText(values.coldstartPercent));
            if (values.port)
                text += " \u2013 " + m_session.text(added::InfoPort) + ": " + *values.port;
            // simplified() turns line breaks and runs of blanks into single spaces, so a note of
            // several lines stays in one row.
            if (!values.note.isEmpty())
                text += " \u2013 " + values.note.simplified();
        } else {
            text = m_session.text(added::InfoRestorePointUnreadable)
                       .arg(QFileInfo(path).fileName(), read.problem);
        }
        auto* item = new QListWidgetItem(text, m_saves);
        // An unreadable save gets an empty path, which chosenSave() passes on as no choice, so its
        // row can be seen but not compared or restored.
        item->setData(Qt::UserRole, read.values ? path : QString());
        item->setToolTip(QDir::toNativeSeparators(path).toHtmlEscaped());
        item->setData(Qt::AccessibleTextRole, m_session.text(added::InfoLastSaves) + ": " + text);
        // Keeps the user's choice across a rebuild, by path, since new saves move the rows down.
        // If it is no longer listed, the newest is chosen below.
        if (path == chosen)
            m_saves->setCurrentItem(item);
    }
    if (m_saves->count() == 0) {
        // This row carries no path, so both save buttons stay disabled.
        auto* item = new QListWidgetItem(m_session.text(added::InfoNoSaves), m_saves);
        item->setFlags(Qt::ItemIsEnabled);
    } else if (!m_saves->currentItem()) {
        m_saves->setCurrentRow(0);
    }
    m_saves->setAccessibleName(m_session.text(added::InfoLastSaves));
    // As wide as its longest row, within the screen; longer notes scroll.
    const int room = screen() ? screen()->availableGeometry().width() * 2 / 3 : 800;
    m_saves->setMinimumWidth(
        std::min(m_saves->sizeHintForColumn(0) + 2 * m_saves->frameWidth() + 4, room));
    // Called outright, as currentRowChanged need not come when only the "no saves" row was added.
    showSaveButtons();
}

void TfrmBoardInfo::showSaveButtons()
{
    const bool chosen = !chosenSave().isEmpty();
    m_compare->setEnabled(chosen);
    m_restore->setEnabled(chosen);
}

// The path of the current row, or empty when that row can't be compared or restored. The buttons
// and the requests all go by this.
QString TfrmBoardInfo::chosenSave() const
{
    const QListWidgetItem* item = m_saves->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Takes the words from the widgets, so it gives what was last filled in, which can be behind the
// session while the window is hidden. The first save stands on the label's line, the others on
// lines of their own.
QString TfrmBoardInfo::text() const
{
    QStringList lines;
    for (const auto& [label, value] : m_rows)
        lines << label->text() + " " + value->text();
    QStringList saves;
    for (int i = 0; i < m_saves->count(); ++i)
        saves << m_saves->item(i)->text();
    lines << m_savesLabel->text() + " " + saves.join('\n');
    return lines.join('\n');
}

QString TfrmBoardInfo::currentText()
{
    // Calls fill() and not refresh(), which does nothing while the window is hidden, so the text
    // is current even if the window was never shown.
    fill();
    refreshSaves();
    return text();
}
