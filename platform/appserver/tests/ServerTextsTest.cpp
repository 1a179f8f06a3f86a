// What the server tells a person is in the session's language and names what the
// person sees: a field by its caption (never its column), a trial by its plan
// number; a refusal points to a way that is open. The texts are read in one
// query that binds the session's language twice.
//
// Demo data: bent (role 2, unit 11), anna (role 1, reads unit 11), trials 2 (approved,
// plan 010012501, serial 001, 2025) and 3 of unit 11,
// trial 7 of unit 12 (plan 020012401, serial 001), trial 501 (no. 51) approved
// with measurements; host 1 of unit 11; note 1 on trial 2.

#include "AppServerProcess.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Provider.h"
#include "RawFrameClient.h"
#include "Registry.h"

#include <QCborArray>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using fennaro::testing::AppServerProcess;
using fennaro::testing::RawFrameClient;
namespace remote = fennaro::remote;
namespace appserver = fennaro::appserver;

namespace {

// Checks that texts the server sends are in the session's language and name what a person sees.
// KitText calls kit::text, kit::caption and kit::shownDateTime directly against a small in-memory
// SQLite table. ServerTexts starts a server process and logs demo users in through RawFrameClient,
// one client per user and language. It then compares refusals of modifies, method calls and
// statements with whole expected sentences. The last tests open the server's database file
// themselves to check stored texts, the Norwegian spelling, applied scripts, and plan refusals
// against their stored rows.
const QString kTextsRdm = QStringLiteral("rdmMidasServer");

// A language table of its own, in memory, with one text in Danish and Swedish.
class KitText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A named connection leaves the default connection alone; TearDown removes it by this same
        // name.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kit-text-test"));
        // An in-memory database exists only while the connection is open, so each test starts with
        // an empty table.
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(m_db.open());
        QSqlQuery q(m_db);
        // NOCASE collation makes comparisons on the module and key columns ignore ASCII letter
        // case, so a lookup whose key differs from the stored one only in case still finds the
        // row.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE language_strings (languageid TEXT, application_module TEXT "
                                          "COLLATE NOCASE, text_name TEXT COLLATE NOCASE, text TEXT)")));
        // Each row tests one branch: Swedish and Danish have real texts, English exists only under
        // another module and must be ignored, Norwegian is empty, and field.adr2 exists only in
        // Swedish for the caption lookup.
        ASSERT_TRUE(q.exec(QStringLiteral(
            "INSERT INTO language_strings VALUES ('sv', 'AppServer', 'string.x', 'Fältet %1 har %2'), "
            "('da', 'AppServer', 'string.x', 'Feltet %1 har %2'), ('en', 'Other', 'string.x', 'Wrong module'), "
            "('no', 'AppServer', 'string.x', ''), ('sv', 'AppServer', 'field.adr2', 'Adress 2')")));
    }
    void TearDown() override
    {
        // The member handle is dropped before removeDatabase so that no QSqlDatabase still refers
        // to the connection when it is removed.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("kit-text-test"));
    }
    // A session carrying only a language and the name of the test connection, which is all the kit
    // lookups below read from it.
    appserver::SessionInfo session(const char* language) const
    {
        appserver::SessionInfo s;
        s.textLanguageId = QLatin1String(language);
        s.dbConnection = m_db.connectionName();
        return s;
    }
    QSqlDatabase m_db;
};

} // namespace

TEST_F(KitText, TheSessionsLanguageElseDanishElseTheFallbackFilledInOnePass)
{
    // Worked case: the Swedish text "Fältet %1 har %2" with arguments "A" and "%2 kr" gives
    // "Fältet A har %2 kr". The arguments are filled in one pass, so the "%2" brought in by the
    // second argument is not replaced again.
    const struct {
        const char* language;
        const char* key;
        const char* expected;
    } cases[] = {
        {"sv", "string.x", "Fältet A har %2 kr"}, // the language bound twice: its own row first
        {"da", "string.x", "Feltet A har %2 kr"},
        {"en", "string.x", "Feltet A har %2 kr"}, // no English row of the module: Danish
        {"no", "string.x", "Feltet A har %2 kr"}, // an empty row is no text
        {"sv", "string.y", "fallback A %2 kr"},   // no row at all
    };
    for (const auto& c : cases) {
        // Each case is labelled in failure output by language and key, because the same key
        // repeats across cases.
        SCOPED_TRACE(std::string(c.language) + " " + c.key);
        // A value holding "%2" stays as it is.
        EXPECT_EQ(appserver::kit::text(session(c.language), QLatin1String(c.key), QStringLiteral("fallback %1 %2"),
                                       {QStringLiteral("A"), QStringLiteral("%2 kr")}),
                  QString::fromUtf8(c.expected));
    }
    // The caption lookup for ADR2 finds the Swedish row stored as field.adr2.
    EXPECT_EQ(appserver::kit::caption(session("sv"), QStringLiteral("ADR2")), QStringLiteral("Adress 2"));
    // A field without a row gives an empty string, not a fallback text, so callers can tell that
    // no caption exists.
    EXPECT_EQ(appserver::kit::caption(session("sv"), QStringLiteral("NAVN")), QString());
    // A session without the database: the fallback.
    EXPECT_EQ(appserver::kit::text(appserver::SessionInfo(), QStringLiteral("string.x"), QStringLiteral("fb %1"),
                                   {QStringLiteral("1")}),
              QStringLiteral("fb 1"));
}

// A date in a sentence the server sends is in the one format the program shows in that language.
TEST_F(KitText, ADateInASentenceIsInTheSessionsDateFormat)
{
    // The day is 15, above 12, so a format that swapped day and month could not pass unnoticed.
    const QDateTime at(QDate(2026, 12, 15), QTime(10, 48));
    // Danish and Norwegian share dots, Swedish uses dashes and English uses slashes; all four put
    // the day first and the time as hours and minutes.
    const struct {
        const char* language;
        const char* shown;
    } cases[] = {
        {"da", "15.12.2026 10:48"}, {"no", "15.12.2026 10:48"}, {"sv", "15-12-2026 10:48"}, {"en", "15/12/2026 10:48"}};
    for (const auto& c : cases)
        EXPECT_EQ(appserver::kit::shownDateTime(session(c.language), at), QLatin1String(c.shown)) << c.language;
}

namespace {

class ServerTexts : public ::testing::Test {
protected:
    // Each test gets its own server process. If it fails to start, the assertion ends the test
    // with the server's own error text.
    void SetUp() override { ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString(); }

    // A user's session in the language (a client per user and language).
    RawFrameClient& as(const char* user, const char* language)
    {
        // The key "user/language" gives the same user a separate session for each language. On
        // first use, operator[] inserts an empty pointer, and the client is then created below.
        auto& c = m_clients[QLatin1String(user) + u'/' + QLatin1String(language)];
        if (!c) {
            c = std::make_unique<RawFrameClient>();
            // EXPECT is used instead of ASSERT because gtest's ASSERT macros return void and
            // cannot appear in a function that returns a reference.
            EXPECT_TRUE(c->connectTo(m_server.port()));
            EXPECT_EQ(c->login(QLatin1String(user), QStringLiteral("demo")).value(QStringLiteral("result")).toString(),
                      QStringLiteral("true"));
            // The language is set on the session right after login, so every later request on this
            // client is answered in that language.
            EXPECT_TRUE(RawFrameClient::ok(
                c->invoke(QStringLiteral("LanguageId"), {QLatin1String(language)}, QStringLiteral("set"))));
        }
        return *c;
    }
    RawFrameClient& bent(const char* language) { return as("bent", language); }
    // Opens a provider of the trial module and decodes the returned packet. A test failure reports
    // the server's error message.
    remote::DataPacket rows(RawFrameClient& c, const char* provider, const char* param, const QVariant& value)
    {
        QCborArray params;
        // A null parameter name opens the provider without parameters; otherwise the one value is
        // sent typed as int.
        if (param) params.append(RawFrameClient::param(QLatin1String(param), value, QStringLiteral("int")));
        const QCborMap r = c.open(QLatin1String(provider), QString(), params, -1, kTextsRdm);
        EXPECT_TRUE(RawFrameClient::ok(r)) << RawFrameClient::errorMessage(r).toStdString();
        return remote::dataPacketFromCbor(r.value(QStringLiteral("packet")).toMap());
    }
    // The refusal of a modify of the first row that sets the field.
    QString refusalOfModify(RawFrameClient& c, const char* provider, const char* param, const QVariant& value,
                            const char* field, const QVariant& newValue)
    {
        const remote::DataPacket p = rows(c, provider, param, value);
        EXPECT_FALSE(p.rows.isEmpty());
        // With no rows there is nothing to modify, so an empty string comes back after the
        // expectation above has already failed.
        if (p.rows.isEmpty()) return QString();
        remote::Delta d;
        // The delta lists every field of the packet in packet order, so old and new values line up
        // with the fields by index.
        for (const remote::FieldDesc& f : p.fields)
            d.fields.append(f.name);
        remote::DeltaRow r;
        r.kind = remote::DeltaKind::Modify;
        r.row = 1;
        // Old and new values start as the same row with nothing marked changed. Only the matched
        // field differs, so a refusal can only concern that field.
        r.oldValues = p.rows.first();
        r.newValues = p.rows.first();
        r.changed = QList<bool>(r.oldValues.size(), false);
        for (qsizetype i = 0; i < p.fields.size(); ++i)
            if (p.fields.at(i).name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) {
                r.newValues[i] = newValue;
                r.changed[i] = true;
            }
        d.rows.append(r);
        QCborMap m;
        m.insert(QStringLiteral("op"), QStringLiteral("apply"));
        m.insert(QStringLiteral("module"), kTextsRdm);
        m.insert(QStringLiteral("provider"), QLatin1String(provider));
        m.insert(QStringLiteral("command"), QString());
        m.insert(QStringLiteral("params"), QCborArray());
        m.insert(QStringLiteral("delta"), remote::toCbor(d));
        m.insert(QStringLiteral("maxErrors"), 0);
        const QCborMap reply = c.request(m);
        // A failure of the whole request returns its message. Otherwise the first row error is
        // returned, or an empty string when the save went through, which RefusalsOfTheAccessPolicy
        // relies on.
        if (!RawFrameClient::ok(reply)) return RawFrameClient::errorMessage(reply);
        const remote::ApplyResult result = remote::applyResultFromCbor(reply);
        return result.errors.isEmpty() ? QString() : result.errors.first().message;
    }
    QString methodRefusal(RawFrameClient& c, const char* method, const QVariantList& args)
    {
        const QCborMap r = c.invoke(QLatin1String(method), args, QStringLiteral("call"), kTextsRdm);
        // Each caller expects a refusal, so a call that succeeds fails the test, and the method
        // name is shown in the failure.
        EXPECT_FALSE(RawFrameClient::ok(r)) << method;
        return RawFrameClient::errorMessage(r);
    }
    // Runs a statement through prvTmpProc with the trial bound as kardexId and returns the refusal
    // message.
    QString statementRefusal(RawFrameClient& c, const char* text, qint64 trial)
    {
        QCborMap m;
        m.insert(QStringLiteral("op"), QStringLiteral("execute"));
        m.insert(QStringLiteral("module"), kTextsRdm);
        m.insert(QStringLiteral("provider"), QStringLiteral("prvTmpProc"));
        m.insert(QStringLiteral("command"), QLatin1String(text));
        m.insert(QStringLiteral("params"),
                 QCborArray{RawFrameClient::param(QStringLiteral("kardexId"), trial, QStringLiteral("int"))});
        const QCborMap r = c.request(m);
        EXPECT_FALSE(RawFrameClient::ok(r)) << text;
        return RawFrameClient::errorMessage(r);
    }

    AppServerProcess m_server;
    std::map<QString, std::unique_ptr<RawFrameClient>> m_clients;
};

} // namespace

TEST_F(ServerTexts, AValueRefusalIsInTheSessionsLanguageAndNamesTheFieldByItsCaption)
{
    // 52 characters against a limit of 35, so the message must report both numbers: "högst 35
    // tecken; den har 52".
    const QString tooLong(52, u'a');
    const struct {
        const char* language;
        const char* provider;
        const char* param;
        QVariant paramValue;
        const char* field;
        QVariant value;
        const char* expected;
    } cases[] = {
        {"sv",
         "prvForsVrt",
         nullptr,
         {},
         "ADR2",
         tooLong,
         "Texten i fältet \"Adress 2\" får ha högst 35 tecken; den har 52."},
        {"en",
         "prvForsVrt",
         nullptr,
         {},
         "ADR2",
         tooLong,
         "The text in the field \"Address 2\" may have at most 35 characters; it has 52."},
        {"da",
         "prvForsVrt",
         nullptr,
         {},
         "ADR2",
         tooLong,
         "Teksten i feltet \"Adresse 2\" må højst have 35 tegn; den har 52."},
        {"no",
         "prvForsVrt",
         nullptr,
         {},
         "ADR2",
         tooLong,
         "Teksten i feltet \"Adresse 2\" kan ha høyst 35 tegn; den har 52."},
        {"sv", "prvNotater", "pKardexid", 2, "DATO", QStringLiteral("abc"),
         "\"abc\" är inte ett giltigt datum och tid i fältet \"Datum\"."},
        {"en", "prvMarkbeh", "pKardexid", 2, "MGD", QStringLiteral("12x"),
         "\"12x\" is not a valid number in the field \"Amount\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.provider + "." + c.field);
        const QString why = refusalOfModify(bent(c.language), c.provider, c.param, c.paramValue, c.field, c.value);
        EXPECT_EQ(why.toStdString(), c.expected);
        // The raw column name, such as ADR2 or MGD, must not appear in the message. The check is
        // case-sensitive, so only the column name as written counts.
        EXPECT_FALSE(why.contains(QLatin1String(c.field), Qt::CaseSensitive)) << why.toStdString();
    }
}

TEST_F(ServerTexts, RefusalsOfTheAccessPolicyAndOfSavesAreInTheSessionsLanguageAndNameTrialsByTheirNumber)
{
    // A trial the reader may not change is named by its plan and serial number, never by its id;
    // another unit's trial is not named at all.
    EXPECT_EQ(methodRefusal(as("anna", "sv"), "updateGlobDato", {2}).toStdString(),
              "Du får inte ändra försök 010012501 löpnr. 001.");
    // anna in English is a separate client, so the same refusal is checked in a second language.
    EXPECT_EQ(methodRefusal(as("anna", "en"), "updateGlobDato", {2}).toStdString(),
              "You may not change trial 010012501 serial no. 001.");
    // Trial 7 belongs to unit 12, which bent does not have. The reply does not reveal whether the
    // trial exists, and it gives no number.
    EXPECT_EQ(methodRefusal(bent("sv"), "updateGlobDato", {7}).toStdString(),
              "Försöket finns inte, eller du har inte åtkomst till det.");
    // A trial of a closed harvest year.
    EXPECT_EQ(methodRefusal(bent("sv"), "updateGlobDato", {1}).toStdString(),
              "Skördeåret 2024 är avslutat och kan inte längre ändras.");

    // A save over a row another session changed.
    RawFrameClient& sv = bent("sv");
    // The Swedish session reads the row before the Danish session changes it, so this copy of the
    // row becomes stale.
    const remote::DataPacket before = rows(sv, "prvForsVrt", nullptr, {});
    // An empty refusal means the Danish session's save of NAVN went through.
    ASSERT_TRUE(refusalOfModify(bent("da"), "prvForsVrt", nullptr, {}, "NAVN", QStringLiteral("Ny vært")).isEmpty());
    remote::Delta d;
    for (const remote::FieldDesc& f : before.fields)
        d.fields.append(f.name);
    remote::DeltaRow r;
    r.kind = remote::DeltaKind::Modify;
    r.row = 1;
    // The stale row read before the change is sent as the old values, so the server must detect
    // that the stored row no longer matches.
    r.oldValues = before.rows.first();
    r.newValues = before.rows.first();
    r.changed = QList<bool>(r.oldValues.size(), false);
    for (qsizetype i = 0; i < before.fields.size(); ++i)
        if (before.fields.at(i).name == u"NAVN") {
            r.newValues[i] = QStringLiteral("Annan värd");
            r.changed[i] = true;
        }
    d.rows.append(r);
    QCborMap m;
    m.insert(QStringLiteral("op"), QStringLiteral("apply"));
    m.insert(QStringLiteral("module"), kTextsRdm);
    m.insert(QStringLiteral("provider"), QStringLiteral("prvForsVrt"));
    m.insert(QStringLiteral("delta"), remote::toCbor(d));
    m.insert(QStringLiteral("maxErrors"), 0);
    // Unlike the helper, this request sends no command or params entries.
    const remote::ApplyResult stale = remote::applyResultFromCbor(sv.request(m));
    // Exactly one error, with code 1, for the one stale row.
    ASSERT_EQ(stale.errors.size(), 1);
    EXPECT_EQ(stale.errors.first().code, 1);
    EXPECT_EQ(stale.errors.first().message.toStdString(),
              "Posten finns inte längre eller har ändrats av en annan användare");
}

TEST_F(ServerTexts, AnApprovedDesignWithMeasurementsIsRefusedWithWhatThePersonCanDo)
{
    // A header-only file carries no plots, so the refusals below come from the state of the
    // trials.
    const QString csv =
        QStringLiteral("Plannr;Lbnr;IntNr;RuteNr;Raekke;Parcel;Gentagelse;Delblok;Parceltype;LF1;LF2;LF3;LF4\n");
    // Trial 51: approved, with measurements. The approval cannot be removed, so the refusal does not ask for it.
    const QString measured = methodRefusal(bent("da"), "ImportFromString", {501, csv, false, QString(), QString()});
    // Only key words of the Danish text are checked: it mentions the measurements and that they
    // must be deleted first.
    EXPECT_TRUE(measured.contains(QStringLiteral("målinger"))) << measured.toStdString();
    EXPECT_TRUE(measured.contains(QStringLiteral("slettes først"))) << measured.toStdString();
    // The same state refuses the statement that removes the approval, and the full Swedish
    // sentence gives the person a way forward.
    EXPECT_EQ(statementRefusal(bent("sv"), "exec pcvl_kardex_UndoAcceptDesign_Proc :kardexId", 501).toStdString(),
              "Försöket har mätningar, så godkännandet av designen kan inte tas bort. Ta bort mätningarna först.");
    // Trial 52 is approved without measurements: removing the approval is the way.
    EXPECT_EQ(methodRefusal(bent("en"), "ImportFromString", {502, csv, false, QString(), QString()}).toStdString(),
              "The design is approved; remove the approval first.");
}

TEST_F(ServerTexts, TheFindingsOfADesignImportAreInTheSessionsLanguage)
{
    // Trial 3 is open: the file's findings come back listed in the session's language.
    const QString csv =
        QStringLiteral("Plannr;Lbnr;IntNr;RuteNr;Raekke;Parcel;Gentagelse;Delblok;Parceltype;LF1;LF2;LF3;LF4\n"
                       "999;9;1;1;1;1;1;1;ALM;1;0;0;0\n");
    const QCborMap r = bent("sv").invoke(QStringLiteral("ImportFromString"), {3, csv, false, QString(), QString()},
                                         QStringLiteral("call"), kTextsRdm);
    // An import with findings still succeeds as a call; the findings come back in the reply's
    // arguments.
    ASSERT_TRUE(RawFrameClient::ok(r)) << RawFrameClient::errorMessage(r).toStdString();
    const QCborArray args = r.value(QStringLiteral("args")).toArray();
    const QString errors = args.at(4).toString();
    // Argument 2 of the reply is expected to be false for this file, and argument 4 holds the
    // findings text.
    EXPECT_FALSE(args.at(2).toBool());
    // The markers the client translates stay as they are; the finding itself is Swedish.
    EXPECT_TRUE(errors.startsWith(QStringLiteral("Error number 1\r\nErrorcode: 13\r\n"))) << errors.toStdString();
    // The file names plan 999 serial 9, which does not match trial 3, so the finding states the
    // file's plan beside the trial's own.
    EXPECT_TRUE(errors.contains(QStringLiteral("Filen innehåller plan 999 löpnummer 9; detta försök är plan ")))
        << errors.toStdString();
}

TEST_F(ServerTexts, EveryTextTheServerSendsHasAllFourLanguagesWithTheSamePlaceholders)
{
    // A separate named connection to the server's database file, opened alongside the running
    // server.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("server-texts-test"));
    db.setDatabaseName(m_server.dbPath());
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT text_name, languageid, text FROM language_strings WHERE "
                                          "application_module = 'AppServer' ORDER BY text_name, languageid")));
        // Texts are grouped by key and then by language.
        std::map<QString, std::map<QString, QString>> texts;
        while (q.next())
            texts[q.value(0).toString()][q.value(1).toString()] = q.value(2).toString();
        // More than 300 keys keeps an empty or partly loaded table from passing the loop without
        // checks.
        ASSERT_GT(texts.size(), 300u);
        // One digit per placeholder: %1 through %9 are matched, and %10 would be read as %1.
        const QRegularExpression placeholder(QStringLiteral("%[0-9]"));
        auto placeholders = [&](const QString& s) {
            QStringList out;
            for (auto it = placeholder.globalMatch(s); it.hasNext();)
                out << it.next().captured();
            // Sorting compares placeholders as a multiset, so "%2 … %1" in one language matches
            // "%1 … %2" in another.
            out.sort();
            return out;
        };
        for (const auto& [key, byLanguage] : texts) {
            SCOPED_TRACE(key.toStdString());
            // Danish comes first in this list, so by the time other languages compare against it,
            // its presence has been asserted and at() finds it.
            for (const char* language : {"da", "en", "no", "sv"}) {
                const auto it = byLanguage.find(QLatin1String(language));
                ASSERT_TRUE(it != byLanguage.end()) << language;
                // A text of only whitespace counts as missing, as an empty row does for kit::text.
                EXPECT_FALSE(it->second.trimmed().isEmpty()) << language;
                EXPECT_EQ(placeholders(it->second), placeholders(byLanguage.at(QStringLiteral("da")))) << language;
            }
        }
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("server-texts-test"));
}

// Norwegian writes one plural of "måleparameter" everywhere, as the trial list's column does:
// "måleparametre" (definite "måleparametrene"), never "måleparametere".
TEST_F(ServerTexts, EveryNorwegianTextWritesOnePluralOfMeasurementParameter)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("server-plural-test"));
    db.setDatabaseName(m_server.dbPath());
    ASSERT_TRUE(db.open());
    {
        // The allowed forms: singular, definite singular, its genitive, and the plural and
        // definite plural; index 3 is the plural.
        const QStringList forms{QStringLiteral("måleparameter"), QStringLiteral("måleparameteren"),
                                QStringLiteral("måleparameterens"), QStringLiteral("måleparametre"),
                                QStringLiteral("måleparametrene")};
        // Unicode properties let \w match letters beyond ASCII. The match ignores case, and each
        // word is lowered before the comparison.
        const QRegularExpression word(QStringLiteral("måleparamet\\w*"),
                                      QRegularExpression::CaseInsensitiveOption |
                                          QRegularExpression::UseUnicodePropertiesOption);
        int plurals = 0;
        QSqlQuery q(db);
        // Help pages are checked with the language texts. The first column labels where a wrong
        // form was found.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT application_module || '.' || text_name, text FROM language_strings "
                                          "WHERE languageid = 'no' UNION ALL SELECT 'help.' || topic, title || ' ' || "
                                          "body FROM help_pages WHERE languageId = 'no'")));
        while (q.next()) {
            const QString text = q.value(1).toString();
            for (auto it = word.globalMatch(text); it.hasNext();) {
                const QString w = it.next().captured().toLower();
                EXPECT_TRUE(forms.contains(w)) << q.value(0).toString().toStdString() << ": " << w.toStdString();
                // The comparison adds one for each indefinite plural found.
                plurals += w == forms.at(3);
            }
        }
        // More than ten plurals shows the search really read the texts.
        EXPECT_GT(plurals, 10);
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("server-plural-test"));
}

// Texts live in many scripts; each script is applied once per number, so two
// scripts sharing a number would leave the second one's texts out for good.
TEST_F(ServerTexts, EveryScriptOfTheDatabaseIsApplied)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("server-scripts-test"));
    db.setDatabaseName(m_server.dbPath());
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        // The applied scripts, listed in version order, must equal the resource list. A script
        // left out because another script shares its number shows up here as a difference.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT file FROM schema_version ORDER BY version")));
        QStringList applied;
        while (q.next())
            applied << q.value(0).toString();
        EXPECT_EQ(applied, appserver::Database::migrationFiles(QStringLiteral(":/appserver/sql")));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM language_strings WHERE text_name = "
                                          "'string.kunAdministrator' AND application_module = 'AppServer'")));
        ASSERT_TRUE(q.next());
        // Four rows, one per language, for a key whose texts come from one of the scripts.
        EXPECT_EQ(q.value(0).toInt(), 4);
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("server-scripts-test"));
}

// A plan's harvest year and a variety import's crop, plan type and series (a series is typed by the
// person) that the server refuses: in the session's language, from a row in each of the four languages.
TEST_F(ServerTexts, APlansRefusedYearAndVarietyImportAreInTheSessionsLanguage)
{
    const QString plans = QStringLiteral("rdmMidasTrialPlan");
    // Each case names the stored key, the method and its arguments, and the typed value that the
    // refusal text must contain.
    const struct {
        const char* key;
        const char* method;
        QVariantList args;
        const char* shown; // what the text names
    } cases[] = {
        {"string.ikkeHoestaar", "addPlanId", {11, "010112698", "20x5", 1, 1}, "20x5"},
        {"string.ikkeHoestaar", "copyPlanId", {1, 11, "010112697", "2O26", 1, 1}, "2O26"},
        {"string.ikkeHoestaar", "sortImport", {1, "26", "1", "plan1", "011"}, "26"},
        {"string.ikkeAfgroede", "sortImport", {1, "2026", "ab", "plan1", "011"}, "ab"},
        {"string.ikkePlantype", "sortImport", {1, "2026", "1", "plan3", "011"}, "plan3"},
        {"string.ikkeSerienr", "sortImport", {1, "2026", "1", "plan1", "0-1"}, "0-1"},
    };
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("server-plan-texts"));
    db.setDatabaseName(m_server.dbPath());
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        for (const auto& c : cases)
            for (const char* language : {"da", "en", "no", "sv"}) {
                SCOPED_TRACE(std::string(c.key) + " " + c.method + " " + language);
                q.prepare(QStringLiteral("SELECT text FROM language_strings WHERE application_module = 'AppServer' "
                                         "AND text_name = ? AND languageid = ?"));
                q.addBindValue(QLatin1String(c.key));
                q.addBindValue(QLatin1String(language));
                // The stored row must exist and be non-empty; the expected message is derived from
                // it.
                ASSERT_TRUE(q.exec() && q.next());
                const QString row = q.value(0).toString();
                ASSERT_FALSE(row.trimmed().isEmpty());
                // finn's client for the language is created on first use and then reused across
                // cases.
                const QCborMap r =
                    as("finn", language).invoke(QLatin1String(c.method), c.args, QStringLiteral("call"), plans);
                ASSERT_FALSE(RawFrameClient::ok(r));
                // The expected message is the stored row with %1 filled by the refused value. For
                // example, year "2O26" uses the letter O, not zero, so it is no year and is quoted
                // back as typed.
                EXPECT_EQ(RawFrameClient::errorMessage(r), row.arg(QLatin1String(c.shown)));
            }
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("server-plan-texts"));
}
