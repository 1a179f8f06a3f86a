/*
 * Turns each whole frame body from the connection into a Request. next takes one body at a time
 * from the frame reader and hands it to parse, which walks the top-level CBOR map key by key. A
 * "delta" key whose value is a map is decoded straight from the stream into a Delta; every other
 * pair is kept as a plain CBOR value.
 */
#include "RequestReader.h"

#include "Codec.h"

#include <QCborStreamReader>

namespace fennaro::appserver {

// The output is reset first, so a failed parse never leaves values from an earlier frame behind.
// Any stream error, a top level that is not a map, or a Broken delta makes the call return false
// and sets the error text.
bool RequestReader::parse(QByteArrayView body, Request* out, QString* error)
{
    *out = Request();
    QCborStreamReader r(body.data(), body.size());
    auto broken = [&](const QString& why) {
        *error = QStringLiteral("frame is not CBOR: %1").arg(why);
        return false;
    };
    if (!r.isMap()) {
        *error =
            r.lastError() != QCborError::NoError ? r.lastError().toString() : QStringLiteral("frame is not a CBOR map");
        return false;
    }
    if (!r.enterContainer()) return broken(r.lastError().toString());
    while (r.lastError() == QCborError::NoError && r.hasNext()) {
        const QCborValue key = QCborValue::fromCbor(r);
        if (r.lastError() != QCborError::NoError) return broken(r.lastError().toString());
        // A "delta" whose value is not a map is not taken here; it falls through and is stored in
        // the map like any other key.
        if (key.isString() && key.toString() == remote::key::delta && r.isMap()) {
            remote::Delta delta;
            QString why;
            // A Refused delta does not end the parse: its reason is kept in deltaError and the
            // remaining keys are still read. Only Broken abandons the frame.
            switch (remote::readDelta(r, &delta, &why, true)) {
            case remote::DeltaRead::Ok:
                out->delta = std::move(delta);
                break;
            case remote::DeltaRead::Refused:
                out->deltaError = why;
                break;
            case remote::DeltaRead::Broken:
                return broken(why);
            }
            continue;
        }
        const QCborValue value = QCborValue::fromCbor(r);
        if (r.lastError() != QCborError::NoError) return broken(r.lastError().toString());
        out->map.insert(key, value);
    }
    if (r.lastError() != QCborError::NoError) return broken(r.lastError().toString());
    if (!r.leaveContainer()) return broken(r.lastError().toString());
    return true;
}

// Gives NeedMore until a whole frame body is buffered. Error covers both a bad frame from the
// frame reader and a body that parse rejects.
RequestReader::Result RequestReader::next(Request* out, QString* error)
{
    QByteArrayView body;
    switch (m_frames.nextBodyView(&body, error)) {
    case remote::FrameReader::Result::NeedMore:
        return Result::NeedMore;
    case remote::FrameReader::Result::Error:
        return Result::Error;
    case remote::FrameReader::Result::Frame:
        break;
    }
    return parse(body, out, error) ? Result::Frame : Result::Error;
}

} // namespace fennaro::appserver
