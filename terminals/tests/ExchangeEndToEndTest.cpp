// Whole exchanges with a terminal: the stand-in server, the communication
// program kvserver and the terminal simulator on a folder standing for the
// terminal's drive. What the simulator registers must reach the server exactly,
// once, however often the terminal sends it.

#include "ExchangeFixture.h"
#include "Patience.h"
#include <optional>

using namespace exchange_e2e;

TEST_F(Exchange, TheServerHoldsExactlyWhatTheTerminalRegisteredAndNothingTwice)
{
    // 1. The terminal gets its trials, their files and the whole norm tables.
    QString message;
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    TerminalSimulator sim(m_drive);
    const QStringList names = sim.trialNames();
    ASSERT_TRUE(names.contains(kTrial501, Qt::CaseInsensitive)) << names.join(u' ').toStdString();
    ASSERT_TRUE(names.contains(kTrial502, Qt::CaseInsensitive));
    EXPECT_EQ(sim.basicData().size(), 2);
    // Every parameter but the samples (group 9).
    EXPECT_EQ(sim.norm07().size(), db("SELECT count(*) FROM reg_norm WHERE norm = '07' AND grp <> 9").toInt());
    EXPECT_EQ(sim.norm08().size(), 4); // every numeric stage of every scale
    EXPECT_EQ(sim.norm13().size(), db("SELECT count(*) FROM reg_norm WHERE norm = '13'").toInt()); // the whole table
    const auto t = sim.trial(kTrial501);
    EXPECT_EQ(t.led.size(), 4);
    EXPECT_EQ(t.parc.size(), 12);
    ASSERT_EQ(t.mp.size(), 5);
    ASSERT_TRUE(t.values[LevelParcel].has_value()); // unfinished plot parameters carry the PC's values
    EXPECT_FALSE(db("SELECT lastupdatepc FROM terminaler WHERE id = 1").isNull());

    // 2. Registrations on the terminal.
    const int yield = paramNr(sim, kTrial501, LevelParcel, "B01", 75001);
    const int protein = paramNr(sim, kTrial501, LevelLed, "B01", 76004);
    const int heading = paramNr(sim, kTrial501, LevelForsoeg, "A01", 71002);
    const int lodging = paramNr(sim, kTrial501, LevelParcel, "A01", 71001);
    sim.setValue(kTrial501, LevelParcel, "B01", yield, 101, 55.5f);
    sim.setValue(kTrial501, LevelParcel, "B01", yield, 102, 61.2f);
    sim.finishParameter(kTrial501, LevelParcel, "B01", yield);
    sim.setValue(kTrial501, LevelLed, "B01", protein, 1, 11.5f);
    sim.setValue(kTrial501, LevelLed, "B01", protein, 3, 12.25f);
    sim.setValue(kTrial501, LevelForsoeg, "A01", heading, 1, float(HtGetDate(QDate(2026, 6, 10))));
    // A note on the parameter that has the plan's text, not finished on the terminal.
    sim.setNote(kTrial501, LevelParcel, "A01", lodging, QStringLiteral("Lejesæd i blok 2"));
    (void)lodging;
    sim.addMeasurementTime(kTrial501, "C01", QStringLiteral("Efter høst"));
    const int straw = sim.addParameter(kTrial501, "C01", LevelParcel, 76004);
    sim.setValue(kTrial501, LevelParcel, "C01", straw, 101, 9.5f);

    // 3. The exchange updates the server, then fails copying: the terminal keeps its files.
    ASSERT_FALSE(run(QStringLiteral("error:7@write"), &message));
    EXPECT_TRUE(message.endsWith(QLatin1String(" 7"))) << message.toStdString();
    EXPECT_DOUBLE_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 503 AND INTNR = 101").toDouble(), 55.5);
    // The log says what came back and where it went: trial, time, parameter and count.
    EXPECT_TRUE(db("SELECT logtxt FROM masterlog WHERE type = '2' ORDER BY id DESC")
                    .toString()
                    .contains(QStringLiteral("værdier gemt i forsøg 010052601, 001")));
    const QString detail = db("SELECT d.logtxt FROM detaillog d JOIN masterlog m ON m.id = d.masterlog_id WHERE "
                              "d.kardex_id = 501 AND m.type = '2' ORDER BY d.id DESC")
                               .toString();
    EXPECT_TRUE(
        detail.contains(QStringLiteral("075001 Kerneudbytte, hkg/ha (B01): 2 værdier gemt i forsøg 010052601, 001")))
        << detail.toStdString();
    // A correction on the PC before the terminal sends the same files again.
    dbExec(QStringLiteral("UPDATE parcmaal SET VAERDI = 56 WHERE maalparm_id = 503 AND INTNR = 101"));

    // 4. The same registrations again, then nothing new: each is on the server once.
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    EXPECT_TRUE(m_lastInFiles.isEmpty()) << m_lastInFiles.join(u' ').toStdString();

    EXPECT_DOUBLE_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 503 AND INTNR = 101").toDouble(), 56.0);
    EXPECT_DOUBLE_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 503 AND INTNR = 102").toDouble(), 61.2);
    EXPECT_EQ(db("SELECT count(*) FROM parcmaal WHERE maalparm_id = 503 AND VAERDI IS NOT NULL").toInt(), 2);
    EXPECT_EQ(db("SELECT MP_OK || UDFOERT || HT_STATUS FROM maalparm WHERE id = 503").toString(), "JaJa1");
    // Treatment values by their key: the first and third treatment in LF4..LF1 order.
    EXPECT_DOUBLE_EQ(db("SELECT VAERDI FROM ledmaal WHERE maalparm_id = 504 AND LF1 = 1").toDouble(), 11.5);
    EXPECT_DOUBLE_EQ(db("SELECT VAERDI FROM ledmaal WHERE maalparm_id = 504 AND LF1 = 3").toDouble(), 12.25);
    EXPECT_EQ(db("SELECT count(*) FROM ledmaal WHERE maalparm_id = 504 AND VAERDI IS NOT NULL").toInt(), 2);
    EXPECT_EQ(db("SELECT VAERDI FROM forsmaal WHERE maalparm_id = 501").toLongLong(),
              serverDayFromDate(QDate(2026, 6, 10)));
    // The terminal's own note text, once.
    EXPECT_EQ(db("SELECT count(*) FROM notater WHERE kardex_id = 501").toInt(), 1);
    EXPECT_EQ(db("SELECT l.notat FROM notater n JOIN notater_language l ON l.notater_id = n.id WHERE n.kardex_id = "
                 "501 AND l.languageid = 'da'")
                  .toString(),
              QStringLiteral("Lejesæd i blok 2"));
    // The measurement time made on the terminal, with its parameter and value, once.
    EXPECT_EQ(db("SELECT count(*) FROM maaltid WHERE kardex_id = 501").toInt(), 3);
    EXPECT_EQ(db("SELECT count(*) FROM maalparm WHERE kardex_id = 501").toInt(), 6);
    EXPECT_DOUBLE_EQ(db("SELECT v.VAERDI FROM parcmaal v JOIN maalparm p ON p.id = v.maalparm_id JOIN maaltid m ON "
                        "m.id = p.maaltid_id WHERE m.kardex_id = 501 AND m.MAALTID = 'C01' AND v.INTNR = 101")
                         .toDouble(),
                     9.5);
    // Nothing else changed: the other trial and the approved parameter.
    EXPECT_EQ(db("SELECT count(*) FROM parcmaal WHERE maalparm_id = 506 AND VAERDI IS NOT NULL").toInt(), 0);
    EXPECT_EQ(db("SELECT count(*) FROM parcmaal WHERE maalparm_id = 505 AND VAERDI IS NOT NULL").toInt(), 12);
    // Sent again, data already taken over is not asked about, though its parameter is now approved.
    EXPECT_TRUE(m_prompts.asked.isEmpty()) << m_prompts.asked.join(u'|').toStdString();
}

// The window a person uses: shown for the confirmed terminal, it starts by itself,
// shows the states, the logs and the progress, and closes by itself when the
// exchange ends, its result the last line of the log; a refusal is told once.
TEST_F(Exchange, TheWindowStartsWhenShownAndClosesByItself)
{
    struct Case {
        const char* program; // empty: the communication program beside the tests
        bool ok;
        const char* result;
    };
    const QString missing = m_dir.filePath(QStringLiteral("nowhere/kvserver"));
    const Case cases[] = {{"", true, "Håndterminalen er opdateret"}, {"missing", false, "Kan ikke starte \""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const QString program = *c.program ? missing : KvProcessChannel::defaultProgram();
        TfrmUpdateHT w(*m_ht, [&] {
            return std::make_unique<KvProcessChannel>(m_work, program,
                                                      QStringList{QStringLiteral("--drive"), m_drive,
                                                                  QStringLiteral("--idle-timeout"),
                                                                  QStringLiteral("20")});
        });
        w.settings.intervalMs = 20;
        w.setTerminal(1, QStringLiteral("1 - Håndterminal Øst"));
        EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("edTerminal"))->text(), u"1 - Håndterminal Øst");
        EXPECT_EQ(w.findChild<QPushButton*>(QStringLiteral("btnStart")), nullptr) << "nobody has to click Start";
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Opdaterer håndterminal"));
        m_prompt.asked.clear();
        w.show();
        QElapsedTimer t;
        t.start();
        while (w.isVisible() && t.elapsed() < fennaro::testing::patientMs(60000))
            fennaro::testing::restForEvents();
        EXPECT_FALSE(w.isVisible()) << "the window closes by itself";
        if (c.ok && qEnvironmentVariableIsSet("FENNARO_SCREENSHOT"))
            w.grab().save(qEnvironmentVariable("FENNARO_SCREENSHOT"));
        EXPECT_TRUE(w.termupdated());
        EXPECT_EQ(w.UpdateOK(), c.ok);
        EXPECT_EQ(w.result(), c.ok ? QDialog::Accepted : QDialog::Rejected);
        const QString master = w.findChild<QPlainTextEdit*>(QStringLiteral("memMaster"))->toPlainText();
        EXPECT_TRUE(master.trimmed().section(u'\n', -1).startsWith(QString::fromUtf8(c.result)))
            << master.toStdString();
        // Stored with the exchange logs.
        EXPECT_TRUE(
            db("SELECT logtxt FROM masterlog ORDER BY id DESC").toString().contains(QString::fromUtf8(c.result)));
        if (c.ok) {
            EXPECT_TRUE(master.contains(QStringLiteral("Grundoplysninger --> 010052601, 001")));
            EXPECT_TRUE(m_prompt.asked.isEmpty()) << "no box on top of a success";
        } else {
            // The program's path and the platform's return value, told once.
            ASSERT_EQ(m_prompt.asked.size(), 1);
            EXPECT_TRUE(m_prompt.asked.first().text.contains(
                QRegularExpression(QStringLiteral("^Kan ikke starte \"%1\". Fejlkode [0-9]+$")
                                       .arg(QRegularExpression::escape(QDir::toNativeSeparators(missing))))))
                << m_prompt.asked.first().text.toStdString();
        }
    }
}

// An exchange that refused a value or held a trial's registrations back on the terminal does
// not look like a whole success: its end says so in one line above its log and the window
// waits until the person closes it; a whole success closes by itself.
TEST_F(Exchange, AnExchangeThatLeftSomethingBehindSaysSoAndWaits)
{
    runWindow();
    EXPECT_FALSE(m_lastWaited);
    EXPECT_EQ(m_lastEnd, QStringLiteral("Håndterminalen er opdateret"));

    struct Case {
        const char* what;
        std::function<void(TerminalSimulator&)> onTerminal;
        const char* end;
        const char* told; // in the window's log and in the stored logs it offers
    };
    const Case cases[] = {
        {"a value outside its limits",
         [&](TerminalSimulator& sim) {
             const int lodging = paramNr(sim, kTrial501, LevelParcel, "A01", 71001); // 0 to 100
             sim.setValue(kTrial501, LevelParcel, "A01", lodging, 101, 250.0f);
             sim.setValue(kTrial501, LevelParcel, "A01", lodging, 102, 50.0f);
         },
         "Håndterminalen er opdateret, men ikke alt kom med: 1 registrering afvist, 0 forsøg holdt tilbage - se "
         "loggen",
         "1 værdi fra håndterminalen er ikke gemt i forsøg 010052601, 001"},
        {"a trial taken off with readings",
         [&](TerminalSimulator& sim) {
             const int yield = paramNr(sim, kTrial501, LevelParcel, "B01", 75001);
             sim.setValue(kTrial501, LevelParcel, "B01", yield, 101, 55.5f);
             move501(false);
         },
         "Håndterminalen er opdateret, men ikke alt kom med: 0 registreringer afvist, 1 forsøg holdt tilbage - se "
         "loggen",
         "Forsøg 010052601, 001 er ikke på håndterminal 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalSimulator sim(m_drive);
        c.onTerminal(sim);
        runWindow();
        EXPECT_TRUE(m_lastWaited) << "the window waits for the person";
        EXPECT_EQ(m_lastEnd, QString::fromUtf8(c.end));
        EXPECT_TRUE(m_lastMemo.contains(QString::fromUtf8(c.told))) << m_lastMemo.toStdString();
        EXPECT_TRUE(m_lastLogShown.contains(QString::fromUtf8(c.told))) << m_lastLogShown.toStdString();
        // The same line ends the stored log.
        EXPECT_TRUE(db("SELECT logtxt FROM masterlog ORDER BY id DESC").toString().trimmed().endsWith(m_lastEnd));
    }
    EXPECT_DOUBLE_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 502 AND INTNR = 102").toDouble(), 50.0);
}

// The approval question is the program's prompt (it fits the screen and keeps the keyboard);
// its three answers are told apart, and Escape keeps the PC's data.
TEST_F(Exchange, TheApprovalQuestionIsAskedThroughThePrompt)
{
    TfrmUpdateHT w(*m_ht, [] { return std::unique_ptr<IKvChannel>(); });
    IHtPrompts& prompts = w;
    const struct {
        PromptButton answer;
        IHtPrompts::Keep kept;
    } cases[] = {{PromptButton::Yes, IHtPrompts::Keep::Yes},
                 {PromptButton::No, IHtPrompts::Keep::No},
                 {PromptButton::YesToAll, IHtPrompts::Keep::All}};
    for (const auto& c : cases) {
        m_prompt.asked.clear();
        m_prompt.answers.enqueue(c.answer);
        EXPECT_EQ(prompts.askKeepPcData(QStringLiteral("Vil du beholde dataene på PC ?")), c.kept) << int(c.answer);
        ASSERT_EQ(m_prompt.asked.size(), 1);
        EXPECT_EQ(m_prompt.asked.first().kind, PromptKind::Confirmation);
        EXPECT_EQ(m_prompt.asked.first().text, QStringLiteral("Vil du beholde dataene på PC ?"));
    }
    // Escape or closing the question keeps the PC's approved data.
    ASSERT_FALSE(m_prompt.escapes.isEmpty());
    EXPECT_EQ(m_prompt.escapes.last(), PromptButton::Yes);
}

// A new terminal: the communication program's own terminal folder does not exist
// before the first exchange, which works all the same.
TEST_F(Exchange, TheFirstExchangeWithANewTerminalWorks)
{
    const QString fresh = m_dir.filePath(QStringLiteral("fresh"));
    ASSERT_TRUE(QDir().mkpath(fresh));
    KvProcessChannel channel(fresh, KvProcessChannel::defaultProgram(),
                             {QStringLiteral("--idle-timeout"), QStringLiteral("20")});
    HtExchangeSettings s;
    s.termId = 1;
    s.intervalMs = 20;
    HtExchange ex(s, channel, *m_ht, m_prompts);
    bool done = false, ok = false;
    QString message;
    QObject::connect(&ex, &HtExchange::finished, [&](bool o, const QString& m) {
        done = true;
        ok = o;
        message = m;
    });
    ex.start();
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < fennaro::testing::patientMs(60000))
        fennaro::testing::restForEvents();
    EXPECT_TRUE(ok) << message.toStdString();
    EXPECT_EQ(TerminalSimulator(fresh + QStringLiteral("/terminal")).basicData().size(), 2);
}

// A value that does not fit the terminal's files refuses its own trial only, with a
// line naming the trial and the field; the others are built and sent, and the
// refused trial is sent again next time.
TEST_F(Exchange, OneBadTrialIsRefusedAndTheOthersAreSent)
{
    dbExec(QStringLiteral("UPDATE kardex SET LBNR = '40000' WHERE id = 502"));
    QString message;
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    TerminalSimulator sim(m_drive);
    EXPECT_TRUE(sim.trialNames().contains(kTrial501, Qt::CaseInsensitive));
    ASSERT_EQ(sim.basicData().size(), 1);
    EXPECT_EQ(sim.basicData().first().plannr, 10052601);
    EXPECT_TRUE(m_lastMaster.contains(QStringLiteral("Forsøg 010062601, 40000 sendes ikke til håndterminalen:")))
        << m_lastMaster.toStdString();
    // The field by its name, in the person's language.
    EXPECT_TRUE(m_lastMaster.contains(
        QStringLiteral("sendes ikke til håndterminalen: løbenummeret \"40000\" kan ikke sendes til en håndterminal")))
        << m_lastMaster.toStdString();
    EXPECT_FALSE(m_lastMaster.contains(kEnglish)) << m_lastMaster.toStdString();
    EXPECT_EQ(db("SELECT present FROM forsoeg_terminal WHERE terminal_id = 1 AND kardex_id = 502").toInt(), 0);
    EXPECT_EQ(db("SELECT present FROM forsoeg_terminal WHERE terminal_id = 1 AND kardex_id = 501").toInt(), 1);
    // The terminal's time in whole seconds.
    EXPECT_TRUE(db("SELECT lastupdatepc FROM terminaler WHERE id = 1").toString().endsWith(u".000"));

    dbExec(QStringLiteral("UPDATE kardex SET LBNR = '002' WHERE id = 502"));
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    EXPECT_EQ(TerminalSimulator(m_drive).basicData().size(), 2);
    EXPECT_TRUE(m_lastMaster.contains(QStringLiteral("Udlæser skabelon til: 010062601, 002")))
        << m_lastMaster.toStdString();
}

// The server takes a terminal's registrations only for a trial the terminal holds,
// once however often they come (a parameter without a code, a time code with
// trailing blanks), keeps a note within its column, and writes a detail log only
// for a trial the user can see.
TEST_F(Exchange, TheServerChecksWhatATerminalUploads)
{
    const auto payload = [](const QString& code, const QString& lsnnr, const QString& note) {
        QJsonObject p{{QStringLiteral("niveau"), QStringLiteral("P")},
                      {QStringLiteral("lsnnr"), lsnnr},
                      {QStringLiteral("hasValues"), true},
                      {QStringLiteral("units"), 0},
                      {QStringLiteral("fields"), QJsonObject{{QStringLiteral("maal_nr"), 1},
                                                             {QStringLiteral("stadium"), QString()},
                                                             {QStringLiteral("suptxt"), QString()},
                                                             {QStringLiteral("ht_status"), 1},
                                                             {QStringLiteral("mp_ok"), QStringLiteral("Nej")}}},
                      {QStringLiteral("values"), QJsonArray{QJsonArray{101, 7.5}}}};
        if (!note.isEmpty())
            p.insert(QStringLiteral("note"),
                     QJsonObject{{QStringLiteral("title"), QStringLiteral("Note")}, {QStringLiteral("text"), note}});
        return QJsonDocument(QJsonObject{{QStringLiteral("times"),
                                          QJsonArray{QJsonObject{{QStringLiteral("maaltid"), code},
                                                                 {QStringLiteral("mtbetnr"), QString()},
                                                                 {QStringLiteral("params"), QJsonArray{p}}}}}})
            .toJson(QJsonDocument::Compact);
    };
    // Trial 6 is of the unit and writable, but not on terminal 1: refused whole, by its number.
    const int before6 = db("SELECT count(*) FROM maalparm WHERE kardex_id = 6").toInt();
    const QJsonObject refused =
        QJsonDocument::fromJson(m_ht->updateTrial(1, 6, payload(u"A9"_qs, u"075001"_qs, {}))).object();
    const QString plan6 = db("SELECT PLANNR || ', ' || LBNR FROM kardex WHERE id = 6").toString();
    EXPECT_TRUE(refused.value(u"refused"_qs)
                    .toString()
                    .startsWith(QStringLiteral("Forsøg %1 er ikke på håndterminal 1.").arg(plan6)))
        << refused.value(u"refused"_qs).toString().toStdString();
    EXPECT_EQ(db("SELECT count(*) FROM maalparm WHERE kardex_id = 6").toInt(), before6);

    const QString longNote(5000, u'x');
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        m_ht->updateTrial(1, 501, payload(u"A9 "_qs, QString(), {}));
        const QJsonObject reply =
            QJsonDocument::fromJson(m_ht->updateTrial(1, 501, payload(u"A9 "_qs, u"075001"_qs, longNote))).object();
        if (i == 0) {
            const QJsonObject p = reply.value(u"params"_qs).toArray().first().toObject();
            EXPECT_EQ(p.value(u"noteCut"_qs).toInt(), 5000);
            EXPECT_EQ(p.value(u"written"_qs).toInt(), 1);
        }
    }
    EXPECT_EQ(db("SELECT group_concat(MAALTID) FROM maaltid WHERE kardex_id = 501 AND MAALTID NOT IN ('A01', "
                 "'B01')")
                  .toString(),
              u"A9");
    EXPECT_EQ(db("SELECT count(*) FROM maalparm WHERE kardex_id = 501 AND coalesce(LSNNR, '') = ''").toInt(), 0);
    EXPECT_EQ(db("SELECT count(*) FROM maalparm p JOIN maaltid m ON m.id = p.maaltid_id WHERE m.kardex_id = 501 AND "
                 "m.MAALTID = 'A9'")
                  .toInt(),
              1);
    EXPECT_EQ(db("SELECT count(*) FROM notater WHERE kardex_id = 501").toInt(), 1);
    EXPECT_EQ(db("SELECT max(length(notat)) FROM notater_language l JOIN notater n ON n.id = l.notater_id WHERE "
                 "n.kardex_id = 501")
                  .toInt(),
              1000);

    // Detail logs: a trial of another unit is refused, one of the user's is written.
    const int logs501 = db("SELECT count(*) FROM detaillog WHERE kardex_id = 501").toInt();
    const int log = m_ht->addMasterLog();
    EXPECT_THROW(m_ht->writeDetailLog(log, 7, u"2"_qs, u"x"_qs), remote::DatabaseError);
    EXPECT_EQ(db("SELECT count(*) FROM detaillog WHERE kardex_id = 7").toInt(), 0);
    m_ht->writeDetailLog(log, 501, u"2"_qs, u"ok"_qs);
    EXPECT_EQ(db("SELECT count(*) FROM detaillog WHERE kardex_id = 501").toInt(), logs501 + 1);
}

// A plot read twice in one upload keeps its later reading, each reading counted as written,
// and the plot beside it keeps its own.
TEST_F(Exchange, APlotReadTwiceInOneUploadKeepsItsLaterReading)
{
    const int other = db("SELECT min(INTNR) FROM design WHERE kardex_id = 501 AND INTNR > 101").toInt();
    ASSERT_GT(other, 101);
    const QJsonObject p{
        {QStringLiteral("niveau"), QStringLiteral("P")},
        {QStringLiteral("lsnnr"), QStringLiteral("075001")},
        {QStringLiteral("hasValues"), true},
        {QStringLiteral("units"), 0},
        {QStringLiteral("fields"), QJsonObject{{QStringLiteral("maal_nr"), 1},
                                               {QStringLiteral("stadium"), QString()},
                                               {QStringLiteral("suptxt"), QString()},
                                               {QStringLiteral("ht_status"), 1},
                                               {QStringLiteral("mp_ok"), QStringLiteral("Nej")}}},
        {QStringLiteral("values"), QJsonArray{QJsonArray{101, 7.5}, QJsonArray{other, 3.125}, QJsonArray{101, 8.25}}}};
    const QByteArray payload =
        QJsonDocument(QJsonObject{{QStringLiteral("times"),
                                   QJsonArray{QJsonObject{{QStringLiteral("maaltid"), QStringLiteral("A7")},
                                                          {QStringLiteral("mtbetnr"), QString()},
                                                          {QStringLiteral("params"), QJsonArray{p}}}}}})
            .toJson(QJsonDocument::Compact);
    const QJsonObject reply = QJsonDocument::fromJson(m_ht->updateTrial(1, 501, payload)).object();
    const QJsonObject parm = reply.value(u"params"_qs).toArray().first().toObject();
    EXPECT_EQ(parm.value(u"state"_qs).toString(), u"written");
    EXPECT_EQ(parm.value(u"written"_qs).toInt(), 3);
    const auto stored = [this](int plot) {
        return db(QStringLiteral("SELECT v.VAERDI FROM parcmaal v JOIN maalparm p ON p.id = v.maalparm_id JOIN maaltid "
                                 "m ON m.id = p.maaltid_id WHERE m.kardex_id = 501 AND m.MAALTID = 'A7' AND "
                                 "p.LSNNR = '075001' AND v.INTNR = %1")
                      .arg(plot));
    };
    EXPECT_EQ(stored(101), QVariant(8.25));
    EXPECT_EQ(stored(other), QVariant(3.125));
}

// A plot or treatment read twice in one upload whose later reading is what the terminal was
// given (or, not given, what is stored) keeps what it holds: the earlier reading is not stored,
// and a value typed on the PC since the terminal was given its files stays. The unit beside it
// keeps its own reading.
TEST_F(Exchange, ALaterReadingAsItWasGivenUndoesTheEarlierReadingOfItsUnit)
{
    struct Level {
        const char* level;
        const char* table;
        int parm;
        const char* lsnnr;
        const char* unitColumn; // the unit as the terminal numbers it
        int unit, other, units;
    };
    struct Case {
        const char* what;
        std::optional<double> given; // what the terminal was given of the unit
        double stored;               // the unit's value on the server when the terminal comes back
    };
    const int plot = 101;
    const int otherPlot = db("SELECT min(INTNR) FROM parcmaal WHERE maalparm_id = 503 AND INTNR > 101").toInt();
    ASSERT_GT(otherPlot, plot);
    const Level levels[] = {{"P", "parcmaal", 503, "075001", "INTNR", plot, otherPlot, 0},
                            {"L", "ledmaal", 504, "076004", "LF1", 2, 1, 4}};
    const Case cases[] = {{"not given, stored 10", std::nullopt, 10.0}, {"given 10, typed 20 since", 10.0, 20.0}};
    for (const Level& l : levels) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(l.level) + ", " + c.what);
            const auto valueOf = [&](int unit) {
                return db(QStringLiteral("SELECT VAERDI FROM %1 WHERE maalparm_id = %2 AND %3 = %4")
                              .arg(QLatin1String(l.table))
                              .arg(l.parm)
                              .arg(QLatin1String(l.unitColumn))
                              .arg(unit));
            };
            dbExec(QStringLiteral("DELETE FROM ht_sent WHERE maalparm_id = %1").arg(l.parm));
            dbExec(QStringLiteral("DELETE FROM ht_applied WHERE maalparm_id = %1").arg(l.parm));
            dbExec(QStringLiteral("UPDATE %1 SET VAERDI = NULL WHERE maalparm_id = %2")
                       .arg(QLatin1String(l.table))
                       .arg(l.parm));
            dbExec(QStringLiteral("UPDATE %1 SET VAERDI = %2 WHERE maalparm_id = %3 AND %4 = %5")
                       .arg(QLatin1String(l.table))
                       .arg(c.stored)
                       .arg(l.parm)
                       .arg(QLatin1String(l.unitColumn))
                       .arg(l.unit));
            if (c.given)
                dbExec(QStringLiteral("INSERT INTO ht_sent (terminal_id, kardex_id, maalparm_id, niveau, row_id, "
                                      "vaerdi) SELECT 1, 501, %1, '%2', id, %3 FROM %4 WHERE maalparm_id = %1 AND "
                                      "%5 = %6")
                           .arg(l.parm)
                           .arg(QLatin1String(l.level))
                           .arg(*c.given)
                           .arg(QLatin1String(l.table))
                           .arg(QLatin1String(l.unitColumn))
                           .arg(l.unit));
            const double back = c.given.value_or(c.stored);
            const QJsonObject p{
                {QStringLiteral("niveau"), QLatin1String(l.level)},
                {QStringLiteral("lsnnr"), QLatin1String(l.lsnnr)},
                {QStringLiteral("hasValues"), true},
                {QStringLiteral("units"), l.units},
                {QStringLiteral("fields"), QJsonObject{{QStringLiteral("maal_nr"), 1},
                                                       {QStringLiteral("stadium"), QString()},
                                                       {QStringLiteral("suptxt"), QString()},
                                                       {QStringLiteral("ht_status"), 1},
                                                       {QStringLiteral("mp_ok"), QStringLiteral("Nej")}}},
                {QStringLiteral("values"),
                 QJsonArray{QJsonArray{l.unit, 7.5}, QJsonArray{l.other, 3.125}, QJsonArray{l.unit, back}}}};
            const QByteArray payload =
                QJsonDocument(QJsonObject{{QStringLiteral("times"),
                                           QJsonArray{QJsonObject{{QStringLiteral("maaltid"), QStringLiteral("B01")},
                                                                  {QStringLiteral("mtbetnr"), QString()},
                                                                  {QStringLiteral("params"), QJsonArray{p}}}}}})
                    .toJson(QJsonDocument::Compact);
            const QJsonObject reply = QJsonDocument::fromJson(m_ht->updateTrial(1, 501, payload)).object();
            const QJsonObject parm = reply.value(u"params"_qs).toArray().first().toObject();
            EXPECT_EQ(parm.value(u"state"_qs).toString(), u"written");
            EXPECT_EQ(parm.value(u"written"_qs).toInt(), 1);
            EXPECT_EQ(valueOf(l.unit), QVariant(c.stored));
            EXPECT_EQ(valueOf(l.other), QVariant(3.125));
        }
    }
}

// A date that is no date: a measurement time with one is refused in the answer, with
// the reason in the person's language, and nothing is made for it; a parameter with one
// is refused alone. A time with a good date is made with it.
TEST_F(Exchange, ADateThatIsNoDateIsRefusedInTheAnswerAndNothingIsMadeForIt)
{
    const auto param = [](const QString& lsnnr, const QJsonValue& date) {
        return QJsonObject{{QStringLiteral("niveau"), QStringLiteral("P")},
                           {QStringLiteral("lsnnr"), lsnnr},
                           {QStringLiteral("hasValues"), true},
                           {QStringLiteral("units"), 0},
                           {QStringLiteral("fields"), QJsonObject{{QStringLiteral("maal_nr"), 1},
                                                                  {QStringLiteral("dato"), date},
                                                                  {QStringLiteral("stadium"), QString()},
                                                                  {QStringLiteral("ht_status"), 1},
                                                                  {QStringLiteral("mp_ok"), QStringLiteral("Nej")}}},
                           {QStringLiteral("values"), QJsonArray{QJsonArray{101, 7.5}}}};
    };
    const auto time = [](const QString& code, const QJsonValue& date, const QJsonArray& params) {
        return QJsonObject{{QStringLiteral("maaltid"), code},
                           {QStringLiteral("mtbetnr"), QString()},
                           {QStringLiteral("dato"), date},
                           {QStringLiteral("params"), params}};
    };
    struct Case {
        const char* language;
        const char* badTime; // codes of this language's times
        const char* goodTime;
    };
    for (const Case& c : {Case{"da", "C07", "C08"}, Case{"sv", "D07", "D08"}}) {
        SCOPED_TRACE(c.language);
        m_dm->setLanguageId(QLatin1String(c.language));
        LoadLanguageStringsFromDatabase(*m_dm);
        const QString notADate = texts(QLatin1String(c.language)).at(QStringLiteral("string.htDatoUgyldig"));
        const QString bad = QLatin1String(c.badTime), good = QLatin1String(c.goodTime);
        const int parms = db("SELECT count(*) FROM maalparm WHERE kardex_id = 501").toInt();
        const QByteArray payload =
            QJsonDocument(
                QJsonObject{{QStringLiteral("times"),
                             QJsonArray{time(bad, QStringLiteral("2026-13-45"), QJsonArray{param(u"075001"_qs, {})}),
                                        time(good, QStringLiteral("2026-05-04"),
                                             QJsonArray{param(u"075001"_qs, QStringLiteral("2026-02-30")),
                                                        param(u"071001"_qs, QStringLiteral("2026-05-04"))})}}})
                .toJson(QJsonDocument::Compact);
        const QJsonObject reply = QJsonDocument::fromJson(m_ht->updateTrial(1, 501, payload)).object();
        ASSERT_FALSE(reply.contains(u"refused"_qs));

        QJsonObject badTime, goodTime;
        for (const QJsonValue& t : reply.value(u"times"_qs).toArray())
            (t.toObject().value(u"maaltid"_qs).toString() == bad ? badTime : goodTime) = t.toObject();
        EXPECT_EQ(badTime.value(u"state"_qs).toString(), u"refused");
        EXPECT_EQ(badTime.value(u"problem"_qs).toString(), QString(notADate).replace(u"%1"_qs, u"2026-13-45"_qs));
        QStringList states;
        for (const QJsonValue& v : reply.value(u"params"_qs).toArray()) {
            const QJsonObject o = v.toObject();
            states << o.value(u"maaltid"_qs).toString() + u' ' + o.value(u"lsnnr"_qs).toString() + u' ' +
                          o.value(u"state"_qs).toString() + u' ' + o.value(u"problem"_qs).toString();
        }
        EXPECT_EQ(states,
                  (QStringList{
                      bad + QStringLiteral(" 075001 refused ") + QString(notADate).replace(u"%1"_qs, u"2026-13-45"_qs),
                      good + QStringLiteral(" 075001 refused ") + QString(notADate).replace(u"%1"_qs, u"2026-02-30"_qs),
                      good + QStringLiteral(" 071001 written ")}));

        // Nothing of the refused time; the good time with its date and only its good parameter.
        EXPECT_EQ(db(QStringLiteral("SELECT count(*) FROM maaltid WHERE kardex_id = 501 AND MAALTID = '%1'").arg(bad))
                      .toInt(),
                  0);
        EXPECT_EQ(db(QStringLiteral("SELECT substr(dato1, 1, 10) FROM maaltid WHERE kardex_id = 501 AND MAALTID = '%1'")
                         .arg(good))
                      .toString(),
                  u"2026-05-04");
        EXPECT_EQ(db(QStringLiteral("SELECT group_concat(p.LSNNR) FROM maalparm p JOIN maaltid m ON m.id = "
                                    "p.maaltid_id WHERE m.kardex_id = 501 AND m.MAALTID = '%1'")
                         .arg(good))
                      .toString(),
                  u"071001");
        EXPECT_EQ(db("SELECT count(*) FROM maalparm WHERE kardex_id = 501").toInt(), parms + 1);
    }
}

// A terminal that writes a day no calendar has (31 February) into a parameter record: the date is
// refused by name in the exchange's log and on screen, the stored date and values stay, nothing is
// made for a time whose only content was refused, the trial's stamps do not move, and the
// terminal keeps its registrations until the date is mended there.
TEST_F(Exchange, AnImpossibleDateFromTheTerminalNeverBlanksTheStoredDate)
{
    QString message;
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    TerminalSimulator sim(m_drive);
    // What the terminal already handed over comes back unchanged from here on.
    sim.setValue(kTrial501, LevelParcel, "A01", paramNr(sim, kTrial501, LevelParcel, "A01", 71001), 101, 5.0f);
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    const quint16 feb31 = quint16((2026 - 1900) * 372 + 1 * 31 + 30);
    ASSERT_FALSE(htDateFromCode(feb31).isValid());
    ASSERT_EQ(htImpossibleDateText(feb31), u"31.02.2026");
    // The stored parameter 503 (yield at B01, dated 05.08.2025) and a time the terminal made.
    const int yield = paramNr(sim, kTrial501, LevelParcel, "B01", 75001);
    sim.setValue(kTrial501, LevelParcel, "B01", yield, 101, 55.5f);
    sim.addMeasurementTime(kTrial501, QStringLiteral("C03"), QStringLiteral("Ny tid"));
    const int added = sim.addParameter(kTrial501, QStringLiteral("C03"), LevelParcel, 75001);
    sim.setValue(kTrial501, LevelParcel, "C03", added, 101, 60.0f);
    sim.setParameterDateCode(kTrial501, LevelParcel, "B01", yield, feb31);
    sim.setParameterDateCode(kTrial501, LevelParcel, "C03", added, feb31);
    // Read back as the terminal meant it, never as "no date".
    for (const MaalparmRecord& r : sim.trial(kTrial501).mp)
        if (r.level == LevelParcel &&
            ((r.maaltid == u"B01" && r.paramNr == yield) || (r.maaltid == u"C03" && r.paramNr == added))) {
            EXPECT_EQ(r.badDate, u"31.02.2026");
        }

    const QString stamp = db("SELECT coalesce(glob_dato, '') || '|' || coalesce(ht_rettet, '') FROM kardex WHERE id = "
                             "501")
                              .toString();
    const int times = db("SELECT count(*) FROM maaltid WHERE kardex_id = 501").toInt();
    const int logId = lastLogId();
    const QStringList shown = runWindow();
    const QString logs = logsSince(logId);
    const QString refusal = texts(u"da"_qs).at(u"string.htDatoUgyldig"_qs).arg(u"31.02.2026"_qs);
    EXPECT_TRUE(logs.contains(refusal)) << logs.toStdString();
    EXPECT_TRUE(shown.join(u'\n').contains(refusal)) << shown.join(u'\n').toStdString();
    EXPECT_EQ(db("SELECT substr(DATO, 1, 10) FROM maalparm WHERE id = 503").toString(), u"2025-08-05");
    EXPECT_TRUE(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 503 AND INTNR = 101").isNull());
    EXPECT_EQ(db("SELECT count(*) FROM maaltid WHERE kardex_id = 501").toInt(), times) << "an empty time was made";
    EXPECT_EQ(
        db("SELECT coalesce(glob_dato, '') || '|' || coalesce(ht_rettet, '') FROM kardex WHERE id = 501").toString(),
        stamp);

    // Mended on the terminal: everything it registered arrives with the date.
    sim.setParameterDateCode(kTrial501, LevelParcel, "B01", yield, HtGetDate(QDate(2026, 2, 27)));
    sim.setParameterDateCode(kTrial501, LevelParcel, "C03", added, HtGetDate(QDate(2026, 2, 28)));
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    EXPECT_EQ(db("SELECT substr(DATO, 1, 10) FROM maalparm WHERE id = 503").toString(), u"2026-02-27");
    EXPECT_DOUBLE_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 503 AND INTNR = 101").toDouble(), 55.5);
    EXPECT_EQ(db("SELECT count(*) FROM maaltid WHERE kardex_id = 501 AND MAALTID = 'C03'").toInt(), 1);
}

// Every answer of the communication program that ends an exchange, as the user is told it.
TEST_F(Exchange, TheCommunicationProgramsRefusalsEndTheExchangeWithTheirMessage)
{
    struct Case {
        const char* fault;
        const char* message;
    };
    const Case cases[] = {
        {"wrong-com", "Afbrudt, fordi COM-porten er forkert"},
        {"timeout", "Afbrudt, kunne ikke forbinde til terminal."},
        {"discon@readall", "Afbrudt, kunne ikke forbinde til terminal."},
        {"cancelled", "Afbrudt af bruger"},
        {"epath@readall", "Afbrudt, fordi stien til filerne ikke er gyldig."},
        {"error:12@write", "Afbrudt, fordi der opstod en fejl. Fejlnummer: 12"},
        {"wrong:7", "Afbrudt, fordi det er en forkert terminal. Den du har forbundet er nr: 7"},
        {"exit@readall", "Afbrydes, fordi kommunikationsserver er stoppet"},
        {"no-result@readall", "Opdatering af håndterminal fejlede pga. et synkroniseringsproblem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QString message;
        EXPECT_FALSE(run(QLatin1String(c.fault), &message));
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message))) << message.toStdString();
        // Nothing is left for the next exchange to mistake for its own.
        QElapsedTimer t;
        t.start();
        while (QFile::exists(m_work + QStringLiteral("/Command.kv")) && t.elapsed() < fennaro::testing::patientMs(3000))
            fennaro::testing::restForEvents();
    }
    // Then an exchange that works.
    QString message;
    EXPECT_TRUE(run({}, &message)) << message.toStdString();
}

// A parameter approved and carried out on the PC: the user keeps the PC's data or takes the terminal's.
TEST_F(Exchange, AnApprovedParameterIsWrittenOnlyWhenTheUserSaysNo)
{
    for (const auto answer : {IHtPrompts::Keep::Yes, IHtPrompts::Keep::No}) {
        SCOPED_TRACE(int(answer));
        QString message;
        ASSERT_TRUE(run({}, &message)) << message.toStdString();
        TerminalSimulator sim(m_drive);
        const int temp = paramNr(sim, kTrial501, LevelParcel, "B01", 78001);
        // New data each round: data already answered for is not asked about again.
        const float sent = answer == IHtPrompts::Keep::Yes ? 3.5f : 4.5f;
        sim.setValue(kTrial501, LevelParcel, "B01", temp, 101, sent);
        m_prompts.answer = answer;
        m_prompts.asked.clear();
        ASSERT_TRUE(run({}, &message)) << message.toStdString();
        ASSERT_EQ(m_prompts.asked.size(), 1);
        EXPECT_TRUE(m_prompts.asked.first().contains(QStringLiteral("Temperatur, gr. C")));
        const double v = db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 505 AND INTNR = 101").toDouble();
        if (answer == IHtPrompts::Keep::Yes) {
            EXPECT_DOUBLE_EQ(v, 15.0); // the PC's value
            EXPECT_EQ(db("SELECT HT_STATUS FROM maalparm WHERE id = 505").toInt(), 1);
            // The terminal's values are listed in the log of data from the terminal.
            const QString log = db("SELECT d.logtxt FROM detaillog d JOIN masterlog m ON m.id = d.masterlog_id WHERE "
                                   "d.kardex_id = 501 AND m.type = '2' ORDER BY d.id DESC")
                                    .toString();
            EXPECT_TRUE(log.contains(QStringLiteral("Intnr: 101, 3.5")) ||
                        log.contains(QStringLiteral("Intnr: 101, 3,5")))
                << log.toStdString();
        } else {
            EXPECT_DOUBLE_EQ(v, 4.5);
        }
    }
}

// A trial taken off the terminal keeps its registrations on the terminal: the server
// refuses them by the trial's number, the exchange takes over the other trial's, and
// once the trial is put back they arrive too, in whatever order the steps come.
// V: a value on each trial; O, B: trial 501 taken off and put back; E: an exchange.
TEST_F(Exchange, ATrialTakenOffKeepsItsRegistrationsUntilItIsPutBack)
{
    const char* orders[] = {"VOEBE", "OVEBE", "VOBE", "VEOE", "VOEEBE"};
    bool first = true;
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        if (!first) fresh(); // a new database and a new terminal for each order
        first = false;
        QString message;
        ASSERT_TRUE(run({}, &message)) << message.toStdString();
        TerminalSimulator sim(m_drive);
        const int yield501 = paramNr(sim, kTrial501, LevelParcel, "B01", 75001);
        const int yield502 = paramNr(sim, kTrial502, LevelParcel, "A01", 75001);
        bool registered = false, on = true;
        for (const char* step = order; *step; ++step) {
            switch (*step) {
            case 'V':
                sim.setValue(kTrial501, LevelParcel, "B01", yield501, 101, 42.5f);
                sim.setValue(kTrial502, LevelParcel, "A01", yield502, 1, 7.25f);
                registered = true;
                break;
            case 'O':
                move501(false);
                on = false;
                break;
            case 'B':
                move501(true);
                on = true;
                break;
            case 'E': {
                const int logId = lastLogId();
                ASSERT_TRUE(run({}, &message)) << message.toStdString();
                // The other trial's value arrives at once.
                if (registered) {
                    EXPECT_DOUBLE_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 506 AND INTNR = 1").toDouble(),
                                     7.25);
                }
                const QString logs = logsSince(logId);
                // Off the terminal with its value still there: named, in Danish, by its number.
                if (registered && !on &&
                    db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 503 AND INTNR = 101").isNull()) {
                    EXPECT_TRUE(logs.contains(QStringLiteral("Forsøg 010052601, 001 er ikke på håndterminal 1.")))
                        << logs.toStdString();
                }
                EXPECT_FALSE(logs.contains(kEnglish)) << logs.toStdString();
                break;
            }
            }
        }
        EXPECT_DOUBLE_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 503 AND INTNR = 101").toDouble(), 42.5);
        EXPECT_DOUBLE_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 506 AND INTNR = 1").toDouble(), 7.25);
        // Taken over, the files go: nothing is offered again while the trial is on the terminal.
        if (on) {
            ASSERT_TRUE(run({}, &message)) << message.toStdString();
            EXPECT_TRUE(m_lastInFiles.isEmpty()) << m_lastInFiles.join(u' ').toStdString();
        }
    }
}

// A trial file that cannot be read leaves its trial on the terminal, untouched: it is
// offered again at every exchange and read once it is mended.
TEST_F(Exchange, ADamagedFileIsOfferedAgainAndReadOnceMended)
{
    QString message;
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    TerminalSimulator sim(m_drive);
    sim.setValue(kTrial501, LevelParcel, "B01", paramNr(sim, kTrial501, LevelParcel, "B01", 75001), 101, 42.5f);
    const QString file = m_drive + QStringLiteral("/maal/parc/") + kTrial501;
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    const auto write = [&](const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    };
    write(good.left(100)); // shorter than a value file's header

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int logId = lastLogId();
        ASSERT_TRUE(run({}, &message)) << message.toStdString();
        EXPECT_TRUE(m_lastInFiles.contains(QStringLiteral(".\\htdata\\maal\\parc\\") + kTrial501))
            << m_lastInFiles.join(u' ').toStdString();
        EXPECT_TRUE(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 503 AND INTNR = 101").isNull());
        const QString logs = logsSince(logId);
        EXPECT_TRUE(logs.contains(QStringLiteral("kan ikke læses"))) << logs.toStdString();
        EXPECT_TRUE(logs.contains(QStringLiteral("Forsøg 010052601, 001: håndterminalens registreringer er ikke "
                                                 "overført")))
            << logs.toStdString();
        EXPECT_FALSE(logs.contains(kEnglish)) << logs.toStdString();
        // The build left the trial's files alone.
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), good.left(100));
    }

    write(good);
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    EXPECT_DOUBLE_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 503 AND INTNR = 101").toDouble(), 42.5);
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    EXPECT_TRUE(m_lastInFiles.isEmpty()) << m_lastInFiles.join(u' ').toStdString();
}

// Values from the terminal pass the checks a typed value passes: one outside its
// parameter's limits, no number or no date is not stored and is named in the log by
// trial, plot and parameter; the rest of the trial is taken over. The plan's text of a
// parameter stays through two exchanges; the terminal's note becomes a note.
TEST_F(Exchange, ValuesFromTheTerminalPassTheChecksOfATypedValue)
{
    QString message;
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    TerminalSimulator sim(m_drive);
    const int lodging = paramNr(sim, kTrial501, LevelParcel, "A01", 71001);  // 0 to 100, whole numbers shown
    const int heading = paramNr(sim, kTrial501, LevelForsoeg, "A01", 71002); // a date
    const int yield = paramNr(sim, kTrial501, LevelParcel, "B01", 75001);
    struct Case {
        int unit;
        float value;
        const char* logged; // empty: stored as expected
        double stored;
    };
    const QLocale l;
    const Case cases[] = {
        {101, -5.0f, "Intnr: 101, værdien %1 er ikke et tal mellem 0 og 100 og er ikke gemt", 10},
        {102, 1e12f, "Intnr: 102, værdien %1 er ikke et tal mellem 0 og 100 og er ikke gemt", 10},
        {103, std::nanf(""), "Intnr: 103, værdien %1 er ikke et tal og er ikke gemt", qQNaN()},
        {105, 42.5f, "", 42.5}, // as the register stores it typed: the decimals shown are only shown
        {106, 7.0f, "", 7},
    };
    for (const Case& c : cases)
        sim.setValue(kTrial501, LevelParcel, "A01", lodging, c.unit, c.value);
    sim.setValue(kTrial501, LevelForsoeg, "A01", heading, 1, 99999999.0f);
    sim.setValue(kTrial501, LevelParcel, "B01", yield, 101, 55.5f);
    // A note on the parameter that has the plan's text, not finished on the terminal; the
    // terminal's control bytes (a bell, an escape) are not kept.
    sim.setNote(kTrial501, LevelParcel, "A01", lodging, QStringLiteral("Lejesæd\a i blok\x1b 2"));

    const int logId = lastLogId();
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    ASSERT_TRUE(run({}, &message)) << message.toStdString();
    const QString logs = logsSince(logId);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        const QVariant v =
            db(QStringLiteral("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 502 AND INTNR = %1").arg(c.unit));
        if (std::isnan(c.stored)) {
            EXPECT_TRUE(v.isNull());
        } else {
            EXPECT_DOUBLE_EQ(v.toDouble(), c.stored);
        }
        if (*c.logged) {
            EXPECT_TRUE(logs.contains(QStringLiteral("071001 Lejesæd, pct. (A01): ") +
                                      QString::fromUtf8(c.logged).arg(l.toString(double(c.value), 'g', 7))))
                << logs.toStdString();
        }
    }
    EXPECT_TRUE(db("SELECT VAERDI FROM forsmaal WHERE maalparm_id = 501").isNull());
    EXPECT_TRUE(logs.contains(QStringLiteral("071002 Skridningsdato (A01): værdien %1 er ikke en gyldig dato og er "
                                             "ikke gemt")
                                  .arg(l.toString(double(99999999.0f), 'g', 9))))
        << logs.toStdString();
    EXPECT_TRUE(logs.contains(QStringLiteral("4 værdier fra håndterminalen er ikke gemt i forsøg 010052601, 001")))
        << logs.toStdString();
    EXPECT_FALSE(logs.contains(kEnglish)) << logs.toStdString();
    // The rest of the trial is taken over.
    EXPECT_DOUBLE_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 503 AND INTNR = 101").toDouble(), 55.5);

    // The plan's texts stay; the note is a note, titled without a leading comma.
    EXPECT_EQ(db("SELECT suptxt FROM maalparm WHERE id = 502").toString(), QStringLiteral("Skøn i hele parcellen"));
    EXPECT_TRUE(db("SELECT suptxt FROM maalparm WHERE id = 503").toString().isEmpty());
    EXPECT_EQ(db("SELECT count(*) FROM notater WHERE kardex_id = 501").toInt(), 1);
    EXPECT_EQ(db("SELECT l.notat FROM notater n JOIN notater_language l ON l.notater_id = n.id WHERE n.kardex_id = "
                 "501 AND l.languageid = 'da'")
                  .toString(),
              QStringLiteral("Lejesæd i blok 2"));
    EXPECT_FALSE(db("SELECT l.tid FROM notater n JOIN notater_language l ON l.notater_id = n.id WHERE n.kardex_id = "
                    "501 AND l.languageid = 'da'")
                     .toString()
                     .startsWith(u','));
    // The plan text goes to the terminal again with its parameter.
    const kvserver::SimTrial t = TerminalSimulator(m_drive).trial(kTrial501);
    bool sent = false;
    for (const MaalparmRecord& r : t.mp)
        if (r.lsnnr == 71001 && r.supOffset >= 0)
            sent = readSupText(t.sup, r.supOffset) == QStringLiteral("Skøn i hele parcellen");
    EXPECT_TRUE(sent);
}

// A Danish exchange, and a Swedish one, with what goes wrong on the way: values outside
// their parameter's limits, no number and no date; a value file with a partial record at its
// end; a trial file too short to be read; a trial taken off the terminal whose registrations
// the server refuses. The window and the logs tell all of it in the person's language: no
// text of the English rows of the texts used, and the texts of the person's own; parameters
// are named as the person's language names them, on the terminal too.
TEST_F(Exchange, TheWindowAndTheLogsSpeakThePersonsLanguageWhateverGoesWrong)
{
    // Fixed pieces of a text, between the marks for its values.
    const auto pieces = [](const QString& text) {
        QStringList out;
        for (const QString& p : text.split(QRegularExpression(QStringLiteral("%[0-9s]"))))
            if (p.trimmed().size() >= 8) out << p.trimmed();
        return out;
    };
    bool first = true;
    for (const char* language : {"da", "sv"}) {
        SCOPED_TRACE(language);
        if (!first) fresh();
        first = false;
        m_dm->setLanguageId(QLatin1String(language));
        LoadLanguageStringsFromDatabase(*m_dm);
        const std::map<QString, QString> own = texts(QLatin1String(language));
        const std::map<QString, QString> english = texts(QStringLiteral("en"));
        const int logId = lastLogId();
        // The harvest time by its descriptive text alone, which the terminal shows whole.
        dbExec(QStringLiteral("UPDATE maaltid SET stadium1 = '', dato1 = NULL WHERE id = 502"));

        QStringList shown = runWindow();
        TerminalSimulator sim(m_drive);
        QString harvestTime;
        for (const MaaltidRecord& m : sim.trial(kTrial501).mt)
            if (m.maaltid == u"B01") harvestTime = m.description;
        const int lodging = paramNr(sim, kTrial501, LevelParcel, "A01", 71001);  // 0 to 100
        const int heading = paramNr(sim, kTrial501, LevelForsoeg, "A01", 71002); // a date
        const int yield501 = paramNr(sim, kTrial501, LevelParcel, "B01", 75001);
        const int yield502 = paramNr(sim, kTrial502, LevelParcel, "A01", 75001);
        const QVariant lodging101 = db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 502 AND INTNR = 101");
        sim.setValue(kTrial501, LevelParcel, "A01", lodging, 101, -5.0f);
        sim.setValue(kTrial501, LevelParcel, "A01", lodging, 102, 1e12f);
        sim.setValue(kTrial501, LevelParcel, "A01", lodging, 103, std::nanf(""));
        sim.setValue(kTrial501, LevelForsoeg, "A01", heading, 1, 99999999.0f);
        sim.setValue(kTrial502, LevelParcel, "A01", yield502, 1, 7.25f);
        // A file shorter than its header, then one cut through its last record.
        const auto edit = [&](const QString& name, const std::function<QByteArray(const QByteArray&)>& change) {
            QFile f(m_drive + QStringLiteral("/maal/parc/") + name);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = change(f.readAll());
            f.close();
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        QByteArray whole502;
        edit(kTrial502, [&](const QByteArray& b) {
            whole502 = b;
            return b.left(100);
        });
        shown += runWindow();
        edit(kTrial502, [&](const QByteArray&) { return whole502 + QByteArray(4, '\x01'); });

        // Trial 501 off the terminal with a new value: refused by the server, by its number.
        move501(false);
        sim.setValue(kTrial501, LevelParcel, "B01", yield501, 101, 55.5f);
        shown += runWindow();
        EXPECT_TRUE(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 503 AND INTNR = 101").isNull());
        EXPECT_EQ(db("SELECT VAERDI FROM parcmaal WHERE maalparm_id = 502 AND INTNR = 101"), lodging101);

        const QString all = shown.join(u'\n') + u'\n' + logsSince(logId);
        // What went wrong is told, in the person's words.
        for (const char* key : {"string.htIkkePaaTerminal", "string.htUdenforGraenser", "string.htIkkeTal",
                                "string.htIkkeDato", "string.logFilBeskadiget", "string.htfVaerdifilKort",
                                "string.htfPostAfkortet", "string.logVaerdierAfvist", "string.msgOpdateringOk"}) {
            SCOPED_TRACE(key);
            const auto it = own.find(QLatin1String(key));
            ASSERT_TRUE(it != own.end());
            for (const QString& piece : pieces(it->second))
                EXPECT_TRUE(all.contains(piece)) << piece.toStdString();
        }
        // Nothing of the English rows, no key, no English word.
        for (const auto& [key, text] : english) {
            if (own.count(key) && own.at(key) == text) continue; // the same in both languages
            for (const QString& piece : pieces(text))
                EXPECT_FALSE(all.contains(piece)) << key.toStdString() << ": " << piece.toStdString();
        }
        // What the norm tables leave out is kept with the stored log too.
        const QString stored = logsSince(logId);
        for (const QString& piece : pieces(own.at(QStringLiteral("string.logNorm07SendesIkke"))))
            EXPECT_TRUE(stored.contains(piece)) << piece.toStdString();
        // Parameters by their names in the person's language, in the log and on the terminal.
        const QString lodgingName =
            db(QStringLiteral("SELECT lsnnavn_text FROM reg_norm_language WHERE norm = '07' AND lsnnr = '071001' "
                              "AND languageid = '%1'")
                   .arg(QLatin1String(language)))
                .toString();
        ASSERT_FALSE(lodgingName.isEmpty());
        EXPECT_TRUE(all.contains(QStringLiteral("071001 ") + lodgingName + QStringLiteral(" (A01)")))
            << all.toStdString();
        bool onTerminal = false;
        for (const Norm07Record& n : TerminalSimulator(m_drive).norm07())
            onTerminal = onTerminal || (n.lsnnr == 71001 && n.name == lodgingName);
        EXPECT_TRUE(onTerminal);
        // The measurement time's description too, as the norm tables the terminal gets name it.
        const QString atHarvest =
            db(QStringLiteral("SELECT lsnbet_text FROM reg_norm_language WHERE norm = '13' AND lsnnr = '130002' "
                              "AND languageid = '%1'")
                   .arg(QLatin1String(language)))
                .toString();
        ASSERT_FALSE(atHarvest.isEmpty());
        EXPECT_EQ(harvestTime.trimmed(), atHarvest);
        EXPECT_FALSE(all.contains(QLatin1String("string."))) << all.toStdString();
        EXPECT_FALSE(all.contains(kEnglish)) << all.toStdString();
    }
}
