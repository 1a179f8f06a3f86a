// A value still being typed when the register window closes is saved, as if
// the person had left the field first; one the field refuses keeps the window
// open with the text where it was typed. The same in the register's grids: a
// refused cell keeps its editor and nothing reaches the row. Offscreen, against
// a real server.
#include "AppServerProcess.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "ClientFolders.h"
#include "Config.h"
#include "DataGrid.h"
#include "DataSetError.h"
#include "DateEdit.h"
#include "ExceptProcessor.h"
#include "FieldGrid.h"
#include "FrameForsbeh.h"
#include "FrameGrundbeh.h"
#include "FrameUgeplan.h"
#include "GrundoplFrame.h"
#include "Guard.h"
#include "KeptChanges.h"
#include "KeptChangesWindow.h"
#include "LookupHandler.h"
#include "MaalparmFrame.h"
#include "MainWindow.h"
#include "NodeDataHandler.h"
#include "PageFrames.h"
#include "RecoveredChanges.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterKeptChanges.h"
#include "RegisterWindowFixture.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "TreatmentPicker.h"
#include "TypedDate.h"
#include "ValueDelegate.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace fennaro;

namespace {

class TypedValueKept : public fennaro::testing::RegisterWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startServer());
        TConfig::FreeInstance();
        startServices();
        refuseValuesAsTheProgramDoes();
    }

    // The register window of bent (unit 11, 2025) on trial 2 at a page, in his language or the one given.
    void openAt(int page, const QString& language = QString())
    {
        signIn(QStringLiteral("bent"), language);
        openWindow(fennaro::testing::kRegisterUnit11, QStringLiteral("2025"), true);
        ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
        m_w->pgcMain->setCurrentIndex(page);
        ASSERT_EQ(m_w->currentPage(), page);
    }

    // What a refused value leaves: its editor open with the text and the focus, and a message naming the text.
    void expectRefused(const QPointer<QWidget>& editor, const QString& shown, const QString& typed)
    {
        ASSERT_TRUE(editor) << "the editor of a refused value closed: " << typed.toStdString();
        EXPECT_FALSE(editor->isHidden()) << typed.toStdString();
        if (auto* e = qobject_cast<QLineEdit*>(editor.data())) {
            EXPECT_EQ(e->text(), shown);
        }
        EXPECT_TRUE(editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget())) << typed.toStdString();
        ASSERT_EQ(m_prompt.asked.size(), 1) << typed.toStdString();
        EXPECT_TRUE(m_prompt.asked[0].text.contains(shown)) << m_prompt.asked[0].text.toStdString();
    }

    static void keys(QWidget* w, const QString& text)
    {
        for (QChar ch : text) {
            QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &down);
        }
    }
};

} // namespace

TEST_F(TypedValueKept, ClosingTheWindowSavesTheValueStillInItsField)
{
    ASSERT_NO_FATAL_FAILURE(openAt(pgGrundopl));
    auto* g = static_cast<TframeGrundopl*>(m_w->frame(pgGrundopl));
    QLineEdit* easting = g->edEasting;
    ASSERT_TRUE(easting->isEnabled() && !easting->isReadOnly());

    // Letters in the number: the window stays, the text stays, nothing is stored.
    easting->setFocus();
    easting->selectAll();
    keys(easting, QStringLiteral("65432l"));
    EXPECT_FALSE(m_w->close());
    ASSERT_TRUE(m_w);
    EXPECT_EQ(easting->text(), QStringLiteral("65432l"));
    EXPECT_EQ(QApplication::focusWidget(), easting);
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_TRUE(m_prompt.asked.last().text.contains(QStringLiteral("65432l")))
        << m_prompt.asked.last().text.toStdString();
    EXPECT_EQ(server(QStringLiteral("select EASTING from kardex where id = 2")).toDouble(), 690100.0);

    // A number, closed without leaving the field: saved.
    easting->selectAll();
    keys(easting, QStringLiteral("654321"));
    m_prompt.asked.clear();
    EXPECT_TRUE(m_w->close());
    EXPECT_EQ(server(QStringLiteral("select EASTING from kardex where id = 2")).toDouble(), 654321.0);
    // Nothing about the value was asked: it was simply kept.
    for (const auto& a : m_prompt.asked)
        EXPECT_FALSE(a.text.contains(QStringLiteral("654321")) || a.text.contains(QStringLiteral("gyldig")))
            << a.text.toStdString();
}

// The auto-save sends the value still being typed, as if the person had left the field,
// but leaves the field as it was: the focus, the text and the cursor, so typing goes on.
// A text the field would refuse is left alone without a word; that save waits.
TEST_F(TypedValueKept, TheAutoSaveTakesTheValueStillInItsFieldAndLeavesTheFieldAlone)
{
    ASSERT_NO_FATAL_FAILURE(openAt(pgGrundopl));
    auto* g = static_cast<TframeGrundopl*>(m_w->frame(pgGrundopl));
    QLineEdit* easting = g->edEasting;
    TdtmMain* dtm = m_w->dtm();
    auto autoSave = [&] { // the auto-save mark is set and the keep-alive answers
        dtm->tmUpdateDataTimer();
        dtm->KeepAliveOk(m_dm.get());
    };
    const QString stored = QStringLiteral("select EASTING from kardex where id = 2");

    easting->setFocus();
    easting->selectAll();
    m_prompt.asked.clear();
    const struct {
        const char* typed; // keys, "\b" a backspace
        QString text;      // in the field afterwards
        double saved;      // on the server afterwards
        bool waiting;      // the save still waits
    } steps[] = {{"65432l", QStringLiteral("65432l"), 690100.0, true},
                 {"\b1", QStringLiteral("654321"), 654321.0, false},
                 {"9", QStringLiteral("6543219"), 6543219.0, false}};
    for (const auto& st : steps) {
        SCOPED_TRACE(st.typed);
        for (const char* c = st.typed; *c; ++c) {
            if (*c == '\b') {
                QKeyEvent bs(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
                QApplication::sendEvent(easting, &bs);
            } else {
                keys(easting, QString(QLatin1Char(*c)));
            }
        }
        autoSave();
        EXPECT_EQ(easting->text(), st.text);
        EXPECT_EQ(QApplication::focusWidget(), easting);
        EXPECT_EQ(easting->cursorPosition(), st.text.size());
        EXPECT_FALSE(easting->hasSelectedText());
        EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString() << " / "
                                              << m_prompt.asked.value(m_prompt.asked.size() - 1).text.toStdString();
        EXPECT_EQ(server(stored).toDouble(), st.saved);
        EXPECT_EQ(dtm->dataToUpdate(), st.waiting);
    }
}

// Changing trial while a value is still in a field of the page: by the navigator's buttons
// (which take no focus, so the field keeps it), or by the keyboard through the list page.
// The value is saved with the trial it was typed for.
TEST_F(TypedValueKept, ChangingTrialSavesTheValueStillInItsField)
{
    signIn(QStringLiteral("bent"));
    openWindow(fennaro::testing::kRegisterUnit11, QStringLiteral("2025"), true);
    auto* nav = m_w->findChild<QToolBar*>(QStringLiteral("navKardex"));
    ASSERT_TRUE(nav);
    ClientDataSet* k = m_w->dtm()->cdKardex();
    const struct {
        const char* how;
        const char* typed;
    } cases[] = {{"next button", "654321"}, {"list and arrow key", "654322"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        m_w->pgcMain->setCurrentIndex(pgList);
        ASSERT_TRUE(k->locate(QStringLiteral("id"), 2));
        ASSERT_FALSE(k->eof());
        m_w->pgcMain->setCurrentIndex(pgGrundopl);
        auto* g = static_cast<TframeGrundopl*>(m_w->frame(pgGrundopl));
        QLineEdit* easting = g->edEasting;
        easting->setFocus();
        easting->selectAll();
        keys(easting, QString::fromLatin1(c.typed));
        ASSERT_EQ(QApplication::focusWidget(), easting);
        m_prompt.asked.clear();
        if (QLatin1String(c.how) == QLatin1String("next button")) {
            nav->actions().at(2)->trigger();
        } else {
            // Ctrl+Tab and the like change the page; the list then takes the arrow key.
            m_w->pgcMain->setCurrentIndex(pgList);
            m_w->grForslist->setFocus();
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(m_w->grForslist, &down);
        }
        EXPECT_NE(k->fieldByName(QStringLiteral("id")).asInteger(), 2);
        EXPECT_EQ(server(QStringLiteral("select EASTING from kardex where id = 2")).toString(),
                  QString::fromLatin1(c.typed));
        for (const auto& a : m_prompt.asked) // nothing was asked about the value: it was simply kept
            EXPECT_FALSE(a.text.contains(QString::fromLatin1(c.typed)) || a.text.contains(QStringLiteral("gyldig")))
                << a.text.toStdString();
    }
}

// Ctrl+X typed in a field saves the shown page with the value still being typed, and cuts
// nothing: the text stays in the field and the clipboard is left as it was.
TEST_F(TypedValueKept, CtrlXTypedInAFieldSavesThePageAndCutsNothing)
{
    openAt(pgGrundopl);
    ASSERT_FALSE(HasFailure());
    auto* g = static_cast<TframeGrundopl*>(m_w->frame(pgGrundopl));
    QLineEdit* easting = g->edEasting;
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    easting->setFocus();
    easting->selectAll();
    keys(easting, QStringLiteral("654329"));
    easting->selectAll();
    QTest::keyClick(easting, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(server(QStringLiteral("select EASTING from kardex where id = 2")).toString(), QStringLiteral("654329"));
    EXPECT_EQ(easting->text(), QStringLiteral("654329"));
    EXPECT_EQ(QApplication::focusWidget(), easting);
    EXPECT_EQ(m_w->currentPage(), int(pgGrundopl));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

// Letters in a number and a date that does not exist, in a grid of the basic-treatment page:
// the editor stays with its text, the row and the server keep their value; a number is stored.
TEST_F(TypedValueKept, ARegisterGridCellKeepsARefusedValueInItsEditor)
{
    openAt(pgGrundbeh);
    auto* gb = static_cast<TframeGrundbeh*>(m_w->frame(pgGrundbeh));
    TFieldGrid* g = gb->grMarkbeh;
    dataset::ClientDataSet* m = m_w->dtm()->cdMarkbeh();
    ASSERT_GE(m->recordCount(), 1);
    const QModelIndex amount = g->model()->index(0, g->fieldModel()->columnOf(QStringLiteral("MGD")));
    const QModelIndex date = g->model()->index(0, g->fieldModel()->columnOf(QStringLiteral("DATO")));
    m->setRecNo(1);
    const QVariant id = m->fieldByName(QStringLiteral("id")).value();
    const QVariant amountBefore = m->fieldByName(QStringLiteral("MGD")).value();
    const QVariant dateBefore = m->fieldByName(QStringLiteral("DATO")).value();
    const auto stored = [&](const char* column) {
        return server(QStringLiteral("select %1 from markbeh where id = %2").arg(QLatin1String(column), id.toString()));
    };
    const QVariant serverAmount = stored("MGD");

    const struct {
        const char* typed;
        bool taken;
    } cases[] = {{"abc", false}, {"1e", false}, {"12x", false}, {"12", true}};
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        m_prompt.asked.clear();
        g->setFocus();
        g->setCurrentIndex(amount);
        g->edit(amount);
        QPointer<QWidget> editor = g->indexWidget(amount);
        auto* e = qobject_cast<QLineEdit*>(editor.data());
        ASSERT_TRUE(e);
        EXPECT_EQ(e->text(), QStringLiteral("1")) << "the editor opens with the stored number";
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, typed);
        QTest::keyClick(e, Qt::Key_Tab);
        m->setRecNo(1);
        if (c.taken) {
            EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
            EXPECT_EQ(m->fieldByName(QStringLiteral("MGD")).asFloat(), 12.0);
            ASSERT_TRUE(gb->validateFrame());
            EXPECT_EQ(stored("MGD").toDouble(), 12.0);
        } else {
            expectRefused(editor, typed, typed);
            EXPECT_EQ(m->fieldByName(QStringLiteral("MGD")).value(), amountBefore);
            EXPECT_EQ(m->state(), dataset::DataSetState::Browse);
            EXPECT_EQ(stored("MGD"), serverAmount);
            QTest::keyClick(e, Qt::Key_Escape); // given up, as a person would
            EXPECT_EQ(m->fieldByName(QStringLiteral("MGD")).value(), amountBefore);
        }
        EXPECT_TRUE(!editor || editor->isHidden());
    }

    // A date typed only in part is no date: the picker's own date does not reach the row.
    m_prompt.asked.clear();
    g->setFocus();
    g->setCurrentIndex(date);
    g->edit(date);
    QPointer<QWidget> editor = g->indexWidget(date);
    auto* de = qobject_cast<TDateEdit*>(editor.data());
    ASSERT_TRUE(de);
    de->setFocus();
    de->selectAll();
    QTest::keyClicks(de, QStringLiteral("31.02.2025"));
    ASSERT_FALSE(de->hasAcceptableInput()) << de->text().toStdString();
    const QString shown = de->text();
    QTest::keyClick(de, Qt::Key_Tab);
    expectRefused(editor, shown, shown);
    m->setRecNo(1);
    EXPECT_EQ(m->fieldByName(QStringLiteral("DATO")).value(), dateBefore);
    QTest::keyClick(de, Qt::Key_Escape);
    // Opened and left unchanged, a date cell writes nothing.
    const int changes = m->changeCount();
    g->edit(date);
    editor = g->indexWidget(date);
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(m->changeCount(), changes);
}

// Letters in a value cell of the measurement grid: the editor stays with its text, nothing reaches
// the row; a number is stored and saved.
TEST_F(TypedValueKept, AMeasurementCellKeepsARefusedValueInItsEditor)
{
    openAt(pgMaalparm);
    auto* mp = static_cast<TframeMaalparm*>(m_w->frame(pgMaalparm));
    QTreeWidgetItem* temp = mp->itemOfParm(11);
    ASSERT_TRUE(temp);
    mp->selectItems({temp});
    mp->flushGridLoad();
    dataset::ClientDataSet* g = m_w->dtm()->cdParcMaalGrid();
    ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), 4)); // still empty
    const dataset::Field* vf = mp->registry()->Items(0).ValueField;
    ASSERT_TRUE(g->fieldByName(vf->fieldName()).isNull());
    dataset::ClientDataSet* src = mp->registry()->Items(0).NodeSourceDataDataSet.get();
    const int changes = src->changeCount();
    auto* shown = static_cast<dataset::ClientDataSetModel*>(mp->grParcmaal->sourceModel());
    const QModelIndex cell = mp->grParcmaal->model()->index(g->recNo() - 1, shown->columnOf(vf->fieldName()));

    const struct {
        const char* typed;
        bool taken;
    } cases[] = {{"abc", false}, {"1..2", false}, {"17", true}};
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        m_prompt.asked.clear();
        mp->grParcmaal->setFocus();
        mp->grParcmaal->setCurrentIndex(cell);
        // Typed as a person does: the first key opens the editor.
        QTest::keyClicks(mp->grParcmaal, typed.left(1));
        QPointer<QWidget> editor = mp->grParcmaal->indexWidget(cell);
        auto* e = qobject_cast<QLineEdit*>(editor.data());
        ASSERT_TRUE(e);
        QTest::keyClicks(e, typed.mid(1));
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), 4));
        if (c.taken) {
            EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
            EXPECT_EQ(g->fieldByName(vf->fieldName()).asFloat(), 17.0);
        } else {
            expectRefused(editor, typed, typed);
            EXPECT_TRUE(g->fieldByName(vf->fieldName()).isNull());
            EXPECT_EQ(src->changeCount(), changes);
            QTest::keyClick(e, Qt::Key_Escape);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), 4));
            EXPECT_TRUE(g->fieldByName(vf->fieldName()).isNull());
        }
    }
    // Leaving the page saves what was taken.
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    EXPECT_DOUBLE_EQ(
        server(QStringLiteral("select VAERDI from parcmaal where maalparm_id = 11 and INTNR = 4")).toDouble(), 17.0);
}

// A value typed and left in its field (no Enter, no Tab) is sent by the auto-save on its own
// ticks: typing starts the auto-save's wait as an edit does (the value reaches no dataset until
// committed), the timer marks the save, and the keep-alive tick after it sends the value.
TEST_F(TypedValueKept, TheAutoSaveSendsAValueLeftInItsFieldOnItsTick)
{
    openAt(pgGrundopl);
    auto* g = static_cast<TframeGrundopl*>(m_w->frame(pgGrundopl));
    QLineEdit* easting = g->edEasting;
    auto* updateTimer = m_w->dtm()->findChild<QTimer*>(QStringLiteral("tmUpdateData"));
    ASSERT_TRUE(updateTimer);
    updateTimer->stop(); // no edit has begun
    const QString stored = QStringLiteral("select EASTING from kardex where id = 2");

    easting->setFocus();
    easting->selectAll();
    keys(easting, QStringLiteral("654321"));
    EXPECT_TRUE(updateTimer->isActive()) << "typing did not start the auto-save's wait";
    EXPECT_EQ(server(stored).toDouble(), 690100.0);

    // The ticks as the timers give them: the auto-save mark, then the keep-alive.
    QMetaObject::invokeMethod(updateTimer, "timeout");
    EXPECT_TRUE(m_w->dtm()->dataToUpdate());
    QMetaObject::invokeMethod(m_dm->tmKeepAlive(), "timeout");
    EXPECT_EQ(server(stored).toDouble(), 654321.0);
    EXPECT_FALSE(m_w->dtm()->dataToUpdate());
    // The field is left as it was, under the person's fingers.
    EXPECT_EQ(easting->text(), QStringLiteral("654321"));
    EXPECT_EQ(QApplication::focusWidget(), easting);
    for (const auto& asked : m_prompt.asked) // nothing was asked about the value
        EXPECT_FALSE(asked.text.contains(QStringLiteral("654321"))) << asked.text.toStdString();
}

// Every key pushes the auto-save back, both its wait and the keep-alive it rides on: a mark set while
// the person paused is taken back by the next key, so the keep-alive never sends a half-typed value.
TEST_F(TypedValueKept, EveryKeyPushesTheAutoSaveBack)
{
    openAt(pgGrundopl);
    auto* g = static_cast<TframeGrundopl*>(m_w->frame(pgGrundopl));
    QLineEdit* easting = g->edEasting;
    auto* updateTimer = m_w->dtm()->findChild<QTimer*>(QStringLiteral("tmUpdateData"));
    ASSERT_TRUE(updateTimer);
    updateTimer->stop();
    // Their time left read to the millisecond (long coarse timers keep it in whole seconds).
    updateTimer->setTimerType(Qt::PreciseTimer);
    m_dm->tmKeepAlive()->setTimerType(Qt::PreciseTimer);
    const QString stored = QStringLiteral("select EASTING from kardex where id = 2");

    easting->setFocus();
    easting->selectAll();
    keys(easting, QStringLiteral("690"));
    ASSERT_TRUE(updateTimer->isActive());
    // The wait runs on while the person pauses ...
    const int full = updateTimer->interval();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updateTimer->remainingTime() < full - 50; }, 20000));
    const int keepAliveLeft = m_dm->tmKeepAlive()->remainingTime();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_dm->tmKeepAlive()->remainingTime() < keepAliveLeft - 20; }, 20000));
    // ... and the next key starts it again.
    keys(easting, QStringLiteral("2"));
    EXPECT_GE(updateTimer->remainingTime(), full - 50) << "the key did not push the auto-save's wait back";
    EXPECT_GE(m_dm->tmKeepAlive()->remainingTime(), keepAliveLeft - 20) << "nor the keep-alive";

    // The mark set during a pause is taken back by the next key: the tick after it sends nothing.
    QMetaObject::invokeMethod(updateTimer, "timeout");
    ASSERT_TRUE(m_w->dtm()->dataToUpdate());
    keys(easting, QStringLiteral("3"));
    EXPECT_FALSE(m_w->dtm()->dataToUpdate());
    QMetaObject::invokeMethod(m_dm->tmKeepAlive(), "timeout");
    EXPECT_EQ(server(stored).toDouble(), 690100.0) << "a half-typed value was sent";
    keys(easting, QStringLiteral("3"));
    QMetaObject::invokeMethod(updateTimer, "timeout");
    QMetaObject::invokeMethod(m_dm->tmKeepAlive(), "timeout");
    EXPECT_EQ(server(stored).toDouble(), 690233.0);
    EXPECT_EQ(easting->text(), QStringLiteral("690233"));
}

// The trial list edits its own columns by the same rule: letters in the trial's own number stay in
// the editor and reach neither the row nor the server; a number is taken.
TEST_F(TypedValueKept, TheTrialListKeepsARefusedNumberInItsEditor)
{
    openAt(pgList);
    TwwDBGrid* grid = m_w->grForslist;
    grid->setVisible(true);
    auto* model = qobject_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
    ASSERT_TRUE(model);
    dataset::ClientDataSet* k = m_w->dtm()->cdKardex();
    const QVariant before = k->fieldByName(QStringLiteral("egetnr")).value();
    const QModelIndex cell = grid->model()->index(k->recNo() - 1, model->columnOf(QStringLiteral("egetnr")));
    ASSERT_TRUE(cell.flags() & Qt::ItemIsEditable);

    const struct {
        const char* typed;
        bool taken;
    } cases[] = {{"abc", false}, {"7x", false}, {"77", true}};
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        m_prompt.asked.clear();
        grid->setFocus();
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QPointer<QWidget> editor = grid->indexWidget(cell);
        auto* e = qobject_cast<QLineEdit*>(editor.data());
        ASSERT_TRUE(e);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, typed);
        QTest::keyClick(e, Qt::Key_Return);
        ASSERT_TRUE(k->locate(QStringLiteral("id"), 2));
        if (c.taken) {
            EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
            EXPECT_EQ(k->fieldByName(QStringLiteral("egetnr")).asInteger(), 77);
        } else {
            expectRefused(editor, typed, typed);
            EXPECT_EQ(k->fieldByName(QStringLiteral("egetnr")).value(), before);
            EXPECT_EQ(k->state(), dataset::DataSetState::Browse);
            QTest::keyClick(e, Qt::Key_Escape);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// A check box in a field grid writes as it is toggled: one the row refuses is told, stays as it was,
// and no exception leaves the grid.
TEST(FieldGridCheck, ACheckTheRowRefusesIsToldAndStaysAsItWas)
{
    ScriptedPrompt prompt;
    ScopedServices services{&prompt};
    dataset::ClientDataSet ds;
    ds.addField(QStringLiteral("H_NEDM"), remote::FieldType::String, 3);
    ds.createDataSet();
    ds.append();
    ds.fieldByName(QStringLiteral("H_NEDM")).setValue(QStringLiteral("Nej"));
    ds.post();
    ds.fieldByName(QStringLiteral("H_NEDM")).onValidate = [](dataset::Field&, const QVariant&) {
        throw dataset::DataSetError(QStringLiteral("Halmen kan ikke nedmuldes i dette år"));
    };
    TFieldGrid grid(&ds, {fieldCol(QStringLiteral("H_NEDM"), QStringLiteral("Halm"), 6, TFieldColumn::Check)});
    grid.show();
    const QModelIndex cell = grid.model()->index(0, 0);
    ASSERT_TRUE(cell.flags() & Qt::ItemIsUserCheckable);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QStyleOptionViewItem option;
    option.rect = grid.visualRect(cell);
    option.state = QStyle::State_Enabled;
    bool taken = false;
    EXPECT_NO_THROW(taken = grid.itemDelegate()->editorEvent(&space, grid.model(), option, cell));
    EXPECT_TRUE(taken);
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_TRUE(prompt.asked[0].text.contains(QStringLiteral("Halmen")));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("H_NEDM")).asString(), QStringLiteral("Nej"));
    EXPECT_EQ(ds.state(), dataset::DataSetState::Browse);
    EXPECT_EQ(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

// The same for a value left in a cell editor of the measurement grid (no Enter): the tick after
// the auto-save mark sends it, the editor stays open with it.
TEST_F(TypedValueKept, TheAutoSaveSendsAValueLeftInAMeasurementCellOnItsTick)
{
    openAt(pgMaalparm);
    auto* mp = static_cast<TframeMaalparm*>(m_w->frame(pgMaalparm));
    QTreeWidgetItem* temp = mp->itemOfParm(11);
    ASSERT_TRUE(temp);
    mp->selectItems({temp});
    mp->flushGridLoad();
    dataset::ClientDataSet* g = m_w->dtm()->cdParcMaalGrid();
    const dataset::Field* vf = mp->registry()->Items(0).ValueField;
    // A plot that holds a value already: changing it asks nothing (a first value asks for the
    // parameter's data, which a timed save never does; that waits for the person).
    int plot = 0;
    for (g->first(); !g->eof() && !plot; g->next())
        if (!g->fieldByName(vf->fieldName()).isNull()) plot = g->fieldByName(QStringLiteral("INTNR")).asInteger();
    ASSERT_GT(plot, 0);
    ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), plot));
    auto* shown = static_cast<dataset::ClientDataSetModel*>(mp->grParcmaal->sourceModel());
    const QModelIndex cell = mp->grParcmaal->model()->index(g->recNo() - 1, shown->columnOf(vf->fieldName()));
    auto* updateTimer = m_w->dtm()->findChild<QTimer*>(QStringLiteral("tmUpdateData"));
    ASSERT_TRUE(updateTimer);
    updateTimer->stop(); // no edit has begun
    const QString stored =
        QStringLiteral("select VAERDI from parcmaal where maalparm_id = 11 and INTNR = %1").arg(plot);

    mp->grParcmaal->setFocus();
    mp->grParcmaal->setCurrentIndex(cell);
    QTest::keyClicks(mp->grParcmaal, QStringLiteral("1")); // the first key opens the editor
    QPointer<QWidget> editor = mp->grParcmaal->indexWidget(cell);
    auto* e = qobject_cast<QLineEdit*>(editor.data());
    ASSERT_TRUE(e);
    QTest::keyClicks(e, QStringLiteral("7.5"));
    EXPECT_TRUE(updateTimer->isActive()) << "typing did not start the auto-save's wait";

    QMetaObject::invokeMethod(updateTimer, "timeout");
    QMetaObject::invokeMethod(m_dm->tmKeepAlive(), "timeout");
    EXPECT_DOUBLE_EQ(server(stored).toDouble(), 17.5);
    EXPECT_FALSE(m_w->dtm()->dataToUpdate());
    ASSERT_TRUE(editor);
    EXPECT_EQ(e->text(), QStringLiteral("17.5"));
}

namespace {

// A value typed into a grid cell by the keyboard (the editor opened with F2), taken with Return.
void typeCell(TFieldGrid* g, int row, const QString& field, const QString& typed)
{
    const QModelIndex i = g->model()->index(row, g->fieldModel()->columnOf(field));
    g->setFocus();
    g->setCurrentIndex(i);
    QTest::keyClick(g, Qt::Key_F2);
    QWidget* editor = g->indexWidget(i);
    ASSERT_NE(editor, nullptr) << field.toStdString();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
}

// A click on a sub-page's tab, as the person changes sub-page.
void clickTab(QTabWidget* tabs, int index)
{
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    ASSERT_EQ(tabs->currentIndex(), index);
}

} // namespace

// A value typed on a sub-page is saved when that sub-page is left for another: the sub-page left
// is the one saved, though the tab bar has moved on when the change is told.
TEST_F(TypedValueKept, LeavingASubPageSavesTheSubPageLeft)
{
    openAt(pgGrundbeh);
    // Basic treatments: an amount typed, then the five-year sub-page.
    auto* gb = static_cast<TframeGrundbeh*>(m_w->frame(pgGrundbeh));
    dataset::ClientDataSet* m = m_w->dtm()->cdMarkbeh();
    ASSERT_GE(m->recordCount(), 1);
    m->setRecNo(1);
    const QString markbeh = m->fieldByName(QStringLiteral("id")).asString();
    typeCell(gb->grMarkbeh, 0, QStringLiteral("MGD"), QStringLiteral("150"));
    clickTab(gb->pgcGrundbeh, 1);
    EXPECT_EQ(server(QStringLiteral("select MGD from markbeh where id = ") + markbeh).toDouble(), 150.0);
    EXPECT_EQ(m->changeCount(), 0);

    // Weekly plan: an activity's planned date typed on "Aktiviteter", then "Ugeplan".
    dataset::ClientDataSet* a = m_w->dtm()->cdAktivitet();
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    ASSERT_FALSE(a->isEmpty());
    const int activity = a->fieldByName(QStringLiteral("id")).asInteger();
    server(QStringLiteral("update aktivitet set Dato1 = null, Stadium1 = null, PlanStadium = null, PlanDato = null "
                          "where id = %1")
               .arg(activity));
    m_w->dtm()->refreshDataset(a);
    ASSERT_TRUE(a->locate(QStringLiteral("id"), activity));
    auto* up = static_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
    typeCell(up->grAktivitet, a->recNo() - 1, QStringLiteral("PlanDato"), QStringLiteral("15.04.2026"));
    m_prompt.asked.clear();
    clickTab(up->pgcUgePlan, 1);
    EXPECT_TRUE(server(QStringLiteral("select PlanDato from aktivitet where id = %1").arg(activity))
                    .toString()
                    .startsWith(QStringLiteral("2026-04-15")));
    EXPECT_EQ(a->changeCount(), 0);
}

// Trial 2, a pesticide row current, a fertiliser added through the picker: the product list then
// holds the new row's group, and its product cell opened with F2 and left with Tab writes nothing.
TEST_F(TypedValueKept, AProductCellLeftAloneKeepsTheProductChosenInThePicker)
{
    openAt(pgGrundbeh);
    auto* gb = static_cast<TframeGrundbeh*>(m_w->frame(pgGrundbeh));
    TFieldGrid* g = gb->grMarkbeh;
    dataset::ClientDataSet* m = m_w->dtm()->cdMarkbeh();
    const int product = g->fieldModel()->columnOf(QStringLiteral("lsnnavn"));
    ASSERT_TRUE(m->locate(QStringLiteral("LSNNR"), QStringLiteral("060001")));
    g->setFocus();
    g->setCurrentIndex(g->model()->index(m->recNo() - 1, product));
    setDialogRunner([](QDialog* d) {
        auto* picker = qobject_cast<TfrmNorm03_06*>(d);
        EXPECT_NE(picker, nullptr);
        if (!picker) return int(QDialog::Rejected);
        picker->activate(); // "Handelsgødning" first
        picker->add();
        return int(QDialog::Rejected);
    });
    m_w->action(QStringLiteral("acAdd"))->trigger();
    setDialogRunner({});
    const QString code = m->fieldByName(QStringLiteral("LSNNR")).asString();
    ASSERT_TRUE(code.startsWith(QStringLiteral("03"))) << code.toStdString();
    const QModelIndex cell = g->model()->index(m->recNo() - 1, product);
    ASSERT_EQ(g->currentIndex().row(), cell.row());
    const QString shown = cell.data().toString();
    g->setCurrentIndex(cell);
    QTest::keyClick(g, Qt::Key_F2);
    auto* cb = qobject_cast<QComboBox*>(g->indexWidget(cell));
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->currentText(), shown);
    for (int i = 1; i < cb->count(); ++i)
        EXPECT_TRUE(cb->itemData(i).toString().startsWith(QStringLiteral("03")))
            << cb->itemData(i).toString().toStdString();
    QTest::keyClick(cb, Qt::Key_Tab);
    ASSERT_TRUE(m->locate(QStringLiteral("LSNNR"), code));
    EXPECT_EQ(m->fieldByName(QStringLiteral("enhed")).isNull(), false);
    ASSERT_TRUE(gb->validateFrame());
    EXPECT_EQ(
        server(QStringLiteral("select count(*) from markbeh where kardex_id = 2 and LSNNR = '%1'").arg(code)).toInt(),
        1);
    EXPECT_EQ(
        server(QStringLiteral("select count(*) from markbeh where kardex_id = 2 and (LSNNR is null or LSNNR = '')"))
            .toInt(),
        0);
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
}

// "Tillad offentliggørelse af forsøg på hjemmeside" unticked on a trial whose stored value is ticked:
// the page is saved and read again with the box unticked, and the server keeps that.
TEST_F(TypedValueKept, UntickingPublicationIsSavedAndStaysUnticked)
{
    server(QStringLiteral("update kardex set offentlig = 1 where id = 2"));
    openAt(pgGrundopl);
    QCheckBox* box = static_cast<TframeGrundopl*>(m_w->frame(pgGrundopl))->cbOffentlig;
    ASSERT_TRUE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->height() / 2, box->height() / 2));
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(server(QStringLiteral("select offentlig from kardex where id = 2")).toInt(), 0);
    m_w->pgcMain->setCurrentIndex(pgList);
    EXPECT_EQ(server(QStringLiteral("select offentlig from kardex where id = 2")).toInt(), 0);
}

namespace {

enum class LostOn { BasicTreatments, TrialTreatments, Measurements, WeeklyPlan };
struct LostCase {
    LostOn page;
    const char* language; // the session's; "" for bent's own
    const char* typed;
    const char* kept;    // how the kept changes tell the value
    const char* restart; // the program's own first message
    const char* offer;   // the question at the person's next sign-in
    const char* title;   // the window that lists them
    const char* result;  // what the window says of the value once stored
    const char* stored;  // how many rows hold the value (one more once it is stored again)
};

class LostConnection : public TypedValueKept, public ::testing::WithParamInterface<LostCase> {};

} // namespace

// A value typed on a page, the server gone, one click that saves it (the next sub-page, another row,
// another parameter): the first message is the program's own, in the session's language, not the
// connection's; the program restarts; the value is kept under its trial (plan number and serial) and
// the row it was typed in.
TEST_P(LostConnection, OneClickAfterTheServerIsGoneKeepsTheValueAndRestarts)
{
    const LostCase c = GetParam();
    const int page = c.page == LostOn::BasicTreatments   ? pgGrundbeh
                     : c.page == LostOn::TrialTreatments ? pgForsbeh
                     : c.page == LostOn::Measurements    ? pgMaalparm
                                                         : pgUgeplan;
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    installRecoveryCollector();
    const auto unwire = qScopeGuard([] {
        TdtmCommon::recoveryCollector() = nullptr;
        setExceptionRouter({});
        ExceptHandling::reset();
    });
    const QString language = *c.language ? QString::fromUtf8(c.language) : QStringLiteral("da");
    if (page == pgUgeplan) {
        openAt(pgList, language);
        m_w->pgcMain->setTabVisible(pgUgeplan, true);
        m_w->pgcMain->setCurrentIndex(pgUgeplan);
        ASSERT_EQ(m_w->currentPage(), int(pgUgeplan));
    } else {
        openAt(page, language);
    }
    ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
    dataset::ClientDataSet* k = m_w->dtm()->cdKardex();
    const QString trial = k->fieldByName(QStringLiteral("PLANNR")).asString().trimmed() + u'-' +
                          k->fieldByName(QStringLiteral("LBNR")).asString().trimmed();
    const QString typed = QString::fromUtf8(c.typed);
    QString row; // the row as the window shows it, where the grid tells it
    switch (c.page) {
    case LostOn::BasicTreatments:
        typeCell(static_cast<TframeGrundbeh*>(m_w->frame(pgGrundbeh))->grMarkbeh, 0, QStringLiteral("MGD"), typed);
        break;
    case LostOn::TrialTreatments:
    case LostOn::WeeklyPlan: {
        TFieldGrid* g = c.page == LostOn::TrialTreatments
                            ? static_cast<TframeForsbeh*>(m_w->frame(pgForsbeh))->grFb
                            : static_cast<TframeUgeplan*>(m_w->frame(pgUgeplan))->grAktivitet;
        const QString field =
            c.page == LostOn::TrialTreatments ? QStringLiteral("forsdos_mgd") : QStringLiteral("UgeFlyt");
        if (c.page == LostOn::TrialTreatments) { // "Rediger behandlinger" opens the doses
            QCheckBox* edit = static_cast<TframeForsbeh*>(m_w->frame(pgForsbeh))->chkEditBehandlinger;
            QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(8, edit->height() / 2));
            ASSERT_TRUE(edit->isChecked());
        }
        const int column = g->fieldModel()->columnOf(field);
        ASSERT_GE(column, 0);
        // The first row whose cell takes a value.
        int at = 0;
        while (at < g->model()->rowCount() && !(g->model()->index(at, column).flags() & Qt::ItemIsEditable))
            ++at;
        ASSERT_LT(at, g->model()->rowCount());
        if (c.page == LostOn::WeeklyPlan) {
            typeCell(g, at, field, typed);
            break;
        }
        // The treatment's level as the grid shows it.
        const int level = g->fieldModel()->columnOf(QStringLiteral("lednavn"));
        row = QStringLiteral(", %1 %2").arg(g->model()->headerData(level, Qt::Horizontal).toString(),
                                            g->model()->index(at, level).data().toString().trimmed());
        // The treatments save each row as it is taken: the value is still in its editor.
        const QModelIndex i = g->model()->index(at, column);
        g->setFocus();
        g->setCurrentIndex(i);
        QTest::keyClick(g, Qt::Key_F2);
        QWidget* editor = g->indexWidget(i);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
        break;
    }
    case LostOn::Measurements: {
        auto* mp = static_cast<TframeMaalparm*>(m_w->frame(pgMaalparm));
        mp->selectItems({mp->itemOfParm(11)});
        mp->flushGridLoad();
        dataset::ClientDataSet* g = m_w->dtm()->cdParcMaalGrid();
        const dataset::Field* vf = mp->registry()->Items(0).ValueField;
        int plot = 0;
        for (g->first(); !g->eof() && !plot; g->next())
            if (!g->fieldByName(vf->fieldName()).isNull()) plot = g->fieldByName(QStringLiteral("INTNR")).asInteger();
        ASSERT_GT(plot, 0);
        ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), plot));
        auto* shown = static_cast<dataset::ClientDataSetModel*>(mp->grParcmaal->sourceModel());
        const QModelIndex cell = mp->grParcmaal->model()->index(g->recNo() - 1, shown->columnOf(vf->fieldName()));
        // The plot as the grid shows it: its "Parcel" and "Uden værn nr" columns.
        const int parcel = shown->columnOf(QStringLiteral("ParcnrRuteNr"));
        const int without = shown->columnOf(QStringLiteral("UdenVaernNr"));
        const QAbstractItemModel* m = mp->grParcmaal->model();
        row = QStringLiteral(", %1 %2, %3 %4: ")
                  .arg(m->headerData(parcel, Qt::Horizontal).toString(),
                       m->index(cell.row(), parcel).data().toString().trimmed(),
                       m->headerData(without, Qt::Horizontal).toString(),
                       m->index(cell.row(), without).data().toString().trimmed());
        mp->grParcmaal->setFocus();
        mp->grParcmaal->setCurrentIndex(cell);
        QTest::keyClicks(mp->grParcmaal, typed.left(1)); // the first key opens the editor
        auto* e = qobject_cast<QLineEdit*>(mp->grParcmaal->indexWidget(cell));
        ASSERT_TRUE(e);
        QTest::keyClicks(e, typed.mid(1));
        QTest::keyClick(e, Qt::Key_Return);
        break;
    }
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();

    m_server.kill();
    // One click that saves what the page holds: the next sub-page, another row, another parameter.
    const auto clickSubPage = [](QTabWidget* tabs) {
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
    };
    switch (c.page) {
    case LostOn::BasicTreatments:
        clickSubPage(static_cast<TframeGrundbeh*>(m_w->frame(pgGrundbeh))->pgcGrundbeh);
        break;
    case LostOn::WeeklyPlan:
        clickSubPage(static_cast<TframeUgeplan*>(m_w->frame(pgUgeplan))->pgcUgePlan);
        break;
    case LostOn::TrialTreatments: {
        TFieldGrid* g = static_cast<TframeForsbeh*>(m_w->frame(pgForsbeh))->grFb;
        const QModelIndex other = g->model()->index(g->currentIndex().row() + 1, g->currentIndex().column());
        ASSERT_TRUE(other.isValid());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->visualRect(other).center());
        break;
    }
    case LostOn::Measurements: {
        auto* mp = static_cast<TframeMaalparm*>(m_w->frame(pgMaalparm));
        QTreeWidgetItem* other = mp->itemOfParm(10);
        ASSERT_TRUE(other);
        QTest::mouseClick(mp->tvMaalparm->viewport(), Qt::LeftButton, Qt::NoModifier,
                          mp->tvMaalparm->visualItemRect(other).center());
        break;
    }
    }

    ASSERT_FALSE(m_prompt.asked.isEmpty()) << "the click said nothing";
    EXPECT_TRUE(m_prompt.asked[0].text.startsWith(QString::fromUtf8(c.restart)))
        << m_prompt.asked[0].text.toStdString();
    for (const auto& a : m_prompt.asked)
        EXPECT_FALSE(a.text.contains(QStringLiteral("127.0.0.1"))) << a.text.toStdString();
    EXPECT_TRUE(m_dm->RestartingPCVL());
    const QStringList kept = recoveredChangeFolders();
    ASSERT_EQ(kept.size(), 1);
    const QString listed = describeRecoveredChanges(kept[0]);
    QString line;
    for (const QString& l : listed.split(u'\n'))
        if (l.contains(QString::fromUtf8(c.kept))) line = l;
    ASSERT_FALSE(line.isEmpty()) << listed.toStdString();
    EXPECT_TRUE(line.contains(trial)) << line.toStdString();
    if (!row.isEmpty()) {
        EXPECT_TRUE(line.contains(row)) << line.toStdString();
    }

    // The program starts again on the same server. A second person signs in: nobody asks them about
    // the first person's changes, and the changes stay for their owner.
    closeWindow();
    ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
    ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
    registerRegisterKeptChanges();
    const auto unregister = qScopeGuard([] { registerKeptChangeSaver(QStringLiteral("rdmMidasServer"), {}); });
    QString title, result;
    bool stored = false;
    recoveredChangesShower() = [&](QDialog* d) {
        title = d->windowTitle();
        auto* w = qobject_cast<TfrmKeptChanges*>(d);
        ASSERT_TRUE(w);
        d->show();
        // One click on "Gem" stores every kept change through its page's save.
        QTest::mouseClick(w->btnGem, Qt::LeftButton, Qt::NoModifier, w->btnGem->rect().center());
        for (int i = 0; i < w->twChanges->topLevelItemCount(); ++i)
            if (w->twChanges->topLevelItem(i)->text(0).contains(QString::fromUtf8(c.kept)))
                result = w->twChanges->topLevelItem(i)->text(1);
        stored = !w->btnGem->isEnabled();
        d->reject();
    };
    const auto unshow = qScopeGuard([] { recoveredChangesShower() = nullptr; });
    signIn(QStringLiteral("carla"), language);
    m_prompt.asked.clear();
    offerRecoveredChanges();
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    EXPECT_TRUE(title.isEmpty());
    EXPECT_EQ(recoveredChangeFolders().size(), 1);

    // The first person back: asked after signing in, in the session's language; one click stores the
    // value, and the folder is not offered again.
    const int before = server(QString::fromUtf8(c.stored)).toInt();
    signIn(QStringLiteral("bent"), language);
    m_prompt.asked.clear();
    m_prompt.answers.enqueue(PromptButton::Yes);
    offerRecoveredChanges();
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked[0].text.startsWith(QString::fromUtf8(c.offer))) << m_prompt.asked[0].text.toStdString();
    EXPECT_EQ(title, QString::fromUtf8(c.title));
    EXPECT_EQ(result, QString::fromUtf8(c.result));
    EXPECT_TRUE(stored);
    EXPECT_EQ(server(QString::fromUtf8(c.stored)).toInt(), before + 1) << c.stored;
    EXPECT_TRUE(recoveredChangeFolders().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    EveryPage, LostConnection,
    ::testing::Values(
        LostCase{LostOn::BasicTreatments, "", "175", "→ 175", "Forbindelsen til serveren er afbrudt.",
                 "Forbindelsen til serveren blev afbrudt, før nogle ændringer var gemt.",
                 "Ændringer, der ikke blev gemt", "Gemt",
                 "SELECT count(*) FROM markbeh WHERE kardex_id = 2 AND MGD = 175"},
        LostCase{LostOn::TrialTreatments, "", "333", "→ 333", "Forbindelsen til serveren er afbrudt.",
                 "Forbindelsen til serveren blev afbrudt, før nogle ændringer var gemt.",
                 "Ændringer, der ikke blev gemt", "Gemt",
                 "SELECT count(*) FROM forsdos WHERE kardex_id = 2 AND mgd = 333"},
        LostCase{LostOn::Measurements, "", "17.5", "→ 17", "Forbindelsen til serveren er afbrudt.",
                 "Forbindelsen til serveren blev afbrudt, før nogle ændringer var gemt.",
                 "Ændringer, der ikke blev gemt", "Gemt",
                 "SELECT count(*) FROM parcmaal p JOIN maalparm m ON m.id = p.maalparm_id WHERE m.kardex_id = 2 "
                 "AND abs(p.VAERDI - 17.5) < 0.001"},
        LostCase{LostOn::WeeklyPlan, "", "2", "→ 2", "Forbindelsen til serveren er afbrudt.",
                 "Forbindelsen til serveren blev afbrudt, før nogle ændringer var gemt.",
                 "Ændringer, der ikke blev gemt", "Gemt",
                 "SELECT count(*) FROM aktivitet WHERE kardex_id = 2 AND UgeFlyt = 2"},
        LostCase{LostOn::TrialTreatments, "en", "333", "→ 333", "The connection to the server was lost.",
                 "The connection to the server was lost before some changes were saved.", "Changes that were not saved",
                 "Stored", "SELECT count(*) FROM forsdos WHERE kardex_id = 2 AND mgd = 333"}));
