#pragma once

// The main window's form as data: its controls, menus, log panes and status panels, one row each,
// with their places, English texts and language-file keys. mainwindow.cpp builds from it.

#include "formbuilder.h"

#include <QSize>

#include <span>
#include <vector>

class TfrmBrenvo;

namespace mainform
{

using Handler = void (TfrmBrenvo::*)();
using Control = form::Control<TfrmBrenvo>;

struct Menu {
    const char* name = "";
    const char* caption = "";
    const char* captionKey = nullptr;
};

// A row without a handler is a separator.
struct MenuItem {
    const char* menu = ""; // a row of Menus, or the log panes' popup menu
    const char* name = "";
    const char* caption = "";
    const char* captionKey = nullptr;
    const char* keys = nullptr;
    const char* moreKeys = nullptr; // a second key for the same command
    Handler handler = nullptr;
    bool checkable = false;
};

// The protocol and debug panes of debug mode, in the right panel.
struct Pane {
    const char* name = "";
    AddedText spokenName{};
    bool readOnly = false;
    int height = 0; // 0 takes the rest
};

// The status bar's panels: width (0 takes the rest) and what a screen reader calls each.
struct Panel {
    const char* name = "";
    int width = 0;
    AddedText role{};
};

inline constexpr QSize NormalOuterSize{400, 420};
inline constexpr QSize DebugOuterSize{730, 600};
inline constexpr int RightPanelWidth = 330;
inline constexpr int StatusBarHeight = 19;
inline constexpr const char* PopupMenu = "pmDebug";

// In creation order: later controls are drawn above earlier ones.
extern const std::span<const Control> Controls;
extern const std::span<const Menu> Menus;
extern const std::span<const MenuItem> MenuItems;
extern const std::span<const Pane> Panes;
extern const std::span<const Panel> Panels;

// The row of that name; a name no row has ends the program.
const Control& ControlRow(const char* name);
// Every text of the window that the language file replaces.
const std::vector<form::LocalText>& Texts();

} // namespace mainform
