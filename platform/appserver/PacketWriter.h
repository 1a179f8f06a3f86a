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

// Every encoded packet starts with this many spare bytes: the frame length and
// the reply map's head go there, so a packet of many megabytes is never copied.
inline constexpr qsizetype kReplyRoom = 128;

// The CBOR of a packet map (docs/protocol.md) of rows [from, from + count).
QByteArray encodePacket(const QList<remote::FieldDesc>& fields, const QList<QVariantList>& rows, qsizetype from,
                        qsizetype count, bool eof, qint64 cursor, const QList<remote::ParamValue>& outParams);

class SelectCursor;

// The CBOR of a packet map of at most packetRecords rows (negative: all) read
// straight from a running SELECT. *eof tells whether rows are left in the
// cursor; the packet then names cursorIdIfMore.
QByteArray encodePacket(SelectCursor& cursor, qint64 packetRecords, qint64 cursorIdIfMore,
                        const QList<remote::ParamValue>& outParams, bool* eof);

// A whole reply frame (length, then the CBOR of the reply map), with a packet
// from encodePacket (spare room included) under one extra key.
QByteArray encodeReplyFrame(const QCborMap& reply, const QString& extraKey = QString(), QByteArray packet = {});

} // namespace fennaro::appserver
