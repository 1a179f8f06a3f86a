// The trial-plan window as a person meets it, on real widgets against a real stand-in
// server: the pickers it keeps for its pages, the change note an approved plan asks
// for (once, and its cancel cancelling what asked), the lock warning once per plan
// change, extending a plan, the title typed in its field, and its size; a new plan from
// its first levels to approval, design and next year; what another session changed,
// shown after F5; and the design page showing the rows the plan holds.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "FieldLinks.h"
#include "LookupHandler.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TestDoubles.h"
#include "TpBasisPages.h"
#include "TpDialogs.h"
#include "TpMain.h"
#include "TpPlanOps.h"
#include "TpPlanret.h"
#include "TpRowsModel.h"
#include "TpTrialTreatmentsPage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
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

// A person's choice in a drop-down list: the item, then the list's "activated".
void choose(QComboBox* c, int index)
{
    ASSERT_GE(index, 0) << c->objectName().toStdString();
    c->setCurrentIndex(index);
    emit c->activated(index);
}

// The design preview as the plan hands it over, recorded instead of shown.
class RecordingPreview final : public IShowDesignForPlan {
public:
    RecordingPreview(TShowDesignForPlanParamRec& shown, int& count) : m_shown(shown), m_count(count) {}
    TShowDesignForPlanParamRec GetTShowDesignForPlanParamRec() const override { return m_rec; }
    void SetTShowDesignForPlanParamRec(const TShowDesignForPlanParamRec& rec) override { m_rec = rec; }
    void ExecuteShowDesignForPlan() override
    {
        m_shown = m_rec;
        ++m_count;
    }

private:
    TShowDesignForPlanParamRec m_rec;
    TShowDesignForPlanParamRec& m_shown;
    int& m_count;
};

// A session of its own on the stand-in server: another person at another desk.
class OtherSession {
public:
    OtherSession(quint16 port, const QString& user)
    {
        m_socket.setAddress(QStringLiteral("127.0.0.1"));
        m_socket.setPort(port);
        m_socket.setCallTimeoutMs(20000);
        m_socket.open();
        QVariantList args{user, QStringLiteral("demo"), QString(), QString(), QString()};
        EXPECT_EQ(m_socket.invoke(QStringLiteral("Login"), args).toString(), QStringLiteral("true"));
        m_plan = std::make_unique<remote::SharedConnection>(&m_socket, QStringLiteral("rdmMidasTrialPlan"));
        m_plan->open();
    }
    remote::SharedConnection& plan() { return *m_plan; }
    std::unique_ptr<ClientDataSet> planRecord(int planid)
    {
        auto d = std::make_unique<ClientDataSet>();
        d->setRemoteServer(m_plan.get());
        d->setProviderName(QStringLiteral("prvPlanId"));
        d->params().createParam(QStringLiteral("pPlanid"), remote::FieldType::Integer).setValue(planid);
        d->open();
        return d;
    }

private:
    remote::SocketConnection m_socket;
    std::unique_ptr<remote::SharedConnection> m_plan;
};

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

// The module's main road: a new plan gets a design type, replicates and three levels,
// counts them, is approved, shows its design and is extended, without one refusal.
TEST_F(TpWindow, ANewPlanGoesFromItsLevelsToApprovalItsDesignAndNextYear)
{
    TfrmTpMain* w = open(1);
    QString plannr;
    TfrmTpMain::execDialog() = [&](QDialog& d) {
        if (auto* add = qobject_cast<TdlAddPlanid*>(&d)) {
            add->prepareEntry(); // the first free number the server offers
            d.accept();
            plannr = add->plannr();
            return add->result();
        }
        d.accept(); // the approval's proposed deadline, next year's number, the lock warning read
        return d.result();
    };
    TShowDesignForPlanParamRec shown;
    int previews = 0;
    const ShowDesignForPlanFactory program = showDesignForPlanFactory();
    const auto restore = qScopeGuard([&] { showDesignForPlanFactory() = program; });
    showDesignForPlanFactory() = [&] { return std::make_unique<RecordingPreview>(shown, previews); };
    auto noRefusal = [&](const char* step) {
        for (const auto& a : std::as_const(m_prompt.asked))
            ADD_FAILURE() << step << ": " << a.text.toStdString();
        m_prompt.asked.clear();
    };

    w->action(QStringLiteral("acAdd"))->trigger();
    ASSERT_FALSE(plannr.isEmpty());
    ASSERT_TRUE(waitFor([&] {
        return w->dtm()->cdTplist()->fieldByName(QStringLiteral("plannr")).asString() == plannr &&
               !w->tmNextTp->isActive();
    }));
    const int planid = w->dtm()->planid_id();
    noRefusal("new plan");

    // Levels wait for a design type: the treatments page says so in a message.
    w->pgcMain->setCurrentIndex(int(TpPage::Forsbeh));
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked.first().text.startsWith(QStringLiteral("Du kan ikke oprette forsøgsled")))
        << m_prompt.asked.first().text.toStdString();
    m_prompt.asked.clear();

    // A block design with four replicates and guards at the ends.
    w->pgcMain->setCurrentIndex(int(TpPage::Design));
    TframeTpDesign* d = w->frDesign;
    choose(d->cbParcelFordeling, d->cbParcelFordeling->findData(QStringLiteral("BLOK")));
    choose(d->cbAntGent, d->cbAntGent->findText(QStringLiteral("4")));
    ASSERT_TRUE(TFieldLinks::write(w->dtm()->cdPlanId(), QStringLiteral("vaern"), QStringLiteral("340001")));
    EXPECT_EQ(d->dbtF[0]->text(), QStringLiteral("0"));
    noRefusal("design");

    // Three levels of factor 1.
    w->pgcMain->setCurrentIndex(int(TpPage::Forsbeh));
    ASSERT_EQ(w->page(), TpPage::Forsbeh);
    auto* fb = w->findChild<TframeForsbehp*>();
    ASSERT_EQ(fb->tbcFaktor->count(), 1);
    for (int i = 0; i < 3; ++i)
        w->action(QStringLiteral("acAdd"))->trigger();
    EXPECT_EQ(fb->model()->rowCount(), 3);
    noRefusal("levels");

    // Counted by the server; shown on the design page, offered on the basis page.
    w->pgcMain->setCurrentIndex(int(TpPage::Design));
    EXPECT_EQ(d->dbtF[0]->text(), QStringLiteral("3"));
    w->pgcMain->setCurrentIndex(int(TpPage::Basis));
    EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("cbMubbLed"))->count(), 4); // none and three levels
    EXPECT_EQ(w->dtm()->cdPlanId()->fieldByName(QStringLiteral("F1")).asInteger(), 3);

    QAction* accept = w->action(QStringLiteral("acAcceptPlan"));
    ASSERT_TRUE(accept->isEnabled());
    accept->trigger();
    noRefusal("approval");
    ASSERT_TRUE(waitFor([&] { return !w->tmNextTp->isActive(); }));
    EXPECT_FALSE(w->dtm()->cdPlanId()->fieldByName(QStringLiteral("GODKENDT")).isNull());

    w->pgcMain->setCurrentIndex(int(TpPage::Design));
    d->btnShowDesign->click();
    noRefusal("design preview");
    ASSERT_EQ(previews, 1);
    EXPECT_EQ(shown.Forsnr, QStringLiteral("BLOK"));
    EXPECT_EQ(shown.AntFak, 1);
    EXPECT_EQ(shown.Faktor1, 3);
    EXPECT_EQ(shown.AntGent, 4);
    EXPECT_EQ(shown.Raekker, w->dtm()->cdPlanId()->fieldByName(QStringLiteral("RAEKKER")).asInteger());
    EXPECT_GT(shown.Raekker, 0);

    w->pgcMain->setCurrentIndex(int(TpPage::Basis)); // the plan commands are the list's and the basis page's
    QAction* extend = w->action(QStringLiteral("acForlaengPlan"));
    ASSERT_TRUE(extend->isEnabled());
    extend->trigger();
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked.first().text.startsWith(QStringLiteral("Forsøgsplanen er forlænget.")))
        << m_prompt.asked.first().text.toStdString();
    // Next year's plan has the same levels, counted.
    auto next = serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), planid + 1);
    ASSERT_EQ(next->recordCount(), 1);
    EXPECT_EQ(next->fieldByName(QStringLiteral("HOSTAAR")).asString(), QStringLiteral("2027"));
    EXPECT_EQ(next->fieldByName(QStringLiteral("F1")).asInteger(), 3);
}

// The plan's id beside its name and a text section's id show only with the "showid" switch.
TEST_F(TpWindow, IdsShowOnlyWithTheShowidSwitch)
{
    for (const bool showid : {false, true}) {
        delete m_window.data();
        m_dm.reset();
        m_dm = std::make_unique<TdtmCommon>(showid ? QStringList{QStringLiteral("showid")} : QStringList{});
        m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        TfrmTpMain* w = open(1);
        auto* id = w->findChild<QLabel*>(QStringLiteral("dbtPlanid_id"));
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(id->isVisibleTo(w), showid);
        if (showid) {
            EXPECT_EQ(id->text(), QStringLiteral("1"));
        }
        w->pgcMain->setCurrentIndex(int(TpPage::Valgtxt));
        for (const char* name : {"lblIdCaption", "lblId"}) {
            auto* l = w->findChild<QLabel*>(QLatin1String(name));
            ASSERT_NE(l, nullptr) << name;
            EXPECT_EQ(l->isVisibleTo(w), showid) << name;
        }
    }
}

// A key typed in any field of the window clears the status message.
TEST_F(TpWindow, AKeyTypedInAFieldClearsTheStatusMessage)
{
    TfrmTpMain* w = open(1);
    w->pgcMain->setCurrentIndex(int(TpPage::Basis));
    auto* field = w->findChild<QLineEdit*>(QStringLiteral("edSponsor"));
    ASSERT_NE(field, nullptr);
    w->setMessage(QStringLiteral("Gemt"));
    ASSERT_EQ(w->statusMessage(), QStringLiteral("Gemt"));
    field->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(field, &press);
    EXPECT_EQ(w->statusMessage(), QString());
    EXPECT_TRUE(field->text().endsWith(u'a')); // the key still reaches the field
}

// F5 reads again what another session changed: the plan record on the basis page, the
// levels on the treatments page.
TEST_F(TpWindow, RefreshShowsWhatAnotherSessionChanged)
{
    TfrmTpMain* w = open(1);
    w->pgcMain->setCurrentIndex(int(TpPage::Basis));
    auto* maxantal = w->findChild<QLineEdit*>(QStringLiteral("edMaxantal"));
    ASSERT_NE(maxantal, nullptr);
    const QString before = maxantal->text();

    OtherSession other(m_server.port(), QStringLiteral("eva"));
    auto record = other.planRecord(1);
    record->edit();
    record->fieldByName(QStringLiteral("MAXANTAL")).setValue(before.toInt() + 7);
    record->post();
    ASSERT_EQ(record->applyUpdates(0), 0);
    EXPECT_EQ(maxantal->text(), before); // not before F5

    w->action(QStringLiteral("acRefreshData"))->trigger();
    EXPECT_EQ(maxantal->text(), QString::number(before.toInt() + 7));

    w->pgcMain->setCurrentIndex(int(TpPage::Forsbeh));
    auto* fb = w->findChild<TframeForsbehp*>();
    const int rows = fb->model()->rowCount();
    const int levels = w->dtm()->cdPlanId()->fieldByName(QStringLiteral("F1")).asInteger();
    other.plan().call(QStringLiteral("addLedtxtp"), {1, 1});
    EXPECT_EQ(fb->model()->rowCount(), rows);
    w->action(QStringLiteral("acRefreshData"))->trigger();
    EXPECT_EQ(fb->model()->rowCount(), rows + 1);
    EXPECT_EQ(fb->tbcFaktor->currentIndex(), 0);
    // The plan record follows: one level more in factor 1.
    w->pgcMain->setCurrentIndex(int(TpPage::Design));
    EXPECT_EQ(w->frDesign->dbtF[0]->text(), QString::number(levels + 1));
}

// The design page shows the rows and replicates the plan holds, even when they are not
// among the design type's choices, and writes nothing until a person chooses.
TEST_F(TpWindow, TheDesignPageShowsTheRowsThePlanHolds)
{
    TfrmTpMain* w = open(1); // a block design with four replicates: rows 1, 2 or 4
    OtherSession other(m_server.port(), QStringLiteral("bent"));
    auto record = other.planRecord(1);
    record->edit();
    record->fieldByName(QStringLiteral("RAEKKER")).setValue(3);
    record->post();
    ASSERT_EQ(record->applyUpdates(0), 0);

    w->pgcMain->setCurrentIndex(int(TpPage::Design));
    TframeTpDesign* d = w->frDesign;
    EXPECT_EQ(d->cbAntGent->currentText(), QStringLiteral("4"));
    EXPECT_EQ(d->cbRaekker->currentText(), QStringLiteral("3"));
    w->pgcMain->setCurrentIndex(int(TpPage::List));
    record->refresh();
    EXPECT_EQ(record->fieldByName(QStringLiteral("RAEKKER")).asInteger(), 3); // nothing written

    // A person's choice of replicates offers that number's rows and writes the choice.
    w->pgcMain->setCurrentIndex(int(TpPage::Design));
    choose(d->cbAntGent, d->cbAntGent->findText(QStringLiteral("6")));
    QStringList rows;
    for (int i = 0; i < d->cbRaekker->count(); ++i)
        rows << d->cbRaekker->itemText(i);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("6")}));
    EXPECT_EQ(d->cbRaekker->currentText(), QStringLiteral("3"));
    w->pgcMain->setCurrentIndex(int(TpPage::List));
    record->refresh();
    EXPECT_EQ(record->fieldByName(QStringLiteral("ANTGENT")).asInteger(), 6);
    EXPECT_EQ(record->fieldByName(QStringLiteral("RAEKKER")).asInteger(), 3);
}

} // namespace
