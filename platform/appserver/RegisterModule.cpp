// The trial register's remote module "rdmMidasServer": providers of the
// trial list and every page's data, the register's norm procedures, its
// methods and the statements its data module and trial operations send.
//
// Who may see and change what is the access policy's (AccessPolicy.h): every
// table declares its row scope, every statement and method naming a trial asks
// the policy, and the unit a user shows lives in register_unit_choice only.

#include "AccessPolicy.h"
#include "AppServer.h"
#include "AttachmentBytes.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "RemoteErrors.h"
#include "StageDates.h"
#include "StoredValues.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace fennaro::appserver {
namespace {
namespace register_module {

using remote::DatabaseError;
using remote::FieldType;
using remote::ServerMethodError;

// The module name that every provider, statement and method registered below is filed under. Each
// ProviderEntry built in tableProvider and each MethodEntry built in unitProperty takes it as its
// module.
const QString kRdm = kit::moduleName(kit::Module::Register);

// The unit the register shows and who may see or change what: the access policy's.
int shownUnit(const CallContext& ctx)
{
    // Passes the call through unchanged. The value -1 is series mode: prvKardex then filters on
    // :plannr instead of the unit, and regMoveTrial skips its unit comparison.
    return AccessPolicy::shownUnit(ctx);
}

// pcvl_getHostAar uses this as a silent filter. A unit the session may not see gives an empty
// result there, not an error.
bool maySeeUnit(const SessionInfo& s, int tvk)
{
    return AccessPolicy::maySeeUnit(s, tvk);
}

// Columns in the short notation (ModuleKit.h).
using kit::columns;
using kit::fieldsOf;

using kit::selectList;

// A table provider of the register: the rows of `table` that `where` picks within the scope, writable
// unless readOnly. A scoped custom select puts "{scope}" where its rows (alias t) are limited.
void tableProvider(Registry& r, const QString& provider, const QString& table, const QString& cols,
                   const QString& where, const RowScope& scope, bool readOnly = false,
                   const QString& orderBy = QString(), const QString& customSelect = QString(),
                   bool insertsAndDeletes = true,
                   std::function<QString(CallContext&, const QVariantMap&)> rowCheck = {},
                   std::function<QString(const SessionInfo&, const QVariantMap&, const QStringList&)> beforeWrite = {},
                   std::function<TableSpec::Rekeyed(CallContext&, const QVariantMap&)> rekeyed = {},
                   std::function<QString(const SessionInfo&, const QVariantMap&)> beforeDelete = {})
{
    // The spec's name is "register." plus the lower-cased provider name, for example "prvKardex"
    // becomes "register.prvkardex". The ProviderEntry added at the end refers to the table by this
    // name, so the two must agree.
    TableSpec spec;
    spec.beforeDelete = std::move(beforeDelete);
    spec.rowCheck = std::move(rowCheck);
    spec.rekeyed = std::move(rekeyed);
    spec.beforeWrite = std::move(beforeWrite);
    spec.name = QStringLiteral("register.") + provider.toLower();
    spec.table = table;
    spec.columns = columns(cols);
    spec.scope = scope;
    // Rows of a trial follow its host year; unit rows (hosts, groups, terminals) have none.
    spec.hostYearLock = !scope.yearColumn.isEmpty() || scope.kind == RowScope::Kind::Parent;
    spec.insertsAndDeletes = insertsAndDeletes;
    // A read-only provider clears the in-update and in-where flags on every column and sets the
    // read-only flag, so no column is written or compared. Its writeCheck always returns the fixed
    // "read only" text instead of asking the access policy.
    if (readOnly) {
        for (TableColumn& c : spec.columns)
            c.field.flags = (c.field.flags & ~(remote::FlagInUpdate | remote::FlagInWhere)) | remote::FlagReadOnly;
        spec.writeCheck = [](const SessionInfo& s) {
            return kit::text(s, QStringLiteral("string.readOnlyData"), QStringLiteral("Data kan kun læses her."));
        };
    } else {
        // Writable providers leave the refusal of a write to the access policy's writeRefusal,
        // with the session as its only input.
        spec.writeCheck = AccessPolicy::writeRefusal;
    }
    // Builds the WHERE clause from the given condition and the "{scope}" marker. "1 = 1" keeps the
    // clause valid when neither is given. Example: where "t.kardex_id = :pkardexid" with a trial
    // scope gives "WHERE t.kardex_id = :pkardexid AND {scope}". No where and an unset scope give
    // "WHERE 1 = 1".
    QStringList conditions;
    if (!where.isEmpty()) conditions.append(where);
    if (scope.isSet()) conditions.append(QStringLiteral("{scope}"));
    if (conditions.isEmpty()) conditions.append(QStringLiteral("1 = 1"));
    // A custom select replaces the generated one whole, so `where` and `orderBy` then play no part
    // in the select. The custom text must do its own filtering and ordering, and must carry
    // "{scope}" itself when the scope is set. Generated example for prvForsVrt: "SELECT <list>
    // FROM forsvrt t WHERE t.tvk_nr = <unit> AND {scope} ORDER BY t.NAVN".
    spec.selectSql =
        customSelect.isEmpty()
            ? QStringLiteral("SELECT %1 FROM %2 t WHERE %3%4")
                  .arg(selectList(columns(cols), QStringLiteral("t")), table, conditions.join(QStringLiteral(" AND ")),
                       orderBy.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + orderBy)
            : customSelect;
    // The table spec holds the SQL, columns, scope and checks. The provider entry only ties the
    // provider name, as the client knows it, to that spec by name.
    r.addTable(spec);
    r.addProvider({kRdm, provider, ProviderEntry::Kind::Table, spec.name});
}

// A note's attachment: an extension and a file name name no path; bytes are checked against the
// extension when they are written.
QString attachmentBeforeWrite(const SessionInfo& s, const QVariantMap& row, const QStringList& written)
{
    // Each check looks only at fields listed in `written`, so a save that leaves a field alone is
    // never refused for it. The first refusal found is returned. The extension counts as empty
    // after trimming, but the file name is tested untrimmed. The bytes check uses the row's
    // extension even when the extension itself was not written.
    const QString ext = row.value(QStringLiteral("FileExt")).toString();
    if (written.contains(QStringLiteral("FileExt")) && !ext.trimmed().isEmpty() && remote::safeExtension(ext).isEmpty())
        return kit::text(s, QStringLiteral("string.fileExtension"),
                         QStringLiteral("En filendelse har højst fem bogstaver eller cifre."));
    const QString name = row.value(QStringLiteral("FileName")).toString();
    if (written.contains(QStringLiteral("FileName")) && !name.isEmpty() && !remote::isBareFileName(name))
        return kit::text(s, QStringLiteral("string.fileNameBare"),
                         QStringLiteral("Et filnavn er kun filens eget navn: uden mappe og uden styretegn."));
    if (written.contains(QStringLiteral("foto"))) return attachmentRefusal(s, row.value(QStringLiteral("foto")), ext);
    // An empty text means the write is accepted; every refusal is a non-empty, translated message.
    return QString();
}

// The stage and date an activity takes from the trial plan are the plan's: a stage is planned in the
// trial only where the plan gives neither, a date only where the plan gives none and no stage is
// planned; emptying them is always allowed. Moving the activity by whole weeks is the way instead.
QString aktivitetBeforeWrite(const SessionInfo& s, const QVariantMap& row, const QStringList& written)
{
    // A value counts as blank when it is null or its text compares at or below a single space.
    // That covers an empty text, exactly " ", and any text whose first character sorts below a
    // space. Two spaces do not count as blank.
    auto blank = [&row](const char* field) {
        const QVariant v = row.value(QLatin1String(field));
        return v.isNull() || QString::compare(v.toString(), QStringLiteral(" ")) <= 0;
    };
    // A row made here is a person's own activity; the others come from measurements and treatments.
    if (written.contains(QStringLiteral("Type"), Qt::CaseInsensitive) &&
        row.value(QStringLiteral("Type")).toString() != u"A")
        return kit::text(s, QStringLiteral("string.aktivitetKunEgenOprettes"),
                         QStringLiteral("Kun egne aktiviteter kan oprettes her."));
    // The plan gives the activity a stage or a date when either Stadium1 or Dato1 holds something.
    // Both are read-only columns of the provider, so they come from the stored row.
    const bool fromPlan = !blank("Stadium1") || !blank("Dato1");
    auto refusal = [&s](const char* column) {
        return kit::text(s, QStringLiteral("string.aktivitetFraPlan"),
                         QStringLiteral("Aktivitetens %1 kan ikke ændres, da stadie eller dato kommer fra "
                                        "forsøgsplanen. Flyt i stedet aktiviteten et antal uger."),
                         {kit::fieldName(s, QLatin1String(column))});
    };
    // Refused only when PlanStadium is written, non-blank and the plan already gives a stage or
    // date. Example: Stadium1 "59" with PlanStadium written as "30" is refused, while writing
    // PlanStadium blank is allowed.
    if (written.contains(QStringLiteral("PlanStadium"), Qt::CaseInsensitive) && !blank("PlanStadium") && fromPlan)
        return refusal("PlanStadium");
    // PlanDato is refused also when a planned stage is present, including one written in the same
    // save. Example: a blank plan, PlanStadium "30" and PlanDato set are refused on PlanDato; the
    // same save without the date passes.
    if (written.contains(QStringLiteral("PlanDato"), Qt::CaseInsensitive) && !blank("PlanDato") &&
        (fromPlan || !blank("PlanStadium")))
        return refusal("PlanDato");
    return QString();
}

// Only a person's own activities (type "A") are deleted; the others come from the trial's
// measurements and treatments and go with them.
QString aktivitetBeforeDelete(const SessionInfo& s, const QVariantMap& read)
{
    // The type is read from the stored row and must be exactly "A", case-sensitive. Any other
    // type, including an empty one, is refused.
    if (read.value(QStringLiteral("Type")).toString() == u"A") return QString();
    return kit::text(s, QStringLiteral("string.aktivitetIkkeEgen"),
                     QStringLiteral("Kun egne aktiviteter kan slettes. Aktiviteter fra målinger og behandlinger "
                                    "følger dem."));
}

// A trial's alternative key is unique among the trials of its country: the client asks
// before it posts, and the apply holds every save to the same rule.
QString andenNoegleUnique(CallContext& ctx, const QVariantMap& row)
{
    // A blank key never conflicts. Stored keys are trimmed too, so "AB " and "AB" are the same
    // key. The country is that of the stored trial with the row's id, and that trial is itself
    // excluded. prvGrundopl registers with inserts and deletes off, so the row always has a stored
    // id.
    const QString key = row.value(QStringLiteral("AndenNoegle")).toString().trimmed();
    if (key.isEmpty()) return QString();
    const bool taken =
        scalar(ctx,
               QStringLiteral("SELECT 1 FROM kardex o JOIN trivelsksenheder uo ON uo.tvk_nr = o.Tvk_Nr WHERE o.id <> "
                              ":id AND trim(o.AndenNoegle) = :key AND uo.countryId = (SELECT u.countryId FROM kardex k "
                              "JOIN trivelsksenheder u ON u.tvk_nr = k.Tvk_Nr WHERE k.id = :id)"),
               {{QStringLiteral("id"), row.value(QStringLiteral("id"))}, {QStringLiteral("key"), key}})
            .isValid();
    // A returned row, valid or not, means the key is taken. The message names the field by its
    // caption, followed by the trimmed key.
    return taken ? kit::text(ctx, QStringLiteral("string.otherKeyTaken"),
                             QStringLiteral("%1 \"%2\" bruges allerede af et andet forsøg i landet."),
                             {kit::caption(ctx.session, QStringLiteral("AndenNoegle")), key})
                 : QString();
}

// A trial is on one terminal at a time: a save that would put it on a second is refused in words.
QString trialOnOneTerminal(CallContext& ctx, const QVariantMap& row)
{
    // Looks for the same trial on any terminal other than the row's own. Saving a trial again on
    // the terminal it already has therefore passes, and the message shows the other terminal's
    // number (m.nr), not its id.
    const QVariant trial = row.value(QStringLiteral("kardex_id"));
    const QVariant on =
        scalar(ctx,
               QStringLiteral("SELECT m.nr FROM forsoeg_terminal f JOIN terminaler m ON m.id = f.terminal_id WHERE "
                              "f.kardex_id = :k AND f.terminal_id <> :t"),
               {{QStringLiteral("k"), trial}, {QStringLiteral("t"), row.value(QStringLiteral("terminal_id"))}});
    if (!on.isValid()) return QString();
    return kit::text(ctx, QStringLiteral("string.htAlleredePaaTerminal"),
                     QStringLiteral("Forsøg %1 er allerede på håndterminal %2"),
                     {AccessPolicy::trialNumber(ctx, trial.toLongLong()), QString::number(on.toInt())});
}

// A trial's row on a terminal is all key: when its terminal changed under a save, the row is
// the trial's on the terminal another user moved it to.
TableSpec::Rekeyed trialMovedToTerminal(CallContext& ctx, const QVariantMap& read)
{
    // Reads where the trial is stored now. A trial on no terminal returns the default Rekeyed with
    // nothing stored and no message. When there is a row, the first one gives the new key pair
    // (trial, current terminal) and a message naming the terminal number.
    TableSpec::Rekeyed out;
    const QVariant trial = read.value(QStringLiteral("kardex_id"));
    QSqlQuery q = Database::run(ctx.db,
                                QStringLiteral("SELECT f.terminal_id, m.nr FROM forsoeg_terminal f JOIN terminaler m "
                                               "ON m.id = f.terminal_id WHERE f.kardex_id = :k"),
                                {{QStringLiteral("k"), trial}}, &ctx.session);
    if (!q.next()) return out;
    out.stored.insert(QStringLiteral("kardex_id"), trial);
    out.stored.insert(QStringLiteral("terminal_id"), q.value(0));
    out.message = kit::text(ctx, QStringLiteral("string.htForsoegFlyttet"),
                            QStringLiteral("En anden bruger har flyttet forsøg %1 til håndterminal %2. Din ændring "
                                           "er ikke gemt endnu."),
                            {AccessPolicy::trialNumber(ctx, trial.toLongLong()), q.value(1).toString()});
    return out;
}

// Passed through unchanged; the editFromyear method returns the result as text.
int editFromYear(CallContext& ctx)
{
    return AccessPolicy::editFromYear(ctx);
}

// Methods of this module.
constexpr kit::MethodsOf method{kit::Module::Register};

// --- providers --------------------------------------------------------------------

const QString kKardexCols = QStringLiteral(
    "egetnr I; PLANNR S9 ro; LBNR S3 ro; TITEL S400 ro; maaleparametreOK I ro; id A; Tvk_Nr I ro; "
    "HOSTAAR S4 ro; forsvrt_id I; forsoegsgruppe_id I; ADRSNR S4; AFGRNR S6 ro; DESIGNOP S3 ro; DES_GODK S3 ro; "
    "FAKTOR1 I ro; FAKTOR2 I ro; FAKTOR3 I ro; FAKTOR4 I ro; grundoplOK S3; markbehOK S3; forsbehOK S3; "
    "egetForsoeg I ro; klasnr S6; inetkemi S3; inetgdn S3; AEClassic S3; AETravik S3; PlanID I ro; BeregningsModelId "
    "I");

// The same kardex table as prvKardex with another column set: the basic-data page's fields, most
// of them writable. These columns go through the generated select of prvGrundopl, limited to one
// trial by :pkardexid.
const QString kGrundoplCols = QStringLiteral(
    "Tvk_Nr I ro; id A; HOSTAAR S4 ro; PLANNR S9 ro; LBNR S3 ro; TITEL S65; AFGRNR S6; SORTNR S6; EAFGRNR S6; "
    "ESORTNR S6; FORF S6; UTMZONE S3; EASTING F; NORTHING F; RAEKKER I; ANTGENT I; BYTLED S3; BYTPARC S3; DESIGNOP S3; "
    "DATAREG S3; FORSNR S6; FAKTOR1 I; FAKTOR2 I; FAKTOR3 I; FAKTOR4 I; egetnr I; parclgd F; parcbrd F; randomno F; "
    "RETTET D; RETTETAF S2; geox I; geoy I; GeovalideringId I; DES_GODK S3; kommunenr I; kommunenavn S40; "
    "ledprdelblok I; tommealphaled I; offentlig B; VAERN S6; design_owner S6; AndenNoegle S16; ForsoegspladsKode S20; "
    "GPSAltitudeMeter F; BarometicAltitudeMeter F; OmraadeId I; FSTSKKR F; forstsk F; TilskudstekstId I; "
    "TilskudstekstLanguageId I; tilskudstekst S600; FORSTSK_EFT F; FSTSKKR_EFT F");

void registerProviders(Registry& r)
{
    // The shown unit comes as SQL text and is spliced into where clauses and selects with arg.
    // byTrial binds the client's :pkardexid parameter.
    const QString unit = AccessPolicy::shownUnitSql();
    const QString byTrial = QStringLiteral("t.kardex_id = :pkardexid");
    const RowScope trial = RowScope::trial();
    // The scopes of rows that carry no trial column of their own: each reaches the trial through
    // its parent's id. `none` is the default RowScope, and every provider given it below is
    // registered read only.
    const RowScope byMaalparm =
        RowScope::via(QStringLiteral("maalparm_id"), QStringLiteral("maalparm"), QStringLiteral("id"), trial);
    const RowScope byNote =
        RowScope::via(QStringLiteral("notater_id"), QStringLiteral("notater"), QStringLiteral("id"), trial);
    const RowScope none;

    // The trial list of the shown unit and host year; the unit and language come from the session.
    // Series mode (shown unit -1): one plan's trials of every unit the user sees.
    tableProvider(r, QStringLiteral("prvKardex"), QStringLiteral("kardex"), kKardexCols, QString(),
                  RowScope::trialRow(), false, QString(),
                  QStringLiteral("SELECT t.egetnr, t.PLANNR, t.LBNR, t.TITEL, "
                                 "(SELECT count(*) FROM maalparm m WHERE m.kardex_id = t.id) AS maaleparametreOK, "
                                 "%1 FROM kardex t WHERE ((%2 <> -1 AND t.Tvk_Nr = %2) OR (%2 = -1 AND "
                                 "t.PLANNR = :plannr)) AND t.HOSTAAR = :phostaar AND {scope} "
                                 "ORDER BY t.egetnr, t.id")
                      .arg(selectList(columns(kKardexCols.section(u';', 5)), QStringLiteral("t"))
                               // A trial of its own unit's plan, or of another unit's (the page warns then).
                               .replace(QStringLiteral("t.egetForsoeg"),
                                        QStringLiteral("CASE WHEN t.plan_owner_tvk IS NULL OR t.plan_owner_tvk = "
                                                       "t.Tvk_Nr THEN 1 ELSE 0 END AS egetForsoeg")),
                           unit),
                  false);
    // The host persons of the shown unit, writable and ordered by name, with the unit also checked
    // as the row scope on tvk_nr.
    tableProvider(r, QStringLiteral("prvForsVrt"), QStringLiteral("forsvrt"),
                  QStringLiteral("id A; tvk_nr I; NAVN S35; ADR1 S35; ADR2 S35; POSTNR S10; TLFNR S11; mobiltlf S11; "
                                 "email S50; aktiv S3; EkstraInformation M"),
                  QStringLiteral("t.tvk_nr = ") + unit, RowScope::unit(QStringLiteral("tvk_nr")), false,
                  QStringLiteral("t.NAVN"));
    // The unit's trial groups. The unit column is spelled Tvk_nr here, and both the where clause
    // and the scope use that spelling.
    tableProvider(r, QStringLiteral("prvForsoegsgrupper"), QStringLiteral("forsoegsgrupper"),
                  QStringLiteral("id A; Tvk_nr I; NAVN S35"), QStringLiteral("t.Tvk_nr = ") + unit,
                  RowScope::unit(QStringLiteral("Tvk_nr")), false, QStringLiteral("t.NAVN"));
    // Read-only lookup of the unit's consultant numbers. The shown unit is its only filter because
    // its scope is unset.
    tableProvider(r, QStringLiteral("prvAdrNumre"), QStringLiteral("adrnumre"),
                  QStringLiteral("tvk_nr I; KONSNR T4; KONSNAVN S25"), QStringLiteral("t.tvk_nr = ") + unit, none, true,
                  QStringLiteral("t.KONSNAVN"));
    // Help addresses for every item with no filter. The URL column passes through
    // helpAddressColumn, and the select names it hlpUrl again so the declared column matches.
    tableProvider(r, QStringLiteral("prvHlpUrls"), QStringLiteral("hlpurls"),
                  QStringLiteral("hlpItem T20; hlpUrl S100"), QString(), none, true, QString(),
                  QStringLiteral("SELECT t.hlpItem AS hlpItem, %1 AS hlpUrl FROM hlpurls t")
                      .arg(helpAddressColumn(QStringLiteral("t.hlpUrl"))));
    // A command-text provider has no table. Opening it runs the catalogue statement matched to the
    // command text the client sends, and it is never applied to a table of its own.
    r.addProvider({kRdm, QStringLiteral("prvTmpProc"), ProviderEntry::Kind::CommandText, {}});

    // One trial's basic data. Inserts and deletes are off, so only existing kardex rows are
    // updated, and every save runs the alternative-key uniqueness check as its row check.
    tableProvider(r, QStringLiteral("prvGrundopl"), QStringLiteral("kardex"), kGrundoplCols,
                  QStringLiteral("t.id = :pkardexid"), RowScope::trialRow(), false, QString(), QString(), false,
                  andenNoegleUnique);
    // Field treatments of one trial, ordered by date and then id, so rows on the same date keep a
    // fixed order.
    tableProvider(r, QStringLiteral("prvMarkbeh"), QStringLiteral("markbeh"),
                  QStringLiteral("DATO D; STADIUM S5; MGD F nn; id A; kardex_id I; LSNNR S6; OMFANG S6"), byTrial,
                  trial, false, QStringLiteral("t.DATO, t.id"));
    // One row set per trial of organic-farming notes, scoped and filtered by the trial.
    tableProvider(r, QStringLiteral("prvorg50notater"), QStringLiteral("org50notater"),
                  QStringLiteral("id A; kardex_id I; Aar_lsnnr S6; Saedskifte_lsnnr S6; Halm S3; OrgTilf_lsnnr S6; "
                                 "Sikkerhed_lsnnr S6"),
                  byTrial, trial);
    // Organic-matter years of a trial, newest year first.
    tableProvider(r, QStringLiteral("prvOg_stof"), QStringLiteral("org_stof"),
                  QStringLiteral("id A; kardex_id I; AAR S4; AFGRNR S6; E_AFGR S6; PLOVTID S3; PLOVAAR S4; H_NEDM S3"),
                  byTrial, trial, false, QStringLiteral("t.AAR DESC"));
    // org_st1 rows hold no trial id: their scope reaches the trial through org_stof.id, and the
    // client selects them by :porg_stof_id.
    tableProvider(
        r, QStringLiteral("prvOrg_st1"), QStringLiteral("org_st1"),
        QStringLiteral("id A; org_stof_id I; UDB_AAR S4; LSNNR S6; MGD F; UDB_TID S3"),
        QStringLiteral("t.org_stof_id = :porg_stof_id"),
        RowScope::via(QStringLiteral("org_stof_id"), QStringLiteral("org_stof"), QStringLiteral("id"), trial));
    // prvfsDesign (the design parameters) and prvDesign (the plots) are the field design's.
    tableProvider(r, QStringLiteral("prvDesignLog"), QStringLiteral("designlog"),
                  QStringLiteral("id A; kardex_id I; designLog M"), byTrial, trial);
    // The trial's factor texts in factor-number order.
    tableProvider(r, QStringLiteral("prvFakbet"), QStringLiteral("fakbet"),
                  QStringLiteral("id A; kardex_id I; FAKNR I; FAKBET S60; STATUS S1"), byTrial, trial, false,
                  QStringLiteral("t.FAKNR"));

    // Measuring times of a trial, ordered by time code and then id.
    tableProvider(r, QStringLiteral("prvMaaltid"), QStringLiteral("maaltid"),
                  QStringLiteral("id A; kardex_id I; MAALTID S3; stadium1 S5; stadium2 S5; dato1 D; mtbetnr S6"),
                  byTrial, trial, false, QStringLiteral("t.MAALTID, t.id"));
    // The calculation type's text is the type's own, in the session's language and country: it follows a
    // changed type.
    const QString maalparmCols =
        QStringLiteral("id A; maaltid_id I; NIVEAU S6; LSNNR S6; DATO D; UDFOERT S3; STADIUM S5; MAALFLAD F; "
                       "MP_OK S3; MP_STATUS I ro; MAAL_OPR S1; RETTETAF S2; HT_STATUS I; IndsendtDato D; "
                       "BeregnTypeId I; DefaultBeregnTypeId I; ExBeregnTypeDisplayText S54 ro; IndsendtDatoOn B");
    // Starts from the plain column list and swaps the display text's bare column for a correlated
    // subquery. That subquery reads the text in the session's language and country. When there is
    // no text the column is NULL; otherwise it is wrapped in parentheses.
    QString maalparmSelect = selectList(columns(maalparmCols), QStringLiteral("t"));
    maalparmSelect.replace(
        QStringLiteral("t.ExBeregnTypeDisplayText"),
        QStringLiteral("(SELECT '(' || bt.display_text || ')' FROM norm38_beregntype_text bt "
                       "JOIN languages l ON l.id = bt.language_id AND l.languageid = :ses_textLanguageId "
                       "JOIN countries c ON c.id = bt.country_id AND c.countryid = :ses_countryId "
                       "WHERE bt.beregntype_id = t.BeregnTypeId) AS ExBeregnTypeDisplayText"));
    // The custom select repeats byTrial and carries "{scope}" itself. The row check runs the level
    // check first and the duplicate-code check second, and the first non-empty refusal wins.
    tableProvider(r, QStringLiteral("prvMaalparm"), QStringLiteral("maalparm"), maalparmCols, byTrial, trial, false,
                  QStringLiteral("t.maaltid_id, t.id"),
                  QStringLiteral("SELECT %1 FROM maalparm t WHERE %2 AND {scope} ORDER BY t.maaltid_id, t.id")
                      .arg(maalparmSelect, byTrial),
                  true, [](CallContext& ctx, const QVariantMap& row) {
                      // A level changed on a parameter another person activated meanwhile: its value rows
                      // stay of the level it has.
                      const QString levelRefusal = maalparmLevelRefusal(ctx, row);
                      if (!levelRefusal.isEmpty()) return levelRefusal;
                      // A code changed to one its time holds already (another person added it meanwhile).
                      return maalparmTwiceRefusal(ctx, row.value(QStringLiteral("maaltid_id")).toLongLong(),
                                                  row.value(QStringLiteral("LSNNR")).toString(),
                                                  row.value(QStringLiteral("id")).toLongLong());
                  });
    // The value tables below are selected by the client's :pmaalparm_id and scoped through their
    // parameter to the trial.
    const QString byParm = QStringLiteral("t.maalparm_id = :pmaalparm_id");
    // An approved parameter's values stay as approved.
    const auto approvedLock = [](CallContext& ctx, const QVariantMap& row) {
        // The same lock serves plot, treatment and trial values: it reads the row's parameter id
        // and asks the access policy about that parameter.
        return AccessPolicy::approvedMeasurementRefusal(ctx, row.value(QStringLiteral("maalparm_id")).toLongLong());
    };
    // Plot values in plot-number order; inserts and deletes are allowed, subject to the approved
    // lock.
    tableProvider(r, QStringLiteral("prvParcmaal"), QStringLiteral("parcmaal"),
                  QStringLiteral("id A; maalparm_id I; INTNR I; VAERDI F; outlayer I; UdenVaernNr I"), byParm,
                  byMaalparm, false, QStringLiteral("t.INTNR"), QString(), true, approvedLock);
    // Treatment values ordered by the four factor levels, LF1 first.
    tableProvider(r, QStringLiteral("prvLedmaal"), QStringLiteral("ledmaal"),
                  QStringLiteral("id A; maalparm_id I; VAERDI F; LF1 I; LF2 I; LF3 I; LF4 I"), byParm, byMaalparm,
                  false, QStringLiteral("t.LF1, t.LF2, t.LF3, t.LF4"), QString(), true, approvedLock);
    tableProvider(r, QStringLiteral("prvForsmaal"), QStringLiteral("forsmaal"),
                  QStringLiteral("id A; maalparm_id I; VAERDI F"), byParm, byMaalparm, false, QString(), QString(),
                  true, approvedLock);
    // The two "ledfra" lists are read only but still scoped through their parameter, so "{scope}"
    // is added to their generated select.
    tableProvider(r, QStringLiteral("prvLedfraParcmaal"), QStringLiteral("ledfra_parcmaal"), QStringLiteral("intnr I"),
                  byParm, byMaalparm, true);
    tableProvider(r, QStringLiteral("prvLedfraLedmaal"), QStringLiteral("ledfra_ledmaal"),
                  QStringLiteral("lf4 I; lf3 I; lf2 I; lf1 I"), byParm, byMaalparm, true);

    // Notes: the texts in the session's language come with the note; they are written through the language rows.
    // A text not written in the session's language shows as written in another, Danish first (as the norm texts).
    const auto noteText = [](const char* column) {
        // Builds one text column: the session language's text unless it is NULL or empty, else the
        // first non-empty text in another language. Danish sorts first because "languageid <>
        // 'da'" is 0 for it, then the rest by language id. Example: no Danish text, with texts in
        // "en" and "sv", gives the "en" one. The alias is the upper-cased column: "tid" becomes
        // "TID".
        return QStringLiteral("coalesce(nullif(l.%1, ''), (SELECT o.%1 FROM notater_language o WHERE o.notater_id = "
                              "t.id AND coalesce(o.%1, '') <> '' ORDER BY o.languageid <> 'da', o.languageid LIMIT "
                              "1)) AS %2")
            .arg(QLatin1String(column), QString::fromLatin1(column).toUpper());
    };
    // languageid is the session's language returned as a constant, not a stored column, so it is
    // read only like the two texts built from the language rows.
    const QString notCols = QStringLiteral("DATO D; TID S60 ro; NOTAT S1000 ro; fotoExists I ro; id A; kardex_id I; "
                                           "languageid S8 ro; lsnnr S6; konsnr S4; FileExt S5");
    // fotoExists is 1 when the note has a stored attachment row with bytes. The attachment check
    // runs on the note's own writes, where FileExt is the column it can meet.
    tableProvider(
        r, QStringLiteral("prvNotater"), QStringLiteral("notater"), notCols, QString(), trial, false, QString(),
        QStringLiteral("SELECT t.DATO, %1, %2, "
                       "CASE WHEN f.foto IS NOT NULL THEN 1 ELSE 0 END AS fotoExists, t.id, t.kardex_id, "
                       ":ses_textLanguageId AS languageid, t.lsnnr, t.konsnr, t.FileExt FROM notater t "
                       "LEFT JOIN notater_language l ON l.notater_id = t.id AND l.languageid = :ses_textLanguageId "
                       "LEFT JOIN notaterfoto f ON f.id = t.id WHERE t.kardex_id = :pkardexid AND {scope} "
                       "ORDER BY t.id")
            .arg(noteText("tid"), noteText("notat")),
        true, {}, attachmentBeforeWrite);
    // A note's texts per language, selected by :pnotaterid and scoped through the note to its
    // trial.
    tableProvider(r, QStringLiteral("prvNotager_language"), QStringLiteral("notater_language"),
                  QStringLiteral("id A; languageid S8; notater_id I; tid S60; notat S1000"),
                  QStringLiteral("t.notater_id = :pnotaterid"), byNote, false, QStringLiteral("t.languageid"));
    // The attachment row shares its key with the note (id K), and its scope goes through
    // notater.id. The same write check covers the extension, the file name and the bytes here.
    tableProvider(r, QStringLiteral("prvNotaterFoto"), QStringLiteral("notaterfoto"),
                  QStringLiteral("id K; foto Y; FileExt S5; FileName S255"), QStringLiteral("t.id = :pnotaterid"),
                  RowScope::via(QStringLiteral("id"), QStringLiteral("notater"), QStringLiteral("id"), trial), false,
                  QString(), QString(), true, {}, attachmentBeforeWrite);

    // The derived table w holds each activity's date d and the Thursday of its ISO week; ugenr is
    // that Thursday's day of year divided into weeks. Example: d 2021-01-01 gives thu 2020-12-31,
    // day 366, (366 - 1) / 7 + 1 = 53, aar 2020. QString::arg replaces only numbered markers, so
    // %j and %Y stay for strftime. %1 gets the date SQL and %2 the time text, whatever their order
    // in the text.
    tableProvider(
        r, QStringLiteral("prvAktivitet"), QStringLiteral("aktivitet"),
        QStringLiteral("id A; kardex_id I; Maaltid S3 ro; MtBet S110 io; Status S20; Stadium1 S5 ro; Dato1 D ro; "
                       "PlanStadium S5; PlanDato D; Type S1 io; Tekst S100; UgeFlyt I; Stadium1Dato D ro; "
                       "ugenr I ro; aar I ro"),
        byTrial, trial, false, QStringLiteral("t.id"),
        // Date, week and year as the week list has them: the ISO week of the activity's date with
        // its ISO week-year (the Thursday of the week decides).
        QStringLiteral("SELECT t.id, t.kardex_id, t.Maaltid, %2 AS MtBet, t.Status, t.Stadium1, t.Dato1, "
                       "t.PlanStadium, t.PlanDato, t.Type, t.Tekst, t.UgeFlyt, w.d AS Stadium1Dato, "
                       "(CAST(strftime('%j', w.thu) AS INTEGER) - 1) / 7 + 1 AS ugenr, "
                       "CAST(strftime('%Y', w.thu) AS INTEGER) AS aar FROM aktivitet t JOIN (SELECT a.id, "
                       "d, date(d, '-3 days', 'weekday 4') AS thu FROM (SELECT a.id, %1 AS d FROM aktivitet "
                       "a WHERE a.kardex_id = :pkardexid) a) w ON w.id = t.id "
                       "WHERE t.kardex_id = :pkardexid AND {scope} ORDER BY t.id")
            .arg(aktivitetDatoSql(QStringLiteral("a")), aktivitetTidspunktSql(QStringLiteral("t"))),
        true, {}, aktivitetBeforeWrite, {}, aktivitetBeforeDelete);
    // The weekly plan's moves and status changes: only the weeks moved and the status are written, and only
    // on the row its person saw (both are compared); the activity's time and own text name it, read only.
    tableProvider(
        r, QStringLiteral("prvAktivitetFlyt"), QStringLiteral("aktivitet"),
        QStringLiteral("id A; kardex_id I ro; Maaltid S3 ro; MtBet S110 ro; Tekst S100 ro; UgeFlyt I; Status S20"),
        QStringLiteral("t.id = :paktivitetid"), trial, false, QString(),
        QStringLiteral(
            "SELECT t.id, t.kardex_id, t.Maaltid, %1 AS MtBet, t.Tekst, t.UgeFlyt, t.Status FROM aktivitet t "
            "WHERE t.id = :paktivitetid AND {scope}")
            .arg(aktivitetTidspunktSql(QStringLiteral("t"))),
        false, {}, [](const SessionInfo& s, const QVariantMap& row, const QStringList& written) {
            // Status is held to two values only when it is written, compared exactly. The message
            // quotes at most 20 characters of what was sent.
            const QString status = row.value(QStringLiteral("Status")).toString();
            if (written.contains(QStringLiteral("Status"), Qt::CaseInsensitive) &&
                status != QLatin1String("Planlagt") && status != QStringLiteral("Udført"))
                return kit::text(s, QStringLiteral("string.unknownStatus"),
                                 QStringLiteral("Status \"%1\" findes ikke."), {status.left(20)});
            return QString();
        });
    // Measurement parameters of one measuring time, named by its code (:pmaaltid) and not its id,
    // with LSNNR returned under the lower-case name the provider declares.
    tableProvider(r, QStringLiteral("prvMaalparmAktivitet"), QStringLiteral("maalparm"),
                  QStringLiteral("lsnnr S6 ro; maaltid_id I ro; DATO D; STADIUM S5; MP_OK S3; UDFOERT S3; id A"),
                  QString(), trial, false, QString(),
                  QStringLiteral("SELECT t.LSNNR AS lsnnr, t.maaltid_id, t.DATO, t.STADIUM, t.MP_OK, t.UDFOERT, t.id "
                                 "FROM maalparm t JOIN maaltid m ON m.id = t.maaltid_id WHERE t.kardex_id = :pkardexid "
                                 "AND m.MAALTID = :pmaaltid AND {scope}"));
    // Activity texts in the session's language only, read only, for the text choice list.
    tableProvider(r, QStringLiteral("prvAktivitetTekster"), QStringLiteral("aktivitet_tekster"),
                  QStringLiteral("Tekst S100"), QStringLiteral("t.languageid = :ses_textLanguageId"), none, true,
                  QStringLiteral("t.Tekst"));
    // prvBasetidlighed: the register pages' module.
    tableProvider(r, QStringLiteral("prvKardex_Forholdstalsled"), QStringLiteral("kardex_forholdstalsled"),
                  QStringLiteral("kardex_id K; ForholdstalsLedNrF1 I; ForholdstalsLedNrF2 I; ForholdstalsLedNrF3 I; "
                                 "ForholdstalsLedNrF4 I"),
                  QStringLiteral("t.kardex_id = :pkardexid"), trial);

    // Terminal exchange: the unit's terminals and logs.
    tableProvider(r, QStringLiteral("prvTerminaler"), QStringLiteral("terminaler"),
                  QStringLiteral("id A; tvk_nr I; nr I; navn S35; lastupdatepc D; lastupdateht D"),
                  QStringLiteral("t.tvk_nr = ") + unit, RowScope::unit(QStringLiteral("tvk_nr")), false,
                  QStringLiteral("t.nr"));
    // Both keys of a trial-on-terminal row are key columns; the trial's number and title come from
    // kardex and are read only.
    const QString termTrial = QStringLiteral("kardex_id K; terminal_id K; egetnr I ro; PLANNR S9 ro; LBNR S3 ro; "
                                             "TITEL S65 ro");
    // A row must lie in the trial's scope and in the terminal's unit at once. The select also
    // limits it to the shown unit and host year. Saving checks that the trial is on no other
    // terminal, and a conflicting save is rekeyed to where the trial is now.
    tableProvider(
        r, QStringLiteral("prvForsoegtilterminal_v2"), QStringLiteral("forsoeg_terminal"), termTrial, QString(),
        RowScope::both(trial, RowScope::via(QStringLiteral("terminal_id"), QStringLiteral("terminaler"),
                                            QStringLiteral("id"), RowScope::unit(QStringLiteral("tvk_nr")))),
        false, QString(),
        QStringLiteral("SELECT t.kardex_id, t.terminal_id, k.egetnr, k.PLANNR, k.LBNR, substr(k.TITEL, 1, 65) "
                       "AS TITEL FROM forsoeg_terminal t JOIN kardex k ON k.id = t.kardex_id WHERE "
                       "t.terminal_id = :pterminal_id AND k.HOSTAAR = :phostaar AND k.Tvk_Nr = %1 AND {scope}")
            .arg(unit),
        true, trialOnOneTerminal, {}, trialMovedToTerminal);
    // Trials of the shown unit and host year that are not yet on the given terminal, offered to
    // add.
    tableProvider(r, QStringLiteral("prvForsoegMuligeTilTerminal"), QStringLiteral("kardex"),
                  QStringLiteral("id K; egetnr I; PLANNR S9; LBNR S3; TITEL S65; forsoegsgruppe_id I; adrsnr S4"),
                  QString(), none, true, QString(),
                  QStringLiteral("SELECT k.id, k.egetnr, k.PLANNR, k.LBNR, substr(k.TITEL, 1, 65) AS TITEL, "
                                 "k.forsoegsgruppe_id, k.ADRSNR AS adrsnr FROM kardex k WHERE k.Tvk_Nr = %1 AND "
                                 "k.HOSTAAR = :phostaar AND NOT EXISTS (SELECT 1 FROM forsoeg_terminal f WHERE "
                                 "f.kardex_id = k.id AND f.terminal_id = :pterminal_id) ORDER BY k.egetnr")
                      .arg(unit));
    // Only trials marked present on the terminal, and only when the terminal belongs to the shown
    // unit.
    tableProvider(r, QStringLiteral("prvForsoegiterminal"), QStringLiteral("forsoeg_terminal"),
                  QStringLiteral("kardex_id K"), QString(), none, true, QString(),
                  QStringLiteral("SELECT t.kardex_id FROM forsoeg_terminal t JOIN terminaler m ON m.id = t.terminal_id "
                                 "WHERE t.terminal_id = :pterminal_id AND t.present = 1 AND m.tvk_nr = %1")
                      .arg(unit));
    // The terminal's trials over all years. The LEFT JOINs keep a trial without a crop norm or a
    // host, with those columns NULL.
    tableProvider(
        r, QStringLiteral("prvForsoegTilTerminalAlleAar"), QStringLiteral("forsoeg_terminal"),
        QStringLiteral("kardex_id K; hostaar S4; plannr S9; lbnr S3; Titel S65; skala S10; Navn S35; Adr1 S35; "
                       "Adr2 S35; Postnr S10; Tlfnr S11"),
        QString(), none, true, QString(),
        QStringLiteral("SELECT t.kardex_id, k.HOSTAAR AS hostaar, k.PLANNR AS plannr, k.LBNR AS lbnr, "
                       "substr(k.TITEL, 1, 65) AS Titel, n.skala, v.NAVN AS Navn, v.ADR1 AS Adr1, v.ADR2 AS "
                       "Adr2, v.POSTNR AS Postnr, v.TLFNR AS Tlfnr FROM forsoeg_terminal t JOIN kardex k ON "
                       "k.id = t.kardex_id LEFT JOIN norm01 n ON n.lsnnr = k.AFGRNR LEFT JOIN forsvrt v ON "
                       "v.id = k.forsvrt_id WHERE t.terminal_id = :pterminal_id AND k.Tvk_Nr = %1")
            .arg(unit));
    // The unit's exchange log, newest first.
    tableProvider(r, QStringLiteral("prvMasterlog"), QStringLiteral("masterlog"),
                  QStringLiteral("id A; type S10; dato D; terminalNr I; logtxt S200"),
                  QStringLiteral("t.tvk_nr = ") + unit, none, true, QStringLiteral("t.dato DESC"));
    // A log's lines, held to the shown unit through their master log. The LEFT JOIN keeps lines
    // whose trial is gone, with empty plan fields.
    tableProvider(r, QStringLiteral("prvDetaillog"), QStringLiteral("detaillog"),
                  QStringLiteral("PLANNR S9; LBNR S3; TITEL S65; logtxt S200"), QString(), none, true, QString(),
                  QStringLiteral("SELECT k.PLANNR, k.LBNR, substr(k.TITEL, 1, 65) AS TITEL, d.logtxt FROM detaillog d "
                                 "JOIN masterlog m ON m.id = d.masterlog_id LEFT JOIN kardex k ON k.id = d.kardex_id "
                                 "WHERE d.masterlog_id = :pmasterlogid AND m.tvk_nr = %1")
                      .arg(unit));
}

// --- norm procedures and statements -------------------------------------------------

using kit::procedure;
using kit::statement;

// A statement naming a trial (":kardexId"): a trial out of the session's sight is refused.
StatementEntry trialStatement(const QString& text, const QString& sql, const QString& fields)
{
    // The handler is set after statement() so the refusal runs before the SQL. The bound values
    // are looked up by the lower-case name "kardexid". The fields declared by statement() are
    // captured so the result keeps their types.
    StatementEntry e = statement(text, sql, fields);
    e.handler = [sql, declared = e.fields](StatementCall& c) {
        AccessPolicy::refuseHiddenTrial(c.ctx, c.values.value(QStringLiteral("kardexid")).toLongLong());
        return Database::select(c.ctx.db, sql, c.values, &c.ctx.session, declared);
    };
    return e;
}

// The long name: the editor's own long name, else the translated text where the Danish name
// is just the text, else the Danish name.
QString normName(int size)
{
    // Example: an empty long name from the editor and a Danish long name equal to the short text
    // give the translated short text. A Danish long name of its own gives that name. It relies on
    // the aliases n (reg_norm) and t (normTextJoin).
    return QStringLiteral("substr(coalesce(nullif(t.lsnnavn_text, ''), CASE WHEN n.lsnnavn = n.lsnbet THEN "
                          "nullif(t.lsnbet_text, '') END, n.lsnnavn), 1, %1) AS lsnnavn")
        .arg(size);
}

void normProc(Registry& r, const QString& proc, const QString& norm, const QString& extraCols,
              const QString& extraFields)
{
    // The norm code is spliced in as a quoted literal. Extra columns get their leading comma only
    // when given, and each list starts with the four base fields. Example: pcvl_getNorm08 gives
    // "SELECT n.lsnnr, <text>, n.startaar, n.slutaar, n.stadium, n.skala FROM reg_norm n LEFT JOIN
    // ... WHERE n.norm = '08' ORDER BY n.lsnnr".
    r.addStatement(procedure(proc, {},
                             QStringLiteral("SELECT n.lsnnr, %1, n.startaar, n.slutaar%2 FROM reg_norm n %3 "
                                            "WHERE n.norm = '%4' ORDER BY n.lsnnr")
                                 .arg(normText(QStringLiteral("n.lsnbet"), 60, QStringLiteral("lsnbet")),
                                      extraCols.isEmpty() ? QString() : QStringLiteral(", ") + extraCols,
                                      normTextJoin(QStringLiteral("n.norm"), QStringLiteral("n.lsnnr")), norm),
                             QStringLiteral("lsnnr S6; lsnbet S60; startaar I; slutaar I; ") + extraFields));
}

void registerNormProcedures(Registry& r)
{
    // The UTM zones the basic-data page offers.
    r.addStatement(procedure(QStringLiteral("pcvl_getUtmZoner"), {},
                             QStringLiteral("SELECT utmZone FROM utm_zoner ORDER BY CAST(utmZone AS INTEGER)"),
                             QStringLiteral("utmZone S3")));
    // Norm 01 has its own tables: its text is the session language's, else the Danish one, else
    // the code itself, so lsnbet is never NULL.
    r.addStatement(procedure(
        QStringLiteral("pcvl_getNorm01"), {},
        QStringLiteral("SELECT n.lsnnr, coalesce(t.lsnbet, d.lsnbet, n.lsnnr) AS lsnbet, n.startaar, "
                       "n.slutaar, n.progrbet, n.skala FROM norm01 n "
                       "LEFT JOIN norm01_text t ON t.lsnnr = n.lsnnr AND t.languageid = :ses_textLanguageId "
                       "LEFT JOIN norm01_text d ON d.lsnnr = n.lsnnr AND d.languageid = 'da' ORDER BY n.lsnnr"),
        QStringLiteral("lsnnr S6; lsnbet S60; startaar I; slutaar I; progrbet S20; skala S10")));
    normProc(r, QStringLiteral("pcvl_getNorm02"), QStringLiteral("02"), QStringLiteral("n.progrbet"),
             QStringLiteral("progrbet S20"));
    normProc(r, QStringLiteral("pcvl_getNormSortsgrupper"), QStringLiteral("SG"), QStringLiteral("n.progrbet"),
             QStringLiteral("progrbet S20"));
    // Registers the four procedures pcvl_getNorm03 to pcvl_getNorm06, each with a long name cut at
    // 50, its unit and its group.
    for (const char* n : {"03", "04", "05", "06"}) {
        normProc(r, QStringLiteral("pcvl_getNorm%1").arg(QLatin1String(n)), QLatin1String(n),
                 normName(50) + QStringLiteral(", n.enhed AS ENHED, n.grp"),
                 QStringLiteral("lsnnavn S50; ENHED S5; grp I"));
    }
    // The 05G groups come ordered by group rather than by code.
    r.addStatement(
        procedure(QStringLiteral("Pcvl_GetNorm05_groups"), {},
                  QStringLiteral("SELECT n.lsnnr, %1, n.grp FROM reg_norm n %2 WHERE n.norm = '05G' ORDER BY n.grp")
                      .arg(normText(QStringLiteral("n.lsnbet"), 60, QStringLiteral("lsnbet")),
                           normTextJoin(QStringLiteral("n.norm"), QStringLiteral("n.lsnnr"))),
                  QStringLiteral("lsnnr S6; lsnbet S60; grp I")));
    // Norm 07 adds its number format, its limits and two values from norm07_common, plus the
    // level's name in the session's language; any of these is NULL where its row is missing.
    normProc(
        r, QStringLiteral("pcvl_getNorm07"), QStringLiteral("07"),
        normName(46) +
            QStringLiteral(
                ", n.dec AS DEC, n.min AS MIN, n.max AS MAX, (SELECT c.stdflad FROM norm07_common c WHERE c.lsnnr = "
                "n.lsnnr) AS STDFLAD, n.formater, n.brgntype, n.grp, "
                "n.gana, n.fraktion, (SELECT c.niveau FROM norm07_common c WHERE c.lsnnr = n.lsnnr) AS niveau, "
                "(SELECT l.level_name FROM norm07_common c JOIN norm07_levels l ON l.niveau = c.niveau "
                "AND l.languageid = :ses_textLanguageId WHERE c.lsnnr = n.lsnnr) AS level_name"),
        QStringLiteral("lsnnavn S46; DEC I; MIN I; MAX I; STDFLAD I; formater S20; brgntype I; grp I; gana S1; "
                       "fraktion S20; niveau S1; level_name S30"));
    normProc(r, QStringLiteral("pcvl_getNorm08"), QStringLiteral("08"), QStringLiteral("n.stadium, n.skala"),
             QStringLiteral("stadium S5; skala S10"));
    // The parcel code is returned under two names for the two field names the client reads. The
    // LEFT JOIN keeps a design without a design row, with its design columns NULL.
    r.addStatement(procedure(
        QStringLiteral("pcvl_getNorm12"), {},
        QStringLiteral(
            "SELECT n.lsnnr, %1, n.startaar, n.slutaar, n.antfak, n.parcford_kode AS parcford, "
            "n.parcford_kode AS ParcFord_kode, d.MaxF1, d.MaxF2, d.MaxF3, d.MaxF4, d.SplitPlot, d.latinized, "
            "d.raekker, d.FastRk, d.MinGent, d.MaxGent, d.pcvldes FROM reg_norm n LEFT JOIN reg_norm12_design d "
            "ON d.lsnnr = n.lsnnr %2 WHERE n.norm = '12' ORDER BY n.lsnnr")
            .arg(normText(QStringLiteral("n.lsnbet"), 60, QStringLiteral("lsnbet")),
                 normTextJoin(QStringLiteral("n.norm"), QStringLiteral("n.lsnnr"))),
        QStringLiteral("lsnnr S6; lsnbet S60; startaar I; slutaar I; antfak I; parcford I; ParcFord_kode I; MaxF1 I; "
                       "MaxF2 I; MaxF3 I; MaxF4 I; SplitPlot S3; latinized S3; raekker I; FastRk S3; MinGent I; "
                       "MaxGent I; pcvldes S3")));
    // The rule rows name no norm column, so the text join gets the literal '12' as its norm.
    r.addStatement(procedure(QStringLiteral("pcvl_getNorm12re"), {},
                             QStringLiteral("SELECT re.fralsnnr, re.tilLsnnr, %1 FROM reg_norm12re re %2")
                                 .arg(normText(QStringLiteral("re.tilLsnbet"), 60, QStringLiteral("tilLsnbet")),
                                      normTextJoin(QStringLiteral("'12'"), QStringLiteral("re.tilLsnnr"))),
                             QStringLiteral("fralsnnr S6; tilLsnnr S6; tilLsnbet S60")));
    // Five norms with the base columns only, so their field list is the four base fields alone.
    for (const char* n : {"13", "14", "16", "32", "35"})
        normProc(r, QStringLiteral("pcvl_getNorm%1").arg(QLatin1String(n)), QLatin1String(n), QString(), QString());
    normProc(r, QStringLiteral("pcvl_getNorm27"), QStringLiteral("27"), QStringLiteral("n.grp"),
             QStringLiteral("grp I"));
    normProc(r, QStringLiteral("pcvl_getNorm34"), QStringLiteral("34"), QStringLiteral("n.vaernnr"),
             QStringLiteral("vaernnr I"));
    r.addStatement(procedure(QStringLiteral("pcvl_getPostnr"), {},
                             QStringLiteral("SELECT postnr, postby FROM reg_postnr ORDER BY postnr"),
                             QStringLiteral("postnr S10; postby S25")));
    // Norms 03 to 06 in one list; the norm column tells a row's norm.
    r.addStatement(procedure(
        QStringLiteral("pcvl_getNorm03_06"), {},
        QStringLiteral("SELECT n.lsnnr, %1, n.startaar, n.slutaar, %2, n.enhed AS ENHED, n.norm, n.grp "
                       "FROM reg_norm n %3 WHERE n.norm IN ('03', '04', '05', '06') ORDER BY n.lsnnr")
            .arg(normText(QStringLiteral("n.lsnbet"), 60, QStringLiteral("lsnbet")), normName(50),
                 normTextJoin(QStringLiteral("n.norm"), QStringLiteral("n.lsnnr"))),
        QStringLiteral("lsnnr S6; lsnbet S60; startaar I; slutaar I; lsnnavn S50; ENHED S5; norm S2; grp I")));
}

// Deleting a trial with all its data. Sent as a kept call it carries its mark last, as a move does: a
// call whose answer was lost and that comes again after the restart is answered as stored.
void regDeleteTrial(CallContext& ctx, qint64 id, const QString& mark)
{
    // A call whose mark is already stored returns before the access check and before any delete,
    // so a repeated kept call changes nothing.
    if (kit::markedRow(ctx, mark, QStringLiteral("kardexdelete")).isValid()) return;
    AccessPolicy::requireWritableTrial(ctx, id);
    // The window asks from its list, which may be older than what another person approved or
    // measured meanwhile: the stored trial decides.
    if (scalar(ctx,
               QStringLiteral("SELECT 1 FROM kardex t WHERE t.id = :id AND (t.markbehOK = 'Ja' OR t.forsbehOK = "
                              "'Ja' OR t.DES_GODK = 'Ja' OR EXISTS (SELECT 1 FROM maalparm m WHERE m.kardex_id = "
                              "t.id))"),
               {{QStringLiteral("id"), id}})
            .isValid())
        throw DatabaseError(kit::text(ctx, QStringLiteral("string.deleteApprovedMeanwhile"),
                                      QStringLiteral("Forsøget har nu godkendte dele eller måleparametre, som en "
                                                     "anden bruger har gemt. Opdater listen for at se dem.")));
    // Every delete and the mark run in one transaction. Children go before their parents: the
    // value tables are emptied while the maalparm rows their IN subqueries read still exist, and
    // kardex goes last. Reversed, those subqueries would find nothing and leave rows behind.
    QSqlDatabase db = ctx.db;
    if (!db.transaction()) throw DatabaseError(db.lastError().text());
    try {
        const BoundValues v{{QStringLiteral("id"), id}};
        for (const char* sql :
             {"DELETE FROM parcmaal WHERE maalparm_id IN (SELECT id FROM maalparm WHERE kardex_id = :id)",
              "DELETE FROM ledmaal WHERE maalparm_id IN (SELECT id FROM maalparm WHERE kardex_id = :id)",
              "DELETE FROM forsmaal WHERE maalparm_id IN (SELECT id FROM maalparm WHERE kardex_id = :id)",
              "DELETE FROM ledfra_parcmaal WHERE maalparm_id IN (SELECT id FROM maalparm WHERE kardex_id = :id)",
              "DELETE FROM ledfra_ledmaal WHERE maalparm_id IN (SELECT id FROM maalparm WHERE kardex_id = :id)",
              "DELETE FROM maalparm WHERE kardex_id = :id",
              "DELETE FROM maaltid WHERE kardex_id = :id",
              "DELETE FROM notater_language WHERE notater_id IN (SELECT id FROM notater WHERE kardex_id = :id)",
              "DELETE FROM notaterfoto WHERE id IN (SELECT id FROM notater WHERE kardex_id = :id)",
              "DELETE FROM notater WHERE kardex_id = :id",
              "DELETE FROM org_st1 WHERE org_stof_id IN (SELECT id FROM org_stof WHERE kardex_id = :id)",
              "DELETE FROM org_stof WHERE kardex_id = :id",
              "DELETE FROM org50notater WHERE kardex_id = :id",
              "DELETE FROM markbeh WHERE kardex_id = :id",
              "DELETE FROM sekmid WHERE kardex_id = :id",
              "DELETE FROM forsdos WHERE kardex_id = :id",
              "DELETE FROM forsbeh_language WHERE forsbeh_id IN (SELECT id FROM forsbeh WHERE kardex_id = :id)",
              "DELETE FROM forsbeh WHERE kardex_id = :id",
              "DELETE FROM ledtxt WHERE kardex_id = :id",
              "DELETE FROM fakbet WHERE kardex_id = :id",
              "DELETE FROM design WHERE kardex_id = :id",
              "DELETE FROM designlog WHERE kardex_id = :id",
              "DELETE FROM fsdesign WHERE kardex_id = :id",
              "DELETE FROM aktivitet WHERE kardex_id = :id",
              "DELETE FROM forsoeg_terminal WHERE kardex_id = :id",
              "DELETE FROM kardex_forholdstalsled WHERE kardex_id = :id",
              "DELETE FROM kardex WHERE id = :id"})
            exec(ctx, QString::fromLatin1(sql), v);
        // The mark is stored inside the same transaction, so it exists only when the deletion is
        // committed.
        kit::recordMark(ctx, mark, QStringLiteral("kardexdelete"), id);
    } catch (...) {
        // Any failure, including a failed delete, undoes the whole deletion and the mark, and then
        // the original exception is rethrown.
        db.rollback();
        throw;
    }
    if (!db.commit()) throw DatabaseError(db.lastError().text());
}

// Moving a trial to another unit: national editors only, or a local user from its own unit.
void regMoveTrial(CallContext& ctx, qint64 id, int target, const QString& mark)
{
    // The same mark rule as the deletion: a stored "kardexmove" mark ends the call before any
    // check.
    if (kit::markedRow(ctx, mark, QStringLiteral("kardexmove")).isValid()) return;
    const AccessPolicy::Trial t = AccessPolicy::requireWritableTrial(ctx, id);
    // The window moves a trial of the unit it shows: one another person has moved away meanwhile is
    // not moved again from an older list (series mode shows every unit and cannot tell).
    const int shown = shownUnit(ctx);
    if (shown != -1 && t.unit != shown)
        throw DatabaseError(kit::text(ctx, QStringLiteral("string.movedMeanwhile"),
                                      QStringLiteral("En anden bruger har flyttet forsøget til forsøgsenhed %1. "
                                                     "Opdater listen for at se det."),
                                      {QString::number(t.unit)}));
    // The move right is judged on the trial's current unit, not on the target.
    if (!AccessPolicy::mayMoveTrialOf(ctx.session, t.unit))
        throw DatabaseError(kit::text(ctx, QStringLiteral("string.moveOtherUnit"),
                                      QStringLiteral("Du må ikke flytte forsøg fra en anden forsøgsenhed.")));
    // The target must exist and be active; its number is quoted in the refusal.
    if (!scalar(ctx, QStringLiteral("SELECT 1 FROM trivelsksenheder WHERE tvk_nr = :t AND aktiv = 1"),
                {{QStringLiteral("t"), target}})
             .isValid())
        throw DatabaseError(kit::text(ctx, QStringLiteral("string.unitNotFound"),
                                      QStringLiteral("Forsøgsenhed %1 findes ikke."), {QString::number(target)}));
    // The unit change and the mark commit together or not at all.
    QSqlDatabase db = ctx.db;
    if (!db.transaction()) throw DatabaseError(db.lastError().text());
    try {
        exec(ctx, QStringLiteral("UPDATE kardex SET Tvk_Nr = :t WHERE id = :id"),
             {{QStringLiteral("t"), target}, {QStringLiteral("id"), id}});
        kit::recordMark(ctx, mark, QStringLiteral("kardexmove"), id);
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) throw DatabaseError(db.lastError().text());
}

void registerStatements(Registry& r)
{
    // Host years of a unit; a unit the session may not see gives none.
    StatementEntry years = procedure(QStringLiteral("pcvl_getHostAar"), {QStringLiteral("tvk_nr")}, QString(),
                                     QStringLiteral("hostaar S4"));
    // Reads the unit from the bound value "tvk_nr"; a unit out of sight gives an empty result, not
    // an error.
    years.handler = [](StatementCall& c) {
        const int tvk = c.values.value(QStringLiteral("tvk_nr")).toInt();
        if (!maySeeUnit(c.ctx.session, tvk)) return ResultSet();
        return Database::select(c.ctx.db,
                                QStringLiteral("SELECT DISTINCT HOSTAAR AS hostaar FROM kardex WHERE Tvk_Nr = :tvk "
                                               "ORDER BY HOSTAAR"),
                                {{QStringLiteral("tvk"), tvk}}, &c.ctx.session, fieldsOf(QStringLiteral("hostaar S4")));
    };
    r.addStatement(years);

    // The first text is what the client sends and is matched as written; the second is what runs.
    // The outer SELECT always returns one row, with Result NULL when the trial has no design type.
    r.addStatement(
        trialStatement(QStringLiteral("SELECT dbo.fnGetKardexDesignTypeId(:kardexId)"),
                       QStringLiteral("SELECT (SELECT d.design_type_id FROM kardex k JOIN design_types d ON d.lsnnr "
                                      "= k.FORSNR WHERE k.id = :kardexId) AS Result"),
                       QStringLiteral("Result I")));
    // The alternative key is free in the trial's country (the key arrives bound, never as SQL text).
    r.addStatement(
        trialStatement(QStringLiteral("SELECT dbo.GetIsNewAndenNoegleOk(:kardexId, :andenNoegle)"),
                       QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM kardex o JOIN trivelsksenheder uo ON "
                                      "uo.tvk_nr = o.Tvk_Nr WHERE o.id <> :kardexId AND trim(o.AndenNoegle) = "
                                      "trim(:andenNoegle) AND uo.countryId = (SELECT u.countryId FROM kardex k JOIN "
                                      "trivelsksenheder u ON u.tvk_nr = k.Tvk_Nr WHERE k.id = :kardexId)) AS Result"),
                       QStringLiteral("Result B")));
    // Returns one row with 1 when any parameter of the trial has a non-NULL value in plot,
    // treatment or trial values, and no row otherwise.
    r.addStatement(
        trialStatement(QStringLiteral("select cast(:one as bit) as Result from kardex_MaalDataExist_View where "
                                      "kardex_id = :kardexId"),
                       QStringLiteral("SELECT 1 AS Result WHERE EXISTS (SELECT 1 FROM maalparm m WHERE m.kardex_id "
                                      "= :kardexId AND (EXISTS (SELECT 1 FROM parcmaal p WHERE p.maalparm_id = m.id "
                                      "AND p.VAERDI IS NOT NULL) OR EXISTS (SELECT 1 FROM ledmaal l WHERE "
                                      "l.maalparm_id = m.id AND l.VAERDI IS NOT NULL) OR EXISTS (SELECT 1 FROM "
                                      "forsmaal f WHERE f.maalparm_id = m.id AND f.VAERDI IS NOT NULL)))"),
                       QStringLiteral("Result B")));
    // Without a plan owner the trial's own unit is the owner, as in prvKardex's egetForsoeg
    // column.
    r.addStatement(
        trialStatement(QStringLiteral("SELECT dbo.GetKardexPlanOwnerTvkNr(:kardexId)"),
                       QStringLiteral("SELECT (SELECT coalesce(plan_owner_tvk, Tvk_Nr) FROM kardex WHERE id = "
                                      ":kardexId) AS Result"),
                       QStringLiteral("Result I")));

    StatementEntry del =
        procedure(QStringLiteral("DbVl_Slet_Enkeltforsog"), {QStringLiteral("kardexId")}, QString(), QString());
    // The statement path carries no mark, so it gets an empty one; the method sletEnkeltforsog is
    // the kept-call path.
    del.handler = [](StatementCall& c) {
        regDeleteTrial(c.ctx, c.values.value(QStringLiteral("kardexid")).toLongLong(), QString());
        return ResultSet();
    };
    r.addStatement(del);

    StatementEntry move = procedure(QStringLiteral("kardex_FlytTilAndenTrivelsksenhed_Proc"),
                                    {QStringLiteral("kardexId"), QStringLiteral("tvk_nr")}, QString(), QString());
    // Reads both bound values by their lower-case names and passes an empty mark.
    move.handler = [](StatementCall& c) {
        regMoveTrial(c.ctx, c.values.value(QStringLiteral("kardexid")).toLongLong(),
                     c.values.value(QStringLiteral("tvk_nr")).toInt(), QString());
        return ResultSet();
    };
    r.addStatement(move);

    StatementEntry undo = procedure(QStringLiteral("pcvl_kardex_UndoAcceptDesign_Proc"), {QStringLiteral("kardexId")},
                                    QString(), QString());
    // Removing the design approval needs a writable trial with no measurements. It is a single
    // UPDATE, so it needs no transaction.
    undo.handler = [](StatementCall& c) {
        const qint64 id = c.values.value(QStringLiteral("kardexid")).toLongLong();
        AccessPolicy::requireWritableTrial(c.ctx, id);
        // Measurements refer to the approved plots: with them the approval stays.
        if (AccessPolicy::hasMeasurements(c.ctx, id))
            throw DatabaseError(kit::text(c.ctx, QStringLiteral("string.approvalKeptMeasured"),
                                          QStringLiteral("Forsøget har målinger, så godkendelsen af designet kan "
                                                         "ikke fjernes. Slet målingerne først.")));
        exec(c.ctx, QStringLiteral("UPDATE kardex SET DES_GODK = 'Nej' WHERE id = :id"), {{QStringLiteral("id"), id}});
        return ResultSet();
    };
    r.addStatement(undo);
}

// --- methods ----------------------------------------------------------------------------

using kit::setArg;

// The two numbers after each method's function bound the number of arguments it takes, as minArgs
// and maxArgs do in the test hook.
void registerMethods(Registry& r)
{
    // The trial list's deletion and move as kept calls (the call's mark last).
    method(
        r, QStringLiteral("sletEnkeltforsog"),
        [](MethodCall& c) {
            // The mark is the optional second argument, cut to 64 characters.
            regDeleteTrial(c.ctx, c.args.value(0).toLongLong(), c.args.value(1).toString().left(64));
            return QVariant();
        },
        1, 2);
    method(
        r, QStringLiteral("flytKardexTilAndenTvk"),
        [](MethodCall& c) {
            regMoveTrial(c.ctx, c.args.value(0).toLongLong(), c.args.value(1).toInt(),
                         c.args.value(2).toString().left(64));
            return QVariant();
        },
        2, 3);
    method(
        r, QStringLiteral("getKardexCount"),
        [](MethodCall& c) {
            // Counts the trials of the shown unit in the host year given as text. The count is
            // written back into the second argument and also returned.
            const QVariant n = scalar(
                c.ctx, QStringLiteral("SELECT count(*) FROM kardex WHERE Tvk_Nr = :tvk AND HOSTAAR = :year"),
                {{QStringLiteral("tvk"), shownUnit(c.ctx)}, {QStringLiteral("year"), c.args.value(0).toString()}});
            setArg(c, 1, n.toInt());
            return QVariant(n.toInt());
        },
        1, 2);
    method(
        r, QStringLiteral("updateGlobDato"),
        [](MethodCall& c) {
            // A trial that no longer exists ends the call quietly before the write check; an
            // existing one must be writable.
            const qint64 id = c.args.value(0).toLongLong();
            // Marks the trial changed: only a session that may change it (a trial deleted meanwhile: nothing to mark).
            if (!AccessPolicy::trial(c.ctx, id).found) return QVariant();
            AccessPolicy::requireWritableTrial(c.ctx, id);
            exec(c.ctx, QStringLiteral("UPDATE kardex SET glob_dato = :now WHERE id = :id"),
                 {{QStringLiteral("now"), kit::now()}, {QStringLiteral("id"), id}});
            return QVariant();
        },
        1, 1);
    // Returns the year as text, not as a number.
    method(
        r, QStringLiteral("editFromyear"), [](MethodCall& c) { return QVariant(QString::number(editFromYear(c.ctx))); },
        0, 0);
    method(
        r, QStringLiteral("getMaalparmCount"),
        [](MethodCall& c) {
            // Needs a visible trial. The count is written back only when the client passed a
            // second argument, and it is always returned.
            const qint64 id = c.args.value(0).toLongLong();
            AccessPolicy::requireVisibleTrial(c.ctx, id);
            const int n = scalar(c.ctx, QStringLiteral("SELECT count(*) FROM maalparm WHERE kardex_id = :id"),
                                 {{QStringLiteral("id"), id}})
                              .toInt();
            if (c.args.size() > 1) setArg(c, 1, n);
            return QVariant(n);
        },
        1, 2);
    // The date an activity planned by date or stage falls on, as a day number since 1899-12-30: the planned
    // date, else the stage on the crop's development curve of the year, moved by the crop's earliness; then
    // moved by the whole weeks. 0 when neither gives a date.
    method(
        r, QStringLiteral("getStadiumDato"),
        [](MethodCall& c) {
            // A planned date above 1000 is taken as a day number and rounded to the nearest day:
            // 45800.6 gives 45801. Otherwise the stage's date from stageDate is counted from
            // 1899-12-30, so 2025-01-01 gives 45658. Whole weeks are added only above 1000, so 0
            // stays 0; two weeks add 14.
            const qint64 id = c.args.value(0).toLongLong();
            AccessPolicy::requireVisibleTrial(c.ctx, id);
            const double planDato = c.args.value(2).toDouble();
            const int weeks = c.args.value(3).toInt();
            double result = 0;
            if (planDato > 1000) {
                result = std::floor(planDato + 0.5);
            } else {
                const QDate stage = stageDate(Database::sqliteHandle(c.ctx.db), id, c.args.value(1).toString());
                if (stage.isValid()) result = double(QDate(1899, 12, 30).daysTo(stage));
            }
            if (result > 1000) result += 7.0 * weeks;
            setArg(c, 4, result);
            return QVariant(result);
        },
        4, 5);
    method(
        r, QStringLiteral("getDesignDimensions"),
        [](MethodCall& c) {
            // The count is read because max() returns a row with NULLs even when no plot matches.
            // Both dimensions stay -1 when the trial has no plot with RK > 0.
            const qint64 id = c.args.value(0).toLongLong();
            AccessPolicy::requireVisibleTrial(c.ctx, id);
            QSqlQuery q =
                Database::run(c.ctx.db,
                              QStringLiteral("SELECT max(RK), max(PARCNR), count(*) FROM design WHERE kardex_id "
                                             "= :id AND RK > 0"),
                              {{QStringLiteral("id"), id}}, &c.ctx.session);
            int rk = -1, parc = -1;
            if (q.next() && q.value(2).toInt() > 0) {
                rk = q.value(0).toInt();
                parc = q.value(1).toInt();
            }
            setArg(c, 1, rk);
            setArg(c, 2, parc);
            return QVariant();
        },
        1, 3);
    method(
        r, QStringLiteral("addNotat"),
        [](MethodCall& c) {
            // Inserts the note with the session's consultant number. last_insert_rowid() on the
            // same connection then gives its id. Each selectable language gets an empty text row,
            // and the note's id is returned.
            const qint64 id = c.args.value(0).toLongLong();
            AccessPolicy::requireWritableTrial(c.ctx, id);
            exec(c.ctx, QStringLiteral("INSERT INTO notater (kardex_id, konsnr) VALUES (:id, :ses_konsNr)"),
                 {{QStringLiteral("id"), id}});
            const QVariant note = scalar(c.ctx, QStringLiteral("SELECT last_insert_rowid()"));
            exec(c.ctx,
                 QStringLiteral(
                     "INSERT INTO notater_language (notater_id, languageid, tid, notat) SELECT :n, languageid, "
                     "'', '' FROM languages WHERE selectable = 1"),
                 {{QStringLiteral("n"), note}});
            return note;
        },
        1, 1);
    method(
        r, QStringLiteral("deleteNotat"),
        [](MethodCall& c) {
            // The trial is read from the note: an unknown note does nothing and raises no error.
            // The texts and the attachment go before the note itself.
            const qint64 note = c.args.value(0).toLongLong();
            const QVariant trial = scalar(c.ctx, QStringLiteral("SELECT kardex_id FROM notater WHERE id = :n"),
                                          {{QStringLiteral("n"), note}});
            if (!trial.isValid()) return QVariant();
            AccessPolicy::requireWritableTrial(c.ctx, trial.toLongLong());
            for (const char* sql : {"DELETE FROM notater_language WHERE notater_id = :n",
                                    "DELETE FROM notaterfoto WHERE id = :n", "DELETE FROM notater WHERE id = :n"})
                exec(c.ctx, QString::fromLatin1(sql), {{QStringLiteral("n"), note}});
            return QVariant();
        },
        1, 1);

    // The unit the register shows; a unit the session may not see is refused.
    auto unitProperty = [&r](const QString& name) {
        // Both names read and set the same shown unit through the access policy; setting a unit
        // the session may not see is refused there.
        MethodEntry m;
        m.module = kRdm;
        m.name = name;
        m.get = [](MethodCall& c) { return QVariant(shownUnit(c.ctx)); };
        m.set = [](MethodCall& c) {
            const int tvk = c.value.toInt();
            AccessPolicy::setShownUnit(c.ctx, tvk);
        };
        r.addMethod(m);
    };
    unitProperty(QStringLiteral("tvknr"));
    unitProperty(QStringLiteral("Planidtvknr"));

    // Whether the register is read only for the shown unit and a host year: the rule every write is held to.
    method(
        r, QStringLiteral("getReadOnlyState"),
        [](MethodCall& c) {
            // The year is parsed from trimmed text: " 2025 " gives 2025. Text that is not a whole
            // number, such as "25/26", is refused, quoting at most 20 characters.
            bool ok = false;
            const int year = c.args.value(0).toString().trimmed().toInt(&ok);
            if (!ok)
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.notAYear"),
                                                  QStringLiteral("\"%1\" er ikke et høstår."),
                                                  {c.args.value(0).toString().left(20)}));
            return QVariant(AccessPolicy::readOnly(c.ctx, shownUnit(c.ctx), year));
        },
        1, 1);
}

// --- the register window: units, groupings, series mode, the statistics tab --------
// (one block, so the access policy can take it over as it stands)

void registerWindowStatements(Registry& r)
{
    // The units the user may choose from; the client's arguments say which list it wants, the session decides.
    StatementEntry units = procedure(
        QStringLiteral("pcvl_getTrivelsksEnhederV2"),
        {QStringLiteral("userId"), QStringLiteral("countryId"), QStringLiteral("national"), QStringLiteral("alle")},
        QString(), QStringLiteral("tvk_nr I; tvk_navn S60"));
    // The client's four arguments are not read. The role's rights choose one of three lists: the
    // session's own unit, every active unit, or the active units of the session's country.
    units.handler = [](StatementCall& c) {
        const SessionInfo& s = c.ctx.session;
        const QString cols = QStringLiteral("SELECT tvk_nr, tvk_navn FROM trivelsksenheder WHERE aktiv = 1 AND ");
        // The units the user may show: what the access policy lets the role see.
        const RoleRights& rights = AccessPolicy::rights(s.role);
        QString where;
        if (!rights.seesAllUnits)
            where = QStringLiteral("tvk_nr = :ses_tvkNr");
        else if (rights.choosesAnyCountry)
            where = QStringLiteral("1 = 1");
        else
            where = QStringLiteral("countryId = :ses_countryId");
        return Database::select(c.ctx.db, cols + where + QStringLiteral(" ORDER BY tvk_nr"), {}, &c.ctx.session,
                                fieldsOf(QStringLiteral("tvk_nr I; tvk_navn S60")));
    };
    r.addStatement(units);

    // Trials of the shown unit and year in one group or with one responsible person (-1/empty: none).
    auto countMethod = [&r](const QString& name, const QString& column, bool text) {
        method(
            r, name,
            [column, text](MethodCall& c) {
                const QVariant key = c.args.value(0);
                const bool none = text ? key.toString().trimmed().isEmpty() : key.toInt() < 0;
                const QString cond =
                    none ? QStringLiteral("t.%1 IS NULL").arg(column) : QStringLiteral("t.%1 = :key").arg(column);
                const int n = scalar(c.ctx,
                                     QStringLiteral("SELECT count(*) FROM kardex t WHERE t.Tvk_Nr = :tvk AND "
                                                    "t.HOSTAAR = :year AND ") +
                                         cond,
                                     {{QStringLiteral("tvk"), shownUnit(c.ctx)},
                                      {QStringLiteral("year"), c.args.value(1).toString()},
                                      {QStringLiteral("key"), text ? QVariant(key.toString().trimmed()) : key}})
                                  .toInt();
                setArg(c, 2, n);
                return QVariant(n);
            },
            2, 3);
    };
    countMethod(QStringLiteral("getAntalForsoegForsoegsgruppe"), QStringLiteral("forsoegsgruppe_id"), false);
    countMethod(QStringLiteral("getAntalForsoegAdrsnr"), QStringLiteral("ADRSNR"), true);

    // Subject areas (pcvl_getFagomraader) are the trial-plan module's statement.
    r.addStatement(procedure(
        QStringLiteral("Pcvl_GetTpListTilSerieModeLookup"),
        {QStringLiteral("languageId"), QStringLiteral("countryId"), QStringLiteral("hostaar"),
         QStringLiteral("fagomr")},
        QStringLiteral("SELECT s.id AS ID, s.plannr AS PlanNr, s.plannr || ' ' || s.titel AS DisplayText FROM "
                       "register_serie s WHERE s.hostaar = :hostaar AND s.fagomr = :fagomr ORDER BY s.plannr"),
        QStringLiteral("ID I; PlanNr S9; DisplayText S120")));

    // Access to the statistics tab: the session's user, whatever id the client names.
    r.addStatement(statement(QStringLiteral("SELECT dbo.fnIsAdgangTilStatfane(:userId)"),
                             QStringLiteral("SELECT EXISTS (SELECT 1 FROM register_statfane_adgang WHERE user_id = "
                                            ":ses_userId) AS Result"),
                             QStringLiteral("Result B")));
}

} // namespace register_module
} // namespace

// Norm texts in the session's language: the translation where there is one (reg_norm_language),
// reg_norm's Danish text otherwise. Rows, codes and order stay those of reg_norm (alias n).
QString normTextJoin(const QString& norm, const QString& code)
{
    using namespace register_module;
    // Danish is excluded from the join, so a Danish session joins nothing, t's columns are NULL,
    // and normText falls back to reg_norm's own text. The join never adds rows beyond one
    // translation per code.
    return QStringLiteral("LEFT JOIN reg_norm_language t ON t.norm = %1 AND t.lsnnr = %2 "
                          "AND t.languageid = :ses_textLanguageId AND t.languageid <> 'da'")
        .arg(norm, code);
}

QString normText(const QString& danish, int size, const QString& as)
{
    using namespace register_module;
    // nullif makes an empty translation count as missing; the result is cut to `size` characters.
    // Example: size 60 returns at most 60 characters under the alias `as`.
    return QStringLiteral("substr(coalesce(nullif(t.lsnbet_text, ''), %1), 1, %2) AS %3")
        .arg(danish, QString::number(size), as);
}

// Benchmarks: a large unit built on request (--test-hooks only), never part of the demo data.
void registerRegisterTestHooks(Registry& r)
{
    using namespace register_module;
    MethodEntry m;
    m.name = QStringLiteral("testMakeLargeUnit");
    m.minArgs = 3;
    m.maxArgs = 3;
    // The unit number must be at least 90 and the count from 1 to 100000. Every insert runs in one
    // transaction, so a failure leaves nothing behind.
    m.call = [](MethodCall& c) {
        const int tvk = c.args.value(0).toInt();
        const QString year = c.args.value(1).toString();
        const int n = c.args.value(2).toInt();
        if (tvk < 90 || n < 1 || n > 100000)
            throw ServerMethodError(QStringLiteral("testMakeLargeUnit: bad arguments"));
        QSqlDatabase db = c.ctx.db;
        if (!db.transaction()) throw DatabaseError(db.lastError().text());
        try {
            const BoundValues v{{QStringLiteral("tvk"), tvk}, {QStringLiteral("year"), year}, {QStringLiteral("n"), n}};
            // A recursive CTE that yields the numbers 1 to :n; the kardex insert draws one trial
            // from each number.
            const QString gen = QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE "
                                               "i < :n) ");
            const QString mine = QStringLiteral("(SELECT id FROM kardex WHERE Tvk_Nr = :tvk AND HOSTAAR = :year)");
            // INSERT OR IGNORE keeps a unit that already exists, so the hook can run again on the
            // same unit.
            exec(c.ctx,
                 QStringLiteral("INSERT OR IGNORE INTO trivelsksenheder (tvk_nr, tvk_navn, countryId) VALUES "
                                "(:tvk, 'Benchmark-enhed', 'DK')"),
                 {{QStringLiteral("tvk"), tvk}});
            exec(c.ctx,
                 QStringLiteral("INSERT INTO forsvrt (tvk_nr, NAVN, aktiv) VALUES (:tvk, 'Vært A', 'Ja'), "
                                "(:tvk, 'Vært B', 'Ja')"),
                 {{QStringLiteral("tvk"), tvk}});
            exec(c.ctx,
                 QStringLiteral("INSERT INTO forsoegsgrupper (Tvk_nr, NAVN) VALUES (:tvk, 'Gruppe 1'), "
                                "(:tvk, 'Gruppe 2')"),
                 {{QStringLiteral("tvk"), tvk}});
            // Each trial's number i sets egetnr, PLANNR and LBNR: i = 7 with year "2025" gives
            // PLANNR "09000725" and LBNR "002" (1 + 7 % 3 = 2). This text does not pass through
            // arg, so its printf markers stay as written.
            exec(c.ctx,
                 gen +
                     QStringLiteral(
                         "INSERT INTO kardex (Tvk_Nr, HOSTAAR, egetnr, PLANNR, LBNR, TITEL, ADRSNR, AFGRNR, DESIGNOP, "
                         "DES_GODK, FAKTOR1, FAKTOR2, grundoplOK, markbehOK, forsbehOK, klasnr, FORSNR, RAEKKER, "
                         "ANTGENT, plan_owner_tvk) SELECT :tvk, :year, i, printf('09%04d%s', i, substr(:year, 3, "
                         "2)), printf('%03d', 1 + i % 3), 'Benchmarkforsøg nr. ' || i, NULL, '1', 'Ja', 'Nej', 8, 1, "
                         "'Ja', 'Nej', 'Nej', '160001', 'BLOK', 4, 8, :tvk FROM g"),
                 v);
            // These run in list order because later ones read rows that earlier ones inserted.
            // ledtxt goes before forsbeh, forsbeh before forsdos, and maaltid before maalparm.
            // Each text's %1 stands for the unit-year trials' ids.
            for (const char* sql :
                 {"INSERT INTO fsdesign (kardex_id, raekker, antgent, forsnr, faktor1, faktor2) SELECT id, 4, 8, "
                  "'BLOK', 8, 1 FROM %1",
                  "INSERT INTO designlog (kardex_id, designLog) SELECT id, 'Design ' || id FROM %1",
                  "INSERT INTO fakbet (kardex_id, FAKNR, FAKBET, STATUS) SELECT id, 1, 'Sort', 'A' FROM %1",
                  "INSERT INTO markbeh (kardex_id, DATO, STADIUM, LSNNR, MGD, OMFANG) SELECT k.id, "
                  "'2025-04-0' || j.j || 'T00:00:00.000', '30', '030001', 100 + j.j, '350003' FROM %1 k, (SELECT 1 "
                  "AS j UNION ALL SELECT 2 UNION ALL SELECT 3) j",
                  "INSERT INTO ledtxt (kardex_id, FAKNR, LEDNR) SELECT k.id, 1, j.j FROM %1 k, (SELECT 1 AS j UNION "
                  "ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) j",
                  "INSERT INTO forsbeh (kardex_id, ledtxt_id, BEH_NR, UDFOERT, behtidnr) SELECT l.kardex_id, l.id, 1, "
                  "'Nej', '130001' FROM ledtxt l WHERE l.kardex_id IN %1",
                  "INSERT INTO forsdos (kardex_id, forsbeh_id, lsnnr, mgd) SELECT b.kardex_id, b.id, '030002', 50 FROM "
                  "forsbeh b WHERE b.kardex_id IN %1",
                  "INSERT INTO maaltid (kardex_id, MAALTID, stadium1, mtbetnr) SELECT k.id, j.j, '59', '130002' "
                  "FROM %1 k, (SELECT 1 AS j UNION ALL SELECT 2) j",
                  "INSERT INTO maalparm (kardex_id, maaltid_id, NIVEAU, LSNNR, UDFOERT, MP_OK, MP_STATUS, MAAL_OPR) "
                  "SELECT t.kardex_id, t.id, 'P', '07000' || j.j, 'Ja', 'Nej', 0, 'C' FROM maaltid t, (SELECT 1 "
                  "AS j UNION ALL SELECT 2) j WHERE t.kardex_id IN %1",
                  "INSERT INTO notater (kardex_id, DATO, lsnnr, konsnr) SELECT id, '2025-05-01', '320006', '0101' "
                  "FROM %1",
                  "INSERT INTO aktivitet (kardex_id, Status, Type, Tekst, ugenr, aar) SELECT id, 'Planlagt', 'M', "
                  "'Måling', 20, 2025 FROM %1"}) {
                QString sqlText = QString::fromUtf8(sql);
                // Tables joined by row need the subquery as a table; "IN" needs it as a list.
                sqlText = sqlText.contains(QStringLiteral("IN %1")) ? sqlText.arg(mine)
                                                                    : sqlText.arg(QStringLiteral("(SELECT id FROM "
                                                                                                 "kardex WHERE Tvk_Nr "
                                                                                                 "= :tvk AND HOSTAAR "
                                                                                                 "= :year)"));
                // All statements share the same bound values; each uses only those of them its
                // text names.
                exec(c.ctx, sqlText, v);
            }
        } catch (...) {
            db.rollback();
            throw;
        }
        if (!db.commit()) throw DatabaseError(db.lastError().text());
        // Returns the number of trials asked for.
        return QVariant(n);
    };
    r.addMethod(m);
}

void registerRegisterModule(Registry& registry)
{
    using namespace register_module;
    // Adds the providers, the norm procedures, the trial statements, the methods and the window's
    // statements to the one registry under the register module's name.
    registerProviders(registry);
    registerNormProcedures(registry);
    registerStatements(registry);
    registerMethods(registry);
    registerWindowStatements(registry);
}

} // namespace fennaro::appserver
