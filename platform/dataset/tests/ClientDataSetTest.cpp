/*
 * Tests ClientDataSet against a FakeAppServer table of five rows and four columns that the fixture
 * sets up. The tests cover cursor moves and locate, parameters, the change log and how it is
 * applied, reconcile actions, event order, filters, indexes, packet fetching, declared and lookup
 * fields, and message texts. Tests that loop over cases call SetUp again so that every case starts
 * from the same server rows, and they build a fresh dataset for each case. The random test at the
 * end checks, after every apply or cancel, that the client's rows equal the server's.
 */
#include "ClientDataSet.h"
#include "FakeAppServer.h"
#include "TestPrint.h"

#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>

using namespace fennaro::dataset;
using namespace fennaro::dataset::testing;
using fennaro::remote::FlagAutoKey;
using fennaro::remote::FlagInUpdate;
using fennaro::remote::FlagInWhere;
using fennaro::remote::FlagKey;

namespace {
class DataSetFixture : public ::testing::Test {
protected:
    FakeAppServer server;
    // The dataset's name is what its error messages begin with, as the cdCase texts further down
    // show.
    ClientDataSet ds{QStringLiteral("cdForsvrt")};

    void SetUp() override
    {
        auto& t = server.table(QStringLiteral("prvForsVrt"));
        // id is the key and the auto key and is not in the update set; NAVN has size 35, which
        // later checks use to refuse a 36-character text.
        t.fields = {{QStringLiteral("id"), FieldType::Integer, 0, FlagKey | FlagInWhere | FlagAutoKey},
                    {QStringLiteral("NAVN"), FieldType::String, 35, FlagInWhere | FlagInUpdate},
                    {QStringLiteral("aar"), FieldType::Integer, 0, FlagInWhere | FlagInUpdate},
                    {QStringLiteral("vaerdi"), FieldType::Float, 0, FlagInWhere | FlagInUpdate}};
        // Row 3 has a null vaerdi and row 4 a null aar; rows 2 and 5 differ in the name only by
        // case, which the locate checks rely on.
        t.rows = {{qint64(1), QStringLiteral("Hansen"), qint64(2019), 1.5},
                  {qint64(2), QStringLiteral("jensen"), qint64(2020), 2.5},
                  {qint64(3), QStringLiteral("Ørum"), qint64(2021), QVariant()},
                  {qint64(4), QStringLiteral("Andersen"), QVariant(), 4.0},
                  {qint64(5), QStringLiteral("Jensen"), qint64(2018), 5.5}};
        ds.setRemoteServer(&server);
        ds.setProviderName(QStringLiteral("prvForsVrt"));
    }

    // The table is named in lower case here, unlike in SetUp; the assertions on these rows expect
    // the fake server to find its tables without regard to case.
    QList<QVariantList>& serverRows() { return server.table(QStringLiteral("prvforsvrt")).rows; }
};
} // namespace

TEST_F(DataSetFixture, OpensAProviderAndWalksTheCursor)
{
    ds.open();
    ASSERT_TRUE(ds.active());
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(ds.fieldCount(), 4);
    // Field names match without regard to case: "navn" finds the column the server calls NAVN.
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("navn")).isKey() == false);
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("ID")).isKey());
    // Right after open the cursor is on row 1, and bof is already true before any move.
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Navn")).asString(), QStringLiteral("Hansen"));
    ds.next();
    ds.next();
    EXPECT_EQ(ds.recNo(), 3);
    // Two moves from row 1 reach row 3, the row whose vaerdi is null.
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("vaerdi")).isNull());
    const Bookmark b = ds.bookmark();
    ds.last();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("id")).asInteger(), 5);
    // At the end, next stays on row 5 and only eof changes.
    ds.next();
    EXPECT_EQ(ds.recNo(), 5);
    ds.gotoBookmark(b);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAVN")).asString(), QStringLiteral("Ørum"));
    ds.first();
    // prior on the first row likewise stays put and sets bof.
    ds.prior();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);

    int n = 0;
    for (ds.first(); !ds.eof(); ds.next())
        ++n;
    EXPECT_EQ(n, 5);

    // A case-insensitive search from the top stops at row 2, the lower-case spelling, before it
    // reaches row 5.
    EXPECT_TRUE(ds.locate(QStringLiteral("navn"), QStringLiteral("JENSEN"), LocateCaseInsensitive));
    EXPECT_EQ(ds.recNo(), 2);
    // The partial key is matched with case here, so only row 5's capitalised name has this prefix.
    EXPECT_TRUE(ds.locate(QStringLiteral("navn"), QStringLiteral("Jens"), LocatePartialKey));
    EXPECT_EQ(ds.recNo(), 5);
    // Both fields must match; row 5 has aar 2018, so nothing is found.
    EXPECT_FALSE(ds.locate(QStringLiteral("navn;aar"), QVariantList{QStringLiteral("Jensen"), 2020}));
    EXPECT_EQ(ds.recNo(), 5) << "a failed locate leaves the cursor";
    // The text "2020" is matched against the integer column, so key values are converted to the
    // field's type.
    EXPECT_TRUE(ds.locate(QStringLiteral("aar"), QStringLiteral("2020")));
    EXPECT_EQ(ds.lookup(QStringLiteral("id"), 4, QStringLiteral("navn")).toString(), QStringLiteral("Andersen"));
    EXPECT_TRUE(ds.lookup(QStringLiteral("id"), 99, QStringLiteral("navn")).isNull());
    // Several result fields, separated by ';', come back as a list in that order.
    const QVariantList two = ds.lookup(QStringLiteral("ID"), 1, QStringLiteral("navn;aar")).toList();
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[1].toInt(), 2019);
    EXPECT_THROW(ds.fieldByName(QStringLiteral("nope")), DataSetError);
}

TEST_F(DataSetFixture, ParametersComeFromTheCommandTextAndMatchWithoutCase)
{
    // The quoted ':notAParam' is no marker, and :pkardexid repeats :pKardexId without regard to
    // case, so two parameters result.
    ds.setCommandText(QStringLiteral("exec pcvl_x :pKardexId, :pHostaar, ':notAParam', :pkardexid"));
    ASSERT_EQ(ds.params().count(), 2);
    ds.paramByName(QStringLiteral("PKARDEXID")).setValue(17);
    EXPECT_TRUE(ds.paramByName(QStringLiteral("phostaar")).isNull());
    EXPECT_THROW(ds.paramByName(QStringLiteral("pOther")), DataSetError);
    ds.open();
    ASSERT_EQ(server.lastParams.size(), 2);
    EXPECT_EQ(server.lastParams[0].value.toInt(), 17);
    EXPECT_TRUE(server.lastParams[1].value.isNull());
    // The parameter has no declared type, so its int value makes it go out as Integer.
    EXPECT_EQ(server.lastParams[0].type, FieldType::Integer);

    // A new text replaces the markers of the old one; parameters made by hand stay.
    ds.close();
    ds.params().createParam(QStringLiteral("pLanguageId"), FieldType::String).setValue(QStringLiteral("da"));
    // Markers of the previous text that this text lacks are dropped, and '::' inside quotes is no
    // marker.
    ds.setCommandText(QStringLiteral("select * from x where a = :PHOSTAAR and b = '::' "));
    QStringList names;
    for (int i = 0; i < ds.params().count(); ++i)
        names << ds.params()[i].name();
    // pHostaar keeps the spelling it was made with, not the PHOSTAAR of the new text, and the
    // hand-made parameter comes after the text's markers.
    EXPECT_EQ(names, (QStringList{"pHostaar", "pLanguageId"}));
    EXPECT_EQ(Params::markerNames(QStringLiteral("a :x::y ':z' :x")), QStringList{"x"});
    // Parameters follow the order of the markers, also when a new text swaps them.
    ds.setCommandText(QStringLiteral("f(:a, :b)"));
    ds.paramByName(QStringLiteral("a")).setValue(1);
    ds.setCommandText(QStringLiteral("f(:b, :a)"));
    // After the swap b comes first, and a's value 1 has moved with it to index 1.
    EXPECT_EQ(ds.params()[0].name(), QStringLiteral("b"));
    EXPECT_EQ(ds.params()[1].asInteger(), 1);
    EXPECT_EQ(ds.params()[2].name(), QStringLiteral("pLanguageId"));

    ClientDataSet proc(QStringLiteral("cdTmpProc"));
    proc.setRemoteServer(&server);
    proc.setProviderName(QStringLiteral("prvForsVrt"));
    // A Result parameter plus an input parameter; execute sends both and takes the outputs back by
    // name, and the fake server answers 42 for the result.
    proc.params().createParam(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, ParamDirection::Result);
    proc.params().createParam(QStringLiteral("@tvk_nr"), FieldType::Integer).setValue(18);
    proc.execute();
    EXPECT_EQ(proc.paramByName(QStringLiteral("@return_value")).asInteger(), 42);
    // assignOutputs leaves In parameters alone, so 18 is kept whatever the reply holds.
    EXPECT_EQ(proc.paramByName(QStringLiteral("@TVK_NR")).asInteger(), 18) << "input parameters stay";
}

TEST_F(DataSetFixture, ChangesGoToTheServerInOrderWithOriginalsAndNewKeysComeBack)
{
    ds.open();
    Field& navn = ds.fieldByName(QStringLiteral("navn"));
    ds.next();
    ds.edit();
    navn.setValue(QStringLiteral("Jensen-Hansen"));
    ds.post();
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(navn.oldValue().toString(), QStringLiteral("jensen"));

    // A new row whose key is left empty gets a negative key until the server gives it one.
    ds.append();
    navn.setValue(QStringLiteral("Ny vært"));
    ds.post();
    EXPECT_LT(ds.fieldByName(QStringLiteral("id")).asLargeInt(), 0) << "a temporary negative key";

    ds.append();
    ds.fieldByName(QStringLiteral("id")).setValue(-2147483646); // the module's own temporary key
    navn.setValue(QStringLiteral("Anden ny"));
    ds.post();

    ASSERT_TRUE(ds.locate(QStringLiteral("id"), 3));
    ds.deleteRecord();
    // Five rows plus two inserted minus one deleted gives 6; the four changes are one modify, two
    // inserts and one delete.
    EXPECT_EQ(ds.recordCount(), 6);
    EXPECT_EQ(ds.changeCount(), 4);

    // applyUpdates returns the number of refused rows; 0 here means the server took all four
    // changes.
    EXPECT_EQ(ds.applyUpdates(0), 0);
    ASSERT_EQ(server.lastDelta.rows.size(), 4);
    const auto& d = server.lastDelta;
    // The delta names the fields as the server spelled them, and its rows follow the order of the
    // change log.
    EXPECT_EQ(d.fields, (QStringList{"id", "NAVN", "aar", "vaerdi"}));
    EXPECT_EQ(d.rows[0].kind, DeltaKind::Modify);
    EXPECT_EQ(d.rows[0].oldValues[1].toString(), QStringLiteral("jensen"));
    EXPECT_EQ(d.rows[0].newValues[1].toString(), QStringLiteral("Jensen-Hansen"));
    // Only the changed column is flagged, so the server writes NAVN alone.
    EXPECT_EQ(d.rows[0].changed, (QList<bool>{false, true, false, false}));
    EXPECT_EQ(d.rows[1].kind, DeltaKind::Insert);
    EXPECT_EQ(d.rows[2].kind, DeltaKind::Insert);
    EXPECT_EQ(d.rows[3].kind, DeltaKind::Delete);
    EXPECT_EQ(d.rows[3].oldValues[0].toInt(), 3);

    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Unmodified);
    EXPECT_TRUE(ds.locate(QStringLiteral("navn"), QStringLiteral("Ny vært")));
    // The fake server hands out 1000 and 1001 to the two inserts in order, and these replace the
    // temporary negative keys in the dataset.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("id")).asInteger(), 1000) << "server key replaces the temporary one";
    EXPECT_TRUE(ds.locate(QStringLiteral("navn"), QStringLiteral("Anden ny")));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("id")).asInteger(), 1001);
    EXPECT_EQ(serverRows().size(), 6);
    EXPECT_EQ(serverRows()[1][1].toString(), QStringLiteral("Jensen-Hansen"));

    // Nothing to send: no server call, no after-apply.
    int afterApply = 0;
    // afterApply is set only now, so it counts calls of the second, empty apply alone.
    ds.afterApply = [&](ClientDataSet&) { ++afterApply; };
    const int calls = server.applyCalls;
    EXPECT_EQ(ds.applyUpdates(0), 0);
    EXPECT_EQ(server.applyCalls, calls);
    EXPECT_EQ(afterApply, 0);
}

TEST_F(DataSetFixture, ChangesOfOneRowFoldIntoOneDeltaRow)
{
    ds.open();
    Field& navn = ds.fieldByName(QStringLiteral("navn"));
    // Two posts on the same existing row, then two on a new row: each row has one entry in the
    // log, so the count is 2.
    ds.edit();
    navn.setValue(QStringLiteral("a"));
    ds.post();
    ds.edit();
    navn.setValue(QStringLiteral("b"));
    ds.post();
    ds.append();
    navn.setValue(QStringLiteral("new"));
    ds.post();
    ds.edit();
    navn.setValue(QStringLiteral("newer"));
    ds.post();
    EXPECT_EQ(ds.changeCount(), 2);
    // The cursor is on the new row after its second post; deleting it removes that row's insert
    // from the log.
    ds.deleteRecord(); // an inserted row deleted again leaves nothing
    EXPECT_EQ(ds.changeCount(), 1);
    ds.first();
    ds.deleteRecord(); // a modified row deleted: a delete with the first originals
    // Row 1's modify entry turns into a delete, so the count stays at 1.
    EXPECT_EQ(ds.changeCount(), 1);
    ds.applyUpdates(0);
    ASSERT_EQ(server.lastDelta.rows.size(), 1);
    EXPECT_EQ(server.lastDelta.rows[0].kind, DeltaKind::Delete);
    EXPECT_EQ(server.lastDelta.rows[0].oldValues[1].toString(), QStringLiteral("Hansen"));
}

TEST_F(DataSetFixture, AnEditWithoutModificationIsCancelledNotPosted)
{
    ds.open();
    QStringList events;
    ds.beforePost = [&](ClientDataSet&) { events << "beforePost"; };
    ds.afterCancel = [&](ClientDataSet&) { events << "afterCancel"; };
    ds.edit();
    // Setting a field to the value it already holds is no modification, so post turns into a
    // cancel: only afterCancel runs and nothing enters the log.
    ds.fieldByName(QStringLiteral("navn")).setValue(QStringLiteral("Hansen")); // the same value
    ds.post();
    EXPECT_EQ(events, QStringList{"afterCancel"});
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.state(), DataSetState::Browse);

    // Clearing a field that is already empty, or typing 2020 over 2020, is no modification either.
    ds.locate(QStringLiteral("id"), 3);
    ds.edit();
    // Row 3's vaerdi is already null and its aar is already 2021.
    ds.fieldByName(QStringLiteral("vaerdi")).setText(QString());
    ds.fieldByName(QStringLiteral("aar")).setText(QStringLiteral("2021"));
    ds.post();
    EXPECT_EQ(ds.changeCount(), 0);
    ds.first();

    // Leaving an untouched new row drops it; a touched edit is posted by the move.
    ds.append();
    // Moving away from an appended row nobody typed into drops that row, so the count stays 5.
    ds.first();
    EXPECT_EQ(ds.recordCount(), 5);
    ds.edit();
    ds.fieldByName(QStringLiteral("aar")).setValue(1999);
    // The move posts the edit first, so one change is logged.
    ds.next();
    EXPECT_EQ(ds.changeCount(), 1);
}

TEST_F(DataSetFixture, EventsComeInTheClassicOrder)
{
    QStringList log;
    // Each handler appends its name to log; take() returns what has gathered since its last call
    // and empties the log.
    auto rec = [&](const char* name) { return [&log, name](ClientDataSet&) { log << QString::fromLatin1(name); }; };
    ds.beforeOpen = rec("beforeOpen");
    ds.afterOpen = rec("afterOpen");
    ds.beforeClose = rec("beforeClose");
    ds.afterClose = rec("afterClose");
    ds.beforeScroll = rec("beforeScroll");
    ds.afterScroll = rec("afterScroll");
    ds.beforeEdit = rec("beforeEdit");
    ds.afterEdit = rec("afterEdit");
    ds.beforeInsert = rec("beforeInsert");
    ds.onNewRecord = rec("onNewRecord");
    ds.afterInsert = rec("afterInsert");
    ds.beforePost = rec("beforePost");
    ds.afterPost = rec("afterPost");
    ds.beforeCancel = rec("beforeCancel");
    ds.afterCancel = rec("afterCancel");
    ds.beforeDelete = rec("beforeDelete");
    ds.afterDelete = rec("afterDelete");
    ds.afterApply = rec("afterApply");

    auto take = [&] {
        QStringList out = log;
        log.clear();
        return out;
    };
    ds.open();
    // Open scrolls once onto the first row: afterScroll without a beforeScroll.
    EXPECT_EQ(take(), (QStringList{"beforeOpen", "afterOpen", "afterScroll"}));
    ds.next();
    EXPECT_EQ(take(), (QStringList{"beforeScroll", "afterScroll"}));
    ds.edit();
    ds.fieldByName(QStringLiteral("navn")).setValue(QStringLiteral("x"));
    ds.post();
    // An edit and its post run no scroll events.
    EXPECT_EQ(take(), (QStringList{"beforeEdit", "afterEdit", "beforePost", "afterPost"}));
    ds.insert();
    // insert runs beforeScroll after beforeInsert and before onNewRecord, and runs afterScroll
    // last, after afterInsert.
    EXPECT_EQ(take(), (QStringList{"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll"}));
    ds.cancel();
    // Cancelling the new row runs only the cancel pair, with no scroll events.
    EXPECT_EQ(take(), (QStringList{"beforeCancel", "afterCancel"}));
    ds.deleteRecord();
    // beforeScroll comes after beforeDelete, and afterScroll comes after afterDelete.
    EXPECT_EQ(take(), (QStringList{"beforeDelete", "beforeScroll", "afterDelete", "afterScroll"}));
    ds.applyUpdates(0);
    // The posted edit and the delete are pending, so the apply runs afterApply.
    EXPECT_EQ(take(), (QStringList{"afterApply"}));
    ds.close();
    // Close runs no scroll events.
    EXPECT_EQ(take(), (QStringList{"beforeClose", "afterClose"}));
}

// Whatever moves the cursor runs the scroll events: before-scroll on the row being left
// (a master saves and closes its details there), after-scroll on the row shown; a
// before-scroll that refuses leaves rows, filter and order as they were.
TEST_F(DataSetFixture, EveryCursorMoveRunsTheScrollEventsAroundIt)
{
    using Op = std::function<void()>;
    // The moves run in turn, each on the state the one before it left; filter changes, index
    // changes, refresh and locate each count as a cursor move.
    const struct {
        const char* what;
        Op op;
    } moves[] = {
        {"filter on", [&] { ds.setFilter(QStringLiteral("aar>=2020")), ds.setFiltered(true); }},
        {"filter text", [&] { ds.setFilter(QStringLiteral("aar<=2019")); }},
        {"filter predicate",
         [&] { ds.setFilterPredicate([](const FilterRow& r) { return r.value(QStringLiteral("id")).toInt() != 1; }); }},
        {"filter options", [&] { ds.setFilterOptions(FilterCaseInsensitive); }},
        {"filter off", [&] { ds.setFiltered(false); }},
        {"index", [&] { ds.setIndexFieldNames(QStringLiteral("navn")); }},
        {"index off", [&] { ds.setIndexFieldNames(QString()); }},
        {"refresh", [&] { ds.refresh(); }},
        {"locate", [&] { ds.locate(QStringLiteral("id"), 4); }},
    };
    ds.open();
    ds.last(); // a row the filters below leave
    QStringList log;
    ds.beforeScroll = [&](ClientDataSet& d) { log << QStringLiteral("before %1").arg(d.recNo()); };
    ds.afterScroll = [&](ClientDataSet&) { log << QStringLiteral("after"); };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        log.clear();
        // beforeScroll must see the row still being left, so the expected number is read before
        // the move.
        const QString left = QStringLiteral("before %1").arg(ds.recNo());
        m.op();
        EXPECT_EQ(log, (QStringList{left, QStringLiteral("after")}));
    }

    // Refused before the move: nothing of it happens.
    ds.setFilter(QStringLiteral("aar>=2020"));
    ds.beforeScroll = [](ClientDataSet&) { throw DataSetError(QStringLiteral("no")); };
    ds.afterScroll = nullptr;
    const int shown = ds.recordCount(), at = ds.recNo();
    // The refused setFiltered(true) leaves filtering off and the number of rows unchanged; the
    // refused index leaves the index names empty and the cursor on its row.
    EXPECT_THROW(ds.setFiltered(true), DataSetError);
    EXPECT_FALSE(ds.filtered());
    EXPECT_EQ(ds.recordCount(), shown);
    EXPECT_THROW(ds.setIndexFieldNames(QStringLiteral("aar")), DataSetError);
    EXPECT_TRUE(ds.indexFieldNames().isEmpty());
    EXPECT_EQ(ds.recNo(), at);
    ds.beforeScroll = nullptr;
    ds.setFiltered(true);
    // With the handler gone, the same filter leaves the two rows with aar 2020 and 2021; row 4's
    // null aar does not pass.
    EXPECT_EQ(ds.recordCount(), 2);
}

TEST_F(DataSetFixture, RefusedRowKeepsTheWholeChangeLogAndTheServerUntouched)
{
    ds.open();
    Field& navn = ds.fieldByName(QStringLiteral("navn"));
    ds.edit();
    navn.setValue(QStringLiteral("first change"));
    ds.post();
    ds.next();
    ds.edit();
    navn.setValue(QStringLiteral("second change"));
    ds.post();
    ds.append();
    navn.setValue(QStringLiteral("inserted"));
    ds.post();
    const QList<QVariantList> before = serverRows();
    // With server row 2 gone, this dataset's modify of that row fails on apply.
    serverRows().removeAt(1); // another user deletes row 2 ("jensen")
    const QList<QVariantList> afterOther = serverRows();

    QList<ReconcileError> seen;
    QString refusedName, refusedOld, fieldReads;
    ds.onReconcileError = [&](ClientDataSet& d, const ReconcileError& e, ReconcileRow& row) {
        seen.append(e);
        // Inside the handler the dataset's fields read the refused row, not the row the cursor was
        // on before the apply.
        fieldReads = d.fieldByName(QStringLiteral("navn")).asString();
        refusedName = row.value(QStringLiteral("navn")).toString();
        refusedOld = row.oldValue(QStringLiteral("NAVN")).toString();
        return ReconcileAction::Skip;
    };
    int afterApply = 0;
    ds.afterApply = [&](ClientDataSet&) { ++afterApply; };
    // applyUpdates(0) returns 1 for the one refused row; every change stays in the log, and the
    // server is rolled back to how the other user left it.
    EXPECT_EQ(ds.applyUpdates(0), 1);
    EXPECT_EQ(afterApply, 1) << "after-apply runs also when rows were refused";
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].code, 1);
    EXPECT_EQ(seen[0].kind, DeltaKind::Modify);
    EXPECT_EQ(refusedName, QStringLiteral("second change"));
    EXPECT_EQ(fieldReads, QStringLiteral("second change")) << "the fields read the refused row";
    EXPECT_EQ(refusedOld, QStringLiteral("jensen"));
    EXPECT_EQ(ds.changeCount(), 3) << "code 1 keeps the whole change log";
    EXPECT_EQ(serverRows(), afterOther) << "the other rows were rolled back";
    EXPECT_TRUE(ds.locate(QStringLiteral("navn"), QStringLiteral("inserted")));
    // The insert was rolled back with the rest, so its temporary key was never replaced.
    EXPECT_LT(ds.fieldByName(QStringLiteral("id")).asLargeInt(), 0) << "no key for a rolled-back insert";
    Q_UNUSED(before);
}

TEST_F(DataSetFixture, ReconcileActionsDecideWhatStaysInTheLog)
{
    struct Case {
        ReconcileAction action;
        int changesLeft;
        QString valueOfRefusedRow;
    };
    // Each case holds the action the handler returns, the number of changes left afterwards, and
    // what row 2's name reads then.
    const Case cases[] = {
        {ReconcileAction::Skip, 2, QStringLiteral("mine")},
        {ReconcileAction::Abort, 2, QStringLiteral("mine")},
        {ReconcileAction::Merge, 2, QStringLiteral("mine")},
        {ReconcileAction::Correct, 2, QStringLiteral("corrected")},
        {ReconcileAction::Cancel, 1, QStringLiteral("jensen")},
        {ReconcileAction::Refresh, 1, QStringLiteral("jensen")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.action));
        // SetUp refills the server rows so that each case meets the same data, and a new dataset
        // per case starts with an empty log.
        SetUp();
        ClientDataSet d(QStringLiteral("cdX"));
        d.setRemoteServer(&server);
        d.setProviderName(QStringLiteral("prvForsVrt"));
        d.open();
        d.edit();
        d.fieldByName(QStringLiteral("aar")).setValue(1990);
        d.post();
        d.next();
        d.edit();
        d.fieldByName(QStringLiteral("navn")).setValue(QStringLiteral("mine"));
        d.post();
        // Column 2 is aar; the other user's change to row 2 makes this dataset's modify of row 2
        // conflict.
        serverRows()[1][2] = qint64(2222); // another user changed row 2
        d.onReconcileError = [&](ClientDataSet&, const ReconcileError&, ReconcileRow& row) {
            // Correct is the only case that rewrites the row before returning.
            if (c.action == ReconcileAction::Correct) row.setValue(QStringLiteral("navn"), QStringLiteral("corrected"));
            return c.action;
        };
        // Only row 2 conflicts, so every case returns 1.
        EXPECT_EQ(d.applyUpdates(-1), 1);
        // Skip, Abort, Merge and Correct keep both changes; Cancel and Refresh drop row 2's change
        // and keep row 1's.
        EXPECT_EQ(d.changeCount(), c.changesLeft);
        ASSERT_TRUE(d.locate(QStringLiteral("id"), 2));
        // Cancel and Refresh show row 2's name as first read; the other actions keep the local
        // value.
        EXPECT_EQ(d.fieldByName(QStringLiteral("navn")).asString(), c.valueOfRefusedRow);
        if (c.action == ReconcileAction::Cancel) {
            // The other change goes through on the next apply.
            EXPECT_EQ(d.applyUpdates(0), 0);
            // Row 1's year 1990 reaches the server on the second apply.
            EXPECT_EQ(serverRows()[0][2].toInt(), 1990);
        }
    }
}

// A row another user changed: merged, it is saved on the same apply over what they stored; given
// up, it shows what is stored now, not what was first read.
TEST_F(DataSetFixture, AMergeIsSavedAtOnceAndAGivenUpRowShowsWhatIsStored)
{
    for (const ReconcileAction action : {ReconcileAction::Merge, ReconcileAction::Cancel}) {
        SCOPED_TRACE(int(action));
        SetUp();
        ClientDataSet d(QStringLiteral("cdX"));
        d.setRemoteServer(&server);
        d.setProviderName(QStringLiteral("prvForsVrt"));
        d.open();
        d.next();
        d.edit();
        d.fieldByName(QStringLiteral("navn")).setValue(QStringLiteral("mine"));
        d.post();
        serverRows()[1][2] = qint64(2222); // another user changed row 2's year
        int asked = 0;
        QVariantMap theirs;
        d.onReconcileError = [&](ClientDataSet&, const ReconcileError& e, ReconcileRow& row) {
            ++asked;
            // Here e.current holds one value, the stored year 2222. Copying it into both the new
            // and the old values makes the resent row match what is stored.
            theirs = e.current;
            if (action == ReconcileAction::Merge) // as the dialog merges: their values become the read ones
                for (auto it = e.current.cbegin(); it != e.current.cend(); ++it) {
                    row.setValue(it.key(), it.value());
                    row.setOldValue(it.key(), it.value());
                }
            return action;
        };
        // A merged row is sent again within this same apply.
        const int errors = d.applyUpdates(-1);
        EXPECT_EQ(asked, 1);
        ASSERT_EQ(theirs.size(), 1);
        EXPECT_EQ(theirs.first().toInt(), 2222);
        ASSERT_TRUE(d.locate(QStringLiteral("id"), 2));
        // Both actions leave row 2 showing the stored year 2222.
        EXPECT_EQ(d.fieldByName(QStringLiteral("aar")).asInteger(), 2222);
        if (action == ReconcileAction::Merge) {
            EXPECT_EQ(errors, 0) << "the merge was not saved on the same click";
            EXPECT_EQ(d.changeCount(), 0);
            EXPECT_EQ(serverRows()[1][1].toString(), QStringLiteral("mine"));
            EXPECT_EQ(serverRows()[1][2].toInt(), 2222);
        } else {
            // Cancel drops the change, so the row shows what is stored rather than "mine".
            EXPECT_EQ(d.changeCount(), 0);
            EXPECT_NE(d.fieldByName(QStringLiteral("navn")).asString(), QStringLiteral("mine"));
        }
    }
}

// The sent merge meets a still newer change of another person: the second merge is sent too, and
// the controls are told, so they show the other person's values the merge took over.
TEST_F(DataSetFixture, EveryMergeIsSentAndTheControlsShowWhatIsStored)
{
    const struct {
        int newerChanges; // changes another person makes while this person's merge is on its way
    } cases[] = {{1}, {2}, {3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newerChanges);
        SetUp();
        ClientDataSet d(QStringLiteral("cdX"));
        d.setRemoteServer(&server);
        d.setProviderName(QStringLiteral("prvForsVrt"));
        d.open();
        d.next();
        d.edit();
        d.fieldByName(QStringLiteral("navn")).setValue(QStringLiteral("mine"));
        d.post();
        serverRows()[1][2] = qint64(2000); // another user changed row 2's year
        int asked = 0;
        d.onReconcileError = [&](ClientDataSet&, const ReconcileError& e, ReconcileRow& row) {
            ++asked;
            for (auto it = e.current.cbegin(); it != e.current.cend(); ++it) {
                row.setValue(it.key(), it.value());
                row.setOldValue(it.key(), it.value());
            }
            // Before the merge reaches the server, the other user stores a newer year.
            if (asked <= c.newerChanges - 1) serverRows()[1][2] = qint64(2000 + asked);
            return ReconcileAction::Merge;
        };
        int told = 0;
        // Either a reset or a rowChanged signal counts as telling the controls.
        QObject::connect(&d, &ClientDataSet::reset, [&] { ++told; });
        QObject::connect(&d, &ClientDataSet::rowChanged, [&](int) { ++told; });
        const int applies = server.applyCalls;
        EXPECT_EQ(d.applyUpdates(-1), 0) << "a merge was not sent";
        EXPECT_EQ(asked, c.newerChanges);
        // One send at first plus one per merge gives newerChanges + 1 apply calls.
        EXPECT_EQ(server.applyCalls - applies, c.newerChanges + 1);
        EXPECT_EQ(d.changeCount(), 0);
        EXPECT_EQ(serverRows()[1][1].toString(), QStringLiteral("mine"));
        // The year left on the server is the last one the other user stored, 2000 + newerChanges -
        // 1, and the dataset shows the same year.
        EXPECT_EQ(serverRows()[1][2].toInt(), 2000 + c.newerChanges - 1);
        ASSERT_TRUE(d.locate(QStringLiteral("id"), 2));
        EXPECT_EQ(d.fieldByName(QStringLiteral("aar")).asInteger(), 2000 + c.newerChanges - 1);
        EXPECT_GT(told, 0) << "the controls were not told of the merged values";
    }
}

TEST_F(DataSetFixture, CancelUpdatesAndMergeChangeLog)
{
    ds.open();
    ds.edit();
    ds.fieldByName(QStringLiteral("navn")).setValue(QStringLiteral("x"));
    ds.post();
    ds.append();
    ds.fieldByName(QStringLiteral("navn")).setValue(QStringLiteral("y"));
    ds.post();
    ds.first();
    ds.next();
    // After first and next the cursor is on row 2, which is deleted; the append had raised the
    // count to 6, so it is back to 5.
    ds.deleteRecord();
    EXPECT_EQ(ds.recordCount(), 5);
    // cancelUpdates undoes all three changes: the insert goes, row 2 comes back and row 1 has its
    // first name again.
    ds.cancelUpdates();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.recordCount(), 5);
    ds.first();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("navn")).asString(), QStringLiteral("Hansen"));
    EXPECT_TRUE(ds.locate(QStringLiteral("id"), 2));

    ds.deleteRecord();
    // mergeChangeLog makes the delete final in the dataset without asking the server, so row 2 is
    // gone while applyCalls stays 0.
    ds.mergeChangeLog();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_FALSE(ds.locate(QStringLiteral("id"), 2));
    EXPECT_EQ(server.applyCalls, 0);
}

TEST_F(DataSetFixture, ReadOnlyRequiredAndTypedFields)
{
    ds.open();
    ds.setReadOnly(true);
    // A read-only dataset refuses edit, append and delete.
    EXPECT_THROW(ds.edit(), DataSetError);
    EXPECT_THROW(ds.append(), DataSetError);
    EXPECT_THROW(ds.deleteRecord(), DataSetError);
    ds.setReadOnly(false);

    Field& aar = ds.fieldByName(QStringLiteral("aar"));
    // Outside edit or insert state a field refuses any value.
    EXPECT_THROW(aar.setValue(1), DataSetError) << "not in edit mode";
    ds.edit();
    EXPECT_THROW(aar.setValue(QStringLiteral("abc")), DataSetError);
    // Surrounding spaces are dropped when the text becomes an integer.
    aar.setValue(QStringLiteral(" 2001 "));
    EXPECT_EQ(aar.value().toLongLong(), 2001);
    // 36 characters exceed NAVN's size of 35.
    EXPECT_THROW(ds.fieldByName(QStringLiteral("navn")).setValue(QString(36, u'x')), DataSetError);
    aar.setReadOnly(true);
    EXPECT_THROW(aar.setValue(1), DataSetError);
    aar.setReadOnly(false);
    aar.onValidate = [](Field&, const QVariant& v) {
        if (v.toInt() > 3000) throw DataSetError(QStringLiteral("too late"));
    };
    EXPECT_THROW(aar.setValue(3001), DataSetError);
    // A value that onValidate refuses is never stored.
    EXPECT_EQ(aar.asInteger(), 2001) << "a refused value leaves the old one";
    ds.post();

    ds.fieldByName(QStringLiteral("navn")).setRequired(true);
    ds.append();
    // A required field left empty stops the post, and the row stays in insert state so it can be
    // filled in.
    EXPECT_THROW(ds.post(), DataSetError);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.fieldByName(QStringLiteral("navn")).setValue(QStringLiteral("ok"));
    ds.post();
}

TEST_F(DataSetFixture, PacketsAreFetchedWhenTheCursorNeedsThem)
{
    // Rows are fetched in packets of two.
    ds.setPacketRecords(2);
    ds.open();
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_FALSE(ds.allFetched());
    ds.next();
    ds.next();
    // Moving onto row 3 needed one more packet: the first fetch call.
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(server.fetchCalls, 1);
    // last fetches the rest, so all five rows are present.
    ds.last();
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_TRUE(ds.allFetched());
    ds.close();
    // Once the last packet has come the server holds no open cursor, so close calls nothing.
    EXPECT_EQ(server.closeCalls, 0) << "nothing to close after the last packet";

    // After reopening only the first packet is read, so the server's cursor is still open and
    // close must close it.
    ds.open();
    EXPECT_EQ(ds.recordCount(), 2);
    ds.close();
    EXPECT_EQ(server.closeCalls, 1) << "an open cursor is closed on the server";

    ds.setIndexFieldNames(QStringLiteral("navn"));
    ds.open();
    // With an index set, open reads all rows whatever the packet size.
    EXPECT_EQ(ds.recordCount(), 5) << "an index needs all rows";
}

TEST_F(DataSetFixture, PersistentFieldsBindByNameAndKeepTheirLayout)
{
    // Fields declared before open bind to the data's columns by name; only these and the
    // calculated field exist, in this order.
    Field& navn = ds.addField(QStringLiteral("navn"), FieldType::String, 35);
    navn.setDisplayLabel(QStringLiteral("Navn~på vært"));
    Field& id = ds.addField(QStringLiteral("ID"), FieldType::Integer);
    id.setReadOnly(true);
    id.setVisible(false);
    ds.addCalculatedField(QStringLiteral("upper"), FieldType::String, 35);
    ds.onCalcFields = [](ClientDataSet& d) {
        d.fieldByName(QStringLiteral("upper")).setValue(d.fieldByName(QStringLiteral("navn")).asString().toUpper());
    };
    ds.open();
    EXPECT_EQ(ds.fieldNames(), (QStringList{"navn", "ID", "upper"}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("id")).asInteger(), 1);
    // The key flag comes from the provider even though the field was declared by hand.
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("id")).isKey()) << "key flag from the provider";
    EXPECT_EQ(ds.fieldByName(QStringLiteral("upper")).asString(), QStringLiteral("HANSEN"));
    ds.next();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("upper")).asString(), QStringLiteral("JENSEN"));
    ds.edit();
    ds.fieldByName(QStringLiteral("navn")).setValue(QStringLiteral("ny"));
    // Setting navn in edit state recalculates upper at once.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("upper")).asString(), QStringLiteral("NY")) << "recalculated while editing";
    ds.post();
    ds.applyUpdates(0);
    // The delta holds only the declared data fields, spelled as declared; the calculated field is
    // not sent.
    EXPECT_EQ(server.lastDelta.fields, (QStringList{"navn", "ID"}));
    EXPECT_EQ(serverRows()[1][1].toString(), QStringLiteral("ny"));
    ds.close();
    // Declared fields outlive close, and a second field with the same name is refused.
    EXPECT_EQ(ds.fieldCount(), 3) << "persistent fields stay after close";
    EXPECT_THROW(ds.addField(QStringLiteral("navn"), FieldType::String), DataSetError);

    ClientDataSet missing(QStringLiteral("cdMissing"));
    missing.setRemoteServer(&server);
    missing.setProviderName(QStringLiteral("prvForsVrt"));
    missing.addField(QStringLiteral("nope"), FieldType::String);
    // A declared field that the data does not have stops the open, and the dataset stays closed.
    EXPECT_THROW(missing.open(), DataSetError);
    EXPECT_FALSE(missing.active());
}

TEST_F(DataSetFixture, AFieldOfAnotherTypeOrSizeThanDeclaredStopsTheOpenNamingIt)
{
    const struct {
        const char* field;
        FieldType type;
        int size;
        const char* message; // empty: opens
    } cases[] = {
        {"NAVN", FieldType::String, 35, ""},
        {"aar", FieldType::Integer, 0, ""},
        {"aar", FieldType::LargeInt, 0, ""},
        {"vaerdi", FieldType::Float, 0, ""},
        {"NAVN", FieldType::Integer, 0, "cdCase: field 'NAVN' is declared as int but the data delivers string(35)"},
        {"NAVN", FieldType::String, 8,
         "cdCase: field 'NAVN' is declared as string(8) but the data delivers string(35)"},
        {"NAVN", FieldType::String, 40,
         "cdCase: field 'NAVN' is declared as string(40) but the data delivers string(35)"},
        {"NAVN", FieldType::Memo, 0, "cdCase: field 'NAVN' is declared as memo but the data delivers string(35)"},
        {"aar", FieldType::String, 4, "cdCase: field 'aar' is declared as string(4) but the data delivers int"},
        {"vaerdi", FieldType::Integer, 0, "cdCase: field 'vaerdi' is declared as int but the data delivers float"},
        {"id", FieldType::DateTime, 0, "cdCase: field 'id' is declared as datetime but the data delivers int"},
    };
    // The first four declarations match the data and open; LargeInt is accepted for the int
    // column. A string must have exactly the delivered size, so 8 and 40 are both refused, and so
    // is Memo.
    for (const auto& c : cases) {
        ClientDataSet d(QStringLiteral("cdCase"));
        d.setRemoteServer(&server);
        d.setProviderName(QStringLiteral("prvForsVrt"));
        d.addField(QLatin1String(c.field), c.type, c.size);
        if (!*c.message) {
            EXPECT_NO_THROW(d.open()) << c.field;
            EXPECT_EQ(d.recordCount(), 5);
            continue;
        }
        try {
            d.open();
            ADD_FAILURE() << c.field << " opened";
        } catch (const DataSetError& e) {
            // The message names the dataset, the field, the declared type and what the data
            // delivers.
            EXPECT_EQ(e.message().toStdString(), c.message);
        }
        EXPECT_FALSE(d.active()) << c.field;
    }
}

TEST_F(DataSetFixture, AServerErrorOnOpenLeavesTheDatasetClosed)
{
    ds.setProviderName(QStringLiteral("prvUnknown"));
    // The server's DatabaseError passes through unchanged, and the dataset is not left open.
    EXPECT_THROW(ds.open(), fennaro::remote::DatabaseError);
    EXPECT_FALSE(ds.active());
    ClientDataSet none(QStringLiteral("cdNone"));
    // With no server set, open refuses with a DataSetError.
    EXPECT_THROW(none.open(), DataSetError);
}

TEST_F(DataSetFixture, DetachedDatasetKeepsDataAndChanges)
{
    ds.setPacketRecords(2);
    ds.open();
    ds.edit();
    ds.fieldByName(QStringLiteral("navn")).setValue(QStringLiteral("x"));
    ds.post();
    ds.detachFromProvider();
    // Even with packets of two, all five rows are present after detaching, and the pending change
    // stays.
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(ds.changeCount(), 1);
    EXPECT_EQ(ds.remoteServer(), nullptr);
    // Without a server there is nothing to apply to, so applyUpdates throws.
    EXPECT_THROW(ds.applyUpdates(0), DataSetError);
}

TEST_F(DataSetFixture, RefreshRereadsAndKeepsTheRow)
{
    ds.open();
    Field& navn = ds.fieldByName(QStringLiteral("navn"));
    ds.locate(QStringLiteral("id"), 4);
    // Row 4's name changes on the server and row 1 disappears.
    serverRows()[3][1] = QStringLiteral("Andersen II");
    serverRows().removeAt(0);
    ds.refresh();
    // The refreshed data has four rows, and the cursor stays on id 4 with its new name.
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(navn.asString(), QStringLiteral("Andersen II")) << "fields held before the refresh stay valid";
    ds.edit();
    ds.fieldByName(QStringLiteral("navn")).setValue(QStringLiteral("x"));
    ds.post();
    // refresh refuses while the log holds changes, rather than dropping them.
    EXPECT_THROW(ds.refresh(), DataSetError) << "pending changes would be lost";
}

TEST_F(DataSetFixture, AFailedApplyCallKeepsTheChangeLog)
{
    // This server's apply always throws SocketError; its tables are a copy of the fixture's, so
    // open still works.
    struct Failing : FakeAppServer {
        ApplyResult apply(const QString&, const QString&, const QList<ParamValue>&, const Delta&, int) override
        {
            throw SocketError(QStringLiteral("connection lost"));
        }
    } failing;
    failing.tables = server.tables;
    ds.setRemoteServer(&failing);
    ds.open();
    ds.edit();
    ds.fieldByName(QStringLiteral("navn")).setValue(QStringLiteral("x"));
    ds.post();
    int afterApply = 0;
    ds.afterApply = [&](ClientDataSet&) { ++afterApply; };
    // The error passes out unchanged, the log keeps the change, afterApply does not run, and the
    // field still shows the edit.
    EXPECT_THROW(ds.applyUpdates(0), SocketError);
    EXPECT_EQ(ds.changeCount(), 1);
    EXPECT_EQ(afterApply, 0);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("navn")).asString(), QStringLiteral("x"));
}

TEST_F(DataSetFixture, ALookupIntoAFreedDatasetShowsEmpty)
{
    auto norm = std::make_unique<ClientDataSet>(QStringLiteral("cdNorm"));
    norm->addField(QStringLiteral("aar"), FieldType::Integer);
    norm->addField(QStringLiteral("tekst"), FieldType::String, 10);
    // norm is filled in memory without a server: declared fields, createDataSet, then one appended
    // row.
    norm->createDataSet();
    norm->appendRecord({2019, QStringLiteral("nitten")});
    // The lookup field matches this dataset's aar with norm's aar and shows norm's tekst; the
    // data's own columns are made alongside it.
    Field& lu = ds.addLookupField(QStringLiteral("aarTekst"), FieldType::String, 10, QStringLiteral("aar"), norm.get(),
                                  QStringLiteral("aar"), QStringLiteral("tekst"));
    ds.open();
    EXPECT_EQ(lu.asString(), QStringLiteral("nitten"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("aar")).asString(), QStringLiteral("2019"));
    // The field holds norm through a QPointer, which becomes null when norm is destroyed, after
    // which the lookup reads as null.
    norm.reset();
    EXPECT_TRUE(lu.isNull());
}

TEST_F(DataSetFixture, ABeforeHandlerThatThrowsStopsTheOperation)
{
    auto refuse = [](ClientDataSet&) { throw DataSetError(QStringLiteral("no")); };
    ds.beforeOpen = refuse;
    // Each before-handler that throws stops its operation and leaves the state as it was, as the
    // check after each one shows.
    EXPECT_THROW(ds.open(), DataSetError);
    EXPECT_FALSE(ds.active());
    ds.beforeOpen = nullptr;
    ds.open();

    ds.beforeScroll = refuse;
    EXPECT_THROW(ds.next(), DataSetError);
    EXPECT_EQ(ds.recNo(), 1);
    ds.beforeScroll = nullptr;

    ds.beforeEdit = refuse;
    EXPECT_THROW(ds.edit(), DataSetError);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    ds.beforeEdit = nullptr;

    ds.beforeInsert = refuse;
    EXPECT_THROW(ds.append(), DataSetError);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    ds.beforeInsert = nullptr;

    ds.beforePost = refuse;
    ds.edit();
    ds.fieldByName(QStringLiteral("navn")).setValue(QStringLiteral("x"));
    EXPECT_THROW(ds.post(), DataSetError);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    // The refused post keeps the edit state and logs nothing; cancel then ends that edit.
    EXPECT_EQ(ds.changeCount(), 0);
    ds.cancel();
    ds.beforePost = nullptr;

    ds.beforeDelete = refuse;
    EXPECT_THROW(ds.deleteRecord(), DataSetError);
    EXPECT_EQ(ds.recordCount(), 5);
    ds.beforeDelete = nullptr;

    ds.beforeClose = refuse;
    // A refused close keeps the dataset open.
    EXPECT_THROW(ds.close(), DataSetError);
    EXPECT_TRUE(ds.active());
}

TEST_F(DataSetFixture, FetchedPacketsPassThroughTheFilter)
{
    ds.setPacketRecords(2);
    ds.setFilter(QStringLiteral("aar>=2019"));
    ds.setFiltered(true);
    ds.open();
    // The first packet holds rows 1 and 2, and both pass aar>=2019.
    EXPECT_EQ(ds.recordCount(), 2); // Hansen 2019, jensen 2020
    QStringList names;
    for (ds.first(); !ds.eof(); ds.next())
        names << ds.fieldByName(QStringLiteral("navn")).asString();
    // Walking on fetches the rest: row 3 (2021) passes, while row 4 (null aar) and row 5 (2018) do
    // not.
    EXPECT_EQ(names, (QStringList{"Hansen", "jensen", "Ørum"}));
    EXPECT_TRUE(ds.allFetched());
}

// Random edits, inserts, deletes, reverts, filters and indexes; after every apply or
// cancel the client must hold exactly what the server holds.
TEST_F(DataSetFixture, RandomChangesStayInStepWithTheServer)
{
    // Rows become sorted "id|navn|aar" strings, so the comparison ignores both row order and
    // index.
    auto rowsOf = [](QList<QVariantList> rows) {
        QStringList out;
        for (const QVariantList& r : rows)
            out << QStringLiteral("%1|%2|%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        out.sort();
        return out;
    };
    auto clientRows = [&] {
        const QString filter = ds.filter();
        const bool filtered = ds.filtered();
        // Filtering is switched off so every row is seen, then the text and the state are put
        // back.
        ds.setFiltered(false);
        QList<QVariantList> rows;
        for (int r = 0; r < ds.recordCount(); ++r)
            rows.append({ds.valueAt(r, 0), ds.valueAt(r, 1), ds.valueAt(r, 2)});
        ds.setFilter(filter);
        ds.setFiltered(filtered);
        return rowsOf(rows);
    };
    auto serverView = [&] {
        QList<QVariantList> rows;
        for (const QVariantList& r : serverRows())
            rows.append({r[0], r[1], r[2]});
        return rowsOf(rows);
    };

    ds.open();
    // A fixed seed makes every run take the same steps.
    QRandomGenerator rng(4711);
    int applies = 0, cancels = 0, conflicts = 0;
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        const int op = int(rng.bounded(100));
        // op picks the action by range, out of 100: 35 edits, 20 appends, 15 deletes, 5 reverts, 7
        // filters, 6 indexes, 2 server deletes, 6 applies and 4 cancels. When the dataset is
        // empty, a row action falls through to the next range that holds op, so op 10 then
        // appends.
        if (op < 35 && !ds.isEmpty()) {
            // setRecNo counts from 1, so 1 + bounded(count) picks any shown row.
            ds.setRecNo(1 + int(rng.bounded(ds.recordCount())));
            ds.edit();
            ds.fieldByName(QStringLiteral("navn")).setValue(QStringLiteral("n%1").arg(rng.bounded(50)));
            if (rng.bounded(2)) ds.fieldByName(QStringLiteral("aar")).setValue(2000 + int(rng.bounded(30)));
            // One edit in five is cancelled instead of posted.
            if (rng.bounded(5) == 0)
                ds.cancel();
            else
                ds.post();
        } else if (op < 55) {
            ds.append();
            ds.fieldByName(QStringLiteral("navn")).setValue(QStringLiteral("new%1").arg(step));
            ds.fieldByName(QStringLiteral("aar")).setValue(2000 + int(rng.bounded(30)));
            ds.post();
        } else if (op < 70 && !ds.isEmpty()) {
            ds.setRecNo(1 + int(rng.bounded(ds.recordCount())));
            ds.deleteRecord();
        } else if (op < 75 && !ds.isEmpty()) {
            ds.setRecNo(1 + int(rng.bounded(ds.recordCount())));
            ds.revertRecord();
        } else if (op < 82) {
            ds.setFilter(QStringLiteral("aar>=%1").arg(2000 + rng.bounded(30)));
            ds.setFiltered(rng.bounded(2));
        } else if (op < 88) {
            // An index on navn;id only reorders rows, and the sorted comparison does not depend on
            // order.
            ds.setIndexFieldNames(rng.bounded(2) ? QStringLiteral("navn;id") : QString());
        } else if (op < 90 && !serverRows().isEmpty()) {
            // Another user deletes a row: an apply that touches it changes nothing on the server.
            serverRows().removeAt(int(rng.bounded(serverRows().size())));
            const QStringList before = serverView();
            const int changes = ds.changeCount();
            // When a pending change touches the removed row the apply is refused: the server must
            // be as it was and the log intact. cancelUpdates then empties the log so that refresh
            // is allowed.
            if (ds.applyUpdates(0) > 0) {
                ++conflicts;
                ASSERT_EQ(serverView(), before);
                ASSERT_EQ(ds.changeCount(), changes);
                ds.cancelUpdates();
            }
            // Refresh rereads the server, and afterwards the client must show the same rows.
            ds.refresh();
            ASSERT_EQ(clientRows(), serverView());
        } else if (op < 96) {
            // An apply with no conflict must take every change and leave client and server equal.
            ASSERT_EQ(ds.applyUpdates(0), 0);
            ASSERT_EQ(ds.changeCount(), 0);
            ASSERT_EQ(clientRows(), serverView());
            ++applies;
        } else {
            ds.cancelUpdates();
            ASSERT_EQ(clientRows(), serverView());
            ++cancels;
        }
    }
    ASSERT_EQ(ds.applyUpdates(0), 0);
    EXPECT_EQ(clientRows(), serverView());
    EXPECT_GT(applies, 10);
    EXPECT_GT(cancels, 5);
    EXPECT_GT(conflicts, 2);
    // No temporary negative key of an insert was ever stored on the server.
    for (const QVariantList& r : serverRows())
        EXPECT_GT(r[0].toLongLong(), 0) << "no temporary key reached the server";
}

// What the data layer refuses a person speaks the session's language through the texts the program
// installs, naming the field by its caption; without them it is plain English.
TEST_F(DataSetFixture, RefusalsSpeakTheSessionsLanguage)
{
    const auto messageOf = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const DataSetError& e) {
            return e.message();
        }
        return QString();
    };
    ds.open();
    Field& navn = ds.fieldByName(QStringLiteral("navn"));
    navn.setDisplayLabel(QStringLiteral("Navn"));
    ds.setReadOnly(true);
    // Without a text source the message is in English.
    EXPECT_EQ(messageOf([&] { ds.edit(); }), QStringLiteral("These data are read-only and cannot be changed."));
    // The source maps a message key to a text in the session's language and returns the English
    // text for any other key; %1 takes the field's caption and %2 the size.
    DataSetError::setTextSource([](const QString& key, const QString& english) {
        if (key == u"string.dataReadOnly") return QStringLiteral("Disse data kan kun læses og kan ikke ændres.");
        if (key == u"string.feltKanIkkeAendres") return QStringLiteral("Feltet \"%1\" kan ikke ændres.");
        if (key == u"string.feltTekstForLang")
            return QStringLiteral("Teksten i feltet \"%1\" må højst være %2 tegn lang.");
        return english;
    });
    EXPECT_EQ(messageOf([&] { ds.edit(); }), QStringLiteral("Disse data kan kun læses og kan ikke ændres."));
    ds.setReadOnly(false);
    ds.edit();
    // The field is named by its display label, and %2 becomes NAVN's size of 35.
    EXPECT_EQ(messageOf([&] { navn.setValue(QString(36, u'x')); }),
              QStringLiteral("Teksten i feltet \"Navn\" må højst være 35 tegn lang."));
    navn.setReadOnly(true);
    EXPECT_EQ(messageOf([&] { navn.setValue(QStringLiteral("x")); }),
              QStringLiteral("Feltet \"Navn\" kan ikke ændres."));
    navn.setReadOnly(false);
    // The text source is global, so it is cleared to let later tests see English again.
    DataSetError::setTextSource({});
    // Ends the edit left open above.
    ds.cancel();
}
