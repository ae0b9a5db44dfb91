#include "localisation.h"

#include "text.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace
{

// Where each key's value goes: a property of a named object.
struct Target {
    const char* key;
    const char* object;
    const char* property;
};

const Target Targets[] = {
    {"menuFile", "mFile", "title"},
    {"menuExit", "mExit", "text"},
    {"menuParameters", "mParameters", "title"},
    {"menuReloadFromEEPROM", "mReloadFromEeprom", "text"},
    {"menuSaveToEEPROM", "mSaveToEeprom", "text"},
    {"menuTools", "mTools", "title"},
    {"menuBaseDecreaseBig", "mDecreaseBaseBig", "text"},
    {"menuBaseDecreaseSmall", "mDecreaseBaseSmall", "text"},
    {"menuBaseIncreaseSmall", "mIncreaseBaseSmall", "text"},
    {"menuBaseIncreaseBig", "mIncreaseBaseBig", "text"},
    {"menuColdDecreaseBig", "mDecreaseTempBig", "text"},
    {"menuColdDecreaseSmall", "mDecreaseTempSmall", "text"},
    {"menuColdIncreaseSmall", "mIncreaseTempSmall", "text"},
    {"menuColdIncreaseBig", "mIncreaseTempBig", "text"},
    {"menuSettings", "mSettings", "text"},
    {"menuEnglish", "mEnglish", "text"},
    {"menuMagyar", "mMagyar", "text"},
    {"groupBaseSignal", "gbBaseSignal", "title"},
    {"groupColdstart", "gbTempCorr", "title"},
    {"buttonZero", "btnZero", "text"},
    {"buttonRescan", "btnRescan", "text"},
    {"buttonReload", "btnReload", "text"},
    {"buttonSave", "btnSave", "text"},
    {"buttonZeroHint", "btnZero", "toolTip"},
    {"buttonRescanHint", "btnRescan", "toolTip"},
    {"buttonReloadHint", "btnReload", "toolTip"},
    {"buttonSaveHint", "btnSave", "toolTip"},
    {"btnBaseMinus3Hint", "btnBaseMinus3", "toolTip"},
    {"btnBaseMinus125Hint", "btnBaseMinus125", "toolTip"},
    {"btnBasePlus3Hint", "btnBasePlus3", "toolTip"},
    {"btnBasePlus125Hint", "btnBasePlus125", "toolTip"},
    {"btnTempMinus3Hint", "btnTempMinus3", "toolTip"},
    {"btnTempMinus125Hint", "btnTempMinus125", "toolTip"},
    {"btnTempPlus3Hint", "btnTempPlus3", "toolTip"},
    {"btnTempPlus125Hint", "btnTempPlus125", "toolTip"},
    {"settingsTitle", "frmSettings", "windowTitle"},
    {"groupCommunication", "gbCommunication", "title"},
    {"labelSerialPort", "lblSerialPort", "text"},
    {"labelBaudrate", "lblBaud", "text"},
    // Added later: the names a screen reader reads, the mark of a port that is not present, and
    // captions that had no key.
    {"btnBaseMinus3Hint", "btnBaseMinus3", "accessibleName"},
    {"btnBaseMinus125Hint", "btnBaseMinus125", "accessibleName"},
    {"btnBasePlus3Hint", "btnBasePlus3", "accessibleName"},
    {"btnBasePlus125Hint", "btnBasePlus125", "accessibleName"},
    {"btnTempMinus3Hint", "btnTempMinus3", "accessibleName"},
    {"btnTempMinus125Hint", "btnTempMinus125", "accessibleName"},
    {"btnTempPlus3Hint", "btnTempPlus3", "accessibleName"},
    {"btnTempPlus125Hint", "btnTempPlus125", "accessibleName"},
    {added::ProtocolLog.key, "mProtocol", "accessibleName"},
    {added::DebugLog.key, "mDebug", "accessibleName"},
    {added::PortPanel.key, "sbStatusPanel0", RoleNameProperty},
    {added::PowerupPanel.key, "sbStatusPanel1", RoleNameProperty},
    {added::VersionPanel.key, "sbStatusPanel2", RoleNameProperty},
    {added::DatePanel.key, "sbStatusPanel3", RoleNameProperty},
    {added::UpperButton.key, "btnFelso", "accessibleDescription"},
    {added::LowerButton.key, "btnAlso", "accessibleDescription"},
    {added::UpperValue.key, "tbFelso", "accessibleName"},
    {added::LowerValue.key, "tbAlso", "accessibleName"},
    {added::TextToSend.key, "edtTextToSend", "accessibleDescription"},
    {added::Simulation.key, "edtSimulation", "accessibleName"},
    {added::VersionQuery.key, "cbSorozat", "accessibleDescription"},
    {"buttonZeroHint", "btnZero", "accessibleDescription"},
    {"buttonRescanHint", "btnRescan", "accessibleDescription"},
    {"buttonReloadHint", "btnReload", "accessibleDescription"},
    {"buttonSaveHint", "btnSave", "accessibleDescription"},
    {added::PortNotPresent.key, "frmSettings", "notPresentText"},
    {added::OkButton.key, "btnOk", "text"},
    {added::CancelButton.key, "btnCancel", "text"},
    {added::ClearMenu.key, "mClear", "text"},
    {added::ClearPopup.key, "pClear", "text"},
    {added::TextToSendLabel.key, "stTextToSend", "text"},
};

QObject* FindTarget(QWidget* mainWindow, QWidget* settingsDialog, const char* name)
{
    for (QWidget* root : {mainWindow, settingsDialog}) {
        if (!root)
            continue;
        if (root->objectName() == QLatin1String(name))
            return root;
        if (QObject* found = root->findChild<QObject*>(name))
            return found;
    }
    return nullptr;
}

} // namespace

void ApplyLanguage(const std::vector<std::string>& strings, QWidget* mainWindow,
                   QWidget* settingsDialog)
{
    for (const Target& target : Targets) {
        const std::string value = LookupLanguageKey(strings, target.key);
        if (value.empty())
            continue;
        if (QObject* object = FindTarget(mainWindow, settingsDialog, target.object)) {
            const QString text = Decode(value);
            const bool hint = std::string_view(target.property) == "toolTip";
            object->setProperty(target.property, hint ? PlainToolTip(text) : text);
        }
    }
}
