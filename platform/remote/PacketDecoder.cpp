#include "PacketDecoder.h"

#include "Wire.h"

#include <QCborStreamReader>
#include <QCborValue>
#include <QDateTime>
#include <QtEndian>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

namespace fennaro::remote {
namespace {

// Dates repeat a lot down a column: each text is parsed once.
class DateCache {
public:
    QDateTime get(std::string_view text)
    {
        auto it = m_dates.find(text);
        if (it != m_dates.end()) return it->second;
        if (m_dates.size() > 8192) m_dates.clear();
        const QDateTime dt =
            QDateTime::fromString(QString::fromUtf8(text.data(), qsizetype(text.size())), Qt::ISODateWithMs);
        m_dates.emplace(std::string(text), dt);
        return dt;
    }

private:
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, QDateTime, TextHash, std::equal_to<>> m_dates;
};

// Reads the usual reply straight from its bytes: definite texts, the value
// kinds rows carry, nothing unusual. Anything else (and anything malformed)
// makes it give up, and the stream reader below decodes the frame instead,
// with its own results and errors.
class FastDecoder {
public:
    explicit FastDecoder(QByteArrayView body)
        : m_p(reinterpret_cast<const quint8*>(body.data())), m_end(m_p + body.size())
    {
    }

    bool run(QCborMap* reply, QList<QVariantList>* rows)
    {
        qsizetype pairs = 0;
        if (!mapHeader(&pairs)) return false;
        for (qsizetype i = 0; pairs < 0 || i < pairs; ++i) {
            if (pairs < 0 && atBreak()) break;
            QString key;
            if (!text(&key)) return false;
            if (key == u"packet" && m_p < m_end && (*m_p >> 5) == 5) {
                QCborMap packet;
                if (!readPacket(&packet, rows)) return false;
                reply->insert(key, packet);
            } else {
                QCborValue v;
                if (!value(&v)) return false;
                reply->insert(key, v);
            }
        }
        return true;
    }

private:
    // The header of the item at m_p: major type and argument; indefinite gives -1 as argument.
    bool head(int* major, qint64* arg, quint64* raw = nullptr)
    {
        if (m_p >= m_end) return false;
        const quint8 ib = *m_p++;
        *major = ib >> 5;
        const int ai = ib & 31;
        quint64 v = 0;
        if (ai < 24) {
            v = quint64(ai);
        } else if (ai <= 27) {
            const int n = 1 << (ai - 24);
            if (m_end - m_p < n) return false;
            for (int i = 0; i < n; ++i)
                v = (v << 8) | m_p[i];
            m_p += n;
        } else if (ai == 31 && (*major == 2 || *major == 3 || *major == 4 || *major == 5)) {
            *arg = -1;
            if (raw) *raw = 0;
            return true;
        } else {
            return false;
        }
        if (raw) *raw = v;
        if (*major != 0 && *major != 1 && *major != 7 && v > quint64(std::numeric_limits<qint64>::max() / 2))
            return false;
        *arg = qint64(v & 0x7fffffffffffffffULL);
        return true;
    }

    bool atBreak()
    {
        if (m_p < m_end && *m_p == 0xff) {
            ++m_p;
            return true;
        }
        return false;
    }

    bool mapHeader(qsizetype* pairs)
    {
        int major;
        qint64 n;
        if (!head(&major, &n) || major != 5) return false;
        *pairs = qsizetype(n);
        return true;
    }

    bool textBytes(const char** data, qsizetype* size)
    {
        int major;
        qint64 n;
        if (!head(&major, &n) || major != 3 || n < 0 || m_end - m_p < n) return false;
        *data = reinterpret_cast<const char*>(m_p);
        *size = qsizetype(n);
        m_p += n;
        return QByteArrayView(*data, *size).isValidUtf8();
    }

    bool text(QString* out)
    {
        const char* d;
        qsizetype n;
        if (!textBytes(&d, &n)) return false;
        *out = QString::fromUtf8(d, n);
        return true;
    }

    // Past one whole item, well-formed as far as its framing goes.
    bool skip(int depth = 0)
    {
        if (depth > 64) return false;
        int major;
        qint64 n;
        if (!head(&major, &n)) return false;
        switch (major) {
        case 0:
        case 1:
            return true;
        case 2:
        case 3:
            if (n < 0 || m_end - m_p < n) return false;
            m_p += n;
            return true;
        case 4:
        case 5: {
            const qint64 items = n < 0 ? -1 : (major == 5 ? 2 * n : n);
            for (qint64 i = 0; items < 0 || i < items; ++i) {
                if (items < 0 && atBreak()) return true;
                if (!skip(depth + 1)) return false;
            }
            return true;
        }
        case 6:
            return skip(depth + 1);
        default:
            return true; // simple values and floats (head() refused a lone break)
        }
    }

    // Any other value: as the tree reader reads it from exactly its bytes.
    bool value(QCborValue* out)
    {
        const quint8* start = m_p;
        if (!skip()) return false;
        QCborParserError err;
        *out = QCborValue::fromCbor(
            QByteArray::fromRawData(reinterpret_cast<const char*>(start), qsizetype(m_p - start)), &err);
        return err.error == QCborError::NoError;
    }

    bool readPacket(QCborMap* packet, QList<QVariantList>* rows)
    {
        qsizetype pairs = 0;
        if (!mapHeader(&pairs)) return false;
        for (qsizetype i = 0; pairs < 0 || i < pairs; ++i) {
            if (pairs < 0 && atBreak()) break;
            QString key;
            if (!text(&key)) return false;
            if (key == u"rows" && m_p < m_end && (*m_p >> 5) == 4) {
                if (!readRows(rows)) return false;
            } else {
                QCborValue v;
                if (!value(&v)) return false;
                packet->insert(key, v);
            }
        }
        return true;
    }

    bool readRows(QList<QVariantList>* rows)
    {
        int major;
        qint64 n;
        if (!head(&major, &n)) return false;
        if (n > 0) rows->reserve(qsizetype(qMin<qint64>(n, m_end - m_p)));
        for (qint64 r = 0; n < 0 || r < n; ++r) {
            if (n < 0 && atBreak()) return true;
            qint64 width;
            if (!head(&major, &width) || major != 4) return false;
            QVariantList row;
            if (width > 0) row.reserve(qsizetype(qMin<qint64>(width, m_end - m_p)));
            for (qint64 i = 0; width < 0 || i < width; ++i) {
                if (width < 0 && atBreak()) break;
                QVariant v;
                if (!rowValue(&v)) return false;
                row.append(std::move(v));
            }
            rows->append(std::move(row));
        }
        return true;
    }

    // The same values fromCbor(QCborValue) gives for the kinds rows carry.
    bool rowValue(QVariant* out)
    {
        if (m_p >= m_end) return false;
        const quint8 ib = *m_p;
        if ((ib >> 5) == 7) {
            ++m_p;
            switch (ib) {
            case 0xf4:
                *out = QVariant(false);
                return true;
            case 0xf5:
                *out = QVariant(true);
                return true;
            case 0xf6:
            case 0xf7:
                *out = QVariant();
                return true;
            case 0xfa: {
                if (m_end - m_p < 4) return false;
                const quint32 bits = qFromBigEndian<quint32>(m_p);
                float f;
                std::memcpy(&f, &bits, sizeof f);
                m_p += 4;
                *out = QVariant(double(f));
                return true;
            }
            case 0xfb: {
                if (m_end - m_p < 8) return false;
                const quint64 bits = qFromBigEndian<quint64>(m_p);
                double d;
                std::memcpy(&d, &bits, sizeof d);
                m_p += 8;
                *out = QVariant(d);
                return true;
            }
            default:
                return false;
            }
        }
        int major;
        qint64 n;
        quint64 raw = 0;
        switch (ib >> 5) {
        case 0:
            if (!head(&major, &n, &raw)) return false;
            *out = raw > quint64(std::numeric_limits<qint64>::max()) ? QVariant(double(raw)) : QVariant(qint64(raw));
            return true;
        case 1: {
            if (!head(&major, &n, &raw)) return false;
            const quint64 magnitude = raw + 1;
            if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
                *out = QVariant(-double(magnitude));
            else
                *out = QVariant(qint64(-qint64(magnitude - 1) - 1));
            return true;
        }
        case 2:
            if (!head(&major, &n) || n < 0 || m_end - m_p < n) return false;
            *out = QVariant(QByteArray(reinterpret_cast<const char*>(m_p), qsizetype(n)));
            m_p += n;
            return true;
        case 3: {
            QString s;
            if (!text(&s)) return false;
            *out = QVariant(std::move(s));
            return true;
        }
        case 6: {
            if (ib != 0xc0) return false; // a date-time text; other tags go the general way
            ++m_p;
            const char* d;
            qsizetype size;
            if (!textBytes(&d, &size)) return false;
            const QDateTime dt = size < 64 ? m_dates.get(std::string_view(d, size_t(size)))
                                           : QDateTime::fromString(QString::fromUtf8(d, size), Qt::ISODateWithMs);
            *out = dt.isValid() ? QVariant(dt) : QVariant();
            return true;
        }
        default:
            return false;
        }
    }

    const quint8* m_p;
    const quint8* m_end;
    DateCache m_dates;
};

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
            if (key == u"rows" && m_reader.type() == QCborStreamReader::Array)
                readRows(rows);
            else
                packet.insert(key, QCborValue::fromCbor(m_reader));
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
            while (m_ok && m_reader.lastError() == QCborError::NoError && m_reader.hasNext())
                row.append(readValue());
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
        case QCborStreamReader::String:
            return QVariant(readString());
        case QCborStreamReader::ByteArray:
            return QVariant(readBytes());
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
        default:
            return fromCbor(QCborValue::fromCbor(m_reader));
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
    if (FastDecoder(body).run(reply, rows)) return true;
    *reply = QCborMap();
    rows->clear();
    return Decoder(body).run(reply, rows, error);
}

} // namespace fennaro::remote
