// The basic-treatments page's paste and delete commands write through the page's own datasets: a
// form another person changed after the page was read first meets the reconcile dialog, and a lost
// connection keeps the command's change for its person.

#include "Application.h"
#include "ClientDataSet.h"
#include "ExceptProcessor.h"
#include "FieldGrid.h"
#include "FrameGrundbeh.h"
#include "Guard.h"
#include "MainWindow.h"
#include "PersonTyping.h"
#include "ReconcileRecorder.h"
#include "RecoveredChanges.h"
#include "RegisterCommands.h"
#include "RegisterPagesFixture.h"
#include "SecondSession.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"

#include <QAction>
#include <QApplication>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::testing;
using dataset::ClientDataSet;

namespace {

// The three lists the page pastes and deletes as a whole (sub-page index of each).
enum class BasicList { Treatments = 0, FiveYears = 1, FiftyYears = 2 };

struct BasicListCase {
    BasicList list;
    const char* table;       // the stored rows
    const char* trialColumn; // how a row names its trial
    const char* otherChange; // another person's change to a row of trial 2 (none: nothing to go stale)
    const char* otherValue;  // a query for that change's value
    const char* expectedOther;
    const char* rowWord; // how a kept line names a row of trial 2 (none: by its own fields)
    // What the kept lines of trial 2's rows say as the page shows it, and what they never say, '|' between.
    const char* shownWords = nullptr;
    const char* rawWords = nullptr;
};

const BasicListCase kBasicListCases[] = {
    {BasicList::Treatments, "markbeh", "kardex_id", nullptr, nullptr, nullptr, nullptr},
    {BasicList::FiveYears, "org_stof", "kardex_id",
     "UPDATE org_stof SET AFGRNR = '5' WHERE kardex_id = 2 AND AAR = '2023'",
     "SELECT AFGRNR FROM org_stof WHERE kardex_id = 2 AND AAR = '2023'", "5", "Høstår 2021",
     // A month with its season; a crop the list does not hold said to be missing.
     "Pløjet måned: 09-efterår|Pløjet måned: 11-efterår|Afgrøde: 3 (findes ikke i listen)",
     "måned: 09;|måned: 11;|Afgrøde: 3;"},
    {BasicList::FiftyYears, "org50notater", "kardex_id",
     "UPDATE org50notater SET Saedskifte_lsnnr = '270013' WHERE kardex_id = 2",
     "SELECT Saedskifte_lsnnr FROM org50notater WHERE kardex_id = 2", "270013",
     "Forsøg 010012501-001, År Over 5 år: Sædskifte"},
};

class BasicTreatmentCommands : public RegisterPages {
protected:
    void SetUp() override
    {
        RegisterPages::SetUp();
        // Trial 2 gets a fifty-year form of its own, so that each list has rows on both trials.
        serverExec(QStringLiteral("INSERT INTO org50notater (kardex_id, Aar_lsnnr, Saedskifte_lsnnr, Halm) VALUES "
                                  "(2, '270002', '270012', 'Nej')"));
    }
    // The session with its Danish texts loaded, as at start: the kept lines' words are the window's.
    void openInDanish()
    {
        openIn(QStringLiteral("bent"), {}, QStringLiteral("da"), kRegisterUnit11, QStringLiteral("2025"));
        ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
    }
    TframeGrundbeh* page() const { return dynamic_cast<TframeGrundbeh*>(m_w->frame(pgGrundbeh)); }
    int count(const BasicListCase& c, int trial)
    {
        return server(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = %3")
                          .arg(QLatin1String(c.table), QLatin1String(c.trialColumn))
                          .arg(trial))
            .toInt();
    }
    // The person's clicks: the trial's page, then the list's tab.
    void showList(int trial, BasicList list)
    {
        ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), trial));
        QTabBar* bar = m_w->pgcMain->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pgGrundbeh).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(m_w->currentPage(), int(pgGrundbeh));
        QTabBar* sub = page()->pgcGrundbeh->tabBar();
        QTest::mouseClick(sub, Qt::LeftButton, {}, sub->tabRect(int(list)).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(page()->subPage(), int(list));
    }
    void command(const char* name, bool confirm = true)
    {
        QAction* a = m_w->action(QLatin1String(name));
        ASSERT_TRUE(a->isEnabled()) << name;
        if (confirm) m_prompt.answers.enqueue(PromptButton::Yes);
        a->trigger();
    }
    // Copied on trial 3, shown on trial 2.
    void copyFromThreeOntoTwo(BasicList list)
    {
        ASSERT_NO_FATAL_FAILURE(showList(3, list));
        ASSERT_NO_FATAL_FAILURE(command("acCopy", false));
        ASSERT_NO_FATAL_FAILURE(showList(2, list));
    }
};

class BasicTreatmentCommandsBy : public BasicTreatmentCommands, public ::testing::WithParamInterface<BasicListCase> {};

} // namespace

// Without another person, paste writes trial 3's list onto trial 2 (a basic treatment added, a form
// replaced), and leaves trial 3 as it was.
TEST_P(BasicTreatmentCommandsBy, PasteWritesTheCopy)
{
    const BasicListCase& c = GetParam();
    open();
    const int before2 = count(c, 2), before3 = count(c, 3);
    ASSERT_NO_FATAL_FAILURE(copyFromThreeOntoTwo(c.list));
    m_prompt.asked.clear();
    ASSERT_NO_FATAL_FAILURE(command("acPaste", c.list != BasicList::Treatments));
    // A form is overwritten only after the question; basic treatments are added without one.
    EXPECT_EQ(asked(QStringLiteral("Indsættelse overskriver nuværende data ?.")), c.list != BasicList::Treatments);
    EXPECT_EQ(count(c, 3), before3);
    EXPECT_EQ(count(c, 2), c.list == BasicList::Treatments ? before2 + 1 : before3);
    switch (c.list) {
    case BasicList::Treatments:
        EXPECT_EQ(server(QStringLiteral("SELECT count(*) FROM markbeh WHERE kardex_id = 2 AND LSNNR = '040001' AND "
                                        "MGD = 25 AND OMFANG = '350001'"))
                      .toInt(),
                  1);
        break;
    case BasicList::FiveYears:
        EXPECT_EQ(server(QStringLiteral("SELECT group_concat(AAR || ':' || AFGRNR, ',') FROM (SELECT AAR, AFGRNR FROM "
                                        "org_stof WHERE kardex_id = 2 ORDER BY AAR)"))
                      .toString(),
                  QStringLiteral("2023:2,2024:1"));
        // The application of 2024 came with its year.
        EXPECT_EQ(server(QStringLiteral("SELECT count(*) FROM org_st1 a JOIN org_stof y ON y.id = a.org_stof_id WHERE "
                                        "y.kardex_id = 2 AND y.AAR = '2024' AND a.LSNNR = '040001' AND a.MGD = 30"))
                      .toInt(),
                  1);
        EXPECT_EQ(server(QStringLiteral("SELECT count(*) FROM org_st1 a JOIN org_stof y ON y.id = a.org_stof_id WHERE "
                                        "y.kardex_id = 2"))
                      .toInt(),
                  1);
        break;
    case BasicList::FiftyYears:
        EXPECT_EQ(server(QStringLiteral("SELECT Saedskifte_lsnnr || '/' || Halm FROM org50notater WHERE kardex_id = 2"))
                      .toString(),
                  QStringLiteral("270011/Ja"));
        break;
    }
    EXPECT_EQ(m_w->dtm()->cdMarkbeh()->changeCount() + m_w->dtm()->cdOrg_stof()->changeCount() +
                  m_w->dtm()->cdOrg_st1()->changeCount() + m_w->dtm()->cdorg50notater()->changeCount(),
              0);
}

// Another person changes a row of trial 2's form after bent's page read it: bent's paste and bent's
// delete first meet the reconcile dialog, and the other person's value stays.
TEST_P(BasicTreatmentCommandsBy, AnotherPersonsChangeFirstMeetsTheReconcileDialog)
{
    const BasicListCase& c = GetParam();
    if (!c.otherChange) GTEST_SKIP() << "a paste of basic treatments only adds rows";
    open();
    SecondSession eva;
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
    for (const char* name : {"acPaste", "acDelete"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(copyFromThreeOntoTwo(c.list));
        const int before = count(c, 2);
        serverExec(QLatin1String(c.otherChange));
        ReconcileRecorder reconcile(QStringLiteral("rbCancel"));
        ASSERT_NO_FATAL_FAILURE(command(name));
        EXPECT_GE(reconcile.shown, 1);
        EXPECT_EQ(server(QLatin1String(c.otherValue)).toString(), QLatin1String(c.expectedOther));
        EXPECT_EQ(count(c, 2), before);
        // Trial 2's form as it was, for the next command.
        serverExec(QStringLiteral("UPDATE org_stof SET AFGRNR = '1' WHERE kardex_id = 2 AND AAR = '2023'"));
        serverExec(QStringLiteral("UPDATE org50notater SET Saedskifte_lsnnr = '270012' WHERE kardex_id = 2"));
    }
}

// Another person picks another crop rotation on trial 2's fifty-year form after bent's page read it:
// bent's delete meets the reconcile dialog, which shows the rotations by the texts the page shows for
// them, never by the codes stored.
TEST_F(BasicTreatmentCommands, TheReconcileDialogShowsALookedUpCodeByItsText)
{
    open();
    ASSERT_NO_FATAL_FAILURE(showList(2, BasicList::FiftyYears));
    SecondSession eva;
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
    ASSERT_EQ(eva.change(QStringLiteral("rdmMidasServer"), QStringLiteral("prvorg50notater"),
                         {{QStringLiteral("pKardexid"), 2}}, QStringLiteral("kardex_id"), 2,
                         QStringLiteral("Saedskifte_lsnnr"), QStringLiteral("270011")),
              QString());
    ReconcileRecorder reconcile(QStringLiteral("rbCancel"));
    ASSERT_NO_FATAL_FAILURE(command("acDelete"));
    ASSERT_GE(reconcile.shown, 1);
    const QStringList rotation = reconcile.field(QStringLiteral("Saedskifte_lsnnr"));
    ASSERT_EQ(rotation.size(), 3) << reconcile.fields.join(u' ').toStdString();
    EXPECT_EQ(rotation.at(1), QStringLiteral("Sædskifte uden husdyr")) << rotation.join(u'/').toStdString();
    EXPECT_EQ(rotation.at(2), QStringLiteral("Sædskifte med kvæg")) << rotation.join(u'/').toStdString();
    EXPECT_EQ(server(QStringLiteral("SELECT Saedskifte_lsnnr FROM org50notater WHERE kardex_id = 2")).toString(),
              QStringLiteral("270011"));
}

// The server ends as the command's change is made: the program restarts with the change kept for
// bent, and nothing of it is stored yet.
TEST_P(BasicTreatmentCommandsBy, TheCommandWithTheServerGoneIsKept)
{
    const BasicListCase& c = GetParam();
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    installRecoveryCollector();
    const auto unwire = qScopeGuard([] {
        TdtmCommon::recoveryCollector() = nullptr;
        setExceptionRouter({});
        ExceptHandling::reset();
    });
    ASSERT_NO_FATAL_FAILURE(openInDanish());
    ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
    const int before = count(c, 2);
    ASSERT_NO_FATAL_FAILURE(copyFromThreeOntoTwo(c.list));
    m_prompt.asked.clear();
    // The server goes as the command's first row changes on the page.
    ClientDataSet* ds = c.list == BasicList::Treatments  ? m_w->dtm()->cdMarkbeh()
                        : c.list == BasicList::FiveYears ? m_w->dtm()->cdOrg_stof()
                                                         : m_w->dtm()->cdorg50notater();
    bool stopped = false;
    const auto stop = [this, &stopped](ClientDataSet&) {
        if (!stopped) m_server.kill();
        stopped = true;
    };
    const auto hook = c.list == BasicList::Treatments ? &ClientDataSet::afterInsert : &ClientDataSet::beforeDelete;
    const auto kept = std::exchange(ds->*hook, stop);
    const auto unhook = qScopeGuard([ds, hook, kept] { ds->*hook = kept; });
    ASSERT_NO_FATAL_FAILURE(
        command(c.list == BasicList::Treatments ? "acPaste" : "acDelete", c.list != BasicList::Treatments));

    EXPECT_TRUE(stopped);
    bool restart = false;
    for (const auto& a : m_prompt.asked)
        restart = restart || a.text.startsWith(QStringLiteral("Forbindelsen til serveren er afbrudt."));
    EXPECT_TRUE(restart);
    EXPECT_TRUE(m_dm->RestartingPCVL());
    const QStringList folders = recoveredChangeFolders();
    ASSERT_EQ(folders.size(), 1);
    // Each line names the trial, and a form's row by its year as the page shows it.
    const QString listed = describeRecoveredChanges(folders[0]);
    EXPECT_TRUE(listed.contains(QStringLiteral("Forsøg 010012501-001"))) << listed.toStdString();
    if (c.rowWord) {
        EXPECT_TRUE(listed.contains(QString::fromUtf8(c.rowWord))) << listed.toStdString();
    }
    // Every field as the page names it: no field's own name, no row named by its key, no title's line break.
    for (const char* raw : {"PLOVAAR", "UDB_AAR", "id: ", "- ", "~"})
        EXPECT_FALSE(listed.contains(QLatin1String(raw))) << raw << " in " << listed.toStdString();
    for (const QString& w : QString::fromUtf8(c.shownWords ? c.shownWords : "").split(u'|', Qt::SkipEmptyParts))
        EXPECT_TRUE(listed.contains(w)) << w.toStdString() << " not in " << listed.toStdString();
    for (const QString& w : QString::fromUtf8(c.rawWords ? c.rawWords : "").split(u'|', Qt::SkipEmptyParts))
        EXPECT_FALSE(listed.contains(w)) << w.toStdString() << " in " << listed.toStdString();
    EXPECT_EQ(count(c, 2), before);
}

INSTANTIATE_TEST_SUITE_P(EachList, BasicTreatmentCommandsBy, ::testing::ValuesIn(kBasicListCases),
                         [](const ::testing::TestParamInfo<BasicListCase>& i) { return std::string(i.param.table); });

namespace {

// A person's click on a row's cell of a page grid.
void clickBasicCell(TFieldGrid* g, int row, const char* field)
{
    const QModelIndex i = g->model()->index(row, g->fieldModel()->columnOf(QLatin1String(field)));
    ASSERT_TRUE(i.isValid()) << field;
    g->scrollTo(i);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    QCoreApplication::processEvents();
}

} // namespace

// Rows by key: Insert adds an application under the current year and a basic treatment, each stored
// with what the person then typed; Ctrl+Delete deletes a year after the question.
TEST_F(BasicTreatmentCommands, RowsAreAddedAndDeletedByKey)
{
    open();
    QApplication::setActiveWindow(m_w);
    ASSERT_NO_FATAL_FAILURE(showList(2, BasicList::FiveYears));
    TframeGrundbeh* gb = page();
    ClientDataSet* years = m_w->dtm()->cdOrg_stof();
    ASSERT_EQ(years->fieldByName(QStringLiteral("AAR")).asString(), QStringLiteral("2025"));
    ASSERT_EQ(m_w->dtm()->cdOrg_st1()->recordCount(), 1);
    ASSERT_NO_FATAL_FAILURE(clickBasicCell(gb->grOrg_st1, 0, "MGD"));
    EXPECT_TRUE(typeAsPerson({press(Qt::Key_Insert), typed(QStringLiteral("12")), press(Qt::Key_Return)}));
    // A row of its own: the application there before keeps its amount.
    EXPECT_EQ(
        server(QStringLiteral("SELECT group_concat(MGD, ',') FROM (SELECT a.MGD FROM org_st1 a JOIN org_stof y ON "
                              "y.id = a.org_stof_id WHERE y.kardex_id = 2 AND y.AAR = '2025' ORDER BY a.id)"))
            .toString(),
        QStringLiteral("25.0,12.0"));

    // The last year, 2021, deleted by key; stored when the person leaves the form.
    m_prompt.asked.clear();
    ASSERT_NO_FATAL_FAILURE(clickBasicCell(gb->grOrg_stof, 4, "PLOVTID"));
    ASSERT_EQ(years->fieldByName(QStringLiteral("AAR")).asString(), QStringLiteral("2021"));
    m_prompt.answers.enqueue(PromptButton::Yes);
    EXPECT_TRUE(typeAsPerson({press(Qt::Key_Delete, Qt::ControlModifier)}));
    EXPECT_TRUE(asked(QStringLiteral("Slet post?")));
    EXPECT_EQ(years->recordCount(), 4);
    ASSERT_NO_FATAL_FAILURE(showList(2, BasicList::Treatments));
    EXPECT_EQ(server(QStringLiteral("SELECT group_concat(AAR, ',') FROM (SELECT AAR FROM org_stof WHERE kardex_id = 2 "
                                    "ORDER BY AAR)"))
                  .toString(),
              QStringLiteral("2022,2023,2024,2025"));

    // A basic treatment added by key, its amount typed; stored when the person leaves the list.
    const int before = server(QStringLiteral("SELECT count(*) FROM markbeh WHERE kardex_id = 2")).toInt();
    ASSERT_NO_FATAL_FAILURE(clickBasicCell(gb->grMarkbeh, 0, "MGD"));
    EXPECT_TRUE(typeAsPerson({press(Qt::Key_Insert), typed(QStringLiteral("7")), press(Qt::Key_Return)}));
    ASSERT_NO_FATAL_FAILURE(showList(2, BasicList::FiftyYears));
    EXPECT_EQ(server(QStringLiteral("SELECT count(*) FROM markbeh WHERE kardex_id = 2")).toInt(), before + 1);
    EXPECT_EQ(server(QStringLiteral("SELECT count(*) FROM markbeh WHERE kardex_id = 2 AND MGD = 7 AND OMFANG = "
                                    "'350003'"))
                  .toInt(),
              1);
}

// A reader's Insert and Ctrl+Delete change nothing and ask nothing.
TEST_F(BasicTreatmentCommands, AReadersKeysAddAndDeleteNothing)
{
    open(QStringLiteral("anna"));
    QApplication::setActiveWindow(m_w);
    ASSERT_NO_FATAL_FAILURE(showList(2, BasicList::FiveYears));
    TframeGrundbeh* gb = page();
    m_prompt.asked.clear();
    ASSERT_NO_FATAL_FAILURE(clickBasicCell(gb->grOrg_stof, 0, "PLOVTID"));
    EXPECT_TRUE(typeAsPerson({press(Qt::Key_Delete, Qt::ControlModifier)}));
    ASSERT_NO_FATAL_FAILURE(clickBasicCell(gb->grOrg_st1, 0, "MGD"));
    EXPECT_TRUE(typeAsPerson({press(Qt::Key_Insert)}));
    EXPECT_TRUE(m_prompt.asked.isEmpty());
    EXPECT_EQ(m_w->dtm()->cdOrg_stof()->recordCount(), 5);
    EXPECT_EQ(m_w->dtm()->cdOrg_st1()->recordCount(), 1);
    EXPECT_EQ(m_w->dtm()->cdOrg_stof()->changeCount() + m_w->dtm()->cdOrg_st1()->changeCount(), 0);
}

// The five-year form pasted: its years are stored, then the server ends as the copied applications go
// out; they are kept for bent, listed with their amount.
TEST_F(BasicTreatmentCommands, APastedFormsApplicationsWithTheServerGoneAreKept)
{
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    installRecoveryCollector();
    const auto unwire = qScopeGuard([] {
        TdtmCommon::recoveryCollector() = nullptr;
        setExceptionRouter({});
        ExceptHandling::reset();
    });
    ASSERT_NO_FATAL_FAILURE(openInDanish());
    ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
    ASSERT_NO_FATAL_FAILURE(copyFromThreeOntoTwo(BasicList::FiveYears));
    ClientDataSet* apps = m_w->dtm()->cdOrg_st1();
    bool stopped = false;
    const auto kept = std::exchange(apps->afterInsert, [this, &stopped](ClientDataSet&) {
        if (!stopped) m_server.kill();
        stopped = true;
    });
    const auto unhook = qScopeGuard([apps, kept] { apps->afterInsert = kept; });
    m_prompt.asked.clear();
    ASSERT_NO_FATAL_FAILURE(command("acPaste"));

    EXPECT_TRUE(stopped);
    EXPECT_TRUE(m_dm->RestartingPCVL());
    EXPECT_EQ(server(QStringLiteral("SELECT group_concat(AAR, ',') FROM (SELECT AAR FROM org_stof WHERE kardex_id = 2 "
                                    "ORDER BY AAR)"))
                  .toString(),
              QStringLiteral("2023,2024"));
    const QStringList folders = recoveredChangeFolders();
    ASSERT_EQ(folders.size(), 1);
    const QString listed = describeRecoveredChanges(folders[0]);
    // The line names the trial and the year the application is under, and its amount.
    EXPECT_TRUE(listed.contains(QStringLiteral("Forsøg 010012501-001"))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("2024"))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral(": 30"))) << listed.toStdString();
    for (const char* raw : {"org_stof_id", "UDB_AAR", "LSNNR", "Type: t"})
        EXPECT_FALSE(listed.contains(QLatin1String(raw))) << raw << " in " << listed.toStdString();
}
