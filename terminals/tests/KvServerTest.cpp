// The stand-in communication program, run as its own process from the working
// folder, answering scripted batches; the terminal simulator plays the terminal.

#include "HtFolders.h"
#include "HtRecords.h"
#include "KvFiles.h"
#include "Patience.h"
#include "TerminalSimulator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace fennaro::terminals;
using fennaro::kvserver::TerminalSimulator;

namespace {

const QString kTrial = QStringLiteral("0001E240.001"); // plan 123456, serial 1

// Each test gets a fresh temporary working folder holding the htdata tree and a "terminal" folder
// used as the server's drive. The kvserver binary is started per exchange and killed in TearDown.
class KvServerExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_work = m_dir.path();
        m_drive = QDir(m_work).filePath("terminal");
        ASSERT_TRUE(QDir().mkpath(m_drive));
        ASSERT_TRUE(ensureHtTree(m_work));
    }
    void TearDown() override { stop(); }

    // Replaces any running server with a new process. fail goes to KVSERVER_FAIL to request a
    // fault, and terminal sets the number the server's terminal answers with. The working
    // directory matters because every command uses paths relative to .\htdata.
    void start(const QString& fail = {}, const QString& terminal = QStringLiteral("3"))
    {
        stop();
        m_proc = std::make_unique<QProcess>();
        m_proc->setProgram(QDir(qEnvironmentVariable("FENNARO_BIN_DIR")).filePath("kvserver"));
        m_proc->setWorkingDirectory(m_work); // started from the working folder
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KVSERVER_DRIVE", m_drive);
        env.insert("KVSERVER_TERMINAL", terminal);
        env.insert("KVSERVER_IDLE_TIMEOUT", "60");
        env.insert("KVSERVER_FAIL", fail);
        m_proc->setProcessEnvironment(env);
        m_proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc->start();
        ASSERT_TRUE(m_proc->waitForStarted(fennaro::testing::patientMs(5000))) << m_proc->errorString().toStdString();
    }
    void stop()
    {
        // Does nothing when no process exists or it has already ended; otherwise kills it and
        // waits.
        if (m_proc && m_proc->state() != QProcess::NotRunning) {
            m_proc->kill();
            m_proc->waitForFinished(fennaro::testing::patientMs(5000));
        }
        m_proc.reset();
    }
    // waitForFinished(0) lets QProcess take note of an exit that has already happened before the
    // state is checked.
    bool running() { return m_proc && !m_proc->waitForFinished(0) && m_proc->state() != QProcess::NotRunning; }

    // Hands a batch over and waits (bounded) for the command file to go.
    std::optional<QStringList> batch(const QStringList& lines)
    {
        HtText error;
        // A failed write is reported, but the wait still runs and then fails on the time limit or
        // on the process ending.
        EXPECT_TRUE(writeCommandFile(m_work, lines, &error)) << error.debugText().toStdString();
        return waitForAnswer();
    }
    // Polls every 20 ms until the server removes the command file. It gives up once the patience
    // limit passes or the server stops, so a crash fails quickly. An empty optional means no
    // result file was there.
    std::optional<QStringList> waitForAnswer()
    {
        QElapsedTimer t;
        t.start();
        while (commandPending(m_work)) {
            if (t.elapsed() > fennaro::testing::patientMs(10000) || !running()) {
                ADD_FAILURE() << "no answer to the batch";
                return std::nullopt;
            }
            QThread::msleep(20);
        }
        return readResultFile(m_work);
    }
    // True only if the process ends within ms with exit code 0; a crash or a nonzero exit gives
    // false.
    bool exitsWithin(int ms) { return m_proc && m_proc->waitForFinished(ms) && m_proc->exitCode() == 0; }

    // rel uses forward slashes and is taken below the local htdata folder.
    QString local(const QString& rel) const { return QDir(m_work).filePath("htdata/" + rel); }
    void writeLocal(const QString& rel, const QByteArray& bytes) const
    {
        QFile f(local(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_work;
    QString m_drive;
    std::unique_ptr<QProcess> m_proc;
};

// Terminal 3 on COM1; the number matches start()'s default terminal "3".
const QString kConnect = connectCommand(3, portDigit("COM1"), "19200", "15");

// What the write phase sends for one trial: design, one plot-level parameter with
// values, one trial-level parameter with a text, times, basic data and norm 07.
QStringList buildWritePhase(const std::function<void(const QString&, const QByteArray&)>& write,
                            const QStringList& dels)
{
    // The display line comes first, and dels follow it so deletions run before the copies.
    QStringList cmds = {QStringLiteral("Kopierer filer til håndterminal")};
    cmds << dels;
    write("led/" + kTrial, encodeLedRecord({1, "A1"}) + encodeLedRecord({2, "A2"}));
    write("parc/" + kTrial, encodeParcRecord(makeParcRecord(101, 1, 1, 0, 1, "ALM", 1, 0, 0, 0)) +
                                encodeParcRecord(makeParcRecord(102, 1, 2, 0, 1, "ALM", 2, 0, 0, 0)));
    // The offset comes from the writer, so the second parameter record points at "Målt før regn"
    // in the sup file written below.
    SupTextWriter sup;
    QByteArray mp = encodeMaalparmRecord(
        {"A01", LevelParcel, 1, QLatin1Char('C'), 70123, QDate(2018, 5, 17), 31, 2.5f, kNoOffset, 0});
    mp += encodeMaalparmRecord(
        {"A01", LevelForsoeg, 1, QLatin1Char('C'), 71000, QDate(), kNoStadium, 0.0f, sup.append("Målt før regn"), 0});
    write("mp/" + kTrial, mp);
    write("mp/sup/" + kTrial, sup.bytes());
    write("mt/" + kTrial, encodeMaaltidRecord({"A01", "Før høst", 0}));
    write("maal/parc/" + kTrial,
          encodeMaalFile({2, {{"A01", 1, LevelParcel, 0, 0}}, {{"A01", 1, 101, 3.5f}, {"A01", 1, 102, kNoValue}}}));
    write("Grundopl.bin", encodeGrundoplRecord({123456, 1, "Sortsforsøg i vårbyg", 1, "Søren Ågård", "Ærøvej 7", "",
                                                makePostLine("5960", "Marstal"), "12345678"}));
    write("normtab/norm07b.bin", encodeNorm07Record({70123, "Plantehøjde", 1, 0, 300, 0, -1, 0}) +
                                     encodeNorm07Record({71000, "Skadedato", 5, 0, -1, -1, -1, 2}));
    // Local subfolder and terminal folder for each per-trial file. The terminal names differ in
    // case (Led, Parc, Mt).
    const struct {
        const char* local;
        const char* terminal;
    } files[] = {{"led\\", "m:\\Led\\"},
                 {"parc\\", "m:\\Parc\\"},
                 {"mp\\", "m:\\mp\\"},
                 {"mp\\sup\\", "m:\\mp\\sup\\"},
                 {"maal\\parc\\", "m:\\maal\\parc\\"},
                 {"mt\\", "m:\\Mt\\"}};
    for (const auto& f : files)
        cmds << copyCommand(htPath(), QString::fromUtf8(f.local), kTrial, QString::fromUtf8(f.terminal));
    // Fixed-name files are copied with literal lines instead of copyCommand.
    cmds << QStringLiteral("Copy LOC::.\\htdata\\normtab\\norm07b.bin REM::m:\\normtab\\norm07b.bin");
    cmds << QStringLiteral("Copy LOC::.\\htdata\\Grundopl.bin REM::m:\\Grundopl.bin");
    // Stop N makes the server exit after this batch.
    cmds << QStringLiteral("Stop N");
    return cmds;
}

} // namespace

TEST_F(KvServerExchange, TwoExchangesWithRegistrationsBetween)
{
    // A result file left from an earlier run must not answer the new connect.
    ASSERT_TRUE(writeKvFileWhole(ResultsFileName(m_work), {"Timeout"}));

    // First exchange: the terminal is empty.
    start();
    auto r = batch(connectBatch("Forbinder til håndterminal", kConnect));
    ASSERT_TRUE(r);
    EXPECT_EQ(scanResult(*r).error, KvError::None) << r->join('|').toStdString();
    r = batch(readAllBatch("Kopierer filer fra håndterminal", htPath()));
    ASSERT_TRUE(r);
    // An empty terminal answers the ReadAll with NONE.
    EXPECT_TRUE(scanResult(*r).none);
    const QStringList write = buildWritePhase([&](const QString& rel, const QByteArray& b) { writeLocal(rel, b); }, {});
    r = batch(write);
    ASSERT_TRUE(r);
    EXPECT_EQ(scanResult(*r).error, KvError::None) << r->join('|').toStdString();
    EXPECT_TRUE(exitsWithin(5000)); // "Stop N" ends the program

    // The terminal has what was sent.
    TerminalSimulator sim(m_drive);
    ASSERT_EQ(sim.basicData().size(), 1);
    EXPECT_EQ(sim.basicData().first().navn, QStringLiteral("Søren Ågård"));
    EXPECT_EQ(sim.trialNames(), QStringList({kTrial}));
    const auto sent = sim.trial(kTrial);
    EXPECT_EQ(sent.parc.size(), 2);
    EXPECT_EQ(sent.mt.first().description, QStringLiteral("Før høst"));
    // The offset stored in the second mp record finds its text in the copied sup file.
    EXPECT_EQ(readSupText(sent.sup, sent.mp.at(1).supOffset), QStringLiteral("Målt før regn"));
    ASSERT_TRUE(sent.values[LevelParcel]);
    EXPECT_EQ(sent.values[LevelParcel]->values.at(0).value, 3.5f);

    // The user registers on the terminal.
    sim.setValue(kTrial, LevelParcel, "A01", 1, 102, 4.25f);
    sim.finishParameter(kTrial, LevelParcel, "A01", 1);
    sim.setNote(kTrial, LevelForsoeg, "A01", 1, "Hagl i juni, ærgerligt");
    sim.setValue(kTrial, LevelForsoeg, "A01", 1, 1, float(HtGetDate(QDate(2019, 6, 3)))); // a date value

    // Second exchange: the registrations come back into the local tree.
    ASSERT_TRUE(clearHtTree(m_work));
    start();
    r = batch(connectBatch("Forbinder til håndterminal", kConnect));
    ASSERT_TRUE(r);
    r = batch(readAllBatch("Kopierer filer fra håndterminal", htPath()));
    ASSERT_TRUE(r);
    const KvResult read = scanResult(*r);
    ASSERT_EQ(read.error, KvError::None) << r->join('|').toStdString();
    EXPECT_FALSE(read.none);
    // mp, mt and the sup texts come back together with the measurement files of both levels. led
    // and parc do not.
    QStringList expected = {".\\htdata\\mt\\" + kTrial, ".\\htdata\\mp\\" + kTrial, ".\\htdata\\mp\\sup\\" + kTrial,
                            ".\\htdata\\maal\\fors\\" + kTrial, ".\\htdata\\maal\\parc\\" + kTrial};
    QStringList got = read.readPaths;
    // Sorted on both sides, so the order in which the server reports reads does not matter.
    got.sort();
    expected.sort();
    EXPECT_EQ(got, expected);
    QStringList dels;
    for (const QString& path : read.readPaths) {
        const QString real = resolveHtPath(m_work, path);
        ASSERT_FALSE(real.isEmpty()) << path.toStdString();
        ASSERT_TRUE(QFile::exists(real)) << path.toStdString();
        // Only measurement files and sup texts are deleted on the terminal. mp and mt are replaced
        // by the copies in the write batch below.
        if (path.contains("maal\\") || path.contains("mp\\sup\\")) dels << delCommand(path, htPath());
    }
    const MaalFile parc = decodeMaalFile(readAll(local("maal/parc/" + kTrial)));
    ASSERT_EQ(parc.heads.size(), 1);
    EXPECT_EQ(parc.heads.first().status, 1); // finished on the terminal
    EXPECT_EQ(parc.values.at(1).unit, 102);
    // Both sides go through the current locale, so the check holds whatever the decimal separator.
    EXPECT_EQ(FormatFloatHT(parc.values.at(1).value), QLocale().toString(4.25, 'g', 7));
    const MaalFile fors = decodeMaalFile(readAll(local("maal/fors/" + kTrial)));
    // A date value set on the terminal comes back as the server's day number for that date.
    EXPECT_EQ(FormatDateHT(fors.values.at(0).value), QString::number(serverDayFromDate(QDate(2019, 6, 3))));
    const QList<MaalparmRecord> mp = decodeMaalparmFile(readAll(local("mp/" + kTrial)));
    EXPECT_EQ(readSupText(readAll(local("mp/sup/" + kTrial)), mp.at(1).supOffset),
              QStringLiteral("Hagl i juni, ærgerligt"));

    // Read is not taken: until the PC deletes them, the same files come again.
    r = batch(readAllBatch("Kopierer filer fra håndterminal", htPath()));
    ASSERT_TRUE(r);
    got = scanResult(*r).readPaths;
    got.sort();
    EXPECT_EQ(got, expected);

    // The write phase deletes what was read on the terminal and puts its own
    // parameters and times in place of the terminal's.
    ASSERT_EQ(dels.size(), 3);
    EXPECT_EQ(dels.first().left(6), QStringLiteral("DEL M:"));
    r = batch(QStringList{"Kopierer filer til håndterminal"}
              << dels << copyCommand(htPath(), QStringLiteral("mp\\"), kTrial, QStringLiteral("m:\\mp\\"))
              << copyCommand(htPath(), QStringLiteral("mt\\"), kTrial, QStringLiteral("m:\\Mt\\")) << "Stop N");
    ASSERT_TRUE(r);
    EXPECT_EQ(scanResult(*r).error, KvError::None) << r->join('|').toStdString();
    EXPECT_TRUE(exitsWithin(5000));
    EXPECT_FALSE(QFile::exists(m_drive + "/maal/parc/" + kTrial));
    EXPECT_FALSE(QFile::exists(m_drive + "/mp/sup/" + kTrial));

    // Nothing new on the terminal now; the emergency batch ends the program.
    start();
    // The connect answer is not checked; only the read result below matters.
    r = batch(connectBatch("x", kConnect));
    r = batch(readAllBatch("x", htPath()));
    ASSERT_TRUE(r);
    EXPECT_TRUE(scanResult(*r).none) << r->join('|').toStdString();
    r = batch(emergencyBatch());
    ASSERT_TRUE(r);
    EXPECT_TRUE(exitsWithin(5000));
}

// Each case starts a fresh server with one fault and checks what the connect batch answers. The
// last two cases get the same answers from a terminal number 7 and a port digit 5 that do not
// match the server's setup.
TEST_F(KvServerExchange, EveryErrorTheExchangeHandles)
{
    struct Case {
        const char* fail;
        const char* terminal;
        QString connect;
        KvError error;
        const char* number;
    };
    const Case cases[] = {
        {"wrong-com", "3", kConnect, KvError::WrongCom, ""},
        {"timeout", "3", kConnect, KvError::Timeout, ""},
        {"cancelled", "3", kConnect, KvError::Cancelled, ""},
        {"discon", "3", kConnect, KvError::Discon, ""},
        {"epath", "3", kConnect, KvError::Epath, ""},
        {"error:12", "3", kConnect, KvError::ErrorNo, "12"},
        {"wrong:7", "3", kConnect, KvError::WrongTerminal, "7"},
        // The same answers from the situation itself rather than asked for:
        {"", "7", kConnect, KvError::WrongTerminal, "7"},
        {"", "3", connectCommand(3, "5", "19200", "15"), KvError::WrongCom, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fail) + "/" + c.terminal);
        start(QString::fromUtf8(c.fail), QString::fromUtf8(c.terminal));
        const auto r = batch(connectBatch("Forbinder", c.connect));
        ASSERT_TRUE(r);
        const KvResult res = scanResult(*r);
        EXPECT_EQ(res.error, c.error) << r->join('|').toStdString();
        EXPECT_EQ(res.errorNumber, QString::fromUtf8(c.number));
        // The exchange then sends the emergency batch, which ends the program.
        ASSERT_TRUE(batch(emergencyBatch()));
        EXPECT_TRUE(exitsWithin(5000));
    }
}

TEST_F(KvServerExchange, FaultsInLaterBatchesAndPathsOutsideTheTrees)
{
    // Faults are tied to a batch kind with @: discon for the ReadAll batch, and error 12 for the
    // batch of copies.
    start("error:12@write,discon@readall");
    ASSERT_TRUE(batch(connectBatch("x", kConnect)));
    auto r = batch(readAllBatch("x", htPath()));
    ASSERT_TRUE(r);
    EXPECT_EQ(scanResult(*r).error, KvError::Discon);
    // A batch of copies counts as the write phase for the fault, and its Stop N still ends the
    // server.
    r = batch({"x", "Copy LOC::.\\htdata\\Grundopl.bin REM::m:\\Grundopl.bin", "Stop N"});
    ASSERT_TRUE(r);
    EXPECT_EQ(scanResult(*r).errorNumber, QStringLiteral("12"));
    EXPECT_TRUE(exitsWithin(5000));

    QFile secret(QDir(m_work).filePath("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("x");
    secret.close();
    // An empty Grundopl.bin exists locally, so only the destination path can make the second and
    // third cases fail.
    writeLocal("Grundopl.bin", QByteArray());
    // Source escaping htdata, destination escaping the drive, a drive other than m:, a DEL
    // climbing out, ReadAll of the parent and ReadAll of a subfolder must each answer Epath.
    const QStringList bad[] = {
        {"x", "Copy LOC::.\\htdata\\..\\secret.txt REM::m:\\secret.txt", "STOP"},
        {"x", "Copy LOC::.\\htdata\\Grundopl.bin REM::m:\\..\\..\\Grundopl.bin", "STOP"},
        {"x", "Copy LOC::.\\htdata\\Grundopl.bin REM::c:\\Grundopl.bin", "STOP"},
        {"x", "DEL M:\\..\\secret.txt", "STOP"},
        {"x", "ReadAll ..", "STOP"},
        {"x", "ReadAll .\\htdata\\mp", "STOP"},
    };
    start();
    ASSERT_TRUE(batch(connectBatch("x", kConnect)));
    for (const QStringList& b : bad) {
        r = batch(b);
        ASSERT_TRUE(r);
        EXPECT_EQ(scanResult(*r).error, KvError::Epath) << b.at(1).toStdString();
    }
    // Nothing outside the trees was removed or copied.
    EXPECT_TRUE(secret.exists());
    EXPECT_FALSE(QFile::exists(m_drive + "/secret.txt"));
    // A missing local file is an error, not a silent success.
    r = batch({"x", "Copy LOC::.\\htdata\\led\\0001E240.001 REM::m:\\Led\\0001E240.001", "STOP"});
    ASSERT_TRUE(r);
    EXPECT_EQ(scanResult(*r).error, KvError::ErrorNo);
}

TEST_F(KvServerExchange, HandOverIsNeverHalfWay)
{
    // A command file without its closing line is not taken yet.
    start();
    {
        QFile f(CommandsFileName(m_work));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only two lines; without the closing STOP the server must leave the file in place.
        f.write(encodeKvLines({"Forbinder", kConnect}));
    }
    // Gives the server time to notice the file before the checks.
    QThread::msleep(400);
    EXPECT_TRUE(commandPending(m_work));
    EXPECT_FALSE(readResultFile(m_work).has_value());
    {
        QFile f(CommandsFileName(m_work));
        ASSERT_TRUE(f.open(QIODevice::Append));
        // Appending STOP completes the batch, and the server then answers it.
        f.write(encodeKvLines({"STOP"}));
    }
    auto r = waitForAnswer();
    ASSERT_TRUE(r);
    EXPECT_EQ(scanResult(*r).error, KvError::None) << r->join('|').toStdString();

    // The program dies mid-batch: the command file stays, no result comes.
    start("exit@connect");
    // The server ends with a nonzero code during this connect batch.
    ASSERT_TRUE(writeCommandFile(m_work, connectBatch("x", kConnect)));
    ASSERT_TRUE(m_proc->waitForFinished(fennaro::testing::patientMs(5000)));
    EXPECT_NE(m_proc->exitCode(), 0);
    EXPECT_TRUE(commandPending(m_work));
    // Removed by hand so the next case does not start with a pending batch.
    ASSERT_TRUE(QFile::remove(CommandsFileName(m_work)));

    // The command file goes without a result: the program sees no result (never the old one).
    ASSERT_TRUE(writeKvFileWhole(ResultsFileName(m_work), {"Connected 3"}));
    start("no-result@connect");
    ASSERT_TRUE(writeCommandFile(m_work, connectBatch("x", kConnect)));
    QElapsedTimer t;
    t.start();
    // Waits without failing on the limit; the two checks after the loop report the outcome.
    while (commandPending(m_work) && t.elapsed() < fennaro::testing::patientMs(10000))
        QThread::msleep(20);
    EXPECT_FALSE(commandPending(m_work));
    EXPECT_FALSE(readResultFile(m_work).has_value());
}
