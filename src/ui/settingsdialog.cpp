#include "settingsdialog.h"

#include "formbuilder.h"
#include "formfont.h"
#include "portcandidates.h"
#include "portlist.h"
#include "settingsdialogform.h"
#include "tcomm.h"
#include "text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace
{

// Set on the item of a port that is not there, whose label carries the mark.
constexpr int NotPresentRole = Qt::UserRole + 1;
// What the field shows of an item whose label in the list is longer than the port's name.
constexpr int FieldTextRole = Qt::UserRole + 2;

// The field of an editable box shows an item's edit text, the list its display text: the demo's
// field shows its port's name, which is what fits and what is stored, and the list says what it
// is. A standard item keeps the two as one.
class PortModel final : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::EditRole) {
            if (QVariant shown = QStandardItemModel::data(index, FieldTextRole); shown.isValid())
                return shown;
        }
        return QStandardItemModel::data(index, role);
    }
};

QString NotPresentLabel(const QString& port, const QString& mark)
{
    return port + " - " + mark;
}

bool IsDemo(const QString& port)
{
    return port == TComm::DemoName;
}

} // namespace

TfrmSettings::TfrmSettings(QWidget* parent)
    : QDialog(parent), m_demoText(Decode(added::DemoPort.english))
{
    setObjectName(settingsform::Name);
    setWindowTitle(settingsform::Caption);
    setFont(FormFont());
    setModal(false);
    setFixedSize(settingsform::Size);

    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (const settingsform::Control& row : settingsform::Controls) {
        QWidget* parent = *row.parent ? form::Find<QWidget>(this, row.parent) : this;
        QWidget* control = form::Create(row, parent, this);
        if (row.spokenName.key)
            control->setAccessibleName(row.spokenName.english);
        if (row.tab > 0)
            tabOrder.emplace_back(row.tab, control);
    }
    gbCommunication = form::Find<QGroupBox>(this, "gbCommunication");
    lblSerialPort = form::Find<QLabel>(this, "lblSerialPort");
    lblBaud = form::Find<QLabel>(this, "lblBaud");
    cbSerialPort = form::Find<QComboBox>(this, "cbSerialPort");
    cbBaudrate = form::Find<QComboBox>(this, "cbBaudrate");
    btnOk = form::Find<QPushButton>(this, "btnOk");
    btnCancel = form::Find<QPushButton>(this, "btnCancel");
    btnFindBoard = form::Find<QPushButton>(this, "btnFindBoard");
    lblFindStatus = form::Find<QLabel>(this, "lblFindStatus");
    pbFind = form::Find<QProgressBar>(this, "pbFind");
    lstFindResults = form::Find<QListWidget>(this, "lstFindResults");

    cbSerialPort->setModel(new PortModel(cbSerialPort));
    // A typed port stays as typed: nothing completes it, Enter adds no item, and without a
    // completer the box matches items only in exact letter case.
    cbSerialPort->setInsertPolicy(QComboBox::NoInsert);
    cbSerialPort->setCompleter(nullptr);
    // A long path does not fit the box: the whole of it is a hover away.
    connect(cbSerialPort, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { cbSerialPort->setToolTip(PlainToolTip(text)); });
    connect(cbSerialPort, &QComboBox::currentIndexChanged, this, &TfrmSettings::showPortStart);
    cbBaudrate->addItem("19200");
    cbBaudrate->setCurrentIndex(0);
    cbBaudrate->setEnabled(false);
    lblSerialPort->setBuddy(cbSerialPort);
    lblBaud->setBuddy(cbBaudrate); // what a screen reader takes as the list's label
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
    btnCancel->setAutoDefault(false);
    btnFindBoard->setAutoDefault(false);
    lblFindStatus->setWordWrap(true);
    std::sort(tabOrder.begin(), tabOrder.end());
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);

    // Esc, Cancel and the title bar's close button all just hide the dialog.
    connect(this, &QDialog::rejected, this, &TfrmSettings::btnCancelClick);

    m_portWatch = new QTimer(this);
    m_portWatch->setInterval(PortWatchIntervalMs);
    connect(m_portWatch, &QTimer::timeout, this, &TfrmSettings::followPorts);

    m_findProgress = new QTimer(this);
    m_findProgress->setInterval(100);
    connect(m_findProgress, &QTimer::timeout, this,
            [this] { pbFind->setValue(std::min(m_finder.elapsedMs(), BoardFinder::ListenMs)); });
    connect(&m_finder, &BoardFinder::finished, this, &TfrmSettings::findFinished);
    hideFindResults();
}

TfrmSettings::~TfrmSettings() = default;

QList<PortEntry> TfrmSettings::OfferedPorts()
{
    PortEntry demo;
    demo.name = TComm::DemoName;
    return QList<PortEntry>{demo} + SystemPorts();
}

// The port in use is taken over only while the dialog is hidden. A visible dialog keeps its
// choice, its typed text and a running search.
void TfrmSettings::showDialog(const QString& portInUse)
{
    if (isHidden()) {
        m_portInUse = portInUse;
        FormShow();
        if (!m_positioned) {
            m_positioned = true;
            // Centred on the first showing alone, and after FormShow, which sets the size. A 400
            // by 300 dialog on a free area of 1920 by 1040 goes to 959 - 199 = 760 and 519 - 149 =
            // 370.
            if (QScreen* screen = QGuiApplication::primaryScreen())
                move(screen->availableGeometry().center() - rect().center());
        }
    }
    show();
    raise();
    activateWindow();
}

void TfrmSettings::FormShow()
{
    hideFindResults();
    ListSerialPorts();
    m_portWatch->start(); // adapters plugged in or out while the dialog is open
}

// Keeps the list it filled the box from, so that followPorts can tell whether anything changed and
// Find board knows what to search.
void TfrmSettings::ListSerialPorts()
{
    m_listed = m_portSource();
    fillPortList(m_listed, m_portInUse);
}

void TfrmSettings::fillPortList(const QList<PortEntry>& listed, const QString& selected)
{
    // The demo board first, then COM2 before COM10, whatever order the system lists them in.
    QList<PortEntry> entries = listed;
    std::stable_sort(entries.begin(), entries.end(), [](const PortEntry& a, const PortEntry& b) {
        if (IsDemo(a.name) != IsDemo(b.name))
            return IsDemo(a.name);
        return PortNameLess(a.name, b.name);
    });
    cbSerialPort->clear();
    for (const PortEntry& port : entries) {
        if (IsDemo(port.name)) {
            addDemoItem();
            continue;
        }
        cbSerialPort->addItem(PortLabel(port), port.name);
    }
    cbSerialPort->setCurrentIndex(-1);
    // No port chosen yet: there is nothing to show for it.
    if (!selected.isEmpty()) {
        int index = -1;
        for (int i = 0; i < cbSerialPort->count() && index < 0; ++i) {
            if (cbSerialPort->itemData(i).toString().compare(selected, Qt::CaseInsensitive) == 0)
                index = i;
        }
        if (index < 0) {
            // A pseudo-terminal, a /dev/serial/by-id/ name, an unplugged adapter: still the port
            // in use, marked only when it is not there.
            const bool present = m_presence(selected);
            if (IsDemo(selected))
                addDemoItem();
            else
                cbSerialPort->addItem(
                    present ? selected : NotPresentLabel(selected, m_notPresentText), selected);
            index = cbSerialPort->count() - 1;
            cbSerialPort->setItemData(index, !present, NotPresentRole);
        }
        cbSerialPort->setCurrentIndex(index);
    }
    fitPopup();
}

void TfrmSettings::setNotPresentText(const QString& text)
{
    m_notPresentText = text;
    relabel();
}

void TfrmSettings::setDemoText(const QString& text)
{
    m_demoText = text;
    relabel();
}

void TfrmSettings::relabel()
{
    const QString shown = cbSerialPort->currentText();
    const bool typed = cbSerialPort->currentIndex() < 0 ||
                       shown != cbSerialPort->itemText(cbSerialPort->currentIndex());
    for (int i = 0; i < cbSerialPort->count(); ++i) {
        const QString port = cbSerialPort->itemData(i).toString();
        if (IsDemo(port))
            labelDemoItem(i);
        else if (cbSerialPort->itemData(i, NotPresentRole).toBool())
            cbSerialPort->setItemText(i, NotPresentLabel(port, m_notPresentText));
    }
    if (typed)
        cbSerialPort->setEditText(shown);
    else
        showPortStart();
    fitPopup();
}

void TfrmSettings::addDemoItem()
{
    const QString name = TComm::DemoName;
    cbSerialPort->addItem(QString(), name);
    const int index = cbSerialPort->count() - 1;
    cbSerialPort->setItemData(index, name, FieldTextRole);
    labelDemoItem(index);
}

void TfrmSettings::labelDemoItem(int index)
{
    cbSerialPort->setItemData(index, m_demoText, Qt::DisplayRole);
    cbSerialPort->setItemData(index, m_demoText, Qt::AccessibleTextRole);
}

int TfrmSettings::itemShowing(const QString& text) const
{
    return cbSerialPort->findData(text, Qt::EditRole);
}

void TfrmSettings::showPortStart()
{
    // A chosen entry starts with the port's name; the edit field would show its end, where a
    // long entry has the adapter's description.
    if (QLineEdit* edit = cbSerialPort->lineEdit())
        edit->setCursorPosition(0);
}

void TfrmSettings::fitPopup()
{
    QAbstractItemView* view = cbSerialPort->view();
    // Item width, both frame edges and room for a scroll bar: 300 + 2 * 1 + 17 = 319. The popup is
    // not made narrower than the box.
    const int needed = view->sizeHintForColumn(0) + 2 * view->frameWidth() +
                       view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    view->setMinimumWidth(std::max(needed, cbSerialPort->width()));
}

QString TfrmSettings::chosenPort() const
{
    const QString text = cbSerialPort->currentText().trimmed();
    // An item's label stands for its port name; anything else is a path or name as typed.
    const int item = itemShowing(text);
    return item >= 0 ? cbSerialPort->itemData(item).toString() : text;
}

void TfrmSettings::followPorts()
{
    QList<PortEntry> now = m_portSource();
    if (now == m_listed)
        return;
    m_listed = std::move(now);
    // The operator's choice stays: a chosen item stays chosen, a typed text stays as it is.
    const QString text = cbSerialPort->currentText();
    const int item = itemShowing(text.trimmed());
    if (item >= 0) {
        fillPortList(m_listed, cbSerialPort->itemData(item).toString());
    } else {
        fillPortList(m_listed, m_portInUse);
        cbSerialPort->setEditText(text);
    }
}

void TfrmSettings::btnOkClick()
{
    // Hidden first, so that hideEvent has stopped the search before a receiver of portChosen acts
    // on the port.
    hide();
    emit portChosen(chosenPort());
}

// The first press during a search ends the search, the next one hides the dialog. When the call
// comes from the rejected signal, QDialog has hidden itself already and hideEvent has stopped the
// search.
void TfrmSettings::btnCancelClick()
{
    if (m_finder.running()) {
        m_finder.stop();
        m_findProgress->stop();
        m_findState = FindState::Stopped;
        lstFindResults->clear();
        pbFind->hide();
        btnFindBoard->setEnabled(true);
        showFindTexts();
        return;
    }
    hide();
}

// Leaves m_findState and the disabled button as they are; hideFindResults resets them when the
// dialog is next shown.
void TfrmSettings::hideEvent(QHideEvent* event)
{
    m_portWatch->stop();
    // Whatever closes the dialog lets the ports go.
    m_finder.stop();
    m_findProgress->stop();
    QDialog::hideEvent(event);
}

void TfrmSettings::findBoard(const QString& portInUse)
{
    // Comes first because it refreshes the port list and the port in use, from which the search
    // takes its candidates. For a hidden dialog it also ends any earlier search.
    showDialog(portInUse);
    if (!m_finder.running())
        btnFindBoardClick();
}

void TfrmSettings::btnFindBoardClick()
{
    if (m_finder.running())
        return;
    QStringList listed;
    for (const PortEntry& port : m_listed)
        listed << port.name;
    const QStringList candidates = BoardFinder::Candidates(listed, m_portInUse, m_unlistedSource());
    m_candidates = int(candidates.size());
    m_finder.start(candidates, m_ownLink());
    m_findState = FindState::Listening;
    lstFindResults->clear();
    pbFind->setValue(0);
    pbFind->show();
    lblFindStatus->show();
    lstFindResults->show();
    btnFindBoard->setEnabled(false);
    // Resizable while it shows results, so that a long list can be seen whole.
    setMinimumSize(settingsform::SizeWithFindResults);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(size().expandedTo(settingsform::SizeWithFindResults));
    m_findProgress->start();
    showFindTexts();
}

void TfrmSettings::findFinished()
{
    m_findProgress->stop();
    // Set before showFindTexts, which lists outcomes in this state alone.
    m_findState = FindState::Done;
    pbFind->hide();
    btnFindBoard->setEnabled(true);
    const QStringList boards = m_finder.boards();
    // More than one: the operator knows which is meant, the search does not.
    if (boards.size() == 1)
        choosePort(boards.front());
    showFindTexts();
}

// Compares names exactly, unlike fillPortList, which ignores letter case.
void TfrmSettings::choosePort(const QString& port)
{
    for (int i = 0; i < cbSerialPort->count(); ++i) {
        if (cbSerialPort->itemData(i).toString() == port) {
            cbSerialPort->setCurrentIndex(i);
            return;
        }
    }
    // A node the system's list missed, or a second name of the port in use.
    cbSerialPort->addItem(port, port);
    cbSerialPort->setCurrentIndex(cbSerialPort->count() - 1);
    fitPopup();
}

void TfrmSettings::hideFindResults()
{
    // The search and its timer stop before the widgets are reset, so no late tick or result
    // changes the cleared view.
    m_finder.stop();
    m_findProgress->stop();
    m_findState = FindState::None;
    lstFindResults->clear();
    lblFindStatus->clear();
    lblFindStatus->hide();
    pbFind->hide();
    lstFindResults->hide();
    btnFindBoard->setEnabled(true);
    setFixedSize(settingsform::Size);
}

QString TfrmSettings::findStatusText() const
{
    switch (m_findState) {
    case FindState::None:
        return {};
    case FindState::Listening:
        return m_text(added::FindListening);
    case FindState::Stopped:
        return m_text(added::FindStopped);
    case FindState::Done:
        break;
    }
    const QStringList boards = m_finder.boards();
    if (m_candidates == 0)
        return m_text(added::FindNoPorts);
    if (boards.isEmpty()) {
        using Kind = BoardFinder::Outcome::Kind;
        const QList<BoardFinder::Outcome>& outcomes = m_finder.outcomes();
        auto opened = [](const BoardFinder::Outcome& outcome) {
            return outcome.kind == Kind::Silent || outcome.kind == Kind::OtherData ||
                   outcome.kind == Kind::InUseHere;
        };
        // The account may not open a port: the board may well be there, and the advice says
        // what to do about it, as the error box does. The port in use is the one advised on.
        QString refused;
        for (const BoardFinder::Outcome& outcome : outcomes) {
            if (outcome.kind == Kind::NoPermission &&
                (refused.isEmpty() || outcome.port == m_portInUse))
                refused = outcome.port;
        }
        const bool noneOpened = std::none_of(outcomes.begin(), outcomes.end(), opened);
        if (refused.isEmpty())
            return m_text(noneOpened ? added::FindNoneOpened : added::FindNone);
        QString text = m_text(noneOpened ? added::FindNoneOpened : added::FindNoneRefused);
        if (const QString advice = m_permissionAdvice(refused); !advice.isEmpty())
            text += "\n\n" + advice;
        return text;
    }
    if (boards.size() > 1)
        return m_text(added::FindSeveral);
    return m_text(added::FindOne).arg(boards.front());
}

QString TfrmSettings::outcomeText(const BoardFinder::Outcome& outcome) const
{
    using Kind = BoardFinder::Outcome::Kind;
    switch (outcome.kind) {
    case Kind::Board:
        return outcome.firmwareVersion.isEmpty()
                   ? m_text(added::FindBoard).arg(outcome.port)
                   : m_text(added::FindBoardVersion).arg(outcome.port, outcome.firmwareVersion);
    case Kind::Silent:
        return m_text(added::FindSilent).arg(outcome.port);
    case Kind::OtherData:
        return m_text(added::FindOtherData).arg(outcome.port);
    case Kind::Busy: {
        // Named as the error box of a busy port names it.
        const QString holder =
            outcome.holder ? m_text(added::Holder)
                                 .arg(outcome.holder->program, QString::number(outcome.holder->pid))
                           : m_text(added::AnotherProgram);
        // Both values go in with one arg call, so a percent sign and digit inside the port's name
        // are not taken for a placeholder.
        return m_text(added::FindBusy).arg(outcome.port, holder);
    }
    case Kind::NoPermission:
        return m_text(added::FindNoPermission).arg(outcome.port);
    case Kind::NotSerial:
        return m_text(added::FindNotSerial).arg(outcome.port);
    case Kind::NotPresent:
        return m_text(added::FindNotPresent).arg(outcome.port);
    case Kind::NotOpened:
        return m_text(added::FindNotOpened).arg(outcome.port);
    case Kind::InUseHere:
        return m_text(outcome.answering ? added::FindHereBoard : added::FindHere).arg(outcome.port);
    }
    // A kind without a case above shows the bare port name.
    return outcome.port;
}

void TfrmSettings::showFindTexts()
{
    lblFindStatus->setText(findStatusText());
    lblFindStatus->setAccessibleName(lblFindStatus->text());
    lstFindResults->clear();
    if (m_findState == FindState::Done) {
        QList<BoardFinder::Outcome> outcomes = m_finder.outcomes();
        std::stable_sort(outcomes.begin(), outcomes.end(),
                         [](const BoardFinder::Outcome& a, const BoardFinder::Outcome& b) {
                             return PortNameLess(a.port, b.port);
                         });
        for (const BoardFinder::Outcome& outcome : outcomes) {
            auto* item = new QListWidgetItem(outcomeText(outcome), lstFindResults);
            // A long path does not fit the line: the whole of it is a hover away.
            item->setToolTip(PlainToolTip(item->text()));
        }
    }
    if (m_findState != FindState::None)
        fitFindResults();
}

void TfrmSettings::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeFindResults();
}

namespace
{

// The search's part of the form, below the buttons: where it starts and its margins.
constexpr int FindTop = 154;
constexpr int FindLeft = 6;
constexpr int FindRight = 5;
constexpr int FindBottom = 4;
constexpr int FindGap = 4;
constexpr int ListMinimumHeight = 76;

int StatusHeight(const QLabel* label, int width)
{
    return std::max(label->heightForWidth(width), 30);
}

} // namespace

void TfrmSettings::placeFindResults()
{
    if (!lstFindResults || lstFindResults->isHidden())
        return;
    const int width = this->width() - FindLeft - FindRight;
    const int statusHeight = StatusHeight(lblFindStatus, width);
    lblFindStatus->setGeometry(FindLeft, FindTop, width, statusHeight);
    const int barTop = FindTop + statusHeight + FindGap;
    pbFind->setGeometry(FindLeft, barTop, width, 10);
    const int listTop = barTop + 10 + FindGap;
    lstFindResults->setGeometry(FindLeft, listTop, width,
                                std::max(height() - FindBottom - listTop, ListMinimumHeight));
}

void TfrmSettings::fitFindResults()
{
    const QRect available = screen()->availableGeometry();
    const QSize frameExtra = frameGeometry().size() - size(); // none before it was first shown
    const int rows = lstFindResults->count();
    const int frame = 2 * lstFindResults->frameWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lstFindResults);
    const int widest = rows > 0 ? lstFindResults->sizeHintForColumn(0) + frame + scrollBar : 0;
    QSize wanted = size().expandedTo(settingsform::SizeWithFindResults);
    wanted.setWidth(std::min(std::max(wanted.width(), widest + FindLeft + FindRight),
                             available.width() - frameExtra.width()));
    const int width = wanted.width() - FindLeft - FindRight;
    const int listTop = FindTop + StatusHeight(lblFindStatus, width) + 2 * FindGap + 10;
    int listHeight = frame;
    for (int row = 0; row < rows; ++row)
        listHeight += lstFindResults->sizeHintForRow(row);
    if (widest > width)
        listHeight += scrollBar; // the end of a long row is a scroll away
    const int needed = listTop + std::max(listHeight, ListMinimumHeight) + FindBottom;
    wanted.setHeight(
        std::min(std::max(wanted.height(), needed), available.height() - frameExtra.height()));
    setMinimumHeight(std::min(listTop + ListMinimumHeight + FindBottom, wanted.height()));
    resize(wanted);
    placeFindResults();
    // Grown past the screen's edge: moved back inside it, the title bar last to go.
    QRect outer = frameGeometry();
    if (outer.right() > available.right())
        outer.moveRight(available.right());
    if (outer.bottom() > available.bottom())
        outer.moveBottom(available.bottom());
    outer.moveLeft(std::max(outer.left(), available.left()));
    outer.moveTop(std::max(outer.top(), available.top()));
    if (outer.topLeft() != frameGeometry().topLeft())
        move(outer.topLeft());
}
