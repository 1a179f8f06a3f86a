// The statement catalogue in process: which texts match, and what they bind.

#include "Catalogue.h"
#include "AppServer.h"
#include "Database.h"
#include "MarkerCases.h"
#include "Modules.h"
#include "Registry.h"

#include <gtest/gtest.h>

using namespace fennaro::appserver;
using fennaro::remote::ParamValue;

namespace {

// Registers every module through the same registerModules call, so the registry matches the
// statements and methods the server offers. testHooks is passed through ServerOptions so that the
// hook test can build one registry with hooks and one without.
Registry commonRegistry(bool testHooks = false)
{
    Registry r;
    ServerOptions o;
    o.testHooks = testHooks;
    registerModules(r, o);
    return r;
}

// Builds one client-sent parameter. The names in the cases below show that a leading @ and a
// different letter case still reach the same marker.
ParamValue param(const QString& name, const QVariant& value)
{
    ParamValue p;
    p.name = name;
    p.value = value;
    return p;
}

} // namespace

// Each case pairs a client text and its parameters with one bound key and value. Spacing, letter
// case, line breaks, a -- comment and the dbo. prefix do not stop a match. The value can come from
// a named parameter, a quoted literal, an integer literal or a positional exec argument.
TEST(Catalogue, KnownTextsMatchWhateverTheirSpacingCaseAndValueForm)
{
    const Registry r = commonRegistry();
    struct Case {
        const char* text;
        QList<ParamValue> params;
        const char* key;
        QVariant expected;
    };
    // Worked values: N'it''s' binds "it's", because the doubled quote stands for one quote. -5
    // binds qint64(-5), so the minus sign is part of the number. Keys are always checked in lower
    // case, although the texts spell languageId and LANGUAGEID. With :a, :b and only a sent, the
    // first argument alone fills languageid.
    const QList<Case> cases = {
        {"SELECT dbo.GetLanguageId(:languageId)", {param("languageId", "en")}, "languageid", "en"},
        {"  select   DBO.getlanguageid( :LANGUAGEID )  ", {param("languageid", "no")}, "languageid", "no"},
        {"SELECT dbo.GetLanguageId('sv')", {}, "languageid", "sv"},
        {"SELECT dbo.GetLanguageId(N'it''s')", {}, "languageid", "it's"},
        {"select rtrim(tvk_navn) from trivelsksenheder where tvk_nr=12", {}, "tvk_nr", qint64(12)},
        {"select rtrim(tvk_navn)\nfrom trivelsksenheder -- unit name\nwhere tvk_nr = :nr",
         {param("nr", 11)},
         "tvk_nr",
         11},
        {"pcvl_getLanguages", {param("@languageId", "da"), param("@countryId", "da")}, "languageid", "da"},
        {"exec pcvl_getLanguages 'en', null", {}, "languageid", "en"},
        {"EXEC dbo.pcvl_getLanguages :a, :b", {param("a", "no")}, "languageid", "no"},
        {"SELECT dbo.fnGetPlanidBeregningsModelId(-5)", {}, "planid", qint64(-5)},
    };
    for (const Case& c : cases) {
        BoundValues values;
        // match returns the entry it found or nullptr and fills values. ASSERT_NE returns from the
        // whole test, so later cases go unchecked after the first miss.
        const StatementEntry* e = r.match(QString::fromUtf8(c.text), c.params, &values);
        ASSERT_NE(e, nullptr) << c.text;
        EXPECT_EQ(values.value(QString::fromLatin1(c.key)), c.expected) << c.text;
    }
}

// Refused forms: a second statement after a semicolon, too many or unseparated exec arguments, an
// expression or subquery where a value belongs, an unclosed string or comment, unknown text, the
// empty string, and the test_rows text that this hook-less registry lacks.
TEST(Catalogue, EverythingElseIsRefused)
{
    const Registry r = commonRegistry();
    const char* refused[] = {
        "DROP TABLE users",
        "SELECT 1; DELETE FROM users",
        "pcvl_getLanguages; DROP TABLE users",
        "exec pcvl_getLanguages 'da', 'da', 'x'",
        "exec pcvl_getLanguages 'da' 'da'",
        "SELECT dbo.GetLanguageId(:languageId); DELETE FROM users",
        "select rtrim(tvk_navn) from trivelsksenheder where tvk_nr=1 or 1=1",
        "select rtrim(tvk_navn) from trivelsksenheder where tvk_nr=(select user_id from users)",
        "SELECT dbo.GetLanguageId('da",
        "SELECT dbo.GetLanguageId(/* unclosed",
        "SELECT * FROM users",
        "",
        "pcvl_getNoSuchProcedure",
        "select id, name, amount, note, day, flag, stamp, count, tvk_nr from test_rows where tvk_nr = :tvk_nr order by "
        "id",
    };
    for (const char* text : refused) {
        BoundValues values;
        EXPECT_EQ(r.match(QString::fromUtf8(text), {}, &values), nullptr) << text;
    }
}

// addStatement throws std::logic_error when the catalogue text holds a literal such as 'A', so
// every value must be a :name marker. A client text may then put a literal where the marker was,
// and it is bound under the marker's name. null stays a keyword that must match as written, which
// is why IS 5 is refused.
TEST(Catalogue, EntriesMarkTheirValuesAndNeverHoldLiterals)
{
    Registry r;
    StatementEntry e;
    e.text = QStringLiteral("select x from t where kind = 'A'");
    e.sql = QStringLiteral("SELECT 1");
    EXPECT_THROW(r.addStatement(e), std::logic_error);
    e.text = QStringLiteral("select x from t where kind = :kind and y is null");
    EXPECT_NO_THROW(r.addStatement(e));
    BoundValues values;
    EXPECT_NE(r.match(QStringLiteral("SELECT x FROM t WHERE kind = 'B' AND y IS NULL"), {}, &values), nullptr);
    EXPECT_EQ(values.value(QStringLiteral("kind")), QVariant(QStringLiteral("B")));
    // values is reused from the earlier match, so only the nullptr result is checked here.
    EXPECT_EQ(r.match(QStringLiteral("SELECT x FROM t WHERE kind = 'B' AND y IS 5"), {}, &values), nullptr);
}

// The four hook methods and the prvTestRows provider exist only when testHooks is set. The hooked
// registry finds them under upper-case names, so lookups ignore letter case.
TEST(Catalogue, TestHooksExistOnlyWithTheFlag)
{
    const Registry plain = commonRegistry(false);
    const Registry hooked = commonRegistry(true);
    for (const char* name : {"testForceKeepAlive", "testDropSessions", "testCallCount", "testFillRows"}) {
        EXPECT_EQ(plain.method(QString(), QString::fromLatin1(name)), nullptr) << name;
        EXPECT_NE(hooked.method(QString(), QString::fromLatin1(name).toUpper()), nullptr) << name;
    }
    EXPECT_EQ(plain.provider(QString(), QStringLiteral("prvTestRows")), nullptr);
    EXPECT_NE(hooked.provider(QString(), QStringLiteral("PRVTESTROWS")), nullptr);
}

// The script gives four parts. The semicolons inside the -- comment, inside 'x;y' and inside the
// trigger's BEGIN...END body do not split it. The expected texts show that comments are removed,
// that each part is trimmed, and that the ending semicolon is dropped.
TEST(Catalogue, ScriptsSplitAtSemicolonsOutsideStringsCommentsAndTriggers)
{
    const QStringList parts = fennaro::appserver::Database::splitScript(QStringLiteral(
        "CREATE TABLE a (x TEXT); -- one; two\nINSERT INTO a VALUES ('x;y');\n"
        "CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE a SET x = 'z'; DELETE FROM a WHERE 0; END;\n/* ; */SELECT 1"));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts.at(1), QStringLiteral("INSERT INTO a VALUES ('x;y')"));
    EXPECT_TRUE(parts.at(2).endsWith(QStringLiteral("END")));
    EXPECT_EQ(parts.at(3), QStringLiteral("SELECT 1"));
}

// For each shared marker case, collects the names of Param tokens in the order they first appear.
// A name seen before, in any letter case, is skipped. The list must equal the names the client
// finds, and tokenizeSql must not report failure.
TEST(Catalogue, FindsTheMarkersTheClientFinds)
{
    for (const auto& c : fennaro::testing::kMarkerCases) {
        QList<SqlToken> tokens;
        ASSERT_TRUE(tokenizeSql(QString::fromUtf8(c.text), &tokens)) << c.text;
        QStringList names;
        for (const SqlToken& t : tokens) {
            bool seen = false;
            for (const QString& n : names)
                seen = seen || n.compare(t.text, Qt::CaseInsensitive) == 0;
            if (t.kind == SqlToken::Kind::Param && !seen) names.append(t.text);
        }
        EXPECT_EQ(names, c.names) << c.text;
    }
}
