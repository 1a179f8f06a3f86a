/*
 * Tests the low-level helpers in TLowUtils, TUtils, TOSUtils and TUtilsUi. They cover character
 * filtering, numeric checks, dot-decimal conversion, locale-based startup formats, Windows-1252
 * text files with CRLF line ends, folder creation, file-lock checks, widget enabling, grid column
 * helpers and dataset edit state. File tests work inside a QTemporaryDir, reading and writing raw
 * bytes through the two helpers below. Tests that change the current folder, the roaming data
 * folder override or the default locale set them back before they end.
 */
#include "Utils.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Field.h"
#include "Paths.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "UtilsUi.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/file.h>

#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>

using namespace fennaro;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening WriteOnly truncates an existing file. A failed open aborts only this helper, and the
// calling test goes on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// IsAlphaNum accepts only ASCII letters and digits. æ (0xE6) is rejected even though it lies below
// 256, and so are Ж and '_'.
TEST(LowUtilsTest, CharactersAndNames)
{
    EXPECT_TRUE(TLowUtils::IsAlphaNum(QLatin1Char('z')));
    EXPECT_TRUE(TLowUtils::IsAlphaNum(QLatin1Char('7')));
    EXPECT_FALSE(TLowUtils::IsAlphaNum(QChar(0x00E6))); // æ
    EXPECT_FALSE(TLowUtils::IsAlphaNum(QChar(0x0416))); // above 255
    EXPECT_FALSE(TLowUtils::IsAlphaNum(QLatin1Char('_')));
    // "Må_l 1-a" loses å, '_', the space and '-', giving "Ml1a". With safe characters, '_'
    // survives but the space and '-' do not, giving "M_l1a".
    EXPECT_EQ(TLowUtils::StripAllButAlphaNum(QStringLiteral("Må_l 1-a")), QStringLiteral("Ml1a"));
    EXPECT_EQ(TLowUtils::StripAllButAlphaNumAndSafeChars(QStringLiteral("Må_l 1-a")), QStringLiteral("M_l1a"));
    EXPECT_EQ(TLowUtils::MaxOf(-3, -7), -3);
    EXPECT_EQ(TLowUtils::iif(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
}

// ToComponentName strips to alphanumerics and appends a counter kept on TUtils::Instance(), raised
// by one per call. The test reads the counter first because earlier tests in the process may have
// used it. For example, with before = 4 the results are "Krne15" and then "Krne16".
TEST(UtilsTest, ToComponentNameCountsPerProcess)
{
    const int before = TUtils::Instance().ComponentNameCount;
    EXPECT_EQ(TUtils::ToComponentName(QStringLiteral("Kærne 1")), QStringLiteral("Krne1%1").arg(before + 1));
    EXPECT_EQ(TUtils::ToComponentName(QStringLiteral("Kærne 1")), QStringLiteral("Krne1%1").arg(before + 2));
}

TEST(UtilsTest, NumberChecksAndConversions)
{
    struct Case {
        QString s;
        bool numeric;
    };
    // IsNumeric accepts the empty string and plain runs of 0 to 9, including leading zeros. A
    // sign, a decimal point or any other character makes it false.
    for (const Case& c : QList<Case>{{QString(), true},
                                     {QStringLiteral("007"), true},
                                     {QStringLiteral("12a4"), false},
                                     {QStringLiteral("-1"), false},
                                     {QStringLiteral("1.5"), false},
                                     {QStringLiteral("١٢"), false}}) // Arabic-Indic digits are not 0 to 9
        EXPECT_EQ(TUtils::IsNumeric(c.s), c.numeric) << c.s.toStdString();

    EXPECT_EQ(TUtils::BoolAsIntValue(true), 1);
    EXPECT_EQ(TUtils::BoolAsIntValue(false), 0);

    // With the session separator set to a comma, the Dot functions still write and read '.', so
    // they do not depend on the locale.
    SetDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(TUtils::FloatToStrDot(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(TUtils::FloatToStrDot(55.123456789), QStringLiteral("55.123456789"));
    EXPECT_DOUBLE_EQ(TUtils::StrToFloatDot(QStringLiteral("12.25")), 12.25);
    EXPECT_EQ(decimalSeparator(), QLatin1Char(','));
    // A comma or letters throw std::invalid_argument. The check after them shows that a failed
    // parse leaves the session separator at ','.
    EXPECT_THROW(TUtils::StrToFloatDot(QStringLiteral("12,25")), std::invalid_argument);
    EXPECT_THROW(TUtils::StrToFloatDot(QStringLiteral("abc")), std::invalid_argument);
    EXPECT_EQ(decimalSeparator(), QLatin1Char(','));
}

// Without a language argument, initStartupFormats takes the formats from the system locale. The
// test checks only that each value is set, not what it is.
TEST(UtilsTest, StartupFormatsComeFromTheLocale)
{
    initStartupFormats();
    EXPECT_FALSE(Myshortdateformat.isEmpty());
    EXPECT_FALSE(MyDecimalSeparator.isNull());
    EXPECT_FALSE(MyDateSeparator.isLetter());
    EXPECT_EQ(decimalSeparator(), MyDecimalSeparator);
}

TEST(UtilsTest, WithoutRegionalSettingsTheFormatsFollowTheLoginLanguage)
{
    // The expected values hold only when the system locale is C and the login language therefore
    // decides.
    if (QLocale::system().language() != QLocale::C) GTEST_SKIP() << "the system has regional settings of its own";
    const QLocale saved;
    const struct {
        const char* language;
        QChar decimal;
        QChar dateSeparator;
        QDate date;
        const char* shown;
    } cases[] = {
        {"da", u',', u'.', QDate(2025, 3, 7), "07.03.2025"},
        {"no", u',', u'.', QDate(2025, 3, 7), "07.03.2025"},
        // Shown as the date fields take dates, day first, with the locale's separator.
        {"sv", u',', u'-', QDate(2025, 3, 7), "07-03-2025"},
        {"en", u'.', u'/', QDate(2025, 3, 7), "07/03/2025"},
    };
    for (const auto& c : cases) {
        initStartupFormats(QLatin1String(c.language));
        EXPECT_EQ(MyDecimalSeparator, c.decimal) << c.language;
        EXPECT_EQ(decimalSeparator(), c.decimal) << c.language;
        EXPECT_EQ(MyDateSeparator, c.dateSeparator) << c.language;
        EXPECT_EQ(c.date.toString(Myshortdateformat), QLatin1String(c.shown)) << c.language;
        EXPECT_EQ(QLocale().toString(1.5), QStringLiteral("1") + c.decimal + QStringLiteral("5")) << c.language;
    }
    // A language the program does not know changes nothing.
    initStartupFormats(QStringLiteral("xx"));
    // The '.' is what the last case, "en", left behind. An unknown language keeps it rather than
    // resetting it.
    EXPECT_EQ(MyDecimalSeparator, u'.');
    QLocale::setDefault(saved);
    // Recomputes the formats from the restored locale so that later tests see the system's values.
    initStartupFormats();
}

TEST(UtilsTest, TextFilesInWindows1252WithCrLf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("cmd.kv"));

    // Text is written as Windows-1252: Æ→C6, ø→F8, å→E5, €→80. Every line end (\n, \r\n or a lone
    // \r) becomes \r\n, and a final \r\n is added.
    TUtils::SaveStringToFile(QStringLiteral("Æble ø å €\nlinje2\r\nlinje3\rsidste"), file);
    EXPECT_EQ(readAll(file), QByteArray("\xC6"
                                        "ble \xF8 \xE5 \x80\r\nlinje2\r\nlinje3\r\nsidste\r\n"));
    // Loading returns the file as written. The final \r\n is kept and no second one is added.
    EXPECT_EQ(TUtils::LoadStringFromFile(file), QStringLiteral("Æble ø å €\r\nlinje2\r\nlinje3\r\nsidste\r\n"));

    // Replacing: a shorter text leaves nothing of the old file.
    TUtils::SaveStringToFile(QStringLiteral("kort"), file);
    EXPECT_EQ(readAll(file), QByteArray("kort\r\n"));
    // An empty string writes zero bytes, with no line end added.
    TUtils::SaveStringToFile(QString(), file);
    EXPECT_EQ(readAll(file), QByteArray());

    // A byte-order mark selects the encoding.
    struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    };
    // A byte-order mark selects UTF-8, UTF-16LE or UTF-16BE and is dropped from the text. Without
    // one, the bytes are read as Windows-1252. A bare \n becomes \r\n, and a missing final line
    // end is added. The UTF-16 arrays pass the length 6 because they contain zero bytes, where the
    // char* constructor would stop.
    const QList<Case> cases = {
        {"utf-8 bom",
         QByteArray("\xEF\xBB\xBF"
                    "\xC3\xA6"
                    "b\n"),
         QStringLiteral("æb\r\n")},
        {"utf-16le bom",
         QByteArray("\xFF\xFE"
                    "\xE6\x00"
                    "b\x00",
                    6),
         QStringLiteral("æb\r\n")},
        {"utf-16be bom",
         QByteArray("\xFE\xFF"
                    "\x00\xE6"
                    "\x00"
                    "b",
                    6),
         QStringLiteral("æb\r\n")},
        {"ansi",
         QByteArray("\xE6"
                    "b\r\n\r\n"),
         QStringLiteral("æb\r\n\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(file, c.bytes);
        EXPECT_EQ(TUtils::LoadStringFromFile(file), c.text);
    }
    EXPECT_THROW(TUtils::LoadStringFromFile(dir.filePath(QStringLiteral("missing.txt"))), std::runtime_error);
    // Saving does not create missing folders. It throws std::runtime_error, as loading a missing
    // file does.
    EXPECT_THROW(TUtils::SaveStringToFile(QStringLiteral("x"), dir.filePath(QStringLiteral("no/such/dir/f.txt"))),
                 std::runtime_error);

    bool lossless = true;
    // Ж has no Windows-1252 byte, so it becomes '?' and the lossless flag is cleared.
    EXPECT_EQ(toWindows1252(QStringLiteral("a\u0416b"), &lossless), QByteArray("a?b"));
    EXPECT_FALSE(lossless);
    // Every byte comes back as itself.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(toWindows1252(fromWindows1252(all), &lossless), all);
    EXPECT_TRUE(lossless);
}

TEST(UtilsTest, ShowTextInNotePadWritesBesideTheCacheFolderAndOpensIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The text file lands beside the overridden folder and is named after it: the override
    // dir/Fennaro gives dir/Fennaro_design.txt.
    Paths::overrideRoamingDataDir(dir.filePath(QStringLiteral("Fennaro")));
    // The doubles record instead of acting. Opened URLs collect in shell.opened and questions in
    // prompt.asked.
    RecordingShell shell;
    ScriptedPrompt prompt;
    ScopedServices services(&prompt, &shell);

    TUtils::ShowTextInNotePad(QStringLiteral("plot\ttreatment"), QStringLiteral("design"));
    const QString file = dir.filePath(QStringLiteral("Fennaro_design.txt"));
    EXPECT_EQ(readAll(file), QByteArray("plot\ttreatment\r\n"));
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(shell.opened[0], QUrl::fromLocalFile(file));
    EXPECT_TRUE(prompt.asked.isEmpty());
    // An empty string clears the override so that later tests use the real folder.
    Paths::overrideRoamingDataDir(QString());
}

TEST(OSUtilsTest, ProgramFilesAndFolders)
{
    EXPECT_FALSE(TOSUtils::AppFullFileName().isEmpty());
    EXPECT_TRUE(TOSUtils::AppFullFileName().endsWith(TOSUtils::AppExeNameIncludingExt()));
    // The logical name is the test executable's own name.
    EXPECT_EQ(TOSUtils::AppLogicalName(), QStringLiteral("foundation_tests"));
    EXPECT_TRUE(TOSUtils::AppPath().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(TOSUtils::AppDataPath().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(TOSUtils::AppLocalDataPath().endsWith(QLatin1Char('/')));

    struct Case {
        QString file, ext;
    };
    // The extension is the text after the last dot of the file name, cut to five characters
    // ("longextn"→"longe"). A dot in a folder name does not count, and "arkiv.tar.gz" gives only
    // "gz".
    for (const Case& c : QList<Case>{{QStringLiteral("/a/b/foto.jpeg"), QStringLiteral("jpeg")},
                                     {QStringLiteral("x.longextn"), QStringLiteral("longe")},
                                     {QStringLiteral("/a.b/noext"), QString()},
                                     {QStringLiteral("arkiv.tar.gz"), QStringLiteral("gz")}})
        EXPECT_EQ(TOSUtils::GetExtensionWithoutDot(c.file), c.ext) << c.file.toStdString();
}

TEST(OSUtilsTest, MyForceDir)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only the folders are created: a/b exists afterwards, but log.txt does not. c/d, in contrast,
    // becomes a folder.
    TOSUtils::MyForceDir(dir.filePath(QStringLiteral("a/b/log.txt")));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("a/b"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a/b/log.txt"))));
    TOSUtils::MyForceDir(dir.filePath(QStringLiteral("c/d")));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("c/d"))).isDir());

    // Relative to the current folder.
    const QString cwd = QDir::currentPath();
    // The current folder is restored at once, before any check, so a failing expectation cannot
    // leave it changed for later tests.
    QDir::setCurrent(dir.path());
    TOSUtils::MyForceDir(QStringLiteral("rel/sub/"));
    QDir::setCurrent(cwd);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("rel/sub"))).isDir());

    // An empty path throws std::runtime_error with exactly this message.
    try {
        TOSUtils::MyForceDir(QString());
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "ForceDir - Path empty!");
    }
    // A plain file named "fil" blocks the path through it, and the error message starts with
    // "MyForceDir. ".
    writeAll(dir.filePath(QStringLiteral("fil")), "x");
    try {
        TOSUtils::MyForceDir(dir.filePath(QStringLiteral("fil/under")));
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("MyForceDir. ")));
    }
}

TEST(OSUtilsTest, IsFileInUse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("data.dat"));
    // A missing file and an unlocked file both count as not in use.
    EXPECT_FALSE(TOSUtils::IsFileInUse(file)); // missing
    writeAll(file, "x");
    EXPECT_FALSE(TOSUtils::IsFileInUse(file));
    QFile holder(file);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    // LOCK_NB makes the lock fail at once instead of blocking the test when it cannot be taken.
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(TOSUtils::IsFileInUse(file));
    ::flock(holder.handle(), LOCK_UN);
    EXPECT_FALSE(TOSUtils::IsFileInUse(file));
    holder.close();
    // A file the process cannot open for reading and writing also counts as in use. Root can open
    // it anyway, so the check runs only when the open fails.
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    if (!QFile(file).open(QIODevice::ReadWrite)) { // not as root
        EXPECT_TRUE(TOSUtils::IsFileInUse(file));
    }
}

TEST(UtilsUiTest, EnableControlWithChildrenLeavesTheControlItself)
{
    QWidget panel;
    auto* inner = new QWidget(&panel);
    auto* edit = new QLineEdit(inner);
    auto* other = new QLineEdit(&panel);
    // Every descendant changes, including the edit nested in inner, but the panel passed in stays
    // enabled.
    TUtilsUi::EnableControlWithChildren(&panel, false);
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_FALSE(inner->isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(other->isEnabled());
    TUtilsUi::EnableControlWithChildren(&panel, true);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(other->isEnabled());
}

TEST(UtilsUiTest, GridColumnHelpers)
{
    TwwDBGrid grid;
    // Columns 1, 2 and 4 are given false as their fourth value and columns 0 and 3 true, which the
    // next-visible checks depend on.
    grid.setColumns({{QStringLiteral("Lednr"), QStringLiteral("Led"), {}, true},
                     {QStringLiteral("skjult"), QStringLiteral("Skjult"), {}, false},
                     {QStringLiteral("Dato"), QStringLiteral("Dato"), {}, false},
                     {QStringLiteral("Vaerdi"), QStringLiteral("Værdi"), {}, true},
                     {QStringLiteral("sidst"), QStringLiteral("Sidst"), {}, false}});
    // Matching by field name ignores case and column visibility: the hidden Dato column is still
    // found at index 2.
    EXPECT_EQ(TUtilsUi::GetFirstColumnShowingField(&grid, QStringLiteral("DATO")), 2);
    EXPECT_EQ(TUtilsUi::GetFirstColumnShowingField(&grid, QStringLiteral("ingen")), -1);
    EXPECT_EQ(TUtilsUi::GetNextVisibleColumn(&grid, 0), 3);
    // No column after 3 is set true, and the result is the last index, 4.
    EXPECT_EQ(TUtilsUi::GetNextVisibleColumn(&grid, 3), 4); // stops at the last column
    // Deleting Dato shifts the later columns left with their hidden state. An unknown field name
    // deletes nothing.
    TUtilsUi::DelwwColumn(&grid, QStringLiteral("Dato"));
    ASSERT_EQ(grid.columnCount(), 4);
    EXPECT_EQ(grid.column(2).fieldName, QStringLiteral("Vaerdi"));
    EXPECT_FALSE(grid.isColumnHidden(2));
    TUtilsUi::DelwwColumn(&grid, QStringLiteral("findes ikke"));
    EXPECT_EQ(grid.columnCount(), 4);
}

TEST(UtilsTest, EnsureFieldEditState)
{
    dataset::ClientDataSet ds;
    ds.addField(QStringLiteral("navn"), remote::FieldType::String, 20);
    ds.createDataSet();
    ds.appendRecord({QStringLiteral("a")});
    dataset::Field& f = ds.fieldByName(QStringLiteral("navn"));
    // The dataset is browsing its one record, so the call puts it into Edit.
    TUtils::EnsureFieldEditState(f);
    EXPECT_EQ(ds.state(), dataset::DataSetState::Edit);
    f.setValue(QStringLiteral("b"));
    // A dataset already in Edit is left alone, so the unposted "b" survives.
    TUtils::EnsureFieldEditState(f); // already editing: the change stays
    EXPECT_EQ(f.asString(), QStringLiteral("b"));
    ds.post();
    ds.append();
    // After append the dataset is in Insert, and the call keeps it there rather than switching to
    // Edit.
    TUtils::EnsureFieldEditState(f);
    EXPECT_EQ(ds.state(), dataset::DataSetState::Insert);
    // Cancel discards the appended empty record.
    ds.cancel();
}
