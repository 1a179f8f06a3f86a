// Local files of client datasets: our XML data packet, UTF-8.
//
// <DATAPACKET Version="1">
//   <METADATA><FIELDS><FIELD attrname="id" fieldtype="int" width="0" flags="33"/>...</FIELDS></METADATA>
//   <ROWDATA>
//     <ROW c0="1" c1="Hvede"/>                               unchanged row; a missing cN is null
//     <ROW RowState="modify" log="0" c0="2" c1="Byg"><ORIGINAL c0="2" c1="Rug"/></ROW>
//     <ROW RowState="insert" log="1" token="..." c0="-1"/>         token: the new row's own mark
//     <ROW RowState="delete" log="2" c0="3"><ORIGINAL c0="3"/></ROW>
//   </ROWDATA>
// </DATAPACKET>
//
// A text holding characters XML cannot carry is written as bN (base64 of its UTF-8).

#include "ClientDataSet.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace fennaro::dataset {
namespace {
// Files larger than 1 GiB are refused before they are read.
constexpr qint64 kMaxFileBytes = 1024LL * 1024 * 1024;
// The cell budget for a file is 1,048,576 cells plus 8 per byte. For example, a 100,000-byte file
// allows 1,848,576 cells, which is about 1,848 rows of 1,000 fields.
constexpr qint64 kBaseCells = 1 << 20;
constexpr qint64 kCellsPerByte = 8;

// Rejects control characters below 0x20 other than tab, LF and CR, and rejects U+FFFE and U+FFFF.
// The second loop walks code units: a high surrogate must be followed by a low one, which is then
// skipped, and any other low surrogate fails.
bool xmlSafe(const QString& s)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) return false;
        if (u == 0xFFFE || u == 0xFFFF) return false;
    }
    // Unpaired surrogates cannot be written either.
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate()) {
            if (i + 1 >= s.size() || !s[i + 1].isLowSurrogate()) return false;
            ++i;
        } else if (s[i].isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// Writes each value as text that decodeValue reads back. Integers are written in base 10, floats
// with 17 significant digits so a double round-trips, booleans as 1 or 0, times with milliseconds,
// and blobs as base64; strings and memos are written as they are.
QString encodeValue(FieldType t, const QVariant& v)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        return QString::number(v.toLongLong());
    case FieldType::Float:
        return QString::number(v.toDouble(), 'g', 17);
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Date:
    case FieldType::DateTime:
        // A QDate is written as a datetime at the start of that day, so Date fields always read
        // back as a QDateTime.
        if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay().toString(Qt::ISODateWithMs);
        return v.toDateTime().toString(Qt::ISODateWithMs);
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case FieldType::Blob:
        return QString::fromLatin1(v.toByteArray().toBase64());
    case FieldType::String:
    case FieldType::Memo:
        break;
    }
    return v.toString();
}

// The reverse of encodeValue. It returns false on text that does not parse, and *out may already
// be set when it does. Booleans accept only exactly 1 or 0, and blobs use strict base64. The final
// return false covers a type value outside the listed cases.
bool decodeValue(FieldType t, const QString& s, QVariant* out)
{
    bool ok = true;
    switch (t) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        *out = s.toLongLong(&ok);
        return ok;
    case FieldType::Float:
        *out = s.toDouble(&ok);
        return ok;
    case FieldType::Boolean:
        if (s != u"1" && s != u"0") return false;
        *out = s == u"1";
        return true;
    case FieldType::Date:
    case FieldType::DateTime: {
        const QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        *out = dt;
        return dt.isValid();
    }
    case FieldType::Time: {
        const QTime tm = QTime::fromString(s, QStringLiteral("HH:mm:ss.zzz"));
        *out = tm;
        return tm.isValid();
    }
    case FieldType::Blob: {
        const auto r = QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        *out = r.decoded;
        return bool(r);
    }
    case FieldType::String:
    case FieldType::Memo:
        *out = s;
        return true;
    }
    return false;
}

// Little-endian UTF-16, low byte first: U+D800 becomes the bytes 00 D8.
QByteArray utf16Bytes(const QString& s)
{
    QByteArray out;
    out.reserve(s.size() * 2);
    for (const QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QString fromUtf16Bytes(const QByteArray& b)
{
    QString out;
    out.reserve(b.size() / 2);
    // A trailing odd byte is ignored; readXml rejects odd sizes before calling this.
    for (qsizetype i = 0; i + 1 < b.size(); i += 2)
        out.append(QChar(char16_t(uchar(b[i]) | (uchar(b[i + 1]) << 8))));
    return out;
}

// Column N is the position of a field in the given list. A null value writes no attribute, and a
// missing attribute reads back as null.
void writeValues(QXmlStreamWriter& w, const std::vector<const Field*>& fields, const QVariantList& values)
{
    for (size_t c = 0; c < fields.size(); ++c) {
        const QVariant& v = values.value(int(c));
        if (v.isNull()) continue;
        const QString text = encodeValue(fields[c]->dataType(), v);
        if (xmlSafe(text))
            w.writeAttribute(u'c' + QString::number(c), text);
        else
            // Text XML cannot carry (control characters, a lone surrogate) goes as its UTF-16
            // units, so it reads back unit for unit: UTF-8 would lose a lone surrogate.
            w.writeAttribute(u'w' + QString::number(c), QString::fromLatin1(utf16Bytes(text).toBase64()));
    }
}
} // namespace

QByteArray ClientDataSet::saveToXml(SaveRows rows)
{
    checkActive();
    checkBrowseMode();
    // Only SaveRows::All fetches the remaining rows first; otherwise the rows already held are
    // written.
    if (rows == SaveRows::All) fetchAll();
    std::vector<const Field*> fields;
    // Only data fields are written, so column numbers count data fields only, in field order.
    for (const auto& f : m_fields)
        if (f->m_kind == FieldKind::Data) fields.push_back(f.get());
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("1"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (const Field* f : fields) {
        int flags = f->m_flags;
        if (f->m_readOnly) flags |= remote::FlagReadOnly;
        if (f->m_required) flags |= remote::FlagRequired;
        w.writeEmptyElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), f->m_name);
        w.writeAttribute(QStringLiteral("fieldtype"), remote::fieldTypeName(f->m_type));
        w.writeAttribute(QStringLiteral("width"), QString::number(f->m_size));
        w.writeAttribute(QStringLiteral("flags"), QString::number(flags));
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("ROWDATA"));
    for (const Row& r : m_rows) {
        // Dead rows are left out; deleted rows are written with their delete state so the change
        // log survives a reload.
        if (r.status == RowDead) continue;
        w.writeStartElement(QStringLiteral("ROW"));
        // Unchanged rows carry no RowState or log attribute; readXml gives them log 0.
        if (r.status != RowUnmodified) {
            w.writeAttribute(QStringLiteral("RowState"), r.status == RowInserted   ? QStringLiteral("insert")
                                                         : r.status == RowModified ? QStringLiteral("modify")
                                                                                   : QStringLiteral("delete"));
            w.writeAttribute(QStringLiteral("log"), QString::number(r.log));
            if (r.status == RowInserted && !m_log[size_t(r.log)].token.isEmpty())
                w.writeAttribute(QStringLiteral("token"), m_log[size_t(r.log)].token);
        }
        writeValues(w, fields, r.values);
        if (r.status == RowModified || r.status == RowDeleted) {
            // The attributes written next attach to this empty ORIGINAL element, with the values
            // logged before the change.
            w.writeEmptyElement(QStringLiteral("ORIGINAL"));
            writeValues(w, fields, m_log[size_t(r.log)].original);
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

void ClientDataSet::saveToFile(const QString& path, SaveRows rows)
{
    const QByteArray xml = saveToXml(rows);
    // QSaveFile replaces the target only on a successful commit, so a short write or a failed
    // commit throws and leaves any existing file unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw DataSetError(QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
    if (file.write(xml) != xml.size() || !file.commit())
        throw DataSetError(QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
}

void ClientDataSet::loadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataSetError(QStringLiteral("Cannot read '%1': %2").arg(path, file.errorString()));
    // The size is checked after opening and before readAll, so an oversized file is never loaded
    // into memory.
    if (file.size() > kMaxFileBytes)
        throw DataSetError(QStringLiteral("Cannot read '%1': the file is too large").arg(path));
    loadFromXml(file.readAll(), path);
}

void ClientDataSet::loadFromXml(const QByteArray& xml, const QString& sourceName)
{
    Incoming in;
    readXml(xml, sourceName, in); // all checks before anything of ours changes
    // The field check also runs before close, so a packet that cannot be bound leaves the open
    // data in place.
    checkBindable(in.fields);
    close();
    if (beforeOpen) beforeOpen(*this);
    m_moreToFetch = false;
    m_cursor = 0;
    activate(std::move(in), true);
}

void ClientDataSet::readXml(const QByteArray& xml, const QString& sourceName, Incoming& out) const
{
    const QString source =
        sourceName.isEmpty() ? QStringLiteral("data packet") : QStringLiteral("'%1'").arg(sourceName);
    QXmlStreamReader r(xml);
    // Every call to fail throws, so no code after a failed check runs; the status below is left
    // unset only on a path that ends in fail.
    auto fail = [&](const QString& why) -> void {
        throw DataSetError(QStringLiteral("Cannot read %1: it is damaged or not a data packet (line %2: %3)")
                               .arg(source)
                               .arg(r.lineNumber())
                               .arg(why));
    };
    // Every row holds a value for every field, however few the file names: a
    // short file of many fields and many empty rows must not take gigabytes.
    // The values may take a few times the file's own size, no more.
    const qint64 maxCells = kBaseCells + kCellsPerByte * qint64(xml.size());
    // The count runs over the whole file, across rows and their ORIGINAL elements.
    qint64 cells = 0;
    auto readValues = [&](QVariantList& values) {
        // Each values list is charged the full field count, however few attributes the element
        // carries.
        cells += out.fields.size();
        if (cells > maxCells)
            fail(QStringLiteral("%1 fields in so many rows do not fit a file of %2 bytes")
                     .arg(out.fields.size())
                     .arg(xml.size()));
        values = QVariantList();
        values.resize(out.fields.size());
        for (const QXmlStreamAttribute& a : r.attributes()) {
            const QStringView name = a.name();
            // Attributes that do not start with c, b or w, or that are only one character long,
            // are skipped; this is how RowState, log and token pass. A name like c followed by
            // non-digits fails below.
            if (name.size() < 2 || (name[0] != u'c' && name[0] != u'b' && name[0] != u'w')) continue;
            bool ok = false;
            const int c = name.mid(1).toInt(&ok);
            // The column must name a read field. Fields always come first, because ROWDATA is
            // refused before FIELDS and FIELD is refused after ROWDATA.
            if (!ok || c < 0 || c >= out.fields.size()) fail(QStringLiteral("unknown column %1").arg(name));
            QString text = a.value().toString();
            // b holds base64 of UTF-8, and w holds base64 of UTF-16LE, whose byte count must be
            // even.
            if (name[0] == u'b' || name[0] == u'w') {
                const auto d = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                if (!d || (name[0] == u'w' && d.decoded.size() % 2 != 0))
                    fail(QStringLiteral("bad value of field '%1'").arg(out.fields[c].name));
                if (name[0] == u'w') {
                    text = fromUtf16Bytes(d.decoded);
                } else {
                    // Files written before kept text as UTF-8; a leading U+FEFF is part of the value.
                    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
                    text = utf8.decode(d.decoded);
                }
            }
            // The recovered text is parsed by the field's type like any plain cN value. If a
            // column appears twice, the later attribute overwrites the earlier one.
            if (!decodeValue(out.fields[c].type, text, &values[c]))
                fail(QStringLiteral("bad value of field '%1'").arg(out.fields[c].name));
        }
    };

    // These flags enforce the order: DATAPACKET first, then a single FIELDS, then FIELD elements,
    // then a single ROWDATA. METADATA and PARAMS pass without checks, but any unknown element
    // inside them fails below.
    bool root = false, fieldsSeen = false, rowsSeen = false, finished = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token != QXmlStreamReader::StartElement) {
            // finished is set only by the end of DATAPACKET, so a packet cut off before its
            // closing tag fails at the end.
            if (token == QXmlStreamReader::EndElement && r.name() == u"DATAPACKET") finished = true;
            continue;
        }
        const QStringView name = r.name();
        if (!root) {
            if (name != u"DATAPACKET") fail(QStringLiteral("not a data packet"));
            root = true;
        } else if (name == u"METADATA" || name == u"PARAMS") {
        } else if (name == u"FIELDS") {
            if (fieldsSeen || rowsSeen) fail(QStringLiteral("misplaced FIELDS"));
            fieldsSeen = true;
        } else if (name == u"FIELD") {
            if (!fieldsSeen || rowsSeen) fail(QStringLiteral("misplaced FIELD"));
            const auto a = r.attributes();
            remote::FieldDesc d;
            d.name = a.value(QLatin1String("attrname")).toString();
            bool ok = false;
            d.type = remote::fieldTypeFromName(a.value(QLatin1String("fieldtype")).toString(), &ok);
            if (d.name.isEmpty() || !ok) fail(QStringLiteral("a field without name or with an unknown type"));
            // Field names must be unique, compared case-insensitively.
            for (const remote::FieldDesc& e : out.fields)
                if (e.name.compare(d.name, Qt::CaseInsensitive) == 0)
                    fail(QStringLiteral("field '%1' twice").arg(d.name));
            // A missing width reads as 0. A missing flags attribute keeps the FieldDesc default.
            d.size = a.value(QLatin1String("width")).toInt();
            d.flags = a.hasAttribute(QLatin1String("flags")) ? a.value(QLatin1String("flags")).toInt() : d.flags;
            out.fields.append(d);
        } else if (name == u"ROWDATA") {
            if (!fieldsSeen || rowsSeen) fail(QStringLiteral("misplaced ROWDATA"));
            rowsSeen = true;
        } else if (name == u"ROW") {
            if (!rowsSeen) fail(QStringLiteral("a row outside ROWDATA"));
            const QString state = r.attributes().value(QLatin1String("RowState")).toString();
            // The token is cut to 64 characters and kept only for inserted rows.
            const QString token = r.attributes().value(QLatin1String("token")).toString().left(64);
            quint8 status;
            if (state.isEmpty())
                status = RowUnmodified;
            else if (state == u"insert")
                status = RowInserted;
            else if (state == u"modify")
                status = RowModified;
            else if (state == u"delete")
                status = RowDeleted;
            else
                fail(QStringLiteral("unknown row state '%1'").arg(state));
            bool ok = true;
            // Changed rows must give a numeric log; it is not range-checked here.
            const int log = status == RowUnmodified ? 0 : r.attributes().value(QLatin1String("log")).toInt(&ok);
            if (!ok) fail(QStringLiteral("a changed row without its place in the change log"));
            QVariantList values;
            readValues(values);
            QVariantList original;
            bool haveOriginal = false;
            // Only one ORIGINAL is allowed, and only in modify or delete rows. skipCurrentElement
            // moves to its end, so the loop stops at the end of ROW.
            while (r.readNextStartElement()) {
                if (r.name() != u"ORIGINAL" || haveOriginal || (status != RowModified && status != RowDeleted))
                    fail(QStringLiteral("unexpected %1 in a row").arg(r.name()));
                readValues(original);
                haveOriginal = true;
                r.skipCurrentElement();
            }
            // On a reader error the loop is left, and the check after it reports the reader's
            // message.
            if (r.hasError()) break;
            if ((status == RowModified || status == RowDeleted) && !haveOriginal)
                fail(QStringLiteral("a changed row without its original values"));
            // The five lists grow together, one entry per row; originals and tokens hold empty
            // values where a row has none.
            out.rows.append(values);
            out.status.append(status);
            out.originals.append(original);
            out.logOrder.append(log);
            out.tokens.append(status == RowInserted ? token : QString());
        } else {
            // Unknown elements fail instead of being skipped.
            fail(QStringLiteral("unknown element %1").arg(name));
        }
    }
    if (r.hasError()) fail(r.errorString());
    // A file whose root, FIELDS, ROWDATA or closing tag never appeared is treated as cut short.
    if (!root || !fieldsSeen || !rowsSeen || !finished) fail(QStringLiteral("the file ends too early"));
}

} // namespace fennaro::dataset
