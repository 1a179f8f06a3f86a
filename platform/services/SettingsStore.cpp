/*
 * Wraps one INI-format QSettings per store and maps a section and key onto a QSettings path,
 * turning backslashes into slashes. Every value is written as text: integers in decimal, Booleans
 * as "1" or "0". The readers parse that text and return the caller's default when the value is
 * missing or cannot be parsed. The user's store is made on first use and rebuilt whenever the file
 * it should use changes.
 */
#include "SettingsStore.h"

#include "Paths.h"

#include <QSettings>

namespace fennaro {
namespace {
// Empty selects Fennaro.ini in the roaming data folder.
QString g_userFile;
std::unique_ptr<SettingsStore> g_user;

// Section "A\B" with key "k" gives "A/B/k"; an empty section gives the bare key at the top level.
QString fullKey(const QString& section, const QString& key)
{
    // Sections may be paths such as "Software\KV\Fennaro\Login": keep them as one group.
    QString s = section;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s.isEmpty() ? key : s + QLatin1Char('/') + key;
}
} // namespace

SettingsStore& SettingsStore::user()
{
    const QString file = userStoreFile();
    // A rebuild destroys the previous store, so a reference from an earlier call must not be kept
    // across a change of file, for example after Paths::overrideAll.
    if (!g_user || g_user->fileName() != file) g_user = std::make_unique<SettingsStore>(file);
    return *g_user;
}

void SettingsStore::setUserStoreFile(const QString& path)
{
    g_userFile = path;
    // Dropped even when the path is unchanged, so the next user() call opens a fresh store.
    g_user.reset();
}

QString SettingsStore::userStoreFile()
{
    return g_userFile.isEmpty() ? Paths::roamingDataDir() + QStringLiteral("Fennaro.ini") : g_userFile;
}

SettingsStore::SettingsStore(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::readString(const QString& section, const QString& key, const QString& def) const
{
    const QVariant v = m_settings->value(fullKey(section, key));
    if (!v.isValid()) return def;
    // An unquoted value with commas in a hand-edited .ini comes back as a list.
    if (v.metaType().id() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

int SettingsStore::readInteger(const QString& section, const QString& key, int def) const
{
    bool ok = false;
    // A missing value reads as empty, which fails toInt and yields def; " 42 " gives 42, while
    // "4x" gives def.
    const int v = readString(section, key).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool SettingsStore::readBool(const QString& section, const QString& key, bool def) const
{
    const QString v = readString(section, key).trimmed();
    if (v.isEmpty()) return def;
    // Only 1, 0, true and false, in any case, are accepted; "yes" falls through to def.
    if (v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0) return true;
    if (v == u"0" || v.compare(u"false", Qt::CaseInsensitive) == 0) return false;
    return def;
}

void SettingsStore::writeString(const QString& section, const QString& key, const QString& value)
{
    m_settings->setValue(fullKey(section, key), value);
}

void SettingsStore::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void SettingsStore::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool SettingsStore::valueExists(const QString& section, const QString& key) const
{
    return m_settings->contains(fullKey(section, key));
}

bool SettingsStore::sectionExists(const QString& section) const
{
    // Counts direct keys only, so a section holding nothing but subsections reads as absent.
    return !keys(section).isEmpty();
}

QStringList SettingsStore::sections() const
{
    // Only top-level groups; keys outside any group are not reported as a section.
    return m_settings->childGroups();
}

QStringList SettingsStore::keys(const QString& section) const
{
    QString s = section;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The group must be closed again before returning, or later QSettings calls would resolve keys
    // inside it.
    m_settings->beginGroup(s);
    const QStringList k = m_settings->childKeys();
    m_settings->endGroup();
    return k;
}

void SettingsStore::deleteKey(const QString& section, const QString& key)
{
    m_settings->remove(fullKey(section, key));
}

void SettingsStore::eraseSection(const QString& section)
{
    QString s = section;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Removes the group and everything below it; an empty section removes every key in the store.
    m_settings->remove(s);
}

void SettingsStore::sync()
{
    // Writes pending changes and rereads what other processes wrote.
    m_settings->sync();
}
QString SettingsStore::fileName() const
{
    return m_settings->fileName();
}

} // namespace fennaro
