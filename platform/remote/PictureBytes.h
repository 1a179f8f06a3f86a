#pragma once
// What a stored picture (a plan's sketch) may be, told by its bytes and not by its
// name: the client checks a file before it sends it and the server checks what it
// stores, by this one rule. The report server shows GIF, JPEG and PNG.

#include <QByteArray>
#include <QString>

namespace fennaro::remote {

enum class PictureFormat { None, Gif, Jpeg, Png };

// The format the bytes begin with; None when they are no picture of the three.
PictureFormat pictureFormat(const QByteArray& bytes);

// The largest picture a plan keeps (well inside one frame of the connection).
constexpr qint64 kMaxPictureBytes = 20 * 1024 * 1024;

// A file name without any folder part, at most `maxLength` characters, no control characters.
bool isPlainFileName(const QString& name, int maxLength);

} // namespace fennaro::remote
