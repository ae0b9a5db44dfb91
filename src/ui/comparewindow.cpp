/*
 * Shows a values file beside the board's current state and, on request, has the session bring the
 * board to the file's two correction values. The constructor builds the widgets without texts;
 * retranslate fills those in and calls refresh, which rebuilds the rows from the session's state
 * and ends in showApplyState to settle the buttons. startApply asks its questions, sets m_applying
 * and hands over to the session, whose signals come back through progressed and finished. Those
 * signals reach each open window, so m_applying is what tells the window that began the apply from
 * the others.
 */
#include "comparewindow.h"

#include "interpreter.h"
#include "messageboxes.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace
{

// The background marks a whole differing row. DifferText also serves the other-board warning and
// an apply that did not end verified.
const QColor DifferBackground(0xff, 0xe4, 0xe1);
const QColor DifferText(0xb7, 0x1c, 0x1c);
const QColor VerifiedText(0x1b, 0x5e, 0x20);

// A text of the board's identity: its row, the file's field, and whether its age is the
// firmware's (else the link's).
struct Identity {
    AddedText label;
    // A pointer to member, so that refresh can read the same field from the file and from the
    // board's state put in the same form.
    std::optional<QString> ValuesFile::*field;
    bool firmware;
};

// The order here is the order of the table's rows, after the two correction values and before the
// power-up count. RowCount follows the array's size.
const Identity Identities[] = {
    {added::InfoProductId, &ValuesFile::productId, false},
    {added::InfoProductName, &ValuesFile::productName, false},
    {added::InfoProductItemId, &ValuesFile::itemId, false},
    {added::InfoControllerType, &ValuesFile::controllerType, false},
    {added::InfoFirmwareVersion, &ValuesFile::firmwareVersion, true},
    {added::InfoFirmwareDate, &ValuesFile::firmwareDate, true},
};

// The two values, the identity texts, the power-up count.
constexpr int RowCount = 2 + int(std::size(Identities)) + 1;

// One table row before it is written to the cells. differs is true only where both sides are known
// and unequal; a side that is missing leaves it false, so the row gets no colour.
struct Compared {
    QString label;
    QString board;
    QString file;
    QString difference;
    bool differs = false;
};

// A row's name inside a sentence: "base signal correction", but "ADC reading" as it stands.
QString InSentence(const QString& name)
{
    // The second letter decides: a lower-case one means an ordinary word, whose capital can go,
    // while "AD" marks an abbreviation. A name of one letter or none is returned unchanged.
    if (name.size() > 1 && name[1].isLower())
        return name.front().toLower() + name.mid(1);
    return name;
}

// The format is fixed to plain text because notes, file names and board texts end up in these
// labels, and QLabel would otherwise guess and might render them as markup. The text can be
// selected, for copying.
QLabel* PlainLabel(QWidget* parent, const char* name = nullptr)
{
    auto* label = new QLabel(parent);
    if (name)
        label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

void Colour(QLabel* label, const QColor& colour)
{
    // Works on a copy of the label's own palette and changes one role, so the other colours stay
    // as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

QString BaseValueText(int raw)
{
    // The percent sign in the middle is followed by a space, not a digit, so arg leaves it alone.
    // The raw number stands beside the percentage because refresh compares raw numbers, not
    // rounded percentages.
    return QString("%1 % (%2)").arg(BasePercent(raw), 0, 'f', 2).arg(raw);
}

QString ColdstartValueText(int percent)
{
    return QString("%1 %").arg(percent);
}

// Keeps its own copy of the file's values, so a later change on disk shows here only through
// setFile. The session and the message boxes are held by reference and must outlive the window.
TfrmCompare::TfrmCompare(Session& session, MessageBoxes& boxes, const QString& path,
                         const ValuesFile& file, QWidget* parent)
    : QDialog(parent), m_session(session), m_boxes(boxes), m_path(path), m_file(file)
{
    setObjectName("frmCompare");
    setModal(false);
    auto* layout = new QVBoxLayout(this);

    // Stays hidden until refresh finds that the board and the file carry different product ids.
    m_otherBoard = PlainLabel(this, "lblCompareOtherBoard");
    m_otherBoard->setWordWrap(true);
    QFont bold = m_otherBoard->font();
    bold.setBold(true);
    m_otherBoard->setFont(bold);
    Colour(m_otherBoard, DifferText);
    m_otherBoard->hide();
    layout->addWidget(m_otherBoard);

    auto* form = new QFormLayout;
    m_fileLabel = PlainLabel(this);
    m_fileValue = PlainLabel(this, "lblCompareFile");
    m_timeLabel = PlainLabel(this);
    m_timeValue = PlainLabel(this, "lblCompareTime");
    m_noteLabel = PlainLabel(this);
    m_noteValue = PlainLabel(this, "lblCompareNote");
    m_noteValue->setWordWrap(true);
    for (auto [label, value] :
         {std::pair{m_fileLabel, m_fileValue}, std::pair{m_timeLabel, m_timeValue},
          std::pair{m_noteLabel, m_noteValue}}) {
        label->setTextInteractionFlags(Qt::NoTextInteraction); // read with its value
        // The value is the buddy of its label, which ties the two together for assistive tools.
        label->setBuddy(value);
        form->addRow(label, value);
    }
    layout->addLayout(form);

    m_table = new QTableWidget(RowCount, 4, this);
    m_table->setObjectName("tblCompare");
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setTabKeyNavigation(false); // Tab leaves the table for the buttons
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every cell gets its item here, once. refresh uses the items without checking for null, so a
    // row added to the table must get its items too.
    for (int row = 0; row < RowCount; ++row) {
        for (int column = 0; column < 4; ++column)
            m_table->setItem(row, column, new QTableWidgetItem);
    }
    layout->addWidget(m_table, 1);

    m_summary = PlainLabel(this, "lblCompareSummary");
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName("pbApply");
    m_progress->setTextVisible(true);
    m_progress->hide();
    layout->addWidget(m_progress);
    m_result = PlainLabel(this, "lblApplyResult");
    m_result->setWordWrap(true);
    m_result->hide();
    layout->addWidget(m_result);
    m_why = PlainLabel(this, "lblApplyWhy");
    m_why->setWordWrap(true);
    layout->addWidget(m_why);

    auto* buttons = new QHBoxLayout;
    m_apply = new QPushButton(this);
    m_apply->setObjectName("btnCompareApply");
    m_stop = new QPushButton(this);
    m_stop->setObjectName("btnCompareStop");
    m_stop->hide();
    m_rescan = new QPushButton(this);
    m_rescan->setObjectName("btnCompareRescan");
    m_close = new QPushButton(this);
    m_close->setObjectName("btnCompareClose");
    // No default button: a stray Enter must not put values on the board.
    for (QPushButton* button : {m_apply, m_stop, m_rescan, m_close}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, so clearing the
        // default flag alone would still let Enter press one that has the focus or comes first.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    buttons->addWidget(m_apply);
    buttons->addWidget(m_stop);
    buttons->addStretch();
    buttons->addWidget(m_rescan);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    connect(m_apply, &QPushButton::clicked, this, &TfrmCompare::startApply);
    // Only asks for the stop. The window stays in its applying state until applyFinished arrives
    // and finished clears the flag.
    connect(m_stop, &QPushButton::clicked, this, [this] { m_session.stopApply(); });
    // The board's identity comes with a rescan, which only the operator asks for.
    connect(m_rescan, &QPushButton::clicked, this, [this] { m_session.rescan(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    connect(&m_session, &Session::displayChanged, this, &TfrmCompare::refresh);
    connect(&m_session, &Session::linkChanged, this, &TfrmCompare::refresh);
    connect(&m_session, &Session::portChanged, this, &TfrmCompare::refresh);
    connect(&m_session, &Session::languageChanged, this, &TfrmCompare::retranslate);
    connect(&m_session, &Session::applyProgress, this, &TfrmCompare::progressed);
    connect(&m_session, &Session::applyFinished, this, &TfrmCompare::finished);
    // Only the Apply button's state is worked out again here; the rows are left as they are.
    connect(&m_session, &Session::undoChanged, this, &TfrmCompare::showApplyState);
    // Comes after all widgets exist, since it sets their texts, fills the table and sizes it for
    // the first time.
    retranslate();
    // Starts the keyboard on the comparison and not on a button that acts on the board.
    m_table->setFocus(Qt::OtherFocusReason);
}

// The path stays the same; only the contents are replaced. Goes through retranslate and not just
// refresh, because the time and the note are written there.
void TfrmCompare::setFile(const ValuesFile& file)
{
    m_file = file;
    retranslate();
}

// Also the full fill of the window, for the constructor and setFile: everything that depends on
// the language, the path or the file's time and note is set here, the rest in refresh.
void TfrmCompare::retranslate()
{
    const QString name = QFileInfo(m_path).fileName();
    setWindowTitle(m_session.text(added::CompareTitle).arg(name));
    m_fileLabel->setText(m_session.text(added::CompareFile) + ":");
    m_timeLabel->setText(m_session.text(added::CompareTime) + ":");
    m_noteLabel->setText(m_session.text(added::CompareNote) + ":");
    m_fileValue->setText(name);
    // Tooltips may be taken for rich text, so the path is escaped to keep a "<" in it from
    // starting a tag.
    m_fileValue->setToolTip(QDir::toNativeSeparators(m_path).toHtmlEscaped());
    m_timeValue->setText(m_file.time.toLocalTime().toString("yyyy-MM-dd HH:mm:ss"));
    m_noteValue->setText(m_file.note.isEmpty() ? m_session.text(added::CompareNoNote)
                                               : m_file.note);
    // Label and value are joined into one accessible name, so that a screen reader landing on the
    // value also says what it is.
    for (auto [label, value] :
         {std::pair{m_fileLabel, m_fileValue}, std::pair{m_timeLabel, m_timeValue},
          std::pair{m_noteLabel, m_noteValue}})
        value->setAccessibleName(label->text() + " " + value->text());
    m_table->setHorizontalHeaderLabels(
        {m_session.text(added::CompareColumnValue), m_session.text(added::CompareColumnBoard),
         m_session.text(added::CompareColumnFile), m_session.text(added::CompareColumnDifference)});
    m_table->setAccessibleName(m_session.text(added::CompareTable));
    m_progress->setAccessibleName(m_session.text(added::ApplyProgressName));
    m_apply->setText(m_session.text(added::ApplyButton));
    m_stop->setText(m_session.text(added::ApplyStopButton));
    m_rescan->setText(m_session.text(added::InfoRescan));
    m_close->setText(m_session.text(added::ApplyCloseButton));
    // The cells must hold their texts before the columns are measured. On the first pass m_fitted
    // is still false, so refresh leaves the sizing to the call below; from then on it sizes the
    // table itself when a text changes.
    refresh();
    fitTable();
    m_fitted = true;
}

void TfrmCompare::fitTable()
{
    // Every row and text in sight without scrolling, within the screen. Columns only grow, so
    // that the board's changing values do not make them jump.
    m_table->resizeRowsToContents();
    const QAbstractItemView* view = m_table; // where the hint is public
    int width = m_table->frameWidth() * 2;
    // The present width is among the candidates, which is what keeps a column from shrinking. The
    // last column stretches, so its width is not set, but what it needs still counts towards the
    // table's minimum width.
    for (int column = 0; column < m_table->columnCount(); ++column) {
        const int wanted =
            std::max({m_table->columnWidth(column), view->sizeHintForColumn(column) + 8,
                      m_table->horizontalHeader()->sectionSizeHint(column)});
        if (column < m_table->columnCount() - 1)
            m_table->setColumnWidth(column, wanted);
        width += wanted;
    }
    int height = m_table->frameWidth() * 2 + m_table->horizontalHeader()->sizeHint().height();
    for (int row = 0; row < m_table->rowCount(); ++row)
        height += m_table->rowHeight(row);
    // Without a screen a size of 1024 by 768 is assumed. With 1920 by 1040 available, the table
    // asks for at most 1880 in width and 520 in height; a scroll bar is allowed only in the
    // direction where the contents need more.
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const bool wide = width > area.width() - 40;
    const bool tall = height > area.height() / 2;
    m_table->setHorizontalScrollBarPolicy(wide ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(tall ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_table->setMinimumWidth(std::min(width, area.width() - 40));
    m_table->setFixedHeight(std::min(height, area.height() / 2));
    if (isVisible()) {
        // Once the window has grown: back within the screen where it grew past its edge.
        QTimer::singleShot(0, this, [this] {
            if (!screen())
                return;
            const QRect room = screen()->availableGeometry();
            const QRect frame = frameGeometry();
            // Negative only when the frame passes the edge: with the room ending at 1919 and the
            // frame at 1959, dx is -40 and the window moves left by 40. The limits in the move
            // keep the top left corner in sight when the window is larger than the room.
            const int dx = std::min(0, room.right() - frame.right());
            const int dy = std::min(0, room.bottom() - frame.bottom());
            if (dx != 0 || dy != 0)
                move(std::max(room.left(), x() + dx), std::max(room.top(), y() + dy));
        });
    }
}

// An empty result means either the same id or that one of the two is unknown, so it does not prove
// that the file came from this board. When a value is returned, the file's product id is known as
// well, and callers dereference it on that ground.
std::optional<QString> TfrmCompare::otherBoard() const
{
    const std::optional<QString> board = m_session.productId();
    if (board && m_file.productId && *board != *m_file.productId)
        return board;
    return std::nullopt;
}

// Builds all rows first, then touches only the cells that changed. Runs on each display, link and
// port change, so it must stay cheap when nothing is new and must not disturb the selection.
void TfrmCompare::refresh()
{
    const LinkStatus& link = m_session.link();
    const ValueAges& ages = link.ages;
    const DeviceState device = m_session.board();
    // The board's state in the form of a values file, with no time and no note, so that one set of
    // field pointers serves both sides.
    const ValuesFile told = ValuesFileOf(device, m_session.received(), QDateTime(), {});
    auto mark = [this](ValuesAge age) {
        return age == ValuesAge::LastKnown ? " (" + m_session.text(added::ValuesLastKnown) + ")"
                                           : QString();
    };
    const QString notRead = m_session.text(added::ValuesNotReadYet);
    const QString notTold = m_session.text(added::CompareNotTold);
    const QString notInFile = m_session.text(added::CompareNotInFile);
    const QString same = m_session.text(added::CompareSame);

    std::vector<Compared> rows;
    // A value in percentage points, in hundredths, as the board's display rounds it.
    auto points = [this](int hundredths) {
        // The sign is the board minus the file, so a positive number reads as the board being
        // higher. Exactly one point has its own wording; otherwise 300 gives "3" and 150 gives
        // "1.50".
        if (hundredths == 100 || hundredths == -100)
            return m_session.text(hundredths > 0 ? added::CompareHigherOne
                                                 : added::CompareLowerOne);
        const QString number = hundredths % 100 == 0
                                   ? QString::number(std::abs(hundredths) / 100)
                                   : QString::number(std::abs(hundredths) / 100.0, 'f', 2);
        return m_session.text(hundredths > 0 ? added::CompareHigher : added::CompareLower)
            .arg(number);
    };
    auto value = [&](const AddedText& label, ValuesAge age, int onBoard, int inFile,
                     const QString& boardText, const QString& fileText, int hundredths) {
        // Starts as a value not read yet: the file's side is shown, no difference is claimed. Once
        // the value has been read, the raw numbers decide whether the row differs, and a last
        // known value is marked in both the board's and the difference column.
        Compared row{m_session.text(label), notRead, fileText, notTold};
        if (age != ValuesAge::NotReadYet) {
            row.board = boardText + mark(age);
            row.differs = onBoard != inFile;
            row.difference = (row.differs ? points(hundredths) : same) + mark(age);
        }
        rows.push_back(row);
    };
    // Each side is rounded to hundredths before subtracting, so the difference agrees with the two
    // percentages on show: 25.10 against 24.90 is 2510 - 2490 = 20, shown as "0.20".
    const auto basePoints = [](int raw) { return int(std::lround(BasePercent(raw) * 100)); };
    value(added::CompareBase, ages.base, device.baseCorrection, m_file.baseRaw,
          BaseValueText(device.baseCorrection), BaseValueText(m_file.baseRaw),
          basePoints(device.baseCorrection) - basePoints(m_file.baseRaw));
    // Whole percents, times 100 to match the hundredths that points expects: 200 against 190 gives
    // 1000, shown as "10".
    value(added::CompareColdstart, ages.coldstart, device.coldstartCorrection,
          m_file.coldstartPercent, ColdstartValueText(device.coldstartCorrection),
          ColdstartValueText(m_file.coldstartPercent),
          (device.coldstartCorrection - m_file.coldstartPercent) * 100);

    // Either side may be missing. If the file lacks the text, the difference column says so,
    // whether or not the board has told it; if only the board's is missing, the row keeps "not
    // told". The wording comes as a function because it is called only when both sides are known
    // and differ.
    auto identity = [&](const AddedText& label, const std::optional<QString>& onBoard,
                        const std::optional<QString>& inFile, ValuesAge age,
                        const std::function<QString()>& differently) {
        Compared row{m_session.text(label), notRead, inFile.value_or(QString()), notTold};
        if (onBoard)
            row.board = *onBoard + mark(age);
        if (onBoard && !inFile)
            row.difference = notInFile;
        else if (onBoard) {
            row.differs = *onBoard != *inFile;
            row.difference = (row.differs ? differently() : same) + mark(age);
        } else if (!inFile)
            row.difference = notInFile;
        rows.push_back(row);
    };
    for (const Identity& id : Identities) {
        identity(id.label, told.*id.field, m_file.*id.field,
                 id.firmware ? ages.firmware : link.values,
                 [this] { return m_session.text(added::CompareDifferent); });
    }
    // Turns a count into text so that the power-up row can share the comparison of the identity
    // texts; a missing count stays missing.
    auto count = [](const std::optional<int>& n) {
        return n ? std::optional<QString>(QString::number(*n)) : std::nullopt;
    };
    identity(added::InfoPowerupCount, count(told.powerupCount), count(m_file.powerupCount),
             ages.powerupCount, [&] {
                 // Runs only with both counts present and unequal, so the dereferences hold and
                 // the result is never 0. Widened before subtracting, so that two distant counts
                 // cannot overflow an int. 120 on the board against 100 in the file gives 20 more.
                 const qint64 more = qint64(*told.powerupCount) - *m_file.powerupCount;
                 return m_session.text(more > 0 ? added::CompareMore : added::CompareFewer)
                     .arg(std::abs(more));
             });

    const QString boardColumn = m_session.text(added::CompareColumnBoard);
    const QString fileColumn = m_session.text(added::CompareColumnFile);
    const QString differenceColumn = m_session.text(added::CompareColumnDifference);
    const QString differs = m_session.text(added::CompareDiffers);
    // Set by a new text or a change of bold, the two things that alter the width a column needs.
    // Colours and spoken texts do not set it.
    bool changed = false;
    for (int r = 0; r < int(rows.size()); ++r) {
        const Compared& row = rows[std::size_t(r)];
        const QString cells[] = {row.label, row.board, row.file, row.difference};
        // What a screen reader says of each cell: its row and column, and a difference.
        const QString spoken[] = {
            row.label + ": " + row.difference, row.label + ", " + boardColumn + ": " + row.board,
            row.label + ", " + fileColumn + ": " + (row.file.isEmpty() ? notInFile : row.file),
            row.label + ", " + differenceColumn + ": " + row.difference +
                (row.differs ? " (" + differs + ")" : QString())};
        for (int column = 0; column < 4; ++column) {
            QTableWidgetItem* item = m_table->item(r, column);
            // Writing an item notifies the view even for small changes, so each property is
            // compared first and left alone when it already fits.
            if (item->text() != cells[column]) {
                item->setText(cells[column]);
                changed = true;
            }
            if (item->data(Qt::AccessibleTextRole).toString() != spoken[column])
                item->setData(Qt::AccessibleTextRole, spoken[column]);
            // An empty brush gives the cell back its normal colours once the row agrees again.
            // Differing rows get black text because their light background is fixed and a dark
            // theme's light text would be hard to read on it.
            const QBrush background = row.differs ? QBrush(DifferBackground) : QBrush();
            const QBrush foreground =
                row.differs ? QBrush(column == 3 ? DifferText : QColor(Qt::black)) : QBrush();
            if (item->background() != background)
                item->setBackground(background);
            if (item->foreground() != foreground)
                item->setForeground(foreground);
            QFont font = item->font();
            if (font.bold() != (row.differs && column == 3)) {
                font.setBold(row.differs && column == 3);
                item->setFont(font);
                changed = true;
            }
        }
    }
    if (changed && m_fitted)
        fitTable();

    QString summary;
    // The verdict covers the two correction values only, and needs both. Differing identity texts
    // or power-up counts do not enter into it.
    if (ages.base == ValuesAge::NotReadYet || ages.coldstart == ValuesAge::NotReadYet) {
        summary = m_session.text(added::CompareValuesNotRead) + ".";
    } else {
        QStringList differing;
        // Relies on the base and coldstart rows having been pushed first; a row inserted before
        // them would change what the summary speaks of.
        for (std::size_t i = 0; i < 2; ++i) {
            if (rows[i].differs)
                differing << InSentence(rows[i].label);
        }
        // The age comes from the base value unless that is live, and then from the coldstart
        // value, so one value that is merely last known is enough to mark the sentence.
        summary = (differing.isEmpty()
                       ? m_session.text(added::CompareValuesSame)
                       : m_session.text(added::CompareValuesDiffer).arg(differing.join(", "))) +
                  mark(ages.base == ValuesAge::Live ? ages.coldstart : ages.base) + ".";
    }
    // The table carries the summary as its description too, because it has the focus when the
    // window opens.
    if (m_summary->text() != summary) {
        m_summary->setText(summary);
        m_summary->setAccessibleName(summary);
        m_table->setAccessibleDescription(summary);
    }

    const std::optional<QString> other = otherBoard();
    m_otherBoard->setVisible(other.has_value());
    if (other) {
        const QString line =
            m_session.text(added::CompareOtherBoard).arg(*m_file.productId, *other);
        if (m_otherBoard->text() != line) {
            m_otherBoard->setText(line);
            m_otherBoard->setAccessibleName(line);
        }
    }
    showApplyState();
}

// Three cases: this window's apply runs, and progress and Stop are shown; another's runs, and
// Apply waits; or none runs, and Apply depends on whether the session can make a plan. Must be
// called after each change of m_applying.
void TfrmCompare::showApplyState()
{
    m_progress->setVisible(m_applying);
    m_stop->setVisible(m_applying);
    m_rescan->setEnabled(!m_applying);
    if (m_applying) {
        m_apply->setEnabled(false);
        m_why->hide();
        return;
    }
    QString why;
    if (m_session.applying())
        why = m_session.text(added::ApplyBusy);
    else if (!m_session.planApply(target())) {
        // The session may have no reason to give; a general text then stands in, so that the
        // disabled button never goes without an explanation.
        QString reason = m_session.valuesUnavailable();
        if (reason.isEmpty())
            reason = m_session.text(added::ApplyNoReason);
        why = m_session.text(added::ApplyUnavailable).arg(reason);
    }
    // An empty reason is the condition for enabling, so every new obstacle must also come with a
    // text.
    m_apply->setEnabled(why.isEmpty());
    m_why->setVisible(!why.isEmpty());
    if (m_why->text() != why) {
        m_why->setText(why);
        m_why->setAccessibleName(why);
    }
    // A disabled button still tells why, to a screen reader and on hovering.
    m_apply->setAccessibleDescription(why);
    m_apply->setToolTip(why.toHtmlEscaped());
}

void TfrmCompare::restore()
{
    const QString values =
        m_session.text(added::ApplyAnd)
            .arg(m_session.text(added::BaseChange).arg(BaseValueText(m_file.baseRaw)),
                 m_session.text(added::ColdstartChange)
                     .arg(ColdstartValueText(m_file.coldstartPercent)));
    const QStringList buttons{m_session.text(added::InfoRestore),
                              m_session.text(added::ValuesCancelButton)};
    // Only the first button, index 0, goes on; any other answer leaves the board as it is.
    // startApply may still ask about another board or a value that cannot be met exactly.
    if (m_boxes.choose(this, m_session.text(added::RestoreCaption),
                       m_session.text(added::RestoreQuestion)
                           .arg(m_file.time.toLocalTime().toString("yyyy-MM-dd HH:mm:ss"), values),
                       buttons, 1) != 0)
        return;
    startApply();
}

void TfrmCompare::startApply()
{
    // One apply at a time, whether this window's or another's.
    if (m_applying || m_session.applying())
        return;
    const std::optional<ApplyPlan> plan = m_session.planApply(target());
    if (!plan) {
        showApplyState(); // says why
        return;
    }
    const QStringList buttons{m_session.text(added::ApplyConfirmButton),
                              m_session.text(added::ValuesCancelButton)};
    const QString caption = m_session.text(added::ApplyCaption);
    if (const std::optional<QString> other = otherBoard()) {
        // All three texts go in with a single arg call. With chained calls, a path containing "%2"
        // would be taken for the next placeholder.
        const QString question =
            m_session.text(added::ApplyOtherBoardQuestion)
                .arg(QDir::toNativeSeparators(m_path), *m_file.productId, *other);
        if (m_boxes.choose(this, caption, question, buttons, 1) != 0)
            return;
    }
    // The plan does not land on the file's values. Only the values that miss are listed, wanted
    // and nearest side by side: if just the base value is off, each list has one text and no "and"
    // is needed.
    if (!plan->exact) {
        QStringList wanted;
        QStringList nearest;
        if (plan->reaches.baseRaw != plan->target.baseRaw) {
            wanted << m_session.text(added::BaseChange).arg(BaseValueText(plan->target.baseRaw));
            nearest << m_session.text(added::BaseChange).arg(BaseValueText(plan->reaches.baseRaw));
        }
        if (plan->reaches.coldstartPercent != plan->target.coldstartPercent) {
            wanted << m_session.text(added::ColdstartChange)
                          .arg(ColdstartValueText(plan->target.coldstartPercent));
            nearest << m_session.text(added::ColdstartChange)
                           .arg(ColdstartValueText(plan->reaches.coldstartPercent));
        }
        auto joined = [this](const QStringList& parts) {
            // With two parts they are joined by the language's own wording. value(0) gives an
            // empty text for an empty list, where indexing would be out of range.
            return parts.size() == 2 ? m_session.text(added::ApplyAnd).arg(parts[0], parts[1])
                                     : parts.value(0);
        };
        const QString question =
            m_session.text(added::ApplyNotExact).arg(joined(wanted), joined(nearest));
        if (m_boxes.choose(this, caption, question, buttons, 1) != 0)
            return;
    }
    if (m_session.applying())
        return; // one began while the question was open
    // Before the call: its end may come at once, from inside it.
    m_applying = true;
    m_result->hide();
    ApplyProgress start;
    // Shows the number of planned steps at once, with none sent, before the session's first
    // report.
    start.planned = int(plan->steps.size());
    progressed(start);
    showApplyState();
    // Must follow showApplyState, which has just made Stop visible and disabled Apply.
    m_stop->setFocus(Qt::OtherFocusReason);
    // Hands over the file's values and not the plan made above, which served the questions and the
    // first progress display.
    m_session.apply(target(), true);
}

void TfrmCompare::progressed(const ApplyProgress& progress)
{
    if (!m_applying) {
        showApplyState(); // another's apply: this one's button waits
        return;
    }
    // The maximum is at least 1, because a range of 0 to 0 turns the bar into a busy indicator.
    // QProgressBar ignores values outside its range, so sent is capped: 6 sent of 5 planned shows
    // as 5.
    m_progress->setRange(0, std::max(progress.planned, 1));
    m_progress->setValue(std::min(progress.sent, std::max(progress.planned, 1)));
    QString text;
    switch (progress.phase) {
    case ApplyProgress::Phase::Stepping:
        text = m_session.text(added::ApplyStepping).arg(progress.sent).arg(progress.planned);
        break;
    case ApplyProgress::Phase::Saving:
        text = m_session.text(added::ApplySaving);
        // All steps are out, so the bar stands full while saving, even when there were none to
        // send.
        m_progress->setValue(m_progress->maximum());
        break;
    case ApplyProgress::Phase::Verifying:
        text = m_session.text(added::ApplyVerifying);
        m_progress->setValue(m_progress->maximum());
        break;
    }
    m_progress->setFormat(text);
    m_progress->setAccessibleDescription(text);
}

void TfrmCompare::finished(const ApplyResult& result)
{
    // Reads the flag and clears it in one step. It must be false before refresh below, or
    // showApplyState would keep the Stop button and leave Apply disabled. A window that did not
    // start this apply only updates its button.
    if (!std::exchange(m_applying, false)) {
        showApplyState();
        return;
    }
    const bool verified = result.end == ApplyEnd::Verified;
    const QString reason =
        result.reason.isEmpty() ? m_session.text(added::ApplyNoReason) : result.reason;
    const QString text = verified ? m_session.text(added::ApplyVerified) : reason;
    m_result->setText(text);
    m_result->setAccessibleName(text);
    Colour(m_result, verified ? VerifiedText : DifferText);
    m_result->show();
    // The Stop button that had the focus goes: the focus goes to the end, which a screen reader
    // then reads. In a window in the background it waits there for the window's return.
    m_result->setFocus(Qt::OtherFocusReason);
    // Comes after the focus has moved, since it hides the Stop button; hiding it while focused
    // would let Qt pass the focus to some other widget.
    refresh();
}

// QDialog sends Escape and a close of the visible window through here, and ignores the close if
// the window is still visible afterwards. While an apply runs the first attempt therefore only
// asks for a stop; once finished has cleared the flag, closing works as usual.
void TfrmCompare::reject()
{
    if (m_applying) {
        m_session.stopApply();
        return;
    }
    QDialog::reject();
}
