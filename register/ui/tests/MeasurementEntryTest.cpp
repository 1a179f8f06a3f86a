// Typing measurements as a person does, offscreen against a real server: the value typed
// into the last cell of a grid and ended with Enter is stored, the focus stays in the grid
// and no dialog opens from the key; a text that is no number is refused naming its column;
// the header's stage list drops down when it is entered.
#include "AppServerProcess.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "ClientFolders.h"
#include "Config.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "FieldGrid.h"
#include "FrameGrundbeh.h"
#include "LookupHandler.h"
#include "MaalparmDialogs.h"
#include "MaalparmFrame.h"
#include "MaalparmLogic.h"
#include "MainWindow.h"
#include "NodeDataHandler.h"
#include "PageFrames.h"
#include "PersonTyping.h"
#include "RecoveredChanges.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterWindowFixture.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "ValueDelegate.h"
#include "ValueFormat.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

class MeasurementEntry : public fennaro::testing::RegisterWindowFixture {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Danish, QLocale::Denmark)); // "72,4" as a Danish person types it
        ASSERT_NO_FATAL_FAILURE(startServer());
        TConfig::FreeInstance();
        startServices();
        refuseValuesAsTheProgramDoes();
        // A dialog that opens is counted and cancelled.
        setDialogRunner([this](QDialog* d) {
            m_dialogs << d->metaObject()->className();
            return int(QDialog::Rejected);
        });
    }

    // bent's register window (unit 11, 2025) on trial 2's measurement page.
    TframeMaalparm* openPage(const QString& language = QString(), const QString& user = QStringLiteral("bent"))
    {
        signIn(user, language);
        openWindow(fennaro::testing::kRegisterUnit11, QStringLiteral("2025"), true);
        EXPECT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
        m_w->pgcMain->setCurrentIndex(pgMaalparm);
        EXPECT_EQ(m_w->currentPage(), int(pgMaalparm));
        return static_cast<TframeMaalparm*>(m_w->frame(pgMaalparm));
    }

    QStringList m_dialogs;
};

// The grid of the selected parameter's level.
TDBGrid* gridOf(TframeMaalparm* mp, QChar level)
{
    return level == u'P' ? mp->grParcmaal : level == u'L' ? mp->grLedmaal : mp->grForsmaal;
}

// A click on a grid's cell, once it is scrolled into sight (rows just read are laid out first): a
// press beside the rows shown gives the grid no focus.
void clickMeasurementCell(QTableView* grid, const QModelIndex& cell)
{
    ASSERT_TRUE(cell.isValid());
    ASSERT_TRUE(QTest::qWaitFor([grid, &cell] {
        grid->scrollTo(cell);
        return grid->viewport()->rect().contains(grid->visualRect(cell).center());
    })) << "the cell does not come into sight";
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(cell).center());
    ASSERT_EQ(grid->currentIndex(), cell);
}

bool focusIn(const QWidget* w)
{
    const QWidget* at = QApplication::focusWidget();
    return at && (at == w || w->isAncestorOf(at));
}

// The window active as the window system makes it when the person clicks on it or a dialog over it
// closes: asked of the window system, then waited for.
void measurementActivate(QWidget* w)
{
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w)) << w->metaObject()->className();
}

// A press and its release 100 ms later, as a person clicks, through the window as the window system
// hands them over: the focus follows the press, and a right press opens the menu under it.
void measurementClick(QWidget* w, const QPoint& at, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* top = w->window();
    QPointer<QWindow> handle = top->windowHandle();
    ASSERT_TRUE(handle);
    const QPoint p = w->mapTo(top, at);
    QTest::mousePress(handle, button, mods, p);
    QTest::qWait(100); // the person's finger on the button; events go on meanwhile
    if (handle) QTest::mouseRelease(handle, button, mods, p);
    QCoreApplication::processEvents();
}

// A click on the parameter's node in the tree (its time opened), with Ctrl to add it to the
// selection; the rows are there when the person has waited for them.
void clickMeasurementNode(TframeMaalparm* mp, int parm, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTreeWidgetItem* node = mp->itemOfParm(parm);
    ASSERT_TRUE(node);
    QTreeWidget* tv = mp->tvMaalparm;
    tv->scrollToItem(node);
    QCoreApplication::processEvents(); // the opened time's rows laid out
    ASSERT_NO_FATAL_FAILURE(measurementClick(tv->viewport(), tv->visualItemRect(node).center(), Qt::LeftButton, mods));
    mp->flushGridLoad();
}

// A click on a node of the measurement tree.
void clickNode(QTreeWidget* tree, QTreeWidgetItem* node)
{
    ASSERT_NE(node, nullptr);
    tree->scrollToItem(node); // opens its time, as the person does who looks for it
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(measurementClick(tree->viewport(), tree->visualItemRect(node).center()));
}

// The tree's own menu opened with a right click on the parameter's node, and the command chosen in it
// with a click; false when the menu does not hold it or it is not enabled there.
bool measurementChooseFromNodeMenu(TframeMaalparm* mp, int parm, QAction* command)
{
    QTreeWidgetItem* node = mp->itemOfParm(parm);
    if (!node || !command) return false;
    QTreeWidget* tv = mp->tvMaalparm;
    tv->scrollToItem(node);
    QCoreApplication::processEvents();
    measurementClick(tv->viewport(), tv->visualItemRect(node).center(), Qt::RightButton);
    QMenu* menu = nullptr;
    if (!QTest::qWaitFor(
            [&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }))
        return false;
    if (!menu->actions().contains(command) || !command->isEnabled()) {
        menu->close();
        return false;
    }
    measurementClick(menu, menu->actionGeometry(command).center());
    return QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; });
}

// A click into a text field near its left edge, where the text is, not on a button it carries.
void measurementClickIntoField(QWidget* field)
{
    measurementClick(field, QPoint(6, field->height() / 2));
}

// The grid's own menu, opened as a person opens it: a right click on the cell; the menu shown.
QMenu* measurementCellMenu(QTableView* grid, const QModelIndex& cell)
{
    if (!QTest::qWaitFor([grid, &cell] {
            grid->scrollTo(cell);
            return grid->viewport()->rect().contains(grid->visualRect(cell).center());
        }))
        return nullptr;
    measurementClick(grid->viewport(), grid->visualRect(cell).center(), Qt::RightButton);
    QMenu* menu = nullptr;
    const bool shown = QTest::qWaitFor(
        [&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; });
    return shown ? menu : nullptr;
}

// Tab pressed until the focus is in the target, as a person moves through a form; a list that drops
// down as it is entered is closed with Esc and passed. False when the target is not reached.
bool measurementTabTo(const QWidget* target, int most = 12)
{
    for (int tabs = 0; tabs < most && !focusIn(target); ++tabs) {
        if (!fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_Tab)})) return false;
        if (QApplication::activePopupWidget()) {
            if (!fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_Escape)})) return false;
            if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; })) return false;
        }
    }
    return focusIn(target);
}

// A text typed key by key, where the focus is (the first key opens a cell's editor).
void typeKeys(const QString& text)
{
    for (const QChar ch : text)
        QTest::keyClicks(QApplication::focusWidget(), QString(ch));
}

// The view row of the treatment level (its LF1), found without moving the rows' cursor.
int rowOf(const ClientDataSet* g, int lf1)
{
    for (int r = 0; r < g->viewRowCount(); ++r)
        if (g->valueAt(r, g->fieldByName(QStringLiteral("LF1")).index()).toInt() == lf1) return r;
    return -1;
}

// The grid's value columns in the order shown, with the parameter each shows.
QList<std::pair<int, int>> valueColumns(TframeMaalparm* mp, TDBGrid* grid)
{
    auto* shown = static_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
    QList<std::pair<int, int>> cols;
    const QHeaderView* h = grid->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (h->isSectionHidden(c)) continue;
        if (const TNodeDataInfo* e = mp->registry()->ItemsByValueField(shown->fieldAt(c)))
            cols.append({c, e->Mp->Maalparm_ID});
    }
    return cols;
}

} // namespace

// Enter on the last value cell of each grid: the value is stored, nothing else happens,
// also when Enter is pressed once more on the closed cell.
TEST_F(MeasurementEntry, EnterOnTheLastValueStoresItAndOpensNothing)
{
    const struct {
        int parm;
        QChar level;
        const char* typed; // after the first key, which opens the editor
        double expected;
        const char* stored; // the value on the server, of the row typed into
    } cases[] = {
        {10, u'P', "22,4", 22.4, "select VAERDI from parcmaal where maalparm_id = 10 and INTNR = %1"},
        {2, u'L', "22,4", 22.4, "select VAERDI from ledmaal where maalparm_id = 2 and LF1 = %1"},
        {3, u'F', "12.08.2025", double(dayNumberFromDate(QDate(2025, 8, 12))),
         "select VAERDI from forsmaal where maalparm_id = 3 and %1 = %1"},
    };
    TframeMaalparm* mp = openPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parm);
        QTreeWidgetItem* node = mp->itemOfParm(c.parm);
        ASSERT_TRUE(node);
        ASSERT_NO_FATAL_FAILURE(clickNode(mp->tvMaalparm, node));
        mp->flushGridLoad();
        ASSERT_TRUE(mp->registry() && mp->registry()->Count() == 1);
        TDBGrid* grid = gridOf(mp, c.level);
        ASSERT_TRUE(grid->isVisible());
        auto* shown = static_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
        ClientDataSet* g = shown->dataSet();
        const dataset::Field* vf = mp->registry()->Items(0).ValueField;
        // The last row that takes a value.
        int row = g->recordCount();
        for (; row > 0; --row) {
            g->setRecNo(row);
            if (maalparm::rowToBeMeasured(*g, false) && maalparm::rowIsOrdinary(*g)) break;
        }
        ASSERT_GT(row, 0);
        const QString key = c.level == u'P'   ? g->fieldByName(QStringLiteral("INTNR")).asString()
                            : c.level == u'L' ? g->fieldByName(QStringLiteral("LF1")).asString()
                                              : QStringLiteral("1");
        const QModelIndex cell = grid->model()->index(row - 1, shown->columnOf(vf->fieldName()));
        m_dialogs.clear();
        m_prompt.asked.clear();
        ASSERT_NO_FATAL_FAILURE(clickMeasurementCell(grid, cell));
        const QString typed = QString::fromUtf8(c.typed);
        QTest::keyClicks(grid, QString(typed.front()));
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, typed.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // Enter once more, on the cell now closed.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : grid, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_dialogs.isEmpty()) << m_dialogs.join(u',').toStdString();
        EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
        EXPECT_EQ(mp->tvMaalparm->selectedItems(), QList<QTreeWidgetItem*>{node});
        EXPECT_TRUE(grid->hasFocus() || grid->isAncestorOf(QApplication::focusWidget()))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
        // Saved with the next selection, as the page saves.
        ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 1));
        EXPECT_DOUBLE_EQ(server(QString::fromLatin1(c.stored).arg(key)).toDouble(), c.expected);
    }
}

// A text that is no number, or no date in a date column, is refused naming the column it was typed
// into, in the session's language; the editor keeps it.
TEST_F(MeasurementEntry, ARefusedValueNamesItsColumnInTheSessionsLanguage)
{
    const struct {
        const char* language;
        int parm;
        QChar level;
        const char* typed;
        const char* message; // %1 the column, %2 the text
    } cases[] = {
        {"", 10, u'P', "12x", "\"%2\" er ikke et gyldigt tal i feltet \"%1\"."},
        {"sv", 10, u'P', "12x", "\"%2\" är inte ett giltigt tal i fältet \"%1\"."},
        {"sv", 3, u'F', "32.13.2025", "\"%2\" är inte ett giltigt datum i fältet \"%1\". Datum skrivs som "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        delete m_w.data();
        TTranslator::instance().closeLanguageStrings();
        TLookupHandler::FreeInstance();
        TframeMaalparm* mp = openPage(QString::fromLatin1(c.language));
        QTreeWidgetItem* node = mp->itemOfParm(c.parm);
        ASSERT_TRUE(node);
        ASSERT_NO_FATAL_FAILURE(clickNode(mp->tvMaalparm, node));
        mp->flushGridLoad();
        TDBGrid* grid = gridOf(mp, c.level);
        auto* shown = static_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
        const dataset::Field* vf = mp->registry()->Items(0).ValueField;
        const QModelIndex cell = grid->model()->index(0, shown->columnOf(vf->fieldName()));
        m_prompt.asked.clear();
        ASSERT_NO_FATAL_FAILURE(clickMeasurementCell(grid, cell));
        const QString typed = QString::fromUtf8(c.typed);
        QTest::keyClicks(grid, typed.left(1));
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, typed.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_EQ(m_prompt.asked.size(), 1);
        const QString expected = QString::fromUtf8(c.message).arg(node->text(0).simplified(), typed);
        EXPECT_TRUE(m_prompt.asked[0].text.startsWith(expected)) << m_prompt.asked[0].text.toStdString();
        EXPECT_EQ(editor->text(), typed);
        QTest::keyClick(editor, Qt::Key_Escape);
    }
}

// The header's stage list drops down when it is entered from the keyboard.
TEST_F(MeasurementEntry, TheStageListDropsDownWhenEntered)
{
    TframeMaalparm* mp = openPage();
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 10));
    ASSERT_TRUE(mp->luMpStadium->isVisible() && mp->luMpStadium->isEnabled());
    ASSERT_GT(mp->luMpStadium->count(), 1);
    // A click into the date, then Tab to the stage.
    ASSERT_NO_FATAL_FAILURE(measurementClickIntoField(mp->edMpDate));
    ASSERT_TRUE(focusIn(mp->edMpDate));
    ASSERT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_Tab)}));
    EXPECT_TRUE(QTest::qWaitFor([mp] { return mp->luMpStadium->view()->isVisible(); }));
    ASSERT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_Escape)}));
    EXPECT_TRUE(QTest::qWaitFor([mp] { return !mp->luMpStadium->view()->isVisible(); }));
    EXPECT_TRUE(focusIn(mp->luMpStadium));
}

// The plot grid shows row, plot, replicate, plot without guards and treatment, then the values; without a
// grid the parameter's header stays at the top of the page.
TEST_F(MeasurementEntry, ThePlotGridsColumnsAndTheHeaderKeepTheirPlaces)
{
    TframeMaalparm* mp = openPage();
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 10));
    QHeaderView* h = mp->grParcmaal->horizontalHeader();
    QStringList titles;
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            titles << mp->grParcmaal->model()->headerData(logical, Qt::Horizontal).toString();
    }
    ASSERT_EQ(titles.size(), 6);
    EXPECT_EQ(titles.mid(0, 5), (QStringList{QStringLiteral("Række"), QStringLiteral("Parcel"), QStringLiteral("Gent"),
                                             QStringLiteral("Uden værn nr"), QStringLiteral("Led")}));
    EXPECT_EQ(titles.last(), mp->itemOfParm(10)->text(0));

    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 13)); // not carried out: the header without a grid
    m_w->resize(1200, 760);
    QCoreApplication::processEvents();
    ASSERT_TRUE(mp->pnMaalparm->isVisible());
    ASSERT_FALSE(mp->pnMaalinger->isVisible());
    EXPECT_LT(mp->pnMaalparm->height(), 200);
}

// The paste submenu of the tree's menu opens only while "Indsæt" may run: after a parameter was copied.
TEST_F(MeasurementEntry, ThePasteSubmenuFollowsItsCommand)
{
    TframeMaalparm* mp = openPage();
    QMenu* menu = m_w->popupMenu(QStringLiteral("popMaalparm"));
    ASSERT_TRUE(menu);
    QAction* holder = nullptr;
    for (QAction* a : menu->actions())
        if (a->menu() && a->data().toString() == u"acPaste") holder = a;
    ASSERT_TRUE(holder);
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 10));
    EXPECT_FALSE(m_w->action(QStringLiteral("acPaste"))->isEnabled());
    EXPECT_FALSE(holder->isEnabled());
    // Ctrl+C in the tree, then the other parameter clicked.
    ASSERT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_C, Qt::ControlModifier)}));
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 11));
    ASSERT_TRUE(m_w->action(QStringLiteral("acPaste"))->isEnabled());
    EXPECT_TRUE(holder->isEnabled());
}

// Activating a parameter with Enter in the tree leaves the focus in its value grid once the data
// dialog has closed, on a cell of the value column, so the values can be typed at once.
TEST_F(MeasurementEntry, ActivatingFromTheTreeLeavesTheFocusInTheGrid)
{
    TframeMaalparm* mp = openPage();
    QTreeWidgetItem* node = mp->itemOfParm(12); // created, not activated
    ASSERT_TRUE(node);
    // A click on the node puts the focus in the tree.
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 12));
    ASSERT_TRUE(mp->tvMaalparm->hasFocus());
    setDialogRunner([](QDialog* d) {
        auto* dlg = qobject_cast<TfrmMpData*>(d);
        if (!dlg) return int(QDialog::Rejected);
        // Shown and active as a modal dialog is: the window loses the focus meanwhile. The area
        // typed into its field, then OK clicked.
        dlg->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
        if (dlg->edtMaalflad->isVisible()) {
            measurementClickIntoField(dlg->edtMaalflad);
            EXPECT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_A, Qt::ControlModifier),
                                                        fennaro::testing::typed(QStringLiteral("15"))}));
        }
        auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("btnOK"));
        EXPECT_TRUE(ok);
        if (ok) measurementClick(ok, ok->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([dlg] { return !dlg->isVisible(); }));
        return dlg->result();
    });
    ASSERT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_Return)}));
    // The window system gives the window back its activation once the dialog has gone.
    m_w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_w));
    ASSERT_TRUE(mp->grParcmaal->isVisible());
    EXPECT_TRUE(mp->grParcmaal->hasFocus() || mp->grParcmaal->isAncestorOf(QApplication::focusWidget()))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    // No wait for the rows: a value typed at once lands in the current cell's row.
    ASSERT_TRUE(mp->registry() && mp->registry()->Count() == 1);
    const dataset::Field* vf = mp->registry()->Items(0).ValueField;
    auto* shown = static_cast<dataset::ClientDataSetModel*>(mp->grParcmaal->sourceModel());
    const QModelIndex cur = mp->grParcmaal->currentIndex();
    ASSERT_TRUE(cur.isValid()) << "no current cell";
    EXPECT_EQ(cur.column(), shown->columnOf(vf->fieldName()));
    m_prompt.asked.clear();
    ASSERT_TRUE(fennaro::testing::typeAsPerson(
        {fennaro::testing::typed(QStringLiteral("7")), fennaro::testing::press(Qt::Key_Return)}));
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    EXPECT_EQ(shown->dataSet()->valueAt(cur.row(), vf->index()).toDouble(), 7.0);
}

// The parameter picker gives the names their room; the standard level takes what is left.
TEST_F(MeasurementEntry, ThePickerShowsNamesOnOneLine)
{
    openPage();
    TfrmNorm07 picker(TNorm07Source{m_w->dtm()->cdNorm07(), QStringLiteral("2025"), false}, nullptr, m_w);
    picker.show();
    picker.selectTab(4); // the tabs filter anew
    QAbstractItemModel* m = picker.grNorm07->model();
    int names = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Måleparameter")) names = c;
    ASSERT_GE(names, 0);
    EXPECT_EQ(picker.grNorm07->columnWidth(names), 356);
}

// Leaving one header field writes that field only: a stage the list does not offer stays as stored
// when the person changes the date.
TEST_F(MeasurementEntry, AHeaderFieldLeftWritesThatFieldOnly)
{
    {
        const QString name = QStringLiteral("measurement-entry-write");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_server.dbPath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE maalparm SET STADIUM = '99' WHERE id = 10")));
        q.finish();
        db.close();
    }
    TframeMaalparm* mp = openPage();
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 10));
    ASSERT_TRUE(mp->edMpDate->isEnabled());
    ASSERT_LT(mp->luMpStadium->findData(QStringLiteral("99")), 0); // not a stage of this crop's scale
    // The date typed over, then Tab through the stage (its list dropped down, closed with Esc) and the
    // calculation type, both left as they were, into the values.
    ASSERT_NO_FATAL_FAILURE(measurementClickIntoField(mp->edMpDate));
    using fennaro::testing::press;
    ASSERT_TRUE(
        fennaro::testing::typeAsPerson({press(Qt::Key_A, Qt::ControlModifier),
                                        fennaro::testing::typed(QStringLiteral("20.07.2025")), press(Qt::Key_Tab)}));
    ASSERT_TRUE(QTest::qWaitFor([mp] { return mp->luMpStadium->view()->isVisible(); }));
    ASSERT_TRUE(fennaro::testing::typeAsPerson({press(Qt::Key_Escape)}));
    ASSERT_TRUE(QTest::qWaitFor([mp] { return !mp->luMpStadium->view()->isVisible(); }));
    ASSERT_TRUE(focusIn(mp->luMpStadium));
    ASSERT_FALSE(mp->edMaalflad->isEnabled()); // no area for this parameter
    ASSERT_TRUE(measurementTabTo(mp->grParcmaal));
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 11));
    EXPECT_EQ(server(QStringLiteral("select STADIUM from maalparm where id = 10")).toString(), QStringLiteral("99"));
    EXPECT_TRUE(server(QStringLiteral("select DATO from maalparm where id = 10")).toString().startsWith(u"2025-07-20"));
}

// The parameter data dialog shows a stored stage the list does not offer, and OK keeps it.
TEST_F(MeasurementEntry, TheDataDialogKeepsAStoredStageTheListDoesNotOffer)
{
    openPage();
    TfrmMpData dlg(m_w->dtm()->cdNorm08(), m_w);
    ASSERT_LT(dlg.CbxStadium->findData(QStringLiteral("99")), 0);
    dlg.regstadiumShown = QStringLiteral("99");
    dlg.regdato = QDate(2025, 7, 1);
    dlg.show();
    EXPECT_EQ(dlg.CbxStadium->currentText(), QStringLiteral("99"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.regstadium(), QStringLiteral("99"));
}

// A click on the header of an approved parameter says why it is locked; on an open one it says nothing.
TEST_F(MeasurementEntry, AClickOnTheHeaderOfAnApprovedParameterSaysWhyItIsLocked)
{
    TframeMaalparm* mp = openPage();
    const struct {
        int parm;
        bool told;
    } cases[] = {{1, true}, {10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parm);
        ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, c.parm));
        ASSERT_TRUE(mp->pnMaalparm->isVisible());
        m_prompt.asked.clear();
        QTest::mouseClick(mp->pnMaalparm, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        ASSERT_EQ(m_prompt.asked.size(), c.told ? 1 : 0);
        if (c.told) {
            EXPECT_TRUE(m_prompt.asked[0].text.startsWith(
                QStringLiteral("Du kan ikke rette i måleparametrens data, for denne er godkendt.")));
        }
    }
}

// The area of an activated parameter measured on an area cannot be emptied: it is refused with its
// message and the stored area stays.
TEST_F(MeasurementEntry, TheAreaOfAnActivatedParameterCannotBeEmptied)
{
    {
        const QString name = QStringLiteral("measurement-entry-area");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_server.dbPath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Yield (standard area 15), activated and open for values.
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE maalparm SET MP_OK = 'Nej', MAALFLAD = 15 WHERE id = 1")));
        q.finish();
        db.close();
    }
    TframeMaalparm* mp = openPage();
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 1));
    ASSERT_TRUE(mp->edMaalflad->isEnabled());
    m_prompt.asked.clear();
    // The area selected and deleted, then left with Tab.
    ASSERT_NO_FATAL_FAILURE(measurementClickIntoField(mp->edMaalflad));
    ASSERT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_A, Qt::ControlModifier),
                                                fennaro::testing::press(Qt::Key_Delete),
                                                fennaro::testing::press(Qt::Key_Tab)}));
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_EQ(m_prompt.asked[0].text, QStringLiteral("Måleflade skal udfyldes."));
    EXPECT_EQ(mp->edMaalflad->text(), QStringLiteral("15"));
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 10));
    EXPECT_DOUBLE_EQ(server(QStringLiteral("select MAALFLAD from maalparm where id = 1")).toDouble(), 15.0);
}

// A value typed into a measurement grid when the connection is lost before the page saves it: it is
// kept, the message says where, and the next start offers it in words: the trial by its plan number
// and serial, the plot and the parameter as the grid names them, old and new value.
TEST_F(MeasurementEntry, ValuesTypedBeforeALostConnectionAreKeptAndOfferedWithTheTrialsNumber)
{
    installRecoveryCollector();
    const auto uncollect = qScopeGuard([] { TdtmCommon::recoveryCollector() = nullptr; });
    TframeMaalparm* mp = openPage();
    ClientDataSet* kardex = m_w->dtm()->cdKardex();
    // The trial by its plan number and serial: the list number repeats in every unit and year.
    const QString trialNr = kardex->fieldByName(QStringLiteral("PLANNR")).asString().trimmed() + u'-' +
                            kardex->fieldByName(QStringLiteral("LBNR")).asString().trimmed();

    // A plot parameter: 11,75 typed over its last plot's value, ended with Enter.
    QTreeWidgetItem* node = mp->itemOfParm(10);
    ASSERT_TRUE(node);
    const QString parameter = node->text(0);
    ASSERT_NO_FATAL_FAILURE(clickNode(mp->tvMaalparm, node));
    mp->flushGridLoad();
    ASSERT_TRUE(mp->registry() && mp->registry()->Count() == 1);
    TDBGrid* grid = gridOf(mp, u'P');
    auto* shown = static_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
    ClientDataSet* g = shown->dataSet();
    // The last plot that takes a value, as a person ends a column.
    int row = g->recordCount();
    for (; row > 0; --row) {
        g->setRecNo(row);
        if (maalparm::rowToBeMeasured(*g, false) && maalparm::rowIsOrdinary(*g)) break;
    }
    ASSERT_GT(row, 0);
    const QModelIndex cell =
        grid->model()->index(row - 1, shown->columnOf(mp->registry()->Items(0).ValueField->fieldName()));
    ASSERT_NO_FATAL_FAILURE(clickMeasurementCell(grid, cell));
    QTest::keyClicks(grid, QStringLiteral("1"));
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("1,75"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    m_prompt.asked.clear();

    m_server.kill();
    m_dm->restartPCvl(); // what the exception processor does with the socket error
    const QStringList kept = recoveredChangeFolders();
    ASSERT_EQ(kept.size(), 1);
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_TRUE(m_prompt.asked.last().text.contains(QDir::toNativeSeparators(m_dm->lastRecoveryFile())))
        << m_prompt.asked.last().text.toStdString();
    const QString listed = describeRecoveredChanges(kept[0]);
    // ... and the plot as the grid shows it: its number and its number without guards (plot numbers
    // start again in each replicate).
    const auto shownAs = [&](const char* field) {
        const int c = shown->columnOf(QLatin1String(field));
        return grid->model()->headerData(c, Qt::Horizontal).toString() + u' ' +
               grid->model()->index(row - 1, c).data().toString().trimmed();
    };
    const QString plot = shownAs("ParcnrRuteNr") + QStringLiteral(", ") + shownAs("UdenVaernNr");
    EXPECT_TRUE(listed.contains(QStringLiteral("Forsøg %1, %2: %3: 12,6 → 11,75").arg(trialNr, plot, parameter)))
        << listed.toStdString();
    for (const char* column : {"VAERDI", "NORTHING", "kardex_id"})
        EXPECT_FALSE(listed.contains(QLatin1String(column))) << column << "\n" << listed.toStdString();
}

// An amount typed into a basic treatment's row when the connection is lost is kept, and the kept
// changes name it by the grid's column title, its row by date and product, and the trial by its plan
// number and serial.
TEST_F(MeasurementEntry, ABasicTreatmentTypedBeforeALostConnectionIsKeptUnderItsColumnsTitle)
{
    installRecoveryCollector();
    const auto uncollect = qScopeGuard([] { TdtmCommon::recoveryCollector() = nullptr; });
    openPage();
    ClientDataSet* kardex = m_w->dtm()->cdKardex();
    const QString trialNr = kardex->fieldByName(QStringLiteral("PLANNR")).asString().trimmed() + u'-' +
                            kardex->fieldByName(QStringLiteral("LBNR")).asString().trimmed();
    m_w->pgcMain->setCurrentIndex(pgGrundbeh);
    ASSERT_EQ(m_w->currentPage(), int(pgGrundbeh));
    TFieldGrid* g = static_cast<TframeGrundbeh*>(m_w->frame(pgGrundbeh))->grMarkbeh;
    ASSERT_GT(g->model()->rowCount(), 0);
    const int mgd = g->fieldModel()->columnOf(QStringLiteral("MGD"));
    ASSERT_GE(mgd, 0);
    const QModelIndex cell = g->model()->index(0, mgd);
    const QString before = cell.data().toString();
    const QString title = g->model()->headerData(mgd, Qt::Horizontal).toString().replace(u'~', u' ').simplified();
    // A click on the amount, F2, the amount typed over and taken with Enter.
    ASSERT_NO_FATAL_FAILURE(clickMeasurementCell(g, cell));
    ASSERT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_F2)}));
    auto* editor = g->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_A, Qt::ControlModifier),
                                                fennaro::testing::typed(QStringLiteral("175")),
                                                fennaro::testing::press(Qt::Key_Return)}));
    ASSERT_EQ(g->model()->index(0, mgd).data().toString(), QStringLiteral("175"));

    m_server.kill();
    m_dm->restartPCvl(); // what the exception processor does with the socket error
    const QStringList kept = recoveredChangeFolders();
    ASSERT_EQ(kept.size(), 1);
    const QString listed = describeRecoveredChanges(kept[0]);
    // The row by its date and product, as the grid shows them.
    const QString date = g->model()->index(0, g->fieldModel()->columnOf(QStringLiteral("DATO"))).data().toString();
    const int productColumn = g->fieldModel()->columnOf(QStringLiteral("lsnnavn"));
    const QString product = g->model()->headerData(productColumn, Qt::Horizontal).toString() + u' ' +
                            g->model()->index(0, productColumn).data().toString();
    EXPECT_TRUE(
        listed.contains(QStringLiteral("Forsøg %1, %2, %3: %4: %5 → 175").arg(trialNr, date, product, title, before)))
        << listed.toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("MGD"))) << listed.toStdString();
}

// "Marker som outlier" acts on the plot the person sees current, not on the one last typed into,
// and its caption in the grid's menu tells that plot's state: a value typed into plot 2, then a
// click on another plot's value cell.
TEST_F(MeasurementEntry, MarkingAnOutlierActsOnThePlotThePersonSeesCurrent)
{
    const struct {
        int clicked;         // the plot clicked after typing into plot 2
        const char* caption; // the command's caption in the menu, by that plot's state
        int marked;          // its mark afterwards
    } cases[] = {
        {1, "Marker som outlier", 1}, {5, "Fortryd markering som outlier", 0}, // plot 5 is an outlier
    };
    // eva (national origin) sees the command and may type the trial's values; parameter 90 has a
    // plot still empty, so the value typed does not approve it.
    TframeMaalparm* mp = openPage(QStringLiteral("da"), QStringLiteral("eva"));
    QAction* mark = m_w->action(QStringLiteral("acMarkOutlier"));
    ASSERT_TRUE(mark);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicked);
        ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 90));
        ASSERT_TRUE(mp->registry() && mp->registry()->Count() == 1);
        TDBGrid* grid = mp->grParcmaal;
        auto* shown = static_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
        ClientDataSet* g = shown->dataSet();
        const int valueCol = shown->columnOf(mp->registry()->Items(0).ValueField->fieldName());
        const auto rowOfPlot = [g](int plot) {
            const int f = g->fieldByName(QStringLiteral("INTNR")).index();
            for (int r = 0; r < g->viewRowCount(); ++r)
                if (g->valueAt(r, f).toInt() == plot) return r;
            return -1;
        };
        const auto click = [grid, valueCol](int row) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                              grid->visualRect(grid->model()->index(row, valueCol)).center());
        };
        const int typedRow = rowOfPlot(2), clickedRow = rowOfPlot(c.clicked);
        ASSERT_GE(typedRow, 0);
        ASSERT_GE(clickedRow, 0);
        const QString mark2 = QStringLiteral("select outlayer from parcmaal where maalparm_id = 90 and INTNR = 2");
        const int plot2 = server(mark2).toInt();

        // A value typed into plot 2, ended with Enter.
        measurementActivate(m_w);
        click(typedRow);
        QTest::keyClicks(grid, QStringLiteral("2"));
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, QStringLiteral("1,5"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();

        // The other plot clicked; the grid's menu names its state.
        click(clickedRow);
        ASSERT_EQ(grid->currentIndex().row(), clickedRow);
        QMenu* menu = measurementCellMenu(grid, grid->currentIndex());
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->actions().contains(mark));
        EXPECT_TRUE(mark->isVisible());
        ASSERT_TRUE(mark->isEnabled());
        EXPECT_EQ(mark->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(grid->currentIndex().row(), clickedRow) << "the right click moved the current plot";

        // Chosen in the menu.
        m_prompt.asked.clear();
        measurementClick(menu, menu->actionGeometry(mark).center());
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        ASSERT_EQ(m_prompt.asked.size(), 1); // the confirmation, answered OK
        EXPECT_EQ(m_prompt.asked.first().kind, PromptKind::Confirmation) << m_prompt.asked.first().text.toStdString();
        // Saved with the next selection, as the page saves.
        ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 10));
        const QString at = QStringLiteral("select %1 from parcmaal where maalparm_id = 90 and INTNR = %2");
        EXPECT_EQ(server(at.arg(QStringLiteral("outlayer")).arg(c.clicked)).toInt(), c.marked);
        EXPECT_EQ(server(mark2).toInt(), plot2) << "plot 2 was marked";
        EXPECT_DOUBLE_EQ(server(at.arg(QStringLiteral("VAERDI")).arg(2)).toDouble(), 21.5);
    }
}

// The calculation type reads in the session's language whatever the login country: a Danish
// user's Swedish or Norwegian session shows the types in that language, none of them empty.
TEST_F(MeasurementEntry, TheCalculationTypesSpeakTheSessionsLanguage)
{
    const struct {
        const char* language;
        const char* mean;
    } cases[] = {{"da", "Gennemsnit"}, {"en", "Mean"}, {"no", "Gjennomsnitt"}, {"sv", "Medelvärde"}};
    for (const auto& c : cases) {
        delete m_w;
        TframeMaalparm* mp = openPage(QString::fromLatin1(c.language));
        ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 11));
        ASSERT_TRUE(mp->cbBeregnTypeId->isVisible()) << c.language;
        EXPECT_EQ(mp->cbBeregnTypeId->currentText(), QString::fromUtf8(c.mean)) << c.language;
        EXPECT_EQ(mp->cbBeregnTypeId->count(), 4) << c.language;
        for (int i = 0; i < mp->cbBeregnTypeId->count(); ++i)
            EXPECT_FALSE(mp->cbBeregnTypeId->itemText(i).trimmed().isEmpty()) << c.language << " item " << i;
    }
    // The node names its type as the list does, and follows a type chosen with the keyboard.
    TframeMaalparm* mp = static_cast<TframeMaalparm*>(m_w->frame(pgMaalparm));
    EXPECT_TRUE(mp->itemOfParm(10)->text(0).endsWith(QStringLiteral(" (Summa)")))
        << mp->itemOfParm(10)->text(0).toStdString();
    QTreeWidgetItem* it = mp->itemOfParm(11);
    EXPECT_FALSE(it->text(0).contains(u'(')) << it->text(0).toStdString();
    // Parameter 11 clicked, Tab by Tab to the type, then the arrow key: the next type.
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 11));
    ASSERT_TRUE(measurementTabTo(mp->cbBeregnTypeId)) << "Tab does not reach the calculation type";
    ASSERT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_Down)}));
    EXPECT_EQ(m_server.storedValue(QStringLiteral("select BeregnTypeId from maalparm where id = 11")).toInt(), 2);
    EXPECT_TRUE(mp->itemOfParm(11)->text(0).endsWith(QStringLiteral(" (Summa)")))
        << mp->itemOfParm(11)->text(0).toStdString();
}

// A measurement time deleted from the expanded tree hands the selection to the time before it,
// not to the last parameter of that time.
TEST_F(MeasurementEntry, DeletingATimeSelectsTheTimeBeforeIt)
{
    TframeMaalparm* mp = openPage();
    QTreeWidget* tv = mp->tvMaalparm;
    const int times = tv->topLevelItemCount();
    ASSERT_GE(times, 1);
    ASSERT_GT(tv->topLevelItem(times - 1)->childCount(), 0);
    // A new time, its dialog confirmed as it opens.
    setDialogRunner([](QDialog*) { return int(QDialog::Accepted); });
    measurementClick(tv->viewport(), tv->visualItemRect(tv->topLevelItem(0)).center());
    ASSERT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_M, Qt::ControlModifier)}));
    setDialogRunner([this](QDialog* d) {
        m_dialogs << d->metaObject()->className();
        return int(QDialog::Rejected);
    });
    ASSERT_EQ(tv->topLevelItemCount(), times + 1);
    if (!mp->chShowAllMaalparm->isChecked()) QTest::mouseClick(mp->chShowAllMaalparm, Qt::LeftButton);
    ASSERT_TRUE(tv->topLevelItem(times - 1)->isExpanded());
    QTreeWidgetItem* added = tv->topLevelItem(times);
    tv->scrollToItem(added);
    QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, tv->visualItemRect(added).center());
    ASSERT_EQ(tv->currentItem(), added);
    QAction* del = m_w->action(QStringLiteral("acDeleteMaaltid"));
    ASSERT_TRUE(del->isEnabled());
    m_prompt.answers.enqueue(PromptButton::Yes);
    // "Slet måletid" from the tree's menu, opened by a right click on the time.
    measurementClick(tv->viewport(), tv->visualItemRect(added).center(), Qt::RightButton);
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
    ASSERT_TRUE(menu->actions().contains(del));
    measurementClick(menu, menu->actionGeometry(del).center());
    ASSERT_EQ(tv->topLevelItemCount(), times);
    EXPECT_EQ(tv->currentItem(), tv->topLevelItem(times - 1));
}

// The level dialog of a parameter not yet activated speaks the session's language, its frame
// included, and opens on the parameter's level.
TEST_F(MeasurementEntry, TheLevelDialogSpeaksTheSessionsLanguage)
{
    const struct {
        const char* language;
        const char* frame;
        const char* plot;
    } cases[] = {{"da", "Niveau", "Parcel"}, {"en", "Level", "Plot"}, {"no", "Nivå", "Rute"}, {"sv", "Nivå", "Ruta"}};
    for (const auto& c : cases) {
        delete m_w;
        TframeMaalparm* mp = openPage(QString::fromLatin1(c.language));
        ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 12));
        QAction* change = m_w->action(QStringLiteral("acChangeNiveau"));
        QString frame, checked;
        setDialogRunner([&](QDialog* d) {
            if (auto* g = d->findChild<QGroupBox*>(QStringLiteral("rgNiveau"))) frame = g->title();
            for (QRadioButton* b : d->findChildren<QRadioButton*>())
                if (b->isChecked()) checked = b->text();
            return int(QDialog::Rejected);
        });
        // "Skift niveau" chosen in the node's own menu.
        ASSERT_TRUE(measurementChooseFromNodeMenu(mp, 12, change)) << c.language;
        EXPECT_EQ(frame, QString::fromUtf8(c.frame)) << c.language;
        EXPECT_EQ(checked, QString::fromUtf8(c.plot)) << c.language;
    }
}

// The picker opened from the page shows every group's tab in full, in the register (eight tabs) and
// in the trial plan (nine), in each language, within the smallest screen.
TEST_F(MeasurementEntry, ThePickerShowsEveryGroupsTab)
{
    for (const char* language : {"da", "en", "no", "sv"}) {
        delete m_w;
        openPage(QString::fromLatin1(language));
        for (bool plan : {false, true}) {
            TfrmNorm07 picker(TNorm07Source{m_w->dtm()->cdNorm07(), QStringLiteral("2025"), plan}, nullptr, m_w);
            picker.show();
            QCoreApplication::processEvents();
            QTabBar* tabs = picker.tabGroup;
            ASSERT_EQ(tabs->count(), plan ? 9 : 8);
            for (int i = 0; i < tabs->count(); ++i)
                EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i)))
                    << language << (plan ? " plan" : " register") << " tab " << tabs->tabText(i).toStdString();
            EXPECT_LE(picker.frameGeometry().width(), 1280) << language;
        }
    }
}

// A parameter added through the picker is calculated the standard way: its calculation type reads
// "Gennemsnit", not empty, and its node carries no type.
TEST_F(MeasurementEntry, AnAddedParameterHasTheStandardCalculationType)
{
    TframeMaalparm* mp = openPage();
    QTreeWidget* tv = mp->tvMaalparm;
    QTreeWidgetItem* time = tv->topLevelItem(0);
    tv->scrollToItem(time);
    measurementClick(tv->viewport(), tv->visualItemRect(time).center());
    ASSERT_EQ(tv->currentItem(), time);
    const int before = time->childCount();
    setDialogRunner([](QDialog* d) {
        auto* picker = static_cast<TfrmNorm07*>(d);
        picker->show();
        EXPECT_TRUE(picker->locateCode(QStringLiteral("071001")));
        QTest::mouseClick(picker->BtnOK, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_O, Qt::ControlModifier)}));
    ASSERT_EQ(time->childCount(), before + 1);
    QTreeWidgetItem* added = time->child(before);
    EXPECT_FALSE(added->text(0).contains(u'(')) << added->text(0).toStdString();
    ASSERT_NO_FATAL_FAILURE(clickNode(mp->tvMaalparm, added));
    EXPECT_EQ(mp->cbBeregnTypeId->currentText(), QStringLiteral("Gennemsnit"));
}

// "Led der skal måles i til/fra" in the grid's menu carries a tick: chosen, it turns the choosing
// of the treatments to measure on and shows so; chosen again, off.
TEST_F(MeasurementEntry, TheTreatmentsToMeasureCommandShowsItsTickInTheGridsMenu)
{
    TframeMaalparm* mp = openPage(QStringLiteral("da"), QStringLiteral("eva"));
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 90));
    TDBGrid* grid = mp->grParcmaal;
    QAction* toggle = m_w->action(QStringLiteral("acEditLedfra"));
    ASSERT_TRUE(toggle);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        QMenu* menu = measurementCellMenu(grid, grid->model()->index(0, grid->model()->columnCount() - 1));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->actions().contains(toggle));
        ASSERT_TRUE(toggle->isEnabled());
        EXPECT_TRUE(toggle->isCheckable());
        EXPECT_EQ(toggle->isChecked(), !on);
        measurementClick(menu, menu->actionGeometry(toggle).center());
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_EQ(mp->EditLedfra, on);
        EXPECT_EQ(toggle->isChecked(), on);
    }
}

// A key typed into a parameter just approved, with Ctrl+G or the "Godkendt" box, is refused with
// the lock message, and nothing of it is written; a modifier alone is no typing and says nothing.
TEST_F(MeasurementEntry, AKeyTypedIntoAParameterJustApprovedGetsTheLockMessage)
{
    TframeMaalparm* mp = openPage();
    measurementActivate(m_w);
    for (const bool byBox : {false, true}) {
        const int parm = byBox ? 11 : 10;
        SCOPED_TRACE(byBox ? "the Godkendt box" : "Ctrl+G");
        ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, parm));
        TDBGrid* grid = mp->grParcmaal;
        auto* shown = static_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
        ClientDataSet* g = shown->dataSet();
        const QModelIndex cell =
            grid->model()->index(1, shown->columnOf(mp->registry()->Items(0).ValueField->fieldName()));
        ASSERT_NO_FATAL_FAILURE(clickMeasurementCell(grid, cell));
        const QString stored =
            QStringLiteral("select group_concat(coalesce(VAERDI, '-')) from parcmaal where maalparm_id = %1").arg(parm);
        const QString before = server(stored).toString();
        if (byBox) {
            QTest::mouseClick(mp->chGodkendt, Qt::LeftButton);
            // The box has the focus now: the person clicks the cell again to type there.
            ASSERT_NO_FATAL_FAILURE(clickMeasurementCell(grid, cell));
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
        }
        ASSERT_EQ(server(QStringLiteral("select MP_OK from maalparm where id = %1").arg(parm)).toString(),
                  QStringLiteral("Ja"));
        m_prompt.asked.clear();
        for (const Qt::Key k : {Qt::Key_Shift, Qt::Key_Control})
            QTest::keyClick(QApplication::focusWidget(), k);
        EXPECT_TRUE(m_prompt.asked.isEmpty()) << "a modifier alone: " << m_prompt.asked.value(0).text.toStdString();
        m_prompt.asked.clear();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6"));
        ASSERT_EQ(m_prompt.asked.size(), 1) << "the key went nowhere";
        EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("godkendt")))
            << m_prompt.asked.first().text.toStdString();
        EXPECT_EQ(g->state(), dataset::DataSetState::Browse);
        // Alt alone (the way to the menus) says nothing either.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Alt);
        EXPECT_EQ(m_prompt.asked.size(), 1) << m_prompt.asked.last().text.toStdString();
        if (QWidget* open = QApplication::activePopupWidget()) open->close();
        ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 1));
        EXPECT_EQ(server(stored).toString(), before);
    }
}

// Shift alone in a row not to be measured says nothing; a digit there says why it is refused.
TEST_F(MeasurementEntry, AModifierAloneInARowNotToBeMeasuredIsNoTyping)
{
    TframeMaalparm* mp = openPage();
    measurementActivate(m_w);
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 10));
    TDBGrid* grid = mp->grParcmaal;
    auto* shown = static_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
    ClientDataSet* g = shown->dataSet();
    int excluded = -1; // plot 7 is not to be measured
    for (int r = 0; r < g->viewRowCount() && excluded < 0; ++r)
        if (g->valueAt(r, g->fieldByName(QStringLiteral("INTNR")).index()).toInt() == 7) excluded = r;
    ASSERT_GE(excluded, 0);
    ASSERT_NO_FATAL_FAILURE(clickMeasurementCell(
        grid, grid->model()->index(excluded, shown->columnOf(mp->registry()->Items(0).ValueField->fieldName()))));
    m_prompt.asked.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Shift);
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked.first().text.startsWith(QStringLiteral("Der skal ikke foretages måling")))
        << m_prompt.asked.first().text.toStdString();
}

// The plot grid shows the guard plots of the field as "Værn"; lines pasted over a range with
// guards in it go to the plots that take values, a guard using up none of them (the line left
// over is reported).
TEST_F(MeasurementEntry, GuardPlotsShowInThePlotGridAndTakeNoValue)
{
    TframeMaalparm* mp = openPage();
    measurementActivate(m_w);
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 10));
    TDBGrid* grid = mp->grParcmaal;
    auto* shown = static_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
    ClientDataSet* g = shown->dataSet();
    const auto text = [g](int row, const char* f) {
        return g->valueAt(row, g->fieldByName(QLatin1String(f)).index()).toString();
    };
    const auto measured = [&](int row) {
        return text(row, "Ledfra").isEmpty() && text(row, "Lednavn") != u"Værn" && text(row, "Parctype") == u"ALM";
    };
    // The field's guards follow the plot that takes values last (they are numbered after it).
    int guard = -1;
    for (int r = 1; r < g->viewRowCount() && guard < 0; ++r)
        if (text(r, "Lednavn") == u"Værn" && measured(r - 1)) guard = r;
    ASSERT_GE(guard, 0) << "the grid shows no guard plot after a measured plot";
    QStringList guards;
    for (int r = guard; r < g->viewRowCount() && text(r, "Lednavn") == u"Værn"; ++r)
        guards << text(r, "INTNR");
    const int col = shown->columnOf(mp->registry()->Items(0).ValueField->fieldName());
    const auto value = [this](const QString& intnr) {
        return server(QStringLiteral("select coalesce(VAERDI, '-') from parcmaal where maalparm_id = 10 and INTNR = %1")
                          .arg(intnr))
            .toString();
    };
    const QString before = text(guard - 1, "INTNR");

    QGuiApplication::clipboard()->setText(QStringLiteral("5\r\n6\r\n"));
    const QModelIndex start = grid->model()->index(guard - 1, col);
    ASSERT_NO_FATAL_FAILURE(clickMeasurementCell(grid, start));
    m_prompt.asked.clear();
    QMenu* menu = measurementCellMenu(grid, start);
    ASSERT_NE(menu, nullptr);
    QAction* paste = m_w->action(QStringLiteral("acPasteMaalingerFromClipboard"));
    ASSERT_TRUE(menu->actions().contains(paste));
    measurementClick(menu, menu->actionGeometry(paste).center());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_FALSE(m_prompt.asked.isEmpty()) << "the line left over is reported";
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 1)); // saves
    EXPECT_EQ(value(before), QStringLiteral("5"));
    for (const QString& plot : std::as_const(guards))
        EXPECT_EQ(value(plot), QStringLiteral("-")) << "guard " << plot.toStdString();
}

// A key typed into a guard plot's row ("Værn") is refused in words and stores nothing, however the
// row is reached (a click, F2, the arrow key from the plot before it, with a value typed there or
// not), also with "Led der skal måles i til/fra" on: a guard is never measured.
TEST_F(MeasurementEntry, AKeyInAGuardPlotsRowIsRefusedInWords)
{
    using namespace fennaro::testing;
    TframeMaalparm* mp = openPage();
    measurementActivate(m_w);
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 10));
    TDBGrid* grid = mp->grParcmaal;
    auto* shown = static_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
    ClientDataSet* g = shown->dataSet();
    const auto text = [g](int row, const char* f) {
        return g->valueAt(row, g->fieldByName(QLatin1String(f)).index()).toString();
    };
    int guard = -1;
    for (int r = 1; r < g->viewRowCount() && guard < 0; ++r)
        if (text(r, "Lednavn") == u"Værn" && text(r - 1, "Lednavn") != u"Værn" && text(r - 1, "Ledfra").isEmpty() &&
            text(r - 1, "Parctype") == u"ALM")
            guard = r;
    ASSERT_GE(guard, 1) << "the grid shows no guard plot after a measured plot";
    const QString guardPlot = text(guard, "INTNR"), before = text(guard - 1, "INTNR");
    const int col = shown->columnOf(mp->registry()->Items(0).ValueField->fieldName());
    const auto stored = [this](const QString& intnr) {
        return server(QStringLiteral("select coalesce(VAERDI, '-') from parcmaal where maalparm_id = 10 and INTNR = %1")
                          .arg(intnr))
            .toString();
    };
    const QString guardBefore = stored(guardPlot);
    // Each key typed in the guard's row (F2 is one) is refused with the page's words.
    const auto refused = [this, grid, guard](const char* path, qsizetype keys) {
        EXPECT_EQ(grid->currentIndex().row(), guard) << path;
        ASSERT_EQ(m_prompt.asked.size(), keys) << path << ": the key in the guard's row was not refused";
        for (const auto& a : std::as_const(m_prompt.asked))
            EXPECT_TRUE(a.text.startsWith(QStringLiteral("Der skal ikke foretages måling")))
                << path << ": " << a.text.toStdString();
        m_prompt.asked.clear();
    };
    const QModelIndex guardCell = grid->model()->index(guard, col), beforeCell = grid->model()->index(guard - 1, col);
    for (const bool editLedfra : {false, true}) {
        SCOPED_TRACE(editLedfra);
        if (editLedfra) {
            // "Led der skal måles i til/fra" from the grid's menu, as a person chooses it: a right
            // click on the guard's cell, through the window as the window system hands it over.
            QAction* toggle = m_w->action(QStringLiteral("acEditLedfra"));
            QWidget* top = grid->window();
            const QPoint at = grid->viewport()->mapTo(top, grid->visualRect(guardCell).center());
            QTest::mousePress(top->windowHandle(), Qt::RightButton, {}, at);
            QTest::mouseRelease(top->windowHandle(), Qt::RightButton, {}, at, 100);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            ASSERT_TRUE(menu->actions().contains(toggle));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(toggle).center());
            QCoreApplication::processEvents();
            if (QWidget* open = QApplication::activePopupWidget()) open->close();
            ASSERT_TRUE(mp->EditLedfra);
        }
        // A click on the guard's value cell, then a digit.
        ASSERT_NO_FATAL_FAILURE(clickMeasurementCell(grid, guardCell));
        m_prompt.asked.clear();
        ASSERT_TRUE(typeAsPerson({typed(QStringLiteral("5"))}));
        refused("click", 1);
        // F2 on the guard's cell, then a digit.
        ASSERT_NO_FATAL_FAILURE(clickMeasurementCell(grid, guardCell));
        m_prompt.asked.clear();
        ASSERT_TRUE(typeAsPerson({press(Qt::Key_F2), typed(QStringLiteral("6"))}));
        refused("F2", 2);
        // The arrow down from the plot before it, then a digit.
        ASSERT_NO_FATAL_FAILURE(clickMeasurementCell(grid, beforeCell));
        m_prompt.asked.clear();
        ASSERT_TRUE(typeAsPerson({press(Qt::Key_Down), typed(QStringLiteral("7"))}));
        refused("arrow", 1);
    }
    // A value typed in the plot before it (its editor open), the arrow down, a digit. The value may
    // make the parameter complete (and so approved when saved): it comes last.
    ASSERT_NO_FATAL_FAILURE(clickMeasurementCell(grid, beforeCell));
    m_prompt.asked.clear();
    ASSERT_TRUE(typeAsPerson({typed(QStringLiteral("4")), press(Qt::Key_Down), typed(QStringLiteral("7"))}));
    refused("typed, then the arrow", 1);
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 1)); // saves
    EXPECT_EQ(stored(before), QStringLiteral("4"));
    EXPECT_EQ(stored(guardPlot), guardBefore);
}

// The first click on the plot grid after a parameter is chosen in the tree, on a row scrolled to
// further down, makes that row current, and the value typed there is stored in that plot alone.
TEST_F(MeasurementEntry, TheFirstClickInAScrolledGridTypesIntoTheRowClicked)
{
    using namespace fennaro::testing;
    TframeMaalparm* mp = openPage();
    measurementActivate(m_w);
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 10)); // the tree has the focus
    TDBGrid* grid = mp->grParcmaal;
    auto* shown = static_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
    ClientDataSet* g = shown->dataSet();
    const auto text = [g](int row, const char* f) {
        return g->valueAt(row, g->fieldByName(QLatin1String(f)).index()).toString();
    };
    int row = -1; // the last plot that takes a value: far enough down to need scrolling
    for (int r = 0; r < g->viewRowCount(); ++r)
        if (text(r, "Ledfra").isEmpty() && text(r, "Parctype") == u"ALM" && text(r, "Lednavn") != u"Værn") row = r;
    ASSERT_GT(row, 20);
    const QString all = QStringLiteral("select group_concat(INTNR || '=' || coalesce(VAERDI, '-')) from parcmaal "
                                       "where maalparm_id = 10 and INTNR <> %1")
                            .arg(text(row, "INTNR"));
    const QString others = server(all).toString();
    const QModelIndex cell =
        grid->model()->index(row, shown->columnOf(mp->registry()->Items(0).ValueField->fieldName()));
    ASSERT_NO_FATAL_FAILURE(clickMeasurementCell(grid, cell));
    EXPECT_EQ(grid->currentIndex(), cell);
    ASSERT_TRUE(typeAsPerson({typed(QStringLiteral("3")), press(Qt::Key_Return)}));
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 1)); // saves
    EXPECT_EQ(
        server(
            QStringLiteral("select VAERDI from parcmaal where maalparm_id = 10 and INTNR = %1").arg(text(row, "INTNR")))
            .toDouble(),
        3.0);
    EXPECT_EQ(server(all).toString(), others) << "another plot changed";
}

// Tab in the measurement grids, as the page has it: in the plot grid it ends the row and moves the
// focus out of the grid; in the treatment and trial grids it moves on between the value cells, at a
// row's end to the next row's value cell, which is current; past the last the focus goes on.
TEST_F(MeasurementEntry, TabInTheValueGridsGoesWhereThePageSays)
{
    TframeMaalparm* mp = openPage();
    measurementActivate(m_w);
    const struct {
        int parm;
        QChar level;
        bool movesOn; // Tab goes to the next row's value cell
        const char* stored;
    } cases[] = {
        {10, u'P', false, "select VAERDI from parcmaal where maalparm_id = 10 and INTNR = %1"},
        {2, u'L', true, "select VAERDI from ledmaal where maalparm_id = 2 and LF1 = %1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parm);
        ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, c.parm));
        TDBGrid* grid = gridOf(mp, c.level);
        auto* shown = static_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
        ClientDataSet* g = shown->dataSet();
        const int col = shown->columnOf(mp->registry()->Items(0).ValueField->fieldName());
        const QString keyField = c.level == u'P' ? QStringLiteral("INTNR") : QStringLiteral("LF1");
        const auto key = [g, &keyField](int row) {
            return g->valueAt(row, g->fieldByName(keyField).index()).toString();
        };
        ASSERT_NO_FATAL_FAILURE(clickMeasurementCell(grid, grid->model()->index(0, col)));
        const QString firstKey = key(0), secondKey = key(1);
        const QString second = server(QString::fromLatin1(c.stored).arg(secondKey)).toString();
        typeKeys(QStringLiteral("11,5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (c.movesOn) {
            EXPECT_TRUE(focusIn(grid));
            EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, col)) << "the next row's value cell is current";
        } else {
            EXPECT_FALSE(focusIn(grid)) << "Tab left the focus in the plot grid";
            EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, col));
        }
        EXPECT_EQ(g->state(), dataset::DataSetState::Browse) << "the row typed in is ended";
        typeKeys(QStringLiteral("9"));
        if (c.movesOn) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 1)); // saves
        EXPECT_DOUBLE_EQ(server(QString::fromLatin1(c.stored).arg(firstKey)).toDouble(), 11.5);
        if (c.movesOn)
            EXPECT_DOUBLE_EQ(server(QString::fromLatin1(c.stored).arg(secondKey)).toDouble(), 9.0);
        else
            EXPECT_EQ(server(QString::fromLatin1(c.stored).arg(secondKey)).toString(), second);
    }
    // The trial grid's one value cell: Tab goes on out of the grid.
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 3));
    TDBGrid* trial = mp->grForsmaal;
    auto* shown = static_cast<dataset::ClientDataSetModel*>(trial->sourceModel());
    ASSERT_NO_FATAL_FAILURE(clickMeasurementCell(
        trial, trial->model()->index(0, shown->columnOf(mp->registry()->Items(0).ValueField->fieldName()))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(focusIn(trial));
}

// Typed at a fast person's speed: a value, Tab into the next row, which is a treatment level not to
// be measured, and a key there: the key is refused in words as a click there and a key are, and
// nothing is stored in that row; the value typed before the Tab is stored.
TEST_F(MeasurementEntry, TabFromATypedValueIntoARowNotToBeMeasuredRefusesTheNextKey)
{
    using namespace fennaro::testing;
    TframeMaalparm* mp = openPage();
    measurementActivate(m_w);
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 2)); // treatment level 8 is not to be measured
    TDBGrid* grid = mp->grLedmaal;
    auto* shown = static_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
    ClientDataSet* g = shown->dataSet();
    const int col = shown->columnOf(mp->registry()->Items(0).ValueField->fieldName());
    const int seven = rowOf(g, 7), eight = rowOf(g, 8);
    ASSERT_GE(seven, 0);
    ASSERT_EQ(eight, seven + 1);
    const QString level = QStringLiteral("select VAERDI from ledmaal where maalparm_id = 2 and LF1 = %1");
    const QVariant before = server(level.arg(8));
    ASSERT_NO_FATAL_FAILURE(clickMeasurementCell(grid, grid->model()->index(seven, col)));
    m_prompt.asked.clear();
    ASSERT_TRUE(typeAsPerson({typed(QStringLiteral("7")), press(Qt::Key_Tab)}));
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(eight, col)) << "the cell reached by Tab is not current";
    EXPECT_TRUE(focusIn(grid));
    ASSERT_TRUE(typeAsPerson({typed(QStringLiteral("8")), press(Qt::Key_Return)}));
    ASSERT_EQ(m_prompt.asked.size(), 1) << "the key in the row not to be measured was not refused";
    EXPECT_TRUE(m_prompt.asked.first().text.startsWith(QStringLiteral("Der skal ikke foretages måling")))
        << m_prompt.asked.first().text.toStdString();
    m_prompt.asked.clear();
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 1)); // saves
    EXPECT_DOUBLE_EQ(server(level.arg(7)).toDouble(), 7.0);
    EXPECT_EQ(server(level.arg(8)), before);
}

// One column pasted with two plot parameters shown lands in the value column the person selected,
// also the second, after the question; with a column that takes no values selected it is refused
// with the page's words and nothing changes.
TEST_F(MeasurementEntry, AOneColumnPasteLandsInTheSelectedValueColumn)
{
    TframeMaalparm* mp = openPage();
    measurementActivate(m_w);
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 11));
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 10, Qt::ControlModifier));
    ASSERT_EQ(mp->registry()->Count(), 2);
    TDBGrid* grid = mp->grParcmaal;
    auto* shown = static_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
    ClientDataSet* g = shown->dataSet();
    const QList<std::pair<int, int>> values = valueColumns(mp, grid);
    ASSERT_EQ(values.size(), 2);
    int first = -1; // the first row to be measured, and the next
    for (int r = 0; r + 1 < g->viewRowCount() && first < 0; ++r) {
        const auto measured = [g](int row) {
            return g->valueAt(row, g->fieldByName(QStringLiteral("Ledfra")).index()).toString().isEmpty() &&
                   g->valueAt(row, g->fieldByName(QStringLiteral("Lednavn")).index()).toString() != u"Værn" &&
                   g->valueAt(row, g->fieldByName(QStringLiteral("Parctype")).index()).toString() == u"ALM";
        };
        if (measured(r) && measured(r + 1)) first = r;
    }
    ASSERT_GE(first, 0);
    const auto plot = [g](int row) { return g->valueAt(row, g->fieldByName(QStringLiteral("INTNR")).index()).toInt(); };
    const auto all = [this](int parm) {
        return server(QStringLiteral("select group_concat(INTNR || '=' || coalesce(VAERDI, '-')) from "
                                     "(select * from parcmaal where maalparm_id = %1 order by INTNR)")
                          .arg(parm))
            .toString();
    };
    const QString firstParm = all(values[0].second);
    QGuiApplication::clipboard()->setText(QStringLiteral("5\r\n6\r\n"));
    // The grid's menu on a cell, and its "Indsæt fra klippebord".
    const auto pasteAt = [this, grid](const QModelIndex& cell) {
        ASSERT_NO_FATAL_FAILURE(clickMeasurementCell(grid, cell));
        QMenu* menu = measurementCellMenu(grid, cell);
        ASSERT_NE(menu, nullptr);
        QAction* paste = m_w->action(QStringLiteral("acPasteMaalingerFromClipboard"));
        ASSERT_TRUE(menu->actions().contains(paste));
        ASSERT_TRUE(paste->isEnabled());
        measurementClick(menu, menu->actionGeometry(paste).center());
    };

    m_prompt.asked.clear();
    ASSERT_NO_FATAL_FAILURE(pasteAt(grid->model()->index(first, values[1].first)));
    ASSERT_EQ(m_prompt.asked.size(), 1) << "the question, and nothing more";
    EXPECT_EQ(grid->currentIndex().column(), values[1].first) << "the chosen column moved";
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 1)); // saves
    EXPECT_DOUBLE_EQ(server(QStringLiteral("select VAERDI from parcmaal where maalparm_id = %1 and INTNR = %2")
                                .arg(values[1].second)
                                .arg(plot(first)))
                         .toDouble(),
                     5.0);
    EXPECT_DOUBLE_EQ(server(QStringLiteral("select VAERDI from parcmaal where maalparm_id = %1 and INTNR = %2")
                                .arg(values[1].second)
                                .arg(plot(first + 1)))
                         .toDouble(),
                     6.0);
    EXPECT_EQ(all(values[0].second), firstParm) << "the first value column was written";

    // "Led" selected: refused in the page's words.
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 11));
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 10, Qt::ControlModifier));
    const QString before10 = all(10), before11 = all(11);
    m_prompt.asked.clear();
    ASSERT_NO_FATAL_FAILURE(pasteAt(grid->model()->index(first, shown->columnOf(QStringLiteral("Lednavn")))));
    ASSERT_EQ(m_prompt.asked.size(), 2);
    EXPECT_EQ(m_prompt.asked.last().text,
              QStringLiteral("For at kunne indsætte skal du udvælge en kolonne som er åben for indtastning"));
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 1));
    EXPECT_EQ(all(10), before10);
    EXPECT_EQ(all(11), before11);
}

// F6 moves the focus from the tree into the grid of the selected parameter, where the next keys
// land, and back to the tree.
TEST_F(MeasurementEntry, F6MovesTheFocusBetweenTreeAndGrid)
{
    TframeMaalparm* mp = openPage();
    measurementActivate(m_w);
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 10));
    ASSERT_EQ(QApplication::focusWidget(), mp->tvMaalparm);
    QTreeWidgetItem* node = mp->tvMaalparm->currentItem();
    TDBGrid* grid = mp->grParcmaal;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    ASSERT_TRUE(focusIn(grid)) << "F6 left the focus in "
                               << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                               : std::string("nothing"));
    auto* shown = static_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
    ClientDataSet* g = shown->dataSet();
    ASSERT_TRUE(grid->currentIndex().isValid());
    EXPECT_EQ(grid->currentIndex().column(), shown->columnOf(mp->registry()->Items(0).ValueField->fieldName()));
    const int plot = g->valueAt(grid->currentIndex().row(), g->fieldByName(QStringLiteral("INTNR")).index()).toInt();
    typeKeys(QStringLiteral("21,5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(mp->tvMaalparm->currentItem(), node) << "the keys moved the tree";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), mp->tvMaalparm);
    ASSERT_NO_FATAL_FAILURE(clickMeasurementNode(mp, 1)); // saves
    EXPECT_DOUBLE_EQ(
        server(QStringLiteral("select VAERDI from parcmaal where maalparm_id = 10 and INTNR = %1").arg(plot))
            .toDouble(),
        21.5);
}

// Activating a parameter whose norm has no standard area ("Lejesæd") asks for no area and stores
// none; one with a standard area ("Kerneudbytte", 15 m²) asks for it and stores what was typed.
TEST_F(MeasurementEntry, AnAreaIsAskedForOnlyWhereTheNormHasAStandardArea)
{
    const struct {
        int parm;
        bool asked;
        const char* typed;
        double stored; // MAALFLAD on the server, -1 for none
    } cases[] = {{12, false, "", -1}, {13, true, "15", 15}};
    TframeMaalparm* mp = openPage();
    measurementActivate(m_w);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parm);
        clickNode(mp->tvMaalparm, mp->itemOfParm(c.parm));
        bool asked = !c.asked;
        setDialogRunner([&](QDialog* d) {
            auto* dlg = qobject_cast<TfrmMpData*>(d);
            if (!dlg) return int(QDialog::Rejected);
            dlg->show();
            measurementActivate(dlg);
            asked = dlg->edtMaalflad->isVisible();
            if (asked) {
                QTest::mouseClick(dlg->edtMaalflad, Qt::LeftButton);
                QTest::keyClicks(dlg->edtMaalflad, QString::fromLatin1(c.typed));
            }
            QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
            dlg->hide();
            return dlg->result();
        });
        m_prompt.asked.clear();
        QTest::keyClick(mp->tvMaalparm, Qt::Key_Return);
        measurementActivate(m_w);
        setDialogRunner({});
        EXPECT_EQ(asked, c.asked);
        EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
        EXPECT_EQ(server(QStringLiteral("select UDFOERT from maalparm where id = :id"), {c.parm}).toString(),
                  QStringLiteral("Ja"));
        EXPECT_DOUBLE_EQ(
            server(QStringLiteral("select coalesce(MAALFLAD, -1) from maalparm where id = :id"), {c.parm}).toDouble(),
            c.stored);
    }
}

// 99 typed into "Protein, pct. af ts" (0 to 30) without Enter, then a click on another parameter: the
// range is told once, the tree stays on Protein and the editor keeps 99 for correction; Escape
// drops it and nothing is stored.
TEST_F(MeasurementEntry, AValueRefusedOnLeavingKeepsTheSelectionAndTheValue)
{
    TframeMaalparm* mp = openPage();
    measurementActivate(m_w);
    QTreeWidgetItem* protein = mp->itemOfParm(10);
    clickNode(mp->tvMaalparm, protein);
    mp->flushGridLoad(); // the rows come once the selection has rested
    ASSERT_TRUE(mp->registry() && mp->registry()->Count() == 1);
    TDBGrid* grid = mp->grParcmaal;
    auto* shown = static_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
    ClientDataSet* g = shown->dataSet();
    const dataset::Field* vf = mp->registry()->Items(0).ValueField;
    int row = -1;
    for (int r = 1, found = 0; r <= g->recordCount() && row < 0; ++r) {
        g->setRecNo(r);
        if (maalparm::rowToBeMeasured(*g, false) && maalparm::rowIsOrdinary(*g) && ++found == 3) row = r - 1;
    }
    ASSERT_GE(row, 0);
    const QString intnr = g->valueAt(row, g->fieldByName(QStringLiteral("INTNR")).index()).toString();
    const QString stored =
        QStringLiteral("select VAERDI from parcmaal where maalparm_id = 10 and INTNR = %1").arg(intnr);
    const QVariant before = server(stored);
    const QModelIndex cell = grid->model()->index(row, shown->columnOf(vf->fieldName()));
    grid->scrollTo(cell); // in sight, as the person has it before clicking it
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(cell).center());
    ASSERT_TRUE(grid->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
    m_prompt.asked.clear();
    clickNode(mp->tvMaalparm, mp->itemOfParm(11));
    QCoreApplication::processEvents();
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("ESC")))
        << m_prompt.asked.first().text.toStdString();
    EXPECT_EQ(mp->tvMaalparm->selectedItems(), QList<QTreeWidgetItem*>{protein});
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "the value's editor is gone";
    EXPECT_TRUE(grid->isAncestorOf(editor));
    EXPECT_EQ(editor->text(), QStringLiteral("99"));
    EXPECT_EQ(grid->currentIndex(), cell);
    QTest::keyClick(editor, Qt::Key_Escape);
    clickNode(mp->tvMaalparm, mp->itemOfParm(11));
    EXPECT_EQ(mp->tvMaalparm->selectedItems(), QList<QTreeWidgetItem*>{mp->itemOfParm(11)});
    EXPECT_EQ(server(stored), before);
}

// The parameter picker names the measurement time in its caption, to add to and to change in, and its
// list shows the row "Tilføj" or OK would take, after opening and after a tab change.
TEST_F(MeasurementEntry, TheParameterPickerNamesTheTimeAndShowsTheRowItWouldTake)
{
    TframeMaalparm* mp = openPage();
    measurementActivate(m_w);
    QTreeWidgetItem* parm = mp->itemOfParm(12);
    ASSERT_NE(parm, nullptr);
    const QString caption = QStringLiteral("Tilføj måleparameter til måletid ") + parm->parent()->text(0);
    struct Seen {
        QString caption, button;
        bool rowShown = false, rowShownAfterTab = false;
        QString current;
    } seen;
    setDialogRunner([&seen](QDialog* d) {
        auto* picker = qobject_cast<TfrmNorm07*>(d);
        if (!picker) return int(QDialog::Rejected);
        picker->show();
        measurementActivate(picker);
        seen.caption = picker->windowTitle();
        seen.button = picker->BtnOK->text();
        QTableView* list = picker->grNorm07;
        const QModelIndex cur = list->currentIndex();
        seen.rowShown = cur.isValid() && list->selectionModel()->isRowSelected(cur.row(), QModelIndex());
        seen.current = cur.isValid() ? cur.siblingAtColumn(0).data().toString() : QString();
        QTabBar* tabs = picker->tabGroup;
        const int other = tabs->currentIndex() == 0 ? 1 : 0;
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(other).center());
        const QModelIndex after = list->currentIndex();
        seen.rowShownAfterTab = list->model()->rowCount() == 0 ||
                                (after.isValid() && list->selectionModel()->isRowSelected(after.row(), QModelIndex()));
        return int(QDialog::Rejected);
    });
    clickNode(mp->tvMaalparm, parm->parent());
    // Ctrl+O on the time the tree shows chosen.
    ASSERT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_O, Qt::ControlModifier)}));
    EXPECT_EQ(seen.caption.toStdString(), caption.toStdString());
    EXPECT_TRUE(seen.rowShown) << "no row shown after opening";
    EXPECT_TRUE(seen.rowShownAfterTab) << "no row shown after a tab change";

    seen = Seen{};
    // The window system gives the window back its activation once the picker has gone.
    measurementActivate(m_w);
    clickNode(mp->tvMaalparm, parm);
    // Ctrl+R on the parameter.
    ASSERT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_R, Qt::ControlModifier)}));
    setDialogRunner({});
    EXPECT_EQ(seen.caption.toStdString(), caption.toStdString());
    EXPECT_EQ(seen.button, QStringLiteral("OK"));
    EXPECT_TRUE(seen.rowShown);
    EXPECT_EQ(seen.current, QStringLiteral("071001")); // the parameter being changed
}
