#include "settingsstore.h"

#include "detailederror.h"
#include "regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <string_view>

namespace
{

// Text values only; QSettings keeps other types (@Variant, @ByteArray, lists) apart.
bool ReadText(QSettings& settings, const char* name, std::string& field)
{
    if (!settings.contains(name))
        return false;
    const QVariant value = settings.value(name);
    if (value.typeId() != QMetaType::QString)
        throw std::runtime_error(std::string("Invalid data type for '") + name + "'");
    // Up to the first NUL, as a text value is read.
    field = value.toString().toStdString().c_str();
    return true;
}

// QSettings drops a line it cannot parse without a word, and would write the file back without
// it: such a line makes the file one we do not write.
std::string FirstUnparsedLine(std::string_view bytes)
{
    int number = 0;
    while (!bytes.empty()) {
        ++number;
        const std::size_t end = std::min(bytes.find('\n'), bytes.size());
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        const bool parsed = line.empty() || line.front() == ';' || line.front() == '#' ||
                            (line.front() == '[' && line.back() == ']' && line.size() > 1) ||
                            (line.front() != '[' && line.find('=') != std::string_view::npos);
        if (!parsed) {
            std::string shown(line.substr(0, 40));
            return "line " + std::to_string(number) + " (\"" + shown +
                   (line.size() > 40 ? "..." : "") + "\") is not a setting";
        }
    }
    return {};
}

// QSettings says only that the write failed; a file of our own in the same folder tells why.
std::string WhyNotWritable(const QString& file)
{
    const QFileInfo info(file);
    if (info.isDir())
        return "a folder is in its place";
    QDir folder = info.absoluteDir();
    if (!folder.exists())
        return "its folder " + folder.path().toStdString() + " cannot be made";
    QTemporaryFile probe(folder.filePath("Brenvo.conf.XXXXXX"));
    if (!probe.open())
        return probe.errorString().toStdString();
    const QByteArray block(4096, ' ');
    if (probe.write(block) != block.size() || !probe.flush())
        return probe.errorString().toStdString();
    return "the reason is unknown";
}

} // namespace

QString SettingsStore::DefaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Brenvo.conf";
}

SettingsStore::SettingsStore(const QString& file) : m_file(file)
{
    // Checked before QSettings opens it: QSettings would wait on a FIFO and read any size.
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
        std::string bytes;
        m_problem = ReadRegularFile(file.toStdString(), bytes);
        if (!m_problem.empty())
            return;
        m_problem = FirstUnparsedLine(bytes);
    }
    m_settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (m_problem.empty() && m_settings->status() != QSettings::NoError)
        m_problem = "it is not in the settings format";
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::LoadPort(DeviceState& state)
{
    if (!m_settings || !ReadText(*m_settings, PortValue, state.portName))
        state.portName = NoPortYet;
}

void SettingsStore::LoadModeAndLanguage(DeviceState& state)
{
    state.debugMode = m_settings && m_settings->contains(DebugValue);
    state.language = "EN"; // also when the stored one cannot be read: never an empty code
    std::string language;
    if (m_settings && ReadText(*m_settings, LanguageValue, language))
        state.language = language;
}

void SettingsStore::SaveSettings(const DeviceState& state)
{
    if (!m_settings || !m_problem.empty())
        return; // the user was told at start; their file stays as it was
    // A failed write is reported under the first value written, as the registry would.
    const char* firstWritten = LanguageValue;
    if (!state.portName.empty()) {
        m_settings->setValue(PortValue, QString::fromStdString(state.portName));
        firstWritten = PortValue;
    }
    m_settings->setValue(LanguageValue,
                         QString::fromStdString(state.language.empty() ? "EN" : state.language));
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        throw DetailedError(std::string("Failed to set data for '") + firstWritten + "'",
                            "The settings file " + m_file.toStdString() +
                                " could not be written: " + WhyNotWritable(m_file) + ".");
    }
}
