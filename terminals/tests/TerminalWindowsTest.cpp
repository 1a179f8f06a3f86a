// The terminal lists, the exchange-log viewer and the settings dialog against a
// real stand-in server: assigning trials to terminals by year and grouping, what
// the server refuses, looking through and deleting old logs, and the settings
// written once on OK, however often the dialog is activated.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "ClientFolders.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "Guard.h"
#include "HtLists.h"
#include "HtSetup.h"
#include "HtTexts.h"
#include "KeptChanges.h"
#include "KeptChangesWindow.h"
#include "LookupHandler.h"
#include "Paths.h"
#include "PrintPageSetup.h"
#include "RadioGroup.h"
#include "RegisterKeptChanges.h"
#include "RemoteErrors.h"
#include "SecondSession.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdlSetting.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"
#include "TfrmEditTerminals.h"
#include "TfrmHtLists.h"
#include "TfrmLog.h"
#include "Translation.h"
#include "TranslationServer.h"
#include "WindowTitle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>

using namespace fennaro;
using namespace fennaro::terminals;

namespace {

class NoRestart final : public IRestarter {
public:
    void restart() override {}
};

class TerminalWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt);
        login(QStringLiteral("bent"));
    }
    void TearDown() override
    {
        m_main.reset();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        TTranslator::instance().closeLanguageStrings();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }

    void login(const QString& user, int unit = 11)
    {
        m_main.reset();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->setRestarter(&m_restarter);
        m_dm->testLogin(user, QStringLiteral("demo"));
        m_main = std::make_unique<TdtmMain>();
        m_main->Settvknr(unit);
        m_main->SetHostAar(QStringLiteral("2026"));
        m_main->shConTovelund()->open();
        m_main->shConTovelund()->setProperty(QStringLiteral("tvknr"), unit);
    }

    QVariant db(const QString& sql)
    {
        QVariant v;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            d.setDatabaseName(m_server.dbPath());
            EXPECT_TRUE(d.open());
            QSqlQuery q(d);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
            if (q.next()) v = q.value(0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return v;
    }

    std::unique_ptr<TfrmHtLists> lists(const QString& registerYear = QStringLiteral("2026"))
    {
        auto w = std::make_unique<TfrmHtLists>(*m_main);
        w->sethostaarfra(QStringLiteral("2024"));
        w->sethostaartil(QStringLiteral("2027"));
        w->setHostAar(registerYear);
        w->setforsorder(QStringLiteral("egetnr"));
        w->show();
        return w;
    }

    static QStringList titles(const dataset::ClientDataSet* ds)
    {
        QStringList out;
        if (!ds->active()) return out;
        for (int r = 0; r < ds->recordCount(); ++r)
            out << ds->valueAt(r, ds->fieldByName(QStringLiteral("PLANNR")).index()).toString();
        return out;
    }

    static void selectRow(TDBGrid* g, const QString& plannr)
    {
        auto* ds = static_cast<dataset::ClientDataSetModel*>(g->sourceModel())->dataSet();
        for (int r = 0; r < ds->recordCount(); ++r)
            if (ds->valueAt(r, ds->fieldByName(QStringLiteral("PLANNR")).index()).toString() == plannr)
                g->selectionModel()->select(g->model()->index(r, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    static QStringList tabTexts(QTabBar* t)
    {
        QStringList out;
        for (int i = 0; i < t->count(); ++i)
            out << t->tabText(i);
        return out;
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    NoRestart m_restarter;
    std::unique_ptr<ScopedServices> m_services;
    std::unique_ptr<TdtmCommon> m_dm;
    std::unique_ptr<TdtmMain> m_main;
};

TEST_F(TerminalWindows, AssignsTrialsByYearAndGroup)
{
    // The field design's demo trials of the year (plans 0102..) are not this test's.
    db("UPDATE kardex SET Tvk_Nr = 12 WHERE Tvk_Nr = 11 AND HOSTAAR = '2026' AND PLANNR LIKE '0102%'");
    auto w = lists();
    // The unit's terminals by number (other demo terminals may follow).
    EXPECT_EQ(tabTexts(w->tabTerminals()).mid(0, 3),
              (QStringList{"1: Håndterminal Øst", "2: Håndterminal Vest", "3: Håndterminal Nord"}));
    dataset::ClientDataSet* in = w->lists().inTerminal();
    dataset::ClientDataSet* out = w->lists().notInTerminal();
    EXPECT_EQ(titles(in), (QStringList{"010052601", "010062601"}));
    // The unit's trials of the year not on terminal 1: 010092601 is on terminal 2.
    EXPECT_EQ(titles(out), (QStringList{"010012601", "010042601", "010072601", "010082601", "010092601", "010102601"}));

    selectRow(w->grdNotInTerminal(), QStringLiteral("010072601"));
    w->findChild<QToolButton*>(QStringLiteral("btnMoveIn"))->click();
    EXPECT_EQ(titles(in), (QStringList{"010072601", "010052601", "010062601"})); // by egetnr
    EXPECT_EQ(db("SELECT terminal_id FROM forsoeg_terminal WHERE kardex_id = 5201").toInt(), 1);

    // By trial group: "Roer" moves only its own two trials.
    w->rgrInddeling()->setItemIndex(1);
    EXPECT_EQ(tabTexts(w->tabInddeling()), (QStringList{"Korn Øst", "Roer", "<Ingen>"}));
    w->tabInddeling()->setCurrentIndex(1);
    EXPECT_EQ(titles(out), (QStringList{"010082601", "010102601"}));
    w->findChild<QToolButton*>(QStringLiteral("btnMoveInAll"))->click();
    EXPECT_EQ(titles(in).size(), 5);
    w->tabInddeling()->setCurrentIndex(0);
    EXPECT_EQ(titles(out), (QStringList{"010012601", "010042601", "010092601"}));

    // Another year, another terminal; then everything off terminal 1 again.
    w->edtHostAar()->setValue(2025);
    w->tabTerminals()->setCurrentIndex(1);
    w->rgrInddeling()->setItemIndex(0);
    EXPECT_EQ(titles(in), (QStringList{"010022501"}));
    w->tabTerminals()->setCurrentIndex(0);
    w->edtHostAar()->setValue(2026);
    w->findChild<QToolButton*>(QStringLiteral("btnMoveOutAll"))->click();
    EXPECT_TRUE(titles(in).isEmpty());
    EXPECT_EQ(db("SELECT count(*) FROM forsoeg_terminal WHERE terminal_id = 1").toInt(), 0);
}

// Every trial on a terminal is on that terminal's tab and can be taken off there; on
// another terminal's tab it is among the trials not on that terminal, and putting it
// there too is refused in words that name the terminal it is on, while the other
// trials chosen with it are moved.
TEST_F(TerminalWindows, ATrialOnATerminalIsSeenAndTakenOffInTheWindow)
{
    db("UPDATE kardex SET Tvk_Nr = 12 WHERE Tvk_Nr = 11 AND HOSTAAR = '2026' AND PLANNR LIKE '0102%'");
    auto w = lists();
    dataset::ClientDataSet* in = w->lists().inTerminal();
    dataset::ClientDataSet* out = w->lists().notInTerminal();
    const QStringList tabs = tabTexts(w->tabTerminals());
    const int vest = int(tabs.indexOf(QStringLiteral("2: Håndterminal Vest")));
    ASSERT_GE(vest, 0) << tabs.join(u", ").toStdString();

    // On terminal 1's tab: 010092601 is free to choose, but the server keeps it on terminal 2.
    selectRow(w->grdNotInTerminal(), QStringLiteral("010092601"));
    selectRow(w->grdNotInTerminal(), QStringLiteral("010072601"));
    w->findChild<QToolButton*>(QStringLiteral("btnMoveIn"))->click();
    ASSERT_EQ(m_prompt.asked.size(), 1);
    const QString refusal = m_prompt.asked.at(0).text;
    EXPECT_TRUE(refusal.startsWith(u"Forsøg 010092601") && refusal.endsWith(u"er allerede på håndterminal 2"))
        << refusal.toStdString();
    EXPECT_EQ(titles(in), (QStringList{"010072601", "010052601", "010062601"}));
    EXPECT_EQ(db("SELECT group_concat(terminal_id) FROM forsoeg_terminal WHERE kardex_id = 5203").toString(), u"5201");

    // On terminal 2's tab it is on the left, and taken off from there.
    w->tabTerminals()->setCurrentIndex(vest);
    EXPECT_EQ(titles(in), (QStringList{"010092601"}));
    EXPECT_FALSE(titles(out).contains(QStringLiteral("010092601")));
    selectRow(w->grdInTerminal(), QStringLiteral("010092601"));
    w->findChild<QToolButton*>(QStringLiteral("btnMoveOut"))->click();
    EXPECT_TRUE(titles(in).isEmpty());
    EXPECT_TRUE(titles(out).contains(QStringLiteral("010092601")));
    EXPECT_FALSE(db("SELECT 1 FROM forsoeg_terminal WHERE kardex_id = 5203").isValid());
    EXPECT_EQ(m_prompt.asked.size(), 1);

    // Now free, it goes to terminal 1.
    w->tabTerminals()->setCurrentIndex(0);
    selectRow(w->grdNotInTerminal(), QStringLiteral("010092601"));
    w->findChild<QToolButton*>(QStringLiteral("btnMoveIn"))->click();
    EXPECT_TRUE(titles(in).contains(QStringLiteral("010092601")));
    EXPECT_EQ(db("SELECT terminal_id FROM forsoeg_terminal WHERE kardex_id = 5203").toInt(), 1);
}

TEST_F(TerminalWindows, ResponsiblePersonTabsCountTheRegistersYear)
{
    // The register shows 2024 (only Anna Lind has a trial); the window moves on to 2026.
    auto w = lists(QStringLiteral("2024"));
    w->edtHostAar()->setValue(2026);
    w->rgrInddeling()->setItemIndex(2);
    EXPECT_EQ(tabTexts(w->tabInddeling()), (QStringList{"Anna Lind", "<Ingen>"}));
    w->tabInddeling()->setCurrentIndex(1);
    EXPECT_EQ(titles(w->lists().notInTerminal()), (QStringList{"010102601"}));
}

TEST_F(TerminalWindows, TerminalsAreCreatedRenamedAndDeleted)
{
    auto w = lists();
    // A number in use is refused; a free one is saved.
    m_main->cdTerminaler()->open();
    THtLists& l = w->lists();
    EXPECT_TRUE(l.terminalExists(2, 0));
    EXPECT_FALSE(l.terminalExists(2, 5201)); // the renamed terminal itself
    EXPECT_FALSE(l.terminalExists(7, 0));
    m_main->cdTerminaler()->close();

    // Deleting terminal 2 frees its trials.
    const int terminals = w->tabTerminals()->count();
    w->tabTerminals()->setCurrentIndex(1);
    m_prompt.answers.enqueue(PromptButton::Yes);
    w->deleteTerminal();
    EXPECT_EQ(w->tabTerminals()->count(), terminals - 1);
    EXPECT_FALSE(tabTexts(w->tabTerminals()).contains(QStringLiteral("2: Håndterminal Vest")));
    EXPECT_EQ(db("SELECT count(*) FROM forsoeg_terminal WHERE terminal_id = 5201").toInt(), 0);
    EXPECT_TRUE(titles(w->lists().notInTerminal()).contains(QStringLiteral("010092601")));
}

TEST_F(TerminalWindows, TheTerminalDialogRefusesAMissingOrUsedNumber)
{
    THtLists l(*m_main);
    dataset::ClientDataSet* t = m_main->cdTerminaler();
    t->open();
    t->append();
    {
        TfrmEditTerminals d(*m_main, l);
        d.edtNavn()->setText(QStringLiteral("Håndterminal Mark"));
        d.accept();
        d.edtNr()->setText(QStringLiteral("2"));
        d.accept();
        ASSERT_EQ(m_prompt.asked.size(), 2);
        EXPECT_EQ(m_prompt.asked.at(0).text, QStringLiteral("Du skal angive et nummer på terminalen"));
        EXPECT_TRUE(m_prompt.asked.at(1).text.startsWith(QStringLiteral("Det terminal nummer")));
        EXPECT_EQ(d.result(), QDialog::Rejected);
        d.edtNr()->setText(QStringLiteral("7"));
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_GT(d.savedId(), 0);
    }
    EXPECT_EQ(db("SELECT navn FROM terminaler WHERE nr = 7 AND tvk_nr = 11").toString(),
              QStringLiteral("Håndterminal Mark"));
    // Renaming keeps the terminal's own number.
    ASSERT_TRUE(t->locate(QStringLiteral("nr"), 7));
    t->edit();
    {
        TfrmEditTerminals d(*m_main, l);
        EXPECT_EQ(d.edtNr()->text(), QStringLiteral("7"));
        d.edtNavn()->setText(QStringLiteral("Håndterminal Eng"));
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    t->close();
    EXPECT_EQ(db("SELECT navn FROM terminaler WHERE nr = 7 AND tvk_nr = 11").toString(),
              QStringLiteral("Håndterminal Eng"));
}

TEST_F(TerminalWindows, ServerRefusesWhatTheSessionMayNotDo)
{
    struct Case {
        const char* user;
        int unit;
        qint64 kardex, terminal;
        const char* refusal;
    };
    // Terminal 1 holds 501; 5203 is on terminal 5201; 5203 lies in unit 11, terminal 5203 in unit 12.
    const Case cases[] = {
        {"bent", 11, 5203, 1, "er allerede på håndterminal 2"},
        {"bent", 11, 9, 1, "findes ikke, eller du har ikke adgang"},
        {"bent", 11, 5201, 5203, "Håndterminalen findes ikke"},
        {"anna", 11, 5201, 1, "Du må ikke ændre håndterminalerne i forsøgsenhed 11"},
        {"bent", 11, 1, 1, "2024 er afsluttet"},
    };
    for (const Case& c : cases) {
        login(QString::fromLatin1(c.user), c.unit);
        try {
            m_main->shConTovelund()->call(QStringLiteral("addForsToTerminal"), {c.kardex, c.terminal});
            ADD_FAILURE() << c.user << " put " << c.kardex << " on " << c.terminal;
        } catch (const std::exception& e) {
            EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QString::fromUtf8(c.refusal)), -1) << e.what();
        }
    }
    EXPECT_FALSE(db("SELECT 1 FROM forsoeg_terminal WHERE kardex_id = 5201").isValid());
    // A reader may not take trials off a terminal either.
    login(QStringLiteral("anna"));
    EXPECT_THROW(m_main->shConTovelund()->call(QStringLiteral("deleteForsFromTerminal"), {501, 1}), std::exception);
    EXPECT_TRUE(db("SELECT 1 FROM forsoeg_terminal WHERE kardex_id = 501").isValid());
}

TEST_F(TerminalWindows, NoTerminalMeansNoMoves)
{
    login(QStringLiteral("carla"), 12);
    m_main->SetHostAar(QStringLiteral("2026"));
    // Unit 12's terminals go; then the moves only tell the user to create one.
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("del"));
        d.setDatabaseName(m_server.dbPath());
        ASSERT_TRUE(d.open());
        QSqlQuery(d).exec(QStringLiteral("DELETE FROM terminaler WHERE tvk_nr = 12"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("del"));
    auto w = lists();
    EXPECT_EQ(w->tabTerminals()->count(), 0);
    EXPECT_FALSE(w->lists().inTerminal()->active());
    EXPECT_FALSE(w->lists().notInTerminal()->active());
    for (const char* b : {"btnMoveIn", "btnMoveInAll", "btnMoveOut", "btnMoveOutAll"})
        w->findChild<QToolButton*>(QLatin1String(b))->click();
    w->findChild<QPushButton*>(QStringLiteral("btnOpdater"))->click();
    ASSERT_EQ(m_prompt.asked.size(), 5);
    for (const auto& a : m_prompt.asked)
        EXPECT_TRUE(a.text.startsWith(QStringLiteral("Du skal først oprette en terminal."))) << a.text.toStdString();
    EXPECT_FALSE(w->termupdated());
}

TEST_F(TerminalWindows, LogViewerShowsBothDirectionsAndDeletesOldLogs)
{
    m_main->cdMasterlog()->open();
    TfrmLog w(*m_main);
    w.show();
    dataset::ClientDataSet* master = m_main->cdMasterlog();
    EXPECT_EQ(w.tabLog()->currentIndex(), 0);
    EXPECT_EQ(master->recordCount(), 2); // read from terminals
    w.tabLog()->setCurrentIndex(1);
    EXPECT_EQ(master->recordCount(), 3); // written to terminals
    // The newest first: the recent write to terminal 1 with its two trials.
    EXPECT_TRUE(w.memMaster()->toPlainText().contains(QStringLiteral("010052601")));
    EXPECT_EQ(titles(m_main->cdDetailLog()), (QStringList{"010052601", "010062601"}));
    EXPECT_TRUE(w.memDetail()->toPlainText().contains(QStringLiteral("ledniveau")));
    w.grdMaster()->setCurrentIndex(w.grdMaster()->model()->index(1, 0));
    EXPECT_EQ(titles(m_main->cdDetailLog()), (QStringList{"010022501"}));

    m_prompt.answers.enqueue(PromptButton::No);
    w.btnSletLog()->click();
    EXPECT_EQ(master->recordCount(), 3);
    m_prompt.answers.enqueue(PromptButton::Yes);
    w.btnSletLog()->click();
    EXPECT_EQ(master->recordCount(), 1); // the last 7 days stay
    w.tabLog()->setCurrentIndex(0);
    EXPECT_EQ(master->recordCount(), 1);
    EXPECT_EQ(db("SELECT count(*) FROM masterlog WHERE tvk_nr = 11").toInt(), 2);
    EXPECT_EQ(db("SELECT count(*) FROM masterlog WHERE tvk_nr = 12").toInt(), 1); // another unit's stay
    EXPECT_EQ(db("SELECT count(*) FROM detaillog WHERE masterlog_id IN (1, 5201, 5202)").toInt(), 0);
    m_main->cdMasterlog()->close();
}

TEST_F(TerminalWindows, SettingsAreReadOnceAndWrittenOnOk)
{
    SettingsStore store(m_dir.filePath(QStringLiteral("settings.ini")));
    store.writeString(QStringLiteral("HTSetup"), QStringLiteral("Port"), QStringLiteral("COM5"));
    store.writeString(QStringLiteral("HTSetup"), QStringLiteral("BaudRate"), QStringLiteral("9600"));
    store.writeBool(QStringLiteral("Maalparm"), QStringLiteral("autoMpOk"), false);
    {
        TdlSetting d(store, true);
        d.show();
        EXPECT_EQ(d.cbPort()->currentIndex(), -1); // a stored port not in the list
        EXPECT_EQ(d.cbBaudRate()->currentText(), QStringLiteral("9600"));
        EXPECT_EQ(d.edtTimeOut()->text(), QStringLiteral("15"));
        EXPECT_EQ(d.cbGodkMp()->currentText(), QStringLiteral("Nej"));
        EXPECT_EQ(d.rgMaalparm()->itemIndex(), 1);

        d.cbBaudRate()->setCurrentText(QStringLiteral("38400"));
        d.edtBottomLeft()->setText(QStringLiteral("Landboforeningen"));
        d.rgMaalparm()->setItemIndex(0);
        // Leaving the dialog and coming back keeps the edits.
        QEvent deactivate(QEvent::WindowDeactivate), activate(QEvent::WindowActivate);
        QApplication::sendEvent(&d, &deactivate);
        QApplication::sendEvent(&d, &activate);
        EXPECT_EQ(d.cbBaudRate()->currentText(), QStringLiteral("38400"));
        EXPECT_EQ(store.readString(QStringLiteral("HTSetup"), QStringLiteral("BaudRate")), QStringLiteral("9600"));
        d.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        EXPECT_TRUE(d.autoMpOk());
    }
    const THtSetupValues v = THtSetupValues::read(store);
    EXPECT_EQ(v.port, QStringLiteral("COM5")); // nothing chosen: the stored value stays
    EXPECT_EQ(v.baudRate, QStringLiteral("38400"));
    EXPECT_EQ(v.bottomLeft, QStringLiteral("Landboforeningen"));
    EXPECT_TRUE(v.autoMpOk);
    EXPECT_EQ(store.readString(QStringLiteral("Maalparm"), QStringLiteral("autoMpOk")), QStringLiteral("1"));

    // Without series mode only "Andet"; OK still writes the hidden values, the defaults
    // button's among them; Cancel writes nothing.
    {
        TdlSetting d(store, false);
        EXPECT_FALSE(d.pgSetting()->isTabVisible(0));
        EXPECT_FALSE(d.pgSetting()->isTabVisible(1));
        EXPECT_EQ(d.pgSetting()->currentIndex(), 2);
        d.restoreTerminalDefaults();
        d.rgMaalparm()->setItemIndex(1);
        d.findChild<QPushButton*>(QStringLiteral("btnAnnuller"))->click();
    }
    EXPECT_EQ(THtSetupValues::read(store), v);
    {
        TdlSetting d(store, false);
        d.restoreTerminalDefaults();
        d.accept();
    }
    THtSetupValues defaults;
    defaults.autoMpOk = true;
    defaults.bottomLeft = QStringLiteral("Landboforeningen");
    EXPECT_EQ(THtSetupValues::read(store), defaults);
}

// The approval's yes and no are shown in the person's words; what is stored stays "Ja" or
// "Nej", the values the exchange hands on.
TEST_F(TerminalWindows, TheApprovalChoiceSpeaksThePersonsLanguageAndStoresJaOrNej)
{
    const struct {
        const char* language;
        const char* yes;
        const char* no;
    } cases[] = {{"da", "Ja", "Nej"}, {"en", "Yes", "No"}, {"no", "Ja", "Nei"}, {"sv", "Ja", "Nej"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        m_dm->setLanguageId(QLatin1String(c.language));
        LoadLanguageStringsFromDatabase(*m_dm);
        SettingsStore store(m_dir.filePath(QStringLiteral("settings-%1.ini").arg(QLatin1String(c.language))));
        store.writeString(QStringLiteral("HTSetup"), QStringLiteral("GodkMp"), QStringLiteral("Ja"));
        TdlSetting d(store, true);
        d.show();
        QComboBox* godkMp = d.cbGodkMp();
        EXPECT_EQ(godkMp->currentText(), QString::fromUtf8(c.yes));
        EXPECT_EQ(godkMp->itemText(1), QString::fromUtf8(c.no));
        godkMp->setFocus();
        QTest::keyClick(godkMp, Qt::Key_Down);
        EXPECT_EQ(godkMp->currentText(), QString::fromUtf8(c.no));
        d.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        EXPECT_EQ(store.readString(QStringLiteral("HTSetup"), QStringLiteral("GodkMp")), QStringLiteral("Nej"));
    }
}

// The terminal dialog, opened to create or to rename a terminal, is wide enough for its title
// in each language: the frame's title bar shows it whole beside its buttons.
TEST_F(TerminalWindows, TheTerminalDialogShowsItsWholeTitle)
{
    for (const char* lang : {"da", "en", "no", "sv"}) {
        SCOPED_TRACE(lang);
        m_dm->setLanguageId(QLatin1String(lang));
        LoadLanguageStringsFromDatabase(*m_dm);
        auto w = lists();
        for (const char* open : {"acOpretTerminal", "acRetTerminal"}) {
            SCOPED_TRACE(open);
            QString title;
            int width = 0, need = 0;
            QTimer::singleShot(0, [&] {
                auto* d = qobject_cast<TfrmEditTerminals*>(QApplication::activeModalWidget());
                ASSERT_NE(d, nullptr);
                title = d->windowTitle();
                width = d->width();
                need = wholeTitleWidth(d);
                d->reject();
            });
            w->findChild<QAction*>(QLatin1String(open))->trigger();
            EXPECT_FALSE(title.isEmpty());
            EXPECT_GE(width, need) << title.toStdString();
        }
    }
}

// The right-hand list holds the unit's trials of the year that are not on the chosen terminal,
// those on another terminal among them, and its caption says so in each language.
TEST_F(TerminalWindows, TheRightHandListIsCaptionedForWhatItHolds)
{
    const struct {
        const char* language;
        const char* caption;
    } cases[] = {{"da", "Forsøg som ikke er på denne terminal"},
                 {"en", "Trials not on this terminal"},
                 {"no", "Forsøk som ikke er på denne terminalen"},
                 {"sv", "Försök som inte finns på denna handdator"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        m_dm->setLanguageId(QLatin1String(c.language));
        LoadLanguageStringsFromDatabase(*m_dm);
        auto w = lists();
        // 010092601 is on terminal 2, and listed on terminal 1's tab.
        EXPECT_TRUE(titles(w->lists().notInTerminal()).contains(QStringLiteral("010092601")));
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lblNotInTerminal"))->text(), QString::fromUtf8(c.caption));
    }
}

// Who only reads the unit shown (a national viewer in another unit, a local reader) finds the
// moves, the exchange and the terminals' changes disabled, as read-only pages elsewhere; who
// writes the unit finds them enabled.
TEST_F(TerminalWindows, AReaderOfTheUnitFindsMovesAndExchangeDisabled)
{
    const struct {
        const char* user;
        int unit;
        bool writes;
    } cases[] = {{"gitte", 11, false}, {"anna", 11, false}, {"gitte", 12, true}, {"bent", 11, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " in " + std::to_string(c.unit));
        login(QString::fromLatin1(c.user), c.unit);
        auto w = lists();
        ASSERT_GT(w->tabTerminals()->count(), 0);
        for (const char* b : {"btnMoveIn", "btnMoveInAll", "btnMoveOut", "btnMoveOutAll"})
            EXPECT_EQ(w->findChild<QToolButton*>(QLatin1String(b))->isEnabled(), c.writes) << b;
        EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("btnOpdater"))->isEnabled(), c.writes);
        for (const char* a : {"acOpretTerminal", "acRetTerminal", "acSletTerminal", "acOpdaterTerminal"})
            EXPECT_EQ(w->findChild<QAction*>(QLatin1String(a))->isEnabled(), c.writes) << a;
        if (c.writes) continue;
        // A click and the shortcuts do nothing: no refusal to read, nothing moved.
        const int assigned = db("SELECT count(*) FROM forsoeg_terminal").toInt();
        w->activateWindow();
        w->grdNotInTerminal()->setFocus();
        QTest::keyClick(w->grdNotInTerminal(), Qt::Key_A, Qt::ControlModifier);
        for (const char* b : {"btnMoveIn", "btnMoveInAll", "btnMoveOut", "btnMoveOutAll"})
            QTest::mouseClick(w->findChild<QToolButton*>(QLatin1String(b)), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnOpdater")), Qt::LeftButton);
        QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
        EXPECT_EQ(db("SELECT count(*) FROM forsoeg_terminal").toInt(), assigned);
        EXPECT_FALSE(w->termupdated());
    }
}

// "Gendan standardværdier" on the printout tab sets the margins the program prints with
// back to its own, after a Yes; a No leaves them.
TEST_F(TerminalWindows, PageSetupResetActsOnThePrintingsMargins)
{
    for (const PromptButton answer : {PromptButton::No, PromptButton::Yes}) {
        SettingsStore printing(m_dir.filePath(QStringLiteral("printing.ini")));
        printpagesetup::storeMargins(printing, QMarginsF(5, 6, 7, 8));
        ASSERT_EQ(printpagesetup::margins(printing), QMarginsF(5, 6, 7, 8));
        SettingsStore store(m_dir.filePath(QStringLiteral("settings.ini")));
        TdlSetting d(store, true);
        d.pageSetupStore = [&printing]() -> SettingsStore& { return printing; };
        m_prompt.answers.enqueue(answer);
        d.btnStandardIE()->click();
        EXPECT_EQ(printpagesetup::margins(printing),
                  answer == PromptButton::Yes ? printpagesetup::defaultMargins() : QMarginsF(5, 6, 7, 8));
    }
    EXPECT_EQ(printpagesetup::defaultMargins(), QMarginsF(15, 10, 10, 20));
}

// Every caption of the windows comes from the language tables, in each language.
TEST_F(TerminalWindows, EveryTextIsTranslatedInEachLanguage)
{
    for (const char* lang : {"da", "en", "no", "sv"}) {
        m_dm->setLanguageId(QLatin1String(lang));
        LoadLanguageStringsFromDatabase(*m_dm);
        SettingsStore store(m_dir.filePath(QStringLiteral("settings.ini")));
        auto w = lists();
        m_main->cdMasterlog()->open();
        TfrmLog log(*m_main);
        TdlSetting setting(store, true);
        for (QWidget* win : std::initializer_list<QWidget*>{w.get(), &log, &setting}) {
            QStringList texts{win->windowTitle()};
            for (QLabel* l : win->findChildren<QLabel*>())
                texts << l->text();
            for (QAbstractButton* b : win->findChildren<QAbstractButton*>())
                texts << b->text() << b->toolTip();
            for (QTabWidget* t : win->findChildren<QTabWidget*>())
                for (int i = 0; i < t->count(); ++i)
                    texts << t->tabText(i);
            for (QAction* a : win->findChildren<QAction*>())
                texts << a->text();
            for (const QString& t : std::as_const(texts))
                EXPECT_FALSE(t.contains(QLatin1String(".caption")) || t.contains(QLatin1String(".hint")) ||
                             t.contains(QLatin1String("items[")) || t == QLatin1String("_"))
                    << lang << " " << win->objectName().toStdString() << ": " << t.toStdString();
        }
        EXPECT_EQ(log.tabLog()->tabText(1),
                  getTranslation(QStringLiteral("frmLog"), QStringLiteral("tabTilHt.caption"), QStringLiteral("_")));
        m_main->cdMasterlog()->close();
    }
    EXPECT_EQ(getTranslation(QStringLiteral("frmHtLists"), QStringLiteral("caption"), QStringLiteral("_")),
              QStringLiteral("Handdatorlistor"));
}

// Every text the exchange window and its log can show, those of the terminal files' refusals
// and notes included (the fields named in words, the kinds of file), has a row in each of the
// four languages with the same marks for its values; the Danish row is the registered default.
TEST_F(TerminalWindows, EveryTextOfTheExchangeAndOfItsFilesHasAllFourLanguages)
{
    std::map<QString, std::map<QString, QString>> rows; // key -> language -> text
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("texts"));
        d.setDatabaseName(m_server.dbPath());
        ASSERT_TRUE(d.open());
        QSqlQuery q(d);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT text_name, languageid, text FROM language_strings WHERE "
                                          "application_module = 'frmUpdateHT'")));
        while (q.next())
            rows[q.value(0).toString()][q.value(1).toString()] = q.value(2).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("texts"));

    const QRegularExpression mark(QStringLiteral("%[0-9s]"));
    const auto marks = [&](const QString& text) {
        QStringList out;
        for (auto it = mark.globalMatch(text); it.hasNext();)
            out << it.next().captured();
        out.sort();
        return out;
    };
    QStringList keys;
    for (int k = 0; k < int(HtKey::Count); ++k)
        keys << htKeyName(HtKey(k));
    ASSERT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), int(HtKey::Count)) << "a key named twice";
    for (const auto& [key, text] : htDefaultTexts())
        if (key.startsWith(QLatin1String("string."))) keys << key;
    for (const QString& key : std::as_const(keys)) {
        SCOPED_TRACE(key.toStdString());
        const QString registered = htDefaultText(key);
        ASSERT_NE(registered, QStringLiteral("_")) << "no registered default";
        const auto byLanguage = rows.find(key);
        ASSERT_TRUE(byLanguage != rows.end()) << "no rows";
        for (const char* language : {"da", "en", "no", "sv"}) {
            const auto it = byLanguage->second.find(QLatin1String(language));
            ASSERT_TRUE(it != byLanguage->second.end()) << language;
            EXPECT_FALSE(it->second.trimmed().isEmpty()) << language;
            EXPECT_EQ(marks(it->second), marks(registered)) << language;
        }
        EXPECT_EQ(byLanguage->second.at(QStringLiteral("da")), registered);
    }
    // A refusal of the files in words, in each language: no key and no English in the others.
    const HtText refusal(HtKey::Post,
                         {HtKey::FilParc, QStringLiteral("3"),
                          HtText(HtKey::FeltPasserIkke, {HtKey::FeltParcnr, QStringLiteral("40000"), HtKey::FilParc,
                                                         QStringLiteral("-32768"), QStringLiteral("32767")})});
    const std::map<QString, QString> expected{
        {QStringLiteral("da"),
         QStringLiteral("I filen med parceldesign, post 3: parcelnummer 40000 passer ikke i filen "
                        "med parceldesign (-32768 til 32767)")},
        {QStringLiteral("en"), QStringLiteral("In the plot design file, record 3: plot number 40000 does not fit the "
                                              "plot design file (-32768 to 32767)")},
        {QStringLiteral("sv"), QStringLiteral("I filen med parcelldesign, post 3: parcellnummer 40000 passar inte i "
                                              "filen med parcelldesign (-32768 till 32767)")},
    };
    for (const auto& [language, text] : expected) {
        SCOPED_TRACE(language.toStdString());
        const HtTranslator tr = [&, lang = language](const QString& key) { return rows[key][lang]; };
        EXPECT_EQ(htTranslate(refusal, tr), text);
    }
    // Values are put in one pass: a value holding a mark stays as it is.
    EXPECT_EQ(htFill(QStringLiteral("%1 og %2, %s"), {QStringLiteral("%2"), QStringLiteral("b")}),
              QStringLiteral("%2 og b, %2"));
}

} // namespace

// The lists window comes back where it was, under the platform's window frame: opened
// and closed ten times the lists window stands where the person left it, frame inside the
// screen; a place remembered on a larger screen opens inside this one.
TEST_F(TerminalWindows, TheListsWindowComesBackWhereItWasAndInsideTheScreen)
{
    QRect left;
    {
        auto w = lists();
        QCoreApplication::processEvents();
        w->setGeometry(QRect(100, 80, 640, 400));
        QCoreApplication::processEvents();
        left = w->geometry();
        w->reject();
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (int i = 0; i < 10; ++i) {
        auto w = lists();
        QCoreApplication::processEvents();
        EXPECT_EQ(w->geometry(), left) << "opening " << i + 1;
        EXPECT_TRUE(screen.contains(w->frameGeometry())) << "opening " << i + 1;
        w->reject();
    }
    // Remembered below and right of this screen, larger than it.
    SettingsStore& s = SettingsStore::user();
    s.writeInteger(QStringLiteral("Htlist"), QStringLiteral("left"), screen.right() - 100);
    s.writeInteger(QStringLiteral("Htlist"), QStringLiteral("top"), screen.bottom() - 50);
    s.writeInteger(QStringLiteral("Htlist"), QStringLiteral("width"), screen.width() + 300);
    s.writeInteger(QStringLiteral("Htlist"), QStringLiteral("height"), screen.height() + 200);
    auto w = lists();
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.contains(w->frameGeometry()))
        << w->frameGeometry().x() << "," << w->frameGeometry().y() << " " << w->frameGeometry().width() << "x"
        << w->frameGeometry().height();
    w->reject();
}

// With no terminal the strip of terminal tabs keeps its height, and a right click on it (or on
// the terminal's list) opens the terminals' menu, whose "Opret terminal" makes the first one: the
// message the moves give is true.
TEST_F(TerminalWindows, WithNoTerminalTheRightMouseButtonCreatesOne)
{
    login(QStringLiteral("carla"), 12);
    m_dm->setLanguageId(QStringLiteral("da"));
    LoadLanguageStringsFromDatabase(*m_dm);
    db("DELETE FROM terminaler WHERE tvk_nr = 12");
    auto w = lists();
    QCoreApplication::processEvents();
    ASSERT_EQ(w->tabTerminals()->count(), 0);
    QWidget* strip = w->findChild<QWidget*>(QStringLiteral("tabStrip"));
    ASSERT_NE(strip, nullptr);
    EXPECT_GE(strip->height(), 16) << "the strip shrank to nothing";
    w->findChild<QToolButton*>(QStringLiteral("btnMoveIn"))->click();
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("Tryk på højre mustast.")));

    for (QWidget* where : {strip, static_cast<QWidget*>(w->grdInTerminal()->viewport())}) {
        SCOPED_TRACE(where->objectName().toStdString());
        const QPoint at(where->width() / 2, where->height() / 2);
        QContextMenuEvent right(QContextMenuEvent::Mouse, at, where->mapToGlobal(at));
        QApplication::sendEvent(where, &right);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no menu at the right mouse button";
        QAction* create = w->findChild<QAction*>(QStringLiteral("acOpretTerminal"));
        ASSERT_TRUE(menu->actions().contains(create));
        EXPECT_TRUE(create->isEnabled());
        EXPECT_EQ(create->text(), QStringLiteral("&Opret terminal"));
        if (where != strip) {
            menu->close();
            continue;
        }
        // "Opret terminal" and the dialog, as a person fills it in.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<TfrmEditTerminals*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            QTest::keyClicks(d->edtNr(), QStringLiteral("4"));
            QTest::keyClicks(d->edtNavn(), QStringLiteral("Håndterminal Mark"));
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(create).center());
    }
    EXPECT_EQ(tabTexts(w->tabTerminals()), QStringList{QStringLiteral("4: Håndterminal Mark")});
    EXPECT_TRUE(w->lists().notInTerminal()->active());
}

// A terminal another person deleted: updating it, moving trials to or from it, renaming or
// deleting it says it is gone (once) and shows the terminals as they are; nothing else happens.
TEST_F(TerminalWindows, ATerminalAnotherPersonDeletedIsSaidToBeGone)
{
    const struct {
        const char* how;
        qint64 id;
        const char* caption;
    } cases[] = {{"btnOpdater", 5202, "3: Håndterminal Nord"},
                 {"btnMoveInAll", 5201, "2: Håndterminal Vest"},
                 {"acRetTerminal", 19, "19: Håndterminal Reserve"},
                 {"acSletTerminal", 1, "1: Håndterminal Øst"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        m_prompt.asked.clear();
        auto w = lists();
        const QStringList before = tabTexts(w->tabTerminals());
        const QString caption = QString::fromUtf8(c.caption);
        const int at = int(before.indexOf(caption));
        ASSERT_GE(at, 0);
        QTest::mouseClick(w->tabTerminals(), Qt::LeftButton, Qt::NoModifier, w->tabTerminals()->tabRect(at).center());
        ASSERT_EQ(w->tabTerminals()->currentIndex(), at);
        bool exchanged = false;
        w->runExchange = [&](qint64) { return exchanged = true; };
        db(QStringLiteral("DELETE FROM terminaler WHERE id = %1").arg(c.id));
        const int assigned = db("SELECT count(*) FROM forsoeg_terminal").toInt();
        const QString how = QString::fromLatin1(c.how);
        if (how.startsWith(QLatin1String("ac"))) {
            // The terminals' menu on the tab, and the item in it.
            const QPoint p = w->tabTerminals()->tabRect(at).center();
            QContextMenuEvent right(QContextMenuEvent::Mouse, p, w->tabTerminals()->mapToGlobal(p));
            QApplication::sendEvent(w->tabTerminals(), &right);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QAction* item = w->findChild<QAction*>(how);
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
        } else {
            QTest::mouseClick(w->findChild<QAbstractButton*>(how), Qt::LeftButton);
        }
        ASSERT_EQ(m_prompt.asked.size(), 1);
        EXPECT_EQ(m_prompt.asked.first().text, QStringLiteral("Håndterminalen \"%1\" findes ikke længere. "
                                                              "Listen over håndterminaler er opdateret.")
                                                   .arg(caption));
        EXPECT_FALSE(tabTexts(w->tabTerminals()).contains(caption));
        EXPECT_EQ(tabTexts(w->tabTerminals()).size(), before.size() - 1);
        EXPECT_FALSE(exchanged);
        EXPECT_FALSE(w->termupdated());
        EXPECT_EQ(db("SELECT count(*) FROM forsoeg_terminal").toInt(), assigned);
    }
}

// The server gone while the terminal dialog is open: OK gives the program's own message about the
// lost connection, through the one door, never the connection's raw text.
TEST_F(TerminalWindows, TheTerminalDialogWithTheServerGoneSaysTheProgramsOwnWords)
{
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
    initTranslation(*m_dm, TTranslator::instance());
    m_dm->setLanguageId(QStringLiteral("da"));
    LoadLanguageStringsFromDatabase(*m_dm);
    const auto unwire = qScopeGuard([] {
        setExceptionRouter({});
        ExceptHandling::reset();
    });
    THtLists l(*m_main);
    dataset::ClientDataSet* t = m_main->cdTerminaler();
    t->open();
    t->append();
    TfrmEditTerminals d(*m_main, l);
    d.show();
    QTest::keyClicks(d.edtNr(), QStringLiteral("7"));
    QTest::keyClicks(d.edtNavn(), QStringLiteral("Håndterminal Mark"));
    m_server.kill();
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    ASSERT_FALSE(m_prompt.asked.isEmpty()) << "the click said nothing";
    EXPECT_TRUE(m_prompt.asked.first().text.startsWith(QStringLiteral("Forbindelsen til serveren er afbrudt.")))
        << m_prompt.asked.first().text.toStdString();
    for (const auto& a : m_prompt.asked) {
        EXPECT_FALSE(a.text.contains(QStringLiteral("127.0.0.1"))) << a.text.toStdString();
        EXPECT_FALSE(a.text.contains(QStringLiteral("Could not connect"))) << a.text.toStdString();
    }
    EXPECT_TRUE(m_dm->RestartingPCVL());
}

// The server ends as "<" moves two trials to a terminal, or as ">" takes two off it: both moves are kept
// for their person, named by trial and terminal, stored at the next sign-in, and stored once when sent
// again.
class TerminalMovesLost : public TerminalWindows {
protected:
    struct Move {
        const char* button;
        bool fromTheRight; // the trials are chosen in the list of trials not on the terminal
        const char* words;
        const char* onTerminalAfter;
    };
    void moveAsTheServerEnds(const Move& m)
    {
        db("UPDATE kardex SET Tvk_Nr = 12 WHERE Tvk_Nr = 11 AND HOSTAAR = '2026' AND PLANNR LIKE '0102%'");
        ExceptHandling::reset();
        setExceptionRouter([] { processCurrentException(); });
        ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
        registerRegisterKeptChanges();
        registerTerminalKeptCalls();
        initTranslation(*m_dm, TTranslator::instance());
        m_dm->setLanguageId(QStringLiteral("da"));
        LoadLanguageStringsFromDatabase(*m_dm);
        const auto unwire = qScopeGuard([] {
            setExceptionRouter({});
            ExceptHandling::reset();
            registerKeptChangeSaver(QStringLiteral("rdmMidasServer"), {});
            registerKeptChangeSaver(QStringLiteral("rdmMidasServer/cdTerminalMoveIn"), {});
            registerKeptChangeSaver(QStringLiteral("rdmMidasServer/cdTerminalMoveOut"), {});
        });
        const QStringList trials =
            m.fromTheRight ? QStringList{"010042601", "010072601"} : QStringList{"010052601", "010062601"};
        const QString onTerminal =
            QStringLiteral("SELECT group_concat(p) FROM (SELECT k.PLANNR AS p FROM forsoeg_terminal f JOIN kardex k "
                           "ON k.id = f.kardex_id WHERE f.terminal_id = 1 AND k.PLANNR IN ('%1') ORDER BY k.PLANNR)")
                .arg(trials.join(QStringLiteral("', '")));
        const QVariant before = db(onTerminal);
        {
            auto w = lists();
            for (const QString& t : trials)
                selectRow(m.fromTheRight ? w->grdNotInTerminal() : w->grdInTerminal(), t);
            m_server.kill();
            QTest::mouseClick(w->findChild<QToolButton*>(QLatin1String(m.button)), Qt::LeftButton);
            ASSERT_FALSE(m_prompt.asked.isEmpty()) << "the click said nothing";
            EXPECT_TRUE(m_dm->RestartingPCVL());
        }
        const QString folder = m_dm->lastRecoveryFile();
        ASSERT_FALSE(folder.isEmpty()) << "nothing was kept";
        std::optional<KeptFolder> kept = KeptFolder::read(folder);
        ASSERT_TRUE(kept);
        QStringList lines;
        for (const KeptPacket& p : kept->packets)
            lines << p.lines;
        ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
        for (const QString& t : trials)
            EXPECT_EQ(lines.filter(QStringLiteral("%1: %2-").arg(QString::fromUtf8(m.words), t))
                          .filter(QStringLiteral(", 1: Håndterminal Øst"))
                          .size(),
                      1)
                << lines.join(u'\n').toStdString();
        const QString again = m_dir.filePath(QStringLiteral("again"));
        ASSERT_TRUE(QDir().mkpath(again));
        for (const QString& f : QDir(folder).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(folder).filePath(f), QDir(again).filePath(f)));
        // What the program held ends with it.
        for (const char* name : {"cdTerminalMoveIn", "cdTerminalMoveOut"})
            for (auto* d : QCoreApplication::instance()->findChildren<dataset::ClientDataSet*>(
                     QLatin1String(name), Qt::FindDirectChildrenOnly))
                delete d;
        EXPECT_EQ(db(onTerminal), before) << "the server ended before the moves";

        ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        login(QStringLiteral("bent"));
        ASSERT_TRUE(kept->belongsTo(m_dm->theKey(), m_dm->userId()));
        for (KeptFolder* k : std::initializer_list<KeptFolder*>{&*kept, nullptr}) {
            std::optional<KeptFolder> second;
            if (!k) {
                second = KeptFolder::read(again);
                ASSERT_TRUE(second);
                k = &*second;
            }
            for (const QList<KeptLineResult>& packet : storeKeptChanges(*k))
                for (const KeptLineResult& r : packet)
                    EXPECT_EQ(r.state, KeptLineState::Stored) << r.reason.toStdString();
            EXPECT_EQ(db(onTerminal).toString(), QLatin1String(m.onTerminalAfter));
            EXPECT_EQ(db(QStringLiteral("SELECT count(*) FROM forsoeg_terminal f JOIN kardex k ON k.id = f.kardex_id "
                                        "WHERE k.PLANNR IN ('%1')")
                             .arg(trials.join(QStringLiteral("', '"))))
                          .toInt(),
                      m.fromTheRight ? 2 : 0);
        }
    }
};

TEST_F(TerminalMovesLost, SelectedTrialsMovedOntoTheTerminal)
{
    moveAsTheServerEnds({"btnMoveIn", true, "Flyttet til håndterminal", "010042601,010072601"});
}

TEST_F(TerminalMovesLost, SelectedTrialsTakenOffTheTerminal)
{
    moveAsTheServerEnds({"btnMoveOut", false, "Fjernet fra håndterminal", ""});
}

// A move kept at a lost connection that another person made impossible meanwhile (the trial went to
// another terminal): "Gem" in the kept-changes window stores nothing and says why in the server's words.
TEST_F(TerminalWindows, AKeptMoveTheServerRefusesIsNotStoredAndSaysWhy)
{
    db("UPDATE kardex SET Tvk_Nr = 12 WHERE Tvk_Nr = 11 AND HOSTAAR = '2026' AND PLANNR LIKE '0102%'");
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
    registerRegisterKeptChanges();
    registerTerminalKeptCalls();
    initTranslation(*m_dm, TTranslator::instance());
    m_dm->setLanguageId(QStringLiteral("da"));
    LoadLanguageStringsFromDatabase(*m_dm);
    const auto unwire = qScopeGuard([] {
        setExceptionRouter({});
        ExceptHandling::reset();
        registerKeptChangeSaver(QStringLiteral("rdmMidasServer"), {});
        registerKeptChangeSaver(QStringLiteral("rdmMidasServer/cdTerminalMoveIn"), {});
        registerKeptChangeSaver(QStringLiteral("rdmMidasServer/cdTerminalMoveOut"), {});
    });
    const QString trial = QStringLiteral("010042601");
    const qint64 kardexId = db(QStringLiteral("SELECT id FROM kardex WHERE PLANNR = '%1'").arg(trial)).toLongLong();
    const QString where =
        QStringLiteral("SELECT group_concat(terminal_id) FROM forsoeg_terminal WHERE kardex_id = %1").arg(kardexId);
    ASSERT_TRUE(db(where).isNull());
    {
        auto w = lists();
        selectRow(w->grdNotInTerminal(), trial);
        m_server.kill();
        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("btnMoveIn")), Qt::LeftButton);
        ASSERT_FALSE(m_prompt.asked.isEmpty()) << "the click said nothing";
    }
    const QString folder = m_dm->lastRecoveryFile();
    ASSERT_FALSE(folder.isEmpty()) << "nothing was kept";
    std::optional<KeptFolder> kept = KeptFolder::read(folder);
    ASSERT_TRUE(kept);
    for (auto* d : QCoreApplication::instance()->findChildren<dataset::ClientDataSet*>(
             QStringLiteral("cdTerminalMoveIn"), Qt::FindDirectChildrenOnly))
        delete d;

    ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
    ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
    // Another person of the unit puts the trial on terminal 2 first.
    fennaro::testing::SecondSession other;
    ASSERT_TRUE(other.signIn(m_server.port(), QStringLiteral("eva")));
    other.call(QStringLiteral("rdmMidasServer"), QStringLiteral("addForsToTerminal"), {kardexId, 5201});
    ASSERT_TRUE(other.lastError().isEmpty()) << other.lastError().toStdString();
    login(QStringLiteral("bent"));

    TfrmKeptChanges window(*kept);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(window.twChanges->topLevelItemCount(), 1);
    const QString refusal = QStringLiteral("er allerede på håndterminal 2");
    m_prompt.asked.clear();
    QTest::mouseClick(window.btnGem, Qt::LeftButton);
    // Its person is told in the server's words, and the move is kept, as a refused change is.
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked.first().text.contains(refusal) && m_prompt.asked.first().text.contains(trial))
        << m_prompt.asked.first().text.toStdString();
    const QString result = window.twChanges->topLevelItem(0)->text(1);
    EXPECT_TRUE(result.startsWith(QStringLiteral("Ikke gemt"))) << result.toStdString();
    EXPECT_TRUE(result.contains(refusal)) << result.toStdString();
    EXPECT_TRUE(window.btnGem->isEnabled());
    EXPECT_EQ(db(where).toString(), QStringLiteral("5201"));
    const std::optional<KeptFolder> after = KeptFolder::read(folder);
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->allStored()) << "a refused move is written down as stored";
    // Dropped at the person's word, it is still not stored, and its line says it was dropped.
    m_prompt.answers.enqueue(PromptButton::Cancel);
    QTest::mouseClick(window.btnGem, Qt::LeftButton);
    EXPECT_TRUE(window.twChanges->topLevelItem(0)->text(1).startsWith(QStringLiteral("Fortrudt")))
        << window.twChanges->topLevelItem(0)->text(1).toStdString();
    EXPECT_EQ(db(where).toString(), QStringLiteral("5201"));
}

// Who only reads the unit finds "Slet log informationer" disabled: no question, nothing deleted.
TEST_F(TerminalWindows, OnlyWhoWritesTheUnitDeletesLogs)
{
    const struct {
        const char* user;
        bool deletes;
    } cases[] = {{"anna", false}, {"gitte", false}, {"bent", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        login(QString::fromLatin1(c.user));
        m_main->cdMasterlog()->open();
        TfrmLog w(*m_main);
        w.show();
        EXPECT_EQ(w.btnSletLog()->isEnabled(), c.deletes);
        if (!c.deletes) {
            const int logs = db("SELECT count(*) FROM masterlog").toInt();
            QTest::mouseClick(w.btnSletLog(), Qt::LeftButton);
            EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
            EXPECT_EQ(db("SELECT count(*) FROM masterlog").toInt(), logs);
        }
        m_main->cdMasterlog()->close();
    }
}

// The serial number's column head is the register's own in Norwegian and Swedish, in the lists
// and in the log viewer; the end of an exchange that left something behind counts in each
// language's singular and plural.
TEST_F(TerminalWindows, TheTerminalWindowsUseTheRegistersWords)
{
    for (const char* lang : {"no", "sv"}) {
        SCOPED_TRACE(lang);
        m_dm->setLanguageId(QLatin1String(lang));
        LoadLanguageStringsFromDatabase(*m_dm);
        const QString registers =
            getTranslation(QStringLiteral("frmMain"), QStringLiteral("grForslist.Columns[2].DisplayLabel"), {});
        EXPECT_EQ(registers, QStringLiteral("Lnr."));
        auto w = lists();
        for (TDBGrid* g : {w->grdInTerminal(), w->grdNotInTerminal()})
            EXPECT_EQ(g->model()->headerData(2, Qt::Horizontal).toString(), registers);
        m_main->cdMasterlog()->open();
        TfrmLog log(*m_main);
        EXPECT_EQ(log.grdDetail()->model()->headerData(1, Qt::Horizontal).toString(), registers);
        m_main->cdMasterlog()->close();
    }
    const struct {
        const char* lang;
        int refused, held;
        const char* said;
    } ends[] = {
        {"da", 1, 1,
         "Håndterminalen er opdateret, men ikke alt kom med: 1 registrering afvist, 1 forsøg holdt "
         "tilbage - se loggen"},
        {"no", 1, 2,
         "Håndterminalen er oppdatert, men ikke alt kom med: 1 registrering avvist, 2 forsøk holdt "
         "tilbake - se loggen"},
        {"en", 2, 1,
         "The handheld terminal is updated, but not everything came through: 2 registrations refused, 1 "
         "trial held back - see the log"},
        {"sv", 1, 0,
         "Handterminalen är uppdaterad, men allt kom inte med: 1 registrering avvisad, 0 försök "
         "kvarhållna - se loggen"},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.lang);
        m_dm->setLanguageId(QLatin1String(e.lang));
        LoadLanguageStringsFromDatabase(*m_dm);
        EXPECT_EQ(htIncompleteText(defaultHtTranslator(), e.refused, e.held), QString::fromUtf8(e.said));
    }
}

// Enter in the window starts no exchange: only the button or the menu item does, as the person
// asks. A trial chosen on the right stays chosen after Enter, and after a question answered
// "Annuller".
TEST_F(TerminalWindows, EnterStartsNoExchangeAndTheChosenTrialStaysChosen)
{
    db("UPDATE kardex SET Tvk_Nr = 12 WHERE Tvk_Nr = 11 AND HOSTAAR = '2026' AND PLANNR LIKE '0102%'");
    auto w = lists();
    int exchanges = 0;
    w->runExchange = [&exchanges](qint64) {
        ++exchanges;
        return false;
    };
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    TDBGrid* g = w->grdNotInTerminal();
    const int row = int(titles(w->lists().notInTerminal()).indexOf(QStringLiteral("010072601")));
    ASSERT_GT(row, 0);
    auto chosen = [g] {
        QList<int> rows;
        for (const QModelIndex& i : g->selectionModel()->selectedRows())
            rows << i.row();
        return rows;
    };
    const QRect cell = g->visualRect(g->model()->index(row, 0));
    ASSERT_TRUE(g->viewport()->rect().contains(cell.center()))
        << cell.x() << "," << cell.y() << " in " << g->viewport()->width() << "x" << g->viewport()->height();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_EQ(chosen(), QList<int>{row});
    ASSERT_EQ(QApplication::focusWidget(), g);

    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
        EXPECT_EQ(exchanges, 0);
        EXPECT_FALSE(w->termupdated());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(chosen(), QList<int>{row});
        EXPECT_EQ(g->currentIndex().row(), row);
    }

    // The button asks; "Annuller" leaves the lists as the person left them.
    m_prompt.answers.enqueue(PromptButton::Cancel);
    QPushButton* update = w->findChild<QPushButton*>(QStringLiteral("btnOpdater"));
    QTest::mouseClick(update, Qt::LeftButton, Qt::NoModifier, update->rect().center());
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked[0].text.startsWith(QStringLiteral("Tilslut terminal nr: 1,")))
        << m_prompt.asked[0].text.toStdString();
    EXPECT_EQ(exchanges, 0);
    EXPECT_EQ(chosen(), QList<int>{row});
    EXPECT_EQ(g->currentIndex().row(), row);
}
