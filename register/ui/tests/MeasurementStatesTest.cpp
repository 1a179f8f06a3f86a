// A measurement parameter through its states as a person moves it, offscreen against a real
// server: marked not carried out it keeps its header (without values) and can be opened again;
// the commands the value grid greys say why; the grid's column follows a changed calculation
// type; the data dialog fits its title and Enter in its date moves on to the stage; the value column stays
// within the view.
#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "ClientFolders.h"
#include "Config.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "LookupHandler.h"
#include "MaalparmDialogs.h"
#include "MaalparmFrame.h"
#include "MainWindow.h"
#include "NodeDataHandler.h"
#include "Paths.h"
#include "PersonTyping.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterWindowFixture.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "ValueDelegate.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

class MeasurementStates : public fennaro::testing::RegisterWindowFixture {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Danish, QLocale::Denmark));
        ASSERT_NO_FATAL_FAILURE(startServer());
        // The statistics tab, and with it the calculation type, is shown.
        ASSERT_NO_FATAL_FAILURE(writeDebugIni("StatistiskBeregningerExtOn=1\n"));
        startServices();
        refuseValuesAsTheProgramDoes();
        cancelEveryDialog();
    }

    // bent's register window (unit 11, 2025) on trial 2's measurement page, in a language.
    TframeMaalparm* openPage(const QString& language = QString(), const QString& user = QStringLiteral("bent"))
    {
        closeWindow();
        TTranslator::instance().closeLanguageStrings();
        TLookupHandler::FreeInstance();
        signIn(user, language);
        openWindow(fennaro::testing::kRegisterUnit11, QStringLiteral("2025"), true, QSize(1100, 720));
        EXPECT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
        m_w->pgcMain->setCurrentIndex(pgMaalparm);
        EXPECT_EQ(m_w->currentPage(), int(pgMaalparm));
        return static_cast<TframeMaalparm*>(m_w->frame(pgMaalparm));
    }

    // The parameter as the server holds it: status, carried out, approved.
    QString stored(int parm)
    {
        return server(QStringLiteral("select MP_STATUS || ' ' || UDFOERT || ' ' || MP_OK from maalparm where id = %1")
                          .arg(parm))
            .toString();
    }
};

// The data dialog answered as a person does: "not carried out" ticked, or a date taken as it stands.
void answerDataDialog(bool notDone)
{
    setDialogRunner([notDone](QDialog* d) {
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
        // A click in the area field, Ctrl+A over what it holds, the area typed; then a click on OK.
        if (dlg->edtMaalflad->isVisible()) {
            QTest::mouseClick(dlg->edtMaalflad, Qt::LeftButton);
            EXPECT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_A, Qt::ControlModifier),
                                                        fennaro::testing::typed(QStringLiteral("15"))}));
        }
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        dlg->hide();
        return dlg->result();
    });
}

} // namespace

// "Ikke udført" ticked on an activated parameter empties it and leaves it not carried out (status 4): its
// header stays with both boxes, without values, and unticking opens it for entry again (status 1).
TEST_F(MeasurementStates, ANotCarriedOutParameterKeepsItsHeaderAndOpensAgain)
{
    TframeMaalparm* mp = openPage();
    ASSERT_EQ(stored(11), QStringLiteral("1 Ja Nej"));
    mp->selectItems({mp->itemOfParm(11)});
    mp->flushGridLoad();
    ASSERT_TRUE(mp->pnMaalinger->isVisible());
    m_prompt.answers.enqueue(PromptButton::Yes); // all values go
    QTest::mouseClick(mp->chIkkeUdfoert, Qt::LeftButton);
    EXPECT_EQ(stored(11), QStringLiteral("4 Nej Nej"));
    EXPECT_EQ(server(QStringLiteral("select count(*) from parcmaal where maalparm_id = 11")).toInt(), 0);
    EXPECT_TRUE(mp->pnMaalparm->isVisible());
    EXPECT_FALSE(mp->pnMaalinger->isVisible());
    EXPECT_TRUE(mp->chIkkeUdfoert->isChecked());
    EXPECT_TRUE(mp->chIkkeUdfoert->isEnabled());
    EXPECT_TRUE(mp->chGodkendt->isEnabled());

    // Opened for entry again through the data dialog: values can be typed once more.
    m_prompt.answers.enqueue(PromptButton::Yes);
    answerDataDialog(false);
    QTest::mouseClick(mp->chIkkeUdfoert, Qt::LeftButton);
    mp->flushGridLoad();
    EXPECT_EQ(stored(11), QStringLiteral("1 Ja Nej"));
    EXPECT_FALSE(mp->chIkkeUdfoert->isChecked());
    EXPECT_TRUE(mp->pnMaalinger->isVisible());
    EXPECT_GT(server(QStringLiteral("select count(*) from parcmaal where maalparm_id = 11")).toInt(), 0);
}

// A created parameter that the data dialog marks not carried out is approved with it; its header shows
// both boxes: "Godkendt" can be taken off, and then "Ikke udført" too.
TEST_F(MeasurementStates, ACreatedParameterMarkedNotCarriedOutShowsBothBoxes)
{
    TframeMaalparm* mp = openPage();
    ASSERT_EQ(stored(12), QStringLiteral("0 Ja Nej")); // created
    // The demo's parameter not carried out shows its header without values.
    mp->selectItems({mp->itemOfParm(13)});
    EXPECT_TRUE(mp->pnMaalparm->isVisible());
    EXPECT_FALSE(mp->pnMaalinger->isVisible());

    mp->selectItems({mp->itemOfParm(12)});
    EXPECT_FALSE(mp->pnMaalparm->isVisible());
    answerDataDialog(true);
    ASSERT_TRUE(m_w->action(QStringLiteral("acAddMaalinger"))->isEnabled());
    m_w->action(QStringLiteral("acAddMaalinger"))->trigger();
    EXPECT_EQ(stored(12), QStringLiteral("4 Nej Ja"));
    EXPECT_TRUE(mp->pnMaalparm->isVisible());
    EXPECT_FALSE(mp->pnMaalinger->isVisible());
    EXPECT_TRUE(mp->chIkkeUdfoert->isChecked());
    EXPECT_TRUE(mp->chGodkendt->isChecked());
    EXPECT_TRUE(mp->chGodkendt->isEnabled());
    EXPECT_FALSE(mp->chIkkeUdfoert->isEnabled()); // approved: locked

    QTest::mouseClick(mp->chGodkendt, Qt::LeftButton);
    EXPECT_EQ(stored(12), QStringLiteral("4 Nej Nej"));
    EXPECT_TRUE(mp->chIkkeUdfoert->isEnabled());
    m_prompt.answers.enqueue(PromptButton::Yes);
    answerDataDialog(false);
    QTest::mouseClick(mp->chIkkeUdfoert, Qt::LeftButton);
    mp->flushGridLoad();
    EXPECT_EQ(stored(12), QStringLiteral("1 Ja Nej"));
    EXPECT_TRUE(mp->pnMaalinger->isVisible());
}

// "Marker som outlier" is offered by the parameter's rule (one plot-level parameter, calculated otherwise
// than as a mean, not approved); where it is greyed, its hint says why.
TEST_F(MeasurementStates, AGreyedOutlierCommandSaysWhy)
{
    const struct {
        int parm;
        bool enabled;
        const char* hint; // part of the hint; empty: the command's own caption
    } cases[] = {
        {10, true, ""},            // median
        {11, false, "gennemsnit"}, // mean
        {1, false, "godkendt"},    // approved
        {2, false, "parcelniveau"},
    };
    // eva (national origin) sees the command.
    TframeMaalparm* mp = openPage(QStringLiteral("da"), QStringLiteral("eva"));
    QAction* mark = m_w->action(QStringLiteral("acMarkOutlier"));
    ASSERT_TRUE(mark->isVisible());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parm);
        mp->selectItems({mp->itemOfParm(c.parm)});
        mp->flushGridLoad();
        EXPECT_EQ(mark->isEnabled(), c.enabled);
        if (*c.hint) {
            EXPECT_TRUE(mark->toolTip().contains(QLatin1String(c.hint))) << mark->toolTip().toStdString();
        } else {
            EXPECT_EQ(mark->toolTip(), mark->text().remove(u'&'));
        }
    }
}

// A calculation type chosen in the header titles the grid's value column at once, as it titles the node.
TEST_F(MeasurementStates, TheValueColumnFollowsAChangedCalculationType)
{
    TframeMaalparm* mp = openPage();
    QTreeWidgetItem* node = mp->itemOfParm(11);
    mp->selectItems({node});
    mp->flushGridLoad();
    QComboBox* type = mp->cbBeregnTypeId;
    ASSERT_TRUE(type->isVisible() && type->isEnabled());
    ASSERT_EQ(type->currentText(), QStringLiteral("Gennemsnit"));
    const int sum = type->findText(QStringLiteral("Sum"));
    ASSERT_GE(sum, 0);
    // A click opens the list; the arrow key down to "Sum", Enter takes it.
    QTest::mouseClick(type, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([type] { return type->view()->isVisible(); }, 10000));
    fennaro::testing::PersonKeys keys;
    for (int i = type->currentIndex(); i < sum; ++i)
        keys << fennaro::testing::press(Qt::Key_Down);
    keys << fennaro::testing::press(Qt::Key_Return);
    ASSERT_TRUE(fennaro::testing::typeAsPerson({keys}));
    ASSERT_EQ(type->currentIndex(), sum);
    mp->flushGridLoad();
    node = mp->itemOfParm(11);
    ASSERT_TRUE(node->text(0).contains(QStringLiteral("Sum"))) << node->text(0).toStdString();
    ASSERT_TRUE(mp->registry() && mp->registry()->Count() == 1);
    auto* shown = static_cast<dataset::ClientDataSetModel*>(mp->grParcmaal->sourceModel());
    const int col = shown->columnOf(mp->registry()->Items(0).ValueField->fieldName());
    EXPECT_EQ(mp->grParcmaal->model()->headerData(col, Qt::Horizontal).toString(), node->text(0));
}

// The data dialog is wide enough for its title beside a title bar's buttons, in each language; Enter
// in its date moves on to the stage, as anywhere in the dialog, and leaves the dialog open: the stage
// chosen next is stored with the parameter when OK is clicked.
TEST_F(MeasurementStates, TheDataDialogFitsItsTitleAndEnterInTheDateMovesOn)
{
    for (const char* language : {"da", "en", "no", "sv"}) {
        SCOPED_TRACE(language);
        openPage(QString::fromLatin1(language));
        TfrmMpData dlg(m_w->dtm()->cdNorm08(), m_w);
        dlg.show();
        QCoreApplication::processEvents();
        QFont bold = dlg.font();
        bold.setBold(true);
        // Room for an icon and three buttons (about 100 pixels) beside the title.
        EXPECT_GE(dlg.width(), QFontMetrics(bold).horizontalAdvance(dlg.windowTitle()) + 120)
            << dlg.windowTitle().toStdString();
        dlg.hide();
    }

    TframeMaalparm* mp = openPage();
    mp->selectItems({mp->itemOfParm(12)});
    bool openAfterEnter = false;
    bool stageAfterEnter = false;
    QString stage;
    setDialogRunner([&](QDialog* d) {
        auto* dlg = qobject_cast<TfrmMpData*>(d);
        if (!dlg) return int(QDialog::Rejected);
        dlg->show();
        QApplication::setActiveWindow(dlg);
        if (dlg->edtMaalflad->isVisible()) {
            QTest::mouseClick(dlg->edtMaalflad, Qt::LeftButton);
            EXPECT_TRUE(fennaro::testing::typeAsPerson(QStringLiteral("15")));
        }
        // A click in the registration date, the date taken as it stands with Enter.
        QTest::mouseClick(dlg->dpRegDate, Qt::LeftButton);
        EXPECT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_Return)}));
        openAfterEnter = dlg->isVisible() && dlg->result() != QDialog::Accepted;
        stageAfterEnter = dlg->focusWidget() == dlg->CbxStadium;
        // The stage after it chosen with the arrow key, then OK clicked.
        EXPECT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_Down)}));
        if (dlg->isVisible()) QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        stage = dlg->regstadium();
        dlg->hide();
        return dlg->result();
    });
    m_w->action(QStringLiteral("acAddMaalinger"))->trigger();
    EXPECT_TRUE(openAfterEnter);
    EXPECT_TRUE(stageAfterEnter);
    EXPECT_FALSE(stage.isEmpty());
    EXPECT_EQ(stored(12), QStringLiteral("1 Ja Nej"));
    EXPECT_EQ(server(QStringLiteral("select coalesce(STADIUM, '') from maalparm where id = 12")).toString(), stage);
}

// In English the parameter's long title does not push its value column past the view's edge, where a
// value drawn at the column's right would look empty: a view with room for the fixed columns but not
// for the whole title gets a value column that ends within it.
TEST_F(MeasurementStates, TheValueColumnStaysWithinTheView)
{
    TframeMaalparm* mp = openPage(QStringLiteral("en"));
    for (const int parm : {10, 11}) {
        SCOPED_TRACE(parm);
        m_w->resize(1280, 800);
        mp->selectItems({mp->itemOfParm(parm)});
        mp->flushGridLoad();
        QCoreApplication::processEvents();
        TDBGrid* g = mp->grParcmaal;
        ASSERT_TRUE(g->isVisible());
        auto* shown = static_cast<dataset::ClientDataSetModel*>(g->sourceModel());
        const int col = shown->columnOf(mp->registry()->Items(0).ValueField->fieldName());
        int others = 0;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (c != col && !g->isColumnHidden(c)) others += g->columnWidth(c);
        const int title =
            g->fontMetrics().horizontalAdvance(g->model()->headerData(col, Qt::Horizontal).toString()) + 16;
        // Narrower, until the title no longer fits beside the fixed columns.
        const int room = others + g->horizontalHeader()->defaultSectionSize() + 30;
        ASSERT_LT(room, others + title);
        m_w->resize(m_w->width() - (g->viewport()->width() - room), 800);
        QCoreApplication::processEvents();
        ASSERT_LT(g->viewport()->width(), others + title);
        EXPECT_LE(g->columnViewportPosition(col) + g->columnWidth(col), g->viewport()->width())
            << mp->itemOfParm(parm)->text(0).toStdString() << " in " << g->viewport()->width();
    }
}
