#include "mainwindow.h"

#include "datafiles.h"
#include "elidinglabel.h"
#include "formbuilder.h"
#include "formfont.h"
#include "languagefile.h"
#include "localisation.h"
#include "logpane.h"
#include "messageboxes.h"
#include "text.h"
#include "windowframe.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cctype>

namespace
{

constexpr QSize NormalOuterSize{400, 420};
constexpr QSize DebugOuterSize{730, 600};
constexpr int RightPanelWidth = 330;
constexpr int DebugPaneHeight = 121;
constexpr int StatusBarHeight = 19;

using Handler = void (TfrmBrenvo::*)();

enum class Kind { Image, Group, Bar, Text, Button, Edit, TrackBar, CheckBox };

// One control of the form. Captions and hints are the English defaults that the language file
// replaces by name.
struct Control {
    Kind kind;
    const char* name;
    const char* parent; // a group box, or the client panel when empty
    QRect geometry;
    const char* caption = "";
    const char* hint = "";
    Handler handler = nullptr; // clicked, toggled, or Enter in an edit box
    int value = 0;             // a track bar's position, a bar's maximum
    int tab = 0;               // place in the tab order; 0 when not reached by Tab
    bool engineering = false;  // shown in debug mode only
};

// In creation order, as the form has it: later controls are drawn above earlier ones.
const Control Controls[] = {
    {Kind::Image, "ITarvic", "", {139, 8, 210, 73}},
    {Kind::Image, "IZolva", "", {51, 8, 90, 73}},
    {Kind::Group, "gbBaseSignal", "", {16, 126, 360, 81}, "Base signal correction"},
    {Kind::Bar, "pbBaseSignal", "gbBaseSignal", {10, 16, 340, 16}, "", "", nullptr, BaseBarMaximum},
    {Kind::Button,
     "btnBaseMinus125",
     "gbBaseSignal",
     {45, 40, 65, 30},
     "<<<",
     "Big decrease of base signal correction",
     &TfrmBrenvo::btnBaseMinus125Click,
     0,
     3},
    {Kind::Button,
     "btnBaseMinus3",
     "gbBaseSignal",
     {110, 40, 45, 30},
     "<",
     "Small decrease of base signal correction",
     &TfrmBrenvo::btnBaseMinus3Click,
     0,
     4},
    // The form's 36 and 39 pixels fit its bitmap font; the desktop's sans-serif needs the gap
    // between the buttons, about the same centre.
    {Kind::Text, "stBase", "gbBaseSignal", {155, 48, 50, 17}},
    {Kind::Button,
     "btnBasePlus3",
     "gbBaseSignal",
     {205, 40, 45, 30},
     ">",
     "Small increase of base signal correction",
     &TfrmBrenvo::btnBasePlus3Click,
     0,
     5},
    {Kind::Button,
     "btnBasePlus125",
     "gbBaseSignal",
     {250, 40, 65, 30},
     ">>>",
     "Big increase of base signal correction",
     &TfrmBrenvo::btnBasePlus125Click,
     0,
     6},
    {Kind::Group, "gbTempCorr", "", {16, 214, 360, 81}, "Coldstart Correction"},
    {Kind::Bar,
     "pbTemperature",
     "gbTempCorr",
     {10, 16, 340, 16},
     "",
     "",
     nullptr,
     ColdstartBarMaximum},
    {Kind::Button,
     "btnTempMinus125",
     "gbTempCorr",
     {45, 40, 65, 30},
     "<<<",
     "Big decrease of coldstart correction",
     &TfrmBrenvo::btnTempMinus125Click,
     0,
     7},
    {Kind::Button,
     "btnTempMinus3",
     "gbTempCorr",
     {110, 40, 45, 30},
     "<",
     "Small decrease of coldstart correction",
     &TfrmBrenvo::btnTempMinus3Click,
     0,
     8},
    {Kind::Text, "stTemp", "gbTempCorr", {155, 48, 50, 17}},
    {Kind::Button,
     "btnTempPlus3",
     "gbTempCorr",
     {205, 40, 45, 30},
     ">",
     "Small increase of coldstart correction",
     &TfrmBrenvo::btnTempPlus3Click,
     0,
     9},
    {Kind::Button,
     "btnTempPlus125",
     "gbTempCorr",
     {250, 40, 65, 30},
     ">>>",
     "Big increase of coldstart correction",
     &TfrmBrenvo::btnTempPlus125Click,
     0,
     10},
    {Kind::Button,
     "btnSave",
     "",
     {209, 305, 150, 25},
     "&Save",
     "Press to save current parameters to eeprom.",
     &TfrmBrenvo::mSaveToEepromClick,
     0,
     12},
    {Kind::Button,
     "btnReload",
     "",
     {41, 305, 150, 25},
     "&Reload",
     "Press to reload parameters from eeprom.",
     &TfrmBrenvo::mReloadFromEepromClick,
     0,
     11},
    {Kind::Button,
     "btnRescan",
     "",
     {222, 96, 75, 25},
     "&Rescan",
     "Press to read (newly plugged) chip parameters",
     &TfrmBrenvo::btnRescanClick,
     0,
     2},
    {Kind::Button,
     "btnZero",
     "",
     {94, 96, 75, 25},
     "&Zero",
     "Press to zero actual parameters",
     &TfrmBrenvo::btnZeroClick,
     0,
     1},
    {Kind::Edit,
     "edtTextToSend",
     "",
     {128, 385, 249, 21},
     "",
     "",
     &TfrmBrenvo::edtTextToSendKeyPress,
     0,
     13,
     true},
    // Texts that the form sized for its bitmap font run up to the next control instead of
    // being cut off in the wider sans-serif.
    {Kind::Text,
     "stTextToSend",
     "",
     {24, 387, 104, 17},
     added::TextToSendLabel.english,
     "",
     nullptr,
     0,
     0,
     true},
    {Kind::Button,
     "btnFelso",
     "",
     {40, 441, 75, 25},
     "Felso ->",
     "",
     &TfrmBrenvo::btnFelsoClick,
     0,
     14,
     true},
    {Kind::Button,
     "btnAlso",
     "",
     {42, 489, 75, 25},
     "Also ->",
     "",
     &TfrmBrenvo::btnAlsoClick,
     0,
     15,
     true},
    // Two pixels shorter than the form's 33, which ran under the check box below it.
    {Kind::TrackBar, "tbFelso", "", {128, 441, 257, 31}, "", "", nullptr, 64, 16, true},
    {Kind::TrackBar, "tbAlso", "", {127, 489, 257, 33}, "", "", nullptr, 128, 17, true},
    {Kind::Edit,
     "edtSimulation",
     "",
     {128, 409, 121, 21},
     "$80 123 * base",
     "",
     &TfrmBrenvo::edtSimulationKeyPress,
     0,
     18,
     true},
    {Kind::CheckBox,
     "cbSorozat",
     "",
     {136, 472, 248, 17},
     "RS232 sorozatos verziolekerdezes",
     "",
     &TfrmBrenvo::cbSorozatClick,
     0,
     19,
     true},
};

struct Menu {
    const char* name;
    const char* title;
};
const Menu Menus[] = {{"mFile", "&File"}, {"mParameters", "&Parameters"}, {"mTools", "&Tools"}};

// A row without a handler is a separator.
struct MenuItem {
    const char* menu;
    const char* name;
    const char* caption;
    const char* keys;
    Handler handler;
    bool checkable = false;
};
const MenuItem MenuItems[] = {
    {"mFile", "mExit", "E&xit", "Ctrl+X", &TfrmBrenvo::mExitClick},
    {"mParameters", "mDecreaseBaseBig", "Decrease Base by 12,5%", "F1",
     &TfrmBrenvo::btnBaseMinus125Click},
    {"mParameters", "mDecreaseBaseSmall", "Decrease Base by 3%", "F2",
     &TfrmBrenvo::btnBaseMinus3Click},
    {"mParameters", "mIncreaseBaseSmall", "Increase Base by 3%", "F3",
     &TfrmBrenvo::btnBasePlus3Click},
    {"mParameters", "mIncreaseBaseBig", "Increase Base by 12,5%", "F4",
     &TfrmBrenvo::btnBasePlus125Click},
    {"mParameters", "N1", "", nullptr, nullptr},
    {"mParameters", "mDecreaseTempBig", "Decrease Temp by 12,5%", "F5",
     &TfrmBrenvo::btnTempMinus125Click},
    {"mParameters", "mDecreaseTempSmall", "Decrease Temp by 3%", "F6",
     &TfrmBrenvo::btnTempMinus3Click},
    {"mParameters", "mIncreaseTempSmall", "Increase Temp by 3%", "F7",
     &TfrmBrenvo::btnTempPlus3Click},
    {"mParameters", "mIncreaseTempBig", "Increase Temp by 12,5%", "F8",
     &TfrmBrenvo::btnTempPlus125Click},
    {"mParameters", "N2", "", nullptr, nullptr},
    {"mParameters", "mReloadFromEeprom", "Reload from EEPROM", "F9",
     &TfrmBrenvo::mReloadFromEepromClick},
    {"mParameters", "mSaveToEeprom", "Save to EEPROM", "F10", &TfrmBrenvo::mSaveToEepromClick},
    {"mTools", "mSettings", "&Settings", nullptr, &TfrmBrenvo::mSettingsClick},
    {"mTools", "mClear", added::ClearMenu.english, "Ctrl+D", &TfrmBrenvo::pClearClick},
    {"mTools", "N3", "", nullptr, nullptr},
    // Not grouped: the handlers set and clear the two check marks themselves.
    {"mTools", "mEnglish", "&English", "Ctrl+E", &TfrmBrenvo::mEnglishClick, true},
    {"mTools", "mMagyar", "&Magyar", "Ctrl+M", &TfrmBrenvo::mMagyarClick, true},
};

// What a screen reader says of an engineering control besides its caption, or for want of one.
struct Spoken {
    const char* control;
    const char* property;
    AddedText text;
};
const Spoken SpokenTexts[] = {{"btnFelso", "accessibleDescription", added::UpperButton},
                              {"btnAlso", "accessibleDescription", added::LowerButton},
                              {"tbFelso", "accessibleName", added::UpperValue},
                              {"tbAlso", "accessibleName", added::LowerValue},
                              {"edtTextToSend", "accessibleDescription", added::TextToSend},
                              {"edtSimulation", "accessibleName", added::Simulation},
                              {"cbSorozat", "accessibleDescription", added::VersionQuery}};

// A caption without a letter or a digit: the step buttons' arrows.
bool Wordless(std::string_view caption)
{
    return std::none_of(caption.begin(), caption.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// The status bar's panels: width (0 takes the rest) and what a screen reader calls each.
struct Panel {
    int width;
    AddedText role;
};
const Panel Panels[] = {{45, added::PortPanel},
                        {120, added::PowerupPanel},
                        {50, added::VersionPanel},
                        {0, added::DatePanel}};

} // namespace

TfrmBrenvo::TfrmBrenvo(Session& session, MessageBoxes& boxes, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_boxes(boxes)
{
    setObjectName("frmBrenvo");
    setWindowTitle("Brenvo tool");
    setFont(FormFont());
    buildPanes();
    buildControls();
    buildStatusBar();
    buildMenus();
    m_settingsDialog = new TfrmSettings(this);
    m_settingsDialog->setPresence(
        [](const QString& port) { return Session::portPresent(port.toStdString()); });
    connect(m_settingsDialog, &TfrmSettings::portChosen, this,
            [this](const QString& port) { m_session.choosePort(port.toStdString()); });
    connectSession();
    m_session.guarded([this] { FormCreate(); });
}

TfrmBrenvo::~TfrmBrenvo()
{
    FormDestroy();
}

void TfrmBrenvo::connectSession()
{
    connect(&m_session, &Session::displayChanged, this, &TfrmBrenvo::showDisplay);
    connect(&m_session, &Session::linkChanged, this, &TfrmBrenvo::showLink);
    connect(&m_session, &Session::portChanged, this, &TfrmBrenvo::showPortName);
    connect(&m_session, &Session::languageChosen, this, &TfrmBrenvo::languageChosen);
    connect(&m_session, &Session::languageChanged, this, &TfrmBrenvo::languageChanged);
}

template <typename T> T* TfrmBrenvo::control(const char* name) const
{
    return findChild<T*>(name);
}

void TfrmBrenvo::buildPanes()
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
    mProtocol = new LogPane(pnlRight, "mProtocol", LogPaneLines, false);
    mDebug = new LogPane(pnlRight, "mDebug", LogPaneLines, true);
    mProtocol->setAccessibleName(added::ProtocolLog.english);
    mDebug->setAccessibleName(added::DebugLog.english);
    mDebug->setFixedHeight(DebugPaneHeight);
    rightLayout->addWidget(mProtocol, 1);
    rightLayout->addWidget(mDebug);

    pmDebug = new QMenu(this);
    pmDebug->setObjectName("pmDebug");
    QAction* pClear = pmDebug->addAction(added::ClearPopup.english, this, &TfrmBrenvo::pClearClick);
    pClear->setObjectName("pClear");
    pClear->setShortcut(QKeySequence("Ctrl+D"));
    pClear->setShortcutContext(Qt::WidgetShortcut); // the menu item's Ctrl+D does the same
    for (LogPane* pane : {mProtocol, mDebug}) {
        connect(pane, &QWidget::customContextMenuRequested, this,
                [this, pane](const QPoint& at) { pmDebug->popup(pane->mapToGlobal(at)); });
    }
}

void TfrmBrenvo::buildControls()
{
    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (const Control& c : Controls) {
        QWidget* parent = *c.parent ? control<QWidget>(c.parent) : pnlClient;
        QWidget* widget = nullptr;
        switch (c.kind) {
        case Kind::Image: {
            auto* image = form::Label(parent, c.name, c.geometry);
            image->setScaledContents(true);
            widget = image;
            break;
        }
        case Kind::Group:
            widget = form::GroupBox(parent, c.name, c.geometry, c.caption);
            break;
        case Kind::Bar:
            widget = form::ProgressBar(parent, c.name, c.geometry, c.value);
            break;
        case Kind::Text: {
            auto* text = form::Label(parent, c.name, c.geometry, c.caption);
            if (parent != pnlClient)
                text->setAlignment(Qt::AlignCenter); // a value between its step buttons
            widget = text;
            break;
        }
        case Kind::Button: {
            auto* button = form::Button(parent, c.name, c.geometry, c.caption);
            button->setToolTip(c.hint);
            // A screen reader says the caption, as it is seen, and the hint as its description;
            // "<<<" says nothing, so a step button is named by its hint.
            if (Wordless(c.caption))
                button->setAccessibleName(c.hint);
            else
                button->setAccessibleDescription(c.hint);
            connect(button, &QPushButton::clicked, this, c.handler);
            widget = button;
            break;
        }
        case Kind::Edit: {
            auto* edit = form::LineEdit(parent, c.name, c.geometry, c.caption);
            connect(edit, &QLineEdit::returnPressed, this, c.handler);
            widget = edit;
            break;
        }
        case Kind::TrackBar:
            widget = form::TrackBar(parent, c.name, c.geometry, c.value);
            break;
        case Kind::CheckBox: {
            auto* box = form::CheckBox(parent, c.name, c.geometry, c.caption);
            connect(box, &QCheckBox::toggled, this, c.handler);
            widget = box;
            break;
        }
        }
        if (c.tab > 0)
            tabOrder.emplace_back(c.tab, widget);
        if (c.engineering)
            m_engineeringControls.push_back(widget);
    }
    std::sort(tabOrder.begin(), tabOrder.end());
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);

    ITarvic = control<QLabel>("ITarvic");
    IZolva = control<QLabel>("IZolva");
    pbBaseSignal = control<QProgressBar>("pbBaseSignal");
    pbTemperature = control<QProgressBar>("pbTemperature");
    stBase = control<QLabel>("stBase");
    stTemp = control<QLabel>("stTemp");
    edtTextToSend = control<QLineEdit>("edtTextToSend");
    edtSimulation = control<QLineEdit>("edtSimulation");
    tbFelso = control<QSlider>("tbFelso");
    tbAlso = control<QSlider>("tbAlso");
    cbSorozat = control<QCheckBox>("cbSorozat");
    // Typing a command is a deliberate act: the box is clicked, never tabbed into.
    edtTextToSend->setFocusPolicy(Qt::ClickFocus);
    // Its label is its name.
    control<QLabel>("stTextToSend")->setBuddy(edtTextToSend);
    for (const Spoken& spoken : SpokenTexts)
        control<QWidget>(spoken.control)->setProperty(spoken.property, spoken.text.english);
}

void TfrmBrenvo::buildStatusBar()
{
    statusBar()->setObjectName("sbStatus");
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setFixedHeight(StatusBarHeight);
    for (std::size_t i = 0; i < std::size(Panels); ++i) {
        // The port's name differs from others in its end (COM12, /dev/ttyUSB1): it keeps that.
        QLabel* panel = i == 0 ? new ElidingLabel(Qt::ElideLeft, statusBar())
                               : form::Label(statusBar(), nullptr, {});
        panel->setObjectName(QString("sbStatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (Panels[i].width > 0)
            panel->setFixedWidth(Panels[i].width);
        panel->setProperty(RoleNameProperty, Panels[i].role.english);
        statusBar()->addWidget(panel, Panels[i].width > 0 ? 0 : 1);
        m_panels[i] = panel;
    }
    sbLink = new QWidget(statusBar());
    sbLink->setObjectName("sbLink");
    auto* layout = new QHBoxLayout(sbLink);
    layout->setContentsMargins(2, 0, 4, 0);
    layout->setSpacing(3);
    m_linkMark = form::Label(sbLink, "sbLinkMark", {});
    m_linkWord = form::Label(sbLink, "sbLinkWord", {});
    layout->addWidget(m_linkMark);
    layout->addWidget(m_linkWord);
    statusBar()->addPermanentWidget(sbLink);
}

void TfrmBrenvo::buildMenus()
{
    for (const Menu& m : Menus) {
        QMenu* menu = menuBar()->addMenu(m.title);
        menu->setObjectName(m.name);
        for (const MenuItem& item : MenuItems) {
            if (std::string_view(item.menu) != m.name)
                continue;
            if (!item.handler) {
                menu->addSeparator()->setObjectName(item.name);
                continue;
            }
            QAction* action = menu->addAction(item.caption, this, item.handler);
            action->setObjectName(item.name);
            if (item.keys)
                action->setShortcut(QKeySequence(item.keys));
            action->setCheckable(item.checkable);
        }
    }
    mClear = findChild<QAction*>("mClear");
    mEnglish = findChild<QAction*>("mEnglish");
    mMagyar = findChild<QAction*>("mMagyar");
    describeSteps();
}

void TfrmBrenvo::describeSteps()
{
    // Named by its hint, a step button is described by its menu item and key: the step and
    // the key, not the hint again.
    for (const Control& c : Controls) {
        if (c.kind != Kind::Button || !Wordless(c.caption))
            continue;
        for (const MenuItem& item : MenuItems) {
            if (item.handler != c.handler)
                continue;
            const QAction* action = findChild<QAction*>(item.name);
            control<QWidget>(c.name)->setAccessibleDescription(
                form::WithoutAccessKey(action->text()) + " (" +
                action->shortcut().toString(QKeySequence::NativeText) + ")");
        }
    }
}

void TfrmBrenvo::FormCreate()
{
    setWindowTitle(EnglishTitle);
    mDebug->clearLines();
    mProtocol->clearLines();
    for (int panel : {0, 2, 1, 3})
        statusPanel(panel)->clear();
    loadLogos();
    edtTextToSend->clear();
    showPortName();
    m_session.attach(*this);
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
    const QSize outer = m_session.debugMode() ? DebugOuterSize : NormalOuterSize;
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
    m_session.guarded([this] { FormShow(); });
    m_session.start([this] {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            const QSize outer = m_session.debugMode() ? DebugOuterSize : NormalOuterSize;
            move(std::max(area.x() + (area.width() - outer.width()) / 2, 0),
                 std::max(area.y() + (area.height() - outer.height()) / 2, 0));
        }
        // No command button has the focus at start: a stray Space or Enter must not reach the
        // board.
        pnlClient->setFocus(Qt::OtherFocusReason);
        show();
        FollowWindowFrame(*this, [this] {
            if (windowHandle() && windowHandle()->frameMargins() != m_appliedFrame)
                applyOuterSize();
        });
    });
}

void TfrmBrenvo::FormDestroy()
{
    // The link closes while the window can still take what it delivers.
    m_session.detach();
}

void TfrmBrenvo::showErrorBox(const std::string& message, const QString& informative)
{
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

void TfrmBrenvo::showLink(const LinkStatus& status)
{
    // The values stay as they are; only their look says, each for itself, whether it is the
    // board's now.
    const ValueAges& ages = status.ages;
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
    struct Look {
        AddedText word;
        AddedText hint;
        QColor colour;
    };
    const Look look =
        status.state == LinkState::Answering
            ? Look{added::LinkAnswering, added::LinkAnsweringHint, QColor(0x2e, 0x7d, 0x32)}
        : status.state == LinkState::Silent
            ? Look{added::LinkSilent, added::LinkSilentHint, QColor(0xc7, 0x7c, 0x02)}
            : Look{added::LinkNoPort, added::LinkNoPortHint, QColor(0x80, 0x80, 0x80)};
    QPixmap mark(8 * devicePixelRatio(), 8 * devicePixelRatio());
    mark.setDevicePixelRatio(devicePixelRatio());
    mark.fill(Qt::transparent);
    {
        QPainter painter(&mark);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.colour);
        painter.drawEllipse(QRectF(0.5, 0.5, 7, 7));
    }
    m_linkMark->setPixmap(mark);
    m_linkWord->setText(m_session.text(look.word));
    QString hint = m_session.text(look.hint);
    if (status.state == LinkState::Silent)
        hint = hint.arg(QLocale::system().toString(status.since.time(), "HH:mm:ss"));
    const QString tip = PlainToolTip(hint);
    sbLink->setToolTip(tip);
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
        const QString group = qobject_cast<QGroupBox*>(bar->parentWidget())->title();
        const QString spoken = form::WithoutAccessKey(group) + ": " + text->text() + mark(age);
        name(bar, spoken);
        name(text, spoken);
    }
    const ValuesAge panelAges[] = {ValuesAge::Live, ages.powerupCount, ages.firmware,
                                   ages.firmware};
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        QLabel* panel = m_panels[i];
        const bool empty = panel->text().isEmpty();
        name(panel, panel->property(RoleNameProperty).toString() + ": " + panel->text() +
                        (empty ? QString() : mark(panelAges[i])));
    }
}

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
    if (m_session.sendTypedText([this] { return EncodeTyped(edtTextToSend->text()); }))
        edtTextToSend->selectAll();
}

void TfrmBrenvo::edtSimulationKeyPress()
{
    edtSimulation->selectAll();
    m_session.injectSimulatedLine([this] { return EncodeTyped(edtSimulation->text()); });
}

void TfrmBrenvo::btnFelsoClick()
{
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
    close();
}

void TfrmBrenvo::mSettingsClick()
{
    m_settingsDialog->showDialog(
        m_session.portChosen() ? QString::fromStdString(m_session.portName()) : QString());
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
    if (m_session.setLanguage(code))
        setWindowTitle(title);
}

void TfrmBrenvo::languageChosen()
{
    const std::string& language = m_session.language();
    mEnglish->setChecked(language == "EN");
    mMagyar->setChecked(language == "HU");
    if (language == "HU")
        setWindowTitle(Decode(std::string(HungarianTitle)));
}

void TfrmBrenvo::languageChanged()
{
    ApplyLanguage(m_session.languageStrings(), this, m_settingsDialog);
    showLinkTexts();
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
