// The trial-plan window as a person meets it, on real widgets against a real stand-in
// server: the pickers it keeps for its pages, the change note an approved plan asks
// for (once, and its cancel cancelling what asked), the lock warning once per plan
// change, extending a plan, the title typed in its field, and its size.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "LookupHandler.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TestDoubles.h"
#include "TpDialogs.h"
#include "TpMain.h"
#include "TpPlanret.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

bool waitFor(const std::function<bool()>& done, int boundMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < boundMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A released window is gone once the deletions the event loop would run have run.
bool released(const QPointer<QDialog>& d)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return d.isNull();
}

class TpWindow : public ::testing::Test {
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
        // A change note asked for is written and kept.
        TframePlanret::execDialog() = [](TdlgPlanret& d) {
            d.show();
            d.edAendring->setPlainText(QStringLiteral("Rettet"));
            static_cast<QDialog&>(d).accept();
            return d.result();
        };
        // The lock warning is read and closed with OK.
        TfrmTpMain::execDialog() = [this](QDialog& d) {
            if (qobject_cast<TdlgAdvarPlanlaast*>(&d)) ++m_warnings;
            return int(QDialog::Accepted);
        };
    }
    void TearDown() override
    {
        delete m_window.data();
        m_con.reset();
        TfrmTpMain::execDialog() = m_execWindow;
        TframePlanret::execDialog() = m_execNote;
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }

    // The window on unit 11, 2026, subject area 1, with the plan current, its start-up work done.
    TfrmTpMain* open(int planid)
    {
        SettingsStore& s = SettingsStore::user();
        s.writeString(QStringLiteral("TpSetup"), QStringLiteral("hostaar"), QStringLiteral("2026"));
        s.writeString(QStringLiteral("TpSetup"), QStringLiteral("tvknr"), QStringLiteral("11"));
        s.writeString(QStringLiteral("TpSetup"), QStringLiteral("fagomr"), QStringLiteral("1"));
        s.writeInteger(QStringLiteral("TpSetup"), QStringLiteral("planid"), planid);
        m_window = new TfrmTpMain();
        m_window->show();
        EXPECT_TRUE(waitFor([&] {
            return m_window->dtm()->planid_id() == planid && !m_window->pnTpName->text().isEmpty() &&
                   !m_window->tmNextTp->isActive();
        })) << m_window->dtm()->planid_id()
            << " " << m_window->pnTpName->text().toStdString() << " " << m_window->tmNextTp->isActive() << " "
            << m_window->dtm()->tvknr() << " " << m_window->dtm()->hostaar().toStdString() << " "
            << m_window->dtm()->fagomr();
        return m_window;
    }

    // A fresh read of a provider on a plan connection of its own.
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
        if (provider == QLatin1String("prvPlanret"))
            d->params()
                .createParam(QStringLiteral("pLanguageId"), remote::FieldType::String)
                .setValue(QStringLiteral("da"));
        d->open();
        return d;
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
    int m_warnings = 0;
    std::function<int(QDialog&)> m_execWindow;
    std::function<int(TdlgPlanret&)> m_execNote;
};

TEST_F(TpWindow, PickersStayOpenWithTheirPageAndGoWhenLeftOrTheRegisterIsActivated)
{
    TfrmTpMain* w = open(1);
    w->pgcMain->setCurrentIndex(3); // basic treatments
    ASSERT_EQ(w->pgcMain->currentIndex(), 3);
    w->action(QStringLiteral("acAdd"))->trigger();
    QPointer<QDialog> picker = w->tpFrmNorm03_06;
    ASSERT_FALSE(picker.isNull());
    EXPECT_TRUE(picker->isVisible());
    EXPECT_FALSE(picker->isModal()); // the grid stays usable while products are added
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Tilføj grundbehandlinger"));
    w->action(QStringLiteral("acAdd"))->trigger();
    EXPECT_EQ(w->tpFrmNorm03_06.data(), picker.data()); // shown again, not a second one

    // Leaving the page releases its picker.
    w->pgcMain->setCurrentIndex(0);
    EXPECT_TRUE(w->tpFrmNorm03_06.isNull());
    ASSERT_TRUE(waitFor([&] { return released(picker); }));

    // The register's window (the launcher names it frmMain) becoming active releases it too.
    w->pgcMain->setCurrentIndex(3);
    w->action(QStringLiteral("acAdd"))->trigger();
    picker = w->tpFrmNorm03_06;
    ASSERT_FALSE(picker.isNull());
    QMainWindow other;
    other.setObjectName(QStringLiteral("frmOther"));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == other.windowHandle(); }));
    EXPECT_FALSE(picker.isNull()); // another window is not the register
    QMainWindow reg;
    reg.setObjectName(QStringLiteral("frmMain"));
    reg.show();
    reg.activateWindow();
    ASSERT_TRUE(waitFor([&] { return released(picker); }));
    EXPECT_TRUE(w->tpFrmNorm03_06.isNull());
}

TEST_F(TpWindow, AChangedApprovedPlanAsksForOneNoteAndItsCancelKeepsTheWindowAndTheChange)
{
    TfrmTpMain* w = open(2); // approved
    QPointer<TfrmTpMain> guard(w);
    w->pgcMain->setCurrentIndex(1);
    ClientDataSet* plan = w->dtm()->cdPlanId();
    plan->edit();
    plan->fieldByName(QStringLiteral("ANTGENT")).setValue(5);
    plan->post();

    // Cancelled: the close (and a language switch, which closes the window) does not happen.
    int notes = 0;
    TframePlanret::execDialog() = [&](TdlgPlanret&) {
        ++notes;
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(w->close());
    EXPECT_EQ(notes, 1);
    ASSERT_FALSE(guard.isNull());
    EXPECT_TRUE(plan->active());
    EXPECT_EQ(plan->fieldByName(QStringLiteral("ANTGENT")).asInteger(), 5);
    EXPECT_EQ(serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 2)
                  ->fieldByName(QStringLiteral("ANTGENT"))
                  .asInteger(),
              5);
    const int before = serverRows(QStringLiteral("prvPlanret"), QStringLiteral("pPlanidId"), 2)->recordCount();

    // Asked again at the next close; a note without text is refused by the dialog, a written one is kept.
    bool emptyRefused = false;
    TframePlanret::execDialog() = [&](TdlgPlanret& d) {
        ++notes;
        d.show();
        d.edAendring->setPlainText(QString());
        static_cast<QDialog&>(d).accept();
        emptyRefused = d.result() != QDialog::Accepted && d.isVisible();
        d.edAendring->setPlainText(QStringLiteral("Gentagelser rettet til 5"));
        static_cast<QDialog&>(d).accept();
        return d.result();
    };
    EXPECT_TRUE(w->close());
    EXPECT_EQ(notes, 2);
    EXPECT_TRUE(emptyRefused);
    ASSERT_TRUE(waitFor([&] { return guard.isNull(); }));

    auto stored = serverRows(QStringLiteral("prvPlanret"), QStringLiteral("pPlanidId"), 2);
    ASSERT_EQ(stored->recordCount(), before + 1);
    stored->last();
    EXPECT_EQ(stored->fieldByName(QStringLiteral("aendring")).asString(), QStringLiteral("Gentagelser rettet til 5"));
}

TEST_F(TpWindow, TheServerKeepsAChangeNotesTextInSomeLanguage)
{
    TfrmTpMain* w = open(1);
    QVariantList add{1};
    const int note = w->dtm()->shConTrialPlan()->invoke(QStringLiteral("addPlanret"), add).toInt();
    auto texts = serverRows(QStringLiteral("prvPlanret_language"), QStringLiteral("pPlanretId"), note);
    ASSERT_GE(texts->recordCount(), 2);
    const struct {
        int row; // 1-based
        const char* text;
        bool stored;
    } cases[] = {{1, "Stadium rettet", true}, {2, "Growth stage corrected", true}, {1, "", true}, {2, "  ", false}};
    for (const auto& c : cases) {
        texts->setRecNo(c.row);
        texts->edit();
        texts->fieldByName(QStringLiteral("aendring")).setValue(QString::fromUtf8(c.text));
        texts->post();
        EXPECT_EQ(texts->applyUpdates(0) == 0, c.stored) << c.row << " '" << c.text << "'";
        if (!c.stored) texts->cancelUpdates();
    }
    auto now = serverRows(QStringLiteral("prvPlanret_language"), QStringLiteral("pPlanretId"), note);
    now->setRecNo(2);
    EXPECT_EQ(now->fieldByName(QStringLiteral("aendring")).asString(), QStringLiteral("Growth stage corrected"));
}

TEST_F(TpWindow, TheLockWarningComesOncePerPlanChange)
{
    TfrmTpMain* w = open(2); // approved: the warning applies
    EXPECT_EQ(m_warnings, 0);
    w->pgcMain->setCurrentIndex(1);
    EXPECT_EQ(m_warnings, 1);
    // Saves of the same plan do not ask again.
    ClientDataSet* plan = w->dtm()->cdPlanId();
    plan->edit();
    plan->fieldByName(QStringLiteral("MAXANTAL")).setValue(12);
    plan->post();
    w->pgcMain->setCurrentIndex(3);
    w->action(QStringLiteral("acRefreshData"))->trigger();
    ASSERT_TRUE(waitFor([&] { return !w->dtm()->hasPendingChanges() && !w->tmNextTp->isActive(); }));
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(waitFor([&] { return !w->tmNextTp->isActive(); }));
    EXPECT_EQ(m_warnings, 1);
    // To a plan the warning does not concern, and back: asked again for the approved one only.
    w->action(QStringLiteral("acNext"))->trigger();
    ASSERT_TRUE(waitFor([&] { return w->dtm()->planid_id() != 2 && !w->tmNextTp->isActive(); }));
    EXPECT_EQ(m_warnings, 1);
    w->action(QStringLiteral("acPrior"))->trigger();
    ASSERT_TRUE(waitFor([&] { return w->dtm()->planid_id() == 2 && !w->tmNextTp->isActive(); }));
    EXPECT_EQ(m_warnings, 2);
}

TEST_F(TpWindow, ExtendingSaysWhereNextYearsPlanIsOrNamesTheNewPlan)
{
    const struct {
        int planid;
        bool dialogShown;
        const char* says;
    } cases[] = {
        // 010112701 is taken and a Danish user cannot type another number: no dead end.
        {1, false, "Næste års forsøgsplan 010112701 findes allerede. Vælg høstår 2027"},
        {2, true, "Forsøgsplanen er forlænget. Næste års plan er 010112702 (høstår 2027)."},
    };
    for (const auto& c : cases) {
        delete m_window.data();
        TfrmTpMain* w = open(c.planid);
        bool shown = false;
        TfrmTpMain::execDialog() = [&](QDialog& d) {
            if (!qobject_cast<TdlgForlaengPlan*>(&d)) return int(QDialog::Accepted);
            shown = true;
            d.accept();
            return d.result();
        };
        const qsizetype asked = m_prompt.asked.size();
        w->acForlaengPlanExecute();
        EXPECT_EQ(shown, c.dialogShown) << c.planid;
        ASSERT_EQ(m_prompt.asked.size(), asked + 1) << c.planid;
        EXPECT_TRUE(m_prompt.asked.last().text.startsWith(QString::fromUtf8(c.says)))
            << m_prompt.asked.last().text.toStdString();
    }
}

TEST_F(TpWindow, TheTitleIsTypedInItsFieldAndSaved)
{
    TfrmTpMain* w = open(1);
    w->pgcMain->setCurrentIndex(1);
    auto* edTitel = w->findChild<QLineEdit*>(QStringLiteral("edTitel"));
    ASSERT_NE(edTitel, nullptr);
    edTitel->setFocus();
    edTitel->selectAll();
    for (const QChar ch : QStringLiteral("Nye kvælstoftrin")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edTitel, &press);
    }
    EXPECT_EQ(edTitel->text(), QStringLiteral("Nye kvælstoftrin"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(edTitel, &tab);
    w->pgcMain->setCurrentIndex(0);
    ASSERT_EQ(w->pgcMain->currentIndex(), 0);
    auto titles = serverRows(QStringLiteral("prvPlandId_language"), QStringLiteral("pPlanid"), 1);
    ASSERT_TRUE(titles->locate(QStringLiteral("languageid"), QStringLiteral("da")));
    EXPECT_EQ(titles->fieldByName(QStringLiteral("TITEL")).asString(), QStringLiteral("Nye kvælstoftrin"));
    EXPECT_TRUE(w->pnTpName->text().endsWith(QStringLiteral("Nye kvælstoftrin")));
}

// The auto-save takes the title still being typed and leaves the field as it was, so the
// typing goes on; nothing is asked.
TEST_F(TpWindow, TheAutoSaveTakesTheTitleStillInItsFieldAndLeavesTheFieldAlone)
{
    TfrmTpMain* w = open(1);
    w->pgcMain->setCurrentIndex(1);
    auto* edTitel = w->findChild<QLineEdit*>(QStringLiteral("edTitel"));
    ASSERT_NE(edTitel, nullptr);
    edTitel->setFocus();
    edTitel->selectAll();
    for (const QChar ch : QStringLiteral("Nye kvælstoftrin")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edTitel, &press);
    }
    m_prompt.asked.clear();
    w->dtm()->tmUpdateDataTimer();
    w->dtm()->KeepAliveOk(m_dm.get());
    EXPECT_EQ(edTitel->text(), QStringLiteral("Nye kvælstoftrin"));
    EXPECT_EQ(QApplication::focusWidget(), edTitel);
    EXPECT_EQ(edTitel->cursorPosition(), edTitel->text().size());
    EXPECT_FALSE(edTitel->hasSelectedText());
    EXPECT_FALSE(w->dtm()->dataToUpdate());
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    auto titles = serverRows(QStringLiteral("prvPlandId_language"), QStringLiteral("pPlanid"), 1);
    ASSERT_TRUE(titles->locate(QStringLiteral("languageid"), QStringLiteral("da")));
    EXPECT_EQ(titles->fieldByName(QStringLiteral("TITEL")).asString(), QStringLiteral("Nye kvælstoftrin"));
}

TEST_F(TpWindow, EveryPageIsItsTabAndItsFrameByName)
{
    TfrmTpMain* w = open(1);
    ASSERT_EQ(w->pgcMain->count(), kTpPageCount);
    const struct {
        TpPage page;
        const char* tab;
        const char* frame; // none on the list page
    } pages[] = {
        {TpPage::List, "tabFtPlanList", nullptr},          {TpPage::Basis, "tabTpBases", "frBasis"},
        {TpPage::Design, "tabDesign", "frDesign"},         {TpPage::Grundbeh, "tabGrundbeh", "frGrundbehp"},
        {TpPage::Forsbeh, "tabTreatements", "frForsbehp"}, {TpPage::Maalparm, "tabObservations", "frMaalparmP"},
        {TpPage::Valgtxt, "tabTexts", "frValgtxt"},        {TpPage::Skitse, "tabSkitse", "frSkitse"},
        {TpPage::Planret, "tabPlanret", "frPlanret"}};
    for (const auto& p : pages) {
        EXPECT_EQ(w->pgcMain->widget(int(p.page))->objectName(), QLatin1String(p.tab));
        TTpPageFrame* f = w->frame(p.page);
        if (!p.frame) {
            EXPECT_EQ(f, nullptr);
            continue;
        }
        ASSERT_NE(f, nullptr) << p.tab;
        EXPECT_EQ(f->objectName(), QLatin1String(p.frame));
        EXPECT_TRUE(w->pgcMain->widget(int(p.page))->isAncestorOf(f)) << p.tab;
        w->pgcMain->setCurrentIndex(int(p.page));
        EXPECT_EQ(w->page(), p.page) << p.tab;
    }
}

TEST_F(TpWindow, OpensAt800x600AndFitsSmallScreensOnEveryPage)
{
    SettingsStore::user().deleteKey(QStringLiteral("TpSetup"), QStringLiteral("width"));
    SettingsStore::user().deleteKey(QStringLiteral("TpSetup"), QStringLiteral("height"));
    TfrmTpMain* w = open(1);
    EXPECT_EQ(w->size(), QSize(800, 600));
    for (int page = 0; page < w->pgcMain->count(); ++page) {
        w->pgcMain->setCurrentIndex(page);
        ASSERT_EQ(w->pgcMain->currentIndex(), page);
        const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        // 1366x768 less a title bar and a task bar.
        EXPECT_LE(least.width(), 1280) << page;
        EXPECT_LE(least.height(), 700) << page;
    }
}

} // namespace
