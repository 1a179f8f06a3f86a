/*
 * Checks that SettingsStore gives back what it wrote and what hand-written ini files hold.
 * Booleans and integers are stored as text, missing or unreadable values give the caller's
 * default, and values containing commas are read whole. Each test points the user store or Paths
 * into a temporary folder and clears that override at its end, so later tests see the real folders
 * again.
 */
#include "SettingsStore.h"
#include "Paths.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fennaro;

TEST(SettingsStore, UserStoreKeepsTextIntegersAndBooleansAsText)
{
    QTemporaryDir dir;
    // The user store is shared, so it is redirected to the temporary file before user() is asked
    // for it.
    SettingsStore::setUserStoreFile(dir.filePath(QStringLiteral("user.ini")));
    SettingsStore& s = SettingsStore::user();
    s.writeBool(QStringLiteral("Login"), QStringLiteral("Remember"), true);
    s.writeInteger(QStringLiteral("dlgX"), QStringLiteral("top"), -12);
    s.writeString(QStringLiteral("Settings"), QStringLiteral("Sprog"), QStringLiteral("dansk æøå"));
    // The values are flushed to disk here so that the second store, opened on the same file, reads
    // them.
    s.sync();

    SettingsStore reread(dir.filePath(QStringLiteral("user.ini")));
    // A true boolean is stored as the text "1", and readBool takes that text back as true.
    EXPECT_EQ(reread.readString(QStringLiteral("Login"), QStringLiteral("Remember")), QStringLiteral("1"));
    EXPECT_TRUE(reread.readBool(QStringLiteral("Login"), QStringLiteral("Remember"), false));
    EXPECT_EQ(reread.readInteger(QStringLiteral("dlgX"), QStringLiteral("top"), 0), -12);
    EXPECT_EQ(reread.readString(QStringLiteral("Settings"), QStringLiteral("Sprog")), QStringLiteral("dansk æøå"));
    // Missing values and unreadable numbers give the caller's default.
    EXPECT_EQ(reread.readInteger(QStringLiteral("dlgX"), QStringLiteral("left"), 77), 77);
    reread.writeString(QStringLiteral("dlgX"), QStringLiteral("width"), QStringLiteral("wide"));
    // "wide" is no number, so readInteger gives the default 5 instead of 0.
    EXPECT_EQ(reread.readInteger(QStringLiteral("dlgX"), QStringLiteral("width"), 5), 5);
    EXPECT_FALSE(reread.readBool(QStringLiteral("Nope"), QStringLiteral("x"), false));
    SettingsStore::setUserStoreFile(QString());
}

TEST(SettingsStore, ReadsAnIniFileBesideTheProgram)
{
    QTemporaryDir dir;
    Paths::overrideAll(dir.path());
    QFile f(Paths::programDir() + QStringLiteral("connection.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[SocketConnection]\nHost=localhost\nPort=12345\n[Settings]\nSkipVersionCheck=1\n");
    f.close();
    SettingsStore ini(Paths::programDir() + QStringLiteral("connection.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("SocketConnection"), QStringLiteral("Host")), QStringLiteral("localhost"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("SocketConnection"), QStringLiteral("Port"), 0), 12345);
    EXPECT_TRUE(ini.readBool(QStringLiteral("Settings"), QStringLiteral("SkipVersionCheck"), false));
    // Folders from Paths end in a slash, which is why programDir() is joined to the file name
    // above with none.
    EXPECT_TRUE(Paths::localDataDir().endsWith(QLatin1Char('/')));
    Paths::overrideAll(QString());
}

TEST(SettingsStore, HandWrittenValuesWithCommasReadWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fennaro.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The comma and equals signs inside the value must not split it or cut it short.
    f.write("[Settings]\nADFSLoginURL=https://login.example/adfs?a=1,b=2\n");
    f.close();
    SettingsStore ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("Settings"), QStringLiteral("ADFSLoginURL")),
              QStringLiteral("https://login.example/adfs?a=1,b=2"));
}
