#include "RequestReader.h"

#include <QCborStreamReader>
#include <QDateTime>
#include <QtEndian>

#include <limits>

namespace fennaro::appserver {
namespace {

// A CBOR error in the stream: the frame cannot be read.
struct StreamError {
    QString message;
};
// A readable "delta" of the wrong form.
struct DeltaFormError {
    QString message;
};

void check(QCborStreamReader& r)
{
    if (r.lastError() != QCborError::NoError) throw StreamError{r.lastError().toString()};
}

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

void skip(QCborStreamReader& r)
{
    if (!r.next()) throw StreamError{r.lastError().toString()};
}

bool isLocalDateTimeText(const QString& s)
{
    if (s.size() != 23 || s.at(4) != u'-' || s.at(7) != u'-' || s.at(10) != u'T' || s.at(13) != u':' ||
        s.at(16) != u':' || s.at(19) != u'.')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22})
        if (!s.at(i).isDigit()) return false;
    return true;
}

// One value of a delta row, as the wire types it; a local date-time stays the text SQLite keeps.
QVariant readValue(QCborStreamReader& r)
{
    switch (r.type()) {
    case QCborStreamReader::UnsignedInteger:
    case QCborStreamReader::NegativeInteger: {
        const bool tooBig = r.type() == QCborStreamReader::UnsignedInteger
                                ? r.toUnsignedInteger() > quint64(std::numeric_limits<qint64>::max())
                                : quint64(r.toNegativeInteger()) - 1 > quint64(std::numeric_limits<qint64>::max());
        if (tooBig) throw DeltaFormError{QStringLiteral("integer out of range")};
        const qint64 v = r.toInteger();
        skip(r);
        return v;
    }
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
        if (tag == QCborTag(QCborKnownTags::DateTimeString) && r.type() == QCborStreamReader::String) {
            const QString text = readString(r);
            if (isLocalDateTimeText(text)) return text;
            const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (!dt.isValid()) throw DeltaFormError{QStringLiteral("bad date-time '%1'").arg(text.left(40))};
            return dt.toLocalTime();
        }
        throw DeltaFormError{QStringLiteral("unsupported value tag %1").arg(quint64(tag))};
    }
    default:
        throw DeltaFormError{QStringLiteral("a delta value must be a plain value")};
    }
}

template <typename F> void readArray(QCborStreamReader& r, F&& each)
{
    if (!r.isArray()) throw DeltaFormError{QStringLiteral("list expected in delta")};
    if (!r.enterContainer()) throw StreamError{r.lastError().toString()};
    while (r.lastError() == QCborError::NoError && r.hasNext())
        each();
    check(r);
    if (!r.leaveContainer()) throw StreamError{r.lastError().toString()};
}

QVariantList readValues(QCborStreamReader& r)
{
    QVariantList values;
    readArray(r, [&] { values.append(readValue(r)); });
    return values;
}

remote::DeltaRow readRow(QCborStreamReader& r)
{
    if (!r.isMap()) throw DeltaFormError{QStringLiteral("delta row must be a map")};
    remote::DeltaRow row;
    bool kindSeen = false;
    if (!r.enterContainer()) throw StreamError{r.lastError().toString()};
    while (r.lastError() == QCborError::NoError && r.hasNext()) {
        if (!r.isString()) throw DeltaFormError{QStringLiteral("delta row keys must be text")};
        const QString key = readString(r);
        if (key == u"kind") {
            if (!r.isString()) throw DeltaFormError{QStringLiteral("delta row kind must be text")};
            const QString kind = readString(r);
            if (kind == u"insert")
                row.kind = remote::DeltaKind::Insert;
            else if (kind == u"modify")
                row.kind = remote::DeltaKind::Modify;
            else if (kind == u"delete")
                row.kind = remote::DeltaKind::Delete;
            else
                throw DeltaFormError{QStringLiteral("unknown delta row kind '%1'").arg(kind.left(40))};
            kindSeen = true;
        } else if (key == u"row") {
            const QVariant v = readValue(r);
            if (v.metaType().id() != QMetaType::LongLong)
                throw DeltaFormError{QStringLiteral("delta row number must be an integer")};
            row.row = v.toLongLong();
        } else if (key == u"old") {
            row.oldValues = readValues(r);
        } else if (key == u"new") {
            row.newValues = readValues(r);
        } else if (key == u"changed") {
            readArray(r, [&] {
                if (r.type() != QCborStreamReader::SimpleType)
                    throw DeltaFormError{QStringLiteral("changed flags must be bools")};
                row.changed.append(r.toSimpleType() == QCborSimpleType::True);
                skip(r);
            });
        } else {
            skip(r);
        }
    }
    check(r);
    if (!r.leaveContainer()) throw StreamError{r.lastError().toString()};
    if (!kindSeen) throw DeltaFormError{QStringLiteral("delta row without kind")};
    return row;
}

remote::Delta readDelta(QCborStreamReader& r)
{
    remote::Delta d;
    if (!r.enterContainer()) throw StreamError{r.lastError().toString()};
    while (r.lastError() == QCborError::NoError && r.hasNext()) {
        if (!r.isString()) throw DeltaFormError{QStringLiteral("delta keys must be text")};
        const QString key = readString(r);
        if (key == u"fields") {
            readArray(r, [&] {
                if (!r.isString()) throw DeltaFormError{QStringLiteral("delta field names must be text")};
                d.fields.append(readString(r));
            });
        } else if (key == u"rows") {
            readArray(r, [&] { d.rows.append(readRow(r)); });
        } else {
            skip(r);
        }
    }
    check(r);
    if (!r.leaveContainer()) throw StreamError{r.lastError().toString()};
    const qsizetype width = d.fields.size();
    for (const remote::DeltaRow& row : d.rows) {
        const bool ok = (row.kind == remote::DeltaKind::Insert || row.oldValues.size() == width) &&
                        (row.kind == remote::DeltaKind::Delete || row.newValues.size() == width) &&
                        (row.kind != remote::DeltaKind::Modify || row.changed.size() == width);
        if (!ok) throw DeltaFormError{QStringLiteral("delta row of wrong width")};
    }
    return d;
}

} // namespace

bool RequestReader::parse(const QByteArray& body, Request* out, QString* error)
{
    *out = Request();
    QCborStreamReader r(body);
    try {
        if (!r.isMap()) {
            *error = r.lastError() != QCborError::NoError ? r.lastError().toString()
                                                          : QStringLiteral("frame is not a CBOR map");
            return false;
        }
        if (!r.enterContainer()) throw StreamError{r.lastError().toString()};
        while (r.lastError() == QCborError::NoError && r.hasNext()) {
            const QCborValue key = QCborValue::fromCbor(r);
            check(r);
            if (key.isString() && key.toString() == u"delta" && r.isMap()) {
                try {
                    out->delta = readDelta(r);
                } catch (const DeltaFormError& e) {
                    out->deltaError = e.message;
                    // The rest of the delta is skipped; the reply says what was wrong.
                    while (r.lastError() == QCborError::NoError && r.containerDepth() > 1) {
                        if (r.hasNext())
                            skip(r);
                        else if (!r.leaveContainer())
                            break;
                    }
                    check(r);
                }
                continue;
            }
            const QCborValue value = QCborValue::fromCbor(r);
            check(r);
            out->map.insert(key, value);
        }
        check(r);
        if (!r.leaveContainer()) throw StreamError{r.lastError().toString()};
    } catch (const StreamError& e) {
        *error = QStringLiteral("frame is not CBOR: %1").arg(e.message);
        return false;
    }
    return true;
}

RequestReader::Result RequestReader::next(Request* out, QString* error)
{
    if (m_buffer.size() < 4) return Result::NeedMore;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    if (length == 0 || length > m_max) {
        *error = QStringLiteral("frame length %1 outside 1..%2").arg(length).arg(m_max);
        return Result::Error;
    }
    if (quint64(m_buffer.size()) < quint64(length) + 4) return Result::NeedMore;
    const QByteArray body = m_buffer.mid(4, length);
    m_buffer.remove(0, qsizetype(length) + 4);
    return parse(body, out, error) ? Result::Frame : Result::Error;
}

} // namespace fennaro::appserver
