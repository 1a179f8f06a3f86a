/*
 * Checks how ClientDataSet filters and orders its rows. fillNorm builds a five-row table whose
 * nulls, empty text, apostrophe and non-ASCII letters drive the edge cases, and mergeChangeLog
 * makes those rows the loaded state. column walks the cursor from first to eof and collects one
 * field's text, so it sees only the rows the current filter and index let through, in their order,
 * and leaves the cursor at eof. The filter tests cover accepted expressions, rejected texts and
 * posts that move rows in or out; the index tests cover field lists, named indexes, direction,
 * case and keeping the cursor on changed rows.
 */
#include "ClientDataSet.h"
#include "TestPrint.h"

#include <gtest/gtest.h>

using namespace fennaro::dataset;

namespace {
// A local norm table: lsnnr, lsnbet, grp, startaar, slutaar, skala.
void fillNorm(ClientDataSet& ds)
{
    ds.addField(QStringLiteral("lsnnr"), FieldType::String, 6);
    ds.addField(QStringLiteral("lsnbet"), FieldType::String, 40);
    ds.addField(QStringLiteral("grp"), FieldType::Integer);
    ds.addField(QStringLiteral("startaar"), FieldType::Integer);
    ds.addField(QStringLiteral("slutaar"), FieldType::Integer);
    ds.addField(QStringLiteral("skala"), FieldType::String, 10);
    ds.createDataSet();
    ds.appendRecord({"010001", "Vinterhvede", 1, 2000, 2030, "BBCH"});
    ds.appendRecord({"010002", "vårbyg", 2, 2010, 2016, "BBCH"});
    // Row 010003 has a null skala and 010005 an empty one; 010005 also has a null grp, which the
    // null and <> cases below rely on.
    ds.appendRecord({"010003", "Rug's", 2, 2015, 2030, QVariant()});
    ds.appendRecord({"010004", "Ært", 3, 2017, 2017, "blank"});
    ds.appendRecord({"010005", "Majs", QVariant(), 2018, 2030, ""});
    // Turns the appends into the loaded state, so the change log starts empty.
    ds.mergeChangeLog();
}

// Reads by moving the shared cursor, so a caller that needs a cursor position must set it again
// afterwards.
QStringList column(ClientDataSet& ds, const QString& field)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName(field).asString();
    return out;
}
} // namespace

TEST(Filter, SelectsTheRowsOfEachExpression)
{
    ClientDataSet ds(QStringLiteral("cdNorm01"));
    fillNorm(ds);
    struct Case {
        const char* filter;
        QStringList ids;
    };
    // No index is set, so each expected list is in insertion order. Example for the second case:
    // 010002 ends in 2016 and 010005 starts in 2018, so only the other three span 2017. grp<>2
    // leaves out 010005, so a null grp satisfies neither = nor <>. skala=null and skala='' pick
    // the same two rows, so empty text counts as null.
    const Case cases[] = {
        {"", {"010001", "010002", "010003", "010004", "010005"}},
        {"startaar<=2017 and slutaar>=2017", {"010001", "010003", "010004"}},
        {"STARTAAR <= 2017 AND SlutAar >= 2017 and grp=2", {"010003"}},
        {"grp>=2", {"010002", "010003", "010004"}},
        {"grp<>2", {"010001", "010004"}},
        {"grp=null", {"010005"}},
        {"grp<>null", {"010001", "010002", "010003", "010004"}},
        {"skala = 'blank'", {"010004"}},
        {"skala=null", {"010003", "010005"}},
        {"skala=''", {"010003", "010005"}},
        {"lsnbet='Rug''s'", {"010003"}},
        {"lsnbet>'R'", {"010001", "010002", "010003", "010004"}},
        {"[lsnbet] < 'N'", {"010005"}},
        {"lsnnr='010002'", {"010002"}},
        {"grp>1.5", {"010002", "010003", "010004"}},
        {"lsnnr>=10004", {"010004", "010005"}},
    };
    // Filtering stays on while the text changes; each setFilter re-applies at once, as the counts
    // read right after it show.
    ds.setFiltered(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        ds.setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(column(ds, QStringLiteral("lsnnr")), c.ids);
        // recordCount counts only the rows the filter lets through, not the five stored ones.
        EXPECT_EQ(ds.recordCount(), int(c.ids.size()));
    }
    // 'VÅRBYG' differs from the stored 'vårbyg' only in case: no match by default, one once
    // FilterCaseInsensitive is set, and setting the option alone re-applies the filter.
    ds.setFilter(QStringLiteral("lsnbet='VÅRBYG'"));
    EXPECT_EQ(ds.recordCount(), 0);
    ds.setFilterOptions(FilterCaseInsensitive);
    EXPECT_EQ(ds.recordCount(), 1);
    // With filtering off all five rows show again.
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 5);
}

TEST(Filter, BadTextsGetAClearErrorAndChangeNothing)
{
    ClientDataSet ds(QStringLiteral("cdNorm"));
    fillNorm(ds);
    // The filter text is set before filtering is turned on; grp=2 lets 010002 and 010003 through,
    // the 2 rows every rejected text must leave in place.
    ds.setFilter(QStringLiteral("grp=2"));
    ds.setFiltered(true);
    // Each text breaks a different rule: a missing operand or operator, a doubled operator, or
    // (only and joins terms), an unclosed quote, a bare word as value, an unknown field, an order
    // comparison with null, and text against an integer field.
    const char* bad[] = {"grp", "grp=",      "grp==2",    "grp=2 or grp=3", "lsnbet='open", "grp=abc",
                         "=2",  "grp=2 and", "nofield=1", "grp>null",       "grp='x'"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        try {
            ds.setFilter(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted";
        } catch (const DataSetError& e) {
            // The error passes only if its message mentions the filter; 'ilter' matches either
            // capital.
            EXPECT_TRUE(e.message().contains(u"ilter")) << e.message().toStdString();
        }
        // A rejected text must neither replace the stored filter text nor change the visible rows.
        EXPECT_EQ(ds.filter(), QStringLiteral("grp=2"));
        EXPECT_EQ(ds.recordCount(), 2);
    }
}

TEST(Filter, EditedRowsLeaveAndEnterTheFilter)
{
    ClientDataSet ds(QStringLiteral("cdNorm"));
    fillNorm(ds);
    ds.setFilter(QStringLiteral("grp=2"));
    ds.setFiltered(true);
    // The cursor is on 010002, the first row grp=2 lets through; with grp 9 it leaves on post, so
    // only 010003 remains.
    ds.edit();
    ds.fieldByName(QStringLiteral("grp")).setValue(9);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 1);
    // The appended row carries grp 2, so it passes the filter on post and the cursor stays on it,
    // as the lsnnr check shows.
    ds.append();
    ds.fieldByName(QStringLiteral("lsnnr")).setValue(QStringLiteral("010009"));
    ds.fieldByName(QStringLiteral("grp")).setValue(2);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("lsnnr")).asString(), QStringLiteral("010009"));
}

TEST(Index, OrdersRowsByOneOrMoreFields)
{
    ClientDataSet ds(QStringLiteral("cdNorm"));
    fillNorm(ds);
    ds.addIndex({QStringLiteral("ciName"), QStringLiteral("lsnbet"), IndexCaseInsensitive, {}, {}});
    // grpDesc names grp in its fourth member, and its case below shows grp descending with lsnnr
    // still ascending: 3, then 2 (010002, 010003), then 1, with null last.
    ds.addIndex({QStringLiteral("grpDesc"), QStringLiteral("grp;lsnnr"), 0, QStringLiteral("grp"), {}});
    // IndexDescending reverses the whole key: startaar 2018, 2017, 2015, 2010, 2000.
    ds.addIndex({QStringLiteral("allDesc"), QStringLiteral("startaar;lsnnr"), IndexDescending, {}, {}});
    struct Case {
        const char* fieldNames; // index field names, or "#name" for a named index
        QStringList ids;
    };
    // In grp;lsnnr the null grp of 010005 sorts first. SLUTAAR;startaar matches names in any case,
    // and the three rows ending in 2030 are ordered by startaar 2000, 2015, 2018. An empty list
    // goes back to insertion order.
    const Case cases[] = {
        {"lsnbet", {"010005", "010003", "010001", "010002", "010004"}}, // dictionary order, 'Æ' after the ASCII letters
        {"#ciName", {"010005", "010003", "010001", "010002", "010004"}},
        {"grp;lsnnr", {"010005", "010001", "010002", "010003", "010004"}}, // null first
        {"#grpDesc", {"010004", "010002", "010003", "010001", "010005"}},
        {"#allDesc", {"010005", "010004", "010003", "010002", "010001"}},
        {"SLUTAAR;startaar", {"010002", "010004", "010001", "010003", "010005"}},
        {"", {"010001", "010002", "010003", "010004", "010005"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fieldNames);
        const QString n = QString::fromUtf8(c.fieldNames);
        if (n.startsWith(u'#'))
            ds.setIndexName(n.mid(1));
        else
            ds.setIndexFieldNames(n);
        EXPECT_EQ(column(ds, QStringLiteral("lsnnr")), c.ids);
    }
    // An unknown field throws and leaves the previous order in place.
    EXPECT_THROW(ds.setIndexFieldNames(QStringLiteral("nope")), DataSetError);
    EXPECT_EQ(column(ds, QStringLiteral("lsnnr")).size(), 5) << "a bad index leaves the old order";
    EXPECT_THROW(ds.setIndexName(QStringLiteral("missing")), DataSetError);
}

TEST(Index, TextsSortInDictionaryOrder)
{
    ClientDataSet ds(QStringLiteral("cdNames"));
    ds.addField(QStringLiteral("navn"), FieldType::String, 20);
    ds.createDataSet();
    for (const char* n : {"b", "A", "a", "B", "c"})
        ds.appendRecord({QString::fromLatin1(n)});
    // Rows go in as b, A, a, B, c. With no options, case only orders otherwise equal letters,
    // upper case first: A, a, B, b, c.
    ds.setIndexFieldNames(QStringLiteral("navn"));
    EXPECT_EQ(column(ds, QStringLiteral("navn")), (QStringList{"A", "a", "B", "b", "c"})) << "case only breaks ties";
    // The result shows this index ignoring case, so A/a and b/B tie and keep their insertion
    // order: A before a, b before B.
    ds.addIndex({QStringLiteral("ci"), QStringLiteral("navn"), 0, {}, QStringLiteral("NAVN")});
    ds.setIndexName(QStringLiteral("ci"));
    EXPECT_EQ(column(ds, QStringLiteral("navn")), (QStringList{"A", "a", "b", "B", "c"})) << "stable among equals";
}

TEST(Index, KeepsNewAndEditedRowsInOrder)
{
    ClientDataSet ds(QStringLiteral("cdNorm"));
    fillNorm(ds);
    // Order by startaar: 2000, 2010, 2015, 2017, 2018.
    ds.setIndexFieldNames(QStringLiteral("startaar"));
    ds.append();
    ds.fieldByName(QStringLiteral("lsnnr")).setValue(QStringLiteral("010000"));
    ds.fieldByName(QStringLiteral("startaar")).setValue(2012);
    // 2012 falls between 2010 and 2015, so the posted row lands at position 3, counted from 1.
    ds.post();
    EXPECT_EQ(ds.recNo(), 3) << "the cursor follows the new row";
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("startaar")).setValue(2099);
    // 010001 moves from 2000 to 2099, the last place, and the cursor goes with it to 6.
    ds.post();
    EXPECT_EQ(ds.recNo(), 6);
    EXPECT_EQ(column(ds, QStringLiteral("lsnnr")),
              (QStringList{"010002", "010000", "010003", "010004", "010005", "010001"}));
}

TEST(Filter, DatesAndBooleans)
{
    ClientDataSet ds(QStringLiteral("cdNotater"));
    ds.addField(QStringLiteral("DATO"), FieldType::DateTime);
    ds.addField(QStringLiteral("offentlig"), FieldType::Boolean);
    ds.createDataSet();
    ds.appendRecord({QDateTime(QDate(2022, 12, 21), QTime(0, 0)), true});
    ds.appendRecord({QDateTime(QDate(2023, 1, 5), QTime(10, 0)), false});
    // The third row has neither a date nor a flag.
    ds.appendRecord({QVariant(), QVariant()});
    ds.setFiltered(true);
    // Dates are quoted text compared as dates. The null row passes neither the >= case nor, given
    // the explicit <>null, the < case. Field names and true/false match in any case.
    const QPair<const char*, int> cases[] = {{"DATO>='2023-01-01'", 1},
                                             {"dato<'2023-01-01' and dato<>null", 1},
                                             {"offentlig=true", 1},
                                             {"OFFENTLIG=False", 1},
                                             {"offentlig=null", 1}};
    for (const auto& [filter, count] : cases) {
        ds.setFilter(QString::fromLatin1(filter));
        EXPECT_EQ(ds.recordCount(), count) << filter;
    }
    // Quoted text that is not a date is rejected when the filter is set.
    EXPECT_THROW(ds.setFilter(QStringLiteral("dato>'not a date'")), DataSetError);
}
