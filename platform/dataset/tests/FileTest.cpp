/*
 * Tests saving datasets to XML, as files or byte arrays, and loading them back. Values of every
 * field type, the key flag and the pending change log survive the trip, and a loaded change log
 * can be applied to a FakeAppServer table. Damaged, foreign or mismatching input raises
 * DataSetError naming the file and leaves the dataset's current data as it was. Further cases
 * cover replacing a file, saving only fetched rows, the date range a file can hold, and text of
 * any UTF-16 units.
 */
#include "ClientDataSet.h"
#include "FakeAppServer.h"
#include "TestPrint.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace fennaro::dataset;
using namespace fennaro::dataset::testing;

namespace {
// Ten fields in a fixed order, so XML attributes c0 to c9 refer to id through foto; id is the key
// and takes part in the WHERE.
void makeAllTypes(ClientDataSet& ds)
{
    ds.addField(QStringLiteral("id"), FieldType::Integer)
        .setProviderFlags(fennaro::remote::FlagKey | fennaro::remote::FlagInWhere);
    ds.addField(QStringLiteral("tekst"), FieldType::String, 50);
    ds.addField(QStringLiteral("notat"), FieldType::Memo);
    ds.addField(QStringLiteral("stor"), FieldType::LargeInt);
    ds.addField(QStringLiteral("tal"), FieldType::Float);
    ds.addField(QStringLiteral("ok"), FieldType::Boolean);
    ds.addField(QStringLiteral("dag"), FieldType::Date);
    ds.addField(QStringLiteral("tid"), FieldType::Time);
    ds.addField(QStringLiteral("rettet"), FieldType::DateTime);
    ds.addField(QStringLiteral("foto"), FieldType::Blob);
    ds.createDataSet();
}

// Values in field order, each at an edge: XML special characters and control characters in text, a
// character outside the basic plane in the memo, 9007199254740993 (2^53 + 1, which a double cannot
// hold), the inexact sum 0.1 + 0.2, millisecond times and bytes including NUL.
const QVariantList kRow1{1,
                         QStringLiteral("Æble & <pære> \"x\" 'y'\ttab\nlinje\r"),
                         QStringLiteral("ctrl\x01"
                                        "char and \xF0\x9F\x8C\xBE"),
                         qint64(9007199254740993LL),
                         0.1 + 0.2,
                         true,
                         QDate(1960, 1, 1).startOfDay(),
                         QTime(13, 45, 7, 250),
                         QDateTime(QDate(2022, 12, 21), QTime(8, 30, 1, 5)),
                         QByteArray("\x00\xff\x10", 3)};
} // namespace

TEST(LocalFile, RoundTripKeepsValuesAndTheChangeLog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("language.xml"));
    FakeAppServer server;
    // The reference stays valid for the test: apply writes back into this same entry without
    // adding any.
    auto& t = server.table(QStringLiteral("prvAll"));
    {
        ClientDataSet ds(QStringLiteral("cdAll"));
        makeAllTypes(ds);
        ds.appendRecord(kRow1);
        ds.appendRecord({2, QStringLiteral("to")});
        ds.appendRecord({3, QStringLiteral("tre")});
        // Makes the three appended rows original, so only the edits below are logged.
        ds.mergeChangeLog();
        // The server table mirrors the dataset's fields, all in the WHERE and updatable, with id
        // also the key.
        for (const auto& f : ds.fieldNames())
            t.fields.append(
                {f, ds.fieldByName(f).dataType(), 0, fennaro::remote::FlagInWhere | fennaro::remote::FlagInUpdate});
        t.fields[0].flags |= fennaro::remote::FlagKey;
        // Rows on the "server" as they were read.
        for (int r = 0; r < ds.recordCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < ds.fieldCount(); ++c)
                row.append(ds.valueAt(r, c));
            t.rows.append(row);
        }
        // Three logged changes: id 2 modified, id 4 inserted, id 3 deleted, leaving records 1, 2
        // and 4.
        ds.locate(QStringLiteral("id"), 2);
        ds.edit();
        ds.fieldByName(QStringLiteral("tekst")).setValue(QStringLiteral("TO"));
        ds.post();
        ds.append();
        ds.fieldByName(QStringLiteral("id")).setValue(4);
        ds.post();
        ds.locate(QStringLiteral("id"), 3);
        ds.deleteRecord();
        ds.saveToFile(path);
    }
    ClientDataSet back(QStringLiteral("cdBack"));
    back.loadFromFile(path);
    ASSERT_EQ(back.fieldCount(), 10);
    EXPECT_EQ(back.recordCount(), 3);
    EXPECT_EQ(back.changeCount(), 3);
    back.first();
    for (int c = 0; c < back.fieldCount(); ++c) {
        SCOPED_TRACE(back.field(c).fieldName().toStdString());
        const QVariant v = back.field(c).value();
        // Doubles are compared approximately and date-times by value; other values by their string
        // form.
        if (kRow1[c].typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(v.toDouble(), kRow1[c].toDouble());
        else if (kRow1[c].typeId() == QMetaType::QDateTime)
            EXPECT_EQ(v.toDateTime(), kRow1[c].toDateTime());
        else
            EXPECT_EQ(v.toString(), kRow1[c].toString());
    }
    // Bytes and the large integer are checked in their own types as well, since a string form can
    // hide a changed byte or a rounded integer.
    EXPECT_EQ(back.fieldByName(QStringLiteral("foto")).asBytes(), QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(back.fieldByName(QStringLiteral("stor")).asLargeInt(), 9007199254740993LL);
    EXPECT_TRUE(back.fieldByName(QStringLiteral("id")).isKey());
    // The second visible record is id 2; deleted id 3 is not shown.
    back.next();
    EXPECT_EQ(back.updateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(back.fieldByName(QStringLiteral("tekst")).oldValue().toString(), QStringLiteral("to"));
    // appendRecord with two values left dag null, and the file keeps that null.
    EXPECT_TRUE(back.fieldByName(QStringLiteral("dag")).isNull());

    // The loaded change log can still be sent.
    back.setRemoteServer(&server);
    back.setProviderName(QStringLiteral("prvAll"));
    // The delta must match the server's rows by old values; 0 allows no errors, and the call
    // returns 0 here.
    EXPECT_EQ(back.applyUpdates(0), 0);
    ASSERT_EQ(server.lastDelta.rows.size(), 3);
    EXPECT_EQ(server.lastDelta.rows[0].kind, DeltaKind::Modify);
    EXPECT_EQ(server.lastDelta.rows[1].kind, DeltaKind::Insert);
    EXPECT_EQ(server.lastDelta.rows[2].kind, DeltaKind::Delete);
    // Three rows, plus the insert, less the delete, is three again.
    EXPECT_EQ(t.rows.size(), 3);
}

TEST(LocalFile, DamagedFilesGiveAClearErrorAndKeepTheData)
{
    ClientDataSet src(QStringLiteral("cdSrc"));
    makeAllTypes(src);
    src.appendRecord(kRow1);
    src.appendRecord({2, QStringLiteral("to")});
    const QByteArray good = src.saveToXml();

    QList<QPair<QString, QByteArray>> bad;
    // Cuts from an empty file to three bytes short of the end.
    for (int cut : {0, 10, 60, int(good.size() / 2), int(good.size()) - 20, int(good.size()) - 3})
        bad.append({QStringLiteral("cut at %1").arg(cut), good.left(cut)});
    bad.append({QStringLiteral("garbage"), QByteArray("\x89PNG\r\n\x1a\n\x00\x00garbage", 18)});
    bad.append({QStringLiteral("other root"), QByteArray("<?xml version=\"1.0\"?><html><body/></html>")});
    QByteArray t = good;
    // replace changes t in place, so t is reset to good before each variant. If a pattern is not
    // found, the packet stays valid and the case fails as loaded.
    bad.append({QStringLiteral("unknown type"), t.replace("fieldtype=\"float\"", "fieldtype=\"quux\"")});
    t = good;
    bad.append({QStringLiteral("bad integer"), t.replace("c0=\"1\"", "c0=\"one\"")});
    t = good;
    // c99 points past the ten declared fields.
    bad.append({QStringLiteral("column out of range"), t.replace("c0=\"1\"", "c99=\"1\"")});
    t = good;
    // c9 is foto, the blob column.
    bad.append({QStringLiteral("bad base64"), t.replace("c9=\"AP8Q\"", "c9=\"!!\"")});
    bad.append({QStringLiteral("modify without originals"),
                QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"a\" fieldtype=\"int\"/></FIELDS></METADATA>"
                           "<ROWDATA><ROW RowState=\"modify\" log=\"0\" c0=\"1\"/></ROWDATA></DATAPACKET>")});
    bad.append({QStringLiteral("row outside rowdata"),
                QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"a\" fieldtype=\"int\"/></FIELDS></METADATA>"
                           "<ROW c0=\"1\"/></DATAPACKET>")});
    // The two names differ only in case.
    bad.append(
        {QStringLiteral("duplicate field"),
         QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"a\" fieldtype=\"int\"/><FIELD attrname=\"A\" "
                    "fieldtype=\"int\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>")});

    {
        // 400 KB: 2,000 fields and 50,000 empty rows would be 100 million values in memory.
        QByteArray wide("<DATAPACKET><METADATA><FIELDS>");
        for (int i = 0; i < 2000; ++i)
            wide += "<FIELD attrname=\"f" + QByteArray::number(i) + "\" fieldtype=\"int\"/>";
        wide += "</FIELDS></METADATA><ROWDATA>";
        for (int i = 0; i < 50000; ++i)
            wide += "<ROW/>";
        wide += "</ROWDATA></DATAPACKET>";
        bad.append({QStringLiteral("many fields, many empty rows"), wide});
    }

    // Each bad load is tried on this dataset, which must stay active and keep x = 7.
    ClientDataSet ds(QStringLiteral("cdTarget"));
    ds.addField(QStringLiteral("x"), FieldType::Integer);
    ds.createDataSet();
    ds.appendRecord({7});
    QTemporaryDir dir;
    for (const auto& [name, bytes] : bad) {
        SCOPED_TRACE(name.toStdString());
        // The same path is rewritten each time; Truncate drops the previous case's longer content.
        const QString path = dir.filePath(QStringLiteral("bad.xml"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        try {
            ds.loadFromFile(path);
            ADD_FAILURE() << "loaded";
        } catch (const DataSetError& e) {
            // The message names the file that failed.
            EXPECT_TRUE(e.message().contains(u"bad.xml")) << e.message().toStdString();
        }
        EXPECT_TRUE(ds.active());
        EXPECT_EQ(ds.fieldByName(QStringLiteral("x")).asInteger(), 7) << "the data before stays";
    }
    EXPECT_THROW(ds.loadFromFile(dir.filePath(QStringLiteral("missing.xml"))), DataSetError);
    // The parent folders do not exist, so the save itself fails.
    EXPECT_THROW(ds.saveToFile(dir.filePath(QStringLiteral("no/such/folder/x.xml"))), DataSetError);

    // A good packet without the declared field is refused as well; another dataset takes it.
    EXPECT_THROW(ds.loadFromXml(good), DataSetError);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("x")).asInteger(), 7);
    // A dataset with no fields of its own takes the packet's fields.
    ClientDataSet other(QStringLiteral("cdOther"));
    other.loadFromXml(good);
    EXPECT_EQ(other.recordCount(), 2);
}

TEST(LocalFile, SavingReplacesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("norm.xml"));
    ClientDataSet ds(QStringLiteral("cdNorm"));
    ds.addField(QStringLiteral("n"), FieldType::Integer);
    ds.createDataSet();
    for (int i = 0; i < 100; ++i)
        ds.appendRecord({i});
    ds.saveToFile(path);
    // The second save holds 1 row; loading exactly 1 back shows no trace of the earlier 100.
    ds.emptyDataSet();
    ds.appendRecord({1});
    ds.saveToFile(path);
    ClientDataSet back(QStringLiteral("cdBack"));
    back.loadFromFile(path);
    EXPECT_EQ(back.recordCount(), 1);
    // Only the saved file remains in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"norm.xml"}) << "no temporary file left";
}

TEST(LocalFile, FetchesTheRestUnlessOnlyTheFetchedRowsAreAsked)
{
    FakeAppServer server;
    auto& t = server.table(QStringLiteral("prvRows"));
    t.fields = {{QStringLiteral("n"), FieldType::Integer, 0, fennaro::remote::FlagInWhere}};
    for (int i = 0; i < 10; ++i)
        t.rows.append(QVariantList{qint64(i)});
    ClientDataSet ds(QStringLiteral("cdRows"));
    ds.setRemoteServer(&server);
    ds.setProviderName(QStringLiteral("prvRows"));
    // open serves only the first packet of 3 rows from the 10 on the server.
    ds.setPacketRecords(3);
    ds.open();
    ClientDataSet back(QStringLiteral("cdBack"));
    // Fetched saves just the rows already read, without asking the server for more.
    back.loadFromXml(ds.saveToXml(ClientDataSet::SaveRows::Fetched));
    EXPECT_EQ(back.recordCount(), 3);
    EXPECT_EQ(server.fetchCalls, 0);
    // The default save fetches the remaining rows first, so all 10 are written.
    back.loadFromXml(ds.saveToXml());
    EXPECT_EQ(back.recordCount(), 10);
}

TEST(LocalFile, DatesOutsideTheYearsAFileCanHoldAreRefusedWhenSet)
{
    ClientDataSet ds(QStringLiteral("cdDates"));
    makeAllTypes(ds);
    ds.appendRecord({1});
    // Year 10000 is past the upper edge; Qt has no year 0, so -1 and -4713 both fall before year
    // 1. Date and date-time fields refuse them alike.
    for (const QDate& d : {QDate(10000, 1, 1), QDate(-1, 12, 31), QDate(-4713, 1, 2)}) {
        ds.edit();
        EXPECT_THROW(ds.fieldByName(QStringLiteral("dag")).setValue(d), DataSetError) << d.year();
        EXPECT_THROW(ds.fieldByName(QStringLiteral("rettet")).setValue(d.startOfDay()), DataSetError) << d.year();
        // cancel drops the edit whose values were refused.
        ds.cancel();
    }
    // The edges are kept, and the file they are saved to loads again.
    ds.edit();
    ds.fieldByName(QStringLiteral("dag")).setValue(QDate(1, 1, 1));
    // The last millisecond of year 9999 is the upper edge.
    ds.fieldByName(QStringLiteral("rettet")).setValue(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)));
    ds.post();
    ClientDataSet back(QStringLiteral("cdBack"));
    back.loadFromXml(ds.saveToXml());
    EXPECT_EQ(back.fieldByName(QStringLiteral("dag")).asDate(), QDate(1, 1, 1));
    EXPECT_EQ(back.fieldByName(QStringLiteral("rettet")).asDateTime().date(), QDate(9999, 12, 31));
}

namespace {
// Builds the string from raw UTF-16 units without checking them, so lone surrogates and
// non-characters stay as given.
QString unitsOf(std::initializer_list<char16_t> units)
{
    QString s;
    for (char16_t u : units)
        s.append(QChar(u));
    return s;
}
} // namespace

// Every value a text field can hold comes back unit for unit through the local file: a leading
// byte-order mark, NUL and the other control characters, lone surrogates, private-use code points
// and non-characters, alone and mixed, in plain text and in a memo.
TEST(LocalFile, EveryTextValueReadsBackAsWritten)
{
    QList<QString> values{
        unitsOf({0xFEFF, 0x00FF, 0xF5FE, 0x0001, 0x001F, u'a'}),
        unitsOf({0xFEFF}),
        unitsOf({0xFEFF, u'x'}),
        unitsOf({0xFEFF, 0x0000}),
        unitsOf({0x0000}),
        unitsOf({u'a', 0x0000, u'b'}),
        unitsOf({0xD800}),
        unitsOf({0xDC00, u'z'}),
        unitsOf({u'z', 0xDBFF}),
        unitsOf({0xDBFF, 0xDFFF}),
        unitsOf({0xE000, 0xF8FF, 0xFDD0, 0xFDEF}),
        unitsOf({0xFFFE}),
        unitsOf({0xFFFF, 0xFEFF}),
        unitsOf({0xD83F, 0xDFFE}),
        QStringLiteral(" \r\n\t "),
        QStringLiteral("\r"),
        QString(),
        QStringLiteral(""),
    };
    QString all;
    // All 32 units from 0x00 to 0x1F in one string.
    for (char16_t u = 0; u < 0x20; ++u)
        all.append(QChar(u));
    values.append(all);
    // And many mixed at random (a fixed seed: the same values every run).
    std::mt19937 gen(20261215);
    const char16_t pool[] = {0x0000, 0x0001, 0x0009, 0x000A, 0x000D, 0x001B, u'<',   u'&',   u'"',
                             u'\'',  u'a',   0x00E6, 0x00FF, 0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF,
                             0xE000, 0xF5FE, 0xFDD0, 0xFEFF, 0xFFFD, 0xFFFE, 0xFFFF};
    // Each random string has 1 to 12 units drawn from the pool.
    std::uniform_int_distribution<int> pick(0, int(std::size(pool)) - 1), len(1, 12);
    for (int i = 0; i < 400; ++i) {
        QString s;
        for (int n = len(gen); n > 0; --n)
            s.append(QChar(pool[pick(gen)]));
        values.append(s);
    }

    ClientDataSet ds(QStringLiteral("cdText"));
    ds.addField(QStringLiteral("id"), FieldType::Integer);
    ds.addField(QStringLiteral("tekst"), FieldType::String, 50);
    ds.addField(QStringLiteral("notat"), FieldType::Memo);
    ds.createDataSet();
    // tekst takes at most 50 units, to fit its width; a null value stays null in both fields.
    for (int i = 0; i < values.size(); ++i)
        ds.appendRecord({i, values[i].isNull() ? QVariant() : QVariant(values[i].left(50)),
                         values[i].isNull() ? QVariant() : QVariant(values[i])});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tekst.xml"));
    ds.saveToFile(path);

    ClientDataSet back(QStringLiteral("cdBack"));
    back.loadFromFile(path);
    ASSERT_EQ(back.recordCount(), values.size());
    back.first();
    // back.next() advances with i, so record i is compared with value i.
    for (int i = 0; i < values.size(); ++i, back.next()) {
        SCOPED_TRACE(i);
        const QVariant tekst = back.fieldByName(QStringLiteral("tekst")).value();
        const QVariant notat = back.fieldByName(QStringLiteral("notat")).value();
        // For a null value only tekst is checked.
        if (values[i].isNull()) {
            EXPECT_TRUE(tekst.isNull());
            continue;
        }
        EXPECT_EQ(tekst.toString(), values[i].left(50));
        EXPECT_EQ(notat.toString(), values[i]);
    }
}

// A file written before text went as UTF-16 units keeps a leading byte-order mark in its value.
TEST(LocalFile, OlderFilesKeepALeadingByteOrderMark)
{
    const QByteArray utf8 = unitsOf({0xFEFF, u'a', 0x0001}).toUtf8();
    // The value is written as base64 of its UTF-8 bytes in attribute b0.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET Version=\"1\"><METADATA><FIELDS>"
                           "<FIELD attrname=\"tekst\" fieldtype=\"string\" width=\"20\" flags=\"0\"/>"
                           "</FIELDS></METADATA><ROWDATA><ROW b0=\"" +
                           utf8.toBase64() + "\"/></ROWDATA></DATAPACKET>";
    ClientDataSet back(QStringLiteral("cdOld"));
    back.loadFromXml(xml);
    ASSERT_EQ(back.recordCount(), 1);
    // The leading byte-order mark stays the first unit of the value rather than being dropped.
    EXPECT_EQ(back.fieldByName(QStringLiteral("tekst")).asString(), unitsOf({0xFEFF, u'a', 0x0001}));
}
