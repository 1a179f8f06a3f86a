// The norm module "rdmMidasNormer": the norm tables 01 to 13 as the norm editor
// edits them. Each table keeps its items in normNN_common, their texts in
// normNN_language (a row per language) and their fields per country in
// normNN_country (a row per country the item is active in).
//
// The edit providers serve an item joined with its text in the session's
// language and in its owner's language, and save such joined rows back into
// their tables in one transaction. The language and country providers answer
// the editor's known queries only. Who may change what (the role's norm right, the
// owner, language and country rules) is the access policy's (AccessPolicy.h), from the
// login session, never from what the client says about itself.

#include "AccessPolicy.h"
#include "AppServer.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "NormRanges.h"
#include "Providers.h"
#include "RemoteErrors.h"
#include "StoredValues.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

namespace fennaro::appserver {
namespace {
namespace norm_module {

using remote::DatabaseError;
using remote::DeltaKind;
using remote::FieldType;
using remote::ServerMethodError;

// The module name under which every provider and method of this file is registered. It is computed
// once, when the program's statics are set up.
const QString kNormer = kit::moduleName(kit::Module::Norms);

// --- the tables ---------------------------------------------------------------------

struct Column {
    // The field name the client uses, which is also the stored column's name.
    QString name;
    // Taken from the type letter in cols(); any letter other than I, F or B gives String.
    FieldType type;
    int size = 0; // text: the most characters the editor's field holds (0: not declared)
};

// One norm table as this module serves it: its two-digit number, the declared columns of its three
// tables, and the editor's two query texts. norms() leaves both queries empty; registerNormModule
// fills them in a copy through setQueries.
struct NormDef {
    QString nr;
    QList<Column> common;   // besides id, lsnnr, owner, udgaaet, startaar, slutaar, created, rettet
    QList<Column> language; // texts per language
    QList<Column> country;  // fields per country
    QString languageQuery;  // the editor's language query (its fields)
    QString countryQuery;   // the editor's country query
    // Example: nr "05" gives "norm05_languageId". The edit row carries this field as a fixed
    // integer (the text row's id).
    QString languageIdField() const
    {
        // The crop table's designers spelled this one differently; the client keeps the name.
        return nr == u"03" ? QStringLiteral("nom03_languageId") : QStringLiteral("norm%1_languageId").arg(nr);
    }
    // Example: nr "05" with part "common" gives "norm05_common". The part "common_id" gives the
    // column through which a language row points at its item.
    QString table(const char* part) const { return QStringLiteral("norm%1_%2").arg(nr, QLatin1String(part)); }
    // Only the declared common columns are searched, without regard to case. The columns every
    // table has (id, lsnnr, udgaaet, the years, the stamps) are not among them, so
    // hasCommon("lsnnr") is false.
    bool hasCommon(const QString& name) const
    {
        for (const Column& c : common)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    }
};

// "name T[size], ..." with T one of I (integer), F (float), S (string, size: its most characters), B (Boolean).
QList<Column> cols(const char* list)
{
    // The columns in the order listed. This order becomes the order of the fields in the edit row
    // and in the providers' statements.
    QList<Column> out;
    // Empty items are skipped, so an empty list such as norm09's common columns gives no columns
    // at all.
    for (const QString& item : QString::fromUtf8(list).split(u',', Qt::SkipEmptyParts)) {
        // simplified() trims and collapses the spaces, so " enhed S5" splits into "enhed" and
        // "S5".
        const QStringList p = item.simplified().split(u' ');
        // An item that is not exactly a name and a type is dropped silently.
        if (p.size() != 2) continue;
        // Only the type's first letter chooses the type. The size is read only for S: "S5" gives
        // 5, while a bare "S" gives mid(1) empty, toInt 0, meaning no declared size.
        const char t = p.at(1).at(0).toLatin1();
        out.append({p.at(0),
                    t == 'I'   ? FieldType::Integer
                    : t == 'F' ? FieldType::Float
                    : t == 'B' ? FieldType::Boolean
                               : FieldType::String,
                    t == 'S' ? p.at(1).mid(1).toInt() : 0});
    }
    return out;
}

// Built once, on the first call, and kept for the program's life. The entries are in the order 01
// to 13, which setQueries relies on when it pairs them with its arrays by position.
const QList<NormDef>& norms()
{
    static const QList<NormDef> defs = [] {
        QList<NormDef> d;
        // Appends one table's definition. Its three lists are parsed by cols() in the notation
        // that function reads.
        auto add = [&d](const char* nr, const char* common, const char* language, const char* country) {
            NormDef n;
            n.nr = QString::fromLatin1(nr);
            n.common = cols(common);
            n.language = cols(language);
            n.country = cols(country);
            d.append(n);
        };
        add("01", "grp I, enhed S5, progrbet S16, vaegt S16, tficropid I, bayerkode S11, scale_id I, latin S46",
            "lsnbet S40, beskriv1 S30",
            "normpct F, bgrp I, stadiumnormalid I, UdbytteParameter S, FeedGroup S, FeedCode S");
        add("02", "progrbet S16, enhed S5, foradler S16",
            "lsnbet S30, sorttype S30, sorttyp2 S30, tidl_hed S30, afstam S55",
            "ANMLDNR S, FORADBET S, ANMNAVN S, AFPROV S, SORTSLST S");
        add("03",
            "grp I, enhed S2, npct F, ppct F, kpct F, mgpct F, cupct F, spct F, napct F, bpct F, mnpct F, ppctv F, "
            "mgpcttot F, spcttot F, caco3 F, sepct F",
            "lsnbet S25, beskriv1 S25", "FIRMA S");
        // An empty country list ("") gives a country table with only id, countryId and lsnnr.
        add("04",
            "nkgt F, pkgt F, kkgt F, mgkgt F, cugt F, skgt F, nakgt F, bgt F, mngt F, caco3kgt F, enhed S3, orgnkgt F",
            "lsnbet S30", "");
        add("05", "grp I, enhed S30, enhed_1000 S30, farekl S100, firma S50, basismiddel B", "lsnbet S60",
            "productid S, pris F");
        add("06", "grp I", "lsnbet S30, beskriv1 S30, enhed S5", "firma S");
        add("07",
            "grp I, niveau S6, beregn S3, stdflad I, min I, max I, dec I, sort I, fraktion S30, gana S1, lsdvalg S3, "
            "vgtvar S1, formater S5, latin S46, bayerkode S11, steins I, vbredde F, brgntype S1, scale_id I",
            "lsnbet S30, beskriv1 S30, beskriv2 S40, beskriv3 S13, beskriv4 S50, beskriv5 S64",
            "sortinfo S, labnr S, pose S, varcode S");
        add("08", "scale_id I, stadium S5", "lsnbet S120, decbet S40, bbch S215", "");
        // Tables 09, 10 and 13 declare no common columns of their own. Their edit row holds the
        // fixed fields, udgaaet, the years and the texts.
        add("09", "", "lsnbet S40", "");
        add("10", "", "lsnbet S30", "");
        add("11", "", "lsnbet S30, afsnits_navn S50, tekst S1830", "");
        add("12",
            "parcford_kode I, splitplot S3, latinized S3, antgent I, raekker I, maxf1 I, maxf2 I, maxf3 I, maxf4 I, "
            "antfak I, mingent I, maxgent I, fastrk S3, pcvldes S3",
            "lsnbet S52, parcford S12", "");
        add("13", "", "lsnbet S60", "");
        return d;
    }();
    return defs;
}

// Matches "norm" plus the number without regard to case, so "NORM05" finds table 05. "norm5" or
// "norm05_common" give nullptr. The pointer is into the static list and stays valid.
const NormDef* normByTable(const QString& table)
{
    for (const NormDef& n : norms())
        if (table.compare(QStringLiteral("norm") + n.nr, Qt::CaseInsensitive) == 0) return &n;
    return nullptr;
}

// A field with no declared size, written by default (FlagInUpdate).
FieldDesc fd(const QString& name, FieldType type, int flags = remote::FlagInUpdate)
{
    return field(name, type, 0, flags);
}

// A field sent to the client and never written.
constexpr int kReadOnly = remote::FlagReadOnly;
// The id the server assigns to a new row. It is also used to find the row when it is saved.
constexpr int kAutoKey = remote::FlagKey | remote::FlagInWhere | remote::FlagAutoKey;

using kit::now;

// Every query here goes through this, passing the login session. The statements' :ses_ parameters,
// such as :ses_textLanguageId, are never bound by the callers themselves.
QSqlQuery run(CallContext& ctx, const QString& sql, const BoundValues& values = {})
{
    return Database::run(ctx.db, sql, values, &ctx.session);
}

// A field's caption as the editor's panel labels it, in the session's language; the field's
// name when it has none. Country fields are labelled under ".country.".
QString caption(CallContext& ctx, const QString& nr, const QString& field, bool countryField = false)
{
    // Example: nr "07" and field "min" give "cdNorm07_edit.min"; the country field "pose" gives
    // "cdNorm07_edit.country.pose".
    const QString key =
        QStringLiteral("cdNorm%1_edit.%2%3").arg(nr, countryField ? QStringLiteral("country.") : QString(), field);
    // The name is matched without regard to case. Only the session's language or 'da' qualify, and
    // the session's row sorts first (its comparison is true, ordered DESC). Empty texts and "_"
    // are skipped, so a blank translation falls back to the Danish one.
    QSqlQuery q = run(ctx,
                      QStringLiteral("SELECT text FROM language_strings WHERE application_module = 'frmNormEdit' AND "
                                     "lower(text_name) = lower(:k) AND languageid IN (:ses_textLanguageId, 'da') AND "
                                     "text NOT IN ('', '_') ORDER BY languageid = :ses_textLanguageId DESC LIMIT 1"),
                      {{QStringLiteral("k"), key}});
    // With no row in either language, the field's own name is shown.
    return q.next() ? q.value(0).toString() : field;
}

// The refusal of a value outside what the field means (NormRanges.h), naming the field.
QString rangeRefusal(CallContext& ctx, const QString& nr, const QString& field, const QVariant& value,
                     bool countryField = false)
{
    // A field with no range in NormRanges.h, or a value inside its range, gives no refusal (an
    // empty text).
    const std::optional<remote::NormRange> range = remote::normRange(nr, field);
    if (!range || !remote::outsideNormRange(*range, value)) return {};
    const QString name = caption(ctx, nr, field, countryField);
    bool number = false;
    // number is set to whether the value reads as a number at all; d is the number when there is
    // one.
    const std::optional<double> d = remote::normNumber(value, &number);
    // A value that is no number at all is refused first, before any range is named.
    if (!number)
        return kit::text(ctx, QStringLiteral("string.normNotANumber"), QStringLiteral("\"%1\" skal være et tal."),
                         {name});
    // For a range marked upperOpen, a value below min is refused as negative. Any other value
    // outside the range names both limits, printed with up to 12 significant digits: 0.5 shows as
    // "0.5" and 100 as "100".
    if (range->upperOpen && d && *d < range->min)
        return kit::text(ctx, QStringLiteral("string.normNotNegative"), QStringLiteral("\"%1\" kan ikke være negativ."),
                         {name});
    return kit::text(ctx, QStringLiteral("string.normOutOfRange"), QStringLiteral("\"%1\" skal være mellem %2 og %3."),
                     {name, QString::number(range->min, 'g', 12), QString::number(range->max, 'g', 12)});
}

// The database would not start a save (another save holds it).
QString normNoTransactionText(CallContext& ctx)
{
    // Used wherever ctx.db.transaction() returns false, before anything is written.
    return kit::text(ctx, QStringLiteral("string.normIngenTransaktion"),
                     QStringLiteral("Databasen kunne ikke begynde at gemme. Prøv igen."));
}

// The country's default language; empty for a country not in countries. It gives both the owner's
// text language and the session country's own language.
QString countryLanguage(CallContext& ctx, const QString& country)
{
    QSqlQuery q = run(ctx, QStringLiteral("SELECT default_languageid FROM countries WHERE countryid = :c"),
                      {{QStringLiteral("c"), country}});
    return q.next() ? q.value(0).toString() : QString();
}

// --- the edit providers -----------------------------------------------------------------

// Where a field of the joined edit row lives.
struct EditColumn {
    // Key is the id that finds the item. Fixed is sent but any change is refused. Common is a
    // column of normNN_common. Text is a column of the language row in the session's language.
    // OwnerText is the same column in the owner's language.
    enum Kind { Key, Fixed, Common, Text, OwnerText } kind;
    // The stored column. It stays empty for Fixed fields, which are never written.
    QString column;
    FieldType type;
    int size = 0;
};

// Maps each field of the edit row, in lower case, to where it is stored. Lookups lower-case the
// client's field name, so case does not matter.
QHash<QString, EditColumn> editColumns(const NormDef& n)
{
    QHash<QString, EditColumn> m;
    auto put = [&m](const QString& name, EditColumn c) { m.insert(name.toLower(), c); };
    put(QStringLiteral("id"), {EditColumn::Key, QStringLiteral("id"), FieldType::Integer});
    put(QStringLiteral("owner"), {EditColumn::Fixed, {}, FieldType::String});
    put(QStringLiteral("lsnnr"), {EditColumn::Fixed, {}, FieldType::String});
    put(QStringLiteral("languageid"), {EditColumn::Fixed, {}, FieldType::String});
    // The text row's id (l.id in the select) is read-only, so it is Fixed here.
    put(n.languageIdField(), {EditColumn::Fixed, {}, FieldType::Integer});
    put(QStringLiteral("created"), {EditColumn::Fixed, {}, FieldType::DateTime});
    put(QStringLiteral("rettet"), {EditColumn::Fixed, {}, FieldType::DateTime});
    // Table 06 keeps its years as floats; every other table keeps them as integers.
    const FieldType yearType = n.nr == u"06" ? FieldType::Float : FieldType::Integer;
    put(QStringLiteral("udgaaet"), {EditColumn::Common, QStringLiteral("udgaaet"), FieldType::String, 3});
    put(QStringLiteral("startaar"), {EditColumn::Common, QStringLiteral("startaar"), yearType});
    put(QStringLiteral("slutaar"), {EditColumn::Common, QStringLiteral("slutaar"), yearType});
    for (const Column& c : n.common)
        put(c.name, {EditColumn::Common, c.name, c.type, c.size});
    for (const Column& c : n.language) {
        put(c.name, {EditColumn::Text, c.name, c.type, c.size});
        // Only lsnbet and beskriv1 have an owner's copy. Example: "ownerlsnbet" maps to OwnerText
        // on column lsnbet.
        if (c.name == u"lsnbet" || c.name == u"beskriv1")
            put(QStringLiteral("owner") + c.name, {EditColumn::OwnerText, c.name, c.type, c.size});
    }
    return m;
}

// The edit provider's table: an item joined with its text in the session's language and in its
// owner's language. It is saved by applyHandler, which spreads a row over the common table and the
// language rows.
TableSpec editSpec(const NormDef& n)
{
    TableSpec spec;
    // Example: table 05 gives "norm.norm05_edit".
    spec.name = QStringLiteral("norm.") + n.table("edit");
    spec.table = n.table("common");
    QStringList select;
    // Appends a select expression under its quoted field name together with the matching column
    // description. This keeps the select list and spec.columns in the same order.
    auto out = [&](const QString& expr, const QString& name, FieldType type, int flags, int size = 0) {
        select.append(expr + QStringLiteral(" AS \"") + name + u'"');
        spec.columns.append({field(name, type, size, flags), {}});
    };
    const FieldType yearType = n.nr == u"06" ? FieldType::Float : FieldType::Integer;
    out(QStringLiteral("c.id"), QStringLiteral("id"), FieldType::Integer, kAutoKey);
    out(QStringLiteral("c.owner"), QStringLiteral("owner"), FieldType::String, kReadOnly);
    out(QStringLiteral("c.lsnnr"), QStringLiteral("lsnnr"), FieldType::String, kReadOnly);
    // The session's text language is bound as a parameter, not read from a stored column.
    out(QStringLiteral(":ses_textLanguageId"), QStringLiteral("languageid"), FieldType::String, kReadOnly);
    // Null when the item has no text row in the session's language, since that table is LEFT
    // JOINed.
    out(QStringLiteral("l.id"), n.languageIdField(), FieldType::Integer, kReadOnly);
    for (const Column& c : n.common)
        out(QStringLiteral("c.") + c.name, c.name, c.type, remote::FlagInUpdate, c.size);
    for (const Column& c : n.language) {
        out(QStringLiteral("l.") + c.name, c.name, c.type, remote::FlagInUpdate, c.size);
        if (c.name == u"lsnbet" || c.name == u"beskriv1")
            out(QStringLiteral("o.") + c.name, QStringLiteral("owner") + c.name, c.type, remote::FlagInUpdate, c.size);
    }
    out(QStringLiteral("c.udgaaet"), QStringLiteral("udgaaet"), FieldType::String, remote::FlagInUpdate, 3);
    out(QStringLiteral("c.startaar"), QStringLiteral("startaar"), yearType, remote::FlagInUpdate);
    out(QStringLiteral("c.slutaar"), QStringLiteral("slutaar"), yearType, remote::FlagInUpdate);
    out(QStringLiteral("c.created"), QStringLiteral("created"), FieldType::DateTime, kReadOnly);
    out(QStringLiteral("c.rettet"), QStringLiteral("rettet"), FieldType::DateTime, kReadOnly);
    // The varieties are listed per crop group unless all groups are asked for.
    const QString where =
        n.nr == u"02" ? QStringLiteral(" WHERE (:pProgrbetAll = 'Ja' OR c.progrbet = :pProgrbet)") : QString();
    // Every join is a LEFT JOIN, so an item with no text row in either language is still listed,
    // with null texts. %5 is norm02's crop-group filter, or nothing for the other tables.
    spec.selectSql = QStringLiteral("SELECT %1 FROM %2 c LEFT JOIN %3 l ON l.%4 = c.id AND l.languageid = "
                                    ":ses_textLanguageId LEFT JOIN countries oc ON oc.countryid = c.owner LEFT JOIN "
                                    "%3 o ON o.%4 = c.id AND o.languageid = oc.default_languageid%5 ORDER BY c.lsnnr")
                         .arg(select.join(QStringLiteral(", ")), n.table("common"), n.table("language"),
                              n.table("common_id"), where);
    // Checked before applyHandler runs.
    spec.writeCheck = AccessPolicy::normEditRefusal;
    // n is captured by value, so the handler keeps its own copy of the table's definition.
    spec.applyHandler = [n](CallContext& ctx, const remote::Delta& delta, int maxErrors) {
        // Each field of the delta is resolved once. An unknown field throws before a transaction
        // is begun, so nothing is written.
        const QHash<QString, EditColumn> columns = editColumns(n);
        QList<EditColumn> fieldCols;
        int idField = -1;
        for (int i = 0; i < delta.fields.size(); ++i) {
            const auto it = columns.constFind(delta.fields.at(i).toLower());
            if (it == columns.constEnd())
                throw DatabaseError(QStringLiteral("Field %1 is not in norm%2").arg(delta.fields.at(i), n.nr));
            if (it->kind == EditColumn::Key) idField = i;
            fieldCols.append(*it);
        }
        // Without the id there is no way to find the item, so the whole delta is refused.
        if (idField < 0) throw DatabaseError(QStringLiteral("The delta of norm%1 holds no key field").arg(n.nr));

        remote::ApplyResult result;
        // Records a refused row with its code (1 stale, 2 refused) and counts it. Any count above
        // zero rolls back the whole save at the end.
        auto refuse = [&result](const remote::DeltaRow& r, int code, const QString& message) {
            result.errors.append({r.row, code, message, r.kind});
            ++result.errorCount;
        };
        // The default language of the session's own country. It is read once, outside the
        // transaction, for the text rule.
        const QString ownLanguage = countryLanguage(ctx, ctx.session.countryId);
        if (!ctx.db.transaction()) throw DatabaseError(normNoTransactionText(ctx));
        try {
            for (const remote::DeltaRow& r : delta.rows) {
                // A negative maxErrors sets no limit. With maxErrors 2, the loop stops once a
                // third row has been refused; the save is rolled back either way.
                if (maxErrors >= 0 && result.errorCount > maxErrors) break;
                // Items are made by addNorm and never deleted, so only Modify rows are taken.
                if (r.kind != DeltaKind::Modify) {
                    refuse(r, 2,
                           kit::text(ctx, QStringLiteral("string.normNoInsertDelete"),
                                     QStringLiteral("Normemner oprettes med \"Opret\" og slettes aldrig.")));
                    continue;
                }
                // The id the client read finds the item.
                const QVariant id = r.oldValues.at(idField);
                QSqlQuery item =
                    run(ctx, QStringLiteral("SELECT owner, lsnnr FROM %1 WHERE id = :id").arg(n.table("common")),
                        {{QStringLiteral("id"), id}});
                // The item is gone, so the row is answered as stale (code 1).
                if (!item.next()) {
                    refuse(r, 1, kit::staleMessage(ctx.session));
                    continue;
                }
                const QString owner = item.value(0).toString();
                // Empty when the owner is not a known country; that empty language is then used
                // for the owner's text.
                const QString ownerLanguage = countryLanguage(ctx, owner);
                // Changed values by table: the common row, the text in the session's language, the owner's text.
                QStringList commonSets, commonWhere;
                // The id is bound here. Every changed column adds its new value as v<i> and its
                // read value as o<i>, so the names never collide.
                BoundValues commonValues{{QStringLiteral("id"), id}};
                // language -> changed columns, their new values (":col") and read values (":o_col")
                QHash<QString, QPair<QStringList, BoundValues>> texts;
                QHash<QString, QVariant> newCommon; // changed common column (lower case) -> new value
                QString refusal;
                // Only changed fields are looked at, and the first refusal ends the loop.
                for (int i = 0; i < fieldCols.size() && refusal.isEmpty(); ++i) {
                    if (!r.changed.value(i)) continue;
                    const EditColumn& c = fieldCols.at(i);
                    // Declared type and size, then the norm's range for common columns. Key and
                    // Fixed fields skip these checks and are refused in the switch below.
                    if (c.kind != EditColumn::Key && c.kind != EditColumn::Fixed) {
                        refusal =
                            valueRefusal(ctx.session, field(delta.fields.at(i), c.type, c.size, 0), r.newValues.at(i));
                        if (refusal.isEmpty() && c.kind == EditColumn::Common)
                            refusal = rangeRefusal(ctx, n.nr, c.column, r.newValues.at(i));
                        if (!refusal.isEmpty()) break;
                    }
                    const QString mark = QStringLiteral("v%1").arg(i);
                    const QString old = QStringLiteral("o%1").arg(i);
                    // Both values are converted by the column's type, the new one for SET and the
                    // read one for the WHERE.
                    const QVariant value = Database::toSql(r.newValues.at(i), c.type);
                    const QVariant oldValue = Database::toSql(r.oldValues.at(i), c.type);
                    switch (c.kind) {
                    case EditColumn::Key:
                    // Any change to the id or a fixed field is refused, naming the field's
                    // caption.
                    case EditColumn::Fixed:
                        refusal = kit::text(ctx, QStringLiteral("string.normFieldFixed"),
                                            QStringLiteral("\"%1\" kan ikke ændres."),
                                            {caption(ctx, n.nr, delta.fields.at(i))});
                        break;
                    case EditColumn::Common:
                        // The owner rule for common columns. A refusal here stops the loop at its
                        // next turn.
                        refusal = AccessPolicy::normCommonRefusal(ctx.session, owner);
                        // Kept in lower case for the order check, which looks up the names
                        // NormRanges gives.
                        newCommon.insert(c.column.toLower(), value);
                        commonSets.append(QStringLiteral("\"%1\" = :%2").arg(c.column, mark));
                        // A number is compared within rounding (null only to null), so another
                        // person's number is never written over unseen.
                        if (c.type == FieldType::Float) {
                            // Example: stored 12.5 and read 12.5000000001 differ by 1e-10, within
                            // 1e-9 × 13.5, so the row still matches. The null test has its own
                            // parameter q<i>, which is bound to the same read value.
                            const QString oldNull = QStringLiteral("q%1").arg(i);
                            commonWhere.append(QStringLiteral("((\"%1\" IS NULL AND :%2 IS NULL) OR abs(\"%1\" - "
                                                              ":%3) <= 0.000000001 * (abs(\"%1\") + 1))")
                                                   .arg(c.column, oldNull, old));
                            commonValues.insert(oldNull, oldValue);
                        } else {
                            // IS matches equal values and also null to null, so a column read as
                            // null still matches a stored null.
                            commonWhere.append(QStringLiteral("\"%1\" IS :%2").arg(c.column, old));
                        }
                        commonValues.insert(mark, value);
                        commonValues.insert(old, oldValue);
                        break;
                    case EditColumn::Text:
                    case EditColumn::OwnerText: {
                        // Text fields are written in the session's language and owner texts in the
                        // owner's language, each under its own text rule.
                        const QString language =
                            c.kind == EditColumn::Text ? ctx.session.textLanguageId : ownerLanguage;
                        refusal = AccessPolicy::normTextRefusal(ctx.session, owner, language, ownLanguage);
                        // The changed columns are grouped per language, so each language row gets
                        // one UPDATE.
                        auto& t = texts[language];
                        t.first.append(c.column);
                        t.second.insert(c.column, value);
                        t.second.insert(QStringLiteral("o_") + c.column, oldValue);
                        break;
                    }
                    }
                }
                // Fields that keep an order (the years, a parameter's limits) are checked with the
                // stored value of the one not changed.
                for (const auto& [low, high] : remote::normOrderedFields(n.nr)) {
                    if (!refusal.isEmpty()) break;
                    if (!newCommon.contains(low) && !newCommon.contains(high)) continue;
                    QSqlQuery st = run(ctx,
                                       QStringLiteral("SELECT \"%1\", \"%2\" FROM %3 WHERE id = :id")
                                           .arg(low, high, n.table("common")),
                                       {{QStringLiteral("id"), id}});
                    // The item is gone; the writes below then find no row and answer it as stale.
                    if (!st.next()) break;
                    const QVariant lo = newCommon.contains(low) ? newCommon.value(low) : st.value(0);
                    const QVariant hi = newCommon.contains(high) ? newCommon.value(high) : st.value(1);
                    if (lo.isNull() || hi.isNull() || lo.toDouble() <= hi.toDouble()) continue;
                    refusal = kit::text(ctx, QStringLiteral("string.normOrder"),
                                        QStringLiteral("\"%1\" kan ikke være mindre end \"%2\"."),
                                        {caption(ctx, n.nr, high), caption(ctx, n.nr, low)});
                }
                // A refused row writes nothing. The remaining rows are still checked, so every
                // refusal is reported, but the save is rolled back at the end.
                if (!refusal.isEmpty()) {
                    refuse(r, 2, refusal);
                    continue;
                }
                // Another person's change since the row was read: the stored values of the
                // changed fields that no longer hold what was read, so both can be shown.
                auto storedConflicts = [&]() {
                    QVariantMap out;
                    for (int i = 0; i < fieldCols.size(); ++i) {
                        if (!r.changed.value(i)) continue;
                        const EditColumn& c = fieldCols.at(i);
                        QSqlQuery q;
                        if (c.kind == EditColumn::Common) {
                            q = run(
                                ctx,
                                QStringLiteral("SELECT \"%1\" FROM %2 WHERE id = :id").arg(c.column, n.table("common")),
                                {{QStringLiteral("id"), id}});
                        } else if (c.kind == EditColumn::Text || c.kind == EditColumn::OwnerText) {
                            q = run(ctx,
                                    QStringLiteral("SELECT \"%1\" FROM %2 WHERE %3 = :id AND languageid = :lang")
                                        .arg(c.column, n.table("language"), n.table("common_id")),
                                    {{QStringLiteral("id"), id},
                                     {QStringLiteral("lang"),
                                      c.kind == EditColumn::Text ? ctx.session.textLanguageId : ownerLanguage}});
                        } else {
                            continue;
                        }
                        const QVariant stored = q.next() ? q.value(0) : QVariant();
                        const QVariant read = Database::toSql(r.oldValues.at(i), c.type);
                        const bool same =
                            (stored.isNull() && read.isNull()) ||
                            (!stored.isNull() && !read.isNull() &&
                             (c.type == FieldType::Float ? qFuzzyCompare(stored.toDouble() + 1, read.toDouble() + 1)
                                                         : stored.toString() == read.toString()));
                        if (!same) out.insert(delta.fields.at(i), Database::fromSql(stored, c.type));
                    }
                    return out;
                };
                // One stamp serves as rettet on the item and as the value sent back to the client.
                const QString stamp = now();
                // The common row is written only if it still holds every read value. Zero rows
                // affected means it is gone or changed, so the texts of that row are not written.
                if (!commonSets.isEmpty()) {
                    commonSets.append(QStringLiteral("rettet = :now"));
                    commonValues.insert(QStringLiteral("now"), stamp);
                    const QString where = (QStringList{QStringLiteral("id = :id")} + commonWhere).join(u" AND ");
                    QSqlQuery q = run(ctx,
                                      QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                          .arg(n.table("common"), commonSets.join(u", "), where),
                                      commonValues);
                    if (q.numRowsAffected() != 1) {
                        refuse(r, 1, kit::staleMessage(ctx.session));
                        result.errors.last().current = storedConflicts();
                        continue;
                    }
                }
                bool stale = false;
                // Each language row is written only where every changed column still holds what
                // was read.
                for (auto it = texts.cbegin(); it != texts.cend() && !stale; ++it) {
                    BoundValues v = it.value().second;
                    v.insert(QStringLiteral("cid"), id);
                    v.insert(QStringLiteral("lang"), it.key());
                    QStringList sets, marks, same;
                    // True only if every changed column was read as null or absent, which is what
                    // a text row that did not exist looks like.
                    bool readNothing = true; // the item had no text in this language when it was read
                    for (const QString& column : it.value().first) {
                        sets.append(QStringLiteral("\"%1\" = :%1").arg(column));
                        marks.append(u':' + column);
                        same.append(QStringLiteral("\"%1\" IS :o_%1").arg(column));
                        const QVariant old = v.value(QStringLiteral("o_") + column);
                        readNothing = readNothing && (!old.isValid() || old.isNull());
                    }
                    // A text is written over the value it was read with only, as every other field.
                    QSqlQuery u =
                        run(ctx,
                            QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :cid AND languageid = :lang AND %4")
                                .arg(n.table("language"), sets.join(u", "), n.table("common_id"), same.join(u" AND ")),
                            v);
                    // The language row was written, so the next language follows.
                    if (u.numRowsAffected() == 1) continue;
                    // If a row exists but differs, or no row exists although text was read,
                    // someone else changed or removed it, and the row is stale. Only a row that
                    // was never there is inserted, with the changed columns alone.
                    QSqlQuery has = run(ctx,
                                        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :cid AND languageid = :lang")
                                            .arg(n.table("language"), n.table("common_id")),
                                        v);
                    if (has.next() || !readNothing) {
                        stale = true;
                        break;
                    }
                    // A language without a row for the item gets one.
                    run(ctx,
                        QStringLiteral("INSERT INTO %1 (%2, languageid, %3) VALUES (:cid, :lang, %4)")
                            .arg(n.table("language"), n.table("common_id"), it.value().first.join(u", "),
                                 marks.join(u", ")),
                        v);
                }
                // Stale text: the row is refused with the stored values. Its common update remains
                // only until the rollback at the end.
                if (stale) {
                    refuse(r, 1, kit::staleMessage(ctx.session));
                    result.errors.last().current = storedConflicts();
                    continue;
                }
                // A changed text changes the item too; the editor shows the stamp it was given.
                if (commonSets.isEmpty() && !texts.isEmpty())
                    run(ctx, QStringLiteral("UPDATE %1 SET rettet = :now WHERE id = :id").arg(n.table("common")),
                        {{QStringLiteral("now"), stamp}, {QStringLiteral("id"), id}});
                // The client gets the new rettet for each row that wrote anything. A row with no
                // changed fields writes nothing and gets no stamp.
                if (!commonSets.isEmpty() || !texts.isEmpty())
                    result.keys.append(
                        {r.row, QStringLiteral("rettet"), Database::fromSql(stamp, FieldType::DateTime)});
            }
        } catch (...) {
            // Any throw, from a query or a refusal text, undoes every row of this save before it
            // is rethrown.
            ctx.db.rollback();
            throw;
        }
        // A save is all or nothing: one refused row rolls back every other row. The refusals are
        // returned as the answer.
        if (result.errorCount > 0) {
            ctx.db.rollback();
        } else if (!ctx.db.commit()) {
            // Nothing of it is stored, and the next save starts afresh.
            ctx.db.rollback();
            throw DatabaseError(kit::text(ctx, QStringLiteral("string.normAendringerIkkeGemt"),
                                          QStringLiteral("Ændringerne kunne ikke gemmes.")));
        }
        return result;
    };
    return spec;
}

// --- the language and country providers ------------------------------------------------

// The plain table save after a check of every row against the owner rules.
using RowCheck = std::function<QString(CallContext&, const remote::Delta&, const remote::DeltaRow&)>;

// Wraps a plain table save. Every row is checked first, including rows beyond maxErrors. Only if
// none is refused does applyDelta save the delta with plain, which has no applyHandler or
// writeCheck of its own.
std::function<remote::ApplyResult(CallContext&, const remote::Delta&, int)> checkedApply(const TableSpec& plain,
                                                                                         RowCheck check)
{
    return [plain, check](CallContext& ctx, const remote::Delta& delta, int maxErrors) {
        remote::ApplyResult refused;
        for (const remote::DeltaRow& r : delta.rows) {
            const QString refusal = check(ctx, delta, r);
            if (refusal.isEmpty()) continue;
            refused.errors.append({r.row, 2, refusal, r.kind});
            ++refused.errorCount;
        }
        // Nothing is written when any row may not be.
        if (refused.errorCount > 0) return refused;
        // Every row passed its check; the ordinary save applies the delta with its own read-value
        // comparisons.
        return applyDelta(ctx, plain, delta, maxErrors);
    };
}

// Finds a field by name without regard to case and gives its read or new value. An unknown name,
// or a row shorter than the fields, gives an invalid QVariant.
QVariant deltaValue(const remote::Delta& delta, const remote::DeltaRow& r, const QString& name, bool old)
{
    for (int i = 0; i < delta.fields.size(); ++i)
        if (delta.fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return old ? r.oldValues.value(i) : r.newValues.value(i);
    return {};
}

// The language provider for one table: its language rows as plain rows, with texts written per row
// and languageId never written. The client's language query is registered as a statement whose
// rows are saved through this spec.
void registerLanguage(Registry& reg, const NormDef& n)
{
    TableSpec plain;
    plain.name = QStringLiteral("norm.") + n.table("language");
    plain.table = n.table("language");
    plain.columns.append({fd(QStringLiteral("id"), FieldType::Integer, kAutoKey), {}});
    // The client's field languageId is stored in column languageid.
    plain.columns.append(
        {fd(QStringLiteral("languageId"), FieldType::String, kReadOnly), QStringLiteral("languageid")});
    QStringList names;
    // Texts are compared with the values they were read with, as every written field.
    for (const Column& c : n.language) {
        plain.columns.append({field(c.name, c.type, c.size), {}});
        names.append(c.name);
    }
    // spec is plain plus the checks. checkedApply keeps plain, so the plain save does not recurse
    // into this handler.
    TableSpec spec = plain;
    spec.writeCheck = AccessPolicy::normEditRefusal;
    spec.applyHandler =
        checkedApply(plain, [n](CallContext& ctx, const remote::Delta& delta, const remote::DeltaRow& r) {
            // The language rows per item are made by addNorm and syncroniseNorm05, so inserts and
            // deletes are refused here.
            if (r.kind != DeltaKind::Modify)
                return kit::text(ctx, QStringLiteral("string.normLanguageRowsKept"),
                                 QStringLiteral("Teksterne gemmes pr. sprog; rækker tilføjes eller slettes ikke her."));
            // The owner and language come from the stored row found by the read id, not from what
            // the client sent.
            QSqlQuery q =
                run(ctx,
                    QStringLiteral("SELECT c.owner, l.languageid FROM %1 l JOIN %2 c ON c.id = l.%3 WHERE l.id = :id")
                        .arg(n.table("language"), n.table("common"), n.table("common_id")),
                    {{QStringLiteral("id"), deltaValue(delta, r, QStringLiteral("id"), true)}});
            if (!q.next()) return QString(); // the save itself reports the missing row
            // The text rule gets the item's owner, the row's stored language and the session
            // country's language.
            return AccessPolicy::normTextRefusal(ctx.session, q.value(0).toString(), q.value(1).toString(),
                                                 countryLanguage(ctx, ctx.session.countryId));
        });
    reg.addTable(spec);

    StatementEntry e;
    e.kind = StatementEntry::Kind::Text;
    // The text the client sends, matched as a whole. Example for table 06: "select id, languageId,
    // lsnbet,beskriv1,enhed from norm06_language where norm06_common_id=:pCommon_id".
    e.text = QStringLiteral("select id, languageId, %1 from %2 where %3=:pCommon_id")
                 .arg(n.languageQuery, n.table("language"), n.table("common_id"));
    // The rows come out in the order of languages.id rather than by language code.
    e.sql = QStringLiteral("SELECT l.id, l.languageid AS languageId, %1 FROM %2 l JOIN languages g ON g.languageid = "
                           "l.languageid WHERE l.%3 = :pCommon_id ORDER BY g.id")
                .arg(names.join(QStringLiteral(", ")), n.table("language"), n.table("common_id"));
    // The declared result fields are those of plain: id, languageId, then the texts.
    for (const TableColumn& c : plain.columns)
        e.fields.append(c.field);
    e.updateTable = spec.name;
    reg.addStatement(e);
}

// The country provider for one table: a row per country an item is active in, with its country
// fields. Rows are added and changed after the owner and country checks, never deleted.
void registerCountry(Registry& reg, const NormDef& n)
{
    TableSpec plain;
    plain.name = QStringLiteral("norm.") + n.table("country");
    plain.table = n.table("country");
    plain.columns.append({fd(QStringLiteral("id"), FieldType::Integer, kAutoKey), {}});
    // Unlike languageId, countryId and lsnnr are writable, so a new country row can name both. A
    // changed row is refused below.
    plain.columns.append({fd(QStringLiteral("countryId"), FieldType::String), QStringLiteral("countryid")});
    plain.columns.append({fd(QStringLiteral("lsnnr"), FieldType::String), {}});
    QStringList names;
    for (const Column& c : n.country) {
        plain.columns.append({field(c.name, c.type, c.size), {}});
        names.append(QStringLiteral("k.") + c.name);
    }
    TableSpec spec = plain;
    spec.writeCheck = AccessPolicy::normEditRefusal;
    spec.applyHandler =
        checkedApply(plain, [n](CallContext& ctx, const remote::Delta& delta, const remote::DeltaRow& r) {
            if (r.kind == DeltaKind::Delete)
                return kit::text(ctx, QStringLiteral("string.normCountryRowKept"),
                                 QStringLiteral("Et normemnes landerække slettes aldrig."));
            // Each field of a new row, and each changed field of a modified row, is checked
            // against the norm's range under its country caption.
            for (int i = 0; i < delta.fields.size(); ++i)
                if (r.kind == DeltaKind::Insert || r.changed.value(i))
                    if (QString why = rangeRefusal(ctx, n.nr, delta.fields.at(i), r.newValues.value(i), true);
                        !why.isEmpty())
                        return why;
            QString country, lsnnr;
            if (r.kind == DeltaKind::Insert) {
                // A new row's country and item are the values it brings.
                country = deltaValue(delta, r, QStringLiteral("countryId"), false).toString();
                lsnnr = deltaValue(delta, r, QStringLiteral("lsnnr"), false).toString();
            } else {
                // The row's country and item are the stored ones, and they do not change.
                QSqlQuery q =
                    run(ctx, QStringLiteral("SELECT countryid, lsnnr FROM %1 WHERE id = :id").arg(n.table("country")),
                        {{QStringLiteral("id"), deltaValue(delta, r, QStringLiteral("id"), true)}});
                if (!q.next()) return QString(); // the save itself reports the missing row
                country = q.value(0).toString();
                lsnnr = q.value(1).toString();
                for (int i = 0; i < delta.fields.size(); ++i)
                    if (r.changed.value(i) && (delta.fields.at(i).compare(u"countryId", Qt::CaseInsensitive) == 0 ||
                                               delta.fields.at(i).compare(u"lsnnr", Qt::CaseInsensitive) == 0))
                        return kit::text(ctx, QStringLiteral("string.normCountryRowFixed"),
                                         QStringLiteral("En landerække beholder sit land og sit normemne."));
            }
            // The item's owner, found by its code. A code not in the table refuses the row, naming
            // both code and table.
            QSqlQuery o = run(ctx, QStringLiteral("SELECT owner FROM %1 WHERE lsnnr = :l").arg(n.table("common")),
                              {{QStringLiteral("l"), lsnnr}});
            if (!o.next())
                return kit::text(ctx, QStringLiteral("string.normNoSuchItem"),
                                 QStringLiteral("Normemne %1 findes ikke i norm%2."), {lsnnr, n.nr});
            QSqlQuery k = run(ctx, QStringLiteral("SELECT 1 FROM countries WHERE countryid = :c"),
                              {{QStringLiteral("c"), country}});
            if (!k.next())
                return kit::text(ctx, QStringLiteral("string.normNoSuchCountry"), QStringLiteral("Ukendt land %1."),
                                 {country});
            // The country rule gets the item's owner and the row's country.
            return AccessPolicy::normCountryRefusal(ctx.session, o.value(0).toString(), country);
        });
    reg.addTable(spec);

    // Example for table 03: "k.id, k.countryid AS countryId, k.lsnnr, k.FIRMA".
    const QString selectList =
        (QStringList{QStringLiteral("k.id"), QStringLiteral("k.countryid AS countryId"), QStringLiteral("k.lsnnr")} +
         names)
            .join(QStringLiteral(", "));
    // Registers one text statement of the country rows. They are joined to their item by lsnnr, so
    // a where clause can filter by the item's columns.
    auto statement = [&](const QString& text, const QString& where) {
        StatementEntry e;
        e.kind = StatementEntry::Kind::Text;
        e.text = text;
        e.sql =
            QStringLiteral("SELECT %1 FROM %2 k LEFT JOIN %3 c ON c.lsnnr = k.lsnnr%4 ORDER BY k.lsnnr, k.countryid")
                .arg(selectList, n.table("country"), n.table("common"), where);
        for (const TableColumn& c : plain.columns)
            e.fields.append(c.field);
        e.updateTable = spec.name;
        reg.addStatement(e);
    };
    statement(n.countryQuery, QString());
    // Table 02 also answers the same query filtered by crop group. Example: its country query
    // followed by " where progrbet=:pProgrbet".
    if (n.nr == u"02")
        statement(n.countryQuery + QStringLiteral(" where progrbet=:pProgrbet"),
                  QStringLiteral(" WHERE c.progrbet = :pProgrbet"));
}

// --- methods ------------------------------------------------------------------------------

QVariant addNorm(MethodCall& c)
{
    // Arguments: 0 the table ("norm05"), 1 the owner country, 2 the group, 3 the new code sent
    // back by reference, 4 an optional kept call's mark.
    CallContext& ctx = c.ctx;
    const QString table = c.args.value(0).toString().trimmed();
    const QString country = c.args.value(1).toString().trimmed();
    const QString group = c.args.value(2).toString().trimmed();
    // Null for any name normByTable does not know, which the next check refuses.
    const NormDef* n = normByTable(table);
    // Growth stages, design owners and design types are not added from the editor.
    if (!n || n->nr == u"08" || n->nr == u"10" || n->nr == u"12")
        throw ServerMethodError(kit::text(ctx, QStringLiteral("string.normCannotAdd"),
                                          QStringLiteral("Der kan ikke oprettes normemner i %1."), {table}));
    // The access policy decides whether this session may add an item owned by country.
    if (QString r = AccessPolicy::normAddRefusal(ctx.session, country); !r.isEmpty()) throw ServerMethodError(r);
    // A kept call sent again after its answer was lost: the item it made, not a second one.
    const QString mark = c.args.value(4).toString();
    // A mark already recorded means this call was done. The code of the row it made is answered,
    // or empty when that row no longer exists.
    if (const QVariant made = kit::markedRow(ctx, mark, QStringLiteral("normadd")); made.isValid()) {
        QSqlQuery q = run(ctx, QStringLiteral("SELECT lsnnr FROM %1 WHERE id = :i").arg(n->table("common")),
                          {{QStringLiteral("i"), made}});
        const QString lsnnr = q.next() ? q.value(0).toString() : QString();
        if (c.args.size() > 3) c.args[3] = lsnnr;
        return lsnnr;
    }
    QVariant grp, progrbet;
    // A variety belongs to a crop group, which must exist in norm01_crops by its progrbet.
    if (n->nr == u"02") {
        QSqlQuery q =
            run(ctx, QStringLiteral("SELECT 1 FROM norm01_crops WHERE progrbet = :g"), {{QStringLiteral("g"), group}});
        if (group.isEmpty() || !q.next())
            throw ServerMethodError(
                kit::text(ctx, QStringLiteral("string.normChooseCropGroup"), QStringLiteral("Vælg en afgrødegruppe.")));
        progrbet = group;
    } else if (n->hasCommon(QStringLiteral("grp"))) {
        bool ok = false;
        const int g = group.toInt(&ok);
        QSqlQuery q = run(ctx, QStringLiteral("SELECT 1 FROM %1 WHERE grp = :g").arg(n->table("groups")),
                          {{QStringLiteral("g"), g}});
        if (!ok || !q.next())
            throw ServerMethodError(
                kit::text(ctx, QStringLiteral("string.normChooseGroup"), QStringLiteral("Vælg en gruppe.")));
        grp = g;
    }
    if (!ctx.db.transaction()) throw DatabaseError(normNoTransactionText(ctx));
    try {
        // The next free code: the table's number and four digits. A measurement parameter's
        // third digit is its group (the pickers' tabs and the samples go by it): 07, the group
        // and three digits.
        const bool inGroup = n->nr == u"07" && grp.isValid() && grp.toInt() >= 0 && grp.toInt() <= 9;
        const QString prefix = inGroup ? n->nr + QString::number(grp.toInt()) : QString(n->nr);
        const int digits = 6 - int(prefix.size());
        // The highest numeric suffix among the 6-character codes with that prefix. The GLOB skips
        // suffixes holding any non-digit. Example: 050001, 050017 and 05A001 give 17, so the next
        // code is "050018".
        QSqlQuery q = run(ctx,
                          QStringLiteral("SELECT coalesce(max(CAST(substr(lsnnr, %2) AS INTEGER)), 0) FROM %1 WHERE "
                                         "length(lsnnr) = 6 AND substr(lsnnr, 1, %3) = :nr AND substr(lsnnr, %2) "
                                         "NOT GLOB '*[^0-9]*'")
                              .arg(n->table("common"))
                              .arg(prefix.size() + 1)
                              .arg(prefix.size()),
                          {{QStringLiteral("nr"), prefix}});
        const int next = (q.next() ? q.value(0).toInt() : 0) + 1;
        // Three digits end at 999 and four at 9999. A full range is refused rather than widened.
        if (next >= (digits == 3 ? 1000 : 10000))
            throw ServerMethodError(kit::text(ctx, QStringLiteral("string.normNoFreeCode"),
                                              QStringLiteral("norm%1 har ikke flere ledige numre."), {n->nr}));
        const QString lsnnr = prefix + QStringLiteral("%1").arg(next, digits, 10, QLatin1Char('0'));
        const QString stamp = now();
        // The owner is stored upper-cased. startaar is the current year.
        BoundValues v{{QStringLiteral("l"), lsnnr},
                      {QStringLiteral("o"), country.toUpper()},
                      {QStringLiteral("t"), stamp},
                      {QStringLiteral("y"), QDate::currentDate().year()}};
        QString extraCols, extraVals;
        if (grp.isValid()) {
            extraCols = QStringLiteral(", grp");
            extraVals = QStringLiteral(", :g");
            v.insert(QStringLiteral("g"), grp);
        } else if (progrbet.isValid()) {
            extraCols = QStringLiteral(", progrbet");
            extraVals = QStringLiteral(", :g");
            v.insert(QStringLiteral("g"), progrbet);
        }
        // A new item is not udgaaet ('Nej'), runs from this year to 9999, and gets created and
        // rettet from one stamp. grp and progrbet share the parameter :g, as a table gets at most
        // one of them.
        run(ctx,
            QStringLiteral(
                "INSERT INTO %1 (lsnnr, owner, udgaaet, startaar, slutaar, created, rettet%2) VALUES (:l, :o, "
                "'Nej', :y, 9999, :t, :t%3)")
                .arg(n->table("common"), extraCols, extraVals),
            v);
        // A text row per language, so every language can be written, and active in the owner's country.
        run(ctx,
            QStringLiteral(
                "INSERT INTO %1 (%2, languageid, lsnbet) SELECT c.id, g.languageid, '' FROM %3 c, languages g "
                "WHERE c.lsnnr = :l")
                .arg(n->table("language"), n->table("common_id"), n->table("common")),
            v);
        // The new item is active in its owner's country.
        run(ctx, QStringLiteral("INSERT INTO %1 (countryid, lsnnr) VALUES (:o, :l)").arg(n->table("country")), v);
        // The id is looked up by the new code. The mark is recorded in the same transaction, so a
        // commit stores the item and its mark together or neither.
        QSqlQuery made = run(ctx, QStringLiteral("SELECT id FROM %1 WHERE lsnnr = :l").arg(n->table("common")),
                             {{QStringLiteral("l"), lsnnr}});
        if (made.next()) kit::recordMark(ctx, mark, QStringLiteral("normadd"), made.value(0).toLongLong());
        if (!ctx.db.commit())
            throw DatabaseError(kit::text(ctx, QStringLiteral("string.normNytIkkeGemt"),
                                          QStringLiteral("Det nye normemne kunne ikke gemmes.")));
        // The code also goes back in argument 3 by reference.
        if (c.args.size() > 3) c.args[3] = lsnnr;
        return lsnnr;
    } catch (...) {
        ctx.db.rollback();
        throw;
    }
}

// Stand-in for the synchronisation with the pesticide register: every pesticide
// gets a text row in every language (the owner's text where it had none).
QVariant syncroniseNorm05(MethodCall& c)
{
    // Only a session that may edit norms may fill in texts.
    if (QString r = AccessPolicy::normEditRefusal(c.ctx.session); !r.isEmpty()) throw ServerMethodError(r);
    // Inserts each missing pair of pesticide and language, taking the owner's text (or '' when the
    // owner has none). Existing rows are never touched. The answer is the number of rows inserted,
    // so a second run answers 0.
    QSqlQuery q =
        run(c.ctx,
            QStringLiteral("INSERT INTO norm05_language (norm05_common_id, languageid, lsnbet) "
                           "SELECT c.id, g.languageid, coalesce(o.lsnbet, '') FROM norm05_common c CROSS JOIN "
                           "languages g LEFT JOIN countries oc ON oc.countryid = c.owner LEFT JOIN norm05_language o "
                           "ON o.norm05_common_id = c.id AND o.languageid = oc.default_languageid WHERE NOT EXISTS "
                           "(SELECT 1 FROM norm05_language x WHERE x.norm05_common_id = c.id AND x.languageid = "
                           "g.languageid)"));
    return q.numRowsAffected();
}

// The editor's lists of groups, scales and levels, registered as text statements matched by the
// exact text the client sends.
void registerLookups(Registry& reg)
{
    // The editor's group and scale lists, in the session's language.
    auto lookup = [&reg](const QString& text, const QString& sql, const QList<FieldDesc>& fields) {
        StatementEntry e;
        e.kind = StatementEntry::Kind::Text;
        e.text = text;
        e.sql = sql;
        e.fields = fields;
        reg.addStatement(e);
    };
    // The client binds :languageId, but the server answers in the session's text language.
    lookup(
        QStringLiteral("select progrbet, crop_name from norm01_crops where languageid=:languageId order by crop_name"),
        QStringLiteral("SELECT progrbet, crop_name FROM norm01_crops WHERE languageid = :ses_textLanguageId ORDER "
                       "BY crop_name"),
        {fd(QStringLiteral("progrbet"), FieldType::String), fd(QStringLiteral("crop_name"), FieldType::String)});
    lookup(QStringLiteral("select scale_id, skala from norm08_scale where languageid=:languageId order by skala"),
           QStringLiteral(
               "SELECT scale_id, skala FROM norm08_scale WHERE languageid = :ses_textLanguageId ORDER BY skala"),
           {fd(QStringLiteral("scale_id"), FieldType::Integer), fd(QStringLiteral("skala"), FieldType::String)});
    // The pesticide, machine and parameter groups and the measurement levels are asked for
    // in a named language (the editor keeps them Danish); the others answer in the session's.
    lookup(
        QStringLiteral("select niveau, level_name from norm07_levels where languageid=:languageId order by level_name"),
        QStringLiteral("SELECT niveau, level_name FROM norm07_levels WHERE languageid = :languageId ORDER BY "
                       "level_name"),
        {fd(QStringLiteral("niveau"), FieldType::String), fd(QStringLiteral("level_name"), FieldType::String)});
    for (const char* g : {"01", "03", "05", "06", "07"}) {
        // The codes compare as bytes: "05", "06" and "07" are at or above "05" and use the
        // client's language; "01" and "03" use the session's.
        const bool named = QByteArray(g) >= "05";
        lookup(
            QStringLiteral("select grp, group_name from norm%1_groups where languageid=:languageId order by group_name")
                .arg(QLatin1String(g)),
            QStringLiteral("SELECT grp, group_name FROM norm%1_groups WHERE languageid = %2 ORDER BY group_name")
                .arg(QLatin1String(g), named ? QStringLiteral(":languageId") : QStringLiteral(":ses_textLanguageId")),
            {fd(QStringLiteral("grp"), FieldType::Integer), fd(QStringLiteral("group_name"), FieldType::String)});
    }
}

// The editor's queries, as its window sends them.
void setQueries(QList<NormDef>& defs)
{
    // The text fields per table, as they appear in the client's language query. registerLanguage
    // wraps them in its select.
    const char* language[] = {"lsnbet, beskriv1",
                              "lsnbet, sorttype, sorttyp2, tidl_hed, afstam",
                              "lsnbet, beskriv1",
                              "lsnbet",
                              "lsnbet",
                              "lsnbet,beskriv1,enhed",
                              "lsnbet,beskriv1,beskriv2,beskriv3,beskriv4,beskriv5",
                              "lsnbet,decbet,bbch",
                              "lsnbet",
                              "lsnbet",
                              "lsnbet,afsnits_navn,tekst",
                              "lsnbet,parcford",
                              "lsnbet"};
    // The client's country queries. Only norm02's joins its common table, which its crop-group
    // variant in registerCountry builds on.
    const char* country[] = {
        "select id, countryId, lsnnr, normpct, bgrp, stadiumnormalid, UdbytteParameter, FeedGroup, FeedCode from "
        "norm01_country",
        "select norm02_country.id, countryId, norm02_country.lsnnr, ANMLDNR, FORADBET, ANMNAVN, AFPROV, SORTSLST from "
        "norm02_country left join norm02_common on norm02_country.lsnnr=norm02_common.lsnnr",
        "select id, countryId, lsnnr, FIRMA from norm03_country",
        "select id, countryId, lsnnr from norm04_country",
        "select id, countryId, lsnnr, productid, pris from norm05_country",
        "select id, countryId, lsnnr, firma from norm06_country",
        "select id, countryId, lsnnr, sortinfo, labnr, pose, varcode from norm07_country",
        "select id, countryId, lsnnr from norm08_country",
        "select id, countryId, lsnnr from norm09_country",
        "select id, countryId, lsnnr from norm10_country",
        "select id, countryId, lsnnr from norm11_country",
        "select id, countryId, lsnnr from norm12_country",
        "select id, countryId, lsnnr from norm13_country"};
    for (int i = 0; i < defs.size(); ++i) {
        defs[i].languageQuery = QString::fromUtf8(language[i]);
        defs[i].countryQuery = QString::fromUtf8(country[i]);
    }
}

} // namespace norm_module
} // namespace

// Registers, for each norm table, the edit provider with its table and the language and country
// specs with their statements. Then come the shared providers, the lookup lists and the two
// methods. The copy of norms() gets its queries from setQueries before anything is registered.
void registerNormModule(Registry& registry)
{
    using namespace norm_module;
    QList<NormDef> defs = norms();
    setQueries(defs);
    for (const NormDef& n : std::as_const(defs)) {
        TableSpec spec = editSpec(n);
        registry.addTable(spec);
        // Example: table 05 gives provider "prvNorm05_edit", which serves the table
        // "norm.norm05_edit".
        registry.addProvider(
            {kNormer, QStringLiteral("prvNorm%1_edit").arg(n.nr), ProviderEntry::Kind::Table, spec.name});
        registerLanguage(registry, n);
        registerCountry(registry, n);
    }
    // The shared providers answer by the statement texts registered above, whichever table's query
    // is sent.
    registry.addProvider({kNormer, QStringLiteral("prvNorm_language"), ProviderEntry::Kind::CommandText, {}});
    registry.addProvider({kNormer, QStringLiteral("prvNorm_Country"), ProviderEntry::Kind::CommandText, {}});
    registerLookups(registry);

    MethodEntry add;
    add.module = kNormer;
    add.name = QStringLiteral("addNorm");
    // At least the table, country, group and the by-reference code.
    add.minArgs = 4;
    add.maxArgs = 5; // and a kept call's mark
    add.call = addNorm;
    registry.addMethod(add);

    MethodEntry sync;
    sync.module = kNormer;
    sync.name = QStringLiteral("syncroniseNorm05");
    // syncroniseNorm05 takes no arguments and answers the number of text rows it added.
    sync.maxArgs = 0;
    sync.call = syncroniseNorm05;
    registry.addMethod(sync);

    // userRole on this module is the common module's: a role other than the login's is refused.
}

} // namespace fennaro::appserver
