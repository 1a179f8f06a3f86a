// A produced plot list stored as the trial's plots through a real stand-in
// server process and read back.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "DesignErrors.h"
#include "FsDesign.h"
#include "Paths.h"
#include "PlotDataSetAdapter.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

// Each test gets a fresh server process and temporary client folders; login must run before any
// dataset is opened, as it builds the data module and the shared connection the datasets use.
class PlotDataSetServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        // Points the client folders at the temporary directory and the server's port, which is
        // known only after start.
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt);
    }
    void TearDown() override
    {
        // Tears down in reverse order of building: the connection before the data module it came
        // from, then the services, then the client folders.
        m_register.reset();
        m_dm.reset();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }
    void login(const QString& user)
    {
        // Dropping the old connection and module first lets a test log in again as another user.
        m_register.reset();
        m_dm.reset();
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->testLogin(user, QStringLiteral("demo"));
        m_register = m_dm->makeSharedConnection(QStringLiteral("rdmMidasServer"));
        m_register->open();
    }
    // The trial's plot dataset, opened.
    void openPlots(ClientDataSet& ds, int kardexId)
    {
        ds.setRemoteServer(m_register.get());
        ds.setProviderName(QStringLiteral("prvDesign"));
        // The provider parameter selects one trial, so each dataset holds only that trial's plots.
        ds.params().createParam(QStringLiteral("pKardexid"), remote::FieldType::Integer).setValue(kardexId);
        ds.open();
    }
    void store(const TParcList& list, int kardexId)
    {
        ClientDataSet ds(QStringLiteral("cdDesign"));
        openPlots(ds, kardexId);
        TClientPlotDataSet plots(ds);
        // saveToDataSet only changes the client dataset; nothing reaches the server until
        // applyUpdates, which must report 0 errors.
        list.saveToDataSet(plots, kardexId);
        ASSERT_EQ(ds.applyUpdates(0), 0);
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    std::unique_ptr<ScopedServices> m_services;
    std::unique_ptr<TdtmCommon> m_dm;
    std::unique_ptr<remote::SharedConnection> m_register;
};

// Sets the parameters, then produces the design with guards of the given code; the seed makes the
// layout repeatable.
void makeList(TParcList& l, TParcford method, int fak, int gent, int f1, int f2, int raek, int seed, int vaern)
{
    l.setParcford(method);
    l.setAntFak(fak);
    l.setAntGent(gent);
    l.setAntLedF1(f1);
    l.setAntLedF2(f2);
    l.setAntRaek(raek);
    l.setRandomStart(seed);
    l.makeDesignWithGuards(vaern);
}

// Compares plot by plot at the same index, so the read-back list must come in the order it was
// stored.
void expectSamePlots(const TParcList& a, const TParcList& b)
{
    ASSERT_EQ(b.Count(), a.Count());
    for (int i = 0; i < a.Count(); ++i) {
        const TParcObj& x = a.ParcObj(i);
        const TParcObj& y = b.ParcObj(i);
        EXPECT_EQ(y.IntNr(), x.IntNr()) << i;
        EXPECT_EQ(y.RuteNr(), x.RuteNr()) << i;
        EXPECT_EQ(y.RkNr(), x.RkNr()) << i;
        EXPECT_EQ(y.ParcNr(), x.ParcNr()) << i;
        EXPECT_EQ(y.GentNr(), x.GentNr()) << i;
        EXPECT_TRUE(y.sameLevels(x)) << i;
        EXPECT_EQ(y.DelBlok(), x.DelBlok()) << i;
        EXPECT_EQ(y.ParcTypeString(), x.ParcTypeString()) << i;
        EXPECT_EQ(y.UdenVaernNrString(), x.UdenVaernNrString()) << i;
    }
}

} // namespace

TEST_F(PlotDataSetServer, ProducedListIsStoredReopenedAndReadBackEqual)
{
    login(QStringLiteral("bent"));
    // Trials 4 and 6 of bent's unit, in open host years, have no plots yet.
    TParcList other;
    // Trial 6 is stored first, so the stores to trial 4 below can be shown to leave it alone.
    makeList(other, TParcford::systema, 1, 2, 4, 0, 1, 0, vkFoerRaekke);
    store(other, 6);

    TParcList first;
    // The first design of trial 4, to be replaced whole by the next store.
    makeList(first, TParcford::fuldRandom, 2, 4, 3, 2, 2, 77, vkFoerOgEfterBlok);
    store(first, 4);
    // A second design of the same trial replaces the first one whole.
    TParcList list;
    makeList(list, TParcford::randomfak1, 2, 4, 3, 2, 2, 2026, vkFoerOgEfterBlok);
    // One plot turned into an error plot, to see a changed type survive storage.
    list.ParcObj(2).setParcTypeString(ParcType::Fejl);
    store(list, 4);

    ClientDataSet reopened(QStringLiteral("cdDesign"));
    openPlots(reopened, 4);
    // The count matches the second list only, so no row of the first design is left.
    EXPECT_EQ(reopened.recordCount(), list.Count());
    TClientPlotDataSet plots(reopened);
    TParcList back;
    // With false the route numbers are read as well, so they can be compared.
    back.loadFromDataSet(plots, false);
    expectSamePlots(list, back);
    reopened.first();
    EXPECT_EQ(reopened.fieldByName(QStringLiteral("kardex_id")).asInteger(), 4);
    // Under guard code vkFoerOgEfterBlok the first plot is a guard, stored with a null number
    // without guards.
    EXPECT_TRUE(reopened.fieldByName(QStringLiteral("UdenVaernNr")).isNull()); // a guard plot

    // The other trial's plots were left alone.
    ClientDataSet untouched(QStringLiteral("cdDesign"));
    openPlots(untouched, 6);
    TClientPlotDataSet otherPlots(untouched);
    TParcList otherBack;
    otherBack.loadFromDataSet(otherPlots, false);
    expectSamePlots(other, otherBack);
}

TEST_F(PlotDataSetServer, ReadOnlyRoleCannotStoreADesign)
{
    // A user whose role should refuse storing.
    login(QStringLiteral("anna")); // role 1
    TParcList list;
    makeList(list, TParcford::systema, 1, 2, 3, 0, 2, 0, 0);
    ClientDataSet ds(QStringLiteral("cdDesign"));
    openPlots(ds, 601);
    TClientPlotDataSet plots(ds);
    // Filling the dataset succeeds on the client; the refusal only comes from applyUpdates.
    list.saveToDataSet(plots, 601);
    try {
        // The refusal is expected as an exception whose message names read access ("læseadgang").
        ds.applyUpdates(0);
        ADD_FAILURE() << "a read-only user stored a design";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("læseadgang"))) << e.what();
    }
    // After the refused apply the client still holds one change per plot.
    EXPECT_EQ(ds.changeCount(), list.Count()); // nothing lost on the client

    ClientDataSet check(QStringLiteral("cdDesign"));
    openPlots(check, 601);
    // A freshly opened dataset shows that the server stored none of the plots.
    EXPECT_TRUE(check.isEmpty());
}
