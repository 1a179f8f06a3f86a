/*
 * Tests the text files exchanged with the communication program and the local terminal folder
 * tree. It covers scanning result lines into a KvResult, building command lines and batches,
 * parsing a command file, ANSI encoding with CR LF, and a command file replacing the earlier
 * result. It also covers creating and clearing the htdata tree, confining reported paths to it,
 * and checking returned files before they are read. The server exchange tests in this document use
 * the same helpers, so these expectations fix the exact line formats both sides use.
 */
#include "KvFiles.h"
#include "HtFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fennaro::terminals;

// Each row gives the result lines, the error scanResult finds, the number it extracts and the
// message key for that error. Timeout and Discon share one key.
TEST(KvFiles, ResultLinesTheProgramActsOn)
{
    struct Case {
        QStringList lines;
        KvError error;
        const char* number;
        const char* key;
    };
    const Case cases[] = {
        {{"Wrong COM"}, KvError::WrongCom, "", "string.msgForkertCom"},
        {{"Timeout"}, KvError::Timeout, "", "string.msgTimeout"},
        {{"Discon"}, KvError::Discon, "", "string.msgTimeout"},
        {{"Cancelled"}, KvError::Cancelled, "", "string.msgCancelled"},
        {{"Epath"}, KvError::Epath, "", "string.msgForkertSti"},
        {{"Connected", "Error 12"}, KvError::ErrorNo, "12", "string.msgErrorNo"},
        {{"Wrong 7"}, KvError::WrongTerminal, "7", "string.msgForkertTerminal"},
        {{"Timeout extra"}, KvError::None, "", ""}, // whole-line rules
        {{"Forbundet", "OK"}, KvError::None, "", ""},
    };
    for (const Case& c : cases) {
        const KvResult r = scanResult(c.lines);
        EXPECT_EQ(r.error, c.error) << c.lines.join('|').toStdString();
        EXPECT_EQ(r.errorNumber, QString::fromUtf8(c.number));
        EXPECT_EQ(messageKey(r.error), QString::fromUtf8(c.key));
    }
}

TEST(KvFiles, ReadLinesAndNone)
{
    QStringList lines;
    // 300 distinct Read lines, each ending in an 8-digit zero-padded hex counter.
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("Read .\\htdata\\maal\\parc\\%1.001").arg(i, 8, 16, QLatin1Char('0'));
    const KvResult r = scanResult(lines);
    EXPECT_EQ(r.readPaths.size(), 300); // more than 255 lines, each once
    EXPECT_EQ(r.readPaths.first(), QStringLiteral(".\\htdata\\maal\\parc\\00000000.001"));
    EXPECT_FALSE(r.none);
    // NONE is recognised in either case.
    EXPECT_TRUE(scanResult({"NONE"}).none);
    EXPECT_TRUE(scanResult({"none"}).none);
}

TEST(KvFiles, BatchesAndCommandLines)
{
    // portDigit keeps what follows "COM".
    EXPECT_EQ(portDigit(QStringLiteral("COM3")), QStringLiteral("3"));
    const QString connect = connectCommand(3, portDigit("COM1"), "19200", "15");
    EXPECT_EQ(connect, QStringLiteral("Connect 3 1 19200 15"));
    EXPECT_EQ(connectBatch("Forbinder", connect), QStringList({"Forbinder", "Connect 3 1 19200 15", "STOP"}));
    // The ReadAll argument is htPath(), which the expected line shows as .\htdata.
    EXPECT_EQ(readAllBatch("Kopierer", htPath()), QStringList({"Kopierer", "ReadAll .\\htdata", "STOP"}));
    EXPECT_EQ(emergencyBatch(), QStringList({"Stopper server", "STOP N"}));
    // The local .\htdata prefix is replaced by the terminal drive M:.
    EXPECT_EQ(delCommand(".\\htdata\\maal\\led\\0001E240.001", htPath()),
              QStringLiteral("DEL M:\\maal\\led\\0001E240.001"));
    EXPECT_EQ(copyCommand(htPath(), "led\\", "0001E240.001", "m:\\Led\\"),
              QStringLiteral("Copy LOC::.\\htdata\\led\\0001E240.001 REM::m:\\Led\\0001E240.001"));

    const QList<KvCommand> cmds = parseCommandFile({"Kopierer filer til håndterminal", "DEL M:\\maal\\led\\X.001",
                                                    "Copy LOC::.\\htdata\\led\\X.001 REM::m:\\Led\\X.001", "Stop N"});
    ASSERT_EQ(cmds.size(), 4);
    EXPECT_EQ(cmds[0].kind, KvCommand::Kind::Display);
    EXPECT_EQ(cmds[1].kind, KvCommand::Kind::Del);
    EXPECT_EQ(cmds[1].args, QStringList({"M:\\maal\\led\\X.001"}));
    EXPECT_EQ(cmds[2].kind, KvCommand::Kind::Copy);
    // Copy arguments lose their LOC:: and REM:: prefixes.
    EXPECT_EQ(cmds[2].args, QStringList({".\\htdata\\led\\X.001", "m:\\Led\\X.001"}));
    EXPECT_EQ(cmds[3].kind, KvCommand::Kind::StopAndExit);
    EXPECT_EQ(parseCommandFile({"x", "STOP"}).at(1).kind, KvCommand::Kind::Stop);
    EXPECT_EQ(parseCommandFile({"x", "Connect 3 1 19200 15"}).at(1).args, QStringList({"3", "1", "19200", "15"}));
}

TEST(KvFiles, AnsiLinesWithCrLf)
{
    const QStringList lines = {"Kopierer filer fra håndterminal", "ReadAll .\\htdata", "STOP"};
    const QByteArray bytes = encodeKvLines(lines);
    // "å" becomes one ANSI byte, and every line, the last included, ends with CR LF.
    EXPECT_TRUE(bytes.startsWith("Kopierer filer fra h\xe5ndterminal\r\n"));
    EXPECT_TRUE(bytes.endsWith("STOP\r\n"));
    EXPECT_EQ(decodeKvLines(bytes), lines);
    // A bare LF also separates lines.
    EXPECT_EQ(decodeKvLines("a\nb"), QStringList({"a", "b"}));
}

TEST(KvFiles, TheCommandFileReplacesAnEarlierResult)
{
    QTemporaryDir dir;
    // An old result is present and readable before the command is written.
    ASSERT_TRUE(writeKvFileWhole(ResultsFileName(dir.path()), {"Timeout"}));
    ASSERT_TRUE(readResultFile(dir.path()).has_value());
    ASSERT_TRUE(writeCommandFile(dir.path(), connectBatch("x", "Connect 1 1 19200 15")));
    EXPECT_TRUE(commandPending(dir.path()));
    EXPECT_FALSE(readResultFile(dir.path()).has_value()); // missing: not ready, never the old one
    QFile f(CommandsFileName(dir.path()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The command file holds the batch exactly, in ANSI with CR LF endings.
    EXPECT_EQ(f.readAll(), QByteArray("x\r\nConnect 1 1 19200 15\r\nSTOP\r\n"));
}

TEST(HtFolders, TreeIsMadeAndCleared)
{
    QTemporaryDir dir;
    ASSERT_TRUE(ensureHtTree(dir.path()));
    for (const char* sub : {"htdata", "htdata/normtab", "htdata/mp/sup", "htdata/mp/tillad", "htdata/maal/fors",
                            "htdata/maal/led", "htdata/maal/parc", "htdata/led", "htdata/parc", "htdata/mt"})
        EXPECT_TRUE(QDir(dir.filePath(QString::fromUtf8(sub))).exists()) << sub;
    // htFolders has 11 entries, one more than the subfolders checked above.
    EXPECT_EQ(htFolders().size(), 11);
    QFile a(dir.filePath("htdata/Grundopl.bin"));
    QFile b(dir.filePath("htdata/maal/led/0001E240.001"));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
    a.close();
    b.close();
    // Clearing removes files at every level but keeps the folders.
    ASSERT_TRUE(clearHtTree(dir.path()));
    EXPECT_FALSE(a.exists());
    EXPECT_FALSE(b.exists());
    EXPECT_TRUE(QDir(dir.filePath("htdata/maal/led")).exists());
}

TEST(HtFolders, ReportedPathsStayInsideTheTree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(ensureHtTree(dir.path()));
    const QString root = QDir::cleanPath(dir.filePath("htdata"));
    // Backslash paths, with or without the leading ".\", resolve under the cleaned htdata root.
    // commandPathOf maps back to the command form.
    EXPECT_EQ(resolveHtPath(dir.path(), ".\\htdata\\maal\\led\\0001E240.001"), root + "/maal/led/0001E240.001");
    EXPECT_EQ(resolveHtPath(dir.path(), "htdata\\Grundopl.bin"), root + "/Grundopl.bin");
    EXPECT_EQ(commandPathOf(dir.path(), root + "/maal/led/0001E240.001"),
              QStringLiteral(".\\htdata\\maal\\led\\0001E240.001"));
    // Parent steps, both kinds of absolute path, a drive letter, another top folder, climbing out
    // of a subfolder and the empty string must each give an empty path and an error text.
    const char* bad[] = {"..\\secret.txt",
                         ".\\htdata\\..\\..\\etc\\passwd",
                         "C:\\Windows\\x",
                         "\\etc\\passwd",
                         "/etc/passwd",
                         ".\\other\\x",
                         ".\\htdata\\mp\\..\\..\\x",
                         ""};
    for (const char* p : bad) {
        HtText error;
        EXPECT_TRUE(resolveHtPath(dir.path(), QString::fromUtf8(p), &error).isEmpty()) << p;
        EXPECT_FALSE(error.isEmpty()) << p;
    }
    // A link inside the tree that leads out of it.
    ASSERT_TRUE(QFile::link(QDir::tempPath(), dir.filePath("htdata/mt/out")));
    EXPECT_TRUE(resolveHtPath(dir.path(), ".\\htdata\\mt\\out").isEmpty());
}

TEST(HtFolders, ReturnedFilesAreCheckedBeforeReading)
{
    QTemporaryDir dir;
    ASSERT_TRUE(ensureHtTree(dir.path()));
    // Writes size filler bytes at rel below htdata.
    const auto put = [&](const QString& rel, qsizetype size) {
        QFile f(dir.filePath("htdata/" + rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    };
    put("maal/led/0001E240.001", 312);
    put("maal/led/notes.txt", 10);
    put("mp/0001E240.002", 100);
    // The per-trial name yields the plan number and serial as padded strings. The folder is
    // reported with backslashes and a trailing separator.
    const ReturnedFile ok = readReturnedFile(dir.path(), ".\\htdata\\maal\\led\\0001E240.001");
    EXPECT_EQ(ok.folder, QStringLiteral("maal\\led\\"));
    EXPECT_EQ(ok.trial.plannr, QStringLiteral("000123456"));
    EXPECT_EQ(ok.trial.lbnr, QStringLiteral("001"));
    EXPECT_EQ(ok.bytes.size(), 312);
    struct Bad {
        const char* path;
        qint64 max;
    };
    // Each path fails for a different reason. The last member is the size ceiling: 99 against a
    // 100-byte file.
    const Bad bad[] = {
        {".\\htdata\\maal\\led\\notes.txt", kMaxHtFileBytes},    // not a per-trial name
        {".\\htdata\\maal\\led\\0001E240.009", kMaxHtFileBytes}, // missing
        {".\\htdata\\..\\0001E240.001", kMaxHtFileBytes},        // outside the tree
        {".\\htdata\\mp\\0001E240.002", 99},                     // larger than a terminal file can be
        {".\\htdata\\maal\\led", kMaxHtFileBytes},               // a folder
    };
    for (const Bad& b : bad)
        EXPECT_THROW(readReturnedFile(dir.path(), QString::fromUtf8(b.path), b.max), HtFileError) << b.path;
}
