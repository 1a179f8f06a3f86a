// What the terminal gives back as it was given changes nothing on the server; what it
// changed is stored as a value typed in the register; a file the terminal gives back that
// cannot be read whole holds its trial back, on screen, with every reading kept on the
// terminal; and a file goes from the terminal only in the exchange that sends it again.

#include "ExchangeFixture.h"

using namespace exchange_e2e;

namespace {

// A file on the terminal's drive, its folders matched as the communication program matches them.
QString onDrive(const QString& drive, const QString& folders, const QString& name)
{
    QDir dir(drive);
    for (const QString& part : folders.split(u'/', Qt::SkipEmptyParts)) {
        QString found = part;
        for (const QString& e : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (e.compare(part, Qt::CaseInsensitive) == 0) found = e;
        dir.setPath(dir.filePath(found));
    }
    return dir.filePath(name);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// The value the terminal holds for a unit of a parameter; nullopt when its file lacks it.
std::optional<float> heldValue(const TerminalSimulator& sim, int level, const QString& maaltid, int paramNr, int unit)
{
    const auto& file = sim.trial(kTrial501).values[level];
    if (!file) return std::nullopt;
    for (const MaalValue& v : file->values)
        if (v.maaltid == maaltid && v.paramNr == paramNr && v.unit == unit) return v.value;
    return std::nullopt;
}

} // namespace

// A value with more decimals than its parameter shows (12.5 where none are shown), and one with
// more digits than the terminal's numbers carry, go to the terminal and come back untouched with
// a reading beside them: both stay as stored. The reading is stored as the register stores a
// typed value. A value changed on the PC after an exchange reaches the terminal at the next one,
// and a terminal that gives back the value it was given does not undo that change.
TEST_F(Exchange, AValueTheTerminalDidNotChangeStaysAsStored)
{
    // Lodging (071001) shows no decimals; 502 is its parameter at A01 on trial 501.
    dbExec(QStringLiteral("UPDATE parcmaal SET VAERDI = 12.5 WHERE maalparm_id = 502 AND INTNR = 101"));
    dbExec(QStringLiteral("UPDATE parcmaal SET VAERDI = 12.3456789 WHERE maalparm_id = 502 AND INTNR = 102"));
    QString message;
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    TerminalSimulator sim(m_drive);
    const int lodging = paramNr(sim, kTrial501, LevelParcel, "A01", 71001);
    EXPECT_EQ(heldValue(sim, LevelParcel, "A01", lodging, 101), 12.5f);

    // A reading beside them, with more decimals than shown.
    sim.setValue(kTrial501, LevelParcel, "A01", lodging, 103, 42.5f);
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    EXPECT_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 502 AND INTNR = 101").toDouble(), 12.5);
    EXPECT_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 502 AND INTNR = 102").toDouble(), 12.3456789);
    EXPECT_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 502 AND INTNR = 103").toDouble(), 42.5);
    EXPECT_FALSE(m_lastMaster.contains(QStringLiteral("afrundet"))) << m_lastMaster.toStdString();

    // Changed in the register after the exchange: the next one sends it.
    dbExec(QStringLiteral("UPDATE parcmaal SET VAERDI = 33 WHERE maalparm_id = 502 AND INTNR = 104"));
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    EXPECT_FALSE(m_lastMaster.contains(QStringLiteral("Skabelon OK på HT for: 010052601, 001")))
        << m_lastMaster.toStdString();
    EXPECT_EQ(heldValue(TerminalSimulator(m_drive), LevelParcel, "A01", lodging, 104), 33.0f);

    // Changed again on the PC; the terminal gives the parameter back with another reading and the
    // 33 it was given: the PC's 44 stays, the reading is stored.
    dbExec(QStringLiteral("UPDATE parcmaal SET VAERDI = 44 WHERE maalparm_id = 502 AND INTNR = 104"));
    sim.setValue(kTrial501, LevelParcel, "A01", lodging, 105, 9.0f);
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    EXPECT_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 502 AND INTNR = 104").toDouble(), 44.0);
    EXPECT_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 502 AND INTNR = 105").toDouble(), 9.0);
    EXPECT_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 502 AND INTNR = 101").toDouble(), 12.5);
    EXPECT_EQ(heldValue(TerminalSimulator(m_drive), LevelParcel, "A01", lodging, 104), 44.0f);
}

// A file the terminal gives back that cannot be read whole (a values file cut through a record,
// a parameter file or a measurement-time file cut short, a parameter record whose level byte
// names no level, readings of a parameter the parameter file lacks) is no clean exchange: the window stays with the
// reason, the trial's files stay on the terminal as they are, and once mended the reading arrives.
TEST_F(Exchange, AFileThatCannotBeReadWholeHoldsItsTrialBackOnScreen)
{
    runWindow();
    struct Case {
        const char* what;
        const char* folder;
        std::function<QByteArray(const QByteArray&, int paramNr)> damage;
        const char* reason; // on screen
    };
    // The yield's record at B01 (plot level) in the parameter file.
    const auto yieldRecord = [](const QByteArray& mp, int nr) -> qsizetype {
        for (qsizetype at = 0; at + kMaalparmRecordSize <= mp.size(); at += kMaalparmRecordSize)
            if (mp.at(at) == 'B' && mp.at(at + 1) == 1 && mp.at(at + 2) == LevelParcel && mp.at(at + 3) == nr)
                return at;
        return -1;
    };
    const auto levelByte = [&](const QByteArray& mp, int nr) {
        QByteArray out = mp;
        if (const qsizetype at = yieldRecord(mp, nr); at >= 0) out[at + 2] = 3;
        return out;
    };
    const auto withoutRecord = [&](const QByteArray& mp, int nr) {
        QByteArray out = mp;
        if (const qsizetype at = yieldRecord(mp, nr); at >= 0) out.remove(at, kMaalparmRecordSize);
        return out;
    };
    const Case cases[] = {
        {"a values file cut through a record", "maal/parc", [](const QByteArray& b, int) { return b.chopped(4); },
         "I værdifilen er den sidste post afkortet"},
        {"a parameter file cut short", "mp", [](const QByteArray& b, int) { return b.chopped(5); },
         "I filen med måleparametre er den sidste post afkortet"},
        {"a measurement-time file cut short", "mt", [](const QByteArray& b, int) { return b.chopped(10); },
         "I filen med måletider er den sidste post afkortet"},
        {"a level byte that names no level", "mp", levelByte, "niveaukoden 3 er hverken forsøg (0), led (1)"},
        {"readings whose parameter the file lacks", "mp", withoutRecord,
         "værdierne af måletid B01, nr. 1 har ingen måleparameter i filen"},
    };
    int unit = 101;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalSimulator sim(m_drive);
        const int yield = paramNr(sim, kTrial501, LevelParcel, "B01", 75001);
        const float reading = float(unit - 87); // 14, 15, ...
        sim.setValue(kTrial501, LevelParcel, "B01", yield, unit, reading);
        const QString file = onDrive(m_drive, QLatin1String(c.folder), kTrial501);
        const QByteArray good = readBytes(file);
        ASSERT_FALSE(good.isEmpty()) << file.toStdString();
        const QByteArray bad = c.damage(good, yield);
        ASSERT_NE(bad, good);
        writeBytes(file, bad);
        const QByteArray values = readBytes(onDrive(m_drive, QStringLiteral("maal/parc"), kTrial501));

        runWindow();
        EXPECT_TRUE(m_lastWaited) << "the window closed by itself";
        EXPECT_TRUE(m_lastEnd.contains(QStringLiteral("1 forsøg holdt tilbage"))) << m_lastEnd.toStdString();
        EXPECT_TRUE(m_lastMemo.contains(QString::fromUtf8(c.reason))) << m_lastMemo.toStdString();
        EXPECT_TRUE(m_lastMemo.contains(QStringLiteral("Forsøg 010052601, 001: håndterminalens registreringer er "
                                                       "ikke overført")))
            << m_lastMemo.toStdString();
        EXPECT_TRUE(db(QStringLiteral("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 503 AND INTNR = %1").arg(unit))
                        .isNull());
        // The terminal keeps all of it, untouched.
        EXPECT_EQ(readBytes(file), bad);
        EXPECT_EQ(readBytes(onDrive(m_drive, QStringLiteral("maal/parc"), kTrial501)), values);

        // Mended on the terminal: the reading arrives.
        writeBytes(file, good);
        runWindow();
        EXPECT_FALSE(m_lastWaited) << m_lastEnd.toStdString();
        EXPECT_DOUBLE_EQ(
            db(QStringLiteral("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 503 AND INTNR = %1").arg(unit))
                .toDouble(),
            double(reading));
        ++unit;
    }
}

// A reading for a plot the trial does not have is named on screen and in the log; the rest of the
// file is taken over. One refusal is told in the singular.
TEST_F(Exchange, AReadingForAPlotTheTrialLacksIsNamed)
{
    runWindow();
    TerminalSimulator sim(m_drive);
    const int yield = paramNr(sim, kTrial501, LevelParcel, "B01", 75001);
    sim.setValue(kTrial501, LevelParcel, "B01", yield, 101, 55.5f);
    const QString file = onDrive(m_drive, QStringLiteral("maal/parc"), kTrial501);
    MaalFile values = decodeMaalFile(readBytes(file));
    values.values.append({QStringLiteral("B01"), yield, 999, 5.0f});
    writeBytes(file, encodeMaalFile(values));
    sim.resend(kTrial501);
    const int logId = lastLogId();

    runWindow();
    EXPECT_TRUE(m_lastWaited);
    EXPECT_EQ(m_lastEnd, QStringLiteral("Håndterminalen er opdateret, men ikke alt kom med: 1 registrering afvist, 0 "
                                        "forsøg holdt tilbage - se loggen"));
    const QString named = QStringLiteral("075001 Kerneudbytte, hkg/ha (B01): Intnr: 999, værdien 5 er ikke gemt: "
                                         "forsøget har ikke dette nummer");
    EXPECT_TRUE(m_lastMemo.contains(named)) << m_lastMemo.toStdString();
    EXPECT_TRUE(logsSince(logId).contains(named));
    EXPECT_DOUBLE_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 503 AND INTNR = 101").toDouble(), 55.5);
}

// The terminal offers its files again at exchange after exchange (as it does until they are
// deleted or replaced): every time it ends with the trial's value files, treatment-level file and
// plan text file, as the PC built them.
TEST_F(Exchange, ATerminalOfferingItsFilesAgainKeepsThemEveryTime)
{
    QString message;
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    const auto held = [&] {
        const kvserver::SimTrial t = TerminalSimulator(m_drive).trial(kTrial501);
        QStringList out;
        for (int level : {int(LevelForsoeg), int(LevelLed), int(LevelParcel)})
            if (t.values[level]) out << QString::number(level);
        if (!t.sup.isEmpty()) out << QStringLiteral("sup");
        if (!t.mp.isEmpty()) out << QStringLiteral("mp");
        return out;
    };
    const QStringList sent = held();
    for (const char* kind : {"2", "sup", "mp"})
        ASSERT_TRUE(sent.contains(QLatin1String(kind))) << kind;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        TerminalSimulator(m_drive).resend(kTrial501);
        ASSERT_TRUE(run({}, &message)) << message.toStdString();
        EXPECT_FALSE(m_lastInFiles.isEmpty());
        EXPECT_EQ(held(), sent);
    }
}

// Norm 07 as the terminal gets it: a parameter without a standard measuring area, a minimum or a
// maximum has none (-1), not 0.
TEST_F(Exchange, AMissingLimitOrAreaGoesToTheTerminalAsNone)
{
    dbExec(QStringLiteral("UPDATE norm07_common SET max = NULL, min = NULL WHERE lsnnr = '076004'"));
    QString message;
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    std::map<qint32, Norm07Record> byCode;
    for (const Norm07Record& r : TerminalSimulator(m_drive).norm07())
        byCode[r.lsnnr] = r;
    for (const qint32 code : {71001, 71002, 76004}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(byCode.count(code));
        EXPECT_EQ(byCode.at(code).stdflad, -1);
    }
    EXPECT_EQ(byCode.at(76004).max, -1);
    EXPECT_EQ(byCode.at(76004).min, -1);
    EXPECT_EQ(byCode.at(71001).max, 100);
    EXPECT_EQ(byCode.at(71001).min, 0);
    EXPECT_EQ(byCode.at(75001).stdflad, 15);
}
