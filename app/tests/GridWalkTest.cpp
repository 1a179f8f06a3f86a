// Every editable grid of the program walked as a person types, against one stand-in server: the
// row begun or chosen as a person does it (a click, a command), a text typed into each column from
// the cell the person is in, with the grid's step key between them (the plot grid steps with
// Enter, as its page has it); at the last column Shift+Tab and Tab, the last text and Tab, which
// ends the row and moves the focus out of the grid, and then a second text, which lands wherever
// the focus went and never over the text just typed.
// The stand-in's database then holds exactly what was typed in the row, and no other row of the
// grid's table has changed: a post that re-sorts or re-reads the rows never moves the typing into
// another row. The first keys typed straight after a command ("+", activating a parameter,
// approving it) land in the row the person sees, or are refused in words.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "ClientFolders.h"
#include "DataGrid.h"
#include "FieldGrid.h"
#include "FrameForsbeh.h"
#include "FrameGrundbeh.h"
#include "FrameUgeplan.h"
#include "LookupHandler.h"
#include "MaalparmDialogs.h"
#include "MaalparmFrame.h"
#include "MainWindow.h"
#include "NodeDataHandler.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "SettingsStore.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TdtmTrialPlan.h"
#include "TestDoubles.h"
#include "TpBasicTreatmentsPage.h"
#include "TpProductPicker.h"
#include "TpRowsModel.h"
#include "TpTreatments.h"
#include "TpTrialTreatmentsPage.h"
#include "TreatmentPicker.h"
#include "UnitDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;
using fennaro::testing::AppServerProcess;

namespace {

class NoRestart final : public IRestarter {
public:
    void restart() override {}
};

// The rows of a table the walk may touch, by id, as the stand-in's database file holds them.
using Rows = QMap<QString, QVariantMap>;

Rows storedRows(const AppServerProcess& server, const QString& table, const QString& scope)
{
    const QString name = QStringLiteral("grid-walk-read");
    Rows rows;
    {
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(server.dbPath());
        if (!db.isOpen() && !db.open()) {
            ADD_FAILURE() << "the stand-in's database does not open";
            return rows;
        }
        QSqlQuery q(db);
        const QString sql = QStringLiteral("select * from %1 where %2").arg(table, scope);
        if (!q.exec(sql)) {
            ADD_FAILURE() << sql.toStdString();
            return rows;
        }
        while (q.next()) {
            QVariantMap row;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                row.insert(r.fieldName(i).toLower(), r.value(i));
            rows.insert(row.value(QStringLiteral("id")).toString(), row);
        }
        q.finish();
        db.close();
    }
    return rows;
}

// What is typed into each column of the row, by the column's field; a column not named is passed
// with the step key alone.
using Typed = QList<std::pair<QString, QString>>;

// The view row whose field holds the value, found without moving the dataset's cursor (-1: none).
int rowOf(const ClientDataSet* ds, const QString& field, const QVariant& value)
{
    const dataset::Field* f = ds->active() ? ds->findField(field) : nullptr;
    for (int r = 0; f && r < ds->viewRowCount(); ++r)
        if (ds->valueAt(r, f->index()) == value) return r;
    return -1;
}

// The field a grid's column shows: by its column list, else by its dataset's fields as they are.
QString fieldOfColumn(QTableView* g, int col)
{
    if (auto* c = qobject_cast<ColumnGridView*>(g); c && !c->column(col).fieldName.isEmpty())
        return c->column(col).fieldName;
    if (auto* c = qobject_cast<ColumnGridView*>(g))
        if (auto* m = qobject_cast<dataset::ClientDataSetModel*>(c->sourceModel()); m && m->fieldAt(col))
            return m->fieldAt(col)->fieldName();
    if (auto* m = qobject_cast<TpRowsModel*>(g->model()); m && col < m->columns().size())
        return m->columns().at(col).field;
    return QString();
}

bool inGrid(const QTableView* g)
{
    const QWidget* at = QApplication::focusWidget();
    return at && (at == g || g->isAncestorOf(at));
}

std::string focusName()
{
    const QWidget* at = QApplication::focusWidget();
    return at ? at->metaObject()->className() + std::string(" ") + at->objectName().toStdString() : std::string("none");
}

// A text typed key by key, where the focus is.
void typeText(const QString& text)
{
    for (const QChar ch : text) {
        QWidget* at = QApplication::focusWidget();
        ASSERT_TRUE(at) << "nothing has the focus";
        QTest::keyClicks(at, QString(ch));
    }
}

// A dialog closed: the window under it is active again, with its focus where it was.
int dialogClosed(QDialog* d, int result)
{
    d->hide();
    if (QWidget* owner = d->parentWidget()) QApplication::setActiveWindow(owner->window());
    return result;
}

// A click on a cell of a grid, as a person puts the cursor there (the click activates its window).
void clickCell(QTableView* g, const QModelIndex& cell)
{
    ASSERT_TRUE(cell.isValid());
    QApplication::setActiveWindow(g->window());
    g->scrollTo(cell);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->visualRect(cell).center());
}

// What is typed after Tab has left the last column: it lands wherever the focus went.
const QString kSecond = QStringLiteral("7");

// Types the row from the cell the person is in (put there by a click or a command, never by the
// walk) to the grid's last shown column: the keys go where the focus is, as they would; before each
// column the focus must be in the grid, on that column of the row. At the last column Tab ends the
// row and moves the focus out of the grid; the second text typed then goes there, never into the
// grid over the text just typed.
void walkRow(QTableView* g, const Typed& typed, Qt::Key step, const std::function<int()>& rowOfWalk)
{
    ASSERT_TRUE(inGrid(g)) << "the grid does not have the focus: " << focusName();
    ASSERT_TRUE(g->currentIndex().isValid()) << "no current cell";
    QHeaderView* h = g->horizontalHeader();
    int last = -1;
    for (int v = 0; v < h->count(); ++v)
        if (!h->isSectionHidden(h->logicalIndex(v))) last = v;
    const int start = h->visualIndex(g->currentIndex().column());
    for (const auto& [f, text] : typed)
        for (int v = 0; v < start; ++v)
            ASSERT_NE(f.compare(fieldOfColumn(g, h->logicalIndex(v)), Qt::CaseInsensitive), 0)
                << f.toStdString() << " lies before the cell the walk begins in";
    for (int v = start; v <= last; ++v) {
        const int col = h->logicalIndex(v);
        if (h->isSectionHidden(col)) continue;
        const QString field = fieldOfColumn(g, col);
        ASSERT_TRUE(inGrid(g)) << "the focus left the grid before " << field.toStdString() << ": " << focusName();
        // A column the grid never lets the cursor into (the trial treatments' level column) is
        // passed over by the grid itself; nothing may be meant to be typed there.
        if (h->visualIndex(g->currentIndex().column()) > v) {
            for (const auto& [f, text] : typed)
                ASSERT_NE(f.compare(field, Qt::CaseInsensitive), 0) << "the grid skipped " << field.toStdString();
            continue;
        }
        ASSERT_EQ(g->currentIndex().column(), col) << field.toStdString();
        ASSERT_EQ(g->currentIndex().row(), rowOfWalk()) << "another row is current at " << field.toStdString();
        QString text;
        for (const auto& [f, t] : typed)
            if (f.compare(field, Qt::CaseInsensitive) == 0) text = t;
        if (v == last && v > start) {
            // Shift+Tab and Tab again: the previous column of the same row, then back here.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            ASSERT_EQ(g->currentIndex().row(), rowOfWalk()) << "Shift+Tab left the row";
            ASSERT_LT(h->visualIndex(g->currentIndex().column()), v) << "Shift+Tab did not go back";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(g->currentIndex().column(), col) << "Tab did not come back to " << field.toStdString();
            ASSERT_EQ(g->currentIndex().row(), rowOfWalk()) << "Tab left the row";
        }
        typeText(text);
        if (v < last) {
            QTest::keyClick(QApplication::focusWidget(), step);
            continue;
        }
        // Tab at the last column ends the row and moves the focus on out of the grid: what is
        // typed next is the next control's, and never starts over the cell just typed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_FALSE(inGrid(g)) << "Tab at the last column left the focus in the grid";
        ASSERT_GE(rowOfWalk(), 0) << "the row typed in is gone";
        typeText(kSecond);
        EXPECT_FALSE(inGrid(g)) << "the second text went into the grid";
    }
}

class GridWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QLocale::setDefault(QLocale(QLocale::Danish, QLocale::Denmark)); // "72,4" as a Danish person types it
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt, &m_shell, &m_clock);
        m_common = std::make_unique<TdtmCommon>(QStringList{});
        m_common->setRestarter(&m_restarter);
        m_common->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
    }
    void TearDown() override
    {
        setDialogRunner({});
        m_common.reset();
        TLookupHandler::FreeInstance();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
        QLocale::setDefault(m_locale);
    }

    QTemporaryDir m_dir;
    QLocale m_locale;
    AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    RecordingShell m_shell;
    FakeClock m_clock;
    std::unique_ptr<ScopedServices> m_services;
    NoRestart m_restarter;
    std::unique_ptr<TdtmCommon> m_common;
};

// How a grid is walked: opened, the row begun (or chosen) as a person does, the walk run on it
// with the view row it must stay on, then left as a person leaves it (which saves). It names the
// row walked in the table (a column and its value).
// The value column of the measurement grids is named by the parameter shown: the walk's
// "value" is typed there.
using Walk = std::function<void(QTableView*, std::function<int()>, const QString& valueField)>;
using Opener = std::function<void(TfrmMain*, const Walk&, std::pair<QString, QVariant>* walked)>;

// One grid of the walk: where its rows are stored, how it is walked, what is typed and what the
// row walked then holds.
struct WalkCase {
    const char* name;
    const char* table;
    const char* scope; // the rows of the table the grid shows
    Opener open;
    Typed typed;
    Qt::Key step;
    bool adds; // the walk adds the row (else it types into one there is)
    QList<std::pair<const char*, QVariant>> stored;
    // What else the row's typing stored, where a grid's row spans two tables.
    std::function<void(const AppServerProcess&)> alsoStored = {};
    int trial = 2; // the trial the register window stands on
};

// A key typed in a window, where its focus is.
void keyIn(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QApplication::setActiveWindow(w->window());
    QWidget* at = QApplication::focusWidget();
    QTest::keyClick(at && at->window() == w->window() ? at : w, k, mods);
}

// A click on a page's tab, as a person changes the page.
void clickTab(QTabWidget* tabs, int index)
{
    QTabBar* bar = tabs->tabBar();
    QApplication::setActiveWindow(tabs->window());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    ASSERT_EQ(tabs->currentIndex(), index);
}

// A click on a tool bar's button for the command, as a person gives it with the mouse.
void clickToolButton(QMainWindow* w, const QString& action)
{
    for (auto* bar : w->findChildren<QToolBar*>())
        if (QWidget* b = bar->widgetForAction(static_cast<TfrmMain*>(w)->action(action)); b && b->isVisible()) {
            QApplication::setActiveWindow(w);
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no tool button for " << action.toStdString();
}

// The treatment picker as a person uses it to add a product: a click on its first product and
// Enter, then it is closed.
int pickFirstProduct(QDialog* d)
{
    auto* picker = qobject_cast<TfrmNorm03_06*>(d);
    EXPECT_NE(picker, nullptr);
    if (!picker) return int(QDialog::Rejected);
    picker->show();
    picker->activate();
    for (TFieldGrid* g : picker->findChildren<TFieldGrid*>())
        if (g->isVisible()) {
            clickCell(g, g->model()->index(0, 0));
            keyIn(g, Qt::Key_Return);
            break;
        }
    return dialogClosed(picker, int(QDialog::Rejected));
}

// Hosts and groups: "Tilføj" in their window, the walk, then "Luk". The new row is named by its name.
Opener unitList(const char* action, const QString& name)
{
    return [action, name](TfrmMain* w, const Walk& walk, std::pair<QString, QVariant>* walked) {
        *walked = {QStringLiteral("navn"), name};
        setDialogRunner([&walk, name](QDialog* d) -> int {
            auto* u = static_cast<TUnitListDialog*>(d);
            u->show();
            QApplication::setActiveWindow(u);
            // "Tilføj" clicked; what is typed at once goes into the new row.
            QTest::mouseClick(u->findChild<QPushButton*>(QStringLiteral("btnTilfoej")), Qt::LeftButton);
            ClientDataSet* ds = u->grid->fieldModel()->dataSet();
            EXPECT_GE(ds->newRecordRow(), 0) << "no new row";
            walk(
                u->grid,
                [ds, name] {
                    return ds->newRecordRow() >= 0 ? ds->newRecordRow() : rowOf(ds, QStringLiteral("NAVN"), name);
                },
                QString());
            EXPECT_TRUE(u->isVisible()) << "Enter closed the window";
            QTest::mouseClick(u->findChild<QPushButton*>(QStringLiteral("btnLuk")), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        w->action(QLatin1String(action))->trigger();
        setDialogRunner({});
    };
}

// Basic treatments: the tool bar's "+" opens the picker; Enter adds its first fertiliser, and it
// closes; the new row's date is clicked.
void basicTreatments(TfrmMain* w, const Walk& walk, std::pair<QString, QVariant>* walked)
{
    clickTab(w->pgcMain, pgGrundbeh);
    auto* gb = static_cast<TframeGrundbeh*>(w->frame(pgGrundbeh));
    setDialogRunner(pickFirstProduct);
    clickToolButton(w, QStringLiteral("acAdd"));
    setDialogRunner({});
    ClientDataSet* m = w->dtm()->cdMarkbeh();
    const QVariant id = m->fieldByName(QStringLiteral("id")).value();
    *walked = {QStringLiteral("lsnnr"), m->fieldByName(QStringLiteral("LSNNR")).value()};
    const auto row = [m, id] { return rowOf(m, QStringLiteral("id"), id); };
    clickCell(gb->grMarkbeh,
              gb->grMarkbeh->model()->index(row(), gb->grMarkbeh->fieldModel()->columnOf(QStringLiteral("DATO"))));
    walk(gb->grMarkbeh, row, QString());
    clickTab(w->pgcMain, pgList); // leaving the page saves
}

// Trial treatments: "Rediger behandlinger" ticked, a dose added to the second time of level 1 (a
// time without one) in the picker, whose Enter adds its first product; the time's row is then the
// dose's row, and it is walked: the date of the time and the dose's amount.
void trialTreatments(TfrmMain* w, const Walk& walk, std::pair<QString, QVariant>* walked)
{
    clickTab(w->pgcMain, pgForsbeh);
    auto* page = static_cast<TframeForsbeh*>(w->frame(pgForsbeh));
    QTest::mouseClick(page->chkEditBehandlinger, Qt::LeftButton);
    ASSERT_TRUE(page->chkEditBehandlinger->isChecked());
    ClientDataSet* fb = w->dtm()->cdFb();
    const auto doses = [fb] {
        QSet<int> ids;
        const int at = fb->findField(QStringLiteral("forsdos_id"))->index();
        for (int r = 0; r < fb->viewRowCount(); ++r)
            if (!fb->valueAt(r, at).isNull()) ids.insert(fb->valueAt(r, at).toInt());
        return ids;
    };
    const QSet<int> before = doses();
    const int time = rowOf(fb, QStringLiteral("forsbeh_id"), 202);
    ASSERT_GE(time, 0);
    TFieldGrid* g = page->grFb;
    clickCell(g, g->model()->index(time, g->fieldModel()->columnOf(QStringLiteral("DATO"))));
    setDialogRunner(pickFirstProduct);
    w->action(QStringLiteral("acAddForsdos"))->trigger(); // from the menu
    setDialogRunner({});
    const QSet<int> added = doses() - before;
    ASSERT_EQ(added.size(), 1) << "the picker added no dose";
    const int dose = *added.cbegin();
    *walked = {QStringLiteral("mgd"), 63};
    const auto row = [fb, dose] { return rowOf(fb, QStringLiteral("forsdos_id"), dose); };
    ASSERT_EQ(fb->valueAt(row(), fb->findField(QStringLiteral("forsbeh_id"))->index()).toInt(), 202);
    clickCell(g, g->model()->index(row(), g->fieldModel()->columnOf(QStringLiteral("DATO"))));
    walk(g, row, QString());
    clickTab(w->pgcMain, pgList); // leaving the page saves
}

// The activities' picker as a person names an own activity in it.
std::function<int(QDialog*)> ownActivity(const QString& name)
{
    return [name](QDialog* d) -> int {
        auto* picker = qobject_cast<TfrmNorm13*>(d);
        EXPECT_NE(picker, nullptr);
        if (!picker) return int(QDialog::Rejected);
        picker->btnEnteryourself->setChecked(true);
        QTest::keyClicks(picker->edtFind, name);
        picker->accept();
        return dialogClosed(picker, int(QDialog::Accepted));
    };
}

// The weekly plan, its tab clicked (shown by the person's setting).
TframeUgeplan* weeklyPlanPage(TfrmMain* w)
{
    w->pgcMain->setTabVisible(pgUgeplan, true);
    clickTab(w->pgcMain, pgUgeplan);
    return static_cast<TframeUgeplan*>(w->frame(pgUgeplan));
}

// Weekly plan: Ctrl+O opens the activities' picker, an own activity is named there; then its row,
// typed at once.
void weeklyPlan(TfrmMain* w, const Walk& walk, std::pair<QString, QVariant>* walked)
{
    const QString name = QStringLiteral("Walk aktivitet");
    *walked = {QStringLiteral("mtbet"), name};
    TframeUgeplan* up = weeklyPlanPage(w);
    setDialogRunner(ownActivity(name));
    keyIn(w, Qt::Key_O, Qt::ControlModifier);
    setDialogRunner({});
    ClientDataSet* a = w->dtm()->cdAktivitet();
    const int row = rowOf(a, QStringLiteral("MtBet"), name);
    ASSERT_GE(row, 0);
    const QVariant id = a->valueAt(row, a->fieldByName(QStringLiteral("id")).index());
    walk(
        up->grAktivitet, [a, id] { return rowOf(a, QStringLiteral("id"), id); }, QString());
    clickTab(w->pgcMain, pgList);
}

// Weekly plan, an activity there (trial 3's own "Ved høst"): its planned date clicked.
void weeklyPlanRow(TfrmMain* w, const Walk& walk, std::pair<QString, QVariant>* walked)
{
    TframeUgeplan* up = weeklyPlanPage(w);
    ClientDataSet* a = w->dtm()->cdAktivitet();
    const int row = rowOf(a, QStringLiteral("MtBet"), QStringLiteral("Ved høst"));
    ASSERT_GE(row, 0);
    const QVariant id = a->valueAt(row, a->fieldByName(QStringLiteral("id")).index());
    *walked = {QStringLiteral("id"), id};
    TFieldGrid* g = up->grAktivitet;
    clickCell(g, g->model()->index(row, g->fieldModel()->columnOf(QStringLiteral("PlanDato"))));
    walk(
        g, [a, id] { return rowOf(a, QStringLiteral("id"), id); }, QString());
    clickTab(w->pgcMain, pgList);
}

// The measurement page, its tab clicked, and the parameter's node clicked in the tree (its time
// opened); the rows are there when the person has waited for them.
TframeMaalparm* measurementPage(TfrmMain* w, int parm)
{
    clickTab(w->pgcMain, pgMaalparm);
    auto* mp = static_cast<TframeMaalparm*>(w->frame(pgMaalparm));
    QTreeWidgetItem* node = mp->itemOfParm(parm);
    EXPECT_TRUE(node);
    if (!node) return nullptr;
    QTreeWidget* tv = mp->tvMaalparm;
    tv->scrollToItem(node);
    QCoreApplication::processEvents(); // the opened time's rows laid out
    QTest::mouseClick(tv->viewport(), Qt::LeftButton, Qt::NoModifier, tv->visualItemRect(node).center());
    EXPECT_EQ(tv->currentItem(), node);
    mp->flushGridLoad();
    return mp;
}

// Measurement values: parameter 10's plots on trial 2; a click on the value cell of the second
// plot to be measured, the walk from its first column with Enter, then the page left (which saves).
void plotValues(TfrmMain* w, const Walk& walk, std::pair<QString, QVariant>* walked)
{
    TframeMaalparm* mp = measurementPage(w, 10);
    ASSERT_TRUE(mp);
    ASSERT_TRUE(mp->registry() && mp->registry()->Count() == 1);
    TDBGrid* g = mp->grParcmaal;
    ASSERT_TRUE(g->isVisible());
    auto* shown = static_cast<dataset::ClientDataSetModel*>(g->sourceModel());
    ClientDataSet* ds = shown->dataSet();
    const QString valueField = mp->registry()->Items(0).ValueField->fieldName();
    const dataset::Field& intnr = ds->fieldByName(QStringLiteral("INTNR"));
    const int row = rowOf(ds, QStringLiteral("INTNR"), 2); // plot 2: measured, no outlier
    ASSERT_GE(row, 0);
    const QVariant plot = ds->valueAt(row, intnr.index());
    *walked = {QStringLiteral("intnr"), plot};
    clickCell(g, g->model()->index(row, shown->columnOf(valueField)));
    walk(
        g, [ds, plot] { return rowOf(ds, QStringLiteral("INTNR"), plot); }, valueField);
    clickTab(w->pgcMain, pgList);
}

// The trial plan's pages, on plan 4 of unit 11 in 2026: the product picker adds what is named,
// as a person's choice in it would.
struct PlanPage {
    PlanPage()
    {
        tp.connectTrialPlan();
        tp.ChangeTvknr(11);
        tp.ChangeHostaar(QStringLiteral("2026"));
        tp.ChangeFagomraade(2);
        EXPECT_TRUE(tp.gotoPlan(4));
        tp.openNormTables();
        picker = tpProductPicker();
    }
    ~PlanPage() { tpProductPicker() = picker; }
    TdtmTrialPlan tp;
    std::function<QString(const TpPickerRequest&)> picker;
};

// The plan window around a page, as far as the keyboard goes: the page, and after it the window's
// other controls (a field stands for them), where Tab at a grid's end goes on to.
struct PlanWindow {
    PlanWindow()
    {
        auto* l = new QVBoxLayout(&window);
        next = new QLineEdit(&window);
        l->addWidget(next);
    }
    void hold(QWidget* page)
    {
        page->setParent(&window);
        static_cast<QVBoxLayout*>(window.layout())->insertWidget(0, page, 1);
        window.resize(1200, 700);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    QWidget window;
    QLineEdit* next = nullptr;
};

// The plan's basic treatments: "Tilføj" adds a fertiliser in the picker; its row is walked, then
// the page is left (which saves).
void planBasicTreatments(TfrmMain*, const Walk& walk, std::pair<QString, QVariant>* walked)
{
    PlanPage plan;
    tpProductPicker() = [](const TpPickerRequest& r) {
        r.opener->addToBehandling(QStringLiteral("030001"));
        return QString();
    };
    PlanWindow host;
    TframeGrundbehp page(plan.tp);
    page.initFrame(false);
    host.hold(&page);
    ClientDataSet* g = plan.tp.cdGrundbehp();
    ASSERT_TRUE(page.runCommand(QStringLiteral("acAdd")));
    *walked = {QStringLiteral("mgd"), 137};
    // The row just added is current; its amount is clicked.
    clickCell(page.grGrundbehp, page.model()->index(g->recNo() - 1, page.model()->columnOf(QStringLiteral("MGD"))));
    walk(
        page.grGrundbehp, [g] { return g->recNo() - 1; }, QString());
    EXPECT_TRUE(page.validateFrame());
}

// The plan's basic treatments, the first row there (another row below it): its amount typed over.
void planBasicTreatmentRow(TfrmMain*, const Walk& walk, std::pair<QString, QVariant>* walked)
{
    PlanPage plan;
    PlanWindow host;
    TframeGrundbehp page(plan.tp);
    page.initFrame(false);
    host.hold(&page);
    ClientDataSet* g = plan.tp.cdGrundbehp();
    ASSERT_GE(g->recordCount(), 2);
    const QVariant id = g->valueAt(0, g->fieldByName(QStringLiteral("id")).index());
    *walked = {QStringLiteral("mgd"), 31};
    clickCell(page.grGrundbehp, page.model()->index(0, 1));
    walk(
        page.grGrundbehp, [g, id] { return rowOf(g, QStringLiteral("id"), id); }, QString());
    EXPECT_TRUE(page.validateFrame());
}

// The plan's trial treatments: on the first time of the second treatment, "Tilføj behandlinger"
// adds a product in the picker; the new dose's row is walked, then the page is left (which saves).
void planTrialTreatments(TfrmMain*, const Walk& walk, std::pair<QString, QVariant>* walked)
{
    PlanPage plan;
    tpProductPicker() = [](const TpPickerRequest& r) {
        r.opener->addToBehandling(QStringLiteral("050002"));
        return QString();
    };
    TframeForsbehp page(plan.tp);
    page.initFrame(false);
    page.show();
    QApplication::setActiveWindow(&page);
    ClientDataSet* fb = plan.tp.cdFb();
    const TpFbTime time = tpFactorTree(*fb).at(1).times.at(0);
    const int doses = int(time.doses.size());
    ASSERT_TRUE(fb->locate(QStringLiteral("forsbehp_id"), time.id));
    clickCell(page.grFb, page.model()->index(fb->recNo() - 1, 8));
    ASSERT_TRUE(page.runCommand(QStringLiteral("acAddForsdos")));
    const TpFbTime after = tpFactorTree(*fb).at(1).times.at(0);
    ASSERT_EQ(int(after.doses.size()), doses + 1);
    const int dose = after.doses.last().id;
    *walked = {QStringLiteral("mgd"), 63};
    const auto row = [fb, dose] { return rowOf(fb, QStringLiteral("forsdosp_id"), dose); };
    ASSERT_GE(row(), 0);
    clickCell(page.grFb, page.model()->index(row(), 9));
    walk(page.grFb, row, QString());
    EXPECT_TRUE(page.validateFrame());
}

} // namespace

TEST_F(GridWalk, EveryEditableGridTakesARowTypedByTheKeyboardAndChangesNoOther)
{
    SettingsStore& s = SettingsStore::user();
    s.writeString(QStringLiteral("FormSetup"), QStringLiteral("base"), QStringLiteral("11"));
    s.writeString(QStringLiteral("FormSetup"), QStringLiteral("hostaar"), QStringLiteral("2025"));

    const WalkCase cases[] = {
        {"trial hosts",
         "forsvrt",
         "tvk_nr = 11",
         unitList("acForsVrt", QStringLiteral("Grete Walk")),
         {{"NAVN", "Grete Walk"},
          {"ADR1", "Bakkevej 3"},
          {"ADR2", "Lunde"},
          {"POSTNR", "5000"},
          {"TLFNR", "12345678"},
          {"mobiltlf", "87654321"},
          {"email", "grete@walk.dk"}},
         Qt::Key_Tab,
         true,
         {{"adr1", "Bakkevej 3"},
          {"adr2", "Lunde"},
          {"postnr", "5000"},
          {"tlfnr", "12345678"},
          {"mobiltlf", "87654321"},
          {"email", "grete@walk.dk"},
          {"aktiv", "Ja"}}},
        {"trial groups",
         "forsoegsgrupper",
         "Tvk_nr = 11",
         unitList("acFsGruppe", QStringLiteral("Ager walk")), // sorted first: other groups below it
         {{"NAVN", "Ager walk"}},
         Qt::Key_Tab,
         true,
         {}},
        {"basic treatments",
         "markbeh",
         "kardex_id = 2",
         basicTreatments,
         {{"DATO", "15.04.2025"}, {"MGD", "150"}},
         Qt::Key_Tab,
         true,
         {{"dato", "2025-04-15"}, {"mgd", 150.0}, {"omfang", "350003"}}},
        {"trial treatments",
         "forsdos",
         "kardex_id = 2",
         trialTreatments,
         {{"DATO", "20.05.2025"}, {"forsdos_mgd", "63"}},
         Qt::Key_Tab,
         true,
         {{"forsbeh_id", 202}, {"mgd", 63.0}},
         [](const AppServerProcess& server) {
             const Rows times = storedRows(server, QStringLiteral("forsbeh"), QStringLiteral("kardex_id = 2"));
             EXPECT_TRUE(times.value(QStringLiteral("202"))
                             .value(QStringLiteral("dato"))
                             .toString()
                             .startsWith(QStringLiteral("2025-05-20")))
                 << "the time's date: "
                 << times.value(QStringLiteral("202")).value(QStringLiteral("dato")).toString().toStdString();
         }},
        {"weekly plan",
         "aktivitet",
         "kardex_id = 2 and Type = 'A'", // own activities (the page adds the plan's when entered)
         weeklyPlan,
         {{"Tekst", "Walk tekst"}},
         Qt::Key_Tab,
         true,
         {{"tekst", "Walk tekst"}, {"status", "Planlagt"}}},
        {"weekly plan, an activity there",
         "aktivitet",
         "kardex_id = 3",
         weeklyPlanRow,
         {{"PlanDato", "15.04.2026"}, {"UgeFlyt", "1"}, {"Tekst", "Walk tekst"}},
         Qt::Key_Tab,
         false,
         {{"plandato", "2026-04-15"}, {"ugeflyt", 1.0}, {"tekst", "Walk tekst"}, {"status", "Planlagt"}},
         {},
         3},
        {"measurement values",
         "parcmaal",
         "maalparm_id = 10",
         plotValues,
         {{"value", "22,4"}},
         Qt::Key_Return,
         false,
         {{"vaerdi", 22.4}, {"outlayer", "0"}}},
        {"plan basic treatments",
         "grundbehp",
         "planid_id = 4",
         planBasicTreatments,
         {{"MGD", "137"}},
         Qt::Key_Tab,
         true,
         {{"lsnnr", "030001"}, {"mgd", 137.0}}},
        {"plan basic treatments, a row there",
         "grundbehp",
         "planid_id = 4",
         planBasicTreatmentRow,
         {{"MGD", "31"}},
         Qt::Key_Tab,
         false,
         {{"mgd", 31.0}}},
        {"plan trial treatments",
         "forsdosp",
         "forsbehp_id in (select f.id from forsbehp f join ledtxtp l on f.ledtxtp_id = l.id where l.planid_id = 4)",
         planTrialTreatments,
         {{"forsdosp_mgd", "63"}},
         Qt::Key_Tab,
         true,
         {{"lsnnr", "050002"}, {"mgd", 63.0}}},
    };

    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Rows before = storedRows(m_server, QLatin1String(c.table), QLatin1String(c.scope));
        std::pair<QString, QVariant> walked;
        {
            auto* w = new TfrmMain;
            const auto closeWindow = qScopeGuard([w] { delete w; });
            w->show();
            QApplication::setActiveWindow(w);
            w->tmStartupTimer();
            ASSERT_TRUE(w->dtm()->cdKardex()->locate(QStringLiteral("id"), c.trial));
            c.open(
                w,
                [&c](QTableView* g, std::function<int()> row, const QString& valueField) {
                    Typed typed = c.typed;
                    for (auto& [field, text] : typed)
                        if (field == QLatin1String("value")) field = valueField;
                    walkRow(g, typed, c.step, row);
                },
                &walked);
        }
        EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
        m_prompt.asked.clear();
        const Rows after = storedRows(m_server, QLatin1String(c.table), QLatin1String(c.scope));
        QStringList hits;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (it.value().value(walked.first).toString() == walked.second.toString()) hits << it.key();
        ASSERT_EQ(hits.size(), 1) << walked.first.toStdString() << " = " << walked.second.toString().toStdString()
                                  << ": " << hits.join(u' ').toStdString();
        const QString key = hits.first();
        EXPECT_EQ(before.contains(key), !c.adds);
        const QVariantMap row = after.value(key);
        for (const auto& [column, value] : c.stored) {
            if (value.typeId() == QMetaType::Double)
                EXPECT_DOUBLE_EQ(row.value(QLatin1String(column)).toDouble(), value.toDouble()) << column;
            else
                EXPECT_TRUE(row.value(QLatin1String(column)).toString().startsWith(value.toString()))
                    << column << ": " << row.value(QLatin1String(column)).toString().toStdString();
        }
        if (c.alsoStored) c.alsoStored(m_server);
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (it.key() != key) {
                EXPECT_TRUE(before.contains(it.key())) << "another new row " << it.key().toStdString();
            }
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() != key) {
                EXPECT_EQ(after.value(it.key()), it.value()) << "row " << it.key().toStdString() << " changed";
            }
        }
    }
}

// The first keys typed straight after a command land in the row the person sees, or are refused in
// words: an activity added by the tool bar's "+", a parameter activated from the tree, a value
// cell's parameter approved with Ctrl+G.
TEST_F(GridWalk, TheFirstKeysAfterACommandLandInTheRowShownOrAreRefusedInWords)
{
    SettingsStore& s = SettingsStore::user();
    s.writeString(QStringLiteral("FormSetup"), QStringLiteral("base"), QStringLiteral("11"));
    s.writeString(QStringLiteral("FormSetup"), QStringLiteral("hostaar"), QStringLiteral("2025"));
    const auto window = [] {
        auto* w = new TfrmMain;
        w->show();
        QApplication::setActiveWindow(w);
        w->tmStartupTimer();
        EXPECT_TRUE(w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
        return w;
    };
    const auto stored = [this](const QString& sql) { return m_server.storedValue(sql, {}); };

    {
        SCOPED_TRACE("the weekly plan's \"+\" on the tool bar");
        TfrmMain* w = window();
        const auto closeWindow = qScopeGuard([w] { delete w; });
        weeklyPlanPage(w);
        setDialogRunner(ownActivity(QStringLiteral("Nyt2")));
        clickToolButton(w, QStringLiteral("acAdd"));
        setDialogRunner({});
        EXPECT_EQ(w->currentPage(), int(pgUgeplan));
        typeText(QStringLiteral("Efter plus"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(w->currentPage(), int(pgUgeplan)) << "the keys went to the tab bar";
        clickTab(w->pgcMain, pgList); // leaving the page saves
        EXPECT_EQ(stored(QStringLiteral("select Tekst from aktivitet where MtBet = 'Nyt2'")).toString(),
                  QStringLiteral("Efter plus"));
    }
    {
        SCOPED_TRACE("a parameter activated by Enter in the tree");
        TfrmMain* w = window();
        const auto closeWindow = qScopeGuard([w] { delete w; });
        TframeMaalparm* mp = measurementPage(w, 12); // created, not activated
        ASSERT_TRUE(mp);
        setDialogRunner([](QDialog* d) {
            auto* data = static_cast<TfrmMpData*>(d);
            data->show();
            QApplication::setActiveWindow(data);
            if (data->edtMaalflad->isVisible()) { // the measured area, where the parameter asks for one
                QTest::mouseClick(data->edtMaalflad, Qt::LeftButton);
                QTest::keyClicks(data->edtMaalflad, QStringLiteral("15"));
            }
            QTest::mouseClick(static_cast<TfrmMpData*>(d)->findChild<QPushButton*>(QStringLiteral("btnOK")),
                              Qt::LeftButton);
            return dialogClosed(d, d->result());
        });
        ASSERT_EQ(QApplication::focusWidget(), mp->tvMaalparm);
        QTest::keyClick(mp->tvMaalparm, Qt::Key_Return);
        setDialogRunner({});
        TDBGrid* g = mp->grParcmaal;
        ASSERT_TRUE(inGrid(g)) << focusName();
        ClientDataSet* ds = static_cast<dataset::ClientDataSetModel*>(g->sourceModel())->dataSet();
        ASSERT_TRUE(g->currentIndex().isValid());
        const QVariant plot = ds->valueAt(g->currentIndex().row(), ds->fieldByName(QStringLiteral("INTNR")).index());
        typeText(QStringLiteral("5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        clickTab(w->pgcMain, pgList);
        EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
        EXPECT_DOUBLE_EQ(
            stored(
                QStringLiteral("select VAERDI from parcmaal where maalparm_id = 12 and INTNR = %1").arg(plot.toInt()))
                .toDouble(),
            5.0);
        m_prompt.asked.clear();
    }
    {
        SCOPED_TRACE("a value cell's parameter approved with Ctrl+G");
        TfrmMain* w = window();
        const auto closeWindow = qScopeGuard([w] { delete w; });
        TframeMaalparm* mp = measurementPage(w, 10);
        ASSERT_TRUE(mp);
        TDBGrid* g = mp->grParcmaal;
        auto* shown = static_cast<dataset::ClientDataSetModel*>(g->sourceModel());
        ClientDataSet* ds = shown->dataSet();
        const int row = rowOf(ds, QStringLiteral("INTNR"), 2);
        ASSERT_GE(row, 0);
        clickCell(g, g->model()->index(row, shown->columnOf(mp->registry()->Items(0).ValueField->fieldName())));
        const QString value = QStringLiteral("select VAERDI from parcmaal where maalparm_id = 10 and INTNR = 2");
        const QVariant before = stored(value);
        keyIn(w, Qt::Key_G, Qt::ControlModifier);
        ASSERT_EQ(stored(QStringLiteral("select MP_OK from maalparm where id = 10")).toString(), QStringLiteral("Ja"));
        m_prompt.asked.clear();
        typeText(QStringLiteral("6"));
        ASSERT_EQ(m_prompt.asked.size(), 1) << "the key went nowhere";
        EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("godkendt"), Qt::CaseInsensitive))
            << m_prompt.asked.first().text.toStdString();
        m_prompt.asked.clear();
        clickTab(w->pgcMain, pgList);
        EXPECT_EQ(stored(value), before);
        EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    }
}
