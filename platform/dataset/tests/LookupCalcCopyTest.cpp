/*
 * Checks fields whose values do not come from stored data, copying between datasets, and how
 * fields turn values into text. Lookup fields take their value from another ClientDataSet by
 * matching one or more key fields; the tests show that value following edits, deletes,
 * cancelUpdates and the other table's filter at once. Calculated fields get their values from the
 * onCalcFields handler, which runs in the CalcFields state for the cursor row and for rows read
 * through valueAt or textAt. The remaining tests cover copyDataFrom, defining fields after close,
 * emptying, and display formats with the onGetText and onSetText handlers.
 */
#include "ClientDataSet.h"
#include "TestPrint.h"

#include <gtest/gtest.h>

using namespace fennaro::dataset;

namespace {
// Two of the three rows share text_group, which the filtered copy and the lookup filter rely on.
// mergeChangeLog makes these rows the state cancelUpdates returns to.
void makeNorm(ClientDataSet& norm)
{
    norm.addField(QStringLiteral("LSNNR"), FieldType::String, 6);
    norm.addField(QStringLiteral("LSNBET"), FieldType::String, 40);
    norm.addField(QStringLiteral("text_group"), FieldType::String, 40);
    norm.createDataSet();
    norm.appendRecord({"010001", "Hvede", "SortInfo ledmarkering"});
    norm.appendRecord({"010002", "Byg", "OptimalN ledmarkering"});
    norm.appendRecord({"010003", "Rug", "SortInfo ledmarkering"});
    norm.mergeChangeLog();
}
} // namespace

TEST(Lookup, SingleAndMultiFieldKeys)
{
    ClientDataSet norm(QStringLiteral("cdNorm01"));
    makeNorm(norm);

    ClientDataSet levels(QStringLiteral("cdLedfraLedmaal"));
    // The columns are declared lf4 first, the reverse of the grid's key list, so matching goes by
    // field name, not position.
    for (const char* n : {"lf4", "lf3", "lf2", "lf1"})
        levels.addField(QString::fromLatin1(n), FieldType::Integer);
    levels.addField(QStringLiteral("tekst"), FieldType::String, 10);
    levels.createDataSet();
    // Here lf1=2 and lf2=1; in the next row lf1=2 and lf2=2; lf3 and lf4 are 0 in both.
    levels.appendRecord({0, 0, 1, 2, "a"});
    levels.appendRecord({0, 0, 2, 2, "b"});

    ClientDataSet grid(QStringLiteral("cdLedmaalGrid"));
    grid.addField(QStringLiteral("AFGRNR"), FieldType::String, 6);
    for (const char* n : {"LF1", "LF2", "LF3", "LF4"})
        grid.addField(QString::fromLatin1(n), FieldType::Integer);
    // Arguments as used: the new field's name, type and size, the key field(s) in this dataset,
    // the lookup table, its key field(s), and the field whose value is shown. Key names match in
    // any case: lsnnr finds LSNNR.
    Field& afgr = grid.addLookupField(QStringLiteral("Afgroede"), FieldType::String, 20, QStringLiteral("AFGRNR"),
                                      &norm, QStringLiteral("lsnnr"), QStringLiteral("LSNBET"));
    // Semicolon lists pair the key fields in order, LF1 with LF1 and so on, and every pair must
    // match.
    Field& ledfra =
        grid.addLookupField(QStringLiteral("Ledfra"), FieldType::String, 10, QStringLiteral("LF1;LF2;LF3;LF4"), &levels,
                            QStringLiteral("LF1;LF2;LF3;LF4"), QStringLiteral("tekst"));
    grid.createDataSet();
    // Row 1 keys LF1=2, LF2=2 to tekst 'b'; row 2 keys LF1=2, LF2=1 to 'a'; row 3 has LF1=3, which
    // no levels row has, and a null AFGRNR.
    grid.appendRecord({"010002", 2, 2, 0, 0});
    grid.appendRecord({"099999", 2, 1, 0, 0});
    grid.appendRecord({QVariant(), 3, 1, 0, 0});

    grid.first();
    EXPECT_EQ(afgr.asString(), QStringLiteral("Byg"));
    EXPECT_EQ(ledfra.asString(), QStringLiteral("b"));
    grid.next();
    EXPECT_TRUE(afgr.isNull()) << "a key not in the lookup table shows empty";
    EXPECT_EQ(ledfra.asString(), QStringLiteral("a"));
    grid.next();
    EXPECT_TRUE(afgr.isNull());
    EXPECT_TRUE(ledfra.isNull());
    // The lookup field takes writes from nowhere; its value comes only from the lookup table.
    EXPECT_TRUE(afgr.readOnly());

    // The lookup follows changes of the key and of the lookup table.
    grid.first();
    grid.edit();
    // The lookup shows the new key's text before post.
    grid.fieldByName(QStringLiteral("afgrnr")).setValue(QStringLiteral("010003"));
    EXPECT_EQ(afgr.asString(), QStringLiteral("Rug"));
    grid.post();
    norm.locate(QStringLiteral("lsnnr"), QStringLiteral("010003"));
    norm.edit();
    norm.fieldByName(QStringLiteral("lsnbet")).setValue(QStringLiteral("Rug (vinter)"));
    norm.post();
    EXPECT_EQ(afgr.asString(), QStringLiteral("Rug (vinter)"));
    // A changed key in the lookup table, and a new row there, count at once.
    norm.edit();
    // Renaming the key away from 010003 leaves the grid's key without a match.
    norm.fieldByName(QStringLiteral("lsnnr")).setValue(QStringLiteral("010009"));
    norm.post();
    EXPECT_TRUE(afgr.isNull());
    norm.appendRecord({"010003", "Rug igen", "x"});
    EXPECT_EQ(afgr.asString(), QStringLiteral("Rug igen"));
    // lookup(keyField, keyValue, resultField) finds the renamed row by its new key, still with its
    // edited text.
    EXPECT_EQ(norm.lookup(QStringLiteral("LSNNR"), QStringLiteral("010009"), QStringLiteral("lsnbet")).toString(),
              QStringLiteral("Rug (vinter)"));
    norm.locate(QStringLiteral("lsnnr"), QStringLiteral("010003"));
    // Deleting the only 010003 row empties the lookup again.
    norm.deleteRecord();
    EXPECT_TRUE(afgr.isNull());
    // cancelUpdates drops the rename, the text edit, the append and the delete, returning to the
    // rows from makeNorm, so the text is 'Rug', not 'Rug (vinter)'.
    norm.cancelUpdates();
    EXPECT_EQ(afgr.asString(), QStringLiteral("Rug")) << "back to the table as it was loaded";
    // Lookups see the rows the lookup table's filter lets through.
    norm.setFilter(QStringLiteral("text_group='OptimalN ledmarkering'"));
    norm.setFiltered(true);
    EXPECT_TRUE(afgr.isNull());
    EXPECT_EQ(grid.textAt(0, afgr.index()), QString());
}

TEST(Calculated, ComputedPerRowForTheCursorAndForViews)
{
    ClientDataSet ds(QStringLiteral("cdGrundopl"));
    ds.addField(QStringLiteral("FSTSKKR"), FieldType::Float);
    ds.addField(QStringLiteral("forstsk"), FieldType::Float);
    Field& total = ds.addCalculatedField(QStringLiteral("forstskIalt"), FieldType::Float);
    Field& label = ds.addCalculatedField(QStringLiteral("label"), FieldType::String, 20);
    int calls = 0;
    // The handler may only set calculated fields: it writes forstskIalt, reads it back for label,
    // and the EXPECT_THROW inside checks on every run that a write to the data field forstsk
    // throws.
    ds.onCalcFields = [&](ClientDataSet& d) {
        ++calls;
        EXPECT_EQ(d.state(), DataSetState::CalcFields);
        d.fieldByName(QStringLiteral("forstskIalt"))
            .setValue(d.fieldByName(QStringLiteral("FSTSKKR")).asFloat() +
                      d.fieldByName(QStringLiteral("forstsk")).asFloat());
        // A calculated field may use one set before it.
        d.fieldByName(QStringLiteral("label"))
            .setValue(QStringLiteral("= %1").arg(d.fieldByName(QStringLiteral("forstskIalt")).asFloat()));
        EXPECT_THROW(d.fieldByName(QStringLiteral("forstsk")).setValue(1), DataSetError);
    };
    ds.createDataSet();
    // Row 1 gives 1+2=3 and label '= 3'; row 2 gives 10+20=30.
    ds.appendRecord({1.0, 2.0});
    ds.appendRecord({10.0, 20.0});
    ds.first();
    EXPECT_DOUBLE_EQ(total.asFloat(), 3.0);
    EXPECT_EQ(label.asString(), QStringLiteral("= 3"));
    // A second read of total must not run the handler again: the value is kept for the cursor's
    // row.
    const int once = calls;
    EXPECT_DOUBLE_EQ(total.asFloat(), 3.0);
    EXPECT_EQ(calls, once) << "computed once per row, not per read";
    // valueAt computes row index 1, the second row, without moving the cursor, which still reads
    // 3.
    EXPECT_DOUBLE_EQ(ds.valueAt(1, total.index()).toDouble(), 30.0);
    EXPECT_DOUBLE_EQ(total.asFloat(), 3.0) << "a view's read leaves the cursor's row";
    // Outside the handler a calculated field refuses writes.
    EXPECT_THROW(total.setValue(5), DataSetError) << "only the calculation sets it";
    // An index may use a calculated field; the descending named one puts the row with 30 first.
    ds.setIndexFieldNames(QStringLiteral("forstskIalt"));
    ds.addIndex({QStringLiteral("desc"), QStringLiteral("forstskIalt"), IndexDescending, {}, {}});
    ds.setIndexName(QStringLiteral("desc"));
    ds.first();
    EXPECT_DOUBLE_EQ(total.asFloat(), 30.0) << "an index on a calculated field";
}

// A result a calculated field cannot hold leaves it empty: the calculation runs while grids draw, and
// reading the row never raises.
TEST(CalculatedFields, AResultTheFieldCannotHoldLeavesItEmpty)
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("uger"), FieldType::LargeInt);
    Field& dato = ds.addCalculatedField(QStringLiteral("dato"), FieldType::DateTime);
    Field& uge = ds.addCalculatedField(QStringLiteral("uge"), FieldType::Integer);
    Field& sum = ds.addCalculatedField(QStringLiteral("sum"), FieldType::Float);
    // dato is the start date plus 7 days per week in uger; uge and sum scale the same count.
    ds.onCalcFields = [](ClientDataSet& d) {
        const qint64 weeks = d.fieldByName(QStringLiteral("uger")).asLargeInt();
        const QDate date = QDate(2025, 1, 6).addDays(7 * weeks);
        d.fieldByName(QStringLiteral("dato")).setValue(QDateTime(date, QTime(0, 0)));
        d.fieldByName(QStringLiteral("uge")).setValue(weeks * 1000);
        d.fieldByName(QStringLiteral("sum")).setValue(double(weeks) * 1e9);
    };
    ds.createDataSet();
    // Row 1: 2 weeks gives 2025-01-06 plus 14 days = 2025-01-20, uge 2000 and sum 2e9. Row 2:
    // 99999999999 weeks gives results the test expects to leave all three fields null.
    ds.appendRecord({qint64(2)});
    ds.appendRecord({qint64(99999999999LL)});
    ds.first();
    EXPECT_EQ(dato.asDateTime().date(), QDate(2025, 1, 20));
    EXPECT_EQ(uge.asInteger(), 2000);
    EXPECT_DOUBLE_EQ(sum.asFloat(), 2e9);
    ds.next();
    // Reading the null date must not throw, and textAt on that row gives empty text.
    EXPECT_NO_THROW(EXPECT_TRUE(dato.isNull()));
    EXPECT_TRUE(uge.isNull());
    EXPECT_TRUE(sum.isNull());
    EXPECT_TRUE(ds.textAt(1, dato.index()).isEmpty());
}

TEST(DataCopy, AllRowsOrOnlyTheFilteredOnes)
{
    ClientDataSet norm(QStringLiteral("DiverseTekster"));
    makeNorm(norm);
    // The first row gets an edit that stays in norm's change log, and the filter then hides
    // 010002.
    norm.first();
    norm.edit();
    norm.fieldByName(QStringLiteral("lsnbet")).setValue(QStringLiteral("Hvede*"));
    norm.post();
    norm.setFilter(QStringLiteral("text_group='SortInfo ledmarkering'"));
    norm.setFiltered(true);

    ClientDataSet all(QStringLiteral("cdNorm02Afgr"));
    // The default copies every stored row, hidden ones included, with current values such as the
    // pending 'Hvede*', and the copy's change log starts empty.
    all.copyDataFrom(norm);
    EXPECT_EQ(all.recordCount(), 3);
    EXPECT_EQ(all.changeCount(), 0) << "a copy starts without changes";
    EXPECT_EQ(all.fieldByName(QStringLiteral("lsnbet")).asString(), QStringLiteral("Hvede*"));

    ClientDataSet sorttype(QStringLiteral("cdNormSorttype"));
    // An index set before the copy applies to the copied rows; Visible copies only the two rows
    // the filter lets through, 010001 and 010003.
    sorttype.setIndexFieldNames(QStringLiteral("lsnnr"));
    sorttype.copyDataFrom(norm, ClientDataSet::CopyRows::Visible);
    EXPECT_EQ(sorttype.recordCount(), 2);
    sorttype.last();
    EXPECT_EQ(sorttype.fieldByName(QStringLiteral("LSNNR")).asString(), QStringLiteral("010003"));

    // The two filter independently.
    all.setFilter(QStringLiteral("lsnnr='010002'"));
    // all filters down to one row while norm keeps its own two.
    all.setFiltered(true);
    EXPECT_EQ(all.recordCount(), 1);
    EXPECT_EQ(norm.recordCount(), 2);

    // A target with declared fields takes them by name.
    ClientDataSet narrow(QStringLiteral("cdNarrow"));
    // Declared fields restrict the copy: only lsnbet comes over, matched by name in any case, yet
    // all three rows do.
    narrow.addField(QStringLiteral("lsnbet"), FieldType::String, 40);
    narrow.copyDataFrom(norm);
    EXPECT_EQ(narrow.fieldCount(), 1);
    EXPECT_EQ(narrow.recordCount(), 3);
}

TEST(InMemory, FieldsAddedAtRunTimeAndEmptyDataSet)
{
    ClientDataSet grid(QStringLiteral("cdParcMaalGrid"));
    grid.addField(QStringLiteral("INTNR"), FieldType::Integer);
    grid.createDataSet();
    grid.appendRecord({101});
    // Fields cannot be added while the dataset is open; it must be closed first.
    EXPECT_THROW(grid.addField(QStringLiteral("v1"), FieldType::Float), DataSetError) << "not while open";
    grid.close();
    for (int i = 1; i <= 3; ++i)
        grid.addField(QStringLiteral("VAERDI_%1").arg(i), FieldType::Float);
    // Recreating after adding fields starts with no rows, so the earlier row 101 is gone.
    grid.createDataSet();
    EXPECT_EQ(grid.fieldCount(), 4);
    EXPECT_TRUE(grid.isEmpty());
    grid.appendRecord({101, 1.5, QVariant(), 3.5});
    // Values not given stay null; vaerdi_2 is null in both rows, and names match in any case.
    grid.appendRecord({102});
    EXPECT_EQ(grid.recordCount(), 2);
    EXPECT_TRUE(grid.fieldByName(QStringLiteral("vaerdi_2")).isNull());
    // emptyDataSet removes rows and pending changes but keeps the dataset open, with eof and bof
    // both set.
    grid.emptyDataSet();
    EXPECT_TRUE(grid.active());
    EXPECT_EQ(grid.recordCount(), 0);
    EXPECT_EQ(grid.changeCount(), 0);
    EXPECT_TRUE(grid.eof() && grid.bof());

    ClientDataSet none(QStringLiteral("cdNone"));
    // A dataset without fields cannot be created.
    EXPECT_THROW(none.createDataSet(), DataSetError);
}

TEST(Fields, DisplayTextFormatsAndHandlers)
{
    ClientDataSet ds(QStringLiteral("cdFmt"));
    Field& f = ds.addField(QStringLiteral("MGD"), FieldType::Float);
    Field& d = ds.addField(QStringLiteral("DATO"), FieldType::DateTime);
    Field& s = ds.addField(QStringLiteral("UDFOERT"), FieldType::String, 3);
    ds.createDataSet();
    ds.appendRecord({1234.5, QDateTime(QDate(2022, 12, 21), QTime(0, 0)), "Nej"});
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    const Case cases[] = {{"0.00", 1234.5, "1234.50"},   {"#,##0.0", 1234.5, "1,234.5"},
                          {"0.###", 2.5, "2.5"},         {"0", 2.4, "2"},
                          {"0.0 kg", 3.14159, "3.1 kg"}, {"", 0.1, "0.1"}};
    // Formats as checked: '0.###' drops unused decimals (2.5), '0' rounds 2.4 to 2, '#,##0.0'
    // groups thousands, text after the pattern is kept, and an empty format shows the plain value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        f.setDisplayFormat(QString::fromLatin1(c.format));
        // Each value is posted before the read, so displayText reads the stored row.
        ds.edit();
        f.setValue(c.value);
        ds.post();
        EXPECT_EQ(f.displayText(), QString::fromLatin1(c.text));
    }
    ds.edit();
    d.setValue(QDateTime(QDate(2022, 3, 1), QTime(7, 5)));
    ds.post();
    // In these formats nn, and mm after hh, give minutes; mm elsewhere gives the month number, mmm
    // its short name, and a single d or m drops the leading zero.
    const QPair<const char*, const char*> dateCases[] = {{"dd-mm-yyyy hh:nn", "01-03-2022 07:05"},
                                                         {"d/m/yy", "1/3/22"},
                                                         {"hh:mm", "07:05"},
                                                         {"yyyy-mm-dd", "2022-03-01"},
                                                         {"dd. mmm yyyy", "01. Mar 2022"}};
    for (const auto& [fmt, text] : dateCases) {
        d.setDisplayFormat(QString::fromLatin1(fmt));
        EXPECT_EQ(d.displayText(), QString::fromLatin1(text)) << fmt;
    }
    // The handler changes only the display text: X for Nej, empty otherwise. text() keeps 'Nej'
    // because the handler leaves text alone when display is false.
    s.onGetText = [](const Field& fld, QString& text, bool display) {
        if (display) text = fld.asString() == u"Nej" ? QStringLiteral("X") : QString();
    };
    EXPECT_EQ(s.displayText(), QStringLiteral("X"));
    EXPECT_EQ(s.text(), QStringLiteral("Nej"));
    // onSetText takes over parsing, so setText accepts dd.MM.yyyy.
    d.onSetText = [](Field& fld, const QString& text) {
        fld.setValue(QDate::fromString(text, QStringLiteral("dd.MM.yyyy")));
    };
    // setText writes values, so the row must be in edit.
    ds.edit();
    d.setText(QStringLiteral("01.02.2023"));
    EXPECT_EQ(d.asDate(), QDate(2023, 2, 1));
    // Empty text on a number field sets null; text that is not a number throws.
    f.setText(QString());
    EXPECT_TRUE(f.isNull());
    EXPECT_THROW(f.setText(QStringLiteral("abc")), DataSetError);
    ds.post();
}
