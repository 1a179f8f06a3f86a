// Two people on one trial's measurements and basic data, each in a session of their own on one real
// server, and the server lost while a dialog's input is on its way: bent works in the window, eva
// stores from her own program meanwhile. A code eva added is not added again, a parameter eva
// activated or approved is not overwritten behind her back, a merge keeps a variety of the stored
// crop and names what it shows, and the measurement dialogs' input is kept at a lost connection.
//
// Demo data: trial 2 (2025, unit 11): time 10 with parameters 10, 11 (plot level, activated) and
// 12 (071001, created); crop Vinterhvede (1) with variety Sheriff (020002).

#include "Application.h"
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "GrundoplFrame.h"
#include "Guard.h"
#include "KeptChanges.h"
#include "KeptChangesWindow.h"
#include "LookupCombo.h"
#include "LookupHandler.h"
#include "MaalparmDialogs.h"
#include "MaalparmFrame.h"
#include "MainWindow.h"
#include "NodeDataHandler.h"
#include "ReconcileRecorder.h"
#include "RecoveredChanges.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterKeptChanges.h"
#include "RegisterWindowFixture.h"
#include "SecondSession.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"
#include "Translation.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace fennaro;
using namespace fennaro::testing;
using dataset::ClientDataSet;

namespace {

const char* const kTwiceText = "Du kan ikke oprette samme måleparameter to gange i samme måletid.";
const char* const kApprovedText = "Du kan ikke rette i måleparametrens data, for denne er godkendt.";

// A person's click on a node of the tree.
void twoPeopleClickNode(QTreeWidget* tree, QTreeWidgetItem* item)
{
    tree->scrollToItem(item);
    QCoreApplication::processEvents();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// A person's click on a page's tab.
void twoPeopleClickTab(TfrmMain* w, int page)
{
    QTabBar* bar = w->pgcMain->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
}

// A person's choice in a drop-down: a click opens it, a click on the entry chooses it.
void twoPeopleChoose(QComboBox* box, int index)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView* list = box->view();
    const QRect at = list->visualRect(list->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    if (list->isVisible()) QTest::keyClick(list, Qt::Key_Return);
}

class MeasurementTwoPeople : public RegisterWindowFixture {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Danish, QLocale::Denmark));
        ASSERT_NO_FATAL_FAILURE(startServer());
        startServices();
        refuseValuesAsTheProgramDoes();
        cancelEveryDialog();
    }

    // bent's register window (unit 11, 2025) on trial 2, at a page.
    void openAt(int page)
    {
        signIn(QStringLiteral("bent"), QStringLiteral("da"));
        openWindow(kRegisterUnit11, QStringLiteral("2025"), true, QSize(1100, 720));
        ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
        twoPeopleClickTab(m_w, page);
        ASSERT_EQ(m_w->currentPage(), page);
    }
    TframeMaalparm* maalparm() const { return static_cast<TframeMaalparm*>(m_w->frame(pgMaalparm)); }

    // eva's program, signed in on the same server.
    void evaSignsIn() { ASSERT_TRUE(m_eva.signIn(m_server.port(), QStringLiteral("eva"))); }
    QString evaChanges(const QString& provider, const QString& key, const QVariant& id, const QString& field,
                       const QVariant& value)
    {
        return m_eva.change(QStringLiteral("rdmMidasServer"), provider, {{QStringLiteral("pkardexid"), 2}}, key, id,
                            field, value);
    }
    bool asked(const QString& part) const
    {
        for (const auto& a : m_prompt.asked)
            if (a.text.contains(part)) return true;
        return false;
    }
    QString askedTexts() const
    {
        QStringList all;
        for (const auto& a : m_prompt.asked)
            all << a.text;
        return all.join(QStringLiteral(" | "));
    }

    SecondSession m_eva;
};

// The data dialog answered as a person does: "ikke udført" ticked, or the date as it stands and an area.
// beforeOk: what happens while the dialog is open (the server ends).
void twoPeopleAnswerDataDialog(bool notDone, const QString& area = QStringLiteral("15"),
                               std::function<void()> beforeOk = {})
{
    setDialogRunner([notDone, area, beforeOk](QDialog* d) {
        auto* dlg = qobject_cast<TfrmMpData*>(d);
        if (!dlg) return int(QDialog::Rejected);
        dlg->show();
        QApplication::setActiveWindow(dlg);
        // A click on the box's square ticks it.
        if (notDone) {
            const int side = dlg->ChkNotDone->height();
            QTest::mouseClick(dlg->ChkNotDone, Qt::LeftButton, {}, QPoint(side / 2, side / 2));
            EXPECT_TRUE(dlg->ChkNotDone->isChecked());
        }
        // A click in the area field, Ctrl+A over what it holds, the area typed.
        if (dlg->edtMaalflad->isVisible()) {
            QTest::mouseClick(dlg->edtMaalflad, Qt::LeftButton);
            QTest::keyClick(dlg->edtMaalflad, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dlg->edtMaalflad, area);
            EXPECT_EQ(dlg->edtMaalflad->text(), area);
        }
        if (beforeOk) beforeOk();
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        dlg->hide();
        return dlg->result();
    });
}

} // namespace

// eva adds 079001 to time 10 while bent's tree does not show it; bent adds the same code, changes
// parameter 12 to it, or pastes parameter 10 there "as new" with its code: each is refused with the
// measurement page's words, and the time holds the code once. The server refuses a second one too.
TEST_F(MeasurementTwoPeople, ACodeAnotherPersonAddedToTheTimeIsNotAddedAgain)
{
    enum class How { Add, Change, Server, ServerApply };
    const struct {
        How how;
        const char* told; // what bent is told
    } cases[] = {
        {How::Add, kTwiceText},
        {How::Change, "Du kan ikke ændre til en måleparameter, som findes i forvejen i samme måletid."},
        {How::Server, kTwiceText},
        {How::ServerApply, kTwiceText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.how));
        openAt(pgMaalparm);
        server(QStringLiteral("delete from maalparm where maaltid_id = 10 and LSNNR = '079001'"));
        ASSERT_NO_FATAL_FAILURE(evaSignsIn());
        ASSERT_TRUE(m_eva
                        .call(QStringLiteral("rdmMidasServer"), QStringLiteral("AddMaalparm"),
                              {10, QStringLiteral("079001"), QStringLiteral("P"), 0})
                        .isValid());
        TframeMaalparm* mp = maalparm();
        m_prompt.asked.clear();
        if (c.how == How::Add || c.how == How::Change) {
            setDialogRunner([](QDialog* d) {
                auto* picker = qobject_cast<TfrmNorm07*>(d);
                if (!picker) return int(QDialog::Rejected);
                picker->show();
                for (int t = 0; t < picker->tabCount(); ++t) {
                    picker->selectTab(t);
                    if (picker->locateCode(QStringLiteral("079001"))) break;
                }
                QTest::mouseClick(picker->BtnOK, Qt::LeftButton);
                picker->hide();
                return picker->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
            });
            QTreeWidgetItem* parm = mp->itemOfParm(12);
            ASSERT_TRUE(parm);
            twoPeopleClickNode(mp->tvMaalparm, c.how == How::Add ? parm->parent() : parm);
            m_w->action(c.how == How::Add ? QStringLiteral("acAdd") : QStringLiteral("acChangeMaalparm"))->trigger();
            cancelEveryDialog();
            EXPECT_TRUE(asked(QString::fromUtf8(c.told))) << askedTexts().toStdString();
            EXPECT_EQ(server(QStringLiteral("select LSNNR from maalparm where id = 12")).toString(),
                      QStringLiteral("071001"));
        } else {
            // A program that does not know of eva's code: the server answers in the session's words.
            SecondSession other;
            ASSERT_TRUE(other.signIn(m_server.port(), QStringLiteral("bent")));
            if (c.how == How::Server) {
                EXPECT_FALSE(other
                                 .call(QStringLiteral("rdmMidasServer"), QStringLiteral("AddMaalparm"),
                                       {10, QStringLiteral("079001"), QStringLiteral("P"), 0})
                                 .isValid());
            } else {
                const QString answer = other.change(QStringLiteral("rdmMidasServer"), QStringLiteral("prvMaalparm"),
                                                    {{QStringLiteral("pkardexid"), 2}}, QStringLiteral("id"), 12,
                                                    QStringLiteral("LSNNR"), QStringLiteral("079001"));
                EXPECT_TRUE(answer.contains(QString::fromUtf8(c.told))) << answer.toStdString();
            }
        }
        EXPECT_EQ(
            server(QStringLiteral("select count(*) from maalparm where maaltid_id = 10 and LSNNR = '079001'")).toInt(),
            1);
        closeWindow();
    }
}

// bent and eva both have parameter 12 (created) before them; eva stores a measuring date (she
// activated it) before bent confirms the data dialog, which he opened on the row as he read it:
// activating or marking it not carried out meets the reconcile dialog, and "Fortryd" leaves eva's
// date, no value rows of bent's and the parameter as she left it.
TEST_F(MeasurementTwoPeople, AnActivationOverAnotherPersonsMeetsTheReconcileDialog)
{
    for (const bool notDone : {false, true}) {
        SCOPED_TRACE(notDone);
        server(QStringLiteral("update maalparm set DATO = NULL, UDFOERT = 'Ja', MP_OK = 'Nej', MP_STATUS = 0 "
                              "where id = 12"));
        server(QStringLiteral("delete from parcmaal where maalparm_id = 12"));
        openAt(pgMaalparm);
        TframeMaalparm* mp = maalparm();
        twoPeopleClickNode(mp->tvMaalparm, mp->itemOfParm(12));
        ASSERT_NO_FATAL_FAILURE(evaSignsIn());
        ASSERT_EQ(evaChanges(QStringLiteral("prvMaalparm"), QStringLiteral("id"), 12, QStringLiteral("DATO"),
                             QDateTime(QDate(2025, 8, 14), QTime(0, 0))),
                  QString());
        ReconcileRecorder reconcile(QStringLiteral("rbCancel"));
        twoPeopleAnswerDataDialog(notDone);
        ASSERT_TRUE(m_w->action(QStringLiteral("acAddMaalinger"))->isEnabled());
        m_w->action(QStringLiteral("acAddMaalinger"))->trigger();
        cancelEveryDialog();
        EXPECT_EQ(reconcile.shown, 1);
        EXPECT_EQ(reconcile.field(QStringLiteral("DATO")).value(2), QStringLiteral("14.08.2025"))
            << reconcile.fields.join(u',').toStdString();
        EXPECT_EQ(server(QStringLiteral("select date(DATO) || ' ' || UDFOERT || ' ' || MP_OK from maalparm where id = "
                                        "12"))
                      .toString(),
                  QStringLiteral("2025-08-14 Ja Nej"));
        EXPECT_EQ(server(QStringLiteral("select count(*) from parcmaal where maalparm_id = 12")).toInt(), 0);
        closeWindow();
    }
}

// bent types a value into parameter 11 while eva approves it; his click on another parameter
// stores nothing and tells him the parameter is approved. A program that writes a value row of
// an approved parameter all the same is refused by the server in the same words.
TEST_F(MeasurementTwoPeople, AValueForAParameterAnotherPersonApprovedIsRefusedInWords)
{
    openAt(pgMaalparm);
    TframeMaalparm* mp = maalparm();
    twoPeopleClickNode(mp->tvMaalparm, mp->itemOfParm(11));
    mp->flushGridLoad();
    ClientDataSet* g = m_w->dtm()->cdParcMaalGrid();
    ASSERT_TRUE(g->active() && mp->registry() && mp->registry()->Count() == 1);
    const dataset::Field* vf = mp->registry()->Items(0).ValueField;
    ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), 1));
    const QVariant before = server(QStringLiteral("select VAERDI from parcmaal where maalparm_id = 11 and INTNR = 1"));
    auto* shown = static_cast<dataset::ClientDataSetModel*>(mp->grParcmaal->sourceModel());
    const QModelIndex cell = mp->grParcmaal->model()->index(g->recNo() - 1, shown->columnOf(vf->fieldName()));
    QTest::mouseClick(mp->grParcmaal->viewport(), Qt::LeftButton, {}, mp->grParcmaal->visualRect(cell).center());
    QTest::keyClick(mp->grParcmaal, Qt::Key_1); // the first key opens the cell's editor
    auto* editor = mp->grParcmaal->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_3);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();

    ASSERT_NO_FATAL_FAILURE(evaSignsIn());
    ASSERT_EQ(evaChanges(QStringLiteral("prvMaalparm"), QStringLiteral("id"), 11, QStringLiteral("MP_OK"),
                         QStringLiteral("Ja")),
              QString());
    m_prompt.asked.clear();
    twoPeopleClickNode(mp->tvMaalparm, mp->itemOfParm(10));
    EXPECT_TRUE(asked(QString::fromUtf8(kApprovedText))) << askedTexts().toStdString();
    EXPECT_EQ(server(QStringLiteral("select VAERDI from parcmaal where maalparm_id = 11 and INTNR = 1")), before);
    EXPECT_EQ(server(QStringLiteral("select MP_OK from maalparm where id = 11")).toString(), QStringLiteral("Ja"));
    EXPECT_TRUE(mp->chGodkendt->isChecked()); // the page shows the approval

    // The server's own lock: approved parameter 1's value rows are not written.
    SecondSession other;
    ASSERT_TRUE(other.signIn(m_server.port(), QStringLiteral("bent")));
    const QString answer =
        other.change(QStringLiteral("rdmMidasServer"), QStringLiteral("prvParcmaal"),
                     {{QStringLiteral("pmaalparm_id"), 1}}, QStringLiteral("INTNR"), 1, QStringLiteral("VAERDI"), 13.0);
    EXPECT_TRUE(answer.contains(QString::fromUtf8(kApprovedText))) << answer.toStdString();
}

// eva deletes parameter 11 while bent's tree still shows it; bent's click on it says in words that
// another person deleted it, and the node leaves his tree: no header of another parameter over no
// rows is left to type into.
TEST_F(MeasurementTwoPeople, AParameterAnotherPersonDeletedIsSaidAndLeavesTheTree)
{
    openAt(pgMaalparm);
    TframeMaalparm* mp = maalparm();
    twoPeopleClickNode(mp->tvMaalparm, mp->itemOfParm(10));
    mp->flushGridLoad();
    QTreeWidgetItem* gone = mp->itemOfParm(11);
    ASSERT_TRUE(gone);
    const QString name = gone->text(0);
    ASSERT_NO_FATAL_FAILURE(evaSignsIn());
    ASSERT_EQ(m_eva.remove(QStringLiteral("rdmMidasServer"), QStringLiteral("prvMaalparm"),
                           {{QStringLiteral("pkardexid"), 2}}, QStringLiteral("id"), 11),
              QString());
    ASSERT_TRUE(server(QStringLiteral("select id from maalparm where id = 11")).isNull());

    m_prompt.asked.clear();
    twoPeopleClickNode(mp->tvMaalparm, gone);
    EXPECT_TRUE(asked(QStringLiteral("Måleparameteren %1 findes ikke længere").arg(name)))
        << askedTexts().toStdString();
    EXPECT_EQ(mp->itemOfParm(11), nullptr) << "the deleted parameter stays in the tree";
    const TMp* shown = mp->nodeMp(mp->tvMaalparm->currentItem());
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->Maalparm_ID, 11);
    if (shown->Maalparm_ID > 0) {
        EXPECT_EQ(m_w->dtm()->cdMaalparm()->fieldByName(QStringLiteral("id")).asInteger(), shown->Maalparm_ID)
            << "the header shows another parameter than the one selected";
    }
}

// finn (eva here) changes trial 2's crop to Vårbyg and empties the variety; bent, on his old page,
// picks Hereford (a Vinterhvede variety). The reconcile dialog shows crops and varieties by name,
// and "Flet" is refused in words: Vårbyg with Hereford is a pair the page never offers. Nothing of
// eva's is undone.
TEST_F(MeasurementTwoPeople, AMergeKeepsAVarietyOfTheStoredCropAndShowsNames)
{
    openAt(pgGrundopl);
    auto* page = static_cast<TframeGrundopl*>(m_w->frame(pgGrundopl));
    ASSERT_NO_FATAL_FAILURE(evaSignsIn());
    ASSERT_EQ(evaChanges(QStringLiteral("prvGrundopl"), QStringLiteral("id"), 2, QStringLiteral("AFGRNR"),
                         QStringLiteral("2")),
              QString());
    ASSERT_EQ(evaChanges(QStringLiteral("prvGrundopl"), QStringLiteral("id"), 2, QStringLiteral("SORTNR"), QVariant()),
              QString());
    QComboBox* sort = page->luAfgrSort;
    QTest::mouseClick(sort, Qt::LeftButton); // entering the list narrows it to the crop's varieties
    QTest::keyClick(sort->view(), Qt::Key_Escape);
    const int hereford = sort->findText(QStringLiteral("Hereford"));
    ASSERT_GE(hereford, 0);
    twoPeopleChoose(sort, hereford);
    ASSERT_EQ(m_w->dtm()->cdGrundopl()->fieldByName(QStringLiteral("SORTNR")).asString(), QStringLiteral("020001"));

    ReconcileRecorder reconcile(QStringLiteral("rbMerge"));
    m_prompt.asked.clear();
    twoPeopleClickTab(m_w, pgList);
    EXPECT_GE(reconcile.shown, 1);
    EXPECT_EQ(reconcile.field(QStringLiteral("AFGRNR")),
              (QStringList{QStringLiteral("Vinterhvede"), QStringLiteral("Vinterhvede"), QStringLiteral("Vårbyg")}))
        << reconcile.fields.join(u',').toStdString();
    EXPECT_EQ(reconcile.field(QStringLiteral("SORTNR")),
              (QStringList{QStringLiteral("Hereford"), QStringLiteral("Sheriff"), QString()}))
        << reconcile.fields.join(u',').toStdString();
    EXPECT_TRUE(asked(QStringLiteral("Sorten Hereford hører ikke til afgrøden Vårbyg"))) << askedTexts().toStdString();
    EXPECT_EQ(
        server(QStringLiteral("select AFGRNR || '/' || coalesce(SORTNR, '') from kardex where id = 2")).toString(),
        QStringLiteral("2/"));
    // bent lets his choice go.
    m_w->dtm()->cdGrundopl()->cancelUpdates();
}

// The time dialog and the data dialog confirmed with the server gone: the restart keeps what each
// took (the new time's date, the parameter's measuring date), under the trial.
TEST_F(MeasurementTwoPeople, TheMeasurementDialogsKeepTheirInputAtALostConnection)
{
    enum class Dialog { Time, Data };
    const struct {
        Dialog dialog;
        const char* kept;                                                     // as the kept changes tell it
    } cases[] = {{Dialog::Time, "01.05.2025"}, {Dialog::Data, "01.06.2026"}}; // the date the data dialog took: today
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        m_clock.advance(60000); // each restart's folder its own
        ExceptHandling::reset();
        setExceptionRouter([] { processCurrentException(); });
        installRecoveryCollector();
        const auto unwire = qScopeGuard([] {
            TdtmCommon::recoveryCollector() = nullptr;
            setExceptionRouter({});
            ExceptHandling::reset();
        });
        openAt(pgMaalparm);
        dataset::ClientDataSet* k = m_w->dtm()->cdKardex();
        const QString trial = k->fieldByName(QStringLiteral("PLANNR")).asString().trimmed() + u'-' +
                              k->fieldByName(QStringLiteral("LBNR")).asString().trimmed();
        ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
        TframeMaalparm* mp = maalparm();
        // The server ends while the dialog is open; then OK.
        bool shownDialog = false;
        const auto serverEnds = [this, &shownDialog] {
            shownDialog = true;
            m_server.kill();
        };
        if (c.dialog == Dialog::Time) {
            setDialogRunner([&serverEnds](QDialog* d) {
                auto* t = qobject_cast<TfrmMaaltidEdit*>(d);
                if (!t) return int(QDialog::Rejected);
                t->show();
                t->setStadium1(QStringLiteral("30"));
                t->setDato1(QStringLiteral("01.05.2025"));
                serverEnds();
                QTest::mouseClick(t->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
                t->hide();
                return t->result();
            });
        } else {
            twoPeopleClickNode(mp->tvMaalparm, mp->itemOfParm(12));
            twoPeopleAnswerDataDialog(false, QStringLiteral("12,5"), serverEnds);
        }
        m_prompt.asked.clear();
        m_w->action(c.dialog == Dialog::Time ? QStringLiteral("acAddMaaltid") : QStringLiteral("acAddMaalinger"))
            ->trigger();
        cancelEveryDialog();
        ASSERT_TRUE(shownDialog);
        ASSERT_FALSE(m_prompt.asked.isEmpty()) << "the lost connection said nothing";
        const QStringList kept = recoveredChangeFolders();
        ASSERT_EQ(kept.size(), 1) << askedTexts().toStdString();
        const QString listed = describeRecoveredChanges(kept[0]);
        EXPECT_TRUE(listed.contains(QString::fromUtf8(c.kept))) << listed.toStdString();
        EXPECT_TRUE(listed.contains(trial)) << listed.toStdString();
        closeWindow();
        ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
        ASSERT_TRUE(useClientFolders(m_dir.path(), m_server.port()));
        if (c.dialog == Dialog::Data) {
            markRecoveredChangesOffered(kept[0]);
            continue;
        }
        // bent's next sign-in: "Gem" stores the kept time once, and the server gives it its code.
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
        const int times = server(QStringLiteral("select count(*) from maaltid where kardex_id = 2")).toInt();
        signIn(QStringLiteral("bent"), QStringLiteral("da"));
        m_prompt.answers.enqueue(PromptButton::Yes);
        offerRecoveredChanges();
        EXPECT_EQ(server(QStringLiteral("select count(*) from maaltid where kardex_id = 2")).toInt(), times + 1);
        EXPECT_EQ(server(QStringLiteral("select MAALTID || ' ' || MAAL_OPR || ' ' || stadium1 || ' ' || date(dato1) "
                                        "from maaltid where kardex_id = 2 order by id desc limit 1"))
                      .toString(),
                  QStringLiteral("M01 C 30 2025-05-01"));
    }
}

// eva approves the parameter bent's page shows open; bent's paste of another parameter's date and stage onto
// it, and his emptying of it, are refused in words: it keeps its date, stage, values and approval.
TEST_F(MeasurementTwoPeople, AParameterAnotherPersonApprovedIsNeitherPastedOntoNorEmptied)
{
    enum class How { Paste, Empty };
    ASSERT_NO_FATAL_FAILURE(evaSignsIn());
    openAt(pgMaalparm);
    TframeMaalparm* mp = maalparm();
    for (const How how : {How::Paste, How::Empty}) {
        SCOPED_TRACE(how == How::Paste ? "paste" : "empty");
        const int target = how == How::Paste ? 10 : 11;
        const auto held = [this, target] {
            return server(QStringLiteral("select DATO || ' ' || STADIUM || ' ' || MP_OK || ' ' || MP_STATUS || ' ' || "
                                         "(select count(*) from parcmaal where maalparm_id = %1) from maalparm where "
                                         "id = %1")
                              .arg(target))
                .toString();
        };
        if (how == How::Paste) {
            twoPeopleClickNode(mp->tvMaalparm, mp->itemOfParm(2)); // a date and stage of its own
            m_w->action(QStringLiteral("acCopy"))->trigger();
        }
        twoPeopleClickNode(mp->tvMaalparm, mp->itemOfParm(target));
        mp->flushGridLoad();
        ASSERT_FALSE(mp->chGodkendt->isChecked());
        ASSERT_EQ(evaChanges(QStringLiteral("prvMaalparm"), QStringLiteral("id"), target, QStringLiteral("MP_OK"),
                             QStringLiteral("Ja")),
                  QString());
        const QString before = held();
        m_prompt.asked.clear();
        m_prompt.answers.enqueue(PromptButton::Yes);
        QAction* a = m_w->action(QLatin1String(how == How::Paste ? "acPasteMpExlsMaalinger" : "acNulstilMaalinger"));
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        EXPECT_TRUE(asked(QString::fromUtf8(kApprovedText))) << askedTexts().toStdString();
        EXPECT_EQ(held(), before);
    }
}

// Date and stage pasted from a parameter that was not carried out leave the target carried out, with its
// values: only what the command names is copied.
TEST_F(MeasurementTwoPeople, DateAndStagePastedFromANotCarriedOutParameterLeaveTheTargetCarriedOut)
{
    openAt(pgMaalparm);
    TframeMaalparm* mp = maalparm();
    twoPeopleClickNode(mp->tvMaalparm, mp->itemOfParm(13));
    m_w->action(QStringLiteral("acCopy"))->trigger();
    twoPeopleClickNode(mp->tvMaalparm, mp->itemOfParm(10));
    mp->flushGridLoad();
    const QVariant values = server(QStringLiteral("select count(*) from parcmaal where maalparm_id = 10"));
    QAction* a = m_w->action(QStringLiteral("acPasteMpExlsMaalinger"));
    ASSERT_TRUE(a->isEnabled());
    a->trigger();
    EXPECT_EQ(server(QStringLiteral("select UDFOERT || ' ' || MP_STATUS from maalparm where id = 10")).toString(),
              QStringLiteral("Ja 1"));
    EXPECT_EQ(server(QStringLiteral("select count(*) from parcmaal where maalparm_id = 10")), values);
}

// eva activates parameter 12 while bent's page shows it created; bent's change of its level is refused
// in words, and its value rows stay those of the level it has.
TEST_F(MeasurementTwoPeople, TheLevelOfAParameterAnotherPersonActivatedIsNotChanged)
{
    openAt(pgMaalparm);
    TframeMaalparm* mp = maalparm();
    twoPeopleClickNode(mp->tvMaalparm, mp->itemOfParm(12));
    QAction* change = m_w->action(QStringLiteral("acChangeNiveau"));
    ASSERT_TRUE(change->isEnabled());
    ASSERT_NO_FATAL_FAILURE(evaSignsIn());
    QVariantList args{2, 12, 3};
    ASSERT_TRUE(m_eva.callBack(QStringLiteral("rdmMidasServer"), QStringLiteral("CreateMaalinger"), args))
        << m_eva.lastError().toStdString();
    const QVariant rows = server(QStringLiteral("select count(*) from parcmaal where maalparm_id = 12"));
    ASSERT_GT(rows.toInt(), 0);
    setDialogRunner([](QDialog* d) {
        auto* dlg = qobject_cast<TdlChangeNiveau*>(d);
        if (!dlg) return int(QDialog::Rejected);
        dlg->show();
        QApplication::setActiveWindow(dlg);
        auto* led = dlg->findChild<QRadioButton*>(QStringLiteral("rbLed"));
        QTest::mouseClick(led, Qt::LeftButton, {}, QPoint(led->height() / 2, led->height() / 2));
        EXPECT_TRUE(led->isChecked());
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        dlg->hide();
        return dlg->result();
    });
    m_prompt.asked.clear();
    change->trigger();
    EXPECT_TRUE(asked(QStringLiteral("kan ikke skiftes"))) << askedTexts().toStdString();
    EXPECT_EQ(server(QStringLiteral("select NIVEAU from maalparm where id = 12")).toString(), QStringLiteral("Parcel"));
    EXPECT_EQ(server(QStringLiteral("select count(*) from parcmaal where maalparm_id = 12")), rows);
}
