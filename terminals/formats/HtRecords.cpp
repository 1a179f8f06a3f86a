#include "HtRecords.h"

#include "HtCodePage.h"

#include <QtEndian>
#include <cstring>

namespace fennaro::terminals {

namespace {

// ---- writing fields ----

int checked(qint64 value, qint64 lo, qint64 hi, const char* field, const char* record)
{
    if (value < lo || value > hi)
        throw HtFileError(QStringLiteral("%1 %2 does not fit the terminal's %3 record (%4 to %5)")
                              .arg(QLatin1String(field))
                              .arg(value)
                              .arg(QLatin1String(record))
                              .arg(lo)
                              .arg(hi));
    return int(value);
}

void putU8(QByteArray& rec, int off, int v)
{
    rec[off] = char(quint8(v));
}
void putI8(QByteArray& rec, int off, int v)
{
    rec[off] = char(qint8(v));
}
void putI16(QByteArray& rec, int off, int v)
{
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
    std::memcpy(&bits, &v, 4);
    qToLittleEndian<quint32>(bits, rec.data() + off);
}

QString cut(const QString& text, int maxChars)
{
    const QList<uint> ucs = text.toUcs4();
    if (ucs.size() <= maxChars) return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs.constData()), maxChars);
}

// Text cut to maxChars, a zero byte, zero fill to the width (the record starts zeroed).
void putText(QByteArray& rec, int off, int width, int maxChars, const QString& text, CodePage page)
{
    Q_ASSERT(maxChars < width);
    const QByteArray bytes = encodeText(cut(text, maxChars), page);
    std::memcpy(rec.data() + off, bytes.constData(), size_t(bytes.size()));
}

void putChar(QByteArray& rec, int off, QChar c)
{
    rec[off] = c.isNull() ? '\0' : encodeText(QString(c), currentOem()).at(0);
}

void putMaaltid(QByteArray& rec, int off, const QString& maaltid, bool strict)
{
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
    const void* zero = std::memchr(start, 0, size_t(width));
    const int len = zero ? int(static_cast<const char*>(zero) - start) : width;
    return decodeText(QByteArray(start, len), page);
}
// The number is two decimal digits: a byte of 100 or more is no measurement time
// (written back as two digits it would name another one), so the record is refused.
QString getMaaltid(const char* p, int off)
{
    const quint8 tid = quint8(p[off + 1]);
    if (tid > 99) throw HtFileError(QStringLiteral("measurement time number %1 is not two digits").arg(tid));
    return joinMaaltid(p[off], tid);
}
QChar getChar(const char* p, int off)
{
    return p[off] == 0 ? QChar() : decodeText(QByteArray(1, p[off]), currentOem()).at(0);
}

// Fixed-size records; a partial record at the end is skipped and noted.
template <typename T, typename Decode>
QList<T> decodeRecords(const QByteArray& file, int size, const char* what, const HtLog& log, Decode decode)
{
    QList<T> out;
    const qsizetype n = file.size() / size;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        try {
            out.append(decode(file.constData() + i * size));
        } catch (const HtFileError& e) {
            throw HtFileError(
                QStringLiteral("%1 file, record %2: %3").arg(QLatin1String(what)).arg(i + 1).arg(e.message()));
        }
    }
    if (const qsizetype rest = file.size() % size)
        htLog(log, QStringLiteral("%1 file: %2 bytes after the last whole %3-byte record skipped")
                       .arg(QLatin1String(what))
                       .arg(rest)
                       .arg(size));
    return out;
}

} // namespace

// ---- 1. treatment design ----

QByteArray encodeLedRecord(const LedRecord& r)
{
    QByteArray rec(kLedRecordSize, '\0');
    putI16(rec, 0, checked(r.nr, 0, 32767, "Treatment number", "treatment"));
    putText(rec, 2, 7, 6, r.name, currentOem());
    return rec;
}

QList<LedRecord> decodeLedFile(const QByteArray& file, const HtLog& log)
{
    return decodeRecords<LedRecord>(file, kLedRecordSize, "Treatment design", log, [](const char* p) {
        return LedRecord{getI16(p, 0), getText(p, 2, 7, currentOem())};
    });
}

// ---- 2. plot design ----

ParcRecord makeParcRecord(int intnr, int rk, int parcnr, int delblok, int gent, const QString& parcType, int lf1,
                          int lf2, int lf3, int lf4)
{
    ParcRecord r{intnr, rk, parcnr, delblok, gent, HtParcType(parcType), {}};
    r.name = isGuardPlotType(parcType) ? QStringLiteral("VÆRN") : MakeLedName(lf1, lf2, lf3, lf4);
    return r;
}

QByteArray encodeParcRecord(const ParcRecord& r)
{
    QByteArray rec(kParcRecordSize, '\0');
    putI16(rec, 0, checked(r.intnr, -32768, 32767, "Internal plot number", "plot"));
    putI8(rec, 2, checked(r.rk, -128, 127, "Row", "plot"));
    putI16(rec, 3, checked(r.parcnr, -32768, 32767, "Plot number", "plot"));
    putU8(rec, 5, checked(r.delblok, 0, 255, "Sub-block", "plot"));
    putI8(rec, 6, checked(r.gent, -128, 127, "Replicate", "plot"));
    putI8(rec, 7, checked(r.typeCode, 0, 127, "Plot type code", "plot"));
    putText(rec, 8, 7, 6, r.name, currentOem());
    return rec;
}

QList<ParcRecord> decodeParcFile(const QByteArray& file, const HtLog& log)
{
    return decodeRecords<ParcRecord>(file, kParcRecordSize, "Plot design", log, [](const char* p) {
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
    putMaaltid(rec, 0, r.maaltid, false);
    putText(rec, 2, 41, 40, r.description, currentOem());
    putU8(rec, 43, checked(r.status, 0, 255, "Status", "measurement-time"));
    return rec;
}

QList<MaaltidRecord> decodeMaaltidFile(const QByteArray& file, const HtLog& log)
{
    return decodeRecords<MaaltidRecord>(file, kMaaltidRecordSize, "Measurement-time", log, [](const char* p) {
        return MaaltidRecord{getMaaltid(p, 0), getText(p, 2, 41, currentOem()), getU8(p, 43)};
    });
}

// ---- 4. measurement parameters ----

QByteArray encodeMaalparmRecord(const MaalparmRecord& r, const HtLog& log)
{
    QByteArray rec(kMaalparmRecordSize, '\0');
    putMaaltid(rec, 0, r.maaltid, true);
    putU8(rec, 2, checked(r.level, 0, 2, "Level code", "parameter"));
    putU8(rec, 3, checked(r.paramNr, 0, 255, "Parameter number", "parameter"));
    putChar(rec, 4, r.operation.isNull() || r.operation.isSpace() ? QLatin1Char('C') : r.operation);
    putI32(rec, 5, r.lsnnr);
    putU16(rec, 9, HtGetDate(r.date, log));
    putU8(rec, 11, r.stadium == kNoStadium ? 255 : checked(r.stadium, 0, 254, "Growth stage", "parameter"));
    putF32(rec, 12, r.maalflad);
    putI16(rec, 16,
           r.supOffset == kNoOffset ? -1 : checked(r.supOffset, 0, kMaxSupTextBytes - 1, "Text offset", "parameter"));
    putU8(rec, 18, checked(r.status, 0, 255, "Status", "parameter"));
    return rec;
}

QList<MaalparmRecord> decodeMaalparmFile(const QByteArray& file, const HtLog& log)
{
    return decodeRecords<MaalparmRecord>(file, kMaalparmRecordSize, "Parameter", log, [](const char* p) {
        MaalparmRecord r;
        r.maaltid = getMaaltid(p, 0);
        r.level = getU8(p, 2);
        r.paramNr = getU8(p, 3);
        r.operation = getChar(p, 4);
        r.lsnnr = getI32(p, 5);
        r.date = htDateFromCode(quint16(getU16(p, 9)));
        r.stadium = getU8(p, 11) == 255 ? kNoStadium : getU8(p, 11);
        r.maalflad = getF32(p, 12);
        r.supOffset = getI16(p, 16) < 0 ? kNoOffset : getI16(p, 16);
        r.status = getU8(p, 18);
        return r;
    });
}

int ParamNumberer::next(const QString& maaltid, const QString& niveau)
{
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
    if (text.isEmpty()) return kNoOffset;
    const QByteArray bytes = encodeText(cut(text, 60), currentOem()) + '\0';
    if (m_full || m_bytes.size() + bytes.size() > kMaxSupTextBytes) {
        if (!m_full)
            htLog(log, QStringLiteral("Supplementary texts exceed %1 bytes; \"%2\" and the texts after it are not sent")
                           .arg(kMaxSupTextBytes)
                           .arg(text));
        m_full = true;
        return kNoOffset;
    }
    const int offset = int(m_bytes.size());
    m_bytes.append(bytes);
    return offset;
}

QString readSupText(const QByteArray& file, int offset, int maxChars, const HtLog& log)
{
    if (offset < 0) return {};
    if (offset >= file.size()) {
        htLog(log,
              QStringLiteral("Supplementary text at offset %1 lies past the end of its %2-byte file; read as no text")
                  .arg(offset)
                  .arg(file.size()));
        return {};
    }
    const qsizetype end = file.indexOf('\0', offset);
    const QByteArray bytes = file.mid(offset, (end < 0 ? file.size() : end) - offset);
    return cut(fromOem(bytes), maxChars);
}

// ---- 6. allowed values ----

QByteArray encodeTilladEntry(const TilladEntry& e)
{
    if (e.list.isEmpty()) return {};
    QByteArray rec(4, '\0');
    putMaaltid(rec, 0, e.maaltid, true);
    putU8(rec, 2, checked(e.level, 0, 2, "Level code", "allowed-values"));
    putU8(rec, 3, checked(e.paramNr, 0, 255, "Parameter number", "allowed-values"));
    // The list is ANSI text; a line feed inside it would end the entry early.
    QString list = QLatin1Char(',') + e.list;
    list.replace(QLatin1Char('\n'), QLatin1Char(' '));
    rec.append(encodeText(cut(list, kMaxTilladChars), CodePage::Ansi1252));
    rec.append('\n');
    return rec;
}

QList<TilladEntry> decodeTilladFile(const QByteArray& file, const HtLog& log)
{
    QList<TilladEntry> out;
    qsizetype pos = 0;
    while (pos < file.size()) {
        const qsizetype lf = file.indexOf('\n', pos + 4);
        if (pos + 4 > file.size() || lf < 0) {
            htLog(log, QStringLiteral("Allowed-values file: %1 bytes of an unfinished entry at the end skipped")
                           .arg(file.size() - pos));
            break;
        }
        const char* p = file.constData() + pos;
        TilladEntry e;
        try {
            e = TilladEntry{getMaaltid(p, 0), getU8(p, 2), getU8(p, 3), {}};
        } catch (const HtFileError& err) {
            throw HtFileError(
                QStringLiteral("Allowed-values file, entry %1: %2").arg(out.size() + 1).arg(err.message()));
        }
        QString text = decodeText(file.mid(pos + 4, lf - pos - 4), CodePage::Ansi1252);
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
    for (const MaalHead& h : heads)
        if (h.maaltid == maaltid && h.paramNr == paramNr) return &h;
    return nullptr;
}

QByteArray encodeMaalFile(const MaalFile& f)
{
    if (f.heads.size() > kMaxMaalHeads)
        throw HtFileError(
            QStringLiteral("%1 parameters with values at one level do not fit a terminal value file (at most %2)")
                .arg(f.heads.size())
                .arg(kMaxMaalHeads));
    QByteArray out(kMaalHeaderSize, '\0');
    putU8(out, 0, int(f.heads.size()));
    putI16(out, 1, checked(f.units, 0, 32767, "Number of units", "value-file"));
    for (int i = 0; i < kMaxMaalHeads; ++i) {
        const int off = 3 + i * kMaalHeadSize;
        if (i < f.heads.size()) {
            const MaalHead& h = f.heads.at(i);
            putMaaltid(out, off, h.maaltid, true);
            putU8(out, off + 2, checked(h.paramNr, 0, 255, "Parameter number", "value-file head"));
            putU8(out, off + 3, checked(h.level, 0, 2, "Level code", "value-file head"));
            putU8(out, off + 4, checked(h.konvType, 0, 255, "Conversion code", "value-file head"));
            putU8(out, off + 5, checked(h.status, 0, 255, "Status", "value-file head"));
        } else {
            out[off] = 'U';
        }
    }
    QByteArray rec(kMaalValueSize, '\0');
    out.reserve(out.size() + f.values.size() * kMaalValueSize);
    for (const MaalValue& v : f.values) {
        rec.fill('\0');
        putMaaltid(rec, 0, v.maaltid, true);
        putU8(rec, 2, checked(v.paramNr, 0, 255, "Parameter number", "value"));
        putI16(rec, 3, checked(v.unit, -32768, 32767, "Unit number", "value"));
        putF32(rec, 5, v.value);
        out.append(rec);
    }
    return out;
}

MaalFile decodeMaalFile(const QByteArray& file, const HtLog& log)
{
    if (file.size() < kMaalHeaderSize)
        throw HtFileError(QStringLiteral("Value file of %1 bytes is shorter than its %2-byte header")
                              .arg(file.size())
                              .arg(kMaalHeaderSize));
    const char* p = file.constData();
    const int count = getU8(p, 0);
    if (count > kMaxMaalHeads)
        throw HtFileError(QStringLiteral("Value file announces %1 parameters; a value file holds at most %2")
                              .arg(count)
                              .arg(kMaxMaalHeads));
    MaalFile f;
    f.units = getI16(p, 1);
    for (int i = 0; i < count; ++i) {
        const char* h = p + 3 + i * kMaalHeadSize;
        try {
            f.heads.append(MaalHead{getMaaltid(h, 0), getU8(h, 2), getU8(h, 3), getU8(h, 4), getU8(h, 5)});
        } catch (const HtFileError& e) {
            throw HtFileError(QStringLiteral("Value file, parameter head %1: %2").arg(i + 1).arg(e.message()));
        }
    }
    f.values = decodeRecords<MaalValue>(file.mid(kMaalHeaderSize), kMaalValueSize, "Value", log, [](const char* v) {
        return MaalValue{getMaaltid(v, 0), getU8(v, 2), getI16(v, 3), getF32(v, 5)};
    });
    return f;
}

// ---- 8.-10. norm tables ----

QByteArray encodeNorm07Record(const Norm07Record& r)
{
    QByteArray rec(kNorm07RecordSize, '\0');
    putI32(rec, 0, r.lsnnr);
    putText(rec, 4, 47, 46, r.name, currentOem());
    putU8(rec, 51, checked(r.groupCode, 0, 255, "Group code", "norm 07"));
    putU8(rec, 52, checked(r.decimals, 0, 255, "Number of decimals", "norm 07"));
    putI16(rec, 53, checked(r.max, -32768, 32767, "Maximum", "norm 07"));
    putI16(rec, 55, checked(r.min, -32768, 32767, "Minimum", "norm 07"));
    putI16(rec, 57, checked(r.stdflad, -32768, 32767, "Standard measuring area", "norm 07"));
    putU8(rec, 59, checked(r.konvType, 0, 255, "Conversion code", "norm 07"));
    return rec;
}

QList<Norm07Record> decodeNorm07File(const QByteArray& file, const HtLog& log)
{
    return decodeRecords<Norm07Record>(file, kNorm07RecordSize, "Norm 07", log, [](const char* p) {
        return Norm07Record{getI32(p, 0),  getText(p, 4, 47, currentOem()),
                            getU8(p, 51),  getU8(p, 52),
                            getI16(p, 53), getI16(p, 55),
                            getI16(p, 57), getU8(p, 59)};
    });
}

QByteArray encodeNorm08Record(const Norm08Record& r)
{
    QByteArray rec(kNorm08RecordSize, '\0');
    putU8(rec, 0, checked(r.stadium, 0, 255, "Growth stage", "norm 08"));
    putU8(rec, 1, checked(r.skala, 0, 255, "Scale", "norm 08"));
    putText(rec, 2, 31, 30, r.text, currentOem());
    return rec;
}

QList<Norm08Record> decodeNorm08File(const QByteArray& file, const HtLog& log)
{
    return decodeRecords<Norm08Record>(file, kNorm08RecordSize, "Norm 08", log, [](const char* p) {
        return Norm08Record{getU8(p, 0), getU8(p, 1), getText(p, 2, 31, currentOem())};
    });
}

QByteArray encodeNorm13Record(const Norm13Record& r)
{
    QByteArray rec(kNorm13RecordSize, '\0');
    putText(rec, 0, 41, 40, r.text, currentOem());
    return rec;
}

QList<Norm13Record> decodeNorm13File(const QByteArray& file, const HtLog& log)
{
    return decodeRecords<Norm13Record>(file, kNorm13RecordSize, "Norm 13", log,
                                       [](const char* p) { return Norm13Record{getText(p, 0, 41, currentOem())}; });
}

// ---- 11. basic data ----

QString makePostLine(const QString& postnr, const QString& town)
{
    return postnr + QLatin1Char(' ') + town;
}

QByteArray encodeGrundoplRecord(const GrundoplRecord& r)
{
    QByteArray rec(kGrundoplRecordSize, '\0');
    putI32(rec, 0, r.plannr);
    putI16(rec, 4, checked(r.lbnr, -32768, 32767, "Serial number", "basic-data"));
    putText(rec, 6, 66, 60, r.titel, currentOem());
    putU8(rec, 72, checked(r.skala, 0, 255, "Growth-stage scale", "basic-data"));
    putText(rec, 73, 36, 35, r.navn, currentOem());
    putText(rec, 109, 36, 35, r.adr1, currentOem());
    putText(rec, 145, 36, 35, r.adr2, currentOem());
    putText(rec, 181, 31, 30, r.postLine, currentOem());
    putText(rec, 212, 12, 11, r.tlfnr, CodePage::Ansi1252);
    return rec;
}

QList<GrundoplRecord> decodeGrundoplFile(const QByteArray& file, const HtLog& log)
{
    return decodeRecords<GrundoplRecord>(file, kGrundoplRecordSize, "Basic-data", log, [](const char* p) {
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
