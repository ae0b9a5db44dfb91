/*
 * Holds the English wording and the language-file key of program texts as compile-time constants,
 * so that code names a text by its constant and not by a loose string. The settings store shows
 * the path a text takes: LanguageText picks the wording for a constant, Decode turns its bytes
 * into a QString, and arg() puts the values in place of %1, %2 and so on. Some texts are fragments
 * that fill a placeholder of another text, so their capitals and full stops matter. The array at
 * the end gathers the constants for code that walks through them.
 */
#pragma once

// Texts added to the language files after their first 43 keys, each with the English text that
// stands in when a file lacks it (an older or a hand-made file).
struct AddedText {
    // The name that ties the constant to a line in the language files. The constant can be renamed
    // freely in the code, but a changed key no longer matches files that hold the old one, and
    // their translation gives way to the English text.
    const char* key;
    // Bytes in the code page of the language files, not UTF-8, so both sources of a text can go
    // through the same decoding. Both pointers refer to string literals, which live as long as the
    // program; copying an AddedText copies two pointers and owns nothing.
    const char* english;
};

namespace added
{
// The settings dialog's port list. The demo board's entry is its whole label, in the code
// page (0x96 is an en dash).
inline constexpr AddedText PortNotPresent{"portNotPresent", "not present"};
// The space after \x96 also ends the escape: C++ takes every hex digit that follows \x into the
// number, so a digit or a letter from a to f directly behind it would change the byte. Such a text
// has to be split into two adjacent literals there. The byte alone is not valid UTF-8, so
// QString::fromStdString would not give the dash.
inline constexpr AddedText DemoPort{"portDemo", "Demo \x96 simulated board"};

// Captions that began English in every language.
inline constexpr AddedText OkButton{"buttonOk", "&Ok"};
// In Qt's buttons and menus "&" marks the letter that works with Alt and is not shown itself; a
// literal ampersand would be written "&&". Letters within one window should differ: O here, C for
// cancel and F for FindBoardButton.
inline constexpr AddedText CancelButton{"buttonCancel", "&Cancel"};
// The same action has two wordings: this one names the window and carries a shortcut letter, while
// the popup's is a single word, since the place where it opens already tells what is cleared.
inline constexpr AddedText ClearMenu{"menuClear", "&Clear debug window"};
inline constexpr AddedText ClearPopup{"popupClear", "Clear"};
inline constexpr AddedText TextToSendLabel{"labelTextToSend", "Send to Com port:"};

// The error box's second paragraph for a port that would not open. %1 is the device's path, %2
// the group, folder, owner or mode that the text names. The command that joins a group follows
// on a line of its own, ready to copy.
inline constexpr AddedText NoPermission{
    "adviceNoPermission",
    "You may not open %1: it belongs to the group %2, and your account is not in it. Add your "
    "account to the group with this command, then log out and in again:"};
// Differs from NoPermission in that the account is already in the group. Linux gives a session its
// groups at login, so a membership added later has no effect on programs of the running session;
// repeating the command would not help, logging in again does.
inline constexpr AddedText LogInAgain{
    "adviceLogInAgain", "You may not open %1 yet: your account joined the group %2, which may "
                        "open it, after this session began. Log out and in again."};
// The device's own permissions may be fine here: Linux also asks for search permission on each
// folder of the path, and one closed folder is enough to refuse the open. That is why %2 is a
// folder and joining a group is not the advice.
inline constexpr AddedText Folder{
    "adviceFolder", "You may not open %1: your account may not enter the folder %2 on its path. "
                    "Choose another port, or ask an administrator for access to the folder."};
// For a mode such as 0600, where neither the group nor others get access. Joining a group would
// change nothing, so the advice goes to an administrator. %2 is the owner's name.
inline constexpr AddedText OnlyOwner{
    "adviceOnlyOwner", "You may not open %1: only its owner, %2, may read and write it. An "
                       "administrator can give you access, for example with a udev rule."};
// %2 is the mode itself. Reading and writing are both needed for a port, so a mode such as 0444
// belongs here too: everybody may read, yet no class of accounts may do both.
inline constexpr AddedText Nobody{
    "adviceNobody", "You may not open %1: its permissions (%2) let no account read and write it, "
                    "not even its owner. An administrator can give access, for example with a "
                    "udev rule."};
// Takes only the path and names no group, folder, owner or mode. It therefore stays true for a
// refusal whose cause cannot be told, where a more exact text would send the user the wrong way.
inline constexpr AddedText Denied{
    "adviceDenied",
    "You may not open %1. An administrator can give you access, for example with a udev rule."};
// The path %1 leads to nothing, which calls for plugging in and not for permissions. NoPort says
// the same in Windows terms, with the Device Manager as the place to look.
inline constexpr AddedText NoDevice{
    "adviceNoDevice",
    "There is no device %1. Plug the adapter in, or choose the port under Tools > Settings."};
inline constexpr AddedText NoPort{
    "adviceNoPort", "There is no port %1. Plug the adapter in, or choose the port under Tools > "
                    "Settings; the Device Manager shows which port the adapter has."};
// %2 is a phrase that must read well after "in use by". Holder gives one when the program is
// known, AnotherProgram when it is not: "/dev/ttyUSB0 is in use by another program. Close that
// program, ...".
inline constexpr AddedText Busy{
    "adviceBusy",
    "%1 is in use by %2. Close that program, or choose another port under Tools > Settings."};
inline constexpr AddedText NotSerial{
    "adviceNotSerial",
    "%1 is not a serial device. Choose the port of your adapter under Tools > Settings."};
// Names two causes because both pass by themselves or with a second try: an adapter still starting
// up, and a Bluetooth port whose open has to wait for the radio connection. The user is told to
// try again, not to choose another port.
inline constexpr AddedText NotReady{
    "adviceNotReady", "%1 did not answer in time. An adapter just plugged in needs a moment, and a "
                      "Bluetooth port first connects to its device: make sure the device is "
                      "switched on and near, then try again."};
// Here %1 is the program and not the device, and the result is a fragment for another text's
// placeholder. With "minicom" and 1234 it gives "minicom (process 1234)", which then goes into %2
// of Busy or FindBusy. Fill this one first, then the outer text.
inline constexpr AddedText Holder{"adviceHolder", "%1 (process %2)"};
// Stands where Holder would, when the program cannot be named. It begins in lower case and has no
// full stop because it lands in the middle of a sentence.
inline constexpr AddedText AnotherProgram{"adviceAnotherProgram", "another program"};
// No port chosen yet (a first start): where to choose one.
inline constexpr AddedText NoPortChosen{
    "adviceNoPortChosen", "No serial port is chosen yet. Choose the port under Tools > Settings."};
// Promises that the port opens again by itself, so the text depends on the program retrying after
// a loss. If that behaviour changes, this wording and its translations have to change with it.
inline constexpr AddedText WentAway{
    "adviceWentAway", "The adapter at %1 went away while the port was open. Plug it in again: "
                      "the port opens again by itself."};

// What a screen reader says of the controls that have no words of their own, or of what an
// engineering control does (its description).
inline constexpr AddedText ProtocolLog{"nameProtocolLog", "Protocol log"};
inline constexpr AddedText DebugLog{"nameDebugLog", "Debug log"};
inline constexpr AddedText PortPanel{"namePortPanel", "Serial port"};
inline constexpr AddedText PowerupPanel{"namePowerupPanel", "Power-up count"};
inline constexpr AddedText VersionPanel{"nameVersionPanel", "Firmware version"};
inline constexpr AddedText DatePanel{"nameDatePanel", "Firmware date"};
// An accessible name replaces what a sighted user gets from the layout, so it tells the whole
// action, register included. The value fields have names of their own below; button and field must
// not share one, or a screen reader could not tell them apart.
inline constexpr AddedText UpperButton{"nameUpperButton", "Send the upper value to register 06B"};
inline constexpr AddedText LowerButton{"nameLowerButton", "Send the lower value to register 06B"};
inline constexpr AddedText UpperValue{"nameUpperValue", "Upper value for register 06B"};
inline constexpr AddedText LowerValue{"nameLowerValue", "Lower value for register 06B"};
inline constexpr AddedText TextToSend{"nameTextToSend", "Text to send to the port"};
inline constexpr AddedText Simulation{"nameSimulation", "Line to take as sent by the board"};
// States a rate, twice a second, so it has to follow the interval at which the query is really
// sent.
inline constexpr AddedText VersionQuery{"nameVersionQuery",
                                        "Ask for the firmware version twice a second"};

// The link at a glance (status bar), and values that are not the board's current ones. %1 in
// the silent hint is the time of the last line, or of the opening.
inline constexpr AddedText LinkNoPort{"linkNoPort", "Closed"};
// The status bar has room for a word and the hint for a sentence, so each link state has two
// texts. They must be changed as a pair, or the hint explains another state than the word shows.
inline constexpr AddedText LinkNoPortHint{"linkNoPortHint", "No port is open."};
inline constexpr AddedText LinkSilent{"linkSilent", "Silent"};
// An open port proves only that the adapter is there, not the board. The text therefore says both:
// the port is open, and since %1 no line has come.
inline constexpr AddedText LinkSilentHint{
    "linkSilentHint", "The port is open; nothing heard from the board since %1."};
// The constant speaks of answering while the user reads "Live"; the key follows the constant. Go
// by the text when matching a screen to the code.
inline constexpr AddedText LinkAnswering{"linkAnswering", "Live"};
inline constexpr AddedText LinkAnsweringHint{"linkAnsweringHint", "The board is answering."};
// The demo board inside the program answers: never to be taken for a board. The title's mark
// follows the window's title.
inline constexpr AddedText LinkDemo{"linkDemo", "Demo"};
// Denies both things a user could assume from moving values: that a board is connected and that
// commands reach one. Translations need to keep both halves.
inline constexpr AddedText LinkDemoHint{
    "linkDemoHint",
    "The demo board inside the program is answering: no board is connected, nothing is sent to "
    "one."};
// Only the mark, with its brackets but without a leading space; whoever joins it to the title has
// to add the gap.
inline constexpr AddedText DemoTitle{"titleDemo", "(demo)"};
// Two ways for a value not to be current: this one when the board has not reported it since there
// is nothing to show, the next when there is an older value that may no longer hold. Both are
// lower case, as remarks beside a value.
inline constexpr AddedText ValuesNotReadYet{"valuesNotReadYet", "not read yet"};
inline constexpr AddedText ValuesLastKnown{"valuesLastKnown", "last known"};
// A save or reload that the board did not acknowledge in time.
inline constexpr AddedText SaveNotConfirmed{
    "textSaveNotConfirmed",
    "The board did not confirm the save to the EEPROM. Check the connection, then save again."};
// Unlike the text for the save it ends without advice and without a full stop. An unconfirmed save
// may cost the user the values at the next power-off, so that text asks for a second save; a
// reload only brings back what the EEPROM already holds.
inline constexpr AddedText ReloadNotConfirmed{
    "textReloadNotConfirmed", "The board did not confirm the reload from the EEPROM"};

// The settings could not be saved at exit. %1 of the first is the file, %2 one of the reasons,
// whose %1 is the folder or the link's target.
inline constexpr AddedText SaveSettingsFailed{"saveSettingsFailed",
                                              "The settings file %1 could not be written: %2."};
// A fragment for %2 of SaveSettingsFailed, which adds the full stop: "The settings file
// /home/u/.config/Brenvo.conf could not be written: the file is read-only." WhyNotWritable picks
// it when the file exists but cannot be written, before it looks at the folder's permission.
inline constexpr AddedText SaveSettingsReadOnly{"saveSettingsReadOnly", "the file is read-only"};
// Can apply although the file itself is writable: in a folder with mode 0555 the new file that
// replaces the old one cannot be made. WhyNotWritable fills %1 with the folder of the link's final
// target, which need not be the folder of the settings path.
inline constexpr AddedText SaveSettingsFolderReadOnly{"saveSettingsFolderReadOnly",
                                                      "its folder %1 may not be written"};
// Chosen when the folder's path is not a directory, so it covers a missing folder and also a plain
// file standing where the folder should be. For a link without a target SaveSettingsLinkTarget
// comes first.
inline constexpr AddedText SaveSettingsNoFolder{"saveSettingsNoFolder",
                                                "its folder %1 cannot be made"};
// The first case WhyNotWritable tests, on the final target. It has to come before the permission
// tests, since a writable directory named Brenvo.conf would pass them and still never take the
// settings.
inline constexpr AddedText SaveSettingsFolderInPlace{"saveSettingsFolderInPlace",
                                                     "a folder is in its place"};
// Used for a link whose target does not exist and whose target folder is missing or not writable.
// It is tested before the folder texts because those would name a folder the user never chose,
// without saying that a link leads there. A link without a target in a writable folder goes on to
// the later tests.
inline constexpr AddedText SaveSettingsLinkTarget{
    "saveSettingsLinkTarget", "it is a link to %1, which does not exist and cannot be made"};
// What is left when the checks find no obstacle. On Linux a trial file of 4096 bytes beside the
// settings file could be written; on Windows the registry key opened for writing. The save failed
// all the same, so no cause is claimed.
inline constexpr AddedText SaveSettingsUnknown{"saveSettingsUnknown", "the reason is unknown"};
// Windows keeps the settings in the registry; %2 is the system's own reason.
inline constexpr AddedText SaveSettingsKeyFailed{"saveSettingsKeyFailed",
                                                 "The registry key %1 could not be written: %2."};

// What is not saved to the board's EEPROM yet: the status bar's mark, a restart that lost it, the
// question at exit. %1 of the hint is what changed; of a change, the value before and now.
inline constexpr AddedText NotSaved{"notSaved", "Not saved"};
// %1 takes a fragment such as BaseChange or ColdstartChange, or NotSavedChanges when no values are
// named. F10 and F9 are part of the wording, so a changed shortcut must be changed here and in the
// language files too.
inline constexpr AddedText NotSavedHint{
    "notSavedHint", "Not saved: %1. F10 saves it to the EEPROM; F9 reloads what the EEPROM holds."};
inline constexpr AddedText NotSavedChanges{"notSavedChanges",
                                           "the values changed by the steps sent"};
// Here %1 is not one number but the change as a whole, the value before and the value now, already
// put together. The lower case lets it stand inside the hint and the questions at exit.
inline constexpr AddedText BaseChange{"notSavedBase", "base %1"};
inline constexpr AddedText ColdstartChange{"notSavedColdstart", "coldstart %1"};
inline constexpr AddedText RestartedCaption{"boardRestartedCaption", "Board restarted"};
// The numbers of the placeholders, not their places, decide what goes where, so a translation may
// reorder them. With a count of 17 before and 18 now, %1 is 17 and %2 is 18; %3 and %4 are the
// values from the EEPROM, not the lost ones.
inline constexpr AddedText RestartedLost{
    "boardRestartedLost",
    "The board restarted (power-up count %1, now %2). The changes that were not saved are lost: it "
    "runs on what its EEPROM holds, base %3 and coldstart %4."};
inline constexpr AddedText ExitCaption{"exitNotSavedCaption", "Values not saved"};
// The board runs on its present values until it loses power, and only then falls back to the
// EEPROM. The second sentence says this because nothing visible happens at the moment of closing
// the window.
inline constexpr AddedText ExitNotSaved{"exitNotSaved",
                                        "The values on the board are not saved to its EEPROM (%1). "
                                        "Switched off, the board runs on the old values again."};
// Says "may": without contact the program cannot know whether the board has restarted and dropped
// the changes, or still runs on them. Offering a save as in ExitNotSaved would make no sense while
// the board cannot be reached.
inline constexpr AddedText ExitUnreachable{
    "exitUnreachable",
    "The board cannot be reached: the changes not saved (%1) may already be lost."};
// The three answers at exit. S and D differ as shortcut letters, and Cancel has none. "Don't save"
// is the one that gives up the changes, so its wording names the loss and not just "No".
inline constexpr AddedText ExitSave{"buttonExitSave", "&Save"};
inline constexpr AddedText ExitDiscard{"buttonExitDiscard", "&Don't save"};
inline constexpr AddedText ExitCancel{"buttonExitCancel", "Cancel"};
// Tells the user that the window stays open, so code that shows it must not go on closing: leaving
// now would lose the chance to save again.
inline constexpr AddedText ExitSaveFailed{
    "exitSaveFailed",
    "The board did not confirm the save: the values are not saved, and the window stays open."};

// The board information window: its title, menu item, rows and buttons.
inline constexpr AddedText BoardInfoTitle{"boardInfoTitle", "Board information"};
inline constexpr AddedText BoardInfoMenu{"menuBoardInfo", "Board &information..."};
inline constexpr AddedText InfoProductId{"infoProductId", "Product id"};
// This row has no counterpart in ValuesFile, just like design platform, authors, engine
// temperature and ADC reading. It can be shown here but not compared with a values file unless the
// file format gains a field, which means a higher format version.
inline constexpr AddedText InfoProductDate{"infoProductDate", "Product date"};
inline constexpr AddedText InfoProductItemId{"infoProductItemId", "Product item id"};
inline constexpr AddedText InfoControllerType{"infoControllerType", "Controller type"};
inline constexpr AddedText InfoProductName{"infoProductName", "Product name"};
inline constexpr AddedText InfoDesignPlatform{"infoDesignPlatform", "Design platform"};
inline constexpr AddedText InfoAuthors{"infoAuthors", "Authors"};
inline constexpr AddedText InfoFirmwareVersion{"infoFirmwareVersion", "Firmware version"};
inline constexpr AddedText InfoFirmwareDate{"infoFirmwareDate", "Firmware date"};
inline constexpr AddedText InfoEngineTemperature{"infoEngineTemperature", "Engine temperature"};
inline constexpr AddedText InfoAdc{"infoAdc", "ADC reading"};
// A count the board keeps of its own starts. It also serves as the evidence in RestartedLost and
// is written to a values file as "powerup_count", so the wording should stay the same in these
// places.
inline constexpr AddedText InfoPowerupCount{"infoPowerupCount", "Power-up count"};
inline constexpr AddedText InfoPort{"infoPort", "Port"};
inline constexpr AddedText InfoLink{"infoLink", "Link"};
inline constexpr AddedText InfoLastSaves{"infoLastSaves", "Last saves"};
// Takes the place of the list of last saves when it is empty, so that an empty list is not
// mistaken for one that failed to load.
inline constexpr AddedText InfoNoSaves{"infoNoSaves", "none recorded"};
// The window's shortcut letters are S here, C for copy, P for InfoCompare and T for InfoRestore,
// which is why those two mark a letter inside the word. A new button needs a letter outside these
// four.
inline constexpr AddedText InfoRescan{"buttonInfoRescan", "Re&scan"};
inline constexpr AddedText InfoCopy{"buttonInfoCopy", "&Copy"};
inline constexpr AddedText InfoClose{"buttonInfoClose", "Close"};

// Find board in the settings dialog: its button, what it shows while it listens and after, one
// line per port listened to (%1 the port, %2 the firmware version or the program holding it),
// and what a screen reader says of the progress and of the lines.
inline constexpr AddedText FindBoardButton{"buttonFindBoard", "&Find board"};
inline constexpr AddedText FindListening{"findListening", "Listening for the board..."};
// Tells the user that OK is enough, so the found port has to be selected in the dialog's list
// already when this text appears.
inline constexpr AddedText FindOne{"findOne", "Board found on %1. OK keeps this port."};
// With several boards the program cannot know which is meant. The text leaves the choice to the
// user, where FindOne only asks for an OK.
inline constexpr AddedText FindSeveral{"findSeveral",
                                       "More than one board found: choose the port yourself."};
inline constexpr AddedText FindNone{
    "findNone", "No board found. Check that it is powered and connected, then try again."};
// Kept apart from FindNone: there ports were listened to and stayed without a board, so power and
// cable are worth checking; here there was nothing to listen to, and that advice would mislead.
inline constexpr AddedText FindNoPorts{"findNoPorts", "There is no port to listen on."};
// A stopped search proves nothing about ports it did not reach, so the text makes no statement on
// whether there is a board.
inline constexpr AddedText FindStopped{"findStopped", "The search was stopped."};
inline constexpr AddedText FindBoard{"findBoard", "%1: board found"};
// Needs the version as %2. A board can be recognised before it has told its version, and then
// FindBoard, with the port alone, is the one that fits.
inline constexpr AddedText FindBoardVersion{"findBoardVersion", "%1: board found, firmware %2"};
inline constexpr AddedText FindSilent{"findSilent", "%1: silent"};
// The port is alive but the data does not have the form of the board's lines, as with another
// device on the adapter. This is kept apart from silence because a power or cable check will not
// help.
inline constexpr AddedText FindOtherData{"findOtherData",
                                         "%1: sends something, but not the board's lines"};
// %2 is a phrase as in Busy, so the same fragments fit: "COM7: in use by another program". The
// lines for a single port have no full stop, unlike the sentences that sum up the search.
inline constexpr AddedText FindBusy{"findBusy", "%1: in use by %2"};
// Our own open port needs its own text: FindBusy would tell the user to suspect a foreign program.
// When the board is heard on that port, FindHereBoard says so, and the port counts as a find
// although it is in use.
inline constexpr AddedText FindHere{"findHere", "%1: in use by this program"};
inline constexpr AddedText FindHereBoard{"findHereBoard",
                                         "%1: board found, in use by this program"};
// A short form of the permission advice, which would be too long for one line per port. This and
// the next three tell apart refusal, wrong kind of device, absence and an open that failed for
// another reason.
inline constexpr AddedText FindNoPermission{"findNoPermission", "%1: no permission"};
inline constexpr AddedText FindNotSerial{"findNotSerial", "%1: not a serial device"};
inline constexpr AddedText FindNotPresent{"findNotPresent", "%1: not present"};
inline constexpr AddedText FindNotOpened{"findNotOpened", "%1: could not be opened"};
inline constexpr AddedText FindProgress{"nameFindProgress", "Search for the board"};
inline constexpr AddedText FindResults{"nameFindResults", "Ports listened to"};

// A recording of a drive (File > Record...): the menu item while none runs and while one does,
// the file dialog, the status bar's mark (%1 the time it has run) and its hint (%1 the file),
// the file that could not be made or written (%1 the file, %2 the system's reason), and the
// recording that the disk did not keep up with (%1 the file). The menu item ends in an
// ellipsis, 0x85 in Windows-1250 as in the files.
inline constexpr AddedText RecordMenu{"menuRecord", "&Record\x85"};
// Takes the place of RecordMenu while a recording runs. Both mark the letter R, so the same keys
// start and stop; as the two are never needed together, the letter does not clash.
inline constexpr AddedText StopRecordingMenu{"menuStopRecording", "Stop &recording"};
inline constexpr AddedText RecordTitle{"recordTitle", "Record to a file"};
inline constexpr AddedText RecordFilter{"recordFilter", "CSV files (*.csv)"};
inline constexpr AddedText RecordingMark{"recordingMark", "REC %1"};
inline constexpr AddedText RecordingHint{"recordingHint", "Recording to %1"};
// The file never came into being, so nothing is said about kept data. RecordingFailed is for a
// later failure, when part of the recording is already in the file and stays there.
inline constexpr AddedText RecordingNotMade{"recordingNotMade",
                                            "The recording %1 could not be made: %2."};
inline constexpr AddedText RecordingFailed{
    "recordingFailed",
    "The recording %1 could not be written: %2. It has stopped; what was written before is kept."};
// There is no %2 because the system reported no error: the lines came faster than the disk took
// them. Stopping leaves a file that ends early, where dropping lines would leave gaps that nobody
// notices.
inline constexpr AddedText RecordingFellBehind{
    "recordingFellBehind", "The recording %1 has stopped: the disk did not keep up with the "
                           "board's lines. What was written before is kept."};

// The trend window: its menu item, title, strips, buttons, read-out and what an export that
// fails says (%1 the file, %2 the reason). %1 of a step is its group and size ("B+").
inline constexpr AddedText TrendMenu{"menuTrend", "&Trend"};
inline constexpr AddedText TrendTitle{"trendTitle", "Trend"};
inline constexpr AddedText TrendBase{"trendBase", "Base correction"};
inline constexpr AddedText TrendColdstart{"trendColdstart", "Coldstart correction"};
inline constexpr AddedText TrendMinute{"buttonTrendMinute", "1 min"};
inline constexpr AddedText TrendTenMinutes{"buttonTrendTenMinutes", "10 min"};
inline constexpr AddedText TrendHour{"buttonTrendHour", "1 h"};
// Says "kept" because it promises only what the program still holds, which need not reach back to
// the start of the session.
inline constexpr AddedText TrendAll{"buttonTrendAll", "All kept"};
inline constexpr AddedText TrendFollow{"buttonTrendFollow", "&Follow"};
inline constexpr AddedText TrendPause{"buttonTrendPause", "&Pause"};
inline constexpr AddedText TrendPicture{"buttonTrendPicture", "Save p&icture..."};
inline constexpr AddedText TrendCsv{"buttonTrendCsv", "Save &CSV..."};
// Qt's file dialog reads the pattern from the brackets, so a translation may change the words
// before them but has to keep "(*.png)" as it is. Without the brackets the whole text would be
// taken as the pattern.
inline constexpr AddedText TrendPictureFilter{"trendPictureFilter", "PNG pictures (*.png)"};
inline constexpr AddedText TrendCsvFilter{"trendCsvFilter", "CSV files (*.csv)"};
inline constexpr AddedText TrendWriteFailed{"trendWriteFailed",
                                            "The file %1 could not be written: %2."};
inline constexpr AddedText TrendExporting{"trendExporting", "Writing %1..."};
inline constexpr AddedText TrendChartName{"nameTrendChart", "Trend chart"};
inline constexpr AddedText TrendNoCursor{
    "trendNoCursor", "Point at the chart or press an arrow key to read the values of a moment."};
inline constexpr AddedText TrendNoValue{"trendNoValue", "none"};
// Explains the chart's bands, while TrendInGap is the same fact in the read-out for one moment. A
// gap means that nothing is known for that time; it must not be read as a value of zero.
inline constexpr AddedText TrendGapLegend{"trendGapLegend",
                                          "Grey bands: the link was closed or silent."};
inline constexpr AddedText TrendInGap{"trendInGap", "link closed or silent"};
// %1 is a group with a sign, so a step reads "step B+". The event texts have no capital and no
// full stop because they are labels in the chart.
inline constexpr AddedText TrendEventStep{"trendEventStep", "step %1"};
inline constexpr AddedText TrendEventZero{"trendEventZero", "zero"};
inline constexpr AddedText TrendEventSaveOk{"trendEventSaveOk", "save confirmed"};
inline constexpr AddedText TrendEventSaveFailed{"trendEventSaveFailed", "save failed"};
// Not the same as "save failed": here no confirmation came in time, and whether the EEPROM took
// the values is open. Merging the two would claim more than is known.
inline constexpr AddedText TrendEventSaveNotConfirmed{"trendEventSaveNotConfirmed",
                                                      "save not confirmed"};
inline constexpr AddedText TrendEventReload{"trendEventReload", "reload"};
inline constexpr AddedText TrendEventRestart{"trendEventRestart", "board restarted"};

// values files, comparison, apply
// The File menu's items (the save's reads why it is unavailable, %1 the session's reason), the
// note dialog (%1 and %2 of its values are base and coldstart), the file dialogs, and a file that
// cannot be written or read (%1 the file, %2 the system's or the reader's reason).
inline constexpr AddedText SaveValuesMenu{"menuSaveValues", "&Save values as\x85"};
// Replaces SaveValuesMenu while the values are not live. It has no "&", as the item cannot be
// chosen then. An ampersand in the reason %1 would be taken by the menu as a shortcut mark, so the
// reasons have to be free of them.
inline constexpr AddedText SaveValuesUnavailableMenu{"menuSaveValuesUnavailable",
                                                     "Save values as\x85 (unavailable: %1)"};
inline constexpr AddedText OpenValuesMenu{"menuOpenValues", "&Open values\x85"};
inline constexpr AddedText SaveValuesTitle{"saveValuesTitle", "Save values"};
inline constexpr AddedText SaveValuesValues{"saveValuesValues",
                                            "Values to keep: base %1, coldstart %2"};
// The "&" in a label works only when the label has a buddy widget in Qt; Alt+N then moves to the
// note field. What is typed there is limited by the reader: a note over ValuesFileNoteLimit, 4000,
// would make a file that is not taken back.
inline constexpr AddedText SaveValuesNote{"saveValuesNote", "&Note (fuel, measured blend, car):"};
inline constexpr AddedText SaveValuesFileTitle{"saveValuesFileTitle", "Save values to a file"};
inline constexpr AddedText OpenValuesTitle{"openValuesTitle", "Open a values file"};
// The ending in the brackets must match ValuesFileSuffix, "brenvo". If one changes without the
// other, the dialog no longer lists the files that the program itself writes.
inline constexpr AddedText ValuesFilter{"valuesFilter", "Values files (*.brenvo)"};
// %1 takes one of the Unlive texts, which begin with a capital and have no full stop: "The values
// were not saved: No board is connected".
inline constexpr AddedText SaveValuesNotLive{"saveValuesNotLive", "The values were not saved: %1"};
inline constexpr AddedText SaveValuesFailed{"saveValuesFailed",
                                            "The values file %1 could not be written: %2."};
// A question, so it is to be shown before the file is touched. ValuesReplaceButton repeats the
// verb, which lets the user answer without reading the question twice.
inline constexpr AddedText SaveValuesReplace{"saveValuesReplace",
                                             "The file %1 exists already. Replace it?"};
inline constexpr AddedText ValuesReplaceButton{"buttonValuesReplace", "&Replace"};
inline constexpr AddedText ValuesCancelButton{"buttonValuesCancel", "Cancel"};
// %2 suits ValuesFileRead::problem, a lower-case sentence without a full stop and without the
// file's name, since the name is already in %1. With the reader's own example: "The values file
// old.brenvo cannot be read: the base value 300 is outside 0 to 255."
inline constexpr AddedText ValuesFileUnreadable{"valuesFileUnreadable",
                                                "The values file %1 cannot be read: %2."};
// The comparison window: %1 of its title is the file's name; of the other board's line the
// file's product id and the board's. Its rows' values and differences.
inline constexpr AddedText CompareTitle{"compareTitle", "%1 - Board and file"};
// Needs both ids, but ValuesFile::productId is optional and a board may not have told its own.
// Without one of them there is no proof of another board, and the sentence would have an empty
// place.
inline constexpr AddedText CompareOtherBoard{
    "compareOtherBoard",
    "This file is from another board: its product id is %1, the board's is %2."};
inline constexpr AddedText CompareFile{"compareFile", "File"};
inline constexpr AddedText CompareTime{"compareTime", "Saved"};
inline constexpr AddedText CompareNote{"compareNote", "Note"};
inline constexpr AddedText CompareNoNote{"compareNoNote", "none"};
inline constexpr AddedText CompareTable{"nameCompareTable", "Board and file"};
inline constexpr AddedText CompareColumnValue{"compareColumnValue", "Value"};
inline constexpr AddedText CompareColumnBoard{"compareColumnBoard", "On the board"};
inline constexpr AddedText CompareColumnFile{"compareColumnFile", "In the file"};
inline constexpr AddedText CompareColumnDifference{"compareColumnDifference", "Difference"};
inline constexpr AddedText CompareBase{"compareBase", "Base signal correction"};
inline constexpr AddedText CompareColdstart{"compareColdstart", "Coldstart correction"};
// For rows whose two sides agree, so that an empty cell never has to stand for agreement.
inline constexpr AddedText CompareSame{"compareSame", "the same"};
// Points, not percent: with a coldstart of 200 % on the board and 150 % in the file the difference
// is "50 percentage points higher on the board", while in relative terms it would be a third. The
// direction is always seen from the board, and %1 carries no sign.
inline constexpr AddedText CompareHigher{"compareHigher",
                                         "%1 percentage points higher on the board"};
inline constexpr AddedText CompareLower{"compareLower", "%1 percentage points lower on the board"};
// The singular for a difference of exactly 1, such as a coldstart of 201 against 200. Only one and
// all other amounts are told apart, so a language with more plural forms has to word the %1 text
// to suit all the rest.
inline constexpr AddedText CompareHigherOne{"compareHigherOne",
                                            "1 percentage point higher on the board"};
inline constexpr AddedText CompareLowerOne{"compareLowerOne",
                                           "1 percentage point lower on the board"};
// For counts, where points make no sense: a power-up count of 20 on the board against 17 in the
// file gives "3 more on the board".
inline constexpr AddedText CompareMore{"compareMore", "%1 more on the board"};
inline constexpr AddedText CompareFewer{"compareFewer", "%1 fewer on the board"};
// Gives no amount, for things that cannot be subtracted, such as names and versions.
inline constexpr AddedText CompareDifferent{"compareDifferent", "different"};
// An identity field is optional in ValuesFile, so a file may lack it without being damaged. This
// text and CompareNotTold keep a missing side apart from a differing one; treating it as different
// would raise a false alarm.
inline constexpr AddedText CompareNotInFile{"compareNotInFile", "not in the file"};
inline constexpr AddedText CompareNotTold{"compareNotTold", "not told by the board"};
inline constexpr AddedText CompareDiffers{"compareDiffers", "differs"};
inline constexpr AddedText CompareValuesSame{"compareValuesSame",
                                             "The board holds the file's values"};
inline constexpr AddedText CompareValuesDiffer{"compareValuesDiffer",
                                               "The board's values differ from the file's: %1"};
// Without both values there is nothing to compare, so neither "holds" nor "differ" would be true.
// This is the third outcome and has to be tested first.
inline constexpr AddedText CompareValuesNotRead{"compareValuesNotRead",
                                                "The board's values are not read yet"};
// The apply: its buttons, why it cannot start, its questions (%1 the file, %2 and %3 the product
// ids; what the steps cannot reach and the nearest they can, each "base 39.22 % (100)" or two
// joined by the "and" text), its phases (%1 steps sent of %2) and its end (%1 the reason).
inline constexpr AddedText ApplyButton{"buttonCompareApply", "&Apply to the board"};
// The key is named in the caption, so Esc must really stop the apply while this button is shown,
// and not close the window with the steps half sent.
inline constexpr AddedText ApplyStopButton{"buttonCompareStop", "&Stop (Esc)"};
inline constexpr AddedText ApplyCloseButton{"buttonCompareClose", "Close"};
// %1 is a whole sentence or statement with a capital of its own, such as "No board is connected"
// or ApplyBusy, which is why the text has no full stop after it.
inline constexpr AddedText ApplyUnavailable{"applyUnavailable", "Apply is not possible now: %1"};
inline constexpr AddedText ApplyBusy{"applyBusy", "Another apply is running."};
inline constexpr AddedText ApplyCaption{"applyCaption", "Apply to the board"};
inline constexpr AddedText ApplyOtherBoardQuestion{
    "applyOtherBoardQuestion",
    "The file %1 is from another board (its product id is %2, this board's is "
    "%3). Apply its values to this board?"};
// Both places take a value description of the same form. When only one value is out of reach it
// goes in alone; when both are, ApplyAnd joins them first, so the sentence stays the same in
// either case.
inline constexpr AddedText ApplyNotExact{
    "applyNotExact", "The board's steps cannot reach %1 exactly; the nearest is %2. Apply that?"};
inline constexpr AddedText ApplyAnd{"applyAnd", "%1 and %2"};
// The answer button of the questions, with the key "buttonApply"; the button in the comparison
// window that starts it all has "buttonCompareApply". The two are easily mixed up in the language
// files.
inline constexpr AddedText ApplyConfirmButton{"buttonApply", "&Apply"};
inline constexpr AddedText ApplyProgressName{"nameApplyProgress", "Apply to the board"};
// The first of three phases, in the order stepping, saving, verifying. %1 counts the steps sent,
// not those answered, so "12 of 12" does not yet mean that the board holds the values.
inline constexpr AddedText ApplyStepping{"applyStepping", "Stepping: %1 of %2 steps sent"};
inline constexpr AddedText ApplySaving{"applySaving", "Saving to the EEPROM\x85"};
inline constexpr AddedText ApplyVerifying{"applyVerifying", "Verifying the board's values\x85"};
// The same English as SaveSettingsUnknown under a key of its own, so that a translation can fit
// each to the sentence around it.
inline constexpr AddedText ApplyNoReason{"applyNoReason", "the reason is unknown"};
// Board information's last saves, from the restore points: a row (%1 its time, %2 and %3 the
// values), one that cannot be read (%1 its file, %2 why), its buttons, and the question before a
// restore (%1 the time, %2 the values).
inline constexpr AddedText InfoRestorePoint{"infoRestorePoint", "%1: base %2, coldstart %3"};
// A restore point that cannot be read keeps its row, with the file's name and the reason, so the
// user sees that a save existed and does not take the list for complete without it.
inline constexpr AddedText InfoRestorePointUnreadable{"infoRestorePointUnreadable",
                                                      "%1: cannot be read: %2"};
inline constexpr AddedText InfoCompare{"buttonInfoCompare", "Com&pare"};
inline constexpr AddedText InfoRestore{"buttonInfoRestore", "Res&tore"};
inline constexpr AddedText RestoreCaption{"restoreCaption", "Restore"};
// %2 takes both values in one text, for which ApplyValues has the form: "base ..., coldstart ...".
// The second sentence matters because restoring is an ordinary apply: it changes the running board
// step by step and ends by writing to the EEPROM.
inline constexpr AddedText RestoreQuestion{
    "restoreQuestion", "Bring the board back to the values saved at %1 (%2)? They are set by "
                       "steps, then saved and verified."};
// Parameters > Undo step and Redo step, and an undo or redo that did not reach its values (%1
// the reason).
inline constexpr AddedText UndoStepMenu{"menuUndoStep", "Undo step"};
inline constexpr AddedText RedoStepMenu{"menuRedoStep", "Redo step"};
inline constexpr AddedText UndoFailed{"undoFailed", "The step was not undone: %1"};
inline constexpr AddedText RedoFailed{"redoFailed", "The step was not redone: %1"};
// The verified apply: why the values cannot be kept or applied, and how an apply ended. %1 and %2
// are the base value (percentage and raw) and the coldstart percentage.
inline constexpr AddedText UnliveNoPort{"unliveNoPort", "No board is connected"};
// "Both" is the condition: one value alone is not enough, as a file or an apply needs the pair.
// UnliveLastKnown is for the later case, where both were once reported but the board has gone
// quiet.
inline constexpr AddedText UnliveNotReadYet{"unliveNotReadYet",
                                            "The board has not reported both values yet"};
inline constexpr AddedText UnliveLastKnown{
    "unliveLastKnown", "The values are last known: the board does not answer now"};
inline constexpr AddedText ApplyValues{"applyValues", "base %1, coldstart %2"};
// The only full success: the board holds the values, the EEPROM has them and they were checked.
// ApplyReached is the weaker end, where the values are on the board but would be gone after a
// restart.
inline constexpr AddedText ApplyVerified{"applyVerified", "Applied and verified"};
inline constexpr AddedText ApplyReached{
    "applyReached", "The board holds these values; they are not saved to the EEPROM"};
// Silence means that no lines come at all. ApplyUnanswered is narrower: a step was sent, waited
// for one second, and this happened twice, so the board may still be sending other lines. The
// second and the count in that text have to match the waiting in the code.
inline constexpr AddedText ApplySilent{"applySilent", "Stopped: the board fell silent"};
inline constexpr AddedText ApplyUnanswered{
    "applyUnanswered", "Stopped: the board did not answer a step within a second, twice"};
inline constexpr AddedText ApplyUnexpected{"applyUnexpected",
                                           "Stopped: the board reported something unexpected (%1)"};
// Steps already sent went to the earlier board. Going on would mix the values of two boards, so
// the product id has to be watched during the whole apply and not just at its start.
inline constexpr AddedText ApplyOtherBoard{"applyOtherBoard", "Stopped: another board answers now"};
inline constexpr AddedText ApplyStopped{"applyStopped", "Stopped by the operator"};
// A step sent by hand shifts the values under the running apply, which counts on its own steps
// alone. Stopping leaves the operator's command in force.
inline constexpr AddedText ApplyOperatorStep{"applyOperatorStep",
                                             "Stopped: a command of the operator's was sent"};
// Comes after the stepping, so the board may already run on the new values while the EEPROM's
// content is uncertain. The user should not take this stop for "nothing changed".
inline constexpr AddedText ApplySaveFailed{"applySaveFailed",
                                           "Stopped: the board did not confirm the save"};
inline constexpr AddedText ApplyNoPort{"applyNoPort", "Stopped: the port is closed"};
// A statement without a question, unlike ApplyNotExact, for places where the user cannot agree to
// the nearest values on the spot.
inline constexpr AddedText ApplyUnreachable{
    "applyUnreachable",
    "The board's steps cannot reach these values exactly; the nearest they reach is %1"};
// Files left torn or misplaced, and the reasons in the language in use: why a file could not be
// written, in words of the program's own for the reasons the system commonly gives (each follows
// "could not be written: "), and a recording whose file is no longer where it was written.
inline constexpr AddedText ReasonNoSpace{"reasonNoSpace", "there is no space left on the disk"};
// Like the other reasons it begins in lower case and has no full stop, because the sentence around
// it supplies both: "The values file a.brenvo could not be written: the disk is read-only."
inline constexpr AddedText ReasonReadOnly{"reasonReadOnly", "the disk is read-only"};
inline constexpr AddedText ReasonNoPermission{"reasonNoPermission",
                                              "your account has no permission for it"};
// Names no folder, unlike SaveSettingsNoFolder with its %1; the sentences that take this reason
// already give the file's path.
inline constexpr AddedText ReasonNoFolder{"reasonNoFolder", "its folder does not exist"};
inline constexpr AddedText RecordingGone{
    "recordingGone",
    "the file is no longer where it was: its disk was removed, or the file was moved or deleted"};

// A box of the settings store, in the language in use. %1 is the value's name in the store.
inline constexpr AddedText SetDataFailed{"settingsSetDataFailed", "Failed to set data for '%1'"};
// Faults found in use, Find board: no board found where ports could not be opened, none of them
// or only some; the error box's permission advice follows on a paragraph of its own.
inline constexpr AddedText FindNoneOpened{"findNoneOpened",
                                          "No board found: no port could be opened."};
// Limits its claim to the ports that were really heard. A plain FindNone would tell the user to
// check the power of a board that may be working on a port this account cannot open.
inline constexpr AddedText FindNoneRefused{
    "findNoneRefused", "No board found on the ports that could be opened. It may be on a port "
                       "that your account may not open."};

// brenvo-cli, the console program: a board not heard (%1 the port, %2 the seconds waited), an
// identity not told, a command not answered (%1 as typed), a values file not read or written and
// one written (%1 the file, %2 the reason), another board's file (%1 the file, %2 its product id,
// %3 the board's), values the steps cannot reach (%1 the file's, %2 the nearest), and the log not
// written (%1 the file, %2 the reason).
inline constexpr AddedText CliNoBoard{"cliNoBoard", "No board was heard on %1 within %2 s."};
inline constexpr AddedText CliNoIdentity{"cliNoIdentity",
                                         "The board did not tell all of its identity."};
// %1 repeats the command as typed, so the user recognises it in a script's output. It is for no
// answer at all; CliReloadFailed is for a board that did answer, with a refusal.
inline constexpr AddedText CliNoAnswer{"cliNoAnswer", "The board did not answer %1."};
inline constexpr AddedText CliReloadFailed{
    "cliReloadFailed", "The board answered that it could not reload its values from its EEPROM."};
// The same English as ValuesFileUnreadable, but a separate key: changing the window's wording
// leaves the console's as it is.
inline constexpr AddedText CliValuesUnreadable{"cliValuesUnreadable",
                                               "The values file %1 cannot be read: %2."};
inline constexpr AddedText CliValuesNotWritten{"cliValuesNotWritten",
                                               "The values file %1 could not be written: %2."};
inline constexpr AddedText CliValuesWritten{"cliValuesWritten", "The values are saved in %1."};
// %3 may be a product id or the phrase of CliBoardNotTold, which gives "the board on the port is
// one that does not tell its product id". "--yes" is what the user types, so translations must
// leave it unchanged.
inline constexpr AddedText CliOtherBoard{"cliOtherBoard",
                                         "The values file %1 is of the board %2, and the board on "
                                         "the port is %3. Give --yes to apply it all the same."};
inline constexpr AddedText CliBoardNotTold{"cliBoardNotTold",
                                           "one that does not tell its product id"};
// The console has no box to ask in, so the text names the option that gives the consent
// beforehand. Both placeholders take the same forms as in ApplyNotExact.
inline constexpr AddedText CliUnreachable{"cliUnreachable",
                                          "The board's steps cannot reach %1 exactly; the nearest "
                                          "they reach is %2. Give --yes to apply that."};
inline constexpr AddedText CliLogNotWritten{"cliLogNotWritten",
                                            "The log %1 could not be written: %2."};

// The Help menu, the About box and the support report; the paths in them have the system's
// separators.
inline constexpr AddedText HelpMenu{"menuHelp", "&Help"};
inline constexpr AddedText AboutMenu{"menuAbout", "&About Brenvo"};
inline constexpr AddedText SupportReportMenu{"menuSupportReport", "Save &support report\x85"};
inline constexpr AddedText AboutTitle{"aboutTitle", "About Brenvo"};
inline constexpr AddedText AboutVersion{"aboutVersion", "Version %1, built on %2"};
// Speaks of running, so the fitting %1 is the version loaded at run time, as qVersion() gives it.
// With shared Qt libraries this can differ from QT_VERSION_STR, the one the program was compiled
// with.
inline constexpr AddedText AboutQt{"aboutQt", "Running on Qt %1"};
inline constexpr AddedText AboutLicence{"aboutLicence", "Licence"};
// Ends with the path and without a full stop, as a stop right behind it could be copied as part of
// the path. AboutSettings and AboutDataFolder end in the same way.
inline constexpr AddedText AboutNotices{
    "aboutNotices",
    "Qt is used under the GNU Lesser General Public License, version 3. The licence texts and the "
    "third-party notices that come with the program are in %1"};
inline constexpr AddedText AboutSettings{"aboutSettings", "Settings: %1"};
inline constexpr AddedText AboutDataFolder{"aboutDataFolder",
                                           "Data folder (save history, restore points): %1"};
inline constexpr AddedText AboutClose{"buttonAboutClose", "Close"};
inline constexpr AddedText SupportReportTitle{"supportReportTitle", "Save support report"};
inline constexpr AddedText SupportReportFilter{"supportReportFilter", "Text files (*.txt)"};
inline constexpr AddedText SupportReportFailed{"supportReportFailed",
                                               "The support report could not be saved to %1: %2"};
// Recordings looked back at: the two forms a CSV file is offered in, the operator's markers (F12;
// %1 the marker's number), a recording opened in a trend window of its own (%1 the file, %2 a
// line's number or a size), its span (%1 the start, %2 the end, %3 the length) and its replay.
inline constexpr AddedText CsvRegionFilter{
    "csvRegionFilter",
    "CSV for a spreadsheet, with this region's separator and decimal mark (*.csv)"};
// Both CSV filters have the same pattern, "(*.csv)", so the file's name cannot tell which form was
// chosen; only the selected filter text can. The two translations must therefore differ from each
// other. Qt separates filters by ";;", which must not occur in either.
inline constexpr AddedText CsvPlainFilter{
    "csvPlainFilter", "CSV for programs, RFC 4180 with commas and full stops (*.csv)"};
inline constexpr AddedText MarkMenu{"menuMark", "&Mark"};
// F12 stands in the caption, so it has to change together with the shortcut. The letter M is free
// beside those of the window's other buttons.
inline constexpr AddedText MarkButton{"buttonTrendMark", "&Mark (F12)"};
inline constexpr AddedText MarkTitle{"markTitle", "Marker %1"};
// Escape does not undo the marker here, against what a dialog usually does: the moment is already
// marked and only the note is left out. The text says so, and the code that handles a rejected
// dialog has to keep the marker.
inline constexpr AddedText MarkPrompt{
    "markPrompt",
    "A note for the marker, if you like (Enter keeps it, Escape keeps the marker without one):"};
inline constexpr AddedText OpenRecordingMenu{"menuOpenRecording", "Open rec&ording\x85"
                                                                  ""};
inline constexpr AddedText OpenRecordingTitle{"openRecordingTitle", "Open a recording"};
inline constexpr AddedText OpenRecordingFilter{"openRecordingFilter",
                                               "Recordings and trend exports (*.csv)"};
// %2 is a line number, which lets the user find the spot in an editor. In RecordingTooLarge the
// same placeholder is a size in MB and in RecordingNotOpened the system's reason, so the three are
// not interchangeable although all start with the file.
inline constexpr AddedText RecordingUnreadable{
    "recordingUnreadable",
    "The file %1 is not a recording of this program: line %2 could not be read."};
inline constexpr AddedText RecordingTooLarge{"recordingTooLarge",
                                             "The file %1 is not opened: it is larger than %2 MB."};
inline constexpr AddedText RecordingNotOpened{"recordingNotOpened",
                                              "The file %1 could not be opened: %2."};
inline constexpr AddedText RecordingReading{"recordingReading", "Reading %1\x85"
                                                                ""};
// With 10:00 as the start and 10:45 as the end, %3 is the length of 45 minutes. It is passed in
// ready-made; the text does no arithmetic.
inline constexpr AddedText RecordingSpan{"recordingSpan", "From %1 to %2 (%3)"};
// L and A are marked inside the words because P already belongs to TrendPause. The space bar is
// named in both captions, since one key switches between the two.
inline constexpr AddedText ReplayPlay{"buttonReplayPlay", "P&lay (Space)"};
inline constexpr AddedText ReplayPause{"buttonReplayPause", "P&ause (Space)"};
inline constexpr AddedText ReplaySpeed{"nameReplaySpeed", "Replay speed"};
inline constexpr AddedText TrendEventMarker{"trendEventMarker", "marker %1"};
// The three spaces between the parts act as separators in a single line and have to survive
// translation, or the values run together.
inline constexpr AddedText PictureHead{"pictureHead", "Start %1   Port %2   Span %3"};

// The order is not that of the declarations above, so an index must not be used to identify a
// text. The compiler takes the size from the list and does not notice a constant that is missing
// from it: a new text has to be entered here as well, or code that goes through All will not see
// it. The elements are copies, so compare keys and not the addresses of the objects.
inline constexpr AddedText All[] = {PortNotPresent,
                                    DemoPort,
                                    NoPermission,
                                    LogInAgain,
                                    Folder,
                                    OnlyOwner,
                                    Nobody,
                                    Denied,
                                    NoDevice,
                                    NoPort,
                                    Busy,
                                    NotSerial,
                                    NotReady,
                                    Holder,
                                    AnotherProgram,
                                    WentAway,
                                    NoPortChosen,
                                    ProtocolLog,
                                    DebugLog,
                                    PortPanel,
                                    PowerupPanel,
                                    VersionPanel,
                                    DatePanel,
                                    UpperButton,
                                    LowerButton,
                                    UpperValue,
                                    LowerValue,
                                    TextToSend,
                                    Simulation,
                                    VersionQuery,
                                    LinkNoPort,
                                    LinkNoPortHint,
                                    LinkSilent,
                                    LinkSilentHint,
                                    LinkAnswering,
                                    LinkAnsweringHint,
                                    LinkDemo,
                                    LinkDemoHint,
                                    DemoTitle,
                                    ValuesNotReadYet,
                                    ValuesLastKnown,
                                    SaveNotConfirmed,
                                    ReloadNotConfirmed,
                                    OkButton,
                                    CancelButton,
                                    ClearMenu,
                                    ClearPopup,
                                    TextToSendLabel,
                                    SaveSettingsFailed,
                                    SaveSettingsReadOnly,
                                    SaveSettingsFolderReadOnly,
                                    SaveSettingsNoFolder,
                                    SaveSettingsFolderInPlace,
                                    SaveSettingsLinkTarget,
                                    SaveSettingsUnknown,
                                    SaveSettingsKeyFailed,
                                    NotSaved,
                                    NotSavedHint,
                                    NotSavedChanges,
                                    BaseChange,
                                    ColdstartChange,
                                    RestartedCaption,
                                    RestartedLost,
                                    ExitCaption,
                                    ExitNotSaved,
                                    ExitUnreachable,
                                    ExitSave,
                                    ExitDiscard,
                                    ExitCancel,
                                    ExitSaveFailed,
                                    BoardInfoTitle,
                                    BoardInfoMenu,
                                    InfoProductId,
                                    InfoProductDate,
                                    InfoProductItemId,
                                    InfoControllerType,
                                    InfoProductName,
                                    InfoDesignPlatform,
                                    InfoAuthors,
                                    InfoFirmwareVersion,
                                    InfoFirmwareDate,
                                    InfoEngineTemperature,
                                    InfoAdc,
                                    InfoPowerupCount,
                                    InfoPort,
                                    InfoLink,
                                    InfoLastSaves,
                                    InfoNoSaves,
                                    InfoRescan,
                                    InfoCopy,
                                    InfoClose,
                                    FindBoardButton,
                                    FindListening,
                                    FindOne,
                                    FindSeveral,
                                    FindNone,
                                    FindNoPorts,
                                    FindStopped,
                                    FindBoard,
                                    FindBoardVersion,
                                    FindSilent,
                                    FindOtherData,
                                    FindBusy,
                                    FindHere,
                                    FindHereBoard,
                                    FindNoPermission,
                                    FindNotSerial,
                                    FindNotPresent,
                                    FindNotOpened,
                                    FindProgress,
                                    FindResults,
                                    RecordMenu,
                                    StopRecordingMenu,
                                    RecordTitle,
                                    RecordFilter,
                                    RecordingMark,
                                    RecordingHint,
                                    RecordingNotMade,
                                    RecordingFailed,
                                    RecordingFellBehind,
                                    TrendMenu,
                                    TrendTitle,
                                    TrendBase,
                                    TrendColdstart,
                                    TrendMinute,
                                    TrendTenMinutes,
                                    TrendHour,
                                    TrendAll,
                                    TrendFollow,
                                    TrendPause,
                                    TrendPicture,
                                    TrendCsv,
                                    TrendPictureFilter,
                                    TrendCsvFilter,
                                    TrendWriteFailed,
                                    TrendExporting,
                                    TrendChartName,
                                    TrendNoCursor,
                                    TrendNoValue,
                                    TrendGapLegend,
                                    TrendInGap,
                                    TrendEventStep,
                                    TrendEventZero,
                                    TrendEventSaveOk,
                                    TrendEventSaveFailed,
                                    TrendEventSaveNotConfirmed,
                                    TrendEventReload,
                                    TrendEventRestart,
                                    SaveValuesMenu,
                                    SaveValuesUnavailableMenu,
                                    OpenValuesMenu,
                                    SaveValuesTitle,
                                    SaveValuesValues,
                                    SaveValuesNote,
                                    SaveValuesFileTitle,
                                    OpenValuesTitle,
                                    ValuesFilter,
                                    SaveValuesNotLive,
                                    SaveValuesFailed,
                                    SaveValuesReplace,
                                    ValuesReplaceButton,
                                    ValuesCancelButton,
                                    ValuesFileUnreadable,
                                    CompareTitle,
                                    CompareOtherBoard,
                                    CompareFile,
                                    CompareTime,
                                    CompareNote,
                                    CompareNoNote,
                                    CompareTable,
                                    CompareColumnValue,
                                    CompareColumnBoard,
                                    CompareColumnFile,
                                    CompareColumnDifference,
                                    CompareBase,
                                    CompareColdstart,
                                    CompareSame,
                                    CompareHigher,
                                    CompareLower,
                                    CompareHigherOne,
                                    CompareLowerOne,
                                    CompareMore,
                                    CompareFewer,
                                    CompareDifferent,
                                    CompareNotInFile,
                                    CompareNotTold,
                                    CompareDiffers,
                                    CompareValuesSame,
                                    CompareValuesDiffer,
                                    CompareValuesNotRead,
                                    ApplyButton,
                                    ApplyStopButton,
                                    ApplyCloseButton,
                                    ApplyUnavailable,
                                    ApplyBusy,
                                    ApplyCaption,
                                    ApplyOtherBoardQuestion,
                                    ApplyNotExact,
                                    ApplyAnd,
                                    ApplyConfirmButton,
                                    ApplyProgressName,
                                    ApplyStepping,
                                    ApplySaving,
                                    ApplyVerifying,
                                    ApplyNoReason,
                                    InfoRestorePoint,
                                    InfoRestorePointUnreadable,
                                    InfoCompare,
                                    InfoRestore,
                                    RestoreCaption,
                                    RestoreQuestion,
                                    UndoStepMenu,
                                    RedoStepMenu,
                                    UndoFailed,
                                    RedoFailed,
                                    UnliveNoPort,
                                    UnliveNotReadYet,
                                    UnliveLastKnown,
                                    ApplyValues,
                                    ApplyVerified,
                                    ApplyReached,
                                    ApplySilent,
                                    ApplyUnanswered,
                                    ApplyUnexpected,
                                    ApplyOtherBoard,
                                    ApplyStopped,
                                    ApplyOperatorStep,
                                    ApplySaveFailed,
                                    ApplyNoPort,
                                    ApplyUnreachable,
                                    SetDataFailed,
                                    ReasonNoSpace,
                                    ReasonReadOnly,
                                    ReasonNoPermission,
                                    ReasonNoFolder,
                                    RecordingGone,
                                    FindNoneOpened,
                                    FindNoneRefused,
                                    CliNoBoard,
                                    CliNoIdentity,
                                    CliNoAnswer,
                                    CliReloadFailed,
                                    CliValuesUnreadable,
                                    CliValuesNotWritten,
                                    CliValuesWritten,
                                    CliOtherBoard,
                                    CliBoardNotTold,
                                    CliUnreachable,
                                    CliLogNotWritten,
                                    HelpMenu,
                                    AboutMenu,
                                    SupportReportMenu,
                                    AboutTitle,
                                    AboutVersion,
                                    AboutQt,
                                    AboutLicence,
                                    AboutNotices,
                                    AboutSettings,
                                    AboutDataFolder,
                                    AboutClose,
                                    SupportReportTitle,
                                    SupportReportFilter,
                                    SupportReportFailed,
                                    CsvRegionFilter,
                                    CsvPlainFilter,
                                    MarkMenu,
                                    MarkButton,
                                    MarkTitle,
                                    MarkPrompt,
                                    OpenRecordingMenu,
                                    OpenRecordingTitle,
                                    OpenRecordingFilter,
                                    RecordingUnreadable,
                                    RecordingTooLarge,
                                    RecordingNotOpened,
                                    RecordingReading,
                                    RecordingSpan,
                                    ReplayPlay,
                                    ReplayPause,
                                    ReplaySpeed,
                                    TrendEventMarker,
                                    PictureHead};
} // namespace added
