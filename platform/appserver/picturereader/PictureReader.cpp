// The server's picture decoders, loaded with the first picture the server reads (StoredValues.cpp):
// Qt's GUI library, which holds them, and the libraries it brings were a fifth of a server's start,
// and most starts never read a picture.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QtGlobal>

// Whether `size` bytes at `bytes` decode whole as a picture of `format` ("gif", "jpeg", "png"), the
// format taken as given, not guessed from the content.
extern "C" Q_DECL_EXPORT bool fennaroPictureDecodes(const char* bytes, long long size, const char* format)
{
    if (!bytes || size <= 0 || !format) return false;
    QBuffer buffer;
    buffer.setData(QByteArray::fromRawData(bytes, qsizetype(size)));
    if (!buffer.open(QIODevice::ReadOnly)) return false;
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    QImage image;
    return reader.read(&image) && !image.isNull();
}
