/*
 * Decodes a reply frame in one pass over its bytes and keeps the rows of the packet out of any
 * CBOR tree. decodeReplyWithRows runs FastDecoder over the body: run reads the top map, readPacket
 * the packet map inside it, readRows the rows array and rowValue each value. Other items are
 * bounded by skip and then handed to QCborValue::fromCbor. The decoder reads straight out of the
 * body, so the body's bytes must live as long as the decoder does. One DateCache serves the whole
 * reply, so each date-time text is parsed once.
 */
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
        // A lookup with a string_view needs no std::string, because the transparent hash and
        // std::equal_to<> allow a mixed-type find.
        auto it = m_dates.find(text);
        if (it != m_dates.end()) return it->second;
        // Past 8192 texts the cache is emptied whole, which bounds its memory; texts that fail to
        // parse are cached too.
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

// Reads a reply straight from its bytes. Every length is checked against the
// bytes that are left before anything is read or reserved, and anything
// malformed makes the whole reply refused: a damaged reply is a protocol
// error, never a crash nor an allocation of what it merely announces.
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
            // An indefinite map ends at its break, and that break must also be the last byte of
            // the body.
            if (pairs < 0 && atBreak()) return m_p == m_end;
            QString key;
            if (!text(&key)) return false;
            // Only a "packet" whose value is a map (major type 5) takes the row path; any other
            // form is read as a plain value.
            if (key == u"packet" && m_p < m_end && (*m_p >> 5) == 5) {
                QCborMap packet;
                if (!readPacket(&packet, rows)) return false;
                reply->insert(key, packet);
            } else {
                QCborValue v;
                if (!value(&v)) return false;
                // insert replaces an existing entry, so a repeated key keeps its last value.
                reply->insert(key, v);
            }
        }
        // Bytes left over after the map make the whole reply refused.
        return m_p == m_end;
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
            // Additional info 24 to 27 means 1, 2, 4 or 8 big-endian bytes follow.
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
            // The reserved values 28 to 30 are refused, and so is indefinite length on any other
            // type; this includes a lone break (0xff).
            return false;
        }
        if (raw) *raw = v;
        // Lengths and counts above half of qint64's max are refused, so doubling a map's pair
        // count in skip cannot overflow.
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
        // data points into the body itself and nothing is copied; invalid UTF-8 makes the text
        // refused.
        return QByteArrayView(*data, *size).isValidUtf8();
    }

    bool text(QString* out)
    {
        if (m_p < m_end && *m_p == 0x7f) return chunkedText(out);
        const char* d;
        qsizetype n;
        if (!textBytes(&d, &n)) return false;
        *out = QString::fromUtf8(d, n);
        return true;
    }

    // A text in chunks (indefinite length): each chunk a whole text of its own.
    bool chunkedText(QString* out)
    {
        ++m_p;
        QByteArray utf8;
        while (!atBreak()) {
            const char* d;
            qsizetype n;
            // A nested indefinite chunk is refused, and each chunk is checked as UTF-8 on its own,
            // so a character split over two chunks makes the reply refused.
            if (m_p >= m_end || *m_p == 0x7f || !textBytes(&d, &n)) return false;
            utf8.append(d, n);
        }
        *out = QString::fromUtf8(utf8);
        return true;
    }

    // Past one whole item, well-formed as far as its framing goes.
    bool skip(int depth = 0)
    {
        // The depth limit keeps deeply nested arrays, maps or tags from exhausting the stack.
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
            if (n < 0) {
                // Chunks of the same kind, each of definite length, up to a break.
                while (!atBreak()) {
                    int chunkMajor;
                    qint64 size;
                    if (!head(&chunkMajor, &size) || chunkMajor != major || size < 0 || m_end - m_p < size)
                        return false;
                    m_p += size;
                }
                return true;
            }
            if (m_end - m_p < n) return false;
            m_p += n;
            return true;
        case 4:
        case 5: {
            // A map holds two items per pair; e.g. 3 pairs are 6 items.
            const qint64 items = n < 0 ? -1 : (major == 5 ? 2 * n : n);
            for (qint64 i = 0; items < 0 || i < items; ++i) {
                if (items < 0 && atBreak()) return true;
                if (!skip(depth + 1)) return false;
            }
            return true;
        }
        case 6:
            // A tag is followed by exactly one item.
            return skip(depth + 1);
        default:
            return true; // simple values and floats (head() refused a lone break)
        }
    }

    // A row value of a rarer form: its item read whole, then typed as fromCbor types it.
    bool general(QVariant* out)
    {
        QCborValue v;
        if (!value(&v)) return false;
        *out = fromCbor(v);
        return true;
    }

    // Any other value: as the tree reader reads it from exactly its bytes.
    bool value(QCborValue* out)
    {
        const quint8* start = m_p;
        // skip finds where the item ends and checks its framing, so fromCbor gets exactly the
        // item's bytes, wrapped without copying.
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
            // A "rows" that is not an array goes into the packet map like any other key.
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
        // The caller has already seen an array here, so the major type is not checked again.
        if (!head(&major, &n)) return false;
        // Each row takes at least one byte, so the reservation is capped by the bytes left: a
        // header announcing a billion rows with 100 bytes left reserves 100.
        if (n > 0) rows->reserve(qsizetype(qMin<qint64>(n, m_end - m_p)));
        for (qint64 r = 0; n < 0 || r < n; ++r) {
            if (n < 0 && atBreak()) return true;
            qint64 width;
            // Each row must itself be an array, of definite or indefinite length.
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
            // These are CBOR's simple values false, true, null and undefined; null and undefined
            // both give an invalid QVariant.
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
                // The big-endian bits are copied into the float with memcpy, and the single float
                // is widened to double.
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
                --m_p; // half floats and other simple values, as the tree reader reads them
                return general(out);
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
            // CBOR stores -1 - raw, so raw 0 is -1 and raw 2^63 - 1 is qint64's min. Larger
            // magnitudes become doubles, and the integer is formed as -(m - 1) - 1 so the min is
            // reached without an overflowing negation.
            const quint64 magnitude = raw + 1;
            if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
                *out = QVariant(-double(magnitude));
            else
                *out = QVariant(qint64(-qint64(magnitude - 1) - 1));
            return true;
        }
        case 2:
            // 0x5f opens a byte string in chunks, which is left to the general reader.
            if (ib == 0x5f) return general(out);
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
            if (ib != 0xc0) return general(out); // other tags as the tree reader reads them
            ++m_p;
            // The date-time tag: a valid date-time text is the date-time, anything else null.
            if (m_p >= m_end || (*m_p >> 5) != 3 || *m_p == 0x7f) {
                if (!skip()) return false;
                *out = QVariant();
                return true;
            }
            const char* d;
            qsizetype size;
            if (!textBytes(&d, &size)) return false;
            // Texts under 64 bytes go through the cache; longer ones are parsed directly and do
            // not fill it.
            const QDateTime dt = size < 64 ? m_dates.get(std::string_view(d, size_t(size)))
                                           : QDateTime::fromString(QString::fromUtf8(d, size), Qt::ISODateWithMs);
            *out = dt.isValid() ? QVariant(dt) : QVariant();
            return true;
        }
        default:
            return general(out); // a list or map in a row: no value of the wire's
        }
    }

    // The read cursor and the end of the body.
    const quint8* m_p;
    const quint8* m_end;
    DateCache m_dates;
};

} // namespace

bool decodeReplyWithRows(QByteArrayView body, QCborMap* reply, QList<QVariantList>* rows, QString* error)
{
    // On success the rows are appended to whatever *rows already held.
    if (FastDecoder(body).run(reply, rows)) return true;
    *reply = QCborMap();
    rows->clear();
    if (error) *error = QStringLiteral("frame is not a well-formed CBOR map");
    return false;
}

} // namespace fennaro::remote
