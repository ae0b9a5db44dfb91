#include "session.h"

#include "datafiles.h"
#include "decode.h"
#include "languagefile.h"
#include "programfiles.h"
#include "regularfile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <stdexcept>

// The session's settings and language: what is read at start and kept at once or at exit.

namespace
{

// The name carries no directory: a code that would reach elsewhere names no file we open.
bool SafeLanguageCode(const std::string& code)
{
    if (code.find("..") != std::string::npos)
        return false;
    return std::none_of(code.begin(), code.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

// The language file's texts that the protocol's display and the save result show.
struct TextKey {
    const char* key;
    std::string LanguageTexts::*field;
};
constexpr TextKey TextKeys[] = {
    {"textSavingDone", &LanguageTexts::savingDoneText},
    {"textSavingFailed", &LanguageTexts::savingFailedText},
    {"textSavingCaption", &LanguageTexts::savingCaptionText},
    {"textPowerup", &LanguageTexts::powerupLabel},
};

} // namespace

void Session::loadSettings()
{
    // A value that is not text is reported, and the others are read all the same: a bad port
    // must not leave the language code empty.
    std::exception_ptr failure;
    StoredSettings settings;
    try {
        m_store.LoadPort(settings);
        m_portName = settings.portName;
        emit portChanged();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        m_store.LoadModeAndLanguage(settings);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    m_board.debugMode = settings.debugMode;
    m_recordingFolder = m_store.LoadRecordingFolder();
    m_language = settings.language; // an empty code is kept: its file is told missing
    guarded([&] {
        if (failure)
            std::rethrow_exception(failure);
        // Told once, at start: the program runs on what could be read.
        if (std::string reason = m_store.problem(); !reason.empty()) {
            reason[0] = char(std::toupper(static_cast<unsigned char>(reason[0])));
            throw DetailedError("Cannot read the settings file " + m_store.location().toStdString(),
                                reason + ". The file is left as it is, and nothing changed in "
                                         "this run is saved to it.");
        }
    });
}

QString Session::recordingFolder() const
{
    // A folder on a stick that was pulled out, or a documents folder never made: the file dialog
    // would fall back to the working folder, which an operator would not look in.
    if (!m_recordingFolder.isEmpty() && QFileInfo(m_recordingFolder).isDir())
        return m_recordingFolder;
    return DocumentsFolder();
}

void Session::setRecordingFolder(const QString& folder)
{
    if (folder == m_recordingFolder)
        return;
    m_recordingFolder = folder;
    if (!m_store.SaveRecordingFolder(folder) && m_board.debugMode)
        m_window->appendDebugLog("* The recording's folder could not be kept in " +
                                 m_store.location());
}

void Session::saveSettings()
{
    guarded([this] { m_store.SaveSettings({m_portName, m_board.debugMode, m_language}, m_texts); });
}

QString Session::text(const AddedText& text) const
{
    return Decode(LanguageText(m_texts, text));
}

void Session::loadLanguage()
{
    emit languageChosen();
    const std::string fileName = "Language_" + m_language + ".ini";
    std::string bytes;
    const bool read =
        SafeLanguageCode(m_language) &&
        ReadRegularFile(
            DataFilePath(QString::fromStdString(fileName), Qt::CaseInsensitive).toStdString(),
            bytes)
            .empty();
    if (!read)
        throw std::runtime_error("Cannot open file " + fileName);
    m_texts.strings = SplitLanguageFile(bytes);
    for (const TextKey& key : TextKeys) {
        std::string value = LookupLanguageKey(m_texts.strings, key.key);
        if (!value.empty())
            m_texts.*key.field = std::move(value);
    }
    emit languageChanged();
    RefreshDisplay(m_board, m_texts, *this); // the power-up panel's label
}

bool Session::setLanguage(const std::string& code)
{
    m_language = code;
    const bool read = guarded([this] { loadLanguage(); });
    // Kept at once: a session that ends without an orderly exit keeps the choice.
    saveSettings();
    return read;
}

QString Session::csvFilters() const
{
    const QString region = text(added::CsvRegionFilter);
    const QString plain = text(added::CsvPlainFilter);
    return m_plainCsv ? plain + ";;" + region : region + ";;" + plain;
}

void Session::chooseCsvForm(const QString& filter)
{
    if (filter == text(added::CsvPlainFilter))
        m_plainCsv = true;
    else if (filter == text(added::CsvRegionFilter))
        m_plainCsv = false;
}
