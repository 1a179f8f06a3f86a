#pragma once
// The coding of what is big on the wire, written once for both ends: the
// delta of an apply (the client writes it, the server reads it) and the data
// packet (the server writes it, the client reads it with PacketDecoder). Both
// go straight between the stream and our structures: no CBOR tree of many
// rows is built on either side.

#include "Provider.h"

#include <QByteArray>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QList>
#include <QString>
#include <QVariant>

namespace fennaro::remote {

// ---- delta ----
void writeDelta(QCborStreamWriter& w, const Delta& d);

enum class DeltaRead {
    Ok,
    Refused, // a readable delta of the wrong form: *error says why, the reader is past it
    Broken,  // the stream itself cannot be read on
};
// Reads the delta map at the reader. With keepLocalDateTimeText a local
// date-time ("yyyy-MM-ddTHH:mm:ss.zzz", the text SQLite keeps) stays that text
// instead of being parsed; other date-times become local QDateTimes.
DeltaRead readDelta(QCborStreamReader& r, Delta* out, QString* error, bool keepLocalDateTimeText = false);

// ---- data packet ----
// Writes a packet map into a byte array at its end, growing it in large steps.
// Rows are written value by value, typed by the packet's fields; callers that
// hold values in another form (SQLite columns) use the typed primitives.
class PacketEncoder {
public:
    // out: the packet goes after what it holds (room for a reply head).
    PacketEncoder(QByteArray& out, const QList<FieldDesc>& fields, bool withParams);
    ~PacketEncoder();

    // A row of width values (the packet's field count) follows.
    void beginRow(qsizetype width);
    // One value of the current row as the wire types it (writeCbor's rule).
    void value(const QVariant& v);
    // The end: eof, cursor and the output parameters (when announced).
    void finish(bool eof, qint64 cursor, const QList<ParamValue>& outParams);

    // Typed primitives for the values of a row.
    void null();
    void integer(qint64 v);
    void real(double d);
    void boolean(bool b);
    void text(const char* utf8, qsizetype n);
    void bytes(const char* data, qsizetype n);
    // A local date-time text "yyyy-MM-ddTHH:mm:ss.zzz" (23 bytes) under the date-time tag.
    void dateTimeText(const char* text23);
    void taggedDateTime(const char* text, qsizetype n);
    void cbor(const QByteArray& item); // one whole CBOR item as it stands

private:
    void header(quint8 major, quint64 n);
    void byte(quint8 b);
    void raw(const char* data, qsizetype n);
    void raw(const QByteArray& cbor) { raw(cbor.constData(), cbor.size()); }
    char* room(qsizetype n);
    void cut();

    QByteArray& m_out;
    qsizetype m_size;
    char* m_data = nullptr;
    qsizetype m_capacity = 0;
};

// The whole packet map of rows [from, from + count) in one go.
QByteArray encodePacket(const DataPacket& p, qsizetype from = 0, qsizetype count = -1, qsizetype room = 0);

// Whether s is the local date-time text the wire and SQLite share.
bool isLocalDateTimeText(const char* p, qsizetype n);

} // namespace fennaro::remote
