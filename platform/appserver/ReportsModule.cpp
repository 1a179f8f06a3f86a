// What the web reports need of the server: the report manager's print-link
// login, the keys of the protected report pages (made here from the trial or
// plan and the session's user, kept so the pages can check them) and the
// register's report address.

#include "AccessPolicy.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "RemoteErrors.h"
#include "ReportKeys.h"
#include "SignInTokens.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QSqlQuery>
#include <QUuid>
#include <climits>

namespace fennaro::appserver {
namespace {
namespace reports_module {

using remote::ServerMethodError;

constexpr kit::MethodsOf common{kit::Module::Common};
constexpr kit::MethodsOf registerMethod{kit::Module::Register};

int positiveId(const QVariant& v, const char* what)
{
    bool ok = false;
    const qlonglong id = v.toLongLong(&ok);
    // Accepts only whole numbers from 1 to INT_MAX; "0", "-3", "abc" and 3000000000 all throw,
    // naming the argument.
    if (!ok || id <= 0 || id > INT_MAX)
        throw ServerMethodError(QStringLiteral("%1 is not a valid id").arg(QString::fromLatin1(what)));
    return int(id);
}

QString nowUtc()
{
    // Second precision, with no zone. ReportKeys::check reads the text back with the same format
    // as UTC, so the two formats must stay in step.
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// A key for one trial or plan and the session's user; the second argument
// (by reference) and the result carry it.
QVariant issueKey(MethodCall& c, const QString& kind)
{
    // Any kind other than these three is treated as a plan.
    const bool kardex = kind == QLatin1String("kardex"), notat = kind == QLatin1String("notat"),
               skitse = kind == QLatin1String("skitse");
    const int id = positiveId(c.args.at(0), kardex ? "KardexID" : notat ? "NotatID" : skitse ? "SkitseID" : "PlanID");
    // A key opens the report of its trial or plan (or a note's picture) to whoever holds it:
    // issue it only for what this session may see itself.
    if (kardex) {
        // The first argument must be a trial the session may see.
        AccessPolicy::requireVisibleTrial(c.ctx, id);
    } else if (notat) {
        // A note is judged by its trial: the note must exist and its trial's unit must be visible.
        // A missing note and a forbidden one get the same message.
        QSqlQuery q(c.ctx.db);
        q.prepare(QStringLiteral("SELECT kardex_id FROM notater WHERE id = ?"));
        q.addBindValue(id);
        if (!q.exec() || !q.next())
            throw ServerMethodError(
                kit::text(c.ctx, QStringLiteral("string.noteNotFound"),
                          QStringLiteral("Notatet findes ikke, eller du har ikke adgang til det.")));
        const AccessPolicy::Trial t = AccessPolicy::trial(c.ctx, q.value(0).toLongLong());
        if (!t.found || !AccessPolicy::maySeeUnit(c.ctx.session, t.unit))
            throw ServerMethodError(
                kit::text(c.ctx, QStringLiteral("string.noteNotFound"),
                          QStringLiteral("Notatet findes ikke, eller du har ikke adgang til det.")));
    } else if (skitse) {
        // A sketch's picture is the plan's: read by whoever may read the plan.
        const QVariant plan =
            scalar(c.ctx, QStringLiteral("SELECT planid_id FROM skitse WHERE id = :i"), {{QStringLiteral("i"), id}});
        // A missing sketch or plan gives an invalid value; a visible unit of 0 also counts as not
        // visible.
        if (!plan.isValid() || trialPlanVisibleUnit(c.ctx, plan.toLongLong()) == 0)
            throw ServerMethodError(
                kit::text(c.ctx, QStringLiteral("string.sketchNotFound"),
                          QStringLiteral("Skitsen findes ikke, eller du har ikke adgang til den.")));
    } else if (trialPlanVisibleUnit(c.ctx, id) == 0) {
        throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.planNotFound"),
                                          QStringLiteral("Forsøgsplanen findes ikke, eller du har ikke adgang til "
                                                         "den.")));
    }
    const QString issued = nowUtc();
    // The random UUID makes two keys for the same object, user and second differ.
    const QByteArray text =
        QStringLiteral("%1:%2:%3:%4").arg(kind).arg(id).arg(c.ctx.session.userId).arg(issued).toUtf8() +
        QUuid::createUuid().toRfc4122();
    // HMAC-SHA256 under the server's secret, as lower-case hex cut to 32 characters; check
    // lower-cases a presented key to match.
    const QString key = QString::fromLatin1(
        QMessageAuthenticationCode::hash(text, SignInTokens::secret(c.ctx.db), QCryptographicHash::Sha256)
            .toHex()
            .left(32));
    // The stored row is what check looks up later; a key is never verified by computing it again.
    QSqlQuery ins(c.ctx.db);
    ins.prepare(
        QStringLiteral("INSERT INTO report_keys (key, kind, object_id, user_id, issued) VALUES (?, ?, ?, ?, ?)"));
    ins.addBindValue(key);
    ins.addBindValue(kind);
    ins.addBindValue(id);
    ins.addBindValue(c.ctx.session.userId);
    ins.addBindValue(issued);
    if (!ins.exec())
        throw remote::DatabaseError(kit::text(c.ctx, QStringLiteral("string.reportKeyNotStored"),
                                              QStringLiteral("Rapportens adgangsnøgle kunne ikke gemmes.")));
    // Pads the arguments so the key can be written into the second one, which goes back to the
    // client.
    while (c.args.size() < 2)
        c.args.append(QVariant());
    c.args[1] = key;
    return key;
}

} // namespace reports_module
} // namespace

bool ReportKeys::check(QSqlDatabase db, const QString& kind, const QString& id, const QString& key)
{
    using namespace reports_module;
    // An empty key or id never matches.
    if (key.isEmpty() || id.isEmpty()) return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT issued FROM report_keys WHERE key = ? AND kind = ? AND object_id = ?"));
    q.addBindValue(key.trimmed().toLower());
    q.addBindValue(kind);
    q.addBindValue(id.toLongLong());
    if (!q.exec() || !q.next()) return false;
    // The time is stored without a zone, so it is parsed and then marked UTC. Text that does not
    // parse gives an invalid time, and the check answers false.
    QDateTime utc = QDateTime::fromString(q.value(0).toString(), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    utc.setTimeSpec(Qt::UTC);
    // Valid while the key's age is at most 86400 s: a key issued at 10:00:00 passes at 10:00:00
    // the next day and fails one second later.
    return utc.isValid() && utc.secsTo(QDateTime::currentDateTimeUtc()) <= kLifetimeSeconds;
}

bool ReportKeys::knownPrintLink(QSqlDatabase db, const QString& id)
{
    using namespace reports_module;
    bool ok = false;
    // The id must parse as an integer and exist in print_links.
    const qlonglong n = id.toLongLong(&ok);
    if (!ok) return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM print_links WHERE id = ?"));
    q.addBindValue(n);
    return q.exec() && q.next();
}

void registerReportsModule(Registry& r)
{
    using namespace reports_module;
    // Takes no arguments. It stores a row for the session's user and the current time, and answers
    // the new row's id.
    common(
        r, QStringLiteral("printLinkUserLoginId"),
        [](MethodCall& c) {
            QSqlQuery q(c.ctx.db);
            q.prepare(QStringLiteral("INSERT INTO print_links (user_id, created) VALUES (?, ?)"));
            q.addBindValue(c.ctx.session.userId);
            q.addBindValue(nowUtc());
            if (!q.exec())
                throw remote::DatabaseError(kit::text(c.ctx, QStringLiteral("string.printLinkNotStored"),
                                                      QStringLiteral("Udskriftens adresse kunne ikke gemmes.")));
            return QVariant(q.lastInsertId().toInt());
        },
        0, 0);
    // One or two arguments: the id, and an optional second slot that receives the key.
    common(
        r, QStringLiteral("GetKardexValidationKey"),
        [](MethodCall& c) { return issueKey(c, QStringLiteral("kardex")); }, 1, 2);
    common(
        r, QStringLiteral("GetNotatValidationKey"), [](MethodCall& c) { return issueKey(c, QStringLiteral("notat")); },
        1, 2);
    common(
        r, QStringLiteral("GetSkitseValidationKey"),
        [](MethodCall& c) { return issueKey(c, QStringLiteral("skitse")); }, 1, 2);
    common(
        r, QStringLiteral("GetPlanValidationKey"), [](MethodCall& c) { return issueKey(c, QStringLiteral("plan")); }, 1,
        2);
    // Answers the configured audience followed by "asp/", or an empty string when no audience is
    // set.
    registerMethod(
        r, QStringLiteral("RegistPrintURL"),
        [](MethodCall& c) {
            const QString root = SignInTokens::audience(c.ctx.db);
            return QVariant(root.isEmpty() ? QString() : root + QStringLiteral("asp/"));
        },
        0, 0);
}

} // namespace fennaro::appserver
