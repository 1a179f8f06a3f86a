// The named lookups of the lookup cache against a real stand-in server
// process: what each answers per language and country, that each is built
// once, that a language switch gives texts in the new language, and a lookup
// combo bound to one.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "LookupCombo.h"
#include "LookupHandler.h"
#include "Paths.h"
#include "SettingsStore.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"
#include "UtilsUi.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

// Given to every data module so that nothing a test triggers can restart the process.
class NoRestart final : public IRestarter {
public:
    void restart() override {}
};

class LookupServer : public ::testing::Test {
protected:
    // One server process serves the whole suite, and every test shares it; each test only logs in
    // again, so anything the server keeps carries from test to test.
    static void SetUpTestSuite()
    {
        s_server = new fennaro::testing::AppServerProcess;
        ASSERT_TRUE(s_server->start()) << s_server->errorString().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // All client folders point into this test's temporary folder, and connection.ini written
        // there sends the socket connection to the shared server's port.
        Paths::overrideAll(m_dir.path());
        SettingsStore::setUserStoreFile(m_dir.filePath(QStringLiteral("user.ini")));
        QFile f(Paths::programDir() + QStringLiteral("connection.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[SocketConnection]\nAddress=127.0.0.1\nPort=%1\n").arg(s_server->port()).toUtf8());
    }
    void TearDown() override
    {
        // The handler singleton is freed before the data module, and the overrides are undone, so
        // no cached lookup datasets, user store or paths reach the next test.
        TLookupHandler::FreeInstance();
        m_dm.reset();
        SettingsStore::setUserStoreFile(QString());
        Paths::overrideAll(QString());
    }
    void login(const QString& user)
    {
        // Freeing the handler before making a new data module forces every lookup to be built
        // again for the new user and their country and language.
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->setRestarter(&m_restarter);
        m_dm->testLogin(user, QStringLiteral("demo"));
    }
    // Asks the server how often it has run "op:open"; tests take the difference of two readings to
    // count the statements the client made it run.
    int opens() { return m_dm->scCommon()->call(QStringLiteral("testCallCount"), {QStringLiteral("op:open")}).toInt(); }

    static fennaro::testing::AppServerProcess* s_server;
    QTemporaryDir m_dir;
    ScriptedPrompt m_prompt;
    ScopedServices m_services{&m_prompt};
    NoRestart m_restarter;
    std::unique_ptr<TdtmCommon> m_dm;
};

fennaro::testing::AppServerProcess* LookupServer::s_server = nullptr;

// One named lookup as a caller uses it: the dataset and the field names it answers.
struct Answer {
    ClientDataSet* ds = nullptr;
    QString key;
    QString display;
};

using Lookup = std::function<Answer(TdtmCommon&)>;

// The search text starts as "x" so the check below proves the handler clears it; the key and
// display field names come back through the references.
Answer forsoegsType(TdtmCommon&)
{
    Answer a;
    QString search = QStringLiteral("x");
    a.ds = TLookupHandler::Instance().GetForsoegsTypeLookupDataSet(a.key, a.display, search);
    EXPECT_TRUE(search.isEmpty());
    return a;
}
Answer beregnType(TdtmCommon&)
{
    Answer a;
    QString search = QStringLiteral("x");
    a.ds = TLookupHandler::Instance().GetBeregnTypeLookupDataSet(a.key, a.display, search);
    EXPECT_TRUE(search.isEmpty());
    return a;
}
Answer afgroede(TdtmCommon&)
{
    Answer a;
    QString search = QStringLiteral("x");
    a.ds = TLookupHandler::Instance().GetAfgroedeNorm01WithFeedCodeDefinedLookupDataSet(a.key, a.display, search);
    EXPECT_TRUE(search.isEmpty());
    return a;
}
// The area, plan-owner and group lookups take the logged-in module's country, consultant number or
// language as a parameter instead of a search text.
Answer omraade(TdtmCommon& dm)
{
    Answer a;
    a.ds = TLookupHandler::Instance().GetOmraadeLookupDataSet(dm.RealCountryId(), a.key, a.display);
    return a;
}
Answer planAnsvarlig(TdtmCommon& dm)
{
    Answer a;
    a.ds = TLookupHandler::Instance().GetPlanAnsvarligKonsNrLookupDataSet(dm.konsNr(), a.key, a.display);
    return a;
}
Answer grundBehGroup(TdtmCommon& dm)
{
    Answer a;
    a.ds = TLookupHandler::Instance().GetGrundBehGroupLookupDataSet(dm.RealLanguageId(), a.key, a.display);
    return a;
}

// keyValue is looked up in the key field and must give danish for user bent and english once the
// language is "en"; danishRows is the record count bent sees.
struct Case {
    const char* name;
    Lookup lookup;
    const char* key;
    const char* display;
    QVariant keyValue;
    const char* danish;  // bent: da, DK
    const char* english; // after switching to en
    int danishRows;
};

const QList<Case>& cases()
{
    static const QList<Case> all = {
        {"trial types", forsoegsType, "ForsoegsTypeId", "ForsoegsTypeDisplayText", 2, "Lokalforsøg", "Local trial", 4},
        {"calculation types", beregnType, "BeregnTypeId", "BeregnTypeDisplayText", 4, "Ingen beregning",
         "No calculation", 4},
        {"crops with a feed code", afgroede, "LSNNR", "LSNBET", QStringLiteral("2"), "Vårbyg", "Spring barley", 2},
        {"areas", omraade, "OmraadeId", "DisplayText", 4, "Sjælland", "Sjælland", 6},
        {"plan owners", planAnsvarlig, "konsnr", "DisplayText", QStringLiteral("0103"), "Eva Kjær (0103)",
         "Eva Kjær (0103)", 4},
        {"basic-treatment groups", grundBehGroup, "LSNNR", "GroupDisplayText", QStringLiteral("1201"), "Svampemidler",
         "Fungicides", 17},
    };
    return all;
}

} // namespace

TEST_F(LookupServer, EveryLookupAnswersItsFieldsAndSwitchesLanguage)
{
    login(QStringLiteral("bent"));
    ASSERT_EQ(m_dm->konsNr(), QStringLiteral("0102"));
    // Calling a lookup a second time must return the same dataset pointer, which shows the handler
    // builds each named lookup once and then hands out the cached one.
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Answer a = c.lookup(*m_dm);
        ASSERT_NE(a.ds, nullptr);
        EXPECT_EQ(a.key, QLatin1String(c.key));
        EXPECT_EQ(a.display, QLatin1String(c.display));
        EXPECT_TRUE(a.ds->readOnly());
        EXPECT_EQ(a.ds->recordCount(), c.danishRows);
        EXPECT_EQ(a.ds->lookup(a.key, c.keyValue, a.display).toString(), QString::fromUtf8(c.danish));
        EXPECT_EQ(c.lookup(*m_dm).ds, a.ds); // built once
    }
    // After every lookup has been built, the module's temporary procedure dataset must not be left
    // open.
    EXPECT_FALSE(m_dm->cdTmpProc()->active());

    // Switching to "en" must give English texts for the same key values; areas and plan owners
    // return names that are the same in both languages.
    m_dm->setLanguageId(QStringLiteral("en"));
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Answer a = c.lookup(*m_dm);
        ASSERT_NE(a.ds, nullptr);
        EXPECT_EQ(a.ds->lookup(a.key, c.keyValue, a.display).toString(), QString::fromUtf8(c.english));
    }
}

TEST_F(LookupServer, AskingTwiceRunsOneStatement)
{
    login(QStringLiteral("bent"));
    QString key, display, search;
    const int before = opens();
    ClientDataSet* first = TLookupHandler::Instance().GetBeregnTypeLookupDataSet(key, display, search);
    ClientDataSet* second = TLookupHandler::Instance().GetBeregnTypeLookupDataSet(key, display, search);
    EXPECT_EQ(first, second);
    // Two requests for the same lookup cost exactly one open on the server, because the second
    // answers from the cached dataset.
    EXPECT_EQ(opens() - before, 1);
}

TEST_F(LookupServer, LookupsFollowTheUsersCountry)
{
    // Ola's Norwegian country cuts the lists: three trial types without demonstration trials,
    // three calculation types, and only one crop with a feed code.
    login(QStringLiteral("ola")); // no, NO, trial unit 21
    Answer a = forsoegsType(*m_dm);
    EXPECT_EQ(a.ds->recordCount(), 3); // no demonstration trials in Norway
    EXPECT_EQ(a.ds->lookup(a.key, 1, a.display).toString(), QStringLiteral("Landsforsøk"));
    a = beregnType(*m_dm);
    EXPECT_EQ(a.ds->recordCount(), 3);
    EXPECT_EQ(a.ds->lookup(a.key, 1, a.display).toString(), QStringLiteral("Gjennomsnitt"));
    a = afgroede(*m_dm); // only spring barley has a Norwegian feed code
    ASSERT_EQ(a.ds->recordCount(), 1);
    EXPECT_EQ(a.ds->fieldByName(a.key).asString(), QStringLiteral("2"));
    EXPECT_EQ(a.ds->fieldByName(a.display).asString(), QStringLiteral("Vårbygg"));
    a = omraade(*m_dm);
    EXPECT_EQ(a.ds->recordCount(), 3);
    EXPECT_EQ(a.ds->lookup(a.key, 13, a.display).toString(), QStringLiteral("Trøndelag"));
    a = planAnsvarlig(*m_dm); // Ola and Kari of trial unit 21
    EXPECT_EQ(a.ds->recordCount(), 2);
    EXPECT_EQ(a.ds->lookup(a.key, QStringLiteral("0302"), a.display).toString(), QStringLiteral("Kari Haugen (0302)"));
    a = grundBehGroup(*m_dm);
    EXPECT_EQ(a.ds->lookup(a.key, QStringLiteral("1101"), a.display).toString(), QStringLiteral("Ugrasmidler"));
}

TEST_F(LookupServer, AreasAreOrderedByNameAndMarkTheUnselectable)
{
    login(QStringLiteral("bent"));
    const Answer a = omraade(*m_dm);
    QStringList names;
    for (a.ds->first(); !a.ds->eof(); a.ds->next()) {
        names.append(a.ds->fieldByName(a.display).asString());
        EXPECT_TRUE(a.ds->fieldByName(QStringLiteral("SearchFieldName")).asString().isEmpty());
        // UnSelectable must be true for key 5 alone and false for every other row, and
        // SearchFieldName must be empty on every row.
        EXPECT_EQ(a.ds->fieldByName(QStringLiteral("UnSelectable")).value().toBool(),
                  a.ds->fieldByName(a.key).value().toInt() == 5);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Bornholm"), QStringLiteral("Midtjylland"),
                                  QStringLiteral("Nordjylland"), QStringLiteral("Sjælland"),
                                  QStringLiteral("Storstrøm (udgået)"), QStringLiteral("Syddanmark")}));

    // Areas of a country the system does not know, and a consultant nobody has.
    QString key, display;
    // An unknown country or consultant must give an empty dataset rather than null, since the
    // result is used directly.
    EXPECT_EQ(TLookupHandler::Instance().GetOmraadeLookupDataSet(99, key, display)->recordCount(), 0);
    EXPECT_EQ(TLookupHandler::Instance()
                  .GetPlanAnsvarligKonsNrLookupDataSet(QStringLiteral("999"), key, display)
                  ->recordCount(),
              0);
}

TEST_F(LookupServer, ComboBoundToAServedLookupStoresTheChosenKey)
{
    login(QStringLiteral("bent"));
    const Answer a = omraade(*m_dm);
    ClientDataSet basis;
    basis.addField(QStringLiteral("OmraadeId"), dataset::FieldType::Integer);
    basis.createDataSet();
    basis.appendRecord({3});

    TwwDBLookupCombo combo;
    combo.setDataSource(&basis);
    combo.setDataField(QStringLiteral("OmraadeId"));
    // The six areas are listed, and the record's key 3 shows as Syddanmark.
    TUtilsUi::InitializewwDBLookupCombo(&combo, a.ds, a.key, a.display);
    ASSERT_EQ(combo.count(), 6);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Syddanmark"));

    const int bornholm = combo.findText(QStringLiteral("Bornholm"));
    ASSERT_GE(bornholm, 0);
    combo.setCurrentIndex(bornholm);
    // Emitting activated stands in for a user's choice; it puts the bound record into Edit and
    // stores Bornholm's key, 6, in the bound field.
    emit combo.activated(bornholm); // as a user's choice
    EXPECT_EQ(basis.state(), dataset::DataSetState::Edit);
    EXPECT_EQ(basis.fieldByName(QStringLiteral("OmraadeId")).value().toInt(), 6);
}
