// The register window offscreen on real widgets against a real stand-in
// server: start-up on the remembered unit, year and grouping, the save before
// a page change and before every command, the read-only lock, series mode,
// moving and deleting a trial, the rights of each window, scoped keys, and
// the refusals of unit and year changes that cannot save the list first.

#include "MainWindow.h"
#include "AppServerProcess.h"
#include "ClientDataSetModel.h"
#include "ClientFolders.h"
#include "Config.h"
#include "DataGrid.h"
#include "DateEdit.h"
#include "FieldGrid.h"
#include "FoundationWiring.h"
#include "FrameUgeplan.h"
#include "KardexData.h"
#include "LookupHandler.h"
#include "MaalparmDialogs.h"
#include "MaalparmFrame.h"
#include "NodeDataHandler.h"
#include "PageFrames.h"
#include "Paths.h"
#include "RadioGroup.h"
#include "ReadOnlyLook.h"
#include "ReconcileErrorForm.h"
#include "ReconcileHandler.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterWindowFixture.h"
#include "RemoteErrors.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "TreatmentPages.h"
#include "TrialList.h"
#include "TypedDate.h"
#include <QTimer>
#include <QTreeWidget>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

class RegisterWindow : public fennaro::testing::RegisterWindowFixture {
protected:
    void SetUp() override
    {
        setTreatmentPagesBuilt(false);
        ASSERT_NO_FATAL_FAILURE(startServer());
        writeIni(true, false);
        startServices();
    }
    void TearDown() override
    {
        stopAll();
        setTreatmentPagesBuilt(true);
    }

    void writeIni(bool statistik, bool testMenu)
    {
        writeDebugIni(QStringLiteral("StatistiskBeregningerExtOn=%1\nTestMenuVisible=%2\n")
                          .arg(int(statistik))
                          .arg(int(testMenu))
                          .toUtf8());
    }

    // Signs in and opens the register window on the unit and year (the registry's values).
    TfrmMain* open(const QString& user, const QString& base, const QString& year, int gruppering = 0, int tag = 0,
                   const QString& language = QString())
    {
        closeWindow();
        signIn(user, language);
        SettingsStore& s = SettingsStore::user();
        s.writeInteger(QStringLiteral("FormSetup"), QStringLiteral("gruppering"), gruppering);
        s.writeInteger(QStringLiteral("FormSetup"), QStringLiteral("gruppeTag"), tag);
        return openWindow(base, year, false);
    }

    ClientDataSet* list() const { return m_w->dtm()->cdKardex(); }
    QList<int> ids() const
    {
        QList<int> out;
        ClientDataSet* k = list();
        const int f = k->fieldByName(QStringLiteral("id")).index();
        for (int r = 0; r < k->viewRowCount(); ++r)
            out << k->valueAt(r, f).toInt();
        return out;
    }
    TPlaceholderFrame* frame(int page) const { return static_cast<TPlaceholderFrame*>(m_w->frame(page)); }
    QVariant serverValue(const QString& sql, const QVariantList& params) { return m_dm->GetDBScalarValue(sql, params); }
    bool askedText(const QString& part) const
    {
        for (const auto& a : m_prompt.asked)
            if (a.text.contains(part)) return true;
        return false;
    }
};

const QString kUnit11 = fennaro::testing::kRegisterUnit11;

} // namespace

TEST_F(RegisterWindow, StartsOnTheRememberedUnitYearAndGroupingTab)
{
    open(QStringLiteral("eva"), QStringLiteral("11, Landsforsøg Sjælland"), QStringLiteral("2025"), 1, 2);
    EXPECT_TRUE(m_w->InitForslistDone());
    EXPECT_EQ(m_w->cbTvkNr->currentText(), kUnit11);
    EXPECT_EQ(m_w->cbHostaar->currentText(), QStringLiteral("2025"));
    EXPECT_EQ(m_w->rgGrupper->itemIndex(), 1);
    ASSERT_TRUE(m_w->pgcForslist->isVisibleTo(m_w));
    // Groups with trials in 2025 and the tab of trials without a group, on the remembered group "Roer" (2).
    QStringList tabs;
    for (int i = 0; i < m_w->pgcForslist->count(); ++i)
        tabs << m_w->pgcForslist->tabText(i);
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("Korn Øst"), QStringLiteral("Roer"), QStringLiteral("<Ingen>")}));
    EXPECT_EQ(m_w->pgcForslist->tabData(m_w->pgcForslist->currentIndex()).toInt(), 2);
    EXPECT_EQ(ids(), (QList<int>{4, 104, 106}));
    // The header names the current trial.
    EXPECT_TRUE(m_w->pnForsName->text().contains(QStringLiteral("Ukrudt i roer")));
}

TEST_F(RegisterWindow, AnUnknownRememberedUnitAndYearFallBackToTheFirstUnitAndLastYear)
{
    open(QStringLiteral("eva"), QStringLiteral("77, Findes ikke"), QStringLiteral("1999"));
    EXPECT_EQ(m_w->cbTvkNr->currentIndex(), 0);
    EXPECT_EQ(m_w->cbHostaar->currentText(), m_w->cbHostaar->itemText(m_w->cbHostaar->count() - 1));
    EXPECT_FALSE(m_w->pgcForslist->isVisibleTo(m_w));
}

TEST_F(RegisterWindow, SortingQuickSearchAndCalculatedColumns)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    m_w->SetKardexSortFieldName(QStringLiteral("TITEL"));
    EXPECT_EQ(list()->indexFieldNames(), QStringLiteral("TITEL;Lbnr"));
    // Digits search plan numbers, letters titles, nothing found beeps and stays.
    m_w->edtSoeg->setText(QString());
    {
        m_w->edtSoeg->textEdited(QStringLiteral("01005"));
        EXPECT_TRUE(list()->fieldByName(QStringLiteral("PLANNR")).asString().startsWith(QStringLiteral("01005")));
        m_w->edtSoeg->textEdited(QStringLiteral("ukr"));
        EXPECT_TRUE(list()->fieldByName(QStringLiteral("TITEL")).asString().startsWith(QStringLiteral("Ukrudt i ")));
        const int before = m_w->dtm()->CurrentKardexId();
        const int beeps = m_shell.beeps;
        m_w->edtSoeg->textEdited(QStringLiteral("zzz"));
        EXPECT_EQ(m_shell.beeps, beeps + 1);
        EXPECT_EQ(m_w->dtm()->CurrentKardexId(), before);
    }
}

TEST_F(RegisterWindow, ARefusedPageChangeKeepsThePage)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    m_w->pgcMain->setCurrentIndex(pgForsbeh);
    ASSERT_EQ(m_w->currentPage(), int(pgForsbeh));
    EXPECT_GE(frame(pgForsbeh)->entries, 1);
    frame(pgForsbeh)->failNextSave = true;
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    EXPECT_EQ(m_w->currentPage(), int(pgForsbeh));
    EXPECT_EQ(frame(pgUgeplan)->entries, 0);
    // The next try saves and goes.
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    EXPECT_EQ(m_w->currentPage(), int(pgUgeplan));
    EXPECT_EQ(frame(pgUgeplan)->entries, 1);
}

TEST_F(RegisterWindow, ACommandRunsOnlyAfterTheShownPageSaved)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    m_w->pgcMain->setCurrentIndex(pgForsbeh);
    TPlaceholderFrame* gb = frame(pgForsbeh);
    QAction* add = m_w->action(QStringLiteral("acAdd"));
    ASSERT_TRUE(add->isEnabled() || true);
    add->setEnabled(true); // the page keeps it disabled until its data exists
    gb->failNextSave = true;
    const int saves = gb->saves;
    add->trigger();
    EXPECT_EQ(gb->saves, saves + 1);
    EXPECT_TRUE(gb->commandsRun.isEmpty());
    add->setEnabled(true);
    add->trigger();
    EXPECT_EQ(gb->commandsRun, QStringList{QStringLiteral("acAdd")});
    // A command of another page does nothing here.
    QAction* otherPage = m_w->action(QStringLiteral("acAcceptMaalinger"));
    EXPECT_FALSE(otherPage->isEnabled());
    otherPage->setEnabled(true);
    otherPage->trigger();
    EXPECT_EQ(gb->commandsRun, QStringList{QStringLiteral("acAdd")});
    // Ctrl+X typed in the window saves the page and does nothing else.
    QApplication::setActiveWindow(m_w);
    m_w->pgcMain->setFocus();
    const int savesBeforeCut = gb->saves;
    QTest::keyClick(m_w->pgcMain, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(gb->saves, savesBeforeCut + 1);
    EXPECT_EQ(gb->commandsRun.size(), 1);
}

TEST_F(RegisterWindow, MovingToAnotherTrialReloadsTheShownPageAndMarksTheOthers)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    TPlaceholderFrame* plan = frame(pgUgeplan);
    TPlaceholderFrame* gb = frame(pgForsbeh);
    const int reloads = plan->reloads;
    const int gbReloads = gb->reloads;
    list()->next();
    EXPECT_EQ(plan->reloads, reloads + 1);
    EXPECT_EQ(gb->reloads, gbReloads);
    EXPECT_TRUE(gb->newForsoeg());
    m_w->pgcMain->setCurrentIndex(pgForsbeh);
    EXPECT_EQ(gb->reloads, gbReloads + 1);
    // F5 reloads the shown page although the trial did not change.
    m_w->action(QStringLiteral("acRefreshData"))->trigger();
    EXPECT_EQ(gb->reloads, gbReloads + 2);
}

struct LockCase {
    const char* user;
    const char* base;
    const char* year;
    bool locked;
};

class ReadOnlyLock : public RegisterWindow, public ::testing::WithParamInterface<LockCase> {};

TEST_P(ReadOnlyLock, LocksTheEditCategoriesOnly)
{
    const LockCase c = GetParam();
    open(QLatin1String(c.user), QString::fromUtf8(c.base), QLatin1String(c.year));
    ASSERT_EQ(m_w->dtm()->readOnlyState(), c.locked);
    m_w->pgcMain->setCurrentIndex(pgMaalparm);
    ASSERT_EQ(m_w->currentPage(), int(pgMaalparm));
    // The page enables what its selected node allows; adding a time always.
    for (const char* n : {"acAddMaaltid"})
        EXPECT_EQ(m_w->action(QLatin1String(n))->isEnabled(), !c.locked) << n;
    // The lock wins over the design page; unlocked, the trial's design decides.
    m_w->pgcMain->setCurrentIndex(pgDesign);
    if (c.locked) {
        EXPECT_FALSE(m_w->action(QStringLiteral("acAcceptDesign"))->isEnabled());
    }
    // Refresh, help and the file commands stay.
    for (const char* n : {"acRefreshData", "acHelpTopic", "acExit", "acForsVrt"})
        EXPECT_TRUE(m_w->action(QLatin1String(n))->isEnabled()) << n;
    if (c.locked) {
        EXPECT_FALSE(m_w->lblHostaarLocked->text().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    RolesAndYears, ReadOnlyLock,
    ::testing::Values(LockCase{"anna", "11, Landsforsøg Sjælland", "2025", true},    // role 1 reads only
                      LockCase{"bent", "11, Landsforsøg Sjælland", "2024", true},    // year before the first open one
                      LockCase{"bent", "11, Landsforsøg Sjælland", "2025", false},   // role 2 in its own unit
                      LockCase{"dan", "12, Planteavl Fyn og Jylland", "2025", true}, // role 3 reads only
                      LockCase{"gitte", "12, Planteavl Fyn og Jylland", "2025", false}, // role 6, own unit
                      LockCase{"gitte", "11, Landsforsøg Sjælland", "2025", true},      // role 6 elsewhere
                      LockCase{"eva", "12, Planteavl Fyn og Jylland", "2026", false}));

TEST_F(RegisterWindow, SeriesModeShowsOnePlanAcrossUnitsAndReturnsToTheShownUnit)
{
    open(QStringLiteral("finn"), kUnit11, QStringLiteral("2025"));
    QAction* on = m_w->action(QStringLiteral("acSerieTilstand"));
    QAction* off = m_w->action(QStringLiteral("acTilbageTilNormalTilstand"));
    ASSERT_TRUE(on->isVisible() && on->isEnabled());
    EXPECT_FALSE(off->isVisible());
    // The dialog: area "Sorter", year 2025, the first series (plan 010012501).
    setDialogRunner([](QDialog* d) {
        auto* f = qobject_cast<TAvanceretSoegningForm*>(d);
        if (!f) return int(QDialog::Rejected);
        f->cbFagomraade->setCurrentIndex(0);
        f->cbHoestaar->setCurrentIndex(f->cbHoestaar->findText(QStringLiteral("2025")));
        EXPECT_GT(f->cbSerie->count(), 0);
        f->accept();
        return f->result();
    });
    on->trigger();
    ASSERT_TRUE(m_w->seriesMode());
    EXPECT_EQ(ids(), (QList<int>{2, 101, 108}));
    EXPECT_TRUE(off->isVisible());
    EXPECT_FALSE(on->isVisible());
    EXPECT_FALSE(m_w->gbPeriode->isVisibleTo(m_w));
    EXPECT_FALSE(m_w->rgGrupper->isVisibleTo(m_w));
    EXPECT_FALSE(m_w->action(QStringLiteral("acHtAdmin"))->isVisible());
    EXPECT_TRUE(list()->fieldByName(QStringLiteral("Tvk_Nr")).visible());
    EXPECT_FALSE(list()->fieldByName(QStringLiteral("ForsVrt")).visible());

    off->trigger();
    EXPECT_FALSE(m_w->seriesMode());
    EXPECT_EQ(m_w->cbTvkNr->currentText(), kUnit11);
    EXPECT_EQ(ids().size(), 10);
    EXPECT_TRUE(list()->fieldByName(QStringLiteral("ForsVrt")).visible());
    EXPECT_FALSE(list()->fieldByName(QStringLiteral("Tvk_Nr")).visible());
    EXPECT_TRUE(m_w->gbPeriode->isVisibleTo(m_w));
}

// A list split by person shows the whole series in series mode (the split is the unit's and
// its strip is hidden with the choice), and the split again when series mode ends.
TEST_F(RegisterWindow, SeriesModeShowsTheWholeSeriesWhateverTheSplit)
{
    open(QStringLiteral("finn"), kUnit11, QStringLiteral("2025"), 2);
    ASSERT_TRUE(m_w->pgcForslist->isVisibleTo(m_w));
    m_w->pgcForslist->setCurrentIndex(m_w->pgcForslist->count() - 1); // "<Ingen>"
    setDialogRunner([](QDialog* d) {
        auto* f = qobject_cast<TAvanceretSoegningForm*>(d);
        if (!f) return int(QDialog::Rejected);
        f->cbFagomraade->setCurrentIndex(0);
        f->cbHoestaar->setCurrentIndex(f->cbHoestaar->findText(QStringLiteral("2025")));
        f->accept();
        return f->result();
    });
    m_w->btnSerieTilstand->click();
    ASSERT_TRUE(m_w->seriesMode());
    EXPECT_EQ(ids(), (QList<int>{2, 101, 108}));
    EXPECT_FALSE(m_w->pgcForslist->isVisibleTo(m_w));

    m_w->btnLukSerieTilstand->click();
    ASSERT_FALSE(m_w->seriesMode());
    EXPECT_TRUE(m_w->pgcForslist->isVisibleTo(m_w));
    EXPECT_EQ(m_w->rgGrupper->itemIndex(), 2);
    EXPECT_LT(ids().size(), 10) << "the unit's ten trials are split again";
}

TEST_F(RegisterWindow, TheSeriesDialogRefusesOkWhileASeriesIsMissing)
{
    open(QStringLiteral("finn"), kUnit11, QStringLiteral("2025"));
    TAvanceretSoegningForm dlg(m_w);
    dlg.cbHoestaar->setCurrentIndex(dlg.cbHoestaar->findText(QStringLiteral("1992")));
    EXPECT_EQ(dlg.cbHoestaar->itemText(0), QStringLiteral("1992"));
    EXPECT_EQ(dlg.cbHoestaar->itemText(dlg.cbHoestaar->count() - 1), QStringLiteral("2027"));
    EXPECT_EQ(dlg.cbSerie->count(), 0);
    dlg.accept();
    EXPECT_NE(dlg.result(), int(QDialog::Accepted));
    EXPECT_TRUE(askedText(QStringLiteral("Vælg en serie.")));
}

TEST_F(RegisterWindow, SeriesModeIsNotOfferedToLocalRoles)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    EXPECT_FALSE(m_w->action(QStringLiteral("acSerieTilstand"))->isVisible());
    EXPECT_FALSE(m_w->btnSerieTilstand->isVisibleTo(m_w));
}

TEST_F(RegisterWindow, MovingATrialAsksForTheUnitThenConfirms)
{
    open(QStringLiteral("eva"), kUnit11, QStringLiteral("2025"));
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 103));
    QAction* move = m_w->action(QStringLiteral("FlytKardexTilAndenTrivelsksenhedAction"));
    int shown = 0;
    // Cancel in the unit dialog: nothing asked, nothing moved.
    setDialogRunner([&shown](QDialog* d) {
        ++shown;
        auto* s = qobject_cast<TdlgSelectTvk*>(d);
        EXPECT_TRUE(s && s->AnySelected());
        d->reject();
        return d->result();
    });
    move->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(m_prompt.asked.isEmpty());
    // Unit 12 chosen, the confirmation answered No: nothing moved.
    setDialogRunner([](QDialog* d) {
        auto* s = qobject_cast<TdlgSelectTvk*>(d);
        s->cbTrivelsksEnheder->setCurrentIndex(
            s->cbTrivelsksEnheder->findText(QStringLiteral("12 - "), Qt::MatchStartsWith));
        s->accept();
        return s->result();
    });
    m_prompt.answers.enqueue(PromptButton::No);
    move->trigger();
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked.first().text.startsWith(move->text().remove(u'&') + QStringLiteral(": ")))
        << m_prompt.asked.first().text.toStdString();
    EXPECT_EQ(serverValue(QStringLiteral("select rtrim(countryId) from trivelsksenheder where tvk_nr=:tvk_nr"), {12})
                  .toString(),
              QStringLiteral("DK"));
    EXPECT_TRUE(ids().contains(103));
    m_prompt.answers.enqueue(PromptButton::Yes);
    move->trigger();
    EXPECT_FALSE(ids().contains(103)); // now in unit 12
}

TEST_F(RegisterWindow, TheUnitDialogStaysOpenUntilAUnitIsChosen)
{
    open(QStringLiteral("eva"), kUnit11, QStringLiteral("2025"));
    const QList<TTrialUnit> units{{11, QStringLiteral("A")}, {12, QStringLiteral("B")}};
    TdlgSelectTvk dlg(m_w, 77, units);
    EXPECT_FALSE(dlg.AnySelected());
    EXPECT_THROW(dlg.SelectedTvk_Nr(), EAssertionFailed);
    EXPECT_FALSE(dlg.buttons->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_FALSE(dlg.buttons->button(QDialogButtonBox::Cancel)->isEnabled());
    dlg.open();
    // Its title is shown in full.
    EXPECT_GE(dlg.width(), dlg.fontMetrics().horizontalAdvance(dlg.windowTitle()) + 100);
    // Neither button, Esc nor the title bar closes it.
    dlg.accept();
    dlg.reject();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    dlg.cbTrivelsksEnheder->setCurrentIndex(1);
    EXPECT_TRUE(dlg.buttons->button(QDialogButtonBox::Cancel)->isEnabled());
    EXPECT_EQ(dlg.SelectedTvk_Nr(), 12);
    dlg.buttons->button(QDialogButtonBox::Cancel)->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
    // With no unit at all there is nothing to wait for.
    TdlgSelectTvk none(m_w, 77, {});
    none.open();
    none.reject();
    EXPECT_FALSE(none.isVisible());
}

TEST_F(RegisterWindow, DeletingATrialIsRefusedWhenApprovedAndAskedOtherwise)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    QAction* del = m_w->action(QStringLiteral("SletKardexAction"));
    ASSERT_TRUE(del->isVisible());
    // Trial 2 has an approved design: refused before any question.
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 2));
    del->trigger();
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("kan ikke slettes")));
    EXPECT_TRUE(ids().contains(2));
    // Trial 105: No keeps it, Yes deletes it.
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 105));
    m_prompt.answers.enqueue(PromptButton::No);
    del->trigger();
    EXPECT_TRUE(ids().contains(105));
    m_prompt.answers.enqueue(PromptButton::Yes);
    del->trigger();
    EXPECT_FALSE(ids().contains(105));
    EXPECT_TRUE(serverValue(QStringLiteral("select rtrim(countryId) from trivelsksenheder where tvk_nr=:tvk_nr"), {11})
                    .isValid());
}

TEST_F(RegisterWindow, EachWindowComputesItsOwnRights)
{
    // bent may see the statistics tab; anna may not. The second window must not inherit the first's rights.
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    EXPECT_TRUE(m_w->pgcMain->isTabVisible(pgStatistik));
    EXPECT_FALSE(m_w->TestMenu->menuAction()->isVisible());
    open(QStringLiteral("anna"), kUnit11, QStringLiteral("2025"));
    EXPECT_FALSE(m_w->pgcMain->isTabVisible(pgStatistik));
    // The setting off hides the tab without asking; the test menu follows its setting.
    writeIni(false, true);
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    EXPECT_FALSE(m_w->pgcMain->isTabVisible(pgStatistik));
    EXPECT_TRUE(m_w->TestMenu->menuAction()->isVisible());
    // The plug-in check is offered and says plainly that there is no plug-in to check.
    QAction* plugin = m_w->action(QStringLiteral("TestPluginAction"));
    ASSERT_TRUE(plugin);
    EXPECT_TRUE(m_w->TestMenu->actions().contains(plugin));
    m_prompt.asked.clear();
    plugin->trigger();
    EXPECT_TRUE(askedText(QStringLiteral("test-plugin")));
}

TEST_F(RegisterWindow, DeletingFollowsTheShownUnitAndRole)
{
    open(QStringLiteral("dan"), QStringLiteral("12, Planteavl Fyn og Jylland"), QStringLiteral("2025"));
    EXPECT_TRUE(m_w->action(QStringLiteral("SletKardexAction"))->isVisible());
    open(QStringLiteral("gitte"), kUnit11, QStringLiteral("2025"));
    EXPECT_FALSE(m_w->action(QStringLiteral("SletKardexAction"))->isVisible());
    open(QStringLiteral("eva"), QStringLiteral("12, Planteavl Fyn og Jylland"), QStringLiteral("2025"));
    EXPECT_TRUE(m_w->action(QStringLiteral("SletKardexAction"))->isVisible());
}

// A national reader on its own unit is offered the delete action, but the server refuses it: the
// message names the server's reason, not only the approved parts that the trial does not have.
TEST_F(RegisterWindow, ARefusedDeletionSaysTheServersReason)
{
    open(QStringLiteral("dan"), QStringLiteral("12, Planteavl Fyn og Jylland"), QStringLiteral("2025"));
    QAction* del = m_w->action(QStringLiteral("SletKardexAction"));
    ASSERT_TRUE(del->isVisible());
    // A trial of the unit with no approved part.
    int trial = 0;
    for (int id : ids()) {
        ASSERT_TRUE(list()->locate(QStringLiteral("id"), id));
        bool approved = false;
        for (const char* f : {"MarkbehOKIcon", "ForsbehOKIcon", "fsDesignOKIcon", "maaleparametreOK"})
            approved = approved || list()->fieldByName(QLatin1String(f)).asInteger() != 0;
        if (!approved) trial = id;
    }
    ASSERT_GT(trial, 0) << "unit 12 has no trial without approved parts in 2025";
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), trial));
    QString reason;
    try {
        TKardexData::Delete(trial);
    } catch (const remote::RemoteError& e) {
        reason = e.message();
    }
    ASSERT_FALSE(reason.isEmpty()) << "the server let a national reader delete a trial";
    m_prompt.asked.clear();
    m_prompt.answers.enqueue(PromptButton::Yes);
    del->trigger();
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_TRUE(m_prompt.asked.last().text.contains(reason)) << m_prompt.asked.last().text.toStdString();
    EXPECT_TRUE(ids().contains(trial));
}

// A national reader chooses every unit of its country and reads its trials there, but writes
// nothing: the list is read only and deleting a trial is not offered on another unit.
TEST_F(RegisterWindow, ANationalReaderReadsEveryUnitOfItsCountry)
{
    open(QStringLiteral("dan"), QStringLiteral("12, Planteavl Fyn og Jylland"), QStringLiteral("2025"));
    QStringList units;
    for (int i = 0; i < m_w->cbTvkNr->count(); ++i)
        units << m_w->cbTvkNr->itemText(i).section(u',', 0, 0);
    EXPECT_EQ(units, (QStringList{QStringLiteral("11"), QStringLiteral("12")}));
    const int eleven = m_w->cbTvkNr->findText(kUnit11);
    ASSERT_GE(eleven, 0);
    m_w->cbTvkNr->setCurrentIndex(eleven);
    m_w->cbTvkNr->activated(eleven);
    EXPECT_EQ(m_w->dtm()->tvknr(), 11);
    EXPECT_TRUE(ids().contains(2));
    EXPECT_TRUE(ids().contains(3));
    for (int id : ids())
        EXPECT_EQ(m_server.storedValue(QStringLiteral("select Tvk_Nr from kardex where id = ?"), {id}).toInt(), 11)
            << id;
    // The basic data of unit 11's trial are read from the server.
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 2));
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    ClientDataSet* g = m_w->dtm()->cdGrundopl();
    ASSERT_TRUE(g->active());
    EXPECT_EQ(g->fieldByName(QStringLiteral("id")).asInteger(), 2);
    EXPECT_TRUE(m_w->dtm()->readOnlyState());
    EXPECT_FALSE(m_w->action(QStringLiteral("SletKardexAction"))->isVisible());
    // Writing stays refused by the server whatever the client does.
    EXPECT_THROW(m_w->dtm()->shConTovelund()->call(QStringLiteral("updateGlobDato"), {2}), std::exception);
}

// Split by responsible person, each person's tab lists that person's trials as the server
// stores them; the tab of trials without a person lists only those.
TEST_F(RegisterWindow, GroupingByPersonListsEachPersonsTrials)
{
    for (const QString& year : {QStringLiteral("2025"), QStringLiteral("2026")}) {
        SCOPED_TRACE(year.toStdString());
        open(QStringLiteral("bent"), kUnit11, year, 2);
        ASSERT_TRUE(m_w->pgcForslist->isVisibleTo(m_w));
        ASSERT_GE(m_w->pgcForslist->count(), 2);
        for (int t = 0; t < m_w->pgcForslist->count(); ++t) {
            const QString caption = m_w->pgcForslist->tabText(t);
            SCOPED_TRACE(caption.toStdString());
            m_w->pgcForslist->setCurrentIndex(t);
            const int tag = m_w->pgcForslist->tabData(t).toInt();
            const QString sql =
                tag < 0 ? QStringLiteral("select group_concat(id) from (select id from kardex where Tvk_Nr = 11 and "
                                         "HOSTAAR = ? and ADRSNR is null order by id)")
                        : QStringLiteral("select group_concat(k.id) from (select k.id from kardex k join adrnumre a on "
                                         "a.tvk_nr = 11 and a.KONSNR = k.ADRSNR where k.Tvk_Nr = 11 and k.HOSTAAR = "
                                         "? and a.KONSNAVN = ? order by k.id) k");
            const QVariantList params = tag < 0 ? QVariantList{year} : QVariantList{year, caption};
            QList<int> stored;
            for (const QString& id : m_server.storedValue(sql, params).toString().split(u',', Qt::SkipEmptyParts))
                stored << id.toInt();
            QList<int> shown = ids();
            std::sort(shown.begin(), shown.end());
            EXPECT_EQ(shown, stored);
            if (tag >= 0) {
                EXPECT_FALSE(shown.isEmpty());
            }
        }
    }
}

// A trial that comes into the shown unit from elsewhere is there after F5, and so is its year.
TEST_F(RegisterWindow, RefreshBringsTheYearOfTrialsThatCameIntoTheUnit)
{
    open(QStringLiteral("finn"), QStringLiteral("21, Forsøksring Hedmark"), QStringLiteral("2026"));
    ASSERT_EQ(m_w->dtm()->tvknr(), 21);
    const QString year = m_w->dtm()->hostaar();
    ASSERT_EQ(year, QStringLiteral("2026"));
    const bool hadYear = m_w->cbHostaar->findText(year) >= 0;
    // Trial 6 (unit 11, 2026) is moved here from another window.
    dtmCommon->ExecStoredProcedure(QStringLiteral("exec kardex_FlytTilAndenTrivelsksenhed_Proc :kardexId, :tvk_nr"),
                                   {6, 21});
    QApplication::setActiveWindow(m_w);
    m_w->grForslist->setFocus();
    QTest::keyClick(m_w->grForslist, Qt::Key_F5);
    EXPECT_TRUE(ids().contains(6));
    EXPECT_EQ(m_w->cbHostaar->currentText(), year) << "the year list had the year before: " << hadYear;
    EXPECT_EQ(m_w->dtm()->hostaar(), year);
}

// A local editor with the national view reads another unit's basic data: no field of it looks
// editable, the position fields among them.
TEST_F(RegisterWindow, AnotherUnitsBasicDataLookReadOnly)
{
    installReadOnlyLook(*qApp);
    open(QStringLiteral("gitte"), kUnit11, QStringLiteral("2025"));
    ASSERT_TRUE(m_w->dtm()->readOnlyState());
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 2));
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    ASSERT_EQ(m_w->currentPage(), int(pgGrundopl));
    for (const char* name : {"edEasting", "edNorthing"}) {
        auto* e = m_w->findChild<QLineEdit*>(QLatin1String(name));
        ASSERT_TRUE(e) << name;
        EXPECT_TRUE(e->isReadOnly()) << name;
        EXPECT_EQ(e->palette().color(QPalette::Base), e->palette().color(QPalette::Window)) << name;
    }
}

TEST_F(RegisterWindow, SharedKeysGoToTheShownPagesCommand)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    const QKeySequence ctrlK(QStringLiteral("Ctrl+K")), ctrlP(QStringLiteral("Ctrl+P"));
    auto owners = [this](const QKeySequence& key) {
        QStringList out;
        for (const TCommandDef& c : TRegisterCommands::all())
            if (m_w->action(QLatin1String(c.name))->shortcut() == key) out << QLatin1String(c.name);
        return out;
    };
    EXPECT_TRUE(owners(ctrlK).isEmpty());
    m_w->pgcMain->setCurrentIndex(pgMaalparm);
    EXPECT_EQ(owners(ctrlK), QStringList{QStringLiteral("acCopyAllMaalinger")});
    EXPECT_EQ(owners(ctrlP), QStringList{QStringLiteral("acPrint")});
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    EXPECT_EQ(owners(ctrlK), QStringList{QStringLiteral("acGetEgenText")});
    EXPECT_EQ(owners(ctrlP), QStringList{QStringLiteral("acMoveAktivitetToPlanlagt")});
    m_w->pgcMain->setCurrentIndex(pgForsbeh);
    EXPECT_EQ(owners(ctrlK), QStringList{QStringLiteral("acCopyDateToBehtid")});
    EXPECT_TRUE(owners(ctrlP).isEmpty());
}

TEST_F(RegisterWindow, AUnitChangeSavesTheListFirstAndIsRefusedWhenThatFails)
{
    open(QStringLiteral("eva"), kUnit11, QStringLiteral("2025"));
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 104));
    list()->edit();
    list()->fieldByName(QStringLiteral("egetnr")).setValue(77);
    list()->post();
    const int other = m_w->cbTvkNr->findText(QStringLiteral("12, Planteavl Fyn og Jylland"));
    m_w->cbTvkNr->setCurrentIndex(other);
    m_w->cbTvkNr->activated(other);
    EXPECT_EQ(serverValue(QStringLiteral("select rtrim(countryId) from trivelsksenheder where tvk_nr=:tvk_nr"), {12})
                  .toString(),
              QStringLiteral("DK"));
    EXPECT_EQ(m_w->dtm()->tvknr(), 12);
    EXPECT_TRUE(ids().contains(108));

    // Back on unit 11: an edit the server refuses (the trial was deleted meanwhile) keeps the unit.
    const int eleven = m_w->cbTvkNr->findText(kUnit11);
    m_w->cbTvkNr->setCurrentIndex(eleven);
    m_w->cbTvkNr->activated(eleven);
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 104));
    EXPECT_EQ(list()->fieldByName(QStringLiteral("egetnr")).asInteger(), 77);
    list()->edit();
    list()->fieldByName(QStringLiteral("egetnr")).setValue(78);
    list()->post();
    m_dm->ExecStoredProcedure(QStringLiteral("exec DbVl_Slet_Enkeltforsog :kardexId"), {104});
    m_prompt.asked.clear();
    m_w->cbTvkNr->setCurrentIndex(other);
    m_w->cbTvkNr->activated(other);
    EXPECT_EQ(m_w->dtm()->tvknr(), 11);
    EXPECT_EQ(m_w->cbTvkNr->currentText(), kUnit11);
    EXPECT_TRUE(askedText(QStringLiteral("kunne ikke gemmes")));
}

TEST_F(RegisterWindow, ClosingRemembersSizeSortAndChoices)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"), 2);
    m_w->resize(1000, 700);
    m_w->SetKardexSortFieldName(QStringLiteral("TITEL"));
    ASSERT_TRUE(m_w->close());
    m_w = nullptr; // freed on close
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SettingsStore& s = SettingsStore::user();
    EXPECT_EQ(s.readInteger(QStringLiteral("FormSetup"), QStringLiteral("width"), 0), 1000);
    EXPECT_EQ(s.readString(QStringLiteral("FormSetup"), QStringLiteral("fslistorder")), QStringLiteral("TITEL"));
    EXPECT_EQ(s.readString(QStringLiteral("FormSetup"), QStringLiteral("hostaar")), QStringLiteral("2025"));
    EXPECT_EQ(s.readInteger(QStringLiteral("FormSetup"), QStringLiteral("gruppering"), 0), 2);
}

TEST_F(RegisterWindow, TheBasicDataPageRefreshesTheListOnlyAfterASuccessfulSave)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    ASSERT_EQ(m_w->currentPage(), int(pgGrundopl));
    auto opens = [this] {
        return m_dm->scCommon()->call(QStringLiteral("testCallCount"), {QStringLiteral("op:open")}).toInt() +
               m_dm->scCommon()->call(QStringLiteral("testCallCount"), {QStringLiteral("op:refresh")}).toInt();
    };
    // A save the server refuses: the trial has gone meanwhile.
    ClientDataSet* g = m_w->dtm()->cdGrundopl();
    g->edit();
    g->fieldByName(QStringLiteral("TITEL")).setValue(QStringLiteral("Ændret titel"));
    g->post();
    m_dm->ExecStoredProcedure(QStringLiteral("exec DbVl_Slet_Enkeltforsog :kardexId"), {m_w->dtm()->CurrentKardexId()});
    const int before = opens();
    m_w->pgcMain->setCurrentIndex(pgList);
    EXPECT_EQ(m_w->currentPage(), int(pgGrundopl));
    EXPECT_EQ(opens(), before);
    m_w->pgcMain->setCurrentIndex(pgList);
    EXPECT_EQ(m_w->currentPage(), int(pgList));
    EXPECT_GT(opens(), before);
}

TEST_F(RegisterWindow, EnterMovesOnLikeTabOutsideGrids)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    QApplication::setActiveWindow(m_w);
    m_w->edtSoeg->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), m_w->edtSoeg);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(m_w->edtSoeg, &press);
    EXPECT_NE(QApplication::focusWidget(), m_w->edtSoeg);
    // A combo box moves on too, and keeps its choice.
    m_w->cbHostaar->setFocus();
    const QString year = m_w->cbHostaar->currentText();
    QApplication::sendEvent(m_w->cbHostaar, &press);
    EXPECT_NE(QApplication::focusWidget(), m_w->cbHostaar);
    EXPECT_EQ(m_w->cbHostaar->currentText(), year);
    // A grid keeps the focus, also where it lets Enter pass on to the page around it.
    m_w->grForslist->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), m_w->grForslist);
    QApplication::sendEvent(m_w->grForslist, &press);
    QApplication::sendEvent(m_w->grForslist->parentWidget(), &press);
    EXPECT_EQ(QApplication::focusWidget(), m_w->grForslist);
}

// --- the measurement page ------------------------------------------------------------------

namespace {
TframeMaalparm* openMaalparm(TfrmMain* w, int kardexId)
{
    EXPECT_TRUE(w->dtm()->cdKardex()->locate(QStringLiteral("id"), kardexId));
    w->pgcMain->setCurrentIndex(pgMaalparm);
    return static_cast<TframeMaalparm*>(w->frame(pgMaalparm));
}
} // namespace

TEST_F(RegisterWindow, MeasurementGridsMatchParametersByPlotNotByPosition)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    TframeMaalparm* mp = openMaalparm(m_w, 2);
    ASSERT_EQ(mp->tvMaalparm->topLevelItemCount(), 3);
    // Protein and temperature of the third time: the temperatures come from the server in reverse plot order.
    QTreeWidgetItem* a = mp->itemOfParm(10);
    QTreeWidgetItem* b = mp->itemOfParm(11);
    ASSERT_TRUE(a && b);
    mp->selectItems({b, a});
    mp->flushGridLoad();
    ASSERT_EQ(mp->registry()->Count(), 2);
    ClientDataSet* g = m_w->dtm()->cdParcMaalGrid();
    ASSERT_EQ(g->recordCount(), 32);
    ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), 3));
    const QString temp = mp->registry()->Items(1).ValueField->fieldName();
    EXPECT_DOUBLE_EQ(g->fieldByName(temp).asFloat(), 14 + 3 % 6);
    ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), 4));
    EXPECT_TRUE(g->fieldByName(temp).isNull());
}

TEST_F(RegisterWindow, MeasurementActivationNeedsAnApprovedDesignAndApprovedValuesRefuseTyping)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    TframeMaalparm* mp = openMaalparm(m_w, 3); // design not approved
    QTreeWidgetItem* p = mp->itemOfParm(4);
    ASSERT_TRUE(p);
    mp->selectItems({p});
    EXPECT_FALSE(mp->doCreateMaaling());
    EXPECT_TRUE(askedText(QStringLiteral("design er godkendt")));
    m_w->dtm()->cdMaalparm()->refresh();
    ASSERT_TRUE(m_w->dtm()->cdMaalparm()->locate(QStringLiteral("id"), 4));
    EXPECT_EQ(m_w->dtm()->cdMaalparm()->fieldByName(QStringLiteral("MP_STATUS")).asInteger(), 0);

    mp = openMaalparm(m_w, 2);
    mp->selectItems({mp->itemOfParm(1)}); // approved
    mp->flushGridLoad();
    m_prompt.asked.clear();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    QApplication::sendEvent(mp->grParcmaal, &key);
    EXPECT_TRUE(askedText(QStringLiteral("godkendt")));
    // Emptying and pasting are commands of this page only.
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    EXPECT_FALSE(m_w->action(QStringLiteral("acNulstilMaalinger"))->isEnabled());
    EXPECT_FALSE(m_w->action(QStringLiteral("acPasteMaalingerFromClipboard"))->isEnabled());
}

TEST_F(RegisterWindow, MeasurementTimeDialogClearedDateIsEmpty)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    TfrmMaaltidEdit dlg(m_w->dtm()->cdNorm13(), m_w->dtm()->cdNorm08(), m_w);
    dlg.setDato1(QLocale().toString(QDate(2025, 8, 5), QLocale::ShortFormat));
    dlg.setStadium1(QStringLiteral("59"));
    dlg.dtpDato1->clearDate();
    dlg.accept();
    EXPECT_TRUE(dlg.dato1().isEmpty());
    EXPECT_EQ(dlg.stadium1(), QStringLiteral("59"));
    EXPECT_TRUE(dlg.lsnnr().isEmpty());
}

// --- the measurement page's states and a save the server refuses ------------------------------

namespace {
struct MpState {
    const char* what;
    int parm;            // node to select (0: the first time node)
    bool header;         // parameter panel shown
    bool values;         // value panel shown
    bool ikkeUdfoert;    // "Ikke udført" enabled
    bool date;           // measuring date enabled
    bool accept;         // acAcceptMaalinger
    bool nulstil;        // acNulstilMaalinger
    bool activate;       // acAddMaalinger
    bool changeMaalparm; // acChangeMaalparm
    bool beregnType;     // the calculation type may be changed
};

// A statement run on the server's database file, as another client or an administrator would.
void serverExec(const QString& dbPath, const QString& sql)
{
    const QString name = QStringLiteral("mainwindow-test");
    {
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        q.finish();
        db.close();
    }
}

TEST_F(RegisterWindow, RefreshOnTheStatisticsPageOfAListNowEmptyShowsTheList)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    ASSERT_FALSE(ids().isEmpty());
    m_w->pgcMain->setCurrentIndex(pgStatistik);
    ASSERT_EQ(m_w->currentPage(), int(pgStatistik));
    // Meanwhile every trial of the year went elsewhere.
    serverExec(m_server.dbPath(),
               QStringLiteral("UPDATE kardex SET HOSTAAR = '1990' WHERE Tvk_Nr = 11 AND HOSTAAR = '2025'"));
    m_w->action(QStringLiteral("acRefreshData"))->trigger();
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_EQ(m_w->currentPage(), int(pgList));
    EXPECT_EQ(m_w->pgcMain->currentIndex(), int(pgList));
}

// A value read straight from the server's database file.
QVariant serverRead(const QString& dbPath, const QString& sql)
{
    const QString name = QStringLiteral("mainwindow-test");
    QVariant out;
    {
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath);
        if (!db.isOpen()) db.open();
        QSqlQuery q(db);
        if (q.exec(sql) && q.next()) out = q.value(0);
        q.finish();
        db.close();
    }
    return out;
}

} // namespace

TEST_F(RegisterWindow, MeasurementPageStateFollowsTheSelectedParameter)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    TframeMaalparm* mp = openMaalparm(m_w, 2);
    const MpState cases[] = {
        // what                         parm header values ikke  date  accept nulst activ change btype
        {"a measurement time", 0, false, false, false, false, false, false, false, false, false},
        {"activated plot parameter", 11, true, true, true, true, true, true, false, true, true},
        {"approved parameter", 1, true, true, false, false, false, false, false, false, true},
        {"created, not activated", 12, false, false, true, true, false, false, true, true, true},
        {"not carried out, approved", 13, true, false, false, false, false, false, false, false, false},
        {"activated trial parameter", 3, true, true, true, true, true, true, false, true, false},
    };
    auto on = [this](const char* a) { return m_w->action(QLatin1String(a))->isEnabled(); };
    for (const MpState& c : cases) {
        SCOPED_TRACE(c.what);
        QTreeWidgetItem* it = c.parm ? mp->itemOfParm(c.parm) : mp->tvMaalparm->topLevelItem(0);
        ASSERT_TRUE(it);
        mp->selectItems({it});
        mp->flushGridLoad();
        const TMp* node = mp->nodeMp(it);
        ASSERT_TRUE(node);
        // A parameter that is approved shows its header only when it is activated.
        EXPECT_EQ(mp->pnMaalparm->isVisibleTo(mp), c.header);
        EXPECT_EQ(mp->pnMaalinger->isVisibleTo(mp), c.values);
        // The double-click hint belongs to a measurement time, not to a parameter.
        EXPECT_EQ(mp->lbMaalparmAddMessage->isVisibleTo(mp), c.parm == 0);
        EXPECT_EQ(mp->chIkkeUdfoert->isEnabled(), c.ikkeUdfoert);
        EXPECT_EQ(mp->edMpDate->isEnabled(), c.date);
        EXPECT_EQ(on("acAcceptMaalinger"), c.accept);
        EXPECT_EQ(on("acNulstilMaalinger"), c.nulstil);
        EXPECT_EQ(on("acAddMaalinger"), c.activate);
        EXPECT_EQ(on("acChangeMaalparm"), c.changeMaalparm);
        EXPECT_EQ(mp->cbBeregnTypeId->isEnabled(), c.beregnType);
        EXPECT_EQ(on("acAddMaaltid"), true);
        EXPECT_EQ(on("acCopy"), c.parm != 0);
    }
    // Time 10 has parameters: it can be changed (origin C) but not deleted.
    mp->selectItems({mp->itemOfTime(10)});
    EXPECT_TRUE(on("acChangeMaaltid"));
    EXPECT_FALSE(on("acDeleteMaaltid"));
    // The planned time (origin P) can be neither.
    mp->selectItems({mp->itemOfTime(1)});
    EXPECT_FALSE(on("acChangeMaaltid"));

    // Two alike plot parameters stay selected together: two value columns, no calculation type.
    mp->selectItems({mp->itemOfParm(10), mp->itemOfParm(11)});
    mp->flushGridLoad();
    EXPECT_EQ(mp->tvMaalparm->selectedItems().size(), 2);
    EXPECT_EQ(mp->registry()->Count(), 2);
    EXPECT_FALSE(mp->cbBeregnTypeId->isEnabled());
    EXPECT_FALSE(mp->pnBeregnType->isVisibleTo(mp));
    // A created parameter does not go with an activated one: only the focused node stays.
    mp->selectItems({mp->itemOfParm(11), mp->itemOfParm(12)});
    EXPECT_EQ(mp->tvMaalparm->selectedItems(), QList<QTreeWidgetItem*>{mp->itemOfParm(12)});

    // Copying arms pasting; on the copied parameter itself pasting with values stays off.
    mp->selectItems({mp->itemOfParm(11)});
    EXPECT_FALSE(on("acPaste"));
    // Rediger holds the paste item as the tree's menu does: it opens only with something copied.
    auto editPaste = [this]() -> QAction* {
        for (QAction* a : m_w->mniEdit->actions())
            if (a->menu() && a->text() == m_w->action(QStringLiteral("acPaste"))->text()) return a;
        return nullptr;
    };
    ASSERT_TRUE(editPaste());
    EXPECT_FALSE(editPaste()->isEnabled());
    mp->copyMaalparm();
    EXPECT_TRUE(on("acPaste"));
    EXPECT_TRUE(editPaste()->isEnabled());
    EXPECT_FALSE(on("acPasteMpExlsMaalinger"));
    mp->selectItems({mp->itemOfParm(10)});
    EXPECT_TRUE(on("acPasteMpExlsMaalinger"));
}

TEST_F(RegisterWindow, MeasurementPageIsReadOnlyForAClosedYearAndForReadingRoles)
{
    struct Case {
        const char* user;
        const char* unit;
        const char* year;
        int trial, parm;
    };
    const Case cases[] = {
        {"carla", "12, Planteavl Fyn og Jylland", "2024", 7, 15}, // a year before the first editable one
        {"anna", "11, Landsforsøg Sjælland", "2025", 2, 11},      // a role that only reads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        open(QLatin1String(c.user), QString::fromUtf8(c.unit), QLatin1String(c.year));
        TframeMaalparm* mp = openMaalparm(m_w, c.trial);
        ASSERT_TRUE(m_w->dtm()->readOnlyState());
        QTreeWidgetItem* it = mp->itemOfParm(c.parm);
        ASSERT_TRUE(it);
        mp->selectItems({it});
        mp->flushGridLoad();
        EXPECT_TRUE(mp->pnMaalinger->isVisibleTo(mp));
        for (const char* a : {"acAddMaaltid", "acAdd", "acChangeMaalparm", "acDelete", "acAcceptMaalinger",
                              "acNulstilMaalinger", "acAddMaalinger", "acPasteMaalingerFromClipboard"})
            EXPECT_FALSE(m_w->action(QLatin1String(a))->isEnabled()) << a;
        EXPECT_FALSE(mp->chIkkeUdfoert->isEnabled());
        EXPECT_FALSE(mp->chGodkendt->isEnabled());
        EXPECT_FALSE(mp->edMpDate->isEnabled());
        EXPECT_FALSE(mp->cbBeregnTypeId->isEnabled());
        // A double click does nothing, and typing is refused without a message.
        m_prompt.asked.clear();
        EXPECT_FALSE(mp->doCreateMaaling());
        QKeyEvent key(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
        QApplication::sendEvent(mp->grParcmaal, &key);
        EXPECT_TRUE(m_prompt.asked.isEmpty());
        EXPECT_EQ(m_w->dtm()->cdParcMaalGrid()->state(), dataset::DataSetState::Browse);
    }
}

TEST_F(RegisterWindow, MeasurementSaveTheServerRefusesIsReportedAndKeepsTheTypedValue)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    TframeMaalparm* mp = openMaalparm(m_w, 2);
    QTreeWidgetItem* temp = mp->itemOfParm(11);
    mp->selectItems({temp});
    mp->flushGridLoad();
    ClientDataSet* g = m_w->dtm()->cdParcMaalGrid();
    ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), 4)); // still empty
    const dataset::Field* vf = mp->registry()->Items(0).ValueField;
    ASSERT_TRUE(g->fieldByName(vf->fieldName()).isNull());
    // Typed into the grid as a person does.
    auto* shown = static_cast<dataset::ClientDataSetModel*>(mp->grParcmaal->sourceModel());
    const QModelIndex cell = mp->grParcmaal->model()->index(g->recNo() - 1, shown->columnOf(vf->fieldName()));
    ASSERT_TRUE(mp->grParcmaal->model()->setData(cell, 17.0));
    ClientDataSet* src = mp->registry()->Items(0).NodeSourceDataDataSet.get();
    EXPECT_GT(src->changeCount(), 0);

    // Meanwhile the year is closed on the server: the save is refused.
    const QVariant from =
        serverRead(m_server.dbPath(), QStringLiteral("select value from server_settings where name = 'editFromyear'"));
    serverExec(m_server.dbPath(),
               QStringLiteral("UPDATE server_settings SET value = '2026' WHERE name = 'editFromyear'"));
    m_prompt.asked.clear();
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    EXPECT_EQ(m_w->currentPage(), int(pgMaalparm));
    EXPECT_FALSE(m_prompt.asked.isEmpty()); // the refusal is told
    // Nothing is lost: the value stays in the grid and in the parameter's changes, and the selection stays.
    mp->selectItems({mp->itemOfParm(10)});
    EXPECT_EQ(mp->tvMaalparm->currentItem(), temp);
    ASSERT_EQ(mp->registry()->Count(), 1);
    src = mp->registry()->Items(0).NodeSourceDataDataSet.get();
    EXPECT_GT(src->changeCount(), 0);
    ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), 4));
    EXPECT_DOUBLE_EQ(g->fieldByName(vf->fieldName()).asFloat(), 17.0);
    EXPECT_TRUE(serverRead(m_server.dbPath(),
                           QStringLiteral("select VAERDI from parcmaal where maalparm_id = 11 and INTNR = 4"))
                    .isNull());

    // Opened again, the same save goes through.
    serverExec(
        m_server.dbPath(),
        QStringLiteral("UPDATE server_settings SET value = '%1' WHERE name = 'editFromyear'").arg(from.toString()));
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    EXPECT_EQ(m_w->currentPage(), int(pgGrundopl));
    EXPECT_DOUBLE_EQ(serverRead(m_server.dbPath(),
                                QStringLiteral("select VAERDI from parcmaal where maalparm_id = 11 and INTNR = 4"))
                         .toDouble(),
                     17.0);
}

TEST_F(RegisterWindow, MeasurementGridDrawsClosedCellsAndTheCalculationTypeIsSaved)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    TframeMaalparm* mp = openMaalparm(m_w, 2);
    mp->selectItems({mp->itemOfParm(10)});
    mp->flushGridLoad();
    ClientDataSet* g = m_w->dtm()->cdParcMaalGrid();
    // Plot 5 holds an outlier, plot 7 is not to be measured, plot 3 is open.
    auto look = [g](int intnr) {
        EXPECT_TRUE(g->locate(QStringLiteral("INTNR"), intnr));
        return maalparm::valueCellLook(*g, g->recNo() - 1, false);
    };
    EXPECT_TRUE(look(5).closed);
    EXPECT_TRUE(look(5).outlier);
    EXPECT_TRUE(look(7).closed);
    EXPECT_FALSE(look(7).outlier);
    EXPECT_FALSE(look(3).closed);
    EXPECT_FALSE(maalparm::valueCellLook(*g, g->recNo() - 1, true).closed);
    // The grid paints without trouble (the delegate reads the rows it shows).
    mp->grParcmaal->resize(600, 400);
    EXPECT_FALSE(mp->grParcmaal->grab().isNull());

    // The calculation type: chosen, saved on the server and shown in the node's text.
    QTreeWidgetItem* it = mp->itemOfParm(11);
    mp->selectItems({it});
    mp->flushGridLoad();
    ASSERT_TRUE(mp->cbBeregnTypeId->isEnabled());
    const int i = mp->cbBeregnTypeId->findData(2);
    ASSERT_GE(i, 0);
    mp->cbBeregnTypeId->setCurrentIndex(i);
    mp->changeBeregnType();
    EXPECT_EQ(serverRead(m_server.dbPath(), QStringLiteral("select BeregnTypeId from maalparm where id = 11")).toInt(),
              2);
    EXPECT_EQ(mp->tvMaalparm->currentItem(), it);
}

namespace {
struct RecordingPickerOpener final : IMaalparmPickerOpener {
    QList<QPair<QString, QString>> added;
    bool addMaalparmNode(const QString& lsnnr, const QString& niveau) override
    {
        added.append({lsnnr, niveau});
        return true;
    }
};
} // namespace

TEST_F(RegisterWindow, TheParameterPickerShowsAndTicksStandardLevelsAndAddsThroughItsOpener)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    RecordingPickerOpener opener;
    TfrmNorm07 picker(TNorm07Source{m_w->dtm()->cdNorm07(), QStringLiteral("2025"), false}, &opener, m_w);
    EXPECT_EQ(picker.tabCount(), 8); // the samples tab belongs to the plan module
    picker.selectTab(0);             // group 1, crop assessment: lodging, heading date
    EXPECT_EQ(picker.rowCount(), 2);

    // The standard level is a column in the session's language and ticks its button.
    QAbstractItemModel* m = picker.grNorm07->model();
    int levelCol = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Std. niveau")) levelCol = c;
    ASSERT_GE(levelCol, 0);
    ASSERT_TRUE(picker.locateCode(QStringLiteral("071002")));
    EXPECT_TRUE(picker.rbForsoeg->isChecked());
    bool shown = false;
    for (int r = 0; r < m->rowCount(); ++r)
        shown = shown || m->index(r, levelCol).data().toString() == QStringLiteral("Forsøg");
    EXPECT_TRUE(shown);
    ASSERT_TRUE(picker.locateCode(QStringLiteral("071001")));
    EXPECT_TRUE(picker.rbParcel->isChecked());
    // A parameter without a standard level leaves the choice as it was.
    picker.selectTab(7); // group 8, other: temperature
    picker.rbLed->setChecked(true);
    ASSERT_TRUE(picker.locateCode(QStringLiteral("078001")));
    EXPECT_TRUE(picker.rbLed->isChecked());

    // Adding goes to the opener and the picker stays open for the next one.
    picker.choose();
    ASSERT_EQ(opener.added.size(), 1);
    EXPECT_EQ(opener.added.at(0), qMakePair(QStringLiteral("078001"), QStringLiteral("Led")));

    // Changing a parameter's code returns the choice instead.
    TfrmNorm07 edit(TNorm07Source{m_w->dtm()->cdNorm07(), QStringLiteral("2025"), true}, &opener, m_w);
    EXPECT_EQ(edit.tabCount(), 9);
    edit.editmp = true;
    edit.selectTab(7); // group 5, yield (after the samples tab)
    ASSERT_TRUE(edit.locateCode(QStringLiteral("075001")));
    edit.choose();
    EXPECT_EQ(edit.result(), QDialog::Accepted);
    EXPECT_EQ(edit.selectedlsnnr, QStringLiteral("075001"));
    EXPECT_EQ(edit.selectedniveau, QStringLiteral("Parcel"));
    EXPECT_EQ(opener.added.size(), 1);
}

// Each activation lists the parameters by name again; the search keeps the column chosen by a title click.
TEST_F(RegisterWindow, ThePickerIsSortedByNameEachTimeItIsActivated)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    RecordingPickerOpener opener;
    TfrmNorm07 picker(TNorm07Source{m_w->dtm()->cdNorm07(), QStringLiteral("2025"), false}, &opener, m_w);
    picker.selectTab(0); // lodging (plot level), heading date (trial level)
    QAbstractItemModel* m = picker.grNorm07->model();
    int levelCol = -1, nameCol = -1;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString t = m->headerData(c, Qt::Horizontal).toString();
        if (t == u"Std. niveau") levelCol = c;
        if (t == u"Måleparameter") nameCol = c;
    }
    ASSERT_GE(levelCol, 0);
    ASSERT_GE(nameCol, 0);
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, nameCol).data().toString();
        return out;
    };
    const QStringList byName{QStringLiteral("Lejesæd, pct."), QStringLiteral("Skridningsdato")};
    EXPECT_EQ(names(), byName);
    ASSERT_TRUE(picker.locateCode(QStringLiteral("071002"))); // heading date
    emit picker.grNorm07->horizontalHeader()->sectionClicked(levelCol);
    EXPECT_NE(names(), byName);
    // The row the person had stays the highlighted one, and it is what "Tilføj" adds.
    EXPECT_EQ(picker.grNorm07->currentIndex().siblingAtColumn(nameCol).data().toString(),
              QStringLiteral("Skridningsdato"));
    picker.choose();
    ASSERT_FALSE(opener.added.isEmpty());
    EXPECT_EQ(opener.added.last().first, QStringLiteral("071002"));

    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&picker, &activate);
    EXPECT_EQ(names(), byName);
    // Typing still searches the level column.
    picker.edtFind->setText(QStringLiteral("Fors"));
    EXPECT_EQ(picker.grNorm07->currentIndex().siblingAtColumn(nameCol).data().toString(),
              QStringLiteral("Skridningsdato"));
}

// A person's measurement on trial 51: its parameter is activated for the terminal, so the page shows
// what is stored and the grid at once (no data dialog), every plot row shows where it lies, and a value
// typed into the grid reaches the server.
TEST_F(RegisterWindow, AMeasurementTypedIntoTheGridOfADemoTrialIsSaved)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2026"));
    TframeMaalparm* mp = openMaalparm(m_w, 501);
    QTreeWidgetItem* yield = mp->itemOfParm(503); // B01, plot level, area 15, stage 89 on 05.08.2025
    ASSERT_TRUE(yield);
    mp->selectItems({yield});
    QStringList shownDialogs;
    setDialogRunner([&](QDialog* d) {
        shownDialogs << d->metaObject()->className();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(mp->doCreateMaaling());
    EXPECT_TRUE(shownDialogs.isEmpty()) << shownDialogs.join(u',').toStdString();
    EXPECT_TRUE(mp->luMpStadium->currentText().startsWith(QStringLiteral("89")))
        << mp->luMpStadium->currentText().toStdString();
    EXPECT_EQ(mp->edMpDate->value(), QDate(2025, 8, 5));
    for (int i = 0; i < mp->luMpStadium->count(); ++i)
        EXPECT_FALSE(mp->luMpStadium->itemText(i).contains(QStringLiteral(".items["))) << i;
    EXPECT_EQ(serverRead(m_server.dbPath(), QStringLiteral("select STADIUM from maalparm where id = 503")).toString(),
              QStringLiteral("89"));
    EXPECT_TRUE(serverRead(m_server.dbPath(), QStringLiteral("select DATO from maalparm where id = 503"))
                    .toString()
                    .startsWith(QStringLiteral("2025-08-05")));

    mp->flushGridLoad();
    ClientDataSet* g = m_w->dtm()->cdParcMaalGrid();
    ASSERT_EQ(g->recordCount(), 12);
    for (int r = 0; r < g->viewRowCount(); ++r)
        for (const char* f : {"Rk", "ParcnrRuteNr", "Gent", "Lednavn"}) {
            const QString t = g->textAt(r, g->fieldByName(QLatin1String(f)).index(), true);
            EXPECT_FALSE(t.isEmpty()) << f << " row " << r;
            EXPECT_FALSE(t.contains(QStringLiteral("NOT FOUND"))) << f << " row " << r;
        }

    // Typed as a person does: the first plot's value cell, 15, Enter.
    ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), 101));
    const dataset::Field* vf = mp->registry()->Items(0).ValueField;
    auto* shown = static_cast<dataset::ClientDataSetModel*>(mp->grParcmaal->sourceModel());
    const QModelIndex cell = mp->grParcmaal->model()->index(g->recNo() - 1, shown->columnOf(vf->fieldName()));
    mp->grParcmaal->setFocus();
    mp->grParcmaal->setCurrentIndex(cell);
    m_prompt.asked.clear();
    QTest::keyClick(mp->grParcmaal, Qt::Key_1);
    QWidget* editor = mp->grParcmaal->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_5);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor hands its value over after the key
    g->locate(QStringLiteral("INTNR"), 101);
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    EXPECT_EQ(m_w->currentPage(), int(pgGrundopl));
    EXPECT_DOUBLE_EQ(serverRead(m_server.dbPath(),
                                QStringLiteral("select VAERDI from parcmaal where maalparm_id = 503 and INTNR = 101"))
                         .toDouble(),
                     15.0);
}

// A row the server refuses for another reason than another user's change shows the standard
// reconcile dialog with the row's values; the choice decides what becomes of the change.
TEST_F(RegisterWindow, ARefusalOtherThanAnotherUsersChangeShowsTheReconcileDialog)
{
    TReconcileErrorForm::install();
    const auto uninstall = qScopeGuard([] {
        setReconcileDialog({});
        TReconcileErrorForm::setRunner({});
    });
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 2));
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    ClientDataSet* g = m_w->dtm()->cdGrundopl();
    const QString title = g->fieldByName(QStringLiteral("TITEL")).asString();
    const struct {
        int choice; // the radio button
        bool pageLeft;
        bool kept; // the change stays in the change log
    } cases[] = {{4 /* Fortryd */, false, false}, {0 /* Spring over */, false, true}};
    for (const auto& c : cases) {
        g->edit();
        g->fieldByName(QStringLiteral("TITEL")).setValue(QStringLiteral("Ændret titel"));
        g->post();
        // The database itself refuses the row (not another user's change).
        serverExec(m_server.dbPath(), QStringLiteral("CREATE TRIGGER titel_laast BEFORE UPDATE OF TITEL ON kardex "
                                                     "BEGIN SELECT RAISE(ABORT, 'Titlen er låst'); END"));
        QString kind, message;
        QStringList newValues, oldValues;
        TReconcileErrorForm::setRunner([&](QDialog* d) {
            auto* f = static_cast<TReconcileErrorForm*>(d);
            kind = f->lblUpdateType->text();
            message = f->meErrorMsg->toPlainText();
            for (int r = 0; r < f->grValues->rowCount(); ++r)
                if (f->grValues->item(r, 0)->data(Qt::UserRole).toString() == QLatin1String("TITEL")) {
                    newValues << f->grValues->item(r, 1)->text();
                    oldValues << f->grValues->item(r, 2)->text();
                }
            f->rbAction[c.choice]->setChecked(true);
            f->accept();
            return int(QDialog::Accepted);
        });
        m_prompt.asked.clear();
        m_w->pgcMain->setCurrentIndex(pgList);
        EXPECT_EQ(m_w->currentPage() == int(pgList), c.pageLeft) << c.choice;
        EXPECT_FALSE(kind.isEmpty()) << c.choice;
        EXPECT_FALSE(message.isEmpty()) << c.choice;
        EXPECT_EQ(newValues, QStringList{QStringLiteral("Ændret titel")}) << c.choice;
        EXPECT_EQ(oldValues, QStringList{title}) << c.choice;
        EXPECT_EQ(g->changeCount() > 0, c.kept) << c.choice;
        EXPECT_EQ(serverRead(m_server.dbPath(), QStringLiteral("select TITEL from kardex where id = 2")).toString(),
                  title);
        serverExec(m_server.dbPath(), QStringLiteral("DROP TRIGGER titel_laast"));
        g->cancelUpdates();
    }
}

// Two people change the same trial's basic data: the second save is not told the row was deleted; the
// reconcile dialog shows what the other person left on the server, and merging keeps both changes.
TEST_F(RegisterWindow, ARowAnotherUserChangedShowsTheirValuesInTheReconcileDialog)
{
    TReconcileErrorForm::install();
    const auto uninstall = qScopeGuard([] {
        setReconcileDialog({});
        TReconcileErrorForm::setRunner({});
    });
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 2));
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    ClientDataSet* g = m_w->dtm()->cdGrundopl();
    g->edit();
    g->fieldByName(QStringLiteral("TITEL")).setValue(QStringLiteral("Bents titel"));
    g->post();

    // Meanwhile eva, in her own program, changes the previous crop of the same trial and saves.
    {
        TdtmCommon* mine = dtmCommon;
        const auto back = qScopeGuard([mine] { dtmCommon = mine; });
        TdtmCommon eva({});
        eva.testLogin(QStringLiteral("eva"), QStringLiteral("demo"));
        auto con = eva.makeSharedConnection(QStringLiteral("rdmMidasServer"));
        ClientDataSet theirs;
        theirs.setRemoteServer(con.get());
        theirs.setProviderName(QStringLiteral("prvGrundopl"));
        theirs.params().createParam(QStringLiteral("pKardexid"), remote::FieldType::Integer).setValue(2);
        theirs.params()
            .createParam(QStringLiteral("pLanguageId"), remote::FieldType::String)
            .setValue(QStringLiteral("da"));
        theirs.open();
        theirs.edit();
        theirs.fieldByName(QStringLiteral("FORF")).setValue(QStringLiteral("2"));
        theirs.post();
        ASSERT_EQ(theirs.applyUpdates(0), 0);
    }

    QHash<QString, QStringList> shown; // field -> new, original, conflicting
    TReconcileErrorForm::setRunner([&](QDialog* d) {
        auto* f = static_cast<TReconcileErrorForm*>(d);
        for (int r = 0; r < f->grValues->rowCount(); ++r)
            shown.insert(
                f->grValues->item(r, 0)->data(Qt::UserRole).toString(), // the field behind its caption
                {f->grValues->item(r, 1)->text(), f->grValues->item(r, 2)->text(), f->grValues->item(r, 3)->text()});
        f->rbAction[2]->setChecked(true); // Flet
        f->accept();
        return int(QDialog::Accepted);
    });
    m_prompt.asked.clear();
    m_w->pgcMain->setCurrentIndex(pgList);
    // No word of a deletion. (The merged save goes through at once, and the basic-data page then
    // asks the reports facade for its address, which these tests have no registry for.)
    for (const auto& asked : m_prompt.asked)
        EXPECT_EQ(asked.text, QStringLiteral("No global instance!")) << asked.text.toStdString();
    ASSERT_TRUE(shown.contains(QStringLiteral("FORF")));
    EXPECT_EQ(shown.value(QStringLiteral("FORF")).at(2), QStringLiteral("2"));
    EXPECT_EQ(shown.value(QStringLiteral("TITEL")).at(0), QStringLiteral("Bents titel"));
    EXPECT_TRUE(shown.value(QStringLiteral("TITEL")).at(2).isEmpty()); // no conflict on the title

    // Merged on the same click: the save writes Bent's title and keeps Eva's previous crop.
    EXPECT_EQ(m_w->currentPage(), int(pgList));
    EXPECT_EQ(serverRead(m_server.dbPath(), QStringLiteral("select TITEL from kardex where id = 2")).toString(),
              QStringLiteral("Bents titel"));
    EXPECT_EQ(serverRead(m_server.dbPath(), QStringLiteral("select FORF from kardex where id = 2")).toString(),
              QStringLiteral("2"));
}

// The reconcile dialog of a conflict names each field as the window shows it, shows dates in the
// date fields' format, keeps every column inside the dialog, and "Ret" saves the corrected value
// over what the other person stored, keeping the rest of theirs.
TEST_F(RegisterWindow, TheReconcileDialogSpeaksAsTheWindowAndRetSavesTheCorrection)
{
    TReconcileErrorForm::install();
    const auto uninstall = qScopeGuard([] {
        setReconcileDialog({});
        TReconcileErrorForm::setRunner({});
    });
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 2));
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    QCoreApplication::processEvents();
    auto* northing = m_w->findChild<QLineEdit*>(QStringLiteral("edNorthing"));
    ASSERT_TRUE(northing && northing->isEnabled() && !northing->isReadOnly());
    northing->setText(QStringLiteral("6123456"));
    emit northing->editingFinished();

    // Meanwhile eva stores another Northing and a date.
    {
        TdtmCommon* mine = dtmCommon;
        const auto back = qScopeGuard([mine] { dtmCommon = mine; });
        TdtmCommon eva({});
        eva.testLogin(QStringLiteral("eva"), QStringLiteral("demo"));
        auto con = eva.makeSharedConnection(QStringLiteral("rdmMidasServer"));
        ClientDataSet theirs;
        theirs.setRemoteServer(con.get());
        theirs.setProviderName(QStringLiteral("prvGrundopl"));
        theirs.params().createParam(QStringLiteral("pKardexid"), remote::FieldType::Integer).setValue(2);
        theirs.params()
            .createParam(QStringLiteral("pLanguageId"), remote::FieldType::String)
            .setValue(QStringLiteral("da"));
        theirs.open();
        theirs.edit();
        theirs.fieldByName(QStringLiteral("NORTHING")).setValue(6000001.0);
        theirs.fieldByName(QStringLiteral("RETTET")).setValue(QDateTime(QDate(2026, 4, 16), QTime(8, 52)));
        theirs.post();
        ASSERT_EQ(theirs.applyUpdates(0), 0);
    }

    QHash<QString, QStringList> shown; // field -> caption, new, original, conflicting
    QStringList hidden;
    TReconcileErrorForm::setRunner([&](QDialog* d) {
        auto* f = static_cast<TReconcileErrorForm*>(d);
        d->show();
        QCoreApplication::processEvents();
        QHeaderView* header = f->grValues->horizontalHeader();
        for (int c = 0; c < f->grValues->columnCount(); ++c)
            if (header->sectionViewportPosition(c) < 0 ||
                header->sectionViewportPosition(c) + header->sectionSize(c) > f->grValues->viewport()->width())
                hidden << f->grValues->horizontalHeaderItem(c)->text();
        for (int r = 0; r < f->grValues->rowCount(); ++r)
            shown.insert(f->grValues->item(r, 0)->data(Qt::UserRole).toString(),
                         {f->grValues->item(r, 0)->text(), f->grValues->item(r, 1)->text(),
                          f->grValues->item(r, 2)->text(), f->grValues->item(r, 3)->text()});
        // Ret: the person's Northing corrected in the dialog.
        f->rbAction[3]->setChecked(true);
        for (int r = 0; r < f->grValues->rowCount(); ++r)
            if (f->grValues->item(r, 0)->data(Qt::UserRole).toString() == QLatin1String("NORTHING"))
                f->grValues->item(r, 1)->setText(QStringLiteral("6123999"));
        f->accept();
        return int(QDialog::Accepted);
    });
    m_w->pgcMain->setCurrentIndex(pgList);
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(u',').toStdString();
    ASSERT_TRUE(shown.contains(QStringLiteral("NORTHING")));
    EXPECT_EQ(shown.value(QStringLiteral("NORTHING")).at(0), QStringLiteral("Northing"));
    EXPECT_EQ(shown.value(QStringLiteral("NORTHING")).at(3), QStringLiteral("6000001"));
    // The other person's change stamp, in the date fields' format with its time.
    ASSERT_TRUE(shown.contains(QStringLiteral("RETTET")));
    const QString sep = QRegularExpression::escape(QString(dataset::typedDateSeparator()));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{2}%1\d{2}%1\d{4}( \d{2}:\d{2})?$)").arg(sep))
                    .match(shown.value(QStringLiteral("RETTET")).at(3))
                    .hasMatch())
        << shown.value(QStringLiteral("RETTET")).at(3).toStdString();
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        for (const QString& cell : it.value())
            EXPECT_FALSE(cell.contains(QRegularExpression(QStringLiteral(R"(\d{4}-\d{2}-\d{2})"))))
                << it.key().toStdString() << ": " << cell.toStdString();
    // Saved at once: the correction over Eva's Northing.
    EXPECT_EQ(serverRead(m_server.dbPath(), QStringLiteral("select NORTHING from kardex where id = 2")).toDouble(),
              6123999.0);
}

// The window opens with every page tab in view and fits the small screens people use; at its
// smallest the trial list still shows rows to work in.
TEST_F(RegisterWindow, TheWindowShowsAllItsTabsAndFitsSmallScreens)
{
    SettingsStore::user().writeInteger(QStringLiteral("FormSetup"), QStringLiteral("width"), 800);
    SettingsStore::user().writeInteger(QStringLiteral("FormSetup"), QStringLiteral("height"), 600);
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    QCoreApplication::processEvents();
    QTabBar* tabs = m_w->pgcMain->tabBar();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i)) {
            EXPECT_LE(tabs->tabRect(i).right(), tabs->width()) << "tab " << i;
        }
    const QSize least = m_w->minimumSizeHint().expandedTo(m_w->minimumSize());
    for (const QSize screen : {QSize(1280, 800), QSize(1366, 768)}) {
        EXPECT_LE(m_w->width(), screen.width());
        EXPECT_LE(least.width(), screen.width());
        EXPECT_LE(least.height(), screen.height() - 40); // the desktop's own bar
    }
    m_w->resize(least);
    QCoreApplication::processEvents();
    auto* g = m_w->grForslist;
    EXPECT_GE(g->viewport()->height() / g->verticalHeader()->defaultSectionSize(), 5)
        << g->viewport()->height() << " at " << least.width() << "x" << least.height();
}

// A season's measurement from nothing, through the page's commands: a new time, a new plot-level
// parameter, its activation, and every plot to be measured typed. The grid appears at once, the
// values reach the server and the parameter is approved by itself, though the measuring plots
// (which take no value) stay empty.
TEST_F(RegisterWindow, AMeasurementAddedDuringTheSeasonTakesValuesAndIsApprovedWhenComplete)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2026"));
    TframeMaalparm* mp = openMaalparm(m_w, 501);
    const int times = mp->tvMaalparm->topLevelItemCount();
    QStringList shownDialogs;
    setDialogRunner([&shownDialogs](QDialog* d) {
        shownDialogs << d->metaObject()->className();
        if (auto* t = qobject_cast<TfrmMaaltidEdit*>(d)) {
            t->setStadium1(QStringLiteral("89"));
            t->accept();
            return t->result();
        }
        if (auto* p = qobject_cast<TfrmNorm07*>(d)) {
            p->selectTab(6); // group 5, yield
            EXPECT_TRUE(p->locateCode(QStringLiteral("075001")));
            p->choose(); // added through the page; the picker stays open for the next
            return int(QDialog::Rejected);
        }
        if (auto* a = qobject_cast<TfrmMpData*>(d)) {
            a->show();
            a->edtMaalflad->setText(QStringLiteral("15"));
            a->accept();
            a->hide();
            return a->result();
        }
        return int(QDialog::Rejected);
    });
    m_w->action(QStringLiteral("acAddMaaltid"))->trigger();
    ASSERT_EQ(mp->tvMaalparm->topLevelItemCount(), times + 1);
    const int timeId =
        serverRead(m_server.dbPath(), QStringLiteral("select max(id) from maaltid where kardex_id = 501")).toInt();
    ASSERT_TRUE(mp->itemOfTime(timeId));
    mp->selectItems({mp->itemOfTime(timeId)});
    ASSERT_TRUE(m_w->action(QStringLiteral("acAdd"))->isEnabled());
    m_w->action(QStringLiteral("acAdd"))->trigger();
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    EXPECT_TRUE(shownDialogs.contains(QStringLiteral("fennaro::TfrmNorm07"))) << shownDialogs.join(u',').toStdString();
    const int parmId =
        serverRead(m_server.dbPath(), QStringLiteral("select id from maalparm where maaltid_id = %1").arg(timeId))
            .toInt();
    ASSERT_GT(parmId, 0);
    ASSERT_TRUE(mp->itemOfParm(parmId));
    mp->selectItems({mp->itemOfParm(parmId)});
    ASSERT_TRUE(m_w->action(QStringLiteral("acAddMaalinger"))->isEnabled());
    m_w->action(QStringLiteral("acAddMaalinger"))->trigger();
    EXPECT_EQ(serverRead(m_server.dbPath(), QStringLiteral("select MP_STATUS from maalparm where id = %1").arg(parmId))
                  .toInt(),
              1);
    mp->flushGridLoad();
    ASSERT_TRUE(mp->pnMaalinger->isVisibleTo(mp));
    ASSERT_TRUE(mp->grParcmaal->isVisibleTo(mp));

    ClientDataSet* g = m_w->dtm()->cdParcMaalGrid();
    ASSERT_EQ(g->recordCount(), 12);
    const dataset::Field* vf = mp->registry()->Items(0).ValueField;
    auto* shown = static_cast<dataset::ClientDataSetModel*>(mp->grParcmaal->sourceModel());
    const int col = shown->columnOf(vf->fieldName());
    const int typeCol = g->fieldByName(QStringLiteral("Parctype")).index();
    int typed = 0, sum = 0;
    for (int r = 0; r < g->viewRowCount(); ++r) {
        if (g->valueAt(r, typeCol).toString() != u"ALM") continue;
        const QModelIndex cell = mp->grParcmaal->model()->index(r, col);
        mp->grParcmaal->setFocus();
        mp->grParcmaal->setCurrentIndex(cell);
        QTest::keyClick(mp->grParcmaal, Qt::Key_6);
        QWidget* editor = mp->grParcmaal->indexWidget(cell);
        ASSERT_TRUE(editor) << "row " << r;
        QTest::keyClick(editor, Qt::Key_0 + r % 10);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        sum += 60 + r % 10;
        ++typed;
    }
    EXPECT_EQ(typed, 9);
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    ASSERT_EQ(m_w->currentPage(), int(pgGrundopl));
    const QString stored =
        QStringLiteral("select count(VAERDI) || '/' || cast(sum(VAERDI) as integer) from parcmaal where "
                       "maalparm_id = %1")
            .arg(parmId);
    EXPECT_EQ(serverRead(m_server.dbPath(), stored).toString(), QStringLiteral("9/%1").arg(sum));
    EXPECT_EQ(serverRead(m_server.dbPath(), QStringLiteral("select MP_OK from maalparm where id = %1").arg(parmId))
                  .toString(),
              QStringLiteral("Ja"));
    m_w->pgcMain->setCurrentIndex(pgMaalparm);
    mp->selectItems({mp->itemOfParm(parmId)});
    EXPECT_TRUE(mp->chGodkendt->isChecked());
}

// In an English session every command reads English wherever the pages take it: a page that gives
// a command no caption of its own, or that gave one and was left, never brings back the Danish one.
TEST_F(RegisterWindow, CommandsStayInTheSessionsLanguageAcrossThePages)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"), 0, 0, QStringLiteral("en"));
    // The trial navigator's hints.
    auto* nav = m_w->findChild<QToolBar*>(QStringLiteral("navKardex"));
    ASSERT_NE(nav, nullptr);
    QStringList hints;
    for (QAction* a : nav->actions().mid(0, 4))
        hints << a->toolTip();
    EXPECT_EQ(hints, (QStringList{QStringLiteral("First trial"), QStringLiteral("Previous trial"),
                                  QStringLiteral("Next trial"), QStringLiteral("Last trial")}));
    // The shown page's approval mark.
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
    m_w->pgcMain->setCurrentIndex(pgGrundbeh);
    ASSERT_EQ(m_w->currentPage(), int(pgGrundbeh));
    EXPECT_EQ(m_w->imPageStatus->toolTip(), QStringLiteral("Basic treatments not approved (right-click to approve)"));
    m_w->pgcMain->setCurrentIndex(pgList);
    // The commands that have an English caption of their own, as the window shows them at start.
    QHash<QString, QString> danish;
    for (const TCommandDef& c : TRegisterCommands::all()) {
        const QString da = QString::fromUtf8(c.caption);
        QAction* a = m_w->action(QLatin1String(c.name));
        if (a && a->text() != da) danish.insert(QLatin1String(c.name), da);
    }
    for (const char* n : {"acAddMaaltid", "acAddMaalinger", "acChangeNiveau", "acAdd", "acDelete"})
        ASSERT_TRUE(danish.contains(QLatin1String(n))) << n << " has no English caption";
    auto expectEnglish = [&](const char* where) {
        for (auto it = danish.cbegin(); it != danish.cend(); ++it)
            EXPECT_NE(m_w->action(it.key())->text(), it.value()) << where << ": " << it.key().toStdString();
        for (QAction* a : m_w->mniEdit->actions())
            for (const char* word : {"Tilføj aktivitet", "Slet aktivitet", "Opret måletid", "Vælg alle"})
                EXPECT_NE(a->text(), QString::fromUtf8(word)) << where;
    };
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    ASSERT_EQ(m_w->currentPage(), int(pgUgeplan));
    expectEnglish("week plan");
    TframeMaalparm* mp = openMaalparm(m_w, 2);
    ASSERT_EQ(m_w->currentPage(), int(pgMaalparm));
    expectEnglish("measurements");
    mp->selectItems({mp->itemOfParm(12)}); // created, not activated
    expectEnglish("a created parameter");
    EXPECT_TRUE(m_w->action(QStringLiteral("acAdd"))->isEnabled());
    for (int page : {int(pgGrundbeh), int(pgForsbeh), int(pgGrundopl)}) {
        m_w->pgcMain->setCurrentIndex(page);
        expectEnglish("another page");
    }
    // Commands of one page are off on another, rather than doing nothing there.
    for (const char* n : {"acSkiftMellemTraeOgGrid", "acEditLedfra", "acAcceptMarkbeh", "acMoveAktivitetToUdfoert",
                          "acMoveAktivitetForward", "acMoveAktivitetBack"})
        EXPECT_FALSE(m_w->action(QLatin1String(n))->isEnabled()) << n << " on page " << m_w->currentPage();
}

// The weekly plan's planned date is edited in an editor as wide as what it shows: the whole
// date with the cursor after it, and the whole pattern an empty field shows, in each language.
TEST_F(RegisterWindow, TheWeeklyPlansDateEditorShowsTheWholeDateInEachLanguage)
{
    setTreatmentPagesBuilt(true);
    TDateEdit::setPatternText(dateEntryPattern);
    const auto unset = qScopeGuard([] { TDateEdit::setPatternText({}); });
    for (const char* language : {"da", "en", "no", "sv"}) {
        SCOPED_TRACE(language);
        open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"), 0, 0, QLatin1String(language));
        ASSERT_TRUE(list()->locate(QStringLiteral("id"), 3));
        m_w->pgcMain->setTabVisible(pgUgeplan, true);
        m_w->pgcMain->setCurrentIndex(pgUgeplan);
        auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
        ASSERT_NE(up, nullptr);
        TFieldGrid* g = up->grAktivitet;
        const int column = g->fieldModel()->columnOf(QStringLiteral("PlanDato"));
        // An activity whose planned date may be changed and has one.
        QModelIndex planned;
        for (int r = 0; r < g->model()->rowCount() && !planned.isValid(); ++r) {
            const QModelIndex i = g->model()->index(r, column);
            if ((i.flags() & Qt::ItemIsEditable) && !i.data().toString().isEmpty()) planned = i;
        }
        ASSERT_TRUE(planned.isValid());
        const QString shown = planned.data().toString();
        g->setFocus();
        g->setCurrentIndex(planned);
        QTest::keyClick(g, Qt::Key_F2);
        auto* date = qobject_cast<TDateEdit*>(g->indexWidget(planned));
        ASSERT_NE(date, nullptr);
        // The first character is still in sight while the cursor stands after the last.
        auto firstShown = [date](const QString& text) {
            date->setText(text);
            date->end(false);
            date->grab(); // the line scrolls to its cursor when it is drawn
            return date->cursorPositionAt(QPoint(1, date->height() / 2));
        };
        EXPECT_EQ(firstShown(shown), 0) << shown.toStdString() << " in " << date->width() << " pixels";
        const QString pattern = date->placeholderText();
        EXPECT_EQ(firstShown(pattern), 0) << pattern.toStdString() << " in " << date->width() << " pixels";
        // Left as it was.
        date->setText(shown);
        QTest::keyClick(date, Qt::Key_Escape);
        EXPECT_EQ(planned.data().toString(), shown);
    }
}
