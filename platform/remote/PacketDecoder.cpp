#include "PacketDecoder.h"

#include "Wire.h"

#include <QCborStreamReader>
#include <QCborValue>
#include <QDateTime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <limits>

namespace fennaro::remote {
namespace {

class Decoder {
public:
    explicit Decoder(QByteArrayView body) : m_reader(body.data(), body.size()) {}

    bool run(QCborMap* reply, QList<QVariantList>* rows, QString* error)
    {
        if (m_reader.type() != QCborStreamReader::Map) return fail(error, QStringLiteral("frame is not a CBOR map"));
        m_reader.enterContainer();
        while (m_reader.lastError() == QCborError::NoError && m_reader.hasNext()) {
            const QString key = readKey();
            if (key == u"packet" && m_reader.type() == QCborStreamReader::Map) {
                reply->insert(key, readPacket(rows));
            } else {
                reply->insert(key, QCborValue::fromCbor(m_reader));
            }
        }
        if (m_reader.lastError() == QCborError::NoError) m_reader.leaveContainer();
        if (m_reader.lastError() != QCborError::NoError || !m_ok)
            return fail(error, QStringLiteral("frame is not CBOR: %1").arg(m_reader.lastError().toString()));
        return true;
    }

private:
    bool fail(QString* error, const QString& message)
    {
        if (error) *error = message;
        return false;
    }

    QString readKey()
    {
        if (m_reader.type() != QCborStreamReader::String) {
            // A map key of another kind is read and kept as its text form.
            return QCborValue::fromCbor(m_reader).toVariant().toString();
        }
        return readString();
    }

    QString readString()
    {
        // The common case, one chunk of known length: its bytes are checked and
        // converted in one go, cheaper than the reader's own string decoding.
        if (m_reader.isLengthKnown() && m_reader.length() <= kShortText) {
            const qsizetype n = qsizetype(m_reader.length());
            if (m_text.size() < n + 1) m_text.resize(n + 1);
            qsizetype size = 0;
            auto r = m_reader.readStringChunk(m_text.data(), n);
            while (r.status == QCborStreamReader::Ok && size + r.data <= n) {
                size += r.data;
                r = m_reader.readStringChunk(m_text.data() + size, n - size);
            }
            const QByteArrayView utf8(m_text.constData(), size);
            if (r.status == QCborStreamReader::EndOfString && size == n && utf8.isValidUtf8())
                return QString::fromUtf8(utf8);
            m_ok = false;
            return QString();
        }
        auto r = m_reader.readString();
        QString s;
        if (r.status == QCborStreamReader::Ok) {
            s = std::move(r.data);
            r = m_reader.readString();
        }
        while (r.status == QCborStreamReader::Ok) {
            s += r.data;
            r = m_reader.readString();
        }
        if (r.status == QCborStreamReader::Error) m_ok = false;
        return s;
    }

    QByteArray readBytes()
    {
        QByteArray b;
        auto r = m_reader.readByteArray();
        while (r.status == QCborStreamReader::Ok) {
            b += r.data;
            r = m_reader.readByteArray();
        }
        if (r.status == QCborStreamReader::Error) m_ok = false;
        return b;
    }

    QCborMap readPacket(QList<QVariantList>* rows)
    {
        QCborMap packet;
        m_reader.enterContainer();
        while (m_ok && m_reader.lastError() == QCborError::NoError && m_reader.hasNext()) {
            const QString key = readKey();
            if (key == u"rows" && m_reader.type() == QCborStreamReader::Array) readRows(rows);
            else packet.insert(key, QCborValue::fromCbor(m_reader));
        }
        if (m_reader.lastError() == QCborError::NoError) m_reader.leaveContainer();
        return packet;
    }

    void readRows(QList<QVariantList>* rows)
    {
        if (m_reader.isLengthKnown()) rows->reserve(qsizetype(m_reader.length()));
        m_reader.enterContainer();
        while (m_ok && m_reader.lastError() == QCborError::NoError && m_reader.hasNext()) {
            if (m_reader.type() != QCborStreamReader::Array) {
                m_ok = false;
                return;
            }
            QVariantList row;
            if (m_reader.isLengthKnown()) row.reserve(qsizetype(m_reader.length()));
            m_reader.enterContainer();
            while (m_ok && m_reader.lastError() == QCborError::NoError && m_reader.hasNext()) row.append(readValue());
            if (m_reader.lastError() == QCborError::NoError) m_reader.leaveContainer();
            rows->append(std::move(row));
        }
        if (m_reader.lastError() == QCborError::NoError) m_reader.leaveContainer();
    }

    // The same values fromCbor(QCborValue) gives, without the tree.
    QVariant readValue()
    {
        switch (m_reader.type()) {
        case QCborStreamReader::UnsignedInteger: {
            const quint64 v = m_reader.toUnsignedInteger();
            m_reader.next();
            if (v > quint64(std::numeric_limits<qint64>::max())) return QVariant(double(v));
            return QVariant(qint64(v));
        }
        case QCborStreamReader::NegativeInteger: {
            const quint64 magnitude = quint64(m_reader.toNegativeInteger());
            m_reader.next();
            if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1) return QVariant(-double(magnitude));
            return QVariant(qint64(-qint64(magnitude - 1) - 1));
        }
        case QCborStreamReader::String: return QVariant(readString());
        case QCborStreamReader::ByteArray: return QVariant(readBytes());
        case QCborStreamReader::Float16: {
            const double v = double(m_reader.toFloat16());
            m_reader.next();
            return QVariant(v);
        }
        case QCborStreamReader::Float: {
            const double v = double(m_reader.toFloat());
            m_reader.next();
            return QVariant(v);
        }
        case QCborStreamReader::Double: {
            const double v = m_reader.toDouble();
            m_reader.next();
            return QVariant(v);
        }
        case QCborStreamReader::SimpleType: {
            const QCborSimpleType t = m_reader.toSimpleType();
            m_reader.next();
            if (t == QCborSimpleType::False) return QVariant(false);
            if (t == QCborSimpleType::True) return QVariant(true);
            return QVariant();
        }
        case QCborStreamReader::Tag: {
            if (m_reader.toTag() == QCborKnownTags::DateTimeString) {
                m_reader.next();
                if (m_reader.type() == QCborStreamReader::String) {
                    const QDateTime dt = dateTime();
                    return dt.isValid() ? QVariant(dt) : QVariant();
                }
            }
            // Anything else as the tree reader would have it.
            return fromCbor(QCborValue::fromCbor(m_reader));
        }
        default: return fromCbor(QCborValue::fromCbor(m_reader));
        }
    }

    // Dates repeat a lot down a column: parse each text once, and look it up
    // without making a string of it.
    QDateTime dateTime()
    {
        char text[64];
        qsizetype size = 0;
        if (m_reader.isLengthKnown() && m_reader.length() < sizeof(text)) {
            auto r = m_reader.readStringChunk(text, sizeof(text));
            while (r.status == QCborStreamReader::Ok) {
                size += r.data;
                r = m_reader.readStringChunk(text + size, qsizetype(sizeof(text)) - size);
            }
            if (r.status == QCborStreamReader::Error) {
                m_ok = false;
                return QDateTime();
            }
        } else {
            // Longer than any date text: parsed as it stands.
            return QDateTime::fromString(readString(), Qt::ISODateWithMs);
        }
        const std::string_view key(text, size_t(size));
        auto it = m_dates.find(key);
        if (it != m_dates.end()) return it->second;
        if (m_dates.size() > 8192) m_dates.clear();
        const QDateTime dt = QDateTime::fromString(QString::fromUtf8(text, size), Qt::ISODateWithMs);
        m_dates.emplace(std::string(key), dt);
        return dt;
    }

    static constexpr quint64 kShortText = 1 << 16;
    QCborStreamReader m_reader;
    QByteArray m_text; // the bytes of the text being read
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, QDateTime, TextHash, std::equal_to<>> m_dates;
    bool m_ok = true;
};

} // namespace

bool decodeReplyWithRows(QByteArrayView body, QCborMap* reply, QList<QVariantList>* rows, QString* error)
{
    return Decoder(body).run(reply, rows, error);
}

} // namespace fennaro::remote
