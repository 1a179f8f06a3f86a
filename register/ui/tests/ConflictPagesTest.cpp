// Two people on the same rows, each in a session of their own against the real server: after
// the reconcile dialog the measurement grid and the statistics page show what is stored, the
// command that started the save goes on or says why not, and a question is asked once.
//
// bent works in the window; eva saves from her own program meanwhile. Demo data: trial 501
// (2026) with plot-level parameter 503; trial 2 (2025) with reference level 1 for factor 1
// and its classification; trial 3 (2025) without reference levels.

#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "MaalparmFrame.h"
#include "MainWindow.h"
#include "NodeDataHandler.h"
#include "ReconcileRecorder.h"
#include "RegisterCommands.h"
#include "RegisterPagesFixture.h"
#include "SecondSession.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "StatistikFrame.h"
#include "TdtmCommon.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::testing;
using dataset::ClientDataSet;

namespace {

// A person's click on a page's tab.
void clickTab(TfrmMain* w, int page)
{
    QTabBar* bar = w->pgcMain->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
}

// A person's choice in a drop-down: a click opens it, a click on the entry chooses it.
void choose(QComboBox* box, int index)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView* list = box->view();
    const QRect at = list->visualRect(list->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    if (list->isVisible()) QTest::keyClick(list, Qt::Key_Return);
}

// Eva's own program: a row of the register's provider made as her window makes it.
void evaInserts(quint16 port, const QString& provider, int trial, const QList<QPair<QString, QVariant>>& values)
{
    TdtmCommon* mine = dtmCommon;
    const auto back = qScopeGuard([mine] { dtmCommon = mine; });
    TdtmCommon eva({});
    eva.testLogin(QStringLiteral("eva"), QStringLiteral("demo"));
    auto con = eva.makeSharedConnection(QStringLiteral("rdmMidasServer"));
    ClientDataSet theirs;
    theirs.setRemoteServer(con.get());
    theirs.setProviderName(provider);
    theirs.params().createParam(QStringLiteral("pKardexid"), remote::FieldType::Integer).setValue(trial);
    theirs.open();
    theirs.append();
    for (const auto& [field, value] : values)
        theirs.fieldByName(field).setValue(value);
    theirs.post();
    ASSERT_EQ(theirs.applyUpdates(0), 0);
    Q_UNUSED(port);
}

} // namespace

// bent types 66 for the plot with internal number 101 while eva stores 55 there; bent's print saves first. The dialog
// names the plot. "Genindlæs": the grid shows eva's 55 and the print is made from it. "Spring over": bent's 66 stays on
// screen, unsaved, and he is told the print was not made.
TEST_F(RegisterPages, AfterAMeasurementConflictTheGridShowsTheStoredValueAndThePrintGoesOnOrSaysWhyNot)
{
    const struct {
        const char* answer;
        double shown;
        bool printed;
    } cases[] = {{"rbRefresh", 55.0, true}, {"rbSkip", 66.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        serverExec(QStringLiteral("update parcmaal set VAERDI = NULL where maalparm_id = 503 and INTNR = 101"));
        openIn(QStringLiteral("bent"), {}, QString(), kRegisterUnit11, QStringLiteral("2026"));
        ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 501));
        clickTab(m_w, pgMaalparm);
        auto* mp = static_cast<TframeMaalparm*>(m_w->frame(pgMaalparm));
        QTreeWidgetItem* yield = mp->itemOfParm(503);
        ASSERT_TRUE(yield);
        mp->tvMaalparm->scrollToItem(yield);
        QCoreApplication::processEvents();
        QTest::mouseClick(mp->tvMaalparm->viewport(), Qt::LeftButton, {},
                          mp->tvMaalparm->visualItemRect(yield).center());
        ASSERT_EQ(mp->tvMaalparm->currentItem(), yield);
        mp->flushGridLoad();
        ClientDataSet* g = m_w->dtm()->cdParcMaalGrid();
        ASSERT_TRUE(g->active());
        ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), 101));
        // The plot as the grid shows it in its row: its number and its number without guards.
        const QString plot = QStringLiteral("Parcel ") +
                             g->textAt(g->recNo() - 1, g->fieldByName(QStringLiteral("ParcnrRuteNr")).index(), true) +
                             QStringLiteral(", Uden værn nr ") +
                             g->textAt(g->recNo() - 1, g->fieldByName(QStringLiteral("UdenVaernNr")).index(), true);
        const dataset::Field* vf = mp->registry()->Items(0).ValueField;
        auto* shown = static_cast<dataset::ClientDataSetModel*>(mp->grParcmaal->sourceModel());
        const QModelIndex cell = mp->grParcmaal->model()->index(g->recNo() - 1, shown->columnOf(vf->fieldName()));
        QTest::mouseClick(mp->grParcmaal->viewport(), Qt::LeftButton, {}, mp->grParcmaal->visualRect(cell).center());
        QTest::keyClick(mp->grParcmaal, Qt::Key_6); // the first key opens the cell's editor
        QWidget* editor = mp->grParcmaal->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        QTest::keyClick(editor, Qt::Key_6);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor hands its value over after the key

        SecondSession eva;
        ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
        ASSERT_EQ(eva.change(QStringLiteral("rdmMidasServer"), QStringLiteral("prvParcmaal"),
                             {{QStringLiteral("pmaalparm_id"), 503}}, QStringLiteral("INTNR"), 101,
                             QStringLiteral("VAERDI"), 55.0),
                  QString());

        ReconcileRecorder reconcile(QLatin1String(c.answer));
        reports().clear();
        m_prompt.asked.clear();
        auto* tob = m_w->findChild<QToolBar*>(QStringLiteral("tobMain"));
        ASSERT_NE(tob, nullptr);
        auto* print = qobject_cast<QToolButton*>(tob->widgetForAction(m_w->action(QStringLiteral("acPrint"))));
        ASSERT_NE(print, nullptr);
        QTest::mouseClick(print, Qt::LeftButton, {}, QPoint(4, print->height() / 2));

        EXPECT_EQ(reconcile.shown, 1);
        EXPECT_EQ(reconcile.row, QStringLiteral("Forsøg 010052601-001, ") + plot);
        EXPECT_DOUBLE_EQ(
            m_server.storedValue(QStringLiteral("select VAERDI from parcmaal where maalparm_id = 503 and INTNR = 101"))
                .toDouble(),
            55.0);
        ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), 101));
        EXPECT_DOUBLE_EQ(mp->registry()->Items(0).ValueField->asFloat(), c.shown);
        EXPECT_EQ(reports().size(), c.printed ? 1 : 0) << reports().join(u',').toStdString();
        if (c.printed) {
            EXPECT_TRUE(reports().first().startsWith(QStringLiteral("Maaleparameter 501")));
            EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
        } else {
            EXPECT_TRUE(asked(QStringLiteral("Der er ikke udskrevet")));
            // bent lets his value go before the window closes.
            mp->registry()->Items(0).NodeSourceDataDataSet->cancelUpdates();
        }
    }
}

// Statistics page. Trial 3 has no reference levels: bent's first one stores 0 for the other factors;
// when eva made the row first, the dialog (no merge offered for a row made twice) and "Genindlæs"
// leave the page showing eva's row. On trial 2 eva stores another reference level: "Genindlæs" shows
// hers, and leaving the page then writes nothing.
TEST_F(RegisterPages, AfterAReferenceLevelConflictThePageShowsWhatIsStored)
{
    openIn(QStringLiteral("bent"), {}, QString(), kRegisterUnit11, QStringLiteral("2025"));
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 3));
    clickTab(m_w, pgStatistik);
    TfrmStatistiskeBeregninger* s = stat();
    choose(s->cbForholdstal[0], 2);
    clickTab(m_w, pgList);
    EXPECT_EQ(m_w->currentPage(), int(pgList));
    EXPECT_EQ(m_server
                  .storedValue(QStringLiteral("select ForholdstalsLedNrF1 || ',' || "
                                              "ForholdstalsLedNrF2 || ',' || ForholdstalsLedNrF3 || ',' "
                                              "|| ForholdstalsLedNrF4 from kardex_forholdstalsled where "
                                              "kardex_id = 3"))
                  .toString(),
              QStringLiteral("2,0,0,0"));

    // Both make the trial's first row: eva is first.
    serverExec(QStringLiteral("delete from kardex_forholdstalsled where kardex_id = 3"));
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 3));
    clickTab(m_w, pgStatistik);
    ASSERT_EQ(s->cbForholdstal[0]->currentIndex(), 0);
    choose(s->cbForholdstal[0], 4);
    evaInserts(m_server.port(), QStringLiteral("prvKardex_Forholdstalsled"), 3,
               {{QStringLiteral("kardex_id"), 3},
                {QStringLiteral("ForholdstalsLedNrF1"), 1},
                {QStringLiteral("ForholdstalsLedNrF2"), 2},
                {QStringLiteral("ForholdstalsLedNrF3"), 0},
                {QStringLiteral("ForholdstalsLedNrF4"), 0}});
    {
        ReconcileRecorder reconcile(QStringLiteral("rbRefresh"));
        m_prompt.asked.clear();
        clickTab(m_w, pgList);
        EXPECT_EQ(reconcile.shown, 1);
        EXPECT_FALSE(reconcile.message.contains(QStringLiteral("constraint"), Qt::CaseInsensitive))
            << reconcile.message.toStdString();
        EXPECT_EQ(reconcile.message, QStringLiteral("Posten findes ikke længere eller er ændret af en anden bruger"));
        EXPECT_FALSE(reconcile.offered.contains(QStringLiteral("rbMerge")));
        EXPECT_EQ(reconcile.field(QStringLiteral("ForholdstalsLedNrF1")).value(2), QStringLiteral("1"));
    }
    EXPECT_EQ(m_w->currentPage(), int(pgStatistik));
    EXPECT_EQ(s->cbForholdstal[0]->currentData().toInt(), 1);
    EXPECT_EQ(s->cbForholdstal[1]->currentData().toInt(), 2);
    EXPECT_EQ(m_w->dtm()->cdKardex_Forholdstalsled()->changeCount(), 0);

    // Trial 2: eva stores level 3 for factor 1 while bent chooses level 5.
    clickTab(m_w, pgList);
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
    clickTab(m_w, pgStatistik);
    choose(s->cbForholdstal[0], 5);
    SecondSession eva;
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
    ASSERT_EQ(eva.change(QStringLiteral("rdmMidasServer"), QStringLiteral("prvKardex_Forholdstalsled"),
                         {{QStringLiteral("pKardexid"), 2}}, QStringLiteral("kardex_id"), 2,
                         QStringLiteral("ForholdstalsLedNrF1"), 3),
              QString());
    {
        ReconcileRecorder reconcile(QStringLiteral("rbRefresh"));
        clickTab(m_w, pgList);
        EXPECT_EQ(reconcile.shown, 1);
        EXPECT_TRUE(reconcile.row.contains(QStringLiteral("Forsøg"))) << reconcile.row.toStdString();
    }
    EXPECT_EQ(m_w->currentPage(), int(pgStatistik));
    EXPECT_EQ(s->cbForholdstal[0]->currentData().toInt(), 3);
    m_prompt.asked.clear();
    clickTab(m_w, pgList);
    EXPECT_EQ(m_w->currentPage(), int(pgList));
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    EXPECT_EQ(
        m_server
            .storedValue(QStringLiteral("select ForholdstalsLedNrF1 from kardex_forholdstalsled where kardex_id = 2"))
            .toInt(),
        3);
}

// bent ticks a partial classification of trial 2 while eva, on her page, ticks another and so stores
// another final classification. Leaving the page asks once; "Spring over" keeps bent on the page with his
// tick, and nothing of his classification is stored. "Genindlæs" then shows the classification as
// stored, and leaving the page writes nothing more.
TEST_F(RegisterPages, AClassificationConflictAsksOnceAndThePageStays)
{
    openIn(QStringLiteral("bent"), {}, QString(), kRegisterUnit11, QStringLiteral("2025"));
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
    clickTab(m_w, pgStatistik);
    TfrmStatistiskeBeregninger* s = stat();
    QListWidget* list = s->clbDelKlassifikationer;
    ASSERT_EQ(list->count(), 4);
    // A click on the second entry's check box.
    const QRect item = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(item.left() + item.height() / 2, item.center().y()));
    ASSERT_EQ(list->item(1)->checkState(), Qt::Checked);

    // Eva's page stores her tick (the third) and the final classification it gives.
    serverExec(QStringLiteral("insert into kardex_delklas (kardex_id, type_id) values (2, 3)"));
    SecondSession eva;
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
    ASSERT_EQ(eva.change(QStringLiteral("rdmMidasServer"), QStringLiteral("prvKardex"),
                         {{QStringLiteral("pHostaar"), QStringLiteral("2025")}}, QStringLiteral("id"), 2,
                         QStringLiteral("klasnr"), QStringLiteral("160003")),
              QString());
    const QString hers = QStringLiteral("select klasnr || ':' || (select group_concat(type_id) from (select type_id "
                                        "from kardex_delklas where kardex_id = 2 order by type_id)) from kardex where "
                                        "id = 2");
    {
        ReconcileRecorder reconcile(QStringLiteral("rbSkip"));
        clickTab(m_w, pgList);
        EXPECT_EQ(reconcile.shown, 1);
    }
    EXPECT_EQ(m_w->currentPage(), int(pgStatistik));
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(m_server.storedValue(hers).toString(), QStringLiteral("160003:1,3"));
    {
        ReconcileRecorder reconcile(QStringLiteral("rbRefresh"));
        clickTab(m_w, pgList);
        EXPECT_EQ(reconcile.shown, 1);
    }
    EXPECT_EQ(m_w->currentPage(), int(pgStatistik));
    QList<Qt::CheckState> ticks;
    for (int i = 0; i < list->count(); ++i)
        ticks << list->item(i)->checkState();
    EXPECT_EQ(ticks, (QList<Qt::CheckState>{Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Unchecked}));
    EXPECT_EQ(s->lblSlutKlas->text(), QStringLiteral("Forsøg med forbehold"));
    EXPECT_EQ(m_w->dtm()->cdKardex()->changeCount(), 0);
    m_prompt.asked.clear();
    clickTab(m_w, pgList);
    EXPECT_EQ(m_w->currentPage(), int(pgList));
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    EXPECT_EQ(m_server.storedValue(hers).toString(), QStringLiteral("160003:1,3"));
}
