// Request frames as the server reads them, the delta of an apply included.

#include "RequestReader.h"

#include <QCborArray>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace fennaro::appserver;
namespace remote = fennaro::remote;

namespace {

// Encodes a whole apply request as one CBOR map holding a request id, the op, the delta in its
// wire form and maxErrors. The result is the body that RequestReader::parse receives.
QByteArray applyBody(const remote::Delta& delta)
{
    QCborMap m;
    m.insert(QStringLiteral("id"), 7);
    m.insert(QStringLiteral("op"), QStringLiteral("apply"));
    m.insert(QStringLiteral("delta"), remote::toCbor(delta));
    m.insert(QStringLiteral("maxErrors"), 0);
    return m.toCborValue().toCbor();
}

} // namespace

// Sends one inserted row holding a value of each wire type and checks what each one becomes after
// parsing.
TEST(RequestReader, DeltaValuesKeepTheirWireTypes)
{
    const QDateTime local(QDate(2026, 6, 1), QTime(7, 30, 15, 250));
    const QDateTime utc(QDate(2026, 6, 1), QTime(5, 30, 15, 250), Qt::UTC);
    remote::Delta delta;
    delta.fields = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    remote::DeltaRow row;
    row.kind = remote::DeltaKind::Insert;
    // A negative row number close to the 32-bit minimum must come back exactly as sent.
    row.row = -2147483646;
    // Two to the power of 40 does not fit in 32 bits, and the byte array holds a zero byte, so
    // neither narrowing nor cutting at a NUL byte can go unnoticed.
    row.newValues = {qint64(-5), qint64(1) << 40, 2.5, QStringLiteral("Æble"), QByteArray("\0x", 2), QVariant(),
                     true,       local,           utc, QDate(2026, 2, 3)};
    delta.rows.append(row);

    Request request;
    QString error;
    // The parser returns false only with a message in error, which is printed here on failure.
    ASSERT_TRUE(RequestReader::parse(applyBody(delta), &request, &error)) << error.toStdString();
    EXPECT_EQ(request.map.value(QStringLiteral("op")).toString(), QStringLiteral("apply"));
    // The delta is taken out of the generic map and handed over as a typed value, so it is no
    // longer in request.map.
    EXPECT_FALSE(request.map.contains(QStringLiteral("delta")));
    ASSERT_TRUE(request.delta.has_value());
    ASSERT_EQ(request.delta->rows.size(), 1);
    const QVariantList& v = request.delta->rows.at(0).newValues;
    EXPECT_EQ(request.delta->rows.at(0).row, -2147483646);
    EXPECT_EQ(v.at(0), QVariant(qint64(-5)));
    EXPECT_EQ(v.at(1), QVariant(qint64(1) << 40));
    EXPECT_EQ(v.at(2), QVariant(2.5));
    EXPECT_EQ(v.at(3), QVariant(QStringLiteral("Æble")));
    EXPECT_EQ(v.at(4), QVariant(QByteArray("\0x", 2)));
    EXPECT_TRUE(v.at(5).isNull());
    EXPECT_EQ(v.at(6), QVariant(true));
    // A local date-time stays the text SQLite keeps; one with an offset becomes local time.
    EXPECT_EQ(v.at(7), QVariant(QStringLiteral("2026-06-01T07:30:15.250")));
    // QDateTime equality compares moments in time, so the value converted to local time still
    // equals the UTC original.
    EXPECT_EQ(v.at(8).toDateTime(), utc);
    // A date without a time is sent on as text at midnight with milliseconds, in the same form as
    // the local date-time above.
    EXPECT_EQ(v.at(9), QVariant(QStringLiteral("2026-02-03T00:00:00.000")));
}

// A delta whose shape is wrong still parses as a request, with the fault recorded in deltaError.
// Bytes that are not one complete CBOR map are refused as a whole.
TEST(RequestReader, AMisshapenDeltaIsReportedAndBrokenCborIsRefused)
{
    remote::Delta delta;
    delta.fields = {"a", "b"};
    remote::DeltaRow row;
    row.kind = remote::DeltaKind::Modify;
    row.oldValues = {1, 2};
    row.newValues = {1, 3};
    row.changed = {false}; // one flag for two fields
    delta.rows.append(row);
    Request request;
    QString error;
    // The request itself is accepted, so the server can still answer it with an error tied to this
    // request.
    ASSERT_TRUE(RequestReader::parse(applyBody(delta), &request, &error));
    EXPECT_FALSE(request.delta.has_value());
    EXPECT_FALSE(request.deltaError.isEmpty());
    // The other fields of the map stay readable even though the delta was rejected.
    EXPECT_EQ(request.map.value(QStringLiteral("maxErrors")).toInteger(), 0);

    const QByteArray body = applyBody(delta);
    // The three inputs are the first half of a valid body, two raw bytes, and a well-formed CBOR
    // integer that is not a map.
    for (const QByteArray& bad : {body.left(body.size() / 2), QByteArray("\xff\xfe", 2), QCborValue(5).toCbor()})
        EXPECT_FALSE(RequestReader::parse(bad, &request, &error));
}

// Sends 200000 nested one-element arrays, once under an ordinary key and once inside delta.rows,
// so that both the generic map reader and the delta reader meet the nesting. Each must return
// false with a message, and the test process must come through.
TEST(RequestReader, DeeplyNestedValuesAreRefusedWithoutHarm)
{
    for (const QByteArray& key : {QByteArray("x"), QByteArray("delta")}) {
        QByteArray body;
        body.append(char(0xa1)); // map of one pair
        // The CBOR header for a text string whose length fits in the low bits, followed by the
        // key's bytes.
        body.append(char(0x60 | key.size()));
        body.append(key);
        if (key == "delta") {
            // Opens the delta map with one pair whose key is the four-byte text "rows", so the
            // nesting starts where the delta reader expects its row list.
            body.append(char(0xa1));
            body.append(char(0x64));
            body.append("rows");
        }
        body.append(QByteArray(200000, char(0x81))); // a list in a list in a list ...
        // The integer 1 closes the innermost array, so the input is complete and only its depth is
        // at issue.
        body.append(char(0x01));
        Request request;
        QString error;
        EXPECT_FALSE(RequestReader::parse(body, &request, &error)) << key.constData();
        EXPECT_FALSE(error.isEmpty());
    }
}
