// The trial treatments' "Indsæt dato og stadium" and "Kopier dato og stadium": the dates and stages
// they write go through the treatments' change log, so another person's change first meets the
// reconcile dialog, and a lost connection keeps them for the person.

#include "Application.h"
#include "ClientDataSet.h"
#include "ExceptProcessor.h"
#include "FieldGrid.h"
#include "FrameForsbeh.h"
#include "Guard.h"
#include "MainWindow.h"
#include "ReconcileRecorder.h"
#include "RecoveredChanges.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterPagesFixture.h"
#include "SecondSession.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"

#include <QAction>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::testing;
using dataset::ClientDataSet;

namespace {

enum class DateCommand { Paste, CopyToLike };

// A person's click on the "Beh." cell of a treatment time's row.
void clickTimeOf(TframeForsbeh* page, ClientDataSet* fb, int forsbehId)
{
    ASSERT_TRUE(fb->locate(QStringLiteral("forsbeh_id"), forsbehId));
    TFieldGrid* g = page->grFb;
    const QModelIndex i = g->model()->index(fb->recNo() - 1, g->fieldModel()->columnOf(QStringLiteral("BEH_NR")));
    g->scrollTo(i);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    ASSERT_EQ(fb->fieldByName(QStringLiteral("forsbeh_id")).asInteger(), forsbehId);
}

class TreatmentDates : public RegisterPages {
protected:
    // bent on the trial treatments of trial 2; time 202 (level 1, second time) dated 10.05.2025, stage 31.
    TframeForsbeh* openTreatments()
    {
        serverExec(
            QStringLiteral("UPDATE forsbeh SET DATO = '2025-05-10T00:00:00.000', STADIUM = '31' WHERE id = 202"));
        open();
        QTabBar* bar = m_w->pgcMain->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pgForsbeh).center());
        QCoreApplication::processEvents();
        EXPECT_EQ(m_w->currentPage(), int(pgForsbeh));
        return dynamic_cast<TframeForsbeh*>(m_w->frame(pgForsbeh));
    }
    // The command as the person gives it: "Indsæt dato og stadium" on time 204 after "Kopier" on time
    // 202, or "Kopier dato og stadium" on time 202 (to 204, 206, ... 214, whose date is empty).
    void run(TframeForsbeh* page, DateCommand c)
    {
        ClientDataSet* fb = m_w->dtm()->cdFb();
        ASSERT_NO_FATAL_FAILURE(clickTimeOf(page, fb, 202));
        if (c == DateCommand::Paste) {
            QAction* copy = m_w->action(QStringLiteral("acCopy"));
            ASSERT_TRUE(copy->isEnabled());
            copy->trigger();
            ASSERT_NO_FATAL_FAILURE(clickTimeOf(page, fb, 204));
        }
        QAction* a = m_w->action(c == DateCommand::Paste ? QStringLiteral("acPasteBehtidDatoStadium")
                                                         : QStringLiteral("acCopyDateToBehtid"));
        ASSERT_TRUE(a->isEnabled());
        m_prompt.answers.enqueue(PromptButton::Yes);
        a->trigger();
    }
};

class TreatmentDatesBy : public TreatmentDates, public ::testing::WithParamInterface<DateCommand> {};

} // namespace

// eva stores a stage on time 204 after bent's page was read: bent's command meets the reconcile
// dialog for that time, and eva's stage stays.
TEST_P(TreatmentDatesBy, AnotherPersonsStageFirstMeetsTheReconcileDialog)
{
    TframeForsbeh* page = openTreatments();
    ASSERT_NE(page, nullptr);
    SecondSession eva;
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
    serverExec(QStringLiteral("UPDATE forsbeh SET STADIUM = '33' WHERE id = 204"));

    ReconcileRecorder reconcile(QStringLiteral("rbCancel"));
    m_prompt.asked.clear();
    run(page, GetParam());

    EXPECT_GE(reconcile.shown, 1);
    EXPECT_EQ(server(QStringLiteral("SELECT STADIUM FROM forsbeh WHERE id = 204")).toString(), QStringLiteral("33"));
    EXPECT_TRUE(server(QStringLiteral("SELECT DATO FROM forsbeh WHERE id = 204")).isNull());
}

// Without another person, the command writes what it says: the copied date and stage onto the time
// (carried out), or onto every like time without a date, but not onto a time marked not carried out.
TEST_P(TreatmentDatesBy, TheDateAndStageAreStored)
{
    serverExec(QStringLiteral("UPDATE forsbeh SET DATO = NULL, STADIUM = NULL, UDFOERT = 'Nej' WHERE id = 216"));
    TframeForsbeh* page = openTreatments();
    ASSERT_NE(page, nullptr);
    run(page, GetParam());
    const QString date = QStringLiteral("SELECT substr(DATO, 1, 10) || '/' || STADIUM || '/' || UDFOERT FROM forsbeh "
                                        "WHERE id = %1");
    EXPECT_EQ(server(date.arg(204)).toString(), QStringLiteral("2025-05-10/31/Ja"));
    EXPECT_EQ(server(QStringLiteral("SELECT count(*) FROM forsbeh WHERE kardex_id = 2 AND DATO IS NULL")).toInt(),
              GetParam() == DateCommand::Paste ? 6 : 1);
    EXPECT_TRUE(server(QStringLiteral("SELECT DATO FROM forsbeh WHERE id = 216")).isNull());
    EXPECT_EQ(m_w->dtm()->cdFb()->fieldByName(QStringLiteral("forsbeh_id")).asInteger(),
              GetParam() == DateCommand::Paste ? 204 : 202);
}

// The server ends as the command's change is made: the program restarts with the change kept for
// bent, listed under the time it was made on.
TEST_P(TreatmentDatesBy, TheCommandWithTheServerGoneIsKept)
{
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    installRecoveryCollector();
    const auto unwire = qScopeGuard([] {
        TdtmCommon::recoveryCollector() = nullptr;
        setExceptionRouter({});
        ExceptHandling::reset();
    });
    TframeForsbeh* page = openTreatments();
    ASSERT_NE(page, nullptr);
    ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
    m_prompt.asked.clear();
    // The confirmation is answered; the server is gone when the change goes out.
    int asked = 0;
    const auto stop = [this, &asked] {
        if (++asked == 1) m_server.kill();
    };
    ClientDataSet* fb = m_w->dtm()->cdFb();
    fb->beforePost = [stop](ClientDataSet&) { stop(); };
    const auto unhook = qScopeGuard([fb] { fb->beforePost = nullptr; });
    run(page, GetParam());

    ASSERT_FALSE(m_prompt.asked.isEmpty());
    bool restart = false;
    for (const auto& a : m_prompt.asked)
        restart = restart || a.text.startsWith(QStringLiteral("Forbindelsen til serveren er afbrudt."));
    EXPECT_TRUE(restart);
    EXPECT_TRUE(m_dm->RestartingPCVL());
    const QStringList kept = recoveredChangeFolders();
    ASSERT_EQ(kept.size(), 1);
    const QString listed = describeRecoveredChanges(kept[0]);
    EXPECT_TRUE(listed.contains(QStringLiteral("10.05.2025")) || listed.contains(QStringLiteral("10-05-2025")))
        << listed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(PasteAndCopy, TreatmentDatesBy,
                         ::testing::Values(DateCommand::Paste, DateCommand::CopyToLike));

// "Kopier dato og stadium" reaches the like times of every factor of the trial, not only the shown
// one: trial 3's level 5 (factor 1) and a time of factor 2 with the same descriptive time get the
// date and stage of its first time; the page still shows factor 1.
TEST_F(TreatmentDates, CopyingToLikeTimesReachesEveryFactor)
{
    serverExec(QStringLiteral("UPDATE forsbeh SET DATO = NULL, STADIUM = NULL WHERE id = 305"));
    serverExec(QStringLiteral("UPDATE forsbeh SET behtidnr = '130001', DATO = NULL, STADIUM = NULL WHERE id = 321"));
    open();
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 3));
    QTabBar* bar = m_w->pgcMain->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pgForsbeh).center());
    QCoreApplication::processEvents();
    auto* page = dynamic_cast<TframeForsbeh*>(m_w->frame(pgForsbeh));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->tabFaktor->count(), 2);
    ClientDataSet* fb = m_w->dtm()->cdFb();
    ASSERT_NO_FATAL_FAILURE(clickTimeOf(page, fb, 301));
    QAction* a = m_w->action(QStringLiteral("acCopyDateToBehtid"));
    ASSERT_TRUE(a->isEnabled());
    m_prompt.answers.enqueue(PromptButton::Yes);
    a->trigger();
    const QString date = QStringLiteral("SELECT substr(DATO, 1, 10) || '/' || STADIUM FROM forsbeh WHERE id = %1");
    EXPECT_EQ(server(date.arg(305)).toString(), QStringLiteral("2025-04-10/30"));
    EXPECT_EQ(server(date.arg(321)).toString(), QStringLiteral("2025-04-10/30"));
    EXPECT_EQ(page->tabFaktor->currentIndex(), 0);
    EXPECT_FALSE(fb->locate(QStringLiteral("forsbeh_id"), 321)); // the shown factor's rows only
    EXPECT_EQ(fb->fieldByName(QStringLiteral("forsbeh_id")).asInteger(), 301);
}
