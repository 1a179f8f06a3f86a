#pragma once
// Writes data packets straight into CBOR from the values SQLite gave, typed by
// the packet's fields: no QCborMap of a whole table is built, and date-times
// already stored in their wire form are copied rather than parsed and printed.

#include "Provider.h"

#include <QByteArray>
#include <QCborMap>
#include <QList>
#include <QVariant>

namespace fennaro::appserver {

// The CBOR of a packet map (docs/protocol.md) of rows [from, from + count).
QByteArray encodePacket(const QList<remote::FieldDesc>& fields, const QList<QVariantList>& rows, qsizetype from,
                        qsizetype count, bool eof, qint64 cursor, const QList<remote::ParamValue>& outParams);

class SelectCursor;

// The CBOR of a packet map of at most packetRecords rows (negative: all) read
// straight from a running SELECT. *eof tells whether rows are left in the
// cursor; the packet then names cursorIdIfMore.
QByteArray encodePacket(SelectCursor& cursor, qint64 packetRecords, qint64 cursorIdIfMore,
                        const QList<remote::ParamValue>& outParams, bool* eof);

// The CBOR body of a reply map, with an already encoded value under one extra key.
QByteArray encodeReply(const QCborMap& reply, const QString& extraKey = QString(), const QByteArray& extraValue = {});

} // namespace fennaro::appserver
