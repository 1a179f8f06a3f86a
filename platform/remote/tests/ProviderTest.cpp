/*
 * Sends a DataPacket and a Delta through encoding to CBOR bytes and back, and checks that fields,
 * flags, rows, nulls and cursor state survive. A delta the decoder cannot make sense of must throw
 * ProtocolError, and throwRemoteError must map each ErrorKind onto its exception class, carrying
 * message and code.
 */
#include "Provider.h"
#include "RemoteErrors.h"
#include "Wire.h"

#include <QCborArray>
#include <gtest/gtest.h>

using namespace fennaro::remote;

namespace {
// Goes through real bytes and not just the map, so the byte encoding itself is covered.
template <typename T> QCborMap throughWire(const T& value)
{
    return QCborValue::fromCbor(toCbor(value).toCborValue().toCbor()).toMap();
}
} // namespace

TEST(Provider, DataPacketAndDeltaSurviveTheWire)
{
    DataPacket p;
    p.fields = {{QStringLiteral("id"), FieldType::Integer, 0, FlagKey | FlagInWhere | FlagAutoKey},
                {QStringLiteral("navn"), FieldType::String, 40, FlagInWhere | FlagInUpdate}};
    p.rows = {{qint64(1), QStringLiteral("Hvede")}, {qint64(2), QVariant()}};
    p.eof = false;
    p.cursor = 9;
    const DataPacket back = dataPacketFromCbor(throughWire(p));
    ASSERT_EQ(back.fields.size(), 2);
    EXPECT_EQ(back.fields[0].flags, p.fields[0].flags);
    EXPECT_EQ(back.fields[1].size, 40);
    EXPECT_EQ(back.rows[0][1].toString(), QStringLiteral("Hvede"));
    // A null string value comes back null, not as an empty string.
    EXPECT_TRUE(back.rows[1][1].isNull());
    EXPECT_FALSE(back.eof);
    EXPECT_EQ(back.cursor, 9);

    Delta d;
    d.fields = {QStringLiteral("id"), QStringLiteral("navn")};
    d.rows.append(
        {DeltaKind::Modify, 4, {qint64(1), QStringLiteral("a")}, {qint64(1), QStringLiteral("b")}, {false, true}});
    // A large negative row number and an empty list of old values survive for an insert.
    d.rows.append({DeltaKind::Insert, -2147483646, {}, {QVariant(), QStringLiteral("ny")}, {}});
    d.rows.append({DeltaKind::Delete, 6, {qint64(2), QVariant()}, {}, {}});
    const Delta db = deltaFromCbor(throughWire(d));
    ASSERT_EQ(db.rows.size(), 3);
    EXPECT_EQ(db.rows[0].changed, (QList<bool>{false, true}));
    EXPECT_EQ(db.rows[1].kind, DeltaKind::Insert);
    EXPECT_EQ(db.rows[1].row, -2147483646);
    EXPECT_EQ(db.rows[2].oldValues[0].toLongLong(), 2);
}

TEST(Provider, MalformedDeltaIsAProtocolError)
{
    QCborMap row;
    row.insert(QStringLiteral("kind"), QStringLiteral("modify"));
    row.insert(QStringLiteral("old"), QCborArray{1});
    // The old values hold one entry while fields and new values hold two, so the row cannot be
    // read against the field list.
    row.insert(QStringLiteral("new"), QCborArray{1, 2});
    QCborMap m;
    m.insert(QStringLiteral("fields"), QCborArray{QStringLiteral("a"), QStringLiteral("b")});
    m.insert(QStringLiteral("rows"), QCborArray{row});
    EXPECT_THROW(deltaFromCbor(m), ProtocolError);
    // The same row under a kind the decoder does not know must also throw.
    row.insert(QStringLiteral("kind"), QStringLiteral("upsert"));
    m.insert(QStringLiteral("rows"), QCborArray{row});
    EXPECT_THROW(deltaFromCbor(m), ProtocolError);
}

TEST(Provider, ErrorKindsThrowTheirClass)
{
    EXPECT_THROW(throwRemoteError(ErrorKind::Socket, QStringLiteral("x"), 0), SocketError);
    EXPECT_THROW(throwRemoteError(ErrorKind::Database, QStringLiteral("x"), 0), DatabaseError);
    EXPECT_THROW(throwRemoteError(ErrorKind::ServerMethod, QStringLiteral("x"), 0), ServerMethodError);
    try {
        // The message and code passed in must travel on the exception.
        throwRemoteError(ErrorKind::Database, QStringLiteral("nej"), 7);
    } catch (const RemoteError& e) {
        EXPECT_EQ(e.code(), 7);
        EXPECT_EQ(e.message(), QStringLiteral("nej"));
    }
}
