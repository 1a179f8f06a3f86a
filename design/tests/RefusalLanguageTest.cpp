// A design that cannot be laid out is refused in the session's language: the
// language strings are those a person signed in to the stand-in server reads.

#include "AppServerProcess.h"
#include "ClientFolders.h"
#include "DesignErrors.h"
#include "DesignProducer.h"
#include "FsDesign.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "TranslationServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace fennaro;

namespace {

// Each test gets a temporary folder and a running server, with the client folders pointed at that
// folder and the server's port, and then services that answer prompts through m_prompt.
class RefusalLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // An ASSERT that fails in SetUp ends the test, so no case runs without the server.
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt);
    }
    void TearDown() override
    {
        // Cleanup runs in reverse order of setup: the session goes first, then the language
        // strings, then the services, and the client folders last.
        m_dm.reset();
        TTranslator::instance().closeLanguageStrings();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }
    void signIn(const QString& language)
    {
        // Each sign-in makes a new session, so no language strings are carried over from a
        // previous sign-in.
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        initTranslation(*m_dm, TTranslator::instance());
        // The language id is set before the strings are loaded from the database.
        m_dm->setLanguageId(language);
        LoadLanguageStringsFromDatabase(*m_dm);
    }
    // The message of the refusal `make` meets.
    static QString refusal(const std::function<void()>& make)
    {
        // Only EFsDesignError is caught; any other exception escapes and fails the test.
        try {
            make();
        } catch (const EFsDesignError& e) {
            return e.message();
        }
        // A marker that matches no expected message, so a case that is not refused fails with a
        // readable value.
        return QStringLiteral("<no refusal>");
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    std::unique_ptr<ScopedServices> m_services;
    std::unique_ptr<TdtmCommon> m_dm;
};

// The arguments go in the order setParcford, setAntFak, setAntGent, setAntLedF1, setAntLedF2,
// setAntRaek; the random start is 7 for every case.
void setUpList(TParcList& l, TParcford method, int fak, int gent, int f1, int f2, int raek)
{
    l.setParcford(method);
    l.setAntFak(fak);
    l.setAntGent(gent);
    l.setAntLedF1(f1);
    l.setAntLedF2(f2);
    l.setAntRaek(raek);
    l.setRandomStart(7);
}

// what labels a failure, make builds a fresh list and runs the step that must refuse, and en, no
// and sv are the expected messages in those languages.
struct RefusalCase {
    const char* what;
    std::function<void()> make;
    QString en, no, sv;
};

std::vector<RefusalCase> refusalCases()
{
    // Each lambda makes its own TParcList, so no case's state reaches another.
    return {
        {"one level in every row, nothing else to draw",
         [] {
             TParcList l;
             // One level of factor 1 with 2 replicates gives 2 plots in 2 rows, and both plots
             // have the same level.
             setUpList(l, TParcford::randomfak1, 1, 2, 1, 0, 2);
             l.makeDesign();
         },
         QStringLiteral("The design could not be randomized: after 1000 attempts a plot still had to have the same "
                        "level as the plot above it. Choose another number of rows or another start number."),
         QStringLiteral("Designet kunne ikke randomiseres: etter 1000 forsøk måtte en rute fortsatt ha samme ledd "
                        "som ruten over seg. Velg et annet antall rekker eller et annet startnummer."),
         QStringLiteral("Designen kunde inte randomiseras: efter 1000 försök måste en ruta fortfarande ha samma led "
                        "som rutan ovanför. Välj ett annat antal rader eller ett annat startnummer.")},
        {"no rows",
         [] {
             TParcList l;
             // A row count of 0 is refused.
             setUpList(l, TParcford::systema, 1, 2, 4, 0, 0);
             l.makeDesign();
         },
         QStringLiteral("The number of rows must be at least 1"), QStringLiteral("Antall rekker må være minst 1"),
         QStringLiteral("Antal rader måste vara minst 1")},
        {"more rows than plots",
         [] {
             TParcList l;
             // With 2 levels and 1 replicate there are 2 x 1 = 2 plots, fewer than the 3 rows; the
             // message gives both counts.
             setUpList(l, TParcford::systema, 1, 1, 2, 0, 3);
             l.makeDesign();
         },
         QStringLiteral("More rows (3) than plots (2)"), QStringLiteral("Flere rekker (3) enn ruter (2)"),
         QStringLiteral("Fler rader (3) än rutor (2)")},
        {"levels of a factor the type does not use",
         [] {
             TParcList l;
             // antFak is 1, yet factor 2 is given 2 levels.
             setUpList(l, TParcford::randomfak1, 1, 2, 3, 2, 1);
             l.makeDesign();
         },
         QStringLiteral("Too many levels in factor 2, 3 or 4"), QStringLiteral("For mange ledd i faktor 2, 3 eller 4"),
         QStringLiteral("För många led i faktor 2, 3 eller 4")},
        {"a square of another size",
         [] {
             TParcList l;
             setUpList(l, TParcford::springer, 1, 4, 4, 0, 2);
             // Only checkLegal runs: 4 levels and 4 replicates do not match 2 rows.
             l.checkLegal();
         },
         QStringLiteral("The numbers of levels, replicates and rows must be the same"),
         QStringLiteral("Antall ledd, antall gjentak og antall rekker må være det samme"),
         QStringLiteral("Antal led, antal upprepningar och antal rader måste vara detsamma")},
        {"a strip plot in rows that fit neither layout",
         [] {
             TParcList l;
             // Two layouts are possible: 4 rows (the 4 levels of factor 2) or 8 rows (2 replicates
             // x 4); 3 rows fits neither, and the message names both counts.
             setUpList(l, TParcford::StripPlot, 2, 2, 3, 4, 3);
             l.makeDesign();
         },
         QStringLiteral("The strip-plot design cannot be laid out when the number of rows is 3: with 2 replicates "
                        "and 4 levels of factor 2 the number of rows must be 4 (the replicates side by side) or 8 "
                        "(each replicate in rows of its own)."),
         QStringLiteral("Strip plot-designet kan ikke legges ut når antall rekker er 3: med 2 gjentak og 4 ledd i "
                        "faktor 2 må antall rekker være 4 (gjentakene side om side) eller 8 (hvert gjentak i egne "
                        "rekker)."),
         QStringLiteral("Strip plot-designen kan inte läggas ut när antalet rader är 3: med 2 upprepningar och 4 "
                        "led i faktor 2 måste antalet rader vara 4 (upprepningarna sida vid sida) eller 8 (varje "
                        "upprepning i egna rader).")},
        {"a strip plot of one replicate in rows that do not fit",
         [] {
             TParcList l;
             // With one replicate, only 4 rows fit.
             setUpList(l, TParcford::StripPlot, 2, 1, 3, 4, 2);
             l.makeDesign();
         },
         QStringLiteral("The strip-plot design cannot be laid out when the number of rows is 2: with one replicate "
                        "and 4 levels of factor 2 the number of rows must be 4."),
         QStringLiteral("Strip plot-designet kan ikke legges ut når antall rekker er 2: med ett gjentak og 4 ledd i "
                        "faktor 2 må antall rekker være 4."),
         QStringLiteral("Strip plot-designen kan inte läggas ut när antalet rader är 2: med en upprepning och 4 led "
                        "i faktor 2 måste antalet rader vara 4.")},
        {"a guard column outside the field",
         [] {
             TParcList l;
             // 3 levels x 2 replicates makes 6 plots in one row, so a guard at plot 7 lies past
             // the last plot.
             setUpList(l, TParcford::systema, 1, 2, 3, 0, 1);
             l.makeDesign();
             l.addVaerneRaekke(7, true);
         },
         QStringLiteral("You are trying to insert guards at a plot outside the trial. The trial has 6 plots."),
         QStringLiteral("Du prøver å sette inn vern i en rute utenfor forsøkets antall. Forsøket har 6 ruter."),
         QStringLiteral("Du försöker infoga skydd i en ruta utanför försökets antal. Försöket har 6 rutor.")},
    };
}

TEST_F(RefusalLanguage, ADesignThatCannotBeLaidOutIsRefusedInTheSessionsLanguage)
{
    for (const char* language : {"en", "no", "sv"}) {
        // Each language gets its own sign-in, and every case is checked in each of them.
        signIn(QString::fromLatin1(language));
        for (const RefusalCase& c : refusalCases()) {
            const QString want = QLatin1String(language) == QLatin1String("en")   ? c.en
                                 : QLatin1String(language) == QLatin1String("no") ? c.no
                                                                                  : c.sv;
            // The messages are compared as std::string, so gtest prints the text of both sides
            // when they differ.
            EXPECT_EQ(refusal(c.make).toStdString(), want.toStdString()) << language << ": " << c.what;
        }
        m_dm.reset();
        // The session and the strings are dropped before the next language signs in.
        TTranslator::instance().closeLanguageStrings();
    }
}

TEST_F(RefusalLanguage, DanishSessionsReadTheDesignsOwnWording)
{
    // No Danish column exists among the cases, so this test checks two of the refusals against the
    // Danish wording directly.
    signIn(QStringLiteral("da"));
    EXPECT_EQ(refusal([] {
                  TParcList l;
                  setUpList(l, TParcford::springer, 1, 4, 4, 0, 2);
                  l.checkLegal();
              }),
              QStringLiteral("Antal led, antal gentagelser og antal rækker skal være det samme"));
    EXPECT_EQ(refusal([] {
                  TParcList l;
                  setUpList(l, TParcford::systema, 1, 2, 4, 0, 0);
                  l.makeDesign();
              }),
              QStringLiteral("Antal rækker skal være mindst 1"));
}

} // namespace
