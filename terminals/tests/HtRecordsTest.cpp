/*
 * Tests the fixed-layout terminal record writers and readers against byte fixtures found under the
 * folder named by FENNARO_TEST_DATA. The tests also cover the supplementary-text store,
 * field-width refusals, text cutting, the OEM and ANSI code pages, and the measurement-time and
 * parameter-numbering rules. Each folder under records holds an expected.bin. fixtureCases maps
 * each folder name to two lambdas: one builds bytes from the constant records in this file, and
 * one decodes bytes and compares them with those constants. The malformed-input tests start from
 * the same fixtures and then cut or patch bytes. Every log sink collects debug texts into a list,
 * so the tests can count how often a problem is reported.
 */
#include "HtRecords.h"
#include "HtCodePage.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace fennaro::terminals;

namespace {

QByteArray readFixture(const QString& caseName, const QString& file)
{
    QFile f(
        QDir(qEnvironmentVariable("FENNARO_TEST_DATA")).filePath(QStringLiteral("records/%1/%2").arg(caseName, file)));
    if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "missing fixture " << f.fileName().toStdString();
    return f.readAll();
}

// Concatenates each record's encoding in list order, and an empty list gives an empty array. Enc
// must be callable with one record. encodeMaalparmRecord also takes a log sink (used further
// down), so it is passed through a one-argument lambda below.
template <typename T, typename Enc> QByteArray encodeAll(const QList<T>& records, Enc enc)
{
    QByteArray out;
    for (const T& r : records)
        out += enc(r);
    return out;
}

// The records of each fixture, as the program holds them; each text field carries
// Danish letters wherever the field is long enough.
const QList<LedRecord> kLed = {{1, "A2"}, {2, "aIIB3"}, {3, "ÆØÅæø"}};
// The third entry is aggregate-initialised instead of built with makeParcRecord. It holds values
// at the top of the widths the refusal test probes: 127 passes where 128 fails, 32767 where 32768
// fails, and 255 where 256 fails. The fourth entry checks negative fields and an empty name.
const QList<ParcRecord> kParc = {
    makeParcRecord(101, 1, 1, 0, 1, "ALM", 2, 1, 0, 0),
    makeParcRecord(102, 1, 2, 3, 1, "VÆRN", 2, 1, 0, 0),
    {32767, 127, 32767, 255, 127, 2, "bIIIC1"},
    makeParcRecord(104, -1, -1, 0, 2, "", 0, 0, 0, 0),
};
// The code's two characters after the letter are the time number. The refusal and time-number
// tests show these must be two digits.
const QList<MaaltidRecord> kMt = {{"A01", "St. 31-32, 17-05-2018, før skridning", 0}, {"B12", "Høst", 1}};
// Covers a blank operation (QChar()), which the reader returns as 'C'. It also covers a record
// with no date, kNoStadium and kNoOffset, and a 2076 date with offset 35. Offset 35 is where the
// second text lands in the supplementary-text test.
const QList<MaalparmRecord> kMp = {
    {"A01", LevelForsoeg, 1, QChar(), 70123, QDate(2018, 5, 17), 31, 12.5f, 0, 0},
    {"A01", LevelParcel, 1, QLatin1Char('T'), 71000, QDate(), kNoStadium, 0.0f, kNoOffset, 1},
    {"B02", LevelLed, 1, QLatin1Char('X'), 7, QDate(2076, 3, 2), 0, 1.5f, 35, 0},
};
// Allowed-values texts are comma-separated. The cutting test shows each entry is written as a
// 4-byte prefix, the text and a line feed.
const QList<TilladEntry> kTillad = {{"A01", LevelLed, 2, "1,2,3,Rødt"}, {"B02", LevelParcel, 1, "Ja,Nej"}};
// The second head carries kKonvDate, and the values include kNoValue and a large whole number, so
// these special and large floats must survive the round trip.
const MaalFile kMaal = {
    24,
    {{"A01", 1, LevelParcel, 0, 0}, {"A01", 2, LevelParcel, kKonvDate, 1}},
    {{"A01", 1, 101, 3.25f}, {"A01", 1, 102, kNoValue}, {"A01", 2, 101, 44036.0f}, {"A01", 2, 102, 0.1f}}};
const QList<Norm07Record> kNorm07 = {{70123, "Plantehøjde før høst, æbler og pærer", 1, 0, 300, 0, -1, 1},
                                     {71000, "Skadedato", 5, 2, -1, -1, 10, 2}};
const QList<Norm08Record> kNorm08 = {{31, 1, "Første knæ synligt"}, {255, 12, "Død"}};
const QList<Norm13Record> kNorm13 = {{"Før fremspiring"}, {"Ved høst, når kærnen er hård"}};
// The second record pushes the numbers high (999999999 and 999) and leaves every text empty, so
// empty strings and a wide first field also round-trip.
const QList<GrundoplRecord> kGrund = {
    {123456, 1, "Sortsforsøg i vårbyg, økologisk dyrket", 1, "Søren Ågård", "Ærøvej 7", "Øster Ørsted",
     makePostLine("5970", "Ærøskøbing"), "+4512345678"},
    {999999999, 999, "", 0, "", "", "", makePostLine("9999", ""), "Bø 1234"},
};

// One entry per fixture folder: the bytes the writer makes, and whether the reader gives the records back.
struct FixtureCase {
    // Builds the writer's bytes from the constants; they are compared with expected.bin as hex.
    std::function<QByteArray()> encode;
    // Decodes expected.bin itself, not the writer's output, so reading is checked even when
    // writing differs.
    std::function<bool(const QByteArray&)> decodesBack;
};

// Built once, on the first call. The keys must equal the folder names under records, because the
// test below requires a one-to-one match.
const std::map<QString, FixtureCase>& fixtureCases()
{
    static const std::map<QString, FixtureCase> cases = {
        {"led",
         {[] { return encodeAll(kLed, encodeLedRecord); },
          [](const QByteArray& b) { return decodeLedFile(b) == kLed; }}},
        {"parc",
         {[] { return encodeAll(kParc, encodeParcRecord); },
          [](const QByteArray& b) { return decodeParcFile(b) == kParc; }}},
        {"mt",
         {[] { return encodeAll(kMt, encodeMaaltidRecord); },
          [](const QByteArray& b) { return decodeMaaltidFile(b) == kMt; }}},
        {"mp",
         {[] { return encodeAll(kMp, [](const MaalparmRecord& r) { return encodeMaalparmRecord(r); }); },
          [](const QByteArray& b) {
              // The blank operation is written as 'C' and reads back as such.
              QList<MaalparmRecord> expected = kMp;
              // Index 0 is the kMp record whose operation is QChar().
              expected[0].operation = QLatin1Char('C');
              return decodeMaalparmFile(b) == expected;
          }}},
        {"tillad",
         {[] { return encodeAll(kTillad, encodeTilladEntry); },
          [](const QByteArray& b) { return decodeTilladFile(b) == kTillad; }}},
        {"maal",
         {[] { return encodeMaalFile(kMaal); }, [](const QByteArray& b) { return decodeMaalFile(b) == kMaal; }}},
        {"norm07",
         {[] { return encodeAll(kNorm07, encodeNorm07Record); },
          [](const QByteArray& b) { return decodeNorm07File(b) == kNorm07; }}},
        {"norm08",
         {[] { return encodeAll(kNorm08, encodeNorm08Record); },
          [](const QByteArray& b) { return decodeNorm08File(b) == kNorm08; }}},
        {"norm13",
         {[] { return encodeAll(kNorm13, encodeNorm13Record); },
          [](const QByteArray& b) { return decodeNorm13File(b) == kNorm13; }}},
        {"grundopl",
         {[] { return encodeAll(kGrund, encodeGrundoplRecord); },
          [](const QByteArray& b) { return decodeGrundoplFile(b) == kGrund; }}},
    };
    return cases;
}

} // namespace

// For every fixture folder, compares the writer's bytes with expected.bin and checks that the
// reader turns expected.bin back into the same constants.
TEST(HtRecords, EveryFixtureFolderMatchesTheWriterAndReadsBack)
{
    const QDir dir(QDir(qEnvironmentVariable("FENNARO_TEST_DATA")).filePath(QStringLiteral("records")));
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Equal counts plus every folder being found together mean every case also has a folder. A new
    // folder without a case, or a case without a folder, fails here.
    ASSERT_EQ(size_t(folders.size()), fixtureCases().size());
    for (const QString& name : folders) {
        SCOPED_TRACE(name.toStdString());
        const auto it = fixtureCases().find(name);
        ASSERT_NE(it, fixtureCases().end()) << "no case for folder " << name.toStdString();
        const QByteArray expected = readFixture(name, QStringLiteral("expected.bin"));
        const QByteArray written = it->second.encode();
        // Spaced hex strings make a mismatch show the differing byte positions in the failure
        // text.
        EXPECT_EQ(written.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
        EXPECT_TRUE(it->second.decodesBack(expected));
    }
}

TEST(HtRecords, SupplementaryTextsAtTheirOffsets)
{
    SupTextWriter sup;
    // An empty text is stored nowhere and returns kNoOffset.
    EXPECT_EQ(sup.append(QString()), kNoOffset);
    EXPECT_EQ(sup.append(QStringLiteral("Mål ved blomstring, hele parcellen")), 0);
    // The first text has 34 characters. With one byte each plus its zero byte it takes 35 bytes,
    // so the next text starts at 35.
    EXPECT_EQ(sup.append(QStringLiteral("Øst")), 35);
    const QByteArray fixture = readFixture(QStringLiteral("mp"), QStringLiteral("sup.bin"));
    EXPECT_EQ(sup.bytes(), fixture);
    EXPECT_EQ(readSupText(fixture, 0), QStringLiteral("Mål ved blomstring, hele parcellen"));
    EXPECT_EQ(readSupText(fixture, 35), QStringLiteral("Øst"));
    // Reading from 36 starts inside "Øst", past its first byte, and runs to the zero byte.
    EXPECT_EQ(readSupText(fixture, 36), QStringLiteral("st"));
    // Offsets past the end, negative ones and a text without its zero byte.
    QStringList log;
    const HtLog sink = [&](const HtText& l) { log << l.debugText(); };
    // This overload takes a maximum length (60) and a log sink. An offset at the end of the data
    // or beyond it gives an empty text and one log entry.
    EXPECT_TRUE(readSupText(fixture, int(fixture.size()), 60, sink).isEmpty());
    EXPECT_TRUE(readSupText(fixture, 32767, 60, sink).isEmpty());
    EXPECT_EQ(log.size(), 2);
    // kNoOffset means "no text", so it is empty without adding to the log.
    EXPECT_TRUE(readSupText(fixture, kNoOffset, 60, sink).isEmpty());
    EXPECT_EQ(log.size(), 2);
    // left(37) keeps only 'Ø' and 's' of the text at 35 and no terminator, so the read stops at
    // the end of the data.
    EXPECT_EQ(readSupText(fixture.left(37), 35), QStringLiteral("Øs"));
    // A run of 100 non-zero bytes yields 60 characters, the same limit passed explicitly above.
    EXPECT_EQ(readSupText(QByteArray(100, 'x'), 0).size(), 60);
}

TEST(HtRecords, SupplementaryTextsStopAtTheOffsetLimit)
{
    SupTextWriter sup;
    QStringList log;
    const HtLog sink = [&](const HtText& l) { log << l.debugText(); };
    // Every append takes exactly 60 bytes, so n counts how many such texts fit under
    // kMaxSupTextBytes.
    const QString text(59, QChar(u'æ')); // 60 bytes with its zero
    int last = 0;
    int n = 0;
    // append keeps returning offsets until a text no longer fits, then returns kNoOffset.
    while ((last = sup.append(text, sink)) != kNoOffset)
        ++n;
    // Integer division: any remainder under 60 bytes stays unused.
    EXPECT_EQ(n, kMaxSupTextBytes / 60);
    EXPECT_LE(sup.bytes().size(), kMaxSupTextBytes);
    // From the overflow on, no text (a short one that would still fit included), logged once.
    EXPECT_EQ(sup.append(QStringLiteral("x"), sink), kNoOffset);
    EXPECT_EQ(log.size(), 1);
    // Every offset written stays a valid positive int16.
    MaalparmRecord r{"A01", 0, 1, QChar(), 1, QDate(), kNoStadium, 0.0f, int(sup.bytes().size()) - 60, 0};
    EXPECT_NO_THROW(encodeMaalparmRecord(r));
}

TEST(HtRecords, ValuesWiderThanTheirFieldAreRefused)
{
    struct Case {
        const char* what;
        std::function<void()> write;
    };
    // Each lambda throws away the encoded bytes; only whether HtFileError is thrown matters.
    const Case cases[] = {
        {"row 128", [] { encodeParcRecord(makeParcRecord(1, 128, 1, 0, 1, "ALM", 1, 0, 0, 0)); }},
        {"replicate 128", [] { encodeParcRecord(makeParcRecord(1, 1, 1, 0, 128, "ALM", 1, 0, 0, 0)); }},
        {"plot number 32768", [] { encodeParcRecord(makeParcRecord(1, 1, 32768, 0, 1, "ALM", 1, 0, 0, 0)); }},
        {"internal number 40000", [] { encodeParcRecord(makeParcRecord(40000, 1, 1, 0, 1, "ALM", 1, 0, 0, 0)); }},
        {"sub-block 256", [] { encodeParcRecord(makeParcRecord(1, 1, 1, 256, 1, "ALM", 1, 0, 0, 0)); }},
        {"treatment 32768",
         [] {
             encodeLedRecord({32768, "A"});
         }},
        {"growth stage 256",
         [] {
             encodeMaalparmRecord({"A01", 0, 1, QChar(), 1, QDate(), 256, 0, -1, 0});
         }},
        {"growth stage 255",
         [] {
             // Unlike norm08 records, where 255 is a stage number, a parameter record refuses 255
             // as a growth stage even though it fits a byte.
             encodeMaalparmRecord({"A01", 0, 1, QChar(), 1, QDate(), 255, 0, -1, 0});
         }},
        {"parameter number 256",
         [] {
             encodeMaalparmRecord({"A01", 0, 256, QChar(), 1, QDate(), 1, 0, -1, 0});
         }},
        {"time number not numeric",
         [] {
             // "Axx": the two characters after the letter must be digits.
             encodeMaalparmRecord({"Axx", 0, 1, QChar(), 1, QDate(), 1, 0, -1, 0});
         }},
        {"maximum 40000",
         [] {
             encodeNorm07Record({1, "x", 1, 0, 40000, 0, 0, 0});
         }},
        {"51 heads",
         [] {
             // 51 heads is one over the limit; the reader also refuses a head count of 51 in the
             // bad-files test.
             MaalFile f{1, {}, {}};
             for (int i = 0; i < 51; ++i)
                 f.heads.append({"A01", i + 1, 0, 0, 0});
             encodeMaalFile(f);
         }},
        {"unit 40000",
         [] {
             encodeMaalFile({40000, {}, {}});
         }},
        {"serial number 40000",
         [] {
             encodeGrundoplRecord({1, 40000, "", 0, "", "", "", "", ""});
         }},
    };
    for (const Case& c : cases)
        EXPECT_THROW(c.write(), HtFileError) << c.what;
    // A date out of range is not a stop: it goes as no date.
    QStringList log;
    // A date the writer cannot store does not throw. It is written as no date and logged once;
    // 2076 in kMp still encodes, but 2080 does not.
    const QByteArray rec = encodeMaalparmRecord({"A01", 0, 1, QChar(), 1, QDate(2080, 1, 1), 1, 0, -1, 0},
                                                [&](const HtText& l) { log << l.debugText(); });
    EXPECT_EQ(decodeMaalparmFile(rec).first().date, QDate());
    EXPECT_EQ(log.size(), 1);
}

TEST(HtRecords, TextsAreCutToTheirFieldAndZeroFilled)
{
    // The expected bytes show MakeLedName(12, 3, 3, 2) gives "bIIIC1". A led record is a 2-byte
    // number followed by a 7-byte zero-filled name.
    const QByteArray rec = encodeLedRecord({1, MakeLedName(12, 3, 3, 2)});
    EXPECT_EQ(rec.mid(2), QByteArray("bIIIC1\0", 7));
    // An empty name becomes seven zero bytes.
    EXPECT_EQ(encodeLedRecord({1, ""}).mid(2), QByteArray(7, '\0'));
    const QString longTitle = QString(70, QChar(u'ø'));
    const GrundoplRecord g =
        decodeGrundoplFile(encodeGrundoplRecord({1, 1, longTitle, 0, "", "", "", "", "12345678901234"})).first();
    // The title field keeps the first 60 of the 70 characters.
    EXPECT_EQ(g.titel, longTitle.left(60));
    // The phone field keeps 11 of the 14 digits.
    EXPECT_EQ(g.tlfnr, QStringLiteral("12345678901"));
    // The allowed-values text is cut to 999 characters and ends with its line feed.
    const QByteArray t = encodeTilladEntry({"A01", 1, 1, QString(2000, QLatin1Char('1'))});
    // 4 bytes of prefix, 999 bytes of text and the line feed.
    EXPECT_EQ(t.size(), 4 + 999 + 1);
    EXPECT_EQ(t.back(), '\n');
    // An entry with an empty text writes nothing, not even its prefix.
    EXPECT_TRUE(encodeTilladEntry({"A01", 1, 1, ""}).isEmpty());
}

TEST(HtRecords, TheOemPageIsChosenPerMachine)
{
    const QString danish = QStringLiteral("æøåÆØÅäöÄÖé");
    // Both pages give the same bytes for the six Danish letters. Only the '¤' checks below tell
    // the pages apart.
    for (OemCodePage page : {OemCodePage::Cp850, OemCodePage::Cp865}) {
        // The chosen page stays in effect after the call, so this test leaves Cp850 selected.
        setOemCodePage(page);
        EXPECT_EQ(fromOem(toOem(danish)), danish);
        EXPECT_EQ(toOem(QStringLiteral("æøåÆØÅ")), QByteArray("\x91\x9b\x86\x92\x9d\x8f"));
    }
    setOemCodePage(OemCodePage::Cp865);
    EXPECT_EQ(toOem(QStringLiteral("¤")), QByteArray("\xaf")); // differs from 850
    setOemCodePage(OemCodePage::Cp850);
    EXPECT_EQ(toOem(QStringLiteral("¤")), QByteArray("\xcf"));
    // A character the OEM page lacks becomes '?'.
    EXPECT_EQ(toOem(QStringLiteral("€")), QByteArray("?"));
    // The ANSI conversion does not depend on the OEM choice, and it does hold '€'.
    EXPECT_EQ(toAnsi(QStringLiteral("æøå€")), QByteArray("\xe6\xf8\xe5\x80"));
    EXPECT_EQ(fromAnsi(QByteArray("\xe6\xf8\xe5\x80")), QStringLiteral("æøå€"));
}

TEST(HtRecords, BadFilesAreRefusedOrTrimmedNeverReadPast)
{
    const QByteArray maal = readFixture(QStringLiteral("maal"), QStringLiteral("expected.bin"));
    // Truncated inside the header: refused.
    EXPECT_THROW(decodeMaalFile(maal.left(302)), HtFileError);
    EXPECT_THROW(decodeMaalFile(QByteArray()), HtFileError);
    // A head count above the limit: refused.
    QByteArray tooMany = maal;
    // Byte 0 is the head count. 51 is the first refused value, and 255 is the largest a byte
    // holds.
    tooMany[0] = char(51);
    EXPECT_THROW(decodeMaalFile(tooMany), HtFileError);
    tooMany[0] = char(255);
    EXPECT_THROW(decodeMaalFile(tooMany), HtFileError);
    // A partial trailing value record: the whole ones are kept, the rest skipped and noted.
    QStringList log;
    const HtLog sink = [&](const HtText& l) { log << l.debugText(); };
    // Dropping 4 bytes cuts the fourth value record. The three whole records are kept and one log
    // entry notes the rest.
    const MaalFile partial = decodeMaalFile(maal.left(maal.size() - 4), sink);
    EXPECT_EQ(partial.values.size(), 3);
    EXPECT_EQ(log.size(), 1);
    // A value whose head is missing is still read; its head is not found.
    EXPECT_EQ(partial.findHead(QStringLiteral("Z09"), 1), nullptr);
    EXPECT_NE(partial.findHead(QStringLiteral("A01"), 2), nullptr);

    // Fixed-size files with a partial last record.
    struct Trim {
        const char* folder;
        std::function<qsizetype(const QByteArray&, const HtLog&)> count;
        qsizetype whole;
    };
    const Trim trims[] = {
        {"led", [](const QByteArray& b, const HtLog& l) { return decodeLedFile(b, l).size(); }, 2},
        {"parc", [](const QByteArray& b, const HtLog& l) { return decodeParcFile(b, l).size(); }, 3},
        {"mt", [](const QByteArray& b, const HtLog& l) { return decodeMaaltidFile(b, l).size(); }, 1},
        {"mp", [](const QByteArray& b, const HtLog& l) { return decodeMaalparmFile(b, l).size(); }, 2},
        {"norm07", [](const QByteArray& b, const HtLog& l) { return decodeNorm07File(b, l).size(); }, 1},
        {"norm08", [](const QByteArray& b, const HtLog& l) { return decodeNorm08File(b, l).size(); }, 1},
        {"norm13", [](const QByteArray& b, const HtLog& l) { return decodeNorm13File(b, l).size(); }, 1},
        {"grundopl", [](const QByteArray& b, const HtLog& l) { return decodeGrundoplFile(b, l).size(); }, 1},
        {"tillad", [](const QByteArray& b, const HtLog& l) { return decodeTilladFile(b, l).size(); }, 1},
    };
    // Cutting one byte from each fixture leaves its last record partial. The count drops by one
    // from the constants above (for example led 3 → 2, parc 4 → 3), and exactly one log entry
    // notes the skipped bytes.
    for (const Trim& t : trims) {
        log.clear();
        const QByteArray whole = readFixture(QString::fromUtf8(t.folder), QStringLiteral("expected.bin"));
        EXPECT_EQ(t.count(whole.left(whole.size() - 1), sink), t.whole) << t.folder;
        EXPECT_EQ(log.size(), 1) << t.folder;
    }
    // A file of 1 to 3 bytes of an allowed-values entry.
    log.clear();
    // Two bytes are fewer than an entry's 4-byte prefix, so nothing is decoded and one log entry
    // is made.
    EXPECT_TRUE(decodeTilladFile(QByteArray("A\x01", 2), sink).isEmpty());
    EXPECT_EQ(log.size(), 1);
}

TEST(HtRecords, AMeasurementTimeNumberOfThreeDigitsIsRefusedNotTurnedIntoAnotherCode)
{
    // Byte 1 of every record holding a measurement time is its two-digit number.
    struct Case {
        const char* folder;
        int offset; // of the code in the file
        std::function<void(const QByteArray&)> read;
        const char* where; // the file and its record, as keys and values
    };
    // mp patches its second record (offset kMaalparmRecordSize), hence record 2 in the expected
    // text. maal is patched both in its first head at offset 3 and in the first value record after
    // the header.
    const Case cases[] = {
        {"mt", 0, [](const QByteArray& b) { decodeMaaltidFile(b); }, "string.htfPost(string.htfFilMaaltid, 1, "},
        {"mp", kMaalparmRecordSize, [](const QByteArray& b) { decodeMaalparmFile(b); },
         "string.htfPost(string.htfFilMaalparm, 2, "},
        {"maal", 3, [](const QByteArray& b) { decodeMaalFile(b); }, "string.htfHoved(1, "},
        {"maal", kMaalHeaderSize, [](const QByteArray& b) { decodeMaalFile(b); },
         "string.htfPost(string.htfFilMaal, 1, "},
        {"tillad", 0, [](const QByteArray& b) { decodeTilladFile(b); }, "string.htfPost(string.htfFilTillad, 1, "},
    };
    for (const Case& c : cases) {
        QByteArray file = readFixture(QString::fromUtf8(c.folder), QStringLiteral("expected.bin"));
        // 99, the largest two-digit number, must read without error.
        file[c.offset + 1] = char(99);
        EXPECT_NO_THROW(c.read(file)) << c.folder;
        for (int tid : {100, 123, 255}) {
            // Each three-digit value must throw. The error text must start with the file and
            // record and name the offending number.
            file[c.offset + 1] = char(tid);
            try {
                c.read(file);
                ADD_FAILURE() << c.folder << " read time number " << tid;
            } catch (const HtFileError& e) {
                EXPECT_TRUE(e.text().debugText().startsWith(QString::fromUtf8(c.where))) << e.what();
                EXPECT_TRUE(e.text().debugText().contains(QStringLiteral("string.htfMaaltidToCifre(%1)").arg(tid)))
                    << e.what();
            }
        }
    }
}

// next counts consecutive calls with the same time and level. Any change restarts at 1, even a
// return to a pair seen before (A01/Forsøg after Led).
TEST(HtRecords, ParameterNumbersCountRunsOfLevelAndTime)
{
    ParamNumberer n;
    EXPECT_EQ(n.next("A01", "Forsøg"), 1);
    EXPECT_EQ(n.next("A01", "Forsøg"), 2);
    EXPECT_EQ(n.next("A01", "Led"), 1);
    EXPECT_EQ(n.next("A01", "Forsøg"), 1);
    EXPECT_EQ(n.next("A02", "Forsøg"), 1);
    EXPECT_EQ(n.next("A02", "Forsøg"), 2);
}
