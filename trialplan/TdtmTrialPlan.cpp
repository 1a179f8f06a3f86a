/*
 * Keeps the data of the trial-plan editor: the plan list, the datasets holding one plan's details
 * on the application server, and local copies of the norm tables used for look-ups. The
 * constructor makes every dataset in save order, declares their parameters, wires their events and
 * loads the norms; dtmTrialPlan points at the module while it lives. Detail datasets connect on
 * open and take their parameters from the list's current plan or from their master's current row.
 * Scrolling the list saves everything, lets the window ask for a due change note and closes the
 * details. Edits restart a timer whose expiry lets the next keep-alive success save all. A saved
 * change stamps the plan's change date on the server, which may make a change note due and queues
 * a list refresh.
 */
#include "TdtmTrialPlan.h"
#include "TpTexts.h"

#include "ExceptProcessor.h"
#include "KeptChanges.h"
#include "RecoveredChanges.h"
#include "TpKeptChanges.h"

#include "Abort.h"
#include "Exceptions.h"
#include "ReconcileHandler.h"
#include "RemoteErrors.h"
#include "Roles.h"
#include "Services.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "Utils.h"

#include <QDate>
#include <QLocale>
#include <QMetaObject>
#include <QScopeGuard>
#include <QTimer>

#include <tuple>

namespace fennaro {

// Points at the module in use. It is set in the constructor before the norms load, and cleared
// when loading fails or when this module is destroyed.
TdtmTrialPlan* dtmTrialPlan = nullptr;

using dataset::DataSetState;
using dataset::Field;
using remote::FieldType;

namespace {

// Counts as unsaved an active dataset in Edit or Insert, or one with cached changes; an inactive
// dataset never holds changes.
bool holdsChanges(const ClientDataSet* ds)
{
    return ds->active() &&
           (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert || ds->changeCount() > 0);
}

// Returns 0 for an inactive or empty dataset, so 0 stands for "no row" in parameters and in
// currentListId.
int asInt(const ClientDataSet* ds, const char* field)
{
    if (!ds->active() || ds->isEmpty()) return 0;
    return ds->fieldByName(QLatin1String(field)).asInteger();
}

QString lookupText(ClientDataSet* ds, const QString& key, const char* result)
{
    // A missing dataset, a closed one or an empty key gives an empty text instead of a look-up.
    if (!ds || !ds->active() || key.isEmpty()) return QString();
    return ds->lookup(QStringLiteral("lsnnr"), key, QLatin1String(result)).toString();
}

} // namespace

TdtmTrialPlan::TdtmTrialPlan(QObject* parent) : QObject(parent)
{
    // Throws before anything is built, because the connection, the timer interval and the login
    // values all come from the common module.
    if (!dtmCommon) throw EAssertionFailed("The common data module must exist before the trial plan's");
    setObjectName(QStringLiteral("dtmTrialPlan"));
    m_con = dtmCommon->makeSharedConnection(QStringLiteral("rdmMidasTrialPlan"), this);
    m_con->setObjectName(QStringLiteral("shConTrialPlan"));
    // Each connect, also a reconnect, passes the login values to the server.
    m_con->afterConnect = [this] { afterConnect(); };

    m_tmUpdateData = new QTimer(this);
    m_tmUpdateData->setObjectName(QStringLiteral("tmUpdateData"));
    // The interval is twice the keep-alive interval, so after an edit starts, two keep-alive
    // periods pass before the next keep-alive success saves.
    m_tmUpdateData->setInterval(2 * dtmCommon->tmKeepAlive()->interval());
    connect(m_tmUpdateData, &QTimer::timeout, this, [this] { tmUpdateDataTimer(); });

    // The order matters: parameters and handlers need the datasets, and make attaches provider
    // datasets to the connection made above.
    createDataSets();
    declareParams();
    wireEvents();
    m_tvknr = dtmCommon->loginTvknr();
    dtmTrialPlan = this;
    // If a norm table fails to load, the global is cleared before the error propagates, so no
    // half-built module stays reachable through it.
    try {
        openNormTables();
    } catch (...) {
        dtmTrialPlan = nullptr;
        throw;
    }
    // A text kept in one language names the language as the texts' panels are titled.
    for (ClientDataSet* ds : {m_cdValgtxt_language, m_cdPlanret_language, m_cdForsbehp_language, m_cdMaaltidp_language,
                              m_cdMaalparmp_language})
        keepOnLostConnection(ds, QStringList{QStringLiteral("languageid")});
    // Kept changes name their plan by its number.
    setRecoveryPlanNamer([this](qint64 id) -> QString {
        // Scans the list's visible rows for the id; an inactive list, a missing field or an
        // unknown id gives an empty name.
        if (!m_cdTplist->active()) return QString();
        const dataset::Field* key = m_cdTplist->findField(QStringLiteral("id"));
        const dataset::Field* nr = key ? m_cdTplist->findField(QStringLiteral("PLANNR")) : nullptr;
        for (int r = 0; nr && r < m_cdTplist->viewRowCount(); ++r)
            if (m_cdTplist->valueAt(r, key->index()).toLongLong() == id)
                return m_cdTplist->valueAt(r, nr->index()).toString();
        return QString();
    });
    // Autosave runs from the common module's keep-alive success; see KeepAliveOk.
    dtmCommon->OnKeepAliveOkPcQv = [this](TdtmCommon* sender) { KeepAliveOk(sender); };
    m_tmUpdateData->start();
    // The first tick marks data to save only after a full interval.
    m_dataToUpdate = false;
}

TdtmTrialPlan::~TdtmTrialPlan()
{
    // The hooks into the common module are removed first, so no callback reaches this module while
    // it is destroyed.
    setRecoveryPlanNamer(nullptr);
    if (dtmCommon) dtmCommon->OnKeepAliveOkPcQv = nullptr;
    m_tmUpdateData->stop();
    // During a restart the datasets are left as they are. Otherwise each is cancelled and closed,
    // and an error in one is swallowed so the others still close.
    if (!dtmCommon || !dtmCommon->RestartingPCVL()) {
        for (ClientDataSet* ds : std::as_const(m_components)) {
            try {
                if (ds->active() && ds->state() != DataSetState::Browse) ds->cancel();
                ds->close();
            } catch (...) {
            }
        }
    }
    // Clears the global only while it still points at this module.
    if (dtmTrialPlan == this) dtmTrialPlan = nullptr;
}

ClientDataSet* TdtmTrialPlan::make(ClientDataSet*& member, const char* name, const QString& provider)
{
    // The dataset is named after its member; only datasets with a provider talk to the server
    // through the shared connection.
    member = new ClientDataSet(QLatin1String(name), this);
    member->setObjectName(QLatin1String(name));
    if (!provider.isEmpty()) {
        member->setProviderName(provider);
        member->setRemoteServer(m_con.get());
    }
    // What a person types into the plan is kept on a lost connection (every dataset joins as it is made);
    // the module's norm copies are its own.
    if (!isPlanDataSet(member)) neverKeepOnLostConnection(member);
    // m_components keeps creation order, which planDataSets and therefore the saves follow;
    // m_byName finds a dataset by its name.
    m_components.append(member);
    m_byName.insert(member->objectName(), member);
    return member;
}

void TdtmTrialPlan::createDataSets()
{
// E.g. MK(cdFb, "prvFb") makes m_cdFb, named "cdFb", with the provider prvFb.
#define MK(n, prv) make(m_##n, #n, QStringLiteral(prv))
    // The save order.
    MK(cdPlanId, "prvPlanId");
    MK(cdPlanId_language, "prvPlandId_language");
    MK(cdTplist, "prvTpList");
    MK(cdForsbehp_language, "prvForsbehp_language");
    MK(cdFb, "prvFb");
    MK(cdValgtxt, "prvValgtxt");
    MK(cdValgtxt_language, "prvValgtxt_language");
    MK(cdSkitse, "prvSkitse");
    MK(cdGproverp, "prvGproverp");
    MK(cdGproverap, "prvGproverap");
    MK(cdMaaltidp, "prvMaaltidp");
    MK(cdMaaltidp_language, "prvMaaltidp_language");
    MK(cdMaalparmp, "prvMaalparmp");
    MK(cdMaalparmp_language, "prvMaalparmp_language");
    MK(cdAnalyserP, "prvAnalyserP");
    MK(cdLedfrap, "prvLedfrap");
    MK(cdGentagelsefrap, "prvGentagelsefrap");
    MK(cdFakbetp_language, "prvFakbetp_language");
    MK(cdGrundbehp, "prvGrundbehp");
    MK(cdPlanret, "prvPlanret");
    MK(cdPlanret_language, "prvPlanret_language");
    MK(cdPlanid_tilskudstekstp_language, "prvPlanid_tilskudstekstp_language");
    MK(cdSkitseIndhold, "prvSkitseIndhold");
    MK(cdPlanId_ForholdstalsLed, "prvPlanid_ForholdstalsLed");
#undef MK
    // Norm copies get no provider; openNormTables fills them through the common module.
    for (auto [member, name] : std::initializer_list<std::pair<ClientDataSet**, const char*>>{
             {&m_cdNorm01, "cdNorm01"},
             {&m_cdNorm02, "cdNorm02"},
             {&m_cdNorm02Afgr, "cdNorm02Afgr"},
             {&m_cdNorm02EAfgr, "cdNorm02EAfgr"},
             {&m_cdNormsortsgrupper, "cdNormsortsgrupper"},
             {&m_cdNorm03, "cdNorm03"},
             {&m_cdNorm04, "cdNorm04"},
             {&m_cdNorm05, "cdNorm05"},
             {&m_cdNorm05_groups, "cdNorm05_groups"},
             {&m_cdNorm06, "cdNorm06"},
             {&m_cdNorm07, "cdNorm07"},
             {&m_cdNorm07_Lu, "cdNorm07_Lu"},
             {&m_cdNorm08, "cdNorm08"},
             {&m_cdNorm12, "cdNorm12"},
             {&m_cdNorm12re, "cdNorm12re"},
             {&m_cdNorm13, "cdNorm13"},
             {&m_cdNorm14, "cdNorm14"},
             {&m_cdNorm27, "cdNorm27"},
             {&m_cdNorm27_Lu, "cdNorm27_Lu"},
             {&m_cdNormPostnr, "cdNormPostnr"},
             {&m_cdNorm03_06, "cdNorm03_06"},
             {&m_cdNorm03_06_lu, "cdNorm03_06_lu"},
             {&m_cdNorm03_06_grundbehp, "cdNorm03_06_grundbehp"},
             {&m_cdNorm31, "cdNorm31"},
             {&m_cdNorm33, "cdNorm33"},
             {&m_cdNorm34, "cdNorm34"},
             {&m_cdNorm35, "cdNorm35"},
             {&m_cdNorm09, "cdNorm09"},
             {&m_cdNorm10, "cdNorm10"},
             {&m_cdNorm11, "cdNorm11"},
             {&m_cdNorm19, "cdNorm19"},
             {&m_cdNorm20, "cdNorm20"},
             {&m_cdNorm22, "cdNorm22"},
             {&m_cdNormNiveau, "cdNormNiveau"},
             {&m_cdNormSorttype, "cdNormSorttype"},
             {&m_cdNormNrefLed, "cdNormNrefLed"}})
        make(*member, name, QString());
}

bool TdtmTrialPlan::isPlanDataSet(const ClientDataSet* ds) const
{
    // A plan dataset has a provider and no "Norm" in its name, so every dataset made with MK
    // counts and no norm copy does.
    return !ds->providerName().isEmpty() && !ds->objectName().contains(QStringLiteral("Norm"));
}

QList<ClientDataSet*> TdtmTrialPlan::planDataSets() const
{
    // Keeps the order of m_components, which is the save order.
    QList<ClientDataSet*> out;
    for (ClientDataSet* ds : m_components)
        if (isPlanDataSet(ds)) out.append(ds);
    return out;
}

void TdtmTrialPlan::declareParams()
{
    using remote::ParamDirection;
    // Every parameter made here is an input; the beforeOpen handlers set in wireEvents fill in the
    // values.
    auto p = [](ClientDataSet* ds, const char* name, FieldType type) {
        ds->params().createParam(QLatin1String(name), type);
    };
    // The list's procedure returns a result value, declared before its inputs.
    m_cdTplist->params().createParam(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, ParamDirection::Result);
    p(m_cdTplist, "@languageId", FieldType::String);
    p(m_cdTplist, "@countryId", FieldType::String);
    p(m_cdTplist, "@hostaar", FieldType::String);
    p(m_cdTplist, "@tvk_nr", FieldType::Integer);
    p(m_cdTplist, "@fagomr", FieldType::Integer);
    for (ClientDataSet* ds : {m_cdPlanId, m_cdPlanId_ForholdstalsLed})
        p(ds, "pPlanid", FieldType::Integer);
    for (ClientDataSet* ds : {m_cdPlanId_language, m_cdPlanid_tilskudstekstp_language}) {
        p(ds, "pPlanid", FieldType::Integer);
        p(ds, "pUserId", FieldType::Integer);
    }
    p(m_cdFb, "pPlanidId", FieldType::Integer);
    p(m_cdFb, "pFaknr", FieldType::Integer);
    p(m_cdFb, "pLanguageId", FieldType::String);
    p(m_cdForsbehp_language, "pForsbehpId", FieldType::Integer);
    p(m_cdForsbehp_language, "pUserId", FieldType::Integer);
    p(m_cdFakbetp_language, "pPlanid_id", FieldType::Integer);
    p(m_cdFakbetp_language, "pFaknr", FieldType::Integer);
    p(m_cdFakbetp_language, "pUserId", FieldType::String);
    for (ClientDataSet* ds : {m_cdGrundbehp, m_cdGproverp, m_cdSkitse})
        p(ds, "pPlanidId", FieldType::Integer);
    for (ClientDataSet* ds : {m_cdMaaltidp, m_cdMaalparmp, m_cdValgtxt, m_cdPlanret}) {
        p(ds, "pPlanidId", FieldType::Integer);
        p(ds, "pLanguageId", FieldType::String);
    }
    p(m_cdGproverap, "pGproverp_id", FieldType::Integer);
    p(m_cdMaaltidp_language, "pMaaltidp_id", FieldType::Integer);
    p(m_cdMaaltidp_language, "pUserId", FieldType::Integer);
    for (ClientDataSet* ds : {m_cdMaalparmp_language, m_cdAnalyserP, m_cdLedfrap, m_cdGentagelsefrap})
        p(ds, "pMaalparmp_id", FieldType::Integer);
    p(m_cdMaalparmp_language, "pUserId", FieldType::Integer);
    p(m_cdValgtxt_language, "pValgTxt_id", FieldType::Integer);
    p(m_cdValgtxt_language, "pUserId", FieldType::Integer);
    p(m_cdSkitseIndhold, "pSkitseId", FieldType::Integer);
    p(m_cdPlanret_language, "pPlanretId", FieldType::Integer);
    p(m_cdPlanret_language, "pUserId", FieldType::String);
}

// --- connection ---------------------------------------------------------------------------

void TdtmTrialPlan::connectTrialPlan()
{
    // Connects only when not yet connected, so callers may call this before every server access.
    if (!m_con->connected()) m_con->open(); // runs afterConnect
}

void TdtmTrialPlan::afterConnect()
{
    passLoginValues(*m_con);
}

void TdtmTrialPlan::passLoginValues(remote::IAppServer& con)
{
    // The login values reach the server as connection properties; the connect is then logged
    // through the common connection.
    con.setProperty(QStringLiteral("userRole"), dtmCommon->userrole());
    con.setProperty(QStringLiteral("userId"), dtmCommon->userId());
    con.setProperty(QStringLiteral("konsNr"), dtmCommon->konsNr());
    dtmCommon->scCommon()->call(QStringLiteral("logDbConnect"), {QStringLiteral("Forsøgsplanlægning")});
}

// --- events ------------------------------------------------------------------------------------

void TdtmTrialPlan::wireEvents()
{
    auto setP = [](ClientDataSet& d, const char* name, const QVariant& v) {
        d.paramByName(QLatin1String(name)).setValue(v);
    };
    auto set = [](ClientDataSet& d, const char* f, const QVariant& v) { d.fieldByName(QLatin1String(f)).setValue(v); };
    // Installs a beforeOpen that ensures the connection first and then fills the parameters.
    // Installing it again replaces the earlier handler; this is how the specific handlers below
    // override the plain one set in the loop.
    auto beforeOpen = [this](ClientDataSet* ds, std::function<void(ClientDataSet&)> fill) {
        ds->beforeOpen = [this, fill](ClientDataSet& d) {
            connectTrialPlan();
            if (fill) fill(d);
        };
    };
    // Every plan dataset connects on open and reports refused rows through the standard reconcile.
    for (ClientDataSet* ds : planDataSets()) {
        beforeOpen(ds, nullptr);
        // One reconcile answer on every plan dataset, so no refused row goes unreported.
        ds->onReconcileError = [](ClientDataSet& d, const dataset::ReconcileError& e, dataset::ReconcileRow& r) {
            return standardReconcile(d, e, &r);
        };
        // The list gets no edit or change hooks, because setTvknrLock keeps it read-only.
        if (ds == m_cdTplist) continue;
        // Each edit restarts the autosave wait; see onEditStarts.
        ds->beforeEdit = [this](ClientDataSet&) { onEditStarts(); };
        // A change note documents a change; saving it is not one (it would ask for another note).
        if (ds == m_cdPlanret || ds == m_cdPlanret_language) continue;
        // An applied change marks the plan as changed, so its change date is stamped at the next
        // save or when the list closes.
        ds->afterApply = [this](ClientDataSet&) { tpChanged = true; };
    }

    beforeOpen(m_cdTplist, [this, setP](ClientDataSet& d) {
        setP(d, "@languageId", dtmCommon->languageId());
        setP(d, "@countryId", dtmCommon->countryId());
        // The year, unit and subject area are the module's current choices, set by ChangeHostaar,
        // ChangeTvknr and ChangeFagomraade.
        setP(d, "@hostaar", m_hostaar);
        setP(d, "@tvk_nr", m_tvknr);
        setP(d, "@fagomr", m_fagomr);
    });
    m_cdTplist->afterOpen = [](ClientDataSet& d) {
        for (const char* f : {"id", "DATO_OPR", "tilskudstekst"})
            if (Field* fld = d.findField(QLatin1String(f))) fld->setVisible(false);
        // The list's dates are days (an approval made now carries its time).
        for (const char* f : {"DATO_OPR", "globdato", "godkendt", "forddato"})
            if (Field* fld = d.findField(QLatin1String(f))) fld->setDisplayFormat(Myshortdateformat);
    };
    m_cdTplist->beforeScroll = [this](ClientDataSet&) { tpListBeforeScroll(); };
    m_cdTplist->afterScroll = [this](ClientDataSet&) { tpListAfterScroll(); };
    // Before the list closes, as in ChangeFagomraade, a pending change date is stamped on the
    // list's current plan while its row is still readable.
    m_cdTplist->beforeClose = [this](ClientDataSet& d) {
        if (tpChanged && !d.isEmpty()) stampChangedPlan(asInt(&d, "id"));
    };

    // The plan record by the list's current row; the others by the current plan.
    for (ClientDataSet* ds : {m_cdPlanId, m_cdPlanId_ForholdstalsLed})
        beforeOpen(ds, [this, setP](ClientDataSet& d) { setP(d, "pPlanid", currentListId()); });
    for (ClientDataSet* ds : {m_cdPlanId_language, m_cdPlanid_tilskudstekstp_language})
        beforeOpen(ds, [this, setP](ClientDataSet& d) {
            setP(d, "pPlanid", currentListId());
            setP(d, "pUserId", dtmCommon->userId());
        });
    for (ClientDataSet* ds : {m_cdFb, m_cdValgtxt, m_cdMaaltidp, m_cdMaalparmp, m_cdPlanret})
        beforeOpen(ds, [this, setP](ClientDataSet& d) {
            setP(d, "pLanguageId", dtmCommon->languageId());
            setP(d, "pPlanidId", m_planid_id);
        });
    for (ClientDataSet* ds : {m_cdSkitse, m_cdGproverp, m_cdGrundbehp})
        beforeOpen(ds, [this, setP](ClientDataSet& d) { setP(d, "pPlanidId", m_planid_id); });
    beforeOpen(m_cdFakbetp_language, [this, setP](ClientDataSet& d) {
        setP(d, "pPlanid_id", m_planid_id);
        // This parameter is declared as a string, so the user id is passed as text.
        setP(d, "pUserId", QString::number(dtmCommon->userId()));
    });
    // Children by their master's current row; the user is the one logged in.
    // Kept at a lost connection, a child's row names its plan and, where given, its master's row as
    // the window shows it (the rows carry neither).
    auto child = [this, beforeOpen, setP](ClientDataSet* ds, const char* param, ClientDataSet* master,
                                          const char* masterField, bool withUser,
                                          std::function<QString(ClientDataSet&)> keptAs = {}) {
        beforeOpen(ds, [=, this](ClientDataSet& d) {
            // The link parameter comes from the master's current row at open time; a closed or
            // empty master gives 0.
            setP(d, param, asInt(master, masterField));
            if (withUser) setP(d, "pUserId", dtmCommon->userId());
            // Counted children restart their temporary ids at -1 on each open.
            if (m_tempIds.contains(&d)) m_tempIds[&d] = -1;
            d.setProperty(kRecoveryPlanProperty, m_planid_id);
            // Its fields are named as the master's grid or panel names them (a time's text as "Alt. tid").
            // (A row that names its fields itself, as its dialog shows them, has its link to the master set.)
            if (!d.property(kRecoveryLinkFieldProperty).isValid())
                d.setProperty(kRecoveryCaptionSourceProperty, QVariant::fromValue<QObject*>(master));
            // The recovery context comes from the master's current row; a closed or empty master
            // gives an empty context.
            if (keptAs)
                d.setProperty(kRecoveryContextProperty,
                              master->active() && !master->isEmpty() ? keptAs(*master) : QString());
        });
    };
    // Makes a context builder that gives the translated word followed by the field's display text;
    // e.g. "Tid" and a field shown as 10 give "Tid 10". A null or blank value gives an empty
    // context.
    auto shownAs = [this](const char* key, const char* word, const char* field) {
        return [this, key, word, field](ClientDataSet& m) {
            const dataset::Field& f = m.fieldByName(QLatin1String(field));
            const QString value = f.isNull() ? QString() : f.formatValue(f.value(), true).trimmed();
            return value.isEmpty() ? QString() : tr(QLatin1String(key), QString::fromUtf8(word)) + u' ' + value;
        };
    };
    // The time of a treatment as its grid shows it: the level and the treatment time.
    child(m_cdForsbehp_language, "pForsbehpId", m_cdFb, "forsbehp_id", true, [this](ClientDataSet& fb) {
        QStringList words;
        for (const auto& [key, word, field] :
             {std::tuple{"string.keptLed", "Led", "Lednavn"}, std::tuple{"string.keptBehNr", "Beh. nr", "BEH_NR"}}) {
            // Missing or blank fields are left out: Lednavn "A" with BEH_NR 2 gives "Led A, Beh.
            // nr 2", and BEH_NR alone gives "Beh. nr 2".
            const dataset::Field* f = fb.findField(QLatin1String(field));
            const QString value = !f || f->isNull() ? QString() : f->formatValue(f->value(), true).trimmed();
            if (!value.isEmpty()) words << tr(QLatin1String(key), QString::fromUtf8(word)) + u' ' + value;
        }
        return words.join(QStringLiteral(", "));
    });
    // A section as the texts tree names it: under its placement, its number and name ("2-Formål"); two
    // sections may share a name, and sections of two placements a number.
    child(m_cdValgtxt_language, "pValgTxt_id", m_cdValgtxt, "id", true, [this](ClientDataSet& t) {
        const QString name = t.fieldByName(QStringLiteral("afsnits_navn")).asString().trimmed();
        // A section without a name gives no context.
        if (name.isEmpty()) return QString();
        const QString section =
            tr(QStringLiteral("string.keptAfsnit"), QStringLiteral("Afsnit")) + u' ' +
            QStringLiteral("%1-%2").arg(t.fieldByName(QStringLiteral("tekstnr")).asInteger()).arg(name);
        const int p = t.fieldByName(QStringLiteral("placering")).asInteger();
        // For tekstnr 2, afsnits_navn "Formål" and placering 1, the result is the translated text
        // of the first placement key, a comma, then "Afsnit 2-Formål". A placement outside 1 to
        // kValgtxtPlacements, or no common module, gives only the section part.
        if (p < 1 || p > kValgtxtPlacements || !dtmCommon) return section;
        // Each entry holds a translation key followed by its default text.
        const char* const* key = kValgtxtPlacementKeys[p - 1];
        return dtmCommon->getTranslation(QStringLiteral("frValgtxt"), QLatin1String(key[0]),
                                         QString::fromUtf8(key[1])) +
               QStringLiteral(", ") + section;
    });
    child(m_cdGproverap, "pGproverp_id", m_cdGproverp, "id", false);
    child(m_cdMaaltidp_language, "pMaaltidp_id", m_cdMaaltidp, "id", true, shownAs("string.keptTid", "Tid", "MAALTID"));
    // A parameter's text names its time and the parameter, as the measurement tree shows them.
    const auto parameterAsShown = [this](ClientDataSet& parm) {
        QStringList words;
        const QVariant timeId = parm.fieldByName(QStringLiteral("maaltidp_id")).value();
        // The time is looked up by the parameter's maaltidp_id among the plan's times, and only
        // while that dataset is open.
        const QVariant time = m_cdMaaltidp->active()
                                  ? m_cdMaaltidp->lookup(QStringLiteral("id"), timeId, QStringLiteral("MAALTID"))
                                  : QVariant();
        if (!time.toString().trimmed().isEmpty())
            words << tr(QStringLiteral("string.keptTid"), QStringLiteral("Tid")) + u' ' + time.toString().trimmed();
        const QString code = parm.fieldByName(QStringLiteral("LSNNR")).asString().trimmed();
        if (!code.isEmpty()) {
            QString name;
            // The parameter's name comes from the norm copy when it is open and has the field;
            // otherwise the code stands alone. E.g. time "T1" and code "X" named "Y" give "Tid T1,
            // Måleparameter X Y".
            if (ClientDataSet* n = cdNorm07(); n && n->active() && n->findField(QStringLiteral("lsnnavn")))
                name = n->lookup(QStringLiteral("lsnnr"), code, QStringLiteral("lsnnavn")).toString().trimmed();
            words << tr(QStringLiteral("string.keptMaaleparameter"), QStringLiteral("Måleparameter")) + u' ' +
                         (name.isEmpty() ? code : code + u' ' + name);
        }
        return words.join(QStringLiteral(", "));
    };
    child(m_cdMaalparmp_language, "pMaalparmp_id", m_cdMaalparmp, "id", true, parameterAsShown);
    // A parameter's analyses and exclusions name the parameter as the tree does, and their own fields
    // as the dialogs show them: not by the parameter's captions, nor by the link to it.
    for (ClientDataSet* ds : {m_cdAnalyserP, m_cdLedfrap, m_cdGentagelsefrap}) {
        child(ds, "pMaalparmp_id", m_cdMaalparmp, "id", false, parameterAsShown);
        // The property is set after child() installed its handler, which reads it at open time, so
        // these datasets never take the parameter as their caption source.
        ds->setProperty(kRecoveryLinkFieldProperty, QStringLiteral("maalparmp_id"));
    }
    // Each afterOpen relabels the dataset's own fields; in the exclusions the fields LF1 to LF4
    // become Faktor 1 to Faktor 4.
    m_cdAnalyserP->afterOpen = [this](ClientDataSet& d) {
        if (dataset::Field* f = d.findField(QStringLiteral("LSNNR")))
            f->setDisplayLabel(tr(QStringLiteral("string.keptAnalyse"), QStringLiteral("Analyse")));
    };
    m_cdGentagelsefrap->afterOpen = [this](ClientDataSet& d) {
        if (dataset::Field* f = d.findField(QStringLiteral("GENT")))
            f->setDisplayLabel(tr(QStringLiteral("string.keptGentagelse"), QStringLiteral("Gentagelse")));
    };
    m_cdLedfrap->afterOpen = [this](ClientDataSet& d) {
        for (int n = 1; n <= 4; ++n)
            if (dataset::Field* f = d.findField(QStringLiteral("LF%1").arg(n)))
                f->setDisplayLabel(tr(QStringLiteral("string.keptFaktor"), QStringLiteral("Faktor")) + u' ' +
                                   QString::number(n));
    };
    child(m_cdPlanret_language, "pPlanretId", m_cdPlanret, "id", true,
          shownAs("string.keptAendringsnote", "Ændringsnotat", "RETTET"));
    child(m_cdSkitseIndhold, "pSkitseId", m_cdSkitse, "id", false);

    // Language rows follow their master row; a refused save keeps the master where it is.
    const std::pair<ClientDataSet*, ClientDataSet*> languageOf[] = {{m_cdFb, m_cdForsbehp_language},
                                                                    {m_cdValgtxt, m_cdValgtxt_language},
                                                                    {m_cdMaaltidp, m_cdMaaltidp_language},
                                                                    {m_cdMaalparmp, m_cdMaalparmp_language}};
    for (auto [master, lang] : languageOf) {
        // The language rows are saved before the master moves: a refused save throws EAbort, which
        // stops the scroll. After the scroll the closed language dataset reopens for the new row.
        master->beforeScroll = [this, lang](ClientDataSet&) {
            if (!lang->active()) return;
            if (!dtmCommon->updateDataset(lang)) throw EAbort();
            lang->close();
        };
        master->afterScroll = [lang](ClientDataSet& m) {
            // An empty master leaves the language dataset closed.
            if (!m.isEmpty() && !lang->active()) lang->open();
        };
    }
    for (ClientDataSet* ds : {m_cdPlanId_language, m_cdForsbehp_language, m_cdMaaltidp_language, m_cdMaalparmp_language,
                              m_cdFakbetp_language, m_cdPlanret_language, m_cdPlanid_tilskudstekstp_language})
        ds->afterOpen = [](ClientDataSet& d) {
            // Each language dataset starts on the row of the person's language, matched ignoring
            // case; without a languageid field it stays where it opened.
            if (d.findField(QStringLiteral("languageid")))
                d.locate(QStringLiteral("languageid"), dtmCommon->languageId(), dataset::LocateCaseInsensitive);
        };
    // A time's and a parameter's texts are named as the measurement page shows them, in the reconcile
    // dialog too: not by the server's names of the columns.
    for (const auto& [ds, field, key, text] :
         {std::tuple{m_cdMaaltidp_language, "suptxt1", "lblSuptxt1.caption", "Fri beskrivelse"},
          std::tuple{m_cdMaalparmp_language, "supmaal1", "grMaalparmp.supmaal1", "Supplerende beskrivelse"}}) {
        // The handler set just above is wrapped, not replaced, so the language row is still
        // located before the label is set; this loop must stay after that one.
        const auto located = ds->afterOpen;
        ds->afterOpen = [located, field, key, text](ClientDataSet& d) {
            if (located) located(d);
            if (dataset::Field* f = d.findField(QLatin1String(field)))
                f->setDisplayLabel(dtmCommon ? dtmCommon->getTranslation(QStringLiteral("frMaalparmP"),
                                                                         QLatin1String(key), QString::fromUtf8(text))
                                             : QString::fromUtf8(text));
        };
    }

    // Temporary ids of new rows.
    m_cdGrundbehp->afterOpen = [this](ClientDataSet&) { m_maxIdMarkbeh = kFirstGrundbehpKey; };
    // New grundbehp rows get ids counting up from kFirstGrundbehpKey, which is reset on each open:
    // the first new row gets kFirstGrundbehpKey + 1, the next + 2.
    m_cdGrundbehp->onNewRecord = [this, set](ClientDataSet& d) {
        set(d, "planid_id", m_planid_id);
        set(d, "OMFANG", QStringLiteral("350003"));
        set(d, "id", ++m_maxIdMarkbeh);
    };
    m_cdGrundbehp->afterScroll = [this](ClientDataSet& d) {
        // The norm copy is filtered on the year and on the first two characters of the row's
        // LSNNR.
        if (!d.isEmpty() && m_cdNorm03_06_grundbehp->active())
            dtmCommon->setFilterNorm03_06(m_cdNorm03_06_grundbehp, m_hostaar,
                                          d.fieldByName(QStringLiteral("LSNNR")).asString().left(2), -1);
    };
    const std::pair<ClientDataSet*, std::pair<ClientDataSet*, const char*>> counted[] = {
        {m_cdGproverap, {m_cdGproverp, "gproverp_id"}},
        {m_cdAnalyserP, {m_cdMaalparmp, "maalparmp_id"}},
        {m_cdLedfrap, {m_cdMaalparmp, "maalparmp_id"}},
        {m_cdGentagelsefrap, {m_cdMaalparmp, "maalparmp_id"}}};
    for (const auto& [ds, parent] : counted) {
        // Counted rows get negative temporary ids per dataset, -1, -2 and so on, and the id of the
        // master's current row as their link; the counter is reset on each open.
        m_tempIds.insert(ds, -1);
        ClientDataSet* master = parent.first;
        const char* key = parent.second;
        ds->onNewRecord = [this, master, key, set](ClientDataSet& d) {
            // This is a reference into the map, so the decrement is kept for the next new row.
            int& next = m_tempIds[&d];
            set(d, "id", next--);
            set(d, key, asInt(master, "id"));
        };
    }
    m_cdSkitse->onNewRecord = [this, set](ClientDataSet& d) { set(d, "planid_id", m_planid_id); };
    // A new ratio row takes its plan link from the list's current plan, set after the insert.
    m_cdPlanId_ForholdstalsLed->afterInsert = [this, set](ClientDataSet& d) { set(d, "planid_id", currentListId()); };
    m_cdPlanId->beforePost = [](ClientDataSet& d) {
        Field* f = d.findField(QStringLiteral("MUDBLED"));
        // A MUDBLED of 0 is stored as empty.
        if (f && !f->isNull() && f->asInteger() == 0) f->clear();
    };
    m_cdGproverp->beforeScroll = [this](ClientDataSet&) {
        // The window may hook the gproverp scroll and the posts of times and parameters; an unset
        // hook does nothing.
        if (OnGproverpBeforeScroll) OnGproverpBeforeScroll();
    };
    m_cdMaaltidp->afterPost = [this](ClientDataSet&) {
        if (OnMaaltidpAfterPost) OnMaaltidpAfterPost();
    };
    m_cdMaalparmp->afterPost = [this](ClientDataSet&) {
        if (OnMaalparmpAfterPost) OnMaalparmpAfterPost();
    };
}

void TdtmTrialPlan::onEditStarts()
{
    // Each edit clears the pending flag and restarts the timer, so the autosave waits a full
    // interval after the last edit started; the common keep-alive is reset too.
    m_dataToUpdate = false;
    m_tmUpdateData->stop();
    m_tmUpdateData->start();
    dtmCommon->resetTmKeepAlive();
}

void TdtmTrialPlan::tmUpdateDataTimer()
{
    // The tick only marks data to save; KeepAliveOk does the saving.
    m_dataToUpdate = true;
}

// --- plan list scroll -------------------------------------------------------------------------

void TdtmTrialPlan::refreshList()
{
    if (!m_cdTplist->active()) return;
    // Remembers the plan current before the refresh; the flag tells the scroll handlers that the
    // cursor moves because of the refresh, and the guard clears it also when the refresh throws.
    m_refreshedFrom = currentListId();
    m_listRefreshing = true;
    const auto done = qScopeGuard([this] { m_listRefreshing = false; });
    m_cdTplist->refresh();
}

void TdtmTrialPlan::tpListBeforeScroll()
{
    if (m_listRefreshing) {
        // The same plan may stay current: its details stay open, their edits go to the server first.
        if (!updateAllDataset()) throw EAbort();
        return;
    }
    // Everything of the plan being left is saved first; a refused save keeps the plan current.
    if (!updateAllDataset()) throw EAbort();
    // The window asks for a due change note while the plan's details are still open; a cancelled
    // note keeps the plan current.
    if (OnTpListBeforeScroll) OnTpListBeforeScroll();
    // Datasets that still hold unsaved changes stay open; see closePlanDetails.
    closePlanDetails();
}

void TdtmTrialPlan::tpListAfterScroll()
{
    if (m_listRefreshing) {
        if (currentListId() == m_refreshedFrom) return; // the plan shown is still current
        // The plan shown is gone: another becomes current, as after a scroll.
        if (OnTpListBeforeScroll) OnTpListBeforeScroll();
        closePlanDetails();
    }
    // The list's new current id becomes the plan the details open for, or 0 when the list is
    // empty.
    m_planid_id = asInt(m_cdTplist, "id");
    // tpLigeGodkendt is cleared for each newly current plan.
    tpLigeGodkendt = false;
    // Kept changes stored on this approved plan since it was last open: its change note is due.
    if (m_planid_id > 0 && takeKeptChangeNoteDue(m_planid_id)) godkPlanUpdated = true;
    if (OnTpListAfterScroll) OnTpListAfterScroll();
}

void TdtmTrialPlan::closePlanDetails()
{
    // The list stays open, and so does any dataset still holding changes, so nothing unsaved is
    // dropped.
    for (ClientDataSet* ds : planDataSets()) {
        if (ds == m_cdTplist || !ds->active()) continue;
        if (holdsChanges(ds)) continue; // never drop unsaved edits (the save above has failed for them)
        ds->close();
    }
}

void TdtmTrialPlan::openPlanRecord()
{
    // Without a current plan nothing opens.
    if (!hasCurrentPlan()) return;
    const int planid = currentListId();
    for (ClientDataSet* ds : {m_cdPlanId, m_cdPlanId_language, m_cdPlanId_ForholdstalsLed}) {
        // A record read for another plan than the list shows is never edited as this one:
        // its own edits go to its own plan first, then the list's plan is read.
        if (ds->active() && ds->paramByName(QStringLiteral("pPlanid")).value().toInt() != planid) {
            if (!dtmCommon->updateDataset(ds)) throw EAbort();
            ds->close();
        }
        // A closed dataset opens for the list's current plan through its beforeOpen.
        if (!ds->active()) ds->open();
    }
}

void TdtmTrialPlan::rereadPlanRecord()
{
    // Only datasets browsing without cached changes are re-read, so the refresh never loses an
    // edit.
    for (ClientDataSet* ds : {m_cdPlanId, m_cdPlanId_language, m_cdPlanId_ForholdstalsLed})
        if (ds->active() && ds->state() == DataSetState::Browse && ds->changeCount() == 0) ds->refresh();
}

bool TdtmTrialPlan::hasCurrentPlan() const
{
    // A current row needs an open, non-empty list and a recNo of at least 1.
    return m_cdTplist->active() && !m_cdTplist->isEmpty() && m_cdTplist->recNo() >= 1;
}

int TdtmTrialPlan::currentListId() const
{
    return hasCurrentPlan() ? asInt(m_cdTplist, "id") : 0;
}

// --- saving ---------------------------------------------------------------------------------------

bool TdtmTrialPlan::hasPendingChanges() const
{
    // Returns true as soon as one plan dataset is active and editing, inserting or holding cached
    // changes.
    for (ClientDataSet* ds : planDataSets())
        if (holdsChanges(ds)) return true;
    return false;
}

bool TdtmTrialPlan::updateAllDataset()
{
    // The id is taken before saving, so the stamp goes to the plan the saves were for.
    const int id = currentListId();
    bool ok = true;
    // Saves follow the save order and stop at the first refused dataset, whose later ones keep
    // their changes; the list itself is never saved.
    for (ClientDataSet* ds : planDataSets()) {
        if (!ds->active() || ds == m_cdTplist) continue;
        if (!holdsChanges(ds)) continue;
        connectTrialPlan();
        if (!dtmCommon->updateDataset(ds)) {
            ok = false;
            break;
        }
    }
    // The change date is stamped even after a refused save, for whatever was applied before it;
    // errors other than ServerMethodError propagate to the caller.
    if (tpChanged && id > 0) {
        try {
            stampChangedPlan(id);
        } catch (const remote::ServerMethodError& e) {
            // The plan is gone (another user deleted it): there is no date left to stamp.
            tpChanged = false;
            dtmCommon->log(QStringLiteral("updateGlobDato %1: %2").arg(id).arg(QString::fromUtf8(e.what())));
        }
    }
    // Returns false when a save was refused.
    return ok;
}

void TdtmTrialPlan::stampChangedPlan(int planid)
{
    // If updateGlobDato throws, tpChanged stays set and no refresh is queued.
    updateGlobDato(planid);
    tpChanged = false;
    // The list shows the new change date once the current operation is over.
    if (!m_listRefreshQueued) {
        m_listRefreshQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_listRefreshQueued = false;
                // The list is re-read only while it is open and browsing, so a refresh never runs
                // over an edit.
                if (!m_cdTplist->active() || m_cdTplist->state() != DataSetState::Browse) return;
                try {
                    refreshList();
                } catch (...) {
                    // A list that cannot be re-read keeps its rows; the next open shows the date. A lost
                    // connection restarts at once.
                    routeLostConnection();
                }
            },
            Qt::QueuedConnection);
    }
}

bool TdtmTrialPlan::updateAndCloseAllDataset()
{
    // A refused save leaves every dataset open.
    if (!updateAllDataset()) return false;
    addDueChangeNote();
    // Closes every plan dataset, the list included.
    for (ClientDataSet* ds : planDataSets())
        ds->close();
    return true;
}

void TdtmTrialPlan::addDueChangeNote()
{
    // When nothing is due, or a question is already open, no second question is asked.
    if (!godkPlanUpdated || m_askingChangeNote) return;
    // Asked once at a time, also when something asks again meanwhile. The note stays due until the
    // person has answered (a note stored, or cancelled): a note that could not be made is asked again.
    m_askingChangeNote = true;
    const auto done = qScopeGuard([this] { m_askingChangeNote = false; });
    // If the hook throws, the note stays due and the guard still clears the asking flag.
    if (onAddPlanretGodkendt) onAddPlanretGodkendt();
    // Cleared only after the hook has returned normally.
    godkPlanUpdated = false;
}

void TdtmTrialPlan::discardAndCloseAllDataset()
{
    // Edits and cached updates are dropped locally; nothing goes to the server.
    for (ClientDataSet* ds : planDataSets()) {
        if (!ds->active()) continue;
        if (ds->state() != DataSetState::Browse) ds->cancel();
        ds->cancelUpdates();
    }
    // Discarded changes get no change date.
    tpChanged = false;
    for (ClientDataSet* ds : planDataSets())
        ds->close();
}

void TdtmTrialPlan::updateGlobDato(int planid)
{
    connectTrialPlan();
    QVariantList args{planid};
    // The server answers whether the plan is approved as stored: another person may have approved it
    // since the list was read, and the change of an approved plan asks for its note all the same.
    const QVariant approved = m_con->invoke(QStringLiteral("updateGlobDato"), args);
    const bool listed =
        m_cdTplist->active() && !m_cdTplist->isEmpty() && !m_cdTplist->fieldByName(QStringLiteral("godkendt")).isNull();
    // A null answer falls back to the godkendt field of the list's current row; any other answer
    // decides by itself. E.g. if the server answers true while that row has no godkendt, the note
    // becomes due, and for the open plan tpGodkendt is set and the plan record is re-read.
    if (approved.isNull() ? listed : approved.toBool()) godkPlanUpdated = true;
    if (approved.toBool() && !listed && planid == m_planid_id) {
        // The plan shows its approval (the name panel's mark, the Basis page) as soon as it is read.
        tpGodkendt = true;
        rereadPlanRecord();
    }
}

void TdtmTrialPlan::KeepAliveOk(TdtmCommon*)
{
    // Saves only if the update timer has fired since the last edit started.
    if (!m_dataToUpdate) return;
    // The value still in an editor goes with the save; one that is not yet acceptable
    // skips this save without a word, and the next tick tries again.
    if (beforeAutoSave && !beforeAutoSave()) return;
    try {
        if (!updateAllDataset()) return; // the reconcile has told why; the changes wait for the next save
        // After a successful save the timer stops; the next edit start restarts it.
        m_tmUpdateData->stop();
        if (dtmCommon->showid() && onShowMessage)
            onShowMessage(tr(QStringLiteral("string.alleGemtKl"),
                             QStringLiteral("Alle ikke gemte ændringer sendt til server kl: %1"))
                              .arg(Services::clock().now().time().toString(QStringLiteral("HH:mm:ss"))));
        // The flag is cleared only after a successful save, so every failure retries at the next
        // keep-alive.
        m_dataToUpdate = false;
    } catch (const remote::SocketError&) {
        dtmCommon->restartPCvl(); // the recovery file keeps the changes
    } catch (const EAbort&) {
        // A restart is under way.
    } catch (const std::exception& e) {
        // A refused save is shown; the changes and the pending flag stay for the next save.
        const auto* withMessage = dynamic_cast<const ENonFatalError*>(&e);
        // An ENonFatalError shows its own message; any other exception shows its what() text.
        Services::prompt().error(withMessage ? withMessage->message() : QString::fromUtf8(e.what()));
    }
}

// --- read-only rule ------------------------------------------------------------------------------

bool TdtmTrialPlan::readOnlyRule(int role, int loginTvknr, int tvknr)
{
    return remote::readsOnlyShowing(role, loginTvknr, tvknr);
}

bool TdtmTrialPlan::readOnlyState() const
{
    // Judges the unit chosen in ChangeTvknr against the login unit and role.
    return readOnlyRule(dtmCommon->userrole(), dtmCommon->loginTvknr(), m_tvknr);
}

void TdtmTrialPlan::setTvknrLock(bool on)
{
    // Every plan dataset follows the lock, but the list is always read-only.
    for (ClientDataSet* ds : planDataSets())
        ds->setReadOnly(on || ds == m_cdTplist);
    // The window is told only when the state changes.
    if (m_readOnlyApplied != on) {
        m_readOnlyApplied = on;
        if (onReadOnlyChanged) onReadOnlyChanged(on);
    }
}

// --- plan list --------------------------------------------------------------------------------------

QList<TpChoice> TdtmTrialPlan::trivelsksEnheder()
{
    const remote::RoleRights& rights = remote::roleRights(dtmCommon->userrole());
    QVariantList args;
    // The arguments depend on the role. Any-country roles ask for all units, national roles for
    // the units of their country, and everyone else for their own units by user id, sent as text.
    if (rights.choosesAnyCountry)
        args = {QVariant(), QVariant(), 0, 1};
    else if (rights.nationalView)
        args = {QVariant(), dtmCommon->countryId(), 1, 0};
    else
        args = {QString::number(dtmCommon->userId()), QVariant(), 0, 0};
    auto ds = dtmCommon->ProduceStoredProcedureWithResultset(
        QStringLiteral("exec pcqv_getTrivelsksEnhederV2 :userId, :countryId, :alle, :national"), args);
    QList<TpChoice> out;
    // Each row gives its first column as the number and its second, trimmed, as the text.
    for (ds->first(); !ds->eof(); ds->next())
        out.append({ds->field(0).asInteger(), ds->field(1).asString().trimmed()});
    return out;
}

QList<TpChoice> TdtmTrialPlan::fagomraader()
{
    auto ds = dtmCommon->ProduceStoredProcedureWithResultset(
        QStringLiteral("exec pcvl_getFagomraader :languageId, :countryId"),
        {dtmCommon->languageId(), dtmCommon->countryId()});
    QList<TpChoice> out;
    for (ds->first(); !ds->eof(); ds->next())
        out.append({ds->fieldByName(QStringLiteral("fagomr")).asInteger(),
                    ds->fieldByName(QStringLiteral("fagomraade")).asString()});
    return out;
}

QStringList TdtmTrialPlan::ChangeTvknr(int tvknr)
{
    // Connects first, because the unit is set as a connection property before the year range is
    // asked for.
    connectTrialPlan();
    m_tvknr = tvknr;
    m_con->setProperty(QStringLiteral("tvknr"), tvknr);
    setTvknrLock(readOnlyState());
    const int first = m_con->call(QStringLiteral("stHostaar")).toInt();
    const int last = m_con->call(QStringLiteral("slHostaar")).toInt();
    QStringList years;
    // The years run from first to last inclusive: 2019 and 2021 give "2019", "2020", "2021". A
    // first year after the last gives no years.
    for (int y = first; y <= last; ++y)
        years.append(QString::number(y));
    return years;
}

QString TdtmTrialPlan::chooseYear(const QStringList& years, const QString& wished, const QString& currentYear)
{
    // E.g. with years 2020 to 2022, wished "2019" and current "2023", neither is listed, so the
    // result is "2022"; with no years the current year is kept.
    if (years.contains(wished)) return wished;
    if (years.contains(currentYear)) return currentYear;
    return years.isEmpty() ? currentYear : years.last();
}

void TdtmTrialPlan::ChangeHostaar(const QString& hostaar)
{
    // The year is only stored here; the list passes it at its next open.
    m_hostaar = hostaar;
    bool numeric = false;
    const int year = hostaar.toInt(&numeric);
    // A non-numeric year, a closed Norm01 or a missing startaar field leaves Norm01's filter as it
    // was.
    if (numeric && m_cdNorm01->active() && m_cdNorm01->findField(QStringLiteral("startaar"))) {
        // Crops valid in that year.
        m_cdNorm01->setFilterPredicate([year](const dataset::FilterRow& r) {
            // A crop counts when startaar ≤ year ≤ slutaar, both ends included.
            return r.value(QStringLiteral("startaar")).toInt() <= year &&
                   r.value(QStringLiteral("slutaar")).toInt() >= year;
        });
        m_cdNorm01->setFiltered(true);
    }
}

void TdtmTrialPlan::ChangeFagomraade(int fagomr)
{
    // Closing runs the list's beforeClose, which stamps a pending change; reopening passes the new
    // area, and first() moves to the first plan.
    m_cdTplist->close();
    m_fagomr = fagomr;
    m_cdTplist->open();
    m_cdTplist->first();
}

TpListActions TdtmTrialPlan::listActions(int pageIndex, int copyPlanid) const
{
    return tpListActions(actionState(TpPage(pageIndex), copyPlanid));
}

TpWindowState TdtmTrialPlan::actionState(TpPage page, int copiedPlan) const
{
    TpWindowState s;
    s.page = page;
    s.readOnly = readOnlyState();
    s.hasPlan = hasCurrentPlan();
    // Approval is read from the list's godkendt field, not from the plan record.
    s.approved = s.hasPlan && !m_cdTplist->fieldByName(QStringLiteral("godkendt")).isNull();
    s.listFiltered = listFiltered();
    s.lastYear = sidsteUdfAar;
    s.copiedPlan = copiedPlan;
    s.planretRow = m_cdPlanret->active() && !m_cdPlanret->isEmpty();
    return s;
}

void TdtmTrialPlan::filterListOnCurrent(const QString& field)
{
    if (!hasCurrentPlan()) return;
    m_cdTplist->fieldByName(field); // a field the list does not have fails here
    const int planid = currentListId();
    const QVariant value = m_cdTplist->fieldByName(field).value();
    // A null value and an empty string count alike, so filtering on a blank field finds every
    // blank row.
    const bool isNull = value.isNull() || (value.metaType().id() == QMetaType::QString && value.toString().isEmpty());
    auto matches = [field, value, isNull](const dataset::FilterRow& r) {
        const QVariant v = r.value(field);
        if (isNull) return v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty());
        // Other values must match by QVariant equality.
        return v == value;
    };
    // The list's filter moves its cursor like a scroll (the plan left is saved and closed);
    // the plan filtered on stays the one shown.
    m_cdTplist->setFilterPredicate(matches);
    m_cdTplist->setFiltered(true);
    // gotoPlan moves back to the plan the filter was built from.
    gotoPlan(planid);
}

void TdtmTrialPlan::removeListFilter()
{
    // The id is taken before the filter goes, since unfiltering may move the cursor.
    const int planid = currentListId();
    m_cdTplist->setFiltered(false);
    m_cdTplist->setFilterPredicate(nullptr);
    gotoPlan(planid); // the plan shown stays current among all plans
}

bool TdtmTrialPlan::listFiltered() const
{
    // A list marked filtered but without a predicate does not count as filtered.
    return m_cdTplist->filtered() && m_cdTplist->hasFilterPredicate();
}

bool TdtmTrialPlan::isDateTimeField(const QString& field) const
{
    const Field* f = m_cdTplist->findField(field);
    // Date and date-time fields both count; an unknown field does not.
    return f && (f->dataType() == FieldType::DateTime || f->dataType() == FieldType::Date);
}

bool TdtmTrialPlan::searchList(const QString& text, const QString& sortField)
{
    // With a closed list or a date sort field there is no search, and the result is true.
    if (!m_cdTplist->active() || isDateTimeField(sortField)) return true;
    bool digits = true;
    for (QChar c : text)
        digits = digits && c.isDigit();
    const int options = dataset::LocateCaseInsensitive | dataset::LocatePartialKey;
    // Both searches ignore case and match a prefix.
    if (digits && m_cdTplist->findField(sortField) && m_cdTplist->locate(sortField, text, options)) return true;
    if (m_cdTplist->locate(QStringLiteral("titel"), text, options)) return true;
    // A failed search beeps and returns false.
    Services::shell().beep();
    return false;
}

void TdtmTrialPlan::sortList(const QString& field)
{
    m_cdTplist->setIndexFieldNames(field);
}

bool TdtmTrialPlan::gotoPlan(int planid)
{
    // Returns false for an id of 0 or less and for a closed list; otherwise it returns locate's
    // result.
    return planid > 0 && m_cdTplist->active() && m_cdTplist->locate(QStringLiteral("id"), planid);
}

// --- norm copies and look-ups -----------------------------------------------------------------

void TdtmTrialPlan::openNormTables()
{
    // Each load closes the dataset and reopens it through the common module's norm open.
    auto load = [](const char* proc, ClientDataSet* ds) {
        if (ds->active()) ds->close();
        dtmCommon->SmartOpenNorm(QLatin1String(proc), ds, QString(), QString());
    };
    // A copy takes the data of an already loaded table and gets its own index, so it must follow
    // its source's load; a null index sets none.
    auto copy = [](ClientDataSet* from, ClientDataSet* to, const char* index) {
        to->close();
        to->copyDataFrom(*from);
        if (index) to->setIndexFieldNames(QLatin1String(index));
    };
    load("pcvl_getNorm01", m_cdNorm01);
    m_cdNorm01->setIndexFieldNames(QStringLiteral("lsnbet"));
    load("pcvl_getNorm02", m_cdNorm02);
    m_cdNorm02->setIndexFieldNames(QStringLiteral("lsnnr"));
    copy(m_cdNorm02, m_cdNorm02Afgr, "lsnbet");
    copy(m_cdNorm02, m_cdNorm02EAfgr, "lsnbet");
    load("pcvl_getNormSortsgrupper", m_cdNormsortsgrupper);
    m_cdNormsortsgrupper->setIndexFieldNames(QStringLiteral("progrbet"));
    load("pcvl_getNorm03", m_cdNorm03);
    load("pcvl_getNorm04", m_cdNorm04);
    load("pcvl_getNorm05", m_cdNorm05);
    load("Pcvl_GetNorm05_groups", m_cdNorm05_groups);
    load("pcvl_getNorm06", m_cdNorm06);
    load("pcvl_getNorm07", m_cdNorm07);
    load("pcvl_getNorm08", m_cdNorm08);
    load("pcvl_getNorm12", m_cdNorm12);
    load("pcvl_getNorm12re", m_cdNorm12re);
    load("pcvl_getNorm13", m_cdNorm13);
    m_cdNorm13->setIndexFieldNames(QStringLiteral("LSNBET"));
    load("pcvl_getNorm14", m_cdNorm14);
    load("pcvl_getNorm27", m_cdNorm27);
    load("pcvl_getPostnr", m_cdNormPostnr);
    m_cdNormPostnr->setIndexFieldNames(QStringLiteral("postby"));
    load("pcvl_getNorm03_06", m_cdNorm03_06);
    m_cdNorm03_06->setIndexFieldNames(QStringLiteral("lsnnr"));
    copy(m_cdNorm03_06, m_cdNorm03_06_lu, "lsnnavn");
    copy(m_cdNorm03_06, m_cdNorm03_06_grundbehp, "lsnnr");
    copy(m_cdNorm07, m_cdNorm07_Lu, "lsnnr");
    copy(m_cdNorm27, m_cdNorm27_Lu, nullptr);
    // The remaining norms load without an index of their own.
    const std::pair<const char*, ClientDataSet*> more[] = {
        {"pcvl_getNorm31", m_cdNorm31}, {"pcvl_getNorm33", m_cdNorm33}, {"pcvl_getNorm34", m_cdNorm34},
        {"pcvl_getNorm35", m_cdNorm35}, {"pcvl_getNorm09", m_cdNorm09}, {"pcvl_getNorm10", m_cdNorm10},
        {"pcvl_getNorm11", m_cdNorm11}, {"pcvl_getNorm19", m_cdNorm19}, {"pcvl_getNorm20", m_cdNorm20},
        {"pcvl_getNorm22", m_cdNorm22}};
    for (const auto& [proc, ds] : more)
        load(proc, ds);
    // These three take the common module's diverse texts, each filtered to its text_group and
    // indexed by lsnnr where those fields exist.
    const std::pair<ClientDataSet*, const char*> misc[] = {{m_cdNormNiveau, "niveau"},
                                                           {m_cdNormSorttype, "SortInfo ledmarkering"},
                                                           {m_cdNormNrefLed, "OptimalN ledmarkering"}};
    for (const auto& [ds, group] : misc) {
        ds->close();
        dtmCommon->AssignDiverseTeksterDataTo(ds);
        const QString g = QLatin1String(group);
        if (ds->findField(QStringLiteral("text_group"))) {
            ds->setFilterPredicate(
                [g](const dataset::FilterRow& r) { return r.value(QStringLiteral("text_group")).toString() == g; });
            ds->setFiltered(true);
        }
        if (ds->findField(QStringLiteral("lsnnr"))) ds->setIndexFieldNames(QStringLiteral("lsnnr"));
    }
    // Runs last, after every table and copy here has loaded.
    dtmCommon->InitCommonNormer();
}

void TdtmTrialPlan::setFilterStadium(const QString& afgrnr)
{
    const QVariant skala = m_cdNorm01->lookup(QStringLiteral("lsnnr"), afgrnr, QStringLiteral("skala"));
    // A crop without a skala value filters Norm08 on the literal text "blank".
    const QString s = skala.isValid() && !skala.isNull() ? skala.toString() : QStringLiteral("blank");
    m_cdNorm08->setFilterPredicate(
        [s](const dataset::FilterRow& r) { return r.value(QStringLiteral("skala")).toString() == s; });
    m_cdNorm08->setFiltered(true);
}

int TdtmTrialPlan::getNoOfFaktor(const QString& forsnr)
{
    if (!m_cdNorm12->active() || forsnr.isEmpty()) return 0;
    const QVariant v = m_cdNorm12->lookup(QStringLiteral("lsnnr"), forsnr, QStringLiteral("MaxF2;MaxF3;MaxF4"));
    if (v.isNull() || !v.isValid()) return 0;
    // Counts one factor plus one for each of MaxF2 to MaxF4 above 0; e.g. MaxF2 3, MaxF3 0 and
    // MaxF4 2 give 3. A closed table, an empty number or an unknown number gives 0.
    int n = 1;
    for (const QVariant& f : v.toList())
        n += f.toInt() > 0 ? 1 : 0;
    return n;
}

int TdtmTrialPlan::parcFord(const QString& forsnr)
{
    if (!m_cdNorm12->active() || forsnr.isEmpty()) return 0;
    // A closed table or an empty number gives 0; an unknown number gives whatever toInt makes of
    // the look-up result.
    return m_cdNorm12->lookup(QStringLiteral("lsnnr"), forsnr, QStringLiteral("ParcFord_kode")).toInt();
}

int TdtmTrialPlan::getVaernNr(const QString& lsnnr)
{
    // Reads vaernnr from Norm34; a text that is empty or not numeric becomes 0.
    return lookupText(m_cdNorm34, lsnnr, "vaernnr").toInt();
}

QString TdtmTrialPlan::getAfgrDisplayText(const QString& afgrnr)
{
    if (afgrnr.isEmpty()) return QString();
    // An unknown crop number gives a translated "not found" text holding the number, not an empty
    // text.
    const QString t = lookupText(m_cdNorm01, afgrnr, "lsnbet");
    return t.isEmpty()
               ? tr(QStringLiteral("string.afgrIkkeFundet"), QStringLiteral("Afgrøde ikke fundet: %1")).arg(afgrnr)
               : t;
}

TdtmTrialPlan::ProductText TdtmTrialPlan::productText(const QString& code) const
{
    ProductText t;
    // A code of one character or less gives an empty result that is not found.
    if (code.size() <= 1) return t;
    const QChar table = code.at(1);
    // The code's second character picks the table: '1' picks Norm01, '2' picks Norm02, and
    // anything else picks Norm03_06, whose name field is lsnnavn instead of lsnbet.
    ClientDataSet* ds = table == u'1' ? m_cdNorm01 : table == u'2' ? m_cdNorm02 : m_cdNorm03_06;
    const QString nameField = ds == m_cdNorm03_06 ? QStringLiteral("lsnnavn") : QStringLiteral("lsnbet");
    if (ds && ds->active() && ds->findField(nameField)) {
        const QString fields =
            ds->findField(QStringLiteral("enhed")) ? nameField + QStringLiteral(";enhed") : nameField;
        const QVariant v = ds->lookup(QStringLiteral("lsnnr"), code, fields);
        if (!v.isNull()) {
            // One field comes back as a single value and two as a list; both are read as a list,
            // so a missing unit gives an empty unit.
            const QVariantList values = v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList{v};
            t.name = values.value(0).toString();
            t.unit = values.value(1).toString();
            t.found = true;
            return t;
        }
    }
    // When nothing is found, the name becomes the table's object name and the code, e.g.
    // "cdNorm02, " followed by the code, and found stays false.
    t.name = (ds ? ds->objectName() : QString()) + QStringLiteral(", ") + code;
    return t;
}

QString TdtmTrialPlan::ledAttr(const QString& afprstat, const QString& optmark, const QString& afgrnr,
                               const QString& eafgrnr)
{
    // The four texts are joined without separators; an empty look-up adds nothing.
    return getAfprStat(afprstat) + getOptMark(optmark) + getAfgrDisplayText(afgrnr) + getAfgrDisplayText(eafgrnr);
}

QString TdtmTrialPlan::getAfprStat(const QString& code)
{
    return lookupText(m_cdNormSorttype, code, "lsnbet");
}

QString TdtmTrialPlan::getOptMark(const QString& code)
{
    return lookupText(m_cdNormNrefLed, code, "lsnbet");
}

QString TdtmTrialPlan::sortsGruppe() const
{
    // Gives the sort group of the plan's crop, or an empty text without an open plan record.
    if (!m_cdPlanId->active() || m_cdPlanId->isEmpty()) return QString();
    return lookupText(m_cdNorm01, m_cdPlanId->fieldByName(QStringLiteral("AFGRNR")).asString(), "progrbet");
}

QString TdtmTrialPlan::tr(const QString& key, const QString& def) const
{
    // Texts are looked up under the main window's key; without the common module the default is
    // returned.
    return dtmCommon ? dtmCommon->getTranslation(QStringLiteral("frmTpMain"), key, def) : def;
}

} // namespace fennaro

#include "moc_TdtmTrialPlan.cpp"
