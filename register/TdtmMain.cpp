/*
 * Builds the register's data module. It creates the client datasets that are bound to server
 * providers over one shared connection, declares their parameters, and hooks their open, scroll,
 * post, apply and calc events. Scrolling the trial list first saves the list's own row, then each
 * dataset that follows the trial, and then points those datasets at the new trial's id. The
 * auto-save chain is restarted by edits and typed keys, flagged by a timer, and sent only when the
 * common module reports a successful keep-alive. Norm copies are loaded once in the constructor
 * and filtered by year or crop on request. The global dtmMain and several callbacks held by the
 * common module point into this object, and the destructor takes them back.
 */
#include "TdtmMain.h"

#include "Guard.h"
#include "KeptChanges.h"
#include "Roles.h"
#include "TypedDate.h"

#include "DomainClasses.h"
#include "ExceptProcessor.h"
#include "LookupHandler.h"
#include "Paths.h"
#include "ReconcileHandler.h"
#include "RecoveredChanges.h"
#include "RemoteErrors.h"
#include "ScrollHold.h"
#include "Services.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "Translation.h"
#include "Utils.h"
#include "ValueFormat.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QScopeGuard>
#include <QTimer>

#include <cmath>
#include <limits>

namespace fennaro {

// Set near the end of the constructor and reset if loading the norms throws there. The destructor
// clears it only while it still points at the instance being destroyed.
TdtmMain* dtmMain = nullptr;

using dataset::DataSetState;
using dataset::Field;
using dataset::ReconcileAction;
using remote::FieldType;

namespace {

// A closed dataset never counts, whatever its log holds. An open one counts while a row is being
// edited or inserted, or while its change log has unapplied entries.
bool holdsChanges(const ClientDataSet* ds)
{
    return ds->active() &&
           (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert || ds->changeCount() > 0);
}

// Trial data, as opposed to norm copies and the weekly plan, which no save loop touches.
bool isTrialDataSet(const ClientDataSet* ds)
{
    // Matches by substring of the object name, case included. "cdNorm02Afgr" and "cdUgeplan" are
    // left out; "cdKardex" and "cdNotater" are kept.
    const QString n = ds->objectName();
    return !n.contains(QStringLiteral("Norm")) && !n.contains(QStringLiteral("Ugeplan")) &&
           !n.contains(QStringLiteral("TranslationCreate"));
}

// Gives 0 for a closed or empty dataset instead of reading the field. Parameters filled from a
// master with no current row get 0 rather than an error.
int asInt(const ClientDataSet* ds, const char* field)
{
    if (!ds->active() || ds->isEmpty()) return 0;
    return ds->fieldByName(QLatin1String(field)).asInteger();
}

// Unlike asInt this reads the current row directly. Callers that may meet a closed or empty
// dataset test it first, as the activity parameter fillers do.
QString str(const ClientDataSet& ds, const char* field)
{
    return ds.fieldByName(QLatin1String(field)).asString();
}
} // namespace

// "E" when the role's rights carry nationalOrigin, "C" otherwise. The letter is stored as m_oprind
// and sent to the server as maalOpr on every connect.
QString TdtmMain::oprindForRole(int role)
{
    return remote::roleRights(role).nationalOrigin ? QStringLiteral("E") : QStringLiteral("C");
}

namespace {
// A key typed (one that enters text) calls typed.
class TypingStartsEdit final : public QObject {
public:
    TypingStartsEdit(QObject* parent, std::function<void()> typed) : QObject(parent), m_typed(std::move(typed)) {}
    // Reacts only to key presses with non-empty text, so arrows, function keys and bare modifiers
    // leave the auto-save wait alone. The event is never consumed: the base filter's answer is
    // returned, so the key still reaches its widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->text().isEmpty()) m_typed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_typed;
};
} // namespace

// The steps run in a fixed order. The connection is made before the datasets so that make() can
// bind providers to it. Fields, params and events are wired after every member dataset exists. The
// norms load last, once dtmMain and the crop-name callback are in place.
TdtmMain::TdtmMain(QObject* parent) : QObject(parent)
{
    // Every later step reads dtmCommon, so construction stops here without it.
    if (!dtmCommon) throw EAssertionFailed("The common data module must exist before the register's");
    setObjectName(QStringLiteral("dtmMain"));
    // The connection comes from the common module. Its afterConnect hook sends the login values;
    // its beforeDisconnect hook closes this module's datasets.
    m_con = dtmCommon->makeSharedConnection(QStringLiteral("rdmMidasServer"), this);
    m_con->setObjectName(QStringLiteral("shConTovelund"));
    m_con->afterConnect = [this] { afterConnect(); };
    m_con->beforeDisconnect = [this] { beforeDisconnect(); };

    // Each timer is parented to the module, so it goes with it; none is started here.
    auto timer = [this](const char* name, int ms) {
        auto* t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(ms);
        return t;
    };
    // The auto-save wait is twice the keep-alive interval. With a keep-alive of 30 s, the flag is
    // raised 60 s after the last edit, and the data are sent on the next successful keep-alive
    // after that.
    m_tmUpdateData = timer("tmUpdateData", 2 * dtmCommon->tmKeepAlive()->interval());
    m_tmWaitParcmaal = timer("tmWaitParcmaal", 200);
    m_tmWaitLedmaal = timer("tmWaitLedmaal", 200);
    m_tmWaitAktivitet = timer("tmWaitAktivitet", 200);
    // Single-shot: each scroll of the activities restarts it, so a quick run of scrolls reaches
    // OnAktivitetAfterScroll once, 200 ms after the last one.
    m_tmWaitAktivitet->setSingleShot(true);
    // The tick only raises m_dataToUpdate. Sending waits for KeepAliveOk.
    connect(m_tmUpdateData, &QTimer::timeout, this, guarded([this] { tmUpdateDataTimer(); }));
    connect(m_tmWaitAktivitet, &QTimer::timeout, this, guarded([this] {
                m_tmWaitAktivitet->stop();
                if (OnAktivitetAfterScroll) OnAktivitetAfterScroll(this);
            }));

    createDataSets();
    declareFields();
    declareParams();
    wireEvents();
    wireMaalGrid();
    // The role, unit and origin are copied once here. getReadOnlyState later reads role and unit
    // from dtmCommon again while it exists and falls back to these copies.
    m_userrole = dtmCommon->userrole();
    m_tvknr = dtmCommon->loginTvknr();
    m_oprind = oprindForRole(m_userrole);
    dtmMain = this;
    // The crop names are read when first asked for, should the norms not be loaded yet.
    dtmCommon->cropNormTable = [this] {
        // Opens cdNorm01 on demand when loadNorms has not reached it yet, and hands out this
        // module's own dataset in either case.
        if (!m_cdNorm01->active()) dtmCommon->SmartOpenNorm(QStringLiteral("pcvl_getNorm01"), m_cdNorm01);
        return m_cdNorm01;
    };
    // A constructor that throws never runs its destructor. So the global pointer and the crop
    // callback, both set just above, are taken back here by hand before the exception goes on.
    try {
        loadNorms();
    } catch (...) {
        dtmMain = nullptr;
        dtmCommon->cropNormTable = nullptr;
        throw;
    }
    // Registered only after the norms loaded. A failed construction therefore leaves no keep-alive
    // callback into the unfinished object.
    dtmCommon->OnKeepAliveOkPcvl = [this](TdtmCommon* sender) { KeepAliveOk(sender); };
    fillStatusTekster();
    // The module starts with nothing flagged for saving. Only the auto-save tick raises the flag.
    m_dataToUpdate = false;
    // A value typed and left in its editor starts the auto-save's wait as an edit does, so the
    // save on the tick sends it (an editor reaches its row only when committed).
    // Kept changes name their trial by its plan number and serial (010052601-001): the list
    // number repeats in every unit and year.
    setRecoveryTrialNamer([this](qint64 id) -> QString {
        // Scans the view rows of the trial list instead of moving its cursor, so naming a kept
        // change never fires the list's scroll events. The result is empty when the list is
        // closed, lacks any of the three fields, or has no row with that id.
        const dataset::Field* key = m_cdKardex->active() ? m_cdKardex->findField(QStringLiteral("id")) : nullptr;
        const dataset::Field* plan = key ? m_cdKardex->findField(QStringLiteral("PLANNR")) : nullptr;
        const dataset::Field* serial = key ? m_cdKardex->findField(QStringLiteral("LBNR")) : nullptr;
        for (int r = 0; plan && serial && r < m_cdKardex->viewRowCount(); ++r)
            if (m_cdKardex->valueAt(r, key->index()).toLongLong() == id)
                return m_cdKardex->valueAt(r, plan->index()).toString().trimmed() + QLatin1Char('-') +
                       m_cdKardex->valueAt(r, serial->index()).toString().trimmed();
        return QString();
    });
    // ... and the row as its page shows it: the level, time and product of a treatment, the time of an
    // activity, the date and product of a basic treatment, the date and subject of a note.
    // A host or group by its name; a parameter by its time and name; a crop's earliness by the crop.
    const std::pair<ClientDataSet*, QStringList> rowWords[] = {
        {m_cdBasetidlighed, {QStringLiteral("lsnbet")}},
        {m_cdAktivitet, {QStringLiteral("Type"), QStringLiteral("Maaltid"), QStringLiteral("MtBet")}},
        {m_cdMarkbeh, {QStringLiteral("DATO"), QStringLiteral("lsnnavn")}},
        {m_cdNotater, {QStringLiteral("DATO"), QStringLiteral("Vedr")}},
        {m_cdForsvrt, {QStringLiteral("NAVN")}},
        {m_cdFsGrupper, {QStringLiteral("NAVN")}},
        {m_cdMaalparm, {QStringLiteral("maaltid_navn"), QStringLiteral("lsnnavn")}},
        {m_cdOrg_stof, {QStringLiteral("AAR")}},
        {m_cdorg50notater, {QStringLiteral("Aar")}}};
    // Each dataset is registered with the fields whose values name its row in a kept change.
    for (const auto& [ds, fields] : rowWords)
        keepOnLostConnection(ds, fields);
    // A treatment's row is its level, time and dose: the flattened rows share their level's and time's
    // ids, so the row is found by every id it carries, not by the first key that matches.
    {
        // rowMatch lists every id a flattened treatment row carries. Two rows that share a level
        // and time id are still told apart by their dose and sekmid ids.
        KeptRowWords words;
        words.rowFields = {QStringLiteral("lednavn"), QStringLiteral("BEH_NR"), QStringLiteral("behtid"),
                           QStringLiteral("forsdos_lsnnavn")};
        words.rowMatch = {QStringLiteral("ledtxt_id"), QStringLiteral("forsbeh_id"), QStringLiteral("forsdos_id"),
                          QStringLiteral("sekmid_id")};
        keepOnLostConnection(m_cdFb, words);
    }
    // An application of organic matter names the trial and the harvest year of the row it is under.
    {
        KeptRowWords words;
        words.rowFields = {QStringLiteral("AAR")};
        words.rowSource = m_cdOrg_stof;
        words.rowMatch = {QStringLiteral("org_stof_id=id")};
        keepOnLostConnection(m_cdOrg_st1, words);
        // The link property names the field that ties each application row to its cdOrg_stof row.
        m_cdOrg_st1->setProperty(kRecoveryLinkFieldProperty, QStringLiteral("org_stof_id"));
    }
    // A weekly plan's move or status change names its activity as the activities' list does, and its
    // fields by that list's titles.
    {
        KeptRowWords words;
        words.rowFields = {QStringLiteral("Maaltid"), QStringLiteral("MtBet"), QStringLiteral("Tekst")};
        keepOnLostConnection(m_cdAktivitetFlyt, words);
        m_cdAktivitetFlyt->setProperty(kRecoveryCaptionSourceProperty, QVariant::fromValue<QObject*>(m_cdAktivitet));
    }
    // A note's text in one language names the trial and the note as the notes' list shows it, and its language.
    {
        KeptRowWords words;
        words.rowFields = {QStringLiteral("DATO"), QStringLiteral("Vedr"), QStringLiteral("languageid")};
        words.rowSource = m_cdNotater;
        words.rowMatch = {QStringLiteral("notater_id=id")};
        keepOnLostConnection(m_cdNotater_language, words);
    }
    // A note's attachment names the trial and the note it is attached to, as the notes' list shows it.
    {
        KeptRowWords words;
        words.rowFields = {QStringLiteral("DATO"), QStringLiteral("Vedr")};
        words.rowSource = m_cdNotater;
        words.rowMatch = {QStringLiteral("id")};
        keepOnLostConnection(m_cdNotaterFoto, words);
    }
    // Every key postpones the auto-save and the keep-alive, as a new edit does: a value still
    // being typed is never sent half-way.
    m_typingWatch = new TypingStartsEdit(this, [this] { onEditStarts(); });
    // Installed on the application object, so it sees key presses in every window, not only on
    // this module's pages. The destructor removes it before anything else.
    QCoreApplication::instance()->installEventFilter(m_typingWatch);
}

// Tear-down runs in order. The key watch goes first. Then the callbacks into this object are
// cleared from the recovery namer and the common module. Then the timers stop and the connection
// closes. beforeDisconnect stays hooked through close() and is cleared only after it.
TdtmMain::~TdtmMain()
{
    // The application-wide key watch reads this module's timers: it goes first.
    delete m_typingWatch;
    m_typingWatch = nullptr;
    // The namer reads m_cdKardex, which is destroyed with this object.
    setRecoveryTrialNamer(nullptr);
    if (dtmCommon) {
        dtmCommon->OnKeepAliveOkPcvl = nullptr;
        dtmCommon->cropNormTable = nullptr;
        // Cleared only while the register server is still this connection, so a server set by
        // another module is left in place.
        if (dtmCommon->registerServer() == m_con.get()) dtmCommon->setRegisterServer(nullptr);
    }
    m_tmUpdateData->stop();
    m_tmWaitAktivitet->stop();
    m_con->close();
    m_con->beforeDisconnect = nullptr;
    if (dtmMain == this) dtmMain = nullptr;
}

// While a restart is under way nothing is closed. Otherwise every dataset made by make() is closed
// before the connection goes, norm copies and grids included. cdStatusTekster is not in
// m_components and stays open.
void TdtmMain::beforeDisconnect()
{
    // A program being restarted closes nothing one by one: its recovery file has the changes.
    if (dtmCommon && dtmCommon->RestartingPCVL()) return;
    // An exception from one dataset is swallowed so that the rest still close. A disconnect does
    // not stop half-way.
    for (ClientDataSet* ds : std::as_const(m_components)) {
        try {
            ds->close();
        } catch (...) {
        }
    }
}

// Creates and names a dataset. It is tied to the shared connection only when a provider is given;
// an empty provider gives an in-memory table, as the grids and norm copies are. Each dataset is
// appended to m_components, whose order is the order the save loops and beforeDisconnect walk, and
// is entered in m_byName under its object name.
ClientDataSet* TdtmMain::make(ClientDataSet*& member, const char* name, const QString& provider)
{
    member = new ClientDataSet(QLatin1String(name), this);
    member->setObjectName(QLatin1String(name));
    if (!provider.isEmpty()) {
        member->setProviderName(provider);
        member->setRemoteServer(m_con.get());
    }
    // A trial's data a person types is kept on a lost connection (every dataset joins as it is made);
    // the module's norm copies and lists are its own.
    if (!isTrialDataSet(member)) neverKeepOnLostConnection(member);
    m_components.append(member);
    m_byName.insert(member->objectName(), member);
    return member;
}

// Rebuilds the two-row status table. Each row pairs a status code with its text from the
// frameUgeplan translation under the given key; the code itself is passed to getTranslation as the
// fallback text. The table is emptied first, so calling this again still leaves two rows.
void TdtmMain::fillStatusTekster()
{
    // The texts of the weekly plan's status choice, in all four languages.
    const std::pair<const char*, const char*> statuses[] = {{"Planlagt", "rgStatus.items[1]"},
                                                            {"Udført", "rgStatus.items[2]"}};
    // The table is read-only to its users, so the flag is lifted only for the fill.
    m_cdStatusTekster->setReadOnly(false);
    m_cdStatusTekster->emptyDataSet();
    for (const auto& [code, key] : statuses) {
        const QString c = QString::fromUtf8(code);
        m_cdStatusTekster->appendRecord(
            {c, dtmCommon->getTranslation(QStringLiteral("frameUgeplan"), QLatin1String(key), c)});
    }
    // Merging the change log makes the rows count as stored. holdsChanges and the save loops then
    // see nothing pending in this table.
    m_cdStatusTekster->mergeChangeLog();
    m_cdStatusTekster->setReadOnly(true);
}

void TdtmMain::createDataSets()
{
// Pastes member and name from one token: MK(cdKardex, "prvKardex") becomes make(m_cdKardex,
// "cdKardex", "prvKardex").
#define MK(n, prv) make(m_##n, #n, QStringLiteral(prv))
    MK(cdKardex, "prvKardex");
    MK(cdForsvrt, "prvForsVrt");
    MK(cdFsGrupper, "prvForsoegsgrupper");
    MK(cdAdrNumre, "prvAdrNumre");
    MK(cdTmpProc, "prvTmpProc");
    MK(cdHlpUrls, "prvHlpUrls");
    MK(cdGrundopl, "prvGrundopl");
    MK(cdMarkbeh, "prvMarkbeh");
    MK(cdorg50notater, "prvorg50notater");
    MK(cdOrg_stof, "prvOg_stof");
    MK(cdOrg_st1, "prvOrg_st1");
    MK(cdfsDesign, "prvfsDesign");
    MK(cdDesign, "prvDesign");
    MK(cdDesignLog, "prvDesignLog");
    MK(cdFakbet, "prvFakbet");
    MK(cdFb, "prvFb");
    MK(cdForsbeh_language, "prvForsbeh_language");
    MK(cdMaalparm, "prvMaalparm");
    MK(cdMaaltid, "prvMaaltid");
    MK(cdParcmaalTemplate, "prvParcmaal");
    MK(cdLedmaalTemplate, "prvLedmaal");
    MK(cdForsmaalTemplate, "prvForsmaal");
    MK(cdLedfraParcmaal, "prvLedfraParcmaal");
    MK(cdLedfraLedmaal, "prvLedfraLedmaal");
    // An empty provider makes these grids in-memory only. make() binds no server, and wireEvents,
    // updateAllDataset and updateAndCloseAllDataset skip them by their empty provider name.
    MK(cdParcMaalGrid, "");
    MK(cdLedmaalGrid, "");
    MK(cdForsmaalGrid, "");
    MK(cdNotater, "prvNotater");
    MK(cdNotater_language, "prvNotager_language");
    MK(cdNotaterFoto, "prvNotaterFoto");
    MK(cdAktivitet, "prvAktivitet");
    // The weekly plan's moves and status changes: one activity of the week list, edited through its change log.
    MK(cdAktivitetFlyt, "prvAktivitetFlyt");
    // The statuses' texts, made here: a status in a kept change is told as the session's language names it.
    m_cdStatusTekster = new ClientDataSet(QStringLiteral("cdStatusTekster"), this);
    // Made without make(), so it is kept out of recovery by hand and is not in m_components or
    // m_byName.
    neverKeepOnLostConnection(m_cdStatusTekster);
    m_cdStatusTekster->addField(QStringLiteral("kode"), FieldType::String, 20);
    m_cdStatusTekster->addField(QStringLiteral("tekst"), FieldType::String, 40);
    // Gives an empty in-memory table with the two fields, ready for fillStatusTekster.
    m_cdStatusTekster->createDataSet();
    MK(cdMaalparmAktivitet, "prvMaalparmAktivitet");
    MK(cdForsbehAktivitet, "prvForsbehAktivitet");
    MK(cdAktivitetTekster, "prvAktivitetTekster");
    MK(cdUgeplan, "prvUgeplan");
    MK(cdBasetidlighed, "prvBasetidlighed");
    MK(cdTotalAktivitet, "prvTotalAktivitet");
    MK(cdKardex_Forholdstalsled, "prvKardex_Forholdstalsled");
    MK(cdTerminaler, "prvTerminaler");
    MK(cdForsoegTilTerminal, "prvForsoegtilterminal_v2");
    MK(cdForsoegMuligeTilTerminal, "prvForsoegMuligeTilTerminal");
    MK(cdForsoegITerminal, "prvForsoegiterminal");
    MK(cdForsoegTilTerminalAlleAar, "prvForsoegTilTerminalAlleAar");
    MK(cdMasterlog, "prvMasterlog");
    MK(cdDetailLog, "prvDetaillog");
    // The norm copies have no provider; loadNorms fills them through the common module. Their
    // names all contain "Norm", which keeps them out of recovery, out of the save loops and out of
    // setHostaarLock's read-only switch.
    for (auto [member, name] :
         std::initializer_list<std::pair<ClientDataSet**, const char*>>{{&m_cdNorm01, "cdNorm01"},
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
                                                                        {&m_cdNorm16, "cdNorm16"},
                                                                        {&m_cdNorm27, "cdNorm27"},
                                                                        {&m_cdNorm27_Lu, "cdNorm27_Lu"},
                                                                        {&m_cdNorm32, "cdNorm32"},
                                                                        {&m_cdNorm34, "cdNorm34"},
                                                                        {&m_cdNorm35, "cdNorm35"},
                                                                        {&m_cdNormPostnr, "cdNormPostnr"},
                                                                        {&m_cdNorm03_06, "cdNorm03_06"},
                                                                        {&m_cdNorm03_06_lu, "cdNorm03_06_lu"},
                                                                        {&m_cdNormNiveau, "cdNormNiveau"}})
        make(*member, name, QString());
#undef MK
}

// The datasets that follow the current trial. kardexBeforeScroll saves them in this order and
// stops at the first refusal; kardexAfterScroll closes each and gives it the new trial's id.
// cdOrg_st1 is not listed: it follows its cdOrg_stof row instead.
QList<ClientDataSet*> TdtmMain::detailDataSets() const
{
    return {m_cdGrundopl, m_cdfsDesign, m_cdDesign,  m_cdDesignLog, m_cdNotater, m_cdMarkbeh,  m_cdorg50notater,
            m_cdOrg_stof, m_cdFakbet,   m_cdMaaltid, m_cdMaalparm,  m_cdFb,      m_cdAktivitet};
}

// --- parameters --------------------------------------------------------------------

void TdtmMain::declareParams()
{
    using remote::ParamDirection;
    // Creates the named parameter and sets its value. A default QVariant leaves the parameter
    // null.
    auto p = [](ClientDataSet* ds, const char* name, FieldType type, const QVariant& value = QVariant()) {
        ds->params().createParam(QLatin1String(name), type).setValue(value);
    };
    // Starting values shared by many parameters. Where wireEvents installs a filler, the value is
    // replaced at each open.
    const QVariant unitDesign(18), yearDesign(QStringLiteral("2001")), langDesign(QStringLiteral("da"));
    p(m_cdKardex, "pHostaar", FieldType::String, yearDesign);
    for (const char* n : {"FagOmr", "PlanNr", "FagOmr_2", "PlanNr_2"})
        p(m_cdKardex, n, FieldType::String, QStringLiteral("1"));
    for (const char* n : {"pTvknr", "pTvknr_2", "pTvknr_3", "pPlanidTvknr", "pPlanidTvknr_2"})
        p(m_cdKardex, n, FieldType::Integer, unitDesign);
    p(m_cdKardex, "pLanguageId", FieldType::String, langDesign);
    for (ClientDataSet* ds : {m_cdForsvrt, m_cdFsGrupper, m_cdAdrNumre})
        p(ds, "pTvkNr", FieldType::Integer, unitDesign);
    p(m_cdGrundopl, "pkardexId", FieldType::Integer, 0);
    p(m_cdGrundopl, "pLanguageId", FieldType::String, langDesign);
    // These twelve take the trial id under "pKardexid", the name kardexAfterScroll sets and cdFb's
    // filler uses.
    for (ClientDataSet* ds : {m_cdMarkbeh, m_cdorg50notater, m_cdOrg_stof, m_cdfsDesign, m_cdDesign, m_cdDesignLog,
                              m_cdFakbet, m_cdFb, m_cdNotater, m_cdAktivitet, m_cdMaaltid, m_cdMaalparm})
        p(ds, "pKardexid", FieldType::Integer, 0);
    p(m_cdOrg_st1, "pOrg_stof_id", FieldType::Integer, 0);
    for (ClientDataSet* ds : {m_cdFakbet, m_cdFb, m_cdNotater})
        p(ds, "pLanguageId", FieldType::String, langDesign);
    p(m_cdFb, "pFaknr", FieldType::Integer);
    p(m_cdForsbeh_language, "pForsbehId", FieldType::Integer, 0);
    p(m_cdForsbeh_language, "pUserId", FieldType::Integer, 0);
    // Starts at 1; the filler replaces it with RealLanguageId before every open.
    p(m_cdMaalparm, "pLanguage_id", FieldType::Integer, 1);
    for (ClientDataSet* ds :
         {m_cdParcmaalTemplate, m_cdLedmaalTemplate, m_cdForsmaalTemplate, m_cdLedfraParcmaal, m_cdLedfraLedmaal})
        p(ds, "pMaalparm_id", FieldType::Integer, 0);
    p(m_cdNotater_language, "pNotaterId", FieldType::Integer, 0);
    p(m_cdNotater_language, "pUserId", FieldType::Integer, 0);
    p(m_cdNotaterFoto, "pNotaterId", FieldType::Integer, 0);
    p(m_cdMaalparmAktivitet, "pKardexId", FieldType::Integer, 0);
    p(m_cdMaalparmAktivitet, "pMaaltid", FieldType::String);
    p(m_cdForsbehAktivitet, "pKardexId", FieldType::Integer, 0);
    p(m_cdForsbehAktivitet, "pBehtid", FieldType::String);
    p(m_cdAktivitetFlyt, "pAktivitetId", FieldType::Integer, 0);
    p(m_cdForsbehAktivitet, "pLanguageId", FieldType::String, langDesign);
    p(m_cdAktivitetTekster, "pLanguageId", FieldType::String, langDesign);
    // The only parameter declared with a Result direction. The week list's other parameters start
    // null, and the page and the filler supply them.
    m_cdUgeplan->params().createParam(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, ParamDirection::Result);
    p(m_cdUgeplan, "@tvk_nr", FieldType::Integer);
    p(m_cdUgeplan, "@hostaar", FieldType::String);
    p(m_cdUgeplan, "@aar", FieldType::Integer);
    p(m_cdUgeplan, "@ugenr", FieldType::Integer);
    p(m_cdUgeplan, "@languageId", FieldType::String);
    for (ClientDataSet* ds : {m_cdBasetidlighed, m_cdTotalAktivitet}) {
        p(ds, "pTvkNr", FieldType::Integer, unitDesign);
        p(ds, "pLanguageId", FieldType::String, langDesign);
        p(ds, "pHostaar", FieldType::String, yearDesign);
    }
    p(m_cdKardex_Forholdstalsled, "pkardexId", FieldType::Integer, 0);
    p(m_cdTerminaler, "pTvkNr", FieldType::Integer, unitDesign);
    for (const char* n : {"pHostAar", "pLanguageId"})
        p(m_cdForsoegTilTerminal, n, FieldType::String);
    p(m_cdForsoegTilTerminal, "pTvknr", FieldType::Integer);
    p(m_cdForsoegTilTerminal, "pTerminal_id", FieldType::Integer);
    p(m_cdForsoegMuligeTilTerminal, "pTvkNr", FieldType::Integer);
    p(m_cdForsoegMuligeTilTerminal, "pHostAar", FieldType::String);
    p(m_cdForsoegMuligeTilTerminal, "pTerminal_id", FieldType::Integer);
    p(m_cdForsoegMuligeTilTerminal, "pTerminal_id_2", FieldType::Integer);
    p(m_cdForsoegMuligeTilTerminal, "pLanguageId", FieldType::String);
    p(m_cdForsoegITerminal, "pTerminal_id", FieldType::Integer);
    p(m_cdForsoegTilTerminalAlleAar, "pTerminal_id", FieldType::Integer);
    p(m_cdForsoegTilTerminalAlleAar, "pLanguageId", FieldType::String, langDesign);
    p(m_cdMasterlog, "pTvkNr", FieldType::Integer, unitDesign);
    p(m_cdDetailLog, "pMasterlogid", FieldType::Integer, 0);
    p(m_cdDetailLog, "pLanguageId", FieldType::String, langDesign);
}

// --- connection ----------------------------------------------------------------------

void TdtmMain::ensureConnected()
{
    // Opens only when not yet connected; opening runs afterConnect, which sends the login values.
    // Every server call and open in the module goes through here first.
    if (!m_con->connected()) m_con->open(); // runs afterConnect
}

void TdtmMain::afterConnect()
{
    // The session values go on the connection before it is published as the register server, so
    // the server is never handed out without them.
    passLoginValues(*m_con, m_oprind);
    dtmCommon->setRegisterServer(m_con.get());
}

// Sets the language, country, user, konsNr and origin as connection properties. It then logs the
// connect through the common server under the "Tovelund" name. The connection is a parameter, so
// the same values can be passed to another server.
void TdtmMain::passLoginValues(remote::IAppServer& con, const QString& oprind)
{
    con.setProperty(QStringLiteral("languageId"), dtmCommon->languageId());
    con.setProperty(QStringLiteral("countryId"), dtmCommon->countryId());
    con.setProperty(QStringLiteral("userId"), dtmCommon->userId());
    con.setProperty(QStringLiteral("konsNr"), dtmCommon->konsNr());
    con.setProperty(QStringLiteral("maalOpr"), oprind);
    dtmCommon->scCommon()->call(QStringLiteral("logDbConnect"), {QStringLiteral("Tovelund")});
}

// --- current trial ---------------------------------------------------------------------

int TdtmMain::CurrentKardexId() const
{
    // A closed list is an error, not an empty answer. An empty list, or a row whose id is still 0,
    // gives -1, so callers test for a value above 0.
    if (!m_cdKardex->active()) throw EAssertionFailed("CurrentKardexId: the trial list is not open");
    if (m_cdKardex->isEmpty()) return -1;
    const int id = m_cdKardex->fieldByName(QStringLiteral("id")).asInteger();
    return id == 0 ? -1 : id;
}

QString TdtmMain::designLogFile() const
{
    // The file name is appended with no separator of its own, so the directory text is expected to
    // end in one.
    return Paths::localDataDir() + QStringLiteral("lattixDesign.log");
}
QString TdtmMain::designTabFile() const
{
    return Paths::localDataDir() + QStringLiteral("design.txt");
}

// Stops at the first refused save and leaves the later datasets unsaved. Both callers then throw
// EAbort.
bool TdtmMain::saveDetailsBeforeLeaving()
{
    for (ClientDataSet* ds : detailDataSets())
        if (holdsChanges(ds) && !updateDataset(ds)) return false;
    return true;
}

// Guards leaving a trial. The list's own row is saved, then each detail dataset. Any refusal
// throws EAbort, which cancels the scroll and keeps the cursor on the trial with the edits. After
// that a pending changed-trial mark is sent for the trial being left.
void TdtmMain::kardexBeforeScroll()
{
    // Read before any save, so the log names the trial being left; CurrentKardexId is called only
    // on a non-empty list.
    const int id = m_cdKardex->isEmpty() ? -1 : CurrentKardexId();
    dtmCommon->log(QStringLiteral("TdtmMain.cdKardexBeforeScroll dtmMain.CurrentKardexId = %1").arg(id));
    // A refused save keeps the user on the trial with the edits (the reconcile has told why).
    {
        // Marks the list's own save as running inside its scroll, so updateDataset defers a reread
        // instead of refreshing the list mid-scroll. The scope guard restores the previous value
        // even when the save throws, and a nested scroll keeps the outer value.
        const bool was = m_inKardexScroll;
        m_inKardexScroll = true;
        const auto restore = qScopeGuard([this, was] { m_inKardexScroll = was; });
        if (!updateDataset(m_cdKardex)) throw EAbort();
    }
    if (!saveDetailsBeforeLeaving()) throw EAbort();
    // fsAendret is raised by edits to this trial's rows. The mark is sent while the cursor is
    // still on the trial, since asInt reads the current row.
    if (fsAendret) {
        updateGlobDato(asInt(m_cdKardex, "id"));
        fsAendret = false;
    }
    if (OnKardexBeforeScroll) OnKardexBeforeScroll(this);
    dtmCommon->log(QStringLiteral("Done TdtmMain.cdKardexBeforeScroll dtmMain.CurrentKardexId = %1").arg(id));
}

// Retargets every detail dataset to the new trial. Each is closed and given the new id but not
// reopened here; a page reopens it on demand through its beforeOpen hook. On an empty list the id
// is 0.
void TdtmMain::kardexAfterScroll()
{
    const int id = asInt(m_cdKardex, "id");
    dtmCommon->log(QStringLiteral("TdtmMain.cdKardexAfterScroll dtmMain.CurrentKardexId = %1").arg(id));
    for (ClientDataSet* ds : detailDataSets()) {
        // Never drop unsaved edits: such a dataset stays open on its trial.
        if (holdsChanges(ds) && !updateDataset(ds)) {
            dtmCommon->log(QStringLiteral("%1 keeps unsaved changes and stays open").arg(ds->objectName()));
            continue;
        }
        ds->close();
        ds->paramByName(QStringLiteral("pKardexid")).setValue(id);
        // Rows that do not carry their trial (a note just added) are kept under this one.
        ds->setProperty(kRecoveryTrialProperty, id);
    }
    if (OnKardexAfterScroll) OnKardexAfterScroll(this);
    dtmCommon->log(QStringLiteral("Done TdtmMain.cdKardexAfterScroll dtmMain.CurrentKardexId = %1").arg(id));
}

// --- saving ------------------------------------------------------------------------------

namespace {
// The list is read again once the step that found a trial gone has unwound (a refused scroll, a
// dropped notice), so the row leaves the screen at the message, not at the person's next click.
void kardexRereadSoon(TdtmMain* d)
{
    // A zero-delay single shot runs after the current event handling has returned. With d as the
    // context object, Qt drops the call if the module is destroyed first.
    QTimer::singleShot(0, d, [d] {
        runGuarded([d] {
            ClientDataSet* k = d->cdKardex();
            // Skipped while a row of the list is being edited or inserted. refreshKardex saves the
            // list before it rereads.
            if (k->active() && k->state() == DataSetState::Browse) d->refreshKardex();
        });
    });
}
} // namespace

// True when there is nothing to send or every change was applied; false when the server refused a
// change and the reconcile handled it. A closed or null dataset counts as saved.
bool TdtmMain::updateDataset(ClientDataSet* ds)
{
    if (!ds || !ds->active()) return true;
    const bool editing = ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert;
    if (!editing && ds->changeCount() == 0) return true;
    // Posts a row still in edit or insert, which may raise its field checks. The log is counted
    // again after the post, since the post may leave nothing to send.
    ds->checkBrowseMode();
    if (ds->changeCount() == 0) return true;
    ensureConnected();
    // Cleared before the apply so that only a reconcile during this apply can point it at ds.
    m_rowGoneIn = nullptr;
    // Zero refused changes is success. Any other count means the reconcile handled at least one
    // refusal, and the result is false.
    if (ds->applyUpdates(0) == 0) return true;
    // A row another person deleted: the reconcile told the person and dropped the change, so the page's
    // rows are read again to show what is stored, not the gone row with the dropped value. Under the
    // list's own scroll the scroll stays refused and the list is read once the scroll has unwound.
    if (m_rowGoneIn == ds && ds->changeCount() == 0 && ds->state() == DataSetState::Browse &&
        showsStoredAfterRefusal(ds)) {
        // Inside the list's own scroll the reread waits until the scroll has unwound. Otherwise
        // the dataset is refreshed now, which refreshDataset allows only because its log is empty
        // and it is in browse state.
        if (ds == m_cdKardex && m_inKardexScroll)
            kardexRereadSoon(this);
        else
            refreshDataset(ds);
    }
    return false;
}

// The pages' row lists a person types into. The basic data keep a refused edit on screen (the list is read
// only after a save that went through); the measurement page and the design read their own again.
bool TdtmMain::showsStoredAfterRefusal(const ClientDataSet* ds) const
{
    // Returns true for the trial list and the pages' row lists named here. A refused save on any
    // other dataset keeps its rows as typed.
    for (const ClientDataSet* shown : {m_cdKardex, m_cdMarkbeh, m_cdorg50notater, m_cdOrg_stof, m_cdOrg_st1, m_cdFakbet,
                                       m_cdFb, m_cdNotater, m_cdAktivitet})
        if (ds == shown) return true;
    return false;
}

// Walks every server dataset of the trial, in creation order. A refused save returns false and is
// not an error here. A lost socket or an abort ends the loop at once. Any other error is kept, and
// the first one is thrown as a user message after the loop, so one dataset's failure does not keep
// the rest from being sent.
void TdtmMain::updateAllDataset()
{
    // Read before the loop, so the changed-trial mark names the trial that was current when saving
    // began.
    const int id = asInt(m_cdKardex, "id");
    QString firstError;
    for (ClientDataSet* ds : std::as_const(m_components)) {
        // In-memory datasets (the measurement grids) have nowhere to save to.
        if (ds->providerName().isEmpty() || !isTrialDataSet(ds) || !ds->active()) continue;
        try {
            updateDataset(ds);
        } catch (const remote::SocketError&) {
            throw; // the connection is gone: the caller restarts
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            if (firstError.isEmpty()) firstError = QString::fromUtf8(e.what());
        }
    }
    // Sent after the loop, because afterApply may raise fsAendret for any dataset applied in it.
    if (fsAendret) {
        updateGlobDato(id);
        fsAendret = false;
    }
    if (!firstError.isEmpty()) throw EAbortWithUserMessage(firstError);
}

// Like updateAllDataset, but stops at the first refused save. That dataset and the ones after it
// stay open. Each dataset that saved is closed. Exceptions pass to the caller, and the pending
// changed-trial mark is sent even after a refusal.
bool TdtmMain::updateAndCloseAllDataset()
{
    const int id = asInt(m_cdKardex, "id");
    bool ok = true;
    for (ClientDataSet* ds : std::as_const(m_components)) {
        if (ds->providerName().isEmpty() || !isTrialDataSet(ds) || !ds->active()) continue;
        if (!updateDataset(ds)) {
            ok = false;
            break;
        }
        ds->close();
    }
    if (fsAendret) {
        updateGlobDato(id);
        fsAendret = false;
    }
    return ok;
}

void TdtmMain::refreshDataset(ClientDataSet* ds)
{
    // Never refreshes a closed dataset, or one with an edit, insert or change log pending.
    if (!ds || !ds->active() || holdsChanges(ds)) return;
    ensureConnected();
    ds->refresh();
}

// Returns false and leaves the list as it is when its own save is refused.
bool TdtmMain::refreshKardex()
{
    if (!updateDataset(m_cdKardex)) return false;
    refreshDataset(m_cdKardex);
    return true;
}

// Sends the changed-trial mark for one trial. A lost socket passes unchanged. A database or
// server-method error is logged and dropped, and the list is reread soon. Any other remote error
// passes on.
void TdtmMain::updateGlobDato(int kardexId)
{
    ensureConnected();
    try {
        m_con->call(QStringLiteral("updateGlobDato"), {kardexId});
    } catch (const remote::SocketError&) {
        throw;
    } catch (const remote::RemoteError& e) {
        if (e.kind() != remote::ErrorKind::Database && e.kind() != remote::ErrorKind::ServerMethod) throw;
        // Another person moved or deleted the trial: there is nothing of this person's to mark, and the
        // notice is dropped so the person can leave it. The list is read again so it no longer shows it.
        dtmCommon->log(QStringLiteral("updateGlobDato(%1) dropped: %2").arg(kardexId).arg(e.message()));
        kardexRereadSoon(this);
    }
}

// The server decides (its policy holds every write to the same rule); the role rule here only
// disables controls before its answer comes.
bool TdtmMain::getReadOnlyState() const
{
    // A locked year or the server's flag makes everything read-only. Otherwise the role rule
    // compares the login unit with the module's unit. When dtmCommon is gone, the copies taken at
    // construction stand in for it.
    if (m_hostaarLock || m_serverReadOnly) return true;
    const int role = dtmCommon ? dtmCommon->userrole() : m_userrole;
    return remote::readsOnlyShowing(role, dtmCommon ? dtmCommon->loginTvknr() : m_tvknr, m_tvknr);
}

// Asks the server for the first editable year. The years are compared as numbers when both parse
// and as text otherwise: with m_hostaar "2019" and "2020" as the first year, 2019 < 2020 locks the
// year. The server's own read-only state is asked only when the year parses, because a false a
// short-circuits the call.
void TdtmMain::setHostaarLock()
{
    ensureConnected();
    const QString first = m_con->call(QStringLiteral("editFromyear")).toString();
    bool a = false, b = false;
    const int year = m_hostaar.trimmed().toInt(&a), firstYear = first.trimmed().toInt(&b);
    m_hostaarLock = a && b ? year < firstYear : m_hostaar < first;
    m_serverReadOnly = a && m_con->call(QStringLiteral("getReadOnlyState"), {m_hostaar.trimmed()}).toBool();
    const bool ro = getReadOnlyState();
    // Every dataset but the norm copies follows the state, those made read only as well: the
    // server decides what is written, so an open year takes the flag off them too.
    for (ClientDataSet* ds : std::as_const(m_components))
        if (!ds->objectName().contains(QStringLiteral("Norm"))) ds->setReadOnly(ro);
}

// Clears the flag and restarts the wait, so a save comes only a full interval after the last edit
// or typed key. The keep-alive is reset too.
void TdtmMain::onEditStarts()
{
    m_dataToUpdate = false;
    m_tmUpdateData->stop();
    m_tmUpdateData->start();
    dtmCommon->resetTmKeepAlive();
}

// Only raises the flag. The data are sent on the next successful keep-alive, over a connection
// just shown to answer.
void TdtmMain::tmUpdateDataTimer()
{
    m_dataToUpdate = true;
}

// Does nothing until the auto-save tick has raised the flag. After a send the timer stops and the
// flag is cleared. After a lost socket or an abort the flag stays raised, so the next keep-alive
// tries again. After a data error it is cleared, and nothing is tried until the next edit restarts
// the wait.
void TdtmMain::KeepAliveOk(TdtmCommon*)
{
    if (!m_dataToUpdate) return;
    // The value still in an editor goes with the save; one that is not yet acceptable
    // skips this save without a word, and the next tick tries again.
    if (beforeAutoSave && !beforeAutoSave()) return;
    try {
        updateAllDataset();
        m_tmUpdateData->stop();
        // Shown only when showid is on and a message handler is set. The time is the service
        // clock's, in the locale's short format.
        if (dtmCommon->showid() && onShowMessage) {
            onShowMessage(tr(QStringLiteral("string.autoSaveSendt"),
                             QStringLiteral("Alle ikke gemte ændringer sendt til server kl:")) +
                          u' ' + QLocale().toString(Services::clock().now().time(), QLocale::ShortFormat));
        }
        m_dataToUpdate = false;
    } catch (const remote::SocketError&) {
        // Only a lost connection restarts the program; the recovery file keeps the changes.
        dtmCommon->restartPCvl();
    } catch (const EAbort&) {
        // A restart is under way.
    } catch (const std::exception& e) {
        // A data error is shown; the changes stay in their change logs for the next save.
        m_tmUpdateData->stop();
        m_dataToUpdate = false;
        const auto* withMessage = dynamic_cast<const ENonFatalError*>(&e);
        Services::prompt().error(withMessage ? withMessage->message() : QString::fromUtf8(e.what()));
    }
}

ReconcileAction TdtmMain::reconcile(ClientDataSet& ds, const dataset::ReconcileError& e, dataset::ReconcileRow* row)
{
    // The standard reconcile decides first; this method only adjusts its answer.
    const ReconcileAction action = standardReconcile(ds, e, row);
    // A row another person deleted: the person was told and the change dropped (see updateDataset).
    if (e.code == 1 && e.current.isEmpty() && action == ReconcileAction::Cancel) m_rowGoneIn = &ds;
    // The trial list's row is re-read in place (the stored values come with the refusal): re-reading
    // the whole list would leave the trial, and the pages with it, in the middle of their save.
    if (&ds == m_cdKardex && action == ReconcileAction::Refresh) return ReconcileAction::Cancel;
    return action;
}

// Called after any watched dataset applies updates. It raises fsAendret, which the scroll and save
// paths turn into one updateGlobDato call, and aktivitetNeedUpdate.
void TdtmMain::markChanged(ClientDataSet&)
{
    fsAendret = true;
    aktivitetNeedUpdate = true;
}

// One counter per dataset. operator[] creates an entry at 0, which is seeded to kFirstTempKey.
// Every call then pre-increments, so the first new row gets kFirstTempKey+1 and the next
// kFirstTempKey+2. afterOpen resets the counter for the datasets it is wired on.
int TdtmMain::nextTempKey(ClientDataSet* ds)
{
    int& k = m_tempKeys[ds];
    if (k == 0) k = kFirstTempKey;
    return ++k;
}

// Closes and reopens the notes, with 200 ms pauses through the sleeper service, so the row the
// server just added is read in. It then moves to that row and puts it in edit. If an id is given
// and not found, the list stays open on whatever row it is on and a user message is thrown.
void TdtmMain::ReEditLastAddedNotat(int notatId)
{
    if (m_cdNotater->active()) m_cdNotater->close();
    Services::sleeper().sleepMs(200);
    ensureConnected();
    m_cdNotater->open();
    Services::sleeper().sleepMs(200);
    // Newest last is the server's order, but another person may have added a note since this one:
    // the id the server gave decides which row is this person's.
    if (notatId > 0) {
        if (!m_cdNotater->locate(QStringLiteral("id"), notatId))
            throw EAbortWithUserMessage(
                tr(QStringLiteral("string.notatIkkeFundet"), QStringLiteral("Notatet blev ikke fundet på serveren.")));
    } else {
        m_cdNotater->last();
    }
    Services::sleeper().sleepMs(200);
    m_cdNotater->edit();
}

// Each page maps to its own code. A value outside the listed cases gets the Notater page's code.
QString TdtmMain::notatLsnnr(TNotatSide side)
{
    switch (side) {
    case TNotatSide::Forsoegsliste:
        return QStringLiteral("320015");
    case TNotatSide::Grundopl:
        return QStringLiteral("320008");
    case TNotatSide::Grundbeh:
        return QStringLiteral("320007");
    case TNotatSide::Design:
        return QStringLiteral("320004");
    case TNotatSide::Forsbeh:
        return QStringLiteral("320003");
    case TNotatSide::Maalinger:
        return QStringLiteral("320011");
    case TNotatSide::Notater:
        return QStringLiteral("320006");
    case TNotatSide::Statistik:
        return QStringLiteral("320012");
    }
    return QStringLiteral("320006");
}

int TdtmMain::addNotat(TNotatSide side)
{
    return addNotat(notatLsnnr(side));
}

// Asks the server to add a note to the current trial, and aborts when there is none (id 0 or -1).
// The list is reopened on the new row in edit, today's date at midnight and the page code are
// stamped, and the id read from the row is returned. The row is left in edit for the caller to
// post, or to drop through cancelNewNotat.
int TdtmMain::addNotat(const QString& lsnnr)
{
    const int kardexId = CurrentKardexId();
    if (kardexId <= 0) Abort(); // no current trial: nothing to note
    ensureConnected();
    const int made = m_con->call(QStringLiteral("addNotat"), {kardexId}).toInt();
    ReEditLastAddedNotat(made);
    const int id = m_cdNotater->fieldByName(QStringLiteral("id")).asInteger();
    m_cdNotater->fieldByName(QStringLiteral("DATO")).setValue(QDateTime(Services::clock().now().date(), QTime(0, 0)));
    if (!lsnnr.isEmpty()) m_cdNotater->fieldByName(QStringLiteral("lsnnr")).setValue(lsnnr);
    return id;
}

// The local edit and change log are dropped before the server row is deleted. The reopen then
// reads the list without the note and has nothing pending to keep.
void TdtmMain::cancelNewNotat(int notatId)
{
    if (m_cdNotater->active()) {
        m_cdNotater->cancel();
        m_cdNotater->cancelUpdates();
    }
    ensureConnected();
    m_con->call(QStringLiteral("deleteNotat"), {notatId});
    if (m_cdNotater->active()) {
        m_cdNotater->close();
        m_cdNotater->open();
    }
}

QString TdtmMain::tr(const QString& key, const QString& def) const
{
    // Every text of this module goes through dtmMainText with its key and its design text.
    return dtmMainText(key, def);
}

void TdtmMain::addStringsTranslation()
{
    // Active only in the common module's add-translate mode. Each harvested text is registered
    // under this module's object name, "dtmMain".
    if (!dtmCommon || !dtmCommon->addTranslateMode()) return;
    for (const auto& [key, text] : harvestTexts())
        addTransLation(objectName(), key, text);
}

// Lists the keys tr is called with across the module, so the translation mode can register them
// with their design texts.
QList<std::pair<QString, QString>> TdtmMain::harvestTexts()
{
    // Every message of the module with its Danish design text.
    return {
        {QStringLiteral("string.fejlMaalefladeUgyldig"), QString::fromUtf8(kMaalfladUgyldig)},
        {QStringLiteral("string.fejlMaalefladeMangler"), QString::fromUtf8(kMaalfladMangler)},
        {QStringLiteral("string.ugyldigMaaleDato"), QString::fromUtf8(kUgyldigMaaleDato)},
        {QStringLiteral("string.terminalNrGraenser"), QString::fromUtf8(kTerminalNrGraenser)},
        {QStringLiteral("string.ikkeEtTal"), QStringLiteral("\"%1\" er ikke et gyldigt tal.")},
        {QStringLiteral("string.OutOfRangeExceptionMessageBegin"),
         QStringLiteral("Indtastning skal være et gyldigt tal mellem")},
        {QStringLiteral("string.OutOfRangeExceptionMessageMiddle"), QStringLiteral("og")},
        {QStringLiteral("string.OutOfRangeExceptionMessageEnd"),
         QStringLiteral("Tryk evt. ESC, for at annullere indtasting.")},
        {QStringLiteral("string.AndenNoegleExceptionMessage"),
         QStringLiteral("Alternative key is already used in country")},
        {QStringLiteral("string.stadiumPrefix"), QStringLiteral("St")},
        {QStringLiteral("string.datoPrefix"), QStringLiteral("Dato")},
        {QStringLiteral("string.laeserForsoegsliste"), QStringLiteral("Læser forsøgsliste")},
        {QStringLiteral("string.laeserMaaleparametre"), QStringLiteral("Læser måleparametre")},
        {QStringLiteral("string.autoSaveSendt"), QStringLiteral("Alle ikke gemte ændringer sendt til server kl:")},
        {QStringLiteral("string.notatIkkeFundet"), QStringLiteral("Notatet blev ikke fundet på serveren.")},
    };
}

// --- events ---------------------------------------------------------------------------------

void TdtmMain::wireEvents()
{
    // Every server dataset connects on first use and reconciles alike.
    for (ClientDataSet* ds : std::as_const(m_components)) {
        // In-memory datasets get neither hook: they never open against a server and never
        // reconcile.
        if (ds->providerName().isEmpty()) continue;
        // The default hook only connects. The helper below replaces it for datasets whose
        // parameters need filling, and it keeps the connect step first.
        ds->beforeOpen = [this](ClientDataSet&) { ensureConnected(); };
        ds->onReconcileError = [this](ClientDataSet& d, const dataset::ReconcileError& e, dataset::ReconcileRow& r) {
            return reconcile(d, e, &r);
        };
    }
    // Installs a beforeOpen that connects and then runs fill. It replaces the plain hook set in
    // the loop above.
    auto beforeOpen = [this](ClientDataSet* ds, std::function<void(ClientDataSet&)> fill) {
        ds->beforeOpen = [this, fill](ClientDataSet& d) {
            ensureConnected();
            fill(d);
        };
    };
    auto setP = [](ClientDataSet& d, const char* name, const QVariant& v) {
        d.paramByName(QLatin1String(name)).setValue(v);
    };

    beforeOpen(m_cdKardex, [this](ClientDataSet&) {
        // getKardexCount writes the count into the second argument. The progress bar's length is a
        // fifth of it: 1000 trials give 200. The year sent is whatever pHostaar holds at this
        // open.
        QVariantList args{m_cdKardex->paramByName(QStringLiteral("pHostaar")).value(), 0};
        m_con->invoke(QStringLiteral("getKardexCount"), args);
        if (onStartProgress)
            onStartProgress(args.value(1).toInt() / 5,
                            tr(QStringLiteral("string.laeserForsoegsliste"), QStringLiteral("Læser forsøgsliste")));
    });
    m_cdKardex->beforeScroll = [this](ClientDataSet&) { kardexBeforeScroll(); };
    m_cdKardex->afterScroll = [this](ClientDataSet&) { kardexAfterScroll(); };
    beforeOpen(m_cdGrundopl, [setP](ClientDataSet& d) { setP(d, "pLanguageId", dtmCommon->languageId()); });
    m_cdGrundopl->afterScroll = [this](ClientDataSet&) {
        if (OnGrundoplAfterScroll) OnGrundoplAfterScroll(this);
    };
    // Uses the id of the current cdOrg_stof row, or 0 when that list is closed or empty.
    beforeOpen(m_cdOrg_st1, [this, setP](ClientDataSet& d) { setP(d, "pOrg_stof_id", asInt(m_cdOrg_stof, "id")); });
    beforeOpen(m_cdFb, [this, setP](ClientDataSet& d) { setP(d, "pKardexid", asInt(m_cdKardex, "id")); });
    beforeOpen(m_cdForsbeh_language, [this, setP](ClientDataSet& d) {
        setP(d, "pForsbehId", asInt(m_cdFb, "forsbeh_id"));
        setP(d, "pUserId", dtmCommon->userId());
    });
    beforeOpen(m_cdMaalparm, [this, setP](ClientDataSet& d) {
        // The count is asked for only while the trial list is open, and it too is divided by 5 for
        // the progress bar.
        if (m_cdKardex->active()) {
            const int n = m_con->call(QStringLiteral("getMaalparmCount"), {asInt(m_cdKardex, "id")}).toInt();
            if (onStartProgress)
                onStartProgress(
                    n / 5, tr(QStringLiteral("string.laeserMaaleparametre"), QStringLiteral("Læser måleparametre")));
        }
        setP(d, "pLanguage_id", dtmCommon->RealLanguageId());
    });
    beforeOpen(m_cdNotater_language, [this, setP](ClientDataSet& d) {
        setP(d, "pNotaterId", asInt(m_cdNotater, "id"));
        setP(d, "pUserId", dtmCommon->userId());
    });
    beforeOpen(m_cdNotaterFoto, [this, setP](ClientDataSet& d) { setP(d, "pNotaterId", asInt(m_cdNotater, "id")); });
    beforeOpen(m_cdMaalparmAktivitet, [this, setP](ClientDataSet& d) {
        setP(d, "pKardexId", asInt(m_cdKardex, "id"));
        // An empty Maaltid is sent when no activity row is current.
        setP(d, "pMaaltid",
             m_cdAktivitet->active() && !m_cdAktivitet->isEmpty() ? str(*m_cdAktivitet, "Maaltid") : QString());
    });
    beforeOpen(m_cdForsbehAktivitet, [this, setP](ClientDataSet& d) {
        setP(d, "pKardexId", asInt(m_cdKardex, "id"));
        setP(d, "pBehtid",
             m_cdAktivitet->active() && !m_cdAktivitet->isEmpty() ? str(*m_cdAktivitet, "MtBet") : QString());
    });
    // The weekly plan's unit and language are the module's own; the page sets the week.
    beforeOpen(m_cdUgeplan, [this, setP](ClientDataSet& d) {
        setP(d, "@tvk_nr", m_tvknr);
        setP(d, "@languageId", dtmCommon->languageId());
        // The year is filled from m_hostaar only while @hostaar is null, so a year the page set is
        // kept.
        if (d.paramByName(QStringLiteral("@hostaar")).isNull()) setP(d, "@hostaar", m_hostaar);
    });
    for (ClientDataSet* ds : {m_cdBasetidlighed, m_cdTotalAktivitet})
        beforeOpen(ds, [this, setP](ClientDataSet& d) { setP(d, "pHostaar", m_hostaar); });
    beforeOpen(m_cdKardex_Forholdstalsled,
               [this, setP](ClientDataSet& d) { setP(d, "pkardexId", asInt(m_cdKardex, "id")); });
    for (ClientDataSet* ds :
         {m_cdTerminaler, m_cdMasterlog, m_cdForsoegMuligeTilTerminal, m_cdForsvrt, m_cdFsGrupper, m_cdAdrNumre})
        beforeOpen(ds, [this, setP](ClientDataSet& d) { setP(d, "pTvkNr", m_tvknr); });
    // Each master row reopens its detail log with the row's id. On an empty master the detail
    // stays closed.
    m_cdMasterlog->afterScroll = [this](ClientDataSet&) {
        m_cdDetailLog->close();
        m_cdDetailLog->paramByName(QStringLiteral("pmasterlogid")).setValue(asInt(m_cdMasterlog, "id"));
        if (!m_cdMasterlog->isEmpty()) m_cdDetailLog->open();
    };
    // Leaving a cdOrg_stof row saves its application rows first. A refusal throws EAbort, which
    // keeps the cursor on the row; a successful save closes them.
    m_cdOrg_stof->beforeScroll = [this](ClientDataSet&) {
        if (m_cdOrg_st1->active()) {
            m_cdOrg_st1->checkBrowseMode();
            if (!updateDataset(m_cdOrg_st1)) throw EAbort(); // the applications stay with their row
            m_cdOrg_st1->close();
        }
    };
    // Reopens the applications for the new row unless they still hold changes.
    m_cdOrg_stof->afterScroll = [this](ClientDataSet&) {
        if (!m_cdOrg_stof->isEmpty() && !holdsChanges(m_cdOrg_st1)) {
            m_cdOrg_st1->close();
            m_cdOrg_st1->open();
        }
    };
    m_cdMarkbeh->afterScroll = [this](ClientDataSet& d) {
        // Filters the norm by the year and the first two characters of LSNNR: "12345" filters by
        // "12".
        if (!d.isEmpty()) dtmCommon->setFilterNorm03_06(m_cdNorm03_06, m_hostaar, str(d, "LSNNR").left(2), -1);
    };
    // Each scroll restarts the single-shot wait, so only the last of a run reaches
    // OnAktivitetAfterScroll.
    m_cdAktivitet->afterScroll = [this](ClientDataSet&) {
        m_tmWaitAktivitet->stop();
        m_tmWaitAktivitet->start();
    };
    // The server's stage dates hold until the activities are read again (the earliness may have changed).
    connect(m_cdAktivitet, &ClientDataSet::aboutToReset, this, [this] { m_stadiumDatoer.clear(); });
    // Both a reset and a close empty the stage-date cache, so reread activities ask the server
    // again.
    m_cdAktivitet->afterClose = [this](ClientDataSet&) { m_stadiumDatoer.clear(); };

    // Temporary keys restart at each open.
    for (ClientDataSet* ds : {m_cdForsvrt, m_cdFsGrupper, m_cdNotater, m_cdMarkbeh, m_cdOrg_st1, m_cdOrg_stof})
        ds->afterOpen = [this](ClientDataSet& d) { m_tempKeys[&d] = kFirstTempKey; };

    // New-row defaults.
    auto set = [](ClientDataSet& d, const char* f, const QVariant& v) { d.fieldByName(QLatin1String(f)).setValue(v); };
    // A new entry gets the module's unit, a temporary id from nextTempKey and aktiv "Ja".
    m_cdForsvrt->onNewRecord = [this, set](ClientDataSet& d) {
        set(d, "tvk_nr", m_tvknr);
        set(d, "id", nextTempKey(&d));
        set(d, "aktiv", QStringLiteral("Ja"));
    };
    m_cdFsGrupper->onNewRecord = [this, set](ClientDataSet& d) {
        set(d, "Tvk_nr", m_tvknr);
        set(d, "id", nextTempKey(&d));
    };
    m_cdNotater->onNewRecord = [this, set](ClientDataSet& d) {
        set(d, "kardex_id", asInt(m_cdKardex, "id"));
        set(d, "id", nextTempKey(&d));
    };
    m_cdMarkbeh->onNewRecord = [this, set](ClientDataSet& d) {
        set(d, "kardex_id", asInt(m_cdKardex, "id"));
        set(d, "DATO", QDateTime(Services::clock().now().date(), QTime(0, 0)));
        set(d, "OMFANG", QStringLiteral("350003"));
        set(d, "id", nextTempKey(&d));
    };
    // Takes the current trial's id but no temporary key, unlike the other lists here.
    m_cdOrg_stof->onNewRecord = [this, set](ClientDataSet& d) { set(d, "kardex_id", asInt(m_cdKardex, "id")); };
    m_cdOrg_st1->onNewRecord = [this, set](ClientDataSet& d) {
        set(d, "org_stof_id", asInt(m_cdOrg_stof, "id"));
        set(d, "id", nextTempKey(&d));
    };
    m_cdTerminaler->onNewRecord = [this, set](ClientDataSet& d) { set(d, "tvk_nr", m_tvknr); };
    // Filled after the insert instead of in onNewRecord, with the current trial's id.
    m_cdKardex_Forholdstalsled->afterInsert = [this, set](ClientDataSet& d) {
        set(d, "kardex_id", asInt(m_cdKardex, "id"));
    };
    // Any insert into the measurement grids aborts, so rows reach them only by code.
    for (ClientDataSet* grid : {m_cdParcMaalGrid, m_cdLedmaalGrid, m_cdForsmaalGrid})
        grid->beforeInsert = [](ClientDataSet&) { throw EAbort(); }; // the grids never gain rows through the user

    // Datasets that save themselves after each post.
    for (ClientDataSet* ds : {m_cdForsvrt, m_cdFsGrupper})
        ds->afterPost = [this](ClientDataSet& d) {
            // Re-read also when the refusal dropped the change (the row is gone on the server);
            // a change still pending is kept for the person to mend.
            if (updateDataset(&d) || d.changeCount() == 0) refreshDataset(&d);
        };
    // Each post of a measurement parameter saves it at once; the result of the save is not
    // checked.
    holdScrollWhilePosting(*m_cdMaalparm, [this](ClientDataSet& d) { updateDataset(&d); });
    m_cdOrg_stof->beforePost = [](ClientDataSet& d) {
        // PLOVAAR comes from plovAar of the year and PLOVTID. An empty answer is stored as null,
        // not as an empty string.
        const QString y = plovAar(str(d, "AAR"), str(d, "PLOVTID"));
        d.fieldByName(QStringLiteral("PLOVAAR")).setValue(y.isEmpty() ? QVariant() : QVariant(y));
    };
    // Saved through the common module's updateDataset, not this module's.
    m_cdOrg_stof->afterPost = [](ClientDataSet& d) { dtmCommon->updateDataset(&d); };
    m_cdOrg_st1->beforePost = [this](ClientDataSet& d) {
        // The year comes from the parent cdOrg_stof row, and is empty when that list is closed or
        // empty.
        const QString aar = m_cdOrg_stof->active() && !m_cdOrg_stof->isEmpty() ? str(*m_cdOrg_stof, "AAR") : QString();
        const QString y = plovAar(aar, str(d, "UDB_TID"));
        d.fieldByName(QStringLiteral("UDB_AAR")).setValue(y.isEmpty() ? QVariant() : QVariant(y));
    };
    m_cdOrg_st1->afterPost = [this](ClientDataSet& d) {
        // Refreshed only when the common module reports that the save went through.
        if (dtmCommon->updateDataset(&d)) refreshDataset(&d);
    };

    // Changed-trial notice.
    for (ClientDataSet* ds :
         {m_cdGrundopl, m_cdParcmaalTemplate, m_cdMaalparm, m_cdMaaltid, m_cdDesign, m_cdLedmaalTemplate,
          m_cdForsmaalTemplate, m_cdNotater, m_cdMarkbeh, m_cdorg50notater, m_cdOrg_stof, m_cdOrg_st1, m_cdFakbet,
          m_cdFb, m_cdNotaterFoto, m_cdKardex_Forholdstalsled})
        ds->afterApply = [this](ClientDataSet& d) { markChanged(d); };
    // Changing any of these four trial-list fields raises fsAendret, even before the row is saved.
    for (const char* f : {"egetnr", "LBNR", "forsvrt_id", "forsoegsgruppe_id"})
        m_cdKardex->fieldByName(QLatin1String(f)).onChange = [this](Field&) { fsAendret = true; };

    // An edit starts the auto-save chain; a new row is an edit too.
    for (ClientDataSet* ds : {m_cdKardex,
                              m_cdForsvrt,
                              m_cdFsGrupper,
                              m_cdGrundopl,
                              m_cdMaalparm,
                              m_cdMaaltid,
                              m_cdDesign,
                              m_cdfsDesign,
                              m_cdNotater,
                              m_cdMarkbeh,
                              m_cdorg50notater,
                              m_cdOrg_stof,
                              m_cdOrg_st1,
                              m_cdFakbet,
                              m_cdFb,
                              m_cdTerminaler,
                              m_cdForsoegTilTerminal,
                              m_cdForsoegMuligeTilTerminal,
                              m_cdForsoegITerminal,
                              m_cdDesignLog,
                              m_cdAktivitet,
                              m_cdNotaterFoto,
                              m_cdKardex_Forholdstalsled}) {
        // beforeEdit is replaced outright. beforeInsert is set only when empty, so a hook already
        // installed is kept.
        ds->beforeEdit = [this](ClientDataSet&) { onEditStarts(); };
        if (!ds->beforeInsert) ds->beforeInsert = [this](ClientDataSet&) { onEditStarts(); };
    }

    // Field checks.
    for (ClientDataSet* ds : {m_cdMaalparm, m_cdNotater, m_cdMarkbeh, m_cdFb}) {
        // A null date passes. A date later than the service clock's now throws EDateInFuture.
        ds->fieldByName(QStringLiteral("DATO")).onValidate = [this](Field&, const QVariant& v) {
            if (!v.isNull() && v.toDateTime() > Services::clock().now())
                throw EDateInFuture(tr(QStringLiteral("Dato kan ikke være nyere end dags dato"),
                                       QStringLiteral("Dato kan ikke være nyere end dags dato")));
        };
    }
    // An empty key is accepted without asking the server. Otherwise the server checks it against
    // the current trial, and CurrentKardexId throws if the list is closed.
    m_cdGrundopl->fieldByName(QStringLiteral("AndenNoegle")).onValidate = [this](Field&, const QVariant& v) {
        const QString key = v.toString().trimmed();
        if (key.isEmpty()) return;
        if (!IsAndenNoegleOk(CurrentKardexId(), key))
            throw EAbortWithUserMessage(tr(QStringLiteral("string.AndenNoegleExceptionMessage"),
                                           QStringLiteral("Alternative key is already used in country")));
    };
    m_cdTerminaler->fieldByName(QStringLiteral("nr")).onValidate = [](Field&, const QVariant& v) {
        checkTerminalNr(v.toInt());
    };
    m_cdMaalparm->fieldByName(QStringLiteral("MAALFLAD")).onSetText = setMaalfladText;
    // Setting a plan stage clears the plan date, so calcAktivitet's first lookup goes by the stage
    // alone. The date's read-only flag is lifted only for the clear and then restored.
    m_cdAktivitet->fieldByName(QStringLiteral("PlanStadium")).onChange = [](Field& f) {
        if (f.asString().isEmpty()) return;
        Field& plan = f.dataSet()->fieldByName(QStringLiteral("PlanDato"));
        const bool ro = plan.readOnly();
        plan.setReadOnly(false);
        plan.clear();
        plan.setReadOnly(ro);
    };

    // Calculated fields.
    m_cdKardex->onCalcFields = [](ClientDataSet& d) {
        // Each icon is 1 when its source field reads exactly "Ja", else 0.
        for (auto [icon, src] :
             std::initializer_list<std::pair<const char*, const char*>>{{"GrundoplOKIcon", "grundoplOK"},
                                                                        {"MarkbehOKIcon", "markbehOK"},
                                                                        {"fsDesignOKIcon", "DES_GODK"},
                                                                        {"ForsbehOKIcon", "forsbehOK"}})
            d.fieldByName(QLatin1String(icon)).setValue(str(d, src) == u"Ja" ? 1 : 0);
    };
    m_cdGrundopl->onCalcFields = [](ClientDataSet& d) {
        double sum = 0;
        for (const char* f : {"FSTSKKR", "forstsk", "FORSTSK_EFT", "FSTSKKR_EFT"})
            sum += d.fieldByName(QLatin1String(f)).asFloat();
        d.fieldByName(QStringLiteral("forstskIalt")).setValue(sum);
    };
    m_cdDesign->onCalcFields = [](ClientDataSet& d) {
        const QString type = str(d, "PARCTYPE");
        QString name;
        // A type other than ALM is looked up by name with "_A" removed: "XY_A" is looked up as
        // "XY". ALM rows are named from their four level factors, passed from LF4 down to LF1.
        if (type != u"ALM") {
            QString code = type;
            name = dtmCommon->getPartypeName(code.remove(QStringLiteral("_A")));
            // A type without a text shows its own code rather than a placeholder.
            if (name.startsWith(u'<') && name.endsWith(u'>')) name = type;
        } else {
            name = TdtmCommon::getLednavn(
                d.fieldByName(QStringLiteral("LF4")).asInteger(), d.fieldByName(QStringLiteral("LF3")).asInteger(),
                d.fieldByName(QStringLiteral("LF2")).asInteger(), d.fieldByName(QStringLiteral("LF1")).asInteger());
        }
        d.fieldByName(QStringLiteral("Lednavn")).setValue(name);
    };
    m_cdLedmaalGrid->onCalcFields = [](ClientDataSet& d) {
        d.fieldByName(QStringLiteral("Lednavn"))
            .setValue(TdtmCommon::getLednavn(
                d.fieldByName(QStringLiteral("LF4")).asInteger(), d.fieldByName(QStringLiteral("LF3")).asInteger(),
                d.fieldByName(QStringLiteral("LF2")).asInteger(), d.fieldByName(QStringLiteral("LF1")).asInteger()));
        // Every row of this grid is shown as ALM.
        d.fieldByName(QStringLiteral("Parctype")).setValue(QStringLiteral("ALM"));
    };
    m_cdParcMaalGrid->onCalcFields = [](ClientDataSet& d) {
        // Without the common module the column is left as it is.
        if (!dtmCommon) return;
        QVariant v;
        try {
            const QString c = dtmCommon->countryId();
            // The plot column depends on the country: DK reads Parcnr, NO RuteNr and SE INTNR. Any
            // other country leaves v null. If reading the country or a field throws, Parcnr is
            // used. A non-null value is stored as text.
            if (c == u"DK")
                v = d.fieldByName(QStringLiteral("Parcnr")).value();
            else if (c == u"NO")
                v = d.fieldByName(QStringLiteral("RuteNr")).value();
            else if (c == u"SE")
                v = d.fieldByName(QStringLiteral("INTNR")).value();
        } catch (const std::exception&) {
            v = d.fieldByName(QStringLiteral("Parcnr")).value();
        }
        d.fieldByName(QStringLiteral("ParcnrRuteNr")).setValue(v.isNull() ? QVariant() : QVariant(v.toString()));
    };
    m_cdMaaltid->onCalcFields = [this](ClientDataSet& d) {
        d.fieldByName(QStringLiteral("mtbet")).setValue(getMaaltidBetegnelse(&d));
    };
    m_cdFb->onCalcFields = [this](ClientDataSet& d) { calcFb(d); };
    m_cdAktivitet->onCalcFields = [this](ClientDataSet& d) { calcAktivitet(d); };

    // What the trial-treatment rows show: shared values only on the first row of a group.
    auto firstOf = [](const Field& f, std::initializer_list<const char*> flags) {
        // True only when every named flag field holds exactly 1.
        for (const char* n : flags)
            if (f.dataSet()->fieldByName(QLatin1String(n)).asInteger() != 1) return false;
        return true;
    };
    m_cdFb->fieldByName(QStringLiteral("LEDNR")).onGetText = [firstOf](const Field& f, QString& text, bool) {
        // The level number shows only on the first row of its treatment, dose and sekmid groups.
        if (!firstOf(f, {"isFirstforsbeh_id", "isFirstforsdos_id", "isFirstsekmid_id"})) text.clear();
    };
    for (const char* n : {"BEH_NR", "UDFOERT", "DATO", "STADIUM", "fb_ok", "behtid"}) {
        const QString name = QLatin1String(n);
        m_cdFb->fieldByName(name).onGetText = [firstOf, name](const Field& f, QString& text, bool) {
            // Shown only on the first row of its dose and sekmid groups. There UDFOERT "Nej" reads
            // "X", fb_ok "Ja" reads "Ö", and other values of those two read blank.
            if (!firstOf(f, {"isFirstforsdos_id", "isFirstsekmid_id"})) {
                text.clear();
            } else if (name == u"UDFOERT") {
                text = f.asString() == u"Nej" ? QStringLiteral("X") : QString();
            } else if (name == u"fb_ok") {
                text = f.asString() == u"Ja" ? QStringLiteral("Ö") : QString();
            }
        };
    }
    for (const char* n : {"forsdos_mgd", "forsdos_lsnnavn", "forsdos_enhed"})
        m_cdFb->fieldByName(QLatin1String(n)).onGetText = [firstOf](const Field& f, QString& text, bool) {
            // Dose values show only on the first row of their sekmid group.
            if (!firstOf(f, {"isFirstsekmid_id"})) text.clear();
        };
}

void TdtmMain::calcFb(ClientDataSet& d)
{
    // Fills the name and unit for both the dose code and the sekmid code. A code shorter than two
    // characters, or a norm that is not open, leaves both null.
    for (const char* prefix : {"forsdos", "sekmid"}) {
        const QString p = QLatin1String(prefix);
        const QString code = d.fieldByName(p + QStringLiteral("_lsnnr")).asString();
        QVariant name, unit;
        if (code.size() > 1) {
            const QChar c = code.at(1);
            // The code's second character picks the norm: "A1B" reads cdNorm01, "A2B" reads
            // cdNorm02, and any other character reads cdNorm03_06_lu, by its lsnnavn.
            ClientDataSet* norm = c == u'1' ? m_cdNorm01 : c == u'2' ? m_cdNorm02 : m_cdNorm03_06_lu;
            const QString nameField = norm == m_cdNorm03_06_lu ? QStringLiteral("lsnnavn") : QStringLiteral("lsnbet");
            if (norm->active()) {
                name = norm->lookup(QStringLiteral("lsnnr"), code, nameField);
                // The unit is looked up only in a norm that has an enhed field, and is null
                // otherwise.
                if (norm->findField(QStringLiteral("enhed")))
                    unit = norm->lookup(QStringLiteral("lsnnr"), code, QStringLiteral("enhed"));
            }
        }
        d.fieldByName(p + QStringLiteral("_lsnnavn")).setValue(name);
        d.fieldByName(p + QStringLiteral("_enhed")).setValue(unit);
    }
    // -1 for "Nej", 1 for anything else, empty included.
    d.fieldByName(QStringLiteral("ikkeudfoertindex")).setValue(str(d, "UDFOERT") == u"Nej" ? -1 : 1);
    d.fieldByName(QStringLiteral("behandlingstid")).setValue(str(d, "BEH_NR"));
    d.fieldByName(QStringLiteral("lednavn"))
        .setValue(TdtmCommon::getLednavnFaktor(d.fieldByName(QStringLiteral("FAKNR")).asInteger(),
                                               d.fieldByName(QStringLiteral("LEDNR")).asInteger()));
    // Empty when the page has set no behtidText handler.
    d.fieldByName(QStringLiteral("behtid")).setValue(behtidText ? behtidText(d) : QString());
    // The mark and both crop texts are joined and cut to their first 10 characters.
    d.fieldByName(QStringLiteral("ledAttr"))
        .setValue((dtmCommon->getOptMark(str(d, "OPTMARK")) + dtmCommon->getAfgrDisplayText(str(d, "AfgrNr")) +
                   dtmCommon->getAfgrDisplayText(str(d, "EAfgrNr")))
                      .left(10));
}

void TdtmMain::calcAktivitet(ClientDataSet& d)
{
    // The server dates a planned stage from the crop's development curve and earliness; a planned date is
    // passed as its day number. The activity's own plan comes first, then the trial plan's date and stage,
    // as the week list reckons. Each answer is kept until the activities are read again.
    const int kardexId = d.fieldByName(QStringLiteral("kardex_id")).asInteger();
    // Read as a large integer so that a stored value beyond int range is caught here instead of
    // being cut down.
    const qint64 moved = d.fieldByName(QStringLiteral("UgeFlyt")).asLargeInt();
    auto clear = [&d] {
        for (const char* f : {"Stadium1DatoCal", "ugeCal", "aarCal"})
            d.fieldByName(QLatin1String(f)).clear();
    };
    // Weeks beyond what the field holds (a value stored before it was refused) give no date.
    if (moved > std::numeric_limits<int>::max() || moved < std::numeric_limits<int>::min()) {
        clear();
        return;
    }
    const int weeks = int(moved);
    auto stadiumDato = [&](const char* stageField, const char* dateField) {
        const Field& plan = d.fieldByName(QLatin1String(dateField));
        // Adding 12 hours before taking the date rounds to the nearest day: 2024-03-04 23:00
        // counts as 2024-03-05. A null plan date is passed as day 0.
        const int planDay = plan.isNull() ? 0 : oleDayFromDate(plan.asDateTime().addSecs(12 * 3600).date());
        const QString stage = str(d, stageField);
        // With neither a stage nor a date there is nothing to ask, and 0 counts as no date.
        if (planDay == 0 && stage.isEmpty()) return 0.0;
        // The key holds every input of the server call. Trial 42, stage "", day 45000 and 2 weeks
        // give "42||45000|2", and a repeat of those inputs reuses the answer.
        const QString key = QStringLiteral("%1|%2|%3|%4").arg(kardexId).arg(stage).arg(planDay).arg(weeks);
        auto known = m_stadiumDatoer.constFind(key);
        if (known == m_stadiumDatoer.constEnd()) {
            // A program being restarted asks the server nothing more: a row painted now shows no date.
            if (dtmCommon && dtmCommon->RestartingPCVL()) return 0.0;
            ensureConnected();
            QVariantList args{kardexId, stage, planDay, weeks, 0.0};
            // invoke writes the day number into the fifth argument, which is then cached under the
            // key.
            m_con->invoke(QStringLiteral("getStadiumDato"), args);
            known = m_stadiumDatoer.insert(key, args.value(4).toDouble());
        }
        return *known;
    };
    double found = stadiumDato("PlanStadium", "PlanDato");
    // An answer of 1000 or less from the activity's own plan falls back to the trial plan's
    // Stadium1 and Dato1.
    if (found <= 1000) found = stadiumDato("Stadium1", "Dato1");
    const double day = found;
    // Weeks moved far enough take the date off the calendar: then there is none to show.
    const QDate date = day > 1000 && std::isfinite(day) && day < 3e6 ? dateFromOleDay(day) : QDate();
    // Dates past year 9999, like invalid ones, clear the three fields.
    if (date.isValid() && date.year() <= 9999) {
        d.fieldByName(QStringLiteral("Stadium1DatoCal")).setValue(QDateTime(date, QTime(0, 0)));
        // The ISO week with its own year: 2024-12-30 is week 1 of 2025.
        int isoYear = 0;
        // weekNumber writes the ISO year through its pointer, so the week and its year always
        // agree.
        d.fieldByName(QStringLiteral("ugeCal")).setValue(date.weekNumber(&isoYear));
        d.fieldByName(QStringLiteral("aarCal")).setValue(isoYear);
    } else {
        clear();
    }
}

// --- norm copies, lookups, filters --------------------------------------------------------------

void TdtmMain::loadNorms()
{
    // Each norm is filled through the common module's SmartOpenNorm from the named procedure.
    auto load = [](const char* proc, ClientDataSet* target) { dtmCommon->SmartOpenNorm(QLatin1String(proc), target); };
    load("pcvl_getNorm01", m_cdNorm01);
    load("pcvl_getNorm02", m_cdNorm02);
    // The crop copies are taken after cdNorm02 is loaded, so they can be filtered apart from the
    // source.
    m_cdNorm02Afgr->copyDataFrom(*m_cdNorm02);
    m_cdNorm02EAfgr->copyDataFrom(*m_cdNorm02);
    load("pcvl_getNormSortsgrupper", m_cdNormsortsgrupper);
    load("pcvl_getNorm03", m_cdNorm03);
    load("pcvl_getNorm04", m_cdNorm04);
    load("pcvl_getNorm05", m_cdNorm05);
    load("Pcvl_GetNorm05_groups", m_cdNorm05_groups);
    // The filter is set right after the load and stays until something replaces it.
    m_cdNorm05_groups->setFilter(QStringLiteral("grp>=2"));
    m_cdNorm05_groups->setFiltered(true);
    load("pcvl_getNorm06", m_cdNorm06);
    load("pcvl_getNorm07", m_cdNorm07);
    load("pcvl_getNorm08", m_cdNorm08);
    load("pcvl_getNorm12", m_cdNorm12);
    load("pcvl_getNorm12re", m_cdNorm12re);
    load("pcvl_getNorm13", m_cdNorm13);
    load("pcvl_getNorm14", m_cdNorm14);
    load("pcvl_getNorm16", m_cdNorm16);
    load("pcvl_getNorm27", m_cdNorm27);
    load("pcvl_getNorm32", m_cdNorm32);
    load("pcvl_getNorm34", m_cdNorm34);
    load("pcvl_getNorm35", m_cdNorm35);
    load("pcvl_getPostnr", m_cdNormPostnr);
    load("pcvl_getNorm03_06", m_cdNorm03_06);
    // The lookup copies are taken only after their sources are loaded.
    m_cdNorm03_06_lu->copyDataFrom(*m_cdNorm03_06);
    m_cdNorm07_Lu->copyDataFrom(*m_cdNorm07);
    m_cdNorm27_Lu->copyDataFrom(*m_cdNorm27);
    // The level list comes from the common module's texts, not from a procedure, and is filtered
    // to its niveau group.
    dtmCommon->AssignDiverseTeksterDataTo(m_cdNormNiveau);
    m_cdNormNiveau->setFilter(QStringLiteral("text_group='niveau'"));
    m_cdNormNiveau->setFiltered(true);
    dtmCommon->InitCommonNormer();

    const std::pair<ClientDataSet*, const char*> indexes[] = {{m_cdNorm01, "lsnbet"},
                                                              {m_cdNorm02, "lsnnr"},
                                                              {m_cdNorm02Afgr, "lsnbet"},
                                                              {m_cdNorm02EAfgr, "lsnbet"},
                                                              {m_cdNormsortsgrupper, "progrbet"},
                                                              {m_cdNorm07_Lu, "lsnnr"},
                                                              {m_cdNormPostnr, "postby"},
                                                              {m_cdNorm03_06, "lsnnavn"},
                                                              {m_cdNorm03_06_lu, "lsnnavn"},
                                                              {m_cdNormNiveau, "lsnnr"}};
    // Each copy is indexed on the field its lookups and lists search by.
    for (const auto& [ds, index] : indexes)
        ds->setIndexFieldNames(QLatin1String(index));
}

void TdtmMain::setNormVersion()
{
    // Only a year of digits goes into a filter text.
    bool ok = false;
    // A year that does not parse leaves every filter as it was.
    const int year = m_hostaar.trimmed().toInt(&ok);
    if (!ok) return;
    for (ClientDataSet* ds : std::as_const(m_components)) {
        // Only norm copies that have a startaar field are filtered. The new filter replaces any
        // filter the copy had before.
        if (!ds->objectName().contains(QStringLiteral("Norm")) || !ds->findField(QStringLiteral("startaar"))) continue;
        // For 2021 the text reads "startaar<=2021 and slutaar>=2021", so only rows valid in that
        // year stay visible.
        ds->setFilter(QStringLiteral("startaar<=%1 and slutaar>=%1").arg(year));
        ds->setFiltered(true);
    }
}

void TdtmMain::setFilterAfgrSort(const QString& progrbet)
{
    // With no year set the filter call is skipped and the copy keeps its rows as they are.
    if (!m_hostaar.isEmpty()) dtmCommon->setFilterAfgrSort(m_cdNorm02Afgr, m_hostaar, progrbet);
}
void TdtmMain::setFilterEAfgrSort(const QString& progrbet)
{
    if (!m_hostaar.isEmpty()) dtmCommon->setFilterAfgrSort(m_cdNorm02EAfgr, m_hostaar, progrbet);
}
void TdtmMain::clearFilterAfgrSort()
{
    if (!m_hostaar.isEmpty()) dtmCommon->clearFilterAfgrSort(m_cdNorm02Afgr, m_hostaar);
}
void TdtmMain::clearFilterEAfgrSort()
{
    if (!m_hostaar.isEmpty()) dtmCommon->clearFilterAfgrSort(m_cdNorm02EAfgr, m_hostaar);
}

void TdtmMain::setFilterStadium(const QString& afgrnr)
{
    // A crop without a scale, or one not found, filters by the word "blank".
    const QVariant skala = m_cdNorm01->lookup(QStringLiteral("lsnnr"), afgrnr, QStringLiteral("skala"));
    QString s = skala.isNull() ? QStringLiteral("blank") : skala.toString();
    // Single quotes are doubled so the value stays inside its quoted literal: O'x becomes 'O''x'.
    s.replace(u'\'', QStringLiteral("''"));
    m_cdNorm08->setFilter(QStringLiteral("skala = '%1'").arg(s));
    m_cdNorm08->setFiltered(true);
}

void TdtmMain::setFilterNorm27(int grp)
{
    // The group number is an int, so the filter text holds digits only.
    m_cdNorm27->setFilter(QStringLiteral("grp=%1").arg(grp));
    m_cdNorm27->setFiltered(true);
}

void TdtmMain::InitGrundBehGroupLookupDataSet()
{
    // The lookup handler fills keyFields and resultField through its references for the current
    // language.
    QString keyFields, resultField;
    ClientDataSet* groups =
        TLookupHandler::Instance().GetGrundBehGroupLookupDataSet(dtmCommon->RealLanguageId(), keyFields, resultField);
    m_grundBehGroups = groups;
    // The lookup is set while the dataset is closed. A dataset that was open is reopened
    // afterwards, and a closed one stays closed.
    const bool open = m_cdMarkbeh->active();
    if (open) m_cdMarkbeh->close();
    m_cdMarkbeh->fieldByName(QStringLiteral("GroupDisplayTextLookup"))
        .setLookup(QStringLiteral("LSNNR"), groups, keyFields, resultField);
    if (open) m_cdMarkbeh->open();
}

namespace {
QString lookupText(ClientDataSet* ds, const char* key, const QString& value, const char* result)
{
    // Empty when the norm is closed or no row matches.
    if (!ds->active()) return QString();
    const QVariant v = ds->lookup(QLatin1String(key), value, QLatin1String(result));
    return v.isNull() ? QString() : v.toString();
}
} // namespace

QString TdtmMain::getVaernName(const QString& lsnnr) const
{
    return lookupText(m_cdNorm34, "lsnnr", lsnnr, "lsnbet");
}
QString TdtmMain::getVaernLsnnr(const QString& lsnbet) const
{
    return lookupText(m_cdNorm34, "lsnbet", lsnbet, "lsnnr");
}
int TdtmMain::getVaernNr(const QString& lsnnr) const
{
    // An empty or non-numeric answer gives 0.
    return lookupText(m_cdNorm34, "lsnnr", lsnnr, "vaernnr").toInt();
}
QString TdtmMain::getPostBy(const QString& postnr) const
{
    return lookupText(m_cdNormPostnr, "postnr", postnr, "postby");
}
QString TdtmMain::getMtBetNr(const QString& lsnbet) const
{
    return lookupText(m_cdNorm13, "lsnbet", lsnbet, "lsnnr");
}

QString TdtmMain::getSortsGruppe() const
{
    // Empty when the trial list is closed or has no row.
    if (!m_cdKardex->active() || m_cdKardex->isEmpty()) return QString();
    return lookupText(m_cdNorm01, "lsnnr", str(*m_cdKardex, "AFGRNR"), "progrbet");
}

bool TdtmMain::isKvadratforsoeg() const
{
    // With no basic-data row the lookup is made with an empty number.
    const QString forsnr =
        m_cdGrundopl->active() && !m_cdGrundopl->isEmpty() ? str(*m_cdGrundopl, "FORSNR") : QString();
    const QVariant kode = m_cdNorm12->lookup(QStringLiteral("lsnnr"), forsnr, QStringLiteral("parcford_kode"));
    // True when the trial's number has no code in cdNorm12, or when its code is 3.
    return kode.isNull() || kode.toInt() == 3;
}

// Builds the label with a leading space. stadium1 "12", stadium2 "14", a date and an mtbetlu of
// "x" give " St. 12-14 Dato <date> x" when the prefixes translate to St and Dato; "_" stands where
// a prefix has no translation.
QString TdtmMain::getMaaltidBetegnelse(ClientDataSet* cd) const
{
    QString s;
    const QString st1 = str(*cd, "stadium1"), st2 = str(*cd, "stadium2");
    if (!st1.isEmpty()) {
        s += u' ' + tr(QStringLiteral("string.stadiumPrefix"), QStringLiteral("_")) + QStringLiteral(". ") + st1;
        if (!st2.isEmpty()) s += u'-' + st2;
    }
    const Field& dato = cd->fieldByName(QStringLiteral("dato1"));
    if (!dato.isNull())
        s += u' ' + tr(QStringLiteral("string.datoPrefix"), QStringLiteral("_")) + u' ' +
             dataset::typedDateText(dato.asDateTime().date());
    const Field& lu = cd->fieldByName(QStringLiteral("mtbetlu"));
    if (!lu.isNull()) s += u' ' + lu.asString();
    return s;
}

void TdtmMain::cdParcmaalTemplateVAERDIGetText(const Field& f, QString& text) const
{
    // With no handler, or no measurement point for the field, the text is left as the caller gave
    // it.
    const TMp* mp = NodeDataHandler ? NodeDataHandler(f) : nullptr;
    if (mp) text = measurementText(*mp, f.value());
}

void TdtmMain::cdParcmaalTemplateVAERDISetText(Field& f, const QString& text) const
{
    const TMp* mp = NodeDataHandler ? NodeDataHandler(f) : nullptr;
    if (!mp) {
        f.setValue(text.trimmed().isEmpty() ? QVariant() : QVariant(QLocale().toDouble(text.trimmed())));
        return;
    }
    const QVariant v = measurementValueFromText(*mp, text, f.displayLabel());
    // The value parsed by the measurement point is turned back into text and read again through
    // the locale. A null result stores null.
    f.setValue(v.isNull() ? QVariant() : QVariant(QLocale().toDouble(v.toString())));
}

void TdtmMain::attachValueTextHandlers(Field& f)
{
    // Hooks a value field to the two methods above, so display and entry go through the field's
    // measurement point.
    f.onGetText = [this](const Field& field, QString& text, bool) { cdParcmaalTemplateVAERDIGetText(field, text); };
    f.onSetText = [this](Field& field, const QString& text) { cdParcmaalTemplateVAERDISetText(field, text); };
}

int TdtmMain::GetKardexDesignTypeId(int kardexId)
{
    // The trial id goes to the database function as a bound parameter.
    return dtmCommon->GetDBFunctionValue(QStringLiteral("dbo.fnGetKardexDesignTypeId(:kardexId)"), {kardexId}).toInt();
}

void TdtmMain::getDesignDimentions(int& antrk, int& antparc)
{
    ensureConnected();
    // The current trial's id goes in; the second and third arguments carry the sizes in and come
    // back filled by invoke.
    QVariantList args{asInt(m_cdKardex, "id"), antrk, antparc};
    m_con->invoke(QStringLiteral("getDesignDimensions"), args);
    antrk = args.value(1).toInt();
    antparc = args.value(2).toInt();
}

bool TdtmMain::IsAndenNoegleOk(int kardexId, const QString& andenNoegle)
{
    const QString key = andenNoegle.trimmed();
    // A blank key is accepted without asking the database.
    if (key.isEmpty()) return true;
    // The key goes as a bound value, never into the statement text.
    return dtmCommon
        ->GetDBFunctionValue(QStringLiteral("dbo.GetIsNewAndenNoegleOk(:kardexId, :andenNoegle)"), {kardexId, key})
        .toBool();
}

} // namespace fennaro

#include "moc_TdtmMain.cpp"
