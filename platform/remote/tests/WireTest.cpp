/*
 * Tests the wire codec in Wire.h. QVariant values must survive conversion to CBOR bytes and back
 * with their type intact. Frames built by encodeFrame must be reassembled by FrameReader however
 * the bytes are split. Malformed streams must make next() report Error with a message. Date-times
 * must be encoded byte for byte as QCborValue encodes them, and nextBodyView must hand out
 * consecutive frame bodies until nothing stays buffered.
 */
#include "Wire.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace fennaro::remote;

TEST(Wire, ValuesRoundTripWithTheirType)
{
    const QDateTime when(QDate(2026, 3, 1), QTime(13, 45, 10), Qt::UTC);
    // Covers the null variant and one value each of Boolean, 64-bit integer, double, non-ASCII
    // text, date-time and bytes; the byte array is built with an explicit length of 2 because a C
    // string would stop at its first zero byte.
    const QList<QVariant> values = {QVariant(),
                                    QVariant(true),
                                    QVariant(qint64(-7)),
                                    QVariant(2.5),
                                    QVariant(QStringLiteral("Æbleø")),
                                    QVariant(when),
                                    QVariant(QByteArray("\x00\x01", 2))};
    for (const QVariant& v : values) {
        // Goes through real bytes: toCbor gives a QCborValue, its toCbor() serializes it, and
        // QCborValue::fromCbor parses it before fromCbor rebuilds the QVariant.
        const QVariant back = fromCbor(QCborValue::fromCbor(toCbor(v).toCbor()));
        EXPECT_EQ(back.isNull(), v.isNull());
        if (!v.isNull()) {
            // Checked apart from equality, because QVariant comparison can treat values of
            // different types as equal.
            EXPECT_EQ(back.metaType().id(), v.metaType().id()) << v.typeName();
            EXPECT_EQ(back, v);
        }
    }
}

TEST(Wire, FramesSplitAcrossReadsAreReassembled)
{
    QCborMap m;
    m.insert(QStringLiteral("op"), QStringLiteral("open"));
    // Two identical frames back to back, so the bytes of the second follow directly on the first.
    const QByteArray twice = encodeFrame(m) + encodeFrame(m);
    FrameReader reader;
    QCborMap out;
    QString error;
    int frames = 0;
    // One byte per append; after each byte the inner loop drains every frame that has become
    // complete, so both frames count exactly once.
    for (char c : twice) {
        reader.append(QByteArray(1, c));
        while (reader.next(&out, &error) == FrameReader::Result::Frame)
            ++frames;
    }
    EXPECT_EQ(frames, 2);
    // out holds the last frame decoded.
    EXPECT_EQ(out.value(QStringLiteral("op")).toString(), QStringLiteral("open"));
}

TEST(Wire, BadStreamsAreRefused)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Each case is refused on its own: next() must return Error and set a non-empty message.
    const Case cases[] = {
        {"over the limit", QByteArray("\x7f\xff\xff\xff", 4)},
        {"zero length", QByteArray("\x00\x00\x00\x00", 4)},
        {"garbage", QByteArray("\x00\x00\x00\x02\xff\xff", 6)},
        {"not a map", QByteArray("\x00\x00\x00\x01\x01", 5)},
    };
    for (const Case& c : cases) {
        // A fresh reader per case, so state from one refused stream cannot affect the next.
        FrameReader reader(1024);
        reader.append(c.bytes);
        QCborMap out;
        QString error;
        EXPECT_EQ(reader.next(&out, &error), FrameReader::Result::Error) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST(Wire, DateTimesAreWrittenAsQtWritesThem)
{
    // Local times, a UTC time before 1970, two equal wall-clock times with different UTC offsets
    // and milliseconds, and an invalid QDateTime.
    const QList<QDateTime> times = {QDateTime(QDate(2026, 3, 29), QTime(3, 30)),
                                    QDateTime(QDate(2026, 10, 25), QTime(2, 30)),
                                    QDateTime(QDate(1960, 1, 1), QTime(0, 0), Qt::UTC),
                                    QDateTime(QDate(2026, 6, 1), QTime(12, 0, 0, 5), Qt::OffsetFromUTC, 3600),
                                    QDateTime(QDate(2026, 6, 1), QTime(12, 0, 0, 5), Qt::OffsetFromUTC, 7200),
                                    QDateTime()};
    for (int round = 0; round < 2; ++round) // the second round comes from the kept texts
        for (const QDateTime& t : times)
            EXPECT_EQ(toCbor(QVariant(t)).toCbor(), QCborValue(t).toCbor()) << t.toString().toStdString();
    // A QDate is expected on the wire as the local date-time at the start of that day.
    EXPECT_EQ(toCbor(QVariant(QDate(2026, 2, 28))).toCbor(), QCborValue(QDate(2026, 2, 28).startOfDay()).toCbor());
}

TEST(Wire, FrameViewsFollowEachOtherAndLargeFramesArriveInPieces)
{
    QCborMap small;
    small.insert(QStringLiteral("op"), QStringLiteral("a"));
    QCborMap large;
    // 300000 bytes make this frame span about 43 of the 7000-byte chunks fed below.
    large.insert(QStringLiteral("blob"), QByteArray(300000, 'x'));
    const QByteArray stream = encodeFrame(small) + encodeFrame(large) + encodeFrame(small);
    FrameReader reader;
    QList<QByteArray> bodies;
    QString error;
    // mid() returns the shorter remainder for the final chunk.
    for (qsizetype at = 0; at < stream.size(); at += 7000) {
        reader.append(stream.mid(at, 7000));
        QByteArrayView view;
        while (reader.nextBodyView(&view, &error) == FrameReader::Result::Frame)
            bodies.append(view.toByteArray());
    }
    ASSERT_EQ(bodies.size(), 3);
    EXPECT_EQ(QCborValue::fromCbor(bodies[1]).toMap().value(QStringLiteral("blob")).toByteArray().size(), 300000);
    EXPECT_EQ(QCborValue::fromCbor(bodies[2]).toMap().value(QStringLiteral("op")).toString(), QStringLiteral("a"));
    // Once all three frames are taken, no byte of the stream is left in the reader.
    EXPECT_EQ(reader.buffered(), 0);
}
