#include "settingsstore.h"

#include "addedtexts.h"
#include "decode.h"
#include "regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <string_view>

namespace
{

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

// The file a save writes in the end: the last target of a chain of links, as QSaveFile follows
// them.
QString WrittenFile(const QString& file)
{
    QFileInfo info(file);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

// QSettings says only that the write failed; the file, its folder and a file of our own beside
// it tell why, in the language of the file last read.
std::string WhyNotWritable(const LanguageTexts& texts, const QString& file)
{
    auto words = [&](const AddedText& text) {
        return Decode(LanguageText(texts, text));
    };
    const QString target = WrittenFile(file);
    const QFileInfo info(target);
    const bool dangling = target != file && !info.exists();
    const QString folder = info.absolutePath();
    if (info.isDir())
        return words(added::SaveSettingsFolderInPlace).toStdString();
    if (dangling && (!QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable()))
        return words(added::SaveSettingsLinkTarget).arg(target).toStdString();
    if (!QFileInfo(folder).isDir())
        return words(added::SaveSettingsNoFolder).arg(folder).toStdString();
    if (info.exists() && !info.isWritable())
        return words(added::SaveSettingsReadOnly).toStdString();
    // A save replaces the file with a new one made beside it.
    if (!QFileInfo(folder).isWritable())
        return words(added::SaveSettingsFolderReadOnly).arg(folder).toStdString();
    QTemporaryFile probe(target + ".XXXXXX");
    if (!probe.open())
        return probe.errorString().toStdString();
    const QByteArray block(4096, ' ');
    if (probe.write(block) != block.size() || !probe.flush())
        return probe.errorString().toStdString();
    return words(added::SaveSettingsUnknown).toStdString();
}

} // namespace

QString SettingsStore::DefaultLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Brenvo.conf";
}

SettingsStore::SettingsStore(const QString& location) : m_location(location)
{
    // A link to a file not made yet holds no settings, as on a first start; saving makes its
    // target. A loop of links stays a file that cannot be read.
    const QFileInfo info(location);
    const bool notMadeYet =
        info.isSymLink() && !info.exists() && !QFileInfo(WrittenFile(location)).isSymLink();
    // Checked before QSettings opens it: QSettings would wait on a FIFO and read any size.
    if (info.exists() || (info.isSymLink() && !notMadeYet)) {
        std::string bytes;
        m_problem = ReadRegularFile(location.toStdString(), bytes);
        if (!m_problem.empty())
            return;
        m_problem = FirstUnparsedLine(bytes);
    }
    m_settings = std::make_unique<QSettings>(location, QSettings::IniFormat);
    if (m_problem.empty() && m_settings->status() != QSettings::NoError)
        m_problem = "it is not in the settings format";
}

bool SettingsStore::has(const char* name) const
{
    return m_settings->contains(name);
}

bool SettingsStore::readText(const char* name, std::string& field) const
{
    if (!m_settings->contains(name))
        return false;
    // QSettings keeps other types apart: @Variant, @ByteArray, lists.
    const QVariant value = m_settings->value(name);
    if (value.typeId() != QMetaType::QString)
        throw std::runtime_error(std::string("Invalid data type for '") + name + "'");
    field = value.toString().toStdString().c_str(); // up to the first NUL
    return true;
}

std::string SettingsStore::whyNotSaved(const LanguageTexts& texts) const
{
    return Decode(LanguageText(texts, added::SaveSettingsFailed))
        .arg(m_location, QString::fromStdString(WhyNotWritable(texts, m_location)))
        .toStdString();
}
