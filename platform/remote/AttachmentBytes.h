#pragma once
// What a note's attachment may be: one of the file types the desktop opens
// (pictures, PDF, office and plain text files), under a bare extension, at most
// kMaxAttachmentBytes, its bytes being of the type the extension names. The
// client checks a file before it attaches it; the server checks what it stores.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fennaro::remote {

constexpr qint64 kMaxAttachmentBytes = 20 * 1024 * 1024;
// The longest file name an attachment keeps (a desktop's own limit for one name).
constexpr qsizetype kMaxAttachmentNameLength = 255;

// The extensions an attachment or document may have (lower case, no dot).
const QStringList& attachmentExtensions();

// The extension without dots and blanks, in lower case; empty when it holds anything
// but letters and digits or is longer than five characters (it never reaches a path then).
QString safeExtension(const QString& ext);

// Whether the bytes begin as a file of the extension's type (a picture's extension:
// its picture signature; PDF, office and RTF files their signatures; text files no
// control characters but tab, line and page breaks). Decoding a picture whole is the
// server's (QImageReader); this is the part both ends share.
bool bytesMatchExtension(const QByteArray& bytes, const QString& ext);

// The file's own name in a path of either desktop's kind: what follows its last "/" or "\\".
QString fileNameOfPath(const QString& path);

// Whether the text is a bare file name an attachment may keep: not empty, at most
// kMaxAttachmentNameLength characters, neither "." nor "..", no "/" or "\\" and no control
// characters. Such a name never leads out of the folder a file of that name is written to.
bool isBareFileName(const QString& name);

} // namespace fennaro::remote
