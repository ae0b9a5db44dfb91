#include "mainwindow.h"

#include "datafiles.h"
#include "formfont.h"
#include "localisation.h"
#include "messageboxes.h"
#include "portadvice.h"
#include "text.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWindow>

namespace
{

constexpr QSize NormalOuterSize{400, 420};
constexpr QSize DebugOuterSize{730, 600};
constexpr int RightPanelWidth = 330;
constexpr int DebugPaneHeight = 121;
constexpr int StatusBarHeight = 19;
constexpr int FrameWatchIntervalMs = 50;
constexpr int FrameWatchChecks = 60; // three seconds

QLabel* Label(QWidget* parent, const char* name, QRect geometry)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText); // what the board and the files say, never markup
    return label;
}

QLineEdit* LineEdit(QWidget* parent, const char* name, QRect geometry, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    return edit;
}

QSlider* TrackBar(QWidget* parent, const char* name, QRect geometry, int position)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setGeometry(geometry);
    slider->setRange(0, 255);
    slider->setValue(position);
    slider->setPageStep(16);
    slider->setTickInterval(1);
    slider->setTickPosition(QSlider::NoTicks);
    return slider;
}

QPlainTextEdit* Pane(QWidget* parent, const char* name, bool readOnly)
{
    auto* pane = new QPlainTextEdit(parent);
    pane->setObjectName(name);
    pane->setReadOnly(readOnly);
    // Each log line would stay in the undo history: memory without bound on a talkative line.
    pane->setUndoRedoEnabled(false);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane->setFocusPolicy(Qt::ClickFocus);
    pane->setContextMenuPolicy(Qt::CustomContextMenu);
    return pane;
}

// A log line may end in the CR of the command or line it quotes; the pane shows no break for it.
QString PaneText(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return Decode(std::string(line));
}

// A caption as it reads: "&Zero" is "Zero", "R&&D" is "R&D".
QString WithoutAccessKey(QString caption)
{
    return caption.replace("&&", QChar(0x1)).remove('&').replace(QChar(0x1), '&');
}

} // namespace

TfrmBrenvo::TfrmBrenvo(MessageBoxes& boxes, QWidget* parent) : QMainWindow(parent), m_boxes(boxes)
{
    setObjectName("frmBrenvo");
    setWindowTitle("Brenvo tool");
    setFont(FormFont());
    buildControls();
    buildMenus();

    m_comm.OnRxChar = [this](TComm& sender, int count) {
        // A burst's log lines reach the panes together.
        holdLogs();
        guarded([&] { m_receiver.CommRxChar(sender, count); });
        releaseLogs();
    };
    m_comm.OnHangUp = [this](TComm&) {
        // The next board's first line must not be joined to this one's last, cut-off line.
        m_receiver.DiscardPartialLine();
        m_portWentAway = true;
        if (m_state.debugMode) {
            appendDebugLog("* " + QString::fromStdString(m_state.portName) +
                           " went away; the next command reopens it");
        }
    };
    m_cleanupTimer.setInterval(ReceiveHandler::CleanupIntervalMs);
    connect(&m_cleanupTimer, &QTimer::timeout, this, &TfrmBrenvo::tRS232CleanupTimer);
    m_versionTimer.setInterval(500);
    connect(&m_versionTimer, &QTimer::timeout, this, &TfrmBrenvo::tSorozatTimer);

    guarded([this] { FormCreate(); });
}

TfrmBrenvo::~TfrmBrenvo()
{
    guarded([this] { FormDestroy(); });
}

QPushButton* TfrmBrenvo::button(QWidget* parent, const char* name, const QString& caption,
                                QRect geometry, const QString& hint)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    b->setToolTip(hint);
    if (!hint.isEmpty())
        b->setAccessibleName(hint); // "<<<" says nothing to a screen reader
    return b;
}

void TfrmBrenvo::buildGroup(QGroupBox* box, QProgressBar*& bar, QLabel*& text, const char* prefix,
                            const char* what)
{
    const QString p = prefix;
    const bool base = p == "Base";
    bar = new QProgressBar(box);
    bar->setObjectName(base ? "pbBaseSignal" : "pbTemperature");
    bar->setGeometry(10, 16, 340, 16);
    bar->setRange(0, 255);
    bar->setValue(0);
    bar->setTextVisible(false);
    const QString w = what;
    auto* minus125 = button(box, qPrintable("btn" + p + "Minus125"), "<<<", {45, 40, 65, 30},
                            "Big decrease of " + w);
    auto* minus3 = button(box, qPrintable("btn" + p + "Minus3"), "<", {110, 40, 45, 30},
                          "Small decrease of " + w);
    // The form's 36 and 39 pixels fit its bitmap font; the desktop's sans-serif needs the gap
    // between the buttons, about the same centre.
    text = Label(box, base ? "stBase" : "stTemp", {155, 48, 50, 17});
    text->setAlignment(Qt::AlignCenter);
    auto* plus3 = button(box, qPrintable("btn" + p + "Plus3"), ">", {205, 40, 45, 30},
                         "Small increase of " + w);
    auto* plus125 = button(box, qPrintable("btn" + p + "Plus125"), ">>>", {250, 40, 65, 30},
                           "Big increase of " + w);
    connect(minus125, &QPushButton::clicked, this,
            base ? &TfrmBrenvo::btnBaseMinus125Click : &TfrmBrenvo::btnTempMinus125Click);
    connect(minus3, &QPushButton::clicked, this,
            base ? &TfrmBrenvo::btnBaseMinus3Click : &TfrmBrenvo::btnTempMinus3Click);
    connect(plus3, &QPushButton::clicked, this,
            base ? &TfrmBrenvo::btnBasePlus3Click : &TfrmBrenvo::btnTempPlus3Click);
    connect(plus125, &QPushButton::clicked, this,
            base ? &TfrmBrenvo::btnBasePlus125Click : &TfrmBrenvo::btnTempPlus125Click);
}

void TfrmBrenvo::buildControls()
{
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlClient = new QWidget(central);
    pnlClient->setObjectName("pnlClient");
    pnlRight = new QWidget(central);
    pnlRight->setObjectName("pnlRight");
    pnlRight->setFixedWidth(RightPanelWidth);
    layout->addWidget(pnlClient, 1);
    layout->addWidget(pnlRight);
    setCentralWidget(central);

    auto* rightLayout = new QVBoxLayout(pnlRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    mProtocol = Pane(pnlRight, "mProtocol", false);
    mDebug = Pane(pnlRight, "mDebug", true);
    mProtocol->setAccessibleName(added::ProtocolLog.english);
    mDebug->setAccessibleName(added::DebugLog.english);
    mDebug->setFixedHeight(DebugPaneHeight);
    rightLayout->addWidget(mProtocol, 1);
    rightLayout->addWidget(mDebug);

    pmDebug = new QMenu(this);
    pmDebug->setObjectName("pmDebug");
    QAction* pClear = pmDebug->addAction("Clear", this, &TfrmBrenvo::pClearClick);
    pClear->setObjectName("pClear");
    pClear->setShortcut(QKeySequence("Ctrl+D"));
    pClear->setShortcutContext(Qt::WidgetShortcut); // the menu item's Ctrl+D does the same
    for (QPlainTextEdit* pane : {mProtocol, mDebug}) {
        connect(pane, &QWidget::customContextMenuRequested, this,
                [this, pane](const QPoint& at) { pmDebug->popup(pane->mapToGlobal(at)); });
    }

    // Creation order as the form has it: later controls are drawn above earlier ones.
    ITarvic = Label(pnlClient, "ITarvic", {139, 8, 210, 73});
    IZolva = Label(pnlClient, "IZolva", {51, 8, 90, 73});
    for (QLabel* image : {ITarvic, IZolva})
        image->setScaledContents(true);

    auto* gbBaseSignal = new QGroupBox("Base signal correction", pnlClient);
    gbBaseSignal->setObjectName("gbBaseSignal");
    gbBaseSignal->setGeometry(16, 126, 360, 81);
    buildGroup(gbBaseSignal, pbBaseSignal, stBase, "Base", "base signal correction");
    auto* gbTempCorr = new QGroupBox("Coldstart Correction", pnlClient);
    gbTempCorr->setObjectName("gbTempCorr");
    gbTempCorr->setGeometry(16, 214, 360, 81);
    buildGroup(gbTempCorr, pbTemperature, stTemp, "Temp", "coldstart correction");

    auto* btnSave = button(pnlClient, "btnSave", "&Save", {209, 305, 150, 25},
                           "Press to save current parameters to eeprom.");
    auto* btnReload = button(pnlClient, "btnReload", "&Reload", {41, 305, 150, 25},
                             "Press to reload parameters from eeprom.");
    auto* btnRescan = button(pnlClient, "btnRescan", "&Rescan", {222, 96, 75, 25},
                             "Press to read (newly plugged) chip parameters");
    auto* btnZero =
        button(pnlClient, "btnZero", "&Zero", {94, 96, 75, 25}, "Press to zero actual parameters");
    edtTextToSend = LineEdit(pnlClient, "edtTextToSend", {128, 385, 249, 21}, {});
    edtTextToSend->setFocusPolicy(Qt::ClickFocus);
    // Texts that the form sized for its bitmap font run up to the next control instead of
    // being cut off in the wider sans-serif.
    auto* stTextToSend = Label(pnlClient, "stTextToSend", {24, 387, 104, 17});
    stTextToSend->setText("Send to Com port:");
    auto* btnFelso = button(pnlClient, "btnFelso", "Felso ->", {40, 441, 75, 25});
    auto* btnAlso = button(pnlClient, "btnAlso", "Also ->", {42, 489, 75, 25});
    tbFelso = TrackBar(pnlClient, "tbFelso", {128, 441, 257, 33}, 64);
    tbAlso = TrackBar(pnlClient, "tbAlso", {127, 489, 257, 33}, 128);
    edtSimulation = LineEdit(pnlClient, "edtSimulation", {128, 409, 121, 21}, "$80 123 * base");
    cbSorozat = new QCheckBox("RS232 sorozatos verziolekerdezes", pnlClient);
    cbSorozat->setObjectName("cbSorozat");
    cbSorozat->setGeometry(136, 472, 248, 17);

    m_engineeringControls = {edtTextToSend, stTextToSend, btnFelso,      btnAlso,
                             tbFelso,       tbAlso,       edtSimulation, cbSorozat};

    connect(btnSave, &QPushButton::clicked, this, &TfrmBrenvo::mSaveToEepromClick);
    connect(btnReload, &QPushButton::clicked, this, &TfrmBrenvo::mReloadFromEepromClick);
    connect(btnRescan, &QPushButton::clicked, this, &TfrmBrenvo::btnRescanClick);
    connect(btnZero, &QPushButton::clicked, this, &TfrmBrenvo::btnZeroClick);
    connect(edtTextToSend, &QLineEdit::returnPressed, this, &TfrmBrenvo::edtTextToSendKeyPress);
    connect(edtSimulation, &QLineEdit::returnPressed, this, &TfrmBrenvo::edtSimulationKeyPress);
    connect(btnFelso, &QPushButton::clicked, this, &TfrmBrenvo::btnFelsoClick);
    connect(btnAlso, &QPushButton::clicked, this, &TfrmBrenvo::btnAlsoClick);
    connect(cbSorozat, &QCheckBox::toggled, this, &TfrmBrenvo::cbSorozatClick);

    const char* tabOrder[] = {"btnZero",       "btnRescan",      "btnBaseMinus125", "btnBaseMinus3",
                              "btnBasePlus3",  "btnBasePlus125", "btnTempMinus125", "btnTempMinus3",
                              "btnTempPlus3",  "btnTempPlus125", "btnReload",       "btnSave",
                              "edtTextToSend", "btnFelso",       "btnAlso",         "tbFelso",
                              "tbAlso",        "edtSimulation",  "cbSorozat"};
    QWidget* previous = nullptr;
    for (const char* name : tabOrder) {
        auto* widget = pnlClient->findChild<QWidget*>(name);
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }

    statusBar()->setObjectName("sbStatus");
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setFixedHeight(StatusBarHeight);
    const int widths[] = {45, 120, 50, 0};
    const AddedText roles[] = {added::PortPanel, added::PowerupPanel, added::VersionPanel,
                               added::DatePanel};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(statusBar());
        panel->setTextFormat(Qt::PlainText);
        panel->setObjectName(QString("sbStatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (widths[i] > 0)
            panel->setFixedWidth(widths[i]);
        panel->setProperty(RoleNameProperty, roles[i].english);
        statusBar()->addWidget(panel, widths[i] > 0 ? 0 : 1);
        m_panels[std::size_t(i)] = panel;
    }
}

void TfrmBrenvo::buildMenus()
{
    auto item = [this](QMenu* menu, const char* name, const QString& caption, const char* keys,
                       void (TfrmBrenvo::*handler)()) {
        QAction* action = menu->addAction(caption, this, handler);
        action->setObjectName(name);
        if (keys)
            action->setShortcut(QKeySequence(keys));
        return action;
    };
    QMenu* mFile = menuBar()->addMenu("&File");
    mFile->setObjectName("mFile");
    item(mFile, "mExit", "E&xit", "Ctrl+X", &TfrmBrenvo::mExitClick);

    QMenu* mParameters = menuBar()->addMenu("&Parameters");
    mParameters->setObjectName("mParameters");
    item(mParameters, "mDecreaseBaseBig", "Decrease Base by 12,5%", "F1",
         &TfrmBrenvo::btnBaseMinus125Click);
    item(mParameters, "mDecreaseBaseSmall", "Decrease Base by 3%", "F2",
         &TfrmBrenvo::btnBaseMinus3Click);
    item(mParameters, "mIncreaseBaseSmall", "Increase Base by 3%", "F3",
         &TfrmBrenvo::btnBasePlus3Click);
    item(mParameters, "mIncreaseBaseBig", "Increase Base by 12,5%", "F4",
         &TfrmBrenvo::btnBasePlus125Click);
    mParameters->addSeparator()->setObjectName("N1");
    item(mParameters, "mDecreaseTempBig", "Decrease Temp by 12,5%", "F5",
         &TfrmBrenvo::btnTempMinus125Click);
    item(mParameters, "mDecreaseTempSmall", "Decrease Temp by 3%", "F6",
         &TfrmBrenvo::btnTempMinus3Click);
    item(mParameters, "mIncreaseTempSmall", "Increase Temp by 3%", "F7",
         &TfrmBrenvo::btnTempPlus3Click);
    item(mParameters, "mIncreaseTempBig", "Increase Temp by 12,5%", "F8",
         &TfrmBrenvo::btnTempPlus125Click);
    mParameters->addSeparator()->setObjectName("N2");
    item(mParameters, "mReloadFromEeprom", "Reload from EEPROM", "F9",
         &TfrmBrenvo::mReloadFromEepromClick);
    item(mParameters, "mSaveToEeprom", "Save to EEPROM", "F10", &TfrmBrenvo::mSaveToEepromClick);

    QMenu* mTools = menuBar()->addMenu("&Tools");
    mTools->setObjectName("mTools");
    item(mTools, "mSettings", "&Settings", nullptr, &TfrmBrenvo::mSettingsClick);
    mClear = item(mTools, "mClear", "&Clear debug window", "Ctrl+D", &TfrmBrenvo::pClearClick);
    mTools->addSeparator()->setObjectName("N3");
    // Not grouped: the handlers set and clear the two check marks themselves.
    mEnglish = item(mTools, "mEnglish", "&English", "Ctrl+E", &TfrmBrenvo::mEnglishClick);
    mMagyar = item(mTools, "mMagyar", "&Magyar", "Ctrl+M", &TfrmBrenvo::mMagyarClick);
    for (QAction* language : {mEnglish, mMagyar})
        language->setCheckable(true);
}

void TfrmBrenvo::FormCreate()
{
    m_state.languageStrings.emplace();
    setWindowTitle(EnglishTitle);
    mDebug->clear();
    mProtocol->clear();
    m_state.powerupCount = -1;
    pbTemperature->setMaximum(ColdstartBarMaximum);
    for (int panel : {0, 2, 1, 3})
        statusPanel(panel)->clear();
    loadLogos();
    RefreshDisplay(m_state, *this);
    m_state.adjustGroup = AdjustGroup::None;
    m_state.powerupLabel = "Powerup:";
    edtTextToSend->clear();
    m_cleanupTimer.start();
}

void TfrmBrenvo::loadLogos()
{
    // From the working directory or the installed data; a picture that does not load leaves
    // its area empty and the company picture takes the width of both.
    int failures = 0;
    QPixmap zolva;
    if (zolva.load(DataFilePath("Media/zolva.bmp"), "BMP"))
        IZolva->setPixmap(zolva);
    else
        ++failures;
    QPixmap company;
    if (company.load(DataFilePath("Media/company.bmp"), "BMP"))
        ITarvic->setPixmap(company);
    else
        ++failures;
    if (failures != 0)
        ITarvic->setGeometry(51, 8, 300, 73);
}

void TfrmBrenvo::FormShow()
{
    const bool debug = m_state.debugMode;
    pnlRight->setVisible(debug);
    mClear->setVisible(debug);
    // A control out of sight must not take the focus, nor a key that would send to the board.
    for (QWidget* control : m_engineeringControls)
        control->setVisible(debug);
    applyOuterSize();
    if (!mEnglish->isChecked() && !mMagyar->isChecked()) {
        LoadLanguage(m_state, this, m_settingsDialog);
        checkLanguage();
        nameValues();
    }
    m_sender.EnsurePortOpen();
}

void TfrmBrenvo::applyOuterSize()
{
    const QSize outer = m_state.debugMode ? DebugOuterSize : NormalOuterSize;
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    m_appliedFrame = frame;
    setFixedSize(outer.width() - frame.left() - frame.right(),
                 outer.height() - frame.top() - frame.bottom());
}

void TfrmBrenvo::showFirstTime()
{
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { FormShow(); });
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QSize outer = m_state.debugMode ? DebugOuterSize : NormalOuterSize;
        move(std::max(area.x() + (area.width() - outer.width()) / 2, 0),
             std::max(area.y() + (area.height() - outer.height()) / 2, 0));
    }
    show();
    // A window manager reports the frame (_NET_FRAME_EXTENTS) some time after mapping, with no
    // event of its own: the size follows it for the first seconds.
    auto followFrame = [this] {
        if (windowHandle() && windowHandle()->frameMargins() != m_appliedFrame)
            applyOuterSize();
    };
    QTimer::singleShot(0, this, followFrame);
    m_frameWatch.setInterval(FrameWatchIntervalMs);
    connect(&m_frameWatch, &QTimer::timeout, this, [this, followFrame] {
        followFrame();
        if (++m_frameChecks >= FrameWatchChecks)
            m_frameWatch.stop();
    });
    m_frameWatch.start();
}

void TfrmBrenvo::FormDestroy()
{
    m_state.languageStrings.reset();
    m_comm.Close();
}

void TfrmBrenvo::showError(const std::string& message, bool* failing,
                           const QString& detail) noexcept
{
    const bool repeated = failing && *failing;
    if (failing)
        *failing = true;
    // Errors while a box is open, or repeats of one, must not pile box upon box.
    if (m_errorBoxOpen || repeated) {
        if (m_state.debugMode)
            appendDebugLog("* " + QString::fromStdString(message));
        return;
    }
    m_errorBoxOpen = true;
    releaseLogs();
    m_boxes.error(this, ApplicationTitle, ErrorBoxText(message), detail);
    m_errorBoxOpen = false;
}

QString TfrmBrenvo::portAdvice(const ECommError& error) noexcept
{
    try {
        const QString advice = PortAdvice(m_state, m_comm.DevicePath(), error.code(),
                                          m_portWentAway && error.code() > 0);
        m_portWentAway = false;
        return advice;
    } catch (...) {
        return {}; // the error itself is still told
    }
}

void TfrmBrenvo::appendProtocolLog(const std::string& line)
{
    m_protocolLog.append(PaneText(line));
}

void TfrmBrenvo::appendDebugLog(const std::string& line)
{
    m_debugLog.append(PaneText(line));
}

void TfrmBrenvo::appendPortLog(const std::string& before, const std::string& portName,
                               const std::string& after)
{
    m_debugLog.append(Decode(before) + QString::fromStdString(portName) + PaneText(after));
}

void TfrmBrenvo::appendDebugLog(const QString& line)
{
    m_debugLog.append(line);
}

void TfrmBrenvo::holdLogs()
{
    m_protocolLog.hold();
    m_debugLog.hold();
}

void TfrmBrenvo::releaseLogs()
{
    m_protocolLog.release();
    m_debugLog.release();
}

void TfrmBrenvo::showSaveResult(const std::string& caption, const std::string& text)
{
    releaseLogs(); // the lines up to the result are in view while the box is open
    m_boxes.warning(this, Decode(caption), Decode(text));
}

void TfrmBrenvo::showDisplay(const DisplayValues& values)
{
    pbBaseSignal->setValue(values.basePosition);
    pbTemperature->setValue(values.coldstartPosition);
    stBase->setText(Decode(values.baseText));
    stTemp->setText(Decode(values.coldstartText));
    statusPanel(2)->setText(Decode(values.versionPanel));
    if (values.powerupPanel)
        statusPanel(1)->setText(Decode(*values.powerupPanel));
    statusPanel(3)->setText(Decode(values.datePanel));
    nameValues();
}

void TfrmBrenvo::nameValues()
{
    // A screen reader reads a bar as its group and its percentage, a panel as what it shows
    // and its text. Set only on a change: a talkative board refreshes many times a second.
    auto name = [](QWidget* widget, const QString& text) {
        if (widget->accessibleName() != text)
            widget->setAccessibleName(text);
    };
    for (auto [bar, text] : {std::pair{pbBaseSignal, stBase}, std::pair{pbTemperature, stTemp}}) {
        const QString group = qobject_cast<QGroupBox*>(bar->parentWidget())->title();
        name(bar, WithoutAccessKey(group) + ": " + text->text());
    }
    for (QLabel* panel : m_panels)
        name(panel, panel->property(RoleNameProperty).toString() + ": " + panel->text());
}

void TfrmBrenvo::btnBaseMinus125Click()
{
    guarded([this] { m_parameters.Step(AdjustGroup::Base, protocol::Step::BigDecrease); });
}

void TfrmBrenvo::btnBaseMinus3Click()
{
    guarded([this] { m_parameters.Step(AdjustGroup::Base, protocol::Step::SmallDecrease); });
}

void TfrmBrenvo::btnBasePlus3Click()
{
    guarded([this] { m_parameters.Step(AdjustGroup::Base, protocol::Step::SmallIncrease); });
}

void TfrmBrenvo::btnBasePlus125Click()
{
    guarded([this] { m_parameters.Step(AdjustGroup::Base, protocol::Step::BigIncrease); });
}

void TfrmBrenvo::btnTempMinus125Click()
{
    guarded([this] { m_parameters.Step(AdjustGroup::Coldstart, protocol::Step::BigDecrease); });
}

void TfrmBrenvo::btnTempMinus3Click()
{
    guarded([this] { m_parameters.Step(AdjustGroup::Coldstart, protocol::Step::SmallDecrease); });
}

void TfrmBrenvo::btnTempPlus3Click()
{
    guarded([this] { m_parameters.Step(AdjustGroup::Coldstart, protocol::Step::SmallIncrease); });
}

void TfrmBrenvo::btnTempPlus125Click()
{
    guarded([this] { m_parameters.Step(AdjustGroup::Coldstart, protocol::Step::BigIncrease); });
}

void TfrmBrenvo::mReloadFromEepromClick()
{
    guarded([this] { m_parameters.Reload(); });
}

void TfrmBrenvo::mSaveToEepromClick()
{
    guarded([this] { m_parameters.Save(); });
}

void TfrmBrenvo::btnZeroClick()
{
    guarded([this] { m_parameters.Zero(); });
}

void TfrmBrenvo::btnRescanClick()
{
    guarded([this] { m_parameters.Rescan(); });
}

void TfrmBrenvo::edtTextToSendKeyPress()
{
    guarded([this] {
        m_panel.SendTypedText(EncodeTyped(edtTextToSend->text()));
        edtTextToSend->selectAll();
    });
}

void TfrmBrenvo::edtSimulationKeyPress()
{
    guarded([this] {
        edtSimulation->selectAll();
        m_panel.InjectSimulatedLine(EncodeTyped(edtSimulation->text()));
    });
}

void TfrmBrenvo::btnFelsoClick()
{
    guarded([this] { m_panel.WriteRegister(std::uint8_t(tbFelso->value())); });
}

void TfrmBrenvo::btnAlsoClick()
{
    guarded([this] { m_panel.WriteRegister(std::uint8_t(tbAlso->value())); });
}

void TfrmBrenvo::cbSorozatClick(bool checked)
{
    m_versionQueryFailing = false; // each run of the query reports its first failure
    if (checked)
        m_versionTimer.start();
    else
        m_versionTimer.stop();
}

void TfrmBrenvo::tSorozatTimer()
{
    // Every tick fails alike while the port is missing: one box per run of failures.
    guarded([this] { m_panel.QueryVersion(); }, &m_versionQueryFailing);
}

void TfrmBrenvo::tRS232CleanupTimer()
{
    m_receiver.CleanupTick();
}

void TfrmBrenvo::mExitClick()
{
    close();
}

void TfrmBrenvo::mSettingsClick()
{
    if (m_settingsDialog)
        m_settingsDialog->showDialog();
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
    guarded([&] {
        m_state.language = code;
        checkLanguage();
        LoadLanguage(m_state, this, m_settingsDialog);
        nameValues();
        setWindowTitle(title);
    });
}

void TfrmBrenvo::checkLanguage()
{
    mEnglish->setChecked(m_state.language == "EN");
    mMagyar->setChecked(m_state.language == "HU");
}

void TfrmBrenvo::showPortName(const std::string& portName)
{
    statusPanel(0)->setText(QString::fromStdString(portName));
    // The panel is 45 pixels wide: the whole path is a hover away.
    statusPanel(0)->setToolTip(PlainToolTip(QString::fromStdString(TComm::PathFor(portName))));
    nameValues();
}

void TfrmBrenvo::pClearClick()
{
    m_debugLog.clear();
    m_protocolLog.clear();
}
