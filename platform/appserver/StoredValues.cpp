#include "StoredValues.h"

#include "AttachmentBytes.h"
#include "PictureBytes.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QImageReader>
#include <QTime>

#include <cmath>

namespace fennaro::appserver {
namespace {

using remote::FieldType;

QString shown(const QVariant& value)
{
    const QString s = value.toString();
    return s.size() > 40 ? s.left(40) + QStringLiteral("...") : s;
}

bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QString;
}

bool wholeNumber(const QVariant& v)
{
    if (isText(v)) {
        bool ok = false;
        v.toString().trimmed().toLongLong(&ok);
        return ok;
    }
    if (!isNumber(v)) return false;
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
        const double d = v.toDouble();
        return std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18;
    }
    return true;
}

bool number(const QVariant& v)
{
    if (isText(v)) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(d);
    }
    return isNumber(v) && std::isfinite(v.toDouble());
}

bool boolean(const QVariant& v)
{
    if (isText(v)) {
        const QString s = v.toString().trimmed().toLower();
        return s == u"0" || s == u"1" || s == u"true" || s == u"false";
    }
    return isNumber(v) && !(v.metaType().id() == QMetaType::Double && !std::isfinite(v.toDouble()));
}

// Dates and times come as the wire's date-time, or as the text forms the server stores.
bool dateLike(const QVariant& v, FieldType type)
{
    const int id = v.metaType().id();
    if (id == QMetaType::QDateTime) return v.toDateTime().isValid();
    if (id == QMetaType::QDate) return type != FieldType::Time && v.toDate().isValid();
    if (id == QMetaType::QTime) return type == FieldType::Time && v.toTime().isValid();
    if (!isText(v)) return false;
    const QString s = v.toString().trimmed();
    if (type == FieldType::Time)
        return QTime::fromString(s, Qt::ISODateWithMs).isValid() || QTime::fromString(s, Qt::ISODate).isValid();
    if (QDate::fromString(s.left(10), Qt::ISODate).isValid() && s.size() == 10) return true;
    return QDateTime::fromString(s, Qt::ISODateWithMs).isValid() || QDateTime::fromString(s, Qt::ISODate).isValid();
}

QString typeRefusal(const remote::FieldDesc& f, const QVariant& value, const char* what)
{
    return QStringLiteral("Field %1 takes %2; \"%3\" is not one").arg(f.name, QLatin1String(what), shown(value));
}

} // namespace

QString valueRefusal(const remote::FieldDesc& f, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return QString();
    switch (f.type) {
    case FieldType::String:
    case FieldType::Memo: {
        if (!isText(value) && !isNumber(value) && !dateLike(value, FieldType::DateTime))
            return typeRefusal(f, value, "a text");
        const qsizetype length = value.toString().size();
        if (f.size > 0 && length > f.size)
            return QStringLiteral("Field %1 holds at most %2 characters; the text has %3")
                .arg(f.name)
                .arg(f.size)
                .arg(length);
        return QString();
    }
    case FieldType::Integer:
    case FieldType::LargeInt:
        return wholeNumber(value) ? QString() : typeRefusal(f, value, "a whole number");
    case FieldType::Float:
        return number(value) ? QString() : typeRefusal(f, value, "a number");
    case FieldType::Boolean:
        return boolean(value) ? QString() : typeRefusal(f, value, "true or false");
    case FieldType::Date:
        return dateLike(value, f.type) ? QString() : typeRefusal(f, value, "a date");
    case FieldType::DateTime:
        return dateLike(value, f.type) ? QString() : typeRefusal(f, value, "a date and time");
    case FieldType::Time:
        return dateLike(value, f.type) ? QString() : typeRefusal(f, value, "a time");
    case FieldType::Blob:
        if (value.metaType().id() == QMetaType::QByteArray || isText(value)) return QString();
        return QStringLiteral("Field %1 takes bytes").arg(f.name);
    }
    return QString();
}

bool pictureDecodes(const QByteArray& bytes)
{
    const char* format = nullptr;
    switch (remote::pictureFormat(bytes)) {
    case remote::PictureFormat::Gif:
        format = "gif";
        break;
    case remote::PictureFormat::Jpeg:
        format = "jpeg";
        break;
    case remote::PictureFormat::Png:
        format = "png";
        break;
    case remote::PictureFormat::None:
        return false;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    QImage image;
    return reader.read(&image) && !image.isNull();
}

QString sketchRefusal(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return QString();
    const QByteArray bytes = value.toByteArray();
    if (bytes.size() > remote::kMaxPictureBytes) return QStringLiteral("A sketch is at most 20 MB");
    if (!pictureDecodes(bytes)) return QStringLiteral("A sketch must be a picture (GIF, JPEG or PNG)");
    return QString();
}

QString attachmentRefusal(const QVariant& value, const QString& ext)
{
    if (!value.isValid() || value.isNull()) return QString();
    const QByteArray bytes = value.toByteArray();
    if (bytes.isEmpty()) return QString();
    if (bytes.size() > remote::kMaxAttachmentBytes) return QStringLiteral("An attachment is at most 20 MB");
    const QString e = remote::safeExtension(ext);
    if (e.isEmpty() || !remote::attachmentExtensions().contains(e))
        return QStringLiteral("Files of the type \"%1\" cannot be attached; attach pictures, PDF, text or office files")
            .arg(ext.left(10));
    if (!remote::bytesMatchExtension(bytes, e))
        return QStringLiteral("The attachment is not a file of the type \"%1\"").arg(e);
    // Pictures the server can read are decoded whole; TIFF and BMP are told by their signature.
    if ((e == u"jpg" || e == u"jpeg" || e == u"png" || e == u"gif") && !pictureDecodes(bytes))
        return QStringLiteral("The attachment is not a file of the type \"%1\"").arg(e);
    return QString();
}

} // namespace fennaro::appserver
