// Grid cells and plain fields: a typed value the field refuses keeps its editor,
// its text and the focus after a message; a value it takes reaches the row; and
// committing a window's focused editor does what leaving it would.
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "EditCommit.h"
#include "TestDoubles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::dataset;

namespace {

class ValueEditingTest : public ::testing::Test {
protected:
    ScriptedPrompt prompt;
    ScopedServices services{&prompt};
    QWidget window;
    ColumnGridView* grid = nullptr;
    QLineEdit* other = nullptr;
    ClientDataSet ds;
    std::unique_ptr<ClientDataSetModel> model;

    void SetUp() override
    {
        ds.addField(QStringLiteral("vaegt"), FieldType::Float).setDisplayLabel(QStringLiteral("Vægt"));
        ds.addField(QStringLiteral("dato"), FieldType::Date).setDisplayLabel(QStringLiteral("Såning"));
        ds.addField(QStringLiteral("navn"), FieldType::String, 20);
        ds.createDataSet();
        ds.append();
        ds.fieldByName(QStringLiteral("vaegt")).setValue(1.234);
        ds.fieldByName(QStringLiteral("dato")).setValue(QDate(2025, 8, 5).startOfDay());
        ds.fieldByName(QStringLiteral("navn")).setValue(QStringLiteral("Vinterhvede"));
        ds.post();
        model = std::make_unique<ClientDataSetModel>(&ds);
        auto* layout = new QVBoxLayout(&window);
        grid = new ColumnGridView(&window);
        grid->setSourceModel(model.get());
        other = new QLineEdit(&window);
        layout->addWidget(grid);
        layout->addWidget(other);
        window.resize(600, 300);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Opens the cell's editor with the text typed into it.
    QLineEdit* type(int column, const QString& text)
    {
        const QModelIndex i = grid->model()->index(0, column);
        grid->setCurrentIndex(i);
        grid->edit(i);
        auto* e = qobject_cast<QLineEdit*>(grid->indexWidget(i) ? grid->indexWidget(i) : QApplication::focusWidget());
        if (!e) e = grid->viewport()->findChild<QLineEdit*>();
        if (!e) return nullptr;
        e->setFocus();
        e->setText(text);
        return e;
    }

    // Typed as a person types: each key its own event.
    static void keys(QWidget* w, const QString& text)
    {
        for (QChar ch : text) {
            QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &down);
        }
    }

    static void press(QWidget* w, int key)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &down);
    }
};

} // namespace

TEST_F(ValueEditingTest, ARefusedCellKeepsItsEditorAndATakenOneReachesTheRow)
{
    const struct {
        int column;
        const char* typed;
        bool taken;
        QVariant stored; // the field's value afterwards
    } cases[] = {
        {0, "abc", false, 1.234},
        {0, "1e", false, 1.234},
        {1, "31-02-2025", false, QDate(2025, 8, 5).startOfDay()},
        {1, "i går", false, QDate(2025, 8, 5).startOfDay()},
        {0, "1100", true, 1100.0},
        {1, "28-02-2025", true, QDate(2025, 2, 28).startOfDay()},
        {2, "Vårbyg", true, QStringLiteral("Vårbyg")},
    };
    for (const auto& c : cases) {
        prompt.asked.clear();
        QPointer<QLineEdit> e = type(c.column, QString::fromUtf8(c.typed));
        ASSERT_TRUE(e) << c.typed;
        press(e, Qt::Key_Tab);
        const Field& f = *model->fieldAt(c.column);
        EXPECT_EQ(f.value(), c.stored) << c.typed;
        if (c.taken) {
            EXPECT_TRUE(prompt.asked.isEmpty()) << c.typed;
        } else {
            ASSERT_EQ(prompt.asked.size(), 1) << c.typed;
            EXPECT_TRUE(prompt.asked[0].text.contains(f.displayLabel())) << prompt.asked[0].text.toStdString();
            ASSERT_TRUE(e) << "the editor of a refused value closed: " << c.typed;
            EXPECT_EQ(e->text(), QString::fromUtf8(c.typed));
            EXPECT_TRUE(e->isVisible());
            // Escape gives the value up, as a person would.
            press(e, Qt::Key_Escape);
            EXPECT_EQ(f.value(), c.stored);
        }
        EXPECT_TRUE(!e || !e->isVisible()) << "the editor stayed open: " << c.typed;
        EXPECT_EQ(ds.state(), DataSetState::Browse) << c.typed;
    }
}

TEST_F(ValueEditingTest, ANumberKeepsAllItsDecimalsInItsEditor)
{
    const int changes = ds.changeCount();
    QPointer<QLineEdit> e = type(0, QString());
    ASSERT_TRUE(e);
    grid->itemDelegate()->setEditorData(e, grid->model()->index(0, 0));
    EXPECT_EQ(e->text(), QStringLiteral("1.234"));
    press(e, Qt::Key_Return);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("vaegt")).value(), QVariant(1.234));
    EXPECT_EQ(ds.changeCount(), changes) << "looking at a value rewrote it";
}

TEST_F(ValueEditingTest, CommittingTheWindowsFocusedEditorDoesWhatLeavingItWould)
{
    // A grid cell still being typed in.
    QPointer<QLineEdit> e = type(0, QStringLiteral("1100"));
    ASSERT_TRUE(e);
    EXPECT_TRUE(commitFocusedEditor(&window));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("vaegt")).value(), QVariant(1100.0));
    EXPECT_TRUE(!e || !e->isVisible());

    // A refused one stops the caller and stays.
    e = type(0, QStringLiteral("abc"));
    ASSERT_TRUE(e);
    EXPECT_FALSE(commitFocusedEditor(&window));
    EXPECT_TRUE(e);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("vaegt")).value(), QVariant(1100.0));
    press(e, Qt::Key_Escape);

    // A plain field finishes its editing.
    int finished = 0;
    QObject::connect(other, &QLineEdit::editingFinished, other, [&] { ++finished; });
    other->setFocus();
    keys(other, QStringLiteral("654321"));
    EXPECT_TRUE(commitFocusedEditor(&window));
    EXPECT_EQ(finished, 1);
}

// A timed save's commit: a cell value the field takes reaches the row and the editor
// stays open with the focus and the text; one it refuses is left in the editor with
// nothing said and the row untouched.
TEST_F(ValueEditingTest, AQuietCommitTakesAnAcceptableCellValueAndLeavesTheEditorOpen)
{
    const struct {
        int column;
        const char* typed;
        bool taken;
        QVariant stored;
    } cases[] = {
        {0, "abc", false, 1.234},
        {1, "31-02-2025", false, QDate(2025, 8, 5).startOfDay()},
        {1, "28-02-2025", true, QDate(2025, 2, 28).startOfDay()},
        {0, "1100", true, 1100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        prompt.asked.clear();
        QPointer<QLineEdit> e = type(c.column, QString::fromUtf8(c.typed));
        ASSERT_TRUE(e);
        EXPECT_EQ(commitFocusedEditorQuietly(&window), c.taken);
        EXPECT_TRUE(prompt.asked.isEmpty()) << prompt.asked.value(0).text.toStdString();
        EXPECT_EQ(model->fieldAt(c.column)->value(), c.stored);
        ASSERT_TRUE(e);
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), e.data());
        EXPECT_EQ(e->text(), QString::fromUtf8(c.typed));
        press(e, Qt::Key_Escape);
        if (ds.state() != DataSetState::Browse) ds.post();
    }
}
