// A change of the design page kept at a lost connection is told in the person's words: the plot
// an error mark changed names its plot type by the caption the session's language gives it, never
// by its column name, in every language; so does every field an approval writes into the trial's
// basic data, as the reconcile dialog lists them to a second person whose typing meets it.

#include "DesignTabFixture.h"

#include "FoundationWiring.h"
#include "RecoveredChanges.h"
#include "Translation.h"
#include "TranslationServer.h"

#include <QTest>

namespace {

constexpr int kKeptLineTrial = 5; // 010012601-001: block design with plots, not approved

class DesignKeptLine : public DesignTab {
protected:
    void TearDown() override
    {
        DesignTab::TearDown();
        TTranslator::instance().closeLanguageStrings();
    }
    void speak(const QString& language)
    {
        wireFoundation(*m_dm);
        initTranslation(*m_dm, TTranslator::instance());
        m_dm->setLanguageId(language);
        LoadLanguageStringsFromDatabase(*m_dm);
    }
    // The lines a lost connection keeps of the page's unsaved plot changes.
    QStringList keptLines()
    {
        ClientDataSet* d = m_main->cdDesign();
        const QString file = m_dir.filePath(QStringLiteral("cdDesign.xml"));
        d->saveToFile(file, ClientDataSet::SaveRows::Fetched);
        return readableChanges(file, *d);
    }
};

struct KeptLineCase {
    const char* language;
    const char* plotType; // the caption of the plot's type in that language
};

class DesignKeptLineLanguages : public DesignKeptLine, public ::testing::WithParamInterface<KeptLineCase> {};

TEST_P(DesignKeptLineLanguages, AnErrorMarkKeptAtALostConnectionNamesThePlotTypeInWords)
{
    const KeptLineCase c = GetParam();
    speak(QString::fromLatin1(c.language));
    openTrial(kKeptLineTrial);
    ASSERT_TRUE(m_tab->btnGodkend->isEnabled());
    m_prompt.answers.enqueue(PromptButton::Yes);
    QTest::mouseClick(m_tab->btnGodkend, Qt::LeftButton);
    ASSERT_TRUE(m_tab->desGodk());

    // The person picks a treatment plot and marks it as an error plot; it waits for the next save.
    const TPlanCell* plot = nullptr;
    for (const TPlanCell& cell : m_tab->plan()->cells())
        if (!cell.plot.isVaern() && !plot) plot = &cell;
    ASSERT_TRUE(plot);
    QTest::mouseClick(m_tab->plan(), Qt::LeftButton, {}, m_tab->plan()->cellRectAt(plot->col, plot->row).center());
    ASSERT_EQ(m_tab->plan()->currentCell(), plot);
    m_tab->MarkPacelFejl();

    const QStringList lines = keptLines();
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.plotType) + QStringLiteral(": ALM → FEJL")))
        << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains(QStringLiteral("PARCTYPE"), Qt::CaseInsensitive)) << lines[0].toStdString();
}

TEST_P(DesignKeptLineLanguages, TheFieldsAnApprovalWritesAreNamedInWords)
{
    speak(QString::fromLatin1(GetParam().language));
    openTrial(kKeptLineTrial);
    m_prompt.answers.enqueue(PromptButton::Yes);
    QTest::mouseClick(m_tab->btnGodkend, Qt::LeftButton);
    ASSERT_TRUE(m_tab->desGodk());
    ClientDataSet* basic = m_main->dataSet(QStringLiteral("cdGrundopl"));
    for (const char* name :
         {"RAEKKER", "ANTGENT", "FORSNR", "FAKTOR1", "FAKTOR2", "FAKTOR3", "FAKTOR4", "randomno", "parclgd", "parcbrd",
          "ledprdelblok", "tommealphaled", "VAERN", "DES_GODK", "DATAREG", "DESIGNOP"}) {
        const dataset::Field* f = basic->findField(QLatin1String(name));
        ASSERT_TRUE(f) << name;
        EXPECT_NE(f->caption().toLower(), QString::fromLatin1(name).toLower()) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, DesignKeptLineLanguages,
                         ::testing::Values(KeptLineCase{"da", "Parceltype"}, KeptLineCase{"en", "Plot type"},
                                           KeptLineCase{"no", "Rutetype"}, KeptLineCase{"sv", "Ruttyp"}),
                         [](const ::testing::TestParamInfo<KeptLineCase>& i) { return std::string(i.param.language); });

} // namespace
