#include "PacketWriter.h"

#include "Database.h"

#include "Wire.h"
#include <cstring>
#include <sqlite3.h>

#include <QBuffer>
#include <QCborArray>
#include <QCborStreamWriter>
#include <QtEndian>

namespace fennaro::appserver {
namespace {

using remote::FieldType;

bool digitsAt(const QString& s, std::initializer_list<int> positions)
{
    for (int p : positions)
        if (!s.at(p).isDigit()) return false;
    return true;
}

// Stored "yyyy-MM-dd" or "yyyy-MM-ddTHH:mm:ss.zzz": the local date-time text the wire carries.
QString wireDateTimeText(const QString& s, FieldType type)
{
    if (type == FieldType::Date && s.size() == 10 && s.at(4) == u'-' && s.at(7) == u'-' &&
        digitsAt(s, {0, 1, 2, 3, 5, 6, 8, 9}))
        return s + QStringLiteral("T00:00:00.000");
    if (type == FieldType::DateTime && s.size() == 23 && s.at(4) == u'-' && s.at(7) == u'-' && s.at(10) == u'T' &&
        s.at(13) == u':' && s.at(16) == u':' && s.at(19) == u'.' &&
        digitsAt(s, {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22}))
        return s;
    return QString();
}

void writeValue(QCborStreamWriter& w, const QVariant& v, FieldType type)
{
    if (!v.isValid() || v.isNull()) {
        w.append(nullptr);
        return;
    }
    const int id = v.metaType().id();
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (id == QMetaType::LongLong || id == QMetaType::Int) {
            w.append(v.toLongLong());
            return;
        }
        break;
    case FieldType::Float:
        if (id == QMetaType::Double || id == QMetaType::LongLong || id == QMetaType::Int) {
            w.append(v.toDouble());
            return;
        }
        break;
    case FieldType::String:
    case FieldType::Memo:
        if (id == QMetaType::QString) {
            w.append(v.toString());
            return;
        }
        break;
    case FieldType::Date:
    case FieldType::DateTime:
        if (id == QMetaType::QString) {
            const QString text = wireDateTimeText(v.toString(), type);
            if (!text.isEmpty()) {
                w.append(QCborKnownTags::DateTimeString);
                w.append(QLatin1StringView(text.toLatin1()));
                return;
            }
        }
        break;
    default:
        break;
    }
    // Anything else: the value as the wire types it, after the stored form is read by its field type.
    const QVariant typed = (id == QMetaType::QString || id == QMetaType::LongLong || id == QMetaType::Double ||
                            id == QMetaType::QByteArray || id == QMetaType::Int)
                               ? Database::fromSql(v, type)
                               : v;
    remote::toCbor(typed).toCbor(w);
}

void writePacket(QCborStreamWriter& w, const QList<remote::FieldDesc>& fields, const QList<QVariantList>& rows,
                 qsizetype from, qsizetype count, bool eof, qint64 cursor, const QList<remote::ParamValue>& outParams);

bool digitsIn(const char* p, std::initializer_list<int> positions)
{
    for (int i : positions)
        if (p[i] < '0' || p[i] > '9') return false;
    return true;
}

// A minimal CBOR writer into a byte array for the rows of large packets: no
// device between the encoder and the bytes, and no per-byte append: the array
// grows in large steps and is cut to size by finish().
class CborOut {
public:
    explicit CborOut(QByteArray& out) : m_out(out), m_size(out.size()) {}
    ~CborOut() { finish(); }
    void finish()
    {
        if (m_out.size() != m_size) m_out.resize(m_size);
    }
    void header(quint8 major, quint64 n)
    {
        char* p = room(9);
        const char m = char(major << 5);
        if (n < 24) {
            p[0] = char(m | char(n));
            m_size += 1;
        } else if (n <= 0xff) {
            p[0] = char(m | 24);
            p[1] = char(n);
            m_size += 2;
        } else if (n <= 0xffff) {
            p[0] = char(m | 25);
            qToBigEndian<quint16>(quint16(n), p + 1);
            m_size += 3;
        } else if (n <= 0xffffffffu) {
            p[0] = char(m | 26);
            qToBigEndian<quint32>(quint32(n), p + 1);
            m_size += 5;
        } else {
            p[0] = char(m | 27);
            qToBigEndian<quint64>(n, p + 1);
            m_size += 9;
        }
    }
    void integer(qint64 v)
    {
        if (v >= 0)
            header(0, quint64(v));
        else
            header(1, quint64(-1 - v));
    }
    void real(double d)
    {
        char* p = room(9);
        p[0] = char(0xfb);
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        qToBigEndian<quint64>(bits, p + 1);
        m_size += 9;
    }
    void byte(quint8 b)
    {
        *room(1) = char(b);
        ++m_size;
    }
    void boolean(bool b) { byte(b ? 0xf5 : 0xf4); }
    void null() { byte(0xf6); }
    void text(const char* utf8, qsizetype n)
    {
        header(3, quint64(n));
        raw(utf8, n);
    }
    void bytes(const char* data, qsizetype n)
    {
        header(2, quint64(n));
        raw(data, n);
    }
    void dateTimeTag() { byte(0xc0); }
    void raw(const char* data, qsizetype n)
    {
        if (n <= 0) return;
        std::memcpy(room(n), data, size_t(n));
        m_size += n;
    }
    void raw(const QByteArray& cbor) { raw(cbor.constData(), cbor.size()); }

private:
    // Where the next n bytes go; the array's size runs ahead of what is written.
    char* room(qsizetype n)
    {
        if (m_size + n > m_capacity) {
            const qsizetype want = qMax(m_size + n, qMax<qsizetype>(4096, m_size * 2));
            m_out.resize(want);
            m_data = m_out.data();
            m_capacity = m_out.size();
        }
        return m_data + m_size;
    }
    QByteArray& m_out;
    qsizetype m_size;
    char* m_data = nullptr;
    qsizetype m_capacity = 0;
};

// The current row of a SELECT, typed by the packet's fields, its text copied as it is stored.
void writeSqliteRow(CborOut& w, sqlite3_stmt* st, const QList<remote::FieldDesc>& fields)
{
    const int width = int(fields.size());
    w.header(4, quint64(width));
    for (int i = 0; i < width; ++i) {
        const FieldType type = fields.at(i).type;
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
            if (type == FieldType::Date && n == 10 && p[4] == '-' && p[7] == '-' &&
                digitsIn(p, {0, 1, 2, 3, 5, 6, 8, 9})) {
                char text[23];
                std::memcpy(text, p, 10);
                std::memcpy(text + 10, "T00:00:00.000", 13);
                w.dateTimeTag();
                w.text(text, 23);
                continue;
            }
            if (type == FieldType::DateTime && n == 23 && p[4] == '-' && p[7] == '-' && p[10] == 'T' && p[13] == ':' &&
                p[16] == ':' && p[19] == '.' &&
                digitsIn(p, {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22})) {
                w.dateTimeTag();
                w.text(p, 23);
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
        QByteArray one;
        {
            QCborStreamWriter single(&one);
            writeValue(single, raw, type);
        }
        w.raw(one);
    }
}

} // namespace

QByteArray encodePacket(SelectCursor& cursor, qint64 packetRecords, qint64 cursorIdIfMore,
                        const QList<remote::ParamValue>& outParams, bool* eof)
{
    QByteArray out(kReplyRoom, '\0');
    CborOut w(out);
    w.header(5, outParams.isEmpty() ? 4 : 5);
    w.raw(QCborValue(QStringLiteral("fields")).toCbor());
    w.header(4, quint64(cursor.fields().size()));
    for (const remote::FieldDesc& f : cursor.fields())
        w.raw(remote::toCbor(f).toCborValue().toCbor());
    w.raw(QCborValue(QStringLiteral("rows")).toCbor());
    w.byte(0x9f); // a list of rows whose count is known only at its end
    qint64 written = 0;
    while (cursor.atRow() && (packetRecords < 0 || written < packetRecords)) {
        writeSqliteRow(w, cursor.statement(), cursor.fields());
        ++written;
        cursor.next();
    }
    w.byte(0xff);
    *eof = !cursor.atRow();
    w.raw(QCborValue(QStringLiteral("eof")).toCbor());
    w.boolean(*eof);
    w.raw(QCborValue(QStringLiteral("cursor")).toCbor());
    w.integer(*eof ? 0 : cursorIdIfMore);
    if (!outParams.isEmpty()) {
        w.raw(QCborValue(QStringLiteral("params")).toCbor());
        w.raw(QCborValue(remote::paramsToCbor(outParams)).toCbor());
    }
    w.finish();
    return out;
}

QByteArray encodePacket(const QList<remote::FieldDesc>& fields, const QList<QVariantList>& rows, qsizetype from,
                        qsizetype count, bool eof, qint64 cursor, const QList<remote::ParamValue>& outParams)
{
    QByteArray out;
    out.reserve(kReplyRoom + qMin<qsizetype>(count, 1'000'000) * 16 * qMax<qsizetype>(1, fields.size()) + 256);
    out.resize(kReplyRoom);
    {
        // Written after the spare room (a writer on the array itself would start at its beginning).
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        buffer.seek(kReplyRoom);
        QCborStreamWriter w(&buffer);
        writePacket(w, fields, rows, from, count, eof, cursor, outParams);
    }
    return out;
}

namespace {
void writePacket(QCborStreamWriter& w, const QList<remote::FieldDesc>& fields, const QList<QVariantList>& rows,
                 qsizetype from, qsizetype count, bool eof, qint64 cursor, const QList<remote::ParamValue>& outParams)
{
    w.startMap(outParams.isEmpty() ? 4 : 5);
    w.append(QLatin1StringView("fields"));
    w.startArray(quint64(fields.size()));
    for (const remote::FieldDesc& f : fields)
        remote::toCbor(f).toCborValue().toCbor(w);
    w.endArray();
    w.append(QLatin1StringView("rows"));
    w.startArray(quint64(count));
    const qsizetype width = fields.size();
    for (qsizetype r = from; r < from + count; ++r) {
        const QVariantList& row = rows.at(r);
        w.startArray(quint64(width));
        for (qsizetype i = 0; i < width; ++i)
            writeValue(w, i < row.size() ? row.at(i) : QVariant(), fields.at(i).type);
        w.endArray();
    }
    w.endArray();
    w.append(QLatin1StringView("eof"));
    w.append(eof);
    w.append(QLatin1StringView("cursor"));
    w.append(cursor);
    if (!outParams.isEmpty()) {
        w.append(QLatin1StringView("params"));
        QCborValue(remote::paramsToCbor(outParams)).toCbor(w);
    }
    w.endMap();
}
} // namespace

QByteArray encodeReplyFrame(const QCborMap& reply, const QString& extraKey, QByteArray packet)
{
    const bool extra = !extraKey.isEmpty();
    const qsizetype pairs = reply.size() + (extra ? 1 : 0);
    Q_ASSERT(pairs < 24);
    // A definite-length map: its header, then key and value of every pair, the packet last.
    QByteArray head(4, '\0');
    head.append(char(0xA0 | quint8(pairs)));
    for (auto it = reply.constBegin(); it != reply.constEnd(); ++it) {
        head.append(it.key().toCbor());
        head.append(it.value().toCbor());
    }
    if (!extra) {
        qToBigEndian<quint32>(quint32(head.size() - 4), head.data());
        return head;
    }
    head.append(QCborValue(extraKey).toCbor());
    const qsizetype packetSize = packet.size() - kReplyRoom;
    Q_ASSERT(packetSize >= 0);
    qToBigEndian<quint32>(quint32(head.size() - 4 + packetSize), head.data());
    if (head.size() <= kReplyRoom) {
        // The head goes into the room before the packet: the packet's bytes are not copied.
        const qsizetype start = kReplyRoom - head.size();
        std::memcpy(packet.data() + start, head.constData(), size_t(head.size()));
        packet.remove(0, start);
        return packet;
    }
    head.append(packet.constData() + kReplyRoom, packetSize);
    return head;
}

} // namespace fennaro::appserver
