#pragma once
// Framing and value coding of the one socket protocol between the client and
// the application server: a 4-byte big-endian length, then one CBOR map.
// docs/protocol.md describes the maps.

#include <QByteArray>
#include <QByteArrayView>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace fennaro::remote {

// Largest frame either side accepts; a bigger announced length closes the connection.
constexpr quint32 kMaxFrameBytes = 64u * 1024u * 1024u;
constexpr qsizetype kFrameHeadBytes = 4;

// The key names of the maps of docs/protocol.md, for both ends.
namespace key {
inline const QString id = QStringLiteral("id"), op = QStringLiteral("op"), module = QStringLiteral("module"),
                     ok = QStringLiteral("ok"), error = QStringLiteral("error"), kind = QStringLiteral("kind"),
                     message = QStringLiteral("message"), code = QStringLiteral("code"),
                     provider = QStringLiteral("provider"), command = QStringLiteral("command"),
                     params = QStringLiteral("params"), packet = QStringLiteral("packet"),
                     cursor = QStringLiteral("cursor"), delta = QStringLiteral("delta"),
                     maxErrors = QStringLiteral("maxErrors"), method = QStringLiteral("method"),
                     args = QStringLiteral("args"), result = QStringLiteral("result"),
                     rowsAffected = QStringLiteral("rowsAffected"), name = QStringLiteral("name"),
                     type = QStringLiteral("type"), size = QStringLiteral("size"), flags = QStringLiteral("flags"),
                     dir = QStringLiteral("dir"), value = QStringLiteral("value"), fields = QStringLiteral("fields"),
                     rows = QStringLiteral("rows"), eof = QStringLiteral("eof"), row = QStringLiteral("row"),
                     oldValues = QStringLiteral("old"), newValues = QStringLiteral("new"),
                     changed = QStringLiteral("changed"), errorCount = QStringLiteral("errorCount"),
                     errors = QStringLiteral("errors"), keys = QStringLiteral("keys"), field = QStringLiteral("field"),
                     current = QStringLiteral("current"), token = QStringLiteral("token");
} // namespace key

// The frame head: the body's length, big-endian, in the 4 bytes at `at`.
void putFrameLength(char* at, qsizetype bodyBytes);
// A frame of the body written by the caller after the head's room: `frame`
// holds the 4 bytes of room, then the body; the head is filled in.
void finishFrame(QByteArray& frame);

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
// The text a date-time travels as under tag 0 (the ISO form with milliseconds);
// null for one that travels otherwise (invalid, or in a named time zone).
QString wireDateTimeText(const QDateTime& dt);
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
    // The limit may change between frames (the server allows more after login).
    void setMaxFrameBytes(quint32 max) { m_max = max; }
    quint32 maxFrameBytes() const { return m_max; }
    // True while part of a frame is buffered (a frame that never completes is timed out).
    bool inFrame() const { return buffered() > 0; }

private:
    // Length of the next whole frame's body, or a Result other than Frame.
    Result head(quint32* length, QString* error);
    quint32 m_max;
    void dropConsumed();
    QByteArray m_buffer;
    qsizetype m_consumed = 0; // bytes of a frame handed out as a view, dropped on the next call
};

} // namespace fennaro::remote
