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
#include "MainWindowFixture.h"
#include "NodeDataHandler.h"
#include "PageFrames.h"
#include "Paths.h"
#include "Patience.h"
#include "PersonTyping.h"
#include "RadioGroup.h"
#include "ReadOnlyLook.h"
#include "ReconcileErrorForm.h"
#include "ReconcileHandler.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterWindowFixture.h"
#include "RemoteErrors.h"
#include "SecondSession.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TerminalHooks.h"
#include "TestDoubles.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "TreatmentPages.h"
#include "TrialList.h"
#include "TypedDate.h"
#include <QTimer>
#include <QTreeWidget>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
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
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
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
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

using namespace fennaro;
using dataset::ClientDataSet;

using fennaro::testing::RegisterWindow;

namespace {

// A click as a person clicks: pressed and released 100 ms later, through the window.
void mainWindowClickAt(QWidget* w, const QPoint& point)
{
    QWidget* top = w->window();
    QPointer<QWindow> handle = top->windowHandle();
    ASSERT_TRUE(handle);
    const QPoint at = w->mapTo(top, point);
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    QTest::qWait(100); // the finger on the button; events go on meanwhile
    if (handle) QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

// A tab clicked as a person clicks; the tab is one the window shows.
void mainWindowClickTab(QTabBar* bar, int index)
{
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(bar->isTabVisible(index)) << bar->tabText(index).toStdString();
    ASSERT_NO_FATAL_FAILURE(mainWindowClickAt(bar, bar->tabRect(index).center()));
}

void mainWindowClickTab(QTabWidget* tabs, int index)
{
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(tabs->tabBar(), index));
}

// An item of a drop-down list chosen as a person does: a click on the list opens it, a click on the
// item chooses it.
void mainWindowChooseInCombo(QComboBox* combo, int index)
{
    ASSERT_GE(index, 0);
    ASSERT_NO_FATAL_FAILURE(mainWindowClickAt(combo, combo->rect().center()));
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, fennaro::testing::patientMs(5000)));
    const QModelIndex item = view->model()->index(index, combo->modelColumn(), view->rootIndex());
    view->scrollTo(item);
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(mainWindowClickAt(view->viewport(), view->visualRect(item).center()));
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }, fennaro::testing::patientMs(5000)));
}

// A click into a text field, where its text is (not on the clear button it carries).
void mainWindowClickIntoField(QLineEdit* field)
{
    ASSERT_NO_FATAL_FAILURE(mainWindowClickAt(field, QPoint(6, field->height() / 2)));
    ASSERT_TRUE(field->hasFocus()) << field->objectName().toStdString();
}

// The menu bar's menu holding the command opened with a click, then the command clicked in it.
void mainWindowChooseFromMenu(QMainWindow* w, QAction* item)
{
    QMenuBar* bar = w->menuBar();
    QAction* holder = nullptr;
    for (QAction* m : bar->actions())
        if (m->menu() && m->menu()->actions().contains(item)) holder = m;
    ASSERT_TRUE(holder) << item->text().toStdString();
    QWidget* top = w->window();
    QPointer<QWindow> handle = top->windowHandle();
    ASSERT_TRUE(handle);
    const QPoint at = bar->mapTo(top, bar->actionGeometry(holder).center());
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    QTest::qWait(100);
    if (handle) QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
    QMenu* menu = holder->menu();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, fennaro::testing::patientMs(5000)));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QCoreApplication::processEvents();
}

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
    // Digits search plan numbers, letters titles, nothing found beeps and stays: typed into the search
    // field key by key, each key a search of its own.
    using fennaro::testing::press;
    using fennaro::testing::typeAsPerson;
    using fennaro::testing::typed;
    ASSERT_NO_FATAL_FAILURE(mainWindowClickIntoField(m_w->edtSoeg));
    {
        ASSERT_TRUE(typeAsPerson({typed(QStringLiteral("01005"))}));
        EXPECT_TRUE(list()->fieldByName(QStringLiteral("PLANNR")).asString().startsWith(QStringLiteral("01005")));
        ASSERT_TRUE(typeAsPerson({press(Qt::Key_A, Qt::ControlModifier), typed(QStringLiteral("ukr"))}));
        EXPECT_EQ(m_w->edtSoeg->text(), QStringLiteral("ukr"));
        EXPECT_TRUE(list()->fieldByName(QStringLiteral("TITEL")).asString().startsWith(QStringLiteral("Ukrudt i ")));
        const int before = m_w->dtm()->CurrentKardexId();
        const int beeps = m_shell.beeps;
        // No title begins with "z": each of the three keys finds nothing.
        ASSERT_TRUE(typeAsPerson({press(Qt::Key_A, Qt::ControlModifier), typed(QStringLiteral("zzz"))}));
        EXPECT_EQ(m_w->edtSoeg->text(), QStringLiteral("zzz"));
        EXPECT_EQ(m_shell.beeps, beeps + 3);
        EXPECT_EQ(m_w->dtm()->CurrentKardexId(), before);
    }
}

TEST_F(RegisterWindow, ARefusedPageChangeKeepsThePage)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgForsbeh));
    ASSERT_EQ(m_w->currentPage(), int(pgForsbeh));
    EXPECT_GE(frame(pgForsbeh)->entries, 1);
    frame(pgForsbeh)->failNextSave = true;
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgUgeplan));
    EXPECT_EQ(m_w->currentPage(), int(pgForsbeh));
    EXPECT_EQ(frame(pgUgeplan)->entries, 0);
    // The next try saves and goes.
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgUgeplan));
    EXPECT_EQ(m_w->currentPage(), int(pgUgeplan));
    EXPECT_EQ(frame(pgUgeplan)->entries, 1);
}

TEST_F(RegisterWindow, ACommandRunsOnlyAfterTheShownPageSaved)
{
    using fennaro::testing::press;
    using fennaro::testing::typeAsPerson;
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgForsbeh));
    ASSERT_EQ(m_w->currentPage(), int(pgForsbeh));
    TPlaceholderFrame* gb = frame(pgForsbeh);
    // "Opdater sidens data" (F5), a command of every page, reloads the page once it has run.
    ASSERT_TRUE(m_w->action(QStringLiteral("acRefreshData"))->isEnabled());
    const int reloads = gb->reloads;
    // The page cannot save: the command does not run.
    gb->failNextSave = true;
    const int saves = gb->saves;
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_F5)}));
    EXPECT_EQ(gb->saves, saves + 1);
    EXPECT_EQ(gb->reloads, reloads);
    // Saved: it runs.
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_F5)}));
    EXPECT_GE(gb->saves, saves + 2);
    EXPECT_EQ(gb->reloads, reloads + 1);
    const int savesBeforeKeys = gb->saves;
    // The key of another page's command does nothing here.
    QAction* otherPage = m_w->action(QStringLiteral("acAcceptMaalinger"));
    EXPECT_FALSE(otherPage->isEnabled());
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_G, Qt::ControlModifier)}));
    EXPECT_TRUE(gb->commandsRun.isEmpty());
    EXPECT_EQ(gb->saves, savesBeforeKeys);
    // Ctrl+X typed in the window saves the page and does nothing else.
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_X, Qt::ControlModifier)}));
    EXPECT_EQ(gb->saves, savesBeforeKeys + 1);
    EXPECT_TRUE(gb->commandsRun.isEmpty());
    EXPECT_EQ(gb->reloads, reloads + 1);
}

TEST_F(RegisterWindow, MovingToAnotherTrialReloadsTheShownPageAndMarksTheOthers)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgUgeplan));
    TPlaceholderFrame* plan = frame(pgUgeplan);
    TPlaceholderFrame* gb = frame(pgForsbeh);
    const int reloads = plan->reloads;
    const int gbReloads = gb->reloads;
    list()->next();
    EXPECT_EQ(plan->reloads, reloads + 1);
    EXPECT_EQ(gb->reloads, gbReloads);
    EXPECT_TRUE(gb->newForsoeg());
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgForsbeh));
    EXPECT_EQ(gb->reloads, gbReloads + 1);
    // F5 reloads the shown page although the trial did not change.
    ASSERT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_F5)}));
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
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgMaalparm));
    ASSERT_EQ(m_w->currentPage(), int(pgMaalparm));
    // The page enables what its selected node allows; adding a time always.
    for (const char* n : {"acAddMaaltid"})
        EXPECT_EQ(m_w->action(QLatin1String(n))->isEnabled(), !c.locked) << n;
    // The lock wins over the design page; unlocked, the trial's design decides.
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgDesign));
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
    // "Serie Tilstand..." is a button of the list page.
    ASSERT_NO_FATAL_FAILURE(mainWindowClickAt(m_w->btnSerieTilstand, m_w->btnSerieTilstand->rect().center()));
    ASSERT_TRUE(m_w->seriesMode());
    EXPECT_EQ(ids(), (QList<int>{2, 101, 108}));
    EXPECT_TRUE(off->isVisible());
    EXPECT_TRUE(on->isVisible() && on->isEnabled()) << "another series is chosen from series mode itself";
    EXPECT_FALSE(m_w->gbPeriode->isVisibleTo(m_w));
    EXPECT_FALSE(m_w->rgGrupper->isVisibleTo(m_w));
    EXPECT_FALSE(m_w->action(QStringLiteral("acHtAdmin"))->isVisible());
    EXPECT_TRUE(list()->fieldByName(QStringLiteral("Tvk_Nr")).visible());
    EXPECT_FALSE(list()->fieldByName(QStringLiteral("ForsVrt")).visible());
    // The unit is the list's last column, after the classification.
    const int shown = m_w->grForslist->columnCount();
    ASSERT_GE(shown, 2);
    EXPECT_EQ(m_w->grForslist->column(shown - 2).fieldName, QStringLiteral("Klassifikation"));
    EXPECT_EQ(m_w->grForslist->column(shown - 1).fieldName, QStringLiteral("Tvk_Nr"));

    ASSERT_NO_FATAL_FAILURE(mainWindowClickAt(m_w->btnLukSerieTilstand, m_w->btnLukSerieTilstand->rect().center()));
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
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcForslist, m_w->pgcForslist->count() - 1)); // "<Ingen>"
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

// An own number typed into the unit's list, then into the series' list: each trial typed into is
// stored and marked changed on the server when the list gives way to the other (as when another unit
// is chosen in the combo), and the trial shown first afterwards, left untouched, is not marked.
TEST_F(RegisterWindow, SwitchingSeriesModeMarksOnlyTheTrialChangedBefore)
{
    open(QStringLiteral("finn"), kUnit11, QStringLiteral("2025"));
    setDialogRunner([](QDialog* d) {
        auto* f = qobject_cast<TAvanceretSoegningForm*>(d);
        if (!f) return int(QDialog::Rejected);
        f->cbFagomraade->setCurrentIndex(0);
        f->cbHoestaar->setCurrentIndex(f->cbHoestaar->findText(QStringLiteral("2025")));
        f->accept();
        return f->result();
    });
    QApplication::setActiveWindow(m_w);
    const auto globDato = [this](int id) {
        return m_server.storedValue(QStringLiteral("select glob_dato from kardex where id=?"), {id})
            .toString()
            .toStdString();
    };
    auto* listModel = qobject_cast<dataset::ClientDataSetModel*>(m_w->grForslist->sourceModel());
    ASSERT_NE(listModel, nullptr);
    const int nr = listModel->columnOf(QStringLiteral("egetnr"));
    ASSERT_GE(nr, 0);
    const auto clickRow = [this, nr](int row) {
        const QModelIndex cell = m_w->grForslist->model()->index(row, nr);
        QTest::mouseClick(m_w->grForslist->viewport(), Qt::LeftButton, {}, m_w->grForslist->visualRect(cell).center());
        return list()->fieldByName(QStringLiteral("id")).asInteger();
    };
    const auto typeOwnNumber = [](const QString& number) {
        return fennaro::testing::typeAsPerson(
            {fennaro::testing::press(Qt::Key_F2), fennaro::testing::press(Qt::Key_A, Qt::ControlModifier),
             fennaro::testing::typed(number), fennaro::testing::press(Qt::Key_Return)});
    };
    const struct {
        const char* step;
        QPushButton* button;
        QString number;
        bool seriesAfter;
    } steps[] = {
        {"into series mode", m_w->btnSerieTilstand, QStringLiteral("66"), true},
        {"back to the unit", m_w->btnLukSerieTilstand, QStringLiteral("77"), false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        ASSERT_GE(ids().size(), 2);
        const int changed = clickRow(1);
        ASSERT_TRUE(typeOwnNumber(step.number));
        const std::string beforeChanged = globDato(changed);
        QTest::mouseClick(step.button, Qt::LeftButton);
        ASSERT_EQ(m_w->seriesMode(), step.seriesAfter);
        EXPECT_EQ(m_server.storedValue(QStringLiteral("select egetnr from kardex where id=?"), {changed}).toString(),
                  step.number);
        EXPECT_NE(globDato(changed), beforeChanged) << "trial " << changed << " is not marked changed";
        EXPECT_FALSE(m_w->dtm()->fsAendret) << "a mark is left over for the trial shown next";

        // The trial shown first, left for another by a click, was not changed: it is not marked.
        ASSERT_GE(ids().size(), 2);
        const int first = list()->fieldByName(QStringLiteral("id")).asInteger();
        if (first == changed) continue;
        const std::string beforeFirst = globDato(first);
        ASSERT_NE(clickRow(1), first);
        EXPECT_EQ(globDato(first), beforeFirst) << "trial " << first << " was marked changed";
        clickRow(0);
    }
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

// Series mode keeps "Serie Tilstand..." for every role that may use it: another series is chosen
// without leaving series mode, and the settings dialog is told series mode is there (its terminal and
// printout tabs show as outside series mode).
TEST_F(RegisterWindow, SeriesModeKeepsSerieTilstandForRolesThreeToSix)
{
    bool settingsToldSeries = false;
    TTerminalWindowHooks hooks;
    hooks.showSettings = [&settingsToldSeries](QWidget*, bool seriesEnabled) {
        settingsToldSeries = seriesEnabled;
        return TSettingsResult{};
    };
    setTerminalWindowHooks(hooks);
    const auto unhook = qScopeGuard([] { setTerminalWindowHooks({}); });
    int series = 0; // the series the dialog picks: the first, then the last of the year
    setDialogRunner([&series](QDialog* d) {
        auto* f = qobject_cast<TAvanceretSoegningForm*>(d);
        if (!f) return int(QDialog::Rejected);
        f->cbFagomraade->setCurrentIndex(0);
        f->cbHoestaar->setCurrentIndex(f->cbHoestaar->findText(QStringLiteral("2025")));
        f->cbSerie->setCurrentIndex(series == 0 ? 0 : f->cbSerie->count() - 1);
        f->accept();
        return f->result();
    });
    for (const char* user : {"dan", "eva", "finn", "gitte"}) {
        SCOPED_TRACE(user);
        open(QLatin1String(user), kUnit11, QStringLiteral("2025"));
        QAction* on = m_w->action(QStringLiteral("acSerieTilstand"));
        series = 0;
        QTest::mouseClick(m_w->btnSerieTilstand, Qt::LeftButton);
        ASSERT_TRUE(m_w->seriesMode());
        EXPECT_EQ(ids(), (QList<int>{2, 101, 108}));
        EXPECT_TRUE(on->isVisible());
        EXPECT_TRUE(on->isEnabled());
        EXPECT_TRUE(m_w->btnSerieTilstand->isVisibleTo(m_w));
        EXPECT_TRUE(m_w->btnSerieTilstand->isEnabled());
        settingsToldSeries = false;
        ASSERT_NO_FATAL_FAILURE(mainWindowChooseFromMenu(m_w, m_w->action(QStringLiteral("acSetup"))));
        EXPECT_TRUE(settingsToldSeries);
        // Another series, straight from series mode.
        series = 1;
        QTest::mouseClick(m_w->btnSerieTilstand, Qt::LeftButton);
        EXPECT_TRUE(m_w->seriesMode());
        EXPECT_TRUE(on->isVisible() && on->isEnabled());
        QTest::mouseClick(m_w->btnLukSerieTilstand, Qt::LeftButton);
        EXPECT_FALSE(m_w->seriesMode());
        EXPECT_TRUE(on->isVisible() && on->isEnabled());
    }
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
    ASSERT_NO_FATAL_FAILURE(mainWindowChooseFromMenu(m_w, move));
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
    ASSERT_NO_FATAL_FAILURE(mainWindowChooseFromMenu(m_w, move));
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked.first().text.startsWith(move->text().remove(u'&') + QStringLiteral(": ")))
        << m_prompt.asked.first().text.toStdString();
    EXPECT_EQ(serverValue(QStringLiteral("select rtrim(countryId) from trivelsksenheder where tvk_nr=:tvk_nr"), {12})
                  .toString(),
              QStringLiteral("DK"));
    EXPECT_TRUE(ids().contains(103));
    m_prompt.answers.enqueue(PromptButton::Yes);
    ASSERT_NO_FATAL_FAILURE(mainWindowChooseFromMenu(m_w, move));
    EXPECT_FALSE(ids().contains(103)); // now in unit 12
}

// A trial another person has moved to another unit since this window read its list is not moved
// again from the old list: the server refuses in words and the other person's move stays.
TEST_F(RegisterWindow, ATrialAnotherPersonMovedMeanwhileIsNotMovedAgain)
{
    open(QStringLiteral("finn"), kUnit11, QStringLiteral("2025"));
    ASSERT_TRUE(ids().contains(104));
    fennaro::testing::SecondSession eva;
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
    ASSERT_EQ(eva.execute(QStringLiteral("exec kardex_FlytTilAndenTrivelsksenhed_Proc 104, 12")), QString());
    ASSERT_EQ(server(QStringLiteral("select Tvk_Nr from kardex where id = :id"), {104}).toInt(), 12);
    // This window still lists the trial under unit 11: moved to 21 from there.
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 104));
    int dialogs = 0;
    setDialogRunner([&dialogs](QDialog* d) {
        auto* s = qobject_cast<TdlgSelectTvk*>(d);
        if (!s) return int(QDialog::Rejected);
        ++dialogs;
        s->cbTrivelsksEnheder->setCurrentIndex(
            s->cbTrivelsksEnheder->findText(QStringLiteral("21 - "), Qt::MatchStartsWith));
        s->accept();
        return s->result();
    });
    m_prompt.asked.clear();
    m_prompt.answers.enqueue(PromptButton::Yes); // "Er du sikker …?"
    ASSERT_NO_FATAL_FAILURE(
        mainWindowChooseFromMenu(m_w, m_w->action(QStringLiteral("FlytKardexTilAndenTrivelsksenhedAction"))));
    setDialogRunner({});
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(server(QStringLiteral("select Tvk_Nr from kardex where id = :id"), {104}).toInt(), 12)
        << "the other person's move was undone";
    ASSERT_EQ(m_prompt.asked.size(), 2);
    EXPECT_TRUE(m_prompt.asked.last().text.contains(QStringLiteral("En anden bruger har flyttet forsøget")))
        << m_prompt.asked.last().text.toStdString();
}

// Series mode shows no unit: the move dialog chooses none for the person, and OK waits for a choice.
TEST_F(RegisterWindow, MovingATrialInSeriesModePreselectsNoUnit)
{
    open(QStringLiteral("finn"), kUnit11, QStringLiteral("2025"));
    setDialogRunner([](QDialog* d) {
        auto* f = qobject_cast<TAvanceretSoegningForm*>(d);
        if (!f) return int(QDialog::Rejected);
        f->cbFagomraade->setCurrentIndex(0);
        f->cbHoestaar->setCurrentIndex(f->cbHoestaar->findText(QStringLiteral("2025")));
        f->accept();
        return f->result();
    });
    ASSERT_NO_FATAL_FAILURE(mainWindowClickAt(m_w->btnSerieTilstand, m_w->btnSerieTilstand->rect().center()));
    ASSERT_TRUE(m_w->seriesMode());
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 101));
    const QVariant unitBefore = server(QStringLiteral("select Tvk_Nr from kardex where id = :id"), {101});
    bool preselected = true, okEnabled = true;
    setDialogRunner([&](QDialog* d) {
        auto* s = qobject_cast<TdlgSelectTvk*>(d);
        if (!s) return int(QDialog::Rejected);
        preselected = s->AnySelected();
        okEnabled = s->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
        s->accept(); // OK with nothing chosen does not close it
        EXPECT_EQ(s->result(), int(QDialog::Rejected));
        s->cbTrivelsksEnheder->setCurrentIndex(
            s->cbTrivelsksEnheder->findText(QStringLiteral("12 - "), Qt::MatchStartsWith));
        s->accept();
        return s->result();
    });
    m_prompt.answers.enqueue(PromptButton::No);
    ASSERT_NO_FATAL_FAILURE(
        mainWindowChooseFromMenu(m_w, m_w->action(QStringLiteral("FlytKardexTilAndenTrivelsksenhedAction"))));
    setDialogRunner({});
    EXPECT_FALSE(preselected) << "series mode shows no unit to preselect";
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(m_prompt.asked.size(), 1);
    EXPECT_EQ(server(QStringLiteral("select Tvk_Nr from kardex where id = :id"), {101}), unitBefore);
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
    ASSERT_NO_FATAL_FAILURE(mainWindowChooseFromMenu(m_w, del));
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("kan ikke slettes")));
    EXPECT_TRUE(ids().contains(2));
    // Trial 105: No keeps it, Yes deletes it.
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 105));
    m_prompt.answers.enqueue(PromptButton::No);
    ASSERT_NO_FATAL_FAILURE(mainWindowChooseFromMenu(m_w, del));
    EXPECT_TRUE(ids().contains(105));
    m_prompt.answers.enqueue(PromptButton::Yes);
    ASSERT_NO_FATAL_FAILURE(mainWindowChooseFromMenu(m_w, del));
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
    ASSERT_NO_FATAL_FAILURE(mainWindowChooseFromMenu(m_w, plugin));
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

// A national reader on its own unit is offered the delete action, which the server refuses: before any
// question the reader is told that it reads only, not that the trial has approved parts it does not have.
TEST_F(RegisterWindow, AReadersDeletionIsRefusedWithItsReasonBeforeAnyQuestion)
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
    ASSERT_NO_FATAL_FAILURE(mainWindowChooseFromMenu(m_w, del));
    ASSERT_EQ(m_prompt.asked.size(), 1) << "a question came before the refusal";
    EXPECT_TRUE(m_prompt.asked.last().text.contains(QStringLiteral("kun læseadgang")))
        << m_prompt.asked.last().text.toStdString();
    m_prompt.answers.clear();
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
    ASSERT_NO_FATAL_FAILURE(mainWindowChooseInCombo(m_w->cbTvkNr, eleven));
    EXPECT_EQ(m_w->dtm()->tvknr(), 11);
    EXPECT_TRUE(ids().contains(2));
    EXPECT_TRUE(ids().contains(3));
    for (int id : ids())
        EXPECT_EQ(m_server.storedValue(QStringLiteral("select Tvk_Nr from kardex where id = ?"), {id}).toInt(), 11)
            << id;
    // The basic data of unit 11's trial are read from the server.
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 2));
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgGrundopl));
    ClientDataSet* g = m_w->dtm()->cdGrundopl();
    ASSERT_TRUE(g->active());
    EXPECT_EQ(g->fieldByName(QStringLiteral("id")).asInteger(), 2);
    EXPECT_TRUE(m_w->dtm()->readOnlyState());
    EXPECT_FALSE(m_w->action(QStringLiteral("SletKardexAction"))->isVisible());
    // Writing stays refused by the server whatever the client does.
    EXPECT_THROW(m_w->dtm()->shConTovelund()->call(QStringLiteral("updateGlobDato"), {2}), std::exception);
}

// A trial another person approved a part of after this window read its list is not deleted: the
// server refuses, the person is told why in words, and the trial stays with its data.
TEST_F(RegisterWindow, ATrialAnotherPersonApprovedMeanwhileIsNotDeleted)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    QAction* del = m_w->action(QStringLiteral("SletKardexAction"));
    ASSERT_TRUE(del->isVisible());
    ASSERT_TRUE(del->isEnabled());
    // The unit's trials that show no approved part in this window's list.
    QList<int> candidates;
    for (int id : ids()) {
        ASSERT_TRUE(list()->locate(QStringLiteral("id"), id));
        bool approved = false;
        for (const char* f : {"MarkbehOKIcon", "ForsbehOKIcon", "fsDesignOKIcon", "maaleparametreOK"})
            approved = approved || list()->fieldByName(QLatin1String(f)).asInteger() != 0;
        if (!approved) candidates << id;
    }
    // Each approval as its own page stores it: the list's two, the design's on the basic data.
    const struct {
        const char* provider;
        const char* param;
        const char* field;
    } approvals[] = {{"prvKardex", "pHostaar", "markbehOK"},
                     {"prvKardex", "pHostaar", "forsbehOK"},
                     {"prvGrundopl", "pkardexid", "DES_GODK"}};
    ASSERT_GE(candidates.size(), int(std::size(approvals))) << "unit 11 has too few trials without approved parts";
    fennaro::testing::SecondSession eva;
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
    for (qsizetype i = 0; i < qsizetype(std::size(approvals)); ++i) {
        const auto& c = approvals[i];
        const int trial = candidates.at(i);
        SCOPED_TRACE(c.field);
        // Eva approves the part; this window's list still shows it open.
        const QVariant param =
            QLatin1String(c.param) == u"pHostaar" ? QVariant(QStringLiteral("2025")) : QVariant(trial);
        ASSERT_EQ(eva.change(QStringLiteral("rdmMidasServer"), QLatin1String(c.provider),
                             {{QLatin1String(c.param), param}}, QStringLiteral("id"), trial, QLatin1String(c.field),
                             QStringLiteral("Ja")),
                  QString());
        ASSERT_EQ(
            m_server
                .storedValue(QStringLiteral("select %1 from kardex where id = ?").arg(QLatin1String(c.field)), {trial})
                .toString(),
            QStringLiteral("Ja"));
        ASSERT_TRUE(list()->locate(QStringLiteral("id"), trial));
        m_prompt.asked.clear();
        m_prompt.answers.enqueue(PromptButton::Yes); // "Er du sikker …?"
        ASSERT_NO_FATAL_FAILURE(mainWindowChooseFromMenu(m_w, del));
        EXPECT_EQ(m_server.storedValue(QStringLiteral("select count(*) from kardex where id = ?"), {trial}).toInt(), 1)
            << "the trial another person approved was deleted";
        ASSERT_FALSE(m_prompt.asked.isEmpty());
        EXPECT_TRUE(m_prompt.asked.last().text.contains(QStringLiteral("en anden bruger har gemt")))
            << m_prompt.asked.last().text.toStdString();
    }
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
            ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcForslist, t));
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
    // Trial 6 (unit 11, 2026) is moved here by another person, from unit 11's list.
    fennaro::testing::SecondSession eva;
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
    ASSERT_EQ(eva.execute(QStringLiteral("exec kardex_FlytTilAndenTrivelsksenhed_Proc 6, 21")), QString());
    QApplication::setActiveWindow(m_w);
    // A click on the list's first row gives it the focus.
    {
        const QModelIndex first = m_w->grForslist->model()->index(0, 1);
        ASSERT_TRUE(first.isValid());
        QTest::mouseClick(m_w->grForslist->viewport(), Qt::LeftButton, {}, m_w->grForslist->visualRect(first).center());
        ASSERT_EQ(QApplication::focusWidget(), m_w->grForslist);
    }
    ASSERT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_F5)}));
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
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgGrundopl));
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
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgMaalparm));
    EXPECT_EQ(owners(ctrlK), QStringList{QStringLiteral("acCopyAllMaalinger")});
    EXPECT_EQ(owners(ctrlP), QStringList{QStringLiteral("acPrint")});
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgUgeplan));
    EXPECT_EQ(owners(ctrlK), QStringList{QStringLiteral("acGetEgenText")});
    EXPECT_EQ(owners(ctrlP), QStringList{QStringLiteral("acMoveAktivitetToPlanlagt")});
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgForsbeh));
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
    ASSERT_NO_FATAL_FAILURE(mainWindowChooseInCombo(m_w->cbTvkNr, other));
    EXPECT_EQ(serverValue(QStringLiteral("select rtrim(countryId) from trivelsksenheder where tvk_nr=:tvk_nr"), {12})
                  .toString(),
              QStringLiteral("DK"));
    EXPECT_EQ(m_w->dtm()->tvknr(), 12);
    EXPECT_TRUE(ids().contains(108));

    // Back on unit 11: an edit the server refuses (the trial was deleted meanwhile) keeps the unit.
    const int eleven = m_w->cbTvkNr->findText(kUnit11);
    ASSERT_NO_FATAL_FAILURE(mainWindowChooseInCombo(m_w->cbTvkNr, eleven));
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 104));
    EXPECT_EQ(list()->fieldByName(QStringLiteral("egetnr")).asInteger(), 77);
    list()->edit();
    list()->fieldByName(QStringLiteral("egetnr")).setValue(78);
    list()->post();
    m_dm->ExecStoredProcedure(QStringLiteral("exec DbVl_Slet_Enkeltforsog :kardexId"), {104});
    m_prompt.asked.clear();
    ASSERT_NO_FATAL_FAILURE(mainWindowChooseInCombo(m_w->cbTvkNr, other));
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

// Closed maximised (a language switch closes it and opens it again), the window opens maximised,
// and keeps the size it had before for when it is restored; closed restored, it opens restored.
TEST_F(RegisterWindow, ClosedMaximisedItOpensMaximisedAgain)
{
    for (const bool maximised : {true, false}) {
        SCOPED_TRACE(maximised);
        open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"), 0);
        m_w->resize(1000, 700);
        if (maximised) m_w->setWindowState(m_w->windowState() | Qt::WindowMaximized);
        ASSERT_TRUE(m_w->close());
        m_w = nullptr; // freed on close
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(SettingsStore::user().readInteger(QStringLiteral("FormSetup"), QStringLiteral("width"), 0), 1000);
        open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"), 0);
        EXPECT_EQ(m_w->isMaximized(), maximised);
        ASSERT_TRUE(m_w->close());
        m_w = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RegisterWindow, TheBasicDataPageRefreshesTheListOnlyAfterASuccessfulSave)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    // A trial with no approved part and no measurement parameter: one that may be deleted.
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 102));
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgGrundopl));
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
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgList));
    EXPECT_EQ(m_w->currentPage(), int(pgGrundopl));
    EXPECT_EQ(opens(), before);
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgList));
    EXPECT_EQ(m_w->currentPage(), int(pgList));
    EXPECT_GT(opens(), before);
}

// A key typed in the year combo opens its list, but a modifier is only the start of another key:
// Shift+Tab goes back to the unit combo, Alt+H is left to the window's menus, and no list opens on the way.
TEST_F(RegisterWindow, ShiftTabAndAMenuLetterLeaveTheYearComboWithoutOpeningItsList)
{
    const struct {
        const char* name;
        fennaro::testing::PersonKeys keys;
        bool toUnit;
    } cases[] = {
        {"Shift+Tab",
         fennaro::testing::PersonKeys{{Qt::Key_Shift, {}, Qt::ShiftModifier}, {Qt::Key_Backtab, {}, Qt::ShiftModifier}},
         true},
        {"Alt+H", fennaro::testing::PersonKeys{{Qt::Key_Alt, {}, Qt::AltModifier}, {Qt::Key_H, {}, Qt::AltModifier}},
         false}};
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    QApplication::setActiveWindow(m_w);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The person clicks the search field and goes back with Shift+Tab past the grouping to the year.
        QTest::mouseClick(m_w->edtSoeg, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), m_w->edtSoeg);
        const fennaro::testing::PersonKeys back{{Qt::Key_Shift, {}, Qt::ShiftModifier},
                                                {Qt::Key_Backtab, {}, Qt::ShiftModifier}};
        for (int i = 0; i < 4 && QApplication::focusWidget() != m_w->cbHostaar; ++i)
            ASSERT_TRUE(fennaro::testing::typeAsPerson({back}));
        ASSERT_EQ(QApplication::focusWidget(), m_w->cbHostaar);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
        const QString year = m_w->cbHostaar->currentText();
        ASSERT_TRUE(fennaro::testing::typeAsPerson({c.keys}));
        QWidget* popup = QApplication::activePopupWidget();
        if (c.toUnit) {
            EXPECT_EQ(popup, nullptr) << "a list opened";
            EXPECT_EQ(QApplication::focusWidget(), m_w->cbTvkNr);
        } else {
            // The menu letter is the window's: whatever it opens, it is no year list.
            EXPECT_TRUE(!popup || qobject_cast<QMenu*>(popup)) << "a list opened: " << popup->metaObject()->className();
        }
        if (popup) {
            ASSERT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_Escape)}));
        }
        EXPECT_EQ(m_w->cbHostaar->currentText(), year);
    }
}

TEST_F(RegisterWindow, EnterMovesOnLikeTabOutsideGrids)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    QApplication::setActiveWindow(m_w);
    using fennaro::testing::press;
    using fennaro::testing::typeAsPerson;
    // A click in the search field, then Enter.
    QTest::mouseClick(m_w->edtSoeg, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), m_w->edtSoeg);
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_Return)}));
    EXPECT_NE(QApplication::focusWidget(), m_w->edtSoeg);
    // A combo box moves on too, and keeps its choice: a click opens its list, Escape closes it, Enter.
    const QString year = m_w->cbHostaar->currentText();
    QTest::mouseClick(m_w->cbHostaar, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_w->cbHostaar->view()->isVisible(); }, 10000));
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_Escape)}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_w->cbHostaar->view()->isVisible(); }, 10000));
    QApplication::setActiveWindow(m_w); // the window system's part: the window active again after its popup
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == m_w->cbHostaar; }, 10000));
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_Return)}));
    EXPECT_NE(QApplication::focusWidget(), m_w->cbHostaar);
    EXPECT_EQ(m_w->cbHostaar->currentText(), year);
    // A grid keeps the focus, also where it lets Enter pass on to the page around it.
    // A click on the list's first row gives it the focus.
    {
        const QModelIndex first = m_w->grForslist->model()->index(0, 1);
        ASSERT_TRUE(first.isValid());
        QTest::mouseClick(m_w->grForslist->viewport(), Qt::LeftButton, {}, m_w->grForslist->visualRect(first).center());
        ASSERT_EQ(QApplication::focusWidget(), m_w->grForslist);
    }
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_Return)}));
    EXPECT_EQ(QApplication::focusWidget(), m_w->grForslist);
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
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgGrundbeh));
    ASSERT_EQ(m_w->currentPage(), int(pgGrundbeh));
    EXPECT_EQ(m_w->imPageStatus->toolTip(), QStringLiteral("Basic treatments not approved (right-click to approve)"));
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgList));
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
    ASSERT_TRUE(m_w->pgcMain->isTabVisible(pgUgeplan)); // the unit's own weekly plan
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgUgeplan));
    ASSERT_EQ(m_w->currentPage(), int(pgUgeplan));
    expectEnglish("week plan");
    ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgMaalparm));
    ASSERT_EQ(m_w->currentPage(), int(pgMaalparm));
    auto* mp = static_cast<TframeMaalparm*>(m_w->frame(pgMaalparm));
    expectEnglish("measurements");
    // A click on a parameter created, not activated.
    QTreeWidgetItem* created = mp->itemOfParm(12);
    ASSERT_NE(created, nullptr);
    mp->tvMaalparm->scrollToItem(created);
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(
        mainWindowClickAt(mp->tvMaalparm->viewport(), mp->tvMaalparm->visualItemRect(created).center()));
    ASSERT_EQ(mp->tvMaalparm->selectedItems(), QList<QTreeWidgetItem*>{created});
    expectEnglish("a created parameter");
    EXPECT_TRUE(m_w->action(QStringLiteral("acAdd"))->isEnabled());
    for (int page : {int(pgGrundbeh), int(pgForsbeh), int(pgGrundopl)}) {
        ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, page));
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
        ASSERT_TRUE(m_w->pgcMain->isTabVisible(pgUgeplan)); // the unit's own weekly plan
        ASSERT_NO_FATAL_FAILURE(mainWindowClickTab(m_w->pgcMain, pgUgeplan));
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
        // A click on the cell, once it is in sight, then F2.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            g->scrollTo(planned);
            return g->viewport()->rect().contains(g->visualRect(planned).center());
        }));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(planned).center());
        ASSERT_EQ(g->currentIndex(), planned);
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

// The list page's search box has the focus again when the person comes back from another page, by a
// Alt and a letter: a menu's letter opens its menu in every language (a person's habit: Alt and the
// file menu's letter), and no page's tab or field's label takes a letter another one has.
class MenuLetters : public RegisterWindow, public ::testing::WithParamInterface<const char*> {};

TEST_P(MenuLetters, AMenusLetterOpensTheMenuAndNoTabSharesIt)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"), 0, 0, QLatin1String(GetParam()));
    QApplication::setActiveWindow(m_w);
    auto letterOf = [](const QString& text) {
        const int at = text.indexOf(u'&');
        return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toUpper() : QChar();
    };
    QMap<QChar, QMenu*> menus;
    for (QAction* a : m_w->menuBar()->actions())
        if (a->isVisible() && !letterOf(a->text()).isNull()) menus.insert(letterOf(a->text()), a->menu());
    ASSERT_FALSE(menus.isEmpty());
    // The pages' tabs and the labels that lead to a field: each letter once, none a menu's.
    QStringList captions;
    QTabBar* tabs = m_w->pgcMain->tabBar();
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    for (QLabel* l : m_w->findChildren<QLabel*>())
        if (l->buddy() && l->isVisible()) captions << l->text();
    QMap<QChar, QString> taken;
    for (const QString& caption : std::as_const(captions)) {
        const QChar letter = letterOf(caption);
        if (letter.isNull()) continue;
        EXPECT_FALSE(menus.contains(letter)) << caption.toStdString() << " shares its letter with a menu";
        EXPECT_FALSE(taken.contains(letter))
            << caption.toStdString() << " shares its letter with " << taken.value(letter).toStdString();
        taken.insert(letter, caption);
    }
    // The file menu opens by its letter, and the page stays.
    const QChar file = menus.key(m_w->findChild<QMenu*>(QStringLiteral("mniFiler")));
    ASSERT_FALSE(file.isNull());
    const int page = m_w->currentPage();
    const auto key = Qt::Key(file.unicode());
    ASSERT_TRUE(fennaro::testing::typeAsPerson(
        {fennaro::testing::PersonKeys{{Qt::Key_Alt, {}, Qt::AltModifier}, {key, {}, Qt::AltModifier}}}));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 10000));
    EXPECT_EQ(QApplication::activePopupWidget()->objectName(), QStringLiteral("mniFiler"));
    EXPECT_EQ(m_w->currentPage(), page);
    ASSERT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_Escape)}));
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, MenuLetters, ::testing::Values("da", "en", "no", "sv"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// click on the page's tab or by its Alt key; what is typed next goes into the box and moves the list.
TEST_F(RegisterWindow, TheSearchBoxHasTheFocusAgainAfterAnotherPage)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"), 0, 0, QStringLiteral("da")); // the tabs' Alt keys
    QApplication::setActiveWindow(m_w);
    const auto focusIs = [](QWidget* w) {
        for (int i = 0; i < 50 && QApplication::focusWidget() != w; ++i)
            fennaro::testing::restForEvents();
        return QApplication::focusWidget() == w;
    };
    QTabBar* tabs = m_w->pgcMain->tabBar();
    const struct {
        const char* how;
        std::function<void(int page)> go;
    } ways[] = {
        {"a click on the tab",
         [tabs](int page) { QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(page).center()); }},
        {"Alt+N and Alt+L",
         [this](int page) {
             QTest::keyClick(m_w->windowHandle(), page == pgNotater ? Qt::Key_N : Qt::Key_L, Qt::AltModifier);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ASSERT_TRUE(list()->locate(QStringLiteral("id"), 2));
        m_w->edtSoeg->clear();
        QTest::mouseClick(m_w->edtSoeg, Qt::LeftButton);
        ASSERT_TRUE(focusIs(m_w->edtSoeg));
        way.go(pgNotater);
        ASSERT_EQ(m_w->currentPage(), pgNotater);
        way.go(pgList);
        ASSERT_EQ(m_w->currentPage(), pgList);
        EXPECT_TRUE(focusIs(m_w->edtSoeg))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : std::string("no focus"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("01003"));
        EXPECT_EQ(m_w->edtSoeg->text(), QStringLiteral("01003"));
        EXPECT_TRUE(list()->fieldByName(QStringLiteral("PLANNR")).asString().startsWith(QStringLiteral("01003")))
            << list()->fieldByName(QStringLiteral("PLANNR")).asString().toStdString();
    }
}

// A command given while the person types in the search box (a key, or a menu item with its dialog)
// leaves the focus in the box: what is typed next goes on searching.
TEST_F(RegisterWindow, TheSearchBoxKeepsTheFocusOverACommand)
{
    TTerminalWindowHooks hooks;
    hooks.showSettings = [](QWidget*, bool) { return TSettingsResult{}; };
    setTerminalWindowHooks(hooks);
    const auto unhook = qScopeGuard([] { setTerminalWindowHooks({}); });
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    QApplication::setActiveWindow(m_w);
    const auto focusIs = [](QWidget* w) {
        for (int i = 0; i < 50 && QApplication::focusWidget() != w; ++i)
            fennaro::testing::restForEvents();
        return QApplication::focusWidget() == w;
    };
    const struct {
        const char* how;
        std::function<void()> run;
    } commands[] = {
        {"F5", [this] { QTest::keyClick(m_w->edtSoeg, Qt::Key_F5); }},
        {"Indstillinger",
         [this] { ASSERT_NO_FATAL_FAILURE(mainWindowChooseFromMenu(m_w, m_w->action(QStringLiteral("acSetup")))); }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.how);
        m_w->edtSoeg->clear();
        QTest::mouseClick(m_w->edtSoeg, Qt::LeftButton);
        ASSERT_TRUE(focusIs(m_w->edtSoeg));
        QTest::keyClicks(m_w->edtSoeg, QStringLiteral("010"));
        command.run();
        EXPECT_TRUE(focusIs(m_w->edtSoeg))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : std::string("no focus"));
        if (QApplication::focusWidget()) QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("03"));
        EXPECT_EQ(m_w->edtSoeg->text(), QStringLiteral("01003"));
    }
}

// "Kopier til klippebord" on the list page: one title line (a two-line title joined), then one line per
// trial with the stored values; every cell is followed by a TAB.
TEST_F(RegisterWindow, TheListsCopyHasOneTitleLineAndATabAfterEveryCell)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    QGuiApplication::clipboard()->clear();
    ASSERT_NO_FATAL_FAILURE(mainWindowChooseFromMenu(m_w, m_w->action(QStringLiteral("acCopyClipboard"))));
    const QString text = QGuiApplication::clipboard()->text();
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), list()->viewRowCount() + 1) << text.toStdString();
    int shown = 0;
    for (int c = 0; c < m_w->grForslist->model()->columnCount(); ++c)
        if (!m_w->grForslist->isColumnHidden(c)) ++shown;
    const QStringList titles = lines.first().split(u'\t');
    ASSERT_EQ(titles.size(), shown + 1);
    EXPECT_TRUE(titles.last().isEmpty()) << "a TAB after the last title";
    EXPECT_TRUE(titles.contains(QStringLiteral("Grundoplysninger"))) << lines.first().toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Forsøgsdesign"))) << lines.first().toStdString();
    EXPECT_FALSE(lines.first().contains(u'\n') || lines.first().contains(u'~'));
    const int plannr = int(titles.indexOf(QStringLiteral("Plannr.")));
    ASSERT_GE(plannr, 0) << lines.first().toStdString();
    for (int r = 1; r < lines.size(); ++r) {
        EXPECT_TRUE(lines[r].endsWith(u'\t')) << lines[r].toStdString();
        EXPECT_EQ(lines[r].count(u'\t'), shown) << lines[r].toStdString();
    }
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 2));
    EXPECT_EQ(lines[list()->recNo()].split(u'\t').value(plannr), QStringLiteral("010012501"));
}
