// The trial-plan window driven as a person drives it, on real widgets against a real stand-in
// server: each page's menu at the right button on its grid, acting on the rows selected; the
// subject tabs changed by key and wheel, the plan left by one asking for its change note and a
// new plan made in the area shown; the value still in a field saved by F5 and the navigator.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "DataGrid.h"
#include "LookupHandler.h"
#include "Patience.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TestDoubles.h"
#include "TpBasicTreatmentsPage.h"
#include "TpDialogs.h"
#include "TpMain.h"
#include "TpMeasurementPage.h"
#include "TpPlanret.h"
#include "TpRowsModel.h"
#include "TpTrialTreatmentsPage.h"
#include "TreatmentPicker.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {
// The steps, in a namespace of their own: other test files of the target have steps of the same names.
namespace menus {

// The right button on a widget at a point, as the platform delivers it: the click, then the menu's request.
void rightClickAt(QWidget* target, const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::mouseClick(target, Qt::RightButton, mods, p);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, p, target->mapToGlobal(p), mods);
    QApplication::sendEvent(target, &menu);
}

void rightClickCell(QAbstractItemView* grid, const QModelIndex& cell)
{
    ASSERT_TRUE(cell.isValid());
    grid->scrollTo(cell);
    rightClickAt(grid->viewport(), grid->visualRect(cell).center());
}

void clickCell(QAbstractItemView* grid, const QModelIndex& cell, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    ASSERT_TRUE(cell.isValid());
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, grid->visualRect(cell).center());
}

// The menu open now, by its name.
QMenu* openMenu(const char* name)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_NE(menu, nullptr) << "no menu open, " << name << " expected";
    if (menu) {
        EXPECT_EQ(menu->objectName(), QLatin1String(name));
    }
    return menu && menu->objectName() == QLatin1String(name) ? menu : nullptr;
}

// A click on the open menu's item of the action; the menu closes.
void clickMenuItem(QMenu* menu, QAction* item)
{
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(menu->actions().contains(item)) << item->objectName().toStdString();
    ASSERT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QCoreApplication::processEvents();
    while (QWidget* open = QApplication::activePopupWidget())
        open->close();
}

// A click on a tab of the window's page control.
void clickPage(TfrmTpMain* w, TpPage page)
{
    QTabBar* bar = w->pgcMain->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(page)).center());
    ASSERT_EQ(w->page(), page);
}

// Keys as the keyboard sends them: each to the widget that has the focus when it is pressed.
void typeWhereTheFocusIs(const QString& text)
{
    for (const QChar ch : text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, QString(ch));
    }
}

// Typed into a field a person clicked into, over what it held.
void clickAndType(QLineEdit* field, const QString& text)
{
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    ASSERT_TRUE(field->hasFocus()) << field->objectName().toStdString();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

} // namespace menus

class TpWindowMenus : public ::testing::Test {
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
        m_execNote = TframePlanret::execDialog();
        m_confirm = TframeForsbehp::confirm();
        TframePlanret::execDialog() = [this](TdlgPlanret& d) {
            ++m_notes;
            d.show();
            d.edAendring->setPlainText(QStringLiteral("Rettet"));
            static_cast<QDialog&>(d).accept();
            return d.result();
        };
        TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); }; // the lock warning read
        TframeForsbehp::confirm() = [](const QString&) { return true; };
    }
    void TearDown() override
    {
        while (QWidget* open = QApplication::activePopupWidget())
            open->close();
        delete m_window.data();
        m_con.reset();
        TfrmTpMain::execDialog() = m_execWindow;
        TframePlanret::execDialog() = m_execNote;
        TframeForsbehp::confirm() = m_confirm;
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }

    void login(const QString& user)
    {
        delete m_window.data();
        m_con.reset();
        m_dm.reset();
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->testLogin(user, QStringLiteral("demo"));
    }

    // The window on unit 11, 2026, the subject area, with the plan current, its start-up work done.
    TfrmTpMain* open(int planid, int fagomr = 1)
    {
        SettingsStore& s = SettingsStore::user();
        s.writeString(QStringLiteral("TpSetup"), QStringLiteral("hostaar"), QStringLiteral("2026"));
        s.writeString(QStringLiteral("TpSetup"), QStringLiteral("tvknr"), QStringLiteral("11"));
        s.writeString(QStringLiteral("TpSetup"), QStringLiteral("fagomr"), QString::number(fagomr));
        s.writeInteger(QStringLiteral("TpSetup"), QStringLiteral("planid"), planid);
        m_window = new TfrmTpMain();
        m_window->show();
        m_window->activateWindow();
        EXPECT_TRUE(fennaro::testing::patientWait([&] {
            return m_window->dtm()->planid_id() == planid && !m_window->pnTpName->text().isEmpty() &&
                   !m_window->tmNextTp->isActive() && QApplication::activeWindow() == m_window;
        }));
        return m_window;
    }

    // What the server holds now: a fresh read of a provider on a plan connection of its own.
    std::unique_ptr<ClientDataSet> serverRows(const QString& provider, const QString& param, int value)
    {
        if (!m_con) {
            m_con = m_dm->makeSharedConnection(QStringLiteral("rdmMidasTrialPlan"));
            m_con->open();
            m_con->setProperty(QStringLiteral("tvknr"), 11);
        }
        auto d = std::make_unique<ClientDataSet>();
        d->setRemoteServer(m_con.get());
        d->setProviderName(provider);
        d->params().createParam(param, remote::FieldType::Integer).setValue(value);
        for (const char* p : {"pLanguageId"})
            if (provider == QLatin1String("prvPlanret") || provider == QLatin1String("prvFb"))
                d->params().createParam(QLatin1String(p), remote::FieldType::String).setValue(QStringLiteral("da"));
        if (provider == QLatin1String("prvFb"))
            d->params().createParam(QStringLiteral("pFaknr"), remote::FieldType::Integer).setValue(1);
        d->open();
        return d;
    }
    QString planField(int planid, const char* field)
    {
        return serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), planid)
            ->fieldByName(QLatin1String(field))
            .asString();
    }
    int noteCount(int planid)
    {
        return serverRows(QStringLiteral("prvPlanret"), QStringLiteral("pPlanidId"), planid)->recordCount();
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    FakeClock m_clock;
    RecordingSleeper m_sleeper;
    std::unique_ptr<ScopedServices> m_services;
    std::unique_ptr<TdtmCommon> m_dm;
    std::unique_ptr<remote::SharedConnection> m_con;
    QPointer<TfrmTpMain> m_window;
    int m_notes = 0;
    std::function<int(QDialog&)> m_execWindow;
    std::function<int(TdlgPlanret&)> m_execNote;
    std::function<bool(const QString&)> m_confirm;
};

} // namespace

// Two basic treatments selected, the right button on one of them: the page's menu deletes both.
TEST_F(TpWindowMenus, TheBasicTreatmentsMenuActsOnTheRowsSelected)
{
    TfrmTpMain* w = open(1);
    menus::clickPage(w, TpPage::Grundbeh);
    auto* page = w->findChild<TframeGrundbehp*>();
    QTableView* g = page->grGrundbehp;
    ASSERT_EQ(g->model()->rowCount(), 2);
    ASSERT_EQ(serverRows(QStringLiteral("prvGrundbehp"), QStringLiteral("pPlanidId"), 1)->recordCount(), 2);
    menus::clickCell(g, g->model()->index(0, 1));
    menus::clickCell(g, g->model()->index(1, 1), Qt::ControlModifier);
    menus::rightClickCell(g, g->model()->index(0, 1));
    EXPECT_EQ(g->selectionModel()->selectedRows().size(), 2); // the right button keeps the selection
    menus::clickMenuItem(menus::openMenu("popGrundbehp"), w->action(QStringLiteral("acDelete")));
    EXPECT_EQ(serverRows(QStringLiteral("prvGrundbehp"), QStringLiteral("pPlanidId"), 1)->recordCount(), 0);
    EXPECT_EQ(g->model()->rowCount(), 0);
}

// The right button on another level's row makes it the row the menu acts on.
TEST_F(TpWindowMenus, TheTrialTreatmentsMenuActsOnTheRowClicked)
{
    TfrmTpMain* w = open(1);
    menus::clickPage(w, TpPage::Forsbeh);
    auto* page = w->findChild<TframeForsbehp*>();
    QTableView* g = page->grFb;
    ClientDataSet* fb = w->dtm()->cdFb();
    ASSERT_GT(g->model()->rowCount(), 3);
    menus::clickCell(g, g->model()->index(0, 0));
    const int row = g->model()->rowCount() - 1; // the last level's row
    const int level = fb->valueAt(row, fb->fieldByName(QStringLiteral("ledtxtp_id")).index()).toInt();
    const int before = serverRows(QStringLiteral("prvFb"), QStringLiteral("pPlanidId"), 1)->recordCount();
    menus::rightClickCell(g, g->model()->index(row, 0));
    EXPECT_EQ(g->currentIndex().row(), row);
    menus::clickMenuItem(menus::openMenu("popFb"), w->action(QStringLiteral("acDelete")));
    auto after = serverRows(QStringLiteral("prvFb"), QStringLiteral("pPlanidId"), 1);
    EXPECT_LT(after->recordCount(), before);
    EXPECT_FALSE(after->locate(QStringLiteral("ledtxtp_id"), level)) << "level " << level << " is still there";
}

// The measurement grid's menu copies the grid; the time panel opens the same menu.
TEST_F(TpWindowMenus, TheMeasurementGridAndTimePanelOpenThePagesMenu)
{
    TfrmTpMain* w = open(1);
    menus::clickPage(w, TpPage::Maalparm);
    auto* page = w->findChild<TframeMaalparmP*>();
    QTreeWidgetItem* time = page->tvMaalparm->topLevelItem(0);
    ASSERT_NE(time, nullptr);
    ASSERT_GT(time->childCount(), 0);
    QTest::mouseClick(page->tvMaalparm->viewport(), Qt::LeftButton, {},
                      page->tvMaalparm->visualItemRect(time).center());
    const int rows = page->grMaalparmp->model()->rowCount();
    ASSERT_GT(rows, 0);
    QGuiApplication::clipboard()->clear();
    menus::rightClickCell(page->grMaalparmp, page->grMaalparmp->model()->index(0, 2));
    QMenu* menu = menus::openMenu("popMaalparmP");
    ASSERT_NE(menu, nullptr);
    QAction* copy = w->action(QStringLiteral("acCopyToClipboard"));
    ASSERT_NE(copy, nullptr);
    menus::clickMenuItem(menu, copy);
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), rows + 1); // the titles, then each row
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Niveau\tMåleparameter\t"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(page->model()->index(0, 1).data().toString())) << lines[1].toStdString();

    menus::rightClickAt(page->pnMaaltidp, page->findChild<QWidget*>(QStringLiteral("lblDato1"))->geometry().center());
    menu = menus::openMenu("popMaalparmP");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().contains(w->action(QStringLiteral("acAddMaaltid"))));
}

// The right button on a change note: its menu deletes that note.
TEST_F(TpWindowMenus, TheChangeNotesMenuActsOnTheNoteClicked)
{
    TfrmTpMain* w = open(1);
    menus::clickPage(w, TpPage::Planret);
    ASSERT_EQ(noteCount(1), 1);
    TDBGrid* g = w->frPlanret->grPlanret;
    m_prompt.answers.enqueue(PromptButton::Yes);
    menus::rightClickCell(g, g->model()->index(0, 1));
    menus::clickMenuItem(menus::openMenu("popPlanret"), w->action(QStringLiteral("acDelete")));
    EXPECT_EQ(noteCount(1), 0);
}

// The subject tab changed from the keyboard lists its area, and "+" makes the new plan there, with the
// first number the area offers; the number list drops down as it is entered.
TEST_F(TpWindowMenus, ANewPlanIsMadeInTheAreaOfTheTabChosenByKey)
{
    TfrmTpMain* w = open(1);
    QTabBar* tabs = w->pgcFagomraade;
    ASSERT_EQ(tabs->tabData(tabs->currentIndex()).toInt(), 1);
    // Into the tab bar from the search field, then the next tab with the arrow key.
    QTest::mouseClick(w->edtSoeg, Qt::LeftButton, {}, w->edtSoeg->rect().center());
    QTest::keyClick(w->edtSoeg, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), tabs);
    QTest::keyClick(tabs, Qt::Key_Right);
    ASSERT_EQ(tabs->tabData(tabs->currentIndex()).toInt(), 2);
    EXPECT_EQ(w->dtm()->fagomr(), 2);
    EXPECT_EQ(w->dtm()->cdTplist()->fieldByName(QStringLiteral("plannr")).asString().left(2), QStringLiteral("02"));

    QString plannr;
    bool droppedDown = false;
    TfrmTpMain::execDialog() = [&](QDialog& d) {
        auto* add = qobject_cast<TdlAddPlanid*>(&d);
        if (!add) return int(QDialog::Accepted);
        d.show();
        // The number list is entered and opens; Enter takes the number offered first.
        droppedDown = fennaro::testing::patientWait([&] { return add->cbPlannr->view()->isVisible(); });
        if (droppedDown) QTest::keyClick(add->cbPlannr->view(), Qt::Key_Return);
        plannr = add->cbPlannr->currentText();
        QTest::keyClick(add->cbPlannr, Qt::Key_Return); // OK
        return d.result();
    };
    QTest::keyClick(tabs, Qt::Key_O, Qt::ControlModifier); // "Opret forsøgsplan"
    EXPECT_TRUE(droppedDown);
    EXPECT_TRUE(plannr.startsWith(QStringLiteral("02011"))) << plannr.toStdString();
    ASSERT_TRUE(fennaro::testing::patientWait([&] {
        return w->dtm()->cdTplist()->fieldByName(QStringLiteral("plannr")).asString() == plannr &&
               !w->tmNextTp->isActive();
    }));
    EXPECT_EQ(planField(w->dtm()->planid_id(), "fagomr"), QStringLiteral("2"));

    // The wheel changes the tab too, and lists that area.
    QWheelEvent wheel(QPointF(tabs->tabRect(1).center()), QPointF(tabs->mapToGlobal(tabs->tabRect(1).center())),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tabs, &wheel);
    EXPECT_EQ(tabs->tabData(tabs->currentIndex()).toInt(), 3);
    EXPECT_EQ(w->dtm()->fagomr(), 3);
    EXPECT_EQ(w->dtm()->cdTplist()->fieldByName(QStringLiteral("plannr")).asString().left(2), QStringLiteral("03"));
}

// A changed approved plan left by the subject tab gets its change note, on that plan, before the other
// area is listed.
TEST_F(TpWindowMenus, AChangedApprovedPlanLeftByTheSubjectTabGetsItsNote)
{
    TfrmTpMain* w = open(2); // 010112602, approved
    const int before = noteCount(2), otherBefore = noteCount(4);
    menus::clickPage(w, TpPage::Basis);
    menus::clickAndType(w->findChild<QLineEdit*>(QStringLiteral("edMaxantal")), QStringLiteral("12"));
    menus::clickPage(w, TpPage::List);
    int shownFor = 0;
    TframePlanret::execDialog() = [&](TdlgPlanret& d) {
        ++m_notes;
        shownFor = w->dtm()->planid_id();
        d.show();
        d.edAendring->setPlainText(QStringLiteral("Maks. antal rettet"));
        static_cast<QDialog&>(d).accept();
        return d.result();
    };
    QTabBar* tabs = w->pgcFagomraade;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(w->dtm()->fagomr(), 2);
    EXPECT_EQ(m_notes, 1);
    EXPECT_EQ(shownFor, 2);
    EXPECT_EQ(noteCount(2), before + 1);
    EXPECT_EQ(noteCount(4), otherBefore);
    EXPECT_EQ(planField(2, "MAXANTAL"), QStringLiteral("12"));
}

// The value still in a field goes with the command's save: F5 on the Basis page, the navigator's
// "Næste forsøg" and F5 on the design page store what was typed.
TEST_F(TpWindowMenus, TheFieldBeingTypedInIsSavedByF5AndTheNavigator)
{
    TfrmTpMain* w = open(1);
    menus::clickPage(w, TpPage::Basis);
    auto* sponsor = w->findChild<QLineEdit*>(QStringLiteral("edSponsor"));
    menus::clickAndType(sponsor, QStringLiteral("abc"));
    QTest::keyClick(sponsor, Qt::Key_F5);
    EXPECT_EQ(planField(1, "sponsor"), QStringLiteral("abc"));
    EXPECT_EQ(sponsor->text(), QStringLiteral("abc"));
    EXPECT_EQ(QApplication::focusWidget(), sponsor); // the typing can go on

    menus::clickAndType(sponsor, QStringLiteral("nav"));
    // The tool bar's button, which takes no focus.
    QWidget* next = w->findChild<QToolBar*>()->widgetForAction(w->action(QStringLiteral("acNext")));
    ASSERT_NE(next, nullptr);
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return w->dtm()->planid_id() != 1 && !w->tmNextTp->isActive(); }));
    EXPECT_EQ(planField(1, "sponsor"), QStringLiteral("nav"));

    menus::clickPage(w, TpPage::Design);
    auto* parcel = w->findChild<QLineEdit*>(QStringLiteral("edAnlaegsParcel"));
    const int plan = w->dtm()->planid_id();
    menus::clickAndType(parcel, QStringLiteral("14"));
    QTest::keyClick(parcel, Qt::Key_F5);
    EXPECT_EQ(planField(plan, "PARCMIN").toDouble(), 14.0);
}

// A product added in the picker beside the page, the picker closed with "Luk": "55" typed at once
// goes into the new row's amount, the cell the person was in, and is stored.
TEST_F(TpWindowMenus, TheAmountTypedAfterThePickerClosesLandsInTheNewRow)
{
    TfrmTpMain* w = open(1);
    menus::clickPage(w, TpPage::Grundbeh);
    auto* page = w->findChild<TframeGrundbehp*>();
    QTableView* g = page->grGrundbehp;
    const int mgd = page->model()->columnOf(QStringLiteral("MGD"));
    menus::clickCell(g, g->model()->index(0, mgd));
    QWidget* add = w->findChild<QToolBar*>()->widgetForAction(w->action(QStringLiteral("acAdd")));
    QTest::mouseClick(add, Qt::LeftButton);
    auto* picker = qobject_cast<TfrmNorm03_06*>(w->tpFrmNorm03_06.data());
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return picker->isVisible(); }));
    QTest::mouseClick(picker->BtnOK, Qt::LeftButton);
    QTest::mouseClick(picker->BtnCancel, Qt::LeftButton);
    ASSERT_FALSE(picker->isVisible());
    w->activateWindow(); // as the window manager gives the window back
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return QApplication::activeWindow() == w; }));
    ASSERT_EQ(g->model()->rowCount(), 3);
    EXPECT_EQ(QApplication::focusWidget(), g);
    EXPECT_EQ(g->currentIndex(), g->model()->index(2, mgd));
    menus::typeWhereTheFocusIs(QStringLiteral("55"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    menus::clickPage(w, TpPage::List); // leaving the page saves
    auto stored = serverRows(QStringLiteral("prvGrundbehp"), QStringLiteral("pPlanidId"), 1);
    ASSERT_EQ(stored->recordCount(), 3);
    QStringList amounts;
    for (stored->first(); !stored->eof(); stored->next())
        amounts << stored->fieldByName(QStringLiteral("MGD")).asString();
    EXPECT_TRUE(amounts.contains(QStringLiteral("55"))) << amounts.join(u' ').toStdString();
}

// A reader filters the list from its menu and removes the filter again.
TEST_F(TpWindowMenus, AReaderFiltersThePlanListAndRemovesTheFilter)
{
    login(QStringLiteral("anna"));
    TfrmTpMain* w = open(1);
    ASSERT_TRUE(w->dtm()->readOnlyState());
    QTableView* g = w->grTpList;
    const int all = g->model()->rowCount();
    int crop = -1;
    for (int c = 0; c < w->grTpList->columnCount(); ++c)
        if (w->grTpList->column(c).fieldName == u"afgrbet") crop = c;
    ASSERT_GE(crop, 0);
    const int row = g->currentIndex().row();
    const QString shown = g->model()->index(row, crop).data().toString();
    menus::clickCell(g, g->model()->index(row, crop));
    menus::rightClickCell(g, g->model()->index(row, crop));
    menus::clickMenuItem(menus::openMenu("popTpList"), w->action(QStringLiteral("acFilter")));
    const int filtered = g->model()->rowCount();
    EXPECT_LT(filtered, all);
    for (int r = 0; r < filtered; ++r)
        EXPECT_EQ(g->model()->index(r, crop).data().toString(), shown) << r;
    EXPECT_EQ(w->dtm()->planid_id(), 1);
    menus::rightClickCell(g, g->model()->index(0, crop));
    menus::clickMenuItem(menus::openMenu("popTpList"), w->action(QStringLiteral("acRemFilter")));
    EXPECT_EQ(g->model()->rowCount(), all);
    EXPECT_FALSE(w->action(QStringLiteral("acAdd"))->isEnabled()); // still a reader
}

// Letters typed into a number field, then a click on another page's tab: the field says why, the
// page stays and keeps the text for the person to mend, and nothing is stored.
TEST_F(TpWindowMenus, ANumberFieldHoldingLettersKeepsItsPageAndText)
{
    TfrmTpMain* w = open(1);
    menus::clickPage(w, TpPage::Basis);
    const QString before = planField(1, "FORSTSK_EFT");
    auto* field = w->findChild<QLineEdit*>(QStringLiteral("edFsTilskudEfteraar"));
    menus::clickAndType(field, QStringLiteral("abc"));
    const int warned = m_prompt.asked.size();
    QTabBar* bar = w->pgcMain->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(TpPage::List)).center());
    ASSERT_EQ(m_prompt.asked.size(), warned + 1); // said once
    EXPECT_TRUE(m_prompt.asked.last().text.contains(QStringLiteral("abc"))) << m_prompt.asked.last().text.toStdString();
    EXPECT_EQ(w->page(), TpPage::Basis);
    EXPECT_EQ(w->pgcMain->currentIndex(), int(TpPage::Basis));
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(planField(1, "FORSTSK_EFT"), before);
    // Mended, the same click goes to the list and the number is stored.
    menus::clickAndType(field, QStringLiteral("7"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(TpPage::List)).center());
    EXPECT_EQ(m_prompt.asked.size(), warned + 1);
    EXPECT_EQ(w->page(), TpPage::List);
    EXPECT_EQ(planField(1, "FORSTSK_EFT").toDouble(), 7.0);

    // On the design page the next page by the keyboard is refused the same way.
    menus::clickPage(w, TpPage::Design);
    auto* parcel = w->findChild<QLineEdit*>(QStringLiteral("edAnlaegsParcel"));
    menus::clickAndType(parcel, QStringLiteral("x1"));
    QTest::keyClick(parcel, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(m_prompt.asked.size(), warned + 2);
    EXPECT_EQ(w->page(), TpPage::Design);
    EXPECT_EQ(parcel->text(), QStringLiteral("x1"));
    EXPECT_EQ(QApplication::focusWidget(), parcel);
}

// A plan without basic treatments: the first product added in the picker, the picker closed with
// "Luk", "55" typed at once goes into the new row's amount and is stored.
TEST_F(TpWindowMenus, TheAmountTypedAfterTheFirstProductLandsInItsRow)
{
    TfrmTpMain* w = open(3); // 010112603: no basic treatments
    menus::clickPage(w, TpPage::Grundbeh);
    auto* page = w->findChild<TframeGrundbehp*>();
    QTableView* g = page->grGrundbehp;
    ASSERT_EQ(g->model()->rowCount(), 0);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->rect().center());
    QWidget* add = w->findChild<QToolBar*>()->widgetForAction(w->action(QStringLiteral("acAdd")));
    QTest::mouseClick(add, Qt::LeftButton);
    auto* picker = qobject_cast<TfrmNorm03_06*>(w->tpFrmNorm03_06.data());
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return picker->isVisible(); }));
    QTest::mouseClick(picker->BtnOK, Qt::LeftButton);
    QTest::mouseClick(picker->BtnCancel, Qt::LeftButton);
    w->activateWindow(); // as the window manager gives the window back
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return QApplication::activeWindow() == w; }));
    ASSERT_EQ(g->model()->rowCount(), 1);
    EXPECT_EQ(g->currentIndex(), g->model()->index(0, page->model()->columnOf(QStringLiteral("MGD"))));
    menus::typeWhereTheFocusIs(QStringLiteral("55"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    menus::clickPage(w, TpPage::List); // leaving the page saves
    auto stored = serverRows(QStringLiteral("prvGrundbehp"), QStringLiteral("pPlanidId"), 3);
    ASSERT_EQ(stored->recordCount(), 1);
    EXPECT_EQ(stored->fieldByName(QStringLiteral("MGD")).asString(), QStringLiteral("55"));
}
