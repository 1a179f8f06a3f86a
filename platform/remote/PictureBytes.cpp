#include "PictureBytes.h"

namespace fennaro::remote {

PictureFormat pictureFormat(const QByteArray& bytes)
{
    // PNG: the eight-byte signature, then the IHDR chunk of 13 bytes.
    static const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    if (bytes.size() >= png.size() + 13 && bytes.startsWith(png)) return PictureFormat::Png;
    // JPEG: start of image, then a marker.
    if (bytes.size() >= 4 && uchar(bytes[0]) == 0xff && uchar(bytes[1]) == 0xd8 && uchar(bytes[2]) == 0xff)
        return PictureFormat::Jpeg;
    // GIF: the version and a logical screen descriptor.
    if (bytes.size() >= 13 && (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))) return PictureFormat::Gif;
    return PictureFormat::None;
}

bool isPlainFileName(const QString& name, int maxLength)
{
    if (name.trimmed().isEmpty() || name.size() > maxLength || name == u"." || name == u"..") return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control) return false;
    return true;
}

} // namespace fennaro::remote
