// The measurement page in the trial-plan window, driven as a person does against a real
// stand-in server: the node selected when the page is entered, the tree following a click in
// the parameter grid, and the analyses' search field handing the list its first row.

#include "AppServerProcess.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "DateEdit.h"
#include "ExceptProcessor.h"
#include "Field.h"
#include "Guard.h"
#include "KeptChanges.h"
#include "KeptChangesWindow.h"
#include "LookupHandler.h"
#include "Patience.h"
#include "PersonTyping.h"
#include "RecoveredChanges.h"
#include "SecondSession.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TestDoubles.h"
#include "TpKeptChanges.h"
#include "TpMain.h"
#include "TpMeasurementDialogs.h"
#include "TpMeasurementPage.h"
#include "TpRowsModel.h"
#include "Translation.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

class TpMeasurementWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt, nullptr, &m_clock, &m_sleeper);
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        m_execWindow = TfrmTpMain::execDialog();
        TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); }; // the lock warning
    }
    void TearDown() override
    {
        delete m_window.data();
        tpMeasurementExec() = [](QDialog& d) { return d.exec(); };
        TfrmTpMain::execDialog() = m_execWindow;
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }

    // The window on unit 11, 2026, subject area 1 with the plan current, on its measurement page.
    TframeMaalparmP* openMeasurements(int planid)
    {
        SettingsStore& s = SettingsStore::user();
        for (const auto& [k, v] : {std::pair{"hostaar", "2026"}, {"tvknr", "11"}, {"fagomr", "1"}})
            s.writeString(QStringLiteral("TpSetup"), QLatin1String(k), QLatin1String(v));
        s.writeInteger(QStringLiteral("TpSetup"), QStringLiteral("planid"), planid);
        m_window = new TfrmTpMain();
        m_window->show();
        EXPECT_TRUE(fennaro::testing::patientWait(
            [&] { return m_window->dtm()->planid_id() == planid && !m_window->tmNextTp->isActive(); }));
        m_window->pgcMain->setCurrentIndex(int(TpPage::Maalparm));
        return qobject_cast<TframeMaalparmP*>(m_window->frame(TpPage::Maalparm));
    }

    static void click(QAbstractItemView* view, const QRect& at)
    {
        const QPoint p = at.center();
        for (auto [type, held] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                  std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
            QMouseEvent e(type, p, view->viewport()->mapToGlobal(p), Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &e);
        }
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    FakeClock m_clock;
    RecordingSleeper m_sleeper;
    std::unique_ptr<ScopedServices> m_services;
    std::unique_ptr<TdtmCommon> m_dm;
    QPointer<TfrmTpMain> m_window;
    std::function<int(QDialog&)> m_execWindow;
};

// Entering the page selects its first node. A click on a parameter row of the grid selects that
// parameter's node, also when the row is already the grid's current one, so the parameter's commands
// act on it.
TEST_F(TpMeasurementWindow, TheTreeSelectsTheFirstNodeOnEntryAndFollowsAClickInTheGrid)
{
    TframeMaalparmP* page = openMeasurements(1);
    ASSERT_NE(page, nullptr);
    QTreeWidget* tree = page->tvMaalparm;
    ASSERT_GT(tree->topLevelItemCount(), 0);
    QTreeWidgetItem* firstTime = tree->topLevelItem(0);
    EXPECT_EQ(page->selectedNode(), firstTime);
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{firstTime});
    EXPECT_EQ(m_window->dtm()->cdMaaltidp()->fieldByName(QStringLiteral("id")).asInteger(),
              page->node(firstTime)->Maaltid_ID);

    // The grid shows the first time's parameters; its current row is clicked.
    QTableView* grid = page->grMaalparmp;
    ASSERT_GT(grid->model()->rowCount(), 0);
    const QModelIndex current = grid->currentIndex().isValid() ? grid->currentIndex() : grid->model()->index(0, 0);
    const QModelIndex cell = grid->model()->index(current.row(), 0);
    click(grid, grid->visualRect(cell));
    ClientDataSet* parms = m_window->dtm()->cdMaalparmp();
    const int id = parms->fieldByName(QStringLiteral("id")).asInteger();
    ASSERT_NE(page->parmNodeOf(id), nullptr);
    EXPECT_EQ(page->selectedNode(), page->parmNodeOf(id));
    for (const char* a : {"acDelete", "acCopy", "acCut"})
        EXPECT_TRUE(m_window->action(QLatin1String(a))->isEnabled()) << a;
}

// Down from the analyses' search field with nothing selected selects the first analysis; Down again the
// second.
TEST_F(TpMeasurementWindow, DownFromTheAnalysesSearchFieldSelectsTheFirstAnalysis)
{
    TframeMaalparmP* page = openMeasurements(1);
    ASSERT_NE(page, nullptr);
    QTreeWidgetItem* parm = page->parmNodeOf(101);
    ASSERT_NE(parm, nullptr);
    page->tvMaalparm->scrollToItem(parm);
    click(page->tvMaalparm, page->tvMaalparm->visualItemRect(parm));
    ASSERT_EQ(page->selectedNode(), parm);
    QList<int> rows;
    tpMeasurementExec() = [&](QDialog& d) {
        auto* dlg = dynamic_cast<TdlAnalyserp*>(&d);
        d.show();
        d.activateWindow();
        fennaro::testing::patientWait([&] { return QApplication::activeWindow() == &d; });
        dlg->buildList();
        dlg->clbAnalyserP->setCurrentRow(-1);
        // The person clicks into the search field.
        const QPoint at = dlg->edtSoeg->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, dlg->edtSoeg->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(dlg->edtSoeg, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, dlg->edtSoeg->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(dlg->edtSoeg, &release);
        for (int i = 0; i < 2; ++i) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(dlg->edtSoeg, &down);
            rows << dlg->clbAnalyserP->currentRow();
        }
        dlg->reject();
        return dlg->result();
    };
    page->openAnalyser();
    EXPECT_EQ(rows, (QList<int>{0, 1}));
}

// --- another person's deletes and a lost connection --------------------------------------------

// Another person deleted time P02 (or one of its parameters); the page still shows it. Its texts are
// not opened: the person is told what was deleted, the tree shows what is stored, and the panel's time
// is the node selected, so no typed text or date lands on another time.
TEST_F(TpMeasurementWindow, ATimeOrParameterAnotherPersonDeletedIsSaidSoAndItsTextsAreNotOpened)
{
    const struct {
        const char* what;
        bool parameter;
        QString told;
    } cases[] = {{"time", false, QStringLiteral("Måletiden")}, {"parameter", true, QStringLiteral("Måleparameteren")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        delete m_window.data();
        TframeMaalparmP* page = openMeasurements(1);
        ASSERT_NE(page, nullptr);
        QApplication::setActiveWindow(m_window);
        QTreeWidget* tree = page->tvMaalparm;
        const int time = page->node(tree->topLevelItem(tree->topLevelItemCount() - 1))->Maaltid_ID;
        QTreeWidgetItem* timeNode = page->timeNodeOf(time);
        ASSERT_TRUE(timeNode && timeNode->childCount() > 0);
        const int parm = page->node(timeNode->child(0))->Maalparm_ID;
        const QString dates = m_server
                                  .storedValue(QStringLiteral("SELECT group_concat(coalesce(DATO1, '-')) FROM "
                                                              "maaltidp WHERE planid_id = 1"))
                                  .toString();
        fennaro::testing::SecondSession eva;
        ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
        ASSERT_TRUE(eva.call(QStringLiteral("rdmMidasTrialPlan"),
                             c.parameter ? QStringLiteral("deleteMaalparmP") : QStringLiteral("deleteMaaltidp"),
                             {c.parameter ? parm : time})
                        .isValid());

        int opened = 0;
        tpMeasurementExec() = [&](QDialog& d) {
            ++opened;
            d.reject();
            return d.result();
        };
        m_prompt.asked.clear();
        if (c.parameter) {
            // Bent clicks the parameter, then its "Supplerende beskrivelse" cell, and types.
            click(tree, tree->visualItemRect(page->parmNodeOf(parm)));
            QTableView* grid = page->grMaalparmp;
            const int column = page->model()->columnOf(QStringLiteral("supmaal1"));
            ASSERT_GE(column, 0);
            ASSERT_TRUE(grid->currentIndex().isValid());
            click(grid, grid->visualRect(grid->model()->index(grid->currentIndex().row(), column)));
            QTest::keyClick(grid, Qt::Key_Z, Qt::NoModifier, 50);
        } else {
            // Bent clicks the time and types in its "Fri beskrivelse".
            click(tree, tree->visualItemRect(timeNode));
            QTest::mouseClick(page->edSuptxt1, Qt::LeftButton);
            QTest::keyClick(page->edSuptxt1, Qt::Key_Z, Qt::NoModifier, 50);
        }
        EXPECT_EQ(opened, 0);
        ASSERT_EQ(m_prompt.asked.size(), 1);
        EXPECT_TRUE(m_prompt.asked.first().text.startsWith(c.told)) << m_prompt.asked.first().text.toStdString();
        EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("slettet")));
        if (c.parameter) {
            EXPECT_EQ(page->parmNodeOf(parm), nullptr);
        } else {
            EXPECT_EQ(page->timeNodeOf(time), nullptr);
        }
        // The panel shows the time selected.
        const TMpP* shown = page->node(page->selectedNode());
        ASSERT_TRUE(shown);
        EXPECT_EQ(m_window->dtm()->cdMaaltidp()->fieldByName(QStringLiteral("id")).asInteger(), shown->Maaltid_ID);
        EXPECT_EQ(page->lblMaaltidP->text(), page->timeNodeOf(shown->Maaltid_ID)->text(0).left(3));
        // Nothing was written: no language row of no record, no other time's date.
        EXPECT_EQ(m_server
                      .storedValue(QStringLiteral("SELECT count(*) FROM maaltidp_language WHERE maaltidp_id IS NULL "
                                                  "OR maaltidp_id NOT IN (SELECT id FROM maaltidp)"))
                      .toInt(),
                  0);
        EXPECT_EQ(m_server
                      .storedValue(QStringLiteral("SELECT count(*) FROM maalparmp_language WHERE maalparmp_id IS NULL "
                                                  "OR maalparmp_id NOT IN (SELECT id FROM maalparmp)"))
                      .toInt(),
                  0);
        if (c.parameter) {
            EXPECT_EQ(m_server
                          .storedValue(QStringLiteral("SELECT group_concat(coalesce(DATO1, '-')) FROM maaltidp "
                                                      "WHERE planid_id = 1"))
                          .toString(),
                      dates);
        }
    }
}

// "Planlagt tidspunkt" open with a date typed, the server ended, OK: the time is not lost. It is kept
// with the other unsent changes, offered at the next sign-in, and stored as the plan's last time.
TEST_F(TpMeasurementWindow, ANewTimeChosenAsTheConnectionIsLostIsKeptAndMadeWhenStoredAgain)
{
    class NoRestart final : public IRestarter {
    public:
        void restart() override {}
    } noRestart;
    m_dm->setRestarter(&noRestart);
    m_dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    m_dm->setLanguageId(QStringLiteral("da"));
    TfrmStartup::LoadLanguageStringsFromDatabase(m_dm.get());
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
    installRecoveryCollector();
    const auto unwire = qScopeGuard([] {
        TdtmCommon::recoveryCollector() = nullptr;
        setExceptionRouter({});
        ExceptHandling::reset();
        TTranslator::instance().closeLanguageStrings();
    });
    TframeMaalparmP* page = openMeasurements(1);
    ASSERT_NE(page, nullptr);
    QApplication::setActiveWindow(m_window);
    const int times = m_server.storedValue(QStringLiteral("SELECT count(*) FROM maaltidp WHERE planid_id = 1")).toInt();

    int opened = 0;
    tpMeasurementExec() = [&](QDialog& d) {
        auto* edit = qobject_cast<TfrmMaaltidEdit*>(&d);
        if (!edit) return int(QDialog::Rejected);
        ++opened;
        d.show();
        QTest::mouseClick(edit->dtpDato1, Qt::LeftButton);
        QTest::keyClick(edit->dtpDato1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit->dtpDato1, QStringLiteral("15.05.2026"), Qt::NoModifier, 30);
        m_server.kill(); // the server ends while the dialog is open
        d.accept();
        return d.result();
    };
    m_prompt.asked.clear();
    m_window->action(QStringLiteral("acAddMaaltid"))->trigger();
    ASSERT_EQ(opened, 1);
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_TRUE(m_prompt.asked.first().text.startsWith(QStringLiteral("Forbindelsen til serveren er afbrudt.")))
        << m_prompt.asked.first().text.toStdString();
    const QStringList folders = recoveredChangeFolders();
    ASSERT_EQ(folders.size(), 1);
    const QString listed = describeRecoveredChanges(folders.first());
    EXPECT_TRUE(listed.contains(QStringLiteral("15.05.2026"))) << listed.toStdString();

    // The next start: the person stores the kept changes; the time is made, last, with a text per language.
    delete m_window.data();
    ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
    ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
    TLookupHandler::FreeInstance();
    m_dm.reset();
    m_dm = std::make_unique<TdtmCommon>(QStringList{});
    m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
    m_dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    registerTrialPlanKeptChanges();
    const auto unregister = qScopeGuard([] { registerKeptChangeSaver(QStringLiteral("rdmMidasTrialPlan"), {}); });
    QStringList results;
    recoveredChangesShower() = [&results](QDialog* d) {
        auto* k = qobject_cast<TfrmKeptChanges*>(d);
        ASSERT_TRUE(k);
        d->show();
        QTest::mouseClick(k->btnGem, Qt::LeftButton);
        for (int i = 0; i < k->twChanges->topLevelItemCount(); ++i)
            results << k->twChanges->topLevelItem(i)->text(1);
        d->reject();
    };
    const auto unshow = qScopeGuard([] { recoveredChangesShower() = nullptr; });
    m_prompt.asked.clear();
    m_prompt.answers.enqueue(PromptButton::Yes);
    offerRecoveredChanges();
    ASSERT_FALSE(results.isEmpty());
    for (const QString& r : std::as_const(results))
        EXPECT_EQ(r, QStringLiteral("Gemt"));
    EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT count(*) FROM maaltidp WHERE planid_id = 1")).toInt(),
              times + 1);
    const QString code = QStringLiteral("P%1").arg(times + 1, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(m_server
                  .storedValue(QStringLiteral("SELECT MAALTID FROM maaltidp WHERE planid_id = 1 AND DATO1 LIKE "
                                              "'2026-05-15%'"))
                  .toString(),
              code);
    EXPECT_EQ(m_server
                  .storedValue(QStringLiteral("SELECT count(*) FROM maaltidp_language l JOIN maaltidp t ON t.id = "
                                              "l.maaltidp_id WHERE t.MAALTID = ? AND t.planid_id = 1"),
                               {code})
                  .toInt(),
              4);
}

// F6 from the tree into the parameter grid selects the node of the grid's row, as entering the grid
// by Tab does: the parameter's commands are on, and Enter in "Måleparameter" opens its picker.
TEST_F(TpMeasurementWindow, F6IntoTheGridSelectsTheNodeOfItsRow)
{
    using namespace fennaro::testing;
    TframeMaalparmP* page = openMeasurements(1);
    ASSERT_NE(page, nullptr);
    QApplication::setActiveWindow(m_window);
    QTreeWidget* tree = page->tvMaalparm;
    ASSERT_GT(tree->topLevelItemCount(), 0);
    QTreeWidgetItem* time = tree->topLevelItem(0);
    tree->scrollToItem(time);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(time).center());
    ASSERT_EQ(page->selectedNode(), time);
    ASSERT_EQ(QApplication::focusWidget(), tree);
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_F6)}));
    ASSERT_EQ(QApplication::focusWidget(), page->grMaalparmp);
    const int id = m_window->dtm()->cdMaalparmp()->fieldByName(QStringLiteral("id")).asInteger();
    ASSERT_NE(page->parmNodeOf(id), nullptr);
    EXPECT_EQ(page->selectedNode(), page->parmNodeOf(id)) << "the tree stayed on the time";
    for (const char* a : {"acDelete", "acCopy", "acCut"})
        EXPECT_TRUE(m_window->action(QLatin1String(a))->isEnabled()) << a;
}

// A planned date typed into the time panel, then Tab through the panel's last controls into the grid
// and on: leaving the panel saved the date, as leaving it by a click does.
TEST_F(TpMeasurementWindow, LeavingTheTimePanelByTabSavesTheTime)
{
    using namespace fennaro::testing;
    TframeMaalparmP* page = openMeasurements(1);
    ASSERT_NE(page, nullptr);
    QApplication::setActiveWindow(m_window);
    QTreeWidgetItem* time = page->tvMaalparm->topLevelItem(0);
    ASSERT_NE(time, nullptr);
    ASSERT_EQ(page->selectedNode(), time);
    const int timeId = page->node(time)->Maaltid_ID;
    QTest::mouseClick(page->dtpDato1, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), page->dtpDato1);
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_A, Qt::ControlModifier), typed(QStringLiteral("12.05.2026"))}));
    for (int tabs = 0; tabs < 6 && page->pnMaaltidp->isAncestorOf(QApplication::focusWidget()); ++tabs)
        ASSERT_TRUE(typeAsPerson({press(Qt::Key_Tab)}));
    ASSERT_FALSE(page->pnMaaltidp->isAncestorOf(QApplication::focusWidget())) << "Tab stayed in the time panel";
    EXPECT_TRUE(m_server.storedValue(QStringLiteral("select DATO1 from maaltidp where id = ?"), {timeId})
                    .toString()
                    .startsWith(QStringLiteral("2026-05-12")))
        << m_server.storedValue(QStringLiteral("select DATO1 from maaltidp where id = ?"), {timeId})
               .toString()
               .toStdString();
    for (const auto& a : m_prompt.asked)
        ADD_FAILURE() << "asked: " << a.text.toStdString();
}

// A planned date is stored as the plan's other dates are, "2026-06-15", whether it was typed in the
// "Planlagt tidspunkt" dialog of a new time or in the time panel: the server compares and sorts the
// stored text.
TEST_F(TpMeasurementWindow, APlannedDateIsStoredAsADate)
{
    using namespace fennaro::testing;
    const struct {
        const char* where;
        bool dialog;
    } cases[] = {{"the new time's dialog", true}, {"the time panel", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        delete m_window.data();
        TframeMaalparmP* page = openMeasurements(1);
        ASSERT_NE(page, nullptr);
        QApplication::setActiveWindow(m_window);
        QTreeWidget* tree = page->tvMaalparm;
        ASSERT_GT(tree->topLevelItemCount(), 1);
        int timeId = 0;
        if (c.dialog) {
            int opened = 0;
            tpMeasurementExec() = [&](QDialog& d) {
                auto* edit = qobject_cast<TfrmMaaltidEdit*>(&d);
                if (!edit) return int(QDialog::Rejected);
                ++opened;
                d.show();
                // The dialog comes up as the window manager gives it the keys; a person types once it has.
                d.activateWindow();
                EXPECT_TRUE(fennaro::testing::patientWait([&] { return QApplication::activeWindow() == &d; }));
                QTest::mouseClick(edit->dtpDato1, Qt::LeftButton);
                EXPECT_TRUE(typeAsPerson({press(Qt::Key_A, Qt::ControlModifier), typed(QStringLiteral("15.06.2026"))}));
                d.accept();
                return d.result();
            };
            QAction* add = m_window->action(QStringLiteral("acAddMaaltid"));
            ASSERT_TRUE(add->isEnabled());
            add->trigger();
            ASSERT_EQ(opened, 1);
            timeId = page->node(tree->topLevelItem(tree->topLevelItemCount() - 1))->Maaltid_ID;
            // A click on the first time saves the new one.
            click(tree, tree->visualItemRect(tree->topLevelItem(0)));
        } else {
            QTreeWidgetItem* second = tree->topLevelItem(1);
            click(tree, tree->visualItemRect(second));
            ASSERT_EQ(page->selectedNode(), second);
            timeId = page->node(second)->Maaltid_ID;
            QTest::mouseClick(page->dtpDato1, Qt::LeftButton);
            ASSERT_TRUE(typeAsPerson({press(Qt::Key_A, Qt::ControlModifier), typed(QStringLiteral("15.06.2026"))}));
            // Tab out of the panel saves the time.
            for (int tabs = 0; tabs < 6 && page->pnMaaltidp->isAncestorOf(QApplication::focusWidget()); ++tabs)
                ASSERT_TRUE(typeAsPerson({press(Qt::Key_Tab)}));
        }
        ASSERT_GT(timeId, 0);
        EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT DATO1 FROM maaltidp WHERE id = ?"), {timeId}).toString(),
                  QStringLiteral("2026-06-15"));
        // Every planned date of the plan has the one form.
        EXPECT_EQ(m_server
                      .storedValue(QStringLiteral("SELECT count(*) FROM maaltidp WHERE planid_id = 1 AND DATO1 IS NOT "
                                                  "NULL AND DATO1 <> date(DATO1)"))
                      .toInt(),
                  0);
        for (const auto& a : m_prompt.asked)
            ADD_FAILURE() << "asked: " << a.text.toStdString();
        m_prompt.asked.clear();
    }
}

} // namespace
