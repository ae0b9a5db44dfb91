#include "settingsdialogform.h"

#include "boardfinder.h"
#include "settingsdialog.h"

namespace settingsform
{

namespace
{

using form::Kind;

const Control ControlRows[] = {
    {.kind = Kind::Group,
     .name = "gbCommunication",
     .geometry = {0, 0, 273, 89},
     .caption = "Communication",
     .captionKey = "groupCommunication"},
    // The labels run up to the drop-down lists, so that the sans-serif and the Hungarian texts
    // are not cut off.
    {.kind = Kind::Text,
     .name = "lblSerialPort",
     .parent = "gbCommunication",
     .geometry = {8, 27, 108, 13},
     .caption = "&SerialPort:",
     .captionKey = "labelSerialPort"},
    {.kind = Kind::Text,
     .name = "lblBaud",
     .parent = "gbCommunication",
     .geometry = {8, 60, 108, 13},
     .caption = "Baudrate:",
     .captionKey = "labelBaudrate"},
    // Any device path may be typed or pasted (a pseudo-terminal, a /dev/serial/by-id/ name), as
    // serial terminals allow.
    {.kind = Kind::DropDown,
     .name = "cbSerialPort",
     .parent = "gbCommunication",
     .geometry = {120, 23, 145, 21},
     .tab = 3,
     .editable = true},
    {.kind = Kind::DropDown,
     .name = "cbBaudrate",
     .parent = "gbCommunication",
     .geometry = {120, 56, 145, 21},
     .tab = 4},
    {.kind = Kind::Button,
     .name = "btnOk",
     .geometry = {120, 121, 75, 25},
     .caption = added::OkButton.english,
     .captionKey = added::OkButton.key,
     .handler = &TfrmSettings::btnOkClick,
     .tab = 2},
    {.kind = Kind::Button,
     .name = "btnCancel",
     .geometry = {200, 121, 75, 25},
     .caption = added::CancelButton.english,
     .captionKey = added::CancelButton.key,
     .handler = &TfrmSettings::btnCancelClick,
     .tab = 1},
    // Find board and what it heard; the three below the buttons show once a search begins.
    {.kind = Kind::Button,
     .name = "btnFindBoard",
     .geometry = {3, 121, 110, 25},
     .caption = added::FindBoardButton.english,
     .captionKey = added::FindBoardButton.key,
     .handler = &TfrmSettings::btnFindBoardClick,
     .tab = 5},
    {.kind = Kind::Text, .name = "lblFindStatus", .geometry = {6, 154, 267, 30}},
    {.kind = Kind::Bar,
     .name = "pbFind",
     .geometry = {6, 188, 267, 10},
     .spokenName = added::FindProgress,
     .value = BoardFinder::ListenMs},
    {.kind = Kind::List,
     .name = "lstFindResults",
     .geometry = {6, 202, 267, 76},
     .spokenName = added::FindResults,
     .tab = 6},
};

} // namespace

const std::span<const Control> Controls = ControlRows;

const std::vector<form::LocalText>& Texts()
{
    static const std::vector<form::LocalText> texts = [] {
        std::vector<form::LocalText> all{{CaptionKey, Name, "windowTitle"},
                                         {added::PortNotPresent.key, Name, "notPresentText"},
                                         {added::DemoPort.key, Name, "demoText"}};
        for (const Control& row : Controls)
            form::AddTexts(row, all);
        return all;
    }();
    return texts;
}

} // namespace settingsform
