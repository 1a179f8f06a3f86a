// The reports facade against the real stand-in server and its web part: every
// report slot builds its address from what the server gives (print link,
// validation keys, report addresses), and the page behind it shows the report
// asked for with the values asked for. A protected page refuses a key the
// server did not issue.
#include "AppServerProcess.h"
#include "Paths.h"
#include "ReportsFacade.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"
#include "TestSupport.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace fennaro;
using fennaro::testing::AppServerProcess;
using fennaro::testing::RecordingBrowser;

namespace {

// Result of one GET: the HTTP status and the body decoded as UTF-8. The status stays 0 when no
// HTTP response arrived, for instance when the ten-second wait ran out or the connection failed.
struct Fetched {
    int status = 0;
    QString body;
};

// Fetches synchronously by running a local event loop until the reply finishes or ten seconds
// pass, whichever comes first. A server that never answers thus shows up in the tests as a wrong
// status, not a hang.
Fetched fetch(const QString& address)
{
    // A fresh manager for every fetch, so neither cookies nor other manager state carry from one
    // request to the next.
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(address)};
    // As the program's browser asks: in the program's language.
    request.setRawHeader("Accept-Language", "da");
    QNetworkReply* reply = nam.get(request);
    QEventLoop loop;
    // Connected before exec(): finished is delivered while the loop runs, and it quits the loop.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Upper bound on the wait. After 10000 ms the loop ends and the reply is read as it stands,
    // possibly unfinished and empty.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    Fetched f;
    // Without an HTTP response this attribute is invalid, and toInt() turns it into 0.
    f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.body = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    return f;
}

// Fixture: the suite shares one server process. Each test gets a fresh temporary directory,
// settings file, connection file, logged-in common context and register-server connection, all
// built in SetUp and undone in TearDown.
class ReportsServerTest : public ::testing::Test {
protected:
    // Starts the server once for every test in the suite. If the start fails, the assertion
    // message carries the process's own error string.
    static void SetUpTestSuite()
    {
        server = new AppServerProcess;
        ASSERT_TRUE(server->start(QString(), 20000, {QStringLiteral("--web-port"), QStringLiteral("0")}))
            << server->errorString().toStdString();
    }
    // Deleting the process object is the suite's only server teardown. The pointer is cleared so
    // nothing later sees a dangling process.
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Paths::overrideAll(m_dir.path());
        SettingsStore::setUserStoreFile(m_dir.filePath(QStringLiteral("user.ini")));
        // The file name is appended directly to programDir() with no separator added in between.
        QFile ini(Paths::programDir() + QStringLiteral("connection.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[SocketConnection]\nAddress=127.0.0.1\nPort=%1\n").arg(server->port()).toUtf8());
        ini.close();
        dm = std::make_unique<TdtmCommon>(QStringList());
        // Logs in with the first demo account. Several tests later switch the same context to a
        // second account to check what that user may not see.
        dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        // The register connection rides on the context's own socket connection under the given
        // server name. It is then handed back to the context as its register server.
        reg = std::make_unique<remote::SharedConnection>(dm->scCommon(), QStringLiteral("rdmMidasServer"));
        dm->setRegisterServer(reg.get());
        // The no-op deleter lends dm to the facades as an ICommonContext without taking ownership.
        // dm's unique_ptr stays the only owner, so common must be reset before dm is.
        common = std::shared_ptr<ICommonContext>(dm.get(), [](ICommonContext*) {});
    }
    // Undoes SetUp in reverse. The lent pointer goes first, then the context drops its register
    // server before that server is destroyed, then the context itself. Last, the settings file and
    // path overrides are cleared so nothing stays redirected.
    void TearDown() override
    {
        common.reset();
        dm->setRegisterServer(nullptr);
        reg.reset();
        dm.reset();
        SettingsStore::setUserStoreFile(QString());
        Paths::overrideAll(QString());
    }

    // static inline gives the suite a single shared pointer without a separate out-of-class
    // definition.
    static inline AppServerProcess* server = nullptr;
    // A new directory for each test, so the settings and connection files never carry over between
    // tests.
    QTemporaryDir m_dir;
    ScriptedPrompt prompt;
    RecordingShell shell;
    // prompt and shell are declared before services, which is built from their addresses. Member
    // order therefore keeps both alive for services' whole lifetime.
    ScopedServices services{&prompt, &shell};
    std::unique_ptr<TdtmCommon> dm;
    std::unique_ptr<remote::SharedConnection> reg;
    std::shared_ptr<ICommonContext> common;
};

// Table-driven: each case calls one facade slot, takes the address that slot opened, fetches it
// and checks the page that comes back.
TEST_F(ReportsServerTest, EveryReportSlotOpensAPageThatShowsWhatWasAsked)
{
    // An empty page string skips the file-name check. Each entry of values must appear as the text
    // of a table cell.
    const struct {
        const char* name;
        std::function<void(IReportsFacade&)> run;
        const char* page;   // the file asked for
        QStringList values; // what the page must show of the values it was asked with, in words
    } cases[] = {
        {"PrintSkitse", [](IReportsFacade& f) { f.PrintSkitse(QStringLiteral("2")); }, "getImage.aspx", {"2"}},
        {"PrintNotatImage", [](IReportsFacade& f) { f.PrintNotatImage(QStringLiteral("5")); }, "getImage.aspx", {"5"}},
        {"PrintPlan_Protected",
         [](IReportsFacade& f) { f.PrintPlan_Protected(QStringLiteral("2")); }, // a plan of bent's unit
         "VisPlan.aspx",
         {"010112602 Sorter af vårbyg"}},
        {"PrintRegistreringer",
         [](IReportsFacade& f) { f.PrintRegistreringer(1); },
         "ReportManager.asp",
         {"Registreringer", "1"}},
        {"PrintForsoegsplan_Protected",
         [](IReportsFacade& f) { f.PrintForsoegsplan_Protected(QStringLiteral("3")); },
         "VisPlan.aspx",
         {"010112603 Vinterhvede"}},
        {"PrintLokalberetning",
         [](IReportsFacade& f) { f.PrintLokalberetning(1); },
         "ReportManager.asp",
         {"Bestil resultat"}},
        {"PrintGoedningsBeregning_Protected",
         [](IReportsFacade& f) { f.PrintGoedningsBeregning_Protected(1); },
         "GodnBeregn.aspx",
         {"010012401 løbenr. 001 Sorter af vinterhvede"}},
        {"PrintKemiBeregning_Protected",
         [](IReportsFacade& f) { f.PrintKemiBeregning_Protected(2); },
         "KemiBeregn.aspx",
         {"010012501 løbenr. 001"}},
        {"PrintRykkerliste_Protected",
         [](IReportsFacade& f) { f.PrintRykkerliste_Protected(); },
         "BestilStatusListe.aspx",
         {}},
        {"PrintBestilResultat",
         [](IReportsFacade& f) { f.PrintBestilResultat(1); },
         "ReportManager.asp",
         {"Bestil resultat"}},
        {"PrintBestilRegSkema",
         [](IReportsFacade& f) { f.PrintBestilRegSkema(1); },
         "ReportManager.asp",
         {"Registreringsskema"}},
        {"PrintDokumentation_Protected",
         [](IReportsFacade& f) { f.PrintDokumentation_Protected(1); },
         "Dokumentation.aspx",
         {"010012401 løbenr. 001"}},
        {"PrintResultat", [](IReportsFacade& f) { f.PrintResultat(1); }, "", {}},
        {"PrintForsoegsListe",
         [](IReportsFacade& f) {
             f.PrintForsoegsListe(11, QStringLiteral("2024"), QStringLiteral("TITEL"), false, {});
         },
         "ReportManager.asp",
         {"2024"}},
        // The list of one responsible person's trials, as the list's person tab asks for it: the
        // person by name (the number as the persons are stored), the sort column by its title.
        {"PrintForsoegsListe by person",
         [](IReportsFacade& f) {
             f.PrintForsoegsListe(11, QStringLiteral("2025"), QStringLiteral("PLANNR"), true,
                                  QStringLiteral("adrsNr='0101'"));
         },
         "ReportManager.asp",
         {"Anna Lind (0101)", "Plannr."}},
        {"PrintUgePlan by person and group",
         [](IReportsFacade& f) {
             f.PrintUgePlan(QStringLiteral("rapportnavn=ugeplan&tvknr=11&hostaar=2025&ugenr=12&aar=2025&orderBy="
                                           "Plannr&adrsNr=0102&forsoegsgruppe_id=2"));
         },
         "ReportManager.asp",
         {"Bent Holm (0102)", "Roer (2)"}},
        {"PrintGrundOplysninger", [](IReportsFacade& f) { f.PrintGrundOplysninger(1); }, "ReportManager.asp", {}},
        {"PrintGrundBehandlinger", [](IReportsFacade& f) { f.PrintGrundBehandlinger(1); }, "ReportManager.asp", {}},
        {"PrintDesign_Protected",
         [](IReportsFacade& f) { f.PrintDesign_Protected(1, 2); },
         "Design.aspx",
         {"010012401 løbenr. 001", "Med rute nr."}}, // the numbering chosen, in words
        {"PrintForsoegsbehandlinger",
         [](IReportsFacade& f) { f.PrintForsoegsbehandlinger(1); },
         "ReportManager.asp",
         {}},
        {"PrintMaaleparameter",
         [](IReportsFacade& f) { f.PrintMaaleparameter(1, QStringLiteral("&maalt=1")); },
         "ReportManager.asp",
         {}},
        {"PrintNotater", [](IReportsFacade& f) { f.PrintNotater(1); }, "ReportManager.asp", {}},
        {"PrintUgePlan",
         [](IReportsFacade& f) { f.PrintUgePlan(QStringLiteral("&rapportnavn=ugeplan&uge=12")); },
         "ReportManager.asp",
         {}},
        {"PrintAutoGenereredeNoter",
         [](IReportsFacade& f) { f.PrintAutoGenereredeNoter(1); },
         "BeregningsNoter.aspx",
         {"010012401 løbenr. 001"}},
        {"PrintNotaterOgBesoegsRapporter",
         [](IReportsFacade& f) { f.PrintNotaterOgBesoegsRapporter(1); },
         "ReportManager.asp",
         {}},
        {"PrintForsideFraStartMenu", [](IReportsFacade& f) { f.PrintForsideFraStartMenu(); }, "", {}},
        {"PrintFordelingFraStartMenu", [](IReportsFacade& f) { f.PrintFordelingFraStartMenu(); }, "", {}},
    };
    // Each case gets its own browser and facade. The shell belongs to the fixture, so its opened
    // list is cleared first, leaving only this slot's opening to be counted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingBrowser browser;
        TReportsFacadeADFS facade(&browser, common);
        shell.opened.clear();
        c.run(facade);
        // The address is the last modal the browser showed if there is one, otherwise the last URL
        // the shell opened, otherwise empty. A slot that opens its page through the shell leaves
        // shownModal empty and is caught by the second branch.
        const QString address = !browser.shownModal.isEmpty() ? browser.shownModal.last()
                                : !shell.opened.isEmpty()     ? shell.opened.last().toString()
                                                              : QString();
        // When no address came out, the failure message carries the last prompt text, which is
        // where a slot's complaint surfaces.
        ASSERT_FALSE(address.isEmpty()) << (prompt.asked.isEmpty() ? std::string()
                                                                   : prompt.asked.last().text.toStdString());
        const Fetched page = fetch(address);
        EXPECT_EQ(page.status, 200) << address.toStdString() << "\n" << page.body.toStdString();
        EXPECT_TRUE(page.body.contains(QStringLiteral("id=\"reportName\""))) << page.body.toStdString();
        // *c.page tests for an empty C string, so cases listed with "" check only status, heading
        // and values.
        if (*c.page) {
            EXPECT_TRUE(page.body.contains(QString::fromLatin1(c.page))) << page.body.toStdString();
        }
        // Each value must follow an opening td tag directly, so a value found only in the heading
        // or inside an attribute does not count. For example, "2024" passes only as "<td>2024".
        for (const QString& v : c.values)
            EXPECT_TRUE(page.body.contains(QStringLiteral("<td>%1").arg(v))) << v.toStdString() << "\n"
                                                                             << page.body.toStdString();
        // A person reads the report's name in words, never the file asked for.
        const QString heading =
            QRegularExpression(QStringLiteral("<h2 id=\"reportName\"[^>]*>([^<]*)</h2>")).match(page.body).captured(1);
        EXPECT_FALSE(heading.contains(QStringLiteral(".asp"), Qt::CaseInsensitive)) << heading.toStdString();
        EXPECT_FALSE(heading.isEmpty());
    }
}

// The weekly plan's report page names every value it was asked with in words, never by the
// raw name the address carries.
TEST_F(ReportsServerTest, TheWeeklyPlansReportNamesItsValuesInWords)
{
    // Asks for the weekly plan with week, year, sort order, activity status and person as raw
    // query names.
    RecordingBrowser browser;
    TReportsFacadeADFS facade(&browser, common);
    facade.PrintUgePlan(QStringLiteral("rapportnavn=ugeplan&tvknr=11&hostaar=2025&ugenr=12&aar=2025&orderBy=Plannr&"
                                       "aktivitetStatus=Planlagt&adrsNr=0102"));
    ASSERT_FALSE(browser.shownModal.isEmpty());
    const Fetched page = fetch(browser.shownModal.last());
    ASSERT_EQ(page.status, 200);
    QStringList names;
    // Gathers the text of every header cell on the page; a header containing a nested tag is not
    // matched.
    static const QRegularExpression th(QStringLiteral("<th[^>]*>([^<]*)</th>"));
    for (auto it = th.globalMatch(page.body); it.hasNext();)
        names << it.next().captured(1);
    EXPECT_TRUE(names.contains(QStringLiteral("Uge"))) << names.join(u'|').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("År"))) << names.join(u'|').toStdString();
    // None of the raw query names may appear as a header, whatever its case.
    for (const char* raw : {"ugenr", "aar", "orderBy", "aktivitetStatus", "adrsNr", "tvknr", "hostaar"})
        EXPECT_FALSE(names.contains(QLatin1String(raw), Qt::CaseInsensitive)) << raw;
}

// The weekly plan's overview report likewise: its name and the choices of the print settings
// read in words, yes or no, never as the address's names and "true"/"false".
TEST_F(ReportsServerTest, TheOverviewReportNamesItsChoicesInWords)
{
    RecordingBrowser browser;
    TReportsFacadeADFS facade(&browser, common);
    // Eleven flags passed as "true"/"false" strings, together with the report's raw name in
    // rapportnavn.
    facade.PrintUgePlan(QStringLiteral("rapportnavn=totalAktivitetOversigt&tvknr=11&hostaar=2026&ugefra=38&aarfra=2026&"
                                       "ugetil=45&aartil=2026&showMaaltid=true&showMtbet=false&showTekst=true&"
                                       "showColor=true&orderBy=Plannr&showNr=true&showPlannr=true&showLbnr=false&"
                                       "showTitel=true"));
    ASSERT_FALSE(browser.shownModal.isEmpty());
    const Fetched page = fetch(browser.shownModal.last());
    ASSERT_EQ(page.status, 200);
    const QString heading =
        QRegularExpression(QStringLiteral("<h2 id=\"reportName\"[^>]*>([^<]*)</h2>")).match(page.body).captured(1);
    EXPECT_EQ(heading, QStringLiteral("Aktivitetsoversigt"));
    QStringList names, values;
    // Only a header cell followed directly by a data cell is read, so names and values stay paired
    // index by index.
    static const QRegularExpression row(QStringLiteral("<th[^>]*>([^<]*)</th><td>([^<]*)</td>"));
    for (auto it = row.globalMatch(page.body); it.hasNext();) {
        const auto m = it.next();
        names << m.captured(1);
        values << m.captured(2);
    }
    for (const char* shown : {"Vis aktivitet nr", "Vis tidspunkt", "Vis egen tekst", "Vis løbenr", "Vis titel"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(shown))) << shown << ": " << names.join(u'|').toStdString();
    // std::as_const stops the range-for from detaching the QStringList.
    for (const QString& n : std::as_const(names))
        EXPECT_FALSE(n.startsWith(QLatin1String("show"), Qt::CaseInsensitive)) << n.toStdString();
    EXPECT_FALSE(values.contains(QStringLiteral("true")) || values.contains(QStringLiteral("false")))
        << values.join(u'|').toStdString();
    EXPECT_FALSE(values.contains(QStringLiteral("totalAktivitetOversigt"))) << values.join(u'|').toStdString();
    // If the name is missing, indexOf gives -1 and value() returns an empty string, so the
    // comparison fails instead of reading out of range.
    EXPECT_EQ(values.value(names.indexOf(QStringLiteral("Vis tidspunkt"))), QStringLiteral("Nej"));
    EXPECT_EQ(values.value(names.indexOf(QStringLiteral("Vis titel"))), QStringLiteral("Ja"));
}

TEST_F(ReportsServerTest, AProtectedPageRefusesAKeyTheServerDidNotIssue)
{
    RecordingBrowser browser;
    TReportsFacadeADFS facade(&browser, common);
    facade.PrintGoedningsBeregning_Protected(1);
    // value(0) yields an empty string if nothing was shown, and fetching that cannot give 200, so
    // the assertion stops the test.
    const QString address = browser.shownModal.value(0);
    ASSERT_EQ(fetch(address).status, 200);
    QUrl url(address);
    QUrlQuery q(url);
    // The key the server issued for trial 1, reused below for a trial it was not issued for.
    const QString key = q.queryItemValue(QStringLiteral("GUID"));
    const struct {
        const char* what;
        QString kardex;
        QString guid;
    } cases[] = {{"made up", QStringLiteral("1"), QStringLiteral("0123456789abcdef0123456789abcdef")},
                 {"another trial's", QStringLiteral("2"), key},
                 {"none", QStringLiteral("1"), QString()}};
    // Only the query is replaced on each pass; scheme, host, port and path stay those of the page
    // the server handed out.
    for (const auto& c : cases) {
        QUrlQuery other;
        other.addQueryItem(QStringLiteral("KardexID"), c.kardex);
        other.addQueryItem(QStringLiteral("GUID"), c.guid);
        url.setQuery(other);
        EXPECT_EQ(fetch(url.toString()).status, 403) << c.what;
    }
    // A trial that does not exist, or one of a unit the user may not see, gets no key; so
    // does a plan of such a unit.
    EXPECT_ANY_THROW(facade.PrintKemiBeregning_Protected(999999));
    // Switches the same context to the second account. The facade still holds common, so its next
    // calls run as that user.
    dm->testLogin(QStringLiteral("carla"), QStringLiteral("demo"));
    EXPECT_ANY_THROW(facade.PrintKemiBeregning_Protected(2));
    EXPECT_ANY_THROW(facade.PrintPlan_Protected(QStringLiteral("2")));
}

// "Vis billede": the picture page shows the note's picture to the holder of the key the
// server issued for that note, and only what was asked to anyone else.
TEST_F(ReportsServerTest, ANotesPictureIsShownOnlyWithTheKeyOfThatNote)
{
    RecordingBrowser browser;
    TReportsFacadeADFS facade(&browser, common);
    // Note 2 is the one expected to carry a picture; note 5 below is expected not to.
    facade.PrintNotatImage(QStringLiteral("2")); // the demo note with a picture
    const QString address = browser.shownModal.value(0);
    const Fetched shown = fetch(address);
    ASSERT_EQ(shown.status, 200);
    EXPECT_TRUE(shown.body.contains(QStringLiteral("<img id=\"picture\""))) << shown.body.toStdString();
    EXPECT_TRUE(shown.body.contains(QStringLiteral("src=\"data:image/png;base64,iVBORw0KGgo")));

    QUrl url(address);
    // The key issued for note 2, offered again for note 1 in the refused cases.
    const QString key = QUrlQuery(url).queryItemValue(QStringLiteral("GUID"));
    const struct {
        const char* what;
        QString id;
        QString guid;
    } refused[] = {{"made up", QStringLiteral("2"), QStringLiteral("0123456789abcdef0123456789abcdef")},
                   {"another note's", QStringLiteral("1"), key},
                   {"none", QStringLiteral("2"), QString()}};
    // table 2 addresses notes here; the sketch test uses table 1. For refused requests only the
    // missing picture is checked here, not the status.
    for (const auto& c : refused) {
        QUrlQuery other;
        other.addQueryItem(QStringLiteral("table"), QStringLiteral("2"));
        other.addQueryItem(QStringLiteral("id"), c.id);
        other.addQueryItem(QStringLiteral("GUID"), c.guid);
        url.setQuery(other);
        const Fetched page = fetch(url.toString());
        EXPECT_FALSE(page.body.contains(QStringLiteral("<img"))) << c.what;
        EXPECT_FALSE(page.body.contains(QStringLiteral("base64"))) << c.what;
    }
    // A PDF is no picture; a note that does not exist, or lies out of the user's sight, gets no key.
    facade.PrintNotatImage(QStringLiteral("5"));
    // value(1) is the page from the second PrintNotatImage call; the first one is still at index
    // 0.
    const Fetched pdf = fetch(browser.shownModal.value(1));
    EXPECT_TRUE(pdf.body.contains(QStringLiteral("id=\"noPicture\""))) << pdf.body.toStdString();
    EXPECT_FALSE(pdf.body.contains(QStringLiteral("<img")));
    // Both an unknown note and a note the second account may not see must throw instead of giving
    // a key.
    EXPECT_ANY_THROW(facade.PrintNotatImage(QStringLiteral("999999")));
    dm->testLogin(QStringLiteral("carla"), QStringLiteral("demo"));
    EXPECT_ANY_THROW(facade.PrintNotatImage(QStringLiteral("2")));
}

// "Vis skitse": the picture page shows the sketch's picture to the holder of the key the server issued
// for that sketch, which only a person who may read its plan gets; anyone else sees only what was asked.
TEST_F(ReportsServerTest, ASketchsPictureIsShownOnlyToThoseWhoMayReadItsPlan)
{
    RecordingBrowser browser;
    TReportsFacadeADFS facade(&browser, common);
    facade.PrintSkitse(QStringLiteral("2")); // plan 010112601's "parcel.png"
    const QString address = browser.shownModal.value(0);
    const Fetched shown = fetch(address);
    ASSERT_EQ(shown.status, 200);
    EXPECT_TRUE(shown.body.contains(QStringLiteral("<img id=\"picture\""))) << shown.body.toStdString();
    EXPECT_TRUE(shown.body.contains(QStringLiteral("src=\"data:image/png;base64,iVBORw0KGgo")))
        << shown.body.toStdString();

    QUrl url(address);
    const QString key = QUrlQuery(url).queryItemValue(QStringLiteral("GUID"));
    // Gets a note key with the same id 2 to show a key is bound to its table as well as its id.
    facade.PrintNotatImage(QStringLiteral("2"));
    const QString noteKey = QUrlQuery(QUrl(browser.shownModal.value(1))).queryItemValue(QStringLiteral("GUID"));
    // Without a note key the third refused case would just repeat the "none" case.
    ASSERT_FALSE(noteKey.isEmpty());
    const struct {
        const char* what;
        QString id;
        QString guid;
    } refused[] = {{"made up", QStringLiteral("2"), QStringLiteral("0123456789abcdef0123456789abcdef")},
                   {"another sketch's", QStringLiteral("1"), key},
                   {"a note's of the same number", QStringLiteral("2"), noteKey},
                   {"none", QStringLiteral("2"), QString()}};
    for (const auto& c : refused) {
        QUrlQuery other;
        other.addQueryItem(QStringLiteral("table"), QStringLiteral("1"));
        other.addQueryItem(QStringLiteral("id"), c.id);
        other.addQueryItem(QStringLiteral("GUID"), c.guid);
        url.setQuery(other);
        const Fetched page = fetch(url.toString());
        // Unlike the protected plan pages, a refused picture request still answers 200; it only
        // leaves the picture out.
        EXPECT_EQ(page.status, 200) << c.what;
        EXPECT_FALSE(page.body.contains(QStringLiteral("<img"))) << c.what;
        EXPECT_FALSE(page.body.contains(QStringLiteral("base64"))) << c.what;
    }
    // The other sketch of the plan shows its own picture with its own key; a sketch that does not exist,
    // or whose plan lies out of the user's sight, gets no key.
    facade.PrintSkitse(QStringLiteral("1"));
    // Index 2: after the first sketch and the note, this is the third modal shown.
    const Fetched other = fetch(browser.shownModal.value(2));
    EXPECT_TRUE(other.body.contains(QStringLiteral("<img id=\"picture\""))) << other.body.toStdString();
    // Takes 200 characters of the first picture's data, starting at "base64,". The second sketch's
    // page must not contain them, so it shows a picture of its own.
    EXPECT_FALSE(other.body.contains(shown.body.mid(shown.body.indexOf(QStringLiteral("base64,")), 200)));
    EXPECT_ANY_THROW(facade.PrintSkitse(QStringLiteral("999999")));
    dm->testLogin(QStringLiteral("carla"), QStringLiteral("demo"));
    // The second account may not read the plan this sketch belongs to, so no key is issued.
    EXPECT_ANY_THROW(facade.PrintSkitse(QStringLiteral("2")));
}

} // namespace
