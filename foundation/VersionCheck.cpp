/*
 * Reads dotted version texts as numbers and decides at login whether this program may keep running
 * against the application server. versionParts turns a text into numeric parts for both
 * TMyVersionInfo::normalise and TVersionAutoUpgrader::IsVersionOk. MyVersionInfo shares one
 * TMyVersionInfo made on its first call. ExecuteVersionAutoUpgrade_CanAbort asks NeedsUpdate,
 * which compares the own version with the server's "programVersion" answer. When an update is
 * needed, a development session only gets a notice naming the server's "systemStatus"; otherwise
 * the download dialog is shown, the common connection is dropped and EAbort is thrown.
 */
#include "VersionCheck.h"

#include "CommonContext.h"
#include "Exceptions.h"
#include "Services.h"
#include "Translation.h"

#include "Provider.h"

#include <QCoreApplication>
#include <QStringList>
#include <QVariantList>
#include <stdexcept>

namespace fennaro {
namespace {

// Parts of a dotted version as numbers; false when a part is not a decimal number.
bool versionParts(const QString& version, QList<qlonglong>* parts)
{
    // Cleared first, so on any failure the caller's list never keeps parts from an earlier
    // version.
    parts->clear();
    // Outer spaces are dropped and each part is trimmed again, so " 1 . 2 " reads as 1 and 2,
    // while "1..2" has an empty part and fails.
    const QString trimmed = version.trimmed();
    if (trimmed.isEmpty()) return false;
    for (const QString& p : trimmed.split(QLatin1Char('.'))) {
        const QString t = p.trimmed();
        bool ok = !t.isEmpty();
        for (const QChar c : t)
            ok = ok && c.isDigit() && c.unicode() < 128;
        // A part whose digits do not fit a qlonglong makes toLongLong report failure, so an
        // overlong number is unreadable rather than wrapped.
        const qlonglong n = ok ? t.toLongLong(&ok) : 0;
        if (!ok) return false;
        parts->append(n);
    }
    return true;
}

std::shared_ptr<IMyVersionInfo> g_versionInfo;

} // namespace

// ---------------------------------------------------------------- own version

QString TMyVersionInfo::normalise(const QString& version)
{
    QList<qlonglong> parts;
    if (!versionParts(version, &parts)) return QStringLiteral("0.0.0.0");
    while (parts.size() < 4)
        parts.append(0);
    return QStringLiteral("%1.%2.%3.%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]);
}

QString TMyVersionInfo::VersionString() const
{
    // A TMyVersionInfo built with a fixed text uses that text; otherwise the application object's
    // version is used.
    return normalise(m_hasFixed ? m_fixed : QCoreApplication::applicationVersion());
}

QString TMyVersionInfo::LegalCopyright() const
{
    return QStringLiteral("Copyright © Fennaro");
}

QString TMyVersionInfo::ProductName() const
{
    return QStringLiteral("Fennaro");
}

std::shared_ptr<IMyVersionInfo> MyVersionInfo()
{
    // Made on the first call and then shared by every caller, including each TVersionAutoUpgrader
    // built without a version object.
    if (!g_versionInfo) g_versionInfo = std::make_shared<TMyVersionInfo>();
    return g_versionInfo;
}

// ---------------------------------------------------------------- upgrader

TVersionAutoUpgrader::TVersionAutoUpgrader(std::shared_ptr<ICommonContext> common, DownloadDialog downloadDialog,
                                           bool forceNeedsVersionUpdate, std::shared_ptr<IMyVersionInfo> versionInfo)
    : m_common(std::move(common)), m_downloadDialog(std::move(downloadDialog)),
      m_forceNeedsVersionUpdate(forceNeedsVersionUpdate),
      m_versionInfo(versionInfo ? std::move(versionInfo) : MyVersionInfo())
{
}

bool TVersionAutoUpgrader::IsVersionOk(const QString& newVersion, const QString& curVersion)
{
    QList<qlonglong> server, own;
    // Told in the session's language: the check runs after the login has loaded its texts.
    if (!versionParts(newVersion, &server))
        throw ENonFatalError(getTranslation(QStringLiteral("frmLogin"),
                                            QStringLiteral("string.serverVersionUnreadable"),
                                            QStringLiteral("Serverens programversion \"%1\" kan ikke læses. Kontakt "
                                                           "venligst support."))
                                 .arg(newVersion));
    if (!versionParts(curVersion, &own))
        throw ENonFatalError(getTranslation(QStringLiteral("frmLogin"), QStringLiteral("string.ownVersionUnreadable"),
                                            QStringLiteral("Programmets version \"%1\" kan ikke læses."))
                                 .arg(curVersion));
    const qsizetype n = qMax(server.size(), own.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qlonglong s = server.value(i, 0);
        const qlonglong o = own.value(i, 0);
        if (o > s) return true;
        if (o < s) return false;
    }
    return true;
}

QString TVersionAutoUpgrader::serverText(const QString& method)
{
    QVariantList args;
    return m_common->commonServer().invoke(method, args).toString().trimmed();
}

bool TVersionAutoUpgrader::NeedsUpdate()
{
    static const struct {
        const char* server;
        const char* own;
        bool ok;
    } selfCheck[] = {
        {"1.1.5.26", "1.2.0.27", true},  {"1.1.5.26", "1.1.5.26", true},  {"1.1.5.26", "1.1.5.27", true},
        {"1.1.5.27", "1.1.5.26", false}, {"1.1.5.1", "1.1.5.0", false},   {"1.1.5.1", "1.1.5.2", true},
        {"1.2.0.27", "1.1.5.26", false}, {"1.3.5.28", "1.2.0.27", false}, {"1.2.0.27", "1.3.5.28", true},
    };
    for (const auto& c : selfCheck)
        if (IsVersionOk(QString::fromLatin1(c.server), QString::fromLatin1(c.own)) != c.ok)
            throw std::logic_error("Version comparison failed its self-check");

    if (m_common->skipVersionCheck()) return false;
    const QString own = m_versionInfo->VersionString();
    const QString server = serverText(QStringLiteral("programVersion"));
    // The force flag only matters when the own version is new enough; an older own version always
    // needs an update.
    if (IsVersionOk(server, own)) return m_forceNeedsVersionUpdate;
    return true;
}

QString TVersionAutoUpgrader::systemStatus()
{
    return serverText(QStringLiteral("systemStatus"));
}

void TVersionAutoUpgrader::InitiateDownloadUI()
{
    const QString msg = m_common->getTranslation(
        QStringLiteral("frmLogin"), QStringLiteral("string.oldVersion"),
        QStringLiteral("Your version of the program is too old. Please download a new version from:"));
    // The link is fetched from the server before disconnectCommon is called. The connection is
    // dropped even when no dialog was given.
    const QString link = serverText(QStringLiteral("downloadLink"));
    if (m_downloadDialog) m_downloadDialog(msg, link);
    m_common->disconnectCommon();
}

void TVersionAutoUpgrader::ExecuteVersionAutoUpgrade_CanAbort()
{
    if (!NeedsUpdate()) return;
    // In development the notice names the server's systemStatus and the program goes on, without
    // the dialog and without EAbort.
    if (m_common->development()) {
        Services::prompt().inform(
            m_common
                ->getTranslation(
                    QStringLiteral("frmLogin"), QStringLiteral("string.sysstatusUdvikling"),
                    QStringLiteral(
                        "Aktuelle sysstatus++ i tabellen pcvl_dbsetup står ikke til OK. Normalt vil programmet "
                        "lukkes herefter, men fordi \"Development\" parametret er angivet startes programmet "
                        "alligevel efterfølgende. Sysstatus står til: \"%1\"."))
                .arg(systemStatus()));
        return;
    }
    InitiateDownloadUI();
    throw EAbort();
}

} // namespace fennaro
