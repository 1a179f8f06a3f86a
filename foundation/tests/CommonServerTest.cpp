// The common data module against a real stand-in server process: login values,
// keep-alive and restart, statements and database functions, saving, norm
// tables and misc texts.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "Paths.h"
#include "Patience.h"
#include "RemoteErrors.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {
// Counts restart requests instead of restarting, so a test can check that exactly one restart was
// asked for.
class CountingRestarter final : public IRestarter {
public:
    int restarts = 0;
    void restart() override { ++restarts; }
};

// Each test gets its own temporary folder, a freshly started server process and a TdtmCommon
// already logged in as "bent".
class CommonServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Paths::overrideAll(m_dir.path());
        SettingsStore::setUserStoreFile(m_dir.filePath(QStringLiteral("user.ini")));
        // The server is started before the connection file is written, because its port is only
        // known once it runs.
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        writeConnectionIni(m_server.port());
        m_services = std::make_unique<ScopedServices>(&m_prompt);
        // Made after the scoped services, so its prompts reach m_prompt. The restarter is set
        // before the login, so a restart during the login is also counted.
        m_dm = std::make_unique<TdtmCommon>(QStringList{QStringLiteral("log")});
        m_dm->setRestarter(&m_restarter);
        m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
    }
    void TearDown() override
    {
        // Torn down in reverse order: the data module goes before the services it prompts through
        // and before the path overrides are cleared.
        m_dm.reset();
        m_services.reset();
        SettingsStore::setUserStoreFile(QString());
        Paths::overrideAll(QString());
    }
    void writeConnectionIni(quint16 port)
    {
        QFile f(Paths::programDir() + QStringLiteral("connection.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[SocketConnection]\nAddress=127.0.0.1\nPort=%1\n").arg(port).toUtf8());
    }
    int callCount(const QString& name)
    {
        // Asks the server how often the named call reached it, counted since the last
        // "testResetCallCounts".
        return m_dm->scCommon()->call(QStringLiteral("testCallCount"), {name}).toInt();
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    std::unique_ptr<ScopedServices> m_services;
    CountingRestarter m_restarter;
    std::unique_ptr<TdtmCommon> m_dm;
};
} // namespace

TEST_F(CommonServer, LoginValuesComeFromTheServer)
{
    EXPECT_EQ(m_dm->userrole(), 2);
    EXPECT_FALSE(m_dm->nationalUser());
    EXPECT_EQ(m_dm->languageId(), QStringLiteral("da"));
    EXPECT_EQ(m_dm->countryId(), QStringLiteral("DK"));
    EXPECT_GT(m_dm->RealLanguageId(), 0);
    EXPECT_GT(m_dm->RealCountryId(), 0);
    EXPECT_EQ(m_dm->countryIdFromTvk(m_dm->loginTvknr()), QStringLiteral("DK"));
    EXPECT_FALSE(m_dm->tvk_name().isEmpty());
    EXPECT_EQ(m_dm->countryDefaultLanguageId(), QStringLiteral("da"));
    EXPECT_TRUE(m_dm->tmKeepAlive()->isActive());
    EXPECT_EQ(m_dm->tmKeepAlive()->interval(), 300000);
    // No host named: a test server, shown in the title.
    EXPECT_EQ(m_dm->testServerCaption(), QStringLiteral(" <<<< TEST SERVER >>>>, Address=127.0.0.1"));
    EXPECT_TRUE(m_dm->applicationTitle().endsWith(m_dm->testServerCaption()));
    EXPECT_FALSE(QGuiApplication::applicationDisplayName().contains(m_dm->testServerCaption()));

    // A second module with no start arguments; its login with a wrong password fails on the server
    // as ServerMethodError.
    TdtmCommon other({});
    EXPECT_THROW(other.testLogin(QStringLiteral("bent"), QStringLiteral("wrong")), remote::ServerMethodError);
}

TEST_F(CommonServer, AKeepAliveAnswerOtherThanOneRestartsOnceAndRunsNoSaveHook)
{
    QStringList ran;
    m_dm->OnKeepAliveOkPcvl = [&](TdtmCommon*) { ran << QStringLiteral("register"); };
    m_dm->OnKeepAliveOkPcQv = [&](TdtmCommon*) { ran << QStringLiteral("plan"); };
    // The server is told to answer keep-alive with 2, an answer other than one.
    m_dm->scCommon()->call(QStringLiteral("testForceKeepAlive"), {2});
    m_dm->tmKeepAlive()->setInterval(20);
    // Shortened to 20 ms and reset, so ticks come at once, and more than one tick would come if
    // the timer were not stopped.
    m_dm->resetTmKeepAlive();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return m_restarter.restarts > 0; }));
    // The predicate is never true, so this only waits 100 ms and lets further ticks arrive. The
    // count still being 1 shows the restart happened once.
    fennaro::testing::patientWait([] { return false; }, 100); // further ticks would come now
    EXPECT_EQ(m_restarter.restarts, 1);
    EXPECT_TRUE(ran.isEmpty());
    // The stopped timer and the single prompt show the module reacts to the bad answer only once.
    EXPECT_FALSE(m_dm->tmKeepAlive()->isActive());
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_dm->RestartingPCVL());
}

TEST_F(CommonServer, AKilledServerRestartsOnceAndRunsNoSaveHook)
{
    int hooks = 0;
    m_dm->OnKeepAliveOkPcvl = [&](TdtmCommon*) { ++hooks; };
    // Killing the server makes the next keep-alive fail on the socket rather than get an answer.
    m_server.kill();
    m_dm->tmKeepAlive()->setInterval(20);
    m_dm->resetTmKeepAlive();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return m_restarter.restarts > 0; }));
    // A socket error met elsewhere leads to the same, single restart.
    m_dm->restartPCvl();
    fennaro::testing::patientWait([] { return false; }, 100);
    EXPECT_EQ(m_restarter.restarts, 1);
    EXPECT_EQ(hooks, 0);
    EXPECT_EQ(m_prompt.asked.size(), 1);
}

TEST_F(CommonServer, KeepAliveHooksRunInOrderAfterAGoodAnswer)
{
    QStringList ran;
    // The hooks are assigned in the reverse of the expected order, so the "register", "plan" order
    // comes from TdtmCommon, not from assignment.
    m_dm->OnKeepAliveOkPcQv = [&](TdtmCommon*) { ran << QStringLiteral("plan"); };
    m_dm->OnKeepAliveOkPcvl = [&](TdtmCommon*) { ran << QStringLiteral("register"); };
    m_dm->tmKeepAlive()->setInterval(20);
    m_dm->resetTmKeepAlive();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return ran.size() >= 4; }));
    EXPECT_EQ(ran.mid(0, 4), QStringList({"register", "plan", "register", "plan"}));
    EXPECT_EQ(m_restarter.restarts, 0);
    // Two rounds of hooks mean the server got keepConnection at least twice.
    EXPECT_GE(callCount(QStringLiteral("keepConnection")), 2);
}

TEST_F(CommonServer, ResetTmKeepAlivePostponesTheTick)
{
    // Each tick is measured from the last reset: a busy machine may stall the loop past an interval,
    // and a tick after such a stall is on time; a tick sooner than an interval after a reset is not.
    QElapsedTimer sinceReset;
    QList<qint64> tickAfterReset;
    m_dm->OnKeepAliveOkPcvl = [&](TdtmCommon*) { tickAfterReset << sinceReset.elapsed(); };
    QTimer* timer = m_dm->tmKeepAlive();
    timer->setInterval(2000);
    m_dm->resetTmKeepAlive();
    sinceReset.start();
    // Reset again every 400 ms for longer than an interval.
    for (int i = 0; i < 6; ++i) {
        fennaro::testing::patientWait([] { return false; }, 400);
        m_dm->resetTmKeepAlive();
        sinceReset.restart();
        // The full interval again (a coarse timer: 5 % either way), less what has passed since.
        EXPECT_GT(timer->remainingTime() + sinceReset.elapsed(), 1850);
    }
    const qsizetype before = tickAfterReset.size();
    // Waits up to 6000 ms for the tick that follows the last reset.
    EXPECT_TRUE(fennaro::testing::patientWait([&] { return tickAfterReset.size() > before; }, 6000));
    for (qint64 ms : tickAfterReset)
        EXPECT_GE(ms, 1900) << "a tick came sooner than an interval after a reset";
}

TEST_F(CommonServer, DatabaseFunctionsBindTheirValuesAndLeaveCdTmpProcClosed)
{
    // A value that would break a formatted statement text is only a value here.
    EXPECT_TRUE(m_dm->GetDBFunctionValue(QStringLiteral("dbo.GetLanguageId(:languageId)"), {QStringLiteral("da')--")})
                    .isNull());
    // Bound as a value, "da" gives the same id the login reported.
    EXPECT_EQ(
        m_dm->GetDBFunctionValue(QStringLiteral("dbo.GetLanguageId(:languageId)"), {QStringLiteral("da")}).toInt(),
        m_dm->RealLanguageId());
    EXPECT_FALSE(m_dm->cdTmpProc()->active());

    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case failing[] = {
        {"unknown function", [&] { m_dm->GetDBFunctionValue(QStringLiteral("dbo.NoSuchThing(1)")); }},
        {"many rows",
         [&] {
             // mid(7) drops the leading "select " (seven characters), so the function text selects
             // nine columns over every row with tvk_nr 11.
             m_dm->GetDBFunctionValue(
                 QStringLiteral("select id, name, amount, note, day, flag, stamp, count, tvk_nr from test_rows where "
                                "tvk_nr = :tvk_nr order by id")
                     .mid(7),
                 {11});
         }},
        {"statement text", [&] { m_dm->GetDBScalarValue(QStringLiteral("DROP TABLE users")); }},
    };
    // The rows are filled before the loop, because each case only runs its call inside the loop.
    m_dm->scCommon()->call(QStringLiteral("testFillRows"), {10});
    for (const Case& c : failing) {
        EXPECT_ANY_THROW(c.call()) << c.what;
        // cdTmpProc must be closed after a failed call too, not only after a good one.
        EXPECT_FALSE(m_dm->cdTmpProc()->active()) << c.what;
    }
    // Scalar of no row: null, and closed.
    EXPECT_TRUE(m_dm->countryIdFromTvk(999).isEmpty());
    EXPECT_FALSE(m_dm->cdTmpProc()->active());
}

TEST_F(CommonServer, UpdateDatasetSendsOnlyPendingChanges)
{
    m_dm->scCommon()->call(QStringLiteral("testFillRows"), {5});
    ClientDataSet ds(QStringLiteral("cdTest"));
    ds.setRemoteServer(m_dm->scCommon());
    ds.setProviderName(QStringLiteral("prvTestRows"));
    // A closed dataset has nothing to send, and that counts as success.
    EXPECT_TRUE(m_dm->updateDataset(&ds)); // closed
    ds.open();
    // Counts are reset after the open, so only calls made by updateDataset are counted.
    m_dm->scCommon()->call(QStringLiteral("testResetCallCounts"));
    EXPECT_TRUE(m_dm->updateDataset(&ds));
    // An open dataset with no pending changes sends no apply.
    EXPECT_EQ(callCount(QStringLiteral("op:apply")), 0);

    ds.append();
    ds.fieldByName(QStringLiteral("name")).setValue(QStringLiteral("ny række"));
    ds.fieldByName(QStringLiteral("tvk_nr")).setValue(11);
    EXPECT_TRUE(m_dm->updateDataset(&ds)); // the pending insert is posted and applied
    EXPECT_EQ(callCount(QStringLiteral("op:apply")), 1);
    EXPECT_EQ(ds.changeCount(), 0);
    // The id is given by the server, after the five filled rows, so it is greater than 5.
    EXPECT_GT(ds.fieldByName(QStringLiteral("id")).asInteger(), 5);

    // A row another session deleted: false, and the reconcile handler ran.
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("name")).setValue(QStringLiteral("ændret"));
    ds.post();
    {
        // A second logged-in session deletes the first row and applies it; the block ends that
        // session before ds sends its edit of the same row.
        TdtmCommon second({});
        second.testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        ClientDataSet other(QStringLiteral("cdOther"));
        other.setRemoteServer(second.scCommon());
        other.setProviderName(QStringLiteral("prvTestRows"));
        other.open();
        other.first();
        other.deleteRecord();
        ASSERT_TRUE(second.updateDataset(&other));
    }
    int reconciled = 0;
    ds.onReconcileError = [&](ClientDataSet&, const dataset::ReconcileError& e, dataset::ReconcileRow&) {
        ++reconciled;
        EXPECT_EQ(e.code, 1);
        return dataset::ReconcileAction::Skip;
    };
    // The edit meets the deleted row: updateDataset returns false, the handler runs once with code
    // 1, and Skip leaves the change pending, so changeCount stays 1.
    EXPECT_FALSE(m_dm->updateDataset(&ds));
    EXPECT_EQ(reconciled, 1);
    EXPECT_EQ(ds.changeCount(), 1);
}

TEST_F(CommonServer, ALanguageSwitchLoadsNormTablesInTheNewLanguage)
{
    auto text = [](ClientDataSet& ds, const char* code, const char* field) {
        return ds.active() && ds.locate(QStringLiteral("lsnnr"), QLatin1String(code))
                   ? ds.fieldByName(QLatin1String(field)).asString()
                   : QStringLiteral("<none>");
    };
    const QString file = QStringLiteral("norm32.xml");
    ClientDataSet da(QStringLiteral("cdNorm32"));
    // Source 1 loads from the server and leaves the Danish table in the cache file that the later
    // calls read.
    m_dm->openNormtable(1, QStringLiteral("pcvl_getNorm32"), file, &da, false);
    EXPECT_EQ(text(da, "320011", "lsnbet"), QStringLiteral("Målinger"));

    m_dm->setLanguageId(QStringLiteral("en"));
    // The norm copies of a module load from the server in the new language.
    ClientDataSet norm07(QStringLiteral("cdNorm07"));
    m_dm->SmartOpenNorm(QStringLiteral("pcvl_getNorm07"), &norm07);
    EXPECT_EQ(text(norm07, "075001", "lsnnavn"), QStringLiteral("Grain yield, hkg/ha"));
    EXPECT_EQ(text(norm07, "078001", "lsnnavn"), QStringLiteral("Temperature, deg. C"));

    // The Danish file is no cache of the English table: it is loaded again and replaced.
    m_dm->scCommon()->call(QStringLiteral("testResetCallCounts"));
    ClientDataSet en(QStringLiteral("cdNorm32"));
    // Source 0 with a cached file in another language: the server is asked once and the cache file
    // is replaced with the English table.
    m_dm->openNormtable(0, QStringLiteral("pcvl_getNorm32"), file, &en, false);
    EXPECT_EQ(callCount(QStringLiteral("op:open")), 1);
    EXPECT_EQ(text(en, "320011", "lsnbet"), QStringLiteral("Measurements"));
    ClientDataSet cached(QStringLiteral("cdCached"));
    cached.loadFromFile(m_dm->fnrFolder() + file);
    EXPECT_EQ(text(cached, "320011", "lsnbet"), QStringLiteral("Measurements"));

    // In the language it was written in, the file stands for the table.
    ClientDataSet again(QStringLiteral("cdNorm32"));
    // Now the file matches the session's language, so the server is not asked, the count stays 1,
    // and the target is not opened.
    m_dm->openNormtable(0, QStringLiteral("pcvl_getNorm32"), file, &again, false);
    EXPECT_EQ(callCount(QStringLiteral("op:open")), 1);
    EXPECT_FALSE(again.active());

    m_dm->setLanguageId(QStringLiteral("da"));
    m_dm->scCommon()->call(QStringLiteral("testResetCallCounts"));
    // Back in Danish the English file no longer matches: one fresh open loads the Danish texts
    // into again.
    m_dm->openNormtable(0, QStringLiteral("pcvl_getNorm32"), file, &again, false);
    EXPECT_EQ(callCount(QStringLiteral("op:open")), 1);
    EXPECT_EQ(text(again, "320011", "lsnbet"), QStringLiteral("Målinger"));
}

TEST_F(CommonServer, NormTablesLoadCacheAndFilter)
{
    ClientDataSet target(QStringLiteral("cdNorm"));
    m_dm->openNormtable(1, QStringLiteral("pcvl_getNorm_Diverse_Tekster"), QStringLiteral("diverse.xml"), &target,
                        false);
    EXPECT_TRUE(target.active());
    EXPECT_GT(target.recordCount(), 0);
    // The loading dataset is closed after its rows were handed to the target.
    EXPECT_FALSE(m_dm->cdGetNorm()->active());
    const QString cached = m_dm->fnrFolder() + QStringLiteral("diverse.xml");
    ASSERT_TRUE(QFile::exists(cached));

    // Source 0 with a cached file: nothing is asked of the server, the target keeps its rows.
    m_dm->scCommon()->call(QStringLiteral("testResetCallCounts"));
    ClientDataSet untouched(QStringLiteral("cdUntouched"));
    // Source 0 with a cached file: no open reaches the server and the target stays closed.
    m_dm->openNormtable(0, QStringLiteral("pcvl_getNorm_Diverse_Tekster"), QStringLiteral("diverse.xml"), &untouched,
                        false);
    EXPECT_FALSE(untouched.active());
    EXPECT_EQ(callCount(QStringLiteral("op:open")), 0);

    // DontClose without a target: the caller reads cdGetNorm and closes it.
    m_dm->openNormtable(1, QStringLiteral("pcvl_getNorm_Diverse_Tekster"), QString(), nullptr, true);
    EXPECT_TRUE(m_dm->cdGetNorm()->active());
    m_dm->CloseCurrentNormTableRetreiverProc();
    EXPECT_FALSE(m_dm->cdGetNorm()->active());

    // A file name that leaves the cache folder is refused with EAssertionFailed.
    EXPECT_THROW(m_dm->openNormtable(1, QStringLiteral("pcvl_getNorm_Diverse_Tekster"), QStringLiteral("../x.xml"),
                                     &target, false),
                 EAssertionFailed);

    // Filters on a norm table of years and groups.
    ClientDataSet norm(QStringLiteral("cdNorm07"));
    norm.addField(QStringLiteral("lsnnr"), remote::FieldType::String, 10);
    norm.addField(QStringLiteral("startaar"), remote::FieldType::Integer);
    norm.addField(QStringLiteral("slutaar"), remote::FieldType::Integer);
    norm.addField(QStringLiteral("grp"), remote::FieldType::Integer);
    norm.addField(QStringLiteral("norm"), remote::FieldType::String, 5);
    norm.createDataSet();
    // Each row has a year span and a group. Example: for 2017, a (2010–2020) and d (2015–2025)
    // cover the year while b starts in 2018 and c ends in 2016, so the first case keeps 2 rows and
    // group 0 keeps only a.
    norm.appendRecord({QStringLiteral("a"), 2010, 2020, 0, QStringLiteral("03")});
    norm.appendRecord({QStringLiteral("b"), 2018, 2030, 1, QStringLiteral("03")});
    norm.appendRecord({QStringLiteral("c"), 2000, 2016, 0, QStringLiteral("05")});
    norm.appendRecord({QStringLiteral("d"), 2015, 2025, 1, QStringLiteral("05")});
    struct Case {
        std::function<void()> apply;
        int rows;
    };
    const Case cases[] = {
        {[&] { m_dm->setFilterNorm07(&norm, QStringLiteral("2017"), -1); }, 2},
        {[&] { m_dm->setFilterNorm07(&norm, QStringLiteral("2017"), 0); }, 1},
        {[&] { m_dm->setFilterNorm03_06(&norm, QStringLiteral("2019"), QStringLiteral("05"), -1); }, 1},
        {[&] { m_dm->setFilterNorm03_06(&norm, QStringLiteral("2019"), QStringLiteral("  "), 0); }, 3},
        {[&] { m_dm->clearFilterNorm03_06(&norm, QStringLiteral("2012")); }, 2},
        {[&] { m_dm->setFilterNorm07(&norm, QString(), 1); }, 2}, // no year: the filter stays
    };
    // The cases run in order on the same dataset, so the last case, with no year, still shows the
    // previous filter's 2 rows.
    for (size_t i = 0; i < std::size(cases); ++i) {
        cases[i].apply();
        EXPECT_TRUE(norm.filtered());
        EXPECT_EQ(norm.recordCount(), cases[i].rows) << "case " << i << ": " << norm.filter().toStdString();
    }
}

TEST_F(CommonServer, MiscTextsByNumberAndTheirLookupCopies)
{
    // An unknown code gives the fixed "<TEXT NOT FOUND>" text instead of throwing.
    EXPECT_EQ(m_dm->DiverseTeksterByLSNNR(QStringLiteral("no such code")), QStringLiteral("<TEXT NOT FOUND>"));
    ASSERT_TRUE(m_dm->DiverseTekster()->active());
    const QString fejl = m_dm->getPartypeName(QStringLiteral("FEJL"));
    EXPECT_NE(fejl, QStringLiteral("<TEXT NOT FOUND>"));
    EXPECT_FALSE(fejl.isEmpty());

    ClientDataSet copy(QStringLiteral("cdCopy"));
    m_dm->AssignDiverseTeksterDataTo(&copy);
    EXPECT_EQ(copy.recordCount(), m_dm->DiverseTekster()->recordCount());

    // Builds the two lookup copies; DiverseTekster must not be left filtered afterwards.
    m_dm->InitCommonNormer();
    EXPECT_TRUE(m_dm->cdNormSorttype()->active());
    EXPECT_TRUE(m_dm->cdNormNrefLed()->active());
    EXPECT_FALSE(m_dm->DiverseTekster()->filtered());
    for (ClientDataSet* ds : {m_dm->cdNormSorttype(), m_dm->cdNormNrefLed()}) {
        ASSERT_GT(ds->recordCount(), 0) << ds->objectName().toStdString();
        ds->first();
        const QString code = ds->fieldByName(QStringLiteral("lsnnr")).asString();
        const QString text = ds->fieldByName(QStringLiteral("lsnbet")).asString();
        // The first row's code must map to its own text through the matching lookup.
        EXPECT_EQ(ds == m_dm->cdNormSorttype() ? m_dm->getAfprStat(code) : m_dm->getOptMark(code), text);
    }
    EXPECT_TRUE(m_dm->getOptMark(QString()).isEmpty());
    EXPECT_TRUE(m_dm->getAfprStat(QStringLiteral("FEJL")).isEmpty());
    EXPECT_EQ(m_dm->getAfgrDisplayText(QStringLiteral("999")), QStringLiteral("Afgrøde ikke fundet: 999"));
    // In the session's language, through its key.
    const auto danishOnly = m_dm->translate;
    // Only this one key is answered in English; any other key falls back to its default. The
    // original function is put back after the check.
    m_dm->translate = [](const QString& m, const QString& n, const QString& d) {
        return m == u"dtmCommon" && n == u"string.afgroedeIkkeFundet" ? QStringLiteral("Crop not found: %1") : d;
    };
    EXPECT_EQ(m_dm->getAfgrDisplayText(QStringLiteral("999")), QStringLiteral("Crop not found: 999"));
    m_dm->translate = danishOnly;
}

TEST_F(CommonServer, ARestartWritesTheUnsentChangesAndSaysWhere)
{
    m_dm->scCommon()->call(QStringLiteral("testFillRows"), {5});
    ClientDataSet ds(QStringLiteral("cdFb"));
    ds.setRemoteServer(m_dm->scCommon());
    ds.setProviderName(QStringLiteral("prvTestRows"));
    ds.setPacketRecords(2); // rows left on the server cannot be fetched once it is gone
    ds.open();
    // Registers ds, so its unsent changes are written out when the connection is lost.
    m_dm->watchForRecovery(&ds);
    // The edit is never posted, yet it is still found as one change in the written file.
    ds.edit();
    ds.fieldByName(QStringLiteral("name")).setValue(QStringLiteral("ikke gemt"));
    m_server.kill();
    // The failed check itself starts the one restart and the one message.
    EXPECT_FALSE(m_dm->checkshConTovelundOK());
    EXPECT_EQ(m_restarter.restarts, 1);
    const QString folder = m_dm->lastRecoveryFile();
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_EQ(m_prompt.asked.size(), 1);
    // The message names the recovery folder in the platform's own path form.
    EXPECT_TRUE(m_prompt.asked[0].text.contains(QDir::toNativeSeparators(folder)));

    ClientDataSet back;
    back.loadFromFile(folder + QStringLiteral("cdFb.xml"));
    EXPECT_EQ(back.changeCount(), 1);
    EXPECT_TRUE(back.locate(QStringLiteral("name"), QStringLiteral("ikke gemt")));
}

TEST_F(CommonServer, ChildConnectionsPassTheirLoginValuesAndShareTheConnection)
{
    auto plan = m_dm->makeSharedConnection(QStringLiteral("rdmMidasTrialPlan"));
    QStringList passed;
    // Runs after the child connects: passes the session's values to the child and logs the module
    // name on the server once.
    plan->afterConnect = [&] {
        plan->setProperty(QStringLiteral("userrole"), m_dm->userrole());
        plan->setProperty(QStringLiteral("userId"), m_dm->userId());
        plan->setProperty(QStringLiteral("konsNr"), m_dm->konsNr());
        m_dm->scCommon()->call(QStringLiteral("logDbConnect"), {QStringLiteral("Forsøgsplanlægning")});
        passed << QStringLiteral("done");
    };
    // The common connection is open already; the child is not until its own step has run, once.
    EXPECT_FALSE(plan->connected());
    // Opening is tried only while the child is not connected, so the single "done" shows
    // afterConnect ran once across three passes.
    for (int i = 0; i < 3; ++i) {
        if (!plan->connected()) {
            EXPECT_NO_THROW(plan->open());
        }
    }
    EXPECT_EQ(passed, QStringList{QStringLiteral("done")});
    // The server's own log holds exactly one connect row for the module.
    EXPECT_EQ(m_server
                  .storedValue(QStringLiteral("SELECT count(*) FROM db_connect_log WHERE module_name = ?"),
                               {QStringLiteral("Forsøgsplanlægning")})
                  .toInt(),
              1);
    EXPECT_EQ(plan->getProperty(QStringLiteral("USERROLE")).toInt(), m_dm->userrole()); // names without regard to case
    // The server keeps the session's values: a child cannot claim another role.
    EXPECT_THROW(plan->setProperty(QStringLiteral("userrole"), 5), remote::ServerMethodError);

    // One connection: when it goes, every child goes with it.
    m_server.kill();
    // Once the server is gone, a child call fails as SocketError and the child reports itself
    // disconnected.
    EXPECT_THROW(plan->getProperty(QStringLiteral("userrole")), remote::SocketError);
    EXPECT_FALSE(plan->connected());
}
