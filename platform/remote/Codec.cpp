/*
 * Moves table changes and result rows over CBOR. A delta (field names plus inserted, modified or
 * deleted rows) is written with QCborStreamWriter and read back by readDelta. readDelta tells a
 * readable but malformed delta (FormError, answered as Refused after the rest of it is skipped, so
 * the stream can be read on) from broken CBOR (StreamError, answered as Broken). PacketEncoder
 * writes a data packet's CBOR straight into the caller's QByteArray: it grows the array ahead of
 * what it writes and trims it back in finish or its destructor.
 */
#include "Codec.h"

#include "Wire.h"
#include "WireValue.h"

#include <QCborArray>
#include <QDateTime>
#include <QtEndian>
#include <cstring>
#include <limits>

namespace fennaro::remote {

// ---------------------------------------------------------------- delta

void writeDelta(QCborStreamWriter& w, const Delta& d)
{
    w.startMap(2);
    w.append(key::fields);
    w.startArray(quint64(d.fields.size()));
    for (const QString& f : d.fields)
        w.append(f);
    w.endArray();
    w.append(key::rows);
    w.startArray(quint64(d.rows.size()));
    for (const DeltaRow& r : d.rows) {
        // The definite map size must equal the entries written below. An insert has kind, row and
        // newValues (3); a delete has kind, row and oldValues (3); a modify adds both lists and
        // changed (5); a token adds one more.
        const bool hasOld = r.kind != DeltaKind::Insert, hasNew = r.kind != DeltaKind::Delete,
                   hasChanged = r.kind == DeltaKind::Modify, hasToken = !r.token.isEmpty();
        w.startMap(2 + quint64(hasOld) + quint64(hasNew) + quint64(hasChanged) + quint64(hasToken));
        w.append(key::kind);
        w.append(deltaKindName(r.kind));
        w.append(key::row);
        w.append(r.row);
        auto values = [&w](const QVariantList& list) {
            w.startArray(quint64(list.size()));
            for (const QVariant& v : list)
                writeCbor(w, v);
            w.endArray();
        };
        if (hasOld) {
            w.append(key::oldValues);
            values(r.oldValues);
        }
        if (hasNew) {
            w.append(key::newValues);
            values(r.newValues);
        }
        if (hasChanged) {
            w.append(key::changed);
            w.startArray(quint64(r.changed.size()));
            for (bool c : r.changed)
                w.append(c);
            w.endArray();
        }
        if (hasToken) {
            w.append(key::token);
            w.append(r.token);
        }
        w.endMap();
    }
    w.endArray();
    w.endMap();
}

namespace {

// A CBOR error in the stream: it cannot be read on.
struct StreamError {
    QString message;
};
// A readable delta of the wrong form.
struct FormError {
    QString message;
};

// Turns a reader error left by an earlier step into a StreamError.
void check(QCborStreamReader& r)
{
    if (r.lastError() != QCborError::NoError) throw StreamError{r.lastError().toString()};
}

// A CBOR text may arrive in several chunks, so they are appended until EndOfString. An Error
// status throws, and the reader ends up past the string.
QString readString(QCborStreamReader& r)
{
    QString s;
    auto chunk = r.readString();
    while (chunk.status == QCborStreamReader::Ok) {
        s += chunk.data;
        chunk = r.readString();
    }
    if (chunk.status == QCborStreamReader::Error) throw StreamError{r.lastError().toString()};
    return s;
}

QByteArray readBytes(QCborStreamReader& r)
{
    QByteArray b;
    auto chunk = r.readByteArray();
    while (chunk.status == QCborStreamReader::Ok) {
        b += chunk.data;
        chunk = r.readByteArray();
    }
    if (chunk.status == QCborStreamReader::Error) throw StreamError{r.lastError().toString()};
    return b;
}

// next() steps over the current item whole, containers included.
void skip(QCborStreamReader& r)
{
    if (!r.next()) throw StreamError{r.lastError().toString()};
}

// One value of a delta row as the wire types it.
QVariant readValue(QCborStreamReader& r, bool keepLocalText)
{
    switch (r.type()) {
    case QCborStreamReader::UnsignedInteger:
    case QCborStreamReader::NegativeInteger: {
        // A CBOR negative integer carries its magnitude, -1 - n. So -9223372036854775808
        // (magnitude 2^63, minus 1 equals the qint64 maximum) still passes, and anything lower or
        // any unsigned value above that maximum is refused.
        const bool tooBig = r.type() == QCborStreamReader::UnsignedInteger
                                ? r.toUnsignedInteger() > quint64(std::numeric_limits<qint64>::max())
                                : quint64(r.toNegativeInteger()) - 1 > quint64(std::numeric_limits<qint64>::max());
        if (tooBig) throw FormError{QStringLiteral("integer out of range")};
        const qint64 v = r.toInteger();
        skip(r);
        return v;
    }
    // Every floating width comes back as a double, so the reader cannot tell a float16 from a
    // double.
    case QCborStreamReader::Float16: {
        const double d = double(float(r.toFloat16()));
        skip(r);
        return d;
    }
    case QCborStreamReader::Float: {
        const double d = double(r.toFloat());
        skip(r);
        return d;
    }
    case QCborStreamReader::Double: {
        const double d = r.toDouble();
        skip(r);
        return d;
    }
    case QCborStreamReader::String:
        return readString(r);
    case QCborStreamReader::ByteArray:
        return readBytes(r);
    // Only true and false keep a value; null, undefined and any other simple value become an empty
    // QVariant.
    case QCborStreamReader::SimpleType: {
        const QCborSimpleType s = r.toSimpleType();
        skip(r);
        if (s == QCborSimpleType::True) return true;
        if (s == QCborSimpleType::False) return false;
        return QVariant();
    }
    case QCborStreamReader::Tag: {
        const QCborTag tag = r.toTag();
        skip(r);
        // Only tag 0 followed by text is accepted. The tag itself has already been skipped, so r
        // now points at its content.
        if (tag == QCborTag(QCborKnownTags::DateTimeString) && r.type() == QCborStreamReader::String) {
            const QString text = readString(r);
            // With keepLocalText, a 23-character zoneless form (digits in the
            // YYYY-MM-DDTHH:MM:SS.mmm layout) is returned as the text itself, unparsed. Any other
            // form is parsed and, in that mode, converted to local time.
            if (keepLocalText && text.size() == 23) {
                const QByteArray latin = text.toLatin1();
                if (isLocalDateTimeText(latin.constData(), latin.size())) return text;
            }
            const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (!dt.isValid()) throw FormError{QStringLiteral("bad date-time '%1'").arg(text.left(40))};
            return keepLocalText ? QVariant(dt.toLocalTime()) : QVariant(dt);
        }
        // Any other tag, or tag 0 not followed by text, refuses the delta.
        throw FormError{QStringLiteral("unsupported value tag %1").arg(quint64(tag))};
    }
    default:
        throw FormError{QStringLiteral("a delta value must be a plain value")};
    }
}

// each must consume exactly one element per call. The loop also ends on a reader error, which
// check then raises before the container is left.
template <typename F> void readArray(QCborStreamReader& r, F&& each)
{
    if (!r.isArray()) throw FormError{QStringLiteral("list expected in delta")};
    if (!r.enterContainer()) throw StreamError{r.lastError().toString()};
    while (r.lastError() == QCborError::NoError && r.hasNext())
        each();
    check(r);
    if (!r.leaveContainer()) throw StreamError{r.lastError().toString()};
}

QVariantList readValues(QCborStreamReader& r, bool keepLocalText)
{
    QVariantList values;
    readArray(r, [&] { values.append(readValue(r, keepLocalText)); });
    return values;
}

// Keys may come in any order and unknown keys have their values skipped. A repeated kind, row,
// list or token key replaces the earlier one, while repeated changed lists append to each other.
DeltaRow readRow(QCborStreamReader& r, bool keepLocalText)
{
    if (!r.isMap()) throw FormError{QStringLiteral("delta row must be a map")};
    DeltaRow row;
    bool kindSeen = false;
    if (!r.enterContainer()) throw StreamError{r.lastError().toString()};
    while (r.lastError() == QCborError::NoError && r.hasNext()) {
        if (!r.isString()) throw FormError{QStringLiteral("delta row keys must be text")};
        const QString k = readString(r);
        if (k == key::kind) {
            if (!r.isString()) throw FormError{QStringLiteral("delta row kind must be text")};
            const QString kind = readString(r);
            if (kind == u"insert")
                row.kind = DeltaKind::Insert;
            else if (kind == u"modify")
                row.kind = DeltaKind::Modify;
            else if (kind == u"delete")
                row.kind = DeltaKind::Delete;
            else
                throw FormError{QStringLiteral("unknown delta row kind '%1'").arg(kind.left(40))};
            kindSeen = true;
        } else if (k == key::row) {
            const QVariant v = readValue(r, keepLocalText);
            // readValue gives LongLong only for CBOR integers, so a row number sent as 3.0 is
            // refused.
            if (v.metaType().id() != QMetaType::LongLong)
                throw FormError{QStringLiteral("delta row number must be an integer")};
            row.row = v.toLongLong();
        } else if (k == key::oldValues) {
            row.oldValues = readValues(r, keepLocalText);
        } else if (k == key::newValues) {
            row.newValues = readValues(r, keepLocalText);
        } else if (k == key::token) {
            if (!r.isString()) throw FormError{QStringLiteral("delta row token must be text")};
            // The token is kept to its first 64 characters.
            row.token = readString(r).left(64);
        } else if (k == key::changed) {
            readArray(r, [&] {
                if (r.type() != QCborStreamReader::SimpleType)
                    throw FormError{QStringLiteral("changed flags must be bools")};
                // Any simple value is taken; only true counts as changed, so null or undefined
                // read as unchanged.
                row.changed.append(r.toSimpleType() == QCborSimpleType::True);
                skip(r);
            });
        } else {
            skip(r);
        }
    }
    check(r);
    if (!r.leaveContainer()) throw StreamError{r.lastError().toString()};
    // A row without kind is refused after its map is fully read, so the reader stays at a clean
    // position.
    if (!kindSeen) throw FormError{QStringLiteral("delta row without kind")};
    return row;
}

Delta readDeltaMap(QCborStreamReader& r, bool keepLocalText)
{
    if (!r.isMap()) throw FormError{QStringLiteral("request key 'delta' must be a map")};
    Delta d;
    if (!r.enterContainer()) throw StreamError{r.lastError().toString()};
    while (r.lastError() == QCborError::NoError && r.hasNext()) {
        if (!r.isString()) throw FormError{QStringLiteral("delta keys must be text")};
        const QString k = readString(r);
        if (k == key::fields) {
            readArray(r, [&] {
                if (!r.isString()) throw FormError{QStringLiteral("delta field names must be text")};
                d.fields.append(readString(r));
            });
        } else if (k == key::rows) {
            readArray(r, [&] { d.rows.append(readRow(r, keepLocalText)); });
        } else {
            skip(r);
        }
    }
    check(r);
    if (!r.leaveContainer()) throw StreamError{r.lastError().toString()};
    // Only the lists a kind needs are checked against the field count. With 3 fields, a modify
    // whose changed list has 2 flags is refused; an insert carrying oldValues of any length is
    // not.
    const qsizetype width = d.fields.size();
    for (const DeltaRow& row : d.rows) {
        const bool ok = (row.kind == DeltaKind::Insert || row.oldValues.size() == width) &&
                        (row.kind == DeltaKind::Delete || row.newValues.size() == width) &&
                        (row.kind != DeltaKind::Modify || row.changed.size() == width);
        if (!ok) throw FormError{QStringLiteral("delta row of wrong width")};
    }
    return d;
}

} // namespace

DeltaRead readDelta(QCborStreamReader& r, Delta* out, QString* error, bool keepLocalDateTimeText)
{
    // The depth on entry is where reading must resume when the delta is refused.
    const int depth = r.containerDepth();
    try {
        try {
            *out = readDeltaMap(r, keepLocalDateTimeText);
            return DeltaRead::Ok;
        } catch (const FormError& e) {
            *error = e.message;
            // The rest of the delta is skipped; the caller answers what was wrong.
            if (r.containerDepth() == depth) {
                skip(r);
            } else {
                while (r.lastError() == QCborError::NoError && r.containerDepth() > depth) {
                    if (r.hasNext())
                        skip(r);
                    else if (!r.leaveContainer())
                        break;
                }
            }
            // A stream error met while skipping throws StreamError, which the outer handler turns
            // into Broken.
            check(r);
            return DeltaRead::Refused;
        }
    } catch (const StreamError& e) {
        *error = e.message;
        return DeltaRead::Broken;
    }
}

// ---------------------------------------------------------------- packet

bool isLocalDateTimeText(const char* p, qsizetype n)
{
    // Only the layout is checked (23 characters, separators at fixed places, digits elsewhere), so
    // a month of 13 passes here.
    if (n != 23 || p[4] != '-' || p[7] != '-' || p[10] != 'T' || p[13] != ':' || p[16] != ':' || p[19] != '.')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22})
        if (p[i] < '0' || p[i] > '9') return false;
    return true;
}

// Writing starts at out's current size, so existing bytes are kept. The map has 4 entries (fields,
// rows, eof, cursor), or 5 with params; withParams must agree with whether finish gets parameters,
// or the map's count is wrong.
PacketEncoder::PacketEncoder(QByteArray& out, const QList<FieldDesc>& fields, bool withParams)
    : m_out(out), m_size(out.size())
{
    header(5, withParams ? 5 : 4);
    raw(QCborValue(key::fields).toCbor());
    header(4, quint64(fields.size()));
    for (const FieldDesc& f : fields)
        raw(toCbor(f).toCborValue().toCbor());
    raw(QCborValue(key::rows).toCbor());
    // 0x9f opens an indefinite-length array, so rows can be appended without knowing how many;
    // finish closes it with 0xff.
    byte(0x9f); // a list of rows whose count is known only at its end
}

// Trims the array's tail beyond the last written byte, whether or not finish ran.
PacketEncoder::~PacketEncoder()
{
    cut();
}

void PacketEncoder::cut()
{
    if (m_out.size() != m_size) m_out.resize(m_size);
}

// Opens a definite array of width items, so exactly width values must follow.
void PacketEncoder::beginRow(qsizetype width)
{
    header(4, quint64(width));
}

void PacketEncoder::finish(bool eof, qint64 cursor, const QList<ParamValue>& outParams)
{
    byte(0xff); // the end of the row list

    raw(QCborValue(key::eof).toCbor());
    boolean(eof);
    raw(QCborValue(key::cursor).toCbor());
    integer(cursor);
    // The params entry is written only when there are parameters, which matches the 5-entry map
    // the constructor opens when withParams is set.
    if (!outParams.isEmpty()) {
        raw(QCborValue(key::params).toCbor());
        raw(QCborValue(paramsToCbor(outParams)).toCbor());
    }
    cut();
}

// Room for the longest header (9 bytes) is reserved first. The major type goes in the top three
// bits; a count below 24 fits in the same byte, and 24, 25, 26 and 27 announce a 1-, 2-, 4- or
// 8-byte big-endian count. For example, header(4, 300) writes 0x99 0x01 0x2C.
void PacketEncoder::header(quint8 major, quint64 n)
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

void PacketEncoder::integer(qint64 v)
{
    // Major type 1 carries -1 - v: -1 is written as 0 and -500 as 499. The qint64 minimum gives
    // 2^63 - 1 with no overflow.
    if (v >= 0)
        header(0, quint64(v));
    else
        header(1, quint64(-1 - v));
}

// A real is always written as a full 8-byte double (0xfb); it is never shortened to a smaller
// float.
void PacketEncoder::real(double d)
{
    char* p = room(9);
    p[0] = char(0xfb);
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    qToBigEndian<quint64>(bits, p + 1);
    m_size += 9;
}

void PacketEncoder::byte(quint8 b)
{
    *room(1) = char(b);
    ++m_size;
}

void PacketEncoder::boolean(bool b)
{
    byte(b ? 0xf5 : 0xf4);
}

void PacketEncoder::null()
{
    byte(0xf6);
}

void PacketEncoder::text(const char* utf8, qsizetype n)
{
    header(3, quint64(n));
    raw(utf8, n);
}

void PacketEncoder::bytes(const char* data, qsizetype n)
{
    header(2, quint64(n));
    raw(data, n);
}

void PacketEncoder::dateTimeText(const char* text23)
{
    taggedDateTime(text23, 23);
}

void PacketEncoder::raw(const char* data, qsizetype n)
{
    // Nothing is reserved for an empty piece, so room is not called with 0.
    if (n <= 0) return;
    std::memcpy(room(n), data, size_t(n));
    m_size += n;
}

// Where the next n bytes go; the array's size runs ahead of what is written.
char* PacketEncoder::room(qsizetype n)
{
    // Growth takes at least what is needed, at least 4096 bytes, and at least double the written
    // size. For example, m_size 8190 needing 9 bytes grows to 16380. m_data is refreshed after
    // each resize, because resize may move the storage.
    if (m_size + n > m_capacity) {
        const qsizetype want = qMax(m_size + n, qMax<qsizetype>(4096, m_size * 2));
        m_out.resize(want);
        m_data = m_out.data();
        m_capacity = m_out.size();
    }
    return m_data + m_size;
}

namespace {
// encodeValue's output on the packet encoder.
struct PacketOut {
    // Adapter that lets detail::encodeValue write straight into the packet instead of building a
    // QCborValue.
    PacketEncoder& e;
    void null() { e.null(); }
    void boolean(bool b) { e.boolean(b); }
    void integer(qint64 i) { e.integer(i); }
    void real(double d) { e.real(d); }
    void text(const QString& s)
    {
        const QByteArray utf8 = s.toUtf8();
        e.text(utf8.constData(), utf8.size());
    }
    void bytes(const QByteArray& b) { e.bytes(b.constData(), b.size()); }
    void dateTime(const QString& text)
    {
        // The date-time text is ASCII, so Latin-1 gives its bytes unchanged.
        const QByteArray latin = text.toLatin1();
        e.taggedDateTime(latin.constData(), latin.size());
    }
    void tree(const QCborValue& v) { e.cbor(v.toCbor()); }
    // 0xf7 is CBOR's undefined value.
    void undefined() { e.cbor(QByteArray(1, char(0xf7))); }
};
} // namespace

void PacketEncoder::value(const QVariant& v)
{
    PacketOut out{*this};
    detail::encodeValue(out, v);
}

void PacketEncoder::taggedDateTime(const char* text, qsizetype n)
{
    // 0xc0 is tag 0 (date-time string), which applies to the text that follows.
    byte(0xc0);
    this->text(text, n);
}

void PacketEncoder::cbor(const QByteArray& item)
{
    raw(item);
}

// out starts as room zero bytes, and the encoder begins after them, so the result carries room
// spare leading bytes ahead of the packet. A negative count means every row from from to the end.
QByteArray encodePacket(const DataPacket& p, qsizetype from, qsizetype count, qsizetype room)
{
    if (count < 0) count = p.rows.size() - from;
    QByteArray out(room, '\0');
    PacketEncoder e(out, p.fields, !p.outParams.isEmpty());
    const qsizetype width = p.fields.size();
    for (qsizetype r = from; r < from + count; ++r) {
        const QVariantList& row = p.rows.at(r);
        e.beginRow(width);
        // A row shorter than the field list is padded with empty QVariants, and a longer one is
        // cut to width, so every row array holds exactly width items.
        for (qsizetype i = 0; i < width; ++i)
            e.value(i < row.size() ? row.at(i) : QVariant());
    }
    e.finish(p.eof, p.cursor, p.outParams);
    return out;
}

} // namespace fennaro::remote
