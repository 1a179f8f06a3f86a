#pragma once
// Reads request frames (4-byte big-endian length, one CBOR map) from a
// connection's byte stream. The delta of an apply is read straight from the
// stream into a Delta: an apply of many rows is the biggest request there is,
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
    explicit RequestReader(quint32 maxFrameBytes = remote::kMaxFrameBytes) : m_max(maxFrameBytes) {}

    enum class Result { NeedMore, Frame, Error };
    void append(const QByteArray& bytes) { m_buffer.append(bytes); }
    // Error: the stream cannot be read on (bad length, not CBOR, not a map).
    Result next(Request* out, QString* error);

    // One frame body, for tests.
    static bool parse(const QByteArray& body, Request* out, QString* error);

private:
    quint32 m_max;
    QByteArray m_buffer;
};

} // namespace fennaro::appserver
