#pragma once
// Reads a reply frame without building a CBOR tree for the rows of its data
// packet: they go straight into value lists, and equal date-time texts are
// parsed once. Opening a provider of many rows spends most of its time here.

#include <QByteArray>
#include <QByteArrayView>
#include <QCborMap>
#include <QList>
#include <QString>
#include <QVariant>

namespace fennaro::remote {

// The reply as a map, except that the "rows" of a "packet" map are taken out
// into *rows (in wire order, values as fromCbor gives them). False with *error
// when the body is not a well-formed map.
bool decodeReplyWithRows(QByteArrayView body, QCborMap* reply, QList<QVariantList>* rows, QString* error);

} // namespace fennaro::remote
