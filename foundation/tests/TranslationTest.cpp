/*
 * Tests how TTranslator looks up loaded language strings and how it harvests untranslated texts.
 * Before each test, SetUp loads four rows of module, name and text. Lookups match module and name
 * without regard to case, including the Danish letters. When nothing matches, a lookup returns the
 * caller's default, or the key itself when the default is "_". Harvesting records one row per key
 * only while add-translate mode is on, a harvest is open and the strings are loaded. A key that
 * already has a translation is never harvested.
 */
#include "Translation.h"

#include <gtest/gtest.h>

using namespace fennaro;

namespace {

class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fourth row repeats the first row's key with different case. Lookups of that key
        // still give "Save", so the earlier row wins. The uppercase Æ and Ø in the second row's
        // module let the tests check case folding beyond ASCII.
        t.setLanguageStrings({
            {QStringLiteral("frmMain"), QStringLiteral("btnGem.caption"), QStringLiteral("Save")},
            {QStringLiteral("FRMÆBLEØST"), QStringLiteral("lblÅr.caption"), QStringLiteral("Year")},
            {QStringLiteral("frmMain"), QStringLiteral("string.askDelete"), QStringLiteral("Delete?")},
            {QStringLiteral("frmMain"), QStringLiteral("BTNGEM.CAPTION"), QStringLiteral("second row")},
        });
    }
    TTranslator t;
};

} // namespace

TEST_F(TranslationTest, LookupRules)
{
    // what only labels the case in the failure trace. def is the default handed to getTranslation.
    struct Case {
        const char* what;
        QString module, name, def, expected;
    };
    const QList<Case> cases = {
        {"exact", QStringLiteral("frmMain"), QStringLiteral("btnGem.caption"), QStringLiteral("_"),
         QStringLiteral("Save")},
        {"case differs", QStringLiteral("FRMMAIN"), QStringLiteral("BtnGem.Caption"), QStringLiteral("_"),
         QStringLiteral("Save")},
        {"Danish letters fold", QStringLiteral("frmæbleøst"), QStringLiteral("LBLåR.CAPTION"), QStringLiteral("_"),
         QStringLiteral("Year")},
        {"missing, default _ shows key", QStringLiteral("frmMain"), QStringLiteral("btnLuk.caption"),
         QStringLiteral("_"), QStringLiteral("btnLuk.caption")},
        {"missing, caller's default", QStringLiteral("frmMain"), QStringLiteral("btnOK.caption"), QStringLiteral("OK"),
         QStringLiteral("OK")},
        {"other module", QStringLiteral("frmOther"), QStringLiteral("btnGem.caption"), QStringLiteral("Gem"),
         QStringLiteral("Gem")},
        {"A and Å differ", QStringLiteral("FRMÆBLEØST"), QStringLiteral("lblAr.caption"), QStringLiteral("År"),
         QStringLiteral("År")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(t.getTranslation(c.module, c.name, c.def), c.expected);
        // getAnyTranslation must be true exactly when a row was found, which shows up as a result
        // equal to neither the default nor the key. For example, "exact" gives "Save", so the
        // expectation is true. "missing, default _" gives "btnLuk.caption", which equals the name,
        // so the expectation is false.
        EXPECT_EQ(t.getAnyTranslation(c.module, c.name), c.expected != c.def && c.expected != c.name);
    }
}

TEST_F(TranslationTest, NotLoadedGivesDefaults)
{
    // After unloading, the lookup ignores the row that would match and returns the caller's "Gem".
    t.closeLanguageStrings();
    EXPECT_FALSE(t.languageStringsLoaded());
    EXPECT_EQ(t.getTranslation(QStringLiteral("frmMain"), QStringLiteral("btnGem.caption"), QStringLiteral("Gem")),
              QStringLiteral("Gem"));
    EXPECT_FALSE(t.getAnyTranslation(QStringLiteral("frmMain"), QStringLiteral("btnGem.caption")));
}

TEST_F(TranslationTest, HarvestKeepsOneRowPerKeyAndDropsEmptied)
{
    t.setAddTranslateMode(true);
    t.openHarvest();
    const QString m = QStringLiteral("frmLog");
    t.addTransLation(m, QStringLiteral("string.askDeleteLog"), QStringLiteral("Slet?"));
    t.addTransLation(m, QStringLiteral("STRING.ASKDELETELOG"), QStringLiteral("Vil du slette alle log-informationer"));
    t.addTransLation(m, QStringLiteral("lblA.caption"), QStringLiteral("A"));
    t.addTransLation(m, QStringLiteral("lblTom.caption"), QString()); // empty and new: nothing
    // frmMain/btnGem.caption is found in the loaded strings despite the case difference, so it is
    // not harvested. That leaves two rows: askDeleteLog and lblA.
    t.addTransLation(QStringLiteral("frmMain"), QStringLiteral("btngem.caption"), QStringLiteral("Gem")); // translated
    ASSERT_EQ(t.harvestRows().size(), 2);
    EXPECT_EQ(t.harvestRows()[0], (THarvestRow{QStringLiteral("fnr_client"), m, QStringLiteral("string.askDeleteLog"),
                                               QStringLiteral("Vil du slette alle log-informationer")}));
    // Empty text for a key already harvested removes its row instead of storing an empty text.
    t.addTransLation(m, QStringLiteral("string.askdeletelog"), QString());
    ASSERT_EQ(t.harvestRows().size(), 1);
    EXPECT_EQ(t.harvestRows()[0].name, QStringLiteral("lblA.caption"));
    // The index follows the removal: the remaining key is still found and replaced.
    t.addTransLation(m, QStringLiteral("lblA.caption"), QStringLiteral("B"));
    ASSERT_EQ(t.harvestRows().size(), 1);
    EXPECT_EQ(t.harvestRows()[0].text, QStringLiteral("B"));
}

// Recording outside harvest mode, with the harvest closed or the strings not
// loaded must not touch a harvest that is not there.
TEST_F(TranslationTest, HarvestGuardedByModeOpenHarvestAndLoadedStrings)
{
    // Records the same key each time, so the count at the end shows whether any earlier call
    // slipped through.
    const auto rec = [&] { t.addTransLation(QStringLiteral("frm"), QStringLiteral("k"), QStringLiteral("v")); };
    // The harvest is open, but add-translate mode is still off.
    t.openHarvest();
    rec(); // not in harvest mode
    EXPECT_TRUE(t.harvestRows().isEmpty());
    t.setAddTranslateMode(true);
    t.closeHarvest();
    rec(); // harvest closed
    EXPECT_TRUE(t.harvestRows().isEmpty());
    t.openHarvest();
    // Mode is on and the harvest is open again, so only the unloaded strings block the recording.
    t.closeLanguageStrings();
    rec(); // strings not loaded
    EXPECT_TRUE(t.harvestRows().isEmpty());
    // Reloading the strings restores the last condition. The open harvest and the mode persist, so
    // a single row appears.
    SetUp();
    rec();
    EXPECT_EQ(t.harvestRows().size(), 1);
}
