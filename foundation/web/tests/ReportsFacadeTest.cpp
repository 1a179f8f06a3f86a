/*
 * Tests check the addresses that the two report facades build from values answered by a fake
 * common object, and what each facade does with them. The sign-in variant shows each address
 * modally in a recording browser, while the old variant only records it. Each report call also
 * appends its address and CRLF to CollectedURLs. The fixture answers the base addresses and the
 * login id, and installs validation-key handlers that write their result into the second argument.
 * Start-menu pages go to a recording shell, error prompts to a scripted prompt, and a standalone
 * test covers httpFormEncode.
 */
#include "ReportsFacade.h"
#include "Exceptions.h"
#include "Global.h"
#include "TestDoubles.h"
#include "TestSupport.h"
#include "Translation.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::testing;

namespace {

const QString kStd =
    QStringLiteral("https://reg.test/rm/ReportManager.asp?fromPcVl=true&pcvl_userLoginId=7&appllangid=da&countryId=DK");
const QString kReport = kStd + QStringLiteral("&rapportnavn=");
const QString kAspx = QStringLiteral("https://rap.test/aspx/");
const QString kGis = QStringLiteral("https://gis.test/");

class ReportsFacadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        common = std::make_shared<FakeCommon>();
        auto& s = common->common;
        s.answers[QStringLiteral("GisPrintURL")] = kGis;
        s.answers[QStringLiteral("ReportAspxPath_URL")] = kAspx;
        s.answers[QStringLiteral("printLinkUserLoginId")] = 7;
        s.answers[QStringLiteral("trivelskLink")] = QStringLiteral("https://trivelsk.test/forside");
        s.answers[QStringLiteral("forsAdminLink")] = QStringLiteral("https://trivelsk.test/admin");
        s.answers[QStringLiteral("AspNetLoginPage")] = QStringLiteral("https://old.test/login.aspx");
        s.answers[QStringLiteral("ReportAspPathPub_URL")] = QStringLiteral("https://pub.test/");
        // ReportAspPath_URL answers only the placeholder, so the old variant's addresses come out
        // unwrapped; one test replaces it with a redirect page.
        s.answers[QStringLiteral("ReportAspPath_URL")] = QStringLiteral("<registprinturl>");
        // Validation keys come back by reference, in upper case.
        s.handlers[QStringLiteral("GetKardexValidationKey")] = [](QVariantList& args) {
            // The handler reads the numeric id from the first argument and writes the key into the
            // second. Expected addresses carry these keys in lower case, so id 123 gives ABC-123
            // and GUID=abc-123.
            args[1] = QStringLiteral("ABC-%1").arg(args[0].toInt());
            return QVariant();
        };
        s.handlers[QStringLiteral("GetPlanValidationKey")] = [](QVariantList& args) {
            args[1] = QStringLiteral("PLAN-%1").arg(args[0].toInt());
            return QVariant();
        };
        s.handlers[QStringLiteral("GetNotatValidationKey")] = [](QVariantList& args) {
            args[1] = QStringLiteral("NOTAT-%1").arg(args[0].toInt());
            return QVariant();
        };
        s.handlers[QStringLiteral("GetSkitseValidationKey")] = [](QVariantList& args) {
            args[1] = QStringLiteral("SKITSE-%1").arg(args[0].toInt());
            return QVariant();
        };
        // The register's print address is answered through reg, whose call count is checked
        // separately.
        common->reg.answers[QStringLiteral("RegistPrintURL")] = QStringLiteral("https://reg.test/rm/");
    }

    std::shared_ptr<FakeCommon> common;
    RecordingBrowser browser;
    ScriptedPrompt prompt;
    RecordingShell shell;
    ScopedServices services{&prompt, &shell};
};

// One row of a table test: a label for failure output, a call on the facade, and the exact address
// the call must show and record.
struct Case {
    const char* name;
    std::function<void(IReportsFacade&)> run;
    QString address;
};

} // namespace

TEST_F(ReportsFacadeTest, EveryReportOfTheSignInVariantShowsItsAddress)
{
    const Case cases[] = {
        {"PrintSkitse", [](IReportsFacade& f) { f.PrintSkitse(QStringLiteral("913")); },
         kGis + QStringLiteral("getImage.aspx?table=1&pcvl=1&id=913&GUID=skitse-913")},
        {"PrintNotatImage", [](IReportsFacade& f) { f.PrintNotatImage(QStringLiteral("1")); },
         kGis + QStringLiteral("getImage.aspx?table=2&pcvl=1&id=1&GUID=notat-1")},
        {"PrintPlan_Protected", [](IReportsFacade& f) { f.PrintPlan_Protected(QStringLiteral("12")); },
         kAspx + QStringLiteral("VisPlan.aspx?PlanID=12&GUID=plan-12")},
        {"PrintRegistreringer", [](IReportsFacade& f) { f.PrintRegistreringer(123); },
         kReport + QStringLiteral("registreringer&kardex_id=123")},
        {"PrintForsoegsplan_Protected", [](IReportsFacade& f) { f.PrintForsoegsplan_Protected(QStringLiteral("12")); },
         kAspx + QStringLiteral("VisPlan.aspx?PlanID=12&GUID=plan-12")},
        {"PrintLokalberetning", [](IReportsFacade& f) { f.PrintLokalberetning(123); },
         kReport + QStringLiteral("bestilresultat&bestilResultatType=2&kardex_id=123")},
        {"PrintGoedningsBeregning_Protected", [](IReportsFacade& f) { f.PrintGoedningsBeregning_Protected(123); },
         kAspx + QStringLiteral("GodnBeregn.aspx?KardexID=123&GUID=abc-123")},
        {"PrintKemiBeregning_Protected", [](IReportsFacade& f) { f.PrintKemiBeregning_Protected(123); },
         kAspx + QStringLiteral("KemiBeregn.aspx?KardexID=123&GUID=abc-123")},
        {"PrintRykkerliste_Protected", [](IReportsFacade& f) { f.PrintRykkerliste_Protected(); },
         kAspx + QStringLiteral("BestilStatusListe.aspx")},
        {"PrintBestilResultat", [](IReportsFacade& f) { f.PrintBestilResultat(123); },
         kReport + QStringLiteral("bestilresultat&bestilResultatType=2&kardex_id=123")},
        {"PrintBestilRegSkema", [](IReportsFacade& f) { f.PrintBestilRegSkema(123); },
         kReport + QStringLiteral("bestilregskema&kardex_id=123")},
        {"PrintDokumentation_Protected", [](IReportsFacade& f) { f.PrintDokumentation_Protected(123); },
         kAspx + QStringLiteral("Dokumentation.aspx?KardexID=123&GUID=abc-123")},
        {"PrintResultat", [](IReportsFacade& f) { f.PrintResultat(123); },
         kReport + QStringLiteral("bestilresultat&bestilResultatType=2&kardex_id=123")},
        {"PrintForsoegsListe without filter",
         [](IReportsFacade& f) {
             // Without the filter flag the extra query text is dropped; the next case, with the
             // flag, appends it after orderby.
             f.PrintForsoegsListe(5, QStringLiteral("2024"), QStringLiteral("hostaar"), false,
                                  QStringLiteral("ignored=1"));
         },
         kReport + QStringLiteral("forsoegsliste&tvknr=5&hostaar=2024&orderby=hostaar")},
        {"PrintForsoegsListe with filter",
         [](IReportsFacade& f) {
             f.PrintForsoegsListe(5, QStringLiteral("2024"), QStringLiteral("hostaar"), true,
                                  QStringLiteral("gruppe_id=3"));
         },
         kReport + QStringLiteral("forsoegsliste&tvknr=5&hostaar=2024&orderby=hostaar&gruppe_id=3")},
        {"PrintForsoegsListe by responsible",
         [](IReportsFacade& f) {
             // The quote characters in the filter value become %27, while its key and = are kept.
             f.PrintForsoegsListe(5, QStringLiteral("2024"), QStringLiteral("PLANNR"), true,
                                  QStringLiteral("adrsNr='0007'"));
         },
         kReport + QStringLiteral("forsoegsliste&tvknr=5&hostaar=2024&orderby=PLANNR&adrsNr=%270007%27")},
        {"PrintGrundOplysninger", [](IReportsFacade& f) { f.PrintGrundOplysninger(123); },
         kReport + QStringLiteral("registreringer&kardex_id=123&rapportAfsnit=grundoplysninger")},
        {"PrintGrundBehandlinger", [](IReportsFacade& f) { f.PrintGrundBehandlinger(123); },
         kReport + QStringLiteral("registreringer&kardex_id=123&rapportAfsnit=grundbehandlinger")},
        {"PrintDesign_Protected", [](IReportsFacade& f) { f.PrintDesign_Protected(123, 2); },
         kAspx + QStringLiteral("Design.aspx?KardexID=123&Type=2&GUID=abc-123")},
        {"PrintForsoegsbehandlinger", [](IReportsFacade& f) { f.PrintForsoegsbehandlinger(123); },
         kReport + QStringLiteral("registreringer&kardex_id=123&rapportAfsnit=forsoegsbehandlinger")},
        {"PrintMaaleparameter", [](IReportsFacade& f) { f.PrintMaaleparameter(123, QStringLiteral("maalparm_id=55")); },
         kReport + QStringLiteral("registreringer&kardex_id=123&rapportAfsnit=maaleparametre&maalparm_id=55")},
        {"PrintNotater", [](IReportsFacade& f) { f.PrintNotater(123); },
         kReport + QStringLiteral("registreringer&kardex_id=123&rapportAfsnit=notater")},
        {"PrintUgePlan", [](IReportsFacade& f) { f.PrintUgePlan(QStringLiteral("rapportnavn=ugeplan&uge=12")); },
         kStd + QStringLiteral("&rapportnavn=ugeplan&uge=12")},
        {"PrintAutoGenereredeNoter", [](IReportsFacade& f) { f.PrintAutoGenereredeNoter(123); },
         kAspx + QStringLiteral("BeregningsNoter.aspx?KardexID=123&GUID=abc-123")},
        {"PrintNotaterOgBesoegsRapporter", [](IReportsFacade& f) { f.PrintNotaterOgBesoegsRapporter(123); },
         kReport + QStringLiteral("registreringer&kardex_id=123&rapportAfsnit=notater")},
        // Values that are not plain: percent-encoded, so they cannot add query keys.
        {"PrintForsoegsListe encoded",
         [](IReportsFacade& f) {
             // The negative tvknr passes unchanged. The # in the year, the space in the order and
             // the non-ASCII letters in the filter are percent-encoded as UTF-8 bytes, so ø
             // becomes %C3%B8.
             f.PrintForsoegsListe(-1, QStringLiteral("2024#"), QStringLiteral("navn desc"), true,
                                  QStringLiteral("ansvarlig=Søren Ø"));
         },
         kReport + QStringLiteral(
                       "forsoegsliste&tvknr=-1&hostaar=2024%23&orderby=navn%20desc&ansvarlig=S%C3%B8ren%20%C3%98")},
        {"PrintMaaleparameter encoded",
         [](IReportsFacade& f) { f.PrintMaaleparameter(1, QStringLiteral("maaltid_id=5?x")); },
         kReport + QStringLiteral("registreringer&kardex_id=1&rapportAfsnit=maaleparametre&maaltid_id=5%3Fx")},
    };
    // A fresh facade for each case keeps CollectedURLs to that case's single address and CRLF.
    for (const Case& c : cases) {
        TReportsFacadeADFS facade(&browser, common);
        browser.shownModal.clear();
        c.run(facade);
        ASSERT_EQ(browser.shownModal.size(), 1) << c.name;
        EXPECT_EQ(browser.shownModal.first(), c.address) << c.name;
        EXPECT_EQ(facade.CollectedURLs(), c.address + QStringLiteral("\r\n")) << c.name;
    }
}

TEST_F(ReportsFacadeTest, ReturnedAddressesOfTheSignInVariant)
{
    TReportsFacadeADFS facade(&browser, common);
    // The public result address carries the session language as applLangID. These Get methods only
    // return addresses and show nothing in the browser.
    EXPECT_EQ(facade.GetURLForOffentliggoerelseAfKardex(123),
              kAspx + QStringLiteral("resultat.aspx?KardexID=123&GUID=abc-123&applLangID=da"));
    EXPECT_EQ(facade.GetURLForSetImage(QStringLiteral("1")),
              kGis + QStringLiteral("getImage.aspx?table=2&width=72&height=72&pcvl=2&id=1"));
    // A language containing a space is percent-encoded, giving d%20a.
    common->language = QStringLiteral("d a");
    EXPECT_EQ(facade.GetURLForOffentliggoerelseAfKardex(7),
              kAspx + QStringLiteral("resultat.aspx?KardexID=7&GUID=abc-7&applLangID=d%20a"));
    EXPECT_TRUE(browser.shownModal.isEmpty());
}

TEST_F(ReportsFacadeTest, StartMenuPagesOpenOnlyWebAddresses)
{
    TReportsFacadeADFS facade(&browser, common);
    // With the default shell the two start-menu pages open in the desktop browser, in call order.
    facade.PrintForsideFraStartMenu();
    facade.PrintFordelingFraStartMenu();
    ASSERT_EQ(shell.opened.size(), 2);
    EXPECT_EQ(shell.opened[0], QUrl(QStringLiteral("https://trivelsk.test/forside")));
    EXPECT_EQ(shell.opened[1], QUrl(QStringLiteral("https://trivelsk.test/admin")));

    // Each non-web link, a Windows path and the empty string is refused: nothing more opens and
    // one error prompt is raised.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "C:\\Windows\\calc.exe", ""}) {
        common->common.answers[QStringLiteral("trivelskLink")] = QString::fromLatin1(bad);
        prompt.asked.clear();
        facade.PrintForsideFraStartMenu();
        EXPECT_EQ(shell.opened.size(), 2) << bad;
        ASSERT_EQ(prompt.asked.size(), 1) << bad;
        EXPECT_EQ(prompt.asked[0].kind, PromptKind::Error);
    }
}

// Without a desktop browser the start menu's pages open in the program's window, titled as the
// launcher's button in the session's language; an address that is no web address is refused in it.
TEST_F(ReportsFacadeTest, StartMenuPagesAreTitledAsTheirButtonAndRefusedInTheSessionsLanguage)
{
    // A translation of the launcher's button caption becomes the first page's title. The second
    // page keeps its Danish title because no translation is set for it.
    common->translations[QStringLiteral("frmStartMain/acFsIntenet.caption")] = QStringLiteral("Trivelskene (no)");
    // The shell reports failure, so both pages fall back to the program's browser window shown
    // modally.
    shell.openResult = false;
    TReportsFacadeADFS facade(&browser, common);
    facade.PrintForsideFraStartMenu();
    facade.PrintFordelingFraStartMenu();
    EXPECT_EQ(browser.titles,
              (QStringList{QStringLiteral("Trivelskene (no)"), QStringLiteral("Forsøgsadministration")}));
    EXPECT_EQ(browser.shownModal.size(), 2);

    // The refusal text is taken from the loaded global strings, with %1 replaced by the refused
    // address.
    TTranslator::instance().setLanguageStrings(
        {{QStringLiteral("global"), QStringLiteral("string.ikkeWebadresse"),
          QStringLiteral("Adressen \"%1\" er ikke en nettadresse (http eller https) og åpnes ikke.")}});
    const auto unload = qScopeGuard([] { TTranslator::instance().closeLanguageStrings(); });
    common->common.answers[QStringLiteral("trivelskLink")] = QStringLiteral("file:///etc/passwd");
    prompt.asked.clear();
    facade.PrintForsideFraStartMenu();
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(
        prompt.asked[0].text,
        QStringLiteral("Adressen \"file:///etc/passwd\" er ikke en nettadresse (http eller https) og åpnes ikke."));
}

TEST_F(ReportsFacadeTest, BaseAddressesAreAskedOnceUnlessEmpty)
{
    TReportsFacadeADFS facade(&browser, common);
    // Each base address is asked once per facade over these six reports. The login id is asked
    // once for each of the two standard reports, which gives the count of 2.
    facade.PrintRegistreringer(1);
    facade.PrintNotater(2);
    facade.PrintSkitse(QStringLiteral("3"));
    facade.PrintNotatImage(QStringLiteral("4"));
    facade.PrintRykkerliste_Protected();
    facade.PrintDokumentation_Protected(5);
    EXPECT_EQ(common->reg.calls[QStringLiteral("RegistPrintURL")], 1);
    EXPECT_EQ(common->common.calls[QStringLiteral("GisPrintURL")], 1);
    EXPECT_EQ(common->common.calls[QStringLiteral("ReportAspxPath_URL")], 1);
    EXPECT_EQ(common->common.calls[QStringLiteral("printLinkUserLoginId")], 2);

    // An empty base answer is not kept. The second facade asks GisPrintURL on both calls, which
    // raises the count from 1 to 3.
    common->common.answers[QStringLiteral("GisPrintURL")] = QString();
    TReportsFacadeADFS second(&browser, common);
    second.GetURLForSetImage(QStringLiteral("1"));
    second.GetURLForSetImage(QStringLiteral("1"));
    EXPECT_EQ(common->common.calls[QStringLiteral("GisPrintURL")], 3);
}

TEST_F(ReportsFacadeTest, ShowidPutsTheShownAddressOnTheClipboard)
{
    QStringList clipboard;
    common->showidSwitch = true;
    // With showid on, each shown address is passed to the clipboard callback given to the
    // constructor. Once it is off, nothing more is passed.
    TReportsFacadeADFS facade(&browser, common, [&](const QString& t) { clipboard << t; });
    facade.PrintRegistreringer(1);
    facade.PrintRykkerliste_Protected();
    ASSERT_EQ(clipboard.size(), 2);
    EXPECT_EQ(clipboard.last(), kAspx + QStringLiteral("BestilStatusListe.aspx"));

    common->showidSwitch = false;
    facade.PrintRegistreringer(1);
    EXPECT_EQ(clipboard.size(), 2);
}

// A plan or note id that is no number is refused in the session's language, for both variants.
TEST_F(ReportsFacadeTest, AnIdThatIsNoNumberIsRefusedInTheSessionsLanguage)
{
    // The loaded message uses %1 for the field name and %2 for the refused value.
    TTranslator::instance().setLanguageStrings(
        {{QStringLiteral("global"), QStringLiteral("string.feltIkkeEtHeltal"),
          QStringLiteral("\"%2\" är inte ett giltigt heltal i fältet \"%1\".")}});
    const auto unload = qScopeGuard([] { TTranslator::instance().closeLanguageStrings(); });
    TReportsFacadeADFS facade(&browser, common);
    TReportsFacadeOld old(&browser, common);
    const struct {
        const char* name;
        std::function<void()> run;
        const char* shown;
    } cases[] = {
        {"plan", [&] { facade.PrintPlan_Protected(QStringLiteral("12a")); },
         "\"12a\" är inte ett giltigt heltal i fältet \"PlanID\"."},
        {"trial plan", [&] { facade.PrintForsoegsplan_Protected(QStringLiteral("x")); },
         "\"x\" är inte ett giltigt heltal i fältet \"PlanID\"."},
        {"note", [&] { facade.PrintNotatImage(QStringLiteral("")); },
         "\"\" är inte ett giltigt heltal i fältet \"NotatID\"."},
        {"old plan", [&] { old.PrintPlan_Protected(QStringLiteral("1 2")); },
         "\"1 2\" är inte ett giltigt heltal i fältet \"PlanID\"."},
    };
    // Each call must throw ENonFatalError whose message is the loaded text with the field name and
    // the value filled in. The browser shows nothing in any case.
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.name << ": no refusal";
        } catch (const ENonFatalError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.shown)) << c.name;
        }
    }
    EXPECT_TRUE(browser.shownModal.isEmpty());
}

TEST_F(ReportsFacadeTest, BadInputGivesAClearErrorAndShowsNothing)
{
    TReportsFacadeADFS facade(&browser, common);
    // A plan id with a letter and a sketch id carrying extra query text are both refused.
    EXPECT_THROW(facade.PrintPlan_Protected(QStringLiteral("12a")), ENonFatalError);
    // A sketch is asked for by its number only: nothing else can ride along in its address.
    EXPECT_THROW(facade.PrintSkitse(QStringLiteral("9 1&x=2")), ENonFatalError);
    // With registerOpen false the register base is unavailable. The error message begins with the
    // facade method that asked for it.
    common->registerOpen = false;
    try {
        facade.PrintRegistreringer(1);
        FAIL() << "no error without the register";
    } catch (const ENonFatalConfigurationError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TReportsFacadeADFS.GetRegistPrintURL")));
    }
    EXPECT_TRUE(browser.shownModal.isEmpty());
    // Pages that need no register still work.
    facade.PrintSkitse(QStringLiteral("1"));
    EXPECT_EQ(browser.shownModal.size(), 1);
}

TEST_F(ReportsFacadeTest, ARefusedAddressIsNotShown)
{
    // The browser refuses every address, yet the facade still records both addresses, which gives
    // two CRLFs.
    browser.refuse = true;
    TReportsFacadeADFS facade(&browser, common);
    facade.PrintSkitse(QStringLiteral("1"));
    facade.PrintRykkerliste_Protected();
    EXPECT_TRUE(browser.shownModal.isEmpty());
    EXPECT_EQ(facade.CollectedURLs().count(QStringLiteral("\r\n")), 2);
}

TEST_F(ReportsFacadeTest, OldVariantBuildsAndRecordsButShowsNothing)
{
    // The old variant's addresses carry no GUID and use other keys. Its result types differ per
    // report, and its note image uses the register's base.
    const Case cases[] = {
        {"PrintSkitse", [](IReportsFacade& f) { f.PrintSkitse(QStringLiteral("1")); },
         kGis + QStringLiteral("getImage.asp?table=1&pcvl=1&id=1")},
        {"PrintNotatImage", [](IReportsFacade& f) { f.PrintNotatImage(QStringLiteral("1")); },
         QStringLiteral("https://reg.test/rm/getImage.asp?table=2&pcvl=1&id=1")},
        {"PrintPlan_Protected", [](IReportsFacade& f) { f.PrintPlan_Protected(QStringLiteral("12")); },
         kAspx + QStringLiteral("VisPlan.aspx?PlanID=12")},
        {"PrintForsoegsplan_Protected", [](IReportsFacade& f) { f.PrintForsoegsplan_Protected(QStringLiteral("12")); },
         kAspx + QStringLiteral("VisPlan.aspx?PlanID=12")},
        {"PrintRegistreringer", [](IReportsFacade& f) { f.PrintRegistreringer(123); },
         kReport + QStringLiteral("registreringer&kardex_id=123")},
        {"PrintLokalberetning", [](IReportsFacade& f) { f.PrintLokalberetning(123); },
         kReport + QStringLiteral("bestilresultat&bestilResultatType=3&kardex_id=123")},
        {"PrintBestilResultat", [](IReportsFacade& f) { f.PrintBestilResultat(123); },
         kReport + QStringLiteral("bestilresultat&bestilResultatType=2&kardex_id=123")},
        {"PrintResultat", [](IReportsFacade& f) { f.PrintResultat(123); },
         kReport + QStringLiteral("bestilresultat&bestilResultatType=1&kardex_id=123")},
        {"PrintGoedningsBeregning_Protected", [](IReportsFacade& f) { f.PrintGoedningsBeregning_Protected(123); },
         kAspx + QStringLiteral("GodnBeregn.aspx?id=123")},
        {"PrintKemiBeregning_Protected", [](IReportsFacade& f) { f.PrintKemiBeregning_Protected(123); },
         kAspx + QStringLiteral("KemiBeregn.aspx?id=123")},
        {"PrintDokumentation_Protected", [](IReportsFacade& f) { f.PrintDokumentation_Protected(123); },
         kAspx + QStringLiteral("Dokumentation.aspx?ID=123")},
        {"PrintDesign_Protected", [](IReportsFacade& f) { f.PrintDesign_Protected(123, 2); },
         kAspx + QStringLiteral("Design.aspx?ID=123,type=2")},
        {"PrintAutoGenereredeNoter", [](IReportsFacade& f) { f.PrintAutoGenereredeNoter(123); },
         kAspx + QStringLiteral("BeregningsNoter.aspx?KardexId=123")},
    };
    // Only the recorded text is compared; the old facade shows nothing in any case.
    for (const Case& c : cases) {
        TReportsFacadeOld facade(&browser, common);
        c.run(facade);
        EXPECT_EQ(facade.CollectedURLs(), c.address + QStringLiteral("\r\n")) << c.name;
    }
    EXPECT_TRUE(browser.shownModal.isEmpty());

    // The old public result page is built on the public base address, and the image address on the
    // register's base.
    TReportsFacadeOld facade(&browser, common);
    EXPECT_EQ(
        facade.GetURLForOffentliggoerelseAfKardex(123),
        QStringLiteral("https://pub.test/reportManager.asp?rapportNavn=Resultat&bestilResultatType=2&kardex_id=123"));
    EXPECT_EQ(facade.GetURLForSetImage(QStringLiteral("1")),
              QStringLiteral("https://reg.test/rm/getImage.asp?table=2&width=72&height=72&pcvl=2&id=1"));
}

TEST_F(ReportsFacadeTest, OldVariantThroughARedirectPageNeverCarriesAPassword)
{
    // The redirect template holds placeholders for user, password and the inner address. The
    // expected output fills in the encoded user, leaves pwd empty, and percent-encodes the inner
    // address's ?, & and = so that it stays a single value.
    common->common.answers[QStringLiteral("ReportAspPath_URL")] =
        QStringLiteral("https://old.test/redir.asp?user=<ZQAUserName>&pwd=<Password>&url=<registprinturl>");
    common->user = QStringLiteral("jens hansen");
    TReportsFacadeOld facade(&browser, common);
    facade.PrintRegistreringer(123);
    EXPECT_EQ(facade.CollectedURLs(),
              QStringLiteral("https://old.test/redir.asp?user=jens%20hansen&pwd=&url=https://reg.test/rm/"
                             "ReportManager.asp%3FfromPcVl%3Dtrue%26pcvl_userLoginId%3D7%26appllangid%3Dda"
                             "%26countryId%3DDK%26rapportnavn%3Dregistreringer%26kardex_id%3D123\r\n"));
    EXPECT_EQ(facade.GetURLForSetImage(QStringLiteral("1")),
              QStringLiteral("https://old.test/redir.asp?user=jens%20hansen&pwd=&url=https://reg.test/rm/"
                             "getImage.asp%3Ftable%3D2%26width%3D72%26height%3D72%26pcvl%3D2%26id%3D1"));

    // Through the old login page the user is form-encoded with + for the space, userPwd is empty
    // and redirectUrl is form-encoded; the second page also adds pm=1.
    facade.PrintForsideFraStartMenu();
    facade.PrintFordelingFraStartMenu();
    ASSERT_EQ(shell.opened.size(), 2);
    EXPECT_EQ(shell.opened[0].toString(QUrl::FullyEncoded),
              QStringLiteral("https://old.test/login.aspx?userID=jens+hansen&userPwd=&redirectUrl="
                             "https%3A%2F%2Ftrivelsk.test%2Fforside"));
    EXPECT_EQ(shell.opened[1].toString(QUrl::FullyEncoded),
              QStringLiteral("https://old.test/login.aspx?userID=jens+hansen&userPwd=&redirectUrl="
                             "https%3A%2F%2Ftrivelsk.test%2Fadmin&pm=1"));
}

// httpFormEncode keeps letters, digits and !$'()*-.@_, turns a space into +, and writes every
// other character as %XX. Each non-ASCII letter here becomes one byte (æ gives %E6), and a null
// string stays null.
TEST(HttpFormEncodeTest, KeepsTheSafeCharactersAndEncodesTheRest)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("abcXYZ019"), QStringLiteral("abcXYZ019")},
        {QStringLiteral("!$'()*-.@_"), QStringLiteral("!$'()*-.@_")},
        {QStringLiteral("a b"), QStringLiteral("a+b")},
        {QStringLiteral("/?&=:~%+"), QStringLiteral("%2F%3F%26%3D%3A%7E%25%2B")},
        {QStringLiteral("æøå"), QStringLiteral("%E6%F8%E5")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(httpFormEncode(c.in), c.out) << c.in.toStdString();
}

TEST_F(ReportsFacadeTest, ShowAllReportsRunsEveryReportAndCollectsTheAnswers)
{
    // Answers are consumed in order: Yes to the question about the first page, No to the second,
    // and the default Yes after that.
    prompt.answers << PromptButton::Yes << PromptButton::No; // Forside fine, Fordeling faulty, rest default Yes
    TReportsFacadeADFS facade(&browser, common);
    facade.ShowAllReports_ForTest();
    EXPECT_EQ(shell.opened.size(), 2);
    // There are 21 modal shows and 2 shell opens. The 23 "vedrører" lines cover every page asked
    // about, and the single No adds one "fejlramt" line followed by a blank line. The two Get
    // addresses end the text without a question, and the last prompt shows the whole collected
    // text.
    EXPECT_EQ(browser.shownModal.size(), 21);
    EXPECT_EQ(browser.shownModal.first(), kGis + QStringLiteral("getImage.aspx?table=1&pcvl=1&id=913&GUID=skitse-913"));
    const QString all = facade.CollectedURLs();
    EXPECT_TRUE(all.startsWith(QStringLiteral("https://trivelsk.test/forside\r\nOvenstående vedrører Forside\r\n"
                                              "https://trivelsk.test/admin\r\nOvenstående vedrører Fordeling\r\n"
                                              "Indhold ved ovenstående er fejlramt\r\n\r\n")));
    EXPECT_EQ(all.count(QStringLiteral("Ovenstående vedrører")), 23);
    EXPECT_EQ(all.count(QStringLiteral("fejlramt")), 1);
    EXPECT_TRUE(all.endsWith(kAspx + QStringLiteral("resultat.aspx?KardexID=38938&GUID=abc-38938&applLangID=da\r\n") +
                             kGis + QStringLiteral("getImage.aspx?table=2&width=72&height=72&pcvl=2&id=1\r\n")));
    ASSERT_FALSE(prompt.asked.isEmpty());
    EXPECT_EQ(prompt.asked.last().text, all);
    EXPECT_EQ(prompt.asked[1].text, QStringLiteral("Var indholdet i \"Fordeling\" OK?"));
}
