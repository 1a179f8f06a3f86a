// What the terminal holds against what the PC changed: a value typed on the PC while the
// terminal's files are copied, or after an exchange that stopped in its write phase, is
// never overwritten by a value the terminal merely holds or already gave back. The real
// stand-in server, kvserver held or ended at the moment named, and the simulator.

#include "ExceptProcessor.h"
#include "ExchangeFixture.h"
#include "Guard.h"
#include "Patience.h"

#include <QScopeGuard>

using namespace exchange_e2e;

namespace {

// The value the terminal's file holds for a plot of a parameter, or NaN without one.
float fileValue(const TerminalSimulator& sim, const QString& trial, const QString& maaltid, int paramNr, int unit,
                int level)
{
    const auto file = sim.trial(trial).values[level];
    if (!file) return std::nanf("");
    for (const MaalValue& v : file->values)
        if (v.maaltid == maaltid && v.paramNr == paramNr && v.unit == unit) return v.value;
    return std::nanf("");
}

} // namespace

// bent's terminal got plot 101 = 10; at the next exchange eva types 20 over it while kvserver
// still copies the files. The terminal's file holds 10: the record of what it was given says
// so, and at the exchange after, with a new reading on another plot, 20 stays.
TEST_F(Exchange, AChangeTypedWhileTheFilesAreCopiedIsNeverOverwrittenByTheTerminalsOldValue)
{
    struct Case {
        const char* what;
        bool readingBefore; // a reading at the held exchange: the trial's files are built again then
    };
    const Case cases[] = {{"files not built again", false}, {"files built again", true}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) fresh();
        first = false;
        dbExec(QStringLiteral("UPDATE parcmaal SET VAERDI = 10 WHERE maalparm_id = 503 AND INTNR = 101"));
        QString message;
        ASSERT_TRUE(run({}, &message)) << message.toStdString();
        TerminalSimulator sim(m_drive);
        const int yield = paramNr(sim, kTrial501, LevelParcel, "B01", 75001);
        ASSERT_EQ(fileValue(sim, kTrial501, "B01", yield, 101, LevelParcel), 10.0f);
        if (c.readingBefore) sim.setValue(kTrial501, LevelParcel, "B01", yield, 102, 7.0f);

        bool typed = false;
        ASSERT_TRUE(run({}, &message, QStringLiteral("Ja"), [&](const QStringList& batch) {
            if (!isWriteBatch(batch) || typed) return;
            typed = true;
            fennaro::testing::SecondSession eva;
            ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
            ASSERT_EQ(eva.change(QStringLiteral("rdmMidasServer"), QStringLiteral("prvParcmaal"),
                                 {{QStringLiteral("pmaalparm_id"), 503}}, QStringLiteral("INTNR"), 101,
                                 QStringLiteral("VAERDI"), 20.0),
                      QString());
        })) << message.toStdString();
        ASSERT_TRUE(typed);
        EXPECT_DOUBLE_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 503 AND INTNR = 101").toDouble(), 20.0);
        // The terminal still holds the 10 it was given.
        ASSERT_EQ(fileValue(TerminalSimulator(m_drive), kTrial501, "B01", yield, 101, LevelParcel), 10.0f);

        TerminalSimulator(m_drive).setValue(kTrial501, LevelParcel, "B01", yield, 104, 8.0f);
        const int logId = lastLogId();
        ASSERT_TRUE(run({}, &message)) << message.toStdString();
        EXPECT_DOUBLE_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 503 AND INTNR = 101").toDouble(), 20.0);
        EXPECT_DOUBLE_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 503 AND INTNR = 104").toDouble(), 8.0);
        EXPECT_TRUE(logsSince(logId).contains(QStringLiteral("1 værdi gemt i forsøg 010052601, 001")))
            << logsSince(logId).toStdString();
        // And the terminal now holds eva's 20.
        EXPECT_EQ(fileValue(TerminalSimulator(m_drive), kTrial501, "B01", yield, 101, LevelParcel), 20.0f);
    }
}

// The terminal sends a reading and a note; kvserver ends while the write batch is pending, so
// the readings are stored and the terminal keeps its files. bent corrects the reading on the
// PC; the terminal adds one reading to the same parameter. At the next exchange only that new
// reading is taken: bent's correction stays, the note is not stored twice. By level.
TEST_F(Exchange, AfterAStopInTheWritePhaseWhatComesBackAgainChangesNothingValueByValue)
{
    struct Case {
        const char* what;
        int level;
        qint32 lsnnr;
        qint64 parm;
        const char* table;
        const char* unitColumn; // the unit's column, in the order the terminal numbers them
        int unit, newUnit;
    };
    const Case cases[] = {{"plot", LevelParcel, 75001, 503, "parcmaal", "INTNR", 106, 107},
                          {"treatment", LevelLed, 76004, 504, "ledmaal", nullptr, 2, 3}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) fresh();
        first = false;
        // The value row of a unit as the terminal numbers it (treatments in LF4..LF1 order).
        const auto rowOf = [&](int unit) {
            if (c.unitColumn)
                return db(QStringLiteral("SELECT id FROM %1 WHERE maalparm_id = %2 AND %3 = %4")
                              .arg(QLatin1String(c.table))
                              .arg(c.parm)
                              .arg(QLatin1String(c.unitColumn))
                              .arg(unit))
                    .toLongLong();
            return db(QStringLiteral("SELECT id FROM %1 WHERE maalparm_id = %2 ORDER BY LF4, LF3, LF2, LF1, id "
                                     "LIMIT 1 OFFSET %3")
                          .arg(QLatin1String(c.table))
                          .arg(c.parm)
                          .arg(unit - 1))
                .toLongLong();
        };
        const auto valueOf = [&](int unit) {
            return db(
                QStringLiteral("SELECT VAERDI FROM %1 WHERE id = %2").arg(QLatin1String(c.table)).arg(rowOf(unit)));
        };
        QString message;
        ASSERT_TRUE(run({}, &message, QStringLiteral("Nej"))) << message.toStdString();
        TerminalSimulator sim(m_drive);
        const int nr = paramNr(sim, kTrial501, c.level, "B01", c.lsnnr);
        sim.setValue(kTrial501, c.level, "B01", nr, c.unit, 9.0f);
        sim.setNote(kTrial501, c.level, "B01", nr, QStringLiteral("Vand i parcellen"));
        const int notes = db("SELECT count(*) FROM notater WHERE kardex_id = 501").toInt();

        EXPECT_FALSE(run(QStringLiteral("exit@write"), &message, QStringLiteral("Nej")));
        EXPECT_DOUBLE_EQ(valueOf(c.unit).toDouble(), 9.0);
        EXPECT_EQ(db("SELECT count(*) FROM notater WHERE kardex_id = 501").toInt(), notes + 1);

        fennaro::testing::SecondSession bent;
        ASSERT_TRUE(bent.signIn(m_server.port(), QStringLiteral("bent")));
        ASSERT_EQ(bent.change(QStringLiteral("rdmMidasServer"),
                              c.level == LevelParcel ? QStringLiteral("prvParcmaal") : QStringLiteral("prvLedmaal"),
                              {{QStringLiteral("pmaalparm_id"), c.parm}}, QStringLiteral("id"), rowOf(c.unit),
                              QStringLiteral("VAERDI"), 11.0),
                  QString());
        TerminalSimulator(m_drive).setValue(kTrial501, c.level, "B01", nr, c.newUnit, 3.0f);

        const int logId = lastLogId();
        ASSERT_TRUE(run({}, &message, QStringLiteral("Nej"))) << message.toStdString();
        EXPECT_DOUBLE_EQ(valueOf(c.unit).toDouble(), 11.0) << "bent's correction stays";
        EXPECT_DOUBLE_EQ(valueOf(c.newUnit).toDouble(), 3.0);
        EXPECT_EQ(db("SELECT count(*) FROM notater WHERE kardex_id = 501").toInt(), notes + 1);
        EXPECT_TRUE(logsSince(logId).contains(QStringLiteral("1 værdi gemt i forsøg 010052601, 001")))
            << logsSince(logId).toStdString();

        // Then nothing is offered again, and the terminal holds bent's value.
        ASSERT_TRUE(run({}, &message, QStringLiteral("Nej"))) << message.toStdString();
        EXPECT_TRUE(m_lastInFiles.isEmpty()) << m_lastInFiles.join(u' ').toStdString();
        EXPECT_DOUBLE_EQ(valueOf(c.unit).toDouble(), 11.0);
        EXPECT_EQ(fileValue(TerminalSimulator(m_drive), kTrial501, "B01", nr, c.unit, c.level), 11.0f);
    }
}

// A stop in the write phase says what became of the readings and of the terminal's files, in
// the person's language; with no readings it says only that the terminal keeps its files.
TEST_F(Exchange, AStopInTheWritePhaseSaysTheReadingsAreStoredAndTheTerminalKeepsItsFiles)
{
    struct Case {
        const char* language;
        bool reading;
        std::vector<const char*> keys; // the texts the message holds, after the stop itself
    };
    const Case cases[] = {
        {"da",
         true,
         {"string.msgKommunikationsFejl", "string.msgRegistreringerGemt", "string.msgTerminalBeholderFiler"}},
        {"da", false, {"string.msgKommunikationsFejl", "string.msgTerminalBeholderFiler"}},
        {"sv",
         true,
         {"string.msgKommunikationsFejl", "string.msgRegistreringerGemt", "string.msgTerminalBeholderFiler"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.reading ? " reading" : " none"));
        fresh();
        m_dm->setLanguageId(QLatin1String(c.language));
        LoadLanguageStringsFromDatabase(*m_dm);
        const std::map<QString, QString> own = texts(QLatin1String(c.language));
        QString message;
        ASSERT_TRUE(run({}, &message)) << message.toStdString();
        if (c.reading) {
            TerminalSimulator sim(m_drive);
            sim.setValue(kTrial501, LevelParcel, "B01", paramNr(sim, kTrial501, LevelParcel, "B01", 75001), 101, 55.5f);
        }
        EXPECT_FALSE(run(QStringLiteral("exit@write"), &message));
        QString expected;
        for (const char* key : c.keys) {
            ASSERT_TRUE(own.count(QLatin1String(key))) << key;
            expected += (expected.isEmpty() ? QString() : QStringLiteral("\n\n")) + own.at(QLatin1String(key));
        }
        EXPECT_EQ(message, expected);
        if (!c.reading) {
            EXPECT_FALSE(message.contains(own.at(QStringLiteral("string.msgRegistreringerGemt"))));
        }
    }
}

// The server gone in the middle of an exchange: the box says so in the person's words, never the
// connection's raw text, and the lost connection goes through the one door (the restart).
TEST_F(Exchange, TheServerGoneInTheMiddleOfAnExchangeIsToldInThePersonsWords)
{
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
    const auto unwire = qScopeGuard([] {
        setExceptionRouter({});
        ExceptHandling::reset();
    });
    m_dm->setLanguageId(QStringLiteral("da"));
    LoadLanguageStringsFromDatabase(*m_dm);
    const std::map<QString, QString> own = texts(QStringLiteral("da"));
    QString message;
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    TerminalSimulator sim(m_drive);
    sim.setValue(kTrial501, LevelParcel, "B01", paramNr(sim, kTrial501, LevelParcel, "B01", 75001), 101, 55.5f);
    m_prompt.asked.clear();
    EXPECT_FALSE(run({}, &message, QStringLiteral("Ja"), [&](const QStringList& batch) {
        if (batch.value(1).startsWith(QLatin1String("ReadAll"))) m_server.kill();
    }));
    EXPECT_EQ(message, own.at(QStringLiteral("string.msgUpdateDbFejl")) + QStringLiteral("\n\n") +
                           own.at(QStringLiteral("string.msgServerForbindelseTabt")));
    EXPECT_FALSE(message.contains(QStringLiteral("127.0.0.1"))) << message.toStdString();
    EXPECT_FALSE(message.contains(kEnglish)) << message.toStdString();
    // The one door: the program's own restart message.
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_TRUE(m_prompt.asked.last().text.startsWith(QStringLiteral("Forbindelsen til serveren er afbrudt.")))
        << m_prompt.asked.last().text.toStdString();
    EXPECT_TRUE(m_dm->RestartingPCVL());
}

// The server gone in the middle of an exchange in the window a person uses: the program's own
// restart message is the one box; the window says nothing on top of it, and its log still tells
// why the exchange stopped.
TEST_F(Exchange, TheServerGoneInTheExchangeWindowIsToldInOneMessage)
{
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
    const auto unwire = qScopeGuard([] {
        setExceptionRouter({});
        ExceptHandling::reset();
    });
    m_dm->setLanguageId(QStringLiteral("da"));
    LoadLanguageStringsFromDatabase(*m_dm);
    const std::map<QString, QString> own = texts(QStringLiteral("da"));
    QString message;
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    TerminalSimulator sim(m_drive);
    sim.setValue(kTrial501, LevelParcel, "B01", paramNr(sim, kTrial501, LevelParcel, "B01", 75001), 101, 55.5f);

    KvProcessChannel process(
        m_work, KvProcessChannel::defaultProgram(),
        QStringList{QStringLiteral("--drive"), m_drive, QStringLiteral("--idle-timeout"), QStringLiteral("20")});
    TfrmUpdateHT w(*m_ht, [&] {
        return std::make_unique<HeldChannel>(process, [&](const QStringList& batch) {
            if (batch.value(1).startsWith(QLatin1String("ReadAll"))) m_server.kill();
        });
    });
    w.settings.intervalMs = 20;
    w.settings.saetMpOk = QStringLiteral("Ja");
    w.settings.lastHtLanguageId = m_language;
    w.setTerminal(1, QStringLiteral("1 - Håndterminal Øst"));
    m_prompt.asked.clear();
    w.show();
    QElapsedTimer t;
    t.start();
    while (w.isVisible() && t.elapsed() < fennaro::testing::patientMs(60000))
        fennaro::testing::restForEvents();
    EXPECT_FALSE(w.isVisible()) << "the window closes by itself";
    EXPECT_FALSE(w.UpdateOK());
    EXPECT_TRUE(m_dm->RestartingPCVL());
    QStringList told;
    for (const auto& a : std::as_const(m_prompt.asked))
        told << a.text;
    ASSERT_EQ(told.size(), 1) << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("Forbindelsen til serveren er afbrudt."))) << told[0].toStdString();
    const QString master = w.findChild<QPlainTextEdit*>(QStringLiteral("memMaster"))->toPlainText();
    EXPECT_TRUE(master.contains(own.at(QStringLiteral("string.msgServerForbindelseTabt")))) << master.toStdString();
}
