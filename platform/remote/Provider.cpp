#include "Provider.h"

#include "RemoteErrors.h"
#include "Wire.h"

#include <QCborArray>

namespace fennaro::remote {
namespace {
const QString kName = QStringLiteral("name"), kType = QStringLiteral("type"), kSize = QStringLiteral("size"),
              kFlags = QStringLiteral("flags"), kDir = QStringLiteral("dir"), kValue = QStringLiteral("value"),
              kFields = QStringLiteral("fields"), kRows = QStringLiteral("rows"), kEof = QStringLiteral("eof"),
              kCursor = QStringLiteral("cursor"), kParams = QStringLiteral("params"), kKind = QStringLiteral("kind"),
              kRow = QStringLiteral("row"), kOld = QStringLiteral("old"), kNew = QStringLiteral("new"),
              kChanged = QStringLiteral("changed"), kErrorCount = QStringLiteral("errorCount"),
              kErrors = QStringLiteral("errors"), kKeys = QStringLiteral("keys"), kCode = QStringLiteral("code"),
              kMessage = QStringLiteral("message"), kField = QStringLiteral("field");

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

QCborArray valuesToCbor(const QVariantList& values)
{
    QCborArray a;
    for (const QVariant& v : values)
        a.append(toCbor(v));
    return a;
}

QVariantList valuesFromCbor(const QCborArray& a)
{
    QVariantList values;
    values.reserve(a.size());
    for (const QCborValue& v : a)
        values.append(fromCbor(v));
    return values;
}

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

ParamDirection dirFromName(const QString& s)
{
    if (s == u"out") return ParamDirection::Out;
    if (s == u"inout") return ParamDirection::InOut;
    if (s == u"result") return ParamDirection::Result;
    return ParamDirection::In;
}
} // namespace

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

QString fieldTypeName(FieldType type)
{
    for (const TypeName& t : kTypeNames)
        if (t.type == type) return QString::fromLatin1(t.name);
    return QStringLiteral("string");
}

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
    for (const QCborValue& v : a)
        params.append(paramFromCbor(v.toMap()));
    return params;
}

QCborMap toCbor(const DataPacket& p)
{
    QCborMap m;
    QCborArray fields;
    for (const FieldDesc& f : p.fields)
        fields.append(toCbor(f));
    m.insert(kFields, fields);
    QCborArray rows;
    for (const QVariantList& r : p.rows)
        rows.append(valuesToCbor(r));
    m.insert(kRows, rows);
    m.insert(kEof, p.eof);
    m.insert(kCursor, p.cursor);
    if (!p.outParams.isEmpty()) m.insert(kParams, paramsToCbor(p.outParams));
    return m;
}

DataPacket dataPacketFromCbor(const QCborMap& m)
{
    DataPacket p;
    for (const QCborValue& f : m.value(kFields).toArray())
        p.fields.append(fieldDescFromCbor(f.toMap()));
    const QCborArray rows = m.value(kRows).toArray();
    p.rows.reserve(rows.size());
    for (const QCborValue& r : rows) {
        QVariantList values = valuesFromCbor(r.toArray());
        if (values.size() != p.fields.size()) throw ProtocolError(QStringLiteral("data packet row of wrong width"));
        p.rows.append(std::move(values));
    }
    p.eof = m.value(kEof).toBool(true);
    p.cursor = m.value(kCursor).toInteger();
    p.outParams = paramsFromCbor(m.value(kParams).toArray());
    return p;
}

QCborMap toCbor(const Delta& d)
{
    QCborMap m;
    QCborArray fields;
    for (const QString& f : d.fields)
        fields.append(f);
    m.insert(kFields, fields);
    QCborArray rows;
    for (const DeltaRow& r : d.rows) {
        QCborMap row;
        row.insert(kKind, deltaKindName(r.kind));
        row.insert(kRow, r.row);
        if (r.kind != DeltaKind::Insert) row.insert(kOld, valuesToCbor(r.oldValues));
        if (r.kind != DeltaKind::Delete) row.insert(kNew, valuesToCbor(r.newValues));
        if (r.kind == DeltaKind::Modify) {
            QCborArray changed;
            for (bool c : r.changed)
                changed.append(c);
            row.insert(kChanged, changed);
        }
        rows.append(row);
    }
    m.insert(kRows, rows);
    return m;
}

Delta deltaFromCbor(const QCborMap& m)
{
    Delta d;
    for (const QCborValue& f : m.value(kFields).toArray())
        d.fields.append(f.toString());
    const qsizetype width = d.fields.size();
    for (const QCborValue& v : m.value(kRows).toArray()) {
        const QCborMap row = v.toMap();
        DeltaRow r;
        r.kind = deltaKindFromName(row.value(kKind).toString());
        r.row = row.value(kRow).toInteger();
        r.oldValues = valuesFromCbor(row.value(kOld).toArray());
        r.newValues = valuesFromCbor(row.value(kNew).toArray());
        for (const QCborValue& c : row.value(kChanged).toArray())
            r.changed.append(c.toBool());
        const bool widthOk = (r.kind == DeltaKind::Insert || r.oldValues.size() == width) &&
                             (r.kind == DeltaKind::Delete || r.newValues.size() == width) &&
                             (r.kind != DeltaKind::Modify || r.changed.size() == width);
        if (!widthOk) throw ProtocolError(QStringLiteral("delta row of wrong width"));
        d.rows.append(std::move(r));
    }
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
    r.errorCount = int(m.value(kErrorCount).toInteger());
    for (const QCborValue& v : m.value(kErrors).toArray()) {
        const QCborMap em = v.toMap();
        RowError e;
        e.row = em.value(kRow).toInteger();
        e.code = int(em.value(kCode).toInteger());
        e.message = em.value(kMessage).toString();
        e.kind = deltaKindFromName(em.value(kKind).toString(QStringLiteral("modify")));
        r.errors.append(e);
    }
    for (const QCborValue& v : m.value(kKeys).toArray()) {
        const QCborMap km = v.toMap();
        r.keys.append({km.value(kRow).toInteger(), km.value(kField).toString(), fromCbor(km.value(kValue))});
    }
    return r;
}

} // namespace fennaro::remote
