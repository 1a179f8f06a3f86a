// Two people on the register's lists and moves, each in a session of their own against one real
// server, and the weekly plan's own activity at a lost connection: a row moved or deleted by the
// other person is never moved twice, never keeps the person on it, and never stays on screen; a
// note's attachment the other person stored is neither replaced nor put back over.
//
// bent works in the window (unit 11, 2025, trial 2); eva and finn work in programs of their own.

#include "Application.h"
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "FieldGrid.h"
#include "FrameGrundbeh.h"
#include "FrameUgeplan.h"
#include "Guard.h"
#include "KeptChangesWindow.h"
#include "MainWindow.h"
#include "NotatDialog.h"
#include "Patience.h"
#include "PersonTyping.h"
#include "ReconcileRecorder.h"
#include "RecoveredChanges.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterKeptChanges.h"
#include "RegisterPagesFixture.h"
#include "SecondSession.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "UnitDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::testing;
using dataset::ClientDataSet;

namespace {

// A person's click on a tab.
void clickTabOf(QTabWidget* tabs, int index)
{
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    // The page shown is painted before the person goes on, as on a screen.
    QCoreApplication::processEvents();
}

// A person's click on the cell of a grid's row and column.
void clickCell(QAbstractItemView* g, int row, int column)
{
    const QModelIndex i = g->model()->index(row, column);
    g->scrollTo(i);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
}

// A value typed into a cell as a person does: a click on the cell, F2, the old text replaced, Enter,
// the keys at a person's speed to wherever the window sends them.
void typeInto(TFieldGrid* g, int row, const QString& field, const QString& text)
{
    const int column = g->fieldModel()->columnOf(field);
    ASSERT_GE(column, 0) << field.toStdString();
    const QModelIndex i = g->model()->index(row, column);
    clickCell(g, row, column);
    ASSERT_EQ(g->currentIndex(), i) << field.toStdString();
    ASSERT_TRUE(g->hasFocus()) << "the click left the grid without the keys";
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_F2)}));
    ASSERT_NE(g->indexWidget(i), nullptr) << field.toStdString();
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_A, Qt::ControlModifier), typed(text), press(Qt::Key_Return)}));
}

// A person's choice in a drop-down: a click opens it, a click on the entry chooses it.
void chooseIn(QComboBox* box, int index)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView* list = box->view();
    const QRect at = list->visualRect(list->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    if (list->isVisible()) QTest::keyClick(list, Qt::Key_Return);
}

// Waits, with a bound generous for a busy machine, until done() holds; events run meanwhile.
bool waitFor(const std::function<bool()>& done)
{
    return fennaro::testing::patientWait(done, 30000);
}

QList<int> listedIds(ClientDataSet* ds)
{
    QList<int> ids;
    const int key = ds->fieldByName(QStringLiteral("id")).index();
    for (int r = 0; r < ds->viewRowCount(); ++r)
        ids << ds->valueAt(r, key).toInt();
    return ids;
}

QByteArray redPng()
{
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    red.save(&out, "PNG");
    return bytes;
}

} // namespace

// Both on week 23 of 2025; eva moves the activity a week first, then bent, whose list still shows it
// in week 23, presses the same move: it is not moved again. bent is told, and his week shows what is
// stored (the activity is no longer in it).
TEST_F(RegisterPages, AnActivityAnotherPersonMovedMeanwhileIsNotMovedTwice)
{
    const struct {
        const char* button;
        int step;
    } cases[] = {{"btnUgeFrem", 1}, {"btnUgeTilbage", -1}};
    const int id = server(QStringLiteral("SELECT min(id) FROM aktivitet WHERE kardex_id = 2")).toInt();
    ASSERT_GT(id, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        serverExec(QStringLiteral("UPDATE aktivitet SET PlanDato = '2025-06-04T00:00:00.000', PlanStadium = NULL, "
                                  "Stadium1 = NULL, Dato1 = NULL, UgeFlyt = 0, Status = 'Planlagt' WHERE id = %1")
                       .arg(id));
        open();
        m_prompt.answers.clear();
        m_w->pgcMain->setTabVisible(pgUgeplan, true);
        clickTabOf(m_w->pgcMain, pgUgeplan);
        ASSERT_EQ(m_w->currentPage(), int(pgUgeplan));
        auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
        ASSERT_NE(up, nullptr);
        m_prompt.answers.enqueue(PromptButton::No); // late activities stay where they are
        clickTabOf(up->pgcUgePlan, 1);
        ASSERT_EQ(up->pgcUgePlan->currentIndex(), 1);
        up->SetcurDate(QDateTime(QDate(2025, 6, 4), QTime(12, 0)));
        ClientDataSet* u = m_w->dtm()->cdUgeplan();
        ASSERT_TRUE(u->locate(QStringLiteral("aktivitet_id"), id));
        clickCell(up->grUgeplan, u->recNo() - 1, 0);
        ASSERT_EQ(u->fieldByName(QStringLiteral("aktivitet_id")).asInteger(), id);

        SecondSession eva;
        ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
        eva.call(QStringLiteral("rdmMidasServer"), QStringLiteral("moveUgerAktivitet"), {id, c.step});
        ASSERT_EQ(server(QStringLiteral("SELECT UgeFlyt FROM aktivitet WHERE id = :id"), {id}).toInt(), c.step);

        m_prompt.answers.clear();
        m_prompt.asked.clear();
        auto* move = up->findChild<QPushButton*>(QLatin1String(c.button));
        ASSERT_NE(move, nullptr);
        ASSERT_TRUE(move->isEnabled());
        QTest::mouseClick(move, Qt::LeftButton);

        EXPECT_EQ(server(QStringLiteral("SELECT UgeFlyt FROM aktivitet WHERE id = :id"), {id}).toInt(), c.step);
        EXPECT_TRUE(asked(QStringLiteral("flyttet af en anden bruger")))
            << (m_prompt.asked.isEmpty() ? std::string("nothing said") : m_prompt.asked[0].text.toStdString());
        EXPECT_FALSE(u->locate(QStringLiteral("aktivitet_id"), id));
        EXPECT_EQ(up->uge(), 23);
    }
}

// bent types 77 into "Nr." of trial 3; finn moves that trial to unit 12; bent's Ctrl+X is refused (the
// row is gone for him). He then leaves it for another trial, refreshes with F5 and changes the year:
// no refusal of a change notice, the moved trial leaves his list, and the year shown is the list's.
TEST_F(RegisterPages, ATrialAnotherPersonMovedAwayLetsThePersonLeaveRefreshAndChangeYear)
{
    open();
    ClientDataSet* k = m_w->dtm()->cdKardex();
    ASSERT_TRUE(k->locate(QStringLiteral("id"), 3));
    auto* listModel = qobject_cast<dataset::ClientDataSetModel*>(m_w->grForslist->sourceModel());
    ASSERT_NE(listModel, nullptr);
    const int nr = listModel->columnOf(QStringLiteral("egetnr"));
    ASSERT_GE(nr, 0);
    clickCell(m_w->grForslist, k->recNo() - 1, nr);
    ASSERT_EQ(k->fieldByName(QStringLiteral("id")).asInteger(), 3);
    QTest::keyClick(m_w->grForslist, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(m_w->grForslist->indexWidget(m_w->grForslist->currentIndex()));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("77"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();

    {
        TdtmCommon* mine = dtmCommon;
        const auto back = qScopeGuard([mine] { dtmCommon = mine; });
        TdtmCommon finn({});
        finn.testLogin(QStringLiteral("finn"), QStringLiteral("demo"));
        finn.ExecStoredProcedure(QStringLiteral("exec kardex_FlytTilAndenTrivelsksenhed_Proc :kardexId, :tvk_nr"),
                                 {3, 12});
    }
    ASSERT_EQ(server(QStringLiteral("SELECT Tvk_Nr FROM kardex WHERE id = 3")).toInt(), 12);

    m_prompt.asked.clear();
    QTest::keyClick(m_w->grForslist, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(asked(QStringLiteral("En anden bruger har slettet")));
    EXPECT_FALSE(asked(QStringLiteral("Forsøget findes ikke")));

    const auto noRefusal = [this](const char* step) {
        for (const auto& a : m_prompt.asked)
            EXPECT_FALSE(a.text.contains(QStringLiteral("Forsøget findes ikke"))) << step;
    };
    // Another trial: the window goes there.
    m_prompt.asked.clear();
    ASSERT_TRUE(waitFor([k] { return !listedIds(k).contains(3); })) << "the moved trial stays listed";
    ASSERT_TRUE(k->locate(QStringLiteral("id"), 2));
    const int row2 = k->recNo() - 1;
    k->first();
    clickCell(m_w->grForslist, row2, nr);
    noRefusal("another row");
    EXPECT_EQ(k->fieldByName(QStringLiteral("id")).asInteger(), 2);

    // F5.
    m_prompt.asked.clear();
    QTest::keyClick(m_w->grForslist, Qt::Key_F5);
    noRefusal("F5");
    EXPECT_FALSE(listedIds(k).contains(3));

    // Another year: combo and list agree.
    m_prompt.asked.clear();
    const int other = m_w->cbHostaar->findText(QStringLiteral("2026"));
    ASSERT_GE(other, 0);
    chooseIn(m_w->cbHostaar, other);
    noRefusal("year");
    EXPECT_EQ(m_w->cbHostaar->currentText(), QStringLiteral("2026"));
    EXPECT_EQ(m_w->dtm()->hostaar(), QStringLiteral("2026"));
}

// The same, but bent's next step is a click on another trial: the click is refused with the message,
// his 77 is not stored, the moved trial leaves his list at once (not at a second click), the grid stays
// on the list's own row, and his next click on that other trial goes there without a word.
TEST_F(RegisterPages, ATrialAnotherPersonMovedAwayLeavesTheListAtTheRefusedClick)
{
    open();
    QApplication::setActiveWindow(m_w); // the person works in this window
    ClientDataSet* k = m_w->dtm()->cdKardex();
    auto* listModel = qobject_cast<dataset::ClientDataSetModel*>(m_w->grForslist->sourceModel());
    ASSERT_NE(listModel, nullptr);
    const int nr = listModel->columnOf(QStringLiteral("egetnr"));
    ASSERT_GE(nr, 0);
    // Rows are found on screen, never by moving the list (which would save, or be refused, for the person).
    const int row3 = int(listedIds(k).indexOf(3));
    ASSERT_GE(row3, 0);
    clickCell(m_w->grForslist, row3, nr);
    ASSERT_EQ(k->fieldByName(QStringLiteral("id")).asInteger(), 3);
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_F2)}));
    ASSERT_NE(m_w->grForslist->indexWidget(m_w->grForslist->currentIndex()), nullptr);
    ASSERT_TRUE(
        typeAsPerson({press(Qt::Key_A, Qt::ControlModifier), typed(QStringLiteral("77")), press(Qt::Key_Return)}));
    ASSERT_EQ(k->fieldByName(QStringLiteral("egetnr")).asString().trimmed(), QStringLiteral("77"));

    {
        TdtmCommon* mine = dtmCommon;
        const auto back = qScopeGuard([mine] { dtmCommon = mine; });
        TdtmCommon finn({});
        finn.testLogin(QStringLiteral("finn"), QStringLiteral("demo"));
        finn.ExecStoredProcedure(QStringLiteral("exec kardex_FlytTilAndenTrivelsksenhed_Proc :kardexId, :tvk_nr"),
                                 {3, 12});
    }
    ASSERT_EQ(server(QStringLiteral("SELECT Tvk_Nr FROM kardex WHERE id = 3")).toInt(), 12);

    m_prompt.asked.clear();
    const int row2 = int(listedIds(k).indexOf(2));
    ASSERT_GE(row2, 0);
    clickCell(m_w->grForslist, row2, nr);
    EXPECT_TRUE(asked(QStringLiteral("En anden bruger har slettet")));
    EXPECT_TRUE(waitFor([k] { return !listedIds(k).contains(3); })) << "the moved trial stays listed after the message";
    EXPECT_NE(server(QStringLiteral("SELECT egetnr FROM kardex WHERE id = 3")).toString().trimmed(),
              QStringLiteral("77"));
    EXPECT_EQ(k->changeCount(), 0);
    // The grid shows the list's current trial (the step back runs after the list is read again).
    EXPECT_TRUE(waitFor([this, k] { return m_w->grForslist->currentIndex().row() == k->recNo() - 1; }));
    for (const auto& a : m_prompt.asked)
        EXPECT_FALSE(a.text.contains(QStringLiteral("Forsøget findes ikke")));

    // His next click on trial 2 goes there, and nothing more is said.
    m_prompt.asked.clear();
    const int again = int(listedIds(k).indexOf(2));
    ASSERT_GE(again, 0);
    clickCell(m_w->grForslist, again, nr);
    EXPECT_EQ(k->fieldByName(QStringLiteral("id")).asInteger(), 2);
    EXPECT_EQ(m_w->grForslist->currentIndex().row(), k->recNo() - 1);
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.first().text.toStdString();
}

// Filer -> Forsøgsværter (and Forsøgsgrupper, the same window): bent selects a row eva deletes meanwhile,
// then "Slet": he is told the row is gone, and the list no longer shows it.
TEST_F(RegisterPages, AHostOrGroupAnotherPersonDeletedLeavesTheListAtTheDelete)
{
    const struct {
        const char* action;
        const char* insert;
        const char* method;
        const char* table;
    } cases[] = {{"acForsVrt", "INSERT INTO forsvrt (id, tvk_nr, NAVN, aktiv) VALUES (90, 11, 'Slettes af Eva', 'Ja')",
                  "deleteForsvrt", "forsvrt"},
                 {"acFsGruppe", "INSERT INTO forsoegsgrupper (id, Tvk_nr, NAVN) VALUES (90, 11, 'Slettes af Eva')",
                  "deleteForsoegsgruppe", "forsoegsgrupper"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        serverExec(QString::fromUtf8(c.insert));
        open();
        bool listed = true;
        setDialogRunner([&](QDialog* d) -> int {
            auto* w = static_cast<TUnitListDialog*>(d);
            w->show();
            ClientDataSet* ds = w->grid->fieldModel()->dataSet();
            EXPECT_TRUE(ds->locate(QStringLiteral("id"), 90));
            clickCell(w->grid, ds->recNo() - 1, w->grid->fieldModel()->columnOf(QStringLiteral("NAVN")));
            EXPECT_EQ(ds->fieldByName(QStringLiteral("id")).asInteger(), 90);
            SecondSession eva;
            EXPECT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
            eva.call(QStringLiteral("rdmMidasServer"), QString::fromUtf8(c.method), {90, QString()});
            EXPECT_EQ(
                server(QStringLiteral("SELECT count(*) FROM %1 WHERE id = 90").arg(QLatin1String(c.table))).toInt(), 0);
            m_prompt.asked.clear();
            m_prompt.answers.enqueue(PromptButton::Yes); // "Slet ...?"
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnSlet")), Qt::LeftButton);
            EXPECT_TRUE(asked(QStringLiteral("Posten findes ikke længere.")));
            listed = listedIds(ds).contains(90);
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnLuk")), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        m_w->action(QLatin1String(c.action))->trigger();
        setDialogRunner({});
        EXPECT_FALSE(listed);
    }
}

// Filer -> Forsøgsværter: bent types a phone number for host 2 while eva stores another one. His Enter
// meets the reconcile dialog, where he skips; "Luk" offers his number again instead of dropping it
// unsaid, and the window stays while it is kept. Once he drops it there, the window closes and eva's
// number stands.
TEST_F(RegisterPages, AHostsNumberSkippedInTheReconcileIsOfferedAgainAtClose)
{
    open();
    const QString stored = QStringLiteral("SELECT TLFNR FROM forsvrt WHERE id = 2");
    ASSERT_NE(server(stored).toString(), QStringLiteral("99998888"));
    int offered = -1;
    bool stayed = false, closed = false;
    setDialogRunner([&](QDialog* d) -> int {
        auto* w = static_cast<TUnitListDialog*>(d);
        w->show();
        QApplication::setActiveWindow(w);
        ClientDataSet* ds = w->grid->fieldModel()->dataSet();
        const int row = int(listedIds(ds).indexOf(2));
        EXPECT_GE(row, 0);
        if (row < 0) return int(QDialog::Rejected);
        ReconcileRecorder reconcile(QStringLiteral("rbSkip"));
        typeInto(w->grid, row, QStringLiteral("TLFNR"), QStringLiteral("11112222"));
        EXPECT_EQ(reconcile.shown, 0) << "eva has not stored yet";
        // eva's number lands before bent's Enter reaches the server: he types again over his own.
        SecondSession eva;
        EXPECT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
        EXPECT_EQ(eva.change(QStringLiteral("rdmMidasServer"), QStringLiteral("prvForsVrt"),
                             {{QStringLiteral("pTvkNr"), 11}}, QStringLiteral("id"), 2, QStringLiteral("TLFNR"),
                             QStringLiteral("99998888")),
                  QString());
        typeInto(w->grid, row, QStringLiteral("TLFNR"), QStringLiteral("33334444"));
        EXPECT_EQ(reconcile.shown, 1);
        auto* luk = w->findChild<QPushButton*>(QStringLiteral("btnLuk"));
        QTest::mouseClick(luk, Qt::LeftButton);
        offered = reconcile.shown;
        stayed = w->isVisible();
        reconcile.answer = QStringLiteral("rbCancel");
        QTest::mouseClick(luk, Qt::LeftButton);
        closed = !w->isVisible();
        return int(QDialog::Accepted);
    });
    m_w->action(QStringLiteral("acForsVrt"))->trigger();
    setDialogRunner({});
    EXPECT_EQ(offered, 2) << "the skipped number was dropped at close without a word";
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(server(stored).toString(), QStringLiteral("99998888"));
}

// Indstillinger -> Afgrødernes tidlighed: bent picks another earliness for a crop another person has
// just changed. The reconcile dialog names the crop the values belong to, and the earliness by its
// word, as the window lists them.
TEST_F(RegisterPages, TheEarlinessReconcileNamesTheCropAndItsEarlinessAsTheWindowDoes)
{
    open();
    QString crop;
    int shown = -1;
    QString named;
    QStringList values;
    setDialogRunner([&](QDialog* d) -> int {
        d->show();
        QApplication::setActiveWindow(d);
        auto* grid = d->findChild<TwwDBGrid*>(QStringLiteral("grBasetidlighed"));
        EXPECT_NE(grid, nullptr);
        if (!grid) return int(QDialog::Rejected);
        ClientDataSet* b = m_w->dtm()->cdBasetidlighed();
        const int afgr = b->fieldByName(QStringLiteral("afgrnr")).index();
        int row = -1;
        for (int r = 0; r < b->viewRowCount() && row < 0; ++r)
            if (b->valueAt(r, afgr).toString() == QLatin1String("2")) row = r;
        EXPECT_GE(row, 0);
        if (row < 0) return int(QDialog::Rejected);
        crop = b->valueAt(row, b->fieldByName(QStringLiteral("lsnbet")).index()).toString();
        serverExec(QStringLiteral("UPDATE basetidlighed SET tidlighed = 1 WHERE tvk_nr = 11 AND hostaar = '2025' AND "
                                  "afgrnr = '2'"));
        ReconcileRecorder reconcile(QStringLiteral("rbCancel"));
        auto* listModel = qobject_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
        clickCell(grid, row, listModel->columnOf(QStringLiteral("tidlighed")));
        // The list opens on the value shown; the person picks the one above it.
        EXPECT_TRUE(typeAsPerson({press(Qt::Key_F2)}));
        EXPECT_TRUE(typeAsPerson({press(Qt::Key_Up), press(Qt::Key_Return)}));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        shown = reconcile.shown;
        named = reconcile.row;
        values = reconcile.field(QStringLiteral("tidlighed"));
        if (d->isVisible())
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnAnnuller")), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    m_w->action(QStringLiteral("acBasetidlighed"))->trigger();
    setDialogRunner({});
    ASSERT_FALSE(crop.isEmpty());
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(named.contains(crop)) << "named: " << named.toStdString() << ", crop: " << crop.toStdString();
    // Typed, read and stored, in the words the window shows them.
    EXPECT_EQ(values, (QStringList{QStringLiteral("Sen"), QStringLiteral("Normal"), QStringLiteral("Meget tidlig")}))
        << values.join(u',').toStdString();
}

// eva deletes a basic treatment bent has typed 42 in; leaving the page tells bent the row is gone,
// and the page then shows what is stored: no row with his dropped value.
TEST_F(RegisterPages, ABasicTreatmentAnotherPersonDeletedLeavesThePageAtTheMessage)
{
    open();
    QApplication::setActiveWindow(m_w); // the person works in this window
    clickTabOf(m_w->pgcMain, pgGrundbeh);
    ASSERT_EQ(m_w->currentPage(), int(pgGrundbeh));
    auto* gb = static_cast<TframeGrundbeh*>(m_w->frame(pgGrundbeh));
    ClientDataSet* m = m_w->dtm()->cdMarkbeh();
    ASSERT_FALSE(m->isEmpty());
    clickTabOf(gb->pgcGrundbeh, 0);
    const int id = m->fieldByName(QStringLiteral("id")).asInteger();
    ASSERT_NO_FATAL_FAILURE(typeInto(gb->grMarkbeh, m->recNo() - 1, QStringLiteral("MGD"), QStringLiteral("42")));
    ASSERT_TRUE(m->locate(QStringLiteral("id"), id));
    ASSERT_DOUBLE_EQ(m->fieldByName(QStringLiteral("MGD")).asFloat(), 42.0);

    SecondSession eva;
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
    ASSERT_EQ(eva.remove(QStringLiteral("rdmMidasServer"), QStringLiteral("prvMarkbeh"),
                         {{QStringLiteral("pKardexid"), 2}}, QStringLiteral("id"), id),
              QString());

    m_prompt.asked.clear();
    clickTabOf(m_w->pgcMain, pgList);
    EXPECT_TRUE(asked(QStringLiteral("En anden bruger har slettet")));
    EXPECT_FALSE(listedIds(m).contains(id)) << "the deleted row is still on screen";
    EXPECT_EQ(m->changeCount(), 0);
}

// "Skriv selv" in the activity picker with the server gone: the program restarts with the activity
// kept; at bent's next sign-in it is offered and stored once.
TEST_F(RegisterPages, AnOwnActivityAddedWithTheServerGoneIsKeptAndStoredOnce)
{
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    installRecoveryCollector();
    const auto unwire = qScopeGuard([] {
        TdtmCommon::recoveryCollector() = nullptr;
        setExceptionRouter({});
        ExceptHandling::reset();
    });
    open();
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    clickTabOf(m_w->pgcMain, pgUgeplan);
    ASSERT_EQ(m_w->currentPage(), int(pgUgeplan));
    ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
    const QString count = QStringLiteral("SELECT count(*) FROM aktivitet WHERE kardex_id = 2 AND MtBet = 'Eget77' AND "
                                         "Type = 'A'");

    // The whole list has been looked at: the dates of its rows are known before the server ends.
    ClientDataSet* a = m_w->dtm()->cdAktivitet();
    for (int r = 0; r < a->viewRowCount(); ++r)
        a->textAt(r, a->fieldByName(QStringLiteral("ugeCal")).index(), true);
    m_prompt.asked.clear();
    setDialogRunner([this](QDialog* d) {
        auto* picker = qobject_cast<TfrmNorm13*>(d);
        EXPECT_NE(picker, nullptr);
        if (!picker) return int(QDialog::Rejected);
        picker->show();
        QTest::mouseClick(picker->btnEnteryourself, Qt::LeftButton, {},
                          QPoint(6, picker->btnEnteryourself->height() / 2));
        EXPECT_TRUE(picker->btnEnteryourself->isChecked());
        QTest::keyClicks(picker->edtFind, QStringLiteral("Eget77"));
        m_server.kill(); // the server ends while the picker is open
        auto* ok = picker->findChild<QPushButton*>(QStringLiteral("BtnOK"));
        EXPECT_NE(ok, nullptr);
        if (ok) QTest::mouseClick(ok, Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    auto* tob = m_w->findChild<QToolBar*>(QStringLiteral("tobMain"));
    ASSERT_NE(tob, nullptr);
    auto* add = qobject_cast<QToolButton*>(tob->widgetForAction(m_w->action(QStringLiteral("acAdd"))));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(4, add->height() / 2));
    setDialogRunner({});

    ASSERT_FALSE(m_prompt.asked.isEmpty()) << "the click said nothing";
    EXPECT_TRUE(m_prompt.asked[0].text.startsWith(QStringLiteral("Forbindelsen til serveren er afbrudt.")))
        << m_prompt.asked[0].text.toStdString();
    EXPECT_TRUE(m_dm->RestartingPCVL());
    const QStringList kept = recoveredChangeFolders();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(describeRecoveredChanges(kept[0]).contains(QStringLiteral("Eget77")))
        << describeRecoveredChanges(kept[0]).toStdString();

    closeWindow();
    ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
    ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
    EXPECT_EQ(server(count).toInt(), 0);
    registerRegisterKeptChanges();
    const auto unregister = qScopeGuard([] { registerKeptChangeSaver(QStringLiteral("rdmMidasServer"), {}); });
    recoveredChangesShower() = [](QDialog* d) {
        auto* w = qobject_cast<TfrmKeptChanges*>(d);
        ASSERT_TRUE(w);
        d->show();
        QTest::mouseClick(w->btnGem, Qt::LeftButton, Qt::NoModifier, w->btnGem->rect().center());
        d->reject();
    };
    const auto unshow = qScopeGuard([] { recoveredChangesShower() = nullptr; });
    signIn(QStringLiteral("bent"));
    m_prompt.asked.clear();
    m_prompt.answers.enqueue(PromptButton::Yes);
    offerRecoveredChanges();
    EXPECT_EQ(server(count).toInt(), 1);
    EXPECT_TRUE(recoveredChangeFolders().isEmpty());
}

// A person presses "En uge frem" on a row in the middle of the week: the row leaves the week and the row
// that followed it is current, as when a row is taken out of a list; a second press moves that row,
// never the list's first.
TEST_F(RegisterPages, AMovedActivityLeavesTheRowAfterItCurrent)
{
    open();
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    clickTabOf(m_w->pgcMain, pgUgeplan);
    auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
    ASSERT_NE(up, nullptr);
    m_prompt.answers.enqueue(PromptButton::No); // late activities stay where they are
    clickTabOf(up->pgcUgePlan, 1);
    ClientDataSet* u = m_w->dtm()->cdUgeplan();
    // Three activities of one week, so one lies between two others.
    serverExec(
        QStringLiteral("UPDATE aktivitet SET PlanDato = '2025-06-04T00:00:00.000', PlanStadium = NULL, Stadium1 = "
                       "NULL, Dato1 = NULL, UgeFlyt = 0, Status = 'Planlagt' WHERE kardex_id = 2"));
    up->SetcurDate(QDateTime(QDate(2025, 6, 4), QTime(12, 0)));
    ASSERT_GE(u->viewRowCount(), 3);
    const int key = u->fieldByName(QStringLiteral("aktivitet_id")).index();
    const QVariant moved = u->valueAt(1, key), after = u->valueAt(2, key), first = u->valueAt(0, key);
    clickCell(up->grUgeplan, 1, 0);
    ASSERT_EQ(u->fieldByName(QStringLiteral("aktivitet_id")).value(), moved);
    auto* forward = up->findChild<QPushButton*>(QStringLiteral("btnUgeFrem"));
    ASSERT_NE(forward, nullptr);
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(u->fieldByName(QStringLiteral("aktivitet_id")).value(), after);
    EXPECT_EQ(up->grUgeplan->currentIndex().row(), u->recNo() - 1);
    for (int r = 0; r < u->viewRowCount(); ++r)
        EXPECT_NE(u->valueAt(r, key), moved) << "the moved activity is still in the week";
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(server(QStringLiteral("SELECT UgeFlyt FROM aktivitet WHERE id = %1").arg(after.toInt())).toInt(), 1);
    EXPECT_EQ(server(QStringLiteral("SELECT UgeFlyt FROM aktivitet WHERE id = %1").arg(first.toInt())).toInt(), 0);
}

// A move or a status change on the weekly plan with the server gone: the program restarts with the change
// kept and listed; at bent's next sign-in it is offered and stored once, also when the server had stored
// it before its answer was lost.
struct WeekPlanKeptCase {
    const char* button;
    const char* field;
    const char* value;     // stored once, at the end
    const char* listed;    // in the kept line
    bool storedBeforeLoss; // the server stored the change, its answer never came
};
class WeekPlanChangeKept : public RegisterPages, public ::testing::WithParamInterface<WeekPlanKeptCase> {};

TEST_P(WeekPlanChangeKept, AChangeMadeWithTheServerGoneIsKeptAndStoredOnce)
{
    const WeekPlanKeptCase c = GetParam();
    const int id = server(QStringLiteral("SELECT min(id) FROM aktivitet WHERE kardex_id = 2")).toInt();
    ASSERT_GT(id, 0);
    serverExec(QStringLiteral("UPDATE aktivitet SET PlanDato = '2025-06-04T00:00:00.000', PlanStadium = NULL, "
                              "Stadium1 = NULL, Dato1 = NULL, UgeFlyt = 0, Status = 'Planlagt' WHERE id = %1")
                   .arg(id));
    const QString stored = QStringLiteral("SELECT %1 FROM aktivitet WHERE id = %2").arg(QLatin1String(c.field)).arg(id);
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    installRecoveryCollector();
    const auto unwire = qScopeGuard([] {
        TdtmCommon::recoveryCollector() = nullptr;
        setExceptionRouter({});
        ExceptHandling::reset();
    });
    open();
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    clickTabOf(m_w->pgcMain, pgUgeplan);
    ASSERT_EQ(m_w->currentPage(), int(pgUgeplan));
    ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
    auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
    ASSERT_NE(up, nullptr);
    m_prompt.answers.enqueue(PromptButton::No); // late activities stay where they are
    clickTabOf(up->pgcUgePlan, 1);
    ASSERT_EQ(up->pgcUgePlan->currentIndex(), 1);
    up->SetcurDate(QDateTime(QDate(2025, 6, 4), QTime(12, 0)));
    ClientDataSet* u = m_w->dtm()->cdUgeplan();
    ASSERT_TRUE(u->locate(QStringLiteral("aktivitet_id"), id));
    clickCell(up->grUgeplan, u->recNo() - 1, 0);
    ASSERT_EQ(u->fieldByName(QStringLiteral("aktivitet_id")).asInteger(), id);
    auto* button = up->findChild<QPushButton*>(QLatin1String(c.button));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());

    m_prompt.answers.clear();
    m_prompt.asked.clear();
    // The server ends right after the change is made, before it reaches the server (the connection was
    // checked as the command began).
    ClientDataSet* moves = m_w->dtm()->cdAktivitetFlyt();
    moves->afterPost = [this](ClientDataSet& d) {
        if (d.updateStatus() == dataset::UpdateStatus::Modified) m_server.kill();
    };
    QTest::mouseClick(button, Qt::LeftButton);
    moves->afterPost = nullptr;

    ASSERT_FALSE(m_prompt.asked.isEmpty()) << "the click said nothing";
    EXPECT_TRUE(m_prompt.asked[0].text.startsWith(QStringLiteral("Forbindelsen til serveren er afbrudt.")))
        << m_prompt.asked[0].text.toStdString();
    EXPECT_TRUE(m_dm->RestartingPCVL());
    const QStringList kept = recoveredChangeFolders();
    ASSERT_EQ(kept.size(), 1);
    const QString listed = describeRecoveredChanges(kept[0]);
    EXPECT_TRUE(listed.contains(QString::fromUtf8(c.listed))) << listed.toStdString();
    EXPECT_TRUE(m_prompt.asked[0].text.contains(QString::fromUtf8(c.listed))) << m_prompt.asked[0].text.toStdString();

    closeWindow();
    ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
    ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
    if (c.storedBeforeLoss)
        serverExec(QStringLiteral("UPDATE aktivitet SET %1 = '%2' WHERE id = %3")
                       .arg(QLatin1String(c.field), QString::fromUtf8(c.value))
                       .arg(id));
    registerRegisterKeptChanges();
    const auto unregister = qScopeGuard([] { registerKeptChangeSaver(QStringLiteral("rdmMidasServer"), {}); });
    QString shownAfterStore;
    recoveredChangesShower() = [&shownAfterStore](QDialog* d) {
        auto* w = qobject_cast<TfrmKeptChanges*>(d);
        ASSERT_TRUE(w);
        d->show();
        QTest::mouseClick(w->btnGem, Qt::LeftButton, Qt::NoModifier, w->btnGem->rect().center());
        for (QLabel* l : d->findChildren<QLabel*>())
            shownAfterStore += l->text() + u'\n';
        for (QAbstractItemView* v : d->findChildren<QAbstractItemView*>())
            for (int r = 0; v->model() && r < v->model()->rowCount(); ++r)
                for (int col = 0; col < v->model()->columnCount(); ++col)
                    shownAfterStore += v->model()->index(r, col).data().toString() + u'\n';
        d->reject();
    };
    const auto unshow = qScopeGuard([] { recoveredChangesShower() = nullptr; });
    signIn(QStringLiteral("bent"));
    m_prompt.asked.clear();
    m_prompt.answers.enqueue(PromptButton::Yes);
    offerRecoveredChanges();
    EXPECT_EQ(server(stored).toString(), QString::fromUtf8(c.value));
    EXPECT_TRUE(recoveredChangeFolders().isEmpty());
    EXPECT_FALSE(shownAfterStore.contains(QStringLiteral("Ikke gemt"))) << shownAfterStore.toStdString();
}

INSTANTIATE_TEST_SUITE_P(MovesAndStatuses, WeekPlanChangeKept,
                         ::testing::Values(WeekPlanKeptCase{"btnUgeFrem", "UgeFlyt", "1", "0 → 1", false},
                                           WeekPlanKeptCase{"btnUgeTilbage", "UgeFlyt", "-1", "0 → -1", false},
                                           WeekPlanKeptCase{"btnTilUdfoert", "Status", "Udført", "→ Udført", false},
                                           WeekPlanKeptCase{"btnUgeFrem", "UgeFlyt", "1", "0 → 1", true},
                                           WeekPlanKeptCase{"btnTilUdfoert", "Status", "Udført", "→ Udført", true}));

// A status change kept with the server gone, in an English, Norwegian or Swedish session: the kept line
// tells the statuses in the session's language, not as they are stored.
struct KeptStatusWords {
    const char* language;
    const char* line; // the change as the kept line tells it
};
class WeekPlanStatusKeptIn : public RegisterPages, public ::testing::WithParamInterface<KeptStatusWords> {};

TEST_P(WeekPlanStatusKeptIn, TheKeptLineTellsTheStatusInTheSessionsLanguage)
{
    const KeptStatusWords c = GetParam();
    const int id = server(QStringLiteral("SELECT min(id) FROM aktivitet WHERE kardex_id = 2")).toInt();
    ASSERT_GT(id, 0);
    serverExec(QStringLiteral("UPDATE aktivitet SET PlanDato = '2025-06-04T00:00:00.000', PlanStadium = NULL, "
                              "Stadium1 = NULL, Dato1 = NULL, UgeFlyt = 0, Status = 'Planlagt' WHERE id = %1")
                   .arg(id));
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    installRecoveryCollector();
    const auto unwire = qScopeGuard([] {
        TdtmCommon::recoveryCollector() = nullptr;
        setExceptionRouter({});
        ExceptHandling::reset();
    });
    openIn(QStringLiteral("bent"), {}, QString::fromUtf8(c.language), kRegisterUnit11, QStringLiteral("2025"));
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    clickTabOf(m_w->pgcMain, pgUgeplan);
    ASSERT_EQ(m_w->currentPage(), int(pgUgeplan));
    ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
    auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
    ASSERT_NE(up, nullptr);
    m_prompt.answers.enqueue(PromptButton::No); // late activities stay where they are
    clickTabOf(up->pgcUgePlan, 1);
    ASSERT_EQ(up->pgcUgePlan->currentIndex(), 1);
    up->SetcurDate(QDateTime(QDate(2025, 6, 4), QTime(12, 0)));
    ClientDataSet* u = m_w->dtm()->cdUgeplan();
    ASSERT_TRUE(u->locate(QStringLiteral("aktivitet_id"), id));
    clickCell(up->grUgeplan, u->recNo() - 1, 0);
    auto* button = up->findChild<QPushButton*>(QStringLiteral("btnTilUdfoert"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    m_prompt.answers.clear();
    m_prompt.asked.clear();
    ClientDataSet* moves = m_w->dtm()->cdAktivitetFlyt();
    moves->afterPost = [this](ClientDataSet& d) {
        if (d.updateStatus() == dataset::UpdateStatus::Modified) m_server.kill();
    };
    QTest::mouseClick(button, Qt::LeftButton);
    moves->afterPost = nullptr;

    const QStringList kept = recoveredChangeFolders();
    ASSERT_EQ(kept.size(), 1);
    const QString listed = describeRecoveredChanges(kept[0]);
    EXPECT_TRUE(listed.contains(QString::fromUtf8(c.line))) << listed.toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("Udført"))) << listed.toStdString();
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_TRUE(m_prompt.asked[0].text.contains(QString::fromUtf8(c.line))) << m_prompt.asked[0].text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, WeekPlanStatusKeptIn,
                         ::testing::Values(KeptStatusWords{"en", "Planned → Done"},
                                           KeptStatusWords{"no", "Planlagt → Utført"},
                                           KeptStatusWords{"sv", "Planerad → Utförd"}));

// Two dialogs on one note's attachment. bent attaches a PDF (stored at once); eva then stores her own;
// bent's "Annuller" does not put his starting attachment back over hers. And a picture eva stores
// after bent's dialog opened is not deleted by his "Slet billede". Both times bent is told.
TEST_F(RegisterPages, ANoteDialogNeverReplacesAnAttachmentAnotherPersonStoredMeanwhile)
{
    const QString pdf = file(QStringLiteral("bent.pdf"), QByteArrayLiteral("%PDF-1.4 bent"));
    const struct {
        int note;
        const char* evaStores;
        bool evaPicture;
    } cases[] = {{1, "%PDF-1.4 eva", false}, {2, "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        open();
        page(pgNotater);
        ASSERT_TRUE(notes()->locate(QStringLiteral("id"), c.note));
        const QByteArray hers = c.evaPicture ? redPng() : QByteArray(c.evaStores);
        setDialogRunner([&](QDialog* d) {
            auto* n = static_cast<TdlNotat*>(d);
            n->prepare();
            n->show();
            if (!c.evaPicture) {
                m_files.names.enqueue(pdf);
                QTest::mouseClick(n->btnFile, Qt::LeftButton);
                EXPECT_EQ(server(QStringLiteral("SELECT foto FROM notaterfoto WHERE id = :id"), {c.note}).toByteArray(),
                          QByteArrayLiteral("%PDF-1.4 bent"));
            }
            SecondSession eva;
            EXPECT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
            EXPECT_EQ(eva.change(QStringLiteral("rdmMidasServer"), QStringLiteral("prvNotaterFoto"),
                                 {{QStringLiteral("pNotaterId"), c.note}}, QStringLiteral("id"), c.note,
                                 QStringLiteral("foto"), hers),
                      QString());
            m_prompt.asked.clear();
            if (c.evaPicture) {
                EXPECT_TRUE(n->FFotoExists);
                QTest::mouseClick(n->btnFoto, Qt::LeftButton); // "Slet billede"
                n->reject();
            } else {
                n->reject(); // "Annuller"
            }
            return int(QDialog::Rejected);
        });
        m_w->action(QStringLiteral("acEditNotat"))->trigger();
        setDialogRunner({});
        EXPECT_EQ(server(QStringLiteral("SELECT foto FROM notaterfoto WHERE id = :id"), {c.note}).toByteArray(), hers);
        EXPECT_TRUE(asked(QStringLiteral("En anden bruger har ændret notatets vedhæftning")))
            << (m_prompt.asked.isEmpty() ? std::string("nothing said") : m_prompt.asked[0].text.toStdString());
    }
}
