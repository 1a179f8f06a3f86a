// The trial-plan data module and main window against a real stand-in server:
// the plan list's choices and filter, saving with temporary ids, reconcile that
// refuses the scroll and the close, the keep-alive save and the read-only lock.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "LookupHandler.h"
#include "Paths.h"
#include "Patience.h"
#include "RemoteErrors.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TestDoubles.h"
#include "TpBasicTreatmentsPage.h"
#include "TpMain.h"
#include "TpMessageKeys.h"
#include "TpPlanOps.h"
#include "TpRowsModel.h"
#include "TpTreatments.h"
#include "TpTrialTreatmentsPage.h"
#include "Translation.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

class CountingPlanRestarter final : public IRestarter {
public:
    int restarts = 0;
    void restart() override { ++restarts; }
};

class TrialPlan : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt, nullptr, &m_clock, &m_sleeper);
    }
    void TearDown() override
    {
        m_tp.reset();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }

    void login(const QString& user)
    {
        m_tp.reset();
        m_dm.reset();
        m_dm = std::make_unique<TdtmCommon>(QStringList{QStringLiteral("showid")});
        m_dm->setRestarter(&m_restarter);
        m_dm->testLogin(user, QStringLiteral("demo"));
        m_tp = std::make_unique<TdtmTrialPlan>();
        m_tp->connectTrialPlan();
    }

    // The list of a unit, year and subject area, on the plan with the id (0: the first).
    void list(int tvk, const QString& year, int fagomr, int planid = 0)
    {
        m_tp->ChangeTvknr(tvk);
        m_tp->ChangeHostaar(year);
        m_tp->ChangeFagomraade(fagomr);
        if (planid) {
            ASSERT_TRUE(m_tp->gotoPlan(planid));
        }
    }

    // Runs fn on the plan module of a second login of the user.
    void otherPlanSession(const QString& user, const std::function<void(remote::SharedConnection&)>& fn)
    {
        TdtmCommon* mine = dtmCommon;
        {
            TdtmCommon other({});
            other.testLogin(user, QStringLiteral("demo"));
            auto con = other.makeSharedConnection(QStringLiteral("rdmMidasTrialPlan"));
            con->open();
            fn(*con);
        }
        dtmCommon = mine;
    }

    // What the server holds now: a fresh read of a provider on the plan connection.
    std::unique_ptr<ClientDataSet> serverRows(const QString& provider, const QString& param, int value)
    {
        auto d = std::make_unique<ClientDataSet>();
        d->setRemoteServer(m_tp->shConTrialPlan());
        d->setProviderName(provider);
        d->params().createParam(param, remote::FieldType::Integer).setValue(value);
        d->open();
        return d;
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    FakeClock m_clock;
    RecordingSleeper m_sleeper;
    std::unique_ptr<ScopedServices> m_services;
    CountingPlanRestarter m_restarter;
    std::unique_ptr<TdtmCommon> m_dm;
    std::unique_ptr<TdtmTrialPlan> m_tp;
};

TEST_F(TrialPlan, UnitsYearsAndSubjectAreasComeFromTheSession)
{
    const struct {
        const char* user;
        QList<int> units;
    } cases[] = {{"bent", {11}}, {"eva", {11, 12}}, {"finn", {11, 12, 21, 31}}, {"ola", {21}}, {"sven", {31}}};
    for (const auto& c : cases) {
        login(QLatin1String(c.user));
        QList<int> units;
        for (const TpChoice& u : m_tp->trivelsksEnheder())
            units.append(u.number);
        EXPECT_EQ(units, c.units) << c.user;
    }
    login(QStringLiteral("bent"));
    const QStringList years = m_tp->ChangeTvknr(11);
    EXPECT_EQ(years.first(), QStringLiteral("2023"));
    EXPECT_EQ(TdtmTrialPlan::chooseYear(years, QStringLiteral("1999"), QStringLiteral("2026")), QStringLiteral("2026"));
    EXPECT_EQ(
        TdtmTrialPlan::chooseYear({QStringLiteral("2023"), QStringLiteral("2024")}, QString(), QStringLiteral("2026")),
        QStringLiteral("2024"));
    EXPECT_EQ(m_tp->fagomraader().size(), 3);
    // A unit outside the user's reach is refused by the server.
    EXPECT_THROW(m_tp->ChangeTvknr(21), remote::ServerMethodError);
}

// The plan's connection is its own: its connect step passes the login values and logs the module
// once, however often the module asks for it, and again for a new module connection.
TEST_F(TrialPlan, ItsConnectionLogsTheModuleOnceAndAgainWhenMadeAnew)
{
    auto logged = [this] {
        return m_server
            .storedValue(QStringLiteral("SELECT count(*) FROM db_connect_log WHERE module_name = ?"),
                         {QStringLiteral("Forsøgsplanlægning")})
            .toInt();
    };
    login(QStringLiteral("bent"));
    list(11, QStringLiteral("2025"), 1);
    m_tp->connectTrialPlan();
    EXPECT_EQ(logged(), 1);
    EXPECT_TRUE(m_tp->shConTrialPlan()->connected());
    login(QStringLiteral("bent"));
    EXPECT_EQ(logged(), 2);
}

TEST_F(TrialPlan, ListFiltersByPredicateAndHasARowOnTheLastPlan)
{
    login(QStringLiteral("bent"));
    list(11, QStringLiteral("2026"), 1);
    ClientDataSet* l = m_tp->cdTplist();
    ASSERT_EQ(l->recordCount(), 4); // with the plan of trial 010012601-001
    // A title with a quote filters like any other.
    ASSERT_TRUE(l->locate(QStringLiteral("plannr"), QStringLiteral("010112603")));
    m_tp->filterListOnCurrent(QStringLiteral("titel"));
    EXPECT_EQ(l->recordCount(), 1);
    EXPECT_TRUE(m_tp->listActions(0, 0).remFilter);
    m_tp->removeListFilter();
    EXPECT_EQ(l->recordCount(), 4);
    // After moving to the last plan the list still has a current row.
    l->last();
    l->next();
    EXPECT_TRUE(l->eof());
    const TpListActions a = m_tp->listActions(0, 0);
    EXPECT_TRUE(a.del && a.copy && a.filter);
    // Null values filter to the null rows (plans 010012601, 010112601 and 010112603 are not approved).
    ASSERT_TRUE(l->locate(QStringLiteral("plannr"), QStringLiteral("010112603")));
    m_tp->filterListOnCurrent(QStringLiteral("godkendt"));
    EXPECT_EQ(l->recordCount(), 3);
    m_tp->removeListFilter();
    EXPECT_TRUE(m_tp->searchList(QStringLiteral("0101126"), QStringLiteral("plannr")));
    EXPECT_TRUE(m_tp->searchList(QStringLiteral("vinterhvede, 'sh"), QStringLiteral("plannr")));
    EXPECT_EQ(l->fieldByName(QStringLiteral("id")).asInteger(), 3);
}

TEST_F(TrialPlan, NewRowsGetTemporaryIdsAndTheSaveStampsThePlan)
{
    login(QStringLiteral("bent"));
    list(11, QStringLiteral("2026"), 1, 1);
    ClientDataSet* g = m_tp->cdGrundbehp();
    g->open();
    const int before = g->recordCount();
    for (const char* lsnnr : {"030001", "030002"}) {
        g->append();
        g->fieldByName(QStringLiteral("LSNNR")).setValue(QLatin1String(lsnnr));
        g->post();
    }
    g->last();
    EXPECT_EQ(g->fieldByName(QStringLiteral("id")).asInteger(), -2147483645);
    g->prior();
    EXPECT_EQ(g->fieldByName(QStringLiteral("id")).asInteger(), -2147483646);
    EXPECT_EQ(g->fieldByName(QStringLiteral("planid_id")).asInteger(), 1);
    EXPECT_EQ(g->fieldByName(QStringLiteral("OMFANG")).asString(), QStringLiteral("350003"));
    m_tp->cdMaaltidp()->open();
    m_tp->cdMaalparmp()->open();
    ClientDataSet* an = m_tp->cdAnalyserP();
    an->open();
    an->append();
    EXPECT_EQ(an->fieldByName(QStringLiteral("id")).asInteger(), -1);
    an->post();
    an->append();
    EXPECT_EQ(an->fieldByName(QStringLiteral("id")).asInteger(), -2);
    an->cancel();

    ASSERT_TRUE(m_tp->updateAllDataset());
    EXPECT_FALSE(m_tp->tpChanged);
    auto rows = serverRows(QStringLiteral("prvGrundbehp"), QStringLiteral("pPlanidId"), 1);
    EXPECT_EQ(rows->recordCount(), before + 2);
    for (rows->first(); !rows->eof(); rows->next())
        EXPECT_GT(rows->fieldByName(QStringLiteral("id")).asInteger(), 0);
    auto plan = serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 1);
    EXPECT_GT(plan->fieldByName(QStringLiteral("GLOBDATO")).asDateTime().date().year(), 2026 - 1);
    EXPECT_NE(plan->fieldByName(QStringLiteral("GLOBDATO")).asDateTime().date(), QDate(2026, 2, 10));
}

TEST_F(TrialPlan, ARefusedSaveKeepsThePlanCurrentAndThePendingFlag)
{
    login(QStringLiteral("bent"));
    list(11, QStringLiteral("2026"), 1, 1);
    ClientDataSet* lang = m_tp->cdPlanId_language();
    m_tp->openPlanRecord();
    ASSERT_TRUE(lang->active());
    const int rowId = lang->fieldByName(QStringLiteral("id")).asInteger();
    lang->edit();
    lang->fieldByName(QStringLiteral("TITEL")).setValue(QStringLiteral("Ny titel"));
    lang->post();
    // Another session removes the row being changed.
    otherPlanSession(QStringLiteral("eva"), [&](remote::SharedConnection& con) {
        con.setProperty(QStringLiteral("tvknr"), 11);
        ClientDataSet d;
        d.setRemoteServer(&con);
        d.setProviderName(QStringLiteral("prvPlandId_language"));
        d.params().createParam(QStringLiteral("pPlanid"), remote::FieldType::Integer).setValue(1);
        d.open();
        ASSERT_TRUE(d.locate(QStringLiteral("id"), rowId));
        d.deleteRecord();
        ASSERT_EQ(d.applyUpdates(0), 0);
    });
    m_tp->tmUpdateDataTimer();
    m_tp->KeepAliveOk(m_dm.get());
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_TRUE(m_prompt.asked.last().text.startsWith(QStringLiteral("En anden bruger har slettet")));
    // The change is dropped, but the save did not go through, so the flag waits for the next one.
    EXPECT_TRUE(m_tp->dataToUpdate());
    m_tp->KeepAliveOk(m_dm.get());
    EXPECT_FALSE(m_tp->dataToUpdate());

    // A refused save refuses the scroll: the plan stays current with its edit.
    m_prompt.asked.clear();
    lang->last();
    const int second = lang->fieldByName(QStringLiteral("id")).asInteger();
    lang->edit();
    lang->fieldByName(QStringLiteral("TITEL")).setValue(QStringLiteral("Endnu en titel"));
    lang->post();
    otherPlanSession(QStringLiteral("eva"), [&](remote::SharedConnection& con) {
        con.setProperty(QStringLiteral("tvknr"), 11);
        ClientDataSet d;
        d.setRemoteServer(&con);
        d.setProviderName(QStringLiteral("prvPlandId_language"));
        d.params().createParam(QStringLiteral("pPlanid"), remote::FieldType::Integer).setValue(1);
        d.open();
        ASSERT_TRUE(d.locate(QStringLiteral("id"), second));
        d.deleteRecord();
        ASSERT_EQ(d.applyUpdates(0), 0);
    });
    m_prompt.answers.enqueue(PromptButton::Ok);
    EXPECT_ANY_THROW(m_tp->cdTplist()->next());
    EXPECT_EQ(m_tp->currentListId(), 1);
}

TEST_F(TrialPlan, KeepAliveSavesAfterTheAutoSaveTimer)
{
    login(QStringLiteral("bent"));
    EXPECT_EQ(m_tp->tmUpdateData()->interval(), 2 * TdtmCommon::kKeepAliveIntervalMs);
    list(11, QStringLiteral("2026"), 1, 2);
    m_tp->openPlanRecord();
    ClientDataSet* p = m_tp->cdPlanId();
    p->edit();
    p->fieldByName(QStringLiteral("ANTGENT")).setValue(6);
    p->post();
    // Before the timer has fired the keep-alive saves nothing.
    m_tp->KeepAliveOk(m_dm.get());
    EXPECT_EQ(p->changeCount(), 1);
    m_tp->tmUpdateData()->setInterval(20);
    m_tp->tmUpdateData()->start();
    m_dm->tmKeepAlive()->setInterval(50);
    m_dm->tmKeepAlive()->start();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return p->changeCount() == 0; }));
    EXPECT_EQ(serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 2)
                  ->fieldByName(QStringLiteral("ANTGENT"))
                  .asInteger(),
              6);
    EXPECT_FALSE(m_tp->dataToUpdate());
    EXPECT_FALSE(m_tp->tmUpdateData()->isActive());
}

TEST_F(TrialPlan, ReadOnlyLockFollowsEveryUnitChangeAndTheServerEnforcesIt)
{
    EXPECT_TRUE(TdtmTrialPlan::readOnlyRule(1, 11, 11));
    EXPECT_TRUE(TdtmTrialPlan::readOnlyRule(3, 12, 12));
    EXPECT_TRUE(TdtmTrialPlan::readOnlyRule(6, 12, 11));
    EXPECT_FALSE(TdtmTrialPlan::readOnlyRule(6, 12, 12));
    EXPECT_FALSE(TdtmTrialPlan::readOnlyRule(2, 11, 11));

    login(QStringLiteral("gitte"));
    list(11, QStringLiteral("2026"), 1, 1);
    EXPECT_TRUE(m_tp->readOnlyState());
    EXPECT_TRUE(m_tp->cdGrundbehp()->readOnly());
    EXPECT_FALSE(m_tp->listActions(0, 0).add);
    // The server refuses the write even when the client lock is bypassed.
    m_tp->setTvknrLock(false);
    m_tp->openPlanRecord();
    ClientDataSet* p = m_tp->cdPlanId();
    p->edit();
    p->fieldByName(QStringLiteral("ANTGENT")).setValue(9);
    p->post();
    EXPECT_ANY_THROW(p->applyUpdates(0));
    p->cancelUpdates();
    // Back in the own unit the lock is lifted.
    list(12, QStringLiteral("2026"), 1);
    EXPECT_FALSE(m_tp->readOnlyState());
    EXPECT_FALSE(m_tp->cdGrundbehp()->readOnly());
    EXPECT_TRUE(m_tp->listActions(0, 0).add);
}

// --- plan operations against the server ----------------------------------------------------

TEST(TrialPlanDesign, ReplicateRowAndFactorChoices)
{
    fennaro::TpDesignType t;
    EXPECT_TRUE(replicateChoices(t).isEmpty());
    t.found = true;
    t.minGent = 2;
    t.maxGent = 4;
    EXPECT_EQ(replicateChoices(t), (QList<int>{2, 3, 4}));
    t.parcFordKode = 3;
    t.maxF1 = 5;
    EXPECT_EQ(replicateChoices(t), QList<int>{5});
    const struct {
        const char* forsnr;
        int f2, antGent;
        QList<int> rows;
    } cases[] = {{"BLOK", 0, 4, {1, 2, 4}},
                 {"BLOK", 0, 6, {1, 2, 3, 6}},
                 {"120124", 3, 2, {3, 6}},
                 {"120124", 3, 1, {3}},
                 {"BLOK", 0, 0, {}}};
    for (const auto& c : cases)
        EXPECT_EQ(rowChoices(QLatin1String(c.forsnr), c.f2, c.antGent), c.rows) << c.forsnr << " " << c.antGent;
    EXPECT_TRUE(factorsComplete(2, {4, 2, 0, 0}));
    EXPECT_FALSE(factorsComplete(2, {4, 0, 0, 0}));
    EXPECT_FALSE(factorsComplete(0, {4, 0, 0, 0}));
}

// A harvest run registers the window's message keys with their Danish texts, each under the
// module that shows it, not only the captions.
TEST(TrialPlanTexts, TheTranslateModeRegistersTheMessageKeys)
{
    TTranslator& t = TTranslator::instance();
    const QList<TLanguageString> rows = t.languageStrings();
    const bool loaded = t.languageStringsLoaded(), mode = t.addTranslateMode();
    const auto restore = qScopeGuard([&] {
        t.closeHarvest();
        t.clearHarvest();
        t.setAddTranslateMode(mode);
        if (loaded)
            t.setLanguageStrings(rows);
        else
            t.closeLanguageStrings();
    });
    t.setLanguageStrings({}); // nothing translated yet: every key is new
    t.setAddTranslateMode(true);
    t.clearHarvest();
    t.openHarvest();
    registerTpMessageKeys();
    QHash<QString, QString> harvested;
    for (const THarvestRow& r : t.harvestRows())
        harvested.insert(r.module + u'/' + r.name, r.text);
    const struct {
        const char* key;
        const char* text;
    } expected[] = {
        {"frmTpMain/string.messageGodkendPlanidIkkeMuligPgaAlpha",
         "Du kan ikke godkende en forsøgsplanen, fordi et alphadesign skal have mellem %d og %d led i faktor 1."},
        {"frmTpMain/string.onlyReadAccess", "Du har kun læseadgang"},
        {"frmTpMain/string.messageDeleteFaktorer", nullptr},
        {"frForsbehp/string.noForstype", nullptr},
        {"frPlanret/string.askDeletePlanret", "Vil du slette ændringsnotater"},
        {"dlgPlanret/string.noteGodkendtPlan", nullptr},
        {"dlAddPlanid/string.msgPlannrBlank", nullptr},
        {"frSkitse/string.sketchContentNotOpened", nullptr},
    };
    for (const auto& e : expected) {
        const QString key = QString::fromUtf8(e.key);
        ASSERT_TRUE(harvested.contains(key)) << e.key;
        if (e.text) {
            EXPECT_EQ(harvested.value(key), QString::fromUtf8(e.text)) << e.key;
        }
    }
    EXPECT_GE(harvested.size(), 100);
    // Outside the translate mode nothing is registered.
    t.clearHarvest();
    t.setAddTranslateMode(false);
    registerTpMessageKeys();
    EXPECT_TRUE(t.harvestRows().isEmpty());
}

TEST_F(TrialPlan, AddCopyAndDeletePlansWithTheServersRules)
{
    login(QStringLiteral("bent"));
    list(11, QStringLiteral("2026"), 1, 1);
    TpPlanOps ops(*m_tp);
    const QStringList offered = ops.plannumre(QStringLiteral("2026"), QStringLiteral("1"), 11);
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_EQ(offered.first(), QStringLiteral("010112604"));
    EXPECT_TRUE(ops.plannrExists(QStringLiteral("010112601")));
    EXPECT_FALSE(ops.plannrExists(offered.first()));

    const int added = ops.addPlanId(offered.first(), QStringLiteral("2026"), 1);
    EXPECT_GT(added, 0);
    m_tp->cdTplist()->refresh();
    EXPECT_TRUE(m_tp->cdTplist()->locate(QStringLiteral("plannr"), offered.first()));
    // The server refuses what the dialog would: a taken or blank number, a unit out of reach.
    EXPECT_THROW(ops.addPlanId(offered.first(), QStringLiteral("2026"), 1), remote::ServerMethodError);
    EXPECT_THROW(ops.addPlanId(QStringLiteral(" "), QStringLiteral("2026"), 1), remote::ServerMethodError);

    // The copy takes the plan's details; the caller's source id is its own.
    int source = 1;
    const int copy = ops.copyPlanId(source, QStringLiteral("010112699"), QStringLiteral("2026"), 1);
    EXPECT_EQ(source, 1);
    auto plan = serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), copy);
    EXPECT_EQ(plan->fieldByName(QStringLiteral("KOPIFRA")).asString(), QStringLiteral("010112601"));
    EXPECT_EQ(plan->fieldByName(QStringLiteral("F1")).asInteger(), 8);
    EXPECT_TRUE(plan->fieldByName(QStringLiteral("GODKENDT")).isNull());
    EXPECT_EQ(serverRows(QStringLiteral("prvGrundbehp"), QStringLiteral("pPlanidId"), copy)->recordCount(), 2);
    EXPECT_EQ(serverRows(QStringLiteral("prvPlandId_language"), QStringLiteral("pPlanid"), copy)->recordCount(), 4);
    EXPECT_EQ(serverRows(QStringLiteral("prvMaaltidp"), QStringLiteral("pPlanidId"), copy)->recordCount(), 2);

    // Plans a later year was extended from cannot be deleted; the new ones can.
    EXPECT_THROW(ops.deletePlanid(9), remote::ServerMethodError);
    ops.deletePlanid(copy);
    ops.deletePlanid(added);
    EXPECT_EQ(serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), copy)->recordCount(), 0);

    // A plan single trials were made from (unit 12, 2025) stays.
    login(QStringLiteral("carla"));
    list(12, QStringLiteral("2025"), 1, 18);
    TpPlanOps carla(*m_tp);
    QVariantList args{18, false};
    m_tp->shConTrialPlan()->invoke(QStringLiteral("forsoegExists"), args);
    ASSERT_TRUE(args.value(1).toBool());
    m_tp->fsExists = true;
    EXPECT_EQ(carla.deleteRefusalKey(), QStringLiteral("string.cannotDeletePlanId"));
    EXPECT_THROW(carla.deletePlanid(18), remote::ServerMethodError);
}

TEST_F(TrialPlan, ApprovalIsStampedByTheServerAndCheckedThere)
{
    login(QStringLiteral("bent"));
    list(11, QStringLiteral("2026"), 1, 1);
    TpPlanOps ops(*m_tp);
    auto text = [](const QString&, const QString& d) { return d; };
    EXPECT_TRUE(ops.acceptRefusal(text).isEmpty());
    ops.acceptPlan(1, QDate(2026, 3, 1));
    EXPECT_TRUE(m_tp->tpLigeGodkendt);
    auto plan = serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 1);
    // The fake client clock says nothing about it: the server's date is today's.
    EXPECT_EQ(plan->fieldByName(QStringLiteral("GODKENDT")).asDateTime().date(), QDate::currentDate());
    EXPECT_EQ(plan->fieldByName(QStringLiteral("FORDDATO")).asDateTime().date(), QDate(2026, 3, 1));
    // The client cannot write the approval itself.
    EXPECT_TRUE(plan->fieldByName(QStringLiteral("GODKENDT")).readOnly());
    // A second approval (another person's list still showed it unapproved) is refused; the first
    // approval and its deadline stay.
    EXPECT_THROW(ops.acceptPlan(1, QDate()), remote::ServerMethodError);
    EXPECT_EQ(serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 1)
                  ->fieldByName(QStringLiteral("FORDDATO"))
                  .asDateTime()
                  .date(),
              QDate(2026, 3, 1));
    // Approved with the date picker cleared: no deadline.
    ops.acceptPlan(3, QDate());
    EXPECT_TRUE(serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 3)
                    ->fieldByName(QStringLiteral("FORDDATO"))
                    .isNull());

    // A plan without levels is refused, in the client and on the server.
    const int empty = ops.addPlanId(QStringLiteral("010112698"), QStringLiteral("2026"), 1);
    m_tp->cdTplist()->refresh();
    ASSERT_TRUE(m_tp->gotoPlan(empty));
    EXPECT_TRUE(ops.acceptRefusal(text).startsWith(QStringLiteral("Du kan ikke godkende en forsøgsplan")));
    EXPECT_THROW(ops.acceptPlan(empty, QDate()), remote::ServerMethodError);

    // Its levels are counted by the server; an alpha design with too few is refused, the message
    // naming both bounds.
    for (int i = 0; i < 3; ++i)
        m_tp->shConTrialPlan()->call(QStringLiteral("addLedtxtp"), {empty, 1});
    ClientDataSet* p = m_tp->cdPlanId();
    p->edit();
    p->fieldByName(QStringLiteral("FORSNR")).setValue(QStringLiteral("ALPHA"));
    p->fieldByName(QStringLiteral("ANTGENT")).setValue(3);
    p->post();
    ASSERT_EQ(p->applyUpdates(0), 0);
    EXPECT_EQ(ops.acceptRefusal(text), QStringLiteral("Du kan ikke godkende en forsøgsplanen, fordi et alphadesign "
                                                      "skal have mellem 6 og 150 led i faktor 1."));
    EXPECT_EQ(p->fieldByName(QStringLiteral("F1")).asInteger(), 3);
    EXPECT_THROW(ops.acceptPlan(empty, QDate()), remote::ServerMethodError);

    // A read-only user is refused by the server.
    login(QStringLiteral("anna"));
    list(11, QStringLiteral("2026"), 1, 3);
    TpPlanOps anna(*m_tp);
    EXPECT_THROW(anna.acceptPlan(3, QDate()), remote::ServerMethodError);
    EXPECT_THROW(anna.addPlanret(3), remote::ServerMethodError);
    EXPECT_THROW(anna.addPlanId(QStringLiteral("010112697"), QStringLiteral("2026"), 1), remote::ServerMethodError);
}

// F1 to F4 are kept by the server with every change of levels, whichever way it came.
TEST_F(TrialPlan, LevelCountsFollowEveryChangeOfLevels)
{
    login(QStringLiteral("bent"));
    list(11, QStringLiteral("2026"), 2, 4);
    remote::SharedConnection* con = m_tp->shConTrialPlan();
    auto counts = [&](int plan) {
        auto p = serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), plan);
        QList<int> out;
        for (const char* f : {"F1", "F2", "F3", "F4"})
            out << p->fieldByName(QLatin1String(f)).asInteger();
        return out;
    };
    // The levels of a factor as the treatments page reads them (their ids, in order).
    auto levelIds = [&](int plan, int faknr) {
        ClientDataSet fb;
        fb.setRemoteServer(con);
        fb.setProviderName(QStringLiteral("prvFb"));
        fb.params().createParam(QStringLiteral("pPlanidId"), remote::FieldType::Integer).setValue(plan);
        fb.params().createParam(QStringLiteral("pFaknr"), remote::FieldType::Integer).setValue(faknr);
        fb.params()
            .createParam(QStringLiteral("pLanguageId"), remote::FieldType::String)
            .setValue(QStringLiteral("da"));
        fb.open();
        QList<int> ids;
        for (fb.first(); !fb.eof(); fb.next())
            if (const int id = fb.fieldByName(QStringLiteral("ledtxtp_id")).asInteger(); !ids.contains(id)) ids << id;
        return ids;
    };
    auto levels = [&](int plan) {
        QList<int> out;
        for (int f = 1; f <= 4; ++f)
            out << int(levelIds(plan, f).size());
        return out;
    };
    ASSERT_EQ(counts(4), (QList<int>{4, 2, 0, 0}));
    ASSERT_EQ(counts(4), levels(4));
    const struct {
        const char* what;
        std::function<void()> run;
        int plan;
        QList<int> expected;
    } steps[] = {
        {"add",
         [&] {
             con->call(QStringLiteral("addLedtxtp"), {4, 1});
         },
         4,
         {5, 2, 0, 0}},
        {"delete", [&] { con->call(QStringLiteral("deleteLedtxtp"), {levelIds(4, 1).last()}); }, 4, {4, 2, 0, 0}},
        {"copy to the end of factor 2",
         [&] {
             con->call(QStringLiteral("pasteButtomLedtxtp"), {4, 2, levelIds(4, 1).first(), false});
         },
         4,
         {4, 3, 0, 0}},
        {"cut before a level of factor 2",
         [&] {
             con->call(QStringLiteral("pasteBeforeLedtxtp"), {levelIds(4, 2).first(), levelIds(4, 1).first(), true});
         },
         4,
         {3, 4, 0, 0}},
        {"cut into another plan",
         [&] {
             con->call(QStringLiteral("pasteButtomLedtxtp"), {1, 1, levelIds(4, 1).first(), true});
         },
         4,
         {2, 4, 0, 0}},
        {"the plan the level went to", [] {}, 1, {9, 0, 0, 0}},
        {"factors above the design type's",
         [&] {
             con->call(QStringLiteral("deleteFaktorerOver"), {4, 1});
         },
         4,
         {2, 0, 0, 0}},
        {"variety import",
         [&] {
             con->call(QStringLiteral("sortImport"), {1, QStringLiteral("2026"), QStringLiteral("1"),
                                                      QStringLiteral("plan1"), QStringLiteral("011")});
         },
         1,
         {2, 0, 0, 0}},
    };
    for (const auto& step : steps) {
        step.run();
        EXPECT_EQ(counts(step.plan), step.expected) << step.what;
        EXPECT_EQ(counts(step.plan), levels(step.plan)) << step.what;
    }
    // A copy of the plan counts its own levels.
    const int copy = TpPlanOps(*m_tp).copyPlanId(4, QStringLiteral("020112699"), QStringLiteral("2026"), 2);
    EXPECT_EQ(counts(copy), (QList<int>{2, 0, 0, 0}));
    // The counts are the server's: a client cannot write them.
    EXPECT_TRUE(serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 4)
                    ->fieldByName(QStringLiteral("F1"))
                    .readOnly());
}

TEST_F(TrialPlan, ExtendMakesBothPlansMultiYearOnce)
{
    login(QStringLiteral("bent"));
    list(11, QStringLiteral("2026"), 1, 1);
    TpPlanOps ops(*m_tp);
    auto state = [&](const char* method, int id) {
        QVariantList args{id, false};
        m_tp->shConTrialPlan()->invoke(QLatin1String(method), args);
        return args.value(1).toBool();
    };
    EXPECT_TRUE(state("sidsteUdfAar", 1)); // a one-year plan is in the last year of its run
    EXPECT_FALSE(state("fleraarigPlan", 1));
    // The proposal uses next year's digits; that number is taken in the demo, so another is used.
    EXPECT_EQ(ops.ForlaengetPlanNrFromPivotPlanId(1), QStringLiteral("010112701"));
    EXPECT_TRUE(ops.plannrExists(QStringLiteral("010112701")));
    EXPECT_EQ(ops.ForlaengetPlanNrFromPivotPlanId(999999), QStringLiteral("FEJL6735/"));
    EXPECT_THROW(ops.forlaengPlan(1, QStringLiteral("010112701")), remote::ServerMethodError);
    const int next = ops.forlaengPlan(1, QStringLiteral("010112790"));
    auto plan = serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), next);
    EXPECT_EQ(plan->fieldByName(QStringLiteral("HOSTAAR")).asString(), QStringLiteral("2027"));
    EXPECT_EQ(plan->fieldByName(QStringLiteral("UDFAAR")).asInteger(), 2);
    EXPECT_EQ(serverRows(QStringLiteral("prvMaaltidp"), QStringLiteral("pPlanidId"), next)->recordCount(), 2);
    EXPECT_TRUE(state("fleraarigPlan", 1));
    EXPECT_TRUE(state("fleraarigPlan", next));
    EXPECT_FALSE(state("sidsteUdfAar", 1));
    EXPECT_TRUE(state("sidsteUdfAar", next));
    // Extended once only, and the plan it was extended from is kept.
    EXPECT_THROW(ops.forlaengPlan(1, QStringLiteral("010112791")), remote::ServerMethodError);
    EXPECT_THROW(ops.deletePlanid(1), remote::ServerMethodError);
}

TEST_F(TrialPlan, ChangeNotesHaveATextPerLanguageAndFactorUpkeep)
{
    login(QStringLiteral("bent"));
    list(11, QStringLiteral("2026"), 2, 5);
    TpPlanOps ops(*m_tp);
    const int note = ops.addPlanret(5);
    EXPECT_GT(note, 0);
    EXPECT_EQ(serverRows(QStringLiteral("prvPlanret_language"), QStringLiteral("pPlanretId"), note)->recordCount(), 4);
    auto notes = serverRows(QStringLiteral("prvPlanret"), QStringLiteral("pPlanidId"), 5);
    notes->last();
    EXPECT_EQ(notes->fieldByName(QStringLiteral("id")).asInteger(), note);
    EXPECT_EQ(notes->fieldByName(QStringLiteral("RETTET")).asDateTime().date(), QDate::currentDate());
    ops.deletePlanret(note);
    EXPECT_EQ(serverRows(QStringLiteral("prvPlanret_language"), QStringLiteral("pPlanretId"), note)->recordCount(), 0);
    EXPECT_THROW(ops.deletePlanret(note), remote::ServerMethodError);

    // From two factors to one: the second factor's levels and names go.
    ops.deleteFaktorerOver(5, 1);
    auto plan = serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 5);
    EXPECT_EQ(plan->fieldByName(QStringLiteral("F2")).asInteger(), 0);
    ops.addFakbetp(5, 2);
    auto names = std::make_unique<ClientDataSet>();
    names->setRemoteServer(m_tp->shConTrialPlan());
    names->setProviderName(QStringLiteral("prvFakbetp_language"));
    names->params().createParam(QStringLiteral("pPlanid_id"), remote::FieldType::Integer).setValue(5);
    names->params().createParam(QStringLiteral("pFaknr"), remote::FieldType::Integer).setValue(2);
    names->open();
    EXPECT_EQ(names->recordCount(), 4);
    ops.checkAddTilskudstekstp(5);
    EXPECT_EQ(
        serverRows(QStringLiteral("prvPlanid_tilskudstekstp_language"), QStringLiteral("pPlanid"), 5)->recordCount(),
        4);
    ops.checkDeleteTilskudstekstp(5);
    EXPECT_EQ(
        serverRows(QStringLiteral("prvPlanid_tilskudstekstp_language"), QStringLiteral("pPlanid"), 5)->recordCount(),
        0);
}

TEST_F(TrialPlan, LockWarningJoinsItsSentences)
{
    login(QStringLiteral("bent"));
    TpPlanOps ops(*m_tp);
    auto text = [](const QString& k, const QString&) { return k; };
    EXPECT_TRUE(ops.lockWarning(text).isEmpty());
    m_tp->fsExists = m_tp->fleraarigPlan = m_tp->tpGodkendt = true;
    EXPECT_EQ(ops.lockWarning(text), QStringLiteral("string.messageForsoegOprettet.\nstring.messageFleraarig.\n"
                                                    "string.messageGodkendt"));
}

TEST_F(TrialPlan, DeviationReportsOfTheCopiedPlan)
{
    login(QStringLiteral("bent"));
    list(11, QStringLiteral("2026"), 1, 1);
    TpPlanOps ops(*m_tp);
    auto label = [](const QString& k) { return k.mid(7, 4); };
    const QString t = ops.deviationReports(1, label);
    EXPECT_TRUE(t.startsWith(QStringLiteral("Info\r\n\r\nSket:\r\nSåning udsat")));
    EXPECT_EQ(t.count(QStringLiteral("\r\n\r\n\r\n")), 1);
    EXPECT_TRUE(ops.deviationReports(2, label).isEmpty());
}

class TrialPlanWindow : public TrialPlan {};

TEST_F(TrialPlanWindow, ListPageSavesOnPageChangeAndRefusesAClose)
{
    login(QStringLiteral("bent"));
    m_tp.reset();
    auto* w = new TfrmTpMain();
    QPointer<TfrmTpMain> guard(w);
    w->show();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return w->dtm()->cdTplist()->active(); }));
    TdtmTrialPlan* tp = w->dtm();
    EXPECT_EQ(tp->tvknr(), 11);
    EXPECT_EQ(tp->hostaar(), QString::number(QDate::currentDate().year()));
    EXPECT_GT(tp->cdTplist()->recordCount(), 0);
    EXPECT_FALSE(w->lblReadOnly->isVisibleTo(w));
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return !w->pnTpName->text().isEmpty(); }));
    // The first plan has a trial made from it: its pages warn that it is locked.
    const auto dialogs = TfrmTpMain::execDialog();
    const auto restore = qScopeGuard([&] { TfrmTpMain::execDialog() = dialogs; });
    TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); }; // the lock warning
    const QString shot = qEnvironmentVariable("FENNARO_TP_SCREENSHOT");
    if (!shot.isEmpty()) w->grab().save(shot);

    // To the basic treatments: the page opens its dataset; an edit is saved on leaving the page.
    w->pgcMain->setCurrentIndex(3);
    ClientDataSet* g = tp->cdGrundbehp();
    ASSERT_TRUE(g->active());
    const auto picker = tpProductPicker();
    tpProductPicker() = [](const TpPickerRequest& r) {
        r.opener->addToBehandling(QStringLiteral("030002")); // the picker's add button, once
        return QString();
    };
    w->action(QStringLiteral("acAdd"))->trigger();
    tpProductPicker() = picker;
    EXPECT_EQ(g->changeCount(), 1);
    w->pgcMain->setCurrentIndex(0);
    EXPECT_EQ(w->pgcMain->currentIndex(), 0);
    EXPECT_EQ(g->changeCount(), 0);

    // A close whose save fails asks; "No" keeps the window and the edit.
    tp->openPlanRecord();
    ClientDataSet* p = tp->cdPlanId();
    p->edit();
    p->fieldByName(QStringLiteral("ANTGENT")).setValue(7);
    p->post();
    // Another user's change of the plan record since it was read makes the save fail with reconcile code 1.
    const int planid = tp->currentListId();
    otherPlanSession(QStringLiteral("eva"), [&](remote::SharedConnection& con) {
        con.setProperty(QStringLiteral("tvknr"), 11);
        ClientDataSet d;
        d.setRemoteServer(&con);
        d.setProviderName(QStringLiteral("prvPlanId"));
        d.params().createParam(QStringLiteral("pPlanid"), remote::FieldType::Integer).setValue(planid);
        d.open();
        d.edit();
        d.fieldByName(QStringLiteral("ANTGENT")).setValue(5);
        d.post();
        ASSERT_EQ(d.applyUpdates(0), 0);
    });
    m_prompt.answers.enqueue(PromptButton::Ok); // the reconcile message
    m_prompt.answers.enqueue(PromptButton::No); // keep the window
    EXPECT_FALSE(w->close());
    ASSERT_FALSE(guard.isNull());
    EXPECT_TRUE(m_prompt.asked.last().text.startsWith(QStringLiteral("Ændringerne kunne ikke gemmes")));
    // Nothing is pending any more (the reconcile dropped the change): the close goes through.
    EXPECT_TRUE(w->close());
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return guard.isNull(); }));
    EXPECT_EQ(dtmTrialPlan, nullptr);
    EXPECT_EQ(SettingsStore::user().readString(QStringLiteral("TpSetup"), QStringLiteral("tvknr")),
              QStringLiteral("11"));
}

} // namespace

TEST(TrialPlanTreatments, EditableCellsFollowTheFirstRowFlags)
{
    TpFbRow firstOfAll{1, 10, 100, 1000, true, true, true, QStringLiteral("040001")};
    TpFbRow secondSpec{1, 10, 100, 1001, true, true, false, QStringLiteral("030001")};
    TpFbRow secondDose{1, 10, 101, 0, true, false, true, QString()};
    TpFbRow noTime{2, 0, 0, 0, true, true, true, QString()};
    struct Case {
        const char* field;
        TpFbRow row;
        bool readOnly;
        TpFbCell want;
    } cases[] = {
        {"ledAttr", firstOfAll, false, {false, true, false}},
        {"ledAttr", secondSpec, false, {false, false, true}},
        {"ledAttr", firstOfAll, true, {false, false, false}},
        {"STADIUM1", firstOfAll, false, {true, false, false}},
        {"STADIUM1", secondDose, false, {false, false, true}},
        {"STADIUM1", noTime, false, {false, false, true}},
        {"supbeh", firstOfAll, false, {false, true, false}},
        {"BEH_NR", firstOfAll, false, {false, false, false}},
        {"forsdosp_mgd", secondSpec, false, {false, false, true}},
        {"forsdosp_mgd", secondDose, false, {true, false, false}},
        {"forsdosp_lsnnavn", firstOfAll, true, {false, false, false}},
        {"sekmidp_gprovnr", firstOfAll, false, {true, true, false}},
        {"sekmidp_gprovnr", secondSpec, false, {false, false, false}},
        {"sekmidp_mgd", secondDose, false, {false, false, true}},
        {"sekmidp_lsnnavn", secondSpec, false, {true, true, false}},
    };
    for (const Case& c : cases) {
        const TpFbCell got = tpFbCell(QLatin1String(c.field), c.row, c.readOnly);
        EXPECT_EQ(got.writable, c.want.writable) << c.field;
        EXPECT_EQ(got.button, c.want.button) << c.field;
        EXPECT_EQ(got.greyed, c.want.greyed) << c.field;
    }
    // A multi-year plan keeps its treatments but not its times from changes.
    TpCutMark led, beh;
    led.copy(1, true);
    const TpFbActions l = tpFbActions(TactiveSection::secLedtxtp, firstOfAll, 1, true, led, beh);
    EXPECT_FALSE(l.add || l.del || l.cut || l.paste || l.pasteButtom);
    EXPECT_TRUE(l.copy);
    const TpFbActions t = tpFbActions(TactiveSection::secForsbehp, firstOfAll, 1, true, led, beh);
    EXPECT_TRUE(t.add && t.del && t.addForsdos && t.addSekmid && t.deleteSekmid);
    EXPECT_FALSE(t.paste);
    led.pasted();
    EXPECT_EQ(led.id, 0); // a cut is pasted once
    beh.copy(10, false);
    beh.pasted();
    EXPECT_EQ(beh.id, 10); // a copy again and again
}

TEST_F(TrialPlan, FactorTreeFlattenedSaveAndThePickersAddPath)
{
    login(QStringLiteral("bent"));
    list(11, QStringLiteral("2026"), 2, 4);
    m_tp->openNormTables();
    TframeForsbehp page(*m_tp);
    page.initFrame(false);
    ASSERT_GE(page.tbcFaktor->count(), 1);
    ClientDataSet* fb = m_tp->cdFb();
    ASSERT_TRUE(fb->active());

    // The tree of factor 1: treatment 2 has two times; its first dose two specifications.
    QList<TpFbTreatment> tree = tpFactorTree(*fb);
    ASSERT_EQ(tree.size(), 4);
    EXPECT_EQ(tree.at(0).times.size(), 1);
    ASSERT_EQ(tree.at(1).times.size(), 2);
    ASSERT_EQ(tree.at(1).times.at(0).doses.size(), 1);
    EXPECT_EQ(tree.at(1).times.at(0).doses.at(0).specs.size(), 2);
    EXPECT_TRUE(tree.at(3).times.isEmpty());
    EXPECT_EQ(fb->recordCount(), 1 + 3 + 2 + 1); // one row per specification, or per item without one

    // One edit on the second row of a time is stored once, for every row of that time.
    const int time = tree.at(1).times.at(0).id;
    ASSERT_TRUE(fb->locate(QStringLiteral("forsbehp_id"), time));
    fb->edit();
    fb->fieldByName(QStringLiteral("STADIUM1")).setAsString(QStringLiteral("31"));
    fb->fieldByName(QStringLiteral("forsdosp_mgd")).setValue(120.0);
    fb->post();
    fb->next(); // the second specification of that dose
    fb->edit();
    fb->fieldByName(QStringLiteral("sekmidp_mgd")).setValue(7.5);
    fb->post();
    ASSERT_TRUE(page.validateFrame());
    fb->refresh();
    int rowsOfTime = 0;
    for (fb->first(); !fb->eof(); fb->next()) {
        if (fb->fieldByName(QStringLiteral("forsbehp_id")).asInteger() != time) continue;
        ++rowsOfTime;
        EXPECT_EQ(fb->fieldByName(QStringLiteral("STADIUM1")).asString(), QStringLiteral("31"));
        EXPECT_DOUBLE_EQ(fb->fieldByName(QStringLiteral("forsdosp_mgd")).asFloat(), 120.0);
        EXPECT_EQ(fb->fieldByName(QStringLiteral("isFirstsekmidP_id")).asInteger() != 0, rowsOfTime == 1);
    }
    EXPECT_EQ(rowsOfTime, 2);

    // The picker confirms the same product twice: two doses on the time that is current.
    ASSERT_TRUE(fb->locate(QStringLiteral("forsbehp_id"), time));
    page.behAddType = TframeForsbehp::bhForsdos;
    page.addToBehandling(QStringLiteral("050001"));
    page.addToBehandling(QStringLiteral("050001"));
    tree = tpFactorTree(*fb);
    ASSERT_EQ(tree.at(1).times.at(0).doses.size(), 3);
    EXPECT_EQ(tree.at(1).times.at(0).doses.at(1).lsnnr, QStringLiteral("050001"));
    EXPECT_EQ(tree.at(1).times.at(0).doses.at(2).lsnnr, QStringLiteral("050001"));
    EXPECT_THROW(page.addToBehandling(QStringLiteral("99x")), remote::ServerMethodError);

    // Cut a treatment and paste it at the end: renumbered, and the cut mark is gone.
    fb->first();
    page.copyLedtxtp.copy(tree.at(0).id, true);
    page.grFb->setCurrentIndex(page.model()->index(0, 0));
    ASSERT_TRUE(page.runCommand(QStringLiteral("acPasteButtom")));
    EXPECT_EQ(page.copyLedtxtp.id, 0);
    tree = tpFactorTree(*fb);
    ASSERT_EQ(tree.size(), 4);
    EXPECT_EQ(tree.last().ledNr, 4);
    EXPECT_EQ(tree.first().ledNr, 1);
    EXPECT_EQ(tree.last().times.size(), 1);
}

TEST_F(TrialPlan, BasicTreatmentsTakeEveryPickedProduct)
{
    login(QStringLiteral("bent"));
    list(11, QStringLiteral("2026"), 2, 4);
    m_tp->openNormTables();
    TframeGrundbehp page(*m_tp);
    page.initFrame(false);
    ClientDataSet* g = m_tp->cdGrundbehp();
    const int before = g->recordCount();
    page.addToBehandling(QStringLiteral("030001"));
    page.addToBehandling(QStringLiteral("030001"));
    EXPECT_EQ(g->recordCount(), before + 2);
    EXPECT_LT(g->fieldByName(QStringLiteral("id")).asInteger(), 0); // temporary until saved
    ASSERT_TRUE(page.validateFrame());
    EXPECT_EQ(serverRows(QStringLiteral("prvGrundbehp"), QStringLiteral("pPlanidId"), 4)->recordCount(), before + 2);
    // Only an organic fertiliser's row offers the sample dialog.
    for (int row = 0; row < g->recordCount(); ++row) {
        const QString code = g->valueAt(row, g->fieldByName(QStringLiteral("LSNNR")).index()).toString();
        EXPECT_EQ(page.model()->cell(row, QStringLiteral("GPROVNR")).button, code.startsWith(u"04"))
            << code.toStdString();
    }
    // Copy two rows and paste: two more rows, and the copy list stays for another paste.
    page.copyGrundbehpIds = tpCopyList({g->valueAt(0, 0).toInt(), g->valueAt(1, 0).toInt()});
    page.pasteFrame();
    EXPECT_EQ(g->recordCount(), before + 4);
    EXPECT_FALSE(page.copyGrundbehpIds.isEmpty());
}
