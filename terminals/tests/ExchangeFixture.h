/*
 * Runs whole exchanges against real processes: SetUp starts the app server, points the client
 * folders at a temporary folder with the server's port, logs in and opens the host connection,
 * then makes the `work` and `drive` folders that kvserver and its simulated terminal use. `run`
 * drives one `HtExchange` straight over a `KvProcessChannel`. `runWindow` drives one through
 * `TfrmUpdateHT`, which makes its own channels. Both wait on the event loop and keep what the
 * exchange left for the test to check. The database helpers open short-lived named SQLite
 * connections on the server's file, and `fresh` rebuilds everything from nothing.
 */
#pragma once
// The fixture of the whole-exchange tests: a stand-in server, the communication program
// kvserver and the terminal simulator on a folder standing for the terminal's drive, with
// one exchange run through the exchange alone or through the window a person uses.

#include "AppServerProcess.h"
#include "ClientFolders.h"
#include "HtCodes.h"
#include "HtExchange.h"
#include "HtRecords.h"
#include "HtServer.h"
#include "KvChannel.h"
#include "LookupHandler.h"
#include "Paths.h"
#include "Patience.h"
#include "RemoteErrors.h"
#include "SecondSession.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TerminalExchange.h"
#include "TerminalSimulator.h"
#include "TestDoubles.h"
#include "TfrmLog.h"
#include "TfrmUpdateHT.h"
#include "Translation.h"
#include "TranslationServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace exchange_e2e {

using namespace fennaro;
using namespace fennaro::terminals;
using fennaro::kvserver::TerminalSimulator;

// Given to `TdtmCommon` through `setRestarter`, so a restart asked for during a test does nothing
// and the test process keeps running.
class NoRestart final : public IRestarter {
public:
    void restart() override {}
};

// Gives every keep-PC-data question the same answer, `answer` (Yes unless a test changes it), and
// keeps each question's text in `asked` so a test can check what was asked and how often.
class AnsweringPrompts final : public IHtPrompts {
public:
    Keep answer = Keep::Yes;
    QStringList asked;
    Keep askKeepPcData(const QString& text) override
    {
        asked << text;
        return answer;
    }
    void beep() override {}
};

// Words of an English text that no Danish log holds.
inline const QRegularExpression kEnglish(QStringLiteral("\\b(the|is|not|trial|value|values|cannot|file|parameter|"
                                                        "treatments|error|unknown|number)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);

// The hex file names `GetHexFileName` builds for the two trials, for tests to compare against the
// files they find.
inline const QString kTrial501 = GetHexFileName(QStringLiteral("010052601"), QStringLiteral("001"));
inline const QString kTrial502 = GetHexFileName(QStringLiteral("010062601"), QStringLiteral("002"));

// The communication program's channel, with a step of the test's own before each batch is handed on.
class HeldChannel final : public IKvChannel {
public:
    // Keeps only a reference to `inner`, so the inner channel must outlive this one; an empty
    // `beforeBatch` leaves a plain pass-through.
    HeldChannel(IKvChannel& inner, std::function<void(const QStringList&)> beforeBatch)
        : m_inner(inner), m_beforeBatch(std::move(beforeBatch))
    {
    }
    QString workingDir() const override { return m_inner.workingDir(); }
    QString program() const override { return m_inner.program(); }
    bool start(QString* error) override { return m_inner.start(error); }
    bool isRunning() const override { return m_inner.isRunning(); }
    bool writeCommand(const QStringList& lines, HtText* error) override
    {
        // The test's step runs before the inner channel gets the lines, so whatever it does
        // happens while kvserver has not yet seen the batch.
        if (m_beforeBatch) m_beforeBatch(lines);
        return m_inner.writeCommand(lines, error);
    }
    bool commandPending() const override { return m_inner.commandPending(); }
    std::optional<QStringList> readResult() override { return m_inner.readResult(); }
    void removeCommand() override { m_inner.removeCommand(); }

private:
    IKvChannel& m_inner;
    std::function<void(const QStringList&)> m_beforeBatch;
};

// The batch that copies the built files to the terminal.
inline bool isWriteBatch(const QStringList& lines)
{
    // A batch whose last line is exactly "Stop N" counts; an empty batch never does.
    return !lines.isEmpty() && lines.last() == u"Stop N";
}

class Exchange : public ::testing::Test {
protected:
    // Order matters here: the server must be up before its port goes to the client folders, the
    // services before `TdtmCommon`, and the login before `TdtmMain`; a failed ASSERT ends SetUp
    // and gtest then skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt, nullptr, &m_clock, &m_sleeper);
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->setRestarter(&m_restarter);
        m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        m_main = std::make_unique<TdtmMain>();
        m_main->Settvknr(11);
        m_main->SetHostAar(QStringLiteral("2026"));
        // The host number and year are set before `RemoteHtServer` is built over `*m_main`.
        m_main->shConTovelund()->open();
        m_main->shConTovelund()->setProperty(QStringLiteral("tvknr"), 11);
        m_ht = std::make_unique<RemoteHtServer>(*m_main);
        m_work = m_dir.filePath(QStringLiteral("work"));
        m_drive = m_dir.filePath(QStringLiteral("drive"));
        ASSERT_TRUE(QDir().mkpath(m_work));
        ASSERT_TRUE(QDir().mkpath(m_drive));
    }
    void TearDown() override
    {
        // Releases in reverse order of SetUp, with `m_ht` before `m_main`, which it was built
        // over; `fresh` calls this too, so it must work a second time.
        m_ht.reset();
        m_main.reset();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        TTranslator::instance().closeLanguageStrings();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }

    // One whole exchange with terminal 1; kvserver answers with the faults asked for. beforeBatch
    // runs as each batch is handed to kvserver, which carries it out only after it returned: the
    // communication program held at that moment (a copy over a serial line takes its time).
    bool run(const QString& faults = QString(), QString* message = nullptr, const QString& saetMpOk = "Ja",
             const std::function<void(const QStringList&)>& beforeBatch = {})
    {
        // An empty `faults` adds no `--fail`, so kvserver then runs with no faults.
        QStringList args{QStringLiteral("--drive"), m_drive, QStringLiteral("--idle-timeout"), QStringLiteral("20")};
        if (!faults.isEmpty()) args << QStringLiteral("--fail") << faults;
        // `process` is declared before `channel`, so it is destroyed after the `HeldChannel` that
        // refers to it.
        KvProcessChannel process(m_work, KvProcessChannel::defaultProgram(), args);
        HeldChannel channel(process, beforeBatch);
        HtExchangeSettings s;
        s.termId = 1;
        s.saetMpOk = saetMpOk;
        s.intervalMs = 20;
        s.lastHtLanguageId = m_language;
        // The language the exchange stores lands in `m_language` and is the starting language of
        // the next run.
        s.storeLanguageId = [this](const QString& id) { m_language = id; };
        HtExchange ex(s, channel, *m_ht, m_prompts);
        bool done = false, ok = false;
        // The lambda captures locals by reference; it dies with `ex` at the end of this function,
        // so it cannot outlive them.
        QObject::connect(&ex, &HtExchange::finished, [&](bool o, const QString& m) {
            done = true;
            ok = o;
            if (message) *message = m;
        });
        ex.start();
        QElapsedTimer t;
        t.start();
        // The exchange only advances while events are processed; after `patientMs(60000)` the wait
        // gives up, the EXPECT fails, and `run` still returns (false, unless finished arrived).
        while (!done && t.elapsed() < fennaro::testing::patientMs(60000))
            fennaro::testing::restForEvents();
        EXPECT_TRUE(done) << "the exchange did not end; state " << ex.waitState();
        // Kept even when the exchange did not finish, so a test can see how far it got.
        m_lastMaster = ex.memos().masterText();
        m_lastInFiles = ex.inFiles();
        return ok;
    }

    // A read of the server's database file, beside the server.
    QVariant db(const QString& sql)
    {
        QVariant v;
        {
            // The inner block destroys the database handle and query before `removeDatabase`;
            // otherwise Qt would find the "check" connection still in use.
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            d.setDatabaseName(m_server.dbPath());
            EXPECT_TRUE(d.open());
            QSqlQuery q(d);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
            // Only the first column of the first row; with no row the result is an invalid
            // QVariant.
            if (q.next()) v = q.value(0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return v;
    }
    void dbExec(const QString& sql)
    {
        {
            // A connection name of its own, so it never clashes with the reading helpers.
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("write"));
            d.setDatabaseName(m_server.dbPath());
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("write"));
    }

    int paramNr(const TerminalSimulator& sim, const QString& name, int level, const QString& maaltid, qint32 lsnnr)
    {
        // Linear search for the first record that matches level, mealtime text and `lsnnr`; with
        // none, the test fails and 0 comes back.
        for (const MaalparmRecord& r : sim.trial(name).mp)
            if (r.level == level && r.maaltid == maaltid && r.lsnnr == lsnnr) return r.paramNr;
        ADD_FAILURE() << "no parameter " << lsnnr << " at " << maaltid.toStdString();
        return 0;
    }

    // A new database and a new terminal.
    void fresh()
    {
        // TearDown first, so no connection to the database stays open while its files are removed.
        TearDown();
        m_server.kill();
        // The SQLite file and its WAL and shared-memory files all go, so the server restarted by
        // SetUp finds no database; `m_language` is not cleared and carries over.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(m_server.dbPath() + QLatin1String(suffix));
        // SetUp makes both folders again.
        ASSERT_TRUE(QDir(m_work).removeRecursively() && QDir(m_drive).removeRecursively());
        SetUp();
    }

    // One exchange through the window a person uses; the texts it showed when it closed. A
    // window that stays open at its end (something was left behind) is closed with its button,
    // as a person does after reading it; m_lastWaited and m_lastEnd say so and what it said.
    QStringList runWindow()
    {
        // Each time the window asks for a channel it gets a new kvserver process with the same
        // arguments as `run` without faults.
        TfrmUpdateHT w(*m_ht, [&] {
            return std::make_unique<KvProcessChannel>(m_work, KvProcessChannel::defaultProgram(),
                                                      QStringList{QStringLiteral("--drive"), m_drive,
                                                                  QStringLiteral("--idle-timeout"),
                                                                  QStringLiteral("20")});
        });
        w.settings.intervalMs = 20;
        w.settings.saetMpOk = QStringLiteral("Ja");
        w.settings.lastHtLanguageId = m_language;
        w.settings.storeLanguageId = [this](const QString& id) { m_language = id; };
        w.setTerminal(1, QStringLiteral("1 - Håndterminal Øst"));
        w.showLogs = [this, &w] { showExchangeLogs(&w, *m_main); };
        w.show();
        QPushButton* button = w.findChild<QPushButton*>(QStringLiteral("btnCancel"));
        // The button's text at the start; an enabled button with any other text means the window
        // stayed open for a person to close.
        const QString cancel = button->text();
        m_lastWaited = false;
        QElapsedTimer t;
        t.start();
        while (w.isVisible() && t.elapsed() < fennaro::testing::patientMs(60000)) {
            fennaro::testing::restForEvents();
            if (w.isVisible() && button->isEnabled() && button->text() != cancel) {
                m_lastWaited = true;
                m_lastEnd = w.findChild<QLabel*>(QStringLiteral("lbMessage"))->text();
                m_lastMemo = w.findChild<QPlainTextEdit*>(QStringLiteral("memMaster"))->toPlainText();
                // The stored logs it offers, as the log viewer shows them.
                m_lastLogShown.clear();
                QPushButton* logs = w.findChild<QPushButton*>(QStringLiteral("btnVisLog"));
                if (logs->isVisible()) {
                    // Queued before the click: the click opens the log viewer modally, and the
                    // viewer's own event loop then runs this lambda, which reads both texts and
                    // rejects it. A direct read after the click would wait for a viewer no one
                    // closes.
                    QTimer::singleShot(0, &w, [this] {
                        if (auto* viewer = qobject_cast<TfrmLog*>(QApplication::activeModalWidget())) {
                            m_lastLogShown =
                                viewer->memMaster()->toPlainText() + u'\n' + viewer->memDetail()->toPlainText();
                            viewer->reject();
                        }
                    });
                    QTest::mouseClick(logs, Qt::LeftButton);
                }
                // Closing the window as a person would, after its texts and logs were read.
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        EXPECT_FALSE(w.isVisible()) << "the window closes by itself";
        EXPECT_TRUE(w.UpdateOK());
        EXPECT_EQ(w.result(), QDialog::Accepted);
        // When the window closed by itself, its last message is read here instead.
        if (!m_lastWaited) m_lastEnd = w.findChild<QLabel*>(QStringLiteral("lbMessage"))->text();
        // Title, labels, text boxes and buttons together, so a test can check every text the
        // person saw, for example against `kEnglish`.
        QStringList shown{w.windowTitle()};
        for (QLabel* l : w.findChildren<QLabel*>())
            shown << l->text();
        for (QPlainTextEdit* e : w.findChildren<QPlainTextEdit*>())
            shown << e->toPlainText();
        for (QPushButton* b : w.findChildren<QPushButton*>())
            shown << b->text();
        return shown;
    }

    // The texts of the exchange and of the server's terminal methods, by key, in one language.
    std::map<QString, QString> texts(const QString& language)
    {
        std::map<QString, QString> out;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("texts"));
            d.setDatabaseName(m_server.dbPath());
            EXPECT_TRUE(d.open());
            QSqlQuery q(d);
            // Texts for one language from the window's module, plus the server's texts whose keys
            // begin with "string.ht"; a later row with the same key overwrites an earlier one.
            q.prepare(QStringLiteral("SELECT text_name, text FROM language_strings WHERE languageid = :l AND "
                                     "(application_module = 'frmUpdateHT' OR (application_module = 'AppServer' AND "
                                     "text_name LIKE 'string.ht%'))"));
            q.bindValue(QStringLiteral(":l"), language);
            EXPECT_TRUE(q.exec());
            while (q.next())
                out[q.value(0).toString()] = q.value(1).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("texts"));
        return out;
    }

    // Moves trial 501 on or off terminal 1, as the lists window's buttons do.
    void move501(bool on)
    {
        // Trial 501 and terminal 1 are passed as the call's two arguments.
        m_main->shConTovelund()->call(
            on ? QStringLiteral("addForsToTerminal") : QStringLiteral("deleteForsFromTerminal"), {501, 1});
    }
    // The logs of the last exchanges from the terminal, master and detail, as stored.
    QString logsSince(int logId)
    {
        QString all;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("logs"));
            d.setDatabaseName(m_server.dbPath());
            EXPECT_TRUE(d.open());
            QSqlQuery q(d);
            // Master logs with an id above `logId`, plus the detail logs of those masters, each
            // text followed by a newline; take `lastLogId()` before an exchange to get only its
            // logs.
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT logtxt FROM masterlog WHERE id > %1 UNION ALL SELECT logtxt FROM "
                                              "detaillog WHERE masterlog_id > %1")
                                   .arg(logId)));
            while (q.next())
                all += q.value(0).toString() + u'\n';
        }
        QSqlDatabase::removeDatabase(QStringLiteral("logs"));
        return all;
    }
    // `coalesce` gives 0 while `masterlog` is empty, so `logsSince(0)` then returns every log.
    int lastLogId() { return db("SELECT coalesce(max(id), 0) FROM masterlog").toInt(); }

    // Members are destroyed in reverse order, so the temporary folder outlives the server that
    // writes into it.
    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    // The prompt for `ScopedServices`; `m_prompts` below is the one the exchange itself asks.
    ScriptedPrompt m_prompt;
    FakeClock m_clock;
    RecordingSleeper m_sleeper;
    std::unique_ptr<ScopedServices> m_services;
    NoRestart m_restarter;
    std::unique_ptr<TdtmCommon> m_dm;
    std::unique_ptr<TdtmMain> m_main;
    std::unique_ptr<RemoteHtServer> m_ht;
    AnsweringPrompts m_prompts;
    // The `m_last…` texts are set by `run` and `runWindow` and keep their values until the next
    // call.
    QString m_work, m_drive, m_language, m_lastMaster, m_lastEnd, m_lastMemo, m_lastLogShown;
    bool m_lastWaited = false;
    QStringList m_lastInFiles;
};

} // namespace exchange_e2e
