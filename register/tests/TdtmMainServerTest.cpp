// The register's data module against a real stand-in server: the current trial
// and its detail datasets, saving on a trial change, reconcile, the read-only
// rule, auto-save on the keep-alive tick, temporary keys, the alternative-key
// check, the weekly plan's session values and the trial operations.

#include "AppServerProcess.h"
#include "ClientFolders.h"
#include "DomainClasses.h"
#include "KardexData.h"
#include "LookupHandler.h"
#include "Paths.h"
#include "Patience.h"
#include "RemoteErrors.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "TranslationServer.h"
#include "TypedDate.h"
#include "ValueFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;
using dataset::Field;

namespace {
// The register's sentence, then the server's own words (in the session's language) and the code.
const QString kCode1 = QStringLiteral("En anden bruger har slettet de data du har forsøgt at ændre. Derfor går "
                                      "nogle/alle dine ændringer tabt.\r\rServermessage: ");

class CountingRestarter final : public IRestarter {
public:
    int restarts = 0;
    void restart() override { ++restarts; }
};

class Register : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt, nullptr, &m_clock, &m_sleeper);
        login(QStringLiteral("bent"), 11, QStringLiteral("2025"));
    }
    void TearDown() override
    {
        m_main.reset();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }

    // A fresh common and register module for the user, showing the unit and host year.
    void login(const QString& user, int tvk, const QString& year)
    {
        m_main.reset();
        m_dm.reset();
        m_dm = std::make_unique<TdtmCommon>(QStringList{QStringLiteral("showid")});
        m_dm->setRestarter(&m_restarter);
        m_dm->testLogin(user, QStringLiteral("demo"));
        m_main = std::make_unique<TdtmMain>();
        m_main->Settvknr(tvk);
        m_main->SetHostAar(year);
        m_main->shConTovelund()->open();
        m_main->shConTovelund()->setProperty(QStringLiteral("tvknr"), tvk);
        m_main->setNormVersion();
        m_main->setHostaarLock();
        m_main->cdKardex()->paramByName(QStringLiteral("pHostaar")).setValue(year);
    }

    // Runs fn with a second login of the user on its own connection.
    void otherSession(const QString& user, const std::function<void(TdtmCommon&)>& fn)
    {
        TdtmCommon* mine = dtmCommon;
        {
            TdtmCommon other({});
            other.testLogin(user, QStringLiteral("demo"));
            fn(other);
        }
        dtmCommon = mine;
    }

    int callCount(const QString& name)
    {
        return m_dm->scCommon()->call(QStringLiteral("testCallCount"), {name}).toInt();
    }

    // Opens the trial list on the trial with the id.
    void openOn(int id)
    {
        ClientDataSet* k = m_main->cdKardex();
        if (!k->active()) k->open();
        ASSERT_TRUE(k->locate(QStringLiteral("id"), id));
    }

    QVariant serverValue(const QString& sql, const QVariantList& params) { return m_dm->GetDBScalarValue(sql, params); }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    FakeClock m_clock;
    RecordingSleeper m_sleeper;
    std::unique_ptr<ScopedServices> m_services;
    CountingRestarter m_restarter;
    std::unique_ptr<TdtmCommon> m_dm;
    std::unique_ptr<TdtmMain> m_main;
};
} // namespace

TEST_F(Register, ChangingTheCurrentTrialClosesTheDetailDatasetsAndGivesThemTheNewId)
{
    ASSERT_EQ(dtmMain, m_main.get());
    ClientDataSet* k = m_main->cdKardex();
    k->open();
    ASSERT_EQ(k->recordCount(), 10); // unit 11, 2025, with the register window's demo trials
    const int first = m_main->CurrentKardexId();
    const QList<ClientDataSet*> details = m_main->detailDataSets();
    ASSERT_EQ(details.size(), 13);
    for (ClientDataSet* ds : details) {
        EXPECT_EQ(ds->paramByName(QStringLiteral("pKardexId")).value().toInt(), first)
            << ds->objectName().toStdString();
        ds->open();
    }
    EXPECT_EQ(m_main->cdGrundopl()->fieldByName(QStringLiteral("id")).asInteger(), first);

    k->next();
    const int second = m_main->CurrentKardexId();
    ASSERT_NE(second, first);
    for (ClientDataSet* ds : details) {
        EXPECT_FALSE(ds->active()) << ds->objectName().toStdString();
        EXPECT_EQ(ds->paramByName(QStringLiteral("pkardexid")).value().toInt(), second)
            << ds->objectName().toStdString();
    }
    m_main->cdGrundopl()->open();
    EXPECT_EQ(m_main->cdGrundopl()->fieldByName(QStringLiteral("id")).asInteger(), second);
    m_main->cdDesign()->open();
    for (m_main->cdDesign()->first(); !m_main->cdDesign()->eof(); m_main->cdDesign()->next())
        EXPECT_EQ(m_main->cdDesign()->fieldByName(QStringLiteral("kardex_id")).asInteger(), second);
    // Refreshing the list scrolls too: the details close again, on the same trial.
    m_main->cdDesign()->open();
    EXPECT_TRUE(m_main->refreshKardex());
    EXPECT_FALSE(m_main->cdDesign()->active());

    // An empty list has no current trial and gives the details trial 0.
    k->close();
    k->paramByName(QStringLiteral("pHostaar")).setValue(QStringLiteral("2030"));
    k->open();
    EXPECT_EQ(m_main->CurrentKardexId(), -1);
    for (ClientDataSet* ds : details)
        EXPECT_EQ(ds->paramByName(QStringLiteral("pKardexId")).value().toInt(), 0);
    k->close();
    EXPECT_THROW(m_main->CurrentKardexId(), EAssertionFailed);
}

TEST_F(Register, AnEditLeftPendingIsSavedWhenTheCurrentTrialChanges)
{
    openOn(2);
    ClientDataSet* g = m_main->cdGrundopl();
    g->open();
    g->edit();
    g->fieldByName(QStringLiteral("TITEL")).setValue(QStringLiteral("Sorter af vinterhvede, gentaget"));
    g->post();
    ASSERT_EQ(g->changeCount(), 1);
    EXPECT_FALSE(m_main->fsAendret);
    const int globBefore = callCount(QStringLiteral("updateGlobDato"));

    m_main->cdKardex()->next();
    EXPECT_NE(m_main->CurrentKardexId(), 2);
    EXPECT_FALSE(g->active());
    // The change is on the server, and the server was told once that the trial changed.
    m_main->cdKardex()->prior();
    g->open();
    EXPECT_EQ(g->fieldByName(QStringLiteral("TITEL")).asString(), QStringLiteral("Sorter af vinterhvede, gentaget"));
    EXPECT_EQ(callCount(QStringLiteral("updateGlobDato")), globBefore + 1);
    EXPECT_FALSE(m_main->fsAendret);
    EXPECT_TRUE(m_main->aktivitetNeedUpdate);
}

TEST_F(Register, ARowDeletedByAnotherSessionGivesTheCodeOneMessageAndKeepsTheOtherChanges)
{
    openOn(2);
    ClientDataSet* m = m_main->cdMarkbeh();
    m->open();
    ASSERT_EQ(m->recordCount(), 2);
    m->first();
    const int gone = m->fieldByName(QStringLiteral("id")).asInteger();
    m->edit();
    m->fieldByName(QStringLiteral("MGD")).setValue(2.0);
    m->post();
    m->next();
    const int kept = m->fieldByName(QStringLiteral("id")).asInteger();
    m->edit();
    m->fieldByName(QStringLiteral("MGD")).setValue(275.0);
    m->post();
    ASSERT_EQ(m->changeCount(), 2);

    otherSession(QStringLiteral("bent"), [&](TdtmCommon& other) {
        // Deleted the way another register would: through its own dataset.
        auto con = other.makeSharedConnection(QStringLiteral("rdmMidasServer"));
        ClientDataSet mb;
        mb.setRemoteServer(con.get());
        mb.setProviderName(QStringLiteral("prvMarkbeh"));
        mb.params().createParam(QStringLiteral("pKardexid"), remote::FieldType::Integer).setValue(2);
        mb.open();
        ASSERT_TRUE(mb.locate(QStringLiteral("id"), gone));
        mb.deleteRecord();
        ASSERT_EQ(mb.applyUpdates(0), 0);
    });

    EXPECT_FALSE(m_main->updateDataset(m));
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_EQ(m_prompt.asked.first().text,
              kCode1 + QStringLiteral("Posten findes ikke længere eller er ændret af en anden bruger Errorcode:1"));
    // The refused row's change is dropped; the other one stays in the change log and saves.
    EXPECT_EQ(m->changeCount(), 1);
    EXPECT_TRUE(m->locate(QStringLiteral("id"), kept));
    EXPECT_DOUBLE_EQ(m->fieldByName(QStringLiteral("MGD")).asFloat(), 275.0);
    EXPECT_TRUE(m_main->updateDataset(m));
    m->close();
    m->open();
    ASSERT_TRUE(m->locate(QStringLiteral("id"), kept));
    EXPECT_DOUBLE_EQ(m->fieldByName(QStringLiteral("MGD")).asFloat(), 275.0);
    EXPECT_FALSE(m->locate(QStringLiteral("id"), gone));
}

TEST_F(Register, AFailedSaveKeepsTheUserOnTheTrialWithTheEdits)
{
    openOn(2);
    ClientDataSet* m = m_main->cdMarkbeh();
    m->open();
    const int gone = m->fieldByName(QStringLiteral("id")).asInteger();
    m->edit();
    m->fieldByName(QStringLiteral("MGD")).setValue(3.0);
    m->post();
    m->last();
    m->edit();
    m->fieldByName(QStringLiteral("STADIUM")).setValue(QStringLiteral("22"));
    m->post();
    otherSession(QStringLiteral("eva"), [&](TdtmCommon& other) {
        auto con = other.makeSharedConnection(QStringLiteral("rdmMidasServer"));
        ClientDataSet mb;
        mb.setRemoteServer(con.get());
        mb.setProviderName(QStringLiteral("prvMarkbeh"));
        mb.params().createParam(QStringLiteral("pKardexid"), remote::FieldType::Integer).setValue(2);
        mb.open();
        ASSERT_TRUE(mb.locate(QStringLiteral("id"), gone));
        mb.deleteRecord();
        ASSERT_EQ(mb.applyUpdates(0), 0);
    });
    // The scroll is refused (a silent abort): the trial, the open dataset and the remaining edit stay.
    EXPECT_THROW(m_main->cdKardex()->next(), EAbort);
    EXPECT_EQ(m_main->CurrentKardexId(), 2);
    EXPECT_TRUE(m->active());
    EXPECT_EQ(m->changeCount(), 1);
    EXPECT_EQ(m_prompt.asked.size(), 1);
    // A refresh does not throw the edit away either.
    m_main->refreshDataset(m);
    EXPECT_EQ(m->changeCount(), 1);
    m_main->cdKardex()->next();
    EXPECT_NE(m_main->CurrentKardexId(), 2);
    EXPECT_EQ(m->changeCount(), 0);
}

TEST_F(Register, TheReadOnlyRuleByRoleUnitAndYear)
{
    struct Case {
        const char* user;
        int tvk;
        const char* year;
        bool readOnly;
    } cases[] = {
        {"anna", 11, "2025", true},  {"bent", 11, "2025", false},  {"bent", 11, "2026", false},
        {"bent", 11, "2024", true},  {"dan", 12, "2026", true},    {"eva", 11, "2025", false},
        {"eva", 12, "2026", false},  {"eva", 11, "2024", true},    {"finn", 12, "2025", false},
        {"finn", 12, "2024", true},  {"gitte", 12, "2025", false}, {"gitte", 11, "2025", true},
        {"gitte", 12, "2024", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + std::to_string(c.tvk) + " " + c.year);
        login(QLatin1String(c.user), c.tvk, QLatin1String(c.year));
        EXPECT_EQ(m_main->getReadOnlyState(), c.readOnly);
        EXPECT_EQ(m_main->readOnlyState(), c.readOnly);
        EXPECT_EQ(m_main->hostaarLock(), QLatin1String(c.year) == u"2024");
        EXPECT_EQ(m_main->cdGrundopl()->readOnly(), c.readOnly);
        EXPECT_EQ(m_main->cdKardex()->readOnly(), c.readOnly);
        // The lists made read only follow the same state.
        for (ClientDataSet* ds : {m_main->cdHlpUrls(), m_main->cdLedfraParcmaal(), m_main->cdLedfraLedmaal(),
                                  m_main->cdForsoegTilTerminalAlleAar()})
            EXPECT_EQ(ds->readOnly(), c.readOnly) << ds->objectName().toStdString();
        EXPECT_FALSE(m_main->cdNorm01()->readOnly());
        EXPECT_FALSE(m_main->cdNorm03_06()->readOnly());
    }
    // The server holds to the same rule: a read-only role cannot write behind the client's back.
    login(QStringLiteral("anna"), 11, QStringLiteral("2025"));
    m_main->cdKardex()->open();
    m_main->cdKardex()->setReadOnly(false);
    m_main->cdKardex()->edit();
    m_main->cdKardex()->fieldByName(QStringLiteral("egetnr")).setValue(77);
    m_main->cdKardex()->post();
    EXPECT_THROW(m_main->updateDataset(m_main->cdKardex()), remote::DatabaseError);
}

TEST_F(Register, AutoSaveRunsOnTheKeepAliveTickAfterTheTimerChain)
{
    QStringList shown;
    m_main->onShowMessage = [&](const QString& s) { shown << s; };
    EXPECT_EQ(m_main->tmUpdateData()->interval(), 2 * TdtmCommon::kKeepAliveIntervalMs);
    EXPECT_FALSE(m_main->tmUpdateData()->isActive());
    openOn(2);
    ClientDataSet* g = m_main->cdGrundopl();
    g->open();
    m_dm->tmKeepAlive()->setInterval(20);
    m_main->tmUpdateData()->setInterval(60000);
    g->edit(); // starts the chain
    EXPECT_TRUE(m_main->tmUpdateData()->isActive());
    g->fieldByName(QStringLiteral("FORF")).setValue(QStringLiteral("HVE"));
    g->post();

    // Keep-alive ticks alone send nothing while the mark is not set.
    const int keepAlives = callCount(QStringLiteral("keepConnection"));
    ASSERT_TRUE(
        fennaro::testing::patientWait([&] { return callCount(QStringLiteral("keepConnection")) >= keepAlives + 3; }));
    EXPECT_EQ(g->changeCount(), 1);
    EXPECT_FALSE(m_main->dataToUpdate());

    // The auto-save timer marks; the next good keep-alive sends.
    m_main->tmUpdateData()->setInterval(50);
    m_main->tmUpdateData()->start();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return g->changeCount() == 0; }));
    EXPECT_FALSE(m_main->dataToUpdate());
    EXPECT_FALSE(m_main->tmUpdateData()->isActive());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first(), QStringLiteral("Alle ikke gemte ændringer sendt til server kl: ") +
                                 QLocale().toString(m_clock.now().time(), QLocale::ShortFormat));
    g->close();
    g->open();
    EXPECT_EQ(g->fieldByName(QStringLiteral("FORF")).asString(), QStringLiteral("HVE"));
    EXPECT_EQ(m_restarter.restarts, 0);
}

TEST_F(Register, ANewRowSavedByAutoSaveCanBeEditedAndSavedAgain)
{
    openOn(2);
    ClientDataSet* m = m_main->cdMarkbeh();
    m->open();
    m->append();
    EXPECT_EQ(m->fieldByName(QStringLiteral("id")).asInteger(), -2147483646);
    EXPECT_EQ(m->fieldByName(QStringLiteral("kardex_id")).asInteger(), 2);
    EXPECT_EQ(m->fieldByName(QStringLiteral("OMFANG")).asString(), QStringLiteral("350003"));
    EXPECT_EQ(m->fieldByName(QStringLiteral("DATO")).asDateTime(), QDateTime(m_clock.now().date(), QTime(0, 0)));
    m->fieldByName(QStringLiteral("LSNNR")).setValue(QStringLiteral("030002"));
    m->fieldByName(QStringLiteral("MGD")).setValue(120.0);
    m->post();
    m->append();
    EXPECT_EQ(m->fieldByName(QStringLiteral("id")).asInteger(), -2147483645);
    m->cancel();
    EXPECT_TRUE(m_main->tmUpdateData()->isActive()); // a new row starts the chain too

    m_main->tmUpdateDataTimer();
    m_main->KeepAliveOk(m_dm.get());
    ASSERT_EQ(m->changeCount(), 0);
    ASSERT_TRUE(m->locate(QStringLiteral("LSNNR"), QStringLiteral("030002")));
    const int id = m->fieldByName(QStringLiteral("id")).asInteger();
    EXPECT_GT(id, 0); // the server's key replaced the temporary one

    m->edit();
    m->fieldByName(QStringLiteral("MGD")).setValue(140.0);
    m->post();
    EXPECT_TRUE(m_main->updateDataset(m));
    EXPECT_TRUE(m_prompt.asked.isEmpty());
    m->close();
    m->open();
    ASSERT_TRUE(m->locate(QStringLiteral("id"), id));
    EXPECT_DOUBLE_EQ(m->fieldByName(QStringLiteral("MGD")).asFloat(), 140.0);
    // A fresh open starts the temporary keys again.
    m->append();
    EXPECT_EQ(m->fieldByName(QStringLiteral("id")).asInteger(), -2147483646);
    m->cancel();
}

// A host another person deleted meanwhile: its refused change is dropped with the message, and the
// list then shows what the server has, so the person does not go on editing a host that is gone.
TEST_F(Register, AHostAnotherPersonDeletedLeavesTheListWhenItsChangeIsRefused)
{
    ClientDataSet* h = m_main->cdForsvrt();
    h->open();
    h->append();
    h->fieldByName(QStringLiteral("NAVN")).setValue(QStringLiteral("Ny vært"));
    h->post(); // saved at once, the server's id read back
    ASSERT_TRUE(h->locate(QStringLiteral("NAVN"), QStringLiteral("Ny vært")));
    const int id = h->fieldByName(QStringLiteral("id")).asInteger();
    ASSERT_GT(id, 0);
    QVariantList del{id, QString()};
    m_main->shConTovelund()->invoke(QStringLiteral("deleteForsvrt"), del); // as the other person's window does
    ASSERT_TRUE(h->locate(QStringLiteral("id"), id));
    h->edit();
    h->fieldByName(QStringLiteral("TLFNR")).setValue(QStringLiteral("12345678"));
    h->post();
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked.first().text.startsWith(kCode1));
    EXPECT_EQ(h->changeCount(), 0);
    EXPECT_FALSE(h->locate(QStringLiteral("id"), id));
    EXPECT_TRUE(h->locate(QStringLiteral("NAVN"), QStringLiteral("Hans Jensen")));
}

TEST_F(Register, AFailedAutoSaveShowsTheErrorKeepsTheChangesAndDoesNotRestart)
{
    // A trial with no approved part and no measurement parameter: one that may be deleted.
    openOn(4);
    ClientDataSet* g = m_main->cdGrundopl();
    g->open();
    g->edit();
    g->fieldByName(QStringLiteral("FORF")).setValue(QStringLiteral("BYG"));
    g->post();
    // The trial goes meanwhile: the save is refused as a data error.
    otherSession(QStringLiteral("eva"), [](TdtmCommon& other) {
        other.ExecStoredProcedure(QStringLiteral("exec DbVl_Slet_Enkeltforsog :kardexId"), {4});
    });
    m_main->tmUpdateDataTimer();
    m_main->KeepAliveOk(m_dm.get());
    EXPECT_EQ(m_restarter.restarts, 0);
    EXPECT_FALSE(m_dm->RestartingPCVL());
    ASSERT_GE(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked.first().text.startsWith(kCode1));
    EXPECT_FALSE(m_main->dataToUpdate());
}

TEST_F(Register, TheAlternativeKeyGoesToTheServerAsAValue)
{
    openOn(2);
    EXPECT_TRUE(m_main->IsAndenNoegleOk(2, QStringLiteral("  ")));
    EXPECT_TRUE(m_main->IsAndenNoegleOk(2, QStringLiteral("DK-2025-1")));    // its own
    EXPECT_FALSE(m_main->IsAndenNoegleOk(2, QStringLiteral("DK-2024-1")));   // trial 1's
    EXPECT_TRUE(m_main->IsAndenNoegleOk(2, QStringLiteral("x' OR '1'='1"))); // just an unused key
    ClientDataSet* g = m_main->cdGrundopl();
    g->open();
    g->edit();
    EXPECT_THROW(g->fieldByName(QStringLiteral("AndenNoegle")).setValue(QStringLiteral("DK-2024-1")),
                 EAbortWithUserMessage);
    g->fieldByName(QStringLiteral("AndenNoegle")).setValue(QStringLiteral("O'Brien-7"));
    g->post();
    EXPECT_TRUE(m_main->updateDataset(g));
    EXPECT_FALSE(m_main->IsAndenNoegleOk(3, QStringLiteral("O'Brien-7")));

    // A client that skips the check (or two users saving the same key at once) meets the same
    // rule in the server's apply: the save is refused and the stored key stays.
    g->fieldByName(QStringLiteral("AndenNoegle")).onValidate = nullptr;
    g->edit();
    g->fieldByName(QStringLiteral("AndenNoegle")).setValue(QStringLiteral("DK-2024-1"));
    g->post();
    m_prompt.asked.clear();
    EXPECT_FALSE(m_main->updateDataset(g));
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("Anden nøgle \"DK-2024-1\" bruges allerede")))
        << m_prompt.asked.first().text.toStdString();
    g->cancelUpdates();
    g->close();
    g->open();
    EXPECT_EQ(g->fieldByName(QStringLiteral("AndenNoegle")).asString(), QStringLiteral("O'Brien-7"));
}

TEST_F(Register, NormCopiesLookupsAndCalculatedFields)
{
    m_main->SetHostAar(QStringLiteral("2025"));
    m_main->setNormVersion();
    EXPECT_EQ(m_main->getVaernName(QStringLiteral("340001")), QStringLiteral("Værn i ender"));
    EXPECT_EQ(m_main->getVaernLsnnr(QStringLiteral("Værn hele vejen")), QStringLiteral("340002"));
    EXPECT_EQ(m_main->getVaernNr(QStringLiteral("340002")), 2);
    EXPECT_EQ(m_main->getVaernNr(QStringLiteral("999999")), 0);
    EXPECT_EQ(m_main->getPostBy(QStringLiteral("8830")), QStringLiteral("Tjele"));
    EXPECT_EQ(m_main->getMtBetNr(QStringLiteral("Ved høst")), QStringLiteral("130002"));
    EXPECT_EQ(m_main->cdNorm05_groups()->recordCount(), 2);
    EXPECT_EQ(
        m_main->cdNorm12()->lookup(QStringLiteral("lsnnr"), QStringLiteral("SPLIT"), QStringLiteral("MaxF2")).toInt(),
        10);
    // Crop 3 is valid until 2020: the 2025 filter hides it.
    EXPECT_FALSE(m_main->cdNorm01()->locate(QStringLiteral("lsnnr"), QStringLiteral("3")));
    m_main->setFilterStadium(QStringLiteral("1"));
    EXPECT_EQ(m_main->cdNorm08()->recordCount(), 4);
    m_main->setFilterStadium(QStringLiteral("nothing"));
    EXPECT_EQ(m_main->cdNorm08()->recordCount(), 1);

    openOn(2);
    ClientDataSet* k = m_main->cdKardex();
    EXPECT_EQ(k->fieldByName(QStringLiteral("GrundoplOKIcon")).asInteger(), 1);
    EXPECT_EQ(k->fieldByName(QStringLiteral("MarkbehOKIcon")).asInteger(), 0);
    EXPECT_EQ(k->fieldByName(QStringLiteral("ForsVrt")).asString(), QString()); // hosts not open yet
    m_main->cdForsvrt()->open();
    EXPECT_EQ(k->fieldByName(QStringLiteral("ForsVrt")).asString(), QStringLiteral("Hans Jensen"));
    EXPECT_EQ(m_main->sortsGruppe(), QStringLiteral("Vinterhvede"));
    m_main->cdGrundopl()->open();
    EXPECT_FALSE(m_main->isKvadratforsoeg());
    int rk = 0, parc = 0;
    m_main->getDesignDimentions(rk, parc);
    EXPECT_EQ(rk, 4);
    EXPECT_EQ(parc, 10); // 8 plots and a guard at each end
    m_main->cdDesign()->open();
    ASSERT_TRUE(m_main->cdDesign()->locate(QStringLiteral("INTNR"), 1));
    EXPECT_EQ(m_main->cdDesign()->fieldByName(QStringLiteral("Lednavn")).asString(),
              TdtmCommon::getLednavn(0, 0, 0, m_main->cdDesign()->fieldByName(QStringLiteral("LF1")).asInteger()));
    ASSERT_TRUE(m_main->cdDesign()->locate(QStringLiteral("PARCTYPE"), QStringLiteral("VÆRN")));
    EXPECT_EQ(m_main->cdDesign()->fieldByName(QStringLiteral("Lednavn")).asString(), QStringLiteral("Værn"));
    m_main->cdMaaltid()->open();
    ASSERT_TRUE(m_main->cdMaaltid()->locate(QStringLiteral("MAALTID"), QStringLiteral("C02")));
    EXPECT_TRUE(
        m_main->cdMaaltid()->fieldByName(QStringLiteral("mtbet")).asString().endsWith(QStringLiteral(" Ved høst")));

    m_main->InitGrundBehGroupLookupDataSet();
    m_main->cdMarkbeh()->open();
    ASSERT_TRUE(m_main->cdMarkbeh()->locate(QStringLiteral("LSNNR"), QStringLiteral("030001")));
    EXPECT_EQ(m_main->cdMarkbeh()->fieldByName(QStringLiteral("GroupDisplayTextLookup")).asString(),
              QStringLiteral("Handelsgødning"));
    EXPECT_EQ(m_main->cdMarkbeh()->fieldByName(QStringLiteral("lsnnavn")).asString(), QStringLiteral("NPK 21-3-10"));

    // A trial without a design: negative dimensions; a design type not in the norm counts as square.
    openOn(4);
    m_main->getDesignDimentions(rk, parc);
    EXPECT_LT(rk, 0);
    EXPECT_LT(parc, 0);
    m_main->cdGrundopl()->open();
    EXPECT_TRUE(m_main->isKvadratforsoeg());
}

TEST_F(Register, DatesInTheFutureAreRefused)
{
    openOn(2);
    ClientDataSet* n = m_main->cdNotater();
    n->open();
    n->edit();
    Field& dato = n->fieldByName(QStringLiteral("DATO"));
    EXPECT_NO_THROW(dato.setValue(QDateTime(m_clock.now().date(), QTime(0, 0))));
    EXPECT_THROW(dato.setValue(QDateTime(m_clock.now().date().addDays(1), QTime(0, 0))), EDateInFuture);
    n->cancel();
}

TEST_F(Register, TheWeeklyPlanTakesUnitAndLanguageFromTheModule)
{
    ClientDataSet* u = m_main->cdUgeplan();
    u->paramByName(QStringLiteral("@hostaar")).setValue(QStringLiteral("2025"));
    u->open();
    EXPECT_EQ(u->paramByName(QStringLiteral("@tvk_nr")).value().toInt(), 11);
    EXPECT_EQ(u->paramByName(QStringLiteral("@languageId")).value().toString(), QStringLiteral("da"));
    ASSERT_GE(u->recordCount(), 1);
    for (u->first(); !u->eof(); u->next())
        EXPECT_EQ(u->fieldByName(QStringLiteral("tvk_nr")).asInteger(), 11);
    // Another unit named by the client does not change what the session sees.
    u->close();
    u->beforeOpen = nullptr;
    u->paramByName(QStringLiteral("@tvk_nr")).setValue(12);
    u->open();
    for (u->first(); !u->eof(); u->next())
        EXPECT_EQ(u->fieldByName(QStringLiteral("tvk_nr")).asInteger(), 11);
}

TEST_F(Register, DeletingAndMovingATrial)
{
    EXPECT_TRUE(TKardexData::GetKardexAnyMaalDataExist(2));
    EXPECT_FALSE(TKardexData::GetKardexAnyMaalDataExist(4));
    EXPECT_EQ(TKardexData::GetKardexPlanOwnerTvkNr(6), 12);
    bool isNull = false;
    TKardexData::GetKardexSidstBeregnetDateTime(3, isNull);
    EXPECT_TRUE(isNull);
    // The demo trial 2 was calculated.
    EXPECT_EQ(TKardexData::GetKardexSidstBeregnetDateTime(2, isNull).date(), QDate(2025, 8, 20));
    EXPECT_FALSE(isNull);

    TKardexData::FlytTilAndenTvk(4, 12);
    EXPECT_EQ(serverValue(QStringLiteral("select rtrim(countryId) from trivelsksenheder where tvk_nr=:tvk_nr"), {12})
                  .toString(),
              QStringLiteral("DK"));
    // bent no longer sees trial 4 in unit 11, and may not move it back (another unit's trial).
    m_main->cdKardex()->open();
    EXPECT_FALSE(m_main->cdKardex()->locate(QStringLiteral("id"), 4));
    EXPECT_THROW(TKardexData::FlytTilAndenTvk(4, 11), remote::DatabaseError);

    // A trial with a measurement parameter or an approved part stays, whatever the caller's list showed.
    EXPECT_THROW(TKardexData::Delete(3), remote::DatabaseError);
    EXPECT_EQ(m_server.storedValue(QStringLiteral("select count(*) from kardex where id = ?"), {3}).toInt(), 1);
    TKardexData::Delete(102);
    m_main->refreshKardex();
    EXPECT_FALSE(m_main->cdKardex()->locate(QStringLiteral("id"), 102));
    EXPECT_EQ(m_server.storedValue(QStringLiteral("select count(*) from kardex where id = ?"), {102}).toInt(), 0);
    // A year before the first editable one cannot be deleted; an unknown unit is refused.
    EXPECT_THROW(TKardexData::Delete(1), remote::DatabaseError);
    EXPECT_THROW(TKardexData::FlytTilAndenTvk(5, 99), remote::DatabaseError);
    // Read-only roles cannot delete.
    login(QStringLiteral("anna"), 11, QStringLiteral("2025"));
    EXPECT_THROW(TKardexData::Delete(2), remote::DatabaseError);
}

TEST_F(Register, QuickScrollsOfTheActivitiesGiveOneNotification)
{
    int notified = 0;
    m_main->OnAktivitetAfterScroll = [&](TdtmMain*) { ++notified; };
    openOn(2);
    ClientDataSet* a = m_main->cdAktivitet();
    a->paramByName(QStringLiteral("pKardexid")).setValue(5);
    a->open();
    ASSERT_EQ(a->recordCount(), 2);
    a->next();
    a->first();
    a->last();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return notified > 0; }));
    fennaro::testing::patientWait([] { return false; }, 300);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(a->recNo(), 2);
    // A planned date moved one week gives the stage's date, week and year. The server answers each row
    // once; moving back and forth asks it nothing more until the activities are read again.
    a->first();
    EXPECT_EQ(a->fieldByName(QStringLiteral("Stadium1DatoCal")).asDateTime().date(), QDate(2025, 9, 27));
    EXPECT_EQ(a->fieldByName(QStringLiteral("ugeCal")).asInteger(), 39);
    EXPECT_EQ(a->fieldByName(QStringLiteral("aarCal")).asInteger(), 2025);
    a->last();
    EXPECT_FALSE(a->fieldByName(QStringLiteral("Stadium1DatoCal")).isNull()); // stage 30 on the 2026 curve
    const int serverCalcs = callCount(QStringLiteral("getStadiumDato"));
    a->first();
    a->last();
    EXPECT_EQ(a->fieldByName(QStringLiteral("ugeCal")).asInteger(), 15);
    EXPECT_EQ(callCount(QStringLiteral("getStadiumDato")), serverCalcs);
    a->close();
    a->open();
    EXPECT_EQ(a->fieldByName(QStringLiteral("ugeCal")).asInteger(), 39);
    EXPECT_EQ(callCount(QStringLiteral("getStadiumDato")), serverCalcs + 1);
}

// An activity planned only by a growth stage is dated by the server from the crop's development curve of the
// host year, and moves when the unit changes the crop's earliness.
TEST_F(Register, AStagePlannedActivityIsDatedByTheServerAndMovesWithTheCropsEarliness)
{
    login(QStringLiteral("bent"), 11, QStringLiteral("2026"));
    openOn(6); // winter wheat, 2026; the unit finds it early ("Tidlig") that year
    ClientDataSet* a = m_main->cdAktivitet();
    a->open();
    auto stageRow = [&] { return a->locate(QStringLiteral("PlanStadium"), QStringLiteral("59")); };
    ASSERT_TRUE(stageRow());
    EXPECT_TRUE(a->fieldByName(QStringLiteral("PlanDato")).isNull());
    const int id = a->fieldByName(QStringLiteral("id")).asInteger();
    const int asked = callCount(QStringLiteral("getStadiumDato"));
    // The curve has stage 59 on 8 June; early is one week sooner.
    EXPECT_EQ(a->fieldByName(QStringLiteral("Stadium1DatoCal")).asDateTime().date(), QDate(2026, 6, 1));
    EXPECT_EQ(a->fieldByName(QStringLiteral("ugeCal")).asInteger(), 23);
    EXPECT_EQ(a->fieldByName(QStringLiteral("aarCal")).asInteger(), 2026);
    EXPECT_GT(callCount(QStringLiteral("getStadiumDato")), asked);
    // The week list has the activity in the same week.
    EXPECT_EQ(a->fieldByName(QStringLiteral("ugenr")).asInteger(), 23);

    // The earliness dialog's way: prepare the rows, change the crop's earliness, save.
    m_main->shConTovelund()->call(QStringLiteral("syncroniseBaseTidlighed"), {11, QStringLiteral("2026")});
    ClientDataSet* e = m_main->cdBasetidlighed();
    e->open();
    ASSERT_TRUE(e->locate(QStringLiteral("afgrnr"), QStringLiteral("1")));
    EXPECT_EQ(e->fieldByName(QStringLiteral("tidlighed")).asInteger(), 2);
    const struct {
        int tidlighed;
        QDate date;
        int week;
    } cases[] = {{5, QDate(2026, 6, 22), 26}, {3, QDate(2026, 6, 8), 24}, {1, QDate(2026, 5, 25), 22}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tidlighed);
        e->edit();
        e->fieldByName(QStringLiteral("tidlighed")).setValue(c.tidlighed);
        e->post();
        ASSERT_TRUE(m_main->updateDataset(e));
        a->close();
        a->open();
        ASSERT_TRUE(a->locate(QStringLiteral("id"), id));
        EXPECT_EQ(a->fieldByName(QStringLiteral("Stadium1DatoCal")).asDateTime().date(), c.date);
        EXPECT_EQ(a->fieldByName(QStringLiteral("ugeCal")).asInteger(), c.week);
        EXPECT_EQ(a->fieldByName(QStringLiteral("ugenr")).asInteger(), c.week);
    }
    // The page's label names the earliness the dates now follow.
    EXPECT_TRUE(m_main->shConTovelund()
                    ->call(QStringLiteral("getAfgroedeTidlighed"), {6})
                    .toString()
                    .endsWith(QStringLiteral(": Meget tidlig")));
    // Moved two weeks by hand, the stage's date follows.
    a->edit();
    a->fieldByName(QStringLiteral("UgeFlyt")).setValue(2);
    a->post();
    EXPECT_EQ(a->fieldByName(QStringLiteral("Stadium1DatoCal")).asDateTime().date(), QDate(2026, 6, 8));
}

// The server's answer for a stage: on the curve, between two points in proportion, nothing off the curve or
// for a trial the user may not see.
TEST_F(Register, GetStadiumDatoReadsTheCurveOfTheTrialsCropAndYear)
{
    auto ask = [&](int trial, const QString& stage, int planDay, int weeks) {
        QVariantList args{trial, stage, planDay, weeks, 0.0};
        m_main->shConTovelund()->invoke(QStringLiteral("getStadiumDato"), args);
        const double day = args.value(4).toDouble();
        return day > 1000 ? QDate(1899, 12, 30).addDays(qint64(day)) : QDate();
    };
    const int june1 = int(QDate(1899, 12, 30).daysTo(QDate(2025, 6, 1)));
    const struct {
        int trial;
        const char* stage;
        int planDay, weeks;
        QDate expected;
    } cases[] = {
        {3, "30", 0, 0, QDate(2025, 5, 25)},  // spring barley 2025, on the curve
        {3, "45", 0, 0, QDate(2025, 6, 10)},  // half-way from 30 (25 May) to 59 (25 June), rounded
        {3, "30", 0, -1, QDate(2025, 5, 18)}, // moved a week back
        {2, "89", 0, 0, QDate(2025, 8, 5)},   // winter wheat 2025
        {2, "95", 0, 0, QDate()},             // past the curve's end
        {2, "R1", 0, 0, QDate()},             // a beet stage on a wheat curve
        {2, "", 0, 0, QDate()},               // nothing planned
        {2, "", june1, 1, QDate(2025, 6, 8)}, // a planned date, moved a week
        {2, "30", june1, 0, QDate(2025, 6, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.trial) + " " + c.stage);
        EXPECT_EQ(ask(c.trial, QLatin1String(c.stage), c.planDay, c.weeks), c.expected);
    }
    // Trial 9 belongs to unit 12, which this user does not see.
    EXPECT_THROW(ask(9, QStringLiteral("30"), 0, 0), remote::RemoteError);
}

TEST_F(Register, MeasurementGridValuesShowAndReadByTheirParameter)
{
    TMp yield;
    yield.Dec = 1;
    yield.Min = -5;
    yield.Max = 150;
    TMp heading;
    heading.DateField = true;
    ClientDataSet grid;
    grid.addField(QStringLiteral("V1"), remote::FieldType::Float);
    grid.addField(QStringLiteral("V2"), remote::FieldType::Float);
    m_main->NodeDataHandler = [&](const Field& f) -> const TMp* { return f.fieldName() == u"V1" ? &yield : &heading; };
    m_main->attachValueTextHandlers(grid.fieldByName(QStringLiteral("V1")));
    m_main->attachValueTextHandlers(grid.fieldByName(QStringLiteral("V2")));
    grid.createDataSet();
    grid.append();
    Field& v1 = grid.fieldByName(QStringLiteral("V1"));
    Field& v2 = grid.fieldByName(QStringLiteral("V2"));
    v1.setText(QStringLiteral("-4.25"));
    v2.setText(QLocale().toString(QDate(2022, 12, 21), QLocale::ShortFormat));
    EXPECT_DOUBLE_EQ(v1.asFloat(), -4.25);
    EXPECT_DOUBLE_EQ(v2.asFloat(), 23000);
    EXPECT_EQ(v1.text(), QStringLiteral("-4.25"));
    EXPECT_EQ(v2.text(), dataset::typedDateText(QDate(2022, 12, 21))); // as every date field shows it
    EXPECT_THROW(v1.setText(QStringLiteral("150.5")), EAbortWithUserMessage);
    EXPECT_DOUBLE_EQ(v1.asFloat(), -4.25);
    v1.setText(QString());
    EXPECT_TRUE(v1.isNull());
    EXPECT_TRUE(v1.text().isEmpty());
    grid.cancel();
}

TEST_F(Register, ALostConnectionDuringAutoSaveRestartsOnceAndKeepsTheChangesInTheRecoveryFolder)
{
    openOn(2);
    ClientDataSet* g = m_main->cdGrundopl();
    g->open();
    g->edit();
    g->fieldByName(QStringLiteral("FORF")).setValue(QStringLiteral("RUG"));
    g->post();
    m_server.kill();
    m_main->tmUpdateDataTimer();
    m_main->KeepAliveOk(m_dm.get());
    EXPECT_EQ(m_restarter.restarts, 1);
    EXPECT_TRUE(m_dm->RestartingPCVL());
    ASSERT_FALSE(m_dm->lastRecoveryFile().isEmpty());
    EXPECT_TRUE(QDir(m_dm->lastRecoveryFile()).entryList(QDir::Files).join(u' ').contains(QStringLiteral("cdGrundopl")))
        << QDir(m_dm->lastRecoveryFile()).entryList(QDir::Files).join(u' ').toStdString();
}

TEST_F(Register, TheSessionDecidesWhichUnitsAUserMayShow)
{
    // A local user cannot name another unit; the list stays the login unit's.
    EXPECT_THROW(m_main->shConTovelund()->setProperty(QStringLiteral("tvknr"), 12), remote::ServerMethodError);
    m_main->cdKardex()->open();
    for (m_main->cdKardex()->first(); !m_main->cdKardex()->eof(); m_main->cdKardex()->next())
        EXPECT_EQ(m_main->cdKardex()->fieldByName(QStringLiteral("Tvk_Nr")).asInteger(), 11);
    // Nor read another unit's trial by its id.
    m_main->cdGrundopl()->paramByName(QStringLiteral("pKardexid")).setValue(8);
    m_main->cdGrundopl()->open();
    EXPECT_TRUE(m_main->cdGrundopl()->isEmpty());
    // A national editor may show another unit.
    login(QStringLiteral("eva"), 12, QStringLiteral("2025"));
    m_main->cdKardex()->open();
    ASSERT_EQ(m_main->cdKardex()->recordCount(), 3); // unit 12, 2025, with the register window's demo trials
    EXPECT_TRUE(m_main->cdKardex()->locate(QStringLiteral("id"), 8));
    for (m_main->cdKardex()->first(); !m_main->cdKardex()->eof(); m_main->cdKardex()->next())
        EXPECT_EQ(m_main->cdKardex()->fieldByName(QStringLiteral("Tvk_Nr")).asInteger(), 12);
    // The identity values the module tells the server must be the login's own.
    EXPECT_THROW(m_main->shConTovelund()->setProperty(QStringLiteral("userId"), 1), remote::ServerMethodError);
}

TEST_F(Register, SaveAndCloseOfAllDatasetsStopsAtAFailure)
{
    // A trial with a note, no approved part and no measurement parameter: one that may be deleted.
    login(QStringLiteral("bent"), 11, QStringLiteral("2026"));
    openOn(5);
    ClientDataSet* g = m_main->cdGrundopl();
    ClientDataSet* n = m_main->cdNotater();
    g->open();
    n->open();
    n->edit();
    n->fieldByName(QStringLiteral("lsnnr")).setValue(QStringLiteral("320008"));
    n->post();
    g->edit();
    g->fieldByName(QStringLiteral("FORF")).setValue(QStringLiteral("HAV"));
    g->post();
    otherSession(QStringLiteral("bent"), [](TdtmCommon& other) {
        other.ExecStoredProcedure(QStringLiteral("exec DbVl_Slet_Enkeltforsog :kardexId"), {5});
    });
    const int glob = callCount(QStringLiteral("updateGlobDato"));
    EXPECT_FALSE(m_main->updateAndCloseAllDataset());
    // cdKardex comes first and closes; cdGrundopl is refused and it, and what follows, stay open.
    EXPECT_FALSE(m_main->cdKardex()->active());
    EXPECT_TRUE(g->active());
    EXPECT_TRUE(n->active());
    EXPECT_EQ(n->changeCount(), 1);
    EXPECT_EQ(callCount(QStringLiteral("updateGlobDato")), glob + 1);
    EXPECT_FALSE(m_main->fsAendret);
}

TEST_F(Register, EveryServerDatasetOpensWithTheFieldsItDeclares)
{
    // A provider that delivered another type or size than a dataset declares would stop the
    // open with an error naming the field; every dataset the stand-in serves must open.
    openOn(2);
    QStringList failed;
    for (ClientDataSet* ds : m_main->components()) {
        if (ds->providerName().isEmpty()) continue;
        for (int i = 0; i < ds->params().count(); ++i) {
            dataset::Param& p = ds->params()[i];
            if (p.value().isNull())
                p.setValue(p.name().contains(QLatin1String("aar"), Qt::CaseInsensitive)
                               ? QVariant(QStringLiteral("2025"))
                               : QVariant(2));
        }
        try {
            if (!ds->active()) ds->open();
        } catch (const dataset::DataSetError& e) {
            if (e.message().contains(QLatin1String("declared as"))) failed << e.message();
        } catch (const std::exception&) {
            // A dataset that needs other parameters is not what this test is about.
        }
    }
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Register, TheDatasetsCloseWhenTheChildConnectionGoesButNotWhileRestarting)
{
    openOn(2);
    ClientDataSet* g = m_main->cdGrundopl();
    g->open();
    ASSERT_TRUE(m_main->cdKardex()->active());
    m_main->shConTovelund()->close();
    for (ClientDataSet* ds : m_main->components())
        EXPECT_FALSE(ds->active()) << ds->objectName().toStdString();
    // The next use connects again.
    openOn(2);
    g->open();
    EXPECT_EQ(g->fieldByName(QStringLiteral("id")).asInteger(), 2);

    // A restart keeps what it writes to the recovery file: nothing is closed one by one.
    m_dm->restartPCvl();
    ASSERT_TRUE(m_dm->RestartingPCVL());
    m_main->shConTovelund()->close();
    EXPECT_TRUE(g->active());
    EXPECT_TRUE(m_main->cdKardex()->active());
}

TEST_F(Register, ANewNoteIsMadeOnTheServerEditedHereAndDeletedAgainOnAnnuller)
{
    openOn(2);
    ClientDataSet* n = m_main->cdNotater();
    n->open();
    const int before = n->recordCount();

    const int id = m_main->addNotat(TdtmMain::TNotatSide::Grundopl);
    EXPECT_GT(id, 0);
    EXPECT_EQ(n->state(), dataset::DataSetState::Edit);
    EXPECT_EQ(n->recordCount(), before + 1);
    EXPECT_EQ(n->fieldByName(QStringLiteral("id")).asInteger(), id);
    EXPECT_EQ(n->fieldByName(QStringLiteral("DATO")).asDateTime().date(), m_clock.now().date());
    EXPECT_EQ(n->fieldByName(QStringLiteral("lsnnr")).asString(), QStringLiteral("320008"));
    n->post();
    EXPECT_TRUE(m_main->updateDataset(n));
    n->close();
    n->open();
    ASSERT_TRUE(n->locate(QStringLiteral("id"), id));
    EXPECT_EQ(n->fieldByName(QStringLiteral("Vedr")).asString(), QStringLiteral("Grundoplysninger"));

    // Annuller: the empty note goes again, and the list is read anew.
    const int second = m_main->addNotat(TdtmMain::TNotatSide::Maalinger);
    EXPECT_EQ(n->fieldByName(QStringLiteral("lsnnr")).asString(), QStringLiteral("320011"));
    m_main->cancelNewNotat(second);
    EXPECT_EQ(n->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(n->recordCount(), before + 1);
    EXPECT_FALSE(n->locate(QStringLiteral("id"), second));

    // Every page's subject code.
    using S = TdtmMain::TNotatSide;
    const std::pair<S, const char*> codes[] = {
        {S::Forsoegsliste, "320015"}, {S::Grundopl, "320008"},  {S::Grundbeh, "320007"}, {S::Design, "320004"},
        {S::Forsbeh, "320003"},       {S::Maalinger, "320011"}, {S::Notater, "320006"},  {S::Statistik, "320012"}};
    for (const auto& [side, code] : codes) {
        EXPECT_EQ(TdtmMain::notatLsnnr(side), QLatin1String(code));
        EXPECT_FALSE(
            m_main->cdNorm32()->lookup(QStringLiteral("lsnnr"), QLatin1String(code), QStringLiteral("lsnbet")).isNull())
            << code;
    }
}

TEST_F(Register, EveryMessageOfTheModuleHasItsTextInEachLanguage)
{
    // A run in any of the four languages shows no raw key for the module's messages.
    TTranslator& t = TTranslator::instance();
    for (const char* language : {"da", "en", "no", "sv"}) {
        m_dm->setLanguageId(QLatin1String(language));
        LoadLanguageStringsFromDatabase(*m_dm, t);
        for (const auto& [key, danish] : TdtmMain::harvestTexts())
            EXPECT_TRUE(t.getAnyTranslation(QStringLiteral("dtmMain"), key)) << language << " " << key.toStdString();
        for (const char* key :
             {"string.askFlytPlaceringViaKort", "string.kortUdenforGraenser", "string.kortUgyldigZone"})
            EXPECT_TRUE(t.getAnyTranslation(QStringLiteral("Grundoplysninger"), QLatin1String(key)))
                << language << " " << key;
    }
    // The refusals of a typed terminal number and a measured date speak the session's language.
    m_dm->setLanguageId(QStringLiteral("en"));
    LoadLanguageStringsFromDatabase(*m_dm, t);
    m_dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    const auto refusal = [](const std::function<void()>& typed) {
        try {
            typed();
        } catch (const EAbortWithUserMessage& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal([] { checkTerminalNr(100); }), QStringLiteral("The terminal number must be between 1 and 99"));
    TMp dateMp;
    dateMp.DateField = true;
    EXPECT_TRUE(refusal([&] {
                    measurementValueFromText(dateMp, QStringLiteral("32.13.2022"));
                }).startsWith(QStringLiteral("Not a valid date. Enter the date as dd")));
    t.closeLanguageStrings();
}

// The stage and date an activity takes from the trial plan are the plan's: the server refuses a planned
// stage or date over them, naming the field, and a planned date beside a planned stage; emptying them and
// planning an own activity are saved.
TEST_F(Register, TheServerKeepsTheStageAndDateAnActivityTakesFromThePlan)
{
    login(QStringLiteral("bent"), 11, QStringLiteral("2025"));
    const QVariant day(QDateTime(QDate(2025, 8, 18), QTime(0, 0)));
    const struct {
        int trial;
        const char* activity; // its descriptive time
        const char* field;
        QVariant value;
        bool refused;
    } cases[] = {
        {2, "Stadium 30", "PlanStadium", QStringLiteral("59"), true}, // the plan gives stage 30
        {2, "Stadium 30", "PlanDato", day, true},
        {2, "Før såning", "PlanDato", day, true},      // the plan gives a date
        {2, "Høst", "PlanStadium", QVariant(), false}, // emptied
        {3, "Ved høst", "PlanDato", day, false},       // an own activity planned by date
        {3, "Ved strækning", "PlanDato", day, true},   // planned by stage already
        {3, "Ved strækning", "PlanStadium", QStringLiteral("59"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.activity) + " " + c.field);
        openOn(c.trial);
        ClientDataSet* a = m_main->cdAktivitet();
        if (a->active()) a->close();
        a->open();
        ASSERT_TRUE(a->locate(QStringLiteral("MtBet"), QString::fromUtf8(c.activity)));
        const int id = a->fieldByName(QStringLiteral("id")).asInteger();
        const QString column = QLatin1String(c.field);
        const QVariant before = a->fieldByName(column).value();
        // What the server holds: the list read again.
        auto stored = [a, id, &column] {
            a->close();
            a->open();
            return a->locate(QStringLiteral("id"), id) ? a->fieldByName(column).value() : QVariant();
        };
        a->edit();
        a->fieldByName(column).setValue(c.value);
        a->post();
        m_prompt.asked.clear();
        EXPECT_EQ(m_main->updateDataset(a), !c.refused);
        if (c.refused) {
            ASSERT_FALSE(m_prompt.asked.isEmpty());
            const QString caption =
                column == u"PlanDato" ? QStringLiteral("Planlagt dato") : QStringLiteral("Planlagt stadium");
            EXPECT_TRUE(m_prompt.asked.first().text.contains(caption)) << m_prompt.asked.first().text.toStdString();
            a->cancelUpdates();
            EXPECT_EQ(stored(), before);
        } else {
            EXPECT_TRUE(m_prompt.asked.isEmpty());
            EXPECT_EQ(stored(), c.value);
        }
    }
    // The plan's own stage and date are the plan's: a client writing them changes nothing.
    openOn(2);
    ClientDataSet* a = m_main->cdAktivitet();
    if (a->active()) a->close();
    a->open();
    ASSERT_TRUE(a->locate(QStringLiteral("MtBet"), QStringLiteral("Før såning")));
    const int id = a->fieldByName(QStringLiteral("id")).asInteger();
    const QVariant planned = a->fieldByName(QStringLiteral("Dato1")).value();
    ASSERT_FALSE(planned.isNull());
    a->edit();
    a->fieldByName(QStringLiteral("Dato1")).setValue(day);
    a->post();
    m_main->updateDataset(a);
    a->cancelUpdates();
    a->close();
    a->open();
    ASSERT_TRUE(a->locate(QStringLiteral("id"), id));
    EXPECT_EQ(a->fieldByName(QStringLiteral("Dato1")).value(), planned);
}

// Only a person's own activities are deleted; the server refuses the others, whatever the client does.
TEST_F(Register, TheServerDeletesOnlyOwnActivities)
{
    login(QStringLiteral("bent"), 11, QStringLiteral("2025"));
    openOn(2);
    ClientDataSet* a = m_main->cdAktivitet();
    if (a->active()) a->close();
    a->open();
    QStringList types;
    for (a->first(); !a->eof(); a->next())
        types << a->fieldByName(QStringLiteral("Type")).asString();
    for (const QString& type : {QStringLiteral("M"), QStringLiteral("A")}) {
        SCOPED_TRACE(type.toStdString());
        if (!types.contains(type)) {
            // An own activity to delete, made as the page makes one.
            ASSERT_EQ(type, u"A");
            m_main->shConTovelund()->call(QStringLiteral("addAktivitet"), {2, QStringLiteral("Ved høst")});
            a->close();
            a->open();
        }
        ASSERT_TRUE(a->locate(QStringLiteral("Type"), type));
        const int id = a->fieldByName(QStringLiteral("id")).asInteger();
        a->deleteRecord();
        m_prompt.asked.clear();
        const bool own = type == u"A";
        EXPECT_EQ(m_main->updateDataset(a), own);
        if (!own) {
            ASSERT_FALSE(m_prompt.asked.isEmpty());
            EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("Kun egne aktiviteter")))
                << m_prompt.asked.first().text.toStdString();
            a->cancelUpdates();
        }
        a->close();
        a->open();
        EXPECT_EQ(a->locate(QStringLiteral("id"), id), !own);
    }
}
