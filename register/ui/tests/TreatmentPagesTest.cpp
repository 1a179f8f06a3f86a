// The product picker's opener protocol, the basic-treatments and trial-treatment pages,
// offscreen on real widgets against a real stand-in server; the flattened trial treatments
// saved back into their tables.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "Config.h"
#include "DateEdit.h"
#include "DlgEditLanguage.h"
#include "FbRows.h"
#include "FieldGrid.h"
#include "FrameForsbeh.h"
#include "FrameGrundbeh.h"
#include "FrameUgeplan.h"
#include "FrozenColumnsView.h"
#include "LookupHandler.h"
#include "MainWindow.h"
#include "PageSupport.h"
#include "Paths.h"
#include "Patience.h"
#include "PersonTyping.h"
#include "RadioGroup.h"
#include "ReconcileErrorForm.h"
#include "ReconcileHandler.h"
#include "ReconcileRecorder.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterPickerNorms.h"
#include "RegisterSteps.h"
#include "RegisterWindowFixture.h"
#include "ReportsFacade.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "TreatmentPagesFixture.h"
#include "TreatmentPicker.h"
#include "TypedDate.h"
#include "Utils.h"
#include "WeekPlan.h"

#include "SharedConnection.h"
#include "SocketConnection.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;
using fennaro::testing::TreatmentPages;

namespace {

// An opener that records what the picker hands it.
class RecordingOpener : public QObject, public IProductPickerOpener {
public:
    QStringList added;
    void addToBehandling(const QString& lsnnr) override { added << lsnnr; }
};

} // namespace

TEST_F(TreatmentPages, AddModeHandsEachChoiceToTheOpenerAndStaysOpen)
{
    TRegisterPickerNorms norms(m_w->dtm());
    RecordingOpener opener;
    TfrmNorm03_06 picker;
    picker.setDtm(&norms);
    picker.setNormType(TNormType::no03_06);
    picker.openedBy = &opener;
    picker.activate();
    ASSERT_EQ(picker.tabGroup->count(), 4);
    ASSERT_EQ(picker.group(), 2);
    // The first tab lists the commercial fertilisers of the host year only.
    ClientDataSet* p = picker.products();
    for (p->first(); !p->eof(); p->next())
        EXPECT_EQ(p->fieldByName(QStringLiteral("norm")).asString(), QStringLiteral("03"));
    p->first();
    const QString first = p->fieldByName(QStringLiteral("lsnnr")).asString();
    picker.add();
    p->next();
    picker.add();
    picker.add();
    ASSERT_EQ(opener.added.size(), 3);
    EXPECT_EQ(opener.added.first(), first);
    EXPECT_EQ(picker.result(), 0); // still open
    // A search selects the first name that starts with the text, in any case.
    picker.tabGroup->setCurrentIndex(2); // pesticides
    picker.edtFind->setText(QStringLiteral("ka"));
    emit picker.edtFind->textEdited(QStringLiteral("ka"));
    EXPECT_TRUE(p->fieldByName(QStringLiteral("lsnnavn")).asString().startsWith(QStringLiteral("Ka")));
}

// The picker shows all its tabs side by side, also with the six of the trial treatments.
TEST_F(TreatmentPages, ThePickerShowsEveryTabInFull)
{
    TRegisterPickerNorms norms(m_w->dtm());
    for (TNormType t : {TNormType::no03, TNormType::no03_06, TNormType::no01_06}) {
        TfrmNorm03_06 picker;
        picker.setDtm(&norms);
        picker.setNormType(t);
        picker.show();
        picker.activate();
        QCoreApplication::processEvents();
        for (int i = 0; i < picker.tabGroup->count(); ++i)
            EXPECT_TRUE(picker.tabGroup->rect().contains(picker.tabGroup->tabRect(i)))
                << picker.tabGroup->tabText(i).toStdString() << " of " << picker.tabGroup->count();
        picker.close();
    }
}

TEST_F(TreatmentPages, EditModeReturnsTheChoiceWithoutCallingTheOpener)
{
    TRegisterPickerNorms norms(m_w->dtm());
    RecordingOpener opener;
    TfrmNorm03_06 picker;
    picker.setDtm(&norms);
    picker.setNormType(TNormType::no01_06);
    picker.openedBy = &opener;
    picker.editmp = true;
    picker.selectedlsnnr = QStringLiteral("050002"); // a fungicide, group 2
    picker.activate();
    EXPECT_EQ(picker.group(), 4);
    EXPECT_EQ(picker.cbMiddelGruppe->currentData().toInt(), 2);
    EXPECT_EQ(picker.products()->fieldByName(QStringLiteral("lsnnr")).asString(), QStringLiteral("050002"));
    picker.products()->first();
    const QString chosen = picker.products()->fieldByName(QStringLiteral("lsnnr")).asString();
    picker.add();
    EXPECT_EQ(picker.result(), int(QDialog::Accepted));
    EXPECT_EQ(picker.selectedlsnnr, chosen);
    EXPECT_TRUE(opener.added.isEmpty());
}

TEST_F(TreatmentPages, AnOpenerWithoutTheAddOperationOnlyRecordsTheChoice)
{
    TRegisterPickerNorms norms(m_w->dtm());
    QObject plain;
    TfrmNorm03_06 picker;
    picker.setDtm(&norms);
    picker.setNormType(TNormType::no03);
    picker.openedBy = &plain;
    picker.activate();
    EXPECT_EQ(picker.tabGroup->count(), 1);
    picker.add();
    EXPECT_FALSE(picker.selectedlsnnr.isEmpty());
}

TEST_F(TreatmentPages, ThePickerAddsBasicTreatmentsThatTheServerKeeps)
{
    m_w->pgcMain->setCurrentIndex(pgGrundbeh);
    auto* gb = dynamic_cast<TframeGrundbeh*>(m_w->frame(pgGrundbeh));
    ASSERT_NE(gb, nullptr);
    ClientDataSet* m = m_w->dtm()->cdMarkbeh();
    const int before = m->recordCount();
    setDialogRunner([gb](QDialog* d) {
        auto* picker = qobject_cast<TfrmNorm03_06*>(d);
        EXPECT_NE(picker, nullptr);
        picker->activate();
        picker->add();
        picker->products()->next();
        picker->add();
        return int(QDialog::Rejected);
    });
    m_w->action(QStringLiteral("acAdd"))->trigger();
    EXPECT_EQ(m->recordCount(), before + 2);
    ASSERT_TRUE(gb->validateFrame());
    EXPECT_EQ(serverValue(QStringLiteral("SELECT count(*) FROM markbeh WHERE kardex_id = :k"), {2}).toInt(),
              before + 2);
    // Read-only columns are grey; the product is picked from a list.
    TFieldGridModel* model = gb->grMarkbeh->fieldModel();
    const int unit = model->columnOf(QStringLiteral("enhed")), dato = model->columnOf(QStringLiteral("DATO"));
    EXPECT_EQ(model->data(model->index(0, unit), Qt::BackgroundRole).value<QColor>(), QColor(0xF4, 0xF4, 0xF0));
    EXPECT_FALSE(model->data(model->index(0, dato), Qt::BackgroundRole).isValid());
    EXPECT_TRUE(model->flags(model->index(0, dato)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, unit)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, model->columnOf(QStringLiteral("lsnnavn")))) & Qt::ItemIsEditable);
}

// Approving the basic treatments and the trial treatments from the "Rediger" menu reaches the
// server and the window; withdrawing it does too.
TEST_F(TreatmentPages, ApprovingTreatmentsFromTheEditMenuIsSavedAndShown)
{
    struct Case {
        int page;
        const char* action;
        const char* field;
        const char* icon;
        const char* askApprove;
        const char* approvedTip;
    };
    const Case cases[] = {
        {pgGrundbeh, "acAcceptMarkbeh", "markbehOK", "MarkbehOKIcon", "Vil du godkende grundbehandlingerne ?",
         "Grundbehandlinger godkendt (tryk højre musetast, hvis du vil fjerne godkendelsen)"},
        {pgForsbeh, "acAcceptForsbeh", "forsbehOK", "ForsbehOKIcon", "Vil du godkende forsøgsbehandlingerne ?",
         "Forsøgsbehandlinger godkendt (tryk højre musetast, hvis du vil fjerne godkendelsen)"},
    };
    auto stored = [this](const char* field) {
        return serverValue(QStringLiteral("SELECT %1 FROM kardex WHERE id = :k").arg(QLatin1String(field)), {2})
            .toString();
    };
    // The item of the window's "Rediger" menu, as a person clicks it.
    auto clickEditItem = [this](const char* name) {
        QAction* cmd = m_w->action(QLatin1String(name));
        ASSERT_TRUE(m_w->mniEdit->actions().contains(cmd)) << name;
        ASSERT_TRUE(cmd->isEnabled()) << name;
        cmd->trigger();
        QCoreApplication::processEvents();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
        m_w->pgcMain->setCurrentIndex(c.page);
        ASSERT_EQ(stored(c.field), QStringLiteral("Nej"));
        m_prompt.answers.enqueue(PromptButton::Yes);
        clickEditItem(c.action);
        EXPECT_EQ(m_prompt.asked.last().text, QString::fromUtf8(c.askApprove));
        EXPECT_EQ(stored(c.field), QStringLiteral("Ja"));
        EXPECT_EQ(m_w->dtm()->cdKardex()->fieldByName(QLatin1String(c.icon)).asInteger(), 1);
        EXPECT_EQ(m_w->imPageStatus->toolTip(), QString::fromUtf8(c.approvedTip));
        // As the mark's hint says, the right mouse button on it offers the approval.
        emit m_w->imPageStatus->customContextMenuRequested(QPoint(4, 4));
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->actions().contains(m_w->action(QLatin1String(c.action))));
        popup->close();
        // Withdrawn again: the server holds "Nej" and the icon says so.
        m_prompt.answers.enqueue(PromptButton::Yes);
        clickEditItem(c.action);
        EXPECT_EQ(stored(c.field), QStringLiteral("Nej"));
        EXPECT_EQ(m_w->dtm()->cdKardex()->fieldByName(QLatin1String(c.icon)).asInteger(), 0);
        EXPECT_NE(m_w->imPageStatus->toolTip(), QString::fromUtf8(c.approvedTip));
    }
}

TEST_F(TreatmentPages, TheFiveYearFormIsMadeCopiedAndDeleted)
{
    m_w->pgcMain->setCurrentIndex(pgGrundbeh);
    auto* gb = dynamic_cast<TframeGrundbeh*>(m_w->frame(pgGrundbeh));
    gb->pgcGrundbeh->setCurrentIndex(1);
    EXPECT_FALSE(m_w->dtm()->cdOrg_stof()->isEmpty());
    m_w->action(QStringLiteral("acCopy"))->trigger();
    EXPECT_EQ(gb->copyorg_stofKardex_id, 2);
    // Trial 3 has a form of two years; pasting replaces it with trial 2's five.
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 3));
    m_w->pgcMain->setCurrentIndex(pgGrundbeh);
    gb->pgcGrundbeh->setCurrentIndex(1);
    m_prompt.answers.enqueue(PromptButton::Yes);
    m_w->action(QStringLiteral("acPaste"))->trigger();
    EXPECT_EQ(serverValue(QStringLiteral("SELECT count(*) FROM org_stof WHERE kardex_id = :k"), {3}).toInt(), 5);
    m_prompt.answers.enqueue(PromptButton::Yes);
    m_w->action(QStringLiteral("acDelete"))->trigger();
    EXPECT_EQ(serverValue(QStringLiteral("SELECT count(*) FROM org_stof WHERE kardex_id = :k"), {3}).toInt(), 0);
    m_w->action(QStringLiteral("acAdd"))->trigger();
    EXPECT_EQ(serverValue(QStringLiteral("SELECT min(AAR) || '-' || max(AAR) FROM org_stof WHERE kardex_id = :k"), {3})
                  .toString(),
              QStringLiteral("2021-2025"));
}

// The flattened rows go back into their tables: a date on a time, an amount on a dose, in one save.
TEST_F(TreatmentPages, TheFlattenedTreatmentRowsAreSavedIntoTheirTables)
{
    TdtmMain* d = m_w->dtm();
    ClientDataSet* fb = d->cdFb();
    fb->close();
    fb->paramByName(QStringLiteral("pKardexid")).setValue(2);
    fb->paramByName(QStringLiteral("pFaknr")).setValue(1);
    fb->open();
    // Level 2: time 1 with one dose, time 2 with one dose and a specification on levels 3 and 4.
    ASSERT_TRUE(fb->locate(QStringLiteral("forsbeh_id"), 204));
    EXPECT_EQ(fb->fieldByName(QStringLiteral("isFirstforsbeh_id")).asInteger(), 0);
    EXPECT_EQ(fb->fieldByName(QStringLiteral("isFirstforsdos_id")).asInteger(), 1);
    fb->edit();
    fb->fieldByName(QStringLiteral("DATO")).setValue(QDateTime(QDate(2025, 6, 3), QTime(0, 0)));
    fb->fieldByName(QStringLiteral("STADIUM")).setValue(QStringLiteral("55"));
    fb->fieldByName(QStringLiteral("forsdos_mgd")).setValue(0.75);
    fb->post();
    const bool saved = d->updateDataset(fb);
    for (const auto& a : m_prompt.asked)
        ADD_FAILURE() << a.text.toStdString();
    ASSERT_TRUE(saved);
    EXPECT_EQ(serverValue(QStringLiteral("SELECT STADIUM || ' ' || substr(DATO, 1, 10) FROM forsbeh WHERE id = 204"))
                  .toString(),
              QStringLiteral("55 2025-06-03"));
    EXPECT_DOUBLE_EQ(serverValue(QStringLiteral("SELECT mgd FROM forsdos WHERE forsbeh_id = 204")).toDouble(), 0.75);
    // A save over a time another user changed meanwhile is refused and changes nothing.
    fb->refresh();
    ASSERT_TRUE(fb->locate(QStringLiteral("forsbeh_id"), 204));
    serverValue(QStringLiteral("UPDATE forsbeh SET STADIUM = '59' WHERE id = 204"));
    fb->edit();
    fb->fieldByName(QStringLiteral("STADIUM")).setValue(QStringLiteral("61"));
    fb->fieldByName(QStringLiteral("forsdos_mgd")).setValue(1.5);
    fb->post();
    EXPECT_FALSE(d->updateDataset(fb));
    EXPECT_DOUBLE_EQ(serverValue(QStringLiteral("SELECT mgd FROM forsdos WHERE forsbeh_id = 204")).toDouble(), 0.75);
}

// Cancelling a new time deletes that time by the id the server gave it, never "the current" one.
TEST_F(TreatmentPages, ANewTimeIsDeletedByItsOwnId)
{
    remote::SharedConnection* con = m_w->dtm()->shConTovelund();
    const int before = serverValue(QStringLiteral("SELECT count(*) FROM forsbeh WHERE ledtxt_id = 202")).toInt();
    const int fresh = con->call(QStringLiteral("addForsbeh"), {202, QStringLiteral("C")}).toInt();
    EXPECT_GT(fresh, 0);
    EXPECT_EQ(serverValue(QStringLiteral("SELECT BEH_NR FROM forsbeh WHERE id = :id"), {fresh}).toInt(), 3);
    con->call(QStringLiteral("deleteForsbeh"), {fresh});
    EXPECT_EQ(serverValue(QStringLiteral("SELECT count(*) FROM forsbeh WHERE ledtxt_id = 202")).toInt(), before);
    // A time with a fertiliser sample stays.
    EXPECT_THROW(con->call(QStringLiteral("deleteForsbeh"), {201}), std::exception);
}

// The trial-treatment grid: which cells take edits and how they are painted, by row kind.
TEST_F(TreatmentPages, TheTreatmentGridEditsAndPaintsByRowKind)
{
    m_w->pgcMain->setCurrentIndex(pgForsbeh);
    auto* fb = dynamic_cast<TframeForsbeh*>(m_w->frame(pgForsbeh));
    ASSERT_NE(fb, nullptr);
    ASSERT_EQ(fb->tabFaktor->count(), 1);
    EXPECT_TRUE(fb->tabFaktor->tabText(0).startsWith(QStringLiteral("Faktor 1")));
    ClientDataSet* d = m_w->dtm()->cdFb();
    TFieldGridModel* model = fb->grFb->fieldModel();
    auto rowOf = [d](const char* field, int id) {
        EXPECT_TRUE(d->locate(QLatin1String(field), id)) << field << " " << id;
        return d->recNo() - 1;
    };
    auto cell = [model](int row, const char* field, int role) {
        return model->data(model->index(row, model->columnOf(QLatin1String(field))), role);
    };
    const QColor blank(0xF4, 0xF4, 0xF0), time(0xEE, 0xED, 0xEA), level(0xDB, 0xDC, 0xC0);
    // Level 1, time 1 with a dose: a level, time and dose row at once.
    const int first = rowOf("forsbeh_id", 201);
    EXPECT_TRUE(fb->cellEditable(first, QStringLiteral("ledAttr")));
    EXPECT_TRUE(fb->cellEditable(first, QStringLiteral("DATO")));
    EXPECT_FALSE(fb->cellEditable(first, QStringLiteral("behtid")));      // the plan's time ("L")
    EXPECT_FALSE(fb->cellEditable(first, QStringLiteral("forsdos_mgd"))); // "Rediger behandlinger" not ticked
    EXPECT_EQ(cell(first, "lednavn", Qt::BackgroundRole).value<QColor>(), level);
    EXPECT_EQ(cell(first, "BEH_NR", Qt::BackgroundRole).value<QColor>(), time);
    EXPECT_EQ(cell(first, "forsdos_mgd", Qt::ForegroundRole).value<QColor>(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(cell(first, "sekmid_mgd", Qt::BackgroundRole).value<QColor>(), blank);
    // A second time of the level: no level cells, an editable planned time.
    const int second = rowOf("forsbeh_id", 202);
    EXPECT_FALSE(fb->cellEditable(second, QStringLiteral("ledAttr")));
    EXPECT_EQ(cell(second, "lednavn", Qt::BackgroundRole).value<QColor>(), blank);
    EXPECT_EQ(cell(second, "lednavn", Qt::DisplayRole).toString(), QString());
    EXPECT_TRUE(fb->cellEditable(second, QStringLiteral("behtid")));
    // Ticking "Rediger behandlinger" opens doses and specifications; a specification row has no time cells.
    fb->chkEditBehandlinger->setChecked(true);
    EXPECT_TRUE(fb->cellEditable(first, QStringLiteral("forsdos_mgd")));
    EXPECT_FALSE(cell(first, "forsdos_mgd", Qt::BackgroundRole).isValid());
    const int spec = rowOf("forsbeh_id", 206);
    EXPECT_TRUE(fb->cellEditable(spec, QStringLiteral("sekmid_mgd")));
    EXPECT_TRUE(fb->cellEditable(spec, QStringLiteral("forsdos_lsnnavn")));
    EXPECT_FALSE(fb->cellEditable(spec, QStringLiteral("sekmid_enhed")));
    // A time marked as not carried out: an "X", no date or stage, grey doses.
    const int marked = rowOf("forsbeh_id", 216);
    EXPECT_EQ(cell(marked, "UDFOERT", Qt::DisplayRole).toString(), QStringLiteral("X"));
    EXPECT_EQ(cell(marked, "UDFOERT", Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(fb->cellEditable(marked, QStringLiteral("DATO")));
    EXPECT_FALSE(fb->cellEditable(marked, QStringLiteral("forsdos_mgd")));
    EXPECT_EQ(cell(marked, "forsdos_mgd", Qt::BackgroundRole).value<QColor>(), time);
    // Marking a time clears its date and stage; removing the mark asks nothing.
    rowOf("forsbeh_id", 203);
    m_prompt.answers.enqueue(PromptButton::Yes);
    m_w->action(QStringLiteral("acForsbehIkkeUdfoert"))->trigger();
    EXPECT_TRUE(d->fieldByName(QStringLiteral("DATO")).isNull());
    EXPECT_EQ(d->fieldByName(QStringLiteral("UDFOERT")).asString(), QStringLiteral("Nej"));
    const int asked = m_prompt.asked.size();
    m_w->action(QStringLiteral("acForsbehIkkeUdfoert"))->trigger();
    EXPECT_EQ(m_prompt.asked.size(), asked);
    EXPECT_EQ(d->fieldByName(QStringLiteral("UDFOERT")).asString(), QStringLiteral("Ja"));
    // Copying a date from a time without one says so and calls nothing.
    rowOf("forsbeh_id", 202);
    m_w->action(QStringLiteral("acCopyDateToBehtid"))->trigger();
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_TRUE(m_prompt.asked.last().text.contains(QStringLiteral("behandlingsdato")));
}

// A date that is no date typed into the treatment time's "Planlagt dato" and OK: the refusal names the
// field; "Annuller" then closes the dialog at once, without a second refusal, and nothing is stored.
TEST_F(TreatmentPages, ARefusedPlannedDateNamesItsFieldAndCancelStillCloses)
{
    using namespace fennaro::testing;
    m_w->pgcMain->setCurrentIndex(pgForsbeh);
    auto* fb = dynamic_cast<TframeForsbeh*>(m_w->frame(pgForsbeh));
    ASSERT_NE(fb, nullptr);
    ClientDataSet* d = m_w->dtm()->cdFb();
    ASSERT_TRUE(d->locate(QStringLiteral("forsbeh_id"), 204));
    const QVariant stored = serverValue(QStringLiteral("SELECT dato1 FROM forsbeh WHERE id = 204"));
    int result = -1;
    int refusals = 0;
    QString caption;
    bool visibleAfterCancel = true;
    setDialogRunner([&](QDialog* dlg) {
        auto* t = qobject_cast<TfrmBehtidEdit*>(dlg);
        EXPECT_NE(t, nullptr);
        if (!t) return int(QDialog::Rejected);
        t->show();
        QApplication::setActiveWindow(t);
        caption = t->findChild<QLabel*>(QStringLiteral("lblDato1"))->text();
        QTest::mouseClick(t->dtpDato1, Qt::LeftButton);
        EXPECT_TRUE(typeAsPerson({press(Qt::Key_A, Qt::ControlModifier), typed(QStringLiteral("31022026"))}));
        QTest::mouseClick(t->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        EXPECT_TRUE(t->isVisible()) << "OK took a date that is no date";
        refusals = int(m_prompt.asked.size());
        QTest::mouseClick(t->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
        visibleAfterCancel = t->isVisible();
        result = t->result();
        return result;
    });
    fb->editBehtid();
    setDialogRunner({});
    EXPECT_GE(refusals, 1);
    ASSERT_FALSE(caption.isEmpty());
    for (const auto& a : m_prompt.asked) {
        EXPECT_TRUE(a.text.contains(caption)) << a.text.toStdString(); // the field as the dialog names it
        EXPECT_TRUE(a.text.contains(QStringLiteral("31022026"))) << a.text.toStdString();
    }
    EXPECT_EQ(int(m_prompt.asked.size()), refusals) << "Annuller was refused";
    EXPECT_FALSE(visibleAfterCancel);
    EXPECT_EQ(result, int(QDialog::Rejected));
    EXPECT_EQ(serverValue(QStringLiteral("SELECT dato1 FROM forsbeh WHERE id = 204")), stored);
}

// A new time: OK keeps it with its planned stage; cancelling deletes that very time and no other.
TEST_F(TreatmentPages, ANewTimeFromThePageIsKeptOrDeletedByItsId)
{
    m_w->pgcMain->setCurrentIndex(pgForsbeh);
    auto* fb = dynamic_cast<TframeForsbeh*>(m_w->frame(pgForsbeh));
    ASSERT_NE(fb, nullptr);
    ClientDataSet* d = m_w->dtm()->cdFb();
    const QString count = QStringLiteral("SELECT count(*) FROM forsbeh WHERE ledtxt_id = 202");
    const int before = serverValue(count).toInt();
    ASSERT_TRUE(d->locate(QStringLiteral("forsbeh_id"), 203));
    int shownId = 0;
    setDialogRunner([&](QDialog* dlg) {
        EXPECT_NE(qobject_cast<TfrmBehtidEdit*>(dlg), nullptr);
        shownId = d->fieldByName(QStringLiteral("forsbeh_id")).asInteger();
        d->edit();
        d->fieldByName(QStringLiteral("stadium1")).setValue(QStringLiteral("31"));
        return int(QDialog::Rejected);
    });
    m_w->action(QStringLiteral("acAdd"))->trigger();
    EXPECT_GT(shownId, 216); // the dialog stood on the new time
    EXPECT_EQ(serverValue(count).toInt(), before);
    EXPECT_EQ(serverValue(QStringLiteral("SELECT count(*) FROM forsbeh WHERE id IN (203, 204)")).toInt(), 2);
    setDialogRunner([&](QDialog*) {
        shownId = d->fieldByName(QStringLiteral("forsbeh_id")).asInteger();
        d->edit();
        d->fieldByName(QStringLiteral("stadium1")).setValue(QStringLiteral("31"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(d->fieldByName(QStringLiteral("forsbeh_id")).asInteger(), 203); // back where the user was
    m_w->action(QStringLiteral("acAdd"))->trigger();

    EXPECT_EQ(serverValue(count).toInt(), before + 1);
    EXPECT_EQ(serverValue(QStringLiteral("SELECT stadium1 FROM forsbeh WHERE id = :id"), {shownId}).toString(),
              QStringLiteral("31"));
}

// The warning that the treatments follow another unit's plan shows while they are edited, for a
// trial of another unit's plan only.
TEST_F(TreatmentPages, EditingTreatmentsOfAnotherUnitsPlanWarns)
{
    const int year = m_w->cbHostaar->findText(QStringLiteral("2026"));
    ASSERT_GE(year, 0);
    m_w->cbHostaar->setCurrentIndex(year); // as the person picks it
    emit m_w->cbHostaar->activated(year);
    ASSERT_EQ(m_w->dtm()->hostaar(), QStringLiteral("2026"));
    auto* fb = dynamic_cast<TframeForsbeh*>(m_w->frame(pgForsbeh));
    ASSERT_NE(fb, nullptr);
    const struct {
        int trial;
        bool warned;
    } cases[] = {{6, true}, {5, false}}; // 6 follows unit 12's plan
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trial);
        m_w->pgcMain->setCurrentIndex(pgList);
        ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), c.trial));
        m_w->pgcMain->setCurrentIndex(pgForsbeh);
        ASSERT_EQ(m_w->currentPage(), int(pgForsbeh));
        EXPECT_FALSE(fb->lblAdvarFb1->isVisibleTo(m_w)) << "only while the treatments are edited";
        fb->chkEditBehandlinger->click();
        EXPECT_EQ(fb->lblAdvarFb1->isVisibleTo(m_w), c.warned);
        EXPECT_EQ(fb->lblAdvarFb2->isVisibleTo(m_w), c.warned);
        fb->chkEditBehandlinger->click();
    }
}

// The free text of a treatment time is written per language: the editor behind "..." offers every
// language, for a time just added and for one the demo made, and what is typed there is kept.
TEST_F(TreatmentPages, ATimesFreeTextIsWrittenInEveryLanguage)
{
    m_w->pgcMain->setCurrentIndex(pgForsbeh);
    ClientDataSet* d = m_w->dtm()->cdFb();
    ASSERT_TRUE(d->locate(QStringLiteral("forsbeh_id"), 203));
    auto* fb = dynamic_cast<TframeForsbeh*>(m_w->frame(pgForsbeh));
    ASSERT_NE(fb, nullptr);
    struct Seen {
        int time = 0;
        QStringList tabs;
    };
    // In the time's dialog: "..." opens the editor; in it the English text is typed and taken.
    auto writeEnglish = [&](Seen& seen) {
        setDialogRunner([&](QDialog* dlg) {
            if (auto* lang = qobject_cast<TdlgEditLanguage*>(dlg)) {
                lang->show();
                for (int i = 0; i < lang->tcLanguages()->count(); ++i)
                    seen.tabs << lang->tcLanguages()->tabText(i);
                const int en = int(seen.tabs.indexOf(QStringLiteral("en")));
                if (en < 0) return int(QDialog::Rejected);
                lang->tcLanguages()->setCurrentIndex(en);
                lang->EdtComment()->setFocus();
                QTest::keyClick(lang->EdtComment(), Qt::Key_A, Qt::ControlModifier); // over what it holds
                QTest::keyClicks(lang->EdtComment(), QStringLiteral("At emergence"));
                lang->btnOK()->click();
                return lang->result();
            }
            seen.time = d->fieldByName(QStringLiteral("forsbeh_id")).asInteger();
            auto* more = dlg->findChild<QPushButton*>(QStringLiteral("spbEditSupbeh"));
            EXPECT_NE(more, nullptr);
            if (more) more->click();
            return int(QDialog::Accepted);
        });
    };
    const QStringList all{QStringLiteral("da"), QStringLiteral("en"), QStringLiteral("no"), QStringLiteral("sv")};
    auto english = [this](int time) {
        return serverValue(QStringLiteral("SELECT supbeh FROM forsbeh_language WHERE forsbeh_id = :b AND languageid = "
                                          "'en'"),
                           {time})
            .toString();
    };

    Seen added;
    writeEnglish(added);
    m_w->action(QStringLiteral("acAdd"))->trigger();
    ASSERT_GT(added.time, 216);
    EXPECT_EQ(added.tabs, all);
    EXPECT_EQ(english(added.time), QStringLiteral("At emergence"));

    // A demo time whose planned time may be edited, opened from its cell's button.
    ASSERT_TRUE(d->locate(QStringLiteral("forsbeh_id"), 204));
    Seen demo;
    writeEnglish(demo);
    fb->editBehtid();
    setDialogRunner({});
    EXPECT_EQ(demo.time, 204);
    EXPECT_EQ(demo.tabs, all);
    EXPECT_EQ(english(204), QStringLiteral("At emergence"));
}

// The trial-treatment grid's header: each group one cell over its adjacent columns, a column
// without a group titled over the whole height; hiding a column narrows its group.
TEST_F(TreatmentPages, GroupHeadersSpanTheirColumns)
{
    m_w->pgcMain->setCurrentIndex(pgForsbeh);
    auto* fb = dynamic_cast<TframeForsbeh*>(m_w->frame(pgForsbeh));
    ASSERT_NE(fb, nullptr);
    TFieldGrid* g = fb->grFb;
    TGroupedHeader* h = g->groupedHeader();
    ASSERT_EQ(g->horizontalHeader(), h);
    TFieldGridModel* model = g->fieldModel();
    auto col = [model](const char* f) { return model->columnOf(QLatin1String(f)); };
    ASSERT_TRUE(h->hasGroups());
    EXPECT_GT(h->groupHeight(), 0);
    // Two title lines ("Ikke~udført") under the group row.
    EXPECT_GE(h->sizeHint().height(), h->groupHeight() + 2 * h->fontMetrics().height());
    EXPECT_TRUE(h->groupRect(col("lednavn")).isEmpty());
    EXPECT_TRUE(h->groupRect(col("UDFOERT")).isEmpty());
    const QRect time = h->groupRect(col("BEH_NR"));
    EXPECT_EQ(time, h->groupRect(col("behtid")));
    EXPECT_EQ(time.left(), h->sectionViewportPosition(col("BEH_NR")));
    EXPECT_EQ(time.width(), h->sectionSize(col("BEH_NR")) + h->sectionSize(col("behtid")));
    // "Udført" over date and stage is another cell than "Tidspunkt", though "Ikke udført" stands between.
    EXPECT_NE(h->groupRect(col("DATO")), time);
    const QRect dose = h->groupRect(col("forsdos_lsnnavn"));
    EXPECT_EQ(dose, h->groupRect(col("forsdos_enhed")));
    const int three = dose.width(), unit = h->sectionSize(col("forsdos_enhed"));
    g->setColumnHidden(col("forsdos_enhed"), true);
    EXPECT_EQ(h->groupRect(col("forsdos_mgd")).width(), three - unit);
    EXPECT_TRUE(h->groupRect(col("forsdos_enhed")).isEmpty());
    g->setColumnHidden(col("forsdos_enhed"), false);
    // The groups are translated with the page, and painted.
    EXPECT_EQ(g->column(col("sekmid_mgd")).groupName, QStringLiteral("Specificering af behandling"));
    const QImage shot = h->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // The weekly plan's activity grid groups its columns too.
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
    ASSERT_NE(up, nullptr);
    TGroupedHeader* ah = up->grAktivitet->groupedHeader();
    TFieldGridModel* am = up->grAktivitet->fieldModel();
    const QRect calc = ah->groupRect(am->columnOf(QStringLiteral("aarCal")));
    EXPECT_EQ(calc, ah->groupRect(am->columnOf(QStringLiteral("Stadium1DatoCal"))));
    EXPECT_TRUE(ah->groupRect(am->columnOf(QStringLiteral("UgeFlyt"))).isEmpty());
}

// Arrow keys in the trial-treatment grid go from time to time in the time columns and from dose
// to dose in the dose columns; typing in a time column is dropped unless on a time row; in the
// date editor the arrows end the edit as Enter does: the date goes to its own row, the cursor stays.
TEST_F(TreatmentPages, KeyboardMovesInTheTreatmentGrid)
{
    m_w->pgcMain->setCurrentIndex(pgForsbeh);
    auto* fb = dynamic_cast<TframeForsbeh*>(m_w->frame(pgForsbeh));
    ASSERT_NE(fb, nullptr);
    TFieldGrid* g = fb->grFb;
    ClientDataSet* d = m_w->dtm()->cdFb();
    TFieldGridModel* model = g->fieldModel();
    const int rows = model->rowCount();
    auto next = [d, rows](int from, int dir, bool (TFbRows::*kind)() const) {
        for (int r = from + dir; r >= 0 && r < rows; r += dir)
            if ((TFbRows(d, r).*kind)()) return r;
        return -1;
    };
    // A time row followed by rows of the same time, and a later time.
    int start = -1;
    for (int r = 0; r + 1 < rows && start < 0; ++r)
        if (TFbRows(d, r).isTimeRow() && !TFbRows(d, r + 1).isTimeRow() && next(r, 1, &TFbRows::isTimeRow) > 0)
            start = r;
    ASSERT_GE(start, 0);
    const int dato = model->columnOf(QStringLiteral("DATO"));
    g->setFocus();
    g->setCurrentIndex(g->model()->index(start, dato));
    key(g, Qt::Key_Down);
    const int nextTime = next(start, 1, &TFbRows::isTimeRow);
    EXPECT_EQ(g->currentIndex().row(), nextTime);
    EXPECT_EQ(d->recNo() - 1, nextTime); // the dataset follows
    key(g, Qt::Key_Up);
    EXPECT_EQ(g->currentIndex().row(), start);
    // Dose columns stop on dose rows.
    int doseStart = -1;
    for (int r = 0; r < rows && doseStart < 0; ++r)
        if (TFbRows(d, r).isDoseRow() && r + 1 < rows && !TFbRows(d, r + 1).isDoseRow() &&
            next(r, 1, &TFbRows::isDoseRow) > 0)
            doseStart = r;
    ASSERT_GE(doseStart, 0);
    const int mgd = model->columnOf(QStringLiteral("forsdos_mgd"));
    g->setCurrentIndex(g->model()->index(doseStart, mgd));
    key(g, Qt::Key_Down);
    EXPECT_EQ(g->currentIndex().row(), next(doseStart, 1, &TFbRows::isDoseRow));
    // Other columns move one row.
    const int spec = model->columnOf(QStringLiteral("sekmid_mgd"));
    g->setCurrentIndex(g->model()->index(start, spec));
    key(g, Qt::Key_Down);
    EXPECT_EQ(g->currentIndex().row(), start + 1);
    // Typing on a row of the time's doses opens nothing; on the time row it edits the date.
    g->setCurrentIndex(g->model()->index(start + 1, dato));
    key(g, Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(g->indexWidget(g->model()->index(start + 1, dato)), nullptr);
    g->setCurrentIndex(g->model()->index(start, dato));
    const QModelIndex cell = g->model()->index(start, dato);
    g->edit(cell);
    auto* editor = qobject_cast<TDateEdit*>(g->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->setDate(QDate(2025, 5, 17));
    const int dField = d->fieldByName(QStringLiteral("DATO")).index();
    const QVariant nextBefore = d->valueAt(nextTime, dField);
    key(editor, Qt::Key_Down);
    EXPECT_EQ(g->indexWidget(cell), nullptr); // the edit is ended, the key taken
    EXPECT_EQ(g->currentIndex().row(), start);
    EXPECT_EQ(d->recNo() - 1, start);
    EXPECT_EQ(d->valueAt(start, dField).toDate(), QDate(2025, 5, 17));
    EXPECT_EQ(d->valueAt(nextTime, dField), nextBefore);
    // The last time row: arrow down goes to the last row at most.
    const int lastTime = next(rows, -1, &TFbRows::isTimeRow);
    g->setCurrentIndex(g->model()->index(lastTime, dato));
    key(g, Qt::Key_Down);
    EXPECT_TRUE(g->currentIndex().row() == lastTime || g->currentIndex().row() == rows - 1);
}

// A date typed on a time is saved as soon as the row is left, by the keyboard or otherwise.
TEST_F(TreatmentPages, ARowLeftWithChangesIsSaved)
{
    m_w->pgcMain->setCurrentIndex(pgForsbeh);
    auto* fb = dynamic_cast<TframeForsbeh*>(m_w->frame(pgForsbeh));
    ASSERT_NE(fb, nullptr);
    TFieldGrid* g = fb->grFb;
    ClientDataSet* d = m_w->dtm()->cdFb();
    ASSERT_TRUE(d->locate(QStringLiteral("forsbeh_id"), 202));
    const int row = d->recNo() - 1;
    const QModelIndex cell = g->model()->index(row, g->fieldModel()->columnOf(QStringLiteral("DATO")));
    g->setFocus();
    g->setCurrentIndex(cell);
    ASSERT_TRUE(g->model()->setData(cell, QDate(2025, 5, 2)));
    EXPECT_TRUE(serverValue(QStringLiteral("SELECT DATO FROM forsbeh WHERE id = 202")).isNull());
    key(g, Qt::Key_Down);
    EXPECT_NE(g->currentIndex().row(), row);
    EXPECT_EQ(serverValue(QStringLiteral("SELECT substr(DATO, 1, 10) FROM forsbeh WHERE id = 202")).toString(),
              QStringLiteral("2025-05-02"));
    EXPECT_EQ(d->changeCount(), 0);
    EXPECT_TRUE(m_prompt.asked.isEmpty());
}

// The own text of an activity: typed, or taken from the unit's ready-made texts in the drop-down.
TEST_F(TreatmentPages, TheOwnTextDropDownOffersTheReadyMadeTexts)
{
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
    ASSERT_NE(up, nullptr);
    const int texts =
        serverValue(QStringLiteral("SELECT count(*) FROM aktivitet_tekster WHERE languageid = 'da'")).toInt();
    ASSERT_GT(texts, 1);
    EXPECT_EQ(up->aktivitetTekster().size(), texts);
    EXPECT_TRUE(up->aktivitetTekster().contains(QStringLiteral("Høst forsøget")));
    ClientDataSet* a = m_w->dtm()->cdAktivitet();
    ASSERT_FALSE(a->isEmpty());
    TFieldGrid* g = up->grAktivitet;
    const int col = g->fieldModel()->columnOf(QStringLiteral("Tekst"));
    const QModelIndex cell = g->model()->index(0, col);
    const int id = a->valueAt(0, a->fieldByName(QStringLiteral("id")).index()).toInt();
    g->setFocus();
    g->setCurrentIndex(cell);
    g->edit(cell);
    auto* cb = qobject_cast<QComboBox*>(g->indexWidget(cell));
    ASSERT_NE(cb, nullptr);
    EXPECT_TRUE(cb->isEditable());
    EXPECT_EQ(cb->count(), texts);
    cb->setCurrentIndex(cb->findText(QStringLiteral("Høst forsøget")));
    key(cb, Qt::Key_Return);
    QCoreApplication::processEvents(); // the grid commits and closes after the key
    EXPECT_EQ(g->indexWidget(cell), nullptr);
    ASSERT_TRUE(up->validateFrame());
    EXPECT_EQ(serverValue(QStringLiteral("SELECT Tekst FROM aktivitet WHERE id = :id"), {id}).toString(),
              QStringLiteral("Høst forsøget"));
    // A text of one's own, cut at 100 characters.
    ASSERT_TRUE(a->locate(QStringLiteral("id"), id));
    const QModelIndex again = g->model()->index(a->recNo() - 1, col);
    g->setCurrentIndex(again);
    g->edit(again);
    cb = qobject_cast<QComboBox*>(g->indexWidget(again));
    ASSERT_NE(cb, nullptr);
    cb->setEditText(QString(120, u'x'));
    key(cb, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(up->validateFrame());
    EXPECT_EQ(serverValue(QStringLiteral("SELECT length(Tekst) FROM aktivitet WHERE id = :id"), {id}).toInt(), 100);
}

// The basic treatments: the product list of a row holds its norm only; the date editor's arrows end
// the edit on its own row.
TEST_F(TreatmentPages, BasicTreatmentProductsAndDateArrows)
{
    m_w->pgcMain->setCurrentIndex(pgGrundbeh);
    auto* gb = dynamic_cast<TframeGrundbeh*>(m_w->frame(pgGrundbeh));
    ASSERT_NE(gb, nullptr);
    ClientDataSet* m = m_w->dtm()->cdMarkbeh();
    ASSERT_GE(m->recordCount(), 2);
    TFieldGrid* g = gb->grMarkbeh;
    TFieldGridModel* model = g->fieldModel();
    g->setFocus();
    // From the first move in the list on, the product list holds the current row's norm.
    const QModelIndex name = g->model()->index(0, model->columnOf(QStringLiteral("lsnnavn")));
    g->setCurrentIndex(name.siblingAtRow(1));
    g->setCurrentIndex(name);
    const QString norm = m->fieldByName(QStringLiteral("LSNNR")).asString().left(2);
    g->edit(name);
    auto* cb = qobject_cast<QComboBox*>(g->indexWidget(name));
    ASSERT_NE(cb, nullptr);
    ASSERT_GT(cb->count(), 1);
    for (int i = 1; i < cb->count(); ++i)
        EXPECT_TRUE(cb->itemData(i).toString().startsWith(norm)) << cb->itemData(i).toString().toStdString();
    // Another product of the list: the row takes its code, and shows its name.
    const int other = cb->currentIndex() == 1 ? 2 : 1;
    const QString code = cb->itemData(other).toString(), text = cb->itemText(other);
    cb->setCurrentIndex(other);
    key(cb, Qt::Key_Return);
    QCoreApplication::processEvents();
    m->setRecNo(1);
    EXPECT_EQ(m->fieldByName(QStringLiteral("LSNNR")).asString(), code);
    EXPECT_EQ(g->model()->data(name, Qt::DisplayRole).toString(), text);
    g->edit(name);
    cb = qobject_cast<QComboBox*>(g->indexWidget(name));
    ASSERT_NE(cb, nullptr);
    key(cb, Qt::Key_Escape);
    const QModelIndex date = g->model()->index(0, model->columnOf(QStringLiteral("DATO")));
    g->setCurrentIndex(date);
    const int mDato = m->fieldByName(QStringLiteral("DATO")).index();
    const QVariant secondBefore = m->valueAt(1, mDato);
    g->edit(date);
    auto* de = qobject_cast<TDateEdit*>(g->indexWidget(date));
    ASSERT_NE(de, nullptr);
    de->setDate(QDate(2020, 1, 1));
    key(de, Qt::Key_Down);
    EXPECT_EQ(g->indexWidget(date), nullptr);
    EXPECT_EQ(g->currentIndex().row(), 0);
    EXPECT_EQ(m->valueAt(0, mDato).toDate(), QDate(2020, 1, 1));
    EXPECT_EQ(m->valueAt(1, mDato), secondBefore);
}

namespace {

enum class DateArrowGrid { TreatmentTimes, BasicTreatments };
struct DateArrowCase {
    DateArrowGrid grid;
    Qt::Key arrow;
};

class DateArrowKeepsTyping : public TreatmentPages, public ::testing::WithParamInterface<DateArrowCase> {};

} // namespace

// A date typed into a date cell and an arrow: the key is taken and the cursor stays on its row. A
// date typed only in part is told as no date yet and stays in the editor to be finished; the whole
// date goes to its own row and is stored when the person leaves the page. No other row changes.
TEST_P(DateArrowKeepsTyping, TheTypedDateStaysOnItsRow)
{
    using namespace fennaro::testing;
    const DateArrowCase c = GetParam();
    const bool times = c.grid == DateArrowGrid::TreatmentTimes;
    const int pg = times ? pgForsbeh : pgGrundbeh;
    QApplication::setActiveWindow(m_w);
    QTabBar* bar = m_w->pgcMain->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pg).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(m_w->currentPage(), pg);
    TFieldGrid* g = nullptr;
    ClientDataSet* d = nullptr;
    int row = 0, id = 0;
    QString table;
    if (times) {
        auto* fb = dynamic_cast<TframeForsbeh*>(m_w->frame(pg));
        ASSERT_NE(fb, nullptr);
        g = fb->grFb;
        d = m_w->dtm()->cdFb();
        ASSERT_TRUE(d->locate(QStringLiteral("forsbeh_id"), 202)); // level 1's second time, no date yet
        row = d->recNo() - 1;
        id = 202;
        table = QStringLiteral("forsbeh");
    } else {
        auto* gb = dynamic_cast<TframeGrundbeh*>(m_w->frame(pg));
        ASSERT_NE(gb, nullptr);
        g = gb->grMarkbeh;
        d = m_w->dtm()->cdMarkbeh();
        ASSERT_GE(d->recordCount(), 2);
        id = d->valueAt(row, d->fieldByName(QStringLiteral("id")).index()).toInt();
        table = QStringLiteral("markbeh");
    }
    const QString countOfDate = QStringLiteral("SELECT count(*) FROM %1 WHERE DATO LIKE '2025-10-01%'").arg(table);
    ASSERT_EQ(serverValue(countOfDate).toInt(), 0);
    const int dato = d->fieldByName(QStringLiteral("DATO")).index();
    QVariantList others;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        others << d->valueAt(r, dato);
    const QModelIndex cell = g->model()->index(row, g->fieldModel()->columnOf(QStringLiteral("DATO")));
    g->scrollTo(cell);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
    ASSERT_EQ(g->currentIndex(), cell);
    m_prompt.asked.clear();

    // Half a date, then the arrow: told, kept in the editor, nothing moves.
    ASSERT_TRUE(typeAsPerson({typed(QStringLiteral("01102")), press(c.arrow)}));
    auto* editor = qobject_cast<TDateEdit*>(g->indexWidget(cell));
    ASSERT_NE(editor, nullptr) << "the half-typed date was dropped";
    EXPECT_EQ(editor->text(), QStringLiteral("01102"));
    EXPECT_EQ(g->currentIndex(), cell);
    EXPECT_EQ(d->recNo() - 1, row);
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("01102")))
        << m_prompt.asked.first().text.toStdString();

    // Finished and the arrow again: the date is its row's, the cursor still there.
    ASSERT_TRUE(typeAsPerson({typed(QStringLiteral("025")), press(c.arrow)}));
    EXPECT_EQ(g->indexWidget(cell), nullptr);
    EXPECT_EQ(g->currentIndex(), cell);
    EXPECT_EQ(d->recNo() - 1, row);
    EXPECT_EQ(d->valueAt(row, dato).toDate(), QDate(2025, 10, 1));
    EXPECT_EQ(m_prompt.asked.size(), 1);
    for (int r = 0; r < g->model()->rowCount(); ++r)
        if (r != row) {
            EXPECT_EQ(d->valueAt(r, dato), others.at(r)) << "row " << r;
        }

    // Leaving the page stores it on that row only.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pgList).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_w->currentPage(), int(pgList));
    EXPECT_EQ(
        serverValue(QStringLiteral("SELECT substr(DATO, 1, 10) FROM %1 WHERE id = :id").arg(table), {id}).toString(),
        QStringLiteral("2025-10-01"));
    EXPECT_EQ(serverValue(countOfDate).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(DateCells, DateArrowKeepsTyping,
                         ::testing::Values(DateArrowCase{DateArrowGrid::TreatmentTimes, Qt::Key_Down},
                                           DateArrowCase{DateArrowGrid::TreatmentTimes, Qt::Key_Up},
                                           DateArrowCase{DateArrowGrid::BasicTreatments, Qt::Key_Down},
                                           DateArrowCase{DateArrowGrid::BasicTreatments, Qt::Key_Up}),
                         [](const ::testing::TestParamInfo<DateArrowCase>& i) {
                             return std::string(i.param.grid == DateArrowGrid::TreatmentTimes ? "TreatmentTimes"
                                                                                              : "BasicTreatments") +
                                    (i.param.arrow == Qt::Key_Down ? "Down" : "Up");
                         });

// A click on a row of a grid, in a column that starts no edit.
void clickRow(TFieldGrid* g, int row, const QString& field, Qt::MouseButton b = Qt::LeftButton,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QModelIndex i = g->model()->index(row, g->fieldModel()->columnOf(field));
    QTest::mouseClick(g->viewport(), b, mods, g->visualRect(i).center());
}

// Ctrl and Shift clicks build a multi-selection of the basic treatments; other clicks end it,
// except a right click on a selected row. Delete then removes exactly those rows, in one save.
TEST_F(TreatmentPages, ClicksSelectBasicTreatmentsToDelete)
{
    m_w->pgcMain->setCurrentIndex(pgGrundbeh);
    auto* gb = dynamic_cast<TframeGrundbeh*>(m_w->frame(pgGrundbeh));
    ASSERT_NE(gb, nullptr);
    ClientDataSet* m = m_w->dtm()->cdMarkbeh();
    gb->addToBehandling(QStringLiteral("030001"));
    gb->addToBehandling(QStringLiteral("060001"));
    ASSERT_TRUE(gb->validateFrame());
    ASSERT_EQ(m->recordCount(), 4);
    TFieldGrid* g = gb->grMarkbeh;
    QCoreApplication::processEvents();
    const QString cell = QStringLiteral("enhed");
    clickRow(g, 0, cell);
    ASSERT_EQ(m->recNo(), 1);
    const auto Ctrl = Qt::ControlModifier, Shift = Qt::ShiftModifier, None = Qt::NoModifier;
    struct Step {
        int row;
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        QList<int> selected; // sorted; empty: multi-select off
    };
    const Step steps[] = {
        {2, Qt::LeftButton, Ctrl, {0, 2}},    // on: the current row first, then the clicked one
        {3, Qt::LeftButton, Ctrl, {0, 2, 3}}, // added
        {2, Qt::LeftButton, Ctrl, {0, 3}},    // taken away again
        {3, Qt::RightButton, None, {0, 3}},   // on a selected row: the popup acts on the selection
        {1, Qt::RightButton, None, {}},       // on another row: off
        {2, Qt::LeftButton, Shift, {1, 2}},   // from the current row to the clicked one
        {0, Qt::LeftButton, None, {}},        // a plain click: off
        {1, Qt::LeftButton, Shift, {0, 1}},   // on again
        {3, Qt::LeftButton, Shift, {0, 1, 2, 3}},
        {0, Qt::LeftButton, Ctrl, {1, 2, 3}},
        {2, Qt::RightButton, None, {1, 2, 3}},
    };
    for (const Step& s : steps) {
        clickRow(g, s.row, cell, s.button, s.mods);
        QList<int> rows = g->selectedRowList();
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, s.selected) << "click on row " << s.row;
        EXPECT_EQ(g->multiSelect(), !s.selected.isEmpty()) << "click on row " << s.row;
    }
    // Rows 1 to 3 go; row 0 stays, and the three are sent in one save.
    const int idField = m->fieldByName(QStringLiteral("id")).index();
    const int kept = m->valueAt(0, idField).toInt();
    int applies = 0, deletesSent = 0;
    const auto apply = m->afterApply;
    m->afterApply = [&](ClientDataSet& ds) {
        ++applies;
        if (apply) apply(ds);
    };
    const auto before = m->beforeDelete;
    m->beforeDelete = [&](ClientDataSet& ds) {
        EXPECT_EQ(applies, 0) << "saved before every row was deleted";
        ++deletesSent;
        if (before) before(ds);
    };
    m_prompt.answers.enqueue(PromptButton::Yes);
    m_w->action(QStringLiteral("acDelete"))->trigger();
    m->afterApply = apply;
    m->beforeDelete = before;
    EXPECT_EQ(deletesSent, 3);
    EXPECT_EQ(applies, 1);
    EXPECT_FALSE(g->multiSelect());
    EXPECT_EQ(serverValue(QStringLiteral("SELECT count(*) FROM markbeh WHERE kardex_id = :k"), {2}).toInt(), 1);
    EXPECT_EQ(serverValue(QStringLiteral("SELECT id FROM markbeh WHERE kardex_id = :k"), {2}).toInt(), kept);
    // Select all turns multi-select on over every row.
    m_w->action(QStringLiteral("acSelectAll"))->trigger();
    EXPECT_TRUE(g->multiSelect());
    EXPECT_EQ(g->selectedRowList(), QList<int>{0});
    // Multi-select on with no row left selected: the question, then the current row goes.
    g->clearSelection();
    ASSERT_TRUE(g->selectedRowList().isEmpty());
    m_prompt.answers.enqueue(PromptButton::Yes);
    m_w->action(QStringLiteral("acDelete"))->trigger();
    EXPECT_EQ(serverValue(QStringLiteral("SELECT count(*) FROM markbeh WHERE kardex_id = :k"), {2}).toInt(), 0);
}

// The date editor shows the short date format taken at start, and Tab leaves it for the next cell.
TEST_F(TreatmentPages, TheDateEditorTakesTheStartupFormatAndNoTabStop)
{
    m_w->pgcMain->setCurrentIndex(pgGrundbeh);
    auto* gb = dynamic_cast<TframeGrundbeh*>(m_w->frame(pgGrundbeh));
    ASSERT_NE(gb, nullptr);
    TFieldGrid* g = gb->grMarkbeh;
    const QString saved = Myshortdateformat;
    Myshortdateformat = QStringLiteral("yyyy/MM/dd");
    const QModelIndex date = g->model()->index(1, g->fieldModel()->columnOf(QStringLiteral("DATO")));
    g->setFocus();
    g->setCurrentIndex(date);
    g->edit(date);
    auto* de = qobject_cast<TDateEdit*>(g->indexWidget(date));
    Myshortdateformat = saved;
    ASSERT_NE(de, nullptr);
    // The editor shows the date the way a person types one: day first, the whole year.
    const QDate shown = m_w->dtm()->cdMarkbeh()->fieldByName(QStringLiteral("DATO")).value().toDate();
    EXPECT_EQ(de->text(), dataset::typedDateText(shown));
    EXPECT_FALSE(de->focusPolicy() & Qt::TabFocus);
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : de;
    QTest::keyClick(focus, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(g->indexWidget(date), nullptr);
    EXPECT_EQ(g->currentIndex().row(), 1);
    EXPECT_EQ(g->currentIndex().column(), date.column() + 1);
}

// The applications panel stands beside the current year row: after the form is made, and as
// the current year moves.
TEST_F(TreatmentPages, TheApplicationsPanelFollowsTheCurrentYear)
{
    m_w->resize(1280, 800);
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 3));
    m_w->pgcMain->setCurrentIndex(pgGrundbeh);
    auto* gb = dynamic_cast<TframeGrundbeh*>(m_w->frame(pgGrundbeh));
    ASSERT_NE(gb, nullptr);
    gb->pgcGrundbeh->setCurrentIndex(1);
    m_prompt.answers.enqueue(PromptButton::Yes);
    m_w->action(QStringLiteral("acDelete"))->trigger();
    ASSERT_TRUE(m_w->dtm()->cdOrg_stof()->isEmpty());
    EXPECT_FALSE(gb->pnOrg_st1->isVisible());
    EXPECT_TRUE(m_w->action(QStringLiteral("acAdd"))->isEnabled());
    EXPECT_FALSE(m_w->action(QStringLiteral("acDelete"))->isEnabled());
    gb->grOrg_stof->setFocus();
    QTest::keyClick(gb->grOrg_stof, Qt::Key_O, Qt::ControlModifier); // "Opret indtastningsskema"
    QCoreApplication::processEvents();
    TFieldGrid* years = gb->grOrg_stof;
    ASSERT_EQ(years->model()->rowCount(), 5);
    EXPECT_TRUE(gb->pnOrg_st1->isVisible());
    const int aar = years->fieldModel()->columnOf(QStringLiteral("AAR"));
    ASSERT_TRUE(years->currentIndex().isValid());
    EXPECT_EQ(gb->lblOrgAar->text(), years->model()->index(years->currentIndex().row(), aar).data().toString())
        << "the heading names the new form's current year";
    QWidget* tab = years->parentWidget();
    auto rowTop = [&](int row) {
        return years->viewport()->mapTo(tab, years->visualRect(years->model()->index(row, 0)).topLeft()).y();
    };
    auto panelTop = [&] { return gb->pnOrg_st1->mapTo(tab, QPoint(0, 0)).y(); };
    ASSERT_NE(years->visualRect(years->model()->index(0, 0)).height(), 16);
    EXPECT_EQ(panelTop(), rowTop(years->currentIndex().row()));
    for (int row : {3, 1, 4}) {
        clickRow(years, row, QStringLiteral("AAR"));
        QCoreApplication::processEvents();
        EXPECT_EQ(years->currentIndex().row(), row);
        EXPECT_EQ(panelTop(), rowTop(row)) << "row " << row;
        EXPECT_EQ(gb->lblOrgAar->text(), years->model()->index(row, aar).data().toString());
    }
}

// Month columns store the two-digit month and show it with its season.
TEST_F(TreatmentPages, MonthColumnsShowTheirSeason)
{
    m_w->pgcMain->setCurrentIndex(pgGrundbeh);
    auto* gb = dynamic_cast<TframeGrundbeh*>(m_w->frame(pgGrundbeh));
    ASSERT_NE(gb, nullptr);
    gb->pgcGrundbeh->setCurrentIndex(1);
    TFieldGrid* years = gb->grOrg_stof;
    const int aar = years->fieldModel()->columnOf(QStringLiteral("AAR"));
    const int plov = years->fieldModel()->columnOf(QStringLiteral("PLOVTID"));
    QMap<QString, QString> shown;
    for (int r = 0; r < years->model()->rowCount(); ++r)
        shown.insert(years->model()->index(r, aar).data().toString(), years->model()->index(r, plov).data().toString());
    EXPECT_EQ(shown.value(QStringLiteral("2025")), QStringLiteral("09-efterår"));
    EXPECT_EQ(shown.value(QStringLiteral("2023")), QStringLiteral("03-forår"));
    EXPECT_EQ(years->model()->index(0, plov).data(Qt::EditRole).toString().size(), 2); // the stored month
}

// A season's dates and a shared trial as people work them: dates typed with dots into the
// treatment time's "Planlagt dato" and the weekly plan's planned date reach the database as
// typed, and a trial treatment changed by two people is resolved with both values shown,
// merged and saved on the same click.
TEST_F(TreatmentPages, DatesTypedWithDotsAndATreatmentChangedByTwoPeopleAreKept)
{
    // The treatment time's planned date, typed in its dialog and taken with Enter.
    const int timeId = fennaro::testing::addTimeWithTypedDate(m_w, 203, QStringLiteral("15.06.2026"));
    ASSERT_GT(timeId, 0);
    EXPECT_TRUE(serverValue(QStringLiteral("SELECT dato1 FROM forsbeh WHERE id = ?"), {timeId})
                    .toString()
                    .startsWith(QStringLiteral("2026-06-15")));

    // The weekly plan's planned date of an activity that has no date or stage yet.
    ClientDataSet* a = m_w->dtm()->cdAktivitet();
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    ASSERT_FALSE(a->isEmpty());
    const int activity = fieldInt(a, "id");
    serverValue(QStringLiteral("UPDATE aktivitet SET Dato1 = NULL, Stadium1 = NULL, PlanStadium = NULL, PlanDato = "
                               "NULL WHERE id = ?"),
                {activity});
    m_prompt.asked.clear();
    fennaro::testing::typeWeeklyPlanDate(m_w, activity, QStringLiteral("15.06.2026"));
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    EXPECT_TRUE(serverValue(QStringLiteral("SELECT PlanDato FROM aktivitet WHERE id = ?"), {activity})
                    .toString()
                    .startsWith(QStringLiteral("2026-06-15")));

    // A trial treatment's stage changed by another person meanwhile, then by bent: the dialog shows
    // the stage as bent typed it and as the other person left it.
    fennaro::testing::ReconcileRecorder reconcile(QStringLiteral("rbMerge"));
    const QStringList shown = fennaro::testing::saveTreatmentOverAnotherPersonsChange(
        m_w, 203, QStringLiteral("STADIUM"), QStringLiteral("31"),
        [&] { serverValue(QStringLiteral("UPDATE forsbeh SET STADIUM = '32' WHERE id = 203")); }, reconcile);
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.at(0), QStringLiteral("31"));
    EXPECT_EQ(shown.at(2), QStringLiteral("32"));
    // Merged and saved on the same click: bent's stage stands, nothing waits.
    EXPECT_EQ(serverValue(QStringLiteral("SELECT STADIUM FROM forsbeh WHERE id = 203")).toString(),
              QStringLiteral("31"));
    EXPECT_EQ(m_w->dtm()->cdFb()->changeCount(), 0);
}

// The attribute panel of a treatment level: a value chosen there, then a click elsewhere in the window,
// closes the panel and stores the value (as OK does); a second open shows the stored value.
TEST_F(TreatmentPages, TheAttributePanelClosesAndSavesWhenThePersonClicksElsewhere)
{
    m_w->pgcMain->setCurrentIndex(pgForsbeh);
    auto* fb = dynamic_cast<TframeForsbeh*>(m_w->frame(pgForsbeh));
    ASSERT_NE(fb, nullptr);
    QApplication::setActiveWindow(m_w);
    ClientDataSet* d = m_w->dtm()->cdFb();
    ASSERT_TRUE(d->locate(QStringLiteral("forsbeh_id"), 201)); // the first row of level 201
    const int level = d->fieldByName(QStringLiteral("ledtxt_id")).asInteger();
    const QString stored = QStringLiteral("SELECT OPTMARK FROM ledtxt WHERE id = :id");
    ASSERT_TRUE(serverValue(stored, {level}).isNull());
    TFieldGridModel* model = fb->grFb->fieldModel();
    fb->grFb->setCurrentIndex(model->index(d->recNo() - 1, model->columnOf(QStringLiteral("ledAttr"))));
    fb->editAttributes();
    ASSERT_TRUE(fb->pnAttribut->isVisible());
    auto* opt = fb->pnAttribut->findChild<QComboBox*>(QStringLiteral("luOptmark"));
    ASSERT_NE(opt, nullptr);
    const int nopt = opt->findData(QStringLiteral("NOPT"), Qt::UserRole);
    const int choice = nopt >= 0 ? nopt : opt->count() - 1;
    ASSERT_GE(choice, 0);
    const QString shown = opt->itemText(choice);
    ASSERT_FALSE(shown.isEmpty());
    opt->setFocus();
    QTest::keyClicks(opt, shown); // typed in the list: the first item starting so is chosen
    ASSERT_EQ(opt->currentText(), shown);
    EXPECT_TRUE(serverValue(stored, {level}).isNull()); // nothing is sent while the panel is open

    // A click on another row of the grid.
    const QRect other = fb->grFb->visualRect(model->index(d->recNo() + 1, model->columnOf(QStringLiteral("DATO"))));
    QTest::mouseClick(fb->grFb->viewport(), Qt::LeftButton, {}, other.center());
    ASSERT_TRUE(QTest::qWaitFor([fb] { return !fb->pnAttribut->isVisible(); }, fennaro::testing::patientMs(5000)));
    const QString code = serverValue(stored, {level}).toString();
    EXPECT_FALSE(code.isEmpty());
    EXPECT_EQ(dtmCommon->getOptMark(code), shown);
    EXPECT_EQ(d->changeCount(), 0);

    // Clicking inside the panel keeps it open; OK closes it.
    ASSERT_TRUE(d->locate(QStringLiteral("ledtxt_id"), level));
    fb->grFb->setCurrentIndex(model->index(d->recNo() - 1, model->columnOf(QStringLiteral("ledAttr"))));
    fb->editAttributes();
    ASSERT_TRUE(fb->pnAttribut->isVisible());
    EXPECT_EQ(opt->currentText(), shown);
    auto* ok = fb->pnAttribut->findChild<QPushButton*>(QStringLiteral("btnAttributOK"));
    ASSERT_NE(ok, nullptr);
    opt->setFocus();
    ok->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(fb->pnAttribut->isVisible());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(fb->pnAttribut->isVisible());
}

// With "showid" the window's own debug labels carry the trial's and the note's ids, the window's size
// and the activity's id; no label of the window shows a key, in Danish or Swedish. Without the switch
// the labels are not shown.
TEST_F(TreatmentPages, TheShowidLabelsCarryValuesNeverAKey)
{
    for (const bool showid : {false, true}) {
        closeWindow();
        // The window's texts from the tables, in Danish and in Swedish.
        signIn(QStringLiteral("bent"), showid ? QStringLiteral("sv") : QStringLiteral("da"),
               showid ? QStringList{QStringLiteral("showid")} : QStringList{});
        m_w = new TfrmMain;
        m_w->show();
        m_w->tmStartupTimer();
        ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
        for (QLabel* l : {m_w->debug_kardexid, m_w->debug_lbNotatId, m_w->debug_lbSize})
            EXPECT_EQ(l->isVisibleTo(m_w), showid) << l->objectName().toStdString();
        auto noKeys = [this](const char* where) {
            for (const QLabel* l : m_w->findChildren<QLabel*>()) {
                if (!l->isVisibleTo(m_w)) continue;
                EXPECT_FALSE(l->text().contains(QStringLiteral(".caption")))
                    << where << ": " << l->objectName().toStdString() << " " << l->text().toStdString();
            }
        };
        noKeys("list");
        m_w->pgcMain->setTabVisible(pgUgeplan, true);
        m_w->pgcMain->setCurrentIndex(pgUgeplan);
        auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
        ASSERT_NE(up, nullptr);
        EXPECT_EQ(up->debugAktivitetID->isVisibleTo(m_w), showid);
        for (int sub : {0, 1, 2}) {
            up->pgcUgePlan->setCurrentIndex(sub);
            noKeys("weekly plan");
        }
        if (!showid) continue;
        // Swedish: the statuses, stored as Danish codes, are shown in Swedish on all three sub-pages.
        const QStringList swedish{QStringLiteral("Planerad"), QStringLiteral("Utförd")};
        TFieldGridModel* am = up->grAktivitet->fieldModel();
        ASSERT_GT(am->rowCount(), 0);
        for (int r = 0; r < am->rowCount(); ++r)
            EXPECT_TRUE(swedish.contains(am->data(am->index(r, am->columnOf(QStringLiteral("Status")))).toString()))
                << am->data(am->index(r, am->columnOf(QStringLiteral("Status")))).toString().toStdString();
        QStandardItemModel* t = up->totalModel();
        int shownStatuses = 0;
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 4; c < t->columnCount(); ++c) {
                const QString cell = t->item(r, c) ? t->item(r, c)->text() : QString();
                EXPECT_FALSE(cell.contains(QStringLiteral("Planlagt")) || cell.contains(QStringLiteral("Udført")))
                    << cell.toStdString();
                shownStatuses += cell.count(swedish.at(0)) + cell.count(swedish.at(1));
                // Done stays green, planned red or yellow, whatever the language.
                if (cell.contains(swedish.at(1))) {
                    EXPECT_EQ(t->item(r, c)->background().color(), QColor(0, 0xFF, 0)) << cell.toStdString();
                }
            }
        EXPECT_GT(shownStatuses, 0);
        EXPECT_EQ(m_w->debug_kardexid->text(), QStringLiteral("kardex_id: 2"));
        EXPECT_EQ(m_w->debug_lbSize->text(), QStringLiteral("%1x%2").arg(m_w->width()).arg(m_w->height()));
        m_w->resize(m_w->width() - 10, m_w->height());
        EXPECT_EQ(m_w->debug_lbSize->text(), QStringLiteral("%1x%2").arg(m_w->width()).arg(m_w->height()));
        up->pgcUgePlan->setCurrentIndex(0);
        ClientDataSet* a = m_w->dtm()->cdAktivitet();
        ASSERT_FALSE(a->isEmpty());
        a->last();
        EXPECT_EQ(up->debugAktivitetID->text(),
                  QStringLiteral("aktivitet_id: ") + a->fieldByName(QStringLiteral("id")).asString());
        m_w->pgcMain->setCurrentIndex(pgNotater);
        ClientDataSet* n = m_w->dtm()->cdNotater();
        ASSERT_TRUE(n->active());
        if (!n->isEmpty()) {
            n->last();
            EXPECT_EQ(m_w->debug_lbNotatId->text(),
                      QStringLiteral("notat_id: ") + n->fieldByName(QStringLiteral("id")).asString());
        }
        noKeys("notes");
    }
}
