/*
 * Implements the wire protocol's framing and value coding. Outgoing values pass through
 * detail::encodeValue into a StreamOut on a CBOR writer, with date-time texts cached per thread. A
 * frame is a 4-byte big-endian body length followed by one CBOR map. FrameReader collects socket
 * bytes and hands out one frame at a time, either decoded or as a view whose bytes are dropped
 * only on the reader's next call.
 */
#include "Wire.h"

#include "WireValue.h"

#include <QCborParserError>
#include <QDateTime>
#include <QtEndian>
#include <unordered_map>

namespace fennaro::remote {

// Returns the inverse of errorKindFromName; None gives a null string.
QString errorKindName(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::None:
        return QString();
    case ErrorKind::Socket:
        return QStringLiteral("socket");
    case ErrorKind::ServerMethod:
        return QStringLiteral("server");
    case ErrorKind::Database:
        return QStringLiteral("database");
    case ErrorKind::Protocol:
        return QStringLiteral("protocol");
    }
    // Reached only for a value outside the listed enumerators.
    return QString();
}

// Any unknown or empty name maps to None.
ErrorKind errorKindFromName(const QString& name)
{
    if (name == u"socket") return ErrorKind::Socket;
    if (name == u"server") return ErrorKind::ServerMethod;
    if (name == u"database") return ErrorKind::Database;
    if (name == u"protocol") return ErrorKind::Protocol;
    return ErrorKind::None;
}

bool isWireType(const QVariant& value)
{
    // Invalid or null variants count as wire types because encodeValue sends them as null.
    if (!value.isValid() || value.isNull()) return true;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QByteArray:
        return true;
    default:
        return false;
    }
}

namespace {
// Tag 0 with the ISO text, as QCborValue(QDateTime) writes it. Formatting the
// text is most of the cost of sending rows, and the same dates come again and
// again in a column: the texts of recent date-times are kept.
const QString* dateTimeText(const QDateTime& dt)
{
    // Identifies one text: the same instant in a different spec gives another text. The offset
    // only counts for OffsetFromUTC and is 0 otherwise.
    struct Key {
        qint64 day;
        int msecs;
        int spec;
        int offset;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept { return qHashMulti(0, k.day, k.msecs, k.spec, k.offset); }
    };
    // Each thread keeps its own cache, so no lock is taken.
    thread_local std::unordered_map<Key, QString, KeyHash> texts;
    const Key key{dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay(), int(dt.timeSpec()),
                  dt.timeSpec() == Qt::OffsetFromUTC ? dt.offsetFromUtc() : 0};
    auto it = texts.find(key);
    if (it == texts.end()) {
        // Once it holds more than 4096 entries, the whole cache is cleared rather than evicting
        // single entries. The returned pointer can therefore die on the next call from the same
        // thread, so callers copy it at once.
        if (texts.size() > 4096) texts.clear();
        it = texts.emplace(key, dt.toString(Qt::ISODateWithMs)).first;
    }
    return &it->second;
}

// encodeValue's output on a CBOR stream.
struct StreamOut {
    // Adapts encodeValue's output calls to a QCborStreamWriter.
    QCborStreamWriter& w;
    void null() { w.append(nullptr); }
    void boolean(bool b) { w.append(b); }
    void integer(qint64 i) { w.append(i); }
    void real(double d) { w.append(d); }
    void text(const QString& s) { w.append(s); }
    void bytes(const QByteArray& b) { w.append(b); }
    void dateTime(const QString& text)
    {
        w.append(QCborKnownTags::DateTimeString);
        w.append(text);
    }
    // Writes a whole CBOR value; encodeValue uses this for date-times that have no tag-0 text.
    void tree(const QCborValue& v) { v.toCbor(w); }
    void undefined() { w.append(QCborSimpleType::Undefined); }
};
} // namespace

QString wireDateTimeText(const QDateTime& dt)
{
    // Named-zone and invalid date-times give a null string, which makes encodeValue fall back to
    // tree.
    if (!dt.isValid() || dt.timeSpec() == Qt::TimeZone) return QString();
    return *dateTimeText(dt);
}

QCborValue toCbor(const QVariant& value)
{
    QByteArray bytes;
    {
        QCborStreamWriter w(&bytes);
        writeCbor(w, value);
    }
    // Re-parsing the streamed bytes makes the tree match exactly what writeCbor sends.
    return QCborValue::fromCbor(bytes);
}

void writeCbor(QCborStreamWriter& w, const QVariant& value)
{
    StreamOut out{w};
    detail::encodeValue(out, value);
}

QVariant fromCbor(const QCborValue& value)
{
    switch (value.type()) {
    case QCborValue::Null:
    case QCborValue::Undefined:
        return QVariant();
    case QCborValue::False:
        return QVariant(false);
    case QCborValue::True:
        return QVariant(true);
    case QCborValue::Integer:
        // Every integer comes back as qint64, so an Int sent returns as LongLong.
        return QVariant(qint64(value.toInteger()));
    case QCborValue::Double:
        return QVariant(value.toDouble());
    case QCborValue::String:
        return QVariant(value.toString());
    case QCborValue::ByteArray:
        return QVariant(value.toByteArray());
    case QCborValue::DateTime: {
        // A date-time tag on something that is no date-time is null, as in rows.
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    default:
        // Arrays, maps and other tags read back as null.
        return QVariant();
    }
}

void putFrameLength(char* at, qsizetype bodyBytes)
{
    // Example: a body of 300 bytes is written as 00 00 01 2C.
    qToBigEndian<quint32>(quint32(bodyBytes), at);
}

void finishFrame(QByteArray& frame)
{
    // Example: a 104-byte frame gets a head of 100.
    putFrameLength(frame.data(), frame.size() - kFrameHeadBytes);
}

QByteArray encodeFrame(const QCborMap& message)
{
    // Four zero bytes hold the head's room until finishFrame fills it.
    QByteArray frame(kFrameHeadBytes, '\0');
    frame.append(message.toCborValue().toCbor());
    finishFrame(frame);
    return frame;
}

void FrameReader::dropConsumed()
{
    // Consumed bytes are removed lazily so a view handed out earlier stays valid until this call.
    if (m_consumed == 0) return;
    if (m_consumed == m_buffer.size())
        m_buffer.clear();
    else
        m_buffer.remove(0, m_consumed);
    m_consumed = 0;
}

void FrameReader::append(const QByteArray& bytes)
{
    dropConsumed();
    // Only an empty buffer guarantees that the new bytes start with a frame head. Example: a head
    // of 1,000,000 in a 65,536-byte chunk reserves 1,000,004 bytes once.
    if (m_buffer.isEmpty() && bytes.size() >= kFrameHeadBytes) {
        // A large frame arrives in many pieces: make room for all of it once.
        const quint32 length = qFromBigEndian<quint32>(bytes.constData());
        if (length > 0 && length <= m_max && qsizetype(length) + kFrameHeadBytes > bytes.size())
            m_buffer.reserve(qsizetype(length) + kFrameHeadBytes);
    }
    m_buffer.append(bytes);
}

FrameReader::Result FrameReader::head(quint32* length, QString* error)
{
    dropConsumed();
    if (m_buffer.size() < kFrameHeadBytes) return Result::NeedMore;
    *length = qFromBigEndian<quint32>(m_buffer.constData());
    // A zero or oversized length fails as soon as the head arrives, before any body is buffered.
    if (*length == 0 || *length > m_max) {
        if (error) *error = QStringLiteral("frame length %1 outside 1..%2").arg(*length).arg(m_max);
        return Result::Error;
    }
    // Widening to 64 bits keeps length plus head from overflowing near the 32-bit limit.
    if (quint64(m_buffer.size()) < quint64(*length) + kFrameHeadBytes) return Result::NeedMore;
    return Result::Frame;
}

FrameReader::Result FrameReader::nextBodyView(QByteArrayView* body, QString* error)
{
    quint32 length = 0;
    const Result r = head(&length, error);
    if (r != Result::Frame) return r;
    *body = QByteArrayView(m_buffer.constData() + kFrameHeadBytes, qsizetype(length));
    // Marks the frame consumed; the next call on the reader drops it and ends the view.
    m_consumed = qsizetype(length) + kFrameHeadBytes;
    return Result::Frame;
}

FrameReader::Result FrameReader::nextBody(QByteArray* body, QString* error)
{
    QByteArrayView view;
    const Result r = nextBodyView(&view, error);
    // Copies the body before the next call can drop it.
    if (r == Result::Frame) *body = view.toByteArray();
    return r;
}

FrameReader::Result FrameReader::next(QCborMap* out, QString* error)
{
    QByteArrayView body;
    const Result r = nextBodyView(&body, error);
    if (r != Result::Frame) return r;
    QCborParserError parseError;
    const QCborValue value = QCborValue::fromCbor(body.toByteArray(), &parseError);
    if (parseError.error != QCborError::NoError) {
        if (error) *error = QStringLiteral("frame is not CBOR: %1").arg(parseError.errorString());
        return Result::Error;
    }
    // Well-formed CBOR that is not a map still ends the stream with Error.
    if (!value.isMap()) {
        if (error) *error = QStringLiteral("frame is not a CBOR map");
        return Result::Error;
    }
    *out = value.toMap();
    return Result::Frame;
}

} // namespace fennaro::remote
