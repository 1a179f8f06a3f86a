// The register window's measurement page offscreen against a real stand-in server: its grids
// match parameters by plot, its state follows the selected parameter and the year's lock, the
// parameter picker, values typed and saved, and the reconcile dialog of a refused save.
#include "AppServerProcess.h"
#include "ClientDataSetModel.h"
#include "ClientFolders.h"
#include "Config.h"
#include "DataGrid.h"
#include "DateEdit.h"
#include "FieldGrid.h"
#include "FoundationWiring.h"
#include "FrameUgeplan.h"
#include "KardexData.h"
#include "LookupHandler.h"
#include "MaalparmDialogs.h"
#include "MaalparmFrame.h"
#include "MainWindow.h"
#include "MainWindowFixture.h"
#include "NodeDataHandler.h"
#include "PageFrames.h"
#include "Paths.h"
#include "RadioGroup.h"
#include "ReadOnlyLook.h"
#include "ReconcileErrorForm.h"
#include "ReconcileHandler.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterWindowFixture.h"
#include "RemoteErrors.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "TreatmentPages.h"
#include "TrialList.h"
#include "TypedDate.h"
#include <QTimer>
#include <QTreeWidget>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;

using fennaro::testing::RegisterWindow;

// --- the measurement page ------------------------------------------------------------------

TEST_F(RegisterWindow, MeasurementGridsMatchParametersByPlotNotByPosition)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    TframeMaalparm* mp = openMaalparm(m_w, 2);
    ASSERT_EQ(mp->tvMaalparm->topLevelItemCount(), 3);
    // Protein and temperature of the third time: the temperatures come from the server in reverse plot order.
    QTreeWidgetItem* a = mp->itemOfParm(10);
    QTreeWidgetItem* b = mp->itemOfParm(11);
    ASSERT_TRUE(a && b);
    mp->selectItems({b, a});
    mp->flushGridLoad();
    ASSERT_EQ(mp->registry()->Count(), 2);
    ClientDataSet* g = m_w->dtm()->cdParcMaalGrid();
    ASSERT_EQ(g->recordCount(), 32 + 8) << "the plots and the field's guards";
    ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), 3));
    const QString temp = mp->registry()->Items(1).ValueField->fieldName();
    EXPECT_DOUBLE_EQ(g->fieldByName(temp).asFloat(), 14 + 3 % 6);
    ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), 4));
    EXPECT_TRUE(g->fieldByName(temp).isNull());
}

TEST_F(RegisterWindow, MeasurementActivationNeedsAnApprovedDesignAndApprovedValuesRefuseTyping)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    TframeMaalparm* mp = openMaalparm(m_w, 3); // design not approved
    QTreeWidgetItem* p = mp->itemOfParm(4);
    ASSERT_TRUE(p);
    mp->selectItems({p});
    EXPECT_FALSE(mp->doCreateMaaling());
    EXPECT_TRUE(askedText(QStringLiteral("design er godkendt")));
    m_w->dtm()->cdMaalparm()->refresh();
    ASSERT_TRUE(m_w->dtm()->cdMaalparm()->locate(QStringLiteral("id"), 4));
    EXPECT_EQ(m_w->dtm()->cdMaalparm()->fieldByName(QStringLiteral("MP_STATUS")).asInteger(), 0);

    mp = openMaalparm(m_w, 2);
    mp->selectItems({mp->itemOfParm(1)}); // approved
    mp->flushGridLoad();
    m_prompt.asked.clear();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    QApplication::sendEvent(mp->grParcmaal, &key);
    EXPECT_TRUE(askedText(QStringLiteral("godkendt")));
    // Emptying and pasting are commands of this page only.
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    EXPECT_FALSE(m_w->action(QStringLiteral("acNulstilMaalinger"))->isEnabled());
    EXPECT_FALSE(m_w->action(QStringLiteral("acPasteMaalingerFromClipboard"))->isEnabled());
}

TEST_F(RegisterWindow, MeasurementTimeDialogClearedDateIsEmpty)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    TfrmMaaltidEdit dlg(m_w->dtm()->cdNorm13(), m_w->dtm()->cdNorm08(), m_w);
    dlg.setDato1(QLocale().toString(QDate(2025, 8, 5), QLocale::ShortFormat));
    dlg.setStadium1(QStringLiteral("59"));
    dlg.dtpDato1->clearDate();
    dlg.accept();
    EXPECT_TRUE(dlg.dato1().isEmpty());
    EXPECT_EQ(dlg.stadium1(), QStringLiteral("59"));
    EXPECT_TRUE(dlg.lsnnr().isEmpty());
}

// --- the measurement page's states and a save the server refuses ------------------------------

namespace {
struct MpState {
    const char* what;
    int parm;            // node to select (0: the first time node)
    bool header;         // parameter panel shown
    bool values;         // value panel shown
    bool ikkeUdfoert;    // "Ikke udført" enabled
    bool date;           // measuring date enabled
    bool accept;         // acAcceptMaalinger
    bool nulstil;        // acNulstilMaalinger
    bool activate;       // acAddMaalinger
    bool changeMaalparm; // acChangeMaalparm
    bool beregnType;     // the calculation type may be changed
};

// A statement run on the server's database file, as another client or an administrator would.
void serverExec(const QString& dbPath, const QString& sql)
{
    const QString name = QStringLiteral("mainwindow-test");
    {
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        q.finish();
        db.close();
    }
}

TEST_F(RegisterWindow, RefreshOnTheStatisticsPageOfAListNowEmptyShowsTheList)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    ASSERT_FALSE(ids().isEmpty());
    m_w->pgcMain->setCurrentIndex(pgStatistik);
    ASSERT_EQ(m_w->currentPage(), int(pgStatistik));
    // Meanwhile every trial of the year went elsewhere.
    serverExec(m_server.dbPath(),
               QStringLiteral("UPDATE kardex SET HOSTAAR = '1990' WHERE Tvk_Nr = 11 AND HOSTAAR = '2025'"));
    m_w->action(QStringLiteral("acRefreshData"))->trigger();
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_EQ(m_w->currentPage(), int(pgList));
    EXPECT_EQ(m_w->pgcMain->currentIndex(), int(pgList));
}

// A value read straight from the server's database file.
QVariant serverRead(const QString& dbPath, const QString& sql)
{
    const QString name = QStringLiteral("mainwindow-test");
    QVariant out;
    {
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath);
        if (!db.isOpen()) db.open();
        QSqlQuery q(db);
        if (q.exec(sql) && q.next()) out = q.value(0);
        q.finish();
        db.close();
    }
    return out;
}

} // namespace

TEST_F(RegisterWindow, MeasurementPageStateFollowsTheSelectedParameter)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    TframeMaalparm* mp = openMaalparm(m_w, 2);
    const MpState cases[] = {
        // what                         parm header values ikke  date  accept nulst activ change btype
        {"a measurement time", 0, false, false, false, false, false, false, false, false, false},
        {"activated plot parameter", 11, true, true, true, true, true, true, false, true, true},
        {"approved parameter", 1, true, true, false, false, false, false, false, false, true},
        {"created, not activated", 12, false, false, true, true, false, false, true, true, true},
        {"not carried out, approved", 13, true, false, false, false, false, false, false, false, false},
        {"activated trial parameter", 3, true, true, true, true, true, true, false, true, false},
    };
    auto on = [this](const char* a) { return m_w->action(QLatin1String(a))->isEnabled(); };
    for (const MpState& c : cases) {
        SCOPED_TRACE(c.what);
        QTreeWidgetItem* it = c.parm ? mp->itemOfParm(c.parm) : mp->tvMaalparm->topLevelItem(0);
        ASSERT_TRUE(it);
        mp->selectItems({it});
        mp->flushGridLoad();
        const TMp* node = mp->nodeMp(it);
        ASSERT_TRUE(node);
        // A parameter that is approved shows its header only when it is activated.
        EXPECT_EQ(mp->pnMaalparm->isVisibleTo(mp), c.header);
        EXPECT_EQ(mp->pnMaalinger->isVisibleTo(mp), c.values);
        // The double-click hint belongs to a measurement time, not to a parameter.
        EXPECT_EQ(mp->lbMaalparmAddMessage->isVisibleTo(mp), c.parm == 0);
        EXPECT_EQ(mp->chIkkeUdfoert->isEnabled(), c.ikkeUdfoert);
        EXPECT_EQ(mp->edMpDate->isEnabled(), c.date);
        EXPECT_EQ(on("acAcceptMaalinger"), c.accept);
        EXPECT_EQ(on("acNulstilMaalinger"), c.nulstil);
        EXPECT_EQ(on("acAddMaalinger"), c.activate);
        EXPECT_EQ(on("acChangeMaalparm"), c.changeMaalparm);
        EXPECT_EQ(mp->cbBeregnTypeId->isEnabled(), c.beregnType);
        EXPECT_EQ(on("acAddMaaltid"), true);
        EXPECT_EQ(on("acCopy"), c.parm != 0);
    }
    // Time 10 has parameters: it can be changed (origin C) but not deleted.
    mp->selectItems({mp->itemOfTime(10)});
    EXPECT_TRUE(on("acChangeMaaltid"));
    EXPECT_FALSE(on("acDeleteMaaltid"));
    // The planned time (origin P) can be neither.
    mp->selectItems({mp->itemOfTime(1)});
    EXPECT_FALSE(on("acChangeMaaltid"));

    // Two alike plot parameters stay selected together: two value columns, no calculation type.
    mp->selectItems({mp->itemOfParm(10), mp->itemOfParm(11)});
    mp->flushGridLoad();
    EXPECT_EQ(mp->tvMaalparm->selectedItems().size(), 2);
    EXPECT_EQ(mp->registry()->Count(), 2);
    EXPECT_FALSE(mp->cbBeregnTypeId->isEnabled());
    EXPECT_FALSE(mp->pnBeregnType->isVisibleTo(mp));
    // A created parameter does not go with an activated one: only the focused node stays.
    mp->selectItems({mp->itemOfParm(11), mp->itemOfParm(12)});
    EXPECT_EQ(mp->tvMaalparm->selectedItems(), QList<QTreeWidgetItem*>{mp->itemOfParm(12)});

    // Copying arms pasting; on the copied parameter itself pasting with values stays off.
    mp->selectItems({mp->itemOfParm(11)});
    EXPECT_FALSE(on("acPaste"));
    // Rediger holds the paste item as the tree's menu does: it opens only with something copied.
    auto editPaste = [this]() -> QAction* {
        for (QAction* a : m_w->mniEdit->actions())
            if (a->menu() && a->text() == m_w->action(QStringLiteral("acPaste"))->text()) return a;
        return nullptr;
    };
    ASSERT_TRUE(editPaste());
    EXPECT_FALSE(editPaste()->isEnabled());
    mp->copyMaalparm();
    EXPECT_TRUE(on("acPaste"));
    EXPECT_TRUE(editPaste()->isEnabled());
    EXPECT_FALSE(on("acPasteMpExlsMaalinger"));
    mp->selectItems({mp->itemOfParm(10)});
    EXPECT_TRUE(on("acPasteMpExlsMaalinger"));
}

TEST_F(RegisterWindow, MeasurementPageIsReadOnlyForAClosedYearAndForReadingRoles)
{
    struct Case {
        const char* user;
        const char* unit;
        const char* year;
        int trial, parm;
    };
    const Case cases[] = {
        {"carla", "12, Planteavl Fyn og Jylland", "2024", 7, 15}, // a year before the first editable one
        {"anna", "11, Landsforsøg Sjælland", "2025", 2, 11},      // a role that only reads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        open(QLatin1String(c.user), QString::fromUtf8(c.unit), QLatin1String(c.year));
        TframeMaalparm* mp = openMaalparm(m_w, c.trial);
        ASSERT_TRUE(m_w->dtm()->readOnlyState());
        QTreeWidgetItem* it = mp->itemOfParm(c.parm);
        ASSERT_TRUE(it);
        mp->selectItems({it});
        mp->flushGridLoad();
        EXPECT_TRUE(mp->pnMaalinger->isVisibleTo(mp));
        for (const char* a : {"acAddMaaltid", "acAdd", "acChangeMaalparm", "acDelete", "acAcceptMaalinger",
                              "acNulstilMaalinger", "acAddMaalinger", "acPasteMaalingerFromClipboard"})
            EXPECT_FALSE(m_w->action(QLatin1String(a))->isEnabled()) << a;
        EXPECT_FALSE(mp->chIkkeUdfoert->isEnabled());
        EXPECT_FALSE(mp->chGodkendt->isEnabled());
        EXPECT_FALSE(mp->edMpDate->isEnabled());
        EXPECT_FALSE(mp->cbBeregnTypeId->isEnabled());
        // A double click does nothing, and typing is refused without a message.
        m_prompt.asked.clear();
        EXPECT_FALSE(mp->doCreateMaaling());
        QKeyEvent key(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
        QApplication::sendEvent(mp->grParcmaal, &key);
        EXPECT_TRUE(m_prompt.asked.isEmpty());
        EXPECT_EQ(m_w->dtm()->cdParcMaalGrid()->state(), dataset::DataSetState::Browse);
    }
}

TEST_F(RegisterWindow, MeasurementSaveTheServerRefusesIsReportedAndKeepsTheTypedValue)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    TframeMaalparm* mp = openMaalparm(m_w, 2);
    QTreeWidgetItem* temp = mp->itemOfParm(11);
    mp->selectItems({temp});
    mp->flushGridLoad();
    ClientDataSet* g = m_w->dtm()->cdParcMaalGrid();
    ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), 4)); // still empty
    const dataset::Field* vf = mp->registry()->Items(0).ValueField;
    ASSERT_TRUE(g->fieldByName(vf->fieldName()).isNull());
    // Typed into the grid as a person does.
    auto* shown = static_cast<dataset::ClientDataSetModel*>(mp->grParcmaal->sourceModel());
    const QModelIndex cell = mp->grParcmaal->model()->index(g->recNo() - 1, shown->columnOf(vf->fieldName()));
    ASSERT_TRUE(mp->grParcmaal->model()->setData(cell, 17.0));
    ClientDataSet* src = mp->registry()->Items(0).NodeSourceDataDataSet.get();
    EXPECT_GT(src->changeCount(), 0);

    // Meanwhile the year is closed on the server: the save is refused.
    const QVariant from =
        serverRead(m_server.dbPath(), QStringLiteral("select value from server_settings where name = 'editFromyear'"));
    serverExec(m_server.dbPath(),
               QStringLiteral("UPDATE server_settings SET value = '2026' WHERE name = 'editFromyear'"));
    m_prompt.asked.clear();
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    EXPECT_EQ(m_w->currentPage(), int(pgMaalparm));
    EXPECT_FALSE(m_prompt.asked.isEmpty()); // the refusal is told
    // Nothing is lost: the value stays in the grid and in the parameter's changes, and the selection stays.
    mp->selectItems({mp->itemOfParm(10)});
    EXPECT_EQ(mp->tvMaalparm->currentItem(), temp);
    ASSERT_EQ(mp->registry()->Count(), 1);
    src = mp->registry()->Items(0).NodeSourceDataDataSet.get();
    EXPECT_GT(src->changeCount(), 0);
    ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), 4));
    EXPECT_DOUBLE_EQ(g->fieldByName(vf->fieldName()).asFloat(), 17.0);
    EXPECT_TRUE(serverRead(m_server.dbPath(),
                           QStringLiteral("select VAERDI from parcmaal where maalparm_id = 11 and INTNR = 4"))
                    .isNull());

    // Opened again, the same save goes through.
    serverExec(
        m_server.dbPath(),
        QStringLiteral("UPDATE server_settings SET value = '%1' WHERE name = 'editFromyear'").arg(from.toString()));
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    EXPECT_EQ(m_w->currentPage(), int(pgGrundopl));
    EXPECT_DOUBLE_EQ(serverRead(m_server.dbPath(),
                                QStringLiteral("select VAERDI from parcmaal where maalparm_id = 11 and INTNR = 4"))
                         .toDouble(),
                     17.0);
}

TEST_F(RegisterWindow, MeasurementGridDrawsClosedCellsAndTheCalculationTypeIsSaved)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    TframeMaalparm* mp = openMaalparm(m_w, 2);
    mp->selectItems({mp->itemOfParm(10)});
    mp->flushGridLoad();
    ClientDataSet* g = m_w->dtm()->cdParcMaalGrid();
    // Plot 5 holds an outlier, plot 7 is not to be measured, plot 3 is open.
    auto look = [g](int intnr) {
        EXPECT_TRUE(g->locate(QStringLiteral("INTNR"), intnr));
        return maalparm::valueCellLook(*g, g->recNo() - 1, false);
    };
    EXPECT_TRUE(look(5).closed);
    EXPECT_TRUE(look(5).outlier);
    EXPECT_TRUE(look(7).closed);
    EXPECT_FALSE(look(7).outlier);
    EXPECT_FALSE(look(3).closed);
    EXPECT_FALSE(maalparm::valueCellLook(*g, g->recNo() - 1, true).closed);
    // The grid paints without trouble (the delegate reads the rows it shows).
    mp->grParcmaal->resize(600, 400);
    EXPECT_FALSE(mp->grParcmaal->grab().isNull());

    // The calculation type: chosen, saved on the server and shown in the node's text.
    QTreeWidgetItem* it = mp->itemOfParm(11);
    mp->selectItems({it});
    mp->flushGridLoad();
    ASSERT_TRUE(mp->cbBeregnTypeId->isEnabled());
    const int i = mp->cbBeregnTypeId->findData(2);
    ASSERT_GE(i, 0);
    mp->cbBeregnTypeId->setCurrentIndex(i);
    mp->changeBeregnType();
    EXPECT_EQ(serverRead(m_server.dbPath(), QStringLiteral("select BeregnTypeId from maalparm where id = 11")).toInt(),
              2);
    EXPECT_EQ(mp->tvMaalparm->currentItem(), it);
}

namespace {
struct RecordingPickerOpener final : IMaalparmPickerOpener {
    QList<QPair<QString, QString>> added;
    bool addMaalparmNode(const QString& lsnnr, const QString& niveau) override
    {
        added.append({lsnnr, niveau});
        return true;
    }
};
} // namespace

TEST_F(RegisterWindow, TheParameterPickerShowsAndTicksStandardLevelsAndAddsThroughItsOpener)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    RecordingPickerOpener opener;
    TfrmNorm07 picker(TNorm07Source{m_w->dtm()->cdNorm07(), QStringLiteral("2025"), false}, &opener, m_w);
    EXPECT_EQ(picker.tabCount(), 8); // the samples tab belongs to the plan module
    picker.selectTab(0);             // group 1, crop assessment: lodging, heading date
    EXPECT_EQ(picker.rowCount(), 2);

    // The standard level is a column in the session's language and ticks its button.
    QAbstractItemModel* m = picker.grNorm07->model();
    int levelCol = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Std. niveau")) levelCol = c;
    ASSERT_GE(levelCol, 0);
    ASSERT_TRUE(picker.locateCode(QStringLiteral("071002")));
    EXPECT_TRUE(picker.rbForsoeg->isChecked());
    bool shown = false;
    for (int r = 0; r < m->rowCount(); ++r)
        shown = shown || m->index(r, levelCol).data().toString() == QStringLiteral("Forsøg");
    EXPECT_TRUE(shown);
    ASSERT_TRUE(picker.locateCode(QStringLiteral("071001")));
    EXPECT_TRUE(picker.rbParcel->isChecked());
    // A parameter without a standard level leaves the choice as it was.
    picker.selectTab(7); // group 8, other: temperature
    picker.rbLed->setChecked(true);
    ASSERT_TRUE(picker.locateCode(QStringLiteral("078001")));
    EXPECT_TRUE(picker.rbLed->isChecked());

    // Adding goes to the opener and the picker stays open for the next one.
    picker.choose();
    ASSERT_EQ(opener.added.size(), 1);
    EXPECT_EQ(opener.added.at(0), qMakePair(QStringLiteral("078001"), QStringLiteral("Led")));

    // Changing a parameter's code returns the choice instead.
    TfrmNorm07 edit(TNorm07Source{m_w->dtm()->cdNorm07(), QStringLiteral("2025"), true}, &opener, m_w);
    EXPECT_EQ(edit.tabCount(), 9);
    edit.editmp = true;
    edit.selectTab(7); // group 5, yield (after the samples tab)
    ASSERT_TRUE(edit.locateCode(QStringLiteral("075001")));
    edit.choose();
    EXPECT_EQ(edit.result(), QDialog::Accepted);
    EXPECT_EQ(edit.selectedlsnnr, QStringLiteral("075001"));
    EXPECT_EQ(edit.selectedniveau, QStringLiteral("Parcel"));
    EXPECT_EQ(opener.added.size(), 1);
}

// Each activation lists the parameters by name again; the search keeps the column chosen by a title click.
TEST_F(RegisterWindow, ThePickerIsSortedByNameEachTimeItIsActivated)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    RecordingPickerOpener opener;
    TfrmNorm07 picker(TNorm07Source{m_w->dtm()->cdNorm07(), QStringLiteral("2025"), false}, &opener, m_w);
    picker.show();
    QApplication::setActiveWindow(&picker);
    picker.selectTab(0); // lodging (plot level), heading date (trial level)
    QAbstractItemModel* m = picker.grNorm07->model();
    int levelCol = -1, nameCol = -1;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString t = m->headerData(c, Qt::Horizontal).toString();
        if (t == u"Std. niveau") levelCol = c;
        if (t == u"Måleparameter") nameCol = c;
    }
    ASSERT_GE(levelCol, 0);
    ASSERT_GE(nameCol, 0);
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, nameCol).data().toString();
        return out;
    };
    const QStringList byName{QStringLiteral("Lejesæd, pct."), QStringLiteral("Skridningsdato")};
    EXPECT_EQ(names(), byName);
    ASSERT_TRUE(picker.locateCode(QStringLiteral("071002"))); // heading date
    emit picker.grNorm07->horizontalHeader()->sectionClicked(levelCol);
    EXPECT_NE(names(), byName);
    // The row the person had stays the highlighted one, and it is what "Tilføj" adds.
    EXPECT_EQ(picker.grNorm07->currentIndex().siblingAtColumn(nameCol).data().toString(),
              QStringLiteral("Skridningsdato"));
    picker.choose();
    ASSERT_FALSE(opener.added.isEmpty());
    EXPECT_EQ(opener.added.last().first, QStringLiteral("071002"));

    // The person goes to the window and back to the picker.
    QApplication::setActiveWindow(m_w);
    QApplication::setActiveWindow(&picker);
    EXPECT_EQ(names(), byName);
    // Typing still searches the level column.
    picker.edtFind->setText(QStringLiteral("Fors"));
    EXPECT_EQ(picker.grNorm07->currentIndex().siblingAtColumn(nameCol).data().toString(),
              QStringLiteral("Skridningsdato"));
}

// A person's measurement on trial 51: its parameter is activated for the terminal, so the page shows
// what is stored and the grid at once (no data dialog), every plot row shows where it lies, and a value
// typed into the grid reaches the server.
TEST_F(RegisterWindow, AMeasurementTypedIntoTheGridOfADemoTrialIsSaved)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2026"));
    TframeMaalparm* mp = openMaalparm(m_w, 501);
    QTreeWidgetItem* yield = mp->itemOfParm(503); // B01, plot level, area 15, stage 89 on 05.08.2025
    ASSERT_TRUE(yield);
    mp->selectItems({yield});
    QStringList shownDialogs;
    setDialogRunner([&](QDialog* d) {
        shownDialogs << d->metaObject()->className();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(mp->doCreateMaaling());
    EXPECT_TRUE(shownDialogs.isEmpty()) << shownDialogs.join(u',').toStdString();
    EXPECT_TRUE(mp->luMpStadium->currentText().startsWith(QStringLiteral("89")))
        << mp->luMpStadium->currentText().toStdString();
    EXPECT_EQ(mp->edMpDate->value(), QDate(2025, 8, 5));
    for (int i = 0; i < mp->luMpStadium->count(); ++i)
        EXPECT_FALSE(mp->luMpStadium->itemText(i).contains(QStringLiteral(".items["))) << i;
    EXPECT_EQ(serverRead(m_server.dbPath(), QStringLiteral("select STADIUM from maalparm where id = 503")).toString(),
              QStringLiteral("89"));
    EXPECT_TRUE(serverRead(m_server.dbPath(), QStringLiteral("select DATO from maalparm where id = 503"))
                    .toString()
                    .startsWith(QStringLiteral("2025-08-05")));

    mp->flushGridLoad();
    ClientDataSet* g = m_w->dtm()->cdParcMaalGrid();
    ASSERT_EQ(g->recordCount(), 12);
    for (int r = 0; r < g->viewRowCount(); ++r)
        for (const char* f : {"Rk", "ParcnrRuteNr", "Gent", "Lednavn"}) {
            const QString t = g->textAt(r, g->fieldByName(QLatin1String(f)).index(), true);
            EXPECT_FALSE(t.isEmpty()) << f << " row " << r;
            EXPECT_FALSE(t.contains(QStringLiteral("NOT FOUND"))) << f << " row " << r;
        }

    // Typed as a person does: the first plot's value cell, 15, Enter.
    ASSERT_TRUE(g->locate(QStringLiteral("INTNR"), 101));
    const dataset::Field* vf = mp->registry()->Items(0).ValueField;
    auto* shown = static_cast<dataset::ClientDataSetModel*>(mp->grParcmaal->sourceModel());
    const QModelIndex cell = mp->grParcmaal->model()->index(g->recNo() - 1, shown->columnOf(vf->fieldName()));
    // A click on the cell, once it is in sight.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        mp->grParcmaal->scrollTo(cell);
        return mp->grParcmaal->viewport()->rect().contains(mp->grParcmaal->visualRect(cell).center());
    }));
    QTest::mouseClick(mp->grParcmaal->viewport(), Qt::LeftButton, {}, mp->grParcmaal->visualRect(cell).center());
    ASSERT_EQ(mp->grParcmaal->currentIndex(), cell);
    m_prompt.asked.clear();
    QTest::keyClick(mp->grParcmaal, Qt::Key_1);
    QWidget* editor = mp->grParcmaal->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_5);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor hands its value over after the key
    g->locate(QStringLiteral("INTNR"), 101);
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    EXPECT_EQ(m_w->currentPage(), int(pgGrundopl));
    EXPECT_DOUBLE_EQ(serverRead(m_server.dbPath(),
                                QStringLiteral("select VAERDI from parcmaal where maalparm_id = 503 and INTNR = 101"))
                         .toDouble(),
                     15.0);
}

// A row the server refuses for another reason than another user's change shows the standard
// reconcile dialog with the row's values; the choice decides what becomes of the change.
TEST_F(RegisterWindow, ARefusalOtherThanAnotherUsersChangeShowsTheReconcileDialog)
{
    TReconcileErrorForm::install();
    const auto uninstall = qScopeGuard([] {
        setReconcileDialog({});
        TReconcileErrorForm::setRunner({});
    });
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 2));
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    ClientDataSet* g = m_w->dtm()->cdGrundopl();
    const QString title = g->fieldByName(QStringLiteral("TITEL")).asString();
    const struct {
        int choice; // the radio button
        bool pageLeft;
        bool kept; // the change stays in the change log
    } cases[] = {{4 /* Fortryd */, false, false}, {0 /* Spring over */, false, true}};
    for (const auto& c : cases) {
        g->edit();
        g->fieldByName(QStringLiteral("TITEL")).setValue(QStringLiteral("Ændret titel"));
        g->post();
        // The database itself refuses the row (not another user's change).
        serverExec(m_server.dbPath(), QStringLiteral("CREATE TRIGGER titel_laast BEFORE UPDATE OF TITEL ON kardex "
                                                     "BEGIN SELECT RAISE(ABORT, 'Titlen er låst'); END"));
        QString kind, message;
        QStringList newValues, oldValues;
        TReconcileErrorForm::setRunner([&](QDialog* d) {
            auto* f = static_cast<TReconcileErrorForm*>(d);
            kind = f->lblUpdateType->text();
            message = f->meErrorMsg->toPlainText();
            for (int r = 0; r < f->grValues->rowCount(); ++r)
                if (f->grValues->item(r, 0)->data(Qt::UserRole).toString() == QLatin1String("TITEL")) {
                    newValues << f->grValues->item(r, 1)->text();
                    oldValues << f->grValues->item(r, 2)->text();
                }
            f->rbAction[c.choice]->setChecked(true);
            f->accept();
            return int(QDialog::Accepted);
        });
        m_prompt.asked.clear();
        m_w->pgcMain->setCurrentIndex(pgList);
        EXPECT_EQ(m_w->currentPage() == int(pgList), c.pageLeft) << c.choice;
        EXPECT_FALSE(kind.isEmpty()) << c.choice;
        EXPECT_FALSE(message.isEmpty()) << c.choice;
        EXPECT_EQ(newValues, QStringList{QStringLiteral("Ændret titel")}) << c.choice;
        EXPECT_EQ(oldValues, QStringList{title}) << c.choice;
        EXPECT_EQ(g->changeCount() > 0, c.kept) << c.choice;
        EXPECT_EQ(serverRead(m_server.dbPath(), QStringLiteral("select TITEL from kardex where id = 2")).toString(),
                  title);
        serverExec(m_server.dbPath(), QStringLiteral("DROP TRIGGER titel_laast"));
        g->cancelUpdates();
    }
}

// Two people change the same trial's basic data: the second save is not told the row was deleted; the
// reconcile dialog shows what the other person left on the server, and merging keeps both changes.
TEST_F(RegisterWindow, ARowAnotherUserChangedShowsTheirValuesInTheReconcileDialog)
{
    TReconcileErrorForm::install();
    const auto uninstall = qScopeGuard([] {
        setReconcileDialog({});
        TReconcileErrorForm::setRunner({});
    });
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 2));
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    ClientDataSet* g = m_w->dtm()->cdGrundopl();
    g->edit();
    g->fieldByName(QStringLiteral("TITEL")).setValue(QStringLiteral("Bents titel"));
    g->post();

    // Meanwhile eva, in her own program, changes the previous crop of the same trial and saves.
    {
        TdtmCommon* mine = dtmCommon;
        const auto back = qScopeGuard([mine] { dtmCommon = mine; });
        TdtmCommon eva({});
        eva.testLogin(QStringLiteral("eva"), QStringLiteral("demo"));
        auto con = eva.makeSharedConnection(QStringLiteral("rdmMidasServer"));
        ClientDataSet theirs;
        theirs.setRemoteServer(con.get());
        theirs.setProviderName(QStringLiteral("prvGrundopl"));
        theirs.params().createParam(QStringLiteral("pKardexid"), remote::FieldType::Integer).setValue(2);
        theirs.params()
            .createParam(QStringLiteral("pLanguageId"), remote::FieldType::String)
            .setValue(QStringLiteral("da"));
        theirs.open();
        theirs.edit();
        theirs.fieldByName(QStringLiteral("FORF")).setValue(QStringLiteral("2"));
        theirs.post();
        ASSERT_EQ(theirs.applyUpdates(0), 0);
    }

    QHash<QString, QStringList> shown; // field -> new, original, conflicting
    TReconcileErrorForm::setRunner([&](QDialog* d) {
        auto* f = static_cast<TReconcileErrorForm*>(d);
        for (int r = 0; r < f->grValues->rowCount(); ++r)
            shown.insert(
                f->grValues->item(r, 0)->data(Qt::UserRole).toString(), // the field behind its caption
                {f->grValues->item(r, 1)->text(), f->grValues->item(r, 2)->text(), f->grValues->item(r, 3)->text()});
        f->rbAction[2]->setChecked(true); // Flet
        f->accept();
        return int(QDialog::Accepted);
    });
    m_prompt.asked.clear();
    m_w->pgcMain->setCurrentIndex(pgList);
    // No word of a deletion. (The merged save goes through at once, and the basic-data page then
    // asks the reports facade for its address, which these tests have no registry for.)
    for (const auto& asked : m_prompt.asked)
        EXPECT_EQ(asked.text, QStringLiteral("No global instance!")) << asked.text.toStdString();
    ASSERT_TRUE(shown.contains(QStringLiteral("FORF")));
    // The previous crop is shown by the name the list shows, not its stored code "2".
    EXPECT_EQ(shown.value(QStringLiteral("FORF")).at(2), QStringLiteral("Vårbyg"));
    EXPECT_EQ(shown.value(QStringLiteral("TITEL")).at(0), QStringLiteral("Bents titel"));
    EXPECT_TRUE(shown.value(QStringLiteral("TITEL")).at(2).isEmpty()); // no conflict on the title

    // Merged on the same click: the save writes Bent's title and keeps Eva's previous crop.
    EXPECT_EQ(m_w->currentPage(), int(pgList));
    EXPECT_EQ(serverRead(m_server.dbPath(), QStringLiteral("select TITEL from kardex where id = 2")).toString(),
              QStringLiteral("Bents titel"));
    EXPECT_EQ(serverRead(m_server.dbPath(), QStringLiteral("select FORF from kardex where id = 2")).toString(),
              QStringLiteral("2"));
}

// The reconcile dialog of a conflict names each field as the window shows it, shows dates in the
// date fields' format, keeps every column inside the dialog, and "Ret" saves the corrected value
// over what the other person stored, keeping the rest of theirs.
TEST_F(RegisterWindow, TheReconcileDialogSpeaksAsTheWindowAndRetSavesTheCorrection)
{
    TReconcileErrorForm::install();
    const auto uninstall = qScopeGuard([] {
        setReconcileDialog({});
        TReconcileErrorForm::setRunner({});
    });
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    ASSERT_TRUE(list()->locate(QStringLiteral("id"), 2));
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    QCoreApplication::processEvents();
    auto* northing = m_w->findChild<QLineEdit*>(QStringLiteral("edNorthing"));
    ASSERT_TRUE(northing && northing->isEnabled() && !northing->isReadOnly());
    northing->setText(QStringLiteral("6123456"));
    emit northing->editingFinished();

    // Meanwhile eva stores another Northing and a date.
    {
        TdtmCommon* mine = dtmCommon;
        const auto back = qScopeGuard([mine] { dtmCommon = mine; });
        TdtmCommon eva({});
        eva.testLogin(QStringLiteral("eva"), QStringLiteral("demo"));
        auto con = eva.makeSharedConnection(QStringLiteral("rdmMidasServer"));
        ClientDataSet theirs;
        theirs.setRemoteServer(con.get());
        theirs.setProviderName(QStringLiteral("prvGrundopl"));
        theirs.params().createParam(QStringLiteral("pKardexid"), remote::FieldType::Integer).setValue(2);
        theirs.params()
            .createParam(QStringLiteral("pLanguageId"), remote::FieldType::String)
            .setValue(QStringLiteral("da"));
        theirs.open();
        theirs.edit();
        theirs.fieldByName(QStringLiteral("NORTHING")).setValue(6000001.0);
        theirs.fieldByName(QStringLiteral("RETTET")).setValue(QDateTime(QDate(2026, 4, 16), QTime(8, 52)));
        theirs.post();
        ASSERT_EQ(theirs.applyUpdates(0), 0);
    }

    QHash<QString, QStringList> shown; // field -> caption, new, original, conflicting
    QStringList hidden;
    TReconcileErrorForm::setRunner([&](QDialog* d) {
        auto* f = static_cast<TReconcileErrorForm*>(d);
        d->show();
        QCoreApplication::processEvents();
        QHeaderView* header = f->grValues->horizontalHeader();
        for (int c = 0; c < f->grValues->columnCount(); ++c)
            if (header->sectionViewportPosition(c) < 0 ||
                header->sectionViewportPosition(c) + header->sectionSize(c) > f->grValues->viewport()->width())
                hidden << f->grValues->horizontalHeaderItem(c)->text();
        for (int r = 0; r < f->grValues->rowCount(); ++r)
            shown.insert(f->grValues->item(r, 0)->data(Qt::UserRole).toString(),
                         {f->grValues->item(r, 0)->text(), f->grValues->item(r, 1)->text(),
                          f->grValues->item(r, 2)->text(), f->grValues->item(r, 3)->text()});
        // Ret: the person's Northing corrected in the dialog.
        f->rbAction[3]->setChecked(true);
        for (int r = 0; r < f->grValues->rowCount(); ++r)
            if (f->grValues->item(r, 0)->data(Qt::UserRole).toString() == QLatin1String("NORTHING"))
                f->grValues->item(r, 1)->setText(QStringLiteral("6123999"));
        f->accept();
        return int(QDialog::Accepted);
    });
    m_w->pgcMain->setCurrentIndex(pgList);
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(u',').toStdString();
    ASSERT_TRUE(shown.contains(QStringLiteral("NORTHING")));
    EXPECT_EQ(shown.value(QStringLiteral("NORTHING")).at(0), QStringLiteral("Northing"));
    EXPECT_EQ(shown.value(QStringLiteral("NORTHING")).at(3), QStringLiteral("6000001"));
    // The other person's change stamp, in the date fields' format with its time.
    ASSERT_TRUE(shown.contains(QStringLiteral("RETTET")));
    const QString sep = QRegularExpression::escape(QString(dataset::typedDateSeparator()));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{2}%1\d{2}%1\d{4}( \d{2}:\d{2})?$)").arg(sep))
                    .match(shown.value(QStringLiteral("RETTET")).at(3))
                    .hasMatch())
        << shown.value(QStringLiteral("RETTET")).at(3).toStdString();
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        for (const QString& cell : it.value())
            EXPECT_FALSE(cell.contains(QRegularExpression(QStringLiteral(R"(\d{4}-\d{2}-\d{2})"))))
                << it.key().toStdString() << ": " << cell.toStdString();
    // Saved at once: the correction over Eva's Northing.
    EXPECT_EQ(serverRead(m_server.dbPath(), QStringLiteral("select NORTHING from kardex where id = 2")).toDouble(),
              6123999.0);
}

// A season's measurement from nothing, through the page's commands: a new time, a new plot-level
// parameter, its activation, and every plot to be measured typed. The grid appears at once, the
// values reach the server and the parameter is approved by itself, though the measuring plots
// (which take no value) stay empty.
TEST_F(RegisterWindow, AMeasurementAddedDuringTheSeasonTakesValuesAndIsApprovedWhenComplete)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2026"));
    TframeMaalparm* mp = openMaalparm(m_w, 501);
    const int times = mp->tvMaalparm->topLevelItemCount();
    QStringList shownDialogs;
    setDialogRunner([&shownDialogs](QDialog* d) {
        shownDialogs << d->metaObject()->className();
        if (auto* t = qobject_cast<TfrmMaaltidEdit*>(d)) {
            t->setStadium1(QStringLiteral("89"));
            t->accept();
            return t->result();
        }
        if (auto* p = qobject_cast<TfrmNorm07*>(d)) {
            p->selectTab(6); // group 5, yield
            EXPECT_TRUE(p->locateCode(QStringLiteral("075001")));
            p->choose(); // added through the page; the picker stays open for the next
            return int(QDialog::Rejected);
        }
        if (auto* a = qobject_cast<TfrmMpData*>(d)) {
            a->show();
            a->edtMaalflad->setText(QStringLiteral("15"));
            a->accept();
            a->hide();
            return a->result();
        }
        return int(QDialog::Rejected);
    });
    m_w->action(QStringLiteral("acAddMaaltid"))->trigger();
    ASSERT_EQ(mp->tvMaalparm->topLevelItemCount(), times + 1);
    const int timeId =
        serverRead(m_server.dbPath(), QStringLiteral("select max(id) from maaltid where kardex_id = 501")).toInt();
    ASSERT_TRUE(mp->itemOfTime(timeId));
    mp->selectItems({mp->itemOfTime(timeId)});
    ASSERT_TRUE(m_w->action(QStringLiteral("acAdd"))->isEnabled());
    m_w->action(QStringLiteral("acAdd"))->trigger();
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    EXPECT_TRUE(shownDialogs.contains(QStringLiteral("fennaro::TfrmNorm07"))) << shownDialogs.join(u',').toStdString();
    const int parmId =
        serverRead(m_server.dbPath(), QStringLiteral("select id from maalparm where maaltid_id = %1").arg(timeId))
            .toInt();
    ASSERT_GT(parmId, 0);
    ASSERT_TRUE(mp->itemOfParm(parmId));
    mp->selectItems({mp->itemOfParm(parmId)});
    ASSERT_TRUE(m_w->action(QStringLiteral("acAddMaalinger"))->isEnabled());
    m_w->action(QStringLiteral("acAddMaalinger"))->trigger();
    EXPECT_EQ(serverRead(m_server.dbPath(), QStringLiteral("select MP_STATUS from maalparm where id = %1").arg(parmId))
                  .toInt(),
              1);
    mp->flushGridLoad();
    ASSERT_TRUE(mp->pnMaalinger->isVisibleTo(mp));
    ASSERT_TRUE(mp->grParcmaal->isVisibleTo(mp));

    ClientDataSet* g = m_w->dtm()->cdParcMaalGrid();
    ASSERT_EQ(g->recordCount(), 12);
    const dataset::Field* vf = mp->registry()->Items(0).ValueField;
    auto* shown = static_cast<dataset::ClientDataSetModel*>(mp->grParcmaal->sourceModel());
    const int col = shown->columnOf(vf->fieldName());
    const int typeCol = g->fieldByName(QStringLiteral("Parctype")).index();
    int typed = 0, sum = 0;
    for (int r = 0; r < g->viewRowCount(); ++r) {
        if (g->valueAt(r, typeCol).toString() != u"ALM") continue;
        const QModelIndex cell = mp->grParcmaal->model()->index(r, col);
        // A click on the cell, once it is in sight.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            mp->grParcmaal->scrollTo(cell);
            return mp->grParcmaal->viewport()->rect().contains(mp->grParcmaal->visualRect(cell).center());
        }));
        QTest::mouseClick(mp->grParcmaal->viewport(), Qt::LeftButton, {}, mp->grParcmaal->visualRect(cell).center());
        ASSERT_EQ(mp->grParcmaal->currentIndex(), cell) << "row " << r;
        QTest::keyClick(mp->grParcmaal, Qt::Key_6);
        QWidget* editor = mp->grParcmaal->indexWidget(cell);
        ASSERT_TRUE(editor) << "row " << r;
        QTest::keyClick(editor, Qt::Key_0 + r % 10);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        sum += 60 + r % 10;
        ++typed;
    }
    EXPECT_EQ(typed, 9);
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    ASSERT_EQ(m_w->currentPage(), int(pgGrundopl));
    const QString stored =
        QStringLiteral("select count(VAERDI) || '/' || cast(sum(VAERDI) as integer) from parcmaal where "
                       "maalparm_id = %1")
            .arg(parmId);
    EXPECT_EQ(serverRead(m_server.dbPath(), stored).toString(), QStringLiteral("9/%1").arg(sum));
    EXPECT_EQ(serverRead(m_server.dbPath(), QStringLiteral("select MP_OK from maalparm where id = %1").arg(parmId))
                  .toString(),
              QStringLiteral("Ja"));
    m_w->pgcMain->setCurrentIndex(pgMaalparm);
    mp->selectItems({mp->itemOfParm(parmId)});
    EXPECT_TRUE(mp->chGodkendt->isChecked());
}

// "Kopier til klippebord" on the plot grid: one title line, the columns in the order the grid shows
// them, the stored values (not the shown text), a TAB after every cell.
TEST_F(RegisterWindow, TheMeasurementGridsCopyFollowsTheGridWithStoredValues)
{
    open(QStringLiteral("bent"), kUnit11, QStringLiteral("2025"));
    TframeMaalparm* mp = openMaalparm(m_w, 2);
    mp->selectItems({mp->itemOfParm(10), mp->itemOfParm(11)});
    mp->flushGridLoad();
    ClientDataSet* g = m_w->dtm()->cdParcMaalGrid();
    ASSERT_TRUE(mp->grParcmaal->isVisible());
    QGuiApplication::clipboard()->clear();
    m_w->action(QStringLiteral("acCopyClipboard"))->trigger();
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), g->viewRowCount() + 1);
    QHeaderView* h = mp->grParcmaal->horizontalHeader();
    int shown = 0;
    for (int c = 0; c < h->count(); ++c)
        if (!mp->grParcmaal->isColumnHidden(c)) ++shown;
    const QStringList titles = lines.first().split(u'\t');
    ASSERT_EQ(titles.size(), shown + 1) << lines.first().toStdString();
    EXPECT_TRUE(titles.last().isEmpty());
    // The fixed columns first, in the grid's order, whatever order the dataset holds its fields in.
    EXPECT_EQ(titles.value(1), QStringLiteral("Parcel"));
    EXPECT_EQ(titles.value(2), QStringLiteral("Gent"));
    EXPECT_EQ(titles.value(4), QStringLiteral("Led"));
    // Each value where the grid shows its column, as stored (not as the grid shows it).
    auto* m = static_cast<dataset::ClientDataSetModel*>(mp->grParcmaal->sourceModel());
    const auto copiedAt = [&](int column) { // the shown columns before it
        int at = 0;
        for (int v = 0; v < h->visualIndex(column); ++v)
            if (!mp->grParcmaal->isColumnHidden(h->logicalIndex(v))) ++at;
        return at;
    };
    int shownOtherwise = 0;
    for (int i = 0; i < mp->registry()->Count(); ++i) {
        const dataset::Field* value = mp->registry()->Items(i).ValueField;
        const int column = m->columnOf(value->fieldName());
        ASSERT_GE(column, 0);
        for (int r = 0; r < g->viewRowCount(); ++r) {
            const QStringList row = lines[r + 1].split(u'\t');
            ASSERT_EQ(row.size(), shown + 1) << lines[r + 1].toStdString();
            EXPECT_TRUE(row.last().isEmpty()) << "a TAB after the last cell";
            const QString stored = value->formatValue(g->valueAt(r, value->index()), false);
            EXPECT_EQ(row.value(copiedAt(column)), stored) << "row " << r;
            if (m->data(m->index(r, column)).toString() != stored) ++shownOtherwise;
        }
    }
    EXPECT_GT(shownOtherwise, 0) << "the grid shows some value otherwise than it is stored";
    for (int r = 1; r < lines.size(); ++r)
        EXPECT_EQ(lines[r].count(u'\t'), shown) << lines[r].toStdString();
}
