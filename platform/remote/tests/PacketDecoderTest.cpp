/*
 * Checks decodeReplyWithRows against the tree readers dataPacketFromCbor and fromCbor. It turns a
 * reply body into its map and lifts the packet's rows out into a separate row list. Rows built
 * from typed values, rows written the way the server streams them, and date-time tags must decode
 * to the same QVariant values on both paths. Broken, truncated or oversized bodies must be refused
 * with an error text and no rows, and the decoder must not reserve memory for the counts they
 * announce.
 */
#include "PacketDecoder.h"
#include "Provider.h"
#include "Wire.h"

#include <QCborArray>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace fennaro::remote;

TEST(PacketDecoder, RowsDecodeAsTheTreeReaderDecodesThem)
{
    DataPacket p;
    // One column is enough, because each value below travels as a one-value row.
    p.fields = {{QStringLiteral("v"), FieldType::String, 0, 0}};
    const QDateTime local(QDate(2026, 3, 29), QTime(3, 30)); // the first hour of summer time in Copenhagen
    const QDateTime utc(QDate(2026, 1, 2), QTime(3, 4, 5, 600), Qt::UTC);
    // Covers null, both booleans, zero, minus one, both 64-bit limits, a fraction that is not
    // exact in binary, non-ASCII text, an empty text, bytes including a zero byte, local and UTC
    // date-times, and a start of day.
    const QVariantList values = {QVariant(),
                                 QVariant(true),
                                 QVariant(false),
                                 QVariant(qint64(0)),
                                 QVariant(qint64(-1)),
                                 QVariant(std::numeric_limits<qint64>::min()),
                                 QVariant(std::numeric_limits<qint64>::max()),
                                 QVariant(0.1),
                                 QVariant(QStringLiteral("Æble ø")),
                                 QVariant(QString()),
                                 QVariant(QByteArray("\x00\xff", 2)),
                                 QVariant(local),
                                 QVariant(utc),
                                 QVariant(QDate(2026, 12, 31).startOfDay()),
                                 QVariant(local)};
    for (const QVariant& v : values)
        p.rows.append({v});

    QCborMap reply;
    reply.insert(QStringLiteral("id"), 7);
    reply.insert(QStringLiteral("ok"), true);
    QCborMap packet = toCbor(p);
    // Another tag a peer may send.
    QCborArray rows = packet.value(QStringLiteral("rows")).toArray();
    // The extra row holds a Base64-tagged value that toCbor never writes; the packet put back then
    // holds 16 rows.
    rows.append(QCborArray{QCborValue(QCborKnownTags::Base64, QByteArray("x"))});
    packet.insert(QStringLiteral("rows"), rows);
    reply.insert(QStringLiteral("packet"), packet);
    // The body is the reply's bare CBOR bytes without a frame header, which is what
    // decodeReplyWithRows reads.
    const QByteArray body = reply.toCborValue().toCbor();

    QCborMap got;
    QList<QVariantList> gotRows;
    QString error;
    ASSERT_TRUE(decodeReplyWithRows(body, &got, &gotRows, &error)) << error.toStdString();
    EXPECT_EQ(got.value(QStringLiteral("id")).toInteger(), 7);
    // The rows are lifted out of the packet into gotRows, so the packet left in got has no rows
    // key.
    EXPECT_FALSE(got.value(QStringLiteral("packet")).toMap().contains(QStringLiteral("rows")));
    // The reference comes from the same edited packet, so both sides see the Base64 row.
    const DataPacket tree = dataPacketFromCbor(packet);
    ASSERT_EQ(gotRows.size(), tree.rows.size());
    for (qsizetype i = 0; i < gotRows.size(); ++i) {
        ASSERT_EQ(gotRows[i].size(), 1);
        const QVariant& a = gotRows[i][0];
        const QVariant& b = tree.rows[i][0];
        EXPECT_EQ(a.isValid(), b.isValid()) << i;
        // QVariant equality can hold across numeric types, so the type is checked on its own.
        EXPECT_EQ(a.metaType(), b.metaType()) << i;
        EXPECT_EQ(a, b) << i;
    }
}

TEST(PacketDecoder, ADateTextThatIsNoDateIsNull)
{
    // An empty text, a text that is no date and a month 13 must each give an invalid value rather
    // than a failed decode.
    for (const QString& text : {QString(), QStringLiteral("not a date"), QStringLiteral("2026-13-01T00:00:00")}) {
        QCborMap m;
        m.insert(QStringLiteral("packet"),
                 QCborMap{{QStringLiteral("rows"),
                           QCborArray{QCborArray{QCborValue(QCborKnownTags::DateTimeString, text)}}}});
        QCborMap out;
        QList<QVariantList> rows;
        QString error;
        ASSERT_TRUE(decodeReplyWithRows(m.toCborValue().toCbor(), &out, &rows, &error));
        EXPECT_FALSE(rows.at(0).at(0).isValid()) << text.toStdString();
    }
}

TEST(PacketDecoder, BrokenFramesAreRefused)
{
    QCborMap m;
    m.insert(QStringLiteral("packet"), QCborMap{{QStringLiteral("rows"), QCborArray{QCborArray{1, 2}}}});
    const QByteArray good = m.toCborValue().toCbor();
    // Refused: an empty body, a single byte, the good body cut by its last byte, a top-level array
    // instead of a map, and a rows list whose element is not itself a list.
    const QList<QByteArray> bad = {
        QByteArray(), QByteArray("\xff"), good.left(good.size() - 1), QCborValue(QCborArray{1}).toCbor(),
        QCborValue(QCborMap{{QStringLiteral("packet"), QCborMap{{QStringLiteral("rows"), QCborArray{1}}}}}).toCbor()};
    for (const QByteArray& b : bad) {
        QCborMap out;
        QList<QVariantList> rows;
        QString error;
        EXPECT_FALSE(decodeReplyWithRows(b, &out, &rows, &error)) << b.toHex().toStdString();
    }
    QCborMap out;
    QList<QVariantList> rows;
    QString error;
    ASSERT_TRUE(decodeReplyWithRows(good, &out, &rows, &error));
    ASSERT_EQ(rows.size(), 1);
    // Integers decode as qint64, as the expected list spells out.
    EXPECT_EQ(rows[0], QVariantList({qint64(1), qint64(2)}));
}

TEST(PacketDecoder, ServerFormRowsAndOddValuesDecodeAlike)
{
    // The server's form: a row list of unknown length; a row of known length.
    // Then a half float and a text in pieces, and a list inside a row.
    const auto body = [](const QByteArray& rows) { return QByteArray("\xa1\x66packet\xa1\x64rows", 14) + rows; };
    struct Case {
        QByteArray rows;
        QVariantList first;
    };
    // Each case gives the row bytes and the single row they must decode to.
    const QList<Case> cases = {
        {QByteArray("\x9f\x82\x01\x62"
                    "ab\xff",
                    7),
         {qint64(1), QStringLiteral("ab")}},
        {QByteArray("\x81\x9f\x3a\x00\x01\x00\x00\xfa\x3f\xc0\x00\x00\xf7\xff", 14), {qint64(-65537), 1.5, QVariant()}},
        {QByteArray("\x81\x82\xf9\x3e\x00\x7f\x61"
                    "a\x61"
                    "b\xff",
                    11),
         {1.5, QStringLiteral("ab")}},
        {QByteArray("\x81\x81\x82\x01\x02", 5), {QVariant()}}, // a list in a row has no value
    };
    for (const Case& c : cases) {
        QCborMap out;
        QList<QVariantList> rows;
        QString error;
        ASSERT_TRUE(decodeReplyWithRows(body(c.rows), &out, &rows, &error))
            << c.rows.toHex().toStdString() << error.toStdString();
        ASSERT_EQ(rows.size(), 1) << c.rows.toHex().toStdString();
        EXPECT_EQ(rows[0], c.first) << c.rows.toHex().toStdString();
        // The packet entry stays a map in the output once its rows are taken out.
        EXPECT_TRUE(out.value(QStringLiteral("packet")).isMap());
    }
    // Text that is not UTF-8, and a row cut short, are refused on either way of reading.
    for (const QByteArray& rows : {QByteArray("\x81\x81\x62\xc3\x28", 5), QByteArray("\x9f\x82\x01", 3)}) {
        QCborMap out;
        QList<QVariantList> got;
        QString error;
        EXPECT_FALSE(decodeReplyWithRows(body(rows), &out, &got, &error)) << rows.toHex().toStdString();
    }
}

TEST(PacketDecoder, DamagedRepliesAreRefusedWithoutCrashOrHugeReservations)
{
    const auto packet = [](const QByteArray& rows) { return QByteArray("\xa1\x66packet\xa1\x64rows", 14) + rows; };
    const QList<QByteArray> damaged = {
        QByteArray("\xa1\x61\x61\x62\x41", 5),                         // a text value cut off by the end of the body
        QByteArray("\xa3\x56", 2),                                     // a byte string where a key should be, cut off
        packet(QByteArray("\x9a\xff\xff\xff\xff", 5)),                 // 4 G rows announced in 5 bytes
        packet(QByteArray("\x9b\x00\x00\x01\x80\x00\x00\x00\x00", 9)), // 1.6 T rows in 9 bytes
        packet(QByteArray("\x81\x9a\xff\xff\xff\xff", 6)),             // a row 4 G values wide
        packet(QByteArray("\x81\x81\x7f\x61", 4)),                     // a text in chunks, cut off
        QByteArray("\xa1\x61\x61\x01\x00", 5),                         // bytes after the map
    };
    for (const QByteArray& body : damaged) {
        QCborMap out;
        QList<QVariantList> rows;
        QString error;
        EXPECT_FALSE(decodeReplyWithRows(body, &out, &rows, &error)) << body.toHex().toStdString();
        // Every refusal must give an error text and leave rows empty.
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(rows.isEmpty());
        // A capacity below 16 shows that no space was reserved for the counts the damaged bodies
        // announce.
        EXPECT_LT(rows.capacity(), 16);
    }
}

TEST(PacketDecoder, ADateTimeTagOnAnythingButADateTimeIsNullEverywhere)
{
    // Tag 0 on an integer, on a text that is no date, and on a date: in a row and as a reply value.
    const QByteArray items[] = {QByteArray("\xc0\x01", 2),
                                QByteArray("\xc0\x63"
                                           "abc",
                                           5),
                                QByteArray("\xc0\x77"
                                           "2024-02-29T10:00:00.000",
                                           25)};
    // Only the third item, a valid date-time text under the tag, gives a value; the integer and
    // the text that is no date give null.
    const QVariant expected[] = {QVariant(), QVariant(), QVariant(QDateTime(QDate(2024, 2, 29), QTime(10, 0)))};
    for (int i = 0; i < 3; ++i) {
        // The same item goes in as reply value v and as the only value of the only row, so one
        // body checks both readings.
        const QByteArray body =
            QByteArray("\xa2\x61v", 3) + items[i] + QByteArray("\x66packet\xa1\x64rows\x81\x81", 15) + items[i];
        QCborMap out;
        QList<QVariantList> rows;
        QString error;
        ASSERT_TRUE(decodeReplyWithRows(body, &out, &rows, &error)) << body.toHex().toStdString();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].value(0), expected[i]) << i;
        // fromCbor on the decoded reply value must agree with the row value.
        EXPECT_EQ(fromCbor(out.value(QStringLiteral("v"))), expected[i]) << i;
    }
}
