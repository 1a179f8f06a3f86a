/*
 * Checks ClientDataSetModel, the Qt item model that shows a ClientDataSet to views. The fixture
 * serves ten rows from a FakeAppServer table and declares egetnr, TITEL, a hidden read-only id and
 * a calculated dobbelt, so the model has three columns: the visible fields in declaration order,
 * headed by their display labels. Rows follow the dataset's fetches, index, filter and cursor
 * operations; setData moves the cursor to the row, edits and posts, and model signals report each
 * change unless disableControls holds them back for a single reset at enableControls. An unposted
 * insert or append shows as its own row.
 */
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "FakeAppServer.h"
#include "TestPrint.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <gtest/gtest.h>
#ifdef FENNARO_HAVE_QTTEST
#include <QAbstractItemModelTester>
#endif

using namespace fennaro::dataset;
using namespace fennaro::dataset::testing;
using fennaro::remote::FlagAutoKey;
using fennaro::remote::FlagInUpdate;
using fennaro::remote::FlagInWhere;
using fennaro::remote::FlagKey;

namespace {
class ModelFixture : public ::testing::Test {
protected:
    // Declared before ds, so it is built first and destroyed last, outliving the dataset that
    // points at it.
    FakeAppServer server;
    ClientDataSet ds{QStringLiteral("cdKardex")};

    void SetUp() override
    {
        auto& t = server.table(QStringLiteral("prvKardex"));
        // Rows are id 1 to 10 with egetnr 100+id and TITEL 'Forsøg id'; id carries the key flags.
        t.fields = {{QStringLiteral("id"), FieldType::Integer, 0, FlagKey | FlagInWhere | FlagAutoKey},
                    {QStringLiteral("egetnr"), FieldType::Integer, 0, FlagInWhere | FlagInUpdate},
                    {QStringLiteral("TITEL"), FieldType::String, 65, FlagInWhere | FlagInUpdate}};
        for (int i = 1; i <= 10; ++i)
            t.rows.append({qint64(i), qint64(100 + i), QStringLiteral("Forsøg %1").arg(i)});
        // The dataset reads from this server under the provider name set next; nothing is fetched
        // until open.
        ds.setRemoteServer(&server);
        ds.setProviderName(QStringLiteral("prvKardex"));
        // Declaration order sets the model's columns; id is hidden and read-only, and dobbelt is
        // twice egetnr.
        ds.addField(QStringLiteral("egetnr"), FieldType::Integer).setDisplayLabel(QStringLiteral("Nr."));
        ds.addField(QStringLiteral("TITEL"), FieldType::String, 65).setDisplayLabel(QStringLiteral("Forsøgs-~titel"));
        ds.addField(QStringLiteral("id"), FieldType::Integer).setVisible(false);
        ds.fieldByName(QStringLiteral("id")).setReadOnly(true);
        ds.addCalculatedField(QStringLiteral("dobbelt"), FieldType::Integer);
        ds.onCalcFields = [](ClientDataSet& d) {
            d.fieldByName(QStringLiteral("dobbelt")).setValue(d.fieldByName(QStringLiteral("egetnr")).asInteger() * 2);
        };
    }
};
} // namespace

TEST_F(ModelFixture, ShowsVisibleFieldsWithLabelsAndFollowsTheDataset)
{
    ClientDataSetModel model(&ds);
#ifdef FENNARO_HAVE_QTTEST
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
#endif
    EXPECT_EQ(model.rowCount(), 0);
    // Four rows per packet: open fetches only the first four.
    ds.setPacketRecords(4);
    ds.open();
    EXPECT_EQ(model.rowCount(), 4);
    ASSERT_EQ(model.columnCount(), 3);
    // A ~ in a display label becomes a line break; a field with no label is headed by its name.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nr."));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Forsøgs-\ntitel"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("dobbelt"));
    // Row 2 is the third record: egetnr 103, dobbelt 206; the edit role gives the raw integer.
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("Forsøg 3"));
    EXPECT_EQ(model.data(model.index(2, 2)).toInt(), 206);
    EXPECT_EQ(model.data(model.index(2, 0), Qt::EditRole).toLongLong(), 103);
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable) << "calculated";
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Moving to the end fetches the remaining six rows and reports them as inserted.
    ds.last(); // fetches the rest
    EXPECT_EQ(model.rowCount(), 10);
    EXPECT_GE(inserted.count(), 1);

    // An edit through the model goes through edit and post into the change log.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // setData on row 4 puts the cursor on recNo 5, counted from 1, edits, posts and returns to
    // Browse with one change logged.
    EXPECT_TRUE(model.setData(model.index(4, 1), QStringLiteral("Ny titel")));
    EXPECT_EQ(ds.recNo(), 5);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.changeCount(), 1);
    EXPECT_EQ(changed.count(), 1);
    // Text for an integer column is converted, and dobbelt follows to 14.
    EXPECT_TRUE(model.setData(model.index(4, 0), QStringLiteral("7")));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("egetnr")).asInteger(), 7);
    EXPECT_EQ(model.data(model.index(4, 2)).toInt(), 14);
    // Text that is not a number throws, the edit is cancelled and the old value stays.
    EXPECT_THROW(model.setData(model.index(4, 0), QStringLiteral("syv")), DataSetError);
    EXPECT_EQ(ds.state(), DataSetState::Browse) << "a refused edit is cancelled";
    EXPECT_EQ(ds.fieldByName(QStringLiteral("egetnr")).asInteger(), 7);

    // Rows removed, inserted and re-sorted in the dataset reach the model.
    ds.deleteRecord();
    // The current row, egetnr 7 (formerly 105), is removed.
    EXPECT_EQ(model.rowCount(), 9);
    ds.append();
    ds.fieldByName(QStringLiteral("egetnr")).setValue(1);
    ds.post();
    EXPECT_EQ(model.rowCount(), 10);
    // The appended egetnr 1 sorts first; the filter >105 then leaves 106 to 110, five rows.
    ds.setIndexFieldNames(QStringLiteral("egetnr"));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
    ds.setFilter(QStringLiteral("egetnr>105"));
    ds.setFiltered(true);
    EXPECT_EQ(model.rowCount(), 5);

    // A read-only dataset makes every cell read-only.
    ds.setReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ModelFixture, DisabledControlsHoldBackSignalsUntilEnabled)
{
    ds.open();
    ClientDataSetModel model(&ds);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // While controls are disabled the ten edits send no dataChanged; enableControls sends one
    // modelReset, after which row 0 shows 101+1.
    ds.disableControls();
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.fieldByName(QStringLiteral("egetnr")).setValue(ds.fieldByName(QStringLiteral("egetnr")).asInteger() + 1);
        ds.post();
    }
    EXPECT_EQ(changed.count(), 0);
    ds.enableControls();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("102"));
}

TEST(ModelLifetime, AFreedDatasetEmptiesTheModel)
{
    // The test owns the dataset so it can destroy it while the model lives; afterwards the model
    // reports no rows or columns and invalid data.
    auto ds = std::make_unique<ClientDataSet>(QStringLiteral("cdTmp"));
    ds->addField(QStringLiteral("a"), FieldType::Integer);
    ds->createDataSet();
    ds->appendRecord({1});
    ClientDataSetModel model(ds.get());
    EXPECT_EQ(model.rowCount(), 1);
    ds.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
}

// A new record shows as a row before it is posted; values set in code and cancels reach the model.
TEST_F(ModelFixture, NewRecordsValuesSetInCodeAndCancelsReachTheModel)
{
    ds.open();
    ClientDataSetModel model(&ds);
#ifdef FENNARO_HAVE_QTTEST
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
#endif
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const auto title = [&](int row) { return model.data(model.index(row, 1)).toString(); };
    const auto changedRow = [&] { return changed.last().at(0).value<QModelIndex>().row(); };
    auto& egetnr = ds.fieldByName(QStringLiteral("egetnr"));
    auto& titel = ds.fieldByName(QStringLiteral("TITEL"));

    // Insert shows an empty row at the cursor; values set in code show there, calculated ones too.
    ds.setRecNo(3);
    // recNo 3 is model row 2. The insert adds that row to the model at once, while recordCount
    // stays 10 until post and newRecordRow reports where the row shows.
    ds.insert();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 11);
    EXPECT_EQ(ds.recordCount(), 10);
    EXPECT_EQ(ds.newRecordRow(), 2);
    EXPECT_EQ(title(2), QString());
    EXPECT_EQ(title(3), QStringLiteral("Forsøg 3"));
    // A value set in code reports dataChanged on row 2, and the calculated column shows 50*2.
    egetnr.setValue(50);
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changedRow(), 2);
    EXPECT_EQ(model.data(model.index(2, 2)).toInt(), 100);

    // Cancel of an insert takes the row away again.
    ds.cancel();
    // Cancel removes the shown row and puts the cursor back on record 3.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 10);
    EXPECT_EQ(title(2), QStringLiteral("Forsøg 3"));
    EXPECT_EQ(ds.recNo(), 3);

    // Cancel of an edit shows the stored values again.
    ds.first();
    ds.edit();
    changed.clear();
    // recordChanged carries the row and the field name, and the model turns it into one
    // dataChanged.
    QSignalSpy recordChanged(&ds, &ClientDataSet::recordChanged);
    titel.setValue(QStringLiteral("Ændret"));
    ASSERT_EQ(recordChanged.count(), 1);
    EXPECT_EQ(recordChanged.at(0).at(0).toInt(), 0);
    EXPECT_EQ(recordChanged.at(0).at(1).toString(), QStringLiteral("TITEL"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(title(0), QStringLiteral("Ændret"));
    // Cancel restores the stored title and signals row 0 again.
    ds.cancel();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(changedRow(), 0);
    EXPECT_EQ(title(0), QStringLiteral("Forsøg 1"));

    // Posting the new record turns the shown row into it: no second insert.
    inserted.clear();
    // The row inserted at append becomes the posted record, so post adds no second row.
    ds.append();
    titel.setValue(QStringLiteral("Sidst"));
    ds.post();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 11);
    EXPECT_EQ(title(10), QStringLiteral("Sidst"));

    // Under an index the posted row moves to its place; outside the filter it leaves.
    ds.setIndexFieldNames(QStringLiteral("egetnr"));
    // Under the egetnr index, 999 posted from an insert at the top moves to the last row, 11 of
    // 12.
    ds.first();
    ds.insert();
    egetnr.setValue(999);
    ds.post();
    EXPECT_EQ(model.rowCount(), 12);
    EXPECT_EQ(model.data(model.index(11, 0)).toString(), QStringLiteral("999"));
    // With filter >105 the insert still shows a row; posting egetnr 1 takes it out of the filter,
    // so the count returns and the dataset agrees.
    ds.setFilter(QStringLiteral("egetnr>105"));
    ds.setFiltered(true);
    const int shown = model.rowCount();
    ds.insert();
    EXPECT_EQ(model.rowCount(), shown + 1);
    egetnr.setValue(1);
    ds.post();
    EXPECT_EQ(model.rowCount(), shown);
    EXPECT_EQ(ds.recordCount(), shown);
}

TEST_F(ModelFixture, EditsThroughTheModelWhileANewRecordIsShown)
{
    ds.open();
    ClientDataSetModel model(&ds);
#ifdef FENNARO_HAVE_QTTEST
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
#endif
    // Insert at recNo 2 shows the new record as model row 1.
    ds.setRecNo(2);
    ds.insert();
    // The new record's row takes the value and stays in insert.
    EXPECT_TRUE(model.setData(model.index(1, 0), QStringLiteral("500")));
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("500"));
    // Another row: the new record is posted first and the row meant is the one changed.
    EXPECT_TRUE(model.setData(model.index(5, 1), QStringLiteral("Femte")));
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), 11);
    ASSERT_TRUE(ds.locate(QStringLiteral("egetnr"), 105));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("TITEL")).asString(), QStringLiteral("Femte"));
    EXPECT_EQ(model.data(model.index(5, 1)).toString(), QStringLiteral("Femte"));
}

TEST_F(ModelFixture, AnInsertWhileControlsAreDisabledIsOneResetAtTheEnd)
{
    ds.open();
    ClientDataSetModel model(&ds);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ds.disableControls();
    // Neither rowsInserted nor dataChanged is sent while disabled; the one reset at enableControls
    // already includes the unposted row as row 10, and cancel then removes it.
    ds.append();
    ds.fieldByName(QStringLiteral("TITEL")).setValue(QStringLiteral("Ny"));
    ds.enableControls();
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 11);
    EXPECT_EQ(model.data(model.index(10, 1)).toString(), QStringLiteral("Ny"));
    ds.cancel();
    EXPECT_EQ(model.rowCount(), 10);
}

// A value set through the model that moves its row in the index: the row stays current for the
// views (their current index follows it, in the same column), and the dataset's cursor is on it.
TEST_F(ModelFixture, APostThatReSortsKeepsTheEditedRowCurrent)
{
    // Sorted by egetnr, so each posted value moves its row.
    ds.setIndexFieldNames(QStringLiteral("egetnr"));
    ds.open();
    ClientDataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QItemSelectionModel view(&model);
    // Row 1 (102) to 999 moves to the end; then the last row, now 999, to 100 moves to the top;
    // row 4 is then 105 and becomes 104.
    const struct {
        int row;
        int egetnr;
    } cases[] = {{1, 999}, {9, 100}, {4, 104}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.egetnr);
        const int title = model.columnOf(QStringLiteral("TITEL"));
        ds.setRecNo(c.row + 1);
        const QString name = ds.fieldByName(QStringLiteral("TITEL")).asString();
        // The view's current cell is in the TITEL column of the edited row; after setData it must
        // follow the row to its new place, in the same column, with the cursor on it.
        view.setCurrentIndex(model.index(c.row, title), QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(model.setData(model.index(c.row, model.columnOf(QStringLiteral("egetnr"))), c.egetnr));
        EXPECT_EQ(ds.fieldByName(QStringLiteral("TITEL")).asString(), name);
        EXPECT_EQ(view.currentIndex().row(), ds.recNo() - 1);
        EXPECT_EQ(view.currentIndex().column(), title);
        EXPECT_EQ(view.currentIndex().data().toString(), name);
        EXPECT_EQ(model.index(ds.recNo() - 1, model.columnOf(QStringLiteral("egetnr"))).data().toInt(), c.egetnr);
    }
    // A new record posted into its place in the index moves there too.
    ds.append();
    // The appended record shows at newRecordRow; with egetnr 50, the lowest, post moves it to
    // recNo 1 and the view's current row to 0.
    const int shown = ds.newRecordRow();
    ASSERT_GE(shown, 0);
    view.setCurrentIndex(model.index(shown, 0), QItemSelectionModel::ClearAndSelect);
    ds.fieldByName(QStringLiteral("egetnr")).setValue(50);
    ds.fieldByName(QStringLiteral("TITEL")).setValue(QStringLiteral("Nyt"));
    ds.post();
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(view.currentIndex().row(), 0);
    EXPECT_EQ(model.index(0, model.columnOf(QStringLiteral("TITEL"))).data().toString(), QStringLiteral("Nyt"));
}
