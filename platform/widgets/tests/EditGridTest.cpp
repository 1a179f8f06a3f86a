// The keyboard of an editable grid, on a grid of a client dataset's rows: Tab and Shift+Tab move
// within the row, Tab at the last column ends the row and moves the focus on out of the grid (the
// walks the measurement grids name: out at once, or from cell to cell row after row), the focus
// arriving finds the row the data stands on, and a key typed into a cell that takes none is
// refused naming the row instead of moving to another row or going nowhere.
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "TestDoubles.h"

#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::dataset;

namespace {

class EditGridTest : public ::testing::Test {
protected:
    QWidget window;
    ColumnGridView* grid = nullptr;
    QLineEdit* before = nullptr;
    QLineEdit* after = nullptr;
    ClientDataSet ds;
    std::unique_ptr<ClientDataSetModel> model;
    QList<QModelIndex> refused;

    void SetUp() override
    {
        ds.addField(QStringLiteral("navn"), FieldType::String, 20);
        ds.addField(QStringLiteral("kode"), FieldType::String, 20);
        ds.addField(QStringLiteral("tekst"), FieldType::String, 20);
        ds.createDataSet();
        for (const char* n : {"Ager", "Byg", "Havre"}) {
            ds.append();
            ds.fieldByName(QStringLiteral("navn")).setValue(QString::fromLatin1(n));
            ds.fieldByName(QStringLiteral("kode")).setValue(QString::fromLatin1(n).left(1));
            ds.post();
        }
        ds.fieldByName(QStringLiteral("kode")).setReadOnly(true);
        model = std::make_unique<ClientDataSetModel>(&ds);
        auto* layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        grid = new ColumnGridView(&window);
        grid->setSourceModel(model.get());
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
        // The data follows the current cell, as the program's grids have it.
        grid->followCurrent = [this](const QModelIndex& now, const QModelIndex& was) {
            if (now.isValid() && now.row() != was.row() && now.row() < ds.recordCount()) ds.setRecNo(now.row() + 1);
        };
        after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        window.resize(600, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        TEditGridView::setKeyRefusal([this](QTableView*, const QModelIndex& cell) { refused << cell; });
    }
    void TearDown() override { TEditGridView::setKeyRefusal({}); }

    QModelIndex cur() const { return grid->currentIndex(); }
    QModelIndex cell(int row, int column) const { return grid->model()->index(row, column); }
    QString stored(int row, const char* field) const
    {
        return ds.valueAt(row, ds.fieldByName(QLatin1String(field)).index()).toString();
    }
    // A click on the cell, as a person puts the cursor there.
    void click(int row, int column)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(cell(row, column)).center());
        ASSERT_EQ(cur(), cell(row, column));
    }
    bool inGrid() const
    {
        QWidget* at = QApplication::focusWidget();
        return at == grid || grid->isAncestorOf(at);
    }
    void type(const QString& text)
    {
        for (const QChar ch : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(ch));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
    }
};

} // namespace

TEST_F(EditGridTest, TabWalksTheRowAndLeavesTheGridPastItsEnds)
{
    // The focus arriving finds the row the data stands on.
    ds.setRecNo(2);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(grid->hasFocus());
    ASSERT_TRUE(cur().isValid());
    EXPECT_EQ(cur().row(), 1);

    // Along the row and back, from a typed cell too.
    click(1, 0);
    key(Qt::Key_Tab);
    EXPECT_EQ(cur(), cell(1, 1));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(cur(), cell(1, 0));
    type(QStringLiteral("Bygg"));
    key(Qt::Key_Tab);
    EXPECT_EQ(cur(), cell(1, 1));
    EXPECT_EQ(QApplication::focusWidget(), grid);

    // Typed into the last column, Tab: the row is ended and the focus is on the next control, so
    // what is typed next is that control's and never overwrites the cell just typed.
    key(Qt::Key_Tab);
    type(QStringLiteral("x"));
    key(Qt::Key_Tab);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(cur(), cell(1, 2)) << "the row typed in stays current";
    type(QStringLiteral("y"));
    EXPECT_EQ(after->text(), QStringLiteral("y"));
    EXPECT_EQ(stored(1, "navn"), QStringLiteral("Bygg"));
    EXPECT_EQ(stored(1, "tekst"), QStringLiteral("x"));
    EXPECT_EQ(stored(0, "tekst"), QString());
    EXPECT_EQ(stored(2, "tekst"), QString());

    // Nothing typed: Tab at the last column leaves as well.
    click(2, 2);
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);

    // Shift+Tab at the row's first column goes back to the previous control.
    click(1, 0);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

// The walks a grid may name instead: out of the grid at once, or from cell to cell that takes typing,
// row after row, each row ended as it is left.
TEST_F(EditGridTest, AGridsNamedWalkEndsTheRowAsItLeavesIt)
{
    grid->setTabWalk(TEditGridView::TabWalk::Out);
    click(0, 0);
    type(QStringLiteral("Agre"));
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(stored(0, "navn"), QStringLiteral("Agre"));
    click(1, 2);
    type(QStringLiteral("b"));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(stored(1, "tekst"), QStringLiteral("b"));

    // From cell to cell: the read-only "kode" is passed, the row's end goes on to the next row.
    grid->setTabWalk(TEditGridView::TabWalk::Cells);
    click(0, 0);
    key(Qt::Key_Tab);
    EXPECT_EQ(cur(), cell(0, 2));
    type(QStringLiteral("t1"));
    key(Qt::Key_Tab);
    EXPECT_EQ(cur(), cell(1, 0)) << "the next row's first cell is current";
    EXPECT_TRUE(inGrid());
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(stored(0, "tekst"), QStringLiteral("t1"));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(cur(), cell(0, 2)) << "Shift+Tab goes back to the previous row's last cell";
    click(2, 2);
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after) << "past the last row's last cell the focus goes on";
    click(0, 0);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

// A row whose end is refused (a post that failed) keeps the grid and its row.
TEST_F(EditGridTest, ARowThatCannotBeEndedKeepsTheFocus)
{
    grid->endRow = [] { return false; };
    click(1, 2);
    type(QStringLiteral("z"));
    key(Qt::Key_Tab);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(cur(), cell(1, 2));
}

TEST_F(EditGridTest, AKeyInACellThatTakesNoneIsRefusedAndMovesNoRow)
{
    click(0, 1); // "kode", read-only; "B" begins row 2's
    type(QStringLiteral("B"));
    EXPECT_EQ(cur(), cell(0, 1));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.first().row(), 0);
    EXPECT_EQ(stored(0, "kode"), QStringLiteral("A"));
    // A modifier alone is no typing.
    for (const Qt::Key k : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt})
        key(k);
    EXPECT_EQ(refused.size(), 1);
    // A grid whose cells open only by F2 or a double click refuses a key in any cell.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    click(1, 0);
    type(QStringLiteral("x"));
    EXPECT_EQ(refused.size(), 2);
    EXPECT_EQ(stored(1, "navn"), QStringLiteral("Byg"));
    // A grid where nothing can be typed says nothing.
    ds.setReadOnly(true);
    type(QStringLiteral("B"));
    EXPECT_EQ(refused.size(), 2);
}

// A check box's cell and a row where nothing can be typed refuse a letter too, while the grid takes
// typing elsewhere; the space bar still ticks the box.
TEST_F(EditGridTest, ACheckBoxCellAndARowWithoutTypingRefuseALetter)
{
    QStandardItemModel items(2, 2);
    for (int c = 0; c < 2; ++c) {
        auto* box = new QStandardItem;
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        box->setCheckState(Qt::Unchecked);
        items.setItem(0, c, box);
        auto* fixed = new QStandardItem(QStringLiteral("Led %1").arg(c));
        fixed->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        items.setItem(1, c, fixed);
    }
    grid->setSourceModel(&items);
    click(0, 1);
    type(QStringLiteral("J"));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.last(), cell(0, 1));
    key(Qt::Key_Space);
    EXPECT_EQ(items.item(0, 1)->checkState(), Qt::Checked);
    EXPECT_EQ(refused.size(), 1);
    click(1, 0);
    type(QStringLiteral("7"));
    ASSERT_EQ(refused.size(), 2);
    EXPECT_EQ(refused.last(), cell(1, 0));
    grid->setSourceModel(model.get());
}

// Where a cell's check box is drawn, as a grid's delegate places it.
class EditGridBoxPlace final : public QStyledItemDelegate {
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

// A click on a check box (which toggles it) makes its cell current, so Space after it toggles that
// box and no key opens the cell current before; Space on a box the person may not change is refused.
TEST_F(EditGridTest, AClickOnACheckBoxMakesItsCellCurrentAndSpaceTogglesOrIsRefused)
{
    QStandardItemModel items(2, 2);
    for (int r = 0; r < 2; ++r) {
        auto* name = new QStandardItem(QStringLiteral("Navn %1").arg(r));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        items.setItem(r, 0, name);
        auto* box = new QStandardItem;
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (r == 0 ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
        box->setCheckState(Qt::Unchecked);
        items.setItem(r, 1, box);
    }
    grid->setSourceModel(&items);
    click(1, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, EditGridBoxPlace().centre(grid, cell(0, 1)));
    EXPECT_EQ(items.item(0, 1)->checkState(), Qt::Checked);
    EXPECT_EQ(cur(), cell(0, 1)) << "the clicked box's cell is not current";
    key(Qt::Key_Space);
    EXPECT_EQ(items.item(0, 1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(grid->viewport()->findChild<QLineEdit*>(), nullptr) << "Space opened an editor";
    EXPECT_EQ(items.item(1, 0)->text(), QStringLiteral("Navn 1"));
    EXPECT_TRUE(refused.isEmpty());
    click(1, 1);
    key(Qt::Key_Space);
    EXPECT_EQ(items.item(1, 1)->checkState(), Qt::Unchecked);
    ASSERT_EQ(refused.size(), 1) << "Space on a locked box went unanswered";
    EXPECT_EQ(refused.last(), cell(1, 1));
    grid->setSourceModel(model.get());
}

TEST_F(EditGridTest, AGridNobodyCanTypeInLetsTabWalkOnThroughTheWindow)
{
    ds.setReadOnly(true);
    click(1, 0);
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(grid->currentIndex(), cell(1, 0)) << "Tab moved within the list";
}

// A second click on the current cell waits a double click's time before it opens the editor; F2 or
// a letter pressed meanwhile opens it at once, and what is typed next lands in it.
TEST_F(EditGridTest, AKeyRightAfterAClickOnTheCurrentCellOpensItsEditor)
{
    grid->setEditTriggers(grid->editTriggers() | QAbstractItemView::SelectedClicked);
    const struct {
        const char* name;
        Qt::Key key;
        const char* typed;
        const char* stored;
    } cases[] = {{"F2", Qt::Key_F2, "Rug", "Rug"}, {"a letter", Qt::Key_R, "ug", "rug"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        click(1, 2);
        click(1, 2); // the cell is current: this click waits for a double click
        key(c.key);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "the key went nowhere";
        type(QString::fromLatin1(c.typed));
        key(Qt::Key_Return);
        EXPECT_EQ(stored(1, "tekst"), QString::fromLatin1(c.stored));
    }
}
