// What a person chooses in the register is what the window takes, driven as the person does
// against a real stand-in server: a variety picked from its list is stored; a click after a
// renamed host lands on the host clicked; a person who may not delete a trial hears why before
// any question; the weekly plan's print dialog shows the chosen week; the stage lists name each
// stage; a product picker shows the row it would add, and a kept picker starts afresh.

#include "ClientDataSet.h"
#include "FieldGrid.h"
#include "FrameForsbeh.h"
#include "FrameGrundbeh.h"
#include "FrameUgeplan.h"
#include "GrundoplFrame.h"
#include "LookupCombo.h"
#include "MainWindow.h"
#include "PersonTyping.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterPagesFixture.h"
#include "RegisterPickerNorms.h"
#include "RegisterWindowFixture.h"
#include "TdtmMain.h"
#include "TestDoubles.h"
#include "TreatmentPagesFixture.h"
#include "TreatmentPicker.h"
#include "UnitDialogs.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;
using fennaro::testing::RegisterPages;
using fennaro::testing::TreatmentPages;

namespace {

// The keys of a text, each to the widget that has the focus when it is typed.
void typeAsFocused(const QString& text)
{
    for (const QChar c : text) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr) << "no focus for " << QString(c).toStdString();
        QTest::keyClicks(w, QString(c));
    }
}

void clickCell(QAbstractItemView* grid, const QModelIndex& cell)
{
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(cell).center());
}

// The combo's list opened with a click on it, the entry clicked in the list.
void pickByMouse(QComboBox* combo, const QString& entry)
{
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible()) << "the list did not open";
    const int i = combo->findText(entry);
    ASSERT_GE(i, 0) << entry.toStdString() << " is not listed";
    const QRect at = list->visualRect(list->model()->index(i, combo->modelColumn()));
    // A person looks at the list before choosing: the list takes no click as quick as a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseMove(list->viewport(), at.center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
    ASSERT_FALSE(list->isVisible()) << "the list took no choice";
}

// The combo's list opened with a click on it, then walked with the arrow keys to the entry and
// taken with Enter.
void pickByKeys(QComboBox* combo, const QString& entry)
{
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible()) << "the list did not open";
    ASSERT_GE(combo->findText(entry), 0) << entry.toStdString() << " is not listed";
    QTest::keyClick(list, Qt::Key_Home);
    for (int steps = 0; steps < combo->count() && list->currentIndex().data().toString() != entry; ++steps)
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().data().toString(), entry);
    QTest::keyClick(list, Qt::Key_Return);
}

// Where a cell's check box is drawn, as the grid's delegate places it.
class CheckBoxPlace final : public QStyledItemDelegate {
public:
    QPoint centre(QAbstractItemView* grid, const QModelIndex& cell) const
    {
        QStyleOptionViewItem o;
        o.initFrom(grid->viewport());
        o.rect = grid->visualRect(cell);
        initStyleOption(&o, cell);
        return grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, grid).center();
    }
};

// The hosts' cell of the host's column (invalid: no such host).
QModelIndex hostCell(TFieldGrid* grid, const QString& name, const char* field)
{
    ClientDataSet* v = grid->fieldModel()->dataSet();
    const int navn = v->fieldByName(QStringLiteral("NAVN")).index();
    for (int r = 0; r < v->viewRowCount(); ++r)
        if (v->textAt(r, navn, false) == name)
            return grid->model()->index(r, grid->fieldModel()->columnOf(QLatin1String(field)));
    return QModelIndex();
}

} // namespace

// bent clicks Hans Jensen's name, then Lis Olsen's "Aktiv" box (it toggles: "Nej"), and at a fast
// person's speed presses Space, as one does on a box: the box toggles back and nothing else changes; a click on her
// "Adresse 2" and a key put the key there. Tab from the grid's last column goes on down the window to "Bemærkninger",
// never up into the search box.
TEST_F(RegisterPages, AClickOnACheckBoxMakesItsCellCurrentForTheKeysThatFollow)
{
    using namespace fennaro::testing;
    open();
    const QVariant hansAddress = server(QStringLiteral("select ADR2 from forsvrt where id = 1"));
    QString tabbedTo;
    setDialogRunner([&tabbedTo](QDialog* d) -> int {
        auto* h = static_cast<TfrmForsVrt*>(d);
        h->show();
        QApplication::setActiveWindow(h);
        TFieldGrid* grid = h->grid;
        const QString lis = QStringLiteral("Lis Olsen");
        clickCell(grid, hostCell(grid, QStringLiteral("Hans Jensen"), "NAVN"));
        const QModelIndex box = hostCell(grid, lis, "aktiv");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CheckBoxPlace().centre(grid, box));
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->currentIndex(), hostCell(grid, lis, "aktiv")) << "the clicked box's cell is not current";
        EXPECT_TRUE(typeAsPerson({press(Qt::Key_Space)}));
        clickCell(grid, hostCell(grid, lis, "ADR2"));
        EXPECT_TRUE(typeAsPerson({typed(QStringLiteral("Q")), press(Qt::Key_Return)}));
        // Tab on along the row and out of the grid at its end.
        clickCell(grid, hostCell(grid, lis, "email"));
        EXPECT_TRUE(typeAsPerson({press(Qt::Key_Tab)}));
        tabbedTo = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        QTest::mouseClick(h->findChild<QPushButton*>(QStringLiteral("btnLuk")), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    m_w->action(QStringLiteral("acForsVrt"))->trigger();
    setDialogRunner({});
    EXPECT_EQ(server(QStringLiteral("select aktiv from forsvrt where id = 2")).toString(), QStringLiteral("Ja"));
    EXPECT_EQ(server(QStringLiteral("select NAVN from forsvrt where id = 2")).toString(), QStringLiteral("Lis Olsen"));
    EXPECT_EQ(server(QStringLiteral("select NAVN from forsvrt where id = 1")).toString(),
              QStringLiteral("Hans Jensen"));
    EXPECT_EQ(server(QStringLiteral("select ADR2 from forsvrt where id = 2")).toString(), QStringLiteral("Q"));
    EXPECT_EQ(server(QStringLiteral("select ADR2 from forsvrt where id = 1")), hansAddress);
    EXPECT_EQ(tabbedTo, QStringLiteral("meEkstraInformation"));
    for (const auto& a : m_prompt.asked)
        ADD_FAILURE() << "asked: " << a.text.toStdString();
}

// bent picks a variety on Grundoplysninger by mouse; after a crop change he picks the new crop's
// variety by keys, and the after-crop and its variety likewise: each choice is shown and stored.
TEST_F(RegisterPages, AVarietyPickedFromItsListIsStored)
{
    open();
    QApplication::setActiveWindow(m_w);
    page(pgGrundopl);
    TframeGrundopl* g = grundopl();
    ClientDataSet* gd = m_w->dtm()->cdGrundopl();
    ASSERT_EQ(gd->fieldByName(QStringLiteral("SORTNR")).asString(), QStringLiteral("020002")); // Sheriff

    pickByMouse(g->luAfgrSort, QStringLiteral("Hereford"));
    EXPECT_EQ(gd->fieldByName(QStringLiteral("SORTNR")).asString(), QStringLiteral("020001"));
    EXPECT_EQ(g->luAfgrSort->currentText(), QStringLiteral("Hereford"));

    m_prompt.answers.enqueue(PromptButton::Yes); // the crop change's question
    pickByMouse(g->luAfgroede, QStringLiteral("Vårbyg"));
    ASSERT_TRUE(gd->fieldByName(QStringLiteral("SORTNR")).isNull());
    pickByKeys(g->luAfgrSort, QStringLiteral("Laureate"));
    EXPECT_EQ(gd->fieldByName(QStringLiteral("SORTNR")).asString(), QStringLiteral("020003"));
    EXPECT_EQ(g->luAfgrSort->currentText(), QStringLiteral("Laureate"));

    pickByMouse(g->luEAfgroede, QStringLiteral("Vårbyg"));
    pickByKeys(g->luEAfgrSort, QStringLiteral("Laureate"));
    EXPECT_EQ(gd->fieldByName(QStringLiteral("ESORTNR")).asString(), QStringLiteral("020003"));
    EXPECT_EQ(g->luEAfgrSort->currentText(), QStringLiteral("Laureate"));

    page(pgList); // leaving the page saves
    EXPECT_EQ(server(QStringLiteral("select SORTNR from kardex where id = 2")).toString(), QStringLiteral("020003"));
    EXPECT_EQ(server(QStringLiteral("select ESORTNR from kardex where id = 2")).toString(), QStringLiteral("020003"));
}

// The hosts listed by name: bent renames Yrsa Test to Aase Test (no Enter) and clicks Hans Jensen's
// address. The name is saved and the list re-sorted under the mouse, yet the click lands on Hans
// Jensen's row: the address typed next is his, and Aase Test's is untouched.
TEST_F(RegisterPages, AClickAfterARenamedHostLandsOnTheHostClicked)
{
    serverExec(QStringLiteral("insert into forsvrt (tvk_nr, NAVN, ADR1, POSTNR, aktiv) values (11, 'Yrsa Test', "
                              "'Vestervej 9', '4000', 'Ja')"));
    open();
    setDialogRunner([](QDialog* d) -> int {
        auto* h = static_cast<TfrmForsVrt*>(d);
        h->show();
        QApplication::setActiveWindow(h);
        TFieldGrid* grid = h->grid;
        ClientDataSet* v = frmMain->dtm()->cdForsvrt();
        auto cellOf = [grid, v](const QString& name, const char* field) {
            const int navn = v->fieldByName(QStringLiteral("NAVN")).index();
            for (int r = 0; r < v->viewRowCount(); ++r)
                if (v->textAt(r, navn, false) == name)
                    return grid->model()->index(r, grid->fieldModel()->columnOf(QLatin1String(field)));
            return QModelIndex();
        };
        clickCell(grid, cellOf(QStringLiteral("Yrsa Test"), "NAVN"));
        typeAsFocused(QStringLiteral("Aase Test"));
        clickCell(grid, cellOf(QStringLiteral("Hans Jensen"), "ADR1"));
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->currentIndex(), cellOf(QStringLiteral("Hans Jensen"), "ADR1"));
        typeAsFocused(QStringLiteral("Strandvej 2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::mouseClick(h->findChild<QPushButton*>(QStringLiteral("btnLuk")), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    m_w->action(QStringLiteral("acForsVrt"))->trigger();
    setDialogRunner({});
    EXPECT_EQ(server(QStringLiteral("select ADR1 from forsvrt where NAVN = 'Hans Jensen'")).toString(),
              QStringLiteral("Strandvej 2"));
    EXPECT_EQ(server(QStringLiteral("select ADR1 from forsvrt where NAVN = 'Aase Test'")).toString(),
              QStringLiteral("Vestervej 9"));
}

// A name typed into the hosts' list (no Enter) and then a click on the "Adresse" title: the name is
// stored before the list is sorted by address; nothing typed is lost.
TEST_F(RegisterPages, ATitleClickedWhileANameIsTypedStoresTheNameFirst)
{
    open();
    setDialogRunner([](QDialog* d) -> int {
        auto* h = static_cast<TfrmForsVrt*>(d);
        h->show();
        QApplication::setActiveWindow(h);
        TFieldGrid* grid = h->grid;
        ClientDataSet* v = frmMain->dtm()->cdForsvrt();
        const int navn = v->fieldByName(QStringLiteral("NAVN")).index();
        int lis = -1;
        for (int r = 0; r < v->viewRowCount(); ++r)
            if (v->textAt(r, navn, false) == QStringLiteral("Lis Olsen")) lis = r;
        clickCell(grid, grid->model()->index(lis, grid->fieldModel()->columnOf(QStringLiteral("NAVN"))));
        typeAsFocused(QStringLiteral("Lis Olsen-Berg"));
        QHeaderView* titles = grid->horizontalHeader();
        const int address = grid->fieldModel()->columnOf(QStringLiteral("ADR1"));
        QTest::mouseClick(
            titles->viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(titles->sectionViewportPosition(address) + titles->sectionSize(address) / 2, titles->height() / 2));
        QCoreApplication::processEvents();
        EXPECT_EQ(h->orderField.toLower(), QStringLiteral("adr1"));
        QTest::mouseClick(h->findChild<QPushButton*>(QStringLiteral("btnLuk")), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    m_w->action(QStringLiteral("acForsVrt"))->trigger();
    setDialogRunner({});
    EXPECT_EQ(server(QStringLiteral("select NAVN from forsvrt where id = 2")).toString(),
              QStringLiteral("Lis Olsen-Berg"));
}

// A click on the name of the host whose row is selected, and the new name typed at once: every key
// lands in the name, none is dropped while the grid would wait for a double click.
TEST_F(RegisterPages, KeysTypedRightAfterAClickOnTheSelectedRowLandInTheCell)
{
    open();
    setDialogRunner([](QDialog* d) -> int {
        auto* h = static_cast<TfrmForsVrt*>(d);
        h->show();
        QApplication::setActiveWindow(h);
        TFieldGrid* grid = h->grid;
        ClientDataSet* v = frmMain->dtm()->cdForsvrt();
        const int navn = v->fieldByName(QStringLiteral("NAVN")).index();
        int lis = -1;
        for (int r = 0; r < v->viewRowCount(); ++r)
            if (v->textAt(r, navn, false) == QStringLiteral("Lis Olsen")) lis = r;
        clickCell(grid, grid->model()->index(lis, grid->fieldModel()->columnOf(QStringLiteral("ADR1"))));
        clickCell(grid, grid->model()->index(lis, grid->fieldModel()->columnOf(QStringLiteral("NAVN"))));
        typeAsFocused(QStringLiteral("Lise Olsen"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::mouseClick(h->findChild<QPushButton*>(QStringLiteral("btnLuk")), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    m_w->action(QStringLiteral("acForsVrt"))->trigger();
    setDialogRunner({});
    EXPECT_EQ(server(QStringLiteral("select NAVN from forsvrt where id = 2")).toString().toStdString(), "Lise Olsen");
}

// A person who may not delete the trial hears why, in words naming the reason, before any question;
// the trial stays.
TEST_F(RegisterPages, APersonWhoMayNotDeleteATrialIsToldWhyBeforeAnyQuestion)
{
    const struct {
        const char* user;
        const char* year;
        int trial;
        const char* reason;
    } cases[] = {
        {"anna", "2025", 2, "Du har kun læseadgang og kan derfor ikke slette forsøg."},
        {"bent", "2024", 1, "Høståret er låst for ændringer. Derfor kan forsøget ikke slettes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        openIn(QLatin1String(c.user), {}, QStringLiteral("da"), fennaro::testing::kRegisterUnit11,
               QLatin1String(c.year));
        ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), c.trial));
        QAction* del = m_w->action(QStringLiteral("SletKardexAction"));
        ASSERT_TRUE(del->isVisible() && del->isEnabled());
        m_prompt.asked.clear();
        m_prompt.answers.enqueue(PromptButton::Yes); // whatever question came would be answered Yes
        del->trigger();
        ASSERT_EQ(m_prompt.asked.size(), 1);
        EXPECT_EQ(m_prompt.asked.first().text, QString::fromUtf8(c.reason));
        m_prompt.answers.clear();
        EXPECT_EQ(server(QStringLiteral("select count(*) from kardex where id = :id"), {c.trial}).toInt(), 1);
    }
}

// The weekly plan's print dialog "Vælg parametre" shows the week the plan shows, in bold, in the
// session's language: also week 1, where the slider stands already.
TEST_F(RegisterPages, TheWeeklyPlansPrintDialogShowsTheChosenWeek)
{
    openIn(QStringLiteral("bent"), {}, QStringLiteral("da"), fennaro::testing::kRegisterUnit11, QStringLiteral("2025"));
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    page(pgUgeplan);
    auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
    ASSERT_NE(up, nullptr);
    up->pgcUgePlan->setCurrentIndex(2); // "Oversigt"
    for (const QDate day : {QDate(2025, 1, 2), QDate(2025, 6, 4)}) {
        up->SetcurDate(QDateTime(day, QTime(12, 0)));
        const int week = day.weekNumber();
        ASSERT_EQ(up->uge(), week);
        QString shown;
        bool bold = false;
        setDialogRunner([&](QDialog* d) {
            auto* dlg = qobject_cast<TdlSelectWeek*>(d);
            EXPECT_NE(dlg, nullptr);
            if (!dlg) return int(QDialog::Rejected);
            dlg->show();
            shown = dlg->lblWeek->text();
            bold = dlg->lblWeek->font().bold();
            return int(QDialog::Rejected);
        });
        m_w->action(QStringLiteral("acPrint"))->trigger();
        setDialogRunner({});
        EXPECT_EQ(shown, QString::number(week));
        EXPECT_TRUE(bold);
    }
}

// The stage drop-downs of both treatment grids and of the weekly plan list each stage by its code and
// its text.
TEST_F(TreatmentPages, TheStageListsNameEachStageByCodeAndText)
{
    ClientDataSet* stages = m_w->dtm()->cdNorm08();
    auto expectStages = [stages](TFieldGrid* grid, const QModelIndex& cell) {
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        auto* list = qobject_cast<QComboBox*>(grid->indexWidget(cell));
        ASSERT_NE(list, nullptr) << "no stage list opened";
        ASSERT_GT(list->count(), 1);
        for (int i = 1; i < list->count(); ++i) {
            const QVariant code = list->itemData(i);
            ASSERT_TRUE(stages->locate(QStringLiteral("stadium"), code));
            EXPECT_EQ(list->itemText(i), code.toString() + QStringLiteral("  ") +
                                             stages->fieldByName(QStringLiteral("lsnbet")).asString());
        }
        QTest::keyClick(list, Qt::Key_Escape);
    };
    m_w->pgcMain->setCurrentIndex(pgGrundbeh);
    auto* gb = dynamic_cast<TframeGrundbeh*>(m_w->frame(pgGrundbeh));
    ASSERT_NE(gb, nullptr);
    ASSERT_GT(gb->grMarkbeh->model()->rowCount(), 0);
    expectStages(gb->grMarkbeh,
                 gb->grMarkbeh->model()->index(0, gb->grMarkbeh->fieldModel()->columnOf(QStringLiteral("STADIUM"))));
    m_w->pgcMain->setCurrentIndex(pgForsbeh);
    auto* fb = dynamic_cast<TframeForsbeh*>(m_w->frame(pgForsbeh));
    ASSERT_NE(fb, nullptr);
    ClientDataSet* d = m_w->dtm()->cdFb();
    ASSERT_TRUE(d->locate(QStringLiteral("forsbeh_id"), 202)); // a time that takes a stage
    expectStages(fb->grFb,
                 fb->grFb->model()->index(d->recNo() - 1, fb->grFb->fieldModel()->columnOf(QStringLiteral("STADIUM"))));
    // And the weekly plan's planned stage, on trial 3's activity planned by nothing yet.
    m_w->pgcMain->setCurrentIndex(pgList);
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 3));
    m_w->pgcMain->setTabVisible(pgUgeplan, true);
    m_w->pgcMain->setCurrentIndex(pgUgeplan);
    auto* up = dynamic_cast<TframeUgeplan*>(m_w->frame(pgUgeplan));
    ASSERT_NE(up, nullptr);
    up->pgcUgePlan->setCurrentIndex(0);
    ClientDataSet* a = m_w->dtm()->cdAktivitet();
    ASSERT_TRUE(a->locate(QStringLiteral("MtBet"), QStringLiteral("Ved høst")));
    TFieldGrid* activities = up->grAktivitet;
    expectStages(activities, activities->model()->index(
                                 a->recNo() - 1, activities->fieldModel()->columnOf(QStringLiteral("PlanStadium"))));
}

// The product picker's crop tab shows the row "Tilføj" would add, highlighted, before anything is
// added, and so does every other tab; "Tilføj" adds exactly the row shown.
TEST_F(TreatmentPages, AProductPickerShowsTheRowItWouldAdd)
{
    struct Opener : QObject, IProductPickerOpener {
        QStringList added;
        void addToBehandling(const QString& lsnnr) override { added << lsnnr; }
    } opener;
    ClientDataSet* crops = m_w->dtm()->cdNorm01();
    ASSERT_GT(crops->recordCount(), 2);
    crops->setRecNo(2); // wherever the pages left the crop list
    TRegisterPickerNorms norms(m_w->dtm());
    TfrmNorm03_06 picker;
    picker.setDtm(&norms);
    picker.setNormType(TNormType::no01_06);
    picker.openedBy = &opener;
    picker.show();
    QApplication::setActiveWindow(&picker);
    ASSERT_EQ(picker.group(), 0);
    const QModelIndex shown = picker.grNorm01->currentIndex();
    ASSERT_TRUE(shown.isValid()) << "the crop list shows no current row";
    EXPECT_EQ(shown.row(), crops->recNo() - 1);
    EXPECT_TRUE(picker.grNorm01->selectionModel()->isSelected(shown));
    const QString seen = crops->textAt(shown.row(), crops->fieldByName(QStringLiteral("lsnnr")).index(), false);
    for (int t = 1; t < picker.tabGroup->count(); ++t) {
        QTest::mouseClick(picker.tabGroup, Qt::LeftButton, Qt::NoModifier, picker.tabGroup->tabRect(t).center());
        ASSERT_EQ(picker.tabGroup->currentIndex(), t);
        const TFieldGrid* list = picker.group() == 1 ? picker.grNorm02 : picker.grNorm03_06;
        if (list->model()->rowCount() > 0) {
            EXPECT_TRUE(list->currentIndex().isValid()) << "tab " << t;
        }
    }
    QTest::mouseClick(picker.tabGroup, Qt::LeftButton, Qt::NoModifier, picker.tabGroup->tabRect(0).center());
    ASSERT_TRUE(picker.grNorm01->currentIndex().isValid());
    EXPECT_EQ(picker.grNorm01->currentIndex().row(), shown.row());
    QTest::mouseClick(picker.BtnOK, Qt::LeftButton);
    ASSERT_EQ(opener.added.size(), 1);
    EXPECT_EQ(opener.added.first(), seen);
}

// A picker kept open beside its page, activated again from another window of the program, clears its
// search and filters its tab afresh; coming back from another program leaves it as it was.
TEST_F(TreatmentPages, AKeptPickerActivatedAgainStartsAfresh)
{
    TRegisterPickerNorms norms(m_w->dtm());
    TfrmNorm03_06 picker;
    picker.setDtm(&norms);
    picker.setNormType(TNormType::no03_06);
    m_w->show();
    picker.show();
    QApplication::setActiveWindow(&picker);
    picker.tabGroup->setCurrentIndex(2); // pesticides
    ClientDataSet* products = picker.products();
    ASSERT_GT(products->recordCount(), 1);
    const QString first = products->fieldByName(QStringLiteral("lsnnr")).asString();
    products->last();
    const QString search = products->fieldByName(QStringLiteral("lsnnavn")).asString().left(4);
    products->first();
    QTest::keyClicks(picker.edtFind, search);
    ASSERT_NE(products->fieldByName(QStringLiteral("lsnnr")).asString(), first);
    const QString found = products->fieldByName(QStringLiteral("lsnnr")).asString();

    QApplication::setActiveWindow(nullptr); // another program
    QApplication::setActiveWindow(&picker);
    EXPECT_EQ(picker.edtFind->text(), search);
    EXPECT_EQ(products->fieldByName(QStringLiteral("lsnnr")).asString(), found);

    QApplication::setActiveWindow(m_w); // the page
    QApplication::setActiveWindow(&picker);
    EXPECT_TRUE(picker.edtFind->text().isEmpty());
    EXPECT_EQ(picker.tabGroup->currentIndex(), 2);
    EXPECT_EQ(picker.grNorm03_06->currentIndex().row(), products->recNo() - 1);
    for (products->first(); !products->eof(); products->next())
        EXPECT_EQ(products->fieldByName(QStringLiteral("norm")).asString(), QStringLiteral("05"));
}
