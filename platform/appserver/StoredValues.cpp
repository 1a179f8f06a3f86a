/*
 * Checks a value before it is stored and returns a message in the session's language when it is
 * refused, or an empty string when it is accepted. valueRefusal switches on the field's declared
 * type to small tests (whole number, number, boolean, date-like), then applies the length and
 * amount limits. sketchRefusal and attachmentRefusal check size and byte signature, and readable
 * picture types are also decoded whole through pictureDecodes. The decoder comes from a library
 * loaded on the first picture checked and shared by every later call.
 */
#include "StoredValues.h"

#include "AttachmentBytes.h"
#include "ModuleKit.h"
#include "PictureBytes.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QLibrary>
#include <QTime>

#include <cmath>
#include <cstdio>

namespace fennaro::appserver {
namespace {

using remote::FieldType;

QString shown(const QVariant& value)
{
    // Cuts long values to 40 characters plus "..." so a refusal message stays readable.
    const QString s = value.toString();
    return s.size() > 40 ? s.left(40) + QStringLiteral("...") : s;
}

// Bool counts as a number here, so true or false passes the numeric tests as well as the boolean
// one.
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
    // Text counts as whole when its trimmed form parses as a 64-bit integer: " 12 " passes and
    // "12.0" does not.
    if (isText(v)) {
        bool ok = false;
        v.toString().trimmed().toLongLong(&ok);
        return ok;
    }
    if (!isNumber(v)) return false;
    // A double or float counts only when it is finite and has no fraction, so 3.0 passes and 3.5
    // does not.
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
        // A parse that yields infinity or NaN is refused.
        return ok && std::isfinite(d);
    }
    return isNumber(v) && std::isfinite(v.toDouble());
}

bool boolean(const QVariant& v)
{
    if (isText(v)) {
        const QString s = v.toString().trimmed().toLower();
        // Only these four texts count, after trimming and lower-casing, so "Ja" or "yes" is
        // refused.
        return s == u"0" || s == u"1" || s == u"true" || s == u"false";
    }
    // Any numeric type passes except a double that is not finite.
    return isNumber(v) && !(v.metaType().id() == QMetaType::Double && !std::isfinite(v.toDouble()));
}

// Dates and times come as the wire's date-time, or as the text forms the server stores.
bool dateLike(const QVariant& v, FieldType type)
{
    const int id = v.metaType().id();
    // A wire date-time only needs to be valid, whatever the field's type.
    if (id == QMetaType::QDateTime) return v.toDateTime().isValid();
    // A bare date fits date and date-time fields but never a time field. A bare time fits only a
    // time field.
    if (id == QMetaType::QDate) return type != FieldType::Time && v.toDate().isValid();
    if (id == QMetaType::QTime) return type == FieldType::Time && v.toTime().isValid();
    if (!isText(v)) return false;
    const QString s = v.toString().trimmed();
    if (type == FieldType::Time)
        return QTime::fromString(s, Qt::ISODateWithMs).isValid() || QTime::fromString(s, Qt::ISODate).isValid();
    // Text of exactly ten characters that forms an ISO date, such as "2024-05-01", is a date.
    // Longer text must parse as an ISO date-time.
    if (QDate::fromString(s.left(10), Qt::ISODate).isValid() && s.size() == 10) return true;
    return QDateTime::fromString(s, Qt::ISODateWithMs).isValid() || QDateTime::fromString(s, Qt::ISODate).isValid();
}

QString typeRefusal(const SessionInfo& s, const remote::FieldDesc& f, const QVariant& value, const char* kind,
                    const char* danish)
{
    // The kind is looked up under its own text key with the Danish fallback, and the field appears
    // by its caption.
    return kit::text(
        s, QStringLiteral("string.fieldNotOfKind"), QStringLiteral("\"%1\" er ikke %2 i %3."),
        {shown(value), kit::text(s, QString::fromLatin1(kind), QString::fromUtf8(danish)), kit::fieldName(s, f.name)});
}

// Beyond 2^53 a float no longer holds every whole number: 20 nines would be kept as 1E+20.
constexpr double kLargestExact = 9007199254740992.0;

double numberOf(const QVariant& v)
{
    // Text is parsed after trimming. Callers reach this only after number or wholeNumber has
    // accepted the value.
    return isText(v) ? v.toString().trimmed().toDouble() : v.toDouble();
}

// An amount declared never negative, and a float too large to be kept as typed.
QString amountRefusal(const SessionInfo& s, const remote::FieldDesc& f, const QVariant& value)
{
    const double d = numberOf(value);
    // Only Float fields are bounded by kLargestExact; integer fields skip this test. For example,
    // 1e16 is refused in a Float field.
    if (f.type == FieldType::Float && std::fabs(d) > kLargestExact)
        return kit::text(s, QStringLiteral("string.fieldNumberTooLarge"),
                         QStringLiteral("Tallet i %1 er for stort til at blive gemt, som det er skrevet: %2."),
                         {kit::fieldName(s, f.name), shown(value)});
    // Only fields flagged not negative refuse values below zero. -0.0 passes, because it is not
    // less than 0.
    if ((f.flags & remote::FlagNotNegative) && d < 0)
        return kit::text(s, QStringLiteral("string.fieldNegative"),
                         QStringLiteral("Tallet i %1 kan ikke være negativt: %2."),
                         {kit::fieldName(s, f.name), shown(value)});
    return QString();
}

} // namespace

QString valueRefusal(const SessionInfo& s, const remote::FieldDesc& f, const QVariant& value)
{
    // Null and invalid values pass for every type; whether a field is required is not checked
    // here.
    if (!value.isValid() || value.isNull()) return QString();
    switch (f.type) {
    case FieldType::String:
    case FieldType::Memo: {
        // Text fields also accept numbers and date values, and those are measured by their
        // toString form.
        if (!isText(value) && !isNumber(value) && !dateLike(value, FieldType::DateTime))
            return typeRefusal(s, f, value, "string.kindText", "en tekst");
        const qsizetype length = value.toString().size();
        // A size of 0 or less means no limit. The length counts QString UTF-16 units.
        if (f.size > 0 && length > f.size)
            return kit::text(s, QStringLiteral("string.fieldTooLong"),
                             QStringLiteral("Teksten i %1 må højst have %2 tegn; den har %3."),
                             {kit::fieldName(s, f.name), QString::number(f.size), QString::number(length)});
        return QString();
    }
    case FieldType::Integer:
    case FieldType::LargeInt:
        // A whole number then goes through the amount checks, which for integer fields means only
        // the not-negative flag.
        return wholeNumber(value) ? amountRefusal(s, f, value)
                                  : typeRefusal(s, f, value, "string.kindWholeNumber", "et gyldigt heltal");
    case FieldType::Float:
        return number(value) ? amountRefusal(s, f, value)
                             : typeRefusal(s, f, value, "string.kindNumber", "et gyldigt tal");
    case FieldType::Boolean:
        // Booleans get no amount checks.
        return boolean(value) ? QString() : typeRefusal(s, f, value, "string.kindBoolean", "Ja eller Nej");
    case FieldType::Date:
        return dateLike(value, f.type) ? QString() : typeRefusal(s, f, value, "string.kindDate", "en gyldig dato");
    case FieldType::DateTime:
        return dateLike(value, f.type) ? QString()
                                       : typeRefusal(s, f, value, "string.kindDateTime", "en gyldig dato og tid");
    case FieldType::Time:
        return dateLike(value, f.type) ? QString()
                                       : typeRefusal(s, f, value, "string.kindTime", "et gyldigt klokkeslæt");
    case FieldType::Blob:
        // Blob fields accept raw bytes or text without looking at their content.
        if (value.metaType().id() == QMetaType::QByteArray || isText(value)) return QString();
        return typeRefusal(s, f, value, "string.kindBytes", "en fil");
    }
    // Reached only for a type value outside the cases above, and such a value is accepted.
    return QString();
}

QString valueRefusal(const remote::FieldDesc& field, const QVariant& value)
{
    return valueRefusal(SessionInfo(), field, value);
}

QString pictureReaderFile()
{
    // The file name is fixed at build time by FENNARO_PICTURE_READER_FILE and is looked for in the
    // executable's directory.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(FENNARO_PICTURE_READER_FILE));
}

namespace {
// The decoders load with the first picture read; one that does not load is said once on the
// server's error output, and every picture is refused (none can be told whole).
using PictureDecodes = bool (*)(const char* bytes, long long size, const char* format);

PictureDecodes pictureReader()
{
    // The static local is initialised once under the C++ rules, so the library is loaded and any
    // failure reported at most once. A null result stays null for the life of the process.
    static const PictureDecodes decodes = []() -> PictureDecodes {
        QLibrary reader(pictureReaderFile());
        auto f = reinterpret_cast<PictureDecodes>(reader.resolve("fennaroPictureDecodes"));
        if (!f)
            std::fprintf(stderr, "fennaro-appserver: pictures cannot be read: %s\n", qPrintable(reader.errorString()));
        return f;
    }();
    return decodes;
}
} // namespace

bool pictureDecodes(const QByteArray& bytes)
{
    const char* format = nullptr;
    // The format comes from the bytes' signature, not from an extension. Bytes with no known
    // signature fail at once, without loading the decoder.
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
    const PictureDecodes decodes = pictureReader();
    // Without a decoder, every picture is refused rather than accepted unchecked.
    return decodes && decodes(bytes.constData(), bytes.size(), format);
}

QString sketchRefusal(const SessionInfo& s, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return QString();
    // Size is checked first, so oversized bytes never reach the decoder.
    const QByteArray bytes = value.toByteArray();
    if (bytes.size() > remote::kMaxPictureBytes)
        return kit::text(s, QStringLiteral("string.sketchTooLarge"), QStringLiteral("En skitse må højst fylde 20 MB."));
    if (!pictureDecodes(bytes))
        return kit::text(s, QStringLiteral("string.sketchNotPicture"),
                         QStringLiteral("En skitse skal være et billede (GIF, JPEG eller PNG)."));
    return QString();
}

QString attachmentRefusal(const SessionInfo& s, const QVariant& value, const QString& ext)
{
    if (!value.isValid() || value.isNull()) return QString();
    const QByteArray bytes = value.toByteArray();
    // Empty bytes mean no attachment, the same as null.
    if (bytes.isEmpty()) return QString();
    if (bytes.size() > remote::kMaxAttachmentBytes)
        return kit::text(s, QStringLiteral("string.attachmentTooLarge"),
                         QStringLiteral("En vedhæftning må højst fylde 20 MB."));
    // safeExtension normalises the extension before the allow-list lookup. The message shows the
    // extension as the person gave it, up to 200 characters.
    const QString e = remote::safeExtension(ext);
    if (e.isEmpty() || !remote::attachmentExtensions().contains(e))
        return kit::text(s, QStringLiteral("string.attachmentType"),
                         QStringLiteral("Filer af typen \"%1\" kan ikke vedhæftes; vedhæft billeder, PDF-, tekst- "
                                        "eller kontorfiler."),
                         {ext.left(200)}); // the whole extension a person gave, within reason
    const QString notOfType = kit::text(s, QStringLiteral("string.attachmentNotOfType"),
                                        QStringLiteral("Vedhæftningen er ikke en fil af typen \"%1\"."), {e});
    // The signature test and the decode test give the same message, which names the normalised
    // extension.
    if (!remote::bytesMatchExtension(bytes, e)) return notOfType;
    // Pictures the server can read are decoded whole; TIFF and BMP are told by their signature.
    if ((e == u"jpg" || e == u"jpeg" || e == u"png" || e == u"gif") && !pictureDecodes(bytes)) return notOfType;
    return QString();
}

} // namespace fennaro::appserver
