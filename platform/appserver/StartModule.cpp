// What the program's start, its launcher and its web pages need of the common
// server object: the addresses of the report and start-menu pages (on the web
// part, when one runs) and the limits of alpha designs the trial plan offers.

#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "RemoteErrors.h"
#include "SignInTokens.h"

#include <QSqlQuery>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace fennaro::appserver {
namespace {
namespace start_module {

QString setting(QSqlDatabase db, const QString& name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT value FROM server_settings WHERE name = ?"));
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

int intSetting(QSqlDatabase db, const QString& name, int fallback)
{
    bool ok = false;
    const int v = setting(db, name).toInt(&ok);
    return ok ? v : fallback;
}

// Methods of the common server object.
constexpr kit::MethodsOf method{kit::Module::Common};

} // namespace start_module
} // namespace

QString helpAddressColumn(const QString& stored)
{
    using namespace start_module;
    // A stored address of the form "help/<topic>.html" names a page of this server's
    // web part; it is given in the session's language. Any other address stands as stored.
    return QStringLiteral("CASE WHEN %1 LIKE 'help/%' THEN coalesce((SELECT value FROM server_settings WHERE name = "
                          "'%2'), '') || 'help/' || :ses_textLanguageId || substr(%1, 5) ELSE %1 END")
        .arg(stored, SignInTokens::audienceSetting());
}

namespace {
namespace start_module {

// The web part's root (the sign-in audience) with a page folder; no web part: "".
QString webAddress(QSqlDatabase db, const QString& folder)
{
    const QString root = SignInTokens::audience(db);
    return root.isEmpty() ? QString() : root + folder;
}

} // namespace start_module
} // namespace

int defaultLedPrDelblok(int levels, int minK, int maxK)
{
    using namespace start_module;
    // Near the square root of the levels, within the offered range.
    const int k = levels > 0 ? int(std::lround(std::sqrt(double(levels)))) : minK;
    return std::clamp(k, minK, std::max(minK, maxK));
}

void registerStartModule(Registry& r)
{
    using namespace start_module;
    const struct {
        const char* name;
        const char* folder;
    } pages[] = {{"GisPrintURL", "gis/"},
                 {"ReportAspxPath_URL", "rapporter/"},
                 {"ReportAspPath_URL", "asp/"},
                 {"ReportAspPathPub_URL", "asp/pub/"},
                 {"AspNetLoginPage", "asp/login.asp"},
                 {"trivelskLink", "trivelsk/"},
                 {"forsAdminLink", "forsoegsadmin/"}};
    for (const auto& p : pages) {
        const QString folder = QString::fromLatin1(p.folder);
        method(
            r, QString::fromLatin1(p.name), [folder](MethodCall& c) { return QVariant(webAddress(c.ctx.db, folder)); },
            0, 0);
    }
    const struct {
        const char* name;
        int fallback;
    } limits[] = {{"minAlphaLed", 6}, {"maxAlphaLed", 150}, {"minLedPrDelblok", 2}, {"maxLedPrDelblok", 15}};
    for (const auto& l : limits) {
        const QString name = QString::fromLatin1(l.name);
        const int fallback = l.fallback;
        method(
            r, name, [name, fallback](MethodCall& c) { return QVariant(intSetting(c.ctx.db, name, fallback)); }, 0, 0);
    }
    // The address of a help topic's page, in the session's language; "" when the topic has none.
    method(
        r, QStringLiteral("helpAddress"),
        [](MethodCall& c) {
            const QVariant url =
                scalar(c.ctx,
                       QStringLiteral("SELECT %1 FROM hlpurls t WHERE lower(t.hlpItem) = lower(:topic)")
                           .arg(helpAddressColumn(QStringLiteral("t.hlpUrl"))),
                       {{QStringLiteral("topic"), c.args.at(0).toString().trimmed()}});
            return QVariant(url.toString());
        },
        1, 1);
    // The launcher's id log and the about box name the role, in the session's language.
    method(
        r, QStringLiteral("userroledescription"),
        [](MethodCall& c) {
            static const char* const names[] = {"",
                                                "Konsulent, læseadgang",
                                                "Konsulent",
                                                "Landskontor, læseadgang",
                                                "Landskontor, redaktør",
                                                "Landskontor, administrator",
                                                "Landskontor, forsøgsenhed"};
            const int role = c.ctx.session.role;
            if (role < 1 || role > 6) return QVariant(QString());
            return QVariant(
                kit::text(c.ctx, QStringLiteral("string.userRole%1").arg(role), QString::fromUtf8(names[role])));
        },
        0, 0);
    method(
        r, QStringLiteral("getLedPrDelblok"),
        [](MethodCall& c) {
            bool ok = false;
            const int levels = c.args.at(0).toInt(&ok);
            if (!ok)
                throw remote::ServerMethodError(
                    QStringLiteral("getLedPrDelblok: the number of levels is not a number"));
            return QVariant(defaultLedPrDelblok(levels, intSetting(c.ctx.db, QStringLiteral("minLedPrDelblok"), 2),
                                                intSetting(c.ctx.db, QStringLiteral("maxLedPrDelblok"), 15)));
        },
        1, 1);
}

} // namespace fennaro::appserver
