/*
 * Builds the norm editor's datasets and wires their hooks: eight read-only lookups on the common
 * server, plus a per-language dataset, a per-country dataset and one edit dataset per norm table,
 * all on the module's own shared connection. Each beforeOpen on that connection calls
 * connectNormer first, so the connection opens when the first dataset opens, and its afterConnect
 * hook passes the role and logs the connect. prepareTable must run before the language or country
 * dataset is opened for a table: it sets their queries and m_countryNr, which the country
 * afterOpen uses to attach range validators. Field validators call checkRange and checkOrder,
 * which throw DataSetError with translated captions. ensureCountryRow briefly sets normEditLsnnr
 * and m_pendingCountry, which the country onNewRecord hook reads.
 */
#include "TdtmNormer.h"

#include "KeptChanges.h"

#include "DataSetError.h"
#include "NormRanges.h"
#include "NormTables.h"
#include "ReconcileHandler.h"
#include "RecoveredChanges.h"
#include "Services.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "Translation.h"

#include <QLocale>

namespace fennaro::normeditor {

// Set by each constructor. The destructor clears it only while it still points to that instance,
// so the most recently built module stays reachable.
TdtmNormer* dtmNormer = nullptr;

namespace {

using dataset::Field;
using dataset::FieldKind;

// These names are matched by index with kLookupQueries and the header's cdXxx accessors (index 0
// is cdSortsgrupper, 7 is cdNorm07_levels). lookupByName matches them case-insensitively against
// the table definitions' lookup names.
const char* const kLookupNames[] = {"cdSortsgrupper", "cdNorm01Groups", "cdCropScale",    "cdNorm03Groups",
                                    "cdNorm05Groups", "cdNorm06Groups", "cdNorm07Groups", "cdNorm07_levels"};
// The lookups' queries. The first four answer in the user's language (a bound value, the
// server takes the session's); the pesticide, machine and parameter groups and the
// measurement levels are kept in Danish only.
const char* const kLookupQueries[] = {
    "select progrbet, crop_name from norm01_crops where languageid=:languageId order by crop_name",
    "select grp, group_name from norm01_groups where languageid=:languageId order by group_name",
    "select scale_id, skala from norm08_scale where languageid=:languageId order by skala",
    "select grp, group_name from norm03_groups where languageid=:languageId order by group_name",
    "select grp, group_name from norm05_groups where languageid='da' order by group_name",
    "select grp, group_name from norm06_groups where languageid='da' order by group_name",
    "select grp, group_name from norm07_groups where languageid='da' order by group_name",
    "select niveau, level_name from norm07_levels where languageid='da' order by level_name"};
// Only indices below this get a beforeOpen that binds :languageId, and openLanguageLookups opens
// exactly these. The language-bound queries must therefore stay first in both arrays.
constexpr int kLanguageLookups = 4;

// Pads the table number to two digits for translation keys and range lookups: 5 gives "05", 13
// gives "13". A number of 100 or more keeps all its digits, because arg pads but never truncates.
QString nn(int nr)
{
    return QStringLiteral("%1").arg(nr, 2, 10, QLatin1Char('0'));
}

// A field's caption as the panel labels it.
QString caption(int nr, const QString& field, bool country)
{
    // For example, nr 3 and field "NPCT" give "cdNorm03_edit.NPCT", or
    // "cdNorm03_edit.country.NPCT" for a country field.
    const QString key =
        QStringLiteral("cdNorm%1_edit.%2%3").arg(nn(nr), country ? QStringLiteral("country.") : QString(), field);
    const QString t = getTranslation(QStringLiteral("frmNormEdit"), key, QStringLiteral("_"));
    // The default "_" makes a missing translation detectable. Both it and a translation that just
    // echoes the key fall back to the raw field name.
    return t == u"_" || t == key ? field : t;
}

// Refuses a value outside what the field means (the same ranges the server holds), naming the field.
void checkRange(int nr, const Field& field, const QVariant& v, bool country)
{
    // Returns quietly when the field has no range or the value lies inside it. Past this line the
    // function always throws one of three messages.
    const std::optional<remote::NormRange> range = remote::normRange(nn(nr), field.fieldName());
    if (!range || !remote::outsideNormRange(*range, v)) return;
    bool number = false;
    const std::optional<double> d = remote::normNumber(v, &number);
    const QString name = caption(nr, field.fieldName(), country);
    // When normNumber cannot read the value as a number, the message quotes the raw text, not the
    // field.
    if (!number)
        throw dataset::DataSetError(getTranslation(QStringLiteral("frmNormEdit"), QStringLiteral("string.ikkeEtTal"),
                                                   QStringLiteral("\"%1\" er ikke et gyldigt tal."))
                                        .arg(v.toString()));
    // For a range marked upperOpen, a number below min gets the "cannot be negative" wording.
    // Every other out-of-range value gets the min–max wording, formatted with up to 12 significant
    // digits so that, for example, 100 shows as "100".
    if (range->upperOpen && d && *d < range->min)
        throw dataset::DataSetError(getTranslation(QStringLiteral("frmNormEdit"),
                                                   QStringLiteral("string.normNotNegative"),
                                                   QStringLiteral("\"%1\" kan ikke være negativ."))
                                        .arg(name));
    throw dataset::DataSetError(
        getTranslation(QStringLiteral("frmNormEdit"), QStringLiteral("string.normOutOfRange"),
                       QStringLiteral("\"%1\" skal være mellem %2 og %3."))
            .arg(name, QString::number(range->min, 'g', 12), QString::number(range->max, 'g', 12)));
}

// Refuses a value that puts the field out of order with its partner in the record (the end
// year before the start year, a maximum below the minimum).
void checkOrder(int nr, const ClientDataSet& ds, const Field& field, const QVariant& v)
{
    // A null or blank value skips the order check, so a bound can be cleared regardless of its
    // partner.
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())) return;
    // Each (low, high) pair is tried, with names compared case-insensitively. The first pair the
    // value breaks throws.
    for (const auto& [low, high] : remote::normOrderedFields(nn(nr))) {
        const bool isLow = field.fieldName().compare(low, Qt::CaseInsensitive) == 0;
        const bool isHigh = field.fieldName().compare(high, Qt::CaseInsensitive) == 0;
        if (!isLow && !isHigh) continue;
        const Field* other = ds.findField(isLow ? high : low);
        // There is nothing to compare when the partner field is missing or null.
        if (!other || other->isNull()) continue;
        bool ok = false;
        // The typed text is read in the user's locale first (so "1,5" works under a Danish
        // locale), falling back to QVariant's own conversion. The partner is read from its stored
        // value.
        const double mine = QLocale().toDouble(v.toString(), &ok);
        const double value = ok ? mine : v.toDouble();
        const double theirs = other->value().toDouble();
        // Equal bounds pass. Typing 2000 into the high field while the low field holds 2001 gives
        // 2000 >= 2001, which is false, so the check throws, naming the high field first.
        if (isLow ? value <= theirs : value >= theirs) continue;
        const Field* lowField = isLow ? &field : other;
        const Field* highField = isLow ? other : &field;
        throw dataset::DataSetError(
            getTranslation(QStringLiteral("frmNormEdit"), QStringLiteral("string.normOrder"),
                           QStringLiteral("\"%1\" kan ikke være mindre end \"%2\"."))
                .arg(caption(nr, highField->fieldName(), false), caption(nr, lowField->fieldName(), false)));
    }
}

} // namespace

TdtmNormer::TdtmNormer(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dtmNormer"));
    dtmNormer = this;
    // The connection comes from the common module. Its afterConnect runs on every open, so after
    // disconnectNormer the next connect passes the role and logs again.
    m_con = dtmCommon->makeSharedConnection(QStringLiteral("rdmMidasNormer"));
    m_con->afterConnect = [this] { passLoginValues(*m_con); };

    for (int i = 0; i < 8; ++i) {
        auto ds = std::make_unique<ClientDataSet>(QString::fromLatin1(kLookupNames[i]));
        // Lookups go through the common server, so opening them never opens the norm connection.
        ds->setRemoteServer(&dtmCommon->commonServer());
        ds->setProviderName(QStringLiteral("prvTmpProc"));
        ds->setCommandText(QString::fromLatin1(kLookupQueries[i]));
        ds->setReadOnly(true);
        if (i < kLanguageLookups) {
            ClientDataSet* raw = ds.get();
            // The raw pointer stays valid because m_lookups owns the dataset for the module's
            // lifetime. The language is read at each open, so a changed language takes effect at
            // the next open.
            ds->beforeOpen = [raw](ClientDataSet&) {
                raw->paramByName(QStringLiteral("languageId")).setValue(dtmCommon->languageId());
            };
        }
        m_lookups.push_back(std::move(ds));
    }

    m_language = std::make_unique<ClientDataSet>(QStringLiteral("cdNorm_language"));
    m_language->setRemoteServer(m_con.get());
    m_language->setProviderName(QStringLiteral("prvNorm_language"));
    m_language->beforeOpen = [this](ClientDataSet& ds) {
        // The connection is opened before the open goes out. Only the first parameter is bound, to
        // normEditId, and a query without parameters binds nothing.
        connectNormer();
        if (ds.params().count() > 0) ds.params()[0].setValue(normEditId);
    };

    m_country = std::make_unique<ClientDataSet>(QStringLiteral("cdNorm_country"));
    m_country->setRemoteServer(m_con.get());
    m_country->setProviderName(QStringLiteral("prvNorm_Country"));
    m_country->beforeOpen = [this](ClientDataSet& ds) {
        connectNormer();
        // Only the one-crop-group country query declares pProgrbet. It gets the current crop
        // group's progrbet, or an empty string while that lookup is closed or empty.
        if (ds.params().findParam(QStringLiteral("pProgrbet")))
            ds.paramByName(QStringLiteral("pProgrbet"))
                .setValue(cdSortsgrupper()->active() && !cdSortsgrupper()->isEmpty()
                              ? cdSortsgrupper()->fieldByName(QStringLiteral("progrbet")).value()
                              : QVariant(QString()));
    };
    // The country fields come with the table's country query: their ranges are set once it is open.
    m_country->afterOpen = [this](ClientDataSet& ds) {
        for (int i = 0; i < ds.fieldCount(); ++i) {
            Field& f = ds.field(i);
            if (!remote::normRange(nn(m_countryNr), f.fieldName())) continue;
            // m_countryNr is copied at each open, so a later prepareTable for another table does
            // not change the validators already on these fields. Country fields get the range
            // check with country captions and no order check.
            const int nr = m_countryNr;
            f.onValidate = [nr](Field& fld, const QVariant& v) { checkRange(nr, fld, v, true); };
        }
    };
    m_country->onNewRecord = [this](ClientDataSet& ds) {
        // ensureCountryRow relies on these two values. When m_pendingCountry is empty, the user's
        // own country is used.
        ds.fieldByName(QStringLiteral("lsnnr")).setValue(normEditLsnnr);
        ds.fieldByName(QStringLiteral("countryId"))
            .setValue(m_pendingCountry.isEmpty() ? dtmCommon->countryId() : m_pendingCountry);
    };

    // m_edit is filled in normTables() order, while cdNormEdit(nr) reads position nr - 1. This
    // works only while normTables() lists the tables by nr from 1 with no gaps.
    for (const NormTableDef& t : normTables()) {
        auto ds = std::make_unique<ClientDataSet>(t.editDataSetName());
        ds->setRemoteServer(m_con.get());
        ds->setProviderName(t.providerName());
        for (const NormFieldDef& f : t.fields) {
            Field* field = nullptr;
            if (f.kind == NormFieldDef::Kind::Lookup) {
                field = &ds->addLookupField(f.name, f.type, f.size, f.keyField, lookupByName(f.lookupDataSet),
                                            f.lookupKeyField, f.lookupResultField);
            } else if (f.kind == NormFieldDef::Kind::Calculated) {
                field = &ds->addCalculatedField(f.name, f.type, f.size);
            } else {
                field = &ds->addField(f.name, f.type, f.size);
                // Only plain data fields get provider flags. Key fields are used to locate the row
                // on save, and the others are only written. Lookup and calculated fields get no
                // flags.
                field->setProviderFlags(f.key ? (remote::FlagKey | remote::FlagInWhere) : remote::FlagInUpdate);
            }
            field->setReadOnly(f.readOnly);
            field->setVisible(f.visible);
            // The crop's weight is kept as text but is a number: letters are refused here.
            if (t.nr == 1 && f.name.compare(u"VAEGT", Qt::CaseInsensitive) == 0)
                field->onValidate = [nr = t.nr](dataset::Field& fld, const QVariant& v) {
                    const QString text = v.toString().trimmed();
                    if (text.isEmpty()) return;
                    bool ok = false;
                    // Both the locale's and the C locale's decimal forms are accepted, so "12,5"
                    // and "12.5" both pass under a Danish locale.
                    QLocale().toDouble(text, &ok);
                    if (!ok) QLocale::c().toDouble(text, &ok);
                    // The refusal of any number field: it names the field.
                    if (!ok)
                        throw dataset::FieldValueError(fld.displayLabel(), text,
                                                       dataset::FieldValueError::Kind::Number);
                    checkRange(nr, fld, v, false);
                };
            else if (remote::normRange(nn(t.nr), f.name) || f.name.compare(u"MIN", Qt::CaseInsensitive) == 0 ||
                     f.name.compare(u"MAX", Qt::CaseInsensitive) == 0) {
                // raw lets checkOrder read the partner field from the same dataset. MIN and MAX
                // get the validator even without a range, for the order check alone, since
                // checkRange returns quietly when there is no range.
                ClientDataSet* raw = ds.get();
                field->onValidate = [nr = t.nr, raw](dataset::Field& fld, const QVariant& v) {
                    checkRange(nr, fld, v, false);
                    checkOrder(nr, *raw, fld, v);
                };
            }
            if (f.displayWidth > 0) field->setDisplayWidth(f.displayWidth);
        }
        // wire's beforeOpen binds these by name, so they must exist before the first open. Only
        // table 2 gets the crop-group parameters.
        ds->params().createParam(QStringLiteral("pLanguageId"), remote::FieldType::String);
        if (t.nr == 2) {
            ds->params().createParam(QStringLiteral("pProgrbet"), remote::FieldType::String);
            ds->params().createParam(QStringLiteral("pProgrbetAll"), remote::FieldType::String);
        }
        wire(ds.get(), t.nr);
        // A lost connection keeps what is unsent here too, each change under its table (as the window's
        // list names it: a number and a name repeat in several tables) and its item.
        KeptRowWords words;
        words.rowFields = QStringList{QStringLiteral("lsnnr"), QStringLiteral("lsnbet")};
        // m_edit.size() before the push is this table's position, so the kept-change owner takes
        // the combo item with the same index, defaulting to listEntry.
        words.owner = getTranslation(QStringLiteral("frmNormEdit"),
                                     QStringLiteral("cbNormSelect.items[%1]").arg(m_edit.size()), t.listEntry);
        keepOnLostConnection(ds.get(), words);
        m_edit.push_back(std::move(ds));
    }

    // The texts per language and the values per country are typed in the window's panels and
    // dialogs: kept as the table's own rows are (their words follow the table, prepareTable).
    for (ClientDataSet* ds : {m_language.get(), m_country.get()})
        keepOnLostConnection(ds);
    for (ClientDataSet* ds : {m_language.get(), m_country.get()})
        ds->onReconcileError = [this](ClientDataSet& d, const dataset::ReconcileError& e, dataset::ReconcileRow& r) {
            return reconcile(d, e, r);
        };
}

TdtmNormer::~TdtmNormer()
{
    // The datasets close before the connection. The global is cleared only if no newer module has
    // replaced it.
    disconnectNormer();
    if (dtmNormer == this) dtmNormer = nullptr;
}

void TdtmNormer::wire(ClientDataSet* ds, int nr)
{
    ds->beforeOpen = [this, nr](ClientDataSet& d) {
        // The connection opens first, then the table's lookups (which the lookup fields need),
        // then the parameters are bound. pProgrbetAll is sent as "Ja" or "Nej".
        connectNormer();
        openLookupsOf(nr);
        d.paramByName(QStringLiteral("pLanguageId")).setValue(dtmCommon->languageId());
        if (nr == 2) {
            d.paramByName(QStringLiteral("pProgrbetAll"))
                .setValue(allSortsGrupper ? QStringLiteral("Ja") : QStringLiteral("Nej"));
            d.paramByName(QStringLiteral("pProgrbet"))
                .setValue(cdSortsgrupper()->active() && !cdSortsgrupper()->isEmpty()
                              ? cdSortsgrupper()->fieldByName(QStringLiteral("progrbet")).value()
                              : QVariant(QString()));
        }
    };
    // Active in the user's country: computed by lookup, so no cursor moves.
    ds->onCalcFields = [this](ClientDataSet& d) {
        // The value is true when the user's country has a row for this item in cdNorm_country. It
        // is false while that dataset is closed, which is why prepareTable and a country open must
        // come first.
        d.fieldByName(QStringLiteral("aktive")).setValue(isActive(d.fieldByName(QStringLiteral("lsnnr")).asString()));
    };
    ds->afterScroll = [this](ClientDataSet& d) {
        // An empty edit dataset passes an empty key, which leaves the country cursor where it is.
        locateCountryRow(d.isEmpty() ? QString() : d.fieldByName(QStringLiteral("lsnnr")).asString());
        if (OnNormEditAfterScroll) OnNormEditAfterScroll(d);
    };
    ds->beforeScroll = [this](ClientDataSet& d) {
        if (OnNormEditBeforeScroll) OnNormEditBeforeScroll(d);
    };
    ds->onReconcileError = [this](ClientDataSet& d, const dataset::ReconcileError& e, dataset::ReconcileRow& r) {
        return reconcile(d, e, r);
    };
}

void TdtmNormer::passLoginValues(remote::IAppServer& con)
{
    // The server knows the role from the login and refuses any other.
    con.setProperty(QStringLiteral("userRole"), dtmCommon->userrole());
    // This runs on every connect of the norm connection, which is why the test counts one log per
    // connect rather than per table.
    dtmCommon->scCommon()->call(QStringLiteral("logDbConnect"), {QStringLiteral("Normeditering")});
}

dataset::ReconcileAction TdtmNormer::reconcile(ClientDataSet& ds, const dataset::ReconcileError& e,
                                               dataset::ReconcileRow& row)
{
    // Another user's change cancels with its message; any other refusal shows the standard dialog.
    return standardReconcile(ds, e, &row);
}

void TdtmNormer::connectNormer()
{
    // Opens only when disconnected, so the many beforeOpen hooks share one connect.
    if (!m_con->connected()) m_con->open();
}

void TdtmNormer::disconnectNormer()
{
    // Every dataset closes before the connection goes.
    for (auto& ds : m_edit)
        ds->close();
    m_language->close();
    m_country->close();
    for (auto& ds : m_lookups)
        ds->close();
    m_con->close(); // the next connect passes the role and logs the module again
}

ClientDataSet* TdtmNormer::cdNormEdit(int nr) const
{
    // nr is 1-based: 0 or a number past the last table throws std::out_of_range from at().
    return m_edit.at(size_t(nr - 1)).get();
}

ClientDataSet* TdtmNormer::lookupByName(const QString& name) const
{
    // A linear, case-insensitive search that returns nullptr when no lookup has that name.
    for (const auto& ds : m_lookups)
        if (ds->objectName().compare(name, Qt::CaseInsensitive) == 0) return ds.get();
    return nullptr;
}

void TdtmNormer::openLanguageLookups()
{
    for (int i = 0; i < kLanguageLookups; ++i)
        if (!m_lookups.at(size_t(i))->active()) m_lookups.at(size_t(i))->open();
}

void TdtmNormer::openLookupsOf(int nr)
{
    // Opens each lookup used by the table's lookup fields and its group dataset, skipping names
    // that match no lookup and those already open.
    for (const NormFieldDef& f : normTable(nr).fields)
        if (ClientDataSet* l = f.kind == NormFieldDef::Kind::Lookup ? lookupByName(f.lookupDataSet) : nullptr)
            if (!l->active()) l->open();
    if (const QString g = normTable(nr).groupDataSet(); !g.isEmpty())
        if (ClientDataSet* l = lookupByName(g); l && !l->active()) l->open();
}

void TdtmNormer::prepareTable(int nr)
{
    const NormTableDef& t = normTable(nr);
    m_language->close();
    m_language->setCommandText(t.languageQuery());
    m_country->close();
    m_countryNr = nr;
    // The datasets are closed and given new queries, not reopened. m_countryNr is set before the
    // next open so afterOpen attaches this table's ranges. Table 2 without allSortsGrupper uses
    // the one-group query, which beforeOpen binds from the crop-group lookup.
    m_country->setCommandText(nr == 2 && !allSortsGrupper ? t.countryQueryOneGroup : t.countryQuery);
    // A kept text or country value names its table and item as the table's own rows do, and then its
    // language or country.
    ClientDataSet* edit = cdNormEdit(nr);
    // Kept language and country rows are named by lsnnr plus their language or country, with
    // lsnbet taken from the edit row that has the same lsnnr. The owner is read from the edit
    // dataset's recovery-owner property.
    for (auto [ds, which] : {std::pair{m_language.get(), QStringLiteral("languageId")},
                             std::pair{m_country.get(), QStringLiteral("countryId")}}) {
        KeptRowWords words;
        words.rowFields = QStringList{QStringLiteral("lsnnr"), QStringLiteral("lsnbet"), which};
        words.rowSource = edit;
        words.rowMatch = QStringList{QStringLiteral("lsnnr")};
        words.owner = edit->property(kRecoveryOwnerProperty).toString();
        keepOnLostConnection(ds, words);
    }
}

bool TdtmNormer::isActive(const QString& lsnnr) const
{
    // Uses lookup rather than locate, so no cursor moves; a grid can read aktive for every row
    // safely.
    if (!m_country->active() || lsnnr.isEmpty()) return false;
    return !m_country
                ->lookup(QStringLiteral("countryId;lsnnr"), QVariantList{dtmCommon->countryId(), lsnnr},
                         QStringLiteral("id"))
                .isNull();
}

bool TdtmNormer::locateCountryRow(const QString& lsnnr)
{
    if (!m_country->active() || lsnnr.isEmpty()) return false;
    // Unlike isActive, this moves cdNorm_country's cursor, with a case-insensitive match.
    return m_country->locate(QStringLiteral("countryId;lsnnr"), QVariantList{dtmCommon->countryId(), lsnnr},
                             dataset::LocateCaseInsensitive);
}

void TdtmNormer::ensureCountryRow(const QString& lsnnr, const QString& countryId)
{
    // An existing row is only located. Otherwise one is appended and posted, and it stays in the
    // change log until applyUpdates.
    if (m_country->locate(QStringLiteral("countryId;lsnnr"), QVariantList{countryId, lsnnr},
                          dataset::LocateCaseInsensitive))
        return;
    const QString keep = normEditLsnnr;
    normEditLsnnr = lsnnr;
    m_pendingCountry = countryId;
    // The values onNewRecord reads are set for this one append. They are restored whether or not
    // the append and post succeed, and an error is rethrown.
    try {
        m_country->append();
        m_country->post();
    } catch (...) {
        normEditLsnnr = keep;
        m_pendingCountry.clear();
        throw;
    }
    normEditLsnnr = keep;
    m_pendingCountry.clear();
}

} // namespace fennaro::normeditor

#include "moc_TdtmNormer.cpp"
