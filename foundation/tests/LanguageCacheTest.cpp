/*
 * Checks that the language-string cache file comes back unchanged after a save and load, that it
 * feeds a translator, and that a bad file fails without harm. Each test writes into a fresh
 * temporary folder through TLanguageCache::save, load and loadInto. The fixture's recording
 * sleeper, installed through ScopedServices, shows whether a load waited before it gave up.
 * Damaged, missing and unopenable files must all make loadInto return false, and a failed load
 * must leave the translator's strings closed.
 */
#include "LanguageCache.h"
#include "TestDoubles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fennaro;

namespace {

// The rows hold a carriage return, a newline, a tab, quotes, an ampersand, angle brackets,
// non-ASCII letters and a null text, so a round trip shows that none of them is lost or mangled in
// the file.
const QList<TLanguageString> kRows = {
    {QStringLiteral("frmLog"), QStringLiteral("string.askDeleteLog"),
     QStringLiteral("Vil du slette alle log-informationer\rældre end 7 dage?")},
    {QStringLiteral("frmMain"), QStringLiteral("btnGem.caption"), QStringLiteral("Gem \"alt\" & <luk>\n\tnu")},
    {QStringLiteral("frmMain"), QStringLiteral("tom"), QString()},
};

// Compares every field of every row in order, so a load that reorders, drops or adds rows fails
// the round trip.
bool sameRows(const QList<TLanguageString>& a, const QList<TLanguageString>& b)
{
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].module != b[i].module || a[i].name != b[i].name || a[i].text != b[i].text) return false;
    return true;
}

class LanguageCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString file() const { return dir.filePath(QStringLiteral("Fennaro/language.xml")); }
    QTemporaryDir dir;
    RecordingSleeper sleeper;
    // Only the sleeper slot is filled and the other three services are null, so none of these
    // loads may need a prompt or a shell.
    ScopedServices services{nullptr, nullptr, nullptr, &sleeper};
    TTranslator t;
};

} // namespace

TEST_F(LanguageCacheTest, RoundTripKeepsEveryCharacter)
{
    QString error;
    ASSERT_TRUE(TLanguageCache::save(file(), kRows, &error)) << error.toStdString();
    QList<TLanguageString> back;
    ASSERT_TRUE(TLanguageCache::load(file(), &back, &error)) << error.toStdString();
    EXPECT_TRUE(sameRows(back, kRows));

    EXPECT_TRUE(TLanguageCache::loadInto(t, file()));
    EXPECT_TRUE(t.languageStringsLoaded());
    // The module and name are asked in a different letter case than they were stored, so this
    // passes only if the translator matches them case-insensitively; a miss would return the
    // default "_".
    EXPECT_EQ(t.getTranslation(QStringLiteral("FRMMAIN"), QStringLiteral("btngem.caption"), QStringLiteral("_")),
              kRows[1].text);
    // A file that opens at once is loaded with no wait at all.
    EXPECT_TRUE(sleeper.slept.isEmpty());
}

// A damaged cache never stops the start: it is ignored and the strings stay closed.
TEST_F(LanguageCacheTest, DamagedCacheIsIgnored)
{
    ASSERT_TRUE(TLanguageCache::save(file(), kRows, nullptr));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const QList<Case> cases = {
        {"truncated", whole.left(whole.size() / 2)},
        {"empty", QByteArray()},
        {"garbage", QByteArray("\x00\x01garbage\xFF", 11)},
        {"other xml", QByteArray("<?xml version=\"1.0\"?><html><body/></html>")},
        {"other table", QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"x\"/></FIELDS></METADATA>"
                                   "<ROWDATA><ROW x=\"1\"/></ROWDATA></DATAPACKET>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        // Filling the translator first shows that a failed load closes strings that were already
        // loaded, not merely that it loads nothing new.
        t.setLanguageStrings(kRows); // loaded before: the load closes them first
        QString error;
        EXPECT_FALSE(TLanguageCache::loadInto(t, file(), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(t.languageStringsLoaded());
        // With the strings closed, the lookup falls back to the default given as its third
        // argument.
        EXPECT_EQ(t.getTranslation(QStringLiteral("frmMain"), QStringLiteral("btnGem.caption"), QStringLiteral("Gem")),
                  QStringLiteral("Gem"));
    }
    EXPECT_TRUE(sleeper.slept.isEmpty()); // a damaged file is not waited for

    // The server load rewrites it, and the next start uses it again.
    ASSERT_TRUE(TLanguageCache::save(file(), kRows, nullptr));
    EXPECT_TRUE(TLanguageCache::loadInto(t, file()));
}

TEST_F(LanguageCacheTest, MissingAndUnopenableFiles)
{
    EXPECT_FALSE(TLanguageCache::loadInto(t, file()));
    EXPECT_TRUE(sleeper.slept.isEmpty()); // nothing to wait for

    // Something that exists but cannot be opened as a file.
    ASSERT_TRUE(QDir().mkpath(file()));
    QString error;
    EXPECT_FALSE(TLanguageCache::loadInto(t, file(), &error));
    EXPECT_FALSE(error.isEmpty());
    // An existing path that cannot be opened costs exactly one wait of 5000 before loadInto gives
    // up, while a missing file costs none.
    EXPECT_EQ(sleeper.slept, QList<int>{5000}); // waited once, then gave up
    EXPECT_FALSE(t.languageStringsLoaded());
}

TEST_F(LanguageCacheTest, FailedSaveSaysWhy)
{
    // A plain file placed where the cache's parent folder should be keeps save from creating that
    // folder, so save must fail and fill in the error.
    QFile blocker(dir.filePath(QStringLiteral("Fennaro")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(TLanguageCache::save(file(), kRows, &error));
    EXPECT_FALSE(error.isEmpty());
}
