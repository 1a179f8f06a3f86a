#pragma once
// What a column may hold, checked before anything is written: a value of the
// column's declared type and, for text, at most its declared size; a picture
// that decodes whole as the type its bytes claim; an attachment of an allowed
// type whose bytes are what its extension says. Each answers the refusal (a
// message naming the field), or an empty string for a value it accepts.

#include "Provider.h"
#include "Registry.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace fennaro::appserver {

// A value written to the declared field: its type's values only (a number for a number,
// a date for a date, text for text), text at most field.size characters when it has one.
// Null is accepted (required fields are the table's rule). The refusal is in the session's
// language and names the field by its caption.
QString valueRefusal(const SessionInfo& session, const remote::FieldDesc& field, const QVariant& value);
// The same without a session: the Danish texts.
QString valueRefusal(const remote::FieldDesc& field, const QVariant& value);

// A plan sketch: GIF, JPEG or PNG by its bytes, decoding whole as that type, at most
// remote::kMaxPictureBytes. Null (no sketch) is accepted.
QString sketchRefusal(const SessionInfo& session, const QVariant& bytes);

// A note's attachment with its extension: an allowed type, a bare extension, at most
// remote::kMaxAttachmentBytes, its bytes of the extension's type (pictures decode whole).
// Null or empty bytes (no attachment) are accepted.
QString attachmentRefusal(const SessionInfo& session, const QVariant& bytes, const QString& ext);

// Whether the bytes decode whole as a picture of the format their signature names.
bool pictureDecodes(const QByteArray& bytes);
// The picture decoders beside the program (Qt's GUI library and its image plugins): loaded with
// the first picture read, not with the server, which most starts never need.
QString pictureReaderFile();

} // namespace fennaro::appserver
