/*
 * Shared helpers for the modules: column-spec strings are parsed into field descriptions,
 * statement and procedure entries pair a client text or procedure name with server SQL and fields,
 * and methods are registered under their module's name. It also runs small queries: id lists,
 * server_settings values, and tokens recorded against row ids in stored_insert_marks. Texts are
 * looked up in language_strings, preferring the session's language, then 'da', then the caller's
 * fallback, and their %N places are filled in one pass. The CallContext variants query through the
 * call's own database; the SessionInfo variants look up the session's named connection without
 * opening it.
 */
#include "ModuleKit.h"

#include "Database.h"

#include <QDateTime>
#include <QSqlQuery>

namespace fennaro::appserver::kit {

// Common has no name; an enum value the switch does not cover also gives an empty string.
QString moduleName(Module module)
{
    switch (module) {
    case Module::Common:
        return QString();
    case Module::Register:
        return QStringLiteral("rdmMidasServer");
    case Module::TrialPlan:
        return QStringLiteral("rdmMidasTrialPlan");
    case Module::Norms:
        return QStringLiteral("rdmMidasNormer");
    }
    return QString();
}

// Each ';'-separated item is "name type options"; the type's first letter picks the kind. "Id A;
// Navn S50 ro" gives an auto key Id and a read-only 50-character Navn. Items of fewer than two
// words, or with an unknown letter, are skipped.
QList<TableColumn> columns(const QString& list)
{
    QList<TableColumn> out;
    for (const QString& item : list.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = item.simplified().split(u' ');
        if (parts.size() < 2) continue;
        const QString& t = parts.at(1);
        FieldDesc d;
        d.name = parts.at(0);
        // The default for plain columns; the key cases below overwrite it entirely.
        d.flags = remote::FlagInUpdate | remote::FlagInWhere;
        switch (t.at(0).toLatin1()) {
        case 'A':
            d.type = FieldType::Integer;
            d.flags = remote::FlagKey | remote::FlagInWhere | remote::FlagAutoKey;
            break;
        case 'K':
            d.type = FieldType::Integer;
            d.flags = remote::FlagKey | remote::FlagInWhere | remote::FlagInUpdate;
            break;
        case 'T':
            d.type = FieldType::String;
            // The size is the digits after the letter; a bare "T" or non-digits give size 0.
            d.size = t.mid(1).toInt();
            d.flags = remote::FlagKey | remote::FlagInWhere | remote::FlagInUpdate;
            break;
        case 'I':
            d.type = FieldType::Integer;
            break;
        case 'S':
            d.type = FieldType::String;
            d.size = t.mid(1).toInt();
            break;
        case 'M':
            d.type = FieldType::Memo;
            break;
        case 'F':
            d.type = FieldType::Float;
            break;
        case 'B':
            d.type = FieldType::Boolean;
            break;
        case 'D':
            d.type = FieldType::DateTime;
            break;
        case 'Y':
            d.type = FieldType::Blob;
            break;
        default:
            continue;
        }
        // Options apply in order: "ro chk" ends read-only yet in the where clause, while "chk ro"
        // clears that again. "day" acts only on a D column.
        for (int i = 2; i < parts.size(); ++i) {
            if (parts.at(i) == u"ro")
                d.flags = (d.flags & ~(remote::FlagInUpdate | remote::FlagInWhere)) | remote::FlagReadOnly;
            else if (parts.at(i) == u"io")
                d.flags &= ~(remote::FlagInUpdate | remote::FlagInWhere);
            else if (parts.at(i) == u"nn")
                d.flags |= remote::FlagNotNegative;
            else if (parts.at(i) == u"chk") // read only, yet a save meets another user's change of it
                d.flags |= remote::FlagInWhere;
            else if (parts.at(i) == u"day" && d.type == FieldType::DateTime) // a date: stored as yyyy-MM-dd
                d.type = FieldType::Date;
        }
        out.append({d, {}});
    }
    return out;
}

QList<FieldDesc> fieldsOf(const QString& list)
{
    QList<FieldDesc> out;
    for (const TableColumn& c : columns(list))
        out.append(c.field);
    return out;
}

// With alias "k" the result reads "k.Id, k.Navn".
QString selectList(const QList<TableColumn>& cols, const QString& alias)
{
    QStringList names;
    for (const TableColumn& c : cols)
        names.append(alias + u'.' + c.dbColumn());
    return names.join(QStringLiteral(", "));
}

// Only this overload sets the Procedure kind; statement leaves kind at its default.
StatementEntry procedure(const QString& name, const QStringList& params, const QString& sql, QList<FieldDesc> fields)
{
    StatementEntry e;
    e.kind = StatementEntry::Kind::Procedure;
    e.text = name;
    e.procParams = params;
    e.sql = sql;
    e.fields = std::move(fields);
    return e;
}

StatementEntry procedure(const QString& name, const QStringList& params, const QString& sql, const QString& fields)
{
    return procedure(name, params, sql, fieldsOf(fields));
}

StatementEntry statement(const QString& text, const QString& sql, QList<FieldDesc> fields)
{
    StatementEntry e;
    e.text = text;
    e.sql = sql;
    e.fields = std::move(fields);
    return e;
}

StatementEntry statement(const QString& text, const QString& sql, const QString& fields)
{
    return statement(text, sql, fieldsOf(fields));
}

void MethodsOf::operator()(Registry& r, const QString& name, std::function<QVariant(MethodCall&)> call, int minArgs,
                           int maxArgs, bool beforeLogin) const
{
    addMethod(r, moduleName(module), name, std::move(call), minArgs, maxArgs, beforeLogin);
}

// Pads with null values so index i exists: with one argument, i = 3 grows the list to four.
void setArg(MethodCall& c, int i, const QVariant& v)
{
    while (c.args.size() <= i)
        c.args.append(QVariant());
    c.args[i] = v;
}

// Reads the first column of each row; a null gives 0.
QList<qint64> ids(CallContext& ctx, const QString& sql, const BoundValues& values)
{
    QSqlQuery q = Database::run(ctx.db, sql, values, &ctx.session);
    QList<qint64> out;
    while (q.next())
        out.append(q.value(0).toLongLong());
    return out;
}

// A missing setting gives an invalid QVariant, hence an empty string.
QString setting(CallContext& ctx, const QString& name)
{
    return scalar(ctx, QStringLiteral("SELECT value FROM server_settings WHERE name = :name"),
                  {{QStringLiteral("name"), name}})
        .toString();
}

// The fallback is used when the setting is missing, empty or not an integer, such as "abc".
int intSetting(CallContext& ctx, const QString& name, int fallback)
{
    bool ok = false;
    const int i = setting(ctx, name).toInt(&ok);
    return ok ? i : fallback;
}

QString now()
{
    // Local time with milliseconds, shaped as yyyy-MM-ddTHH:mm:ss.zzz.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QVariant markedRow(CallContext& ctx, const QString& mark, const QString& kind)
{
    // An empty mark finds nothing, just as recordMark stores nothing for it.
    if (mark.isEmpty()) return QVariant();
    return scalar(ctx,
                  QStringLiteral("SELECT row_id FROM stored_insert_marks WHERE token = :token AND table_name = :kind"),
                  {{QStringLiteral("token"), mark}, {QStringLiteral("kind"), kind}});
}

void recordMark(CallContext& ctx, const QString& mark, const QString& kind, qint64 row)
{
    if (mark.isEmpty()) return;
    exec(ctx,
         QStringLiteral("INSERT INTO stored_insert_marks (token, table_name, row_id) VALUES (:token, :kind, :row)"),
         {{QStringLiteral("token"), mark}, {QStringLiteral("kind"), kind}, {QStringLiteral("row"), row}});
}

namespace {
// "%1", "%2", ... filled in one pass, so a value that holds "%2" itself stays as it is.
QString filled(const QString& pattern, const QStringList& args)
{
    QString out;
    out.reserve(pattern.size());
    // Up to two digits follow a %. With pattern "%2 and %1" and args {"a%2", "b"} the result is "b
    // and a%2". A number out of range keeps the % and its digits as literal text.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            qsizetype j = i + 1;
            while (j < pattern.size() && pattern[j].isDigit() && j - i <= 2)
                ++j;
            const int n = pattern.mid(i + 1, j - i - 1).toInt();
            if (n >= 1 && n <= args.size()) {
                out += args.at(n - 1);
                i = j - 1;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

QSqlDatabase textDb(const SessionInfo& session)
{
    // With no connection name, the invalid database makes lookUp return empty, so the fallback
    // text is used.
    return session.dbConnection.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(session.dbConnection, false);
}

QString lookUp(QSqlDatabase db, const SessionInfo& session, const QString& key)
{
    if (!db.isValid() || !db.isOpen()) return {};
    // Only non-empty texts count; the session's language sorts first, so 'da' is used only when
    // that language has none.
    QSqlQuery q = Database::run(db,
                                QStringLiteral("SELECT text FROM language_strings WHERE application_module = "
                                               "'AppServer' AND text_name = :k AND languageid IN "
                                               "(:ses_textLanguageId, 'da') AND text <> '' "
                                               "ORDER BY languageid = :ses_textLanguageId DESC LIMIT 1"),
                                {{QStringLiteral("k"), key}}, &session);
    return q.next() ? q.value(0).toString() : QString();
}
} // namespace

QString staleMessage(const SessionInfo& session)
{
    return text(session, QStringLiteral("string.staleRow"),
                QStringLiteral("Posten findes ikke længere eller er ændret af en anden bruger"));
}

QString text(const CallContext& ctx, const QString& key, const QString& fallback, const QStringList& args)
{
    const QString found = lookUp(ctx.db, ctx.session, key);
    return filled(found.isEmpty() ? fallback : found, args);
}

QString text(const SessionInfo& session, const QString& key, const QString& fallback, const QStringList& args)
{
    const QString found = lookUp(textDb(session), session, key);
    return filled(found.isEmpty() ? fallback : found, args);
}

QString shownDateTime(const SessionInfo& session, const QDateTime& at)
{
    const QString language = session.textLanguageId.trimmed().toLower();
    // sv uses '-', en '/', any other language '.', giving dd.MM.yyyy HH:mm.
    const QChar separator = language == u"sv" ? u'-' : language == u"en" ? u'/' : u'.';
    return at.toString(QStringLiteral("dd%1MM%1yyyy HH:mm").arg(separator));
}

// The key is "field." plus the lowercased column, so "Navn" gives "field.navn"; a missing caption
// yields empty, with no fallback.
QString caption(const SessionInfo& session, const QString& column)
{
    return lookUp(textDb(session), session, QStringLiteral("field.") + column.toLower());
}

QString fieldName(const SessionInfo& session, const QString& column)
{
    const QString c = caption(session, column);
    // Without a caption the generic text is used, so no raw column name is shown.
    if (c.isEmpty()) return text(session, QStringLiteral("string.theFieldUnnamed"), QStringLiteral("feltet"));
    return text(session, QStringLiteral("string.theField"), QStringLiteral("feltet \"%1\""), {c});
}

} // namespace fennaro::appserver::kit
