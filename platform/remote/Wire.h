#pragma once
// Framing and value coding of the one socket protocol between the client and
// the application server: a 4-byte big-endian length, then one CBOR map.
// docs/protocol.md describes the maps.

#include <QByteArray>
#include <QByteArrayView>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QString>
#include <QVariant>

namespace fennaro::remote {

// Largest frame either side accepts; a bigger announced length closes the connection.
constexpr quint32 kMaxFrameBytes = 64u * 1024u * 1024u;

// The error kinds a reply can carry; the client maps them onto its exception classes.
enum class ErrorKind { None, Socket, ServerMethod, Database, Protocol };
QString errorKindName(ErrorKind kind);
ErrorKind errorKindFromName(const QString& name);

// Values on the wire: null, bool, integer, double, string, date-time, bytes.
// Anything else is refused rather than silently turned into text.
QCborValue toCbor(const QVariant& value);
// The same value written straight to a stream (no CBOR tree is built).
void writeCbor(QCborStreamWriter& writer, const QVariant& value);
QVariant fromCbor(const QCborValue& value);
bool isWireType(const QVariant& value);

QByteArray encodeFrame(const QCborMap& message);

// Incremental reader for a byte stream: feed what the socket gave, take frames out.
class FrameReader {
public:
    explicit FrameReader(quint32 maxFrameBytes = kMaxFrameBytes) : m_max(maxFrameBytes) {}

    enum class Result { NeedMore, Frame, Error };

    void append(const QByteArray& bytes);
    // Frame: *out holds the next message. Error: the stream is unusable (too long,
    // not CBOR, not a map); *error says why and the caller drops the connection.
    Result next(QCborMap* out, QString* error);
    // As next, but hands out the frame's body undecoded (the caller decodes it).
    Result nextBody(QByteArray* body, QString* error);
    // As nextBody without copying: *body views the frame inside the reader and
    // stays valid until the next call of a member of this reader.
    Result nextBodyView(QByteArrayView* body, QString* error);
    qsizetype buffered() const { return m_buffer.size() - m_consumed; }

private:
    quint32 m_max;
    void dropConsumed();
    QByteArray m_buffer;
    qsizetype m_consumed = 0; // bytes of a frame handed out as a view, dropped on the next call
};

} // namespace fennaro::remote
