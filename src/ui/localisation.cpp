/*
 * Resolves a fixed table of object and property pairs to language keys once, then writes a
 * language file's texts to the widgets on each call. The first use searches the two forms' rows
 * for every pair and keeps the result, in table order, for the life of the program. Applying a
 * language walks that list, looks each key up in the file's strings and sets the property on the
 * object found by name under the main window or the settings dialog.
 */
#include "localisation.h"

#include "mainwindowform.h"
#include "settingsdialogform.h"
#include "text.h"

#include <QWidget>

namespace
{

// Where the language file's texts go, in the order they are put there: the first keys of the
// files, then those added later. Each text's key is in its form's rows.
struct Target {
    const char* object;
    const char* property;
};

// One object may stand here several times, once for each property; btnZero has its text, its
// toolTip and its accessibleDescription.
const Target Targets[] = {
    {"mFile", "title"},
    {"mExit", "text"},
    {"mParameters", "title"},
    {"mReloadFromEeprom", "text"},
    {"mSaveToEeprom", "text"},
    {"mTools", "title"},
    {"mDecreaseBaseBig", "text"},
    {"mDecreaseBaseSmall", "text"},
    {"mIncreaseBaseSmall", "text"},
    {"mIncreaseBaseBig", "text"},
    {"mDecreaseTempBig", "text"},
    {"mDecreaseTempSmall", "text"},
    {"mIncreaseTempSmall", "text"},
    {"mIncreaseTempBig", "text"},
    {"mSettings", "text"},
    {"mBoardInfo", "text"},
    {"mEnglish", "text"},
    {"mMagyar", "text"},
    {"gbBaseSignal", "title"},
    {"gbTempCorr", "title"},
    {"btnZero", "text"},
    {"btnRescan", "text"},
    {"btnReload", "text"},
    {"btnSave", "text"},
    {"btnZero", "toolTip"},
    {"btnRescan", "toolTip"},
    {"btnReload", "toolTip"},
    {"btnSave", "toolTip"},
    {"btnBaseMinus3", "toolTip"},
    {"btnBaseMinus125", "toolTip"},
    {"btnBasePlus3", "toolTip"},
    {"btnBasePlus125", "toolTip"},
    {"btnTempMinus3", "toolTip"},
    {"btnTempMinus125", "toolTip"},
    {"btnTempPlus3", "toolTip"},
    {"btnTempPlus125", "toolTip"},
    {"frmSettings", "windowTitle"},
    {"gbCommunication", "title"},
    {"lblSerialPort", "text"},
    {"lblBaud", "text"},
    // Added later: the names a screen reader reads, the mark of a port that is not present, and
    // captions that had no key.
    {"btnBaseMinus3", "accessibleName"},
    {"btnBaseMinus125", "accessibleName"},
    {"btnBasePlus3", "accessibleName"},
    {"btnBasePlus125", "accessibleName"},
    {"btnTempMinus3", "accessibleName"},
    {"btnTempMinus125", "accessibleName"},
    {"btnTempPlus3", "accessibleName"},
    {"btnTempPlus125", "accessibleName"},
    {"mProtocol", "accessibleName"},
    {"mDebug", "accessibleName"},
    {"sbStatusPanel0", RoleNameProperty},
    {"sbStatusPanel1", RoleNameProperty},
    {"sbStatusPanel2", RoleNameProperty},
    {"sbStatusPanel3", RoleNameProperty},
    {"btnFelso", "accessibleDescription"},
    {"btnAlso", "accessibleDescription"},
    {"tbFelso", "accessibleName"},
    {"tbAlso", "accessibleName"},
    {"edtTextToSend", "accessibleDescription"},
    {"edtSimulation", "accessibleName"},
    {"cbSorozat", "accessibleDescription"},
    {"btnZero", "accessibleDescription"},
    {"btnRescan", "accessibleDescription"},
    {"btnReload", "accessibleDescription"},
    {"btnSave", "accessibleDescription"},
    {"frmSettings", "notPresentText"},
    {"btnOk", "text"},
    {"btnCancel", "text"},
    {"mClear", "text"},
    {"pClear", "text"},
    {"stTextToSend", "text"},
    {"btnFindBoard", "text"},
    {"pbFind", "accessibleName"},
    {"lstFindResults", "accessibleName"},
    {"frmSettings", "demoText"},
    {"mRecord", "text"},
    {"mMark", "text"},
    {"mOpenRecording", "text"},
    {"mTrend", "text"},
    {"mOpenValues", "text"},
    {"mUndoStep", "text"},
    {"mRedoStep", "text"},
    {"mHelp", "title"},
    {"mSupportReport", "text"},
    {"mAbout", "text"},
};

} // namespace

const std::vector<LanguageTarget>& LanguageTargets()
{
    // Built by the first call and kept, so the rows of the forms are searched once. A pair that
    // neither form has therefore ends the program at that first call, not when its text is wanted.
    static const std::vector<LanguageTarget> targets = [] {
        std::vector<LanguageTarget> all;
        for (const Target& target : Targets) {
            // Compares the characters, not the pointers: equal literals in different source files
            // need not share an address.
            auto find = [&](const std::vector<form::LocalText>& texts) -> const char* {
                for (const form::LocalText& text : texts) {
                    if (std::string_view(text.object) == target.object &&
                        std::string_view(text.property) == target.property)
                        return text.key;
                }
                return nullptr;
            };
            // The main window's rows are searched first, so a pair that both forms had would go to
            // the main window. The form that gives the key also decides the flag.
            if (const char* key = find(mainform::Texts()))
                all.push_back({key, target.object, target.property, false});
            else if (const char* key = find(settingsform::Texts()))
                all.push_back({key, target.object, target.property, true});
            else
                qFatal("no row gives %s its %s", target.object, target.property);
        }
        return all;
    }();
    return targets;
}

void ApplyLanguage(const std::vector<std::string>& strings, QWidget* mainWindow,
                   QWidget* settingsDialog)
{
    // A null root skips the targets of that window; the main window passes null for the dialog
    // when the language changes.
    for (const LanguageTarget& target : LanguageTargets()) {
        QWidget* root = target.inSettingsDialog ? settingsDialog : mainWindow;
        if (!root)
            continue;
        const std::string value = LookupLanguageKey(strings, target.key);
        // Nothing is cleared here: a control without a text keeps what it shows, which may come
        // from the language applied before.
        if (value.empty())
            continue;
        const QString text = Decode(value);
        // Qt may take a tool tip for rich text, so tips alone pass through PlainToolTip; names and
        // descriptions for screen readers are set as decoded.
        const bool hint = std::string_view(target.property) == "toolTip";
        form::FindObject(root, target.object)
            ->setProperty(target.property, hint ? PlainToolTip(text) : text);
    }
}
