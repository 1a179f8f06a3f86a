/*
 * Turns query results into reply packets, and can wrap a packet in a framed CBOR reply map. Rows
 * come either live from a SQLite statement through SelectCursor or from stored QVariant rows. Each
 * value is written in the form its field type asks for, using quick paths for native SQLite values
 * and otherwise falling back to typedValue and Database::fromSql. Every packet buffer begins with
 * kReplyRoom bytes of spare room, which encodeReplyFrame relies on to put the map head in front of
 * the packet in place.
 */
#include "PacketWriter.h"

#include "Database.h"

#include "Codec.h"
#include "Wire.h"

#include <cstring>
#include <sqlite3.h>

namespace fennaro::appserver {
namespace {

using remote::FieldType;

// A value as SQLite stored it, typed by its field the way the wire carries it.
QVariant typedValue(const QVariant& v, FieldType type)
{
    // Only the five variant types SQLite produces go through Database::fromSql; any other type is
    // returned unchanged.
    const int id = v.metaType().id();
    const bool stored = id == QMetaType::QString || id == QMetaType::LongLong || id == QMetaType::Double ||
                        id == QMetaType::QByteArray || id == QMetaType::Int;
    return stored ? Database::fromSql(v, type) : v;
}

void writeValue(remote::PacketEncoder& w, const QVariant& v, FieldType type)
{
    // Both invalid and null variants become wire null, so cells padded with QVariant() in the
    // second encodePacket overload are written as null.
    if (!v.isValid() || v.isNull()) {
        w.null();
        return;
    }
    const int id = v.metaType().id();
    // Each case returns only on a matching stored type; a break, such as a Double in an Integer
    // field, falls to the general w.value call.
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (id == QMetaType::LongLong || id == QMetaType::Int) {
            w.integer(v.toLongLong());
            return;
        }
        break;
    case FieldType::Float:
        if (id == QMetaType::Double || id == QMetaType::LongLong || id == QMetaType::Int) {
            w.real(v.toDouble());
            return;
        }
        break;
    case FieldType::Date:
    case FieldType::DateTime:
        if (id == QMetaType::QString) {
            // Stored "yyyy-MM-dd" or "yyyy-MM-ddTHH:mm:ss.zzz": the local date-time text the wire carries.
            QByteArray text = v.toString().toLatin1();
            // A 10-character "yyyy-MM-dd" plus the 13-character time suffix makes the 23-character
            // date-time form.
            if (type == FieldType::Date && text.size() == 10) text += "T00:00:00.000";
            // Text that fails this check, or a padded date that does, is passed to the general
            // path instead.
            if (remote::isLocalDateTimeText(text.constData(), text.size())) {
                w.dateTimeText(text.constData());
                return;
            }
        }
        break;
    default:
        break;
    }
    w.value(typedValue(v, type));
}

// The current row of a SELECT, typed by the packet's fields, its text copied as it is stored.
void writeSqliteRow(remote::PacketEncoder& w, sqlite3_stmt* st, const QList<remote::FieldDesc>& fields)
{
    // The width comes from the packet's fields rather than the statement's column count.
    const int width = int(fields.size());
    w.beginRow(width);
    for (int i = 0; i < width; ++i) {
        const FieldType type = fields.at(i).type;
        // Quick paths end with continue; a break leaves the switch for the general conversion
        // below.
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL:
            w.null();
            continue;
        case SQLITE_INTEGER:
            if (type == FieldType::Integer || type == FieldType::LargeInt) {
                w.integer(qint64(sqlite3_column_int64(st, i)));
                continue;
            }
            if (type == FieldType::Boolean) {
                w.boolean(sqlite3_column_int64(st, i) != 0);
                continue;
            }
            if (type == FieldType::Float) {
                // An integer stored in a Float field is widened to double.
                w.real(double(sqlite3_column_int64(st, i)));
                continue;
            }
            break;
        case SQLITE_FLOAT:
            if (type == FieldType::Float) {
                w.real(sqlite3_column_double(st, i));
                continue;
            }
            break;
        case SQLITE_TEXT: {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            const int n = sqlite3_column_bytes(st, i);
            if (type == FieldType::String || type == FieldType::Memo) {
                w.text(p, n);
                continue;
            }
            // The hyphens at positions 4 and 7 are checked before padding, so only a date-shaped
            // 10-byte value is extended to 23 bytes.
            if (type == FieldType::Date && n == 10 && p[4] == '-' && p[7] == '-') {
                char text[23];
                std::memcpy(text, p, 10);
                std::memcpy(text + 10, "T00:00:00.000", 13);
                if (remote::isLocalDateTimeText(text, 23)) {
                    w.dateTimeText(text);
                    continue;
                }
            }
            if (type == FieldType::DateTime && remote::isLocalDateTimeText(p, n)) {
                w.dateTimeText(p);
                continue;
            }
            break;
        }
        case SQLITE_BLOB:
            if (type == FieldType::Blob) {
                w.bytes(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
                continue;
            }
            break;
        }
        // Anything else goes the general way.
        QVariant raw;
        // SQLITE_NULL never reaches this switch because the first switch continues on it, so
        // default handles only blobs.
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            raw = qint64(sqlite3_column_int64(st, i));
            break;
        case SQLITE_FLOAT:
            raw = sqlite3_column_double(st, i);
            break;
        case SQLITE_TEXT:
            raw = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                    sqlite3_column_bytes(st, i));
            break;
        default:
            raw = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
            break;
        }
        w.value(typedValue(raw, type));
    }
}

} // namespace

// Writes at most packetRecords rows, or all remaining rows if it is negative, and advances the
// cursor past each one. With a limit of 2 and three rows left, two rows are written and eof stays
// false, so cursorIdIfMore is sent. Once the rows are exhausted, 0 is sent instead.
QByteArray encodePacket(SelectCursor& cursor, qint64 packetRecords, qint64 cursorIdIfMore,
                        const QList<remote::ParamValue>& outParams, bool* eof)
{
    // The packet is written after kReplyRoom leading bytes, which encodeReplyFrame subtracts to
    // get the packet size.
    QByteArray out(kReplyRoom, '\0');
    remote::PacketEncoder w(out, cursor.fields(), !outParams.isEmpty());
    qint64 written = 0;
    while (cursor.atRow() && (packetRecords < 0 || written < packetRecords)) {
        writeSqliteRow(w, cursor.statement(), cursor.fields());
        ++written;
        cursor.next();
    }
    *eof = !cursor.atRow();
    w.finish(*eof, *eof ? 0 : cursorIdIfMore, outParams);
    return out;
}

// Writes rows from through from+count-1; rows shorter than the field list are padded with null.
QByteArray encodePacket(const QList<remote::FieldDesc>& fields, const QList<QVariantList>& rows, qsizetype from,
                        qsizetype count, bool eof, qint64 cursor, const QList<remote::ParamValue>& outParams)
{
    QByteArray out(kReplyRoom, '\0');
    remote::PacketEncoder w(out, fields, !outParams.isEmpty());
    const qsizetype width = fields.size();
    for (qsizetype r = from; r < from + count; ++r) {
        const QVariantList& row = rows.at(r);
        w.beginRow(width);
        for (qsizetype i = 0; i < width; ++i)
            writeValue(w, i < row.size() ? row.at(i) : QVariant(), fields.at(i).type);
    }
    w.finish(eof, cursor, outParams);
    return out;
}

QByteArray encodeReplyFrame(const QCborMap& reply, const QString& extraKey, QByteArray packet)
{
    const bool extra = !extraKey.isEmpty();
    const qsizetype pairs = reply.size() + (extra ? 1 : 0);
    // Fewer than 24 pairs lets the map count sit in the single head byte 0xA0|pairs.
    Q_ASSERT(pairs < 24);
    // A definite-length map: its header, then key and value of every pair, the packet last.
    QByteArray head(remote::kFrameHeadBytes, '\0');
    head.append(char(0xA0 | quint8(pairs)));
    for (auto it = reply.constBegin(); it != reply.constEnd(); ++it) {
        head.append(it.key().toCbor());
        head.append(it.value().toCbor());
    }
    // Without an extra key the packet is dropped and the frame holds only the reply map.
    if (!extra) {
        remote::finishFrame(head);
        return head;
    }
    // The extra key goes last so that its value is the packet bytes placed right after the head.
    head.append(QCborValue(extraKey).toCbor());
    const qsizetype packetSize = packet.size() - kReplyRoom;
    Q_ASSERT(packetSize >= 0);
    // The length counts everything after the frame header: the head's remaining bytes plus the
    // packet.
    remote::putFrameLength(head.data(), head.size() - remote::kFrameHeadBytes + packetSize);
    if (head.size() <= kReplyRoom) {
        // The head goes into the room before the packet: the packet's bytes are not copied.
        const qsizetype start = kReplyRoom - head.size();
        std::memcpy(packet.data() + start, head.constData(), size_t(head.size()));
        packet.remove(0, start);
        return packet;
    }
    // If the head is larger than the room, the packet is copied after the head instead.
    head.append(packet.constData() + kReplyRoom, packetSize);
    return head;
}

} // namespace fennaro::appserver
