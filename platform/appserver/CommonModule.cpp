// The common server object "PCVLserver.pcvlMidasCommon" and what every child
// module shares: login, the login values, keep-alive, languages, countries,
// language strings, misc texts and the common database functions.

#include "AccessPolicy.h"
#include "AppServer.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "Passwords.h"
#include "RemoteErrors.h"
#include "SignInTokens.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace fennaro::appserver {
namespace {
namespace common_module {

using remote::DatabaseError;
using remote::FieldType;
using remote::ServerMethodError;

const QString kCommon;
const QString kRdmServer = kit::moduleName(kit::Module::Register);
const QString kRdmNormer = kit::moduleName(kit::Module::Norms);
const QString kRdmTrialPlan = kit::moduleName(kit::Module::TrialPlan);

// Methods of the common server object.
constexpr kit::MethodsOf method{kit::Module::Common};

// A login value: callable as a method and readable as a property.
void loginValue(Registry& r, const QString& module, const QString& name,
                std::function<QVariant(const SessionInfo&)> value)
{
    // The same callable serves both the method call and the property read, and no setter is
    // assigned here.
    MethodEntry m;
    m.module = module;
    m.name = name;
    // The value is read from the current session on each call, so it always follows the latest
    // login of the connection.
    m.call = [value](MethodCall& c) { return value(c.ctx.session); };
    m.get = m.call;
    r.addMethod(std::move(m));
}

// A login value a child module is told after it connects. The session already
// knows it; a different value is refused rather than believed.
void childIdentityValue(Registry& r, const QString& module, const QString& name,
                        std::function<QVariant(const SessionInfo&)> value)
{
    MethodEntry m;
    m.module = module;
    m.name = name;
    m.get = [value](MethodCall& c) { return value(c.ctx.session); };
    // The setter stores nothing and only compares. Strings are compared trimmed and without case,
    // and other values as 64-bit integers. For example, a session country of DK accepts " dk " but
    // throws for SE.
    m.set = [value, name](MethodCall& c) {
        const QVariant own = value(c.ctx.session);
        const bool same = own.metaType().id() == QMetaType::QString
                              ? c.value.toString().trimmed().compare(own.toString(), Qt::CaseInsensitive) == 0
                              : c.value.toLongLong() == own.toLongLong();
        if (!same) {
            // Only the first 50 characters of the offered value go into the error message.
            throw ServerMethodError(QStringLiteral("%1 comes from the login and cannot be changed to %2")
                                        .arg(name, c.value.toString().left(50)));
        }
    };
    r.addMethod(std::move(m));
}

// A login by name and password, or, when the third argument holds a sign-in
// token, by the token alone: the user then comes from the checked token, never
// from the name the client sends.
QVariant login(MethodCall& c)
{
    QVariantList& a = c.args;
    // Padding to five arguments makes at(0) to at(4) and the writes to a[2] and a[4] valid,
    // however few arguments the client sent.
    while (a.size() < 5)
        a.append(QVariant());
    QString userName = a.at(0).toString().trimmed();
    const QString password = a.at(1).toString();
    const QString token = a.at(2).toString();
    const QString windowsUser = a.at(3).toString();
    SessionInfo& s = c.ctx.session;
    s = SessionInfo(); // a new attempt ends any earlier login of the connection
    s.dbConnection = c.ctx.db.connectionName();
    // The token is spent by the check; it never goes back to the client.
    a[2] = QString();

    QString result;
    bool checkPassword = true;
    if (!token.isEmpty()) {
        QString tokenUser;
        const TokenCheck check = SignInTokens::check(c.ctx.db, token, &tokenUser);
        if (check != TokenCheck::Ok) {
            result = QStringLiteral("LoginError#8:") + SignInTokens::describe(check);
            // On a refused token the name is marked with "(token) " and cut to 100 characters. It
            // is then only written to login_log, because the query below is skipped.
            userName = QStringLiteral("(token) ") + userName.left(100);
        } else {
            userName = tokenUser;
            checkPassword = false;
        }
    }
    QSqlQuery q(c.ctx.db);
    // The outcomes are checked in this order: #8 refused token, #2 empty name or missing password
    // (the password is needed only without a valid token), #3 unknown user, #4 wrong password, #5
    // inactive user, and otherwise "true".
    if (!result.isEmpty()) {
        // refused above
    } else if (userName.isEmpty() || (checkPassword && password.isEmpty())) {
        result = QStringLiteral("LoginError#2");
    } else {
        // The column positions read below follow this list: 0 is user_id, 2 is the hash, 3 is the
        // role, and 8 is active.
        q.prepare(QStringLiteral("SELECT u.user_id, u.user_name, u.password_hash, u.user_role, u.tvk_nr, u.languageid, "
                                 "u.countryid, u.kons_nr, u.active FROM users u WHERE u.user_name = ?"));
        q.addBindValue(userName);
        // A failing query throws, so no login_log row is written for that attempt.
        if (!q.exec()) throw DatabaseError(q.lastError().text());
        if (!q.next()) {
            result = QStringLiteral("LoginError#3");
        } else if (checkPassword && !verifyPassword(password, q.value(2).toString())) {
            result = QStringLiteral("LoginError#4");
        } else if (q.value(8).toInt() == 0) {
            result = QStringLiteral("LoginError#5");
        } else {
            s.loggedIn = true;
            s.userId = q.value(0).toLongLong();
            s.userName = q.value(1).toString();
            s.role = q.value(3).toInt();
            s.tvkNr = q.value(4).toInt();
            s.languageId = q.value(5).toString();
            s.countryId = q.value(6).toString();
            s.konsNr = q.value(7).toString();
            // The text language starts as the user's own language. The LanguageId property can
            // change it later for the rest of the connection.
            s.textLanguageId = s.languageId;
            s.loginName = userName;
            s.windowsUser = windowsUser;
            result = QStringLiteral("true");
        }
    }
    // Every attempt is logged, whether accepted or not. The result of the insert is not checked,
    // so a failed log write never changes the login's answer.
    QSqlQuery log(c.ctx.db);
    log.prepare(QStringLiteral("INSERT INTO login_log (at, login_name, windows_user, accepted) VALUES (?, ?, ?, ?)"));
    log.addBindValue(QDateTime::currentDateTime().toString(Qt::ISODate));
    log.addBindValue(userName.left(200));
    log.addBindValue(windowsUser.left(200));
    log.addBindValue(s.loggedIn ? 1 : 0);
    log.exec();
    // The outcome is also written into the fifth argument, next to being returned.
    a[4] = result;
    return result;
}

void registerMethods(Registry& r)
{
    method(r, QStringLiteral("Login"), login, 2, 5, true);
    for (const QString& name :
         {QStringLiteral("programVersion"), QStringLiteral("downloadLink"), QStringLiteral("systemStatus")}) {
        // Each of these three methods returns the setting whose key is the method's own name,
        // which is captured by value for each lambda.
        method(
            r, name, [name](MethodCall& c) { return QVariant(kit::setting(c.ctx, name)); }, 0, 0, true);
    }
    method(
        r, QStringLiteral("keepConnection"),
        [](MethodCall& c) {
            // With the test hook set to a valid value, that value replaces the normal answer of 1.
            const QVariant forced = c.ctx.server.forcedKeepAlive;
            return forced.isValid() ? forced : QVariant(1);
        },
        0, 0);
    method(
        r, QStringLiteral("logDbConnect"),
        [](MethodCall& c) {
            QSqlQuery q(c.ctx.db);
            q.prepare(QStringLiteral("INSERT INTO db_connect_log (at, user_id, module_name) VALUES (?, ?, ?)"));
            q.addBindValue(QDateTime::currentDateTime().toString(Qt::ISODate));
            // The user comes from the session, and only the module name comes from the client, cut
            // to 100 characters.
            q.addBindValue(c.ctx.session.userId);
            q.addBindValue(c.args.at(0).toString().left(100));
            if (!q.exec()) throw DatabaseError(q.lastError().text());
            return QVariant();
        },
        1, 1);

    loginValue(r, kCommon, QStringLiteral("TvkNr"), [](const SessionInfo& s) { return QVariant(s.tvkNr); });
    loginValue(r, kCommon, QStringLiteral("userRole"), [](const SessionInfo& s) { return QVariant(s.role); });
    loginValue(r, kCommon, QStringLiteral("userLanguageId"),
               [](const SessionInfo& s) { return QVariant(s.languageId); });
    loginValue(r, kCommon, QStringLiteral("userCountryId"), [](const SessionInfo& s) { return QVariant(s.countryId); });
    loginValue(r, kCommon, QStringLiteral("userId"), [](const SessionInfo& s) { return QVariant(s.userId); });
    loginValue(r, kCommon, QStringLiteral("konsNr"), [](const SessionInfo& s) { return QVariant(s.konsNr); });
    loginValue(r, kCommon, QStringLiteral("userName"), [](const SessionInfo& s) { return QVariant(s.userName); });

    // The language the server answers texts in; the client's language switch sets it.
    MethodEntry lang;
    lang.module = kCommon;
    lang.name = QStringLiteral("LanguageId");
    lang.get = [](MethodCall& c) { return QVariant(c.ctx.session.textLanguageId); };
    lang.set = [](MethodCall& c) {
        const QString wanted = c.value.toString().trimmed();
        // The wanted language must exist in the languages table. The value stored is the one read
        // from the table, not the client's string.
        const QVariant found = scalar(c.ctx, QStringLiteral("SELECT languageid FROM languages WHERE languageid = :id"),
                                      {{QStringLiteral("id"), wanted}});
        if (!found.isValid() || found.isNull())
            throw ServerMethodError(QStringLiteral("Unknown language '%1'").arg(wanted.left(20)));
        c.ctx.session.textLanguageId = found.toString();
    };
    r.addMethod(lang);

    method(
        r, QStringLiteral("countryDefaultLanguageId"),
        [](MethodCall& c) {
            // The :ses_ markers are filled from the session, so no client argument is read here.
            return QVariant(
                scalar(c.ctx,
                       QStringLiteral("SELECT default_languageid FROM countries WHERE countryid = :ses_countryId"))
                    .toString());
        },
        0, 0);
    method(
        r, QStringLiteral("MaxNormRettet"),
        [](MethodCall& c) {
            // The stored value is converted to a DateTime field value before it is returned.
            return Database::fromSql(scalar(c.ctx, QStringLiteral("SELECT rettet FROM norm_rettet_view")),
                                     FieldType::DateTime);
        },
        0, 0);
    // Whether the crop has a feed code in the user's country (the session's, whatever the client names).
    method(
        r, QStringLiteral("IsAfgroedeNorm01FeedCodeDefined"),
        [](MethodCall& c) {
            // Only the second argument, the crop, is read, after trimming. The country always
            // comes from the session, and a count above zero answers true.
            const QVariant n =
                scalar(c.ctx,
                       QStringLiteral("SELECT count(*) FROM norm01_feedcode WHERE countryid = :ses_countryId "
                                      "AND lsnnr = :crop AND trim(feedcode) <> ''"),
                       {{QStringLiteral("crop"), c.args.at(1).toString().trimmed()}});
            return QVariant(n.toInt() > 0);
        },
        2, 2);

    // What the child modules are told after they connect.
    auto lang2 = [](const SessionInfo& s) { return QVariant(s.textLanguageId); };
    auto country = [](const SessionInfo& s) { return QVariant(s.countryId); };
    auto user = [](const SessionInfo& s) { return QVariant(s.userId); };
    auto kons = [](const SessionInfo& s) { return QVariant(s.konsNr); };
    auto role = [](const SessionInfo& s) { return QVariant(s.role); };
    // Origin stamp of the register's measurements.
    auto origin = [](const SessionInfo& s) { return QVariant(AccessPolicy::measurementOrigin(s)); };
    // Each child module gets these as properties that can be read. Setting them succeeds only with
    // the value the session already holds.
    childIdentityValue(r, kRdmServer, QStringLiteral("languageId"), lang2);
    childIdentityValue(r, kRdmServer, QStringLiteral("countryId"), country);
    childIdentityValue(r, kRdmServer, QStringLiteral("userId"), user);
    childIdentityValue(r, kRdmServer, QStringLiteral("konsNr"), kons);
    childIdentityValue(r, kRdmServer, QStringLiteral("maalOpr"), origin);
    childIdentityValue(r, kRdmTrialPlan, QStringLiteral("userrole"), role);
    childIdentityValue(r, kRdmTrialPlan, QStringLiteral("userId"), user);
    childIdentityValue(r, kRdmTrialPlan, QStringLiteral("konsNr"), kons);
    childIdentityValue(r, kRdmNormer, QStringLiteral("userrole"), role);
}

using kit::procedure;
using kit::statement;

void registerStatements(Registry& r)
{
    // Selectable languages. The call's @languageId/@countryId never change, so the list does not depend on them.
    r.addStatement(
        procedure(QStringLiteral("pcvl_getLanguages"), {QStringLiteral("languageId"), QStringLiteral("countryId")},
                  QStringLiteral("SELECT imageid, languageid, language_text FROM languages WHERE selectable = 1 "
                                 "ORDER BY imageid"),
                  {field(QStringLiteral("imageid"), FieldType::Integer),
                   field(QStringLiteral("languageid"), FieldType::String, 10),
                   field(QStringLiteral("language_text"), FieldType::String, 50)}));
    // The country text falls back to the country id when no text exists in the session's text
    // language.
    r.addStatement(procedure(
        QStringLiteral("pcvl_getCountries"),
        {QStringLiteral("languageId"), QStringLiteral("countryId"), QStringLiteral("userId")},
        QStringLiteral("SELECT c.countryid AS CountryId, coalesce(t.country_text, c.countryid) AS country_text, "
                       "c.id AS Country_Id, c.default_languageid AS default_languageid FROM countries c "
                       "LEFT JOIN country_texts t ON t.countryid = c.countryid AND t.languageid = :ses_textLanguageId "
                       "ORDER BY c.id"),
        {field(QStringLiteral("CountryId"), FieldType::String, 10),
         field(QStringLiteral("country_text"), FieldType::String, 50),
         field(QStringLiteral("Country_Id"), FieldType::Integer),
         field(QStringLiteral("default_languageid"), FieldType::String, 10)}));
    r.addStatement(
        procedure(QStringLiteral("pcvl_getLanguageStrings"), {},
                  QStringLiteral("SELECT application_module, text_name, text FROM language_strings "
                                 "WHERE languageid = :ses_textLanguageId ORDER BY application_module, text_name"),
                  {field(QStringLiteral("application_module"), FieldType::String, 100),
                   field(QStringLiteral("text_name"), FieldType::String, 200),
                   field(QStringLiteral("text"), FieldType::String, 4000)}));
    // The name falls back first to the 'da' text and then to the number itself, so every row has a
    // name.
    r.addStatement(procedure(
        QStringLiteral("pcvl_getNorm_Diverse_Tekster"), {},
        QStringLiteral(
            "SELECT d.lsnnr, coalesce(t.lsnbet, da.lsnbet, d.lsnnr) AS lsnbet, d.text_group "
            "FROM norm_diverse_tekster d "
            "LEFT JOIN norm_diverse_tekster_text t ON t.lsnnr = d.lsnnr AND t.languageid = :ses_textLanguageId "
            "LEFT JOIN norm_diverse_tekster_text da ON da.lsnnr = d.lsnnr AND da.languageid = 'da' "
            "ORDER BY d.lsnnr"),
        {field(QStringLiteral("lsnnr"), FieldType::String, 20), field(QStringLiteral("lsnbet"), FieldType::String, 100),
         field(QStringLiteral("text_group"), FieldType::String, 50)}));

    // Database functions, with their values bound.
    const FieldDesc intResult = field(QStringLiteral("Result"), FieldType::Integer);
    // The client's text is matched against this entry, and the second SQL runs in its place. The
    // scalar subquery always returns one row, with a NULL Result when nothing matches.
    r.addStatement(
        statement(QStringLiteral("SELECT dbo.GetLanguageId(:languageId)"),
                  QStringLiteral("SELECT (SELECT id FROM languages WHERE languageid = trim(:languageId)) AS Result"),
                  {intResult}));
    r.addStatement(statement(
        QStringLiteral("SELECT dbo.GetCountryId(:countryId)"),
        QStringLiteral("SELECT (SELECT id FROM countries WHERE countryid = trim(:countryId)) AS Result"), {intResult}));
    r.addStatement(statement(
        QStringLiteral("SELECT dbo.fnDesignLSNNrToDesignTypeId(:forsnr)"),
        QStringLiteral("SELECT (SELECT design_type_id FROM design_types WHERE lsnnr = trim(:forsnr)) AS Result"),
        {intResult}));
    r.addStatement(statement(
        QStringLiteral("SELECT dbo.fnGetPlanidBeregningsModelId(:planId)"),
        QStringLiteral("SELECT (SELECT beregningsmodel_id FROM plan_beregningsmodel WHERE planid = :planId) AS Result"),
        {intResult}));

    // Trial units.
    const FieldDesc textResult = field(QStringLiteral("Result"), FieldType::String, 100);
    // The catalogue lower-cases words when it tokenises, so a client's SELECT or Where in other
    // cases still matches this lower-case text.
    r.addStatement(
        statement(QStringLiteral("select rtrim(countryId) from trivelsksenheder where tvk_nr=:tvk_nr"),
                  QStringLiteral("SELECT rtrim(countryId) AS Result FROM trivelsksenheder WHERE tvk_nr = :tvk_nr"),
                  {textResult}));
    r.addStatement(statement(
        QStringLiteral("select rtrim(tvk_navn) from trivelsksenheder where tvk_nr=:tvk_nr"),
        QStringLiteral("SELECT rtrim(tvk_navn) AS Result FROM trivelsksenheder WHERE tvk_nr = :tvk_nr"), {textResult}));

    // Calculation models of a design type (the lookup behind IsAllowedBeregningsModel).
    r.addStatement(statement(
        QStringLiteral("SELECT BeregningsModelId, BeregningsModelDisplayText FROM BeregningsModelLookup_View where "
                       "DesignTypeId = :DesignTypeId and Language_Id = :LanguageId and Country_Id = :CountryId"),
        QStringLiteral("SELECT BeregningsModelId, BeregningsModelDisplayText FROM BeregningsModelLookup_View "
                       "WHERE DesignTypeId = :DesignTypeId AND Language_Id = :LanguageId AND Country_Id = :CountryId "
                       "ORDER BY BeregningsModelId"),
        {field(QStringLiteral("BeregningsModelId"), FieldType::Integer),
         field(QStringLiteral("BeregningsModelDisplayText"), FieldType::String, 100)}));
}

void registerProviders(Registry& r)
{
    r.addProvider({kCommon, QStringLiteral("prvGetNorm"), ProviderEntry::Kind::CommandText, {}});
    r.addProvider({kCommon, QStringLiteral("prvTmpProc"), ProviderEntry::Kind::CommandText, {}});

    // Harvested texts of translate mode.
    TableSpec add;
    add.name = QStringLiteral("language_strings_add");
    add.table = QStringLiteral("language_strings_add");
    // The first three columns together form the key and are used in the WHERE clause. The text
    // column is used in the WHERE clause and updated, but it is not part of the key.
    const int key = remote::FlagKey | remote::FlagInWhere;
    add.columns = {
        {field(QStringLiteral("application_name"), FieldType::String, 50, key | remote::FlagRequired), {}},
        {field(QStringLiteral("application_module"), FieldType::String, 100, key | remote::FlagRequired), {}},
        {field(QStringLiteral("text_name"), FieldType::String, 200, key | remote::FlagRequired), {}},
        {field(QStringLiteral("text"), FieldType::String, 4000,
               remote::FlagInWhere | remote::FlagInUpdate | remote::FlagRequired),
         {}}};
    // On insert, added_by is stamped with the session's userId and is not taken from the client's
    // row.
    add.stampOnInsert = {{QStringLiteral("added_by"), QStringLiteral("userId")}};
    r.addTable(add);
    // The provider refers to the table by add.name, which was registered with addTable just above.
    r.addProvider({kCommon, QStringLiteral("prvLanguage_add"), ProviderEntry::Kind::Table, add.name});
}

} // namespace common_module
} // namespace

void registerCommonModule(Registry& registry)
{
    using namespace common_module;
    // The four module names are registered first, and then the methods, statements and providers
    // that are filed under them.
    registry.addModule(kCommon);
    registry.addModule(kRdmServer);
    registry.addModule(kRdmNormer);
    registry.addModule(kRdmTrialPlan);
    registerMethods(registry);
    registerStatements(registry);
    registerProviders(registry);
}

} // namespace fennaro::appserver
