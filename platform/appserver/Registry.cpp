/*
 * Keeps what the modules register (statements, tables, providers, methods and module names) in
 * hashes keyed by lower-cased names, and throws std::logic_error on any duplicate or malformed
 * registration. A client's command text reaches a statement only through match. match tokenizes
 * the text and first tries it as a stored-procedure call. Otherwise it looks the text up by its
 * shape among the fixed statements. Either way it binds the client's values under the catalogue
 * entry's own parameter names. scalar, exec and insert run a handler's server SQL through
 * Database::run with the call's session.
 */
#include "Registry.h"

#include "AccessPolicy.h"
#include "Catalogue.h"
#include "Database.h"

#include <QSqlQuery>

#include <stdexcept>

namespace fennaro::appserver {
namespace {

// Lower-cases both parts and joins them with '|', so ("Common", "Login") and ("common", "LOGIN")
// give the same key "common|login".
QString key(const QString& module, const QString& name)
{
    return module.toLower() + u'|' + name.toLower();
}

// "exec [dbo.]name arg, arg" or "[dbo.]name": the procedure's name and its argument tokens.
bool splitProcedureCall(const QList<SqlToken>& tokens, QString* name, QList<SqlToken>* args)
{
    qsizetype i = 0;
    const bool exec = !tokens.isEmpty() && tokens.at(0).kind == SqlToken::Kind::Word &&
                      (tokens.at(0).text == u"exec" || tokens.at(0).text == u"execute");
    if (exec) ++i;
    // "dbo." is skipped only when a token follows the dot; for "exec dbo.p 1" this leaves i on
    // "p".
    if (i + 2 < tokens.size() && tokens.at(i).kind == SqlToken::Kind::Word && tokens.at(i).text == u"dbo" &&
        tokens.at(i + 1).kind == SqlToken::Kind::Punct && tokens.at(i + 1).text == u".")
        i += 2;
    if (i >= tokens.size() || tokens.at(i).kind != SqlToken::Kind::Word) return false;
    *name = tokens.at(i).text;
    ++i;
    // Without exec the text must be the name alone, so "p 1" is refused and a bare call carries no
    // positional values.
    if (!exec && i != tokens.size()) return false;
    args->clear();
    // Arguments: single values separated by commas; an optional closing ';' only at the end.
    qsizetype end = tokens.size();
    // Only a final ';' leaves the range; a ';' anywhere else fails the comma check below.
    if (end > i && tokens.at(end - 1).kind == SqlToken::Kind::Punct && tokens.at(end - 1).text == u";") --end;
    bool expectValue = true;
    for (; i < end; ++i) {
        const SqlToken& t = tokens.at(i);
        if (expectValue) {
            if (!t.isValue() && !t.isNullWord()) return false;
            args->append(t);
        } else if (t.kind != SqlToken::Kind::Punct || t.text != u",") {
            return false;
        }
        // Values and commas must alternate: "exec p 1, :a" collects [1, :a].
        expectValue = !expectValue;
    }
    // Accepts an empty list or one ending on a value; "exec p 1," ends expecting a value and is
    // refused.
    return args->isEmpty() || !expectValue;
}

QVariant tokenValue(const SqlToken& t, const QList<remote::ParamValue>& params, bool* found)
{
    *found = true;
    switch (t.kind) {
    case SqlToken::Kind::Param: {
        // Compares through paramKey, so a marker "@A" finds a parameter sent as ":a"; the first
        // parameter that matches wins.
        const QString wanted = paramKey(t.text);
        for (const remote::ParamValue& p : params)
            if (paramKey(p.name) == wanted) return p.value;
        *found = false;
        // An unknown marker answers an invalid QVariant, which binds as null.
        return QVariant();
    }
    case SqlToken::Kind::Number:
    case SqlToken::Kind::String:
        return t.value;
    default:
        return QVariant(); // the word null
    }
}

} // namespace

QString paramKey(const QString& name)
{
    // Trims, lower-cases and strips any run of leading '@' or ':'; for example " @@Name " becomes
    // "name".
    QString k = name.trimmed().toLower();
    while (k.startsWith(u'@') || k.startsWith(u':'))
        k.remove(0, 1);
    return k;
}

QVariant SessionInfo::value(const QString& name) const
{
    // Names match case-insensitively.
    const QString n = name.toLower();
    if (n == u"userid") return userId;
    if (n == u"username") return userName;
    if (n == u"role") return role;
    if (n == u"tvknr") return tvkNr;
    if (n == u"languageid") return languageId;
    if (n == u"countryid") return countryId;
    if (n == u"konsnr") return konsNr;
    if (n == u"textlanguageid") return textLanguageId;
    // What the access policy grants the role, for server SQL that cannot ask it.
    if (n == u"seesallunits") return AccessPolicy::rights(role).seesAllUnits ? 1 : 0;
    if (n == u"writesallunits") return AccessPolicy::rights(role).writesAllUnits ? 1 : 0;
    if (n == u"seriesmode") return AccessPolicy::rights(role).nationalView ? 1 : 0;
    // An unknown name throws rather than binding null, so a misspelled ":ses_" marker fails the
    // statement.
    throw std::logic_error("unknown session value " + name.toStdString());
}

const TableColumn* TableSpec::find(const QString& fieldName) const
{
    // A linear, case-insensitive search; the first match wins. The pointer stays valid only while
    // columns is unchanged.
    for (const TableColumn& c : columns)
        if (c.field.name.compare(fieldName, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

FieldDesc field(const QString& name, FieldType type, int size, int flags)
{
    FieldDesc f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.flags = flags;
    return f;
}

void Registry::addStatement(StatementEntry entry)
{
    // Checked before the entry is taken over, so a refused entry is never stored.
    if (entry.scope && entry.scope->isSet() && !entry.sql.contains(QStringLiteral("{scope}")))
        throw std::logic_error("scoped statement without {scope} in its select: " + entry.text.toStdString());
    // Each entry lives on the heap so its address stays fixed while m_statements grows; both
    // hashes keep raw pointers to it.
    auto owned = std::make_unique<StatementEntry>(std::move(entry));
    const StatementEntry* e = owned.get();
    // Modules register apart: a text claimed twice would silently serve one module's answer to the other.
    if (e->kind == StatementEntry::Kind::Procedure) {
        // Procedures are keyed by their lower-cased name, and a second registration of the same
        // name throws.
        if (m_procedures.contains(e->text.toLower()))
            throw std::logic_error("statement registered twice: " + e->text.toStdString());
        m_procedures.insert(e->text.toLower(), e);
    } else {
        QList<SqlToken> tokens;
        // Catalogue texts go through the same tokenizer as client texts, so their shapes can be
        // compared.
        if (!tokenizeSql(e->text, &tokens)) throw std::logic_error("bad catalogue text " + e->text.toStdString());
        // The catalogue's own texts mark values with ":name" only ("null" there is a keyword): a
        // literal would match any value the client put in its place.
        for (const SqlToken& t : tokens) {
            if (t.kind == SqlToken::Kind::Number || t.kind == SqlToken::Kind::String)
                throw std::logic_error("literal value in catalogue text " + e->text.toStdString());
        }
        // Texts that differ only in their values share a shape, so two such registrations count as
        // duplicates.
        const auto shape = sqlShape(tokens);
        if (m_byShape.contains(shape)) throw std::logic_error("statement registered twice: " + e->text.toStdString());
        m_byShape.insert(shape, e);
    }
    // Ownership moves into m_statements only after the hash has accepted the pointer.
    m_statements.push_back(std::move(owned));
}

void Registry::addTable(TableSpec spec)
{
    const QString k = spec.name.toLower();
    // Table names are keyed lower-cased, so "Trials" and "trials" collide.
    if (m_tables.contains(k)) throw std::logic_error("table registered twice: " + spec.name.toStdString());
    // A scoped table's own select must say where the scope goes, or it would serve every unit's rows.
    if (spec.scope.isSet() && !spec.selectSql.isEmpty() && !spec.selectSql.contains(QStringLiteral("{scope}")))
        throw std::logic_error("scoped table without {scope} in its select: " + spec.name.toStdString());
    m_tables.insert(k, std::move(spec));
}

void Registry::addProvider(ProviderEntry entry)
{
    const auto k = key(entry.module, entry.name);
    if (m_providers.contains(k)) throw std::logic_error("provider registered twice: " + entry.name.toStdString());
    m_providers.insert(k, entry);
}

QVariant scalar(CallContext& ctx, const QString& sql, const BoundValues& values)
{
    QSqlQuery q = Database::run(ctx.db, sql, values, &ctx.session);
    return q.next() ? q.value(0) : QVariant();
}

void exec(CallContext& ctx, const QString& sql, const BoundValues& values)
{
    Database::run(ctx.db, sql, values, &ctx.session);
}

qint64 insert(CallContext& ctx, const QString& sql, const BoundValues& values)
{
    // An invalid lastInsertId converts to 0.
    return Database::run(ctx.db, sql, values, &ctx.session).lastInsertId().toLongLong();
}

void addMethod(Registry& r, const QString& module, const QString& name, std::function<QVariant(MethodCall&)> call,
               int minArgs, int maxArgs, bool beforeLogin)
{
    // Only call is set. A property read on such a method therefore falls back to call, and the
    // method has no setter.
    MethodEntry m;
    m.module = module;
    m.name = name;
    m.call = std::move(call);
    m.minArgs = minArgs;
    m.maxArgs = maxArgs;
    m.beforeLogin = beforeLogin;
    r.addMethod(std::move(m));
}

void Registry::addMethod(MethodEntry entry)
{
    const auto k = key(entry.module, entry.name);
    if (m_methods.contains(k)) throw std::logic_error("method registered twice: " + entry.name.toStdString());
    m_methods.insert(k, entry);
}

const ProviderEntry* Registry::provider(const QString& module, const QString& name) const
{
    auto it = m_providers.constFind(key(module, name));
    // Pointers into the hash's values; a later registration into the same hash may move them.
    return it == m_providers.constEnd() ? nullptr : &it.value();
}

const TableSpec* Registry::table(const QString& name) const
{
    auto it = m_tables.constFind(name.toLower());
    return it == m_tables.constEnd() ? nullptr : &it.value();
}

const MethodEntry* Registry::method(const QString& module, const QString& name) const
{
    auto it = m_methods.constFind(key(module, name));
    return it == m_methods.constEnd() ? nullptr : &it.value();
}

const StatementEntry* Registry::match(const QString& commandText, const QList<remote::ParamValue>& params,
                                      BoundValues* values) const
{
    // Cleared first, so a failed match leaves no values from an earlier call.
    values->clear();
    QList<SqlToken> tokens;
    if (!tokenizeSql(commandText, &tokens) || tokens.isEmpty()) return nullptr;

    // A stored procedure by name; its values come by name (bare name) or in call order (exec form).
    QString procName;
    QList<SqlToken> args;
    if (splitProcedureCall(tokens, &procName, &args)) {
        // A procedure name that is not registered falls through to the fixed statements below.
        if (const StatementEntry* e = m_procedures.value(procName)) {
            // The bare form is the name alone ("p") or "dbo . p".
            const bool bare = tokens.size() == 1 || (tokens.size() == 3 && tokens.at(0).text == u"dbo");
            if (bare) {
                // Binds each declared parameter the client sent, by name. Parameters sent but not
                // declared are ignored, and a declared parameter not sent stays unbound.
                for (const QString& p : e->procParams) {
                    for (const remote::ParamValue& pv : params)
                        if (paramKey(pv.name) == paramKey(p)) values->insert(paramKey(p), pv.value);
                }
                return e;
            }
            // More positional values than declared parameters refuses the text outright; it is not
            // tried as a fixed statement.
            if (args.size() > e->procParams.size()) return nullptr;
            for (qsizetype i = 0; i < args.size(); ++i) {
                bool found = false; // a marker without a parameter binds null
                const QVariant v = tokenValue(args.at(i), params, &found);
                // The i-th value binds to the i-th declared parameter; with [@a, @b], "exec p 5"
                // binds a=5 and leaves b unbound.
                values->insert(paramKey(e->procParams.at(i)), v);
            }
            return e;
        }
    }

    // A fixed statement: try the word null as keyword first, then as a value.
    int nulls = 0;
    for (const SqlToken& t : tokens)
        if (t.isNullWord()) ++nulls;
    // Bit k of the mask decides whether the k-th null word is a value. Two nulls try masks 0 to 3,
    // with mask 0 (both as keywords) first. More than four nulls try only mask 0.
    const quint32 combos = nulls > 4 ? 1u : (1u << nulls);
    for (quint32 mask = 0; mask < combos; ++mask) {
        const StatementEntry* e = m_byShape.value(sqlShape(tokens, mask));
        if (!e) continue;
        QList<SqlToken> pattern;
        // The value at position i binds under the name of the catalogue marker at position i of
        // the entry's own text.
        tokenizeSql(e->text, &pattern);
        int nullIndex = 0;
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            const SqlToken& t = tokens.at(i);
            bool isValue = t.isValue();
            // nullIndex counts null words in text order, so bit k meets the k-th one.
            if (t.isNullWord()) isValue = mask & (1u << nullIndex++);
            if (!isValue) continue;
            bool found = false; // a marker without a parameter binds null
            const QVariant v = tokenValue(t, params, &found);
            values->insert(paramKey(pattern.at(i).text), v);
        }
        // The first mask that finds an entry wins, and later masks are not tried.
        return e;
    }
    return nullptr;
}

} // namespace fennaro::appserver
