// The weekly plan offscreen on real widgets against a real stand-in server: its week list and
// activities, activities moved between weeks, the overview and its split tabs, and the week rules.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "Config.h"
#include "DateEdit.h"
#include "DlgEditLanguage.h"
#include "FbRows.h"
#include "FieldGrid.h"
#include "FieldLinks.h"
#include "FoundationWiring.h"
#include "FrameForsbeh.h"
#include "FrameGrundbeh.h"
#include "FrameUgeplan.h"
#include "FrozenColumnsView.h"
#include "GridCopy.h"
#include "LookupHandler.h"
#include "MainWindow.h"
#include "PageSupport.h"
#include "Paths.h"
#include "Patience.h"
#include "PersonTyping.h"
#include "RadioGroup.h"
#include "ReconcileErrorForm.h"
#include "ReconcileHandler.h"
#include "ReconcileRecorder.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterPickerNorms.h"
#include "RegisterSteps.h"
#include "RegisterWindowFixture.h"
#include "ReportsFacade.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "TreatmentPagesFixture.h"
#include "TreatmentPicker.h"
#include "TypedDate.h"
#include "Utils.h"
#include "WeekPlan.h"

#include "SharedConnection.h"
#include "SocketConnection.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;
using fennaro::testing::TreatmentPages;

// The weekly plan: the shown week keeps its ISO week-year, across year ends and leap years.
TEST_F(TreatmentPages, TheWeekListStepsThroughIsoWeeks)
{
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
    ASSERT_NE(up, nullptr);
    up->pgcUgePlan->setCurrentIndex(1);
    up->SetcurDate(QDateTime(QDate(2024, 12, 23), QTime(12, 0)));
    EXPECT_EQ(up->uge(), 52);
    up->nextWeek(1);
    EXPECT_EQ(up->uge(), 1);
    EXPECT_EQ(up->aar(), 2025); // not 2024
    EXPECT_EQ(up->edAar->text(), QStringLiteral("2025"));
    EXPECT_TRUE(up->lblUgeStr->text().startsWith(QStringLiteral("30")));
    up->SetcurDate(QDateTime(QDate(2016, 1, 1), QTime(12, 0)));
    EXPECT_EQ(up->uge(), 53);
    EXPECT_EQ(up->aar(), 2015);
    up->nextYear(-1);
    EXPECT_EQ(up->curDate().date(), QDate(2014, 12, 31));
    // The week list asks the server for exactly the shown week.
    ClientDataSet* u = m_w->dtm()->cdUgeplan();
    ASSERT_TRUE(u->active());
    EXPECT_EQ(u->paramByName(QStringLiteral("@ugenr")).value().toInt(), up->uge());
    EXPECT_EQ(u->paramByName(QStringLiteral("@aar")).value().toInt(), up->aar());
    // Printing the week encodes nothing itself and names the shown week.
    const QString parm = up->getPrintParm();
    EXPECT_TRUE(parm.startsWith(QStringLiteral("rapportnavn=ugeplan&tvknr=11&hostaar=2025&ugenr=1&aar=2015")))
        << parm.toStdString();
}

// The activity grid keeps the order and widths a person gave its columns, from one window to the next.
TEST_F(TreatmentPages, TheActivityGridKeepsItsColumnLayout)
{
    auto openPage = [this] {
        m_w->pgcMain->setTabVisible(pgUgeplan, true);
        m_w->pgcMain->setCurrentIndex(pgUgeplan);
        auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
        return up ? up->grAktivitet : nullptr;
    };
    TFieldGrid* g = openPage();
    ASSERT_NE(g, nullptr);
    QHeaderView* h = g->horizontalHeader();
    EXPECT_TRUE(h->sectionsMovable());
    const int status = g->fieldModel()->columnOf(QStringLiteral("Status"));
    ASSERT_GE(status, 0);
    h->moveSection(h->visualIndex(status), 0);
    h->resizeSection(status, 211);

    delete m_w;
    m_w = new TfrmMain;
    m_w->show();
    m_w->tmStartupTimer();
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
    g = openPage();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->horizontalHeader()->visualIndex(status), 0);
    EXPECT_EQ(g->horizontalHeader()->sectionSize(status), 211);

    // A damaged layout is not taken (the closing window stores its own first).
    delete m_w;
    SettingsStore::user().writeString(QStringLiteral("grAktivitet"), QStringLiteral("Layout"),
                                      QStringLiteral("bm90IGEgaGVhZGVy"));
    m_w = new TfrmMain;
    m_w->show();
    m_w->tmStartupTimer();
    g = openPage();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->horizontalHeader()->visualIndex(status), status);
}

// The activity picker: a search positions the list; own text returns what was typed; an own activity is added.
TEST_F(TreatmentPages, TheActivityPickerAddsAnOwnActivity)
{
    ClientDataSet* n13 = m_w->dtm()->cdNorm13();
    {
        TfrmNorm13 picker(n13);
        picker.show();
        picker.edtFind->setText(QStringLiteral("ved"));
        emit picker.edtFind->textEdited(QStringLiteral("ved"));
        EXPECT_TRUE(n13->fieldByName(QStringLiteral("lsnbet")).asString().startsWith(QStringLiteral("Ved")));
        picker.btnEnteryourself->setChecked(true);
        EXPECT_FALSE(picker.grNorm13->isEnabled());
        picker.edtFind->clear();
        picker.accept();
        EXPECT_EQ(picker.mtbet(), QString());
    }
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
    ASSERT_NE(up, nullptr);
    const QString count = QStringLiteral("SELECT count(*) FROM aktivitet WHERE kardex_id = 2 AND Type = 'A'");
    const int before = serverValue(count).toInt();
    setDialogRunner([](QDialog* d) {
        auto* picker = qobject_cast<TfrmNorm13*>(d);
        EXPECT_NE(picker, nullptr);
        picker->btnEnteryourself->setChecked(true);
        picker->edtFind->setText(QStringLiteral("Fugleskræmsel op"));
        picker->accept();
        return int(QDialog::Accepted);
    });
    m_w->action(QStringLiteral("acAdd"))->trigger();
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    EXPECT_EQ(serverValue(count).toInt(), before + 1);
    ClientDataSet* a = m_w->dtm()->cdAktivitet();
    ASSERT_TRUE(a->locate(QStringLiteral("MtBet"), QStringLiteral("Fugleskræmsel op")));
    EXPECT_TRUE(m_w->action(QStringLiteral("acDelete"))->isEnabled()); // own activities only
    m_prompt.answers.enqueue(PromptButton::Yes);
    m_w->action(QStringLiteral("acDelete"))->trigger();
    EXPECT_EQ(serverValue(count).toInt(), before);
}

// A text typed into an activity, then Ctrl+O at a fast person's speed and the picker cancelled: the
// text is stored, and the focus is back in the activities, so the next keys stay on the page.
TEST_F(TreatmentPages, ACancelledActivityPickerGivesTheFocusBackToTheActivities)
{
    using namespace fennaro::testing;
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    QApplication::setActiveWindow(m_w);
    QTabBar* pages = m_w->pgcMain->tabBar();
    QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, pages->tabRect(pgUgeplan).center());
    ASSERT_EQ(m_w->currentPage(), int(pgUgeplan));
    auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
    ASSERT_NE(up, nullptr);
    TFieldGrid* grid = up->grAktivitet;
    ClientDataSet* a = m_w->dtm()->cdAktivitet();
    ASSERT_FALSE(a->isEmpty());
    const QModelIndex cell = grid->model()->index(0, grid->fieldModel()->columnOf(QStringLiteral("Tekst")));
    ASSERT_TRUE(cell.flags() & Qt::ItemIsEditable);
    const QVariant id = a->valueAt(0, a->fieldByName(QStringLiteral("id")).index());
    grid->scrollTo(cell);
    QApplication::setActiveWindow(m_w);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(cell).center());
    ASSERT_EQ(QApplication::focusWidget(), grid);
    int pickers = 0;
    setDialogRunner([&pickers](QDialog*) {
        ++pickers;
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(typeAsPerson({typed(QStringLiteral("Vandet"))}));
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_O, Qt::ControlModifier)}));
    setDialogRunner({});
    EXPECT_EQ(pickers, 1);
    const QWidget* at = QApplication::focusWidget();
    EXPECT_TRUE(at && (at == grid || grid->isAncestorOf(at)))
        << "the focus is on " << (at ? at->metaObject()->className() : "nothing");
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_Right)}));
    EXPECT_EQ(m_w->currentPage(), int(pgUgeplan)) << "the key went to the page tabs";
    EXPECT_EQ(serverValue(QStringLiteral("SELECT Tekst FROM aktivitet WHERE id = ?"), {id}).toString(),
              QStringLiteral("Vandet"));
}

// An activity's week and year from the stand-in are the ISO week of its date moved by its weeks, with the ISO
// week-year.
TEST_F(TreatmentPages, ActivitiesCarryTheIsoWeekOfTheirDate)
{
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    ClientDataSet* a = m_w->dtm()->cdAktivitet();
    ASSERT_TRUE(a->active());
    ASSERT_FALSE(a->isEmpty());
    const int id = fieldInt(a, "id");
    struct Case {
        const char* date;
        int moved, week, year;
    };
    const Case cases[] = {{"2024-12-30", 0, 1, 2025},
                          {"2016-01-01", 0, 53, 2015},
                          {"2025-06-02", 2, 25, 2025},
                          {"2026-01-05", -1, 1, 2026}};
    for (const Case& c : cases) {
        serverValue(QStringLiteral("UPDATE aktivitet SET PlanDato = :d, UgeFlyt = :w WHERE id = :id"),
                    {QString::fromLatin1(c.date) + QStringLiteral("T00:00:00.000"), c.moved, id});
        m_w->dtm()->refreshDataset(a);
        ASSERT_TRUE(a->locate(QStringLiteral("id"), id));
        EXPECT_EQ(fieldInt(a, "ugenr"), c.week) << c.date;
        EXPECT_EQ(fieldInt(a, "aar"), c.year) << c.date;
        EXPECT_EQ(fieldInt(a, "ugeCal"), c.week) << c.date; // the page's own reckoning agrees
    }
    // Planned only by the trial plan's date: the page reckons as the week list does.
    serverValue(QStringLiteral("UPDATE aktivitet SET PlanDato = NULL, PlanStadium = NULL, Stadium1 = NULL, Dato1 = "
                               "'2025-06-02T00:00:00.000', UgeFlyt = 1 WHERE id = :id"),
                {id});
    m_w->dtm()->refreshDataset(a);
    ASSERT_TRUE(a->locate(QStringLiteral("id"), id));
    EXPECT_EQ(fieldInt(a, "ugenr"), 24);
    EXPECT_EQ(fieldInt(a, "ugeCal"), 24);
    EXPECT_EQ(fieldInt(a, "aarCal"), 2025);
}

// Moving an activity a week back takes it from the shown week into the week before, not out of every week.
TEST_F(TreatmentPages, AnActivityMovedBackLandsInTheWeekBefore)
{
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
    ASSERT_NE(up, nullptr);
    ClientDataSet* a = m_w->dtm()->cdAktivitet();
    ASSERT_FALSE(a->isEmpty());
    const int id = fieldInt(a, "id");
    serverValue(QStringLiteral("UPDATE aktivitet SET PlanDato = '2025-06-04T00:00:00.000', UgeFlyt = 0, Status = "
                               "'Planlagt' WHERE id = :id"),
                {id});
    m_prompt.answers.enqueue(PromptButton::No); // leave late activities where they are
    up->pgcUgePlan->setCurrentIndex(1);
    up->SetcurDate(QDateTime(QDate(2025, 6, 4), QTime(12, 0)));
    ClientDataSet* u = m_w->dtm()->cdUgeplan();
    ASSERT_TRUE(u->locate(QStringLiteral("aktivitet_id"), id)) << "week " << up->uge();
    up->moveAktivitetWeeks(-1);
    EXPECT_FALSE(u->locate(QStringLiteral("aktivitet_id"), id));
    up->nextWeek(-1);
    EXPECT_EQ(up->uge(), 22);
    EXPECT_TRUE(u->locate(QStringLiteral("aktivitet_id"), id));
    EXPECT_EQ(serverValue(QStringLiteral("SELECT UgeFlyt FROM aktivitet WHERE id = :id"), {id}).toInt(), -1);
}

// Coming back to the activity list after moving an activity on the week list shows the move, and an
// edit of that row is stored rather than refused as another person's change.
TEST_F(TreatmentPages, AnActivityMovedOnTheWeekListIsEditedOnTheActivityList)
{
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
    ASSERT_NE(up, nullptr);
    ClientDataSet* a = m_w->dtm()->cdAktivitet();
    ASSERT_FALSE(a->isEmpty());
    const int id = fieldInt(a, "id");
    serverValue(QStringLiteral("UPDATE aktivitet SET PlanDato = '2025-06-04T00:00:00.000', UgeFlyt = 0, Status = "
                               "'Planlagt' WHERE id = :id"),
                {id});
    m_w->dtm()->refreshDataset(a);
    m_prompt.answers.enqueue(PromptButton::No); // leave late activities where they are
    up->pgcUgePlan->setCurrentIndex(1);
    up->SetcurDate(QDateTime(QDate(2025, 6, 4), QTime(12, 0)));
    ClientDataSet* u = m_w->dtm()->cdUgeplan();
    ASSERT_TRUE(u->locate(QStringLiteral("aktivitet_id"), id));
    EXPECT_FALSE(m_w->action(QStringLiteral("acMoveAktivitetToPlanlagt"))->isEnabled());
    EXPECT_TRUE(m_w->action(QStringLiteral("acMoveAktivitetToUdfoert"))->isEnabled());
    up->moveAktivitetStatus(QStringLiteral("Udført"));
    ASSERT_TRUE(u->locate(QStringLiteral("aktivitet_id"), id));
    // A done activity can be moved back to planned, and not to done again; the page's buttons follow.
    EXPECT_TRUE(m_w->action(QStringLiteral("acMoveAktivitetToPlanlagt"))->isEnabled());
    EXPECT_FALSE(m_w->action(QStringLiteral("acMoveAktivitetToUdfoert"))->isEnabled());
    EXPECT_TRUE(up->findChild<QPushButton*>(QStringLiteral("btnTilPlanlagt"))->isEnabled());
    EXPECT_FALSE(up->findChild<QPushButton*>(QStringLiteral("btnTilUdfoert"))->isEnabled());
    up->moveAktivitetWeeks(1);

    up->pgcUgePlan->setCurrentIndex(0);
    ASSERT_EQ(up->pgcUgePlan->currentIndex(), 0);
    ASSERT_TRUE(a->locate(QStringLiteral("id"), id));
    m_w->dtm()->OnAktivitetAfterScroll(m_w->dtm()); // as when the list has rested on the row
    const QString type = fieldText(a, "Type");
    const QString heading = up->findChild<QLabel*>(QStringLiteral("pnMpFsb"))->text();
    EXPECT_EQ(heading, type == u"M"   ? QStringLiteral("Måleparametre")
                       : type == u"F" ? QStringLiteral("Forsøgsbehandlinger")
                                      : QString())
        << type.toStdString();
    EXPECT_EQ(fieldText(a, "Status"), QStringLiteral("Udført"));
    EXPECT_EQ(fieldInt(a, "ugenr"), 24);
    TFieldGrid* g = up->grAktivitet;
    const QModelIndex cell = g->model()->index(a->recNo() - 1, g->fieldModel()->columnOf(QStringLiteral("Tekst")));
    g->setFocus();
    g->setCurrentIndex(cell);
    g->edit(cell);
    auto* cb = qobject_cast<QComboBox*>(g->indexWidget(cell));
    ASSERT_NE(cb, nullptr);
    cb->setEditText(QStringLiteral("Flyttet en uge"));
    key(cb, Qt::Key_Return);
    QCoreApplication::processEvents();
    m_prompt.asked.clear();
    ASSERT_TRUE(up->validateFrame());
    EXPECT_TRUE(m_prompt.asked.isEmpty());
    EXPECT_EQ(serverValue(QStringLiteral("SELECT Tekst || '/' || Status || '/' || UgeFlyt FROM aktivitet WHERE id = "
                                         ":id"),
                          {id})
                  .toString(),
              QStringLiteral("Flyttet en uge/Udført/1"));
}

// The overview: Nr, Plannr, Lbnr and Titel stay in place while the weeks scroll, the view opens at the
// current weeks, and the order chosen by a title click holds across filter changes, the run number next.
TEST_F(TreatmentPages, TheOverviewKeepsItsLeadingColumnsInPlaceAndItsOrderAcrossFilters)
{
    // Two trials alike in title: their run numbers order them, not their plan numbers.
    serverValue(QStringLiteral("UPDATE kardex SET TITEL = 'Sorter af vinterhvede' WHERE id = 3"));
    serverValue(QStringLiteral("UPDATE kardex SET LBNR = '003' WHERE id = 2"));
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
    ASSERT_NE(up, nullptr);
    up->pgcUgePlan->setCurrentIndex(2);
    QStandardItemModel* t = up->totalModel();
    ASSERT_GE(t->rowCount(), 2);
    TFrozenColumnsView* g = up->grTotalOversigt;
    QTableView* fixed = g->frozenView();
    ASSERT_TRUE(fixed->isVisibleTo(m_w));
    for (int c = 0; c < t->columnCount(); ++c)
        EXPECT_EQ(fixed->isColumnHidden(c), c >= 4) << c;
    const auto leading = [g](int n) {
        int w = 0;
        for (int c = 0; c < n; ++c)
            w += g->columnWidth(c);
        return w;
    };
    EXPECT_EQ(fixed->width(), leading(4));
    EXPECT_EQ(g->frozenWidth(), leading(4));

    // Shown week 23 of 2026 (the clock) in host year 2025: the view stands at week 28 of 2025, beside
    // the fixed columns.
    int target = -1;
    for (int c = 4; c < t->columnCount(); ++c)
        if (t->horizontalHeaderItem(c)->text() == QStringLiteral("Uge 28/2025")) target = c;
    ASSERT_GT(target, 4);
    EXPECT_GT(g->horizontalScrollBar()->value(), 0);
    const int x = g->columnViewportPosition(target);
    EXPECT_GE(x, g->frozenWidth());
    EXPECT_LE(x + g->columnWidth(target), g->viewport()->width());

    // An unticked column takes no room among the fixed ones.
    up->cbTitel->setChecked(false);
    EXPECT_TRUE(fixed->isColumnHidden(3));
    EXPECT_EQ(g->frozenWidth(), leading(3));
    up->cbTitel->setChecked(true);
    EXPECT_EQ(g->frozenWidth(), leading(4));

    // The rows by plan number, then run number, until a title is clicked.
    auto rows = [t] {
        QList<QStringList> out;
        for (int r = 0; r < t->rowCount(); ++r)
            out << QStringList{t->item(r, 1)->text(), t->item(r, 2)->text(), t->item(r, 3)->text()};
        return out;
    };
    auto sortedBy = [](QList<QStringList> list, int key) {
        std::stable_sort(list.begin(), list.end(), [key](const QStringList& a, const QStringList& b) {
            return std::make_pair(a.at(key), a.at(1)) < std::make_pair(b.at(key), b.at(1));
        });
        return list;
    };
    QList<QStringList> shown = rows();
    EXPECT_EQ(shown, sortedBy(shown, 0));
    // A click on the title "Titel" in the fixed columns.
    QHeaderView* head = fixed->horizontalHeader();
    QTest::mouseClick(head->viewport(), Qt::LeftButton, {},
                      QPoint(head->sectionViewportPosition(3) + 5, head->height() / 2));
    shown = rows();
    EXPECT_EQ(shown, sortedBy(shown, 2));
    auto posOf = [&shown](const char* lbnr) {
        for (int i = 0; i < shown.size(); ++i)
            if (shown.at(i).at(2) == QStringLiteral("Sorter af vinterhvede") &&
                shown.at(i).at(1) == QLatin1String(lbnr))
                return i;
        return -1;
    };
    ASSERT_GE(posOf("002"), 0);
    EXPECT_LT(posOf("002"), posOf("003")); // trial 3 before trial 2, though its plan number is greater
    // A filter rebuilds the overview in the same order.
    for (int status : {1, 0}) {
        up->rgStatusTotal->setItemIndex(status);
        shown = rows();
        EXPECT_EQ(shown, sortedBy(shown, 2)) << status;
        EXPECT_EQ(head->sortIndicatorSection(), 3);
    }
    EXPECT_LT(posOf("002"), posOf("003"));
}

// The split tabs of the week list and the overview are built again when the page is entered: a group
// that has no trials any more loses its tab, and the tab shown stays shown.
TEST_F(TreatmentPages, TheSplitTabsAreBuiltAgainWhenThePageIsEntered)
{
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
    ASSERT_NE(up, nullptr);
    auto tabs = [](QTabBar* bar) {
        QStringList out;
        for (int i = 0; i < bar->count(); ++i)
            out << bar->tabText(i);
        return out;
    };
    up->pgcUgePlan->setCurrentIndex(2);
    up->rgGrupperTotal->setItemIndex(1);
    up->pgcUgePlan->setCurrentIndex(1);
    up->rgGrupper->setItemIndex(1);
    EXPECT_EQ(tabs(up->pgcOpdeling),
              (QStringList{QStringLiteral("Korn Øst"), QStringLiteral("Roer"), QStringLiteral("<Ingen>")}));
    EXPECT_EQ(up->pgcOpdelingTotal->count(), 3);
    up->pgcOpdeling->setCurrentIndex(2);

    // The trials of "Roer" leave the group (another person's work).
    serverValue(QStringLiteral("UPDATE kardex SET forsoegsgruppe_id = NULL WHERE forsoegsgruppe_id = 2 AND "
                               "HOSTAAR = '2025' AND Tvk_Nr = 11"));
    m_w->action(QStringLiteral("acRefreshData"))->trigger();
    EXPECT_EQ(tabs(up->pgcOpdeling), (QStringList{QStringLiteral("Korn Øst"), QStringLiteral("<Ingen>")}));
    EXPECT_EQ(up->pgcOpdeling->tabText(up->pgcOpdeling->currentIndex()), QStringLiteral("<Ingen>"));
    ClientDataSet* u = m_w->dtm()->cdUgeplan();
    EXPECT_TRUE(u->filter().contains(QStringLiteral("forsoegsgruppe_id=null"), Qt::CaseInsensitive))
        << u->filter().toStdString();
    up->pgcUgePlan->setCurrentIndex(2);
    EXPECT_EQ(tabs(up->pgcOpdelingTotal), (QStringList{QStringLiteral("Korn Øst"), QStringLiteral("<Ingen>")}));
}

// The overview split by responsible person: each person's tab holds that person's trials as the
// server stores them, and the tab of trials without a person none of theirs.
TEST_F(TreatmentPages, TheOverviewSplitByPersonShowsEachPersonsTrials)
{
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
    ASSERT_NE(up, nullptr);
    up->pgcUgePlan->setCurrentIndex(2);
    up->rgGrupperTotal->setItemIndex(2);
    QTabBar* tabs = up->pgcOpdelingTotal;
    ASSERT_GE(tabs->count(), 2);
    QStandardItemModel* t = up->totalModel();
    for (int i = 0; i < tabs->count(); ++i) {
        const QString person = tabs->tabText(i);
        SCOPED_TRACE(person.toStdString());
        tabs->setCurrentIndex(i);
        const bool none = i == tabs->count() - 1;
        if (!none) {
            EXPECT_GT(t->rowCount(), 0);
        }
        for (int r = 0; r < t->rowCount(); ++r) {
            const QString who =
                serverValue(QStringLiteral("select coalesce((select a.KONSNAVN from adrnumre a where a.tvk_nr = "
                                           "k.Tvk_Nr and a.KONSNR = k.ADRSNR), '') from kardex k where k.Tvk_Nr = 11 "
                                           "and k.HOSTAAR = '2025' and k.PLANNR = ? and k.LBNR = ?"),
                            {t->item(r, 1)->text(), t->item(r, 2)->text()})
                    .toString();
            EXPECT_EQ(who, none ? QString() : person) << t->item(r, 1)->text().toStdString();
        }
    }
}

// A reader entering the week list is not offered to move the unfinished activities of earlier
// weeks: it may not move them, and nothing is refused.
TEST_F(TreatmentPages, AReaderIsNotOfferedToMoveUnfinishedActivities)
{
    for (const char* user : {"anna", "bent"}) {
        SCOPED_TRACE(user);
        closeWindow();
        signIn(QLatin1String(user));
        m_w = new TfrmMain;
        m_w->show();
        m_w->tmStartupTimer();
        ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
        m_prompt.asked.clear();
        m_prompt.answers.clear();
        m_prompt.answers.enqueue(PromptButton::No);
        m_w->pgcMain->setTabVisible(pgUgeplan, true);
        m_w->pgcMain->setCurrentIndex(pgUgeplan);
        auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
        ASSERT_NE(up, nullptr);
        up->pgcUgePlan->setCurrentIndex(1);
        const bool reader = m_w->dtm()->readOnlyState();
        EXPECT_EQ(reader, QLatin1String(user) == QLatin1String("anna"));
        // The writer is asked (the demo unit has unfinished activities of earlier weeks), the reader not.
        EXPECT_EQ(m_prompt.asked.size(), reader ? 0 : 1);
    }
}

// Every activity of the demo data is a measurement time, a treatment time or an own activity: an own
// one can be deleted on the activity list, the others cannot. The level marks have their texts.
TEST_F(TreatmentPages, DemoActivitiesAreOfTheThreeKinds)
{
    EXPECT_EQ(serverValue(QStringLiteral("SELECT count(*) FROM aktivitet WHERE Type NOT IN ('M', 'F', 'A')")).toInt(),
              0);
    // The marks a level's supplementary information shows have their text in every language.
    EXPECT_EQ(serverValue(QStringLiteral("SELECT count(*) FROM norm_diverse_tekster t CROSS JOIN languages l WHERE "
                                         "t.text_group IN ('SortInfo ledmarkering', 'OptimalN ledmarkering') AND NOT "
                                         "EXISTS (SELECT 1 FROM norm_diverse_tekster_text x WHERE x.lsnnr = t.lsnnr "
                                         "AND x.languageid = l.languageid)"))
                  .toInt(),
              0);
    EXPECT_GT(serverValue(QStringLiteral("SELECT count(*) FROM aktivitet a JOIN kardex k ON k.id = a.kardex_id "
                                         "WHERE a.Type = 'A' AND k.HOSTAAR = '2026' AND k.Tvk_Nr = 11"))
                  .toInt(),
              0);
}

// The harvest year is chosen when the window starts, before the weekly plan is first shown: the week list
// still opens on this week (the clock's 2026-06-01, week 23), with its dates.
TEST_F(TreatmentPages, TheWeekListOpensOnThisWeekAtItsFirstEntry)
{
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
    ASSERT_NE(up, nullptr);
    up->pgcUgePlan->setCurrentIndex(1);
    EXPECT_EQ(up->eduge->text(), QStringLiteral("23"));
    EXPECT_EQ(up->edAar->text(), QStringLiteral("2026"));
    EXPECT_TRUE(up->lblUgeStr->isVisibleTo(m_w));
    EXPECT_TRUE(up->lblUgeStr->text().startsWith(QStringLiteral("01"))) << up->lblUgeStr->text().toStdString();
    ClientDataSet* u = m_w->dtm()->cdUgeplan();
    ASSERT_TRUE(u->active());
    EXPECT_EQ(u->paramByName(QStringLiteral("@ugenr")).value().toInt(), 23);
    EXPECT_EQ(u->paramByName(QStringLiteral("@aar")).value().toInt(), 2026);
}

namespace {

struct WeekCase {
    QDate date;
    int week, year;
};

TEST(WeekPlanRules, IsoWeeksKeepTheirOwnYear)
{
    const WeekCase cases[] = {{QDate(2024, 12, 30), 1, 2025},  {QDate(2016, 1, 1), 53, 2015},
                              {QDate(2026, 12, 31), 53, 2026}, {QDate(2027, 1, 3), 53, 2026},
                              {QDate(2027, 1, 4), 1, 2027},    {QDate(2025, 6, 15), 24, 2025}};
    for (const WeekCase& c : cases)
        EXPECT_EQ(TWeekPlan::isoWeekOf(c.date), (TIsoWeek{c.week, c.year})) << c.date.toString().toStdString();
}

TEST(WeekPlanRules, NavigationAcrossYearEnds)
{
    // A year back from 2016-01-01 (a leap year) is 366 days.
    EXPECT_EQ(TWeekPlan::stepYear(QDate(2016, 1, 1), -1), QDate(2014, 12, 31));
    EXPECT_EQ(TWeekPlan::stepYear(QDate(2025, 3, 1), 1), QDate(2026, 3, 1));
    // Next week from the last week of 2024 is week 2 of 2025; from week 53 of 2026 week 1 of 2027.
    EXPECT_EQ(TWeekPlan::isoWeekOf(QDate(2024, 12, 23).addDays(7)), (TIsoWeek{1, 2025}));
    EXPECT_EQ(TWeekPlan::isoWeekOf(QDate(2026, 12, 30).addDays(7)), (TIsoWeek{1, 2027}));
    // On a Sunday the range runs from the Monday before.
    EXPECT_EQ(TWeekPlan::weekRangeText(QDate(2025, 1, 5), u'.'), QStringLiteral("30.12 - 05.01"));
    EXPECT_EQ(TWeekPlan::mondayOfWeek(1, 2025), QDate(2024, 12, 30));
    EXPECT_FALSE(TWeekPlan::mondayOfWeek(53, 2025).isValid());
    // Eight weeks of the overview from week 50 of 2026 (which has a week 53) end in week 4 of 2027.
    EXPECT_EQ(TWeekPlan::overviewEndWeek(50, 2026), (TIsoWeek{4, 2027}));
}

TEST(WeekPlanRules, OverviewColoursAndFilters)
{
    const TIsoWeek now{50, 2026};
    using C = TWeekPlan::CellColour;
    EXPECT_EQ(TWeekPlan::cellColour(QString(), 10, 2026, now), C::Empty);
    EXPECT_EQ(TWeekPlan::cellColour(QStringLiteral("x\r\nUdført"), 51, 2026, now), C::Done);
    EXPECT_EQ(TWeekPlan::cellColour(QStringLiteral("Planlagt"), 50, 2026, now), C::Late);
    EXPECT_EQ(TWeekPlan::cellColour(QStringLiteral("Planlagt"), 51, 2026, now), C::Ahead);
    EXPECT_EQ(TWeekPlan::cellColour(QStringLiteral("Planlagt"), 2, 2027, now), C::Ahead);
    EXPECT_FALSE(TWeekPlan::inOverview(20, 2025, 2026));
    EXPECT_TRUE(TWeekPlan::inOverview(31, 2025, 2026));
    EXPECT_EQ(TWeekPlan::filter(2, 2, 7), QStringLiteral("Status='Udført' and adrsNr='0007'"));
    EXPECT_EQ(TWeekPlan::filter(0, 1, -1), QStringLiteral("forsoegsgruppe_id=null"));
}

TEST(WeekPlanRules, ReportValuesAreEncodedInTheAddress)
{
    TWeekPlan::PrintWeek p;
    p.tvknr = 11;
    p.hostaar = QStringLiteral("2026");
    p.uge = 50;
    p.aar = 2026;
    p.orderBy = QStringLiteral("Plannr");
    p.statusIndex = 2;
    p.statusItem = QStringLiteral("Udført");
    const QString parm = TWeekPlan::ugeplanPrintParm(p);
    EXPECT_TRUE(parm.contains(QStringLiteral("&aktivitetStatus=Udført")));
    const QString encoded = encodeQueryFragment(parm);
    EXPECT_TRUE(encoded.contains(QStringLiteral("aktivitetStatus=Udf%C3%B8rt"))) << encoded.toStdString();
}

} // namespace

namespace {
// A click on a grid cell, as the person gives it before typing. A click on the cell already current
// opens its editor a moment later (the view waits to tell it from a double click): the person sees
// it open before typing.
void clickCell(TFieldGrid* g, const QModelIndex& cell)
{
    const bool wasCurrent = g->currentIndex() == cell;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->visualRect(cell).center());
    if (!wasCurrent) return;
    QElapsedTimer t;
    t.start();
    while (!g->indexWidget(cell) && t.elapsed() < fennaro::testing::patientMs(5000))
        fennaro::testing::restForEvents();
}
} // namespace

// A number no field can hold, typed into every number cell of the activity list and taken with Enter, in
// each language: one refusal in words, the row keeps its value, and the program goes on; the grid paints
// and the page is left without another word. A number the field holds that moves the date off the
// calendar is stored, and the calculated week, year and date are empty.
TEST_F(TreatmentPages, ANumberNoFieldCanHoldIsRefusedOnceInEveryLanguage)
{
    // Refusals worded and fields named as the program does.
    refuseValuesAsTheProgramDoes();
    dataset::FieldValueError::setFormatter(fieldValueMessage);
    installShownCaptions();
    const auto unwire = qScopeGuard([] {
        dataset::FieldValueError::setFormatter(nullptr);
        dataset::setShownCaptionSource({});
    });
    for (const char* language : {"da", "en", "no", "sv"}) {
        SCOPED_TRACE(language);
        closeWindow();
        TTranslator::instance().closeLanguageStrings();
        signIn(QStringLiteral("bent"), QLatin1String(language));
        openWindow(QStringLiteral("11"), QStringLiteral("2025"), true);
        ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
        m_w->pgcMain->setTabVisible(pgUgeplan, true);
        m_w->pgcMain->setCurrentIndex(pgUgeplan);
        auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
        ASSERT_NE(up, nullptr);
        TFieldGrid* g = up->grAktivitet;
        ClientDataSet* a = m_w->dtm()->cdAktivitet();
        ASSERT_FALSE(a->isEmpty());
        const int id = fieldInt(a, "id");
        serverValue(QStringLiteral("UPDATE aktivitet SET PlanDato = '2025-06-04T00:00:00.000', UgeFlyt = 0 WHERE id = "
                                   ":id"),
                    {id});
        m_w->dtm()->refreshDataset(a);
        ASSERT_TRUE(a->locate(QStringLiteral("id"), id));
        QApplication::setActiveWindow(m_w); // the page's wait window had the focus meanwhile
        const int rows = g->model()->rowCount();
        const QString tooLarge = getTranslation(QStringLiteral("global"), QStringLiteral("string.feltTalForStort"),
                                                QStringLiteral("\"%2\" er for stort til feltet \"%1\""));
        int numberCells = 0;
        for (int c = 0; c < g->fieldModel()->columnCount(); ++c) {
            const TFieldColumn& col = g->fieldModel()->columns().at(c);
            const QModelIndex cell = g->model()->index(a->recNo() - 1, c);
            if (col.kind != TFieldColumn::Number || !(cell.flags() & Qt::ItemIsEditable)) continue;
            SCOPED_TRACE(col.field.toStdString());
            ++numberCells;
            const QVariant before =
                serverValue(QStringLiteral("SELECT %1 FROM aktivitet WHERE id = :id").arg(col.field), {id});
            m_prompt.asked.clear();
            clickCell(g, cell);
            for (const QChar ch : QStringLiteral("99999999999"))
                QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            ASSERT_EQ(m_prompt.asked.size(), 1);
            const QString said = m_prompt.asked.first().text;
            EXPECT_TRUE(said.contains(QStringLiteral("\"99999999999\""))) << said.toStdString();
            // The field named as its column's title reads, on one line.
            const QString title = oneLineTitle(g->model()->headerData(c, Qt::Horizontal).toString());
            EXPECT_FALSE(said.contains(u'\n')) << said.toStdString();
            EXPECT_TRUE(said.contains(u'"' + title + u'"')) << said.toStdString() << " / " << title.toStdString();
            EXPECT_TRUE(said.endsWith(tooLarge.mid(tooLarge.indexOf(QStringLiteral("%1")) + 2)))
                << said.toStdString() << " / " << tooLarge.toStdString();
            // The program goes on: Escape drops the text, the grid paints, the page is left.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_FALSE(g->grab().isNull());
            EXPECT_EQ(g->model()->rowCount(), rows);
            m_w->pgcMain->setCurrentIndex(pgForsbeh);
            EXPECT_EQ(m_w->currentPage(), pgForsbeh);
            EXPECT_EQ(m_prompt.asked.size(), 1) << m_prompt.asked.last().text.toStdString();
            EXPECT_EQ(serverValue(QStringLiteral("SELECT %1 FROM aktivitet WHERE id = :id").arg(col.field), {id}),
                      before);

            // A number the field holds, taking the date off the calendar: stored, and the page goes on.
            m_w->pgcMain->setCurrentIndex(pgUgeplan);
            ASSERT_TRUE(a->locate(QStringLiteral("id"), id));
            const QModelIndex again = g->model()->index(a->recNo() - 1, c);
            QApplication::setActiveWindow(m_w);
            clickCell(g, again);
            for (const QChar ch : QStringLiteral("2000000000"))
                QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_FALSE(g->grab().isNull());
            m_w->pgcMain->setCurrentIndex(pgForsbeh);
            EXPECT_EQ(m_prompt.asked.size(), 1) << m_prompt.asked.last().text.toStdString();
            EXPECT_EQ(serverValue(QStringLiteral("SELECT %1 FROM aktivitet WHERE id = :id").arg(col.field), {id})
                          .toLongLong(),
                      2000000000LL);
            m_w->pgcMain->setCurrentIndex(pgUgeplan);
            ASSERT_TRUE(a->locate(QStringLiteral("id"), id));
            EXPECT_FALSE(g->grab().isNull());
            for (const char* calculated : {"ugeCal", "aarCal", "Stadium1DatoCal"})
                EXPECT_TRUE(a->fieldByName(QLatin1String(calculated)).isNull())
                    << calculated << " " << a->fieldByName(QLatin1String(calculated)).asString().toStdString();
            EXPECT_EQ(m_prompt.asked.size(), 1);
            serverValue(QStringLiteral("UPDATE aktivitet SET %1 = 0 WHERE id = :id").arg(col.field), {id});
            m_w->dtm()->refreshDataset(a);
        }
        EXPECT_GE(numberCells, 1) << "the weeks moved";
    }
}
