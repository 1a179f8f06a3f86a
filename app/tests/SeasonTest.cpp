// A season walked as people work it, in one go against one stand-in server: dates typed as
// the fields show them into the trial plan, the register and the weekly plan, each read back
// from the database; a host added; a trial treatment and a norm item saved over a second
// session's change, resolved in the reconcile dialog with both values shown and nothing
// dropped; and a restart after a lost connection that ends the old program. The steps are
// the modules' own tests' steps.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "LookupHandler.h"
#include "MainWindow.h"
#include "NormEdit.h"
#include "NormSteps.h"
#include "ProgramRun.h"
#include "ReconcileRecorder.h"
#include "RegisterSteps.h"
#include "SecondSession.h"
#include "SettingsStore.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TestDoubles.h"
#include "TpRowsModel.h"
#include "TpSteps.h"
#include "TpTreatments.h"
#include "TpTrialTreatmentsPage.h"

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;
using fennaro::testing::AppServerProcess;
using fennaro::testing::ProgramRun;
using fennaro::testing::ReconcileRecorder;
using fennaro::testing::SecondSession;

namespace {

class NoRestart final : public IRestarter {
public:
    void restart() override {}
};

class Season : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // With its web part: the restart signs in again through the sign-in page.
        ASSERT_TRUE(m_server.start(QString(), 20000, {QStringLiteral("--web-port"), QStringLiteral("0")}))
            << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt, &m_shell, &m_clock);
    }
    void TearDown() override
    {
        m_common.reset();
        TLookupHandler::FreeInstance();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }
    void login(const QString& user)
    {
        m_common.reset();
        m_common = std::make_unique<TdtmCommon>(QStringList{});
        m_common->setRestarter(&m_restarter);
        m_common->testLogin(user, QStringLiteral("demo"));
    }
    // The stand-in's database file itself.
    QVariant db(const QString& sql, const QVariantList& params = {}) { return m_server.storedValue(sql, params); }

    QTemporaryDir m_dir;
    AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    RecordingShell m_shell;
    FakeClock m_clock;
    std::unique_ptr<ScopedServices> m_services;
    NoRestart m_restarter;
    std::unique_ptr<TdtmCommon> m_common;
};

} // namespace

TEST_F(Season, TypedDatesHostsAndSharedRowsAreKeptAndARestartEndsTheProgram)
{
    const QString typed = QStringLiteral("15.04.2026");
    login(QStringLiteral("bent"));

    // The trial plan: a treatment time's date typed with dots into its grid cell.
    {
        TdtmTrialPlan tp;
        tp.connectTrialPlan();
        tp.ChangeTvknr(11);
        tp.ChangeHostaar(QStringLiteral("2026"));
        tp.ChangeFagomraade(2);
        ASSERT_TRUE(tp.gotoPlan(4));
        tp.openNormTables();
        TframeForsbehp page(tp);
        page.initFrame(false);
        page.show();
        ClientDataSet* fb = tp.cdFb();
        const int time = tpFactorTree(*fb).at(0).times.at(0).id;
        ASSERT_TRUE(fb->locate(QStringLiteral("forsbehp_id"), time));
        TpRowsModel* m = page.model();
        ASSERT_TRUE(fennaro::testing::typeCellDate(
            page.grFb, m->index(fb->recNo() - 1, m->columnOf(QStringLiteral("DATO1"))), typed));
        ASSERT_TRUE(page.validateFrame());
        EXPECT_TRUE(db(QStringLiteral("SELECT DATO1 FROM forsbehp WHERE id = ?"), {time})
                        .toString()
                        .startsWith(QStringLiteral("2026-04-15")));
    }
    TLookupHandler::FreeInstance();

    // The register, trial 2 of unit 11 in 2025.
    SettingsStore& s = SettingsStore::user();
    s.writeString(QStringLiteral("FormSetup"), QStringLiteral("base"), QStringLiteral("11"));
    s.writeString(QStringLiteral("FormSetup"), QStringLiteral("hostaar"), QStringLiteral("2025"));
    {
        auto* w = new TfrmMain;
        const auto closeWindow = qScopeGuard([w] { delete w; });
        w->show();
        w->tmStartupTimer();
        ASSERT_TRUE(w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));

        // A treatment time's planned date, typed in its dialog.
        const int timeId = fennaro::testing::addTimeWithTypedDate(w, 203, typed);
        ASSERT_GT(timeId, 0);
        EXPECT_TRUE(db(QStringLiteral("SELECT dato1 FROM forsbeh WHERE id = ?"), {timeId})
                        .toString()
                        .startsWith(QStringLiteral("2026-04-15")));

        // The weekly plan's planned date of an activity with no date yet.
        w->pgcMain->setTabVisible(pgUgeplan, true);
        w->pgcMain->setCurrentIndex(pgUgeplan);
        ClientDataSet* a = w->dtm()->cdAktivitet();
        ASSERT_FALSE(a->isEmpty());
        const int activity = fieldInt(a, "id");
        db(QStringLiteral("UPDATE aktivitet SET Dato1 = NULL, Stadium1 = NULL, PlanStadium = NULL, PlanDato = NULL "
                          "WHERE id = ?"),
           {activity});
        m_prompt.asked.clear();
        fennaro::testing::typeWeeklyPlanDate(w, activity, typed);
        EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
        EXPECT_TRUE(db(QStringLiteral("SELECT PlanDato FROM aktivitet WHERE id = ?"), {activity})
                        .toString()
                        .startsWith(QStringLiteral("2026-04-15")));

        // Filer -> Forsøgsværter: a host added; host 1 keeps its name.
        const QString host1 = db(QStringLiteral("SELECT NAVN FROM forsvrt WHERE id = 1")).toString();
        fennaro::testing::addHost(w, QStringLiteral("Ny vaert"));
        EXPECT_EQ(db(QStringLiteral("SELECT NAVN FROM forsvrt WHERE id = 1")).toString(), host1);
        EXPECT_EQ(db(QStringLiteral("SELECT count(*) FROM forsvrt WHERE NAVN = 'Ny vaert' AND tvk_nr = 11")).toInt(),
                  1);

        // A trial treatment's stage: eva saves hers first, then bent his; the dialog shows both, Flet
        // keeps bent's and saves it on the same click.
        SecondSession eva;
        ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
        ReconcileRecorder reconcile(QStringLiteral("rbMerge"));
        const QStringList shown = fennaro::testing::saveTreatmentOverAnotherPersonsChange(
            w, 203, QStringLiteral("STADIUM"), QStringLiteral("31"),
            [&] {
                EXPECT_EQ(eva.change(QStringLiteral("rdmMidasServer"), QStringLiteral("prvFb"),
                                     {{QStringLiteral("pKardexid"), 2}, {QStringLiteral("pFaknr"), QVariant()}},
                                     QStringLiteral("forsbeh_id"), 203, QStringLiteral("STADIUM"),
                                     QStringLiteral("32")),
                          QString());
            },
            reconcile);
        ASSERT_EQ(shown.size(), 3) << reconcile.fields.join(u' ').toStdString();
        EXPECT_EQ(shown.at(0), QStringLiteral("31"));
        EXPECT_EQ(shown.at(2), QStringLiteral("32"));
        EXPECT_EQ(db(QStringLiteral("SELECT STADIUM FROM forsbeh WHERE id = 203")).toString(), QStringLiteral("31"));
        EXPECT_EQ(w->dtm()->cdFb()->changeCount(), 0);
    }
    TLookupHandler::FreeInstance();

    // A norm item: finn saves its fraction first, then eva hers in the norm editor.
    login(QStringLiteral("eva"));
    {
        auto* w = new normeditor::TfrmNormEdit;
        const auto closeWindow = qScopeGuard([w] { delete w; });
        w->show();
        ASSERT_TRUE(w->selectTable(7));
        SecondSession finn;
        ASSERT_TRUE(finn.signIn(m_server.port(), QStringLiteral("finn")));
        ReconcileRecorder reconcile(QStringLiteral("rbMerge"));
        const fennaro::testing::NormSave save = fennaro::testing::saveOverAnotherPersonsChange(
            w->editDataSet(), QStringLiteral("075001"), QStringLiteral("FRAKTION"), QStringLiteral("Kerne"),
            [&] {
                EXPECT_EQ(finn.change(QStringLiteral("rdmMidasNormer"), QStringLiteral("prvNorm07_edit"),
                                      {{QStringLiteral("pLanguageId"), QStringLiteral("da")}}, QStringLiteral("lsnnr"),
                                      QStringLiteral("075001"), QStringLiteral("FRAKTION"), QStringLiteral("Halm")),
                          QString());
            },
            reconcile);
        EXPECT_EQ(reconcile.shown, 1);
        ASSERT_EQ(save.shown.size(), 3) << reconcile.fields.join(u' ').toStdString();
        EXPECT_EQ(save.shown.at(0), QStringLiteral("Kerne"));
        EXPECT_EQ(save.shown.at(2), QStringLiteral("Halm"));
        EXPECT_TRUE(save.saved);
        EXPECT_EQ(db(QStringLiteral("SELECT fraktion FROM norm07_common WHERE lsnnr = '075001'")).toString(),
                  QStringLiteral("Kerne"));
        EXPECT_EQ(w->editDataSet()->changeCount(), 0);
    }
    m_common.reset();

    // The real program: a restart after a lost connection ends it, and it starts again.
    const QString realm =
        db(QStringLiteral("SELECT value FROM server_settings WHERE name = 'signInAudience'")).toString();
    ProgramRun::restartAfterALostConnection(m_server, realm, QStringLiteral("bent"))
        .expectTheRestartEndedTheOldProgram();
}
