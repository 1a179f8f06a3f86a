// The trial plan with two people on one stand-in server, and with the server gone: the dialogs
// write only the ticks their person changed and keep them at a lost connection; a row another
// person deleted leaves the grids after the refusal; a change note deleted while it is written is
// made again and a long one is said to be cut; a sketch another person deleted stays gone; a
// second approval keeps the first and its deadline; a plan approved meanwhile asks for its note;
// an operation on a plan another person deleted says so and the plan leaves the list.

#include "AppServerProcess.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "Field.h"
#include "FieldCaption.h"
#include "FieldLinks.h"
#include "Guard.h"
#include "KeptChanges.h"
#include "LookupHandler.h"
#include "Patience.h"
#include "ReconcileErrorForm.h"
#include "ReconcileHandler.h"
#include "RecoveredChanges.h"
#include "SecondSession.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "ShownCaption.h"
#include "SocketConnection.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TestDoubles.h"
#include "TpBasicTreatmentsPage.h"
#include "TpDialogs.h"
#include "TpKeptChanges.h"
#include "TpMain.h"
#include "TpMeasurementDialogs.h"
#include "TpMeasurementPage.h"
#include "TpPlanret.h"
#include "TpRowsModel.h"
#include "TpSamplesDialog.h"
#include "TpSteps.h"
#include "TpTextPages.h"
#include "TpTexts.h"
#include "TpTrialTreatmentsPage.h"
#include "Translation.h"
#include "TypedDate.h"
#include "Utils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

const QString kPlanModule = QStringLiteral("rdmMidasTrialPlan");

bool tpbWaitFor(const std::function<bool()>& done, int boundMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < boundMs)
        fennaro::testing::restForEvents();
    return done();
}

// A person's click at the point of the widget, through the window system as a real one comes (so it
// gives the focus as the widget's policy says).
void tpbClick(QWidget* w, const QPoint& at)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
}

void tpbClickButton(QAbstractButton* b)
{
    ASSERT_NE(b, nullptr);
    tpbClick(b, b->rect().center());
}

void tpbClickCell(QAbstractItemView* view, const QModelIndex& cell)
{
    ASSERT_TRUE(cell.isValid());
    view->scrollTo(cell);
    tpbClick(view->viewport(), view->visualRect(cell).center());
}

void tpbKey(QWidget* w, int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// Typed key by key, as a person types.
void tpbType(QWidget* w, const QString& text)
{
    for (const QChar ch : text)
        tpbKey(w, 0, QString(ch));
}

// A list item's tick changed as a person does it: a click on the item, then Space.
void tpbTick(QListWidget* list, int row)
{
    ASSERT_GE(row, 0);
    ASSERT_LT(row, list->count());
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    tpbClick(list->viewport(), list->visualItemRect(item).center());
    ASSERT_EQ(list->currentRow(), row);
    tpbKey(list, Qt::Key_Space, QStringLiteral(" "));
}

int tpbRowStartingWith(QListWidget* list, const QString& start)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(start)) return i;
    return -1;
}

QPushButton* tpbOk(QDialog& d)
{
    return d.findChild<QPushButton*>(QStringLiteral("btnOK"));
}

class TpTwoPeople : public ::testing::Test {
public: // the steps below take the fixture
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
        m_execMeasurement = tpMeasurementExec();
        m_execSamples = TframeGrundbehp::execDialog();
        TframePlanret::execDialog() = [](TdlgPlanret& d) {
            d.show();
            d.edAendring->setPlainText(QStringLiteral("Rettet"));
            static_cast<QDialog&>(d).accept();
            return d.result();
        };
        TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); };
        ASSERT_TRUE(m_other.signIn(m_server.port(), QStringLiteral("eva")));
    }
    void TearDown() override
    {
        delete m_window.data();
        TfrmTpMain::execDialog() = m_execWindow;
        TframePlanret::execDialog() = m_execNote;
        tpMeasurementExec() = m_execMeasurement;
        TframeGrundbehp::execDialog() = m_execSamples;
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }

    // The window on unit 11, 2026, subject area 1, with the plan current, its start-up work done.
    TfrmTpMain* open(int planid, int fagomr = 1)
    {
        SettingsStore& s = SettingsStore::user();
        s.writeString(QStringLiteral("TpSetup"), QStringLiteral("hostaar"), QStringLiteral("2026"));
        s.writeString(QStringLiteral("TpSetup"), QStringLiteral("tvknr"), QStringLiteral("11"));
        s.writeString(QStringLiteral("TpSetup"), QStringLiteral("fagomr"), QString::number(fagomr));
        s.writeInteger(QStringLiteral("TpSetup"), QStringLiteral("planid"), planid);
        m_window = new TfrmTpMain();
        m_window->show();
        EXPECT_TRUE(tpbWaitFor([&] {
            return m_window->dtm()->planid_id() == planid && !m_window->pnTpName->text().isEmpty() &&
                   !m_window->tmNextTp->isActive();
        }));
        QApplication::setActiveWindow(m_window); // the person's window: a click gives the focus
        return m_window;
    }

    // A click on the page's tab; the page changes once the page left is saved.
    bool showPage(TfrmTpMain* w, TpPage page)
    {
        QTabBar* tabs = w->pgcMain->tabBar();
        tpbClick(tabs, tabs->tabRect(int(page)).center());
        return w->page() == page;
    }

    // A click on the plan's row in the list.
    void clickPlan(TfrmTpMain* w, const QString& plannr)
    {
        QAbstractItemModel* m = w->grTpList->model();
        int column = 0;
        for (int c = 0; c < w->grTpList->columnCount(); ++c)
            if (w->grTpList->column(c).fieldName.compare(QStringLiteral("plannr"), Qt::CaseInsensitive) == 0)
                column = c;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, column).data().toString().trimmed() == plannr) {
                tpbClickCell(w->grTpList, m->index(r, column));
                return;
            }
        ADD_FAILURE() << "the list shows no plan " << plannr.toStdString();
    }

    // The values of a column the server stores for the rows the condition picks, sorted.
    QStringList stored(const QString& sql)
    {
        const QString list = m_server
                                 .storedValue(QStringLiteral("SELECT group_concat(v, ',') FROM (") + sql +
                                              QStringLiteral(" ORDER BY 1)"))
                                 .toString();
        return list.isEmpty() ? QStringList{} : list.split(u',');
    }

    bool listShows(TfrmTpMain* w, const QString& plannr) const
    {
        ClientDataSet* l = w->dtm()->cdTplist();
        const dataset::Field& f = l->fieldByName(QStringLiteral("PLANNR"));
        for (int r = 0; r < l->recordCount(); ++r)
            if (l->valueAt(r, f.index()).toString().trimmed() == plannr) return true;
        return false;
    }

    // The exception door, the restart and the keeping of changes as the program wires them.
    void wireLostConnection()
    {
        m_dm->setRestarter(&m_noRestart);
        m_dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
        m_dm->setLanguageId(QStringLiteral("da"));
        TfrmStartup::LoadLanguageStringsFromDatabase(m_dm.get());
        ExceptHandling::reset();
        setExceptionRouter([] { processCurrentException(); });
        ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
        installRecoveryCollector();
    }
    static void unwireLostConnection()
    {
        TdtmCommon::recoveryCollector() = nullptr;
        setExceptionRouter({});
        ExceptHandling::reset();
        TTranslator::instance().closeLanguageStrings();
    }
    QStringList keptLines()
    {
        const QStringList folders = recoveredChangeFolders();
        if (folders.size() != 1) return {};
        return describeRecoveredChanges(folders.first()).split(u'\n');
    }

    class NoRestart final : public IRestarter {
    public:
        void restart() override {}
    };

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    fennaro::testing::SecondSession m_other; // eva, at another desk of the unit
    ScriptedPrompt m_prompt;
    FakeClock m_clock;
    RecordingSleeper m_sleeper;
    NoRestart m_noRestart;
    std::unique_ptr<ScopedServices> m_services;
    std::unique_ptr<TdtmCommon> m_dm;
    QPointer<TfrmTpMain> m_window;
    std::function<int(QDialog&)> m_execWindow;
    std::function<int(TdlgPlanret&)> m_execNote;
    std::function<int(QDialog&)> m_execMeasurement;
    std::function<int(TfrmGproverp&)> m_execSamples;
};

// The measurement page's dialog of a parameter, opened from its grid cell as a person does.
void tpbOpenParameterDialog(TfrmTpMain* w, int parm, const char* field)
{
    auto* page = w->findChild<TframeMaalparmP*>();
    ASSERT_NE(page, nullptr);
    QTreeWidgetItem* node = page->parmNodeOf(parm);
    ASSERT_NE(node, nullptr) << parm;
    page->tvMaalparm->scrollToItem(node);
    tpbClick(page->tvMaalparm->viewport(), page->tvMaalparm->visualItemRect(node).center());
    ClientDataSet* parms = w->dtm()->cdMaalparmp();
    ASSERT_EQ(parms->fieldByName(QStringLiteral("id")).asInteger(), parm);
    QTableView* g = page->grMaalparmp;
    const QModelIndex cell = g->model()->index(parms->recNo() - 1, page->model()->columnOf(QLatin1String(field)));
    tpbClickCell(g, cell);
    tpbKey(g, Qt::Key_Return, QStringLiteral("\r"));
}

} // namespace

// Eva's dialog is open; bent stores ticks of his own (and takes one off) meanwhile; eva ticks one and
// presses OK: only her tick is written, bent's stay as he stored them.
TEST_F(TpTwoPeople, TheParameterDialogsWriteOnlyTheTicksTheirPersonChanged)
{
    const struct {
        const char* field; // the grid cell that opens the dialog
        int parm;
        QString provider, table, column;
        QList<QPair<QString, QVariant>> othersRow; // the row the other person adds
        QString othersGone;                        // the value of the row the other person deletes
        QString evasTick;                          // the item eva ticks, by the start of its text
        QStringList want;                          // what is stored afterwards
    } cases[] = {
        {"analyserCount",
         101,
         QStringLiteral("prvAnalyserP"),
         QStringLiteral("analyserp"),
         QStringLiteral("LSNNR"),
         {{QStringLiteral("maalparmp_id"), 101}, {QStringLiteral("LSNNR"), QStringLiteral("076002")}},
         QStringLiteral("076001"),
         QStringLiteral("076003"),
         {QStringLiteral("076002"), QStringLiteral("076003"), QStringLiteral("076004")}},
        {"ledfraCount",
         104,
         QStringLiteral("prvLedfrap"),
         QStringLiteral("ledfrap"),
         QStringLiteral("LF1"),
         {{QStringLiteral("maalparmp_id"), 104},
          {QStringLiteral("LF1"), 2},
          {QStringLiteral("LF2"), 0},
          {QStringLiteral("LF3"), 0},
          {QStringLiteral("LF4"), 0}},
         QString(),
         QStringLiteral("1"),
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("8")}},
        {"gentagelsefraCount",
         102,
         QStringLiteral("prvGentagelsefrap"),
         QStringLiteral("gentagelsefrap"),
         QStringLiteral("GENT"),
         {{QStringLiteral("maalparmp_id"), 102}, {QStringLiteral("GENT"), 1}},
         QStringLiteral("4"),
         QStringLiteral("2"),
         {QStringLiteral("1"), QStringLiteral("2")}},
    };
    TfrmTpMain* w = open(1);
    ASSERT_TRUE(showPage(w, TpPage::Maalparm));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        int shown = 0;
        tpMeasurementExec() = [&](QDialog& d) {
            ++shown;
            d.show();
            QListWidget* list = d.findChild<QListWidget*>();
            EXPECT_NE(list, nullptr);
            if (!list) return int(QDialog::Rejected);
            const QList<QPair<QString, QVariant>> params{{QStringLiteral("pMaalparmp_id"), c.parm}};
            EXPECT_EQ(m_other.insert(kPlanModule, c.provider, params, c.othersRow), QString());
            if (!c.othersGone.isEmpty()) {
                EXPECT_EQ(m_other.remove(kPlanModule, c.provider, params, c.column, c.othersGone), QString());
            }
            tpbTick(list, tpbRowStartingWith(list, c.evasTick));
            tpbClickButton(tpbOk(d));
            return d.result();
        };
        tpbOpenParameterDialog(w, c.parm, c.field);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(
            stored(QStringLiteral("SELECT %1 AS v FROM %2 WHERE maalparmp_id = %3").arg(c.column, c.table).arg(c.parm)),
            c.want);
    }
}

// Eva deleted the parameter; bent, whose tree still shows it, opens its analyses or exclusions: he is
// told it is gone before he ticks anything, and nothing is written under it.
TEST_F(TpTwoPeople, TheParameterDialogsOfAParameterAnotherPersonDeletedSaySoBeforeTicks)
{
    const struct {
        const char* field;
        int parm;
        QString table;
    } cases[] = {{"analyserCount", 101, QStringLiteral("analyserp")},
                 {"ledfraCount", 104, QStringLiteral("ledfrap")},
                 {"gentagelsefraCount", 102, QStringLiteral("gentagelsefrap")}};
    TfrmTpMain* w = open(1);
    ASSERT_TRUE(showPage(w, TpPage::Maalparm));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        auto* page = w->findChild<TframeMaalparmP*>();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->parmNodeOf(c.parm), nullptr);
        EXPECT_TRUE(m_other.call(kPlanModule, QStringLiteral("deleteMaalparmP"), {c.parm}).isValid())
            << m_other.lastError().toStdString();
        int shown = 0;
        tpMeasurementExec() = [&](QDialog& d) {
            ++shown;
            return int(d.result());
        };
        m_prompt.asked.clear();
        tpbOpenParameterDialog(w, c.parm, c.field);
        EXPECT_EQ(shown, 0);
        bool told = false;
        for (const auto& asked : m_prompt.asked)
            told = told || asked.text.contains(QStringLiteral("findes ikke længere"));
        EXPECT_TRUE(told);
        EXPECT_EQ(page->parmNodeOf(c.parm), nullptr) << "the tree still shows the deleted parameter";
        EXPECT_EQ(stored(QStringLiteral("SELECT id AS v FROM %1 WHERE maalparmp_id = %2").arg(c.table).arg(c.parm)),
                  QStringList());
    }
}

// Two analyses ticked, the server gone, OK: the program's own message, and the ticks are kept
// under the plan's number.
TEST_F(TpTwoPeople, TheAnalysesTickedAreKeptAtALostConnection)
{
    wireLostConnection();
    const auto unwire = qScopeGuard([] { unwireLostConnection(); });
    TfrmTpMain* w = open(1);
    ASSERT_TRUE(showPage(w, TpPage::Maalparm));
    tpMeasurementExec() = [&](QDialog& d) {
        d.show();
        QListWidget* list = d.findChild<QListWidget*>();
        if (!list) return int(QDialog::Rejected);
        tpbTick(list, tpbRowStartingWith(list, QStringLiteral("076002")));
        tpbTick(list, tpbRowStartingWith(list, QStringLiteral("076003")));
        tpbTick(list, tpbRowStartingWith(list, QStringLiteral("076001"))); // ticked before: taken off
        m_server.kill();
        tpbClickButton(tpbOk(d));
        return d.result();
    };
    tpbOpenParameterDialog(w, 101, "analyserCount");
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_TRUE(m_prompt.asked.first().text.startsWith(QStringLiteral("Forbindelsen til serveren er afbrudt.")))
        << m_prompt.asked.first().text.toStdString();
    // Each tick is listed, the one taken off too, under the parameter as the tree names it and the
    // analysis as the dialog names it; no line shows the link to the parameter.
    const QStringList lines = keptLines();
    const struct {
        const char* code;
        const char* kind;
    } ticks[] = {{"076002", "ny række"}, {"076003", "ny række"}, {"076001", "række slettet"}};
    for (const auto& t : ticks) {
        QString line;
        for (const QString& l : lines)
            if (l.contains(QLatin1String(t.code))) line = l;
        ASSERT_FALSE(line.isEmpty()) << t.code << "\n" << lines.join(u'\n').toStdString();
        EXPECT_TRUE(line.startsWith(QStringLiteral("Plan 010112601"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QString::fromUtf8(t.kind))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("Tid P02"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("Analyse: ") + QLatin1String(t.code))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("maalparmp_id"), Qt::CaseInsensitive)) << line.toStdString();
    }
}

// The samples dialog's ticks, the server gone, then "Vælg prøve", "Luk" or "Ingen prøve": each saves
// the checklist, so the ticks are kept.
TEST_F(TpTwoPeople, TheSamplesDialogsTicksAreKeptAtALostConnectionByEachButton)
{
    for (const char* button : {"btnChoose", "btnClose", "btnNone"}) {
        SCOPED_TRACE(button);
        if (m_window) {
            delete m_window.data();
            ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
            ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
            TLookupHandler::FreeInstance();
            m_dm = std::make_unique<TdtmCommon>(QStringList{});
            m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
            for (const QString& f : recoveredChangeFolders())
                QDir(f).removeRecursively();
        }
        wireLostConnection();
        const auto unwire = qScopeGuard([] { unwireLostConnection(); });
        TfrmTpMain* w = open(4, 2);
        ASSERT_TRUE(showPage(w, TpPage::Grundbeh));
        auto* page = w->findChild<TframeGrundbehp*>();
        ASSERT_NE(page, nullptr);
        ClientDataSet* g = w->dtm()->cdGrundbehp();
        int row = -1;
        for (int r = 0; r < g->recordCount(); ++r)
            if (g->valueAt(r, g->fieldByName(QStringLiteral("LSNNR")).index()).toString() == u"040001") row = r;
        ASSERT_GE(row, 0);
        tpbClickCell(page->grGrundbehp, page->grGrundbehp->model()->index(row, 0));
        int shown = 0;
        QString code;
        TframeGrundbehp::execDialog() = [&](TfrmGproverp& d) {
            ++shown;
            d.show();
            const int item = tpbRowStartingWith(d.clbAnalyser, QStringLiteral("Kerneudbytte"));
            EXPECT_EQ(d.clbAnalyser->item(item)->checkState(), Qt::Unchecked);
            code = d.clbAnalyser->item(item)->data(Qt::UserRole).toString();
            tpbTick(d.clbAnalyser, item);
            m_server.kill();
            tpbClickButton(d.findChild<QPushButton*>(QLatin1String(button)));
            return d.result();
        };
        page->chooseSample();
        EXPECT_EQ(shown, 1);
        ASSERT_FALSE(m_prompt.asked.isEmpty());
        EXPECT_TRUE(m_prompt.asked.first().text.startsWith(QStringLiteral("Forbindelsen til serveren er afbrudt.")))
            << m_prompt.asked.first().text.toStdString();
        const QStringList lines = keptLines();
        QString line;
        for (const QString& l : lines)
            if (!code.isEmpty() && l.contains(code)) line = l;
        EXPECT_TRUE(line.startsWith(QStringLiteral("Plan 020112601"))) << lines.join(u'\n').toStdString();
        m_prompt.asked.clear();
    }
}

// The plan's establishment, dispatch and deadline dates are dates, whoever saves them: stored as the
// approval stores its deadline, "2026-04-15", one form per column.
TEST_F(TpTwoPeople, ThePlansDatesAreStoredAsDates)
{
    const struct {
        const char* field;
        QDate date;
        const char* stored;
    } cases[] = {{"ANL_DATO", QDate(2026, 4, 15), "2026-04-15"},
                 {"UDS_DATO", QDate(2026, 5, 2), "2026-05-02"},
                 {"FORDDATO", QDate(2026, 12, 20), "2026-12-20"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(m_other.change(kPlanModule, QStringLiteral("prvPlanId"), {{QStringLiteral("pPlanid"), 3}},
                                 QStringLiteral("id"), 3, QLatin1String(c.field), c.date),
                  QString());
        EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT %1 FROM planid WHERE id = 3").arg(QLatin1String(c.field)))
                      .toString(),
                  QLatin1String(c.stored));
        // Every plan's date of the column has the one form, the demo's too.
        EXPECT_EQ(m_server
                      .storedValue(QStringLiteral("SELECT count(*) FROM planid WHERE %1 IS NOT NULL AND %1 <> date(%1)")
                                       .arg(QLatin1String(c.field)))
                      .toInt(),
                  0);
    }
}

// A treatment time eva deleted: bent's change of it is refused with the true message, and the row
// leaves his grid at once.
TEST_F(TpTwoPeople, ATreatmentTimeAnotherPersonDeletedLeavesTheGridAfterTheRefusal)
{
    TfrmTpMain* w = open(1);
    ASSERT_TRUE(showPage(w, TpPage::Forsbeh));
    auto* page = w->findChild<TframeForsbehp*>();
    ASSERT_NE(page, nullptr);
    TpRowsModel* m = page->model();
    ClientDataSet* fb = w->dtm()->cdFb();
    const int date = m->columnOf(QStringLiteral("DATO1"));
    ASSERT_GE(date, 0);
    // A time of a level with a second time, so the other person may delete it.
    int row = -1;
    QVariant time;
    const int timeField = fb->fieldByName(QStringLiteral("forsbehp_id")).index();
    const int levelField = fb->fieldByName(QStringLiteral("ledtxtp_id")).index();
    for (int r = 1; r < m->rowCount() && row < 0; ++r)
        if ((m->index(r, date).flags() & Qt::ItemIsEditable) &&
            fb->valueAt(r, levelField) == fb->valueAt(r - 1, levelField) && !fb->valueAt(r, timeField).isNull() &&
            fb->valueAt(r, timeField) != fb->valueAt(r - 1, timeField)) {
            row = r;
            time = fb->valueAt(r, timeField);
        }
    ASSERT_GE(row, 0) << "plan 1 has no level with two treatment times";
    EXPECT_TRUE(m_other.call(kPlanModule, QStringLiteral("deleteForsbehp"), {time}).isValid());
    ASSERT_TRUE(fennaro::testing::typeCellDate(page->grFb, m->index(row, date), QStringLiteral("15.04.2026")));
    m_prompt.asked.clear();
    // The next command saves the page first.
    showPage(w, TpPage::Basis);
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("Errorcode:1")))
        << m_prompt.asked.first().text.toStdString();
    ASSERT_TRUE(tpbWaitFor([&] {
        for (int r = 0; r < fb->recordCount(); ++r)
            if (fb->valueAt(r, timeField) == time) return false;
        return true;
    })) << "the deleted time is still shown";
    EXPECT_EQ(fb->changeCount(), 0);
}

// A basic treatment eva deleted: bent's change of it is refused, and the row leaves his grid.
TEST_F(TpTwoPeople, ABasicTreatmentAnotherPersonDeletedLeavesTheGridAfterTheRefusal)
{
    TfrmTpMain* w = open(1);
    ASSERT_TRUE(showPage(w, TpPage::Grundbeh));
    auto* page = w->findChild<TframeGrundbehp*>();
    ASSERT_NE(page, nullptr);
    QTableView* g = page->grGrundbehp;
    ClientDataSet* ds = w->dtm()->cdGrundbehp();
    const int mgd = page->model()->columnOf(QStringLiteral("MGD"));
    ASSERT_GE(mgd, 0);
    const QVariant gone = ds->valueAt(0, ds->fieldByName(QStringLiteral("id")).index());
    EXPECT_EQ(m_other.remove(kPlanModule, QStringLiteral("prvGrundbehp"), {{QStringLiteral("pPlanidId"), 1}},
                             QStringLiteral("id"), gone),
              QString());
    const QModelIndex cell = g->model()->index(0, mgd);
    tpbClickCell(g, cell);
    auto* editor = fennaro::testing::openCellEditor<QLineEdit>(g, cell);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    tpbType(editor, QStringLiteral("175"));
    tpbKey(editor, Qt::Key_Return, QStringLiteral("\r"));
    m_prompt.asked.clear();
    showPage(w, TpPage::Basis); // the page is saved first
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("Errorcode:1")))
        << m_prompt.asked.first().text.toStdString();
    EXPECT_FALSE(ds->locate(QStringLiteral("id"), gone)) << "the deleted basic treatment is still shown";
}

// The red note of a changed approved plan: eva deletes the note while bent writes it (the note is
// made again with his text), or bent writes more than a note holds (said, and cut where he typed).
TEST_F(TpTwoPeople, AChangeNoteDeletedOrTooLongWhileWrittenIsStoredAndSaidSo)
{
    const struct {
        bool deletedMeanwhile;
        int typed;       // characters typed
        QString told;    // what bent is told
        int storedChars; // the length of the Danish text stored
        QString atStart; // typed then at the start of the note
    } cases[] = {
        {true, 20, QStringLiteral("Det er oprettet igen med din tekst."), 20, QString()},
        {false, 250, QStringLiteral("Teksten er afkortet til 200 tegn."), 200, QString()},
        {false, 200, QStringLiteral("Teksten er afkortet til 200 tegn."), 200, QStringLiteral("Y")},
    };
    int maxantal = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ++maxantal; // a new value each time: each case is a change of the approved plan
        delete m_window.data();
        TfrmTpMain* w = open(2); // approved
        const int before =
            m_server.storedValue(QStringLiteral("SELECT count(*) FROM planret WHERE planid_id = 2")).toInt();
        ASSERT_TRUE(showPage(w, TpPage::Basis));
        auto* edMaxantal = w->findChild<QLineEdit*>(QStringLiteral("edMaxantal"));
        ASSERT_NE(edMaxantal, nullptr);
        tpbClick(edMaxantal, edMaxantal->rect().center());
        edMaxantal->selectAll();
        tpbType(edMaxantal, QString::number(maxantal));
        tpbKey(edMaxantal, Qt::Key_Tab);
        ASSERT_TRUE(showPage(w, TpPage::List)); // saved: the approved plan's change is stamped
        int asked = 0;
        QString shownText;
        TframePlanret::execDialog() = [&](TdlgPlanret& d) {
            ++asked;
            d.show();
            const QString typed = QString(c.typed - 1, u'x') + u'z';
            tpbClick(d.edAendring->viewport(), QPoint(4, 4));
            tpbType(d.edAendring, typed);
            if (!c.atStart.isEmpty()) {
                // A key typed into a full note is cut where it went in: the note written stays whole.
                tpbKey(d.edAendring, Qt::Key_Home, QString(), Qt::ControlModifier);
                tpbType(d.edAendring, c.atStart);
                EXPECT_EQ(d.edAendring->toPlainText(), typed);
                EXPECT_EQ(d.edAendring->textCursor().position(), 0);
            }
            shownText = d.edAendring->toPlainText();
            if (c.deletedMeanwhile) {
                const int note = dtmTrialPlan->cdPlanret()->fieldByName(QStringLiteral("id")).asInteger();
                EXPECT_TRUE(m_other.call(kPlanModule, QStringLiteral("deletePlanret"), {note}).isValid());
            }
            tpbClickButton(tpbOk(d));
            if (d.isVisible()) static_cast<QDialog&>(d).reject(); // still open: the note was not stored
            return d.result();
        };
        m_prompt.asked.clear();
        clickPlan(w, QStringLiteral("010112601"));
        ASSERT_TRUE(tpbWaitFor([&] { return w->dtm()->planid_id() == 1 && !w->tmNextTp->isActive(); }));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(shownText.size(), c.storedChars);
        bool told = false;
        for (const auto& a : m_prompt.asked)
            told = told || a.text.contains(c.told);
        EXPECT_TRUE(told) << (m_prompt.asked.isEmpty() ? std::string() : m_prompt.asked.first().text.toStdString());
        EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT count(*) FROM planret WHERE planid_id = 2")).toInt(),
                  before + 1);
        EXPECT_EQ(m_server
                      .storedValue(QStringLiteral("SELECT length(l.aendring) FROM planret r JOIN planret_language l ON "
                                                  "l.planret_id = r.id WHERE r.planid_id = 2 AND l.languageid = 'da' "
                                                  "ORDER BY r.id DESC LIMIT 1"))
                      .toInt(),
                  c.storedChars);
    }
}

// Eva deletes the red note while bent writes it, and bent gives the note up ("Annuller"): nothing is
// refused, the move to the other plan goes on, and no note is left.
TEST_F(TpTwoPeople, AChangeNoteAnotherPersonDeletedIsGivenUpWithoutAnError)
{
    TfrmTpMain* w = open(2); // approved
    const int before = m_server.storedValue(QStringLiteral("SELECT count(*) FROM planret WHERE planid_id = 2")).toInt();
    ASSERT_TRUE(showPage(w, TpPage::Basis));
    auto* maxantal = w->findChild<QLineEdit*>(QStringLiteral("edMaxantal"));
    ASSERT_NE(maxantal, nullptr);
    tpbClick(maxantal, maxantal->rect().center());
    maxantal->selectAll();
    tpbType(maxantal, QStringLiteral("14"));
    tpbKey(maxantal, Qt::Key_Tab);
    ASSERT_TRUE(showPage(w, TpPage::List));
    int asked = 0;
    TframePlanret::execDialog() = [&](TdlgPlanret& d) {
        ++asked;
        d.show();
        const int note = dtmTrialPlan->cdPlanret()->fieldByName(QStringLiteral("id")).asInteger();
        EXPECT_TRUE(m_other.call(kPlanModule, QStringLiteral("deletePlanret"), {note}).isValid());
        tpbClickButton(d.findChild<QPushButton*>(QStringLiteral("btnCancel")));
        return d.result();
    };
    m_prompt.asked.clear();
    clickPlan(w, QStringLiteral("010112601"));
    ASSERT_TRUE(tpbWaitFor([&] { return w->dtm()->planid_id() == 1 && !w->tmNextTp->isActive(); }))
        << (m_prompt.asked.isEmpty() ? std::string() : m_prompt.asked.first().text.toStdString());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.first().text.toStdString();
    EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT count(*) FROM planret WHERE planid_id = 2")).toInt(), before);
    EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT MAXANTAL FROM planid WHERE id = 2")).toInt(), 14);
}

// A name that is short enough but holds a character a file name may not have is refused for that.
TEST(TpTwoPeopleRules, ASketchNameIsRefusedForItsTrueReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        QString name;
        TpSketchFile::Refusal want;
    } cases[] = {
        {QStringLiteral("a:b.gif"), TpSketchFile::Refusal::NameNotPlain},
        {QString(47, u'x') + QStringLiteral(".gif"), TpSketchFile::Refusal::NameTooLong},
        {QStringLiteral("plan.gif"), TpSketchFile::Refusal::None},
    };
    // The smallest GIF there is.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c000000000100"
                                               "01000002024401003b");
    for (const auto& c : cases) {
        QFile f(dir.filePath(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.name.toStdString();
        f.write(gif);
        f.close();
        EXPECT_EQ(readSketchFile(f.fileName()).refusal, c.want) << c.name.toStdString();
    }
}

// Eva deletes the plan's sketch; bent's delete of it is refused, and the sketch stays gone from his list.
TEST_F(TpTwoPeople, ASketchAnotherPersonDeletedDoesNotComeBack)
{
    TfrmTpMain* w = open(1);
    ASSERT_TRUE(showPage(w, TpPage::Skitse));
    ClientDataSet* ds = w->dtm()->cdSkitse();
    const int before = ds->recordCount();
    ASSERT_GE(before, 1);
    const QVariant id = ds->fieldByName(QStringLiteral("id")).value();
    EXPECT_EQ(m_other.remove(kPlanModule, QStringLiteral("prvSkitse"), {{QStringLiteral("pPlanidId"), 1}},
                             QStringLiteral("id"), id),
              QString());
    m_prompt.answers.enqueue(PromptButton::Yes); // "Vil du slette skitsen …?"
    w->action(QStringLiteral("acDelete"))->trigger();
    EXPECT_EQ(ds->recordCount(), before - 1) << "the deleted sketch came back";
    EXPECT_FALSE(ds->locate(QStringLiteral("id"), id));
}

// Eva approves plan 010112601 with a deadline; bent, whose list still shows it unapproved, approves it
// too (before the dialog, or while it is open): he is told, and her approval and deadline stay.
TEST_F(TpTwoPeople, ASecondApprovalKeepsTheFirstAndItsDeadline)
{
    const struct {
        int plan;
        QString plannr;
        bool whileOpen; // eva approves while bent's dialog is open, else before his command
    } cases[] = {{3, QStringLiteral("010112603"), false}, {1, QStringLiteral("010112601"), true}};
    const QVariant deadline = QStringLiteral("2026-12-20T00:00:00.000");
    // The approval's date is told in the session's one date format, a Swedish one here.
    const QLocale saved;
    const QString savedFormat = Myshortdateformat;
    const QChar savedDecimal = MyDecimalSeparator, savedDate = MyDateSeparator,
                savedTyped = dataset::typedDateSeparator(), savedSeparator = decimalSeparator();
    const auto restore = qScopeGuard([&] {
        QLocale::setDefault(saved);
        Myshortdateformat = savedFormat;
        MyDecimalSeparator = savedDecimal;
        MyDateSeparator = savedDate;
        SetDecimalSeparator(savedSeparator);
        dataset::setTypedDateSeparator(savedTyped);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plan);
        delete m_window.data();
        TfrmTpMain* w = open(c.plan);
        initStartupFormats(QStringLiteral("sv"));
        ASSERT_TRUE(m_server.storedValue(QStringLiteral("SELECT GODKENDT FROM planid WHERE id = %1").arg(c.plan))
                        .toString()
                        .isEmpty());
        int dialogs = 0;
        TfrmTpMain::execDialog() = [&](QDialog& d) {
            if (!qobject_cast<TdlgAcceptPlan*>(&d)) return int(QDialog::Accepted);
            ++dialogs;
            if (c.whileOpen) {
                EXPECT_TRUE(m_other.call(kPlanModule, QStringLiteral("godkendPlan"), {c.plan, deadline}).isValid());
            }
            return int(QDialog::Accepted); // five days on: it would overwrite her deadline
        };
        if (!c.whileOpen) {
            EXPECT_TRUE(m_other.call(kPlanModule, QStringLiteral("godkendPlan"), {c.plan, deadline}).isValid());
        }
        m_prompt.asked.clear();
        w->action(QStringLiteral("acAcceptPlan"))->trigger();
        EXPECT_EQ(dialogs, c.whileOpen ? 1 : 0);
        ASSERT_FALSE(m_prompt.asked.isEmpty()) << "nothing said";
        EXPECT_TRUE(m_prompt.asked.last().text.contains(QStringLiteral("allerede godkendt")))
            << m_prompt.asked.last().text.toStdString();
        const QDateTime approved = QDateTime::fromString(
            m_server.storedValue(QStringLiteral("SELECT GODKENDT FROM planid WHERE id = %1").arg(c.plan)).toString(),
            Qt::ISODateWithMs);
        ASSERT_TRUE(approved.isValid());
        if (!c.whileOpen) { // the window's own refusal; the server's is in the server's session language
            EXPECT_TRUE(m_prompt.asked.last().text.contains(approved.date().toString(Myshortdateformat)))
                << m_prompt.asked.last().text.toStdString();
        }
        EXPECT_EQ(
            m_server.storedValue(QStringLiteral("SELECT FORDDATO FROM planid WHERE id = %1").arg(c.plan)).toString(),
            QStringLiteral("2026-12-20"));
        // The list shows the approval.
        ASSERT_TRUE(tpbWaitFor([&] {
            ClientDataSet* l = w->dtm()->cdTplist();
            const dataset::Field& nr = l->fieldByName(QStringLiteral("PLANNR"));
            const dataset::Field& godkendt = l->fieldByName(QStringLiteral("godkendt"));
            for (int r = 0; r < l->recordCount(); ++r)
                if (l->valueAt(r, nr.index()).toString().trimmed() == c.plannr)
                    return !l->valueAt(r, godkendt.index()).isNull();
            return false;
        }));
    }
}

// Bent approves the plan; the server ends while the approval dialog is open and the program hears
// of it; OK: he is told the approval is kept, then the program's own message about the lost
// connection follows. The approval is kept for him, named by the plan's number and its deadline.
// The program then ends and the server starts again. Answers the deadline the dialog offered.
QDate tpbApproveAtALostConnection(TpTwoPeople& f, int plan, const QString& plannr)
{
    QDate deadline;
    f.wireLostConnection();
    const auto unwire = qScopeGuard([] { TpTwoPeople::unwireLostConnection(); });
    TfrmTpMain* w = f.open(plan);
    int dialogs = 0;
    TfrmTpMain::execDialog() = [&](QDialog& d) {
        auto* dlg = qobject_cast<TdlgAcceptPlan*>(&d);
        if (!dlg) return int(QDialog::Accepted);
        ++dialogs;
        deadline = dlg->acceptDate();
        f.m_server.kill();
        // While the dialog is open the program hears that its connection has gone.
        EXPECT_TRUE(tpbWaitFor([&] { return !w->dtm()->shConTrialPlan()->connected(); }));
        return int(QDialog::Accepted);
    };
    f.m_prompt.asked.clear();
    w->action(QStringLiteral("acAcceptPlan"))->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_GE(f.m_prompt.asked.size(), 2);
    EXPECT_TRUE(f.m_prompt.asked.value(0).text.contains(QStringLiteral("Godkendelsen er bevaret")))
        << f.m_prompt.asked.value(0).text.toStdString();
    EXPECT_TRUE(f.m_prompt.asked.value(1).text.startsWith(QStringLiteral("Forbindelsen til serveren er afbrudt.")))
        << f.m_prompt.asked.value(1).text.toStdString();
    const QStringList lines = f.keptLines();
    const QString words = QStringLiteral("Forsøgsplan %1, deadline %2").arg(plannr, deadline.toString(u"dd.MM.yyyy"));
    EXPECT_EQ(lines.filter(words).size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("Forsøg ")).isEmpty()) << lines.join(u'\n').toStdString();
    delete f.m_window.data();
    f.m_dm.reset(); // what the program held ends with it
    for (auto* d : QCoreApplication::instance()->findChildren<ClientDataSet*>(QStringLiteral("cdGodkendPlan"),
                                                                              Qt::FindDirectChildrenOnly))
        delete d;
    EXPECT_TRUE(f.m_server.restart()) << f.m_server.errorString().toStdString();
    EXPECT_TRUE(fennaro::testing::useClientFolders(f.m_dir.path(), f.m_server.port()));
    TLookupHandler::FreeInstance();
    f.m_dm = std::make_unique<TdtmCommon>(QStringList{});
    f.m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
    return deadline;
}

// The kept lines of a folder stored again, as the person's "Gem" does; the lines' results.
QList<KeptLineResult> tpbStoreKept(TpTwoPeople& f, const QString& folder)
{
    QList<KeptLineResult> out;
    std::optional<KeptFolder> kept = KeptFolder::read(folder);
    EXPECT_TRUE(kept);
    if (!kept) return out;
    EXPECT_TRUE(kept->belongsTo(f.m_dm->theKey(), f.m_dm->userId()));
    for (const auto& packet : storeKeptChanges(*kept))
        out << packet;
    return out;
}

// After the restart the kept approval is stored with that deadline, and sent once more (as when the
// first store's answer is lost) it is answered as stored: not refused as a second approval, and the
// first approval's moment stands.
TEST_F(TpTwoPeople, AnApprovalTheServerDidNotAnswerIsKeptAndStoredOnce)
{
    registerTrialPlanKeptChanges();
    const auto unregister = qScopeGuard([] {
        registerKeptChangeSaver(kPlanModule, {});
        registerKeptChangeSaver(kPlanModule + QStringLiteral("/cdGodkendPlan"), {});
    });
    const QDate deadline = tpbApproveAtALostConnection(*this, 1, QStringLiteral("010112601"));
    ASSERT_TRUE(deadline.isValid());
    const QStringList folders = recoveredChangeFolders();
    ASSERT_EQ(folders.size(), 1);
    const QString again = m_dir.filePath(QStringLiteral("again"));
    ASSERT_TRUE(QDir().mkpath(again));
    for (const QString& f : QDir(folders.first()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(folders.first()).filePath(f), QDir(again).filePath(f)));
    EXPECT_TRUE(m_server.storedValue(QStringLiteral("SELECT GODKENDT FROM planid WHERE id = 1")).toString().isEmpty())
        << "approved before the call was sent";
    for (const QString& folder : {folders.first(), again}) {
        const QList<KeptLineResult> results = tpbStoreKept(*this, folder);
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.first().state, KeptLineState::Stored) << results.first().reason.toStdString();
    }
    const QString approved =
        m_server.storedValue(QStringLiteral("SELECT GODKENDT FROM planid WHERE id = 1")).toString();
    EXPECT_FALSE(approved.isEmpty()) << "the kept approval was not stored";
    // One approval: its moment is also the plan's last change.
    EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT GLOBDATO FROM planid WHERE id = 1")).toString(), approved)
        << "stored a second time";
    // A date, as the plan's dates are stored.
    EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT FORDDATO FROM planid WHERE id = 1")).toString(),
              deadline.toString(Qt::ISODate));
}

// Eva approves the plan with her deadline while bent's kept approval waits: stored again, his is
// refused with the server's words, and her approval and deadline stand.
TEST_F(TpTwoPeople, AKeptApprovalMeetingOneMadeMeanwhileLeavesItAsItIs)
{
    registerTrialPlanKeptChanges();
    const auto unregister = qScopeGuard([] {
        registerKeptChangeSaver(kPlanModule, {});
        registerKeptChangeSaver(kPlanModule + QStringLiteral("/cdGodkendPlan"), {});
    });
    ASSERT_TRUE(tpbApproveAtALostConnection(*this, 3, QStringLiteral("010112603")).isValid());
    const QStringList folders = recoveredChangeFolders();
    ASSERT_EQ(folders.size(), 1);
    ASSERT_TRUE(m_other.signIn(m_server.port(), QStringLiteral("eva")));
    EXPECT_TRUE(m_other.call(kPlanModule, QStringLiteral("godkendPlan"), {3, QStringLiteral("2026-12-24")}).isValid());
    const QString hers = m_server.storedValue(QStringLiteral("SELECT GODKENDT FROM planid WHERE id = 3")).toString();
    ASSERT_FALSE(hers.isEmpty());
    const QList<KeptLineResult> results = tpbStoreKept(*this, folders.first());
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().state, KeptLineState::NotStored);
    EXPECT_TRUE(results.first().reason.contains(QStringLiteral("allerede godkendt")))
        << results.first().reason.toStdString();
    EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT GODKENDT FROM planid WHERE id = 3")).toString(), hers);
    EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT FORDDATO FROM planid WHERE id = 3")).toString(),
              QStringLiteral("2026-12-24"));
}

// Bent types a sponsor on an unapproved plan; eva approves it; bent's save merges over her approval:
// the plan is approved now, so the change asks for its red note when he leaves the plan.
TEST_F(TpTwoPeople, AChangeOfAPlanApprovedMeanwhileAsksForItsNote)
{
    TReconcileErrorForm::install();
    int reconciled = 0;
    QStringList shownFields;
    TReconcileErrorForm::setRunner([&](QDialog* d) {
        ++reconciled;
        auto* f = static_cast<TReconcileErrorForm*>(d);
        for (int r = 0; r < f->grValues->rowCount(); ++r)
            shownFields.append(f->grValues->item(r, 0)->text());
        f->rbAction[2]->setChecked(true); // "Flet"
        f->accept();
        return int(QDialog::Accepted);
    });
    // Fields are named in the session's language, as the program names them.
    m_dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    m_dm->setLanguageId(QStringLiteral("da"));
    TfrmStartup::LoadLanguageStringsFromDatabase(m_dm.get());
    dataset::Field::setCaptionSource([](const QString& fieldName) {
        return getTranslation(QStringLiteral("AppServer"), QStringLiteral("field.") + fieldName, QString());
    });
    const auto uninstall = qScopeGuard([] {
        setReconcileDialog({});
        TReconcileErrorForm::setRunner({});
        dataset::Field::setCaptionSource(nullptr);
        TTranslator::instance().closeLanguageStrings();
    });
    TfrmTpMain* w = open(1);
    ASSERT_TRUE(showPage(w, TpPage::Basis));
    auto* sponsor = w->findChild<QLineEdit*>(QStringLiteral("edSponsor"));
    ASSERT_NE(sponsor, nullptr);
    tpbClick(sponsor, sponsor->rect().center());
    sponsor->selectAll();
    tpbType(sponsor, QStringLiteral("BentS"));
    tpbKey(sponsor, Qt::Key_Tab);
    EXPECT_TRUE(m_other.call(kPlanModule, QStringLiteral("godkendPlan"), {1, QStringLiteral("2026-12-20T00:00:00.000")})
                    .isValid());
    int notes = 0;
    bool red = false;
    TframePlanret::execDialog() = [&](TdlgPlanret& d) {
        ++notes;
        d.show();
        red = d.lblNote->text().endsWith(QStringLiteral("fordi planen er godkendt."));
        d.edAendring->setPlainText(QStringLiteral("Sponsor"));
        static_cast<QDialog&>(d).accept();
        return d.result();
    };
    const int before = m_server.storedValue(QStringLiteral("SELECT count(*) FROM planret WHERE planid_id = 1")).toInt();
    ASSERT_TRUE(showPage(w, TpPage::List)); // saved
    EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT SPONSOR FROM planid WHERE id = 1")).toString(),
              QStringLiteral("BentS"));
    clickPlan(w, QStringLiteral("010112602"));
    ASSERT_TRUE(tpbWaitFor([&] { return w->dtm()->planid_id() == 2 && !w->tmNextTp->isActive(); }));
    EXPECT_EQ(notes, 1) << "no change note asked for the plan approved meanwhile";
    // The reconcile dialog, where the save met her approval, shows it.
    EXPECT_EQ(reconciled, 1);
    EXPECT_TRUE(shownFields.contains(QStringLiteral("Godkendt"))) << shownFields.join(u'|').toStdString();
    EXPECT_TRUE(red);
    EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT count(*) FROM planret WHERE planid_id = 1")).toInt(),
              before + 1);
}

// Eva deletes plan 010112603; bent's commands on it say it no longer exists, and it leaves his list.
TEST_F(TpTwoPeople, ACommandOnAPlanAnotherPersonDeletedSaysSoAndTheListLetsItGo)
{
    const char* const commands[] = {"acForlaengPlan", "acAcceptPlan", "acDelete"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(commands[i]);
        delete m_window.data();
        // A plan of its own each round: a copy of 010112603 that bent's list shows.
        const QString plannr = QStringLiteral("01011260%1").arg(7 + i);
        const QVariant made =
            m_other.call(kPlanModule, QStringLiteral("copyPlanId"), {3, 11, plannr, QStringLiteral("2026"), 1, 1});
        ASSERT_TRUE(made.isValid() && made.toInt() > 0);
        TfrmTpMain* w = open(made.toInt());
        ASSERT_TRUE(listShows(w, plannr));
        EXPECT_TRUE(m_other.call(kPlanModule, QStringLiteral("deletePlanid"), {made}).isValid());
        m_prompt.asked.clear();
        m_prompt.answers.enqueue(PromptButton::Yes); // the delete's two questions
        m_prompt.answers.enqueue(PromptButton::Yes);
        QAction* a = w->action(QLatin1String(commands[i]));
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        bool told = false;
        for (const auto& asked : m_prompt.asked)
            told = told || asked.text.contains(QStringLiteral("findes ikke længere"));
        EXPECT_TRUE(told) << (m_prompt.asked.isEmpty() ? std::string() : m_prompt.asked.last().text.toStdString());
        ASSERT_TRUE(tpbWaitFor([&] { return !listShows(w, plannr) && !w->tmNextTp->isActive(); }))
            << "the deleted plan stays in the list";
    }
}

// Bent writes in a change note while eva stores her text in it; bent's OK meets the reconcile dialog,
// where he gives his text up ("Fortryd" or "Genindlæs"): the dialog then shows eva's stored text, and
// his next OK leaves it stored.
TEST_F(TpTwoPeople, AChangeNoteGivenUpAtTheReconcileShowsTheStoredText)
{
    const struct {
        const char* choice;
        int action; // the reconcile dialog's choice
    } cases[] = {{"Fortryd", 4}, {"Genindlæs", 5}};
    TReconcileErrorForm::install();
    int choice = 0;
    int reconciled = 0;
    TReconcileErrorForm::setRunner([&](QDialog* d) {
        ++reconciled;
        auto* f = static_cast<TReconcileErrorForm*>(d);
        f->rbAction[choice]->setChecked(true);
        f->accept();
        return int(QDialog::Accepted);
    });
    const auto uninstall = qScopeGuard([] {
        setReconcileDialog({});
        TReconcileErrorForm::setRunner({});
    });
    const int note = 2; // the note of plan 010112601
    const QVariant daRow = m_server.storedValue(
        QStringLiteral("SELECT id FROM planret_language WHERE planret_id = ? AND languageid = 'da'"), {note});
    ASSERT_TRUE(daRow.isValid());
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        choice = c.action;
        reconciled = 0;
        ++round;
        delete m_window.data();
        TfrmTpMain* w = open(1);
        ASSERT_TRUE(showPage(w, TpPage::Planret));
        auto* page = w->findChild<TframePlanret*>();
        ASSERT_NE(page, nullptr);
        ClientDataSet* notes = w->dtm()->cdPlanret();
        ASSERT_TRUE(notes->locate(QStringLiteral("id"), note));
        const QString evas = QStringLiteral("Eva skrev %1").arg(round);
        QString shownAfter;
        int opened = 0;
        TframePlanret::execDialog() = [&](TdlgPlanret& d) {
            ++opened;
            d.show();
            tpbClick(d.edAendring->viewport(), QPoint(4, 4));
            tpbKey(d.edAendring, Qt::Key_End, QString(), Qt::ControlModifier);
            tpbType(d.edAendring, QStringLiteral(" B"));
            EXPECT_EQ(m_other.change(kPlanModule, QStringLiteral("prvPlanret_language"),
                                     {{QStringLiteral("pPlanretId"), note}, {QStringLiteral("pUserId"), QString()}},
                                     QStringLiteral("id"), daRow, QStringLiteral("aendring"), evas),
                      QString());
            tpbClickButton(tpbOk(d)); // meets eva's text: the reconcile dialog, where bent gives his up
            EXPECT_TRUE(d.isVisible());
            shownAfter = d.edAendring->toPlainText();
            if (d.isVisible()) tpbClickButton(tpbOk(d)); // nothing of his is left to store
            if (d.isVisible()) static_cast<QDialog&>(d).reject();
            return d.result();
        };
        QTableView* grid = page->grPlanret;
        tpbClickCell(grid, grid->model()->index(notes->recNo() - 1, 1));
        tpbKey(grid, Qt::Key_Q, QStringLiteral("q"));
        ASSERT_EQ(opened, 1);
        EXPECT_EQ(reconciled, 1);
        EXPECT_EQ(shownAfter, evas) << "the dialog still shows the text given up";
        EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT aendring FROM planret_language WHERE id = ?"), {daRow})
                      .toString(),
                  evas);
    }
}

// Bent writes a time's "Fri beskrivelse" while eva stores hers; bent's OK meets the reconcile dialog,
// where he gives his text up: the language dialog then shows eva's stored text. The reconcile dialog
// names the field as the page does.
TEST_F(TpTwoPeople, ATimesTextGivenUpAtTheReconcileShowsTheStoredText)
{
    TReconcileErrorForm::install();
    int reconciled = 0;
    QStringList fields;
    TReconcileErrorForm::setRunner([&](QDialog* d) {
        ++reconciled;
        auto* f = static_cast<TReconcileErrorForm*>(d);
        for (int r = 0; r < f->grValues->rowCount(); ++r)
            fields.append(f->grValues->item(r, 0)->text());
        f->rbAction[5]->setChecked(true); // "Genindlæs"
        f->accept();
        return int(QDialog::Accepted);
    });
    const auto uninstall = qScopeGuard([] {
        setReconcileDialog({});
        TReconcileErrorForm::setRunner({});
    });
    const int time = 1; // P01 of plan 010112601
    const QVariant daRow = m_server.storedValue(
        QStringLiteral("SELECT id FROM maaltidp_language WHERE maaltidp_id = ? AND languageid = 'da'"), {time});
    ASSERT_TRUE(daRow.isValid());
    TfrmTpMain* w = open(1);
    ASSERT_TRUE(showPage(w, TpPage::Maalparm));
    auto* page = w->findChild<TframeMaalparmP*>();
    ASSERT_NE(page, nullptr);
    QTreeWidgetItem* node = page->timeNodeOf(time);
    ASSERT_NE(node, nullptr);
    tpbClick(page->tvMaalparm->viewport(), page->tvMaalparm->visualItemRect(node).center());
    const QString evas = QStringLiteral("Eva skrev");
    QString shownAfter;
    bool stillOpen = false;
    tpMeasurementExec() = [&](QDialog& d) {
        d.show();
        auto* edit = d.findChild<QPlainTextEdit*>();
        if (!edit) return int(QDialog::Rejected);
        tpbClick(edit->viewport(), QPoint(4, 4));
        tpbKey(edit, Qt::Key_End, QString(), Qt::ControlModifier);
        tpbType(edit, QStringLiteral(" B"));
        EXPECT_EQ(m_other.change(kPlanModule, QStringLiteral("prvMaaltidp_language"),
                                 {{QStringLiteral("pMaaltidp_id"), time}, {QStringLiteral("pUserId"), 0}},
                                 QStringLiteral("id"), daRow, QStringLiteral("suptxt1"), evas),
                  QString());
        tpbClickButton(tpbOk(d));
        stillOpen = d.isVisible();
        shownAfter = edit->toPlainText();
        if (d.isVisible()) tpbClickButton(tpbOk(d));
        if (d.isVisible()) d.reject();
        return d.result();
    };
    tpbClickButton(page->spbEditSuptxt);
    EXPECT_EQ(reconciled, 1);
    EXPECT_EQ(fields, QStringList{QStringLiteral("Fri beskrivelse")});
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(shownAfter, evas) << "the dialog still shows the text given up";
    EXPECT_EQ(
        m_server.storedValue(QStringLiteral("SELECT suptxt1 FROM maaltidp_language WHERE id = ?"), {daRow}).toString(),
        evas);
}

// Bent chooses a value on the design page while eva stores another; his save meets the reconcile dialog,
// which names the three values as the page's combo does (a guard kind, a standard level by its name),
// not by the codes stored.
TEST_F(TpTwoPeople, TheReconcileDialogNamesADesignChoiceAsThePageShowsIt)
{
    const struct {
        int planid, fagomr;
        const char* combo;
        const char* field;
        QVariant his, hers;
    } cases[] = {{1, 1, "cbVaern", "vaern", QStringLiteral("340001"), QStringLiteral("340000")},
                 {4, 2, "cbStdF2", "STDLF2", 1, 2}}; // a second factor's levels are letters
    TReconcileErrorForm::install();
    int reconciled = 0;
    QString field;
    QStringList shown; // the field's name, his, as read, hers
    TReconcileErrorForm::setRunner([&](QDialog* d) {
        ++reconciled;
        auto* f = static_cast<TReconcileErrorForm*>(d);
        for (int r = 0; r < f->grValues->rowCount(); ++r)
            if (f->grValues->item(r, 0)->data(Qt::UserRole).toString().compare(field, Qt::CaseInsensitive) == 0)
                for (int c = 0; c < 4; ++c)
                    shown.append(f->grValues->item(r, c)->text());
        f->rbAction[2]->setChecked(true); // "Flet": his value
        f->accept();
        return int(QDialog::Accepted);
    });
    installShownCaptions(); // fields named as the window names them
    const auto uninstall = qScopeGuard([] {
        setReconcileDialog({});
        TReconcileErrorForm::setRunner({});
        dataset::setShownCaptionSource(nullptr);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        field = QLatin1String(c.field);
        shown.clear();
        reconciled = 0;
        delete m_window.data();
        TfrmTpMain* w = open(c.planid, c.fagomr);
        ASSERT_TRUE(showPage(w, TpPage::Design));
        auto* combo = w->findChild<QComboBox*>(QLatin1String(c.combo));
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->isEnabled());
        const QString was = combo->currentText().trimmed();
        const int his = combo->findData(c.his);
        const int hers = combo->findData(c.hers);
        ASSERT_GE(his, 0);
        ASSERT_GE(hers, 0);
        ASSERT_NE(combo->itemText(his), c.his.toString()) << "the page shows the value by a name of its own";
        EXPECT_EQ(m_other.change(kPlanModule, QStringLiteral("prvPlanId"), {{QStringLiteral("pPlanid"), c.planid}},
                                 QStringLiteral("id"), c.planid, field, c.hers),
                  QString());
        // The list opened with a click, the value chosen with the arrow keys and Enter.
        tpbClick(combo, combo->rect().center());
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(tpbWaitFor([list] { return list->isVisible(); }));
        if (!list->currentIndex().isValid()) QTest::keyClick(list, Qt::Key_Down, Qt::NoModifier, 15);
        for (int row = list->currentIndex().row(); row != his; row = list->currentIndex().row()) {
            QTest::keyClick(list, row < his ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier, 15);
            ASSERT_NE(list->currentIndex().row(), row) << "the key did not move in the list";
        }
        QTest::keyClick(list, Qt::Key_Return, Qt::NoModifier, 15);
        ASSERT_TRUE(tpbWaitFor([list] { return !list->isVisible(); }));
        ASSERT_EQ(combo->currentData(), c.his);
        ASSERT_TRUE(showPage(w, TpPage::List)); // saved: meets her value
        EXPECT_EQ(reconciled, 1);
        const QString caption = captionBeside(combo); // the label the page shows beside it
        ASSERT_FALSE(caption.isEmpty());
        EXPECT_EQ(shown, (QStringList{caption, combo->itemText(his).trimmed(), was, combo->itemText(hers).trimmed()}));
        EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT %1 FROM planid WHERE id = ?").arg(field), {c.planid})
                      .toString(),
                  c.his.toString());
    }
}
