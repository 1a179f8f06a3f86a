// The plan treatment pages' grid editors and dialogs on real widgets against a real
// stand-in server: which cells edit per column and row, the lookup, stage, time-code
// and date editors, the attribute panel, the alternative time text, the samples
// dialog's analyses, cut marks held by id, and the product picker's add path.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "DateEdit.h"
#include "DlgEditLanguage.h"
#include "LookupCombo.h"
#include "LookupHandler.h"
#include "Paths.h"
#include "PersonTyping.h"
#include "RemoteErrors.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TestDoubles.h"
#include "TpBasicTreatmentsPage.h"
#include "TpRowsModel.h"
#include "TpSamplesDialog.h"
#include "TpSteps.h"
#include "TpTreatments.h"
#include "TpTrialTreatmentsPage.h"
#include "TypedDate.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

class TpEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt, nullptr, &m_clock, &m_sleeper);
        m_dm = std::make_unique<TdtmCommon>(QStringList{QStringLiteral("showid")});
        m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        m_tp = std::make_unique<TdtmTrialPlan>();
        m_tp->connectTrialPlan();
        m_tp->ChangeTvknr(11);
        m_tp->ChangeHostaar(QStringLiteral("2026"));
        m_tp->ChangeFagomraade(2);
        ASSERT_TRUE(m_tp->gotoPlan(4));
        m_tp->openNormTables();
        m_confirm = TframeForsbehp::confirm();
        m_exec = TframeForsbehp::execDialog();
        m_execSamples = TframeGrundbehp::execDialog();
        m_picker = tpProductPicker();
        TframeForsbehp::confirm() = [](const QString&) { return true; };
    }
    void TearDown() override
    {
        TframeForsbehp::confirm() = m_confirm;
        TframeForsbehp::execDialog() = m_exec;
        TframeGrundbehp::execDialog() = m_execSamples;
        tpProductPicker() = m_picker;
        m_tp.reset();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }

    // What the server holds now: a fresh read of a provider on the plan connection.
    std::unique_ptr<ClientDataSet> serverRows(const QString& provider, const QString& param, const QVariant& value)
    {
        auto d = std::make_unique<ClientDataSet>();
        d->setRemoteServer(m_tp->shConTrialPlan());
        d->setProviderName(provider);
        d->params().createParam(param, remote::FieldType::Integer).setValue(value);
        d->open();
        return d;
    }

    // The editor a real grid opens on a cell.
    template <class W> W* openEditor(QTableView* grid, const QModelIndex& i)
    {
        grid->setCurrentIndex(i);
        grid->edit(i);
        return grid->viewport()->findChild<W*>();
    }
    // As Enter in the editor does: the value goes to the row, the editor goes away.
    void commit(QTableView* grid, QWidget* editor, const QModelIndex& i)
    {
        QAbstractItemDelegate* d = grid->itemDelegate();
        emit d->commitData(editor);
        emit d->closeEditor(editor, QAbstractItemDelegate::NoHint);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        grid->setCurrentIndex(grid->model()->index(i.row(), 0));
    }
    // A factor's flattened treatment rows of the plan as the server holds them now.
    std::unique_ptr<ClientDataSet> fbRows(int faknr = 1)
    {
        auto d = std::make_unique<ClientDataSet>();
        d->setRemoteServer(m_tp->shConTrialPlan());
        d->setProviderName(QStringLiteral("prvFb"));
        d->params().createParam(QStringLiteral("pPlanidId"), remote::FieldType::Integer).setValue(4);
        d->params().createParam(QStringLiteral("pFaknr"), remote::FieldType::Integer).setValue(faknr);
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
    std::unique_ptr<TdtmTrialPlan> m_tp;
    std::function<bool(const QString&)> m_confirm;
    std::function<int(QDialog&)> m_exec;
    std::function<int(TfrmGproverp&)> m_execSamples;
    std::function<QString(const TpPickerRequest&)> m_picker;
};

QStringList itemTexts(const QComboBox* cb)
{
    QStringList out;
    for (int i = 0; i < cb->count(); ++i)
        out.append(cb->itemText(i));
    return out;
}

} // namespace

TEST_F(TpEditors, TrialTreatmentCellsEditPerColumnAndRowKind)
{
    TframeForsbehp page(*m_tp);
    page.initFrame(false);
    ClientDataSet* fb = m_tp->cdFb();
    const QList<TpFbTreatment> tree = tpFactorTree(*fb);
    ASSERT_EQ(tree.size(), 4);
    // Rows: the first row of treatment 2 (its first time, first dose, first specification), its
    // second specification, the first row of its second time, and treatment 4 without a time.
    auto rowOf = [fb](const char* field, int id) {
        EXPECT_TRUE(fb->locate(QLatin1String(field), id));
        return fb->recNo() - 1;
    };
    const int first = rowOf("sekmidp_id", tree.at(1).times.at(0).doses.at(0).specs.at(0).id);
    const int secondSpec = rowOf("sekmidp_id", tree.at(1).times.at(0).doses.at(0).specs.at(1).id);
    const int secondTime = rowOf("forsbehp_id", tree.at(1).times.at(1).id);
    const int noTime = rowOf("ledtxtp_id", tree.at(3).id);
    TpRowsModel* m = page.model();
    struct Case {
        const char* field;
        int row;
        bool editable;
    } cases[] = {
        {"Lednavn", first, false},
        {"ledAttr", first, false},
        {"BEH_NR", first, false},
        {"STADIUM1", first, true},
        {"STADIUM2", first, true},
        {"DATO1", first, true},
        {"behTid", first, true},
        {"supbeh", first, false},
        {"forsdosp_lsnnavn", first, false},
        {"forsdosp_mgd", first, true},
        {"forsdosp_enhed", first, false},
        {"sekmidp_mgd", first, true},
        {"sekmidp_gprovnr", first, false},
        {"STADIUM1", secondSpec, false},
        {"behTid", secondSpec, false},
        {"forsdosp_mgd", secondSpec, false},
        {"sekmidp_mgd", secondSpec, true},
        {"STADIUM1", secondTime, true},
        {"DATO1", secondTime, true},
        {"STADIUM1", noTime, false},
        {"behTid", noTime, false},
        {"DATO1", noTime, false},
    };
    for (const Case& c : cases) {
        const QModelIndex i = m->index(c.row, m->columnOf(QLatin1String(c.field)));
        EXPECT_EQ(bool(m->flags(i) & Qt::ItemIsEditable), c.editable) << c.field << " row " << c.row;
    }
    // The dialog cells of the first row: attributes, alternative text, dose product.
    for (const char* f : {"ledAttr", "supbeh", "forsdosp_lsnnavn"})
        EXPECT_TRUE(m->cell(first, QLatin1String(f)).button) << f;
    EXPECT_FALSE(m->cell(secondSpec, QStringLiteral("ledAttr")).button);
}

// A treatment time's recommended date is a date: typed in its cell as the grid shows dates, it is stored
// as the plan's other dates are, "2026-04-15", and every time of the plan keeps that one form. A person
// reaches the cell with a click or the arrow keys, opens it with F2 (or simply types), types the date at
// their speed and ends it with Enter.
TEST_F(TpEditors, ATreatmentTimesDateIsStoredAsADate)
{
    using namespace fennaro::testing;
    const struct {
        const char* path;
        bool byArrow; // the cell reached with Right from the column before it, else clicked
        bool f2;      // opened with F2 before the typing, else by the first digit
        const char* typed;
        const char* stored;
    } cases[] = {{"click, F2", false, true, "15.04.2026", "2026-04-15"},
                 {"arrow, F2", true, true, "16.05.2026", "2026-05-16"},
                 {"click, typed", false, false, "17.06.2026", "2026-06-17"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TframeForsbehp page(*m_tp);
        page.initFrame(false);
        page.resize(1300, 600); // the date column in sight, as on a person's screen
        page.show();
        QApplication::setActiveWindow(&page);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        ClientDataSet* fb = m_tp->cdFb();
        const int time = tpFactorTree(*fb).at(0).times.at(0).id;
        ASSERT_TRUE(fb->locate(QStringLiteral("forsbehp_id"), time));
        TpRowsModel* m = page.model();
        const QModelIndex dato = m->index(fb->recNo() - 1, m->columnOf(QStringLiteral("DATO1")));
        ASSERT_TRUE(m->flags(dato) & Qt::ItemIsEditable);
        const QModelIndex before = dato.sibling(dato.row(), dato.column() - 1);
        QTest::mouseClick(page.grFb->viewport(), Qt::LeftButton, Qt::NoModifier,
                          page.grFb->visualRect(c.byArrow ? before : dato).center());
        if (c.byArrow) {
            // Out of the stage cell's wait for a second click, then one step right.
            ASSERT_TRUE(typeAsPerson({press(Qt::Key_Right)}));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.grFb->currentIndex() == dato; }, 5000));
        ASSERT_EQ(QApplication::focusWidget(), page.grFb) << "the click gave the grid no focus";
        PersonKeys keys;
        if (c.f2) keys << press(Qt::Key_F2);
        keys << typed(QString::fromLatin1(c.typed));
        ASSERT_TRUE(typeAsPerson({keys}));
        auto* editor = page.grFb->viewport()->findChild<TDateEdit*>();
        ASSERT_NE(editor, nullptr) << "the cell opened no date editor";
        EXPECT_EQ(editor->text(), QString::fromLatin1(c.typed));
        ASSERT_TRUE(typeAsPerson({press(Qt::Key_Return)}));
        ASSERT_TRUE(page.validateFrame());
        EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT DATO1 FROM forsbehp WHERE id = ?"), {time}).toString(),
                  QString::fromLatin1(c.stored));
        EXPECT_EQ(m_server
                      .storedValue(QStringLiteral("SELECT count(*) FROM forsbehp WHERE DATO1 IS NOT NULL AND DATO1 <> "
                                                  "date(DATO1)"))
                      .toInt(),
                  0);
    }
    for (const auto& a : m_prompt.asked)
        ADD_FAILURE() << "asked: " << a.text.toStdString();
}

TEST_F(TpEditors, StageTimeCodeAndDateEditorsSaveTheTime)
{
    TframeForsbehp page(*m_tp);
    page.initFrame(false);
    page.show();
    ClientDataSet* fb = m_tp->cdFb();
    const QList<TpFbTreatment> tree = tpFactorTree(*fb);
    const int time = tree.at(0).times.at(0).id;
    ASSERT_TRUE(fb->locate(QStringLiteral("forsbehp_id"), time));
    const int row = fb->recNo() - 1;
    TpRowsModel* m = page.model();

    // The stage list holds the plan crop's scale only, with a blank to clear it.
    const QModelIndex st1 = m->index(row, m->columnOf(QStringLiteral("STADIUM1")));
    auto* stage = openEditor<QComboBox>(page.grFb, st1);
    ASSERT_NE(stage, nullptr);
    const QStringList stages = itemTexts(stage);
    EXPECT_EQ(stages.first(), QString());
    EXPECT_TRUE(stages.contains(QStringLiteral("30  BBCH 30"))) << stages.join(u'|').toStdString();
    EXPECT_FALSE(stages.contains(QStringLiteral("R1  Roer 1")));
    stage->setCurrentIndex(stage->findData(QStringLiteral("30")));
    commit(page.grFb, stage, st1);

    const QModelIndex tid = m->index(row, m->columnOf(QStringLiteral("behTid")));
    auto* code = openEditor<QComboBox>(page.grFb, tid);
    ASSERT_NE(code, nullptr);
    code->setCurrentIndex(code->findData(QStringLiteral("130003")));
    ASSERT_GT(code->currentIndex(), 0);
    commit(page.grFb, code, tid);

    const QModelIndex dato = m->index(row, m->columnOf(QStringLiteral("DATO1")));
    auto* date = openEditor<TDateEdit>(page.grFb, dato);
    ASSERT_NE(date, nullptr);
    // Typed as the field shows a date, dots and all.
    date->selectAll();
    for (QChar ch : QStringLiteral("15.04.2026")) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(date, &key);
    }
    commit(page.grFb, date, dato);

    ASSERT_TRUE(page.validateFrame());
    auto saved = fbRows();
    ASSERT_TRUE(saved->locate(QStringLiteral("forsbehp_id"), time));
    EXPECT_EQ(saved->fieldByName(QStringLiteral("STADIUM1")).asString(), QStringLiteral("30"));
    EXPECT_EQ(saved->fieldByName(QStringLiteral("behtidnr")).asString(), QStringLiteral("130003"));
    EXPECT_EQ(saved->fieldByName(QStringLiteral("behTid")).asString(), QStringLiteral("Efter høst"));
    EXPECT_EQ(saved->fieldByName(QStringLiteral("DATO1")).asDateTime().date(), QDate(2026, 4, 15));

    // An empty date opens empty (its calendar on today) and stays empty when left unchanged; a
    // date whose text is wiped is emptied.
    const int other = tree.at(1).times.at(1).id;
    ASSERT_TRUE(fb->locate(QStringLiteral("forsbehp_id"), other));
    const QModelIndex empty = m->index(fb->recNo() - 1, dato.column());
    date = openEditor<TDateEdit>(page.grFb, empty);
    ASSERT_NE(date, nullptr);
    EXPECT_TRUE(date->text().isEmpty());
    date->showCalendar();
    ASSERT_NE(date->calendar(), nullptr);
    EXPECT_EQ(date->calendar()->selectedDate(), QDate::currentDate());
    date->calendar()->window()->hide();
    commit(page.grFb, date, empty);
    ASSERT_TRUE(fb->locate(QStringLiteral("forsbehp_id"), other));
    EXPECT_TRUE(fb->fieldByName(QStringLiteral("DATO1")).isNull());
    ASSERT_TRUE(fb->locate(QStringLiteral("forsbehp_id"), time));
    date = openEditor<TDateEdit>(page.grFb, dato);
    ASSERT_NE(date, nullptr);
    date->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(date, &del);
    commit(page.grFb, date, dato);
    ASSERT_TRUE(fb->locate(QStringLiteral("forsbehp_id"), time));
    EXPECT_TRUE(fb->fieldByName(QStringLiteral("DATO1")).isNull());

    // The blank choice clears the stage again.
    ASSERT_TRUE(fb->locate(QStringLiteral("forsbehp_id"), time));
    stage = openEditor<QComboBox>(page.grFb, m->index(fb->recNo() - 1, st1.column()));
    ASSERT_NE(stage, nullptr);
    stage->setCurrentIndex(0);
    commit(page.grFb, stage, m->index(fb->recNo() - 1, st1.column()));
    ASSERT_TRUE(page.validateFrame());
    saved = fbRows();
    ASSERT_TRUE(saved->locate(QStringLiteral("forsbehp_id"), time));
    EXPECT_TRUE(saved->fieldByName(QStringLiteral("STADIUM1")).isNull());
}

TEST_F(TpEditors, AlternativeTimeTextIsEditedPerLanguageWithTheTypedKey)
{
    TframeForsbehp page(*m_tp);
    page.initFrame(false);
    page.show();
    ClientDataSet* fb = m_tp->cdFb();
    // A new time has a text row in every language, so the dialog shows four tabs.
    fb->first();
    page.grFb->setCurrentIndex(page.model()->index(0, 3));
    ASSERT_TRUE(page.runCommand(QStringLiteral("acAdd")));
    const int time = tpFactorTree(*fb).at(0).times.last().id;
    ASSERT_TRUE(fb->locate(QStringLiteral("forsbehp_id"), time));
    ASSERT_GT(time, 0);
    int tabs = 0;
    TframeForsbehp::execDialog() = [&](QDialog& d) {
        auto& dlg = dynamic_cast<TdlgEditLanguage&>(d);
        d.show();
        tabs = dlg.tcLanguages()->count();
        EXPECT_EQ(dlg.EdtComment()->toPlainText(), QStringLiteral("V")); // the key typed in the cell
        dlg.EdtComment()->setPlainText(QStringLiteral("Ved begyndende skridning"));
        dlg.btnOK()->click();
        return d.result();
    };
    const QModelIndex cell = page.model()->index(fb->recNo() - 1, page.model()->columnOf(QStringLiteral("supbeh")));
    page.grFb->setCurrentIndex(cell);
    page.grFb->setFocus();
    QApplication::setActiveWindow(&page);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_V, Qt::ShiftModifier, QStringLiteral("V"));
    if (QApplication::focusWidget() == page.grFb)
        QApplication::sendEvent(page.grFb, &key);
    else
        page.cellButton(cell, QChar(u'V')); // without a window manager the grid may not hold the focus
    EXPECT_EQ(tabs, 4);
    EXPECT_TRUE(dtmCommon->firstLanguageKey().isNull());
    ASSERT_TRUE(fb->locate(QStringLiteral("forsbehp_id"), time));
    EXPECT_EQ(fb->fieldByName(QStringLiteral("supbeh")).asString(), QStringLiteral("Ved begyndende skridning"));
    auto texts = serverRows(QStringLiteral("prvForsbehp_language"), QStringLiteral("pForsbehpId"), time);
    EXPECT_EQ(texts->recordCount(), 4);
}

// "Xyz" typed at a fast person's speed into an alternative time's cell: the first key opens the text's
// dialog, and the keys that still reach the page while it opens go on in its text, in order.
TEST_F(TpEditors, KeysTypedFastIntoTheAlternativeTimeAllReachItsDialog)
{
    using namespace fennaro::testing;
    TframeForsbehp page(*m_tp);
    page.initFrame(false);
    page.show();
    QApplication::setActiveWindow(&page);
    ClientDataSet* fb = m_tp->cdFb();
    fb->first();
    page.grFb->setCurrentIndex(page.model()->index(0, 3));
    ASSERT_TRUE(page.runCommand(QStringLiteral("acAdd")));
    const int time = tpFactorTree(*fb).at(0).times.last().id;
    ASSERT_TRUE(fb->locate(QStringLiteral("forsbehp_id"), time));
    bool typedAll = false;
    QString text;
    int dialogs = 0;
    // The dialog shows, and the person goes on typing where the keys land meanwhile.
    TframeForsbehp::execDialog() = [&](QDialog& d) {
        ++dialogs;
        auto& dlg = dynamic_cast<TdlgEditLanguage&>(d);
        d.setAttribute(Qt::WA_ShowWithoutActivating); // the window system has not given it the keys yet
        d.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return typedAll; }, 20000));
        text = dlg.EdtComment()->toPlainText();
        dlg.btnOK()->click();
        return d.result();
    };
    const QModelIndex cell = page.model()->index(fb->recNo() - 1, page.model()->columnOf(QStringLiteral("supbeh")));
    page.grFb->scrollTo(cell);
    QTest::mouseClick(page.grFb->viewport(), Qt::LeftButton, Qt::NoModifier, page.grFb->visualRect(cell).center());
    ASSERT_EQ(page.grFb->currentIndex(), cell);
    ASSERT_TRUE(typeAsPerson({typed(QStringLiteral("Xyz"))}, 15, [&] { typedAll = true; }));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(text, QStringLiteral("Xyz"));
    ASSERT_TRUE(fb->locate(QStringLiteral("forsbehp_id"), time));
    EXPECT_EQ(fb->fieldByName(QStringLiteral("supbeh")).asString(), QStringLiteral("Xyz"));
}

// Enter in the samples dialog's grid moves on to the next column, as on the plan's pages.
TEST_F(TpEditors, EnterInTheSamplesDialogMovesToTheNextColumn)
{
    using namespace fennaro::testing;
    TframeGrundbehp page(*m_tp);
    page.initFrame(false);
    ClientDataSet* g = m_tp->cdGrundbehp();
    ASSERT_TRUE(g->locate(QStringLiteral("LSNNR"), QStringLiteral("040001")));
    QList<int> columns;
    TframeGrundbehp::execDialog() = [&](TfrmGproverp& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        QTableView* grid = d.grGproverp;
        const QModelIndex first = grid->model()->index(0, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(first).center());
        columns << grid->currentIndex().column();
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(typeAsPerson({press(Qt::Key_Return)}));
            columns << grid->currentIndex().column();
        }
        EXPECT_TRUE(d.isVisible()) << "Enter closed the dialog";
        d.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        return d.result();
    };
    page.chooseSample();
    EXPECT_EQ(columns, (QList<int>{0, 1, 2}));
}

// Escape, the window's close button and "Ingen prøve" end the samples dialog keeping the ticks the
// person changed: they are stored, not dropped with the window.
TEST_F(TpEditors, SamplesDialogEndedWithoutChoosingKeepsTheTicks)
{
    using namespace fennaro::testing;
    TframeGrundbehp page(*m_tp);
    page.initFrame(false);
    ClientDataSet* g = m_tp->cdGrundbehp();
    ASSERT_TRUE(g->locate(QStringLiteral("LSNNR"), QStringLiteral("040001")));
    auto analyses = [this](int sampleId) {
        QStringList out;
        auto rows = serverRows(QStringLiteral("prvGproverap"), QStringLiteral("pGproverp_id"), sampleId);
        for (rows->first(); !rows->eof(); rows->next())
            out.append(rows->fieldByName(QStringLiteral("LSNNR")).asString());
        out.sort();
        return out;
    };
    const struct {
        const char* how;
        const char* button; // clicked to end the dialog; none: Escape or the window's close button
        bool escape;
        QStringList want; // the first sample's analyses afterwards
    } ends[] = {
        {"Escape", nullptr, true, {QStringLiteral("071001"), QStringLiteral("075001"), QStringLiteral("076004")}},
        {"close button", nullptr, false, {QStringLiteral("071001"), QStringLiteral("076004")}},
        {"Ingen prøve",
         "btnNone",
         false,
         {QStringLiteral("071001"), QStringLiteral("075001"), QStringLiteral("076004")}}};
    for (const auto& e : ends) {
        int sample = 0;
        TframeGrundbehp::execDialog() = [&](TfrmGproverp& d) {
            d.show();
            QApplication::setActiveWindow(&d);
            ClientDataSet* s = m_tp->cdGproverp();
            s->first();
            sample = s->fieldByName(QStringLiteral("id")).asInteger();
            // The first analysis changes: ticked the first time, taken off the second ("Kerneudbytte").
            QListWidget* list = d.clbAnalyser;
            const QListWidgetItem* item = list->item(0);
            const QRect r = list->visualItemRect(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
            EXPECT_TRUE(typeAsPerson({press(Qt::Key_Space)}));
            if (e.button) {
                QPushButton* b = d.findChild<QPushButton*>(QLatin1String(e.button));
                QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
            } else if (e.escape) {
                EXPECT_TRUE(typeAsPerson({press(Qt::Key_Escape)}));
            } else {
                d.close();
            }
            EXPECT_FALSE(d.isVisible()) << e.how;
            return d.result();
        };
        page.chooseSample();
        EXPECT_EQ(analyses(sample), e.want) << e.how;
    }
}

TEST_F(TpEditors, AttributePanelEditsTheTreatmentUnderItsCell)
{
    TframeForsbehp page(*m_tp);
    page.resize(1200, 700);
    page.initFrame(false);
    page.show();
    ClientDataSet* fb = m_tp->cdFb();
    fb->first();
    const int led = fb->fieldByName(QStringLiteral("ledtxtp_id")).asInteger();
    page.grFb->setCurrentIndex(page.model()->index(0, 1));
    page.showAttributPanel();
    ASSERT_TRUE(page.pnlAttribut->isVisible());
    EXPECT_TRUE(page.pnlAfgr->isVisible()); // factor 1 has the crop part
    const QRect cell = page.grFb->visualRect(page.model()->index(0, 1));
    const QPoint below = page.grFb->viewport()->mapTo(&page, cell.topLeft()) + QPoint(10, 20);
    EXPECT_EQ(page.pnlAttribut->pos(), below);

    auto choose = [](TwwDBLookupCombo* c, int index) {
        ASSERT_GT(c->count(), index);
        c->setCurrentIndex(index);
        emit c->activated(index);
    };
    choose(page.cbOptmark, 1);
    const QString optmark = page.cbOptmark->currentKey().toString();
    choose(page.cbAfgrnr, 0);
    const QString crop = page.cbAfgrnr->currentKey().toString();
    ASSERT_FALSE(crop.isEmpty());
    page.btnAttrOk->click();
    EXPECT_FALSE(page.pnlAttribut->isVisible());
    ASSERT_TRUE(page.validateFrame());
    auto saved = fbRows();
    ASSERT_TRUE(saved->locate(QStringLiteral("ledtxtp_id"), led));
    EXPECT_EQ(saved->fieldByName(QStringLiteral("OPTMARK")).asString(), optmark);
    EXPECT_EQ(saved->fieldByName(QStringLiteral("AfgrNr")).asString(), crop);

    // The second factor's treatments have no crop part (plan 5 is a split-plot plan).
    ASSERT_TRUE(m_tp->gotoPlan(5));
    page.initFrame(false);
    ASSERT_EQ(page.tbcFaktor->count(), 2);
    page.tbcFaktor->setCurrentIndex(1);
    page.grFb->setCurrentIndex(page.model()->index(0, 0));
    ASSERT_TRUE(page.runCommand(QStringLiteral("acAdd")));
    ASSERT_FALSE(fb->isEmpty());
    page.grFb->setCurrentIndex(page.model()->index(fb->recNo() - 1, 1));
    page.showAttributPanel();
    ASSERT_TRUE(page.pnlAttribut->isVisible());
    EXPECT_FALSE(page.pnlAfgr->isVisible());
    page.hideAttributPanel();
}

TEST_F(TpEditors, SamplesDialogKeepsTheAnalysesOfEachSample)
{
    TframeGrundbehp page(*m_tp);
    page.initFrame(false);
    ClientDataSet* g = m_tp->cdGrundbehp();
    ASSERT_TRUE(g->locate(QStringLiteral("LSNNR"), QStringLiteral("040001")));
    const int basic = g->fieldByName(QStringLiteral("id")).asInteger();
    auto analyses = [this](int sampleId) {
        QStringList out;
        auto rows = serverRows(QStringLiteral("prvGproverap"), QStringLiteral("pGproverp_id"), sampleId);
        for (rows->first(); !rows->eof(); rows->next())
            out.append(rows->fieldByName(QStringLiteral("LSNNR")).asString());
        out.sort();
        return out;
    };
    int sample1 = 0, sample2 = 0;
    TframeGrundbehp::execDialog() = [&](TfrmGproverp& d) {
        d.show();
        ClientDataSet* s = m_tp->cdGproverp();
        EXPECT_EQ(s->recordCount(), 2);
        s->first();
        sample1 = s->fieldByName(QStringLiteral("id")).asInteger();
        d.buildChecklist();
        // The analyses a sample may have (norm 07 with gana "J"), by name, ticked as ordered.
        QListWidget* list = d.clbAnalyser;
        EXPECT_EQ(list->count(), 3);
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names.append(list->item(i)->text() +
                         (list->item(i)->checkState() == Qt::Checked ? QStringLiteral("+") : QStringLiteral("-")));
        EXPECT_EQ(names, (QStringList{QStringLiteral("Kerneudbytte, hkg/ha-"), QStringLiteral("Lejesæd, pct.+"),
                                      QStringLiteral("Protein, pct. af ts+")}));
        // Search: a prefix without case; one blank selects nothing; Up and Down stop at the ends.
        list->setCurrentRow(-1);
        d.edSoeg->setText(QStringLiteral(" "));
        EXPECT_EQ(list->currentRow(), -1);
        d.edSoeg->setText(QStringLiteral("LEJ"));
        EXPECT_EQ(list->currentRow(), 1);
        d.edSoeg->setText(QStringLiteral("xyz"));
        EXPECT_EQ(list->currentRow(), 1);
        for (int k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}) {
            QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
            QApplication::sendEvent(d.edSoeg, &e);
        }
        EXPECT_EQ(list->currentRow(), 2);
        list->setCurrentRow(0);
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(d.edSoeg, &up);
        EXPECT_EQ(list->currentRow(), 0);
        // Ticking empties the search box; moving to the other sample saves the ticks.
        d.edSoeg->setText(QStringLiteral("pro"));
        list->item(0)->setCheckState(Qt::Checked);
        list->item(2)->setCheckState(Qt::Unchecked);
        EXPECT_TRUE(d.edSoeg->text().isEmpty());
        d.grGproverp->setCurrentIndex(d.grGproverp->model()->index(1, 0));
        EXPECT_EQ(s->recNo(), 2);
        sample2 = s->fieldByName(QStringLiteral("id")).asInteger();
        for (int i = 0; i < list->count(); ++i)
            EXPECT_EQ(list->item(i)->checkState(), Qt::Unchecked) << i;
        list->item(1)->setCheckState(Qt::Checked);
        d.findChild<QPushButton*>(QStringLiteral("btnChoose"))->click();
        return d.result();
    };
    page.chooseSample();
    EXPECT_EQ(analyses(sample1), (QStringList{QStringLiteral("071001"), QStringLiteral("075001")}));
    EXPECT_EQ(analyses(sample2), QStringList{QStringLiteral("071001")});
    ASSERT_TRUE(g->locate(QStringLiteral("id"), basic));
    EXPECT_EQ(g->fieldByName(QStringLiteral("GPROVNR")).asInteger(), 2);
    EXPECT_FALSE(m_tp->cdGproverp()->active()); // open only while the dialog is shown

    // "Ingen prøve" stores 0 on this page; "Luk" leaves the row as it was.
    const struct {
        const char* button;
        int want;
    } ends[] = {{"btnNone", 0}, {"btnClose", 0}};
    for (const auto& e : ends) {
        TframeGrundbehp::execDialog() = [&](TfrmGproverp& d) {
            d.show();
            d.findChild<QPushButton*>(QLatin1String(e.button))->click();
            return d.result();
        };
        page.chooseSample();
        EXPECT_EQ(g->fieldByName(QStringLiteral("GPROVNR")).asInteger(), e.want) << e.button;
    }
    ASSERT_TRUE(page.validateFrame());
}

TEST_F(TpEditors, BasicTreatmentProductAndScopeAreChosenFromTheirLists)
{
    TframeGrundbehp page(*m_tp);
    page.initFrame(false);
    page.show();
    ClientDataSet* g = m_tp->cdGrundbehp();
    page.addToBehandling(QStringLiteral("030001"));
    const int row = g->recNo() - 1;
    TpRowsModel* m = page.model();
    EXPECT_TRUE(m->flags(m->index(row, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(m->index(row, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(row, 3)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->cell(row, QStringLiteral("GPROVNR")).button);

    // The product list offers the row's norm group only (commercial fertilisers here).
    auto* product = openEditor<QComboBox>(page.grGrundbehp, m->index(row, 0));
    ASSERT_NE(product, nullptr);
    for (int i = 1; i < product->count(); ++i)
        EXPECT_TRUE(product->itemData(i).toString().startsWith(u"03")) << product->itemData(i).toString().toStdString();
    product->setCurrentIndex(product->findData(QStringLiteral("030002")));
    commit(page.grGrundbehp, product, m->index(row, 0));
    auto* scope = openEditor<QComboBox>(page.grGrundbehp, m->index(row, 2));
    ASSERT_NE(scope, nullptr);
    scope->setCurrentIndex(scope->findData(QStringLiteral("350005")));
    commit(page.grGrundbehp, scope, m->index(row, 2));
    ASSERT_TRUE(page.validateFrame());
    auto saved = serverRows(QStringLiteral("prvGrundbehp"), QStringLiteral("pPlanidId"), 4);
    ASSERT_TRUE(saved->locate(QStringLiteral("OMFANG"), QStringLiteral("350005")));
    EXPECT_EQ(saved->fieldByName(QStringLiteral("LSNNR")).asString(), QStringLiteral("030002"));
}

TEST_F(TpEditors, AValueTheFieldRefusesKeepsItsEditorAndReachesNothing)
{
    TframeGrundbehp page(*m_tp);
    page.initFrame(false);
    page.show();
    ClientDataSet* g = m_tp->cdGrundbehp();
    page.addToBehandling(QStringLiteral("030001"));
    const int row = g->recNo() - 1;
    TpRowsModel* m = page.model();
    const QModelIndex mgd = m->index(row, m->columnOf(QStringLiteral("MGD")));
    const int mgdField = g->fieldByName(QStringLiteral("MGD")).index();
    const int changes = g->changeCount();
    const auto enter = [](QWidget* editor) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &key);
    };
    QPointer<QLineEdit> editor = openEditor<QLineEdit>(page.grGrundbehp, mgd);
    ASSERT_NE(editor, nullptr);
    const QString header = m->headerData(mgd.column(), Qt::Horizontal, Qt::DisplayRole).toString().simplified();
    // Not a number, a dose below zero (the server declares the column an amount), and a number
    // too large to be kept as typed: each refused, never cut or rounded.
    for (const char* typed : {"abc", "12abc", "1.2.3", "12-05", "-30", "-0.5", "99999999999999999999", "1e20"}) {
        const qsizetype told = m_prompt.asked.size();
        editor->setText(QLatin1String(typed));
        enter(editor);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Told why, the text kept in the open editor, and nothing of it in the row.
        ASSERT_TRUE(editor) << typed;
        EXPECT_TRUE(editor->isVisible()) << typed;
        EXPECT_EQ(editor->text(), QLatin1String(typed));
        ASSERT_EQ(m_prompt.asked.size(), told + 1) << typed;
        EXPECT_TRUE(m_prompt.asked.last().text.contains(header))
            << typed << ": " << m_prompt.asked.last().text.toStdString();
        EXPECT_TRUE(g->valueAt(row, mgdField).isNull()) << typed;
        EXPECT_EQ(g->state(), dataset::DataSetState::Browse) << typed;
        EXPECT_EQ(g->changeCount(), changes) << typed;
    }
    // A dose the field takes goes to the row, whatever its size, and is edited again as typed text.
    for (const auto& [typed, stored] : {std::pair{"0", 0.0}, std::pair{"150", 150.0}, std::pair{"175.5", 175.5}}) {
        if (!editor) editor = openEditor<QLineEdit>(page.grGrundbehp, mgd);
        ASSERT_NE(editor, nullptr) << typed;
        editor->setText(QLatin1String(typed));
        enter(editor);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(editor) << typed;
        EXPECT_DOUBLE_EQ(g->valueAt(row, mgdField).toDouble(), stored) << typed;
    }
    ASSERT_TRUE(page.validateFrame());
    auto saved = serverRows(QStringLiteral("prvGrundbehp"), QStringLiteral("pPlanidId"), 4);
    ASSERT_TRUE(saved->locate(QStringLiteral("MGD"), 175.5));
    EXPECT_EQ(saved->fieldByName(QStringLiteral("LSNNR")).asString(), QStringLiteral("030001"));
}

TEST_F(TpEditors, CutMarksAreIdsThatOutliveTheRowsTheyCameFrom)
{
    TframeForsbehp page(*m_tp);
    page.initFrame(false);
    ClientDataSet* fb = m_tp->cdFb();
    QList<TpFbTreatment> tree = tpFactorTree(*fb);
    const int cutTime = tree.at(1).times.at(1).id;
    // Cut a time, then reload the rows by going to factor 2 and back: the mark is the id.
    ASSERT_TRUE(fb->locate(QStringLiteral("forsbehp_id"), cutTime));
    page.grFb->setCurrentIndex(page.model()->index(fb->recNo() - 1, 3));
    ASSERT_TRUE(page.runCommand(QStringLiteral("acCut")));
    EXPECT_EQ(page.copyForsbehp.id, cutTime);
    EXPECT_TRUE(page.copyForsbehp.cut);
    page.tbcFaktor->setCurrentIndex(1);
    page.tbcFaktor->setCurrentIndex(0);
    EXPECT_EQ(page.copyForsbehp.id, cutTime);
    // Paste it at the end of treatment 1's times: moved there, and nothing is remembered.
    ASSERT_TRUE(fb->locate(QStringLiteral("ledtxtp_id"), tree.at(0).id));
    page.grFb->setCurrentIndex(page.model()->index(fb->recNo() - 1, 3));
    ASSERT_TRUE(page.runCommand(QStringLiteral("acPasteButtom")));
    EXPECT_EQ(page.copyForsbehp.id, 0);
    tree = tpFactorTree(*fb);
    ASSERT_EQ(tree.at(0).times.size(), 2);
    EXPECT_EQ(tree.at(0).times.at(1).id, cutTime);
    EXPECT_EQ(tree.at(0).times.at(1).behNr, 2);
    EXPECT_EQ(tree.at(1).times.size(), 1);

    // A copied treatment that is deleted before the paste: the server refuses, the rows stay.
    const int gone = tree.at(3).id;
    page.copyLedtxtp.copy(gone, false);
    ASSERT_TRUE(fb->locate(QStringLiteral("ledtxtp_id"), gone));
    page.grFb->setCurrentIndex(page.model()->index(fb->recNo() - 1, 0));
    ASSERT_TRUE(page.runCommand(QStringLiteral("acDelete")));
    EXPECT_EQ(tpFactorTree(*fb).size(), 3);
    fb->first();
    page.grFb->setCurrentIndex(page.model()->index(0, 0));
    EXPECT_THROW(page.runCommand(QStringLiteral("acPaste")), remote::ServerMethodError);
    m_tp->cdFb()->refresh();
    EXPECT_EQ(tpFactorTree(*fb).size(), 3);
}

TEST_F(TpEditors, PickerAddsFromThePlanPagesWithTheirNormsAndCaptions)
{
    QList<TpPickerRequest> asked;
    QStringList presses; // what the person adds in the picker, once per press
    tpProductPicker() = [&](const TpPickerRequest& r) {
        asked.append(r);
        for (const QString& code : presses)
            r.opener->addToBehandling(code);
        return QString();
    };
    TframeForsbehp trial(*m_tp);
    trial.initFrame(false);
    ClientDataSet* fb = m_tp->cdFb();
    QList<TpFbTreatment> tree = tpFactorTree(*fb);
    const TpFbTime time = tree.at(1).times.at(0);
    const int dose = time.doses.at(0).id;

    const struct {
        const char* action;
        const char* field;
        int id;
        QStringList codes;
        const char* caption;
    } cases[] = {
        {"acAddForsdos",
         "forsbehp_id",
         time.id,
         {QStringLiteral("050002"), QStringLiteral("050002")},
         "Tilføj behandlinger"},
        {"acAddSekmid", "forsdosp_id", dose, {QStringLiteral("020001")}, "Tilføj specifikationer"},
    };
    for (const auto& c : cases) {
        presses = c.codes;
        ASSERT_TRUE(fb->locate(QLatin1String(c.field), c.id));
        trial.grFb->setCurrentIndex(trial.model()->index(fb->recNo() - 1, 8));
        ASSERT_TRUE(trial.runCommand(QLatin1String(c.action)));
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.last().normType, TNormType::no01_06) << c.action;
        EXPECT_EQ(asked.last().caption, QString::fromUtf8(c.caption));
        EXPECT_FALSE(asked.last().editMode);
        EXPECT_EQ(asked.last().opener, static_cast<IProductPickerOpener*>(&trial));
    }
    tree = tpFactorTree(*fb);
    const TpFbTime after = tree.at(1).times.at(0);
    ASSERT_EQ(after.doses.size(), 3);
    EXPECT_EQ(after.doses.at(1).lsnnr, QStringLiteral("050002"));
    EXPECT_EQ(after.doses.at(2).lsnnr, QStringLiteral("050002"));
    ASSERT_EQ(after.doses.at(0).specs.size(), 3);
    EXPECT_EQ(after.doses.at(0).specs.at(2).lsnnr, QStringLiteral("020001"));

    // The basic treatments take products of norms 03 to 06, one row per press.
    TframeGrundbehp basic(*m_tp);
    basic.initFrame(false);
    const int before = m_tp->cdGrundbehp()->recordCount();
    presses = {QStringLiteral("060001"), QStringLiteral("030001")};
    ASSERT_TRUE(basic.runCommand(QStringLiteral("acAdd")));
    EXPECT_EQ(asked.last().normType, TNormType::no03_06);
    EXPECT_EQ(asked.last().caption, QStringLiteral("Tilføj grundbehandlinger"));
    EXPECT_EQ(m_tp->cdGrundbehp()->recordCount(), before + 2);
    ASSERT_TRUE(basic.validateFrame());
    EXPECT_EQ(serverRows(QStringLiteral("prvGrundbehp"), QStringLiteral("pPlanidId"), 4)->recordCount(), before + 2);
}

TEST_F(TpEditors, TreatmentGridShowsLevelNamesAttributeTextsAndProductNames)
{
    TframeForsbehp page(*m_tp);
    page.initFrame(false);
    ClientDataSet* fb = m_tp->cdFb();
    TpRowsModel* m = page.model();
    auto shown = [m](int row, const char* field) {
        return m->data(m->index(row, m->columnOf(QLatin1String(field))), Qt::DisplayRole).toString();
    };
    auto firstRowOf = [fb](int lednr) {
        for (int r = 0; r < fb->recordCount(); ++r)
            if (fb->valueAt(r, fb->fieldByName(QStringLiteral("LEDNR")).index()).toInt() == lednr) return r;
        return -1;
    };
    // The level's name by its factor: 1, 2, ... for the first; A, B, ... for the second.
    EXPECT_EQ(shown(firstRowOf(2), "Lednavn"), QStringLiteral("2"));
    const QString afpr = fb->valueAt(firstRowOf(1), fb->fieldByName(QStringLiteral("AFPRSTAT")).index()).toString();
    const QString optm = fb->valueAt(firstRowOf(1), fb->fieldByName(QStringLiteral("OPTMARK")).index()).toString();
    ASSERT_FALSE(afpr.isEmpty());
    // The attributes as their texts, not their codes.
    const QString attr = m_tp->getAfprStat(afpr) + m_tp->getOptMark(optm);
    EXPECT_FALSE(m_tp->getAfprStat(afpr).isEmpty());
    EXPECT_EQ(shown(firstRowOf(1), "ledAttr"), attr);
    EXPECT_NE(attr, afpr + QStringLiteral("/") + optm);
    // The plan's levels of a second factor (as a two-factor design shows them).
    fb->close();
    fb->params().paramByName(QStringLiteral("pFaknr")).setValue(2);
    fb->open();
    page.model()->refreshAll();
    ASSERT_GT(fb->recordCount(), 0);
    EXPECT_EQ(shown(firstRowOf(1), "Lednavn"), QStringLiteral("A"));
    EXPECT_EQ(shown(firstRowOf(2), "Lednavn"), QStringLiteral("B"));
    fb->close();
    fb->params().paramByName(QStringLiteral("pFaknr")).setValue(1);
    fb->open();
    page.model()->refreshAll();

    // Codes the plan's norms know show their names and units; others say which norm missed them.
    const QString n030001 = m_tp->cdNorm03_06()
                                ->lookup(QStringLiteral("lsnnr"), QStringLiteral("030001"), QStringLiteral("lsnnavn"))
                                .toString();
    ASSERT_FALSE(n030001.isEmpty());
    const QString v020001 = m_tp->cdNorm02()
                                ->lookup(QStringLiteral("lsnnr"), QStringLiteral("020001"), QStringLiteral("lsnbet"))
                                .toString();
    const int row = firstRowOf(2);
    const struct {
        const char* field;
        const char* code;
        const char* nameField;
        QString name;
        const char* unitField;
        QString unit;
    } cases[] = {
        {"forsdosp_lsnnr", "030001", "forsdosp_lsnnavn", n030001, "forsdosp_enhed", QStringLiteral("kg")},
        {"forsdosp_lsnnr", "039999", "forsdosp_lsnnavn", QStringLiteral("cdNorm03_06, 039999"), "forsdosp_enhed", {}},
        {"sekmidp_lsnnr", "020001", "sekmidp_lsnnavn", v020001, "sekmidp_enhed", {}},
        {"sekmidp_lsnnr", "029999", "sekmidp_lsnnavn", {}, "sekmidp_enhed", {}},
        {"AfgrNr", "019999", "ledAttr", attr + QStringLiteral("Afgrøde ikke fundet: 019999"), nullptr, {}},
    };
    for (const auto& c : cases) {
        fb->setRecNo(row + 1);
        fb->edit();
        fb->fieldByName(QLatin1String(c.field)).setAsString(QLatin1String(c.code));
        fb->post();
        if (QLatin1String(c.field) == QLatin1String("AfgrNr")) {
            // the attributes of the row's level
            fb->setRecNo(firstRowOf(1) + 1);
            fb->edit();
            fb->fieldByName(QStringLiteral("AfgrNr")).setAsString(QLatin1String(c.code));
            fb->post();
            EXPECT_EQ(shown(firstRowOf(1), c.nameField), c.name) << c.code;
            continue;
        }
        EXPECT_EQ(shown(row, c.nameField), c.name) << c.code;
        if (c.unitField) {
            EXPECT_EQ(shown(row, c.unitField), c.unit) << c.code;
        }
    }
    fb->cancelUpdates();
}

TEST_F(TpEditors, VarietyImportLeavesThePlansChangeMarkAsItWas)
{
    TframeForsbehp page(*m_tp);
    page.initFrame(false);
    TframeForsbehp::execDialog() = [](QDialog&) { return int(QDialog::Accepted); };
    for (const bool before : {true, false}) {
        m_tp->tpChanged = before;
        ASSERT_TRUE(page.runCommand(QStringLiteral("acSortImport")));
        EXPECT_EQ(m_tp->tpChanged, before);
    }
}
