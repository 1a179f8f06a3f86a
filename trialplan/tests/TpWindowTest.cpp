// The trial-plan window as a person meets it, on real widgets against a real stand-in
// server: the pickers it keeps for its pages, the change note an approved plan asks
// for (once, and its cancel cancelling what asked), the lock warning once per plan
// change, extending a plan, the title typed in its field, and its size; a new plan from
// its first levels to approval, design and next year; what another session changed,
// shown after F5; and the design page showing the rows the plan holds.

#include "AppServerProcess.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "DataGrid.h"
#include "DlgEditLanguage.h"
#include "EditGrid.h"
#include "ExceptProcessor.h"
#include "FieldLinks.h"
#include "FoundationWiring.h"
#include "Guard.h"
#include "KeptChanges.h"
#include "KeptChangesWindow.h"
#include "LookupHandler.h"
#include "Patience.h"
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
#include "TpBasisPages.h"
#include "TpDialogs.h"
#include "TpKeptChanges.h"
#include "TpMain.h"
#include "TpMeasurementDialogs.h"
#include "TpMeasurementPage.h"
#include "TpMessageKeys.h"
#include "TpPlanOps.h"
#include "TpPlanret.h"
#include "TpRowsModel.h"
#include "TpSteps.h"
#include "TpTextPages.h"
#include "TpTreatments.h"
#include "TpTrialTreatmentsPage.h"
#include "Translation.h"
#include "TranslationServer.h"
#include "TypedDate.h"
#include "WindowPlacement.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <optional>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

// Typed into a field over what it holds, as a person does, and left with Tab.
void typeInto(QWidget* field, const QString& text)
{
    ASSERT_NE(field, nullptr);
    field->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
    }
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(field, &tab);
}

// A person's click in a grid cell: pressed and released at the point (the cell's middle by default).
void clickCell(QAbstractItemView* grid, const QModelIndex& cell, std::optional<QPoint> at = std::nullopt)
{
    ASSERT_TRUE(cell.isValid());
    grid->scrollTo(cell);
    const QPoint p = at ? *at : grid->visualRect(cell).center();
    const QPoint global = grid->viewport()->mapToGlobal(p);
    QMouseEvent press(QEvent::MouseButtonPress, p, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &release);
}

// The cell of the plan list's row with the plan number, in the column of the field (the number's by default).
QModelIndex listCell(TfrmTpMain* w, const QString& plannr, const QString& field = QStringLiteral("plannr"))
{
    QAbstractItemModel* m = w->grTpList->model();
    int column = -1;
    for (int c = 0; c < w->grTpList->columnCount(); ++c)
        if (w->grTpList->column(c).fieldName.compare(field, Qt::CaseInsensitive) == 0) column = c;
    int numberColumn = 0;
    for (int c = 0; c < w->grTpList->columnCount(); ++c)
        if (w->grTpList->column(c).fieldName == u"plannr") numberColumn = c;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, numberColumn).data().toString() == plannr) return m->index(r, column);
    return {};
}

// The plan the list shows current is the plan the window names, reads and edits.
void expectShows(TfrmTpMain* w, int planid, const QString& plannr)
{
    TdtmTrialPlan* dtm = w->dtm();
    EXPECT_EQ(dtm->currentListId(), planid);
    EXPECT_EQ(dtm->planid_id(), planid);
    EXPECT_TRUE(w->pnTpName->text().startsWith(plannr + u'-')) << w->pnTpName->text().toStdString();
    const QModelIndex cur = w->grTpList->currentIndex();
    EXPECT_EQ(listCell(w, plannr).row(), cur.row());
    ClientDataSet* record = dtm->cdPlanId();
    ASSERT_TRUE(record->active());
    EXPECT_EQ(record->fieldByName(QStringLiteral("id")).asInteger(), planid);
    EXPECT_EQ(record->fieldByName(QStringLiteral("PLANNR")).asString(), plannr);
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
    TfrmTpMain* open(int planid, int fagomr = 1)
    {
        SettingsStore& s = SettingsStore::user();
        s.writeString(QStringLiteral("TpSetup"), QStringLiteral("hostaar"), QStringLiteral("2026"));
        s.writeString(QStringLiteral("TpSetup"), QStringLiteral("tvknr"), QStringLiteral("11"));
        s.writeString(QStringLiteral("TpSetup"), QStringLiteral("fagomr"), QString::number(fagomr));
        s.writeInteger(QStringLiteral("TpSetup"), QStringLiteral("planid"), planid);
        m_window = new TfrmTpMain();
        m_window->show();
        EXPECT_TRUE(fennaro::testing::patientWait([&] {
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
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return released(picker); }));

    // The register's window (the launcher names it frmMain) becoming active releases it too.
    w->pgcMain->setCurrentIndex(3);
    w->action(QStringLiteral("acAdd"))->trigger();
    picker = w->tpFrmNorm03_06;
    ASSERT_FALSE(picker.isNull());
    QMainWindow other;
    other.setObjectName(QStringLiteral("frmOther"));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return QGuiApplication::focusWindow() == other.windowHandle(); }));
    EXPECT_FALSE(picker.isNull()); // another window is not the register
    QMainWindow reg;
    reg.setObjectName(QStringLiteral("frmMain"));
    reg.show();
    reg.activateWindow();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return released(picker); }));
    EXPECT_TRUE(w->tpFrmNorm03_06.isNull());
}

TEST_F(TpWindow, AChangedApprovedPlanAsksForOneNoteAtTheCloseWhichGoesOnWhateverTheAnswer)
{
    const int before = serverRows(QStringLiteral("prvPlanret"), QStringLiteral("pPlanidId"), 2)->recordCount();
    const struct {
        int maxantal;
        bool ok;             // OK with no text, else Annuller
        int notesAfterwards; // stored notes of the plan, more than before
    } cases[] = {{5, false, 0}, {6, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ok);
        TfrmTpMain* w = open(2); // approved
        QPointer<TfrmTpMain> guard(w);
        w->pgcMain->setCurrentIndex(int(TpPage::Basis));
        ClientDataSet* plan = w->dtm()->cdPlanId();
        plan->edit();
        plan->fieldByName(QStringLiteral("MAXANTAL")).setValue(c.maxantal);
        plan->post();
        int notes = 0;
        TframePlanret::execDialog() = [&](TdlgPlanret& d) {
            ++notes;
            d.show();
            EXPECT_EQ(d.lblNote->text(), QStringLiteral("Du skal angive en ændringsnotat, fordi planen er godkendt."));
            c.ok ? static_cast<QDialog&>(d).accept() : static_cast<QDialog&>(d).reject();
            return d.result();
        };
        // Closing always succeeds; the change is kept either way.
        EXPECT_TRUE(w->close());
        EXPECT_EQ(notes, 1);
        ASSERT_TRUE(fennaro::testing::patientWait([&] { return guard.isNull(); }));
        EXPECT_EQ(serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 2)
                      ->fieldByName(QStringLiteral("MAXANTAL"))
                      .asInteger(),
                  c.maxantal);
        EXPECT_EQ(serverRows(QStringLiteral("prvPlanret"), QStringLiteral("pPlanidId"), 2)->recordCount(),
                  before + c.notesAfterwards);
    }
}

// Approved plan, a value changed, another plan clicked in the list, Annuller on the note: the
// move goes on, no note is left, and the list, the name panel and the pages show the same plan.
TEST_F(TpWindow, ACancelledNoteOfAChangedApprovedPlanLetsTheMoveGoOnAndLeavesNoNote)
{
    TfrmTpMain* w = open(2); // 010112602, approved
    const int before = serverRows(QStringLiteral("prvPlanret"), QStringLiteral("pPlanidId"), 2)->recordCount();
    w->pgcMain->setCurrentIndex(int(TpPage::Basis));
    typeInto(w->findChild<QLineEdit*>(QStringLiteral("edMaxantal")), QStringLiteral("12"));
    w->pgcMain->setCurrentIndex(int(TpPage::List)); // saved: the approved plan's change date is stamped
    int notes = 0;
    TframePlanret::execDialog() = [&](TdlgPlanret& d) {
        ++notes;
        d.show();
        static_cast<QDialog&>(d).reject();
        return d.result();
    };
    clickCell(w->grTpList, listCell(w, QStringLiteral("010112601")));
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return w->dtm()->planid_id() == 1 && !w->tmNextTp->isActive(); }));
    EXPECT_EQ(notes, 1);
    expectShows(w, 1, QStringLiteral("010112601"));
    EXPECT_EQ(serverRows(QStringLiteral("prvPlanret"), QStringLiteral("pPlanidId"), 2)->recordCount(), before);
    EXPECT_EQ(serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 2)
                  ->fieldByName(QStringLiteral("MAXANTAL"))
                  .asInteger(),
              12);
    // Asked once: back on the approved plan and away again, nothing is due.
    clickCell(w->grTpList, listCell(w, QStringLiteral("010112602")));
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return w->dtm()->planid_id() == 2 && !w->tmNextTp->isActive(); }));
    expectShows(w, 2, QStringLiteral("010112602"));
    clickCell(w->grTpList, listCell(w, QStringLiteral("010112603")));
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return w->dtm()->planid_id() == 3 && !w->tmNextTp->isActive(); }));
    EXPECT_EQ(notes, 1);
    expectShows(w, 3, QStringLiteral("010112603"));
}

// The note dialog accepts a note without text: the server keeps each language's text as written.
TEST_F(TpWindow, TheServerKeepsAChangeNotesTextsAsWrittenEvenEmpty)
{
    TfrmTpMain* w = open(1);
    QVariantList add{1};
    const int note = w->dtm()->shConTrialPlan()->invoke(QStringLiteral("addPlanret"), add).toInt();
    auto texts = serverRows(QStringLiteral("prvPlanret_language"), QStringLiteral("pPlanretId"), note);
    ASSERT_GE(texts->recordCount(), 2);
    const struct {
        int row; // 1-based
        const char* text;
    } cases[] = {{1, "Stadium rettet"}, {2, "Growth stage corrected"}, {1, ""}, {2, "  "}};
    for (const auto& c : cases) {
        texts->setRecNo(c.row);
        texts->edit();
        texts->fieldByName(QStringLiteral("aendring")).setValue(QString::fromUtf8(c.text));
        texts->post();
        EXPECT_EQ(texts->applyUpdates(0), 0) << c.row << " '" << c.text << "'";
        auto now = serverRows(QStringLiteral("prvPlanret_language"), QStringLiteral("pPlanretId"), note);
        now->setRecNo(c.row);
        EXPECT_EQ(now->fieldByName(QStringLiteral("aendring")).asString().trimmed(),
                  QString::fromUtf8(c.text).trimmed());
    }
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
    ASSERT_TRUE(
        fennaro::testing::patientWait([&] { return !w->dtm()->hasPendingChanges() && !w->tmNextTp->isActive(); }));
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return !w->tmNextTp->isActive(); }));
    EXPECT_EQ(m_warnings, 1);
    // To a plan the warning does not concern, and back: asked again for the approved one only.
    w->action(QStringLiteral("acNext"))->trigger();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return w->dtm()->planid_id() != 2 && !w->tmNextTp->isActive(); }));
    EXPECT_EQ(m_warnings, 1);
    w->action(QStringLiteral("acPrior"))->trigger();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return w->dtm()->planid_id() == 2 && !w->tmNextTp->isActive(); }));
    EXPECT_EQ(m_warnings, 2);
}

// A reader who opens the treatments of an approved plan is not asked to think before changing
// what she cannot change.
TEST_F(TpWindow, AReaderIsNotWarnedToThinkBeforeChangingAnApprovedPlan)
{
    QStringList shown;
    TfrmTpMain::execDialog() = [&shown](QDialog& d) {
        if (auto* warning = qobject_cast<TdlgAdvarPlanlaast*>(&d)) shown << warning->memMsg->toPlainText();
        return int(QDialog::Accepted);
    };
    delete m_window.data();
    m_dm.reset();
    m_dm = std::make_unique<TdtmCommon>(QStringList{});
    m_dm->testLogin(QStringLiteral("anna"), QStringLiteral("demo"));
    TfrmTpMain* w = open(2); // approved
    ASSERT_TRUE(w->dtm()->readOnlyState());
    ASSERT_TRUE(w->dtm()->tpGodkendt);
    QTabBar* pages = w->pgcMain->tabBar();
    QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, pages->tabRect(int(TpPage::Forsbeh)).center());
    ASSERT_TRUE(
        fennaro::testing::patientWait([&] { return w->page() == TpPage::Forsbeh && !w->tmNextTp->isActive(); }));
    for (const QString& m : std::as_const(shown))
        EXPECT_FALSE(m.contains(QStringLiteral("Tænk dig derfor om"))) << m.toStdString();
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

// The title is written per language through its dialog: a key typed in the field opens it
// with that key, and after OK the field, the list and the name panel show the title at once.
// A language without a title of its own shows the Danish one.
TEST_F(TpWindow, TheTitleIsWrittenPerLanguageAndShownAtOnce)
{
    TfrmTpMain* w = open(1);
    w->pgcMain->setCurrentIndex(int(TpPage::Basis));
    auto* edTitel = w->findChild<QLineEdit*>(QStringLiteral("edTitel"));
    ASSERT_NE(edTitel, nullptr);
    EXPECT_TRUE(edTitel->isReadOnly());
    const QString before = edTitel->text();
    int shown = 0;
    TframeBasis::execDialog() = [&](QDialog& d) {
        ++shown;
        auto& dlg = dynamic_cast<TdlgEditLanguage&>(d);
        d.show();
        EXPECT_EQ(dlg.tcLanguages()->count(), 4);
        EXPECT_EQ(dlg.EdtComment()->toPlainText(), before + u'N'); // the key typed in the field
        dlg.EdtComment()->setPlainText(QStringLiteral("Nye kvælstoftrin"));
        for (int i = 0; i < dlg.tcLanguages()->count(); ++i)
            if (dlg.tcLanguages()->tabText(i) == u"en") {
                dlg.tcLanguages()->setCurrentIndex(i);
                dlg.EdtComment()->setPlainText(QString()); // no English title
            }
        dlg.btnOK()->click();
        return d.result();
    };
    edTitel->setFocus();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_N, Qt::ShiftModifier, QStringLiteral("N"));
    QApplication::sendEvent(edTitel, &key);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(edTitel->text(), QStringLiteral("Nye kvælstoftrin"));
    EXPECT_TRUE(w->pnTpName->text().endsWith(QStringLiteral("Nye kvælstoftrin")));
    EXPECT_EQ(w->dtm()->cdTplist()->fieldByName(QStringLiteral("titel")).asString(),
              QStringLiteral("Nye kvælstoftrin"));
    auto titles = serverRows(QStringLiteral("prvPlandId_language"), QStringLiteral("pPlanid"), 1);
    ASSERT_TRUE(titles->locate(QStringLiteral("languageid"), QStringLiteral("da")));
    EXPECT_EQ(titles->fieldByName(QStringLiteral("TITEL")).asString(), QStringLiteral("Nye kvælstoftrin"));
    EXPECT_FALSE(w->dtm()->hasPendingChanges());

    // An English session shows the Danish title where the plan has no English one.
    delete m_window.data();
    m_dm->setLanguageId(QStringLiteral("en"));
    w = open(1);
    w->pgcMain->setCurrentIndex(int(TpPage::Basis));
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("edTitel"))->text(), QStringLiteral("Nye kvælstoftrin"));
    EXPECT_TRUE(w->pnTpName->text().endsWith(QStringLiteral("Nye kvælstoftrin")));
}

// The auto-save takes the value still being typed and leaves the field as it was, so the
// typing goes on; nothing is asked.
TEST_F(TpWindow, TheAutoSaveTakesTheValueStillInItsFieldAndLeavesTheFieldAlone)
{
    TfrmTpMain* w = open(1);
    w->pgcMain->setCurrentIndex(1);
    auto* edSponsor = w->findChild<QLineEdit*>(QStringLiteral("edSponsor"));
    ASSERT_NE(edSponsor, nullptr);
    edSponsor->setFocus();
    edSponsor->selectAll();
    for (const QChar ch : QStringLiteral("Kvægfonden")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edSponsor, &press);
    }
    m_prompt.asked.clear();
    w->dtm()->tmUpdateDataTimer();
    w->dtm()->KeepAliveOk(m_dm.get());
    EXPECT_EQ(edSponsor->text(), QStringLiteral("Kvægfonden"));
    EXPECT_EQ(QApplication::focusWidget(), edSponsor);
    EXPECT_EQ(edSponsor->cursorPosition(), edSponsor->text().size());
    EXPECT_FALSE(edSponsor->hasSelectedText());
    EXPECT_FALSE(w->dtm()->dataToUpdate());
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    EXPECT_EQ(serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 1)
                  ->fieldByName(QStringLiteral("sponsor"))
                  .asString(),
              QStringLiteral("Kvægfonden"));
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
    // 800x600, inside the screen it opens on (the test screen is no larger, and the frame takes its room).
    const QRect inside =
        fittedInside(QRect(QPoint(), QSize(800, 600)), w->screen()->availableGeometry(), windowFrameOf(w));
    EXPECT_EQ(w->size(), inside.size());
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
    ASSERT_TRUE(fennaro::testing::patientWait([&] {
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
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return !w->tmNextTp->isActive(); }));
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

// The design page's fields are locked exactly for a multi-year plan: there every one of them, the guard
// kind too, is disabled, a person's click opens no list and nothing is stored. A one-year plan that
// trials were made from is warned of, and its fields stay open.
TEST_F(TpWindow, TheDesignPagesFieldsAreLockedExactlyForAMultiYearPlan)
{
    const struct {
        int planid, fagomr;
        bool locked;
    } cases[] = {{5, 2, true}, {1001, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.planid);
        delete m_window.data();
        m_warnings = 0;
        TfrmTpMain* w = open(c.planid, c.fagomr);
        QTabBar* tabs = w->pgcMain->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(int(TpPage::Design)).center());
        ASSERT_EQ(w->page(), TpPage::Design);
        EXPECT_EQ(m_warnings, 1);
        TframeTpDesign* d = w->frDesign;
        for (const char* group : {"grpForsoegsdesign", "grpParcelkrav", "grpStandardLed", "grpForholdstalsled"})
            for (QWidget* f : d->findChild<QGroupBox*>(QLatin1String(group))->findChildren<QWidget*>())
                if (!qobject_cast<QLabel*>(f) && f->focusPolicy() != Qt::NoFocus) {
                    EXPECT_EQ(f->isEnabled(), !c.locked) << f->objectName().toStdString();
                }
        const QString before =
            m_server.storedValue(QStringLiteral("SELECT coalesce(vaern, '') FROM planid WHERE id = ?"), {c.planid})
                .toString();
        auto* guard = d->findChild<QComboBox*>(QStringLiteral("cbVaern"));
        ASSERT_NE(guard, nullptr);
        QTest::mouseClick(guard, Qt::LeftButton, Qt::NoModifier, guard->rect().center());
        EXPECT_EQ(guard->view()->isVisible(), !c.locked);
        if (guard->view()->isVisible()) QTest::keyClick(guard->view(), Qt::Key_Escape, Qt::NoModifier, 15);
        QTest::keyClick(guard, Qt::Key_Down, Qt::NoModifier, 15);
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(int(TpPage::List)).center());
        if (c.locked) {
            EXPECT_EQ(
                m_server.storedValue(QStringLiteral("SELECT coalesce(vaern, '') FROM planid WHERE id = ?"), {c.planid})
                    .toString(),
                before);
        }
    }
}

// A plan without a guard kind: the person is told a design parameter is missing, and the preview then
// shows the design without guards.
TEST_F(TpWindow, APlanWithoutAGuardKindIsPreviewedWithoutGuards)
{
    TShowDesignForPlanParamRec shown;
    shown.Vaern = -1;
    int previews = 0;
    const ShowDesignForPlanFactory program = showDesignForPlanFactory();
    const auto restore = qScopeGuard([&] { showDesignForPlanFactory() = program; });
    showDesignForPlanFactory() = [&] { return std::make_unique<RecordingPreview>(shown, previews); };
    TfrmTpMain* w = open(2); // a block design, six levels, four replicates in one row, no guard kind
    ASSERT_TRUE(m_server.storedValue(QStringLiteral("SELECT vaern FROM planid WHERE id = 2")).isNull());
    QTabBar* tabs = w->pgcMain->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(int(TpPage::Design)).center());
    ASSERT_EQ(w->page(), TpPage::Design);
    QPushButton* b = w->frDesign->btnShowDesign;
    ASSERT_TRUE(b->isEnabled());
    m_prompt.asked.clear();
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_EQ(m_prompt.asked.first().text, QStringLiteral("Du skal sætte alle designparametre før design kan vises"));
    ASSERT_EQ(previews, 1);
    EXPECT_EQ(shown.Vaern, 0);
    EXPECT_EQ(shown.Forsnr, QStringLiteral("BLOK"));
    EXPECT_EQ(shown.Faktor1, 6);
    EXPECT_EQ(shown.AntGent, 4);
    EXPECT_EQ(shown.Raekker, 1);
}

// "Filtrér" on a cell of the list and "Fjern filter" move the list like a scroll: the plan the
// list shows current stays the plan the name panel names and the pages read, and a value typed
// afterwards lands on that plan only, stamping that plan's change date only.
TEST_F(TpWindow, TheListsFilterKeepsThePlanShownAndThePlanEditedTheSame)
{
    TfrmTpMain* w = open(3); // 010112603; 010112601 has the same crop and comes first
    const QDateTime firstChanged = serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 1)
                                       ->fieldByName(QStringLiteral("GLOBDATO"))
                                       .asDateTime();
    const int firstMax = serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 1)
                             ->fieldByName(QStringLiteral("MAXANTAL"))
                             .asInteger();
    const int allPlans = w->dtm()->cdTplist()->recordCount();
    clickCell(w->grTpList, listCell(w, QStringLiteral("010112603"), QStringLiteral("afgrbet")));
    ASSERT_TRUE(w->action(QStringLiteral("acFilter"))->isEnabled());
    w->action(QStringLiteral("acFilter"))->trigger();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return !w->tmNextTp->isActive(); }));
    EXPECT_GE(w->dtm()->cdTplist()->recordCount(), 2); // 010112601 has the same crop
    EXPECT_LT(w->dtm()->cdTplist()->recordCount(), allPlans);
    expectShows(w, 3, QStringLiteral("010112603"));
    ASSERT_TRUE(w->action(QStringLiteral("acRemFilter"))->isEnabled());
    w->action(QStringLiteral("acRemFilter"))->trigger();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return !w->tmNextTp->isActive(); }));
    EXPECT_EQ(w->dtm()->cdTplist()->recordCount(), allPlans);
    expectShows(w, 3, QStringLiteral("010112603"));

    // Filtered on the first plan's number: that plan is the one shown and read.
    clickCell(w->grTpList, listCell(w, QStringLiteral("010112601")));
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return w->dtm()->planid_id() == 1 && !w->tmNextTp->isActive(); }));
    w->action(QStringLiteral("acFilter"))->trigger();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return !w->tmNextTp->isActive(); }));
    EXPECT_EQ(w->dtm()->cdTplist()->recordCount(), 1);
    expectShows(w, 1, QStringLiteral("010112601"));
    w->action(QStringLiteral("acRemFilter"))->trigger();
    clickCell(w->grTpList, listCell(w, QStringLiteral("010112603")));
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return w->dtm()->planid_id() == 3 && !w->tmNextTp->isActive(); }));
    clickCell(w->grTpList, listCell(w, QStringLiteral("010112603"), QStringLiteral("afgrbet")));
    w->action(QStringLiteral("acFilter"))->trigger();
    w->action(QStringLiteral("acRemFilter"))->trigger();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return !w->tmNextTp->isActive(); }));
    expectShows(w, 3, QStringLiteral("010112603"));

    w->pgcMain->setCurrentIndex(int(TpPage::Basis));
    typeInto(w->findChild<QLineEdit*>(QStringLiteral("edMaxantal")), QStringLiteral("77"));
    w->pgcMain->setCurrentIndex(int(TpPage::List));
    ASSERT_EQ(w->page(), TpPage::List);
    auto third = serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 3);
    EXPECT_EQ(third->fieldByName(QStringLiteral("MAXANTAL")).asInteger(), 77);
    auto first = serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 1);
    EXPECT_EQ(first->fieldByName(QStringLiteral("MAXANTAL")).asInteger(), firstMax);
    EXPECT_EQ(first->fieldByName(QStringLiteral("GLOBDATO")).asDateTime(), firstChanged);
    EXPECT_FALSE(third->fieldByName(QStringLiteral("GLOBDATO")).isNull());
}

// A value typed on a plan's page when the connection is lost is kept, and the kept changes name the
// plan by its number and the value by the column's title, as the window showed them: on the plan
// record itself and on a row of the plan's basic treatments (which carries the plan's id only).
TEST_F(TpWindow, ChangesKeptAtALostConnectionNameThePlanByItsNumber)
{
    class NoRestart final : public IRestarter {
    public:
        void restart() override {}
    } noRestart;
    m_dm->setRestarter(&noRestart);
    installRecoveryCollector();
    const auto uncollect = qScopeGuard([] { TdtmCommon::recoveryCollector() = nullptr; });
    TfrmTpMain* w = open(1);
    const QString plannr = QStringLiteral("010112601");

    w->pgcMain->setCurrentIndex(int(TpPage::Grundbeh));
    ASSERT_EQ(w->page(), TpPage::Grundbeh);
    auto* page = w->findChild<TframeGrundbehp*>();
    ASSERT_NE(page, nullptr);
    QTableView* g = page->grGrundbehp;
    int mgd = -1;
    for (int c = 0; c < page->model()->columns().size(); ++c)
        if (page->model()->columns().at(c).field.compare(QStringLiteral("MGD"), Qt::CaseInsensitive) == 0) mgd = c;
    ASSERT_GE(mgd, 0);
    const QString title = g->model()->headerData(mgd, Qt::Horizontal).toString().simplified();
    int row = -1;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        if (g->model()->index(r, mgd).data().toString() == QStringLiteral("150")) row = r;
    ASSERT_GE(row, 0) << "plan 1's first basic treatment (150)";
    clickCell(g, g->model()->index(row, mgd));
    g->setFocus();
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(g, &f2);
    auto* editor = g->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    for (const QChar ch : QStringLiteral("175")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(editor, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);

    m_server.kill();
    m_dm->restartPCvl(); // what the exception processor does with the socket error
    const QStringList kept = recoveredChangeFolders();
    ASSERT_EQ(kept.size(), 1);
    const QString listed = describeRecoveredChanges(kept[0]);
    EXPECT_TRUE(listed.contains(QStringLiteral("Plan %1: %2: 150 → 175").arg(plannr, title))) << listed.toStdString();
    for (const char* column : {"planid_id", "MGD"})
        EXPECT_FALSE(listed.contains(QLatin1String(column))) << column << "\n" << listed.toStdString();
}

// Plan A's measurement page, the list, plan B's basis page, the list, plan A's measurement page
// again: the page shows plan A's times and parameters and answers every click without an error.
TEST_F(TpWindow, TheMeasurementPageShowsItsPlanAgainAfterAnotherPlan)
{
    TfrmTpMain* w = open(1);
    auto* page = w->findChild<TframeMaalparmP*>();
    ASSERT_NE(page, nullptr);
    w->pgcMain->setCurrentIndex(int(TpPage::Maalparm));
    const int times = page->tvMaalparm->topLevelItemCount();
    ASSERT_GT(times, 0);
    w->pgcMain->setCurrentIndex(int(TpPage::List));
    clickCell(w->grTpList, listCell(w, QStringLiteral("010112602")));
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return w->dtm()->planid_id() == 2 && !w->tmNextTp->isActive(); }));
    w->pgcMain->setCurrentIndex(int(TpPage::Basis));
    w->pgcMain->setCurrentIndex(int(TpPage::List));
    clickCell(w->grTpList, listCell(w, QStringLiteral("010112601")));
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return w->dtm()->planid_id() == 1 && !w->tmNextTp->isActive(); }));
    m_prompt.asked.clear();
    w->pgcMain->setCurrentIndex(int(TpPage::Maalparm));
    ASSERT_EQ(w->page(), TpPage::Maalparm);
    EXPECT_TRUE(w->dtm()->cdMaaltidp()->active());
    EXPECT_TRUE(w->dtm()->cdMaalparmp()->active());
    EXPECT_EQ(page->tvMaalparm->topLevelItemCount(), times);
    QTreeWidgetItem* parm = page->tvMaalparm->topLevelItem(0)->child(0);
    ASSERT_NE(parm, nullptr);
    page->tvMaalparm->setCurrentItem(parm);
    EXPECT_EQ(page->grMaalparmp->model()->rowCount(), page->tvMaalparm->topLevelItem(0)->childCount());
    w->action(QStringLiteral("acRefreshData"))->trigger();
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
}

// A click on a grid cell's "..." mark opens the cell's dialog, as a double click does; a click
// beside the mark only makes the cell current.
TEST_F(TpWindow, AClickOnACellsDialogMarkOpensTheDialog)
{
    TfrmTpMain* w = open(1);
    w->pgcMain->setCurrentIndex(int(TpPage::Maalparm));
    auto* page = w->findChild<TframeMaalparmP*>();
    page->tvMaalparm->setCurrentItem(page->tvMaalparm->topLevelItem(0)->child(0));
    QTableView* grid = page->grMaalparmp;
    const QModelIndex cell = page->model()->index(0, page->model()->columnOf(QStringLiteral("supmaal1")));
    ASSERT_TRUE(cell.isValid());
    int opened = 0;
    const auto restore = qScopeGuard([old = tpMeasurementExec()] { tpMeasurementExec() = old; });
    tpMeasurementExec() = [&](QDialog& d) {
        ++opened;
        EXPECT_NE(qobject_cast<TdlgEditLanguage*>(&d), nullptr);
        return int(QDialog::Rejected);
    };
    grid->setColumnWidth(cell.column(), 120); // the whole cell in sight, its mark at the right edge
    grid->scrollTo(cell);
    const QRect r = grid->visualRect(cell);
    ASSERT_TRUE(grid->viewport()->rect().contains(r)) << r.x() << " " << r.width();
    clickCell(grid, cell, QPoint(r.left() + 4, r.center().y()));
    EXPECT_EQ(opened, 0);
    clickCell(grid, cell, QPoint(r.right() - 4, r.center().y()));
    EXPECT_EQ(opened, 1);
}

// A key typed into a cell of the measurement grid that takes no typing (a greyed "analyser", the
// level's list) is refused in words naming the column and the row, and opens nothing.
TEST_F(TpWindow, AKeyInAMeasurementCellThatTakesNoneIsRefusedInWords)
{
    TfrmTpMain* w = open(1);
    w->pgcMain->setCurrentIndex(int(TpPage::Maalparm));
    auto* page = w->findChild<TframeMaalparmP*>();
    ASSERT_NE(page, nullptr);
    page->tvMaalparm->setCurrentItem(page->tvMaalparm->topLevelItem(0)->child(0));
    ClientDataSet* parms = w->dtm()->cdMaalparmp();
    QTableView* g = page->grMaalparmp;
    int row = -1; // a parameter that is no sample: its "analyser" is greyed
    for (int r = 0; r < g->model()->rowCount() && row < 0; ++r)
        if (parms->valueAt(r, parms->fieldByName(QStringLiteral("LSNNR")).index()).toString().mid(2, 1) != u"9")
            row = r;
    ASSERT_GE(row, 0);
    installGridKeyRefusal();
    const auto unset = qScopeGuard([] { TEditGridView::setKeyRefusal({}); });
    int opened = 0;
    const auto restore = qScopeGuard([old = tpMeasurementExec()] { tpMeasurementExec() = old; });
    tpMeasurementExec() = [&](QDialog&) {
        ++opened;
        return int(QDialog::Rejected);
    };
    const struct {
        const char* field;
        const char* title;
        const char* typed;
    } cases[] = {{"analyserCount", "analyser", "x"}, {"NIVEAU", "Niveau", "P"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        clickCell(g, page->model()->index(row, page->model()->columnOf(QLatin1String(c.field))));
        m_prompt.asked.clear();
        QKeyEvent key(QEvent::KeyPress, QChar(QLatin1Char(*c.typed)).toUpper().unicode(), Qt::NoModifier,
                      QLatin1String(c.typed));
        QApplication::sendEvent(g, &key); // the grid clicked is where the keys go
        ASSERT_EQ(m_prompt.asked.size(), 1) << "the key went nowhere";
        EXPECT_EQ(m_prompt.asked.first().text,
                  QStringLiteral("Der kan ikke skrives i \"%1\" i række %2.").arg(QLatin1String(c.title)).arg(row + 1));
    }
    EXPECT_EQ(opened, 0);
}

// Read only (role 1), the measurement page's time fields are shown as fields nothing can be typed
// in; with "showid" a plan without times shows empty ids, never a key.
TEST_F(TpWindow, TheMeasurementPageShowsWhatCanBeTypedAndNoKeys)
{
    delete m_window.data();
    m_dm.reset();
    m_dm = std::make_unique<TdtmCommon>(QStringList{QStringLiteral("showid")});
    m_dm->testLogin(QStringLiteral("anna"), QStringLiteral("demo"));
    TfrmTpMain* w = open(1);
    ASSERT_TRUE(w->dtm()->readOnlyState());
    w->pgcMain->setCurrentIndex(int(TpPage::Maalparm));
    auto* page = w->findChild<TframeMaalparmP*>();
    for (QWidget* f :
         std::initializer_list<QWidget*>{page->cbStadium1, page->cdStadium2, page->dtpDato1, page->cbOpslagSuptxt})
        EXPECT_FALSE(f->isEnabled()) << f->objectName().toStdString();
    // A time's planned date in its node is in the program's one date format.
    EXPECT_TRUE(page->tvMaalparm->topLevelItem(0)->text(0).contains(QStringLiteral("Dato ") +
                                                                    dataset::typedDateText(QDate(2026, 5, 10))))
        << page->tvMaalparm->topLevelItem(0)->text(0).toStdString();
    w->pgcMain->setCurrentIndex(int(TpPage::List));
    clickCell(w->grTpList, listCell(w, QStringLiteral("010112603")));
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return w->dtm()->planid_id() == 3 && !w->tmNextTp->isActive(); }));
    w->pgcMain->setCurrentIndex(int(TpPage::Maalparm));
    ASSERT_EQ(page->tvMaalparm->topLevelItemCount(), 0);
    for (const char* name : {"lblMaaltidP", "lblMaaltidId", "lblMaalparmId"}) {
        auto* l = page->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(l, nullptr) << name;
        EXPECT_FALSE(l->text().contains(u'.')) << name << " " << l->text().toStdString();
    }
}

// In each of the four languages, every menu the person meets on every page names each command
// once (the trial-treatment page's two sections included), no raw key shows, and every message
// key of the window has its own text in the language.
TEST_F(TpWindow, EveryMenuNamesEachCommandOnceInEveryLanguage)
{
    TTranslator& t = TTranslator::instance();
    const auto closeStrings = qScopeGuard([&] { t.closeLanguageStrings(); });
    m_dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    for (const char* language : {"da", "en", "no", "sv"}) {
        SCOPED_TRACE(language);
        delete m_window.data();
        m_dm->setLanguageId(QLatin1String(language));
        LoadLanguageStringsFromDatabase(*m_dm, t);
        for (const auto& [module, key] : tpMessageKeys())
            EXPECT_TRUE(t.getAnyTranslation(module, key)) << module.toStdString() << " " << key.toStdString();

        TfrmTpMain* w = open(1);
        auto check = [&](const char* where) {
            QList<QMenu*> menus;
            for (QAction* a : w->menuBar()->actions())
                if (a->menu()) menus << a->menu();
            if (TTpPageFrame* f = w->frame(w->page()); f && f->editMenuSource())
                menus << f->editMenuSource();
            else
                menus << w->popTpList;
            // "Rediger" is the page's popup without its print command, in its order, with no separator at an end.
            QMenu* popup = menus.last();
            QList<QAction*> commands;
            for (QAction* a : popup->actions())
                if (!a->isSeparator() && a->isVisible() && a != w->action(QStringLiteral("acPrint"))) commands << a;
            QList<QAction*> edit;
            for (QAction* a : w->mnuRediger->actions())
                if (!a->isSeparator()) edit << a;
            EXPECT_EQ(edit, commands) << where;
            if (!w->mnuRediger->isEmpty()) {
                EXPECT_FALSE(w->mnuRediger->actions().first()->isSeparator()) << where;
                EXPECT_FALSE(w->mnuRediger->actions().last()->isSeparator()) << where;
            }
            for (QMenu* m : std::as_const(menus)) {
                QHash<QString, QString> seen; // caption -> the action that has it
                for (QAction* a : m->actions()) {
                    if (a->isSeparator() || !a->isVisible()) continue;
                    const QString caption = a->text().remove(u'&').trimmed();
                    EXPECT_FALSE(caption.contains(QLatin1String(".caption")) || caption.startsWith(u"string."))
                        << where << " " << caption.toStdString();
                    const QString before = seen.value(caption);
                    EXPECT_TRUE(before.isEmpty() || before == a->objectName())
                        << where << " " << m->objectName().toStdString() << ": \"" << caption.toStdString() << "\" is "
                        << before.toStdString() << " and " << a->objectName().toStdString();
                    seen.insert(caption, a->objectName());
                }
            }
        };
        for (int page = 0; page < kTpPageCount; ++page) {
            w->pgcMain->setCurrentIndex(page);
            ASSERT_EQ(int(w->page()), page);
            const std::string where = "page " + std::to_string(page);
            if (auto* fb = qobject_cast<TframeForsbehp*>(w->frame(w->page())); fb && fb->model()->rowCount() > 0) {
                for (const int column : {0, 3}) { // the levels' section, then the times'
                    fb->grFb->setCurrentIndex(fb->model()->index(0, column));
                    check((where + " column " + std::to_string(column)).c_str());
                }
                if (language == std::string("en")) {
                    EXPECT_EQ(w->action(QStringLiteral("acAddForsdos"))->text(),
                              QStringLiteral("Add treatment product"));
                }
            } else {
                check(where.c_str());
            }
        }
    }
}

// With "showid" the auto-save says when it sent the changes, in the session's language, to the second.
// A negative "Maximalt antal forsøg" is refused as it is typed, named as the Norwegian session
// shows the field, and nothing is stored; the server refuses it too, from whatever client.
TEST_F(TpWindow, ANegativeMaximumNumberOfTrialsIsRefusedByNameAndNotStored)
{
    TTranslator& t = TTranslator::instance();
    const auto closeStrings = qScopeGuard([&] { t.closeLanguageStrings(); });
    delete m_window.data();
    m_dm.reset();
    m_dm = std::make_unique<TdtmCommon>(QStringList{});
    m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
    m_dm->setLanguageId(QStringLiteral("no"));
    LoadLanguageStringsFromDatabase(*m_dm, t);
    m_dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    // Refusals worded and fields named as the program does it.
    installShownCaptions();
    dataset::FieldValueError::setFormatter(fieldValueMessage);
    const auto unwire = qScopeGuard([] {
        dataset::setShownCaptionSource({});
        dataset::FieldValueError::setFormatter({});
    });
    TfrmTpMain* w = open(1);
    w->pgcMain->setCurrentIndex(int(TpPage::Basis));
    const int before =
        serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 1)->fieldByName(u"MAXANTAL"_qs).asInteger();
    m_prompt.asked.clear();
    typeInto(w->findChild<QLineEdit*>(QStringLiteral("edMaxantal")), QStringLiteral("-5"));
    w->dtm()->tmUpdateDataTimer();
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("Maksimalt antall forsøk")))
        << m_prompt.asked.first().text.toStdString();
    EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("-5")))
        << m_prompt.asked.first().text.toStdString();
    EXPECT_EQ(
        serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 1)->fieldByName(u"MAXANTAL"_qs).asInteger(),
        before);

    // Another client that sends it anyway is refused with the field named, and nothing is written.
    fennaro::testing::SecondSession other;
    ASSERT_TRUE(other.signIn(m_server.port(), QStringLiteral("bent")));
    const QString refusal =
        other.change(QStringLiteral("rdmMidasTrialPlan"), QStringLiteral("prvPlanId"), {{QStringLiteral("pPlanid"), 1}},
                     QStringLiteral("id"), 1, QStringLiteral("MAXANTAL"), -5);
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_TRUE(refusal.contains(QStringLiteral("-5"))) << refusal.toStdString();
    EXPECT_EQ(
        serverRows(QStringLiteral("prvPlanId"), QStringLiteral("pPlanid"), 1)->fieldByName(u"MAXANTAL"_qs).asInteger(),
        before);
}

TEST_F(TpWindow, TheAutoSaveSaysWhenInTheSessionsLanguage)
{
    TTranslator& t = TTranslator::instance();
    const auto closeStrings = qScopeGuard([&] { t.closeLanguageStrings(); });
    delete m_window.data();
    m_dm.reset();
    m_dm = std::make_unique<TdtmCommon>(QStringList{QStringLiteral("showid")});
    m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
    m_dm->setLanguageId(QStringLiteral("en"));
    LoadLanguageStringsFromDatabase(*m_dm, t);
    m_dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    m_clock.current = QDateTime(QDate(2026, 4, 2), QTime(9, 33, 7));
    TfrmTpMain* w = open(1);
    w->pgcMain->setCurrentIndex(int(TpPage::Basis));
    typeInto(w->findChild<QLineEdit*>(QStringLiteral("edSponsor")), QStringLiteral("Sponsor A/S"));
    w->dtm()->tmUpdateDataTimer();
    w->dtm()->KeepAliveOk(m_dm.get());
    EXPECT_EQ(w->statusMessage(), QStringLiteral("All unsaved changes sent to the server at 09:33:07"))
        << w->statusMessage().toStdString();
}

} // namespace

// The trial treatments' commands are the row's the person clicked, at the first click: a second
// click in the same row (another column) changes none of them.
TEST_F(TpWindow, TheTrialTreatmentCommandsAreTheRowClickedAtTheFirstClick)
{
    TfrmTpMain* w = open(1);
    w->pgcMain->setCurrentIndex(int(TpPage::Forsbeh));
    auto* page = w->findChild<TframeForsbehp*>();
    ASSERT_NE(page, nullptr);
    QTableView* g = page->grFb;
    ASSERT_GT(g->model()->rowCount(), 2);
    const char* const names[] = {"acAdd",        "acDelete",        "acCopy",      "acCut",
                                 "acAddForsdos", "acDeleteForsdos", "acAddSekmid", "acDeleteSekmid"};
    const auto states = [w, &names] {
        QString s;
        for (const char* n : names) {
            QAction* a = w->action(QLatin1String(n));
            s += a && a->isEnabled() ? u'1' : u'0';
        }
        return s;
    };
    QSet<QString> seen;
    for (int row = 0; row < g->model()->rowCount(); ++row) {
        // Two cells of the treatment-time section, whose commands the row decides.
        const QModelIndex first = g->model()->index(row, 2), second = g->model()->index(row, 3);
        clickCell(g, first, g->visualRect(first).topLeft() + QPoint(4, 4));
        const QString once = states();
        clickCell(g, second, g->visualRect(second).topLeft() + QPoint(4, 4));
        EXPECT_EQ(once.toStdString(), states().toStdString()) << "row " << row;
        seen.insert(states());
    }
    EXPECT_GT(seen.size(), 1) << "every row enables the same commands";
}

// The measurement grid keeps the parameter the person clicked after each of its dialogs, OK or
// Cancel, when the focus comes back to it; the tree stays on that parameter too.
TEST_F(TpWindow, TheMeasurementGridKeepsTheRowClickedAfterEachOfItsDialogs)
{
    TfrmTpMain* w = open(1);
    w->pgcMain->setCurrentIndex(int(TpPage::Maalparm));
    auto* page = w->findChild<TframeMaalparmP*>();
    ASSERT_NE(page, nullptr);
    QTreeWidgetItem* parm = page->parmNodeOf(101); // a sample of time P02, with every dialog
    ASSERT_NE(parm, nullptr);
    page->tvMaalparm->setCurrentItem(parm->parent()->child(0));
    ClientDataSet* parms = w->dtm()->cdMaalparmp();
    QTableView* g = page->grMaalparmp;
    int row = -1;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        if (parms->valueAt(r, parms->fieldByName(QStringLiteral("id")).index()).toInt() == 101) row = r;
    ASSERT_GT(row, 0) << "the sample is not below the time's first parameter";
    clickCell(g, g->model()->index(row, 0));
    ASSERT_EQ(parms->fieldByName(QStringLiteral("id")).asInteger(), 101);
    const auto restore = qScopeGuard([old = tpMeasurementExec()] { tpMeasurementExec() = old; });
    for (const char* field : {"supmaal1", "ledfraCount", "gentagelsefraCount", "analyserCount"}) {
        for (const bool ok : {false, true}) {
            SCOPED_TRACE(std::string(field) + (ok ? " OK" : " Cancel"));
            int opened = 0;
            tpMeasurementExec() = [&](QDialog& d) {
                ++opened;
                // The dialog has the focus while it is open.
                if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
                if (auto* l = dynamic_cast<TdlLedfrap*>(&d)) l->buildList();
                if (auto* a = dynamic_cast<TdlAnalyserp*>(&d)) a->buildList();
                if (ok)
                    d.accept();
                else
                    d.reject();
                return d.result();
            };
            g->setFocus();
            g->setCurrentIndex(g->model()->index(row, page->model()->columnOf(QLatin1String(field))));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(g, &enter);
            EXPECT_EQ(opened, 1);
            g->setFocus(); // the focus back from the dialog
            EXPECT_EQ(g->currentIndex().row(), row);
            EXPECT_EQ(parms->fieldByName(QStringLiteral("id")).asInteger(), 101);
            EXPECT_EQ(page->tvMaalparm->currentItem(), page->parmNodeOf(101));
        }
    }
}

namespace {

class TpLostConnection : public TpWindow, public ::testing::WithParamInterface<TpPage> {};

} // namespace

// A value typed on a plan's page, the server gone, one click (the plan list's tab; on the measurement
// page another node of its tree): the first message is the program's own, the program restarts, and
// the value is kept under the plan's number.
TEST_P(TpLostConnection, OneClickAfterTheServerIsGoneKeepsTheValueAndRestarts)
{
    const TpPage at = GetParam();
    class NoRestart final : public IRestarter {
    public:
        void restart() override {}
    } noRestart;
    m_dm->setRestarter(&noRestart);
    m_dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    m_dm->setLanguageId(QStringLiteral("da"));
    TfrmStartup::LoadLanguageStringsFromDatabase(m_dm.get());
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
    installRecoveryCollector();
    const auto unwire = qScopeGuard([] {
        TdtmCommon::recoveryCollector() = nullptr;
        setExceptionRouter({});
        ExceptHandling::reset();
        TTranslator::instance().closeLanguageStrings();
    });
    TfrmTpMain* w = open(1);
    w->pgcMain->setCurrentIndex(int(at));
    ASSERT_EQ(w->page(), at);
    QString kept, section;
    if (at == TpPage::Grundbeh) {
        auto* page = w->findChild<TframeGrundbehp*>();
        ASSERT_NE(page, nullptr);
        QTableView* g = page->grGrundbehp;
        const int mgd = page->model()->columnOf(QStringLiteral("MGD"));
        ASSERT_GE(mgd, 0);
        const QModelIndex cell = g->model()->index(0, mgd);
        clickCell(g, cell);
        auto* editor = fennaro::testing::openCellEditor<QLineEdit>(g, cell);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        for (const QChar ch : QStringLiteral("177")) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(editor, &press);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        kept = QStringLiteral("→ 177");
    } else if (at == TpPage::Maalparm) {
        // The first time's planned date, typed into its field; the click below leaves it.
        auto* page = w->findChild<TframeMaalparmP*>();
        ASSERT_NE(page, nullptr);
        QTreeWidgetItem* time = page->tvMaalparm->topLevelItem(0);
        ASSERT_TRUE(time);
        page->tvMaalparm->setCurrentItem(time);
        QApplication::setActiveWindow(w);
        page->dtpDato1->setFocus();
        QWidget* field = QApplication::focusWidget();
        ASSERT_TRUE(field);
        QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(field, &all);
        for (const QChar ch : QStringLiteral("12.06.2026")) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(field, &press);
        }
        kept = QStringLiteral("→ 12.06.2026");
    } else if (at == TpPage::Valgtxt) {
        // The Danish text of the plan's first section, typed on at its end.
        auto* page = qobject_cast<TframeValgtxt*>(w->frame(TpPage::Valgtxt));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->panels.at(0)->title(), QStringLiteral("da"));
        // "Før behandlinger, Afsnit 1-Formål": the section as the tree names it, under its placement.
        section = page->tvValgtxt->currentItem()->parent()->text(0) + QStringLiteral(", Afsnit ") +
                  page->tvValgtxt->currentItem()->text(0);
        ASSERT_FALSE(section.isEmpty());
        QPlainTextEdit* text = page->meTekst.at(0);
        QApplication::setActiveWindow(w);
        const QPoint in(4, 4);
        for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(t, in, text->viewport()->mapToGlobal(in), Qt::LeftButton,
                              t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(text->viewport(), &click);
        }
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(text, &end);
        for (const QChar ch : QStringLiteral(" TABT")) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(text, &press);
        }
        kept = QStringLiteral(" TABT");
    } else {
        auto* page = w->findChild<TframeForsbehp*>();
        ASSERT_NE(page, nullptr);
        TpRowsModel* m = page->model();
        const int date = m->columnOf(QStringLiteral("DATO1"));
        ASSERT_GE(date, 0);
        int row = 0; // the first treatment time: its date takes a value
        while (row < m->rowCount() && !(m->index(row, date).flags() & Qt::ItemIsEditable))
            ++row;
        ASSERT_LT(row, m->rowCount()) << "plan 1 has no treatment time";
        ASSERT_TRUE(fennaro::testing::typeCellDate(page->grFb, m->index(row, date), QStringLiteral("15.04.2026")));
        kept = QStringLiteral("→ 15.04.2026");
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();

    m_server.kill();
    // One click: on the measurement page the time's first parameter (the click takes the focus from the
    // date, as a click on the tree does, then selects), elsewhere the plan list's tab.
    QWidget* target = w->pgcMain->tabBar();
    QPoint point = w->pgcMain->tabBar()->tabRect(int(TpPage::List)).center();
    if (at == TpPage::Maalparm) {
        auto* page = w->findChild<TframeMaalparmP*>();
        QTreeWidgetItem* parm = page->tvMaalparm->topLevelItem(0)->child(0);
        ASSERT_TRUE(parm);
        target = page->tvMaalparm->viewport();
        point = page->tvMaalparm->visualItemRect(parm).center();
        page->tvMaalparm->setFocus(Qt::MouseFocusReason);
    }
    QMouseEvent press(QEvent::MouseButtonPress, point, target->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, target->mapToGlobal(point), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);

    ASSERT_FALSE(m_prompt.asked.isEmpty()) << "the click said nothing";
    EXPECT_TRUE(m_prompt.asked[0].text.startsWith(QStringLiteral("Forbindelsen til serveren er afbrudt.")))
        << m_prompt.asked[0].text.toStdString();
    for (const auto& a : m_prompt.asked)
        EXPECT_FALSE(a.text.contains(QStringLiteral("127.0.0.1"))) << a.text.toStdString();
    EXPECT_TRUE(m_dm->RestartingPCVL());
    const QStringList folders = recoveredChangeFolders();
    ASSERT_EQ(folders.size(), 1);
    const QString listed = describeRecoveredChanges(folders[0]);
    QString line;
    for (const QString& l : listed.split(u'\n'))
        if (l.contains(kept)) line = l;
    ASSERT_FALSE(line.isEmpty()) << listed.toStdString();
    EXPECT_TRUE(line.startsWith(QStringLiteral("Plan 010112601"))) << line.toStdString();
    // A text names its section and its language as the texts' page shows them.
    if (at == TpPage::Valgtxt) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("Plan 010112601, %1, da: ").arg(section))) << line.toStdString();
    }

    // The program starts again and the person signs in: one click on "Gem" stores every kept change
    // through the plan's save, and each line says so.
    delete m_window.data();
    m_con.reset();
    ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
    ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
    TLookupHandler::FreeInstance();
    m_dm.reset();
    m_dm = std::make_unique<TdtmCommon>(QStringList{});
    m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
    m_dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    registerTrialPlanKeptChanges();
    const auto unregister = qScopeGuard([] { registerKeptChangeSaver(QStringLiteral("rdmMidasTrialPlan"), {}); });
    QStringList results;
    recoveredChangesShower() = [&results](QDialog* d) {
        auto* k = qobject_cast<TfrmKeptChanges*>(d);
        ASSERT_TRUE(k);
        d->show();
        const QPoint in = k->btnGem->rect().center();
        for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(t, in, k->btnGem->mapToGlobal(in), Qt::LeftButton,
                              t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(k->btnGem, &click);
        }
        for (int i = 0; i < k->twChanges->topLevelItemCount(); ++i)
            results << k->twChanges->topLevelItem(i)->text(1);
        d->reject();
    };
    const auto unshow = qScopeGuard([] { recoveredChangesShower() = nullptr; });
    m_prompt.asked.clear();
    m_prompt.answers.enqueue(PromptButton::Yes);
    offerRecoveredChanges();
    ASSERT_EQ(m_prompt.asked.size(), 1);
    ASSERT_FALSE(results.isEmpty());
    for (const QString& r : std::as_const(results))
        EXPECT_EQ(r, QStringLiteral("Gemt"));
    if (at == TpPage::Grundbeh) {
        EXPECT_EQ(
            m_server.storedValue(QStringLiteral("SELECT count(*) FROM grundbehp WHERE planid_id = 1 AND MGD = 177"))
                .toInt(),
            1);
    } else if (at == TpPage::Valgtxt) {
        EXPECT_EQ(m_server
                      .storedValue(QStringLiteral("SELECT count(*) FROM valgtxt_language WHERE languageid = 'da' "
                                                  "AND tekst LIKE '% TABT'"))
                      .toInt(),
                  1);
    }
    EXPECT_TRUE(recoveredChangeFolders().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(PlanPages, TpLostConnection,
                         ::testing::Values(TpPage::Grundbeh, TpPage::Forsbeh, TpPage::Maalparm, TpPage::Valgtxt));

// The list's and the Basis page's labels read in Danish as the window's own texts: the search label
// names the column the list is sorted by, the plan owner's label has its note on a blank field.
TEST_F(TpWindow, TheListAndBasisLabelsReadAsTheWindowsOwnTexts)
{
    TTranslator& t = TTranslator::instance();
    const auto closeStrings = qScopeGuard([&] { t.closeLanguageStrings(); });
    m_dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    LoadLanguageStringsFromDatabase(*m_dm, t);
    TfrmTpMain* w = open(1);
    const struct {
        TpPage page;
        const char* label;
        const char* text;
    } cases[] = {{TpPage::List, "lblSoegFelt", "Plan nummer"},
                 {TpPage::Basis, "lblPlanAnsvarligKonsNr", "Planansvarlig (NB, hvis blank bruges forsøgsleder)"},
                 {TpPage::Basis, "lblSponsor", "Sponsor"},
                 {TpPage::Basis, "lblProjnr", "Projekt nr"},
                 {TpPage::Basis, "lblMaxantal", "Maximalt antal forsøg"}};
    QTabBar* pages = w->pgcMain->tabBar();
    for (const auto& c : cases) {
        if (w->page() != c.page) {
            QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, pages->tabRect(int(c.page)).center());
            ASSERT_TRUE(fennaro::testing::patientWait([&] { return w->page() == c.page; }));
        }
        auto* l = w->findChild<QLabel*>(QLatin1String(c.label));
        ASSERT_NE(l, nullptr) << c.label;
        EXPECT_EQ(l->text(), QString::fromUtf8(c.text)) << c.label;
    }
}

// A year without plans shows the list's six columns, whether the window opens on it or comes to it;
// no technical column. Unit 11 has no crop-protection plan in 2025.
TEST_F(TpWindow, AnEmptyPlanListShowsOnlyItsOwnColumns)
{
    const auto shownTitles = [this] {
        QStringList titles;
        for (int c = 0; c < m_window->grTpList->model()->columnCount(); ++c)
            if (!m_window->grTpList->isColumnHidden(c))
                titles << m_window->grTpList->model()->headerData(c, Qt::Horizontal).toString();
        return titles.join(u'|').toStdString();
    };
    const std::string own =
        QStringList{QStringLiteral("Plan nummer"), QStringLiteral("Titel"),   QStringLiteral("Afgrøde"),
                    QStringLiteral("Godkendt"),    QStringLiteral("Fordelt"), QStringLiteral("Ændret")}
            .join(u'|')
            .toStdString();
    TTranslator& t = TTranslator::instance();
    const auto closeStrings = qScopeGuard([&] { t.closeLanguageStrings(); });
    m_dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    LoadLanguageStringsFromDatabase(*m_dm, t);
    open(3);
    EXPECT_EQ(shownTitles(), own);
    delete m_window.data();

    SettingsStore& s = SettingsStore::user();
    s.writeString(QStringLiteral("TpSetup"), QStringLiteral("hostaar"), QStringLiteral("2025"));
    s.writeString(QStringLiteral("TpSetup"), QStringLiteral("fagomr"), QStringLiteral("3"));
    s.writeInteger(QStringLiteral("TpSetup"), QStringLiteral("planid"), 0);
    m_window = new TfrmTpMain();
    m_window->show();
    ASSERT_TRUE(fennaro::testing::patientWait(
        [&] { return m_window->dtm()->cdTplist()->active() && !m_window->tmNextTp->isActive(); }));
    ASSERT_EQ(m_window->cbHostaar->currentText(), QStringLiteral("2025"));
    ASSERT_EQ(m_window->dtm()->fagomr(), 3);
    ASSERT_EQ(m_window->dtm()->cdTplist()->recordCount(), 0);
    EXPECT_EQ(shownTitles(), own) << "opened on the empty list";

    // To an area with plans and back, by the person's clicks on the area tabs.
    QTabBar* areas = m_window->pgcFagomraade;
    for (int area : {0, 2}) {
        QTest::mouseClick(areas, Qt::LeftButton, Qt::NoModifier, areas->tabRect(area).center());
        ASSERT_TRUE(
            fennaro::testing::patientWait([&] { return m_window->dtm()->fagomr() == areas->tabData(area).toInt(); }));
        EXPECT_EQ(shownTitles(), own) << "area tab " << area;
    }
    EXPECT_EQ(m_window->dtm()->cdTplist()->recordCount(), 0);
}
