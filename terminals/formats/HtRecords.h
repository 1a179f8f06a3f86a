#pragma once
// The record layouts of the files shared with the handheld terminal. Each record
// is held as its values; encode* gives the exact bytes, decode* reads them back.
// Writers check every value against its field: a value that does not fit stops
// the build with HtFileError rather than being stored as its low-order bytes.
// Readers never read past the data: a file too short for its header, or with
// more heads than the format allows, is refused; a partial trailing record is
// skipped and noted in the log.

#include "HtCodes.h"
#include "HtError.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace fennaro::terminals {

constexpr int kLedRecordSize = 9;
constexpr int kParcRecordSize = 15;
constexpr int kMaaltidRecordSize = 44;
constexpr int kMaalparmRecordSize = 19;
constexpr int kMaalHeadSize = 6;
constexpr int kMaxMaalHeads = 50;
constexpr int kMaalHeaderSize = 3 + kMaxMaalHeads * kMaalHeadSize; // 303
constexpr int kMaalValueSize = 9;
constexpr int kNorm07RecordSize = 60;
constexpr int kNorm08RecordSize = 33;
constexpr int kNorm13RecordSize = 41;
constexpr int kGrundoplRecordSize = 224;
constexpr int kMaxSupTextBytes = 32767; // the offsets are signed 16-bit
constexpr int kMaxTilladChars = 999;
constexpr int kNoStadium = -1; // 255 in the file
constexpr int kNoOffset = -1;
constexpr float kNoValue = -1.0f;

// A file from the terminal is taken whole or not at all: a record cut short after headerSize
// bytes of header refuses the file (kind: the file in words).
void requireWholeRecords(const QByteArray& file, int headerSize, int recordSize, HtKey kind);

// 1. Treatment design ("led\")
struct LedRecord {
    int nr = 0;   // 1, 2, 3 ... in file order
    QString name; // at most 6 characters
    bool operator==(const LedRecord&) const = default;
};
QByteArray encodeLedRecord(const LedRecord& r);
QList<LedRecord> decodeLedFile(const QByteArray& file, const HtLog& log = {});

// 2. Plot design ("parc\")
struct ParcRecord {
    int intnr = 0;
    int rk = 0;      // int8
    int parcnr = 0;  // int16
    int delblok = 0; // uint8
    int gent = 0;    // int8
    int typeCode = 4;
    QString name; // treatment name, "VÆRN" on guard plots
    bool operator==(const ParcRecord&) const = default;
};
// The record of one plot from its design row (type code and name derived).
ParcRecord makeParcRecord(int intnr, int rk, int parcnr, int delblok, int gent, const QString& parcType, int lf1,
                          int lf2, int lf3, int lf4);
QByteArray encodeParcRecord(const ParcRecord& r);
QList<ParcRecord> decodeParcFile(const QByteArray& file, const HtLog& log = {});

// 3. Measurement times ("mt\")
struct MaaltidRecord {
    QString maaltid;     // three-character code; a non-numeric number is carried as 0
    QString description; // at most 40 characters
    int status = 0;
    bool operator==(const MaaltidRecord&) const = default;
};
QByteArray encodeMaaltidRecord(const MaaltidRecord& r);
QList<MaaltidRecord> decodeMaaltidFile(const QByteArray& file, const HtLog& log = {});

// 4. Measurement parameters ("mp\")
struct MaalparmRecord {
    QString maaltid; // its number must be numeric here
    int level = 0;   // LevelCode
    int paramNr = 0;
    QChar operation; // first character of maal_opr; null or blank is written as 'C'
    qint32 lsnnr = 0;
    QDate date; // null: no date
    int stadium = kNoStadium;
    float maalflad = 0.0f; // 0: none
    int supOffset = kNoOffset;
    int status = 0;
    QString badDate = {}; // read only: a date code that names no day, as the terminal meant it
    bool operator==(const MaalparmRecord&) const = default;
};
// A date the code cannot carry is written as no date and noted in log.
QByteArray encodeMaalparmRecord(const MaalparmRecord& r, const HtLog& log = {});
QList<MaalparmRecord> decodeMaalparmFile(const QByteArray& file, const HtLog& log = {});

// Parameter numbers: 1 at a change of level or measurement time, else one more.
class ParamNumberer {
public:
    int next(const QString& maaltid, const QString& niveau);

private:
    QString m_maaltid;
    QString m_niveau;
    int m_nr = 0;
    bool m_first = true;
};

// 5. Supplementary texts ("mp\sup\"): zero-terminated OEM texts, back to back.
class SupTextWriter {
public:
    // The offset of the text, or kNoOffset for an empty text, and for every text
    // from the one that would take the file past the 16-bit offsets on (noted in log).
    int append(const QString& text, const HtLog& log = {});
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    bool m_full = false;
};
// The text at offset, up to its zero byte or the end of the file, cut to maxChars
// characters. Empty for kNoOffset, and for an offset past the end of the file
// (noted in log).
QString readSupText(const QByteArray& file, int offset, int maxChars = 60, const HtLog& log = {});

// 6. Allowed values ("mp\tillad\")
struct TilladEntry {
    QString maaltid;
    int level = 0;
    int paramNr = 0;
    QString list; // as the server gives it, without the leading comma
    bool operator==(const TilladEntry&) const = default;
};
// Empty bytes for an empty list. "," + list is cut to 999 characters, then a line feed.
QByteArray encodeTilladEntry(const TilladEntry& e);
QList<TilladEntry> decodeTilladFile(const QByteArray& file, const HtLog& log = {});

// 7. Measurement values ("maal\fors\", "maal\led\", "maal\parc\")
struct MaalHead {
    QString maaltid;
    int paramNr = 0;
    int level = 0;
    int konvType = 0;
    int status = 0; // from the terminal: 1 = finished
    bool operator==(const MaalHead&) const = default;
};
struct MaalValue {
    QString maaltid;
    int paramNr = 0;
    int unit = 0;
    float value = kNoValue;
    bool operator==(const MaalValue&) const = default;
};
struct MaalFile {
    int units = 0;
    QList<MaalHead> heads;
    QList<MaalValue> values;
    // The head of a value; nullptr when the header lacks it (a malformed file).
    const MaalHead* findHead(const QString& maaltid, int paramNr) const;
    bool operator==(const MaalFile&) const = default;
};
// More than 50 heads do not fit the header: refused.
QByteArray encodeMaalFile(const MaalFile& f);
MaalFile decodeMaalFile(const QByteArray& file, const HtLog& log = {});

// 8. Norm 07 ("normtab\norm07b.bin")
struct Norm07Record {
    qint32 lsnnr = 0;
    QString name;      // at most 46 characters
    int groupCode = 0; // norm07GroupCode(grp)
    int decimals = 0;
    int max = -1;
    int min = -1;
    int stdflad = -1;
    int konvType = 0;
    bool operator==(const Norm07Record&) const = default;
};
QByteArray encodeNorm07Record(const Norm07Record& r);
QList<Norm07Record> decodeNorm07File(const QByteArray& file, const HtLog& log = {});

// 9. Norm 08 ("normtab\norm08.bin")
struct Norm08Record {
    int stadium = 0;
    int skala = 0; // norm08Scale(lsnnr)
    QString text;  // at most 30 characters
    bool operator==(const Norm08Record&) const = default;
};
QByteArray encodeNorm08Record(const Norm08Record& r);
QList<Norm08Record> decodeNorm08File(const QByteArray& file, const HtLog& log = {});

// 10. Norm 13 ("normtab\norm13.bin")
struct Norm13Record {
    QString text; // at most 40 characters
    bool operator==(const Norm13Record&) const = default;
};
QByteArray encodeNorm13Record(const Norm13Record& r);
QList<Norm13Record> decodeNorm13File(const QByteArray& file, const HtLog& log = {});

// 11. Basic data ("Grundopl.bin")
struct GrundoplRecord {
    qint32 plannr = 0;
    int lbnr = 0;
    QString titel; // at most 60 characters in a 66-byte field
    int skala = 0;
    QString navn;     // 35
    QString adr1;     // 35
    QString adr2;     // 35
    QString postLine; // makePostLine(); at most 30
    QString tlfnr;    // ANSI, at most 11
    bool operator==(const GrundoplRecord&) const = default;
};
// Postcode, one blank, and the town (empty when the postcode norm table lacks it).
QString makePostLine(const QString& postnr, const QString& town);
QByteArray encodeGrundoplRecord(const GrundoplRecord& r);
QList<GrundoplRecord> decodeGrundoplFile(const QByteArray& file, const HtLog& log = {});

} // namespace fennaro::terminals
