// "Slet behandlingstid" on the trial treatments with two people: a time another person changed
// after the page read it (its date or stage, a dose's amount, a dose added) is not deleted; the
// person is told why in the session's language and the page shows what is stored. A time nobody
// changed goes with its doses. A dose or a specification another person changed (or gave another
// specification) is not deleted either.

#include "Application.h"
#include "ClientDataSet.h"
#include "ExceptProcessor.h"
#include "FieldGrid.h"
#include "FrameForsbeh.h"
#include "Guard.h"
#include "MainWindow.h"
#include "RecoveredChanges.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterPagesFixture.h"
#include "SecondSession.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::testing;
using dataset::ClientDataSet;

namespace {

// What eva does to time 204 (trial 2, level 2, its second time, one dose of 0.5) after bent's page read it.
struct TimeDeleteCase {
    const char* what;
    std::function<QString(SecondSession&)> meanwhile; // empty when done; else what the server answered
    bool deleted;
    const char* shown; // the field bent's page shows changed afterwards, and its value ("" for none)
    QVariant value;
};

QString timeDeleteChange(SecondSession& eva, const char* field, const QVariant& value)
{
    return eva.change(QStringLiteral("rdmMidasServer"), QStringLiteral("prvFb"),
                      {{QStringLiteral("pKardexid"), 2}, {QStringLiteral("pFaknr"), 1}}, QStringLiteral("forsbeh_id"),
                      204, QLatin1String(field), value);
}

class TreatmentDeletePages : public RegisterPages {
protected:
    // Failures go the program's one way, through its exception processor, until the guard ends.
    [[nodiscard]] static auto routeFailuresAsTheProgramDoes()
    {
        ExceptHandling::reset();
        setExceptionRouter([] { processCurrentException(); });
        return qScopeGuard([] {
            setExceptionRouter({});
            ExceptHandling::reset();
        });
    }
    TframeForsbeh* openTreatments()
    {
        open();
        QTabBar* bar = m_w->pgcMain->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pgForsbeh).center());
        QCoreApplication::processEvents();
        EXPECT_EQ(m_w->currentPage(), int(pgForsbeh));
        return dynamic_cast<TframeForsbeh*>(m_w->frame(pgForsbeh));
    }
    // A person's click on the "Nr" cell of a treatment time's row.
    void clickTime(TframeForsbeh* page, int forsbehId)
    {
        ClientDataSet* fb = m_w->dtm()->cdFb();
        int row = -1;
        const dataset::Field& key = fb->fieldByName(QStringLiteral("forsbeh_id"));
        for (int r = 0; r < fb->viewRowCount() && row < 0; ++r)
            if (fb->valueAt(r, key.index()).toInt() == forsbehId) row = r;
        ASSERT_GE(row, 0);
        TFieldGrid* g = page->grFb;
        const QModelIndex i = g->model()->index(row, g->fieldModel()->columnOf(QStringLiteral("BEH_NR")));
        g->scrollTo(i);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
        ASSERT_EQ(fb->fieldByName(QStringLiteral("forsbeh_id")).asInteger(), forsbehId);
    }
    int storedTimes(int id)
    {
        return server(QStringLiteral("SELECT count(*) FROM forsbeh WHERE id = %1").arg(id)).toInt();
    }
};

class TreatmentTimeDelete : public TreatmentDeletePages, public ::testing::WithParamInterface<TimeDeleteCase> {};

} // namespace

TEST_P(TreatmentTimeDelete, ATimeAnotherPersonChangedIsNotDeletedAndThePageShowsWhatIsStored)
{
    const TimeDeleteCase& c = GetParam();
    const auto routed = routeFailuresAsTheProgramDoes();
    TframeForsbeh* page = openTreatments();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickTime(page, 204));
    ASSERT_EQ(storedTimes(204), 1);
    const int doses = server(QStringLiteral("SELECT count(*) FROM forsdos WHERE forsbeh_id = 204")).toInt();
    ASSERT_GE(doses, 1);

    SecondSession eva;
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
    if (c.meanwhile) {
        ASSERT_EQ(c.meanwhile(eva), QString());
    }

    QAction* del = m_w->action(QStringLiteral("acDelete"));
    ASSERT_TRUE(del->isEnabled());
    m_prompt.asked.clear();
    m_prompt.answers.enqueue(PromptButton::Yes); // "Vil du slette behandlingstiden ...?"
    del->trigger();
    QCoreApplication::processEvents();

    const bool told = asked(QStringLiteral("En anden bruger har ændret behandlingstiden"));
    if (c.deleted) {
        EXPECT_FALSE(told);
        EXPECT_EQ(storedTimes(204), 0);
        EXPECT_EQ(server(QStringLiteral("SELECT count(*) FROM forsdos WHERE forsbeh_id = 204")).toInt(), 0);
        return;
    }
    EXPECT_TRUE(told) << "no word of the refusal";
    EXPECT_EQ(storedTimes(204), 1) << "a time another person changed was deleted";
    EXPECT_GE(server(QStringLiteral("SELECT count(*) FROM forsdos WHERE forsbeh_id = 204")).toInt(), doses);
    // The page was read again: it shows the time as stored now.
    ClientDataSet* fb = m_w->dtm()->cdFb();
    const bool doseAdded = QString::fromUtf8(c.shown).isEmpty();
    if (doseAdded) {
        int rows = 0;
        const dataset::Field& key = fb->fieldByName(QStringLiteral("forsbeh_id"));
        for (int r = 0; r < fb->viewRowCount(); ++r)
            if (fb->valueAt(r, key.index()).toInt() == 204) ++rows;
        EXPECT_EQ(rows, doses + 1) << "the dose another person added is not shown";
    } else {
        ASSERT_TRUE(fb->locate(QStringLiteral("forsbeh_id"), 204));
        EXPECT_EQ(fb->fieldByName(QLatin1String(c.shown)).value().toString(), c.value.toString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    EvaMeanwhile, TreatmentTimeDelete,
    ::testing::Values(
        TimeDeleteCase{"stage",
                       [](SecondSession& eva) { return timeDeleteChange(eva, "STADIUM", QStringLiteral("33")); }, false,
                       "STADIUM", QStringLiteral("33")},
        TimeDeleteCase{"dose amount", [](SecondSession& eva) { return timeDeleteChange(eva, "forsdos_mgd", 0.75); },
                       false, "forsdos_mgd", 0.75},
        TimeDeleteCase{"dose added",
                       [](SecondSession& eva) {
                           return eva.call(QStringLiteral("rdmMidasServer"), QStringLiteral("addForsdos"),
                                           {204, QStringLiteral("030001")})
                                          .isValid()
                                      ? QString()
                                      : eva.lastError();
                       },
                       false, "", QVariant()},
        TimeDeleteCase{"nothing", nullptr, true, "", QVariant()}),
    [](const ::testing::TestParamInfo<TimeDeleteCase>& info) {
        QString name = QString::fromUtf8(info.param.what);
        name.replace(u' ', u'_');
        return name.toStdString();
    });

namespace {

// "Slet behandling" and "Slet specifikation af behandling" on time 205 of trial 2 (dose 23 of 0.2
// with specifications 3 and 4) after bent's page read it; what eva did meanwhile.
struct TreatmentDeleteCase {
    const char* what;
    bool dose;                                        // the dose goes (else specification 3)
    std::function<QString(SecondSession&)> meanwhile; // empty when done; else what the server answered
    bool deleted;
};

QString treatmentDeleteChange(SecondSession& eva, const char* field, const QVariant& value)
{
    return eva.change(QStringLiteral("rdmMidasServer"), QStringLiteral("prvFb"),
                      {{QStringLiteral("pKardexid"), 2}, {QStringLiteral("pFaknr"), 1}}, QStringLiteral("sekmid_id"), 3,
                      QLatin1String(field), value);
}

class TreatmentDelete : public TreatmentDeletePages, public ::testing::WithParamInterface<TreatmentDeleteCase> {};

} // namespace

TEST_P(TreatmentDelete, ADoseOrSpecificationAnotherPersonChangedIsNotDeleted)
{
    const TreatmentDeleteCase& c = GetParam();
    const auto routed = routeFailuresAsTheProgramDoes();
    TframeForsbeh* page = openTreatments();
    ASSERT_NE(page, nullptr);
    // "Rediger behandlinger" ticked by a click, then a click on the dose's or specification's name.
    QTest::mouseClick(page->chkEditBehandlinger, Qt::LeftButton, {},
                      QPoint(6, page->chkEditBehandlinger->height() / 2));
    ASSERT_TRUE(page->chkEditBehandlinger->isChecked());
    ClientDataSet* fb = m_w->dtm()->cdFb();
    int row = -1;
    const dataset::Field& spec = fb->fieldByName(QStringLiteral("sekmid_id"));
    for (int r = 0; r < fb->viewRowCount() && row < 0; ++r)
        if (fb->valueAt(r, spec.index()).toInt() == 3) row = r;
    ASSERT_GE(row, 0);
    TFieldGrid* g = page->grFb;
    const QModelIndex i = g->model()->index(
        row, g->fieldModel()->columnOf(c.dose ? QStringLiteral("forsdos_mgd") : QStringLiteral("sekmid_mgd")));
    g->scrollTo(i);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    ASSERT_EQ(fb->fieldByName(QStringLiteral("sekmid_id")).asInteger(), 3);
    const QString table = c.dose ? QStringLiteral("forsdos WHERE id = 23") : QStringLiteral("sekmid WHERE id = 3");
    ASSERT_EQ(server(QStringLiteral("SELECT count(*) FROM ") + table).toInt(), 1);

    SecondSession eva;
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
    if (c.meanwhile) {
        ASSERT_EQ(c.meanwhile(eva), QString());
    }

    QAction* del = m_w->action(c.dose ? QStringLiteral("acDeleteForsdos") : QStringLiteral("acDeleteSekmid"));
    ASSERT_TRUE(del->isEnabled());
    m_prompt.asked.clear();
    m_prompt.answers.enqueue(PromptButton::Yes); // "Vil du slette ...?"
    del->trigger();
    QCoreApplication::processEvents();

    const bool told = asked(QStringLiteral("En anden bruger har ændret"));
    const int left = server(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    if (c.deleted) {
        EXPECT_FALSE(told);
        EXPECT_EQ(left, 0);
        if (c.dose) {
            EXPECT_EQ(server(QStringLiteral("SELECT count(*) FROM sekmid WHERE forsdos_id = 23")).toInt(), 0);
        }
        return;
    }
    EXPECT_TRUE(told) << "no word of the refusal";
    EXPECT_EQ(left, 1) << "what another person changed was deleted";
}

INSTANTIATE_TEST_SUITE_P(
    EvaMeanwhile, TreatmentDelete,
    ::testing::Values(
        TreatmentDeleteCase{"dose amount", true,
                            [](SecondSession& eva) { return treatmentDeleteChange(eva, "forsdos_mgd", 0.75); }, false},
        TreatmentDeleteCase{"dose specification amount", true,
                            [](SecondSession& eva) { return treatmentDeleteChange(eva, "sekmid_mgd", 0.35); }, false},
        TreatmentDeleteCase{"dose specification added", true,
                            [](SecondSession& eva) {
                                return eva.call(QStringLiteral("rdmMidasServer"), QStringLiteral("addSekmid"),
                                                {23, QStringLiteral("050004")})
                                               .isValid()
                                           ? QString()
                                           : eva.lastError();
                            },
                            false},
        TreatmentDeleteCase{"dose nothing", true, nullptr, true},
        TreatmentDeleteCase{"specification amount", false,
                            [](SecondSession& eva) { return treatmentDeleteChange(eva, "sekmid_mgd", 0.35); }, false},
        TreatmentDeleteCase{
            "specification product", false,
            [](SecondSession& eva) { return treatmentDeleteChange(eva, "sekmid_lsnnr", QStringLiteral("060002")); },
            false},
        TreatmentDeleteCase{"specification nothing", false, nullptr, true}),
    [](const ::testing::TestParamInfo<TreatmentDeleteCase>& info) {
        QString name = QString::fromUtf8(info.param.what);
        name.replace(u' ', u'_');
        return name.toStdString();
    });

// A new time whose dialog is cancelled as the server ends: its deletion is kept for the person, named
// by its trial and level, so the empty time is not left behind on the server.
TEST_F(TreatmentDeletePages, ANewTimeCancelledAsTheServerEndsIsKeptAsItsDeletion)
{
    const auto routed = routeFailuresAsTheProgramDoes();
    installRecoveryCollector();
    const auto unwire = qScopeGuard([] {
        TdtmCommon::recoveryCollector() = nullptr;
        setDialogRunner({});
        // The kept call lives on with the program until a restart writes it: gone with this test.
        for (auto* d : QCoreApplication::instance()->findChildren<ClientDataSet*>(QStringLiteral("cdForsbehSlet"),
                                                                                  Qt::FindDirectChildrenOnly))
            delete d;
    });
    TframeForsbeh* page = openTreatments();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickTime(page, 204));
    ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
    bool shown = false;
    setDialogRunner([&](QDialog* dlg) {
        shown = qobject_cast<TfrmBehtidEdit*>(dlg) != nullptr;
        m_server.kill();
        return int(QDialog::Rejected);
    });
    QAction* add = m_w->action(QStringLiteral("acAdd"));
    ASSERT_TRUE(add->isEnabled());
    m_prompt.asked.clear();
    add->trigger();
    QCoreApplication::processEvents();

    EXPECT_TRUE(shown);
    EXPECT_TRUE(m_dm->RestartingPCVL());
    const QStringList kept = recoveredChangeFolders();
    ASSERT_EQ(kept.size(), 1);
    const QString listed = describeRecoveredChanges(kept[0]);
    EXPECT_TRUE(listed.contains(QStringLiteral("Behandlingstid slettet"))) << listed.toStdString();
}
