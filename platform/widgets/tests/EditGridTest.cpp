// The keyboard of an editable grid, on a grid of a client dataset's rows: Tab and Shift+Tab move
// within the row, Tab at the last column ends the row and stays on it, the focus arriving finds
// the row the data stands on, and a letter typed into a cell that takes none is refused naming
// the row instead of moving to another row.
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "TestDoubles.h"

#include <QApplication>
#include <QLineEdit>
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
        layout->addWidget(before);
        layout->addWidget(grid);
        window.resize(600, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        TEditGridView::setKeyRefusal([this](QTableView*, const QModelIndex& cell) { refused << cell; });
    }
    void TearDown() override { TEditGridView::setKeyRefusal({}); }

    QModelIndex cur() const { return grid->currentIndex(); }
    QString stored(int row, const char* field) const
    {
        return ds.valueAt(row, ds.fieldByName(QLatin1String(field)).index()).toString();
    }
};

} // namespace

TEST_F(EditGridTest, TabStaysInTheRowAndTheNextKeysLandInIt)
{
    // The focus arriving finds the row the data stands on.
    ds.setRecNo(2);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(grid->hasFocus());
    ASSERT_TRUE(cur().isValid());
    EXPECT_EQ(cur().row(), 1);

    // Along the row and back.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(cur(), grid->model()->index(1, 1));
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(cur(), grid->model()->index(1, 0));

    // Typed into the last column, Tab: the row is ended and stays current; what is typed next is its.
    grid->setCurrentIndex(grid->model()->index(1, 2));
    QTest::keyClicks(grid, QStringLiteral("x"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(cur(), grid->model()->index(1, 2));
    QTest::keyClick(grid, Qt::Key_Tab); // nothing edited: still here
    EXPECT_EQ(cur(), grid->model()->index(1, 2));
    QTest::keyClicks(grid, QStringLiteral("y"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(stored(1, "tekst"), QStringLiteral("y"));
    EXPECT_EQ(stored(0, "tekst"), QString());
    EXPECT_EQ(stored(2, "tekst"), QString());

    // Shift+Tab at the row's first column is the way out.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(grid->hasFocus());
}

TEST_F(EditGridTest, ALetterInACellThatTakesNoneIsRefusedAndMovesNoRow)
{
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1)); // "kode", read-only; "B" begins row 2's
    QTest::keyClicks(grid, QStringLiteral("B"));
    EXPECT_EQ(cur(), grid->model()->index(0, 1));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.first().row(), 0);
    EXPECT_EQ(stored(0, "kode"), QStringLiteral("A"));
    // A grid where nothing can be typed says nothing.
    ds.setReadOnly(true);
    QTest::keyClicks(grid, QStringLiteral("B"));
    EXPECT_EQ(refused.size(), 1);
}

TEST_F(EditGridTest, AGridNobodyCanTypeInLetsTabWalkOnThroughTheWindow)
{
    auto* after = new QLineEdit(&window);
    window.layout()->addWidget(after);
    after->show();
    ds.setReadOnly(true);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 0)) << "Tab moved within the list";
}
