/*
 * Converts the records of a provider call (field descriptions, parameters, data packets, deltas
 * and apply results) between their C++ structs and CBOR maps, and names each enum value on the
 * wire. Field descriptions, parameters and apply results are built and read key by key here. Data
 * packets and deltas instead pass through the stream coder of Codec and PacketDecoder, so both
 * sides share one coding. Parameter types and directions are read leniently, while a bad field
 * description, an unknown delta kind or a malformed packet or delta throws ProtocolError.
 */
#include "Provider.h"

#include "Codec.h"
#include "PacketDecoder.h"
#include "RemoteErrors.h"
#include "Wire.h"

#include <QCborArray>

namespace fennaro::remote {
namespace {
const QString &kName = key::name, &kType = key::type, &kSize = key::size, &kFlags = key::flags, &kDir = key::dir,
              &kValue = key::value, &kFields = key::fields, &kRows = key::rows, &kEof = key::eof,
              &kCursor = key::cursor, &kParams = key::params, &kKind = key::kind, &kRow = key::row,
              &kErrorCount = key::errorCount, &kErrors = key::errors, &kKeys = key::keys, &kCode = key::code,
              &kMessage = key::message, &kField = key::field, &kCurrent = key::current;

// One pair of the type-name table, which fieldTypeName and fieldTypeFromName both search.
struct TypeName {
    FieldType type;
    const char* name;
};
constexpr TypeName kTypeNames[] = {
    {FieldType::String, "string"},     {FieldType::Memo, "memo"},   {FieldType::Integer, "int"},
    {FieldType::LargeInt, "largeint"}, {FieldType::Float, "float"}, {FieldType::Boolean, "bool"},
    {FieldType::Date, "date"},         {FieldType::Time, "time"},   {FieldType::DateTime, "datetime"},
    {FieldType::Blob, "blob"},
};

// The return after the switch is reached only by a value outside the enum, and it falls back to
// "in".
QString dirName(ParamDirection d)
{
    switch (d) {
    case ParamDirection::In:
        return QStringLiteral("in");
    case ParamDirection::Out:
        return QStringLiteral("out");
    case ParamDirection::InOut:
        return QStringLiteral("inout");
    case ParamDirection::Result:
        return QStringLiteral("result");
    }
    return QStringLiteral("in");
}

// Unknown or missing names read as In, so a parameter with a bad direction still decodes.
ParamDirection dirFromName(const QString& s)
{
    if (s == u"out") return ParamDirection::Out;
    if (s == u"inout") return ParamDirection::InOut;
    if (s == u"result") return ParamDirection::Result;
    return ParamDirection::In;
}
} // namespace

// None counts as a protocol error, and the throw after the switch covers values outside the enum,
// so the function never returns.
void throwRemoteError(ErrorKind kind, const QString& message, int code)
{
    switch (kind) {
    case ErrorKind::Socket:
        throw SocketError(message);
    case ErrorKind::ServerMethod:
        throw ServerMethodError(message, code);
    case ErrorKind::Database:
        throw DatabaseError(message, code);
    case ErrorKind::Protocol:
    case ErrorKind::None:
        throw ProtocolError(message);
    }
    throw ProtocolError(message);
}

// Linear search of the table; a type missing from it is written as "string".
QString fieldTypeName(FieldType type)
{
    for (const TypeName& t : kTypeNames)
        if (t.type == type) return QString::fromLatin1(t.name);
    return QStringLiteral("string");
}

// On an unknown name it returns String and sets *ok to false, so each caller chooses whether to
// tolerate or reject the name.
FieldType fieldTypeFromName(const QString& name, bool* ok)
{
    for (const TypeName& t : kTypeNames) {
        if (name == QLatin1String(t.name)) {
            if (ok) *ok = true;
            return t.type;
        }
    }
    if (ok) *ok = false;
    return FieldType::String;
}

QString deltaKindName(DeltaKind k)
{
    switch (k) {
    case DeltaKind::Insert:
        return QStringLiteral("insert");
    case DeltaKind::Modify:
        return QStringLiteral("modify");
    case DeltaKind::Delete:
        return QStringLiteral("delete");
    }
    return QStringLiteral("modify");
}

// Unlike the direction and type readers this one is strict: any name but the three throws
// ProtocolError.
DeltaKind deltaKindFromName(const QString& name)
{
    if (name == u"insert") return DeltaKind::Insert;
    if (name == u"delete") return DeltaKind::Delete;
    if (name == u"modify") return DeltaKind::Modify;
    throw ProtocolError(QStringLiteral("unknown delta row kind '%1'").arg(name));
}

QCborMap toCbor(const FieldDesc& f)
{
    QCborMap m;
    m.insert(kName, f.name);
    m.insert(kType, fieldTypeName(f.type));
    m.insert(kSize, f.size);
    m.insert(kFlags, f.flags);
    return m;
}

// Rejects an unknown type or an empty name. A missing size or flags reads as 0, so a map without
// flags gives no flags at all rather than the struct's default FlagInWhere | FlagInUpdate.
FieldDesc fieldDescFromCbor(const QCborMap& m)
{
    FieldDesc f;
    f.name = m.value(kName).toString();
    bool ok = false;
    f.type = fieldTypeFromName(m.value(kType).toString(), &ok);
    if (!ok || f.name.isEmpty()) throw ProtocolError(QStringLiteral("bad field description"));
    f.size = int(m.value(kSize).toInteger());
    f.flags = int(m.value(kFlags).toInteger());
    return f;
}

QCborMap toCbor(const ParamValue& p)
{
    QCborMap m;
    m.insert(kName, p.name);
    m.insert(kType, fieldTypeName(p.type));
    m.insert(kDir, dirName(p.direction));
    m.insert(kValue, toCbor(p.value));
    return m;
}

ParamValue paramFromCbor(const QCborMap& m)
{
    ParamValue p;
    p.name = m.value(kName).toString();
    // No ok pointer is passed, so an unknown type name becomes String here.
    p.type = fieldTypeFromName(m.value(kType).toString());
    p.direction = dirFromName(m.value(kDir).toString());
    p.value = fromCbor(m.value(kValue));
    return p;
}

QCborArray paramsToCbor(const QList<ParamValue>& params)
{
    QCborArray a;
    for (const ParamValue& p : params)
        a.append(toCbor(p));
    return a;
}

QList<ParamValue> paramsFromCbor(const QCborArray& a)
{
    QList<ParamValue> params;
    // An element that is not a map reads as an empty map, which gives a parameter with an empty
    // name.
    for (const QCborValue& v : a)
        params.append(paramFromCbor(v.toMap()));
    return params;
}

// The packet and delta maps are coded by Codec and PacketDecoder alone; these
// tree forms go through them, so there is one coding of each.
QCborMap toCbor(const DataPacket& p)
{
    // Encodes to bytes with the packet coder and parses them back into a tree, so the tree holds
    // whatever encodePacket writes.
    return QCborValue::fromCbor(encodePacket(p)).toMap();
}

DataPacket dataPacketFromCbor(const QCborMap& m)
{
    QList<QVariantList> rows;
    QCborMap head = m;
    // Rows are read only by the reply decoder. The map is wrapped as the packet of a reply,
    // serialized and decoded, and the decoded packet map then serves as the head for the other
    // keys. A map without rows yields a packet with no rows.
    if (m.contains(kRows)) {
        QCborMap reply;
        reply.insert(key::packet, m);
        QCborMap decoded;
        QString error;
        if (!decodeReplyWithRows(reply.toCborValue().toCbor(), &decoded, &rows, &error))
            throw ProtocolError(QStringLiteral("bad data packet: %1").arg(error));
        head = decoded.value(key::packet).toMap();
    }
    DataPacket p;
    for (const QCborValue& f : head.value(kFields).toArray())
        p.fields.append(fieldDescFromCbor(f.toMap()));
    // Each row must hold one value per field; a packet with 3 fields and a row of 2 values is
    // refused.
    for (const QVariantList& r : rows)
        if (r.size() != p.fields.size()) throw ProtocolError(QStringLiteral("data packet row of wrong width"));
    p.rows = std::move(rows);
    // A missing eof counts as true, meaning there are no more rows to fetch.
    p.eof = head.value(kEof).toBool(true);
    p.cursor = head.value(kCursor).toInteger();
    p.outParams = paramsFromCbor(head.value(kParams).toArray());
    return p;
}

QCborMap toCbor(const Delta& d)
{
    QByteArray bytes;
    {
        // The writer's block ends before the bytes are parsed back into a tree.
        QCborStreamWriter w(&bytes);
        writeDelta(w, d);
    }
    return QCborValue::fromCbor(bytes).toMap();
}

Delta deltaFromCbor(const QCborMap& m)
{
    // The tree is serialized again so that the streaming readDelta can check it; any result other
    // than Ok throws with readDelta's message.
    const QByteArray bytes = m.toCborValue().toCbor();
    QCborStreamReader r(bytes);
    Delta d;
    QString error;
    if (readDelta(r, &d, &error) != DeltaRead::Ok) throw ProtocolError(error);
    return d;
}

QCborMap toCbor(const ApplyResult& r)
{
    QCborMap m;
    m.insert(kErrorCount, r.errorCount);
    QCborArray errors;
    for (const RowError& e : r.errors) {
        QCborMap em;
        em.insert(kRow, e.row);
        em.insert(kCode, e.code);
        em.insert(kMessage, e.message);
        em.insert(kKind, deltaKindName(e.kind));
        // The current map is written only for rows that hold stored values, so it is absent rather
        // than empty.
        if (!e.current.isEmpty()) {
            QCborMap current;
            for (auto it = e.current.cbegin(); it != e.current.cend(); ++it)
                current.insert(it.key(), toCbor(it.value()));
            em.insert(kCurrent, current);
        }
        errors.append(em);
    }
    m.insert(kErrors, errors);
    QCborArray keys;
    for (const KeyAssignment& k : r.keys) {
        QCborMap km;
        km.insert(kRow, k.row);
        km.insert(kField, k.field);
        km.insert(kValue, toCbor(k.value));
        keys.append(km);
    }
    m.insert(kKeys, keys);
    return m;
}

ApplyResult applyResultFromCbor(const QCborMap& m)
{
    ApplyResult r;
    // The count is taken as sent, not recounted from the errors list.
    r.errorCount = int(m.value(kErrorCount).toInteger());
    for (const QCborValue& v : m.value(kErrors).toArray()) {
        const QCborMap em = v.toMap();
        RowError e;
        e.row = em.value(kRow).toInteger();
        e.code = int(em.value(kCode).toInteger());
        e.message = em.value(kMessage).toString();
        // A missing kind reads as modify; an unknown one throws through deltaKindFromName.
        e.kind = deltaKindFromName(em.value(kKind).toString(QStringLiteral("modify")));
        // A missing current gives an empty map and so no stored values.
        const QCborMap current = em.value(kCurrent).toMap();
        for (auto it = current.cbegin(); it != current.cend(); ++it)
            e.current.insert(it.key().toString(), fromCbor(it.value()));
        r.errors.append(e);
    }
    for (const QCborValue& v : m.value(kKeys).toArray()) {
        const QCborMap km = v.toMap();
        r.keys.append({km.value(kRow).toInteger(), km.value(kField).toString(), fromCbor(km.value(kValue))});
    }
    return r;
}

} // namespace fennaro::remote
