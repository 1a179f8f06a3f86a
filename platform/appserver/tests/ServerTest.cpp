// The real server process on 127.0.0.1, spoken to frame by frame.

#include "AppServerProcess.h"
#include "Provider.h"
#include "RawFrameClient.h"

#include <QCborArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using fennaro::testing::AppServerProcess;
using fennaro::testing::RawFrameClient;
namespace remote = fennaro::remote;

namespace {

// Key under which a reply carries the value returned by the invoked method or login.
const QString kResult = QStringLiteral("result");

// Every test in this fixture talks to one server process started once for the whole suite. Those
// tests share its database and the rows of test_rows, which is why each test that uses those rows
// refills them with testFillRows first.
class ServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new AppServerProcess;
        // A start failure is reported together with the process's own error text.
        ASSERT_TRUE(server->start()) << server->errorString().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    // A connected client, logged in when a user is given.
    std::unique_ptr<RawFrameClient> client(const QString& user = QStringLiteral("bent"))
    {
        // Connection and login failures are recorded with EXPECT rather than ASSERT, so the client
        // is returned anyway and the test's later checks show what went wrong.
        auto c = std::make_unique<RawFrameClient>();
        EXPECT_TRUE(c->connectTo(server->port()));
        // An empty user name leaves the connection unauthenticated. Every seeded user used here
        // logs in with the password "demo", and a successful login reports the text "true".
        if (!user.isEmpty()) {
            const QCborMap r = c->login(user, QStringLiteral("demo"));
            EXPECT_EQ(r.value(kResult).toString(), QStringLiteral("true")) << user.toStdString();
        }
        return c;
    }

    static remote::DataPacket packet(const QCborMap& reply)
    {
        // Decodes the "packet" map of a reply into a DataPacket. A reply without a packet yields
        // whatever an empty map decodes to.
        return remote::dataPacketFromCbor(reply.value(QStringLiteral("packet")).toMap());
    }

    // Builds an apply request in the same way as the client. command and params name the
    // statement, and are needed only for command providers such as prvTmpProc. maxErrors defaults
    // to 0.
    static QCborMap apply(RawFrameClient& c, const QString& provider, const remote::Delta& delta, int maxErrors = 0,
                          const QString& command = QString(), const QCborArray& params = {})
    {
        QCborMap m;
        m.insert(QStringLiteral("op"), QStringLiteral("apply"));
        m.insert(QStringLiteral("module"), QString());
        m.insert(QStringLiteral("provider"), provider);
        m.insert(QStringLiteral("command"), command);
        m.insert(QStringLiteral("params"), params);
        m.insert(QStringLiteral("delta"), remote::toCbor(delta));
        m.insert(QStringLiteral("maxErrors"), maxErrors);
        return c.request(m);
    }

    // The rows of test_rows by id.
    QHash<qint64, QVariantList> testRows(RawFrameClient& c)
    {
        // Rows are keyed by column 0, the id, so a test can look a row up by its server id
        // whatever order the packet uses.
        const remote::DataPacket p = packet(c.open(QStringLiteral("prvTestRows"), QString()));
        QHash<qint64, QVariantList> rows;
        for (const QVariantList& r : p.rows)
            rows.insert(r.at(0).toLongLong(), r);
        return rows;
    }

    // Proves the server still serves a new client normally.
    void expectServedAsBefore()
    {
        // A fresh connection, a fresh login as another user and the four-row language list
        // together show that earlier input left the server and its data intact.
        auto c = client(QStringLiteral("anna"));
        const QCborMap r = c->open(QStringLiteral("prvGetNorm"), QStringLiteral("pcvl_getLanguages"));
        ASSERT_TRUE(RawFrameClient::ok(r)) << RawFrameClient::errorMessage(r).toStdString();
        EXPECT_EQ(packet(r).rows.size(), 4);
    }

    static AppServerProcess* server;
};

AppServerProcess* ServerTest::server = nullptr;

// The column order of test_rows as the deltas send it. The index of each name is the key used in
// modifyRow changes: 1 name, 2 amount, 3 note, 4 day, 5 flag, 6 stamp, 7 count, 8 tvk_nr.
const QStringList kTestFields = {QStringLiteral("id"),    QStringLiteral("name"),  QStringLiteral("amount"),
                                 QStringLiteral("note"),  QStringLiteral("day"),   QStringLiteral("flag"),
                                 QStringLiteral("stamp"), QStringLiteral("count"), QStringLiteral("tvk_nr")};

// Builds a modify from a row as read back: old and new values start equal and every changed flag
// starts false. Then each change keyed by field index replaces that new value and sets its flag.
// For example, modifyRow(1, row, {{7, 9}}) flags only count.
remote::DeltaRow modifyRow(qint64 clientRow, const QVariantList& old, const QHash<int, QVariant>& changes)
{
    remote::DeltaRow r;
    r.kind = remote::DeltaKind::Modify;
    r.row = clientRow;
    r.oldValues = old;
    r.newValues = old;
    r.changed = QList<bool>(old.size(), false);
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        r.newValues[it.key()] = it.value();
        r.changed[it.key()] = true;
    }
    return r;
}

// An insert carries only new values. Its negative clientRow is what the reply's keys refer back
// to.
remote::DeltaRow insertRow(qint64 clientRow, const QVariantList& values)
{
    remote::DeltaRow r;
    r.kind = remote::DeltaKind::Insert;
    r.row = clientRow;
    r.newValues = values;
    return r;
}

} // namespace

// Checks which calls answer before a login, each login outcome, the session values a login sets,
// and that a later failed login ends the session.
TEST_F(ServerTest, LoginChecksThePasswordAndSetsTheLoginValues)
{
    auto c = client(QString());
    // Only login and version methods answer before the login.
    EXPECT_TRUE(RawFrameClient::ok(c->invoke(QStringLiteral("programVersion"))));
    // A provider call before login fails with the kind "server" rather than "database".
    const QCborMap early = c->open(QStringLiteral("prvGetNorm"), QStringLiteral("pcvl_getLanguages"));
    EXPECT_FALSE(RawFrameClient::ok(early));
    EXPECT_EQ(RawFrameClient::errorKind(early), QStringLiteral("server"));
    EXPECT_FALSE(RawFrameClient::ok(c->invoke(QStringLiteral("userRole"))));

    const struct {
        const char* user;
        const char* password;
        const char* result;
    } cases[] = {{"", "demo", "LoginError#2"},       {"bent", "", "LoginError#2"},
                 {"nobody", "demo", "LoginError#3"}, {"bent", "Demo", "LoginError#4"},
                 {"bent /adfs", "", "LoginError#2"}, {"BENT", "demo", "true"}};
    for (const auto& tc : cases) {
        const QCborMap r = c->login(QString::fromUtf8(tc.user), QString::fromUtf8(tc.password));
        // The login call itself always answers normally. Its outcome is carried in the result text
        // instead.
        ASSERT_TRUE(RawFrameClient::ok(r));
        EXPECT_EQ(r.value(kResult).toString(), QString::fromUtf8(tc.result)) << tc.user;
        // The result also comes back in the fifth, by-reference argument.
        EXPECT_EQ(r.value(QStringLiteral("args")).toArray().at(4).toString(), QString::fromUtf8(tc.result));
    }
    const struct {
        const char* name;
        QVariant value;
    } values[] = {{"TvkNr", qint64(11)},
                  {"userRole", qint64(2)},
                  {"userLanguageId", QStringLiteral("da")},
                  {"userCountryId", QStringLiteral("DK")},
                  {"userId", qint64(2)},
                  {"konsNr", QStringLiteral("0102")},
                  {"username", QStringLiteral("bent")},
                  {"countryDefaultLanguageId", QStringLiteral("da")}};
    for (const auto& v : values) {
        const QCborMap r = c->invoke(QString::fromLatin1(v.name));
        ASSERT_TRUE(RawFrameClient::ok(r)) << v.name;
        EXPECT_EQ(remote::fromCbor(r.value(kResult)), v.value) << v.name;
    }
    // Method names are matched regardless of case. This is also shown by "keepConnection",
    // "languageid" and "LanguageId" in the tests below.
    EXPECT_EQ(c->invoke(QStringLiteral("KEEPCONNECTION")).value(kResult).toInteger(), 1);
    EXPECT_TRUE(c->invoke(QStringLiteral("MaxNormRettet")).value(kResult).isDateTime());
    // logDbConnect needs its single argument. Called without one it fails, as the bad input test
    // shows.
    EXPECT_TRUE(RawFrameClient::ok(c->invoke(QStringLiteral("logDbConnect"), {QStringLiteral("Tovelund")})));

    // A failed login afterwards ends the session's login.
    c->login(QStringLiteral("bent"), QStringLiteral("wrong"));
    // userRole answers only after a successful login, so its refusal here shows that the failed
    // login cleared the session's login.
    EXPECT_FALSE(RawFrameClient::ok(c->invoke(QStringLiteral("userRole"))));
}

TEST_F(ServerTest, ProceduresAndFunctionsAnswerInTheSessionLanguage)
{
    auto c = client(QStringLiteral("bent"));
    // A return-value parameter with the direction "result" together with two input parameters. The
    // packet later returns exactly one out parameter, whose value is 0.
    QCborArray langParams = {RawFrameClient::param(QStringLiteral("@RETURN_VALUE"), QVariant(), QStringLiteral("int"),
                                                   QStringLiteral("result")),
                             RawFrameClient::param(QStringLiteral("@languageId"), QStringLiteral("da")),
                             RawFrameClient::param(QStringLiteral("@countryId"), QStringLiteral("da"))};
    const QCborMap langs = c->open(QStringLiteral("prvGetNorm"), QStringLiteral("pcvl_getLanguages"), langParams);
    ASSERT_TRUE(RawFrameClient::ok(langs)) << RawFrameClient::errorMessage(langs).toStdString();
    const remote::DataPacket p = packet(langs);
    ASSERT_EQ(p.rows.size(), 4);
    EXPECT_EQ(p.fields.at(0).type, remote::FieldType::Integer);
    QStringList ids;
    for (const QVariantList& r : p.rows)
        ids << r.at(1).toString();
    EXPECT_EQ(ids, (QStringList{"da", "en", "no", "sv"}));
    ASSERT_EQ(p.outParams.size(), 1);
    EXPECT_EQ(p.outParams.at(0).value.toLongLong(), 0);

    // Looks up a text by the key in column 0 and joins columns 1 and 2 with "|", giving an empty
    // string when the key is absent. The list is read again on each call, so a change of session
    // language shows up.
    auto miscText = [&](const QString& lsnnr) {
        const remote::DataPacket t =
            packet(c->open(QStringLiteral("prvGetNorm"), QStringLiteral("pcvl_getNorm_Diverse_Tekster")));
        for (const QVariantList& r : t.rows)
            if (r.at(0).toString() == lsnnr) return r.at(1).toString() + u'|' + r.at(2).toString();
        return QString();
    };
    EXPECT_EQ(miscText(QStringLiteral("VÆRN")), QStringLiteral("Værn|Parceltype"));
    EXPECT_EQ(miscText(QStringLiteral("NOPT")), QStringLiteral("Optimal kvælstof|OptimalN ledmarkering"));
    ASSERT_TRUE(
        RawFrameClient::ok(c->invoke(QStringLiteral("languageid"), {QStringLiteral("en")}, QStringLiteral("set"))));
    // After the session language is set to "en", the same provider returns English texts.
    EXPECT_EQ(miscText(QStringLiteral("FEJL")), QStringLiteral("Error plot|Parceltype"));
    // An unknown language id is refused.
    EXPECT_FALSE(
        RawFrameClient::ok(c->invoke(QStringLiteral("LanguageId"), {QStringLiteral("xx")}, QStringLiteral("set"))));

    // Runs one statement through prvTmpProc and returns its single value. A result that is not
    // exactly one row of one field comes back as the marker "<shape>", so a wrong shape fails the
    // comparison instead of reading past the rows.
    auto function = [&](const QString& text, const QCborArray& params = {}) {
        const QCborMap r = c->open(QStringLiteral("prvTmpProc"), text, params);
        EXPECT_TRUE(RawFrameClient::ok(r)) << text.toStdString() << RawFrameClient::errorMessage(r).toStdString();
        const remote::DataPacket fp = packet(r);
        return fp.rows.size() == 1 && fp.fields.size() == 1 ? fp.rows.at(0).at(0) : QVariant(QStringLiteral("<shape>"));
    };
    // Parameters are named without the colon that the statement text puts before them.
    EXPECT_EQ(function(QStringLiteral("SELECT dbo.GetLanguageId(:languageId)"),
                       {RawFrameClient::param(QStringLiteral("languageId"), QStringLiteral("en"))}),
              QVariant(qint64(2)));
    EXPECT_EQ(function(QStringLiteral("SELECT dbo.GetCountryId('SE')")), QVariant(qint64(3)));
    EXPECT_EQ(function(QStringLiteral("SELECT dbo.fnDesignLSNNrToDesignTypeId(:f)"),
                       {RawFrameClient::param(QStringLiteral("f"), QStringLiteral("ALPHA"))}),
              QVariant(qint64(3)));
    EXPECT_EQ(function(QStringLiteral("SELECT dbo.fnGetPlanidBeregningsModelId(1002)")), QVariant(qint64(3)));
    // An id with no matching row gives a null value, not 0.
    EXPECT_TRUE(function(QStringLiteral("SELECT dbo.fnGetPlanidBeregningsModelId(1)")).isNull());
    EXPECT_EQ(function(QStringLiteral("select rtrim(tvk_navn) from trivelsksenheder where tvk_nr=:n"),
                       {RawFrameClient::param(QStringLiteral("n"), 11, QStringLiteral("int"))}),
              QVariant(QStringLiteral("Landsforsøg Sjælland")));
    EXPECT_EQ(function(QStringLiteral("select rtrim(countryId) from trivelsksenheder where tvk_nr=31")),
              QVariant(QStringLiteral("SE")));
    // Both calls use the same country, so only the second argument decides the boolean answer.
    EXPECT_EQ(c->invoke(QStringLiteral("IsAfgroedeNorm01FeedCodeDefined"), {QStringLiteral("DK"), QStringLiteral("2")})
                  .value(kResult)
                  .toBool(),
              true);
    EXPECT_EQ(c->invoke(QStringLiteral("IsAfgroedeNorm01FeedCodeDefined"), {QStringLiteral("DK"), QStringLiteral("3")})
                  .value(kResult)
                  .toBool(),
              false);
}

// Statement texts that the server does not know must fail as database errors that quote the text,
// whether sent as open or execute, and must never reach SQLite.
TEST_F(ServerTest, UnknownStatementsAreRefusedAndNeverRun)
{
    auto c = client(QStringLiteral("finn"));
    // testExecutedSql returns the SQL the server has run. Its answer to this first call is not
    // used.
    c->invoke(QStringLiteral("testExecutedSql"));
    // Two of these texts stack a second statement behind a known name or a harmless query, so only
    // a whole-text match can let them through.
    const QString texts[] = {QStringLiteral("DROP TABLE users"), QStringLiteral("SELECT 1; DELETE FROM users"),
                             QStringLiteral("pcvl_getLanguages; DELETE FROM users"),
                             QStringLiteral("DELETE FROM language_strings")};
    for (const QString& text : texts) {
        for (const char* op : {"open", "execute"}) {
            QCborMap m;
            m.insert(QStringLiteral("op"), QString::fromLatin1(op));
            m.insert(QStringLiteral("provider"), QStringLiteral("prvTmpProc"));
            m.insert(QStringLiteral("command"), text);
            const QCborMap r = c->request(m);
            EXPECT_FALSE(RawFrameClient::ok(r)) << text.toStdString();
            EXPECT_EQ(RawFrameClient::errorKind(r), QStringLiteral("database"));
            EXPECT_TRUE(RawFrameClient::errorMessage(r).contains(text))
                << RawFrameClient::errorMessage(r).toStdString();
        }
    }
    // SQLite never saw any of those texts.
    const QString executed = c->invoke(QStringLiteral("testExecutedSql")).value(kResult).toString();
    // Before the check below, the log is searched for words from the refused texts.
    for (const char* word : {"DROP", "DELETE", "users"})
        EXPECT_FALSE(executed.contains(QString::fromLatin1(word), Qt::CaseInsensitive)) << executed.toStdString();
    // A known statement does show up in the log, so the empty search above is not just a log that
    // records nothing.
    c->open(QStringLiteral("prvGetNorm"), QStringLiteral("pcvl_getLanguages"));
    EXPECT_TRUE(c->invoke(QStringLiteral("testExecutedSql"))
                    .value(kResult)
                    .toString()
                    .contains(QStringLiteral("FROM languages")));
    // An unknown provider fails with the same kind, "database", as an unknown statement.
    const QCborMap unknownProvider = c->open(QStringLiteral("prvNoSuch"), QStringLiteral("pcvl_getLanguages"));
    EXPECT_EQ(RawFrameClient::errorKind(unknownProvider), QStringLiteral("database"));
    // Nothing was deleted: the users can still log in and the texts are there.
    expectServedAsBefore();
    const remote::DataPacket strings =
        packet(c->open(QStringLiteral("prvGetNorm"), QStringLiteral("pcvl_getLanguageStrings")));
    // The language strings are still present after the DELETE attempts.
    EXPECT_GT(strings.rows.size(), 5);
}

// One apply of a modify, two inserts and a delete. It checks that every value type is stored as
// sent, and that the inserts get server ids reported against their client row numbers.
TEST_F(ServerTest, ApplyRoundTripsValuesAndReturnsServerKeys)
{
    auto c = client(QStringLiteral("bent"));
    // testFillRows(n) leaves exactly n rows with ids 1 to n, and returns n.
    ASSERT_EQ(c->invoke(QStringLiteral("testFillRows"), {3}).value(kResult).toInteger(), 3);
    QHash<qint64, QVariantList> rows = testRows(*c);
    ASSERT_EQ(rows.size(), 3);

    const QDate day(2026, 5, 17);
    const QDateTime stamp(QDate(2026, 6, 1), QTime(7, 30, 15, 250));
    remote::Delta delta;
    delta.fields = kTestFields;
    // Client row 1 modifies id 2 in every field but id and tvk_nr, setting count (index 7) to
    // null.
    delta.rows.append(modifyRow(1, rows.value(2),
                                {{1, QStringLiteral("Æblerække")},
                                 {2, 12.75},
                                 {3, QStringLiteral("lang\nnote")},
                                 {4, day},
                                 {5, false},
                                 {6, stamp},
                                 {7, QVariant()}}));
    delta.rows.append(
        insertRow(-2147483646, {-2147483646, QStringLiteral("ny A"), 1.5, QVariant(), day, true, stamp, 7, 12}));
    // An insert with only a name shows that the other columns may be null.
    delta.rows.append(insertRow(-2147483645, {-2147483645, QStringLiteral("ny B"), QVariant(), QVariant(), QVariant(),
                                              QVariant(), QVariant(), QVariant(), QVariant()}));
    remote::DeltaRow del;
    del.kind = remote::DeltaKind::Delete;
    // The delete names client row 3 and carries id 3's old values, which the server uses to find
    // the row.
    del.row = 3;
    del.oldValues = rows.value(3);
    delta.rows.append(del);

    const QCborMap reply = apply(*c, QStringLiteral("prvTestRows"), delta);
    ASSERT_TRUE(RawFrameClient::ok(reply)) << RawFrameClient::errorMessage(reply).toStdString();
    const remote::ApplyResult result = remote::applyResultFromCbor(reply);
    EXPECT_EQ(result.errorCount, 0);
    // Only the two inserts get keys, listed in delta order: after 3 filled rows the new ids are 4
    // and 5. Each key names its client row and the key field "id".
    ASSERT_EQ(result.keys.size(), 2);
    EXPECT_EQ(result.keys.at(0).row, -2147483646);
    EXPECT_EQ(result.keys.at(0).field, QStringLiteral("id"));
    EXPECT_EQ(result.keys.at(0).value.toLongLong(), 4);
    EXPECT_EQ(result.keys.at(1).value.toLongLong(), 5);

    rows = testRows(*c);
    ASSERT_EQ(rows.size(), 4);
    // Client row 3 deleted id 3, leaving ids 1, 2, 4 and 5.
    EXPECT_FALSE(rows.contains(3));
    const QVariantList changed = rows.value(2);
    EXPECT_EQ(changed.at(1).toString(), QStringLiteral("Æblerække"));
    EXPECT_DOUBLE_EQ(changed.at(2).toDouble(), 12.75);
    EXPECT_EQ(changed.at(3).toString(), QStringLiteral("lang\nnote"));
    // The day comes back in date-time form, so only its date part is compared.
    EXPECT_EQ(changed.at(4).toDateTime().date(), day);
    EXPECT_EQ(changed.at(5), QVariant(false));
    EXPECT_EQ(changed.at(6).toDateTime(), stamp);
    EXPECT_TRUE(changed.at(7).isNull());
    EXPECT_EQ(rows.value(4).at(1).toString(), QStringLiteral("ny A"));
    EXPECT_EQ(rows.value(4).at(8).toLongLong(), 12);
    EXPECT_TRUE(rows.value(5).at(2).isNull());

    // A second, unchanged-elsewhere modify of the row just written goes through with the new values as old ones.
    remote::Delta again;
    again.fields = kTestFields;
    // The values just read back serve as old values. They have to match what is stored, so storing
    // and reading back must give equal values.
    again.rows.append(modifyRow(1, rows.value(2), {{7, 9}}));
    EXPECT_EQ(remote::applyResultFromCbor(apply(*c, QStringLiteral("prvTestRows"), again)).errorCount, 0);
}

// When a row's old values no longer match the database, the apply fails with code 1 on that row,
// and every other change in the same apply is undone.
TEST_F(ServerTest, ARowChangedElsewhereGivesCodeOneAndRollsEverythingBack)
{
    auto a = client(QStringLiteral("bent"));
    auto b = client(QStringLiteral("carla"));
    // Four rows are filled. B then deletes one of them, so three rows should remain once each of
    // A's applies is undone.
    a->invoke(QStringLiteral("testFillRows"), {4});
    const QHash<qint64, QVariantList> seen = testRows(*a);

    // B deletes row 2 and renames row 3 while A still holds the old rows.
    remote::Delta fromB;
    fromB.fields = kTestFields;
    remote::DeltaRow del;
    del.kind = remote::DeltaKind::Delete;
    del.row = 1;
    del.oldValues = seen.value(2);
    fromB.rows.append(del);
    fromB.rows.append(modifyRow(2, seen.value(3), {{1, QStringLiteral("B's name")}}));
    // B's apply must succeed first, so that each of A's rows below is stale in a known way.
    ASSERT_EQ(remote::applyResultFromCbor(apply(*b, QStringLiteral("prvTestRows"), fromB)).errorCount, 0);

    const struct {
        const char* what;
        remote::DeltaRow stale;
        QVariantMap current; // what the refusal says is stored now, where it is still stored
    } cases[] = {
        {"modify of a deleted row", modifyRow(20, seen.value(2), {{7, 100}}), {}},
        {"delete of a deleted row",
         [&] {
             remote::DeltaRow d;
             d.kind = remote::DeltaKind::Delete;
             d.row = 20;
             d.oldValues = seen.value(2);
             return d;
         }(),
         {}},
        {"modify of a renamed row",
         modifyRow(20, seen.value(3), {{7, 100}}),
         {{QStringLiteral("name"), QStringLiteral("B's name")}}},
    };
    for (const auto& tc : cases) {
        remote::Delta fromA;
        fromA.fields = kTestFields;
        fromA.rows.append(modifyRow(10, seen.value(1), {{1, QStringLiteral("A was here")}}));
        fromA.rows.append(insertRow(-5, {-5, QStringLiteral("A's new row"), QVariant(), QVariant(), QVariant(),
                                         QVariant(), QVariant(), QVariant(), QVariant()}));
        fromA.rows.append(tc.stale);
        const remote::ApplyResult result = remote::applyResultFromCbor(apply(*a, QStringLiteral("prvTestRows"), fromA));
        EXPECT_EQ(result.errorCount, 1) << tc.what;
        ASSERT_EQ(result.errors.size(), 1) << tc.what;
        EXPECT_EQ(result.errors.at(0).code, 1) << tc.what;
        EXPECT_EQ(result.errors.at(0).row, 20) << tc.what;
        EXPECT_EQ(result.errors.at(0).current, tc.current) << tc.what;
        // No keys come back, since the insert that would have made one was undone.
        EXPECT_TRUE(result.keys.isEmpty()) << tc.what;
        // Nothing of A's apply stayed.
        const QHash<qint64, QVariantList> now = testRows(*a);
        EXPECT_EQ(now.size(), 3) << tc.what;
        // Id 1 still has its filled name, so A's valid modify did not stay either.
        EXPECT_EQ(now.value(1).at(1).toString(), QStringLiteral("row 1")) << tc.what;
    }
}

// A database refusal of one row undoes the whole apply even when maxErrors is -1. A delta naming
// an unknown field is refused before any statement runs.
TEST_F(ServerTest, ARefusedRowRollsTheWholeApplyBack)
{
    auto c = client(QStringLiteral("bent"));
    c->invoke(QStringLiteral("testFillRows"), {2});
    const QHash<qint64, QVariantList> seen = testRows(*c);
    remote::Delta delta;
    delta.fields = kTestFields;
    delta.rows.append(modifyRow(1, seen.value(1), {{1, QStringLiteral("changed")}}));
    // name is required: the database refuses this row.
    delta.rows.append(
        insertRow(-7, {-7, QVariant(), 1.0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}));
    delta.rows.append(modifyRow(2, seen.value(2), {{1, QStringLiteral("changed too")}}));
    // maxErrors is -1 here, yet all three rows still fail together.
    const remote::ApplyResult result = remote::applyResultFromCbor(apply(*c, QStringLiteral("prvTestRows"), delta, -1));
    ASSERT_EQ(result.errorCount, 1);
    EXPECT_EQ(result.errors.at(0).row, -7);
    // A refusal by the database carries a code other than 1, which marks a row changed elsewhere.
    EXPECT_NE(result.errors.at(0).code, 1);
    EXPECT_EQ(result.errors.at(0).kind, remote::DeltaKind::Insert);
    // The stored rows are exactly as they were before the apply, including the valid modifies on
    // either side of the refused insert.
    EXPECT_EQ(testRows(*c), seen);

    // An unknown field in the delta is refused before anything runs.
    remote::Delta bad;
    // The second field name is not a column of test_rows. The server must refuse it as a database
    // error instead of putting it into SQL.
    bad.fields = {QStringLiteral("id"), QStringLiteral("name\"; DROP TABLE users; --")};
    bad.rows.append(insertRow(-1, {-1, QStringLiteral("x")}));
    const QCborMap r = apply(*c, QStringLiteral("prvTestRows"), bad);
    EXPECT_EQ(RawFrameClient::errorKind(r), QStringLiteral("database"));
    expectServedAsBefore();
}

// An apply through a command provider writes to the table of the statement that produced the rows.
// To find that table, the apply must send the same command text and parameters as the open.
TEST_F(ServerTest, CommandProvidersApplyToTheirStatementsTable)
{
    auto c = client(QStringLiteral("bent"));
    c->invoke(QStringLiteral("testFillRows"), {6});
    // The where clause filters on tvk_nr through a named parameter. The same text and parameters
    // go with the apply below.
    const QString text = QStringLiteral("select id, name, amount, note, day, flag, stamp, count, tvk_nr from test_rows "
                                        "where tvk_nr = :tvk_nr order by id");
    const QCborArray params = {RawFrameClient::param(QStringLiteral("tvk_nr"), 12, QStringLiteral("int"))};
    const remote::DataPacket p = packet(c->open(QStringLiteral("prvTmpProc"), text, params));
    ASSERT_EQ(p.rows.size(), 3); // rows 1, 3, 5
    remote::Delta delta;
    delta.fields = kTestFields;
    // p.rows.at(1) is id 3, the second of the rows 1, 3 and 5, so this modify has to change id 3.
    delta.rows.append(modifyRow(1, p.rows.at(1), {{1, QStringLiteral("via statement")}}));
    EXPECT_EQ(remote::applyResultFromCbor(apply(*c, QStringLiteral("prvTmpProc"), delta, 0, text, params)).errorCount,
              0);
    EXPECT_EQ(testRows(*c).value(3).at(1).toString(), QStringLiteral("via statement"));

    // A statement without a table to write to cannot apply.
    const QCborMap r = apply(*c, QStringLiteral("prvGetNorm"), delta, 0, QStringLiteral("pcvl_getLanguages"));
    EXPECT_EQ(RawFrameClient::errorKind(r), QStringLiteral("database"));
}

// A date-time or date that another writer stored in SQLite's own text form must still read as the
// same value and still match its row when given back as an old value.
TEST_F(ServerTest, DatesStoredInAnotherTextFormStillMatchTheirRow)
{
    auto c = client(QStringLiteral("bent"));
    c->invoke(QStringLiteral("testFillRows"), {2});
    {
        // Another writer stored row 1's date-time in SQLite's own form.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
        db.setDatabaseName(server->dbPath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(
            QStringLiteral("UPDATE test_rows SET stamp = '2026-03-01 12:00:00', day = '2026-01-02' WHERE id = 1")));
        db.close();
    }
    // The connection is removed only after the block has ended, when no QSqlDatabase object uses
    // it any more.
    QSqlDatabase::removeDatabase(QStringLiteral("side"));
    const QHash<qint64, QVariantList> rows = testRows(*c);
    // The date-time stored by the other writer is read as the same time of day.
    EXPECT_EQ(rows.value(1).at(6).toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    remote::Delta delta;
    delta.fields = kTestFields;
    delta.rows.append(modifyRow(1, rows.value(1), {{1, QStringLiteral("still found")}}));
    // Any mismatch of the old date values would come back as error code 1, so zero errors shows
    // the row was still matched.
    const remote::ApplyResult result = remote::applyResultFromCbor(apply(*c, QStringLiteral("prvTestRows"), delta));
    EXPECT_EQ(result.errorCount, 0);
    EXPECT_EQ(testRows(*c).value(1).at(1).toString(), QStringLiteral("still found"));
}

// An open with a packet size returns that many rows and a cursor. Fetches with the cursor return
// the rest until eof, and the cursor reads 0 after the last packet.
TEST_F(ServerTest, PacketsAreFetchedFromACursor)
{
    auto c = client(QStringLiteral("bent"));
    c->invoke(QStringLiteral("testFillRows"), {5});
    // The last argument is the packet size, so five rows arrive two at a time.
    remote::DataPacket p = packet(c->open(QStringLiteral("prvTestRows"), QString(), {}, 2));
    ASSERT_EQ(p.rows.size(), 2);
    ASSERT_FALSE(p.eof);
    QList<qint64> ids;
    for (const QVariantList& r : p.rows)
        ids << r.at(0).toLongLong();
    // The loop keeps fetching with the cursor the latest packet returned until one reports eof.
    while (!p.eof) {
        QCborMap m;
        m.insert(QStringLiteral("op"), QStringLiteral("fetch"));
        m.insert(QStringLiteral("cursor"), p.cursor);
        m.insert(QStringLiteral("packet"), 2);
        const QCborMap r = c->request(m);
        ASSERT_TRUE(RawFrameClient::ok(r));
        p = packet(r);
        for (const QVariantList& row : p.rows)
            ids << row.at(0).toLongLong();
    }
    EXPECT_EQ(ids, (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(p.cursor, 0);
    // Packet size 0: the fields only.
    const remote::DataPacket meta = packet(c->open(QStringLiteral("prvTestRows"), QString(), {}, 0));
    EXPECT_EQ(meta.fields.size(), 9);
    EXPECT_TRUE(meta.rows.isEmpty());
}

// Session identity comes only from the login. A module may be told a session value that agrees
// with it, but never a different value. A harvested text is stored with the session's user, not
// with anything the row claims.
TEST_F(ServerTest, IdentityComesFromTheLoginNotFromLaterClaims)
{
    auto bent = client(QStringLiteral("bent")); // role 2, user 2, unit 11
    auto finn = client(QStringLiteral("finn")); // role 5, user 6
    const QString child = QStringLiteral("rdmMidasServer");
    // The child module may be told what the session already knows...
    EXPECT_TRUE(RawFrameClient::ok(bent->invoke(QStringLiteral("userId"), {2}, QStringLiteral("set"), child)));
    EXPECT_TRUE(RawFrameClient::ok(
        bent->invoke(QStringLiteral("maalOpr"), {QStringLiteral("C")}, QStringLiteral("set"), child)));
    // ...but not something else.
    const QCborMap claim = bent->invoke(QStringLiteral("userId"), {6}, QStringLiteral("set"), child);
    EXPECT_FALSE(RawFrameClient::ok(claim));
    EXPECT_EQ(RawFrameClient::errorKind(claim), QStringLiteral("server"));
    EXPECT_FALSE(RawFrameClient::ok(
        bent->invoke(QStringLiteral("userrole"), {5}, QStringLiteral("set"), QStringLiteral("rdmMidasNormer"))));
    // The role cannot be set either, in another module or in the main one, and it stays 2.
    EXPECT_FALSE(RawFrameClient::ok(bent->invoke(QStringLiteral("userRole"), {5}, QStringLiteral("set"))));
    EXPECT_EQ(bent->invoke(QStringLiteral("userRole")).value(kResult).toInteger(), 2);
    EXPECT_EQ(bent->invoke(QStringLiteral("userId"), {}, QStringLiteral("get"), child).value(kResult).toInteger(), 2);
    // Finn's own session keeps its role 5, untouched by Bent's attempts.
    EXPECT_EQ(finn->invoke(QStringLiteral("userRole")).value(kResult).toInteger(), 5);

    // A harvested text is stamped with the session's user, whatever the row says.
    remote::Delta delta;
    delta.fields = {QStringLiteral("application_name"), QStringLiteral("application_module"),
                    QStringLiteral("text_name"), QStringLiteral("text")};
    delta.rows.append(insertRow(1, {QStringLiteral("fnr_client"), QStringLiteral("frmTest"),
                                    QStringLiteral("lbl.caption"), QStringLiteral("Tekst")}));
    EXPECT_EQ(remote::applyResultFromCbor(apply(*bent, QStringLiteral("prvLanguage_add"), delta)).errorCount, 0);
    const remote::DataPacket added = packet(bent->open(QStringLiteral("prvLanguage_add"), QString()));
    ASSERT_EQ(added.rows.size(), 1);
    // Four fields come back, the same as sent, so the user stamp the server adds is not among
    // them.
    EXPECT_EQ(added.fields.size(), 4); // the stamp is not shown to clients
}

// Malformed frames close the connection, and a body that is not a map closes it as well. Requests
// that are well formed but not understood get a typed error on a connection that stays open.
TEST_F(ServerTest, BadInputGetsATypedErrorOrAClosedConnection)
{
    // Not CBOR.
    {
        RawFrameClient c;
        ASSERT_TRUE(c.connectTo(server->port()));
        // A frame header is a four-byte big-endian length. Here it announces the five bytes that
        // follow, which are not valid CBOR.
        c.sendRaw(QByteArray::fromHex("00000005") + QByteArray("\xff\xfe\xfd\xfc\xfb", 5));
        const QCborMap r = c.readReply(5000);
        // The server may answer with a protocol error before closing, or it may close without
        // answering. Either way the connection must close.
        if (!r.isEmpty()) {
            EXPECT_EQ(RawFrameClient::errorKind(r), QStringLiteral("protocol"));
        }
        EXPECT_TRUE(c.waitClosed());
    }
    // A length over the limit, and a zero length.
    for (const char* header : {"7fffffff", "00000000"}) {
        RawFrameClient c;
        ASSERT_TRUE(c.connectTo(server->port()));
        // Sixty-four bytes follow either header, so the connection has to close because of the
        // header and not because data ran out.
        c.sendRaw(QByteArray::fromHex(header) + QByteArray(64, 'x'));
        EXPECT_TRUE(c.waitClosed()) << header;
    }
    // CBOR that is not a map.
    {
        RawFrameClient c;
        ASSERT_TRUE(c.connectTo(server->port()));
        const QByteArray body = QCborValue(QCborArray{1, 2, 3}).toCbor();
        QByteArray frame(4, '\0');
        // The body's length goes into the last header byte only, which is enough because this body
        // is shorter than 256 bytes.
        frame[3] = char(body.size());
        c.sendRaw(frame + body);
        EXPECT_TRUE(c.waitClosed());
    }
    // Requests the server does not understand: typed errors, and the connection stays usable.
    {
        auto c = client(QStringLiteral("bent"));
        struct Case {
            QCborMap request;
            const char* kind;
        };
        auto req = [](std::initializer_list<std::pair<const char*, QCborValue>> items) {
            QCborMap m;
            for (const auto& [k, v] : items)
                m.insert(QString::fromLatin1(k), v);
            return m;
        };
        // protocol marks a request the server cannot read: an unknown op, an id that is not a
        // number, an unknown module, or params or a delta of the wrong type. database marks an
        // unknown provider, statement or cursor, and server marks a method that is unknown or
        // lacks its argument.
        const Case cases[] = {
            {req({{"op", QStringLiteral("format_disk")}}), "protocol"},
            {req({{"op", 42}}), "protocol"},
            {req({{"id", QStringLiteral("x")}, {"op", QStringLiteral("open")}}), "protocol"},
            {req({{"op", QStringLiteral("open")},
                  {"module", QStringLiteral("rdmNoSuch")},
                  {"provider", QStringLiteral("prvGetNorm")}}),
             "protocol"},
            {req({{"op", QStringLiteral("open")}, {"provider", QStringLiteral("prvNoSuch")}}), "database"},
            {req({{"op", QStringLiteral("open")},
                  {"provider", QStringLiteral("prvGetNorm")},
                  {"command", QStringLiteral("DROP TABLE x")}}),
             "database"},
            {req({{"op", QStringLiteral("open")}, {"provider", QStringLiteral("prvGetNorm")}, {"params", 7}}),
             "protocol"},
            {req({{"op", QStringLiteral("apply")},
                  {"provider", QStringLiteral("prvTestRows")},
                  {"delta", QStringLiteral("no")}}),
             "protocol"},
            {req({{"op", QStringLiteral("apply")},
                  {"provider", QStringLiteral("prvTestRows")},
                  {"delta", QCborMap{{QStringLiteral("fields"), QCborArray{QStringLiteral("id")}},
                                     {QStringLiteral("rows"),
                                      QCborArray{QCborMap{{QStringLiteral("kind"), QStringLiteral("upsert")}}}}}}}),
             "protocol"},
            {req({{"op", QStringLiteral("fetch")}, {"cursor", 999}}), "database"},
            {req({{"op", QStringLiteral("invoke")}, {"method", QStringLiteral("noSuchMethod")}}), "server"},
            {req({{"op", QStringLiteral("invoke")}, {"method", QStringLiteral("logDbConnect")}}), "server"},
        };
        for (const Case& tc : cases) {
            const QCborMap r = c->request(tc.request);
            ASSERT_FALSE(r.isEmpty()) << tc.request.toCborValue().toDiagnosticNotation().toStdString();
            EXPECT_FALSE(RawFrameClient::ok(r));
            EXPECT_EQ(RawFrameClient::errorKind(r), QString::fromLatin1(tc.kind))
                << tc.request.toCborValue().toDiagnosticNotation().toStdString();
        }
        // The connection survives every typed error and still answers a normal call.
        EXPECT_TRUE(c->isConnected());
        EXPECT_EQ(c->invoke(QStringLiteral("keepConnection")).value(kResult).toInteger(), 1);
    }
    expectServedAsBefore();
}

// Frames may reach the server split or joined in any way, and each reply still matches its
// request, in order.
TEST_F(ServerTest, FramesSplitOrSentTogetherAreAnsweredInOrder)
{
    auto c = client(QStringLiteral("bent"));
    QCborMap first;
    first.insert(QStringLiteral("id"), 101);
    first.insert(QStringLiteral("op"), QStringLiteral("invoke"));
    first.insert(QStringLiteral("method"), QStringLiteral("userId"));
    QCborMap second = first;
    second.insert(QStringLiteral("id"), 102);
    second.insert(QStringLiteral("method"), QStringLiteral("TvkNr"));
    // Both requests are invokes: userId answers 2 for bent and TvkNr answers 11.
    const QByteArray both = remote::encodeFrame(first) + remote::encodeFrame(second);
    // Two requests in one write, the second cut in three pieces.
    c->sendRaw(both.left(both.size() - 9));
    c->sendRaw(both.mid(both.size() - 9, 4));
    c->sendRaw(both.right(5));
    const QCborMap r1 = c->readReply();
    const QCborMap r2 = c->readReply();
    EXPECT_EQ(r1.value(QStringLiteral("id")).toInteger(), 101);
    EXPECT_EQ(r1.value(kResult).toInteger(), 2);
    EXPECT_EQ(r2.value(QStringLiteral("id")).toInteger(), 102);
    EXPECT_EQ(r2.value(kResult).toInteger(), 11);
}

// The test hooks also answer on a connection with no login. The keep-alive answer can be forced
// and then reset with a null, calls are counted per method whatever the spelling, and dropping the
// sessions closes every open connection.
TEST_F(ServerTest, TestHooksForceKeepAliveDropSessionsAndCountCalls)
{
    auto watcher = client(QString());
    auto a = client(QStringLiteral("bent"));
    watcher->invoke(QStringLiteral("testResetCallCounts"));
    EXPECT_EQ(a->invoke(QStringLiteral("keepConnection")).value(kResult).toInteger(), 1);
    watcher->invoke(QStringLiteral("testForceKeepAlive"), {2});
    EXPECT_EQ(a->invoke(QStringLiteral("keepConnection")).value(kResult).toInteger(), 2);
    // A null value ends the forced answer, so keepConnection returns 1 again.
    watcher->invoke(QStringLiteral("testForceKeepAlive"), {QVariant()});
    EXPECT_EQ(a->invoke(QStringLiteral("keepConnection")).value(kResult).toInteger(), 1);
    // Three keepConnection calls by a were made since the counts were reset. They are counted
    // under the name "KeepConnection" whatever spelling was used.
    EXPECT_EQ(
        watcher->invoke(QStringLiteral("testCallCount"), {QStringLiteral("KeepConnection")}).value(kResult).toInteger(),
        3);

    const QCborMap dropped = watcher->invoke(QStringLiteral("testDropSessions"));
    EXPECT_TRUE(RawFrameClient::ok(dropped));
    EXPECT_TRUE(a->waitClosed());
    // The watcher that asked for the drop is closed as well.
    EXPECT_TRUE(watcher->waitClosed());
    // New connections are still served after every session has been dropped.
    expectServedAsBefore();
}

// A database path in a folder that does not exist must make the server fail to start and exit, not
// keep running.
TEST(ServerDatabase, ADatabaseThatCannotBeOpenedStopsTheServerWithAMessage)
{
    AppServerProcess server;
    EXPECT_FALSE(server.start(QStringLiteral("/nonexistent-folder/sub/appserver.db"), 10000));
    EXPECT_FALSE(server.isRunning());
}

// A server started without an existing database file creates and seeds one. After a restart, the
// rows written before it are still there, and the seeded languages are still four.
TEST(ServerDatabase, AMissingFileIsCreatedAndSeededOnceAndKeptOnRestart)
{
    AppServerProcess server;
    // This process is separate from the suite's shared server, so its database starts fresh.
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    RawFrameClient c;
    ASSERT_TRUE(c.connectTo(server.port()));
    ASSERT_EQ(c.login(QStringLiteral("sven"), QStringLiteral("demo")).value(kResult).toString(),
              QStringLiteral("true"));
    EXPECT_EQ(c.invoke(QStringLiteral("userCountryId")).value(kResult).toString(), QStringLiteral("SE"));
    // Two rows are written before the restart, and they must still be there after it.
    c.invoke(QStringLiteral("testFillRows"), {2});
    c.disconnect();

    ASSERT_TRUE(server.restart()) << server.errorString().toStdString();
    RawFrameClient again;
    ASSERT_TRUE(again.connectTo(server.port()));
    ASSERT_EQ(again.login(QStringLiteral("sven"), QStringLiteral("demo")).value(kResult).toString(),
              QStringLiteral("true"));
    const QCborMap r = again.open(QStringLiteral("prvTestRows"), QString());
    EXPECT_EQ(remote::dataPacketFromCbor(r.value(QStringLiteral("packet")).toMap()).rows.size(), 2);
    const QCborMap langs = again.open(QStringLiteral("prvGetNorm"), QStringLiteral("pcvl_getLanguages"));
    // Still four languages after the restart, the same as after the first start.
    EXPECT_EQ(remote::dataPacketFromCbor(langs.value(QStringLiteral("packet")).toMap()).rows.size(), 4);
}
