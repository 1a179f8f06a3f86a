// The terminal exchange on the register's remote module "rdmMidasServer": what
// the file builder reads (designs, measurement plans, values, whole norm tables),
// the exchange logs, the terminal's bookkeeping, and the update of the register
// with what a terminal registered.
//
// The update of one trial is one method call and one transaction: measurement
// times and parameters are found by code (created when missing, the new row's
// id used from then on), values are matched by key (treatment values by the
// sorted factor levels, plot values by internal plot number), and what a
// terminal sent for a parameter is taken over once, value by value: the same data
// coming back again (files the terminal still held after a failed exchange) changes
// nothing, and a new reading beside it makes only itself new. A value the terminal
// holds as the build put it in its files is no reading either.
// A parameter approved and carried out on the PC is written only after the user
// answered for it: without an answer the call writes nothing and names the
// parameters to ask about. A trial the terminal no longer holds (or the user may
// not change) is refused whole, as an answer and not an error: the exchange goes
// on with the other trials and leaves the refused one's files on the terminal.
// Every value passes the checks a typed value passes; one that fails is not
// stored and is named in the answer, and the rest of the trial is taken over.
// The plan's text of a parameter stays; the terminal's note becomes a note.

#include "AccessPolicy.h"
#include "AppServer.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "RemoteErrors.h"
#include "StoredValues.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <optional>
#include <sqlite3.h>

namespace fennaro::appserver {
namespace {
namespace terminals_module {

using remote::DatabaseError;
using remote::FieldType;
using remote::ServerMethodError;

const QString kRdm = kit::moduleName(kit::Module::Register);
constexpr qsizetype kMaxUpdateBytes = 32 * 1024 * 1024;
// The columns of a note's texts (notater_language).
constexpr qsizetype kNoteTitleSize = 60;
constexpr qsizetype kNoteTextSize = 1000;

using kit::now;

// A stored time in whole seconds (the terminal's last update is compared with change times).
QVariant wholeSeconds(const QVariant& stamp)
{
    const QString t = stamp.toString();
    const qsizetype dot = t.indexOf(u'.');
    return dot < 0 ? stamp : QVariant(t.left(dot) + QStringLiteral(".000"));
}

// --- who may do what ------------------------------------------------------------------
// The access policy decides: trials through requireVisibleTrial/requireWritableTrial,
// terminals and logs through their unit, provider rows through their RowScope.
namespace access {

// A terminal's rows: the terminal's unit.
const RowScope kTerminal = RowScope::unit(QStringLiteral("tvk_nr"));
// A trial-on-terminal row: its trial (unit and host year) and its terminal's unit.
RowScope trialOnTerminal()
{
    return RowScope::both(
        RowScope::trial(QStringLiteral("kardex_id")),
        RowScope::via(QStringLiteral("terminal_id"), QStringLiteral("terminaler"), QStringLiteral("id"), kTerminal));
}

QString readOnly(const SessionInfo& s)
{
    return kit::text(s, QStringLiteral("string.readOnlyData"), QStringLiteral("Data kan kun læses her."));
}

int shownUnit(CallContext& ctx)
{
    return AccessPolicy::shownUnit(ctx);
}

// The terminal belongs to the unit the session shows (and may see); writing needs
// the right to write that unit.
int checkTerminal(CallContext& ctx, qint64 terminalId, bool write)
{
    const QVariant tvk = scalar(ctx, QStringLiteral("SELECT tvk_nr FROM terminaler WHERE id = :id"),
                                {{QStringLiteral("id"), terminalId}});
    if (!tvk.isValid() || tvk.toInt() != shownUnit(ctx) || !AccessPolicy::maySeeUnit(ctx.session, tvk.toInt()))
        throw DatabaseError(kit::text(ctx, QStringLiteral("string.htTerminalFindesIkke"),
                                      QStringLiteral("Håndterminalen findes ikke (længere)")));
    if (write && !AccessPolicy::mayWriteUnit(ctx.session, tvk.toInt()))
        throw DatabaseError(kit::text(ctx, QStringLiteral("string.htMaaIkkeAendreTerminaler"),
                                      QStringLiteral("Du må ikke ændre håndterminalerne i forsøgsenhed %1"),
                                      {QString::number(tvk.toInt())}));
    return tvk.toInt();
}

// The shown unit, when the session may change its terminals and logs.
int writableShownUnit(CallContext& ctx)
{
    const int unit = shownUnit(ctx);
    if (!AccessPolicy::mayWriteUnit(ctx.session, unit))
        throw DatabaseError(kit::text(ctx, QStringLiteral("string.htMaaIkkeAendreTerminaler"),
                                      QStringLiteral("Du må ikke ændre håndterminalerne i forsøgsenhed %1"),
                                      {QString::number(unit)}));
    return unit;
}

void checkTrialWritable(CallContext& ctx, qint64 kardexId)
{
    AccessPolicy::requireWritableTrial(ctx, kardexId);
}

void checkTrialVisible(CallContext& ctx, qint64 kardexId)
{
    AccessPolicy::requireVisibleTrial(ctx, kardexId);
}

using fennaro::appserver::trialOfParm;

// A trial as a person names it: plan number and serial number ("010052601, 001").
QString trialNumber(CallContext& ctx, qint64 kardexId)
{
    const QVariant n = scalar(ctx, QStringLiteral("SELECT PLANNR || ', ' || LBNR FROM kardex WHERE id = :k"),
                              {{QStringLiteral("k"), kardexId}});
    return n.isValid() ? n.toString() : QString::number(kardexId);
}

// A measurement parameter as a person names it: its code and its name in the session's
// language ("075001 Kerneudbytte, hkg/ha"); its code alone when norm 07 lacks it.
QString parameterName(CallContext& ctx, qint64 parmId)
{
    const QVariant n =
        scalar(ctx,
               QStringLiteral("SELECT p.LSNNR || coalesce(' ' || coalesce(nullif(t.lsnnavn_text, ''), "
                              "n.lsnnavn), '') FROM maalparm p LEFT JOIN reg_norm n ON n.norm = '07' "
                              "AND n.lsnnr = p.LSNNR ") +
                   normTextJoin(QStringLiteral("'07'"), QStringLiteral("p.LSNNR")) + QStringLiteral(" WHERE p.id = :p"),
               {{QStringLiteral("p"), parmId}});
    return n.isValid() && !n.toString().isEmpty() ? n.toString() : QString();
}

qint64 trialOfMaaltid(CallContext& ctx, qint64 maaltidId)
{
    const QVariant k = scalar(ctx, QStringLiteral("SELECT kardex_id FROM maaltid WHERE id = :id"),
                              {{QStringLiteral("id"), maaltidId}});
    if (!k.isValid())
        throw DatabaseError(kit::text(ctx, QStringLiteral("string.htMaaltidFindesIkke"),
                                      QStringLiteral("Måletiden findes ikke (længere)")));
    return k.toLongLong();
}

} // namespace access

// --- registration helpers -------------------------------------------------------------

FieldDesc col(const QString& name, FieldType type, int size = 0)
{
    return field(name, type, size, remote::FlagReadOnly);
}

void readProvider(Registry& r, const QString& provider, const QString& table, const QList<FieldDesc>& fields,
                  const QString& select, const RowScope& scope)
{
    TableSpec spec;
    spec.name = QStringLiteral("terminals.") + provider.toLower();
    spec.table = table;
    for (FieldDesc f : fields) {
        if (f.name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) f.flags |= remote::FlagKey;
        spec.columns.append({f, {}});
    }
    spec.selectSql = select;
    spec.writeCheck = access::readOnly;
    spec.scope = scope;
    r.addTable(spec);
    r.addProvider({kRdm, provider, ProviderEntry::Kind::Table, spec.name});
}

// Methods of this module.
constexpr kit::MethodsOf method{kit::Module::Register};

using kit::setArg;

// --- providers and norm tables -------------------------------------------------------

QString notGuard(const QString& alias)
{
    return QStringLiteral("upper(substr(coalesce(%1.PARCTYPE, ''), 1, 4)) <> 'VÆRN'").arg(alias);
}

void registerProviders(Registry& r)
{
    using T = FieldType;
    // Every row read here belongs to a trial (alias t), seen through the access policy.
    const RowScope trial = RowScope::trial(QStringLiteral("kardex_id"));
    // Treatments in the order the values at treatment level are numbered: LF4, LF3, LF2, LF1.
    readProvider(r, QStringLiteral("prvHtLedDesign"), QStringLiteral("design"),
                 {col("LF1", T::Integer), col("LF2", T::Integer), col("LF3", T::Integer), col("LF4", T::Integer)},
                 QStringLiteral("SELECT DISTINCT t.LF1, t.LF2, t.LF3, t.LF4 FROM design t WHERE t.kardex_id = "
                                ":pkardexid AND ") +
                     notGuard(QStringLiteral("t")) + QStringLiteral(" AND {scope} ORDER BY t.LF4, t.LF3, t.LF2, t.LF1"),
                 trial);
    readProvider(r, QStringLiteral("prvHtDesign"), QStringLiteral("design"),
                 {col("INTNR", T::Integer), col("RK", T::Integer), col("PARCNR", T::Integer),
                  col("DELBLOK", T::Integer), col("GENT", T::Integer), col("PARCTYPE", T::String, 6),
                  col("LF1", T::Integer), col("LF2", T::Integer), col("LF3", T::Integer), col("LF4", T::Integer)},
                 QStringLiteral("SELECT t.INTNR, t.RK, t.PARCNR, t.DELBLOK, t.GENT, t.PARCTYPE, t.LF1, t.LF2, t.LF3, "
                                "t.LF4 FROM design t WHERE t.kardex_id = :pkardexid AND {scope} "
                                "ORDER BY t.RK, t.PARCNR, t.INTNR"),
                 trial);
    readProvider(r, QStringLiteral("prvHtMaaltid"), QStringLiteral("maaltid"),
                 {col("id", T::Integer), col("MAALTID", T::String, 3), col("STADIUM1", T::String, 5),
                  col("STADIUM2", T::String, 5), col("dato1", T::DateTime), col("mtbetnr", T::String, 6),
                  col("mtbetlu", T::String, 60)},
                 // The descriptive time in the session's language, as the norm tables of the same exchange.
                 QStringLiteral("SELECT t.id, t.MAALTID, t.stadium1 AS STADIUM1, t.stadium2 AS STADIUM2, t.dato1, "
                                "t.mtbetnr, coalesce(nullif(l.lsnbet_text, ''), n.lsnbet) AS mtbetlu FROM maaltid t "
                                "LEFT JOIN reg_norm n ON n.norm = '13' AND n.lsnnr = t.mtbetnr "
                                "LEFT JOIN reg_norm_language l ON l.norm = '13' AND l.lsnnr = t.mtbetnr "
                                "AND l.languageid = :ses_textLanguageId AND l.languageid <> 'da' "
                                "WHERE t.kardex_id = :pkardexid AND {scope} ORDER BY t.MAALTID, t.id"),
                 trial);
    const QList<FieldDesc> parmFields{
        col("id", T::Integer),        col("maaltid", T::String, 3),  col("niveau", T::String, 6),
        col("maal_nr", T::Integer),   col("maal_opr", T::String, 1), col("lsnnr", T::String, 6),
        col("dato", T::DateTime),     col("stadium", T::String, 5),  col("maalflad", T::Float),
        col("mp_ok", T::String, 3),   col("ht_status", T::Integer),  col("mp_status", T::Integer),
        col("suptxt", T::String, 60), col("udfoert", T::String, 3)};
    const QString parmSelect = QStringLiteral(
        "SELECT t.id, m.MAALTID AS maaltid, t.NIVEAU AS niveau, t.maal_nr, t.MAAL_OPR AS maal_opr, t.LSNNR AS lsnnr, "
        "t.DATO AS dato, t.STADIUM AS stadium, t.MAALFLAD AS maalflad, t.MP_OK AS mp_ok, t.HT_STATUS AS ht_status, "
        "t.MP_STATUS AS mp_status, t.suptxt, t.UDFOERT AS udfoert FROM maalparm t JOIN maaltid m ON m.id = "
        "t.maaltid_id ");
    // Spelled as the client's dataset names it.
    readProvider(r, QStringLiteral("prvHtMaaparm"), QStringLiteral("maalparm"), parmFields,
                 parmSelect +
                     QStringLiteral("WHERE t.kardex_id = :pkardexid AND {scope} ORDER BY m.MAALTID, t.NIVEAU, t.id"),
                 trial);
    readProvider(r, QStringLiteral("prvHtMaalparm2"), QStringLiteral("maalparm"), parmFields,
                 parmSelect + QStringLiteral("WHERE t.maaltid_id = :pmaaltidid AND {scope} ORDER BY t.id"), trial);
    readProvider(r, QStringLiteral("prvHtParcmaal"), QStringLiteral("parcmaal"),
                 {col("INTNR", T::Integer), col("VAERDI", T::Float)},
                 QStringLiteral("SELECT t.INTNR, t.VAERDI FROM parcmaal t JOIN maalparm p ON p.id = t.maalparm_id "
                                "WHERE t.maalparm_id = :pmaalparm_id AND p.kardex_id = :pkardexid AND {scope} "
                                "ORDER BY t.INTNR"),
                 RowScope::via(QStringLiteral("maalparm_id"), QStringLiteral("maalparm"), QStringLiteral("id"), trial));

    // Whole norm tables for the terminal (not the register's copies filtered by year or scale), in the
    // session's language as the register shows them: a new language sends them again in it.
    const QString join = normTextJoin(QStringLiteral("n.norm"), QStringLiteral("n.lsnnr"));
    r.addStatement(kit::procedure(
        QStringLiteral("pcvl_getHtNorm07"), {},
        QStringLiteral("SELECT n.lsnnr, substr(coalesce(nullif(t.lsnnavn_text, ''), CASE WHEN n.lsnnavn = n.lsnbet "
                       "THEN nullif(t.lsnbet_text, '') END, n.lsnnavn), 1, 60) AS lsnnavn, n.grp, n.dec, n.max, "
                       "n.min, n.stdflad, n.formater FROM reg_norm n %1 WHERE n.norm = '07' ORDER BY lsnnavn, "
                       "n.lsnnr")
            .arg(join),
        {col("lsnnr", T::String, 6), col("lsnnavn", T::String, 60), col("grp", T::Integer), col("dec", T::Integer),
         col("max", T::Integer), col("min", T::Integer), col("stdflad", T::Integer), col("formater", T::String, 20)}));
    r.addStatement(kit::procedure(QStringLiteral("pcvl_getHtNorm08"), {},
                                  QStringLiteral("SELECT n.lsnnr, n.stadium, %1, n.skala FROM reg_norm n %2 WHERE "
                                                 "n.norm = '08' ORDER BY n.skala, n.stadium, n.lsnnr")
                                      .arg(normText(QStringLiteral("n.lsnbet"), 60, QStringLiteral("lsnbet")), join),
                                  {col("lsnnr", T::String, 6), col("stadium", T::String, 5),
                                   col("lsnbet", T::String, 60), col("skala", T::String, 10)}));
    r.addStatement(kit::procedure(
        QStringLiteral("pcvl_getHtNorm13"), {},
        QStringLiteral("SELECT n.lsnnr, %1 FROM reg_norm n %2 WHERE n.norm = '13' ORDER BY lsnbet, n.lsnnr")
            .arg(normText(QStringLiteral("n.lsnbet"), 60, QStringLiteral("lsnbet")), join),
        {col("lsnnr", T::String, 6), col("lsnbet", T::String, 60)}));
}

// --- the register's measurement rows ----------------------------------------------------

// A new measurement time of the trial. The terminal's code is kept when given and
// free; otherwise the trial's next free code "M01", "M02" ...
qint64 addMaaltid(CallContext& ctx, qint64 kardexId, const QString& mtbetnr, const QString& code)
{
    QString use = code.trimmed();
    const auto taken = [&](const QString& c) {
        return scalar(ctx, QStringLiteral("SELECT 1 FROM maaltid WHERE kardex_id = :k AND MAALTID = :c"),
                      {{QStringLiteral("k"), kardexId}, {QStringLiteral("c"), c}})
            .isValid();
    };
    if (use.isEmpty() || use.size() > 3 || taken(use)) {
        for (int i = 1; i < 100; ++i) {
            use = QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0'));
            if (!taken(use)) break;
        }
    }
    exec(ctx,
         QStringLiteral("INSERT INTO maaltid (kardex_id, MAALTID, stadium1, stadium2, mtbetnr, MAAL_OPR) VALUES (:k, "
                        ":c, '', '', :b, 'C')"),
         {{QStringLiteral("k"), kardexId},
          {QStringLiteral("c"), use},
          {QStringLiteral("b"), mtbetnr.isEmpty() ? QVariant() : QVariant(mtbetnr)}});
    return scalar(ctx, QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

qint64 addMaalparm(CallContext& ctx, qint64 maaltidId, const QString& lsnnr, const QString& niveau)
{
    const qint64 kardexId = access::trialOfMaaltid(ctx, maaltidId);
    const QString level = niveau.left(1).toUpper();
    if (level != u"F" && level != u"L" && level != u"P")
        throw DatabaseError(kit::text(ctx, QStringLiteral("string.htNiveauUgyldigt"),
                                      QStringLiteral("Niveauet \"%1\" er hverken Forsøg, Led eller Parcel"), {niveau}));
    exec(ctx,
         // A new parameter is created (status 0), not marked as not carried out, and calculated the standard
         // way (mean) until someone chooses otherwise.
         QStringLiteral("INSERT INTO maalparm (kardex_id, maaltid_id, NIVEAU, LSNNR, UDFOERT, MP_OK, MP_STATUS, "
                        "MAAL_OPR, HT_STATUS, BeregnTypeId, DefaultBeregnTypeId) VALUES (:k, :m, :n, :l, 'Ja', "
                        "'Nej', 0, 'C', 0, 1, 1)"),
         {{QStringLiteral("k"), kardexId},
          {QStringLiteral("m"), maaltidId},
          {QStringLiteral("n"), level},
          {QStringLiteral("l"), lsnnr}});
    return scalar(ctx, QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

// The empty value rows of one level, for the plots and treatments that lack them.
// A level number the value rows do not know.
QString levelRefusal(CallContext& ctx, int level)
{
    return kit::text(ctx, QStringLiteral("string.htNiveaunrUgyldigt"),
                     QStringLiteral("Niveaunummeret %1 er hverken 1 (forsøg), 2 (led) eller 3 (parcel)"),
                     {QString::number(level)});
}

void insertValueRows(CallContext& ctx, const BoundValues& v, int level)
{
    switch (level) {
    case 1:
        exec(ctx,
             QStringLiteral("INSERT INTO forsmaal (maalparm_id) SELECT :p WHERE NOT EXISTS (SELECT 1 FROM forsmaal "
                            "WHERE maalparm_id = :p)"),
             v);
        break;
    case 2:
        exec(ctx,
             QStringLiteral("INSERT INTO ledmaal (maalparm_id, LF1, LF2, LF3, LF4) SELECT DISTINCT :p, d.LF1, d.LF2, "
                            "d.LF3, d.LF4 FROM design d WHERE d.kardex_id = :k AND ") +
                 notGuard(QStringLiteral("d")) +
                 QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ledmaal WHERE maalparm_id = :p) ORDER BY d.LF4, "
                                "d.LF3, d.LF2, d.LF1"),
             v);
        break;
    case 3:
        exec(ctx,
             QStringLiteral("INSERT INTO parcmaal (maalparm_id, INTNR, outlayer, UdenVaernNr) SELECT :p, d.INTNR, 0, "
                            "d.UdenVaernNr FROM design d WHERE d.kardex_id = :k AND NOT EXISTS (SELECT 1 FROM "
                            "parcmaal WHERE maalparm_id = :p) ORDER BY d.INTNR"),
             v);
        break;
    default:
        throw DatabaseError(levelRefusal(ctx, level));
    }
}

// The value rows of a parameter: one at trial level, one per treatment (guards carry none), one per
// plot, guards included: the value grids show every plot of the field, a guard as "Værn".
// A parameter with value rows is activated (status 1, also from not carried out): rows and status are
// written together, inside the caller's transaction when there is one.
void createMaalinger(CallContext& ctx, qint64 kardexId, qint64 parmId, int level)
{
    if (level < 1 || level > 3) throw DatabaseError(levelRefusal(ctx, level));
    const BoundValues v{{QStringLiteral("k"), kardexId}, {QStringLiteral("p"), parmId}};
    exec(ctx, QStringLiteral("SAVEPOINT createMaalinger"));
    try {
        insertValueRows(ctx, v, level);
        exec(ctx,
             QStringLiteral("UPDATE maalparm SET MP_STATUS = 1 WHERE id = :p AND coalesce(MP_STATUS, 0) IN (0, 4)"), v);
        exec(ctx, QStringLiteral("RELEASE createMaalinger"));
    } catch (...) {
        exec(ctx, QStringLiteral("ROLLBACK TO createMaalinger"));
        exec(ctx, QStringLiteral("RELEASE createMaalinger"));
        throw;
    }
}

// The stand-in's statistics: the parameter's result is due again.
void calcResult(CallContext& ctx, qint64 parmId)
{
    exec(ctx, QStringLiteral("UPDATE kardex SET sidst_beregnet = NULL WHERE id = :k"),
         {{QStringLiteral("k"), access::trialOfParm(ctx, parmId)}});
}

void addHtNotat(CallContext& ctx, qint64 kardexId, const QVariant& date, const QString& subject, const QString& title,
                const QString& text)
{
    // The note's text is held as the note page's own (prvNotager_language): over its size it is refused.
    const QString tooLong = valueRefusal(ctx.session, field(QStringLiteral("notat"), FieldType::String, 1000), text);
    if (!tooLong.isEmpty()) throw remote::ServerMethodError(tooLong);
    exec(ctx, QStringLiteral("INSERT INTO notater (kardex_id, DATO, lsnnr, konsnr) VALUES (:k, :d, :s, :ses_konsNr)"),
         {{QStringLiteral("k"), kardexId}, {QStringLiteral("d"), date}, {QStringLiteral("s"), subject}});
    const QVariant note = scalar(ctx, QStringLiteral("SELECT last_insert_rowid()"));
    exec(ctx,
         QStringLiteral("INSERT INTO notater_language (notater_id, languageid, tid, notat) SELECT :n, languageid, "
                        ":t, :x FROM languages"),
         {{QStringLiteral("n"), note}, {QStringLiteral("t"), title.left(kNoteTitleSize)}, {QStringLiteral("x"), text}});
}

// Why a date the terminal sent is no date ("2026-13-45", a number); empty when it is one or none.
QString dateRefusal(CallContext& ctx, const QJsonValue& v)
{
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().isEmpty())) return QString();
    if (v.isString() && QDate::fromString(v.toString(), Qt::ISODate).isValid()) return QString();
    QString text = v.toString();
    if (v.isDouble())
        text = QString::number(v.toDouble());
    else if (v.isBool())
        text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else if (v.isArray())
        text = QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    else if (v.isObject())
        text = QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    return kit::text(ctx, QStringLiteral("string.htDatoUgyldig"), QStringLiteral("\"%1\" er ikke en gyldig dato"),
                     {text});
}

QVariant dateValue(CallContext& ctx, const QJsonValue& v)
{
    if (const QString refusal = dateRefusal(ctx, v); !refusal.isEmpty()) throw DatabaseError(refusal);
    if (!v.isString() || v.toString().isEmpty()) return QVariant();
    return QDate::fromString(v.toString(), Qt::ISODate)
        .startOfDay()
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// A terminal's text as a note holds it: a line break or tab becomes a blank, and the
// terminal's other control bytes (a bell, an escape) are left out.
QString withoutControls(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control)
            out += c;
        else if (c.isSpace())
            out += u' ';
    }
    return out;
}

QVariant numberOrNull(const QJsonValue& v)
{
    return v.isDouble() ? QVariant(v.toDouble()) : QVariant();
}

QVariant textOrNull(const QJsonValue& v)
{
    return v.isString() ? QVariant(v.toString()) : QVariant();
}

// Finds or creates the measurement time of the trial with the terminal's code.
// The trial's measurement time with the code; a new one takes the terminal's date.
qint64 maaltidFor(CallContext& ctx, qint64 kardexId, const QString& code, const QString& mtbetnr, const QVariant& date)
{
    const QVariant id = scalar(ctx, QStringLiteral("SELECT id FROM maaltid WHERE kardex_id = :k AND MAALTID = :c"),
                               {{QStringLiteral("k"), kardexId}, {QStringLiteral("c"), code}});
    if (id.isValid()) return id.toLongLong();
    const qint64 made = addMaaltid(ctx, kardexId, mtbetnr, code);
    if (!date.isNull())
        exec(ctx, QStringLiteral("UPDATE maaltid SET dato1 = :d WHERE id = :id"),
             {{QStringLiteral("d"), date}, {QStringLiteral("id"), made}});
    return made;
}

struct ParmRow {
    qint64 id = 0;
    bool isProtected = false;
};

ParmRow maalparmFor(CallContext& ctx, qint64 maaltidId, const QString& lsnnr, const QString& niveau)
{
    QSqlQuery q =
        Database::run(ctx.db,
                      QStringLiteral("SELECT id, MP_OK, UDFOERT FROM maalparm WHERE maaltid_id = :m AND LSNNR "
                                     "= :l AND upper(substr(NIVEAU, 1, 1)) = :n ORDER BY id LIMIT 1"),
                      {{QStringLiteral("m"), maaltidId},
                       {QStringLiteral("l"), lsnnr},
                       {QStringLiteral("n"), niveau.left(1).toUpper()}},
                      &ctx.session);
    ParmRow row;
    if (q.next()) {
        row.id = q.value(0).toLongLong();
        row.isProtected = q.value(1).toString() == u"Ja" && q.value(2).toString() == u"Ja";
        return row;
    }
    row.id = addMaalparm(ctx, maaltidId, lsnnr, niveau);
    return row;
}

// What a value of a parameter may be: the checks the register's grid makes of a typed
// value (a date for a date parameter, else a number within the parameter's limits). A value
// that passes is stored as sent, as the grid stores what is typed: the decimals a parameter
// shows are only how it is shown.
struct ValueRule {
    bool date = false;
    double min = 0;
    double max = 99999;
};

// Rows written a batch per statement: the statement's text holds %1 where the batch's tuples of
// placeholders go, and one prepared statement serves every full batch. Rows are written in the
// order they were added, as one statement a row would write them. The values are bound on the
// connection itself: a row of the exchange is bound hundreds of thousands of times.
class HtBatchedRows {
public:
    HtBatchedRows(const QSqlDatabase& db, QString sql, int width)
        : m_db(Database::sqliteHandle(db)), m_sql(std::move(sql)), m_width(width)
    {
    }
    HtBatchedRows(const HtBatchedRows&) = delete;
    HtBatchedRows& operator=(const HtBatchedRows&) = delete;
    ~HtBatchedRows()
    {
        for (sqlite3_stmt* stmt : std::as_const(m_statements))
            sqlite3_finalize(stmt);
    }
    void add(std::initializer_list<QVariant> row)
    {
        for (const QVariant& v : row)
            m_pending.append(v);
        if (m_pending.size() >= kRows * m_width) flush();
    }
    void flush()
    {
        const int rows = int(m_pending.size() / m_width);
        if (rows == 0) return;
        sqlite3_stmt* stmt = statementFor(rows);
        for (int i = 0; i < int(m_pending.size()); ++i)
            Database::bindValue(stmt, i + 1, m_pending.at(i));
        m_pending.clear();
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

private:
    static constexpr int kRows = 100;
    sqlite3_stmt* statementFor(int rows)
    {
        if (const auto it = m_statements.constFind(rows); it != m_statements.cend()) return *it;
        if (!m_db) throw DatabaseError(QStringLiteral("statement failed: no SQLite connection"));
        const QString tuple = QStringLiteral("(?") + QStringLiteral(", ?").repeated(m_width - 1) + u')';
        QStringList tuples;
        for (int i = 0; i < rows; ++i)
            tuples << tuple;
        const QByteArray sql = m_sql.arg(tuples.join(QStringLiteral(", "))).toUtf8();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            throw DatabaseError(QStringLiteral("statement failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
        }
        m_statements.insert(rows, stmt);
        return stmt;
    }
    sqlite3* m_db;
    QString m_sql;
    int m_width;
    QVariantList m_pending;
    QHash<int, sqlite3_stmt*> m_statements;
};

// What one trial's update writes its values with, prepared once for all its parameters: the
// value rule's lookup (norm 07 is a view over every norm, costly to prepare) and each level's
// values by row id, a batch per statement.
class HtValueWriter {
public:
    explicit HtValueWriter(CallContext& ctx)
        : m_rule(ctx.db), m_forsmaal(ctx.db, updateSql(QStringLiteral("forsmaal")), 2),
          m_ledmaal(ctx.db, updateSql(QStringLiteral("ledmaal")), 2),
          m_parcmaal(ctx.db, updateSql(QStringLiteral("parcmaal")), 2)
    {
        m_rule.setForwardOnly(true);
        if (!m_rule.prepare(QStringLiteral("SELECT n.min, n.max, n.formater FROM maalparm p LEFT JOIN reg_norm n ON "
                                           "n.norm = '07' AND n.lsnnr = p.LSNNR WHERE p.id = ?")))
            throw DatabaseError(QStringLiteral("statement failed: %1").arg(m_rule.lastError().text()));
    }
    ValueRule rule(qint64 parmId)
    {
        m_rule.bindValue(0, parmId);
        if (!m_rule.exec()) throw DatabaseError(m_rule.lastError().text());
        ValueRule rule;
        if (m_rule.next()) {
            rule.date = m_rule.value(2).toString().trimmed().compare(QLatin1String("dato"), Qt::CaseInsensitive) == 0;
            if (!m_rule.value(0).isNull()) rule.min = m_rule.value(0).toDouble();
            if (!m_rule.value(1).isNull()) rule.max = m_rule.value(1).toDouble();
        }
        m_rule.finish();
        return rule;
    }
    // The value rows of a level (F, L or P), each as [row id, value].
    HtBatchedRows& values(const QString& level)
    {
        return level == u"F" ? m_forsmaal : level == u"L" ? m_ledmaal : m_parcmaal;
    }

private:
    static QString updateSql(const QString& table)
    {
        return QStringLiteral("UPDATE %1 SET VAERDI = v.column2 FROM (VALUES %2) AS v WHERE %1.id = v.column1")
            .arg(table, QStringLiteral("%1"));
    }
    QSqlQuery m_rule;
    HtBatchedRows m_forsmaal, m_ledmaal, m_parcmaal;
};

QString numberText(double v)
{
    return QString::number(v, 'g', 15);
}

// The value to store, or nullopt with the refusal in *why.
std::optional<double> checkedValue(CallContext& ctx, const ValueRule& rule, const QJsonValue& v, QString* why)
{
    const double x = v.isDouble() ? v.toDouble() : qQNaN();
    if (rule.date) {
        // A day number counted from 1 January 1960, whole.
        if (!std::isfinite(x) || x != std::floor(x) || std::fabs(x) > 3.0e6) {
            *why = kit::text(ctx, QStringLiteral("string.htIkkeDato"), QStringLiteral("er ikke en gyldig dato"));
            return std::nullopt;
        }
        return x;
    }
    if (!std::isfinite(x)) {
        *why = kit::text(ctx, QStringLiteral("string.htIkkeTal"), QStringLiteral("er ikke et tal"));
        return std::nullopt;
    }
    if (x < rule.min || x > rule.max) {
        *why =
            kit::text(ctx, QStringLiteral("string.htUdenforGraenser"), QStringLiteral("er ikke et tal mellem %1 og %2"),
                      {numberText(rule.min), numberText(rule.max)});
        return std::nullopt;
    }
    return x;
}

// A stored value as the terminal carries it and reads it back: a single-precision number
// read with seven significant digits (a date's day number comes back whole).
double asCarried(double stored)
{
    const float f = float(stored);
    if (!std::isfinite(f)) return stored;
    return QString::number(double(f), 'g', 7).toDouble();
}

// The terminal sends back the value it holds: the same as the one it was given (or, without
// a record of that, as the one stored) means the terminal did not change it.
bool sameValue(const QVariant& known, const QJsonValue& v)
{
    const bool none = v.isNull() || v.isUndefined();
    if (known.isNull() || !known.isValid()) return none;
    if (none || !v.isDouble()) return false;
    const double x = v.toDouble();
    return x == known.toDouble() || x == asCarried(known.toDouble());
}

// What became of one parameter's values.
struct ValuesOut {
    int written = 0;
    QString problem;    // nothing written, and why
    QJsonArray refused; // [unit, value as sent, why]: not stored
    QJsonArray dropped; // [unit, value as sent]: the trial has no such plot or treatment
};

// The values last given to the terminal of one parameter, by value row; a row the terminal
// was never given (or not since the server kept this) is absent.
QHash<qint64, QVariant> sentValues(CallContext& ctx, qint64 terminalId, qint64 parmId, const QString& level)
{
    QHash<qint64, QVariant> out;
    QSqlQuery q = Database::run(
        ctx.db,
        QStringLiteral("SELECT row_id, vaerdi FROM ht_sent WHERE terminal_id = :t AND "
                       "maalparm_id = :p AND niveau = :n"),
        {{QStringLiteral("t"), terminalId}, {QStringLiteral("p"), parmId}, {QStringLiteral("n"), level}}, &ctx.session);
    while (q.next())
        out.insert(q.value(0).toLongLong(), q.value(1));
    return out;
}

// Writes the terminal's values of one parameter by key. Refuses (a message in problem,
// nothing written) treatment values whose count differs from the server's; a value that
// fails its parameter's checks is left out and named, and so is one for a plot or treatment
// the trial does not have. A value the terminal holds as it was given is not written: what
// the PC changed since stays.
ValuesOut writeValues(CallContext& ctx, HtValueWriter& writer, qint64 terminalId, qint64 kardexId, qint64 parmId,
                      const QString& level, const QJsonObject& p, const QHash<int, QJsonValue>& taken)
{
    ValuesOut out;
    const QJsonArray values = p.value(QLatin1String("values")).toArray();
    const ValueRule rule = writer.rule(parmId);
    const QHash<qint64, QVariant> sent = sentValues(ctx, terminalId, parmId, level);
    struct Row {
        qint64 id = 0;
        QVariant stored;
    };
    // The values to write, by row: a row read twice keeps its later reading, as written one after
    // the other; they are written together, a batch per statement, when the parameter is read.
    struct Write {
        qint64 id = 0;
        std::optional<QVariant> value; // none: a later reading of the row left it as it is
        int readings = 0;
    };
    QList<Write> writes;
    QHash<qint64, qsizetype> writeAt;
    const auto store = [&](const QVariant& value, qint64 id) {
        if (const auto at = writeAt.constFind(id); at != writeAt.cend()) {
            writes[*at].value = value;
            ++writes[*at].readings;
        } else {
            writeAt.insert(id, writes.size());
            writes.append({id, value, 1});
        }
        ++out.written;
    };
    // A later reading the terminal did not change undoes an earlier one of the same row: the row
    // keeps what it holds, and a change the PC made since the terminal was given it stays.
    const auto unchanged = [&](qint64 id) -> std::optional<QVariant> {
        if (const auto at = writeAt.constFind(id); at != writeAt.cend() && writes[*at].value) {
            writes[*at].value.reset();
            out.written -= writes[*at].readings;
            writes[*at].readings = 0;
        }
        return std::nullopt;
    };
    // The value to store of a pair [unit, value] in a row; null stays null. Nothing when the
    // terminal did not change it, or it is refused.
    const auto take = [&](const QJsonArray& pair, const Row& row) -> std::optional<QVariant> {
        const QJsonValue v = pair.at(1);
        // Sent back as it was taken over after a stop in the write phase: the terminal still holds it.
        if (const auto was = taken.constFind(pair.at(0).toInt()); was != taken.cend() && *was == v)
            return unchanged(row.id);
        const auto given = sent.constFind(row.id);
        if (sameValue(given != sent.cend() ? *given : row.stored, v) || sameValue(row.stored, v))
            return unchanged(row.id);
        if (v.isNull() || v.isUndefined()) return QVariant();
        QString why;
        const std::optional<double> x = checkedValue(ctx, rule, v, &why);
        if (!x) {
            out.refused.append(QJsonArray{pair.at(0), v, why});
            return std::nullopt;
        }
        return QVariant(*x);
    };
    const auto written = [&]() -> ValuesOut {
        HtBatchedRows& rows = writer.values(level);
        for (const Write& w : std::as_const(writes))
            if (w.value) rows.add({w.id, *w.value});
        rows.flush();
        return out;
    };
    const auto rows = [&](const QString& sql) {
        QList<Row> list;
        QSqlQuery q = Database::run(ctx.db, sql, {{QStringLiteral("p"), parmId}}, &ctx.session);
        while (q.next())
            list.append({q.value(0).toLongLong(), q.value(1)});
        return list;
    };
    if (level == u"F") {
        createMaalinger(ctx, kardexId, parmId, 1);
        const QList<Row> row =
            rows(QStringLiteral("SELECT id, VAERDI FROM forsmaal WHERE maalparm_id = :p ORDER BY id LIMIT 1"));
        // The trial-level value is taken as sent, an empty one clearing the server's.
        for (const QJsonValue& v : values) {
            const QJsonArray pair = v.toArray();
            if (pair.at(0).toInt() != 1 || row.isEmpty()) {
                if (!pair.at(1).isNull()) out.dropped.append(QJsonArray{pair.at(0), pair.at(1)});
                continue;
            }
            if (const std::optional<QVariant> value = take(pair, row.first())) store(*value, row.first().id);
        }
        return written();
    }
    if (level == u"L") {
        createMaalinger(ctx, kardexId, parmId, 2);
        const QList<Row> led = rows(
            QStringLiteral("SELECT id, VAERDI FROM ledmaal WHERE maalparm_id = :p ORDER BY LF4, LF3, LF2, LF1, id"));
        const int units = p.value(QLatin1String("units")).toInt();
        if (units != led.size()) {
            out.problem = kit::text(ctx, QStringLiteral("string.htAntalLed"),
                                    QStringLiteral("håndterminalen har %1 led, forsøget %2"),
                                    {QString::number(units), QString::number(led.size())});
            return out;
        }
        for (const QJsonValue& v : values) {
            const QJsonArray pair = v.toArray();
            const int unit = pair.at(0).toInt();
            if (unit < 1 || unit > led.size()) {
                if (!pair.at(1).isNull()) out.dropped.append(QJsonArray{pair.at(0), pair.at(1)});
                continue;
            }
            const std::optional<QVariant> value = take(pair, led.at(unit - 1));
            if (value && !value->isNull()) store(*value, led.at(unit - 1).id);
        }
        return written();
    }
    createMaalinger(ctx, kardexId, parmId, 3);
    // Plot values by internal plot number.
    QHash<int, Row> plots;
    QSqlQuery q = Database::run(ctx.db, QStringLiteral("SELECT INTNR, id, VAERDI FROM parcmaal WHERE maalparm_id = :p"),
                                {{QStringLiteral("p"), parmId}}, &ctx.session);
    while (q.next())
        plots.insert(q.value(0).toInt(), {q.value(1).toLongLong(), q.value(2)});
    for (const QJsonValue& v : values) {
        const QJsonArray pair = v.toArray();
        const auto plot = plots.constFind(pair.at(0).toInt());
        if (plot == plots.cend()) {
            // A reading the trial has no plot for: dropped, and named.
            if (!pair.at(1).isNull()) out.dropped.append(QJsonArray{pair.at(0), pair.at(1)});
            continue;
        }
        const std::optional<QVariant> value = take(pair, *plot);
        if (value && !value->isNull()) store(*value, plot->id);
    }
    return written();
}

// A part of what one terminal sent for one parameter, in a form that compares equal when sent again.
QByteArray digestOf(const QJsonObject& part)
{
    return QCryptographicHash::hash(QJsonDocument(part).toJson(QJsonDocument::Compact), QCryptographicHash::Sha1)
        .toHex();
}

// What was taken over of one parameter from one terminal since it was last given its files: the
// parameter's own fields and its note (by digest) and its values as sent (by unit). Sent again,
// each part changes nothing; only what differs is new.
struct Taken {
    QByteArray fields, note;
    QHash<int, QJsonValue> values;
};

Taken takenOf(CallContext& ctx, qint64 terminalId, qint64 parmId)
{
    QSqlQuery q =
        Database::run(ctx.db,
                      QStringLiteral("SELECT digest, note_digest, vaerdier FROM ht_applied WHERE terminal_id = :t AND "
                                     "maalparm_id = :p"),
                      {{QStringLiteral("t"), terminalId}, {QStringLiteral("p"), parmId}}, &ctx.session);
    Taken out;
    if (!q.next()) return out;
    out.fields = q.value(0).toByteArray();
    out.note = q.value(1).toByteArray();
    for (const QJsonValue& v : QJsonDocument::fromJson(q.value(2).toByteArray()).array()) {
        const QJsonArray pair = v.toArray();
        out.values.insert(pair.at(0).toInt(), pair.at(1));
    }
    return out;
}

// Any value of the parameter not sent back as it was taken over (a first reading counts as new).
bool newValues(const QJsonObject& p, const Taken& taken)
{
    for (const QJsonValue& v : p.value(QLatin1String("values")).toArray()) {
        const QJsonArray pair = v.toArray();
        const auto was = taken.values.constFind(pair.at(0).toInt());
        if (was == taken.values.cend() || *was != pair.at(1)) return true;
    }
    return false;
}

// Why the terminal's registrations of a trial are not taken now (the trial is no longer
// on the terminal, or the user may not change it); empty when they are.
QString trialRefusal(CallContext& ctx, qint64 terminalId, qint64 kardexId)
{
    QSqlQuery q = Database::run(ctx.db, QStringLiteral("SELECT PLANNR, LBNR FROM kardex WHERE id = :k"),
                                {{QStringLiteral("k"), kardexId}}, &ctx.session);
    const bool found = q.next();
    const QString plan = found ? q.value(0).toString() : QString::number(kardexId);
    const QString lbnr = found ? q.value(1).toString() : QString();
    if (!scalar(ctx, QStringLiteral("SELECT 1 FROM forsoeg_terminal WHERE terminal_id = :t AND kardex_id = :k"),
                {{QStringLiteral("t"), terminalId}, {QStringLiteral("k"), kardexId}})
             .isValid()) {
        const QString nr =
            scalar(ctx, QStringLiteral("SELECT nr FROM terminaler WHERE id = :t"), {{QStringLiteral("t"), terminalId}})
                .toString();
        return kit::text(ctx, QStringLiteral("string.htIkkePaaTerminal"),
                         QStringLiteral("Forsøg %1, %2 er ikke på håndterminal %3. Dets registreringer bliver på "
                                        "håndterminalen og overføres, når forsøget igen er lagt på den."),
                         {plan, lbnr, nr});
    }
    const AccessPolicy::Trial t = AccessPolicy::trial(ctx, kardexId);
    if (!AccessPolicy::mayWriteUnit(ctx.session, t.unit))
        return kit::text(ctx, QStringLiteral("string.htMaaIkkeAendreForsoeg"),
                         QStringLiteral("Du må ikke ændre forsøg %1, %2. Dets registreringer bliver på "
                                        "håndterminalen."),
                         {plan, lbnr});
    if (t.year < AccessPolicy::editFromYear(ctx))
        return kit::text(ctx, QStringLiteral("string.htVaertsaarLukket"),
                         QStringLiteral("Forsøg %1, %2 hører til værtsår %3, som ikke længere kan ændres. Dets "
                                        "registreringer bliver på håndterminalen."),
                         {plan, lbnr, QString::number(t.year)});
    return {};
}

QJsonObject updateTrial(CallContext& ctx, qint64 terminalId, qint64 kardexId, const QJsonObject& in)
{
    QJsonArray timesOut, parmsOut, askOut;
    bool changed = false; // something of the terminal's was taken over
    HtValueWriter writer(ctx);
    qint64 resultDue = -1; // a plot parameter whose values were written: the trial's result is due again
    for (const QJsonValue& tv : in.value(QLatin1String("times")).toArray()) {
        const QJsonObject t = tv.toObject();
        // Codes are compared as the terminal shows them: "A9 " is A9.
        const QString code = t.value(QLatin1String("maaltid")).toString().trimmed();
        if (code.isEmpty() || code.size() > 3)
            throw DatabaseError(kit::text(ctx, QStringLiteral("string.htMaaltidUgyldig"),
                                          QStringLiteral("Måletiden \"%1\" er ikke en gyldig kode"), {code}));
        // A time whose date is no date is refused with its parameters, and nothing is made for it.
        if (const QString refusal = dateRefusal(ctx, t.value(QLatin1String("dato"))); !refusal.isEmpty()) {
            timesOut.append(QJsonObject{{QStringLiteral("maaltid"), code},
                                        {QStringLiteral("state"), QStringLiteral("refused")},
                                        {QStringLiteral("problem"), refusal}});
            for (const QJsonValue& pv : t.value(QLatin1String("params")).toArray()) {
                const QJsonObject p = pv.toObject();
                parmsOut.append(QJsonObject{
                    {QStringLiteral("maaltid"), code},
                    {QStringLiteral("lsnnr"), p.value(QLatin1String("lsnnr")).toString().trimmed()},
                    {QStringLiteral("niveau"), p.value(QLatin1String("niveau")).toString().left(1).toUpper()},
                    {QStringLiteral("state"), QStringLiteral("refused")},
                    {QStringLiteral("problem"), refusal}});
            }
            continue;
        }
        // The time is found or made only for a parameter that is taken over: an upload whose
        // content was all refused leaves no empty time behind.
        qint64 maaltidId = -1;
        const auto timeId = [&] {
            if (maaltidId < 0)
                maaltidId = maaltidFor(ctx, kardexId, code, t.value(QLatin1String("mtbetnr")).toString(),
                                       dateValue(ctx, t.value(QLatin1String("dato"))));
            return maaltidId;
        };
        const qsizetype timeAt = timesOut.size();
        timesOut.append(QJsonObject{{QStringLiteral("maaltid"), code}});

        for (const QJsonValue& pv : t.value(QLatin1String("params")).toArray()) {
            const QJsonObject p = pv.toObject();
            const QString lsnnr = p.value(QLatin1String("lsnnr")).toString().trimmed();
            const QString level = p.value(QLatin1String("niveau")).toString().left(1).toUpper();
            // A parameter's date (or its note's) that is no date: the parameter is refused, not made.
            QString dateProblem =
                dateRefusal(ctx, p.value(QLatin1String("fields")).toObject().value(QLatin1String("dato")));
            if (dateProblem.isEmpty() && p.contains(QLatin1String("note")))
                dateProblem = dateRefusal(ctx, p.value(QLatin1String("note")).toObject().value(QLatin1String("date")));
            if (!dateProblem.isEmpty()) {
                parmsOut.append(QJsonObject{{QStringLiteral("maaltid"), code},
                                            {QStringLiteral("lsnnr"), lsnnr},
                                            {QStringLiteral("niveau"), level},
                                            {QStringLiteral("state"), QStringLiteral("refused")},
                                            {QStringLiteral("problem"), dateProblem}});
                continue;
            }
            // A parameter without a code names nothing in norm 07: it is not made.
            if (lsnnr.isEmpty()) {
                parmsOut.append(QJsonObject{
                    {QStringLiteral("maaltid"), code},
                    {QStringLiteral("lsnnr"), lsnnr},
                    {QStringLiteral("niveau"), level},
                    {QStringLiteral("state"), QStringLiteral("refused")},
                    {QStringLiteral("problem"), kit::text(ctx, QStringLiteral("string.htIngenParameterkode"),
                                                          QStringLiteral("måleparameteren har ingen kode"))}});
                continue;
            }
            // The plan's own text coming back is no note of the terminal's.
            const QJsonObject note = p.value(QLatin1String("note")).toObject();
            QString noteText = withoutControls(note.value(QLatin1String("text")).toString());
            const QString planText =
                scalar(ctx,
                       QStringLiteral("SELECT p.suptxt FROM maalparm p JOIN maaltid m ON m.id = p.maaltid_id WHERE "
                                      "m.kardex_id = :k AND m.MAALTID = :c AND p.LSNNR = :l AND "
                                      "upper(substr(p.NIVEAU, 1, 1)) = :n ORDER BY p.id LIMIT 1"),
                       {{QStringLiteral("k"), kardexId},
                        {QStringLiteral("c"), code},
                        {QStringLiteral("l"), lsnnr},
                        {QStringLiteral("n"), level}})
                    .toString();
            if (!noteText.isEmpty() && noteText.trimmed() == planText.trimmed()) noteText.clear();
            const bool hasValues = p.value(QLatin1String("hasValues")).toBool();
            if (!hasValues && noteText.isEmpty()) {
                parmsOut.append(QJsonObject{{QStringLiteral("maaltid"), code},
                                            {QStringLiteral("lsnnr"), lsnnr},
                                            {QStringLiteral("niveau"), level},
                                            {QStringLiteral("state"), QStringLiteral("unchanged")}});
                continue;
            }
            const ParmRow row = maalparmFor(ctx, timeId(), lsnnr, level);
            QJsonObject out{{QStringLiteral("maaltid"), code},
                            {QStringLiteral("lsnnr"), lsnnr},
                            {QStringLiteral("niveau"), level},
                            {QStringLiteral("id"), row.id}};
            // Taken over once, part by part: a new reading makes only itself new.
            const Taken taken = takenOf(ctx, terminalId, row.id);
            const QByteArray fieldsDigest =
                digestOf(QJsonObject{{QStringLiteral("fields"), p.value(QLatin1String("fields"))},
                                     {QStringLiteral("units"), p.value(QLatin1String("units"))}});
            const QByteArray noteDigest = noteText.isEmpty() ? QByteArray() : digestOf(note);
            const bool fieldsNew = fieldsDigest != taken.fields;
            const bool noteNew = !noteDigest.isEmpty() && noteDigest != taken.note;
            const bool valuesNew = hasValues && newValues(p, taken);
            if (!fieldsNew && !noteNew && !valuesNew) {
                out.insert(QStringLiteral("state"), QStringLiteral("unchanged"));
                parmsOut.append(out);
                continue;
            }
            // Approved and carried out on the PC: the user decides, and is asked only for data not taken over yet.
            if (row.isProtected && !p.contains(QLatin1String("keepPc"))) {
                askOut.append(out);
                continue;
            }
            const bool keep = row.isProtected && p.value(QLatin1String("keepPc")).toBool();
            const BoundValues id{{QStringLiteral("id"), row.id}};
            int written = 0;
            if (keep) {
                changed = true;
                exec(ctx, QStringLiteral("UPDATE maalparm SET HT_STATUS = 1 WHERE id = :id"), id);
                out.insert(QStringLiteral("state"), QStringLiteral("kept"));
            } else {
                // The plan's text (suptxt) is the PC's: the terminal's text is kept as a note.
                const QJsonObject f = p.value(QLatin1String("fields")).toObject();
                if (fieldsNew)
                    exec(ctx,
                         QStringLiteral("UPDATE maalparm SET maal_nr = :nr, MAAL_OPR = :opr, DATO = :dato, STADIUM = "
                                        ":stadium, MAALFLAD = :flad, HT_STATUS = :hts, UDFOERT = 'Ja', MP_OK = :ok "
                                        "WHERE id = :id"),
                         {{QStringLiteral("id"), row.id},
                          {QStringLiteral("nr"), numberOrNull(f.value(QLatin1String("maal_nr")))},
                          {QStringLiteral("opr"), textOrNull(f.value(QLatin1String("maal_opr")))},
                          {QStringLiteral("dato"), dateValue(ctx, f.value(QLatin1String("dato")))},
                          {QStringLiteral("stadium"), f.value(QLatin1String("stadium")).toString()},
                          {QStringLiteral("flad"), numberOrNull(f.value(QLatin1String("maalflad")))},
                          {QStringLiteral("hts"), f.value(QLatin1String("ht_status")).toInt()},
                          {QStringLiteral("ok"), f.value(QLatin1String("mp_ok")).toString() == u"Ja"
                                                     ? QStringLiteral("Ja")
                                                     : QStringLiteral("Nej")}});
                if (valuesNew) {
                    const ValuesOut v = writeValues(ctx, writer, terminalId, kardexId, row.id, level, p, taken.values);
                    written = v.written;
                    if (!v.problem.isEmpty()) out.insert(QStringLiteral("problem"), v.problem);
                    if (!v.refused.isEmpty()) out.insert(QStringLiteral("refusedValues"), v.refused);
                    if (!v.dropped.isEmpty()) out.insert(QStringLiteral("droppedValues"), v.dropped);
                    if (written > 0 && level == u"P") resultDue = row.id;
                }
                // Only readings that were new against what the terminal was given or stored: the
                // parameter came back as it was taken over or given.
                const bool wrote = fieldsNew || noteNew || written > 0;
                out.insert(QStringLiteral("state"), wrote || out.contains(QLatin1String("refusedValues")) ||
                                                            out.contains(QLatin1String("droppedValues")) ||
                                                            out.contains(QLatin1String("problem"))
                                                        ? QStringLiteral("written")
                                                        : QStringLiteral("unchanged"));
                changed = changed || wrote;
            }
            out.insert(QStringLiteral("written"), written);
            // The terminal's own note text, once.
            if (noteNew) {
                // Longer than its column: the start is kept and the caller logs the cut.
                if (noteText.size() > kNoteTextSize) {
                    out.insert(QStringLiteral("noteCut"), int(noteText.size()));
                    noteText.truncate(kNoteTextSize);
                }
                addHtNotat(ctx, kardexId, dateValue(ctx, note.value(QLatin1String("date"))), QStringLiteral("320011"),
                           withoutControls(note.value(QLatin1String("title")).toString()), noteText);
                out.insert(QStringLiteral("note"), true);
            }
            // The values as the terminal holds them now: its whole file of the parameter.
            exec(ctx,
                 QStringLiteral(
                     "INSERT OR REPLACE INTO ht_applied (terminal_id, maalparm_id, digest, note_digest, "
                     "vaerdier, applied) VALUES (:t, :p, :d, :n, coalesce(:v, (SELECT vaerdier FROM ht_applied WHERE "
                     "terminal_id = :t AND maalparm_id = :p)), :now)"),
                 {{QStringLiteral("t"), terminalId},
                  {QStringLiteral("p"), row.id},
                  {QStringLiteral("d"), fieldsDigest},
                  {QStringLiteral("n"), noteDigest.isEmpty() ? QVariant(taken.note) : QVariant(noteDigest)},
                  {QStringLiteral("v"), hasValues ? QVariant(QJsonDocument(p.value(QLatin1String("values")).toArray())
                                                                 .toJson(QJsonDocument::Compact))
                                                  : QVariant()},
                  {QStringLiteral("now"), now()}});
            parmsOut.append(out);
        }
        if (maaltidId >= 0) {
            QJsonObject o = timesOut.at(timeAt).toObject();
            o.insert(QStringLiteral("id"), maaltidId);
            timesOut.replace(timeAt, o);
        }
    }
    if (!askOut.isEmpty()) return QJsonObject{{QStringLiteral("ask"), askOut}}; // rolled back by the caller
    if (resultDue >= 0) calcResult(ctx, resultDue);
    // The trial's change stamps move only when something of the terminal's was taken over (the
    // exchange builds the files of every trial it took registrations from again all the same).
    if (changed)
        exec(ctx, QStringLiteral("UPDATE kardex SET glob_dato = :now, ht_rettet = :now WHERE id = :k"),
             {{QStringLiteral("now"), now()}, {QStringLiteral("k"), kardexId}});
    return QJsonObject{{QStringLiteral("times"), timesOut}, {QStringLiteral("params"), parmsOut}};
}

// What the terminal now holds of the values of its trials: what the build put in the files
// of the trials it sent (sent: [{"k": trial, "p": [{"id": parameter, "n": level, "v": [[unit,
// value], ...]}]}]), not the stored values at the end of the exchange, which a person may have
// changed while the files were copied. A trial not sent again keeps what it was given before,
// as its files on the terminal do; the values taken over from its old files are over with them.
// A plot or treatment value the terminal was given empty is not kept: an empty value coming
// back is never stored at those levels, and a reading is new against the stored value alike.
void recordSentValues(CallContext& ctx, qint64 terminalId, const QByteArray& sent)
{
    const BoundValues t{{QStringLiteral("t"), terminalId}};
    exec(ctx,
         QStringLiteral("DELETE FROM ht_sent WHERE terminal_id = :t AND kardex_id NOT IN (SELECT kardex_id FROM "
                        "forsoeg_terminal WHERE terminal_id = :t)"),
         t);
    HtBatchedRows ins(ctx.db,
                      QStringLiteral("INSERT OR REPLACE INTO ht_sent (terminal_id, kardex_id, maalparm_id, niveau, "
                                     "row_id, vaerdi) VALUES %1"),
                      6);
    for (const QJsonValue& tv : QJsonDocument::fromJson(sent).array()) {
        const QJsonObject trial = tv.toObject();
        const qint64 k = trial.value(QLatin1String("k")).toInteger();
        if (!scalar(ctx,
                    QStringLiteral("SELECT 1 FROM forsoeg_terminal WHERE terminal_id = :t AND kardex_id = :k AND "
                                   "present = 1"),
                    {{QStringLiteral("t"), terminalId}, {QStringLiteral("k"), k}})
                 .isValid())
            continue;
        const BoundValues tk{{QStringLiteral("t"), terminalId}, {QStringLiteral("k"), k}};
        exec(ctx, QStringLiteral("DELETE FROM ht_sent WHERE terminal_id = :t AND kardex_id = :k"), tk);
        exec(ctx,
             QStringLiteral("UPDATE ht_applied SET vaerdier = NULL WHERE terminal_id = :t AND maalparm_id IN (SELECT "
                            "id FROM maalparm WHERE kardex_id = :k)"),
             tk);
        for (const QJsonValue& pv : trial.value(QLatin1String("p")).toArray()) {
            const QJsonObject parm = pv.toObject();
            const qint64 id = parm.value(QLatin1String("id")).toInteger();
            const QString level = parm.value(QLatin1String("n")).toString();
            if (scalar(ctx, QStringLiteral("SELECT kardex_id FROM maalparm WHERE id = :p"), {{QStringLiteral("p"), id}})
                    .toLongLong() != k)
                continue;
            // The value rows by the unit the files number them with.
            QHash<int, qint64> rows;
            QSqlQuery q = Database::run(
                ctx.db,
                level == u"F" ? QStringLiteral("SELECT 1, id FROM forsmaal WHERE maalparm_id = :p ORDER BY id LIMIT 1")
                : level == u"L" ? QStringLiteral("SELECT row_number() OVER (ORDER BY LF4, LF3, LF2, LF1, id), id "
                                                 "FROM ledmaal WHERE maalparm_id = :p")
                                : QStringLiteral("SELECT INTNR, id FROM parcmaal WHERE maalparm_id = :p"),
                {{QStringLiteral("p"), id}}, &ctx.session);
            while (q.next())
                rows.insert(q.value(0).toInt(), q.value(1).toLongLong());
            for (const QJsonValue& v : parm.value(QLatin1String("v")).toArray()) {
                const QJsonArray pair = v.toArray();
                const auto row = rows.constFind(pair.at(0).toInt());
                if (row == rows.cend()) continue;
                if (pair.at(1).isNull() && level != u"F") continue;
                ins.add({QVariant(terminalId), QVariant(k), QVariant(id), QVariant(level), QVariant(*row),
                         numberOrNull(pair.at(1))});
            }
        }
        // A trial's rows are written before another trial's record is cleared.
        ins.flush();
    }
}

// --- methods -------------------------------------------------------------------------------

void registerMethods(Registry& r)
{
    method(
        r, QStringLiteral("getKardexId"),
        [](MethodCall& c) {
            const QVariant id =
                scalar(c.ctx,
                       QStringLiteral("SELECT k.id FROM kardex k WHERE k.PLANNR = :plan AND k.LBNR = :lb "
                                      "AND ") +
                           AccessPolicy::readCondition(RowScope::trialRow(), QStringLiteral("k"), c.ctx.session) +
                           QStringLiteral(" ORDER BY k.id LIMIT 1"),
                       {{QStringLiteral("plan"), c.args.value(0).toString()},
                        {QStringLiteral("lb"), c.args.value(1).toString()}});
            const int result = id.isValid() ? id.toInt() : -1;
            setArg(c, 2, result);
            return QVariant(result);
        },
        2, 3);
    method(
        r, QStringLiteral("AddMaaltid"),
        [](MethodCall& c) {
            const qint64 k = c.args.value(0).toLongLong();
            access::checkTrialWritable(c.ctx, k);
            const qint64 id = addMaaltid(c.ctx, k, c.args.value(1).toString(), c.args.value(3).toString());
            setArg(c, 2, id);
            return QVariant(id);
        },
        2, 4);
    method(
        r, QStringLiteral("AddMaalparm"),
        [](MethodCall& c) {
            const qint64 m = c.args.value(0).toLongLong();
            access::checkTrialWritable(c.ctx, access::trialOfMaaltid(c.ctx, m));
            // Another person may have added the code to the time since this person's tree was read.
            if (const QString twice = maalparmTwiceRefusal(c.ctx, m, c.args.value(1).toString(), 0); !twice.isEmpty())
                throw ServerMethodError(twice);
            const qint64 id = addMaalparm(c.ctx, m, c.args.value(1).toString(), c.args.value(2).toString());
            setArg(c, 3, id);
            return QVariant(id);
        },
        3, 4);
    method(
        r, QStringLiteral("CreateMaalinger"),
        [](MethodCall& c) {
            const qint64 k = c.args.value(0).toLongLong();
            const qint64 p = c.args.value(1).toLongLong();
            access::checkTrialWritable(c.ctx, k);
            if (access::trialOfParm(c.ctx, p) != k)
                throw DatabaseError(kit::text(c.ctx, QStringLiteral("string.htParameterIkkeIForsoeg"),
                                              QStringLiteral("Måleparameteren %1 hører ikke til forsøg %2"),
                                              {access::parameterName(c.ctx, p), access::trialNumber(c.ctx, k)}));
            createMaalinger(c.ctx, k, p, c.args.value(2).toInt());
            return QVariant();
        },
        3, 3);
    method(
        r, QStringLiteral("calcResult"),
        [](MethodCall& c) {
            const qint64 p = c.args.value(0).toLongLong();
            access::checkTrialWritable(c.ctx, access::trialOfParm(c.ctx, p));
            calcResult(c.ctx, p);
            return QVariant();
        },
        1, 1);
    method(
        r, QStringLiteral("addHtNotat"),
        [](MethodCall& c) {
            const qint64 k = c.args.value(0).toLongLong();
            access::checkTrialWritable(c.ctx, k);
            const QDateTime d = c.args.value(1).toDateTime();
            addHtNotat(c.ctx, k,
                       d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))) : QVariant(),
                       c.args.value(2).toString(), c.args.value(3).toString(), c.args.value(4).toString());
            return QVariant();
        },
        5, 5);
    method(
        r, QStringLiteral("getHtTilladListe"),
        [](MethodCall& c) {
            const qint64 p = c.args.value(0).toLongLong();
            access::checkTrialVisible(c.ctx, access::trialOfParm(c.ctx, p));
            return QVariant(
                scalar(c.ctx,
                       QStringLiteral("SELECT t.liste FROM ht_tillad t JOIN maalparm p ON p.LSNNR = t.lsnnr "
                                      "WHERE p.id = :p"),
                       {{QStringLiteral("p"), p}})
                    .toString());
        },
        1, 1);
    method(
        r, QStringLiteral("getLedCount"),
        [](MethodCall& c) {
            const qint64 k = c.args.value(0).toLongLong();
            access::checkTrialVisible(c.ctx, k);
            return scalar(c.ctx,
                          QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT d.LF1, d.LF2, d.LF3, d.LF4 FROM design "
                                         "d WHERE d.kardex_id = :k AND ") +
                              notGuard(QStringLiteral("d")) + u')',
                          {{QStringLiteral("k"), k}});
        },
        1, 1);
    method(
        r, QStringLiteral("getDesignCount"),
        [](MethodCall& c) {
            const qint64 k = c.args.value(0).toLongLong();
            access::checkTrialVisible(c.ctx, k);
            return scalar(c.ctx,
                          QStringLiteral("SELECT count(*) FROM design d WHERE d.kardex_id = :k AND ") +
                              notGuard(QStringLiteral("d")),
                          {{QStringLiteral("k"), k}});
        },
        1, 1);
    method(
        r, QStringLiteral("getMaxRettetHtSkabelon"),
        [](MethodCall& c) {
            const qint64 k = c.args.value(0).toLongLong();
            access::checkTrialVisible(c.ctx, k);
            const QVariant v =
                scalar(c.ctx, QStringLiteral("SELECT ht_rettet FROM kardex WHERE id = :k"), {{QStringLiteral("k"), k}});
            return v.isNull() ? QVariant() : Database::fromSql(v, FieldType::DateTime);
        },
        1, 1);
    method(
        r, QStringLiteral("MaxNormHtRettet"),
        [](MethodCall& c) {
            const QVariant v =
                scalar(c.ctx, QStringLiteral("SELECT value FROM server_settings WHERE name = 'normHtRettet'"));
            return v.isNull() ? QVariant() : Database::fromSql(v, FieldType::DateTime);
        },
        0, 0);
    // Exchange logs: the server stamps their time.
    method(
        r, QStringLiteral("addMasterLog"),
        [](MethodCall& c) {
            exec(c.ctx, QStringLiteral("INSERT INTO masterlog (tvk_nr, type, dato, logtxt) VALUES (:u, '', :now, '')"),
                 {{QStringLiteral("u"), access::writableShownUnit(c.ctx)}, {QStringLiteral("now"), now()}});
            const int id = scalar(c.ctx, QStringLiteral("SELECT last_insert_rowid()")).toInt();
            setArg(c, 1, id);
            return QVariant(id);
        },
        1, 2);
    const auto ownLog = [](CallContext& ctx, qint64 logId) {
        if (!scalar(ctx, QStringLiteral("SELECT 1 FROM masterlog WHERE id = :id AND tvk_nr = :u"),
                    {{QStringLiteral("id"), logId}, {QStringLiteral("u"), access::writableShownUnit(ctx)}})
                 .isValid())
            throw DatabaseError(kit::text(ctx, QStringLiteral("string.htLogFindesIkke"),
                                          QStringLiteral("Udvekslingsloggen findes ikke (længere)")));
    };
    method(
        r, QStringLiteral("writeDetailLog"),
        [ownLog](MethodCall& c) {
            const qint64 logId = c.args.value(0).toLongLong();
            ownLog(c.ctx, logId);
            const qint64 k = c.args.value(1).toLongLong();
            if (k > 0) access::checkTrialVisible(c.ctx, k);
            exec(c.ctx, QStringLiteral("INSERT INTO detaillog (masterlog_id, kardex_id, logtxt) VALUES (:l, :k, :t)"),
                 {{QStringLiteral("l"), logId},
                  {QStringLiteral("k"), k > 0 ? QVariant(k) : QVariant()},
                  {QStringLiteral("t"), c.args.value(4).toString()}});
            return QVariant();
        },
        5, 5);
    method(
        r, QStringLiteral("writeMasterLog"),
        [ownLog](MethodCall& c) {
            const qint64 logId = c.args.value(0).toLongLong();
            ownLog(c.ctx, logId);
            exec(c.ctx, QStringLiteral("UPDATE masterlog SET type = :ty, logtxt = :t, terminalNr = :nr WHERE id = :id"),
                 {{QStringLiteral("id"), logId},
                  {QStringLiteral("ty"), c.args.value(2).toString()},
                  {QStringLiteral("t"), c.args.value(3).toString()},
                  {QStringLiteral("nr"), c.args.value(4).toInt()}});
            return QVariant();
        },
        5, 5);
    // After a successful exchange: the terminal holds its trials; its time is that of the
    // build (the write phase's log) in whole seconds, so a change made while copying is sent
    // next time. Trials the build refused (a comma list of ids) are not on the terminal. The
    // values the build put in the files come last (see recordSentValues).
    method(
        r, QStringLiteral("updateForsITerminal"),
        [](MethodCall& c) {
            const qint64 t = c.args.value(0).toLongLong();
            access::checkTerminal(c.ctx, t, true);
            QVariant stamp = c.args.size() > 1
                                 ? scalar(c.ctx, QStringLiteral("SELECT dato FROM masterlog WHERE id = :l"),
                                          {{QStringLiteral("l"), c.args.value(1).toLongLong()}})
                                 : QVariant();
            if (!stamp.isValid() || stamp.isNull()) stamp = now();
            stamp = wholeSeconds(stamp);
            QList<qint64> refused;
            for (const QString& id : c.args.value(2).toString().split(u',', Qt::SkipEmptyParts)) {
                bool ok = false;
                refused.append(id.trimmed().toLongLong(&ok));
                if (!ok)
                    throw DatabaseError(kit::text(c.ctx, QStringLiteral("string.htIkkeForsoeg"),
                                                  QStringLiteral("\"%1\" angiver ikke et forsøg"), {id}));
            }
            QSqlDatabase db = c.ctx.db;
            if (!db.transaction()) throw DatabaseError(db.lastError().text());
            auto rollback = qScopeGuard([&db] { db.rollback(); });
            exec(c.ctx, QStringLiteral("UPDATE forsoeg_terminal SET present = 1 WHERE terminal_id = :t"),
                 {{QStringLiteral("t"), t}});
            for (const qint64 k : std::as_const(refused))
                exec(
                    c.ctx,
                    QStringLiteral("UPDATE forsoeg_terminal SET present = 0 WHERE terminal_id = :t AND kardex_id = :k"),
                    {{QStringLiteral("t"), t}, {QStringLiteral("k"), k}});
            exec(c.ctx, QStringLiteral("UPDATE terminaler SET lastupdatepc = :s WHERE id = :t"),
                 {{QStringLiteral("t"), t}, {QStringLiteral("s"), stamp}});
            recordSentValues(c.ctx, t, c.args.value(3).toByteArray());
            if (!db.commit()) throw DatabaseError(db.lastError().text());
            rollback.dismiss();
            return Database::fromSql(stamp, FieldType::DateTime);
        },
        1, 4);
    // Another terminal of the shown unit already has the number: (unit, number, out result
    // [, the terminal's own id]). The unit is the session's; a renamed terminal's own row
    // is not counted when its id is given.
    method(
        r, QStringLiteral("terminalExists"),
        [](MethodCall& c) {
            const QVariant own = c.args.value(3);
            const int result =
                scalar(c.ctx, QStringLiteral("SELECT 1 FROM terminaler WHERE nr = :nr AND id <> :id AND tvk_nr = :u"),
                       {{QStringLiteral("nr"), c.args.value(1).toInt()},
                        {QStringLiteral("id"), own.isNull() ? QVariant(qint64(0)) : QVariant(own.toLongLong())},
                        {QStringLiteral("u"), access::shownUnit(c.ctx)}})
                        .isValid()
                    ? 1
                    : 0;
            setArg(c, 2, result);
            return QVariant(result);
        },
        2, 4);
    // A trial goes to one terminal of its own unit. A trial already on a terminal stays
    // there: from two terminals, the second upload would overwrite the first one's
    // registrations of the same plots without a word. The client's kept call adds its mark
    // last; a move sent again after a lost answer changes nothing more, so the mark is not kept.
    method(
        r, QStringLiteral("addForsToTerminal"),
        [](MethodCall& c) {
            const qint64 k = c.args.value(0).toLongLong();
            const qint64 t = c.args.value(1).toLongLong();
            const int unit = access::checkTerminal(c.ctx, t, true);
            const AccessPolicy::Trial trial = AccessPolicy::requireWritableTrial(c.ctx, k);
            if (trial.unit != unit)
                throw DatabaseError(kit::text(c.ctx, QStringLiteral("string.htAndenEnhed"),
                                              QStringLiteral("Forsøg %1 hører ikke til håndterminalens forsøgsenhed"),
                                              {access::trialNumber(c.ctx, k)}));
            const QVariant on = scalar(c.ctx,
                                       QStringLiteral("SELECT m.nr FROM forsoeg_terminal f JOIN terminaler m ON m.id = "
                                                      "f.terminal_id WHERE f.kardex_id = :k AND f.terminal_id <> :t"),
                                       {{QStringLiteral("k"), k}, {QStringLiteral("t"), t}});
            if (on.isValid())
                throw DatabaseError(kit::text(c.ctx, QStringLiteral("string.htAlleredePaaTerminal"),
                                              QStringLiteral("Forsøg %1 er allerede på håndterminal %2"),
                                              {access::trialNumber(c.ctx, k), QString::number(on.toInt())}));
            exec(c.ctx,
                 QStringLiteral("INSERT OR IGNORE INTO forsoeg_terminal (kardex_id, terminal_id, present) VALUES (:k, "
                                ":t, 0)"),
                 {{QStringLiteral("k"), k}, {QStringLiteral("t"), t}});
            return QVariant();
        },
        2, 3);
    // Taking a trial off its terminal is allowed in a closed host year too: the unit's
    // right to write (of the trial and of the terminal) is what counts. Sent again (the kept
    // call's mark last) it finds nothing more to take off.
    method(
        r, QStringLiteral("deleteForsFromTerminal"),
        [](MethodCall& c) {
            const qint64 k = c.args.value(0).toLongLong();
            const qint64 t = c.args.value(1).toLongLong();
            access::checkTerminal(c.ctx, t, true);
            AccessPolicy::requireVisibleTrial(c.ctx, k);
            QSqlQuery q = Database::run(
                c.ctx.db,
                QStringLiteral("DELETE FROM forsoeg_terminal WHERE rowid IN (SELECT t.rowid FROM forsoeg_terminal t "
                               "WHERE t.kardex_id = :k AND t.terminal_id = :t AND ") +
                    AccessPolicy::writeCondition(access::trialOnTerminal(), false, QStringLiteral("t"), c.ctx.session) +
                    u')',
                {{QStringLiteral("k"), k}, {QStringLiteral("t"), t}}, &c.ctx.session);
            if (q.numRowsAffected() == 0 &&
                scalar(c.ctx,
                       QStringLiteral("SELECT 1 FROM forsoeg_terminal WHERE kardex_id = :k AND terminal_id = :t"),
                       {{QStringLiteral("k"), k}, {QStringLiteral("t"), t}})
                    .isValid())
                throw DatabaseError(kit::text(c.ctx, QStringLiteral("string.htMaaIkkeFlytteForsoeg"),
                                              QStringLiteral("Du må ikke ændre forsøg %1"),
                                              {access::trialNumber(c.ctx, k)}));
            return QVariant();
        },
        2, 3);
    // Old exchange logs of the shown unit: (unit, days). What is younger than the days stays.
    method(
        r, QStringLiteral("deleteMasterLog"),
        [](MethodCall& c) {
            const int unit = access::writableShownUnit(c.ctx);
            bool ok = false;
            const int days = c.args.value(1).toInt(&ok);
            if (!ok || days < 0)
                throw DatabaseError(kit::text(c.ctx, QStringLiteral("string.htAntalDage"),
                                              QStringLiteral("Antallet af dage skal være 0 eller flere")));
            const QString before =
                QDateTime::currentDateTime().addDays(-days).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
            const BoundValues v{{QStringLiteral("u"), unit}, {QStringLiteral("b"), before}};
            exec(c.ctx,
                 QStringLiteral("DELETE FROM detaillog WHERE masterlog_id IN (SELECT id FROM masterlog WHERE tvk_nr = "
                                ":u AND (dato IS NULL OR dato < :b))"),
                 v);
            exec(c.ctx, QStringLiteral("DELETE FROM masterlog WHERE tvk_nr = :u AND (dato IS NULL OR dato < :b)"), v);
            return QVariant();
        },
        2, 2);
    // One trial's registrations from a terminal, in one transaction (see the head of the file).
    method(
        r, QStringLiteral("htUpdateTrial"),
        [](MethodCall& c) {
            const qint64 terminalId = c.args.value(0).toLongLong();
            const qint64 kardexId = c.args.value(1).toLongLong();
            const QByteArray payload = c.args.value(2).toByteArray();
            access::checkTerminal(c.ctx, terminalId, true);
            access::checkTrialVisible(c.ctx, kardexId);
            // Only what the terminal was given comes back from it, and only into a trial the
            // user may change: otherwise nothing is written and the answer says why.
            if (const QString refusal = trialRefusal(c.ctx, terminalId, kardexId); !refusal.isEmpty())
                return QVariant(
                    QJsonDocument(QJsonObject{{QStringLiteral("refused"), refusal}}).toJson(QJsonDocument::Compact));
            if (payload.size() > kMaxUpdateBytes)
                throw DatabaseError(kit::text(c.ctx, QStringLiteral("string.htDataForStore"),
                                              QStringLiteral("Håndterminalens data til forsøget er for store")));
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
            if (!doc.isObject())
                throw DatabaseError(kit::text(c.ctx, QStringLiteral("string.htDataUlaeselige"),
                                              QStringLiteral("Håndterminalens data kan ikke læses")));
            QSqlDatabase db = c.ctx.db;
            if (!db.transaction()) throw DatabaseError(db.lastError().text());
            QJsonObject result;
            try {
                // The value triggers leave the trial's stamp to the end of the update.
                exec(c.ctx, QStringLiteral("INSERT INTO ht_update_running (terminal_id) VALUES (:t)"),
                     {{QStringLiteral("t"), terminalId}});
                result = updateTrial(c.ctx, terminalId, kardexId, doc.object());
                exec(c.ctx, QStringLiteral("DELETE FROM ht_update_running"));
            } catch (...) {
                db.rollback();
                throw;
            }
            // Questions to ask first: nothing of the trial is written yet.
            if (result.contains(QLatin1String("ask"))) {
                db.rollback();
                return QVariant(QJsonDocument(result).toJson(QJsonDocument::Compact));
            }
            if (!db.commit()) {
                const QString e = db.lastError().text();
                db.rollback();
                throw DatabaseError(e);
            }
            return QVariant(QJsonDocument(result).toJson(QJsonDocument::Compact));
        },
        3, 3);
}

} // namespace terminals_module
} // namespace

void registerTerminalsModule(Registry& registry)
{
    using namespace terminals_module;
    registerProviders(registry);
    registerMethods(registry);
}

// Benchmark data: trials of the unit on the terminal, each with plots, one measurement
// time and parameters at plot level, every value empty.
void registerTerminalsTestHooks(Registry& r)
{
    using namespace terminals_module;
    method(
        r, QStringLiteral("testMakeHtBenchData"),
        [](MethodCall& c) {
            const qint64 terminalId = c.args.value(0).toLongLong();
            const int trials = c.args.value(1).toInt(), plots = c.args.value(2).toInt(),
                      params = c.args.value(3).toInt();
            access::checkTerminal(c.ctx, terminalId, true);
            QSqlDatabase db = c.ctx.db;
            db.transaction();
            const int tvk = access::shownUnit(c.ctx);
            for (int t = 0; t < trials; ++t) {
                exec(c.ctx,
                     QStringLiteral("INSERT INTO kardex (Tvk_Nr, HOSTAAR, egetnr, PLANNR, LBNR, TITEL, AFGRNR, "
                                    "FAKTOR1, FAKTOR2) VALUES (:tvk, '2025', :nr, :plan, '001', :titel, '1', :f1, 1)"),
                     {{QStringLiteral("tvk"), tvk},
                      {QStringLiteral("nr"), 900 + t},
                      {QStringLiteral("plan"), QStringLiteral("9%1").arg(t + 1, 8, 10, QLatin1Char('0'))},
                      {QStringLiteral("titel"), QStringLiteral("Benchmark-forsøg %1").arg(t + 1)},
                      {QStringLiteral("f1"), 20}});
                const qint64 k = scalar(c.ctx, QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
                exec(
                    c.ctx,
                    QStringLiteral("INSERT INTO forsoeg_terminal (kardex_id, terminal_id, present) VALUES (:k, :t, 0)"),
                    {{QStringLiteral("k"), k}, {QStringLiteral("t"), terminalId}});
                QSqlQuery ins(db);
                ins.prepare(QStringLiteral("INSERT INTO design (kardex_id, RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, "
                                           "LF3, LF4, PARCTYPE, DELBLOK, UdenVaernNr) VALUES (?, ?, ?, ?, ?, 0, ?, 0, "
                                           "0, 0, 'ALM', 0, ?)"));
                for (int p = 1; p <= plots; ++p) {
                    for (const QVariant& v :
                         {QVariant(k), QVariant((p - 1) / 20 + 1), QVariant((p - 1) % 20 + 1),
                          QVariant((p - 1) / 20 + 1), QVariant(p), QVariant((p - 1) % 20 + 1), QVariant(p)})
                        ins.addBindValue(v);
                    if (!ins.exec()) throw DatabaseError(ins.lastError().text());
                }
                const qint64 m = addMaaltid(c.ctx, k, QString(), QStringLiteral("A01"));
                for (int p = 0; p < params; ++p) {
                    const qint64 id = addMaalparm(c.ctx, m, QStringLiteral("07%1").arg(p + 1, 4, 10, QLatin1Char('0')),
                                                  QStringLiteral("P"));
                    createMaalinger(c.ctx, k, id, 3);
                }
            }
            db.commit();
            return QVariant();
        },
        4, 4);
}

} // namespace fennaro::appserver
