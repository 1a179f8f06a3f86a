#include "PacketWriter.h"

#include "Database.h"
#include "Wire.h"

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
    default: break;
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

} // namespace

QByteArray encodePacket(const QList<remote::FieldDesc>& fields, const QList<QVariantList>& rows, qsizetype from,
                        qsizetype count, bool eof, qint64 cursor, const QList<remote::ParamValue>& outParams)
{
    QByteArray out;
    out.reserve(int(qMin<qsizetype>(count, 1'000'000)) * 16 * qMax<qsizetype>(1, fields.size()) + 256);
    {
        QCborStreamWriter w(&out);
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
    for (const remote::FieldDesc& f : fields) remote::toCbor(f).toCborValue().toCbor(w);
    w.endArray();
    w.append(QLatin1StringView("rows"));
    w.startArray(quint64(count));
    const qsizetype width = fields.size();
    for (qsizetype r = from; r < from + count; ++r) {
        const QVariantList& row = rows.at(r);
        w.startArray(quint64(width));
        for (qsizetype i = 0; i < width; ++i) writeValue(w, i < row.size() ? row.at(i) : QVariant(), fields.at(i).type);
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

QByteArray encodeReply(const QCborMap& reply, const QString& extraKey, const QByteArray& extraValue)
{
    const bool extra = !extraKey.isEmpty();
    const qsizetype pairs = reply.size() + (extra ? 1 : 0);
    Q_ASSERT(pairs < 24);
    // A definite-length map: its header, then key and value of every pair, the ready value last.
    QByteArray out(1, char(0xA0 | quint8(pairs)));
    for (auto it = reply.constBegin(); it != reply.constEnd(); ++it) {
        out.append(it.key().toCbor());
        out.append(it.value().toCbor());
    }
    if (extra) {
        out.append(QCborValue(extraKey).toCbor());
        out.append(extraValue);
    }
    return out;
}

} // namespace fennaro::appserver
