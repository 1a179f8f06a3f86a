/*
 * Encodes and decodes the fixed-layout little-endian records of the terminal files. Each encoder
 * starts from a zero-filled buffer of the record size and writes every field at a fixed byte
 * offset. Numbers pass through checked, which throws HtFileError naming the field and the file.
 * Texts are code-page bytes cut to a character limit and zero-terminated inside a fixed width.
 * Most decoders go through decodeRecords, which slices the file into records, wraps any record
 * error with its 1-based number, and notes leftover bytes. Supplementary texts are a blob
 * addressed by offsets, allowed values are line-terminated entries, and the value file has a fixed
 * header before its records. ParamNumberer and SupTextWriter keep state across calls, so they must
 * be fed rows in write order.
 */
#include "HtRecords.h"

#include "HtCodePage.h"

#include <QtEndian>
#include <cstring>

namespace fennaro::terminals {

namespace {

// ---- writing fields ----

// The field by its name and the file by its kind, in words.
int checked(qint64 value, qint64 lo, qint64 hi, HtKey field, HtKey file)
{
    // Both bounds are inclusive. Example: a treatment number 40000 against 0..32767 throws
    // FeltPasserIkke with (FeltLednr, "40000", FilLed, "0", "32767").
    if (value < lo || value > hi)
        throw HtFileError(HtKey::FeltPasserIkke,
                          {field, QString::number(value), file, QString::number(lo), QString::number(hi)});
    return int(value);
}

void putU8(QByteArray& rec, int off, int v)
{
    // Only the low byte is kept, so callers range-check first; 256 would be written as 0.
    rec[off] = char(quint8(v));
}
void putI8(QByteArray& rec, int off, int v)
{
    rec[off] = char(qint8(v));
}
void putI16(QByteArray& rec, int off, int v)
{
    // All multi-byte fields are little-endian regardless of the host's byte order.
    qToLittleEndian<qint16>(qint16(v), rec.data() + off);
}
void putU16(QByteArray& rec, int off, int v)
{
    qToLittleEndian<quint16>(quint16(v), rec.data() + off);
}
void putI32(QByteArray& rec, int off, qint32 v)
{
    qToLittleEndian<qint32>(v, rec.data() + off);
}
void putF32(QByteArray& rec, int off, float v)
{
    quint32 bits;
    // memcpy copies the float's raw bit pattern into an integer without breaking aliasing rules;
    // those bits are then written little-endian.
    std::memcpy(&bits, &v, 4);
    qToLittleEndian<quint32>(bits, rec.data() + off);
}

QString cut(const QString& text, int maxChars)
{
    // Counting is in Unicode code points, not UTF-16 units, so a character outside the BMP counts
    // once and is never split in half.
    const QList<uint> ucs = text.toUcs4();
    if (ucs.size() <= maxChars) return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs.constData()), maxChars);
}

// Text cut to maxChars, a zero byte, zero fill to the width (the record starts zeroed).
void putText(QByteArray& rec, int off, int width, int maxChars, const QString& text, CodePage page)
{
    // Q_ASSERT is only checked in debug builds. No zero byte is copied: the terminator comes from
    // the zero-filled record.
    Q_ASSERT(maxChars < width);
    const QByteArray bytes = encodeText(cut(text, maxChars), page);
    std::memcpy(rec.data() + off, bytes.constData(), size_t(bytes.size()));
}

void putChar(QByteArray& rec, int off, QChar c)
{
    // A null QChar becomes a zero byte, which getChar reads back as null. Otherwise the first byte
    // of the OEM encoding is used.
    rec[off] = c.isNull() ? '\0' : encodeText(QString(c), currentOem()).at(0);
}

void putMaaltid(QByteArray& rec, int off, const QString& maaltid, bool strict)
{
    // The code takes two bytes: tidStat at off and tid at off + 1. strict is handed on unchanged;
    // only the times file passes false.
    const MaaltidCode code = splitMaaltid(maaltid, strict);
    rec[off] = code.tidStat;
    putU8(rec, off + 1, code.tid);
}

// ---- reading fields ----

int getU8(const char* p, int off)
{
    return quint8(p[off]);
}
int getI8(const char* p, int off)
{
    // The signed getters sign-extend, so byte 0xFF reads as -1 here but as 255 from getU8.
    return qint8(p[off]);
}
int getI16(const char* p, int off)
{
    return qFromLittleEndian<qint16>(p + off);
}
int getU16(const char* p, int off)
{
    return qFromLittleEndian<quint16>(p + off);
}
qint32 getI32(const char* p, int off)
{
    return qFromLittleEndian<qint32>(p + off);
}
float getF32(const char* p, int off)
{
    const quint32 bits = qFromLittleEndian<quint32>(p + off);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
QString getText(const char* p, int off, int width, CodePage page)
{
    const char* start = p + off;
    // The text ends at the first zero byte within width, or fills the whole field if there is
    // none. For example, 7 bytes "ABC\0\0\0\0" decode as "ABC".
    const void* zero = std::memchr(start, 0, size_t(width));
    const int len = zero ? int(static_cast<const char*>(zero) - start) : width;
    return decodeText(QByteArray(start, len), page);
}
// The number is two decimal digits: a byte of 100 or more is no measurement time
// (written back as two digits it would name another one), so the record is refused.
QString getMaaltid(const char* p, int off)
{
    const quint8 tid = quint8(p[off + 1]);
    if (tid > 99) throw HtFileError(HtKey::MaaltidToCifre, {QString::number(tid)});
    return joinMaaltid(p[off], tid);
}
QChar getChar(const char* p, int off)
{
    // A zero byte gives a null QChar, mirroring putChar.
    return p[off] == 0 ? QChar() : decodeText(QByteArray(1, p[off]), currentOem()).at(0);
}

// Fixed-size records; a partial record at the end is skipped and noted.
template <typename T, typename Decode>
QList<T> decodeRecords(const QByteArray& file, int size, HtKey what, const HtLog& log, Decode decode)
{
    QList<T> out;
    // Example: a 50-byte file of 9-byte records gives 5 records; the 5 bytes left over are noted
    // as RestSprunget (what, "5", "9").
    const qsizetype n = file.size() / size;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        try {
            out.append(decode(file.constData() + i * size));
        } catch (const HtFileError& e) {
            // One bad record refuses the whole file, and the error adds the file kind and the
            // record's 1-based number. Other exceptions pass through unwrapped.
            throw HtFileError(HtKey::Post, {what, QString::number(i + 1), e.text()});
        }
    }
    if (const qsizetype rest = file.size() % size)
        htLog(log, {HtKey::RestSprunget, {what, QString::number(rest), QString::number(size)}});
    return out;
}

} // namespace

void requireWholeRecords(const QByteArray& file, int headerSize, int recordSize, HtKey kind)
{
    // This is the strict counterpart to decodeRecords' note. A body of zero or less, such as a
    // header-only file, passes; header 0, record 9 and a 50-byte file throws PostAfkortet with "5"
    // and "9".
    const qsizetype body = file.size() - headerSize;
    if (body > 0 && body % recordSize != 0)
        throw HtFileError(HtKey::PostAfkortet, {kind, QString::number(body % recordSize), QString::number(recordSize)});
}

// ---- 1. treatment design ----

QByteArray encodeLedRecord(const LedRecord& r)
{
    QByteArray rec(kLedRecordSize, '\0');
    putI16(rec, 0, checked(r.nr, 0, 32767, HtKey::FeltLednr, HtKey::FilLed));
    // The name is at most 6 characters in a 7-byte field, so a zero always follows it.
    putText(rec, 2, 7, 6, r.name, currentOem());
    return rec;
}

QList<LedRecord> decodeLedFile(const QByteArray& file, const HtLog& log)
{
    return decodeRecords<LedRecord>(file, kLedRecordSize, HtKey::FilLed, log, [](const char* p) {
        return LedRecord{getI16(p, 0), getText(p, 2, 7, currentOem())};
    });
}

// ---- 2. plot design ----

ParcRecord makeParcRecord(int intnr, int rk, int parcnr, int delblok, int gent, const QString& parcType, int lf1,
                          int lf2, int lf3, int lf4)
{
    // For guard-plot types the name is the fixed "VÆRN" and lf1–lf4 are ignored; for other types
    // the name comes from MakeLedName.
    ParcRecord r{intnr, rk, parcnr, delblok, gent, HtParcType(parcType), {}};
    r.name = isGuardPlotType(parcType) ? QStringLiteral("VÆRN") : MakeLedName(lf1, lf2, lf3, lf4);
    return r;
}

QByteArray encodeParcRecord(const ParcRecord& r)
{
    QByteArray rec(kParcRecordSize, '\0');
    // Layout: intnr at 0–1, row at 2, parcnr at 3–4, delblok at 5, gent at 6, type at 7, name at
    // 8–14.
    putI16(rec, 0, checked(r.intnr, -32768, 32767, HtKey::FeltIntnr, HtKey::FilParc));
    putI8(rec, 2, checked(r.rk, -128, 127, HtKey::FeltRaekke, HtKey::FilParc));
    putI16(rec, 3, checked(r.parcnr, -32768, 32767, HtKey::FeltParcnr, HtKey::FilParc));
    putU8(rec, 5, checked(r.delblok, 0, 255, HtKey::FeltDelblok, HtKey::FilParc));
    putI8(rec, 6, checked(r.gent, -128, 127, HtKey::FeltGentagelse, HtKey::FilParc));
    // The type byte is written signed, so only 0..127 is accepted and it reads back unchanged
    // through getI8.
    putI8(rec, 7, checked(r.typeCode, 0, 127, HtKey::FeltParctype, HtKey::FilParc));
    putText(rec, 8, 7, 6, r.name, currentOem());
    return rec;
}

QList<ParcRecord> decodeParcFile(const QByteArray& file, const HtLog& log)
{
    return decodeRecords<ParcRecord>(file, kParcRecordSize, HtKey::FilParc, log, [](const char* p) {
        return ParcRecord{getI16(p, 0),
                          getI8(p, 2),
                          getI16(p, 3),
                          getU8(p, 5),
                          getI8(p, 6),
                          getI8(p, 7),
                          getText(p, 8, 7, currentOem())};
    });
}

// ---- 3. measurement times ----

QByteArray encodeMaaltidRecord(const MaaltidRecord& r)
{
    QByteArray rec(kMaaltidRecordSize, '\0');
    // This is the only non-strict time code. The description is at most 40 characters at 2, and
    // status is at 43.
    putMaaltid(rec, 0, r.maaltid, false);
    putText(rec, 2, 41, 40, r.description, currentOem());
    putU8(rec, 43, checked(r.status, 0, 255, HtKey::FeltStatus, HtKey::FilMaaltid));
    return rec;
}

QList<MaaltidRecord> decodeMaaltidFile(const QByteArray& file, const HtLog& log)
{
    return decodeRecords<MaaltidRecord>(file, kMaaltidRecordSize, HtKey::FilMaaltid, log, [](const char* p) {
        return MaaltidRecord{getMaaltid(p, 0), getText(p, 2, 41, currentOem()), getU8(p, 43)};
    });
}

// ---- 4. measurement parameters ----

QByteArray encodeMaalparmRecord(const MaalparmRecord& r, const HtLog& log)
{
    QByteArray rec(kMaalparmRecordSize, '\0');
    putMaaltid(rec, 0, r.maaltid, true);
    putU8(rec, 2, checked(r.level, 0, 2, HtKey::FeltNiveau, HtKey::FilMaalparm));
    putU8(rec, 3, checked(r.paramNr, 0, 255, HtKey::FeltParamnr, HtKey::FilMaalparm));
    // A missing or blank operation is written as 'C'.
    putChar(rec, 4, r.operation.isNull() || r.operation.isSpace() ? QLatin1Char('C') : r.operation);
    putI32(rec, 5, r.lsnnr);
    // HtGetDate turns the date into a 16-bit day code and is given the log for any note.
    putU16(rec, 9, HtGetDate(r.date, log));
    // 255 marks "no stadium", so real stadiums stop at 254 to keep that value unambiguous.
    putU8(rec, 11, r.stadium == kNoStadium ? 255 : checked(r.stadium, 0, 254, HtKey::FeltStadium, HtKey::FilMaalparm));
    putF32(rec, 12, r.maalflad);
    // -1 marks "no text". Real offsets must fall inside the supplementary-text limit that
    // SupTextWriter keeps.
    putI16(rec, 16,
           r.supOffset == kNoOffset
               ? -1
               : checked(r.supOffset, 0, kMaxSupTextBytes - 1, HtKey::FeltTekstposition, HtKey::FilMaalparm));
    putU8(rec, 18, checked(r.status, 0, 255, HtKey::FeltStatus, HtKey::FilMaalparm));
    return rec;
}

QList<MaalparmRecord> decodeMaalparmFile(const QByteArray& file, const HtLog& log)
{
    return decodeRecords<MaalparmRecord>(file, kMaalparmRecordSize, HtKey::FilMaalparm, log, [](const char* p) {
        MaalparmRecord r;
        r.maaltid = getMaaltid(p, 0);
        r.level = getU8(p, 2);
        r.paramNr = getU8(p, 3);
        r.operation = getChar(p, 4);
        r.lsnnr = getI32(p, 5);
        r.date = htDateFromCode(quint16(getU16(p, 9)));
        // An impossible day is kept as it was meant, so that it is refused by name, never
        // taken as "no date".
        r.badDate = htImpossibleDateText(quint16(getU16(p, 9)));
        r.stadium = getU8(p, 11) == 255 ? kNoStadium : getU8(p, 11);
        r.maalflad = getF32(p, 12);
        // Any negative offset, not only -1, reads as "no text".
        r.supOffset = getI16(p, 16) < 0 ? kNoOffset : getI16(p, 16);
        r.status = getU8(p, 18);
        return r;
    });
}

int ParamNumberer::next(const QString& maaltid, const QString& niveau)
{
    // Numbers run 1, 2, 3… while consecutive calls share maaltid and niveau, and restart at 1 on
    // any change. ("A","1"), ("A","1"), ("B","1"), ("A","1") gives 1, 2, 1, 1, so rows must arrive
    // grouped.
    if (m_first || maaltid != m_maaltid || niveau != m_niveau)
        m_nr = 1;
    else
        ++m_nr;
    m_first = false;
    m_maaltid = maaltid;
    m_niveau = niveau;
    return m_nr;
}

// ---- 5. supplementary texts ----

int SupTextWriter::append(const QString& text, const HtLog& log)
{
    // An empty text takes no space and gets no offset.
    if (text.isEmpty()) return kNoOffset;
    // The text is cut to 60 characters and given a zero terminator, which readSupText stops at.
    const QByteArray bytes = encodeText(cut(text, 60), currentOem()) + '\0';
    // Once one text fails to fit, every later text is refused, even a short one, and the note is
    // logged only the first time.
    if (m_full || m_bytes.size() + bytes.size() > kMaxSupTextBytes) {
        if (!m_full) htLog(log, {HtKey::SupFuld, {QString::number(kMaxSupTextBytes), text}});
        m_full = true;
        return kNoOffset;
    }
    // Each offset is the blob's size before the append. "AB" goes to offset 0 and takes 3 bytes,
    // so the next text starts at 3.
    const int offset = int(m_bytes.size());
    m_bytes.append(bytes);
    return offset;
}

QString readSupText(const QByteArray& file, int offset, int maxChars, const HtLog& log)
{
    // A negative offset means "no text" and is not noted.
    if (offset < 0) return {};
    if (offset >= file.size()) {
        htLog(log, {HtKey::SupForbiSlut, {QString::number(offset), QString::number(file.size())}});
        return {};
    }
    // The text runs to the next zero byte, or to the end of the file if there is none.
    const qsizetype end = file.indexOf('\0', offset);
    const QByteArray bytes = file.mid(offset, (end < 0 ? file.size() : end) - offset);
    return cut(fromOem(bytes), maxChars);
}

// ---- 6. allowed values ----

QByteArray encodeTilladEntry(const TilladEntry& e)
{
    // An empty list writes no entry at all.
    if (e.list.isEmpty()) return {};
    QByteArray rec(4, '\0');
    putMaaltid(rec, 0, e.maaltid, true);
    putU8(rec, 2, checked(e.level, 0, 2, HtKey::FeltNiveau, HtKey::FilTillad));
    putU8(rec, 3, checked(e.paramNr, 0, 255, HtKey::FeltParamnr, HtKey::FilTillad));
    // The list is ANSI text; a line feed inside it would end the entry early.
    QString list = QLatin1Char(',') + e.list;
    list.replace(QLatin1Char('\n'), QLatin1Char(' '));
    rec.append(encodeText(cut(list, kMaxTilladChars), CodePage::Ansi1252));
    // Each entry is the 4-byte head (time code 0–1, level 2, paramNr 3), the text, and '\n'.
    rec.append('\n');
    return rec;
}

QList<TilladEntry> decodeTilladFile(const QByteArray& file, const HtLog& log)
{
    QList<TilladEntry> out;
    qsizetype pos = 0;
    while (pos < file.size()) {
        // The search starts after the 4-byte head, so a head byte equal to '\n' (paramNr 10, say)
        // does not end the entry.
        const qsizetype lf = file.indexOf('\n', pos + 4);
        if (pos + 4 > file.size() || lf < 0) {
            // The unfinished tail is noted with its byte count and skipped. Entries decoded before
            // it are kept.
            htLog(log, {HtKey::TilladUfaerdig, {QString::number(file.size() - pos)}});
            break;
        }
        const char* p = file.constData() + pos;
        TilladEntry e;
        try {
            e = TilladEntry{getMaaltid(p, 0), getU8(p, 2), getU8(p, 3), {}};
        } catch (const HtFileError& err) {
            // The entry number is the count decoded so far plus one.
            throw HtFileError(HtKey::Post, {HtKey::FilTillad, QString::number(out.size() + 1), err.text()});
        }
        QString text = decodeText(file.mid(pos + 4, lf - pos - 4), CodePage::Ansi1252);
        // Only one leading comma is removed, the one the encoder added.
        if (text.startsWith(QLatin1Char(','))) text.remove(0, 1);
        e.list = text;
        out.append(e);
        pos = lf + 1;
    }
    return out;
}

// ---- 7. measurement values ----

const MaalHead* MaalFile::findHead(const QString& maaltid, int paramNr) const
{
    // The search is linear and returns the first head that matches, or null.
    for (const MaalHead& h : heads)
        if (h.maaltid == maaltid && h.paramNr == paramNr) return &h;
    return nullptr;
}

QByteArray encodeMaalFile(const MaalFile& f)
{
    // Too many heads are refused before anything is written.
    if (f.heads.size() > kMaxMaalHeads)
        throw HtFileError(HtKey::ForMangeParametre, {QString::number(f.heads.size()), QString::number(kMaxMaalHeads)});
    // The header has a fixed size whatever the head count. Byte 0 holds the count and bytes 1–2
    // hold units.
    QByteArray out(kMaalHeaderSize, '\0');
    putU8(out, 0, int(f.heads.size()));
    putI16(out, 1, checked(f.units, 0, 32767, HtKey::FeltAntalEnheder, HtKey::FilMaal));
    for (int i = 0; i < kMaxMaalHeads; ++i) {
        // Each head slot is at 3 + i × kMaalHeadSize. The time code is at +0 and +1, then paramNr,
        // level, konvType and status.
        const int off = 3 + i * kMaalHeadSize;
        if (i < f.heads.size()) {
            const MaalHead& h = f.heads.at(i);
            putMaaltid(out, off, h.maaltid, true);
            putU8(out, off + 2, checked(h.paramNr, 0, 255, HtKey::FeltParamnr, HtKey::FilMaal));
            putU8(out, off + 3, checked(h.level, 0, 2, HtKey::FeltNiveau, HtKey::FilMaal));
            putU8(out, off + 4, checked(h.konvType, 0, 255, HtKey::FeltKonvertering, HtKey::FilMaal));
            putU8(out, off + 5, checked(h.status, 0, 255, HtKey::FeltStatus, HtKey::FilMaal));
        } else {
            // An unused slot is marked with 'U' in its first byte and keeps zeros elsewhere.
            out[off] = 'U';
        }
    }
    QByteArray rec(kMaalValueSize, '\0');
    out.reserve(out.size() + f.values.size() * kMaalValueSize);
    for (const MaalValue& v : f.values) {
        // One buffer is reused for every value and cleared each time. Layout: time code 0–1,
        // paramNr 2, unit 3–4, float 5–8.
        rec.fill('\0');
        putMaaltid(rec, 0, v.maaltid, true);
        putU8(rec, 2, checked(v.paramNr, 0, 255, HtKey::FeltParamnr, HtKey::FilMaal));
        putI16(rec, 3, checked(v.unit, -32768, 32767, HtKey::FeltEnhed, HtKey::FilMaal));
        putF32(rec, 5, v.value);
        out.append(rec);
    }
    return out;
}

MaalFile decodeMaalFile(const QByteArray& file, const HtLog& log)
{
    if (file.size() < kMaalHeaderSize)
        throw HtFileError(HtKey::VaerdifilKort, {QString::number(file.size()), QString::number(kMaalHeaderSize)});
    const char* p = file.constData();
    const int count = getU8(p, 0);
    // Only the first count slots are read, so the 'U' slots after them are never decoded.
    if (count > kMaxMaalHeads)
        throw HtFileError(HtKey::VaerdifilAntal, {QString::number(count), QString::number(kMaxMaalHeads)});
    MaalFile f;
    f.units = getI16(p, 1);
    for (int i = 0; i < count; ++i) {
        const char* h = p + 3 + i * kMaalHeadSize;
        try {
            f.heads.append(MaalHead{getMaaltid(h, 0), getU8(h, 2), getU8(h, 3), getU8(h, 4), getU8(h, 5)});
        } catch (const HtFileError& e) {
            // A head's error is numbered from 1 and wrapped as Hoved.
            throw HtFileError(HtKey::Hoved, {QString::number(i + 1), e.text()});
        }
    }
    // The values after the header go through decodeRecords, so a partial final value is noted
    // under FilMaal rather than refused.
    f.values =
        decodeRecords<MaalValue>(file.mid(kMaalHeaderSize), kMaalValueSize, HtKey::FilMaal, log, [](const char* v) {
            return MaalValue{getMaaltid(v, 0), getU8(v, 2), getI16(v, 3), getF32(v, 5)};
        });
    return f;
}

// ---- 8.-10. norm tables ----

QByteArray encodeNorm07Record(const Norm07Record& r)
{
    QByteArray rec(kNorm07RecordSize, '\0');
    putI32(rec, 0, r.lsnnr);
    // Layout: lsnnr at 0–3, name (46 characters) at 4–50, group 51, decimals 52, max 53–54, min
    // 55–56, stdflad 57–58, konvType 59.
    putText(rec, 4, 47, 46, r.name, currentOem());
    putU8(rec, 51, checked(r.groupCode, 0, 255, HtKey::FeltGruppe, HtKey::FilNorm07));
    putU8(rec, 52, checked(r.decimals, 0, 255, HtKey::FeltDecimaler, HtKey::FilNorm07));
    putI16(rec, 53, checked(r.max, -32768, 32767, HtKey::FeltMax, HtKey::FilNorm07));
    putI16(rec, 55, checked(r.min, -32768, 32767, HtKey::FeltMin, HtKey::FilNorm07));
    putI16(rec, 57, checked(r.stdflad, -32768, 32767, HtKey::FeltStdflad, HtKey::FilNorm07));
    putU8(rec, 59, checked(r.konvType, 0, 255, HtKey::FeltKonvertering, HtKey::FilNorm07));
    return rec;
}

QList<Norm07Record> decodeNorm07File(const QByteArray& file, const HtLog& log)
{
    return decodeRecords<Norm07Record>(file, kNorm07RecordSize, HtKey::FilNorm07, log, [](const char* p) {
        return Norm07Record{getI32(p, 0),  getText(p, 4, 47, currentOem()),
                            getU8(p, 51),  getU8(p, 52),
                            getI16(p, 53), getI16(p, 55),
                            getI16(p, 57), getU8(p, 59)};
    });
}

QByteArray encodeNorm08Record(const Norm08Record& r)
{
    QByteArray rec(kNorm08RecordSize, '\0');
    // Layout: stadium at 0, skala at 1, then a 30-character text at 2.
    putU8(rec, 0, checked(r.stadium, 0, 255, HtKey::FeltStadium, HtKey::FilNorm08));
    putU8(rec, 1, checked(r.skala, 0, 255, HtKey::FeltSkala, HtKey::FilNorm08));
    putText(rec, 2, 31, 30, r.text, currentOem());
    return rec;
}

QList<Norm08Record> decodeNorm08File(const QByteArray& file, const HtLog& log)
{
    return decodeRecords<Norm08Record>(file, kNorm08RecordSize, HtKey::FilNorm08, log, [](const char* p) {
        return Norm08Record{getU8(p, 0), getU8(p, 1), getText(p, 2, 31, currentOem())};
    });
}

QByteArray encodeNorm13Record(const Norm13Record& r)
{
    QByteArray rec(kNorm13RecordSize, '\0');
    // The record is a single 40-character text.
    putText(rec, 0, 41, 40, r.text, currentOem());
    return rec;
}

QList<Norm13Record> decodeNorm13File(const QByteArray& file, const HtLog& log)
{
    return decodeRecords<Norm13Record>(file, kNorm13RecordSize, HtKey::FilNorm13, log,
                                       [](const char* p) { return Norm13Record{getText(p, 0, 41, currentOem())}; });
}

// ---- 11. basic data ----

QString makePostLine(const QString& postnr, const QString& town)
{
    // The parts are joined with exactly one space, so an empty postnr leaves a leading space.
    return postnr + QLatin1Char(' ') + town;
}

QByteArray encodeGrundoplRecord(const GrundoplRecord& r)
{
    QByteArray rec(kGrundoplRecordSize, '\0');
    // plannr is written as 32 bits without a range check, unlike lbnr below.
    putI32(rec, 0, r.plannr);
    putI16(rec, 4, checked(r.lbnr, -32768, 32767, HtKey::FeltLbnr, HtKey::FilGrundopl));
    putText(rec, 6, 66, 60, r.titel, currentOem());
    putU8(rec, 72, checked(r.skala, 0, 255, HtKey::FeltStadieskala, HtKey::FilGrundopl));
    putText(rec, 73, 36, 35, r.navn, currentOem());
    putText(rec, 109, 36, 35, r.adr1, currentOem());
    putText(rec, 145, 36, 35, r.adr2, currentOem());
    putText(rec, 181, 31, 30, r.postLine, currentOem());
    // The phone number uses ANSI 1252, while every other text in this record uses the OEM page;
    // the decoder mirrors this.
    putText(rec, 212, 12, 11, r.tlfnr, CodePage::Ansi1252);
    return rec;
}

QList<GrundoplRecord> decodeGrundoplFile(const QByteArray& file, const HtLog& log)
{
    return decodeRecords<GrundoplRecord>(file, kGrundoplRecordSize, HtKey::FilGrundopl, log, [](const char* p) {
        return GrundoplRecord{getI32(p, 0),
                              getI16(p, 4),
                              getText(p, 6, 66, currentOem()),
                              getU8(p, 72),
                              getText(p, 73, 36, currentOem()),
                              getText(p, 109, 36, currentOem()),
                              getText(p, 145, 36, currentOem()),
                              getText(p, 181, 31, currentOem()),
                              getText(p, 212, 12, CodePage::Ansi1252)};
    });
}

} // namespace fennaro::terminals
