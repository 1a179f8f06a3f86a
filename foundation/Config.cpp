/*
 * Reads the program's settings file into a TConfig. A lazily created process-wide instance holds
 * it until FreeInstance. Each flag goes through readFlag with its own default. Two address
 * settings fall back when blank: the sign-in address to the built default, and the map service to
 * the sign-in address's origin. reread rebuilds the object from the same path and replaces every
 * field at once.
 */
#include "Config.h"

#include "Paths.h"
#include "SettingsStore.h"

#include <QUrl>
#include <memory>

namespace fennaro {
namespace {

std::unique_ptr<TConfig> g_instance;

// Integers as the file stores them; "true"/"false" as a hand-edited file may.
bool readFlag(const SettingsStore& ini, const QString& section, const QString& key, bool def)
{
    const QString text = ini.readString(section, key).trimmed();
    if (text.isEmpty()) return def;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok) return n != 0;
    if (text.compare(u"true", Qt::CaseInsensitive) == 0) return true;
    if (text.compare(u"false", Qt::CaseInsensitive) == 0) return false;
    return def;
}

} // namespace

TConfig& TConfig::Instance()
{
    // Created on the first call from the path beside the program; after FreeInstance the next call
    // reads the file anew.
    if (!g_instance) g_instance = std::make_unique<TConfig>(iniFilePath());
    return *g_instance;
}

void TConfig::FreeInstance()
{
    g_instance.reset();
}

QString TConfig::fileName()
{
    return QStringLiteral("fennaro.ini");
}

QString TConfig::iniFilePath()
{
    return Paths::programDir() + fileName();
}

QString TConfig::defaultADFSLoginURL()
{
    // Passive WS-Federation sign-in request; the realm is the report web application's root.
    const QString realm = QStringLiteral("https://rapporter.fennaro.dk/");
    // The realm is percent-encoded before it goes into the query, so its own separators do not
    // split the sign-in query.
    return QStringLiteral("https://login.fennaro.dk/adfs/ls/?wa=wsignin1.0&wtrealm=") +
           QString::fromLatin1(QUrl::toPercentEncoding(realm)) +
           QStringLiteral("&wctx=rm%3d0%26id%3dpassive%26ru%3d%252fForms%252fEnter.aspx");
}

TConfig::TConfig(const QString& iniPath) : m_iniPath(iniPath)
{
    const SettingsStore ini(iniPath);
    const QString debug = QStringLiteral("Debug");
    const QString settings = QStringLiteral("Settings");
    m_statistiskBeregningerExtOn = readFlag(ini, debug, QStringLiteral("StatistiskBeregningerExtOn"), true);
    m_testMenuVisible = readFlag(ini, debug, QStringLiteral("TestMenuVisible"), false);
    m_adfsLoginURL = ini.readString(settings, QStringLiteral("ADFSLoginURL"), defaultADFSLoginURL()).trimmed();
    // A key that is present but blank gets no default from readString, so blank is checked here
    // too.
    if (m_adfsLoginURL.isEmpty()) m_adfsLoginURL = defaultADFSLoginURL();
    m_useADFSReportsImpl = readFlag(ini, settings, QStringLiteral("UseADFSReportsImpl"), true);
    m_newLoginType = readFlag(ini, settings, QStringLiteral("NewLoginType"), true);
    m_saveLoginResultXML = readFlag(ini, settings, QStringLiteral("SaveLoginResultXML"), false);
    m_forceNeedsVersionUpdate = readFlag(ini, settings, QStringLiteral("ForceNeedsVersionUpdate"), false);
    m_mapServiceURL = ini.readString(settings, QStringLiteral("MapServiceURL")).trimmed();
    if (m_mapServiceURL.isEmpty()) {
        const QUrl signIn(m_adfsLoginURL);
        m_mapServiceURL = signIn.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    }
}

void TConfig::reread()
{
    *this = TConfig(m_iniPath);
}

} // namespace fennaro
