#pragma once
// Reads request frames from a connection's byte stream, through the wire's own
// frame reader. The delta of an apply is read straight from the stream into a
// Delta (remote/Codec): an apply of many rows is the biggest request there is,
// and its date-times are kept in the text form SQLite stores instead of being
// parsed into QDateTime and printed again.

#include "Provider.h"
#include "Wire.h"

#include <QByteArray>
#include <QCborMap>
#include <QString>
#include <optional>

namespace fennaro::appserver {

struct Request {
    QCborMap map;                       // every key but a well-formed "delta"
    std::optional<remote::Delta> delta; // "delta" when it was a map of the right form
    QString deltaError;                 // why a "delta" map was refused (answered with a protocol error)
};

class RequestReader {
public:
    explicit RequestReader(quint32 maxFrameBytes = remote::kMaxFrameBytes) : m_frames(maxFrameBytes) {}

    enum class Result { NeedMore, Frame, Error };
    void append(const QByteArray& bytes) { m_frames.append(bytes); }
    // Error: the stream cannot be read on (bad length, not CBOR, not a map).
    Result next(Request* out, QString* error);

    void setMaxFrameBytes(quint32 max) { m_frames.setMaxFrameBytes(max); }
    // Bytes of a frame not yet whole.
    qsizetype buffered() const { return m_frames.buffered(); }

    // One frame body, for tests.
    static bool parse(QByteArrayView body, Request* out, QString* error);

private:
    remote::FrameReader m_frames;
};

} // namespace fennaro::appserver
