/*
 * Tests TConfig, the settings singleton that is read from the ini file beside the program. The
 * tests cover the defaults when the file is missing, every key of the [Debug] and [Settings]
 * sections, how booleans are parsed, that one instance keeps its first reading, and that the
 * sign-in address is kept exactly as written. Each test writes its ini file through its own
 * TempProgram.
 */
#include "Config.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace fennaro;
using fennaro::testing::TempProgram;

TEST(ConfigTest, MissingFileGivesTheDefaults)
{
    TempProgram program;
    const TConfig& c = TConfig::Instance();
    EXPECT_TRUE(c.StatistiskBeregningerExtOn());
    EXPECT_FALSE(c.TestMenuVisible());
    EXPECT_TRUE(c.UseADFSReportsImpl());
    EXPECT_TRUE(c.NewLoginType());
    EXPECT_FALSE(c.SaveLoginResultXML());
    EXPECT_FALSE(c.ForceNeedsVersionUpdate());
    EXPECT_EQ(c.ADFSLoginURL(), TConfig::defaultADFSLoginURL());
    const QString def = TConfig::defaultADFSLoginURL();
    // Only fixed parts of the default address are checked: the wsignin1.0 action with an escaped
    // https realm, and the exact wctx ending.
    EXPECT_TRUE(def.contains(QStringLiteral("/adfs/ls/?wa=wsignin1.0&wtrealm=https%3A%2F%2F")));
    EXPECT_TRUE(def.endsWith(QStringLiteral("&wctx=rm%3d0%26id%3dpassive%26ru%3d%252fForms%252fEnter.aspx")));
}

TEST(ConfigTest, ReadsEveryKeyOfTheFileBesideTheProgram)
{
    TempProgram program;
    program.writeIni("[Debug]\nStatistiskBeregningerExtOn=0\nTestMenuVisible=1\n"
                     "[Settings]\nADFSLoginURL=\"http://127.0.0.1:8080/adfs/ls/?wa=wsignin1.0\"\n"
                     "UseADFSReportsImpl=0\nNewLoginType=0\nSaveLoginResultXML=1\nForceNeedsVersionUpdate=1\n");
    const TConfig& c = TConfig::Instance();
    EXPECT_FALSE(c.StatistiskBeregningerExtOn());
    EXPECT_TRUE(c.TestMenuVisible());
    // The quotes around the value in the file are not part of the value that is read.
    EXPECT_EQ(c.ADFSLoginURL(), QStringLiteral("http://127.0.0.1:8080/adfs/ls/?wa=wsignin1.0"));
    EXPECT_FALSE(c.UseADFSReportsImpl());
    EXPECT_FALSE(c.NewLoginType());
    EXPECT_TRUE(c.SaveLoginResultXML());
    EXPECT_TRUE(c.ForceNeedsVersionUpdate());
}

TEST(ConfigTest, BooleansAreIntegersWithAnyNonZeroTrue)
{
    TempProgram program;
    const struct {
        const char* text;
        bool expected;
    } cases[] = {{"0", false},   {"1", true},    {"2", true},      {"-1", true},
                 {" 0 ", false}, {"true", true}, {"False", false}, {"yes", false /* unreadable: default */},
                 {"", false}};
    int n = 0;
    for (const auto& c : cases) {
        // QSettings caches a file by size and time: give each case its own size.
        program.writeIni(QByteArray("[Settings]\nForceNeedsVersionUpdate=") + c.text + "\n" + QByteArray(++n, '\n'));
        // The text of each case is streamed with the failure, so a failing row can be identified.
        EXPECT_EQ(TConfig::Instance().ForceNeedsVersionUpdate(), c.expected) << c.text;
    }
}

TEST(ConfigTest, InstanceReadsTheFileOnce)
{
    TempProgram program;
    program.writeIni("[Settings]\nUseADFSReportsImpl=0\n");
    TConfig* first = &TConfig::Instance();
    EXPECT_FALSE(first->UseADFSReportsImpl());
    // The file is changed after the first read; both checks below show that the same instance
    // still reports the value from that first read.
    program.writeIni("[Settings]\nUseADFSReportsImpl=1\n\n", false);
    EXPECT_EQ(first, &TConfig::Instance());
    EXPECT_FALSE(TConfig::Instance().UseADFSReportsImpl());
}

TEST(ConfigTest, TheSignInAddressIsReadAsWritten)
{
    TempProgram program;
    const QByteArray address = "https://idp.test/adfs/ls/?wa=wsignin1.0&wtrealm=https%3a%2f%2fweb.test%2f"
                               "&wctx=rm%3d0%26id%3dpassive%26ru%3d%252fForms%252fEnter.aspx";
    program.writeIni("[Settings]\nADFSLoginURL=" + address + "\n");
    // Percent escapes, including the doubled %252f, come back unchanged and are not decoded.
    EXPECT_EQ(TConfig::Instance().ADFSLoginURL(), QString::fromLatin1(address));
}
