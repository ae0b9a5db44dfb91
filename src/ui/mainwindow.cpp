/*
 * Runs the main window: user actions go to the session as requests, and the session's signals
 * bring back the values, link state and texts to show. Construction builds the widgets, connects
 * the signals and only then attaches to the session; destruction stops the recording and detaches
 * while the widgets still exist. Display, link, port and language updates share the naming step
 * for screen readers, which reads the labels and so must run after they are set. Closing with
 * unsaved values asks first and may wait for the board's answer. Recordings are read on a thread
 * of their own and shown from the GUI thread.
 */
#include "mainwindow.h"

#include "aboutbox.h"
#include "appearance.h"
#include "boardinfo.h"
#include "elidinglabel.h"
#include "filedrops.h"
#include "formbuilder.h"
#include "formfont.h"
#include "languagefile.h"
#include "linkmark.h"
#include "localisation.h"
#include "logpane.h"
#include "mainwindowform.h"
#include "markerbox.h"
#include "messageboxes.h"
#include "recordingcontrols.h"
#include "recordingreader.h"
#include "screenfit.h"
#include "settingswiring.h"
#include "supportreport.h"
#include "text.h"
#include "trendwindow.h"
#include "valuescontrols.h"
#include "windowframe.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <memory>

using namespace mainform;

namespace
{

// The main window's keys (F1 to F10, Ctrl+S, ...), to act in another window of the program too.
QList<QAction*> KeyedActions(const QWidget& menus)
{
    QList<QAction*> keyed;
    for (QAction* action : menus.findChildren<QAction*>()) {
        // Adding such an action to a second window makes its shortcut work there as well. Actions
        // without a key would add nothing.
        if (!action->shortcut().isEmpty() && action->shortcutContext() == Qt::WindowShortcut)
            keyed << action;
    }
    return keyed;
}

// Recordings and trend exports (.csv) dropped on a window of the program open in a trend window
// of their own; values files are the values controls'.

} // namespace

TfrmBrenvo::TfrmBrenvo(Session& session, MessageBoxes& boxes, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_boxes(boxes),
      m_trendHistory(std::make_unique<TrendHistory>())
{
    // The history follows the session from here on, not from the first opening of the trend
    // window, so that window can show what came before it.
    m_trendHistory->follow(m_session);
    setObjectName("frmBrenvo");
    setWindowTitle("Brenvo tool");
    setFont(FormFont());
    buildPanes();
    buildControls();
    buildStatusBar();
    buildMenus();
    new FileDrops(*this, "csv", [this](const QString& path) { openRecording(path); });
    m_settingsDialog = new TfrmSettings(this);
    ConnectSettingsDialog(*m_settingsDialog, m_session);
    m_recording =
        new RecordingControls(m_session, m_boxes, *this, *form::Find<QAction>(this, "mRecord"));
    m_values = new ValuesControls(m_session, m_boxes, *this);
    // The slots use the controls, the recording and the values controls, so those are built first.
    // FormCreate comes after, so that signals raised while it attaches find their slots.
    connectSession();
    m_session.guarded([this] { FormCreate(); });
}

TfrmBrenvo::~TfrmBrenvo()
{
    // Runs while the child widgets still exist; Qt deletes them only after this body, in the base
    // class.
    FormDestroy();
    // Made without a parent, so nothing else deletes it. If the trend was never opened, the
    // pointer is null and the delete does nothing.
    delete m_trend; // before the history it shows
}

void TfrmBrenvo::connectSession()
{
    connect(&m_session, &Session::displayChanged, this, &TfrmBrenvo::showDisplay);
    connect(&m_session, &Session::linkChanged, this, &TfrmBrenvo::showLink);
    connect(&m_session, &Session::portChanged, this, &TfrmBrenvo::showPortName);
    // The title carries the demo board's mark, so a change of port may change it too.
    connect(&m_session, &Session::portChanged, this, &TfrmBrenvo::showTitle);
    connect(&m_session, &Session::languageChosen, this, &TfrmBrenvo::languageChosen);
    connect(&m_session, &Session::languageChanged, this, &TfrmBrenvo::languageChanged);
    connect(&m_session, &Session::unsavedChanged, this, [this] { showUnsaved(); });
    connect(&m_session, &Session::saveOutcome, this, &TfrmBrenvo::exitSaveAnswered);
}

void TfrmBrenvo::FormCreate()
{
    // From here on showTitle has something to show; until then it returns at once. English stands
    // until languageChosen reports Hungarian.
    m_title = EnglishTitle;
    showTitle();
    mDebug->clearLines();
    mProtocol->clearLines();
    for (int panel : {0, 2, 1, 3})
        statusPanel(panel)->clear();
    loadLogos();
    edtTextToSend->clear();
    showPortName();
    // Attached last: what the session delivers from now on lands in panes and panels already
    // cleared, and is not wiped again.
    m_session.attach(*this);
}

void TfrmBrenvo::FormShow()
{
    // Debug mode decides both what is visible and which of the two window sizes applies, so both
    // are set together here.
    const bool debug = m_session.debugMode();
    pnlRight->setVisible(debug);
    mClear->setVisible(debug);
    // A control out of sight must not take the focus, nor a key that would send to the board.
    for (QWidget* control : m_engineeringControls)
        control->setVisible(debug);
    applyOuterSize();
}

void TfrmBrenvo::applyOuterSize()
{
    // The two sizes include the window frame, while setFixedSize takes the client area. With
    // margins of 8 left, right and below and 31 above, the client area becomes 16 narrower and 39
    // lower than the outer size.
    const QSize outer = m_session.debugMode() ? DebugOuterSize : NormalOuterSize;
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // Remembered so that the frame watcher set up in showFirstTime can tell a new frame from the
    // one already allowed for.
    m_appliedFrame = frame;
    const QSize client(outer.width() - frame.left() - frame.right(),
                       outer.height() - frame.top() - frame.bottom());
    const QRect area = screen() ? screen()->availableGeometry() : QRect(QPoint(), client);
    // The largest client area the screen can hold with its frame: 1280 by 680 available, less a
    // frame of 16 by 39, leaves 1264 by 641.
    const QSize room(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    if (client.width() > room.width() || client.height() > room.height()) {
        // A screen too small for the window (a laptop at twice the scale): the window fits it
        // and its client area scrolls, so that every control and the status bar stay reachable.
        if (!m_scroller) {
            // Taken out first, because setCentralWidget would delete the widget it replaces; the
            // scroll area then owns it. The scroll area is made once and used again on later
            // calls.
            QWidget* inside = takeCentralWidget();
            m_scroller = new QScrollArea(this);
            m_scroller->setObjectName("pnlScroll");
            m_scroller->setFrameShape(QFrame::NoFrame);
            m_scroller->setWidget(inside);
            setCentralWidget(m_scroller);
        }
        // What the client area holds at the size it was made for.
        m_scroller->widget()->setFixedSize(client.width(), client.height() -
                                                               menuBar()->sizeHint().height() -
                                                               statusBar()->height());
        // Each direction is limited by itself: a client area of 1000 by 700 in a room of 1264 by
        // 641 becomes 1000 by 641 and scrolls only downwards.
        setFixedSize(client.boundedTo(room));
        return;
    }
    setFixedSize(client);
}

void TfrmBrenvo::showFirstTime()
{
    // A second call does nothing, so the session is started once.
    if (m_shown)
        return;
    m_shown = true;
    // Visibility and size are settled before the window is shown, so it does not appear in one
    // layout and jump to another.
    m_session.guarded([this] { FormShow(); });
    m_session.start([this] {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // Cut to the screen as applyOuterSize does, so that a window too large for it is
            // centred by the size it really gets.
            const QSize outer =
                (m_session.debugMode() ? DebugOuterSize : NormalOuterSize).boundedTo(area.size());
            // Half of the space left over goes on each side: an outer size of 800 by 600 on an
            // area of 1920 by 1040 at the origin is put at 560, 220. Neither coordinate goes below
            // 0.
            move(std::max(area.x() + (area.width() - outer.width()) / 2, 0),
                 std::max(area.y() + (area.height() - outer.height()) / 2, 0));
        }
        // No command button has the focus at start: a stray Space or Enter must not reach the
        // board.
        pnlClient->setFocus(Qt::OtherFocusReason);
        show();
        // The frame's true margins are known only once the window system has framed the window, so
        // the size is worked out again then. Comparing with the margins last used keeps a resize
        // made here from causing another.
        FollowWindowFrame(*this, [this] {
            if (windowHandle() && windowHandle()->frameMargins() != m_appliedFrame)
                applyOuterSize();
        });
    });
}

void TfrmBrenvo::FormDestroy()
{
    // The recording ends while the session is still attached to this window.
    m_recording->stop();
    // The link closes while the window can still take what it delivers.
    m_session.detach();
}

void TfrmBrenvo::showErrorBox(const std::string& message, const QString& informative)
{
    // A first start, told to choose a port: the box offers to find it.
    if (!m_session.portChosen() && informative == m_session.text(added::NoPortChosen)) {
        // The search starts from the event loop, after this box and the code that asked for it
        // have returned, rather than nested inside them.
        if (m_boxes.errorOffering(this, ApplicationTitle, ErrorBoxText(message), informative,
                                  m_session.text(added::FindBoardButton)))
            QTimer::singleShot(0, this, [this] { m_settingsDialog->findBoard(QString()); });
        // Whatever the answer, the plain error box is not shown as well.
        return;
    }
    m_boxes.error(this, ApplicationTitle, ErrorBoxText(message), informative);
}

void TfrmBrenvo::appendProtocolLog(const QString& line)
{
    mProtocol->append(line);
}

void TfrmBrenvo::appendDebugLog(const QString& line)
{
    mDebug->append(line);
}

void TfrmBrenvo::holdLogs()
{
    // Pairs with releaseLogs: lines appended in between wait in both panes, and each pane then
    // shows its own as one edit.
    mProtocol->hold();
    mDebug->hold();
}

void TfrmBrenvo::releaseLogs()
{
    mProtocol->release();
    mDebug->release();
}

void TfrmBrenvo::showSaveResult(const QString& caption, const QString& text)
{
    m_boxes.warning(this, caption, text);
}

void TfrmBrenvo::showNotice(const QString& caption, const QString& text)
{
    // The box waits for the operator; lines still held would stay out of sight behind it all that
    // time.
    releaseLogs();
    m_boxes.warning(this, caption, text);
}

void TfrmBrenvo::showUnsaved()
{
    sbUnsaved->setVisible(m_session.unsaved());
    // The label is hidden by now, so its old text does no harm; it is set afresh whenever there
    // are unsaved values again.
    if (!m_session.unsaved())
        return;
    sbUnsaved->setText(m_session.text(added::NotSaved));
    const QString hint = m_session.text(added::NotSavedHint).arg(m_session.unsavedChanges());
    sbUnsaved->setToolTip(PlainToolTip(hint));
    sbUnsaved->setAccessibleName(hint);
}

void TfrmBrenvo::closeEvent(QCloseEvent* event)
{
    // Values the board would lose when switched off are not lost without a word.
    if (m_closeConfirmed || !m_session.unsaved() || m_exitSaving) {
        if (m_exitSaving)
            event->ignore();
        else
            QMainWindow::closeEvent(event);
        return;
    }
    // Saving is offered only while the board answers; otherwise the choice is between discarding
    // and staying.
    const bool reachable = m_session.link().state == LinkState::Answering;
    const QString changes = m_session.unsavedChanges();
    QStringList buttons{m_session.text(added::ExitDiscard), m_session.text(added::ExitCancel)};
    if (reachable)
        buttons.prepend(m_session.text(added::ExitSave));
    const QString question =
        m_session.text(reachable ? added::ExitNotSaved : added::ExitUnreachable).arg(changes);
    // The last argument is the index of Cancel, which stands last in both sets of buttons: 2 of
    // three, or 1 of two.
    const int chosen = m_boxes.choose(this, m_session.text(added::ExitCaption), question, buttons,
                                      int(buttons.size()) - 1);
    // Discard follows Save, so its index is save + 1. With Save offered the buttons are Save 0,
    // Discard 1, Cancel 2; without it Discard is 0, which is -1 + 1.
    const int save = reachable ? 0 : -1;
    if (chosen == save + 1) {
        m_closeConfirmed = true;
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    if (chosen == save) {
        // Closed only once the board has confirmed; the window works on meanwhile.
        m_exitSaving = true;
        // The flag is set before this call, so an outcome reported from within save() is still
        // taken as the answer to the exit question.
        m_session.save();
    }
}

void TfrmBrenvo::exitSaveAnswered(SaveResult result)
{
    // Reads the flag and clears it in one step. Outcomes of ordinary saves end here, and after a
    // failed one the next attempt to close asks again.
    if (!std::exchange(m_exitSaving, false))
        return;
    // Values may have been changed after the save was sent. They are unsaved even though the save
    // succeeded, so the window then stays open and warns.
    if (result == SaveResult::Done && !m_session.unsaved()) {
        // Lets closeEvent pass without asking a second time.
        m_closeConfirmed = true;
        close();
        return;
    }
    m_boxes.warning(this, m_session.text(added::ExitCaption),
                    m_session.text(added::ExitSaveFailed));
}

void TfrmBrenvo::showDisplay(const DisplayValues& values)
{
    pbBaseSignal->setValue(values.basePosition);
    pbTemperature->setValue(values.coldstartPosition);
    stBase->setText(Decode(values.baseText));
    stTemp->setText(Decode(values.coldstartText));
    statusPanel(2)->setText(Decode(values.versionPanel));
    // Without a new power-up text the panel keeps the one it has.
    if (values.powerupPanel)
        statusPanel(1)->setText(Decode(*values.powerupPanel));
    statusPanel(3)->setText(Decode(values.datePanel));
    // Comes after the labels are set, because it builds the spoken names from their texts.
    nameValues();
    if (m_session.unsaved())
        showUnsaved(); // what changed
}

void TfrmBrenvo::showLink(const LinkStatus& status)
{
    // The values stay as they are; only their look says, each for itself, whether it is the
    // board's now.
    const ValueAges& ages = status.ages;
    // Each bar shares the age of the number beside it, and the version and date panels share the
    // firmware's, so one part can be greyed while another is live.
    const std::pair<QWidget*, ValuesAge> values[] = {
        {pbBaseSignal, ages.base},           {stBase, ages.base},
        {pbTemperature, ages.coldstart},     {stTemp, ages.coldstart},
        {statusPanel(1), ages.powerupCount}, {statusPanel(2), ages.firmware},
        {statusPanel(3), ages.firmware}};
    for (const auto& [value, age] : values)
        value->setEnabled(age == ValuesAge::Live);
    showLinkTexts();
    nameValues();
}

void TfrmBrenvo::showLinkTexts()
{
    const LinkStatus& status = m_session.link();
    const LinkLook look = LookOf(status);
    m_linkMark->setPixmap(LinkDot(
        MarkColour(look.colour, m_linkMark->palette(), QPalette::Window, 3), devicePixelRatioF()));
    m_linkWord->setText(m_session.text(look.word));
    QString hint = m_session.text(look.hint);
    // Only for a silent board that is not the demo does the hint take a time: the start of the
    // silence, converted to local time, such as 14:05:09.
    if (status.state == LinkState::Silent && !status.demo)
        hint = hint.arg(QLocale::system().toString(status.since.toLocalTime().time(), "HH:mm:ss"));
    const QString tip = PlainToolTip(hint);
    sbLink->setToolTip(tip);
    // The mark and the word are separate labels; the panel around them carries the state and its
    // explanation together for a screen reader.
    sbLink->setAccessibleName(m_linkWord->text() + ": " + hint);
    m_linkMark->setAccessibleName(m_linkWord->text());
    // A tip on show follows the state rather than telling the one it was opened with.
    if (QToolTip::isVisible() && sbLink->underMouse())
        QToolTip::showText(QCursor::pos(), tip, sbLink);
}

void TfrmBrenvo::nameValues()
{
    // A screen reader reads a bar as its group and its percentage, a panel as what it shows
    // and its text. Set only on a change: a talkative board refreshes many times a second.
    auto name = [](QWidget* widget, const QString& text) {
        if (widget->accessibleName() != text)
            widget->setAccessibleName(text);
    };
    const ValueAges& ages = m_session.link().ages;
    // Live values get no addition. The others get a note in brackets, which tells a value never
    // read from one that was read earlier.
    auto mark = [this](ValuesAge age) {
        return age == ValuesAge::Live
                   ? QString()
                   : " (" +
                         m_session.text(age == ValuesAge::NotReadYet ? added::ValuesNotReadYet
                                                                     : added::ValuesLastKnown) +
                         ")";
    };
    for (auto [bar, text, age] : {std::tuple{pbBaseSignal, stBase, ages.base},
                                  std::tuple{pbTemperature, stTemp, ages.coldstart}}) {
        // The cast relies on each bar being a direct child of its group box; moved into another
        // container, it would give null here.
        const QString group = qobject_cast<QGroupBox*>(bar->parentWidget())->title();
        const QString spoken = form::WithoutAccessKey(group) + ": " + text->text() + mark(age);
        // The bar and its number get the same name, so either one tells the group, the value and
        // its age.
        name(bar, spoken);
        name(text, spoken);
    }
    // In the order of the panels, one entry for each. Panel 0 shows the chosen port, which is not
    // read from the board and so counts as live.
    const ValuesAge panelAges[] = {ValuesAge::Live, ages.powerupCount, ages.firmware,
                                   ages.firmware};
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        QLabel* panel = m_panels[i];
        // Only the spoken copy is shortened below, the panel's own text stays: "Powerup:256" is
        // spoken as "256", and a text without a colon is kept whole.
        QString shown = panel->text();
        // The power-up panel's own label ("Powerup:256") would say the role twice.
        if (i == 1)
            shown = shown.section(':', -1).trimmed();
        const QString role = panel->property(RoleNameProperty).toString() + ": ";
        // An empty panel has no value to qualify, so the note stands in its place. An empty port
        // panel is spoken by its role alone.
        if (shown.isEmpty() && panelAges[i] != ValuesAge::Live)
            name(panel, role + m_session.text(added::ValuesNotReadYet));
        else
            name(panel, role + shown + (shown.isEmpty() ? QString() : mark(panelAges[i])));
    }
}

// The handlers of the adjusting buttons differ only in group and step. They leave the shown value
// alone; it changes when the session reports a new display.
void TfrmBrenvo::btnBaseMinus125Click()
{
    m_session.step(AdjustGroup::Base, protocol::Step::BigDecrease);
}

void TfrmBrenvo::btnBaseMinus3Click()
{
    m_session.step(AdjustGroup::Base, protocol::Step::SmallDecrease);
}

void TfrmBrenvo::btnBasePlus3Click()
{
    m_session.step(AdjustGroup::Base, protocol::Step::SmallIncrease);
}

void TfrmBrenvo::btnBasePlus125Click()
{
    m_session.step(AdjustGroup::Base, protocol::Step::BigIncrease);
}

void TfrmBrenvo::btnTempMinus125Click()
{
    m_session.step(AdjustGroup::Coldstart, protocol::Step::BigDecrease);
}

void TfrmBrenvo::btnTempMinus3Click()
{
    m_session.step(AdjustGroup::Coldstart, protocol::Step::SmallDecrease);
}

void TfrmBrenvo::btnTempPlus3Click()
{
    m_session.step(AdjustGroup::Coldstart, protocol::Step::SmallIncrease);
}

void TfrmBrenvo::btnTempPlus125Click()
{
    m_session.step(AdjustGroup::Coldstart, protocol::Step::BigIncrease);
}

void TfrmBrenvo::mReloadFromEepromClick()
{
    m_session.reload();
}

void TfrmBrenvo::mSaveToEepromClick()
{
    // Here m_exitSaving is not set, so the outcome of this save neither closes the window nor
    // brings up the exit warning.
    m_session.save();
}

void TfrmBrenvo::btnZeroClick()
{
    m_session.zero();
}

void TfrmBrenvo::btnRescanClick()
{
    m_session.rescan();
}

void TfrmBrenvo::edtTextToSendKeyPress()
{
    // The session gets a function rather than the text, so the encoding runs inside its call. The
    // text is selected only when that call reports success, ready to be typed over; otherwise it
    // stays as it was for another try.
    if (m_session.sendTypedText([this] { return EncodeTyped(edtTextToSend->text()); }))
        edtTextToSend->selectAll();
}

void TfrmBrenvo::edtSimulationKeyPress()
{
    // Selected whatever the session makes of the line, unlike the text to send. Selecting does not
    // change the text that is encoded next.
    edtSimulation->selectAll();
    m_session.injectSimulatedLine([this] { return EncodeTyped(edtSimulation->text()); });
}

void TfrmBrenvo::btnFelsoClick()
{
    // The cast keeps the low eight bits: 0 to 255 pass unchanged, while 256 would arrive as 0. The
    // slider's range has to stay within that.
    m_session.writeRegister(std::uint8_t(tbFelso->value()));
}

void TfrmBrenvo::btnAlsoClick()
{
    m_session.writeRegister(std::uint8_t(tbAlso->value()));
}

void TfrmBrenvo::cbSorozatClick()
{
    m_session.setVersionQuery(cbSorozat->isChecked());
}

void TfrmBrenvo::mExitClick()
{
    // Goes through closeEvent like the window's own close button, so unsaved values are asked
    // about here too.
    close();
}

void TfrmBrenvo::mBoardInfoClick()
{
    // Made at the first opening and used again after, so the values controls are told to follow it
    // just once.
    if (!m_boardInfo) {
        m_boardInfo = new TfrmBoardInfo(m_session, this);
        m_values->follow(*m_boardInfo);
    }
    m_boardInfo->show();
    m_boardInfo->raise();
    m_boardInfo->activateWindow();
}

void TfrmBrenvo::mSupportReportClick()
{
    // A board info window that is never shown, made for its text alone and gone when this returns.
    // The report therefore does not depend on the operator having opened one.
    TfrmBoardInfo info(m_session);
    SaveSupportReport(m_session, m_boxes, *this, info.currentText());
}

void TfrmBrenvo::mAboutClick()
{
    TfrmAbout about(m_session, this);
    m_boxes.run(about);
}

void TfrmBrenvo::mTrendClick()
{
    if (!m_trend) {
        // A window of its own, which the main window can be raised above; it does not keep
        // the program running once the main window is closed.
        m_trend = new TfrmTrend(m_session, *m_trendHistory, m_boxes, nullptr);
        m_trend->setAttribute(Qt::WA_QuitOnClose, false);
        // The same action objects are shared, not copied, so a key pressed there does exactly what
        // it does in the main window.
        m_trend->addActions(KeyedActions(*menuBar()));
        connect(m_trend, &TfrmTrend::markRequested, this, &TfrmBrenvo::mMarkClick);
        new FileDrops(*m_trend, "csv", [this](const QString& path) { openRecording(path); });
        // Placed only when first made; opened again, it stays where the operator left it.
        PlaceBeside(*m_trend, *this);
    }
    m_trend->show();
    m_trend->raise();
    m_trend->activateWindow();
}

void TfrmBrenvo::mSettingsClick()
{
    m_settingsDialog->showDialog(PortInUse(m_session));
}

void TfrmBrenvo::mEnglishClick()
{
    switchLanguage("EN", EnglishTitle);
}

void TfrmBrenvo::mMagyarClick()
{
    switchLanguage("HU", Decode(std::string(HungarianTitle)));
}

void TfrmBrenvo::switchLanguage(const char* code, const QString& title)
{
    // The title changes only if the session took the language, so the caption and the texts do not
    // end up in different languages.
    if (m_session.setLanguage(code)) {
        m_title = title;
        showTitle();
    }
}

void TfrmBrenvo::showTitle()
{
    if (m_title.isEmpty())
        return; // the form is not created yet
    // The mark is added on display and never stored in m_title, so it can come and go with the
    // port and follow the language.
    setWindowTitle(m_session.demo() ? m_title + " " + m_session.text(added::DemoTitle) : m_title);
}

void TfrmBrenvo::languageChosen()
{
    const std::string& language = m_session.language();
    // Both marks are set from the session, not from the click, so they are right as well when the
    // language comes from the settings.
    mEnglish->setChecked(language == "EN");
    mMagyar->setChecked(language == "HU");
    // Only Hungarian needs a title here: FormCreate began with the English one, and a choice from
    // the menu sets its own in switchLanguage.
    if (language == "HU") {
        m_title = Decode(std::string(HungarianTitle));
        showTitle();
    }
}

void TfrmBrenvo::languageChanged()
{
    // First of all, since it writes the file's plain texts over controls whose text depends on
    // state. The calls after it put the recording, the values items and the link back as they
    // stand.
    ApplyLanguage(m_session.languageStrings(), this, nullptr); // the dialog follows by itself
    showTitle();                  // the demo's mark in the language in use
    m_recording->showRecording(); // the file's text is the item's while no recording runs
    m_values->showItems();
    showLinkTexts();
    // Needs the new group titles and role names, which ApplyLanguage has just set.
    nameValues();
    describeSteps();
}

void TfrmBrenvo::showPortName()
{
    const QString port = QString::fromStdString(m_session.portName());
    statusPanel(0)->setText(port);
    // The panel is 45 pixels wide: the whole path is a hover away.
    statusPanel(0)->setToolTip(PlainToolTip(QString::fromStdString(m_session.portPath())));
    nameValues();
}

void TfrmBrenvo::pClearClick()
{
    mDebug->clearLines();
    mProtocol->clearLines();
}

void TfrmBrenvo::openValuesFile(const QString& path)
{
    m_values->open(path);
}

void TfrmBrenvo::mOpenValuesClick()
{
    m_values->openValues();
}

void TfrmBrenvo::mSaveValuesClick()
{
    m_values->saveValues();
}

void TfrmBrenvo::mUndoStepClick()
{
    m_values->undo();
}

void TfrmBrenvo::mRedoStepClick()
{
    m_values->redo();
}

void TfrmBrenvo::mRecordClick()
{
    m_recording->toggle();
}

void TfrmBrenvo::mOpenRecordingClick()
{
    const QString path = m_boxes.openFileName(this, m_session.text(added::OpenRecordingTitle),
                                              m_session.recordingFolder(),
                                              m_session.text(added::OpenRecordingFilter));
    // An empty path means that no file was chosen.
    if (!path.isEmpty())
        openRecording(path);
}

void TfrmBrenvo::openRecording(const QString& path)
{
    // The file is read on a thread of its own while this dialog shows the progress, and the main
    // window stays usable. This function returns before the reading is done; showRecording gets
    // the result.
    auto* progress = new QProgressDialog(this);
    progress->setObjectName("dlgRecordingReading");
    progress->setWindowModality(Qt::NonModal);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setLabelText(m_session.text(added::RecordingReading).arg(QFileInfo(path).fileName()));
    progress->setCancelButtonText(m_session.text(added::CancelButton));
    progress->setRange(0, 100);
    // A reading expected to take less than 300 ms shows no dialog.
    progress->setMinimumDuration(300);
    // Left to itself, the dialog would reset and hide at 100 percent; here it stays until the
    // reader has delivered its result.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // Written by the GUI thread and read by the reading thread, hence atomic. Shared ownership
    // keeps it alive for whichever side finishes last.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    connect(progress, &QProgressDialog::canceled, this, [stop] { *stop = true; });
    QPointer<QProgressDialog> bar(progress);
    // Taken here, because inside the function below the current thread is the reading one.
    QThread* gui = thread();
    // The window may be gone by the end: the answer goes to the application, which looks.
    QPointer<TfrmBrenvo> self(this);
    QThread* reading = QThread::create([self, path, stop, bar, gui] {
        int told = -1;
        auto opened = std::make_shared<OpenedRecording>(ReadRecording(path, [&](double done) {
            // Posts only when the whole percentage changes: 0.503 and 0.507 both give 50 and cost
            // one event. Starting from -1 lets 0 be posted too.
            if (const int percent = int(done * 100); percent != told) {
                told = percent;
                // Widgets may be touched only from the GUI thread, so the update is queued there.
                // The dialog may be gone by the time it runs and is therefore looked at then, not
                // now.
                QMetaObject::invokeMethod(
                    qApp,
                    [bar, percent] {
                        if (bar)
                            bar->setValue(percent);
                    },
                    Qt::QueuedConnection);
            }
            // False asks the reader to stop, so a cancel takes effect at its next progress call.
            return !*stop;
        }));
        // An object can be pushed to another thread only from the one it lives in, so this has to
        // happen here. Without it, showRecording could not give the history a parent in the GUI
        // thread.
        if (opened->history)
            opened->history->moveToThread(gui);
        // Queued to the same receiver as the percentages, so it runs after the last of them.
        QMetaObject::invokeMethod(
            qApp,
            [self, path, opened, bar] {
                // Closing the dialog may signal a cancel as well; the reading is over by now, so
                // the flag has no more effect.
                if (bar)
                    bar->close();
                if (self)
                    self->showRecording(path, *opened);
            },
            Qt::QueuedConnection);
    });
    // The thread object has no other owner and deletes itself once it has finished.
    connect(reading, &QThread::finished, reading, &QObject::deleteLater);
    reading->start();
}

void TfrmBrenvo::showRecording(const QString& path, OpenedRecording& opened)
{
    const QString caption = m_session.text(added::OpenRecordingTitle);
    const QString file = QDir::toNativeSeparators(path);
    // Looked at before the failures, so that a reading the operator stopped brings up no error
    // box.
    if (opened.cancelled)
        return;
    if (!opened.failure.isEmpty()) {
        m_boxes.error(this, caption,
                      m_session.text(added::RecordingNotOpened).arg(file, opened.failure));
        return;
    }
    if (opened.badLine != 0 || !opened.history) {
        m_boxes.error(this, caption,
                      m_session.text(added::RecordingUnreadable).arg(file).arg(opened.badLine));
        return;
    }
    // Each recording gets a new window, deleted when closed, so several can be open beside the
    // live trend, which is kept and reused.
    auto* trend = new TfrmTrend(m_session, *opened.history, m_boxes, nullptr);
    opened.history.release()->setParent(trend); // goes with its window, after the chart
    trend->setAttribute(Qt::WA_DeleteOnClose);
    trend->setAttribute(Qt::WA_QuitOnClose, false);
    trend->addActions(KeyedActions(*menuBar()));
    trend->showRecording(path, opened.start, opened.end, opened.port);
    new FileDrops(*trend, "csv", [this](const QString& path) { openRecording(path); });
    PlaceBeside(*trend, *this);
    trend->show();
    trend->raise();
    trend->activateWindow();
}

void TfrmBrenvo::mMarkClick()
{
    // One box serves all marks; it gets the menu's keys and its place when first made.
    if (!m_marker) {
        m_marker = new MarkerBox(m_session, KeyedActions(*menuBar()), this);
        PlaceBeside(*m_marker, *this);
    }
    m_marker->mark();
}

void CloseWindow(Session& session, std::unique_ptr<TfrmBrenvo> window)
{
    // Unmapped now (Qt hands the window system a hidden window at once), though a recording's
    // last rows may keep the process a little longer.
    window->hide();
    // The settings go back to the store before the window closes the link.
    session.saveSettings();
    // Runs the window's destructor, which stops the recording and detaches from the session. The
    // session must still exist then, so the caller has to keep it until this returns.
    window.reset();
}
