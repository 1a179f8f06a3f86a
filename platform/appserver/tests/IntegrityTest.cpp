// What the server stores, against the real server: values of the wrong type or
// over their column's size are refused naming the field, a second save over a
// text or bytes someone else changed answers code 1, and attachments and
// sketches are stored only when their bytes are what they claim. Every refusal
// leaves the database as it was.
//
// Demo data: trials 2 and 3 of unit 11 (note 1 on trial 2, note 2 with an
// attachment), plans 1 and 4 of unit 11 (sketch 1 on plan 1), norm item 050001
// (common id 1) owned by DK; bent (role 2, unit 11), eva (role 4), dan (role 3, DK).

#include "AppServerProcess.h"
#include "Provider.h"
#include "RawFrameClient.h"

#include <QBuffer>
#include <QCborArray>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using fennaro::testing::AppServerProcess;
using fennaro::testing::RawFrameClient;
namespace remote = fennaro::remote;

namespace {

// The Danish sessions are told in Danish.
const QString kStaleRow = QStringLiteral("Posten findes ikke længere eller er ændret af en anden bruger");

// A provider's rows to change: where they are and how to open them.
struct Source {
    // The server module that hosts the provider. apply() sends it with the provider name, so the
    // delta reaches the same provider the rows were opened from.
    const char* module;
    const char* provider;
    // Name/value pairs sent when opening. params() tags each one with the type name "int",
    // including a null value.
    QList<QPair<const char*, QVariant>> params;
    const char* command = ""; // a command-text provider's statement
};

// Each source opens rows the demo data holds, so rows() finds a first row for modify() to change.
// For example, this one opens note 1's texts.
const Source kNoteTexts{"rdmMidasServer", "prvNotager_language", {{"pnotaterid", 1}}};
const Source kNotes{"rdmMidasServer", "prvNotater", {{"pKardexid", 2}}};
const Source kAttachment{"rdmMidasServer", "prvNotaterFoto", {{"pnotaterid", 2}}};
// A parameter not approved: the values of an approved one are not written at all.
const Source kMeasurements{"rdmMidasServer", "prvParcmaal", {{"pmaalparm_id", 11}}};
// pfaknr is a null QVariant, yet params() still sends it tagged "int".
const Source kTrialTreatments{"rdmMidasServer", "prvFb", {{"pKardexid", 3}, {"pfaknr", QVariant()}}};
const Source kPlanTitles{"rdmMidasTrialPlan", "prvPlandId_language", {{"pPlanid", 1}}};
const Source kPlanTreatments{"rdmMidasTrialPlan", "prvFb", {{"pPlanidid", 4}, {"pfaknr", 1}}};
const Source kPlanBasic{"rdmMidasTrialPlan", "prvGrundbehp", {{"pPlanidid", 4}}};
const Source kTrialBasic{"rdmMidasServer", "prvMarkbeh", {{"pKardexid", 2}}};
const Source kSketch{"rdmMidasTrialPlan", "prvSkitseIndhold", {{"pskitseid", 1}}};
// Opened with no parameters, so modify() changes whichever row the provider returns first.
const Source kNormItem{"rdmMidasNormer", "prvNorm05_edit", {}};
// The only source with a command text. apply() therefore also sends its pCommon_id parameter,
// which the statement's :pCommon_id placeholder takes.
const Source kNormTexts{"rdmMidasNormer",
                        "prvNorm_language",
                        {{"pCommon_id", 1}},
                        "select id, languageId, lsnbet from norm05_language where norm05_common_id=:pCommon_id"};

// The tables snapshot() reads. A refused apply must leave every one of them as it was, and an
// accepted one must change at least one row in them.
const char* const kNoteTables[] = {"notater",       "notater_language", "notaterfoto",     "parcmaal",
                                   "forsbeh",       "ledtxt",           "planid_language", "ledtxtp",
                                   "skitseindhold", "norm05_common",    "norm05_language", "norm05_country",
                                   "grundbehp",     "markbeh",          "forsdos",         "forsdosp"};

// A whole picture of the format (Qt writes no GIF: a one-pixel GIF of its own).
QByteArray picture(const char* format, Qt::GlobalColor color)
{
    // The color argument is ignored on this path, so every GIF this returns is the same bytes.
    if (qstrcmp(format, "GIF") == 0)
        return QByteArray::fromHex(
            "47494638396101000100800000000000ffffff21f90401000000002c000000000100010000020144003b");
    // Different colors give different bytes for the same format, so the red and blue PNGs of the
    // attachment case in the second-save test differ.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void. A failed save records a failure and returns whatever the buffer holds.
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// gtest makes a fresh fixture for each test, so SetUp starts the server through this test's own
// AppServerProcess member.
class Integrity : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString(); }
    void TearDown() override
    {
        // The held QSqlDatabase copy is dropped before removeDatabase. Removing a connection that
        // is still referenced makes Qt warn that it is in use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("integrity-test"));
    }

    // Opens, on first use, a SQLite connection to the server's own database file. The test reads
    // tables directly through it, without going through the server's providers.
    QSqlDatabase db()
    {
        if (!m_db.isValid()) {
            m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("integrity-test"));
            m_db.setDatabaseName(m_server.dbPath());
            EXPECT_TRUE(m_db.open());
        }
        return m_db;
    }
    // Renders every row of every table in kNoteTables as one line: the table name, then each value
    // after a '|'. For example, a notater row (1, x) becomes "notater|1|x". Two equal strings mean
    // nothing in those tables changed.
    QString snapshot()
    {
        QString out;
        for (const char* table : kNoteTables) {
            QSqlQuery q(db());
            // ORDER BY rowid keeps the text stable between calls, so unchanged content always
            // gives an equal string.
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table))));
            while (q.next()) {
                out += QLatin1String(table);
                for (int i = 0; i < q.record().count(); ++i)
                    out += u'|' + q.value(i).toString();
                out += u'\n';
            }
        }
        return out;
    }

    // Keeps one logged-in client per user name, made on first use and reused afterwards. A test
    // that alternates users keeps each user's session.
    RawFrameClient& as(const QString& user)
    {
        // operator[] inserts an empty pointer for a new name, which the check below fills by
        // connecting and logging in with the password "demo".
        auto& c = m_clients[user];
        if (!c) {
            c = std::make_unique<RawFrameClient>();
            EXPECT_TRUE(c->connectTo(m_server.port()));
            EXPECT_EQ(c->login(user, QStringLiteral("demo")).value(QStringLiteral("result")).toString(),
                      QStringLiteral("true"))
                << user.toStdString();
        }
        return *c;
    }
    static QCborArray params(const Source& s)
    {
        QCborArray a;
        for (const auto& p : s.params)
            a.append(RawFrameClient::param(QLatin1String(p.first), p.second, QStringLiteral("int")));
        return a;
    }
    // Opens the source as the user and decodes the reply's packet. A failed open or an empty
    // result is recorded as a failure, because modify() takes p.rows.first() and needs at least
    // one row.
    remote::DataPacket rows(const QString& user, const Source& s)
    {
        const QCborMap r =
            as(user).open(QLatin1String(s.provider), QLatin1String(s.command), params(s), -1, QLatin1String(s.module));
        EXPECT_TRUE(RawFrameClient::ok(r)) << s.provider << ": " << RawFrameClient::errorMessage(r).toStdString();
        const remote::DataPacket p = remote::dataPacketFromCbor(r.value(QStringLiteral("packet")).toMap());
        EXPECT_FALSE(p.rows.isEmpty()) << s.provider;
        return p;
    }
    // Matches field names without regard to case, so cases may say "DATO" or "lsnbet" whatever
    // case the packet uses. An unknown name records a failure and falls back to column 0.
    static int fieldIndex(const remote::DataPacket& p, const char* name)
    {
        for (qsizetype i = 0; i < p.fields.size(); ++i)
            if (p.fields.at(i).name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return int(i);
        ADD_FAILURE() << "no field " << name;
        return 0;
    }
    // A modify of the packet's first row that sets the fields to the values.
    static remote::Delta modify(const remote::DataPacket& p, const QList<QPair<const char*, QVariant>>& values)
    {
        remote::Delta d;
        for (const remote::FieldDesc& f : p.fields)
            d.fields.append(f.name);
        remote::DeltaRow r;
        r.kind = remote::DeltaKind::Modify;
        // Old values are the row exactly as read. In the second-save test, the second user's old
        // values no longer match what the first save wrote.
        r.row = 1;
        r.oldValues = p.rows.first();
        r.newValues = p.rows.first();
        // Only the listed fields are marked changed. Every other field carries its read value as
        // both old and new.
        r.changed = QList<bool>(r.oldValues.size(), false);
        for (const auto& v : values) {
            const int i = fieldIndex(p, v.first);
            r.newValues[i] = v.second;
            r.changed[i] = true;
        }
        d.rows.append(r);
        return d;
    }
    // Sends one apply of the delta as the user, to the module and provider the rows came from. It
    // returns the raw reply for refusal() to read.
    QCborMap apply(const QString& user, const Source& s, const remote::Delta& delta)
    {
        QCborMap m;
        m.insert(QStringLiteral("op"), QStringLiteral("apply"));
        m.insert(QStringLiteral("module"), QLatin1String(s.module));
        m.insert(QStringLiteral("provider"), QLatin1String(s.provider));
        m.insert(QStringLiteral("command"), QLatin1String(s.command));
        // Parameters go along only for a command-text source (here only kNormTexts). Every other
        // source sends an empty array.
        m.insert(QStringLiteral("params"), *s.command ? params(s) : QCborArray());
        m.insert(QStringLiteral("delta"), remote::toCbor(delta));
        m.insert(QStringLiteral("maxErrors"), 0);
        return as(user).request(m);
    }
    // The refusal of an apply: its error, or its first row error; empty when it was written.
    static QString refusal(const QCborMap& reply, int* code = nullptr)
    {
        // A request-level failure wins over row errors. Its message is returned and *code is left
        // untouched, so the caller's starting value stays.
        if (!RawFrameClient::ok(reply)) return RawFrameClient::errorMessage(reply);
        const remote::ApplyResult result = remote::applyResultFromCbor(reply);
        if (result.errors.isEmpty()) return QString();
        // Only the first row error is reported, and its code is written only when a pointer was
        // given.
        if (code) *code = result.errors.first().code;
        return result.errors.first().message;
    }

    // The per-user clients live in the fixture, so their sessions stay open across all cases of a
    // test.
    AppServerProcess m_server;
    QSqlDatabase m_db;
    std::map<QString, std::unique_ptr<RawFrameClient>> m_clients;
};

} // namespace

// Each case opens fresh rows, snapshots the tables, applies one field change and checks the
// outcome. A written case must return no refusal and must change the snapshot. A refused case must
// name the field's caption and leave the snapshot identical.
TEST_F(Integrity, ValuesOverTheirSizeOrOfAnotherTypeAreRefusedNamingTheFieldAndNothingIsWritten)
{
    // 1 MiB of text, far over the size of every text column these cases write.
    const QString big = QString(1024 * 1024, u'x');
    // The cases run in order against one server, so a written case changes the row later cases of
    // the same source read; rows() reopens them each time. Pairs such as 1001 against 1000
    // characters for notat, and 61 against 60 for lsnbet, pin each size limit exactly.
    const struct {
        const char* user;
        Source source;
        const char* field;
        QVariant value;
        bool written;
        const char* caption = ""; // what the refusal names the field by
    } cases[] = {
        {"bent", kNoteTexts, "notat", big, false, "\"Notat\""},
        {"bent", kNoteTexts, "notat", QString(1001, u'n'), false, "\"Notat\""},
        {"bent", kNoteTexts, "notat", QString(1000, u'n'), true}, // exactly its size
        {"bent", kNotes, "DATO", QStringLiteral("abc"), false, "\"Dato\""},
        {"bent", kMeasurements, "VAERDI", QStringLiteral("abc"), false, "\"Værdi\""},
        {"bent", kMeasurements, "VAERDI", QStringLiteral("12.5"), true},
        {"bent", kTrialTreatments, "STADIUM", QStringLiteral("123456"), false, "\"Stadium\""},
        {"bent", kPlanTitles, "TITEL", big, false, "\"Titel\""},
        {"bent", kPlanTreatments, "AFPRSTAT", QString(17, u'a'), false, "\"Afprøvningsstatus\""},
        {"eva", kNormItem, "lsnbet", big, false, "\"Betegnelse\""},
        {"eva", kNormItem, "grp", QStringLiteral("abc"), false, "\"Gruppe\""},
        {"eva", kNormTexts, "lsnbet", QString(61, u't'), false, "\"Betegnelse\""},
        {"eva", kNormTexts, "lsnbet", QString(60, u't'), true},
        // Doses are amounts: never below zero, and never a number the column would keep other than sent.
        {"bent", kPlanBasic, "MGD", -30, false, "\"Mængde\""},
        {"bent", kPlanBasic, "MGD", QStringLiteral("-0.5"), false, "\"Mængde\""},
        {"bent", kPlanBasic, "MGD", QStringLiteral("99999999999999999999"), false, "\"Mængde\""},
        {"bent", kPlanBasic, "MGD", 1e20, false, "\"Mængde\""},
        {"bent", kPlanBasic, "MGD", 0, true},
        {"bent", kTrialBasic, "MGD", -1.5, false, "\"Mængde\""},
        {"bent", kTrialBasic, "MGD", 12.5, true},
        {"bent", kPlanTreatments, "forsdosp_mgd", -30, false, "\"Mængde\""},
        {"bent", kTrialTreatments, "forsdos_mgd", -2, false, "\"Mængde\""},
    };
    for (const auto& c : cases) {
        // Traces provider, field and the value's length as text. For example, the 1 MiB string
        // traces as "1048576 characters".
        SCOPED_TRACE(std::string(c.source.provider) + "." + c.field + " (" + std::to_string(c.value.toString().size()) +
                     " characters)");
        const QString user = QLatin1String(c.user);
        const remote::DataPacket p = rows(user, c.source);
        // Taken after rows() so that only the apply itself can account for a difference.
        const QString before = snapshot();
        const QString why = refusal(apply(user, c.source, modify(p, {{c.field, c.value}})));
        if (c.written) {
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            EXPECT_FALSE(snapshot() == before);
        } else {
            // The caption the person sees, never the column's name.
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.caption))) << why.toStdString();
            // QString::contains is case-sensitive, so field "notat" is not found in a message
            // naming the caption "Notat", while the column's own spelling would be.
            EXPECT_FALSE(why.contains(QLatin1String(c.field))) << why.toStdString();
            EXPECT_TRUE(snapshot() == before);
        }
    }

    // A handheld terminal's note is the note page's text: over its size nothing of the note is made.
    const QString before = snapshot();
    // An 8 MiB note text through the addHtNotat call. The whole call must fail, its error must
    // name the "Notat" caption, and the snapshot must not change.
    const QCborMap r = as(QStringLiteral("bent"))
                           .invoke(QStringLiteral("addHtNotat"),
                                   {2, QDateTime(QDate(2025, 6, 1), QTime()), QStringLiteral("320011"),
                                    QStringLiteral("Titel"), QString(8 * 1024 * 1024, u'h')},
                                   QStringLiteral("call"), QStringLiteral("rdmMidasServer"));
    EXPECT_FALSE(RawFrameClient::ok(r));
    EXPECT_TRUE(RawFrameClient::errorMessage(r).contains(QStringLiteral("\"Notat\"")))
        << RawFrameClient::errorMessage(r).toStdString();
    EXPECT_TRUE(snapshot() == before);
}

// For each case, two users read the same row and the first saves. The second save, built on the
// old read, must then be refused with code 1 and the exact kStaleRow text, and the tables must
// still hold the first save.
TEST_F(Integrity, ASecondSaveOverTheSameOldTextOrBytesAnswersCode1AndChangesNothing)
{
    const struct {
        const char* first;
        const char* second;
        Source source;
        const char* field;
        QVariant firstValue, secondValue;
    } cases[] = {
        {"dan", "eva", kNormTexts, "lsnbet", QStringLiteral("TA"), QStringLiteral("TB")},
        {"finn", "eva", kNormItem, "lsnbet", QStringLiteral("TC"), QStringLiteral("TD")},
        {"eva", "bent", kSketch, "filindhold", picture("PNG", Qt::red), picture("GIF", Qt::blue)},
        {"eva", "bent", kAttachment, "foto", picture("PNG", Qt::red), picture("PNG", Qt::blue)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source.provider) + "." + c.field);
        // Both read the same row; the first saves, then the second saves over what both read.
        const remote::DataPacket theirs = rows(QLatin1String(c.first), c.source);
        const remote::DataPacket mine = rows(QLatin1String(c.second), c.source);
        const QString first =
            refusal(apply(QLatin1String(c.first), c.source, modify(theirs, {{c.field, c.firstValue}})));
        // ASSERT ends the test here, because if the first save was refused, the second save's
        // answer shows nothing about stale rows.
        ASSERT_TRUE(first.isEmpty()) << first.toStdString();
        const QString afterFirst = snapshot();
        // Starts at 0, so a reply with no row errors, or a request-level failure, fails the check
        // for code 1.
        int code = 0;
        const QString second =
            refusal(apply(QLatin1String(c.second), c.source, modify(mine, {{c.field, c.secondValue}})), &code);
        EXPECT_EQ(code, 1);
        EXPECT_EQ(second, kStaleRow);
        EXPECT_TRUE(snapshot() == afterFirst); // the first save stands
    }
}

TEST_F(Integrity, AttachmentsAndSketchesAreStoredOnlyWhenTheirBytesAreWhatTheyClaim)
{
    // Test payloads: a whole PNG, a minimal PDF, an HTML page with a script, and ZIP bytes.
    // Refused cases put the HTML or ZIP bytes behind a real-looking signature or under a claimed
    // extension.
    const QByteArray png = picture("PNG", Qt::green);
    // The over-the-cap case appends 20 * 1024 * 1024 spaces to these bytes, so it exceeds that
    // size by the PDF's own length.
    const QByteArray pdf =
        QByteArrayLiteral("%PDF-1.4\n1 0 obj<</Type/Catalog>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n");
    const QByteArray html = QByteArrayLiteral("<html><script>alert(1)</script></html>");
    // The explicit length keeps the NUL bytes that a constructor from a bare C string would stop
    // at. png.left(33) is the PNG signature plus its IHDR chunk (8 + 25 bytes), which starts a
    // valid PNG but holds no image data.
    const QByteArray zip = QByteArray("PK\x03\x04\x14\x00\x00\x00", 8) + QByteArray(64, 'z');
    const struct {
        const char* what;
        Source source;
        QList<QPair<const char*, QVariant>> values;
        const char* refusedWith; // nullptr: stored
    } cases[] = {
        {"an executable", kAttachment, {{"foto", QByteArray("MZ\x90\x00", 4) + html}, {"FileExt", "exe"}}, "\"exe\""},
        {"an extension with a path", kAttachment, {{"FileExt", "../x"}}, "filendelse"},
        {"a file name with a folder", kAttachment, {{"FileName", "../../etc/notes.txt"}}, "filnavn"},
        {"a file name with a Windows folder", kAttachment, {{"FileName", "..\\notes.txt"}}, "filnavn"},
        {"a file name that is a folder", kAttachment, {{"FileName", ".."}}, "filnavn"},
        {"a file name with a line break", kAttachment, {{"FileName", "notes\n.txt"}}, "filnavn"},
        {"a file name over its size", kAttachment, {{"FileName", QString(300, u'n') + ".txt"}}, "Filnavn"},
        {"a bare file name", kAttachment, {{"FileName", "Besøg 12. juni.txt"}}, nullptr},
        {"HTML as a picture", kAttachment, {{"foto", html}, {"FileExt", "png"}}, "\"png\""},
        {"a PDF over the size cap",
         kAttachment,
         {{"foto", pdf + QByteArray(20 * 1024 * 1024, ' ')}, {"FileExt", "pdf"}},
         "20 MB"},
        {"a picture", kAttachment, {{"foto", png}, {"FileExt", "png"}}, nullptr},
        {"a PDF", kAttachment, {{"foto", pdf}, {"FileExt", "pdf"}}, nullptr},
        {"a JPEG signature before HTML",
         kSketch,
         {{"filindhold", QByteArray::fromHex("ffd8ffe000104a464946") + html}},
         "billede"},
        {"a PNG header before a ZIP", kSketch, {{"filindhold", png.left(33) + zip}}, "billede"},
        {"a GIF header before a script",
         kSketch,
         {{"filindhold", QByteArray("GIF89a\x04\x00\x03\x00\x80\x00\x00", 13) + html}},
         "billede"},
        {"a whole GIF", kSketch, {{"filindhold", picture("GIF", Qt::yellow)}}, nullptr},
    };
    // Every case opens rows as bent and applies its values to the first row. A refused case must
    // carry the expected text and leave the snapshot unchanged; a stored case only needs no
    // refusal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const remote::DataPacket p = rows(QStringLiteral("bent"), c.source);
        const QString before = snapshot();
        const QString why = refusal(apply(QStringLiteral("bent"), c.source, modify(p, c.values)));
        if (c.refusedWith) {
            EXPECT_TRUE(why.contains(QLatin1String(c.refusedWith))) << why.toStdString();
            EXPECT_TRUE(snapshot() == before);
        } else {
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        }
    }
    // After all cases, notaterfoto row 2 must still hold the one accepted file name. Later
    // accepted cases set only foto and FileExt, and refused ones write nothing.
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT FileName FROM notaterfoto WHERE id = 2")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Besøg 12. juni.txt"));
}
