// The norm tables of the register and the trial plan answer their texts in the session's
// language, falling back to the Danish text, with the same rows, codes and columns.

#include "AppServerProcess.h"
#include "Provider.h"
#include "RawFrameClient.h"

#include <gtest/gtest.h>

using fennaro::testing::AppServerProcess;
using fennaro::testing::RawFrameClient;
namespace remote = fennaro::remote;

namespace {

// All tests share one server: SetUpTestSuite starts it before the first test and TearDownTestSuite
// deletes it after the last.
class NormLanguageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Kept as a static raw pointer because gtest's suite-level hooks are static.
        // TearDownTestSuite deletes the AppServerProcess and resets the pointer.
        server = new AppServerProcess;
        ASSERT_TRUE(server->start()) << server->errorString().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    // Each call makes a new connection and login, even for the same user. The third test relies on
    // this to hold two sessions of bent in different languages.
    static std::unique_ptr<RawFrameClient> client(const QString& user)
    {
        auto c = std::make_unique<RawFrameClient>();
        EXPECT_TRUE(c->connectTo(server->port()));
        EXPECT_EQ(c->login(user, QStringLiteral("demo")).value(QStringLiteral("result")).toString(),
                  QStringLiteral("true"))
            << user.toStdString();
        return c;
    }

    static void switchTo(RawFrameClient& c, const QString& language)
    {
        // Sets the session's LanguageId through a "set" invoke. An ASSERT inside a helper returns
        // only from the helper, so the calling test continues after a failed switch.
        ASSERT_TRUE(RawFrameClient::ok(c.invoke(QStringLiteral("LanguageId"), {language}, QStringLiteral("set"))));
    }

    static remote::DataPacket norm(RawFrameClient& c, const QString& proc)
    {
        // Opens prvGetNorm with the procedure name as its command text and no parameters. A failed
        // open is recorded, and the packet is still decoded from whatever the reply holds.
        const QCborMap r = c.open(QStringLiteral("prvGetNorm"), proc);
        EXPECT_TRUE(RawFrameClient::ok(r))
            << proc.toStdString() << ": " << RawFrameClient::errorMessage(r).toStdString();
        return remote::dataPacketFromCbor(r.value(QStringLiteral("packet")).toMap());
    }

    // Looks up a column without regard to case and returns -1 when it is absent, leaving callers
    // to decide whether that fails.
    static int column(const remote::DataPacket& p, const QString& name)
    {
        for (int i = 0; i < p.fields.size(); ++i)
            if (p.fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }

    // The value of one column in the row whose key column holds the code; "<none>" without one.
    static QString value(const remote::DataPacket& p, const QString& key, const QString& code, const QString& col)
    {
        const int k = column(p, key);
        const int v = column(p, col);
        if (k < 0 || v < 0) return QStringLiteral("<no column>");
        for (const QVariantList& row : p.rows)
            if (row.at(k).toString() == code) return row.at(v).toString();
        return QStringLiteral("<none>");
    }

    static AppServerProcess* server;
};

AppServerProcess* NormLanguageTest::server = nullptr;

// One expected text per language for the row whose key column holds the code in the procedure's
// packet. The en and sv texts are checked only while the session is in that language.
struct TextCase {
    const char* proc;
    const char* key;
    const char* code;
    const char* column;
    const char* da;
    const char* en;
    const char* sv;
};

// Variety names are the same in every language.
const TextCase kCases[] = {
    {"pcvl_getNorm01", "lsnnr", "2", "lsnbet", "Vårbyg", "Spring barley", "Vårkorn"},
    {"pcvl_getNorm07", "lsnnr", "075001", "lsnnavn", "Kerneudbytte, hkg/ha", "Grain yield, hkg/ha",
     "Kärnskörd, hkg/ha"},
    {"pcvl_getNorm07", "lsnnr", "075001", "lsnbet", "Kerneudbytte", "Grain yield", "Kärnskörd"},
    {"pcvl_getNorm07", "lsnnr", "078001", "lsnnavn", "Temperatur, gr. C", "Temperature, deg. C", "Temperatur, gr. C"},
    {"pcvl_getNorm07", "lsnnr", "078001", "lsnbet", "Temperatur", "Temperature", "Temperatur"},
    {"pcvl_getNorm32", "lsnnr", "320011", "lsnbet", "Målinger", "Measurements", "Mätningar"},
    {"pcvl_getNorm13", "lsnnr", "130002", "lsnbet", "Ved høst", "At harvest", "Vid skörd"},
    {"pcvl_getNorm08", "lsnnr", "080101", "lsnbet", "Roer 1", "Beet 1", "Betor 1"},
    {"pcvl_getNorm02", "lsnnr", "020003", "lsnbet", "Laureate", "Laureate", "Laureate"},
    {"pcvl_getNorm04", "lsnnr", "040001", "lsnbet", "Gylle, svin", "Pig slurry", "Flytgödsel, svin"},
    {"pcvl_getNorm03_06", "lsnnr", "030002", "lsnnavn", "Kalkammonsalpeter", "Calcium ammonium nitrate",
     "Kalkammonsalpeter"},
    {"pcvl_getNorm03_06", "lsnnr", "060001", "lsnnavn", "Harve", "Harrow", "Harv"},
    {"Pcvl_GetNorm05_groups", "lsnnr", "2", "lsnbet", "Fungicider", "Fungicides", "Fungicider"},
    {"pcvl_getNorm12", "lsnnr", "KVAD", "lsnbet", "Kvadratforsøg", "Latin square", "Kvadratförsök"},
    {"pcvl_getNorm12re", "fralsnnr", "BLOK", "tilLsnbet", "Alpha-design", "Alpha design", "Alfa-design"},
    {"pcvl_getNorm27", "lsnnr", "270022", "lsnbet", "Usikker", "Uncertain", "Osäker"},
    {"pcvl_getNorm34", "lsnnr", "340001", "lsnbet", "Værn i ender", "Guards at the ends", "Skydd i ändarna"},
    {"pcvl_getNorm09", "lsnnr", "090001", "lsnbet", "Sortsforsøg", "Variety trials", "Sortförsök"},
    {"pcvl_getNorm22", "lsnnr", "220001", "lsnbet", "Kerne", "Grain", "Kärna"},
};

} // namespace

TEST_F(NormLanguageTest, TextsFollowTheSessionLanguageAndFallBackToDanish)
{
    auto c = client(QStringLiteral("bent")); // Danish at login
    // The languages run da, en, sv and back to da, so the last pass checks that switching back
    // restores the Danish texts.
    for (const char* language : {"da", "en", "sv", "da"}) {
        switchTo(*c, QLatin1String(language));
        for (const TextCase& t : kCases) {
            // Any language other than da and en takes the sv text, which covers the list above.
            const QString want = QString::fromUtf8(language == std::string_view("da")   ? t.da
                                                   : language == std::string_view("en") ? t.en
                                                                                        : t.sv);
            EXPECT_EQ(value(norm(*c, QLatin1String(t.proc)), QLatin1String(t.key), QLatin1String(t.code),
                            QLatin1String(t.column)),
                      want)
                << language << " " << t.proc << " " << t.code << " " << t.column;
        }
    }
}

// No switch is made, so the expectations rest on the language dan's session has from login.
TEST_F(NormLanguageTest, AUserWhoLogsInInEnglishGetsEnglishTexts)
{
    auto c = client(QStringLiteral("dan")); // English at login
    EXPECT_EQ(value(norm(*c, QStringLiteral("pcvl_getNorm32")), QStringLiteral("lsnnr"), QStringLiteral("320006"),
                    QStringLiteral("lsnbet")),
              QStringLiteral("Notes"));
    EXPECT_EQ(value(norm(*c, QStringLiteral("pcvl_getNorm07")), QStringLiteral("lsnnr"), QStringLiteral("071001"),
                    QStringLiteral("lsnnavn")),
              QStringLiteral("Lodging, pct."));
}

// Compares bent's session in its login language with a second bent session switched to "no", for
// which kCases holds no texts. Only the packet's shape and non-text values must match.
TEST_F(NormLanguageTest, RowsCodesOrderAndColumnsDoNotDependOnTheLanguage)
{
    auto da = client(QStringLiteral("bent"));
    auto other = client(QStringLiteral("bent"));
    switchTo(*other, QStringLiteral("no"));
    for (const char* proc :
         {"pcvl_getNorm01", "pcvl_getNorm02",   "pcvl_getNormSortsgrupper", "pcvl_getNorm03", "pcvl_getNorm04",
          "pcvl_getNorm05", "pcvl_getNorm06",   "Pcvl_GetNorm05_groups",    "pcvl_getNorm07", "pcvl_getNorm08",
          "pcvl_getNorm12", "pcvl_getNorm12re", "pcvl_getNorm13",           "pcvl_getNorm14", "pcvl_getNorm16",
          "pcvl_getNorm27", "pcvl_getNorm32",   "pcvl_getNorm34",           "pcvl_getNorm35", "pcvl_getNorm03_06",
          "pcvl_getNorm09", "pcvl_getNorm10",   "pcvl_getNorm19",           "pcvl_getNorm20", "pcvl_getNorm22",
          "pcvl_getNorm31", "pcvl_getNorm33"}) {
        SCOPED_TRACE(proc);
        const remote::DataPacket a = norm(*da, QLatin1String(proc));
        const remote::DataPacket b = norm(*other, QLatin1String(proc));
        // Field names, types and sizes must agree column by column before any value is compared.
        ASSERT_EQ(a.fields.size(), b.fields.size());
        for (int i = 0; i < a.fields.size(); ++i) {
            EXPECT_EQ(a.fields.at(i).name, b.fields.at(i).name);
            EXPECT_EQ(a.fields.at(i).type, b.fields.at(i).type);
            EXPECT_EQ(a.fields.at(i).size, b.fields.at(i).size);
        }
        ASSERT_EQ(a.rows.size(), b.rows.size());
        // At least one row is required, so the row loop below always checks something.
        ASSERT_GT(a.rows.size(), 0);
        // Every procedure must have one of the two text columns, lsnbet or tilLsnbet. In kCases,
        // pcvl_getNorm12re is the one read through tilLsnbet.
        const int text = column(a, QStringLiteral("lsnbet")) >= 0 ? column(a, QStringLiteral("lsnbet"))
                                                                  : column(a, QStringLiteral("tilLsnbet"));
        ASSERT_GE(text, 0);
        for (int r = 0; r < a.rows.size(); ++r) {
            for (int i = 0; i < a.fields.size(); ++i) {
                const QString name = a.fields.at(i).name.toLower();
                const QString va = a.rows.at(r).at(i).toString();
                const QString vb = b.rows.at(r).at(i).toString();
                // Text columns may differ by language, but they must fit the size of the first
                // session's column and must not be empty where its text is not. For example, a
                // translated lsnbet longer than the declared size fails even though the first
                // session's text fits. All other columns must be equal row by row.
                if (name == u"lsnbet" || name == u"tillsnbet" || name == u"lsnnavn" || name == u"level_name") {
                    EXPECT_LE(vb.size(), a.fields.at(i).size) << name.toStdString() << " " << vb.toStdString();
                    EXPECT_FALSE(vb.isEmpty() && !va.isEmpty()) << name.toStdString() << " row " << r;
                } else {
                    EXPECT_EQ(va, vb) << name.toStdString() << " row " << r; // codes, years, order
                }
            }
        }
    }
}
