/*
 * Checks attachment files by name and content: it normalises an extension, matches bytes to the
 * type that extension names, and vets a file name taken from a path. safeExtension feeds
 * bytesMatchExtension, so an extension that is unsafe or not on the list matches no bytes.
 * fileNameOfPath and isBareFileName stand apart from the other two.
 */
#include "AttachmentBytes.h"

#include "PictureBytes.h"

#include <algorithm>

namespace fennaro::remote {

const QStringList& attachmentExtensions()
{
    static const QStringList allowed{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                     QStringLiteral("gif"),  QStringLiteral("bmp"),  QStringLiteral("tif"),
                                     QStringLiteral("tiff"), QStringLiteral("pdf"),  QStringLiteral("txt"),
                                     QStringLiteral("log"),  QStringLiteral("csv"),  QStringLiteral("rtf"),
                                     QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("xls"),
                                     QStringLiteral("xlsx"), QStringLiteral("ppt"),  QStringLiteral("pptx"),
                                     QStringLiteral("odt"),  QStringLiteral("ods"),  QStringLiteral("odp")};
    return allowed;
}

QString safeExtension(const QString& ext)
{
    // Leading dots and blanks are removed, so " .PNG" becomes "png". Trailing dots stay, and they
    // make the result empty.
    QString e = ext.trimmed().toLower();
    while (e.startsWith(u'.'))
        e.remove(0, 1);
    if (e.isEmpty() || e.size() > 5) return QString();
    for (const QChar c : e)
        if (!(c.isLetterOrNumber() && c.unicode() < 128)) return QString();
    return e;
}

bool bytesMatchExtension(const QByteArray& bytes, const QString& ext)
{
    const QString e = safeExtension(ext);
    if (e == u"jpg" || e == u"jpeg") return pictureFormat(bytes) == PictureFormat::Jpeg;
    if (e == u"png") return pictureFormat(bytes) == PictureFormat::Png;
    if (e == u"gif") return pictureFormat(bytes) == PictureFormat::Gif;
    if (e == u"bmp") return bytes.size() > 26 && bytes.startsWith("BM");
    // The length 4 is given because these signatures contain a NUL, which would end a plain string
    // literal early.
    if (e == u"tif" || e == u"tiff")
        return bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4));
    if (e == u"pdf") return bytes.startsWith("%PDF-");
    if (e == u"rtf") return bytes.startsWith("{\\rtf");
    // Office files: the compound file of the old formats, the zip package of the new ones.
    if (e == u"doc" || e == u"xls" || e == u"ppt") return bytes.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"));
    if (e == u"docx" || e == u"xlsx" || e == u"pptx" || e == u"odt" || e == u"ods" || e == u"odp")
        return bytes.startsWith(QByteArray("PK\x03\x04", 4));
    // A byte fails if it is below 0x20 and is not tab, line feed, carriage return, form feed or
    // 0x1a, or if it is 0x7f. Bytes from 0x80 up pass, so UTF-8 passes, and empty bytes count as
    // text.
    if (e == u"txt" || e == u"log" || e == u"csv") {
        for (const char ch : bytes) {
            const uchar c = uchar(ch);
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1a) return false;
            if (c == 0x7f) return false;
        }
        return true;
    }
    return false;
}

QString fileNameOfPath(const QString& path)
{
    // lastIndexOf gives -1 when there is no separator, so mid(0) returns the whole path. For
    // example, "a/b\c.txt" gives "c.txt", and a path ending in a separator gives an empty name.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

bool isBareFileName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxAttachmentNameLength) return false;
    if (name == u"." || name == u"..") return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\') return false;
        // Control and invisible format characters of every kind: a right-to-left override would
        // make a name read as another.
        const auto cat = c.category();
        if (cat == QChar::Other_Control || cat == QChar::Other_Format || cat == QChar::Separator_Line ||
            cat == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}

} // namespace fennaro::remote
