/*
 * The main window's form is held here as constant tables, one row for each control, menu, menu
 * item, log pane and status bar panel. The build functions in mainwindowbuild.cpp walk the tables
 * in row order and create one object per row, so the order decides what exists when, and what
 * stands where. Rows refer to each other, and the code finds the built objects, by name strings,
 * so a name changed in one place has to change wherever it is looked up. Buttons and menu items
 * with the same action share a handler pointer, which also links a button to its menu item.
 * ControlRow() and Texts() read the same rows, to find a control's row again and to list the texts
 * that have a localisation key.
 */
#include "mainwindowform.h"

#include "devicestate.h"
#include "localisation.h"
#include "mainwindow.h"

namespace mainform
{

namespace
{

using form::Kind;

// buildControls() creates these in order and looks a parent up by name while it goes, so a group
// must stand above the controls inside it; a row without a parent goes on pnlClient. Positions
// count from the parent: in gbBaseSignal btnBaseMinus3 ends at 110 + 45 = 155, where stBase
// begins, and stBase ends at 155 + 50 = 205, where btnBasePlus3 begins. Focus order comes from
// tab, not from the row: btnZero has 1 and btnRescan, a row earlier, has 2. Rows with tab 0 stay
// out of that chain. Engineering rows are also gathered in m_engineeringControls.
const Control ControlRows[] = {
    {.kind = Kind::Image,
     .name = "ITarvic",
     .geometry = {139, 8, 210, 73},
     .geometryAlone = {51, 8, 300, 73}},
    {.kind = Kind::Image, .name = "IZolva", .geometry = {51, 8, 90, 73}},
    {.kind = Kind::Group,
     .name = "gbBaseSignal",
     .geometry = {16, 126, 360, 81},
     .caption = "Base signal correction",
     .captionKey = "groupBaseSignal"},
    {.kind = Kind::Bar,
     .name = "pbBaseSignal",
     .parent = "gbBaseSignal",
     .geometry = {10, 16, 340, 16},
     .value = BaseBarMaximum},
    {.kind = Kind::Button,
     .name = "btnBaseMinus125",
     .parent = "gbBaseSignal",
     .geometry = {45, 40, 65, 30},
     .caption = "<<<",
     .hint = "Big decrease of base signal correction",
     .hintKey = "btnBaseMinus125Hint",
     .handler = &TfrmBrenvo::btnBaseMinus125Click,
     .tab = 3},
    {.kind = Kind::Button,
     .name = "btnBaseMinus3",
     .parent = "gbBaseSignal",
     .geometry = {110, 40, 45, 30},
     .caption = "<",
     .hint = "Small decrease of base signal correction",
     .hintKey = "btnBaseMinus3Hint",
     .handler = &TfrmBrenvo::btnBaseMinus3Click,
     .tab = 4},
    // The designer's 36 and 39 pixels fit its bitmap font; the desktop's sans-serif needs the
    // gap between the buttons, about the same centre.
    {.kind = Kind::Text,
     .name = "stBase",
     .parent = "gbBaseSignal",
     .geometry = {155, 48, 50, 17},
     .alignment = Qt::AlignCenter},
    {.kind = Kind::Button,
     .name = "btnBasePlus3",
     .parent = "gbBaseSignal",
     .geometry = {205, 40, 45, 30},
     .caption = ">",
     .hint = "Small increase of base signal correction",
     .hintKey = "btnBasePlus3Hint",
     .handler = &TfrmBrenvo::btnBasePlus3Click,
     .tab = 5},
    {.kind = Kind::Button,
     .name = "btnBasePlus125",
     .parent = "gbBaseSignal",
     .geometry = {250, 40, 65, 30},
     .caption = ">>>",
     .hint = "Big increase of base signal correction",
     .hintKey = "btnBasePlus125Hint",
     .handler = &TfrmBrenvo::btnBasePlus125Click,
     .tab = 6},
    {.kind = Kind::Group,
     .name = "gbTempCorr",
     .geometry = {16, 214, 360, 81},
     .caption = "Coldstart Correction",
     .captionKey = "groupColdstart"},
    {.kind = Kind::Bar,
     .name = "pbTemperature",
     .parent = "gbTempCorr",
     .geometry = {10, 16, 340, 16},
     .value = ColdstartBarMaximum},
    {.kind = Kind::Button,
     .name = "btnTempMinus125",
     .parent = "gbTempCorr",
     .geometry = {45, 40, 65, 30},
     .caption = "<<<",
     .hint = "Big decrease of coldstart correction",
     .hintKey = "btnTempMinus125Hint",
     .handler = &TfrmBrenvo::btnTempMinus125Click,
     .tab = 7},
    {.kind = Kind::Button,
     .name = "btnTempMinus3",
     .parent = "gbTempCorr",
     .geometry = {110, 40, 45, 30},
     .caption = "<",
     .hint = "Small decrease of coldstart correction",
     .hintKey = "btnTempMinus3Hint",
     .handler = &TfrmBrenvo::btnTempMinus3Click,
     .tab = 8},
    {.kind = Kind::Text,
     .name = "stTemp",
     .parent = "gbTempCorr",
     .geometry = {155, 48, 50, 17},
     .alignment = Qt::AlignCenter},
    {.kind = Kind::Button,
     .name = "btnTempPlus3",
     .parent = "gbTempCorr",
     .geometry = {205, 40, 45, 30},
     .caption = ">",
     .hint = "Small increase of coldstart correction",
     .hintKey = "btnTempPlus3Hint",
     .handler = &TfrmBrenvo::btnTempPlus3Click,
     .tab = 9},
    {.kind = Kind::Button,
     .name = "btnTempPlus125",
     .parent = "gbTempCorr",
     .geometry = {250, 40, 65, 30},
     .caption = ">>>",
     .hint = "Big increase of coldstart correction",
     .hintKey = "btnTempPlus125Hint",
     .handler = &TfrmBrenvo::btnTempPlus125Click,
     .tab = 10},
    {.kind = Kind::Button,
     .name = "btnSave",
     .geometry = {209, 305, 150, 25},
     .caption = "&Save",
     .captionKey = "buttonSave",
     .hint = "Press to save current parameters to eeprom.",
     .hintKey = "buttonSaveHint",
     .handler = &TfrmBrenvo::mSaveToEepromClick,
     .tab = 12},
    {.kind = Kind::Button,
     .name = "btnReload",
     .geometry = {41, 305, 150, 25},
     .caption = "&Reload",
     .captionKey = "buttonReload",
     .hint = "Press to reload parameters from eeprom.",
     .hintKey = "buttonReloadHint",
     .handler = &TfrmBrenvo::mReloadFromEepromClick,
     .tab = 11},
    {.kind = Kind::Button,
     .name = "btnRescan",
     .geometry = {222, 96, 75, 25},
     .caption = "&Rescan",
     .captionKey = "buttonRescan",
     .hint = "Press to read (newly plugged) chip parameters",
     .hintKey = "buttonRescanHint",
     .handler = &TfrmBrenvo::btnRescanClick,
     .tab = 2},
    {.kind = Kind::Button,
     .name = "btnZero",
     .geometry = {94, 96, 75, 25},
     .caption = "&Zero",
     .captionKey = "buttonZero",
     .hint = "Press to zero actual parameters",
     .hintKey = "buttonZeroHint",
     .handler = &TfrmBrenvo::btnZeroClick,
     .tab = 1},
    {.kind = Kind::Edit,
     .name = "edtTextToSend",
     .geometry = {128, 385, 249, 21},
     .spokenDescription = added::TextToSend,
     .handler = &TfrmBrenvo::edtTextToSendKeyPress,
     .tab = 13,
     .engineering = true},
    // Texts that the designer sized for its bitmap font have more room, and a gap before the
    // field they name, in the wider sans-serif.
    {.kind = Kind::Text,
     .name = "stTextToSend",
     .geometry = {12, 387, 110, 17},
     .caption = added::TextToSendLabel.english,
     .captionKey = added::TextToSendLabel.key,
     .engineering = true},
    // Felső, alsó: upper, lower. Each button writes its track bar's value to register 06B.
    {.kind = Kind::Button,
     .name = "btnFelso",
     .geometry = {40, 441, 75, 25},
     .caption = "Felso ->",
     .spokenDescription = added::UpperButton,
     .handler = &TfrmBrenvo::btnFelsoClick,
     .tab = 14,
     .engineering = true},
    {.kind = Kind::Button,
     .name = "btnAlso",
     .geometry = {42, 489, 75, 25},
     .caption = "Also ->",
     .spokenDescription = added::LowerButton,
     .handler = &TfrmBrenvo::btnAlsoClick,
     .tab = 15,
     .engineering = true},
    // Two pixels shorter than the designer's 33, which ran under the check box below it.
    {.kind = Kind::TrackBar,
     .name = "tbFelso",
     .geometry = {128, 441, 257, 31},
     .spokenName = added::UpperValue,
     .value = 64,
     .tab = 16,
     .engineering = true},
    {.kind = Kind::TrackBar,
     .name = "tbAlso",
     .geometry = {127, 489, 257, 33},
     .spokenName = added::LowerValue,
     .value = 128,
     .tab = 17,
     .engineering = true},
    {.kind = Kind::Edit,
     .name = "edtSimulation",
     .geometry = {128, 409, 121, 21},
     .caption = "$80 123 * base",
     .spokenName = added::Simulation,
     .handler = &TfrmBrenvo::edtSimulationKeyPress,
     .tab = 18,
     .engineering = true},
    // Sorozat: series. "RS232 serial version query" asks for the firmware version twice a
    // second.
    {.kind = Kind::CheckBox,
     .name = "cbSorozat",
     .geometry = {136, 472, 248, 17},
     .caption = "RS232 sorozatos verziolekerdezes",
     .spokenDescription = added::VersionQuery,
     .handler = &TfrmBrenvo::cbSorozatClick,
     .tab = 19,
     .engineering = true},
};

// Left to right on the menu bar. The name is what a MenuItem row's menu field is compared with,
// character for character. PopupMenu has no row here because buildPanes() makes that menu itself.
// Each row needs a captionKey, since Texts() takes it without a test.
const Menu MenuRows[] = {
    {.name = "mFile", .caption = "&File", .captionKey = "menuFile"},
    {.name = "mParameters", .caption = "&Parameters", .captionKey = "menuParameters"},
    {.name = "mTools", .caption = "&Tools", .captionKey = "menuTools"},
};

// Rows keep their order within their menu; a row whose menu is neither in MenuRows nor PopupMenu
// is never built. On the menu bar a row without a handler becomes a separator, such as N4 between
// Record and Exit, but the popup's loop makes an action of each of its rows. moreKeys counts on
// keys being set too: mSaveToEeprom ends with both F10 and Ctrl+S. The step items must keep the
// handlers of the step buttons, because describeSteps() pairs them by handler: btnBaseMinus125 is
// described as "Decrease Base by 12,5% (F1)" in English. A step button with no matching item would
// get no such description.
const MenuItem MenuItemRows[] = {
    // Reads "Stop recording" while a recording runs. The caption is UTF-8, as the rows' are;
    // the added text's stand-in is in the files' code page.
    {.menu = "mFile",
     .name = "mRecord",
     .caption = "&Record\u2026",
     .captionKey = added::RecordMenu.key,
     .handler = &TfrmBrenvo::mRecordClick},
    {.menu = "mFile", .name = "N4"},
    {.menu = "mFile",
     .name = "mExit",
     .caption = "E&xit",
     .captionKey = "menuExit",
     .keys = "Ctrl+X",
     .handler = &TfrmBrenvo::mExitClick},
    {.menu = "mParameters",
     .name = "mDecreaseBaseBig",
     .caption = "Decrease Base by 12,5%",
     .captionKey = "menuBaseDecreaseBig",
     .keys = "F1",
     .handler = &TfrmBrenvo::btnBaseMinus125Click},
    {.menu = "mParameters",
     .name = "mDecreaseBaseSmall",
     .caption = "Decrease Base by 3%",
     .captionKey = "menuBaseDecreaseSmall",
     .keys = "F2",
     .handler = &TfrmBrenvo::btnBaseMinus3Click},
    {.menu = "mParameters",
     .name = "mIncreaseBaseSmall",
     .caption = "Increase Base by 3%",
     .captionKey = "menuBaseIncreaseSmall",
     .keys = "F3",
     .handler = &TfrmBrenvo::btnBasePlus3Click},
    {.menu = "mParameters",
     .name = "mIncreaseBaseBig",
     .caption = "Increase Base by 12,5%",
     .captionKey = "menuBaseIncreaseBig",
     .keys = "F4",
     .handler = &TfrmBrenvo::btnBasePlus125Click},
    {.menu = "mParameters", .name = "N1"},
    {.menu = "mParameters",
     .name = "mDecreaseTempBig",
     .caption = "Decrease Temp by 12,5%",
     .captionKey = "menuColdDecreaseBig",
     .keys = "F5",
     .handler = &TfrmBrenvo::btnTempMinus125Click},
    {.menu = "mParameters",
     .name = "mDecreaseTempSmall",
     .caption = "Decrease Temp by 3%",
     .captionKey = "menuColdDecreaseSmall",
     .keys = "F6",
     .handler = &TfrmBrenvo::btnTempMinus3Click},
    {.menu = "mParameters",
     .name = "mIncreaseTempSmall",
     .caption = "Increase Temp by 3%",
     .captionKey = "menuColdIncreaseSmall",
     .keys = "F7",
     .handler = &TfrmBrenvo::btnTempPlus3Click},
    {.menu = "mParameters",
     .name = "mIncreaseTempBig",
     .caption = "Increase Temp by 12,5%",
     .captionKey = "menuColdIncreaseBig",
     .keys = "F8",
     .handler = &TfrmBrenvo::btnTempPlus125Click},
    {.menu = "mParameters", .name = "N2"},
    {.menu = "mParameters",
     .name = "mReloadFromEeprom",
     .caption = "Reload from EEPROM",
     .captionKey = "menuReloadFromEEPROM",
     .keys = "F9",
     .handler = &TfrmBrenvo::mReloadFromEepromClick},
    {.menu = "mParameters",
     .name = "mSaveToEeprom",
     .caption = "Save to EEPROM",
     .captionKey = "menuSaveToEEPROM",
     .keys = "F10",
     .moreKeys = "Ctrl+S", // as in other programs that save
     .handler = &TfrmBrenvo::mSaveToEepromClick},
    {.menu = "mTools",
     .name = "mSettings",
     .caption = "&Settings",
     .captionKey = "menuSettings",
     .handler = &TfrmBrenvo::mSettingsClick},
    {.menu = "mTools",
     .name = "mBoardInfo",
     .caption = added::BoardInfoMenu.english,
     .captionKey = added::BoardInfoMenu.key,
     .handler = &TfrmBrenvo::mBoardInfoClick},
    {.menu = "mTools",
     .name = "mTrend",
     .caption = added::TrendMenu.english,
     .captionKey = added::TrendMenu.key,
     .keys = "Ctrl+T",
     .handler = &TfrmBrenvo::mTrendClick},
    {.menu = "mTools",
     .name = "mClear",
     .caption = added::ClearMenu.english,
     .captionKey = added::ClearMenu.key,
     .keys = "Ctrl+D",
     .handler = &TfrmBrenvo::pClearClick},
    {.menu = "mTools", .name = "N3"},
    // Not grouped: the handlers set and clear the two check marks themselves. Magyar: Hungarian.
    {.menu = "mTools",
     .name = "mEnglish",
     .caption = "&English",
     .captionKey = "menuEnglish",
     .keys = "Ctrl+E",
     .handler = &TfrmBrenvo::mEnglishClick,
     .checkable = true},
    {.menu = "mTools",
     .name = "mMagyar",
     .caption = "&Magyar",
     .captionKey = "menuMagyar",
     .keys = "Ctrl+M",
     .handler = &TfrmBrenvo::mMagyarClick,
     .checkable = true},
    // The panes' own Ctrl+D, for the pane with the focus; the menu item's does the same.
    {.menu = PopupMenu,
     .name = "pClear",
     .caption = added::ClearPopup.english,
     .captionKey = added::ClearPopup.key,
     .keys = "Ctrl+D",
     .handler = &TfrmBrenvo::pClearClick},
};

// Top to bottom in the right panel. A height of 0 means the pane takes what room is left, so
// mDebug stays 121 pixels high and mProtocol grows with the window. buildPanes() finds both again
// by these names and then uses the pointers.
const Pane PaneRows[] = {
    {.name = "mProtocol", .spokenName = added::ProtocolLog},
    {.name = "mDebug", .spokenName = added::DebugLog, .readOnly = true, .height = 121},
};

// The row's position is the index statusPanel() takes and the slot in m_panels, which holds four,
// so there can be no fifth row without a larger array. Position also matters for shortening: panel
// 0 loses its start, the others their end. The three fixed widths take 45 + 120 + 50 = 215 pixels,
// and the last panel, with width 0, stretches over the rest.
const Panel PanelRows[] = {
    {.name = "sbStatusPanel0", .width = 45, .role = added::PortPanel},
    {.name = "sbStatusPanel1", .width = 120, .role = added::PowerupPanel},
    {.name = "sbStatusPanel2", .width = 50, .role = added::VersionPanel},
    {.name = "sbStatusPanel3", .role = added::DatePanel},
};

} // namespace

// The spans only view the arrays above, which live as long as the program. Their sizes come from
// the arrays, so a new row needs no count changed anywhere.
const std::span<const Control> Controls = ControlRows;
const std::span<const Menu> Menus = MenuRows;
const std::span<const MenuItem> MenuItems = MenuItemRows;
const std::span<const Pane> Panes = PaneRows;
const std::span<const Panel> Panels = PanelRows;

// The first row of that name, as a reference into the table, valid for the whole run. loadLogos()
// uses it to get ITarvic's wider geometryAlone after the label was built with the normal one. The
// name must not be null.
const Control& ControlRow(const char* name)
{
    for (const Control& row : Controls) {
        // Through string_view the characters are compared; two plain pointers would be equal only
        // if they had the same address.
        if (std::string_view(row.name) == name)
            return row;
    }
    // A name without a row is a mistake in the program, not something a user can cause. qFatal
    // ends the program, so no value is returned from here.
    qFatal("no control named %s", name);
}

// One entry for each text with a key: the key, the name of the object that shows it, and the
// property that holds it. The names are the ones the build functions give with setObjectName().
// Callers share one list and get a reference that stays valid.
const std::vector<form::LocalText>& Texts()
{
    // Filled on the first call and kept; later calls return it without walking the rows again.
    static const std::vector<form::LocalText> texts = [] {
        std::vector<form::LocalText> all;
        for (const Menu& menu : Menus)
            all.push_back({menu.captionKey, menu.name, "title"});
        for (const MenuItem& item : MenuItems) {
            // Separators have no caption and no key. Of the 23 item rows, N1 to N4 are passed over
            // and 19 give an entry.
            if (item.captionKey)
                all.push_back({item.captionKey, item.name, "text"});
        }
        // A control row can carry more than one key, as btnSave does for its caption and its hint,
        // so the list itself is handed over to be added to.
        for (const Control& row : Controls)
            form::AddTexts(row, all);
        // Not tested for a key, so each pane row has to give a spokenName.
        for (const Pane& pane : Panes)
            all.push_back({pane.spokenName.key, pane.name, "accessibleName"});
        // The role goes into a property of its own, the one buildStatusBar() sets, not into
        // "text": the label's text is what the panel shows, and a role written there would replace
        // it.
        for (const Panel& panel : Panels)
            all.push_back({panel.role.key, panel.name, RoleNameProperty});
        return all;
    }();
    return texts;
}

} // namespace mainform
