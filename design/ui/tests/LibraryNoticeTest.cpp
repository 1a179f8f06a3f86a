// What the design library says of a design it made all the same (a search its
// time ended before the design was scored) reaches the person who made it, in the
// session's language, when the alpha design is made behind the wait window as the
// wizard makes it; a design the library made without a word shows nothing.

#include "AlphaRun.h"
#include "AppServerProcess.h"
#include "ClientFolders.h"
#include "FsDesign.h"
#include "LattixCaller.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "TranslationServer.h"

#include "lattix/LattixDesign.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace fennaro;

namespace {

const char* g_said = "";

// The library as it answers a search ended by its time: a sound design, and its word.
int32_t libraryEndedByTime(TDesignStruct d, TDesign design, pTDesignResults, char* message)
{
    for (int g = 0; g < d.Replicates; ++g)
        for (int b = 0; b < d.BlocksPerReplicate; ++b)
            for (int k = 0; k < d.BlockSize; ++k) {
                const std::string label = std::to_string(b * d.BlockSize + k + 1); // fits the cell
                std::memcpy(design[0][g][k][b], label.c_str(), label.size() + 1);
            }
    std::snprintf(message, LattixDesignMessageSize, "%s", g_said);
    return 1;
}

class LibraryNotice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt, &m_shell);
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        m_dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
        QString why;
        ASSERT_TRUE(TLattixCaller::instance().load(&why)) << why.toStdString();
        TLattixCaller::install();
        TLattixCaller::setExportForTests(&libraryEndedByTime);
    }
    void TearDown() override
    {
        TLattixCaller::setExportForTests(nullptr);
        TDesignProducer::setLibraryProducer(nullptr);
        TTranslator::instance().closeLanguageStrings();
        m_dm.reset();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }
    // 6 treatments in mini-blocks of 3, 2 replicates, as the wizard sends them.
    std::unique_ptr<TParcList> alphaList()
    {
        auto list = std::make_unique<TParcList>();
        list->setParcford(TParcford::alphafak1);
        list->setAntFak(1);
        list->setAntGent(2);
        list->setAntLedF1(6);
        list->setAntRaek(1);
        list->setAntLedDelblok(3);
        return list;
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    RecordingShell m_shell;
    std::unique_ptr<ScopedServices> m_services;
    std::unique_ptr<TdtmCommon> m_dm;
};

TEST_F(LibraryNotice, ADesignTheTimeEndedUnscoredSaysSoInTheSessionsLanguage)
{
    struct Case {
        const char* language;
        const char* said;
        const char* shown; // nullptr: nothing is shown
    };
    const char* unscored = "The time limit ran out before the design was scored: its efficiency is not known\n";
    const Case cases[] = {
        {"da", unscored,
         "Tiden løb ud, før designbiblioteket nåede at vurdere designet: dets effektivitet kendes ikke."},
        {"en", unscored,
         "The time ran out before the design library could score the design: its efficiency is not known."},
        {"no", unscored, "Tiden gikk ut før designbiblioteket rakk å vurdere designet: effektiviteten er ikke kjent."},
        {"sv", unscored,
         "Tiden tog slut innan designbiblioteket hann bedöma designen: dess effektivitet är inte känd."},
        {"en", "The efficiency of the cut design was not computed in the time allowed\n",
         "The efficiency of the cut design was not computed in the time allowed."},
        {"da", "Optimum found\n", nullptr},
        {"da", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.said);
        m_dm->setLanguageId(QLatin1String(c.language));
        LoadLanguageStringsFromDatabase(*m_dm, TTranslator::instance());
        g_said = c.said;
        m_prompt.asked.clear();
        auto list = alphaList();
        runAlphaWithWait(nullptr, *list, QStringLiteral("Vent ca: 2 s"), QStringLiteral("dlDesignGuide"));
        EXPECT_EQ(list->Count(), 12);
        if (!c.shown) {
            EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.first().text.toStdString();
            continue;
        }
        ASSERT_EQ(m_prompt.asked.size(), 1);
        EXPECT_EQ(m_prompt.asked.first().kind, PromptKind::Warning);
        EXPECT_EQ(m_prompt.asked.first().text, QString::fromUtf8(c.shown));
    }
}

} // namespace
