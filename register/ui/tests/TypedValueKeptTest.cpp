// A value still being typed when the register window closes is saved, as if
// the person had left the field first; one the field refuses keeps the window
// open with the text where it was typed. Offscreen, against a real server.
#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "Config.h"
#include "DataGrid.h"
#include "GrundoplFrame.h"
#include "LookupHandler.h"
#include "MainWindow.h"
#include "PageFrames.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "SettingsStore.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace fennaro;

namespace {

class NoRestart final : public IRestarter {
public:
    void restart() override {}
};

class TypedValueKept : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        TConfig::FreeInstance();
        m_services = std::make_unique<ScopedServices>(&m_prompt, &m_shell, &m_clock);
    }
    void TearDown() override
    {
        delete m_w.data();
        setDialogRunner({});
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_services.reset();
        TConfig::FreeInstance();
        fennaro::testing::releaseClientFolders();
    }

    QVariant server(const QString& sql)
    {
        const QString name = QStringLiteral("typed-value-test");
        QVariant out;
        {
            QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                           : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_server.dbPath());
            if (!db.isOpen()) db.open();
            QSqlQuery q(db);
            if (q.exec(sql) && q.next()) out = q.value(0);
            q.finish();
            db.close();
        }
        return out;
    }

    static void keys(QWidget* w, const QString& text)
    {
        for (QChar ch : text) {
            QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &down);
        }
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    RecordingShell m_shell;
    FakeClock m_clock;
    std::unique_ptr<ScopedServices> m_services;
    NoRestart m_restarter;
    std::unique_ptr<TdtmCommon> m_dm;
    QPointer<TfrmMain> m_w;
};

} // namespace

TEST_F(TypedValueKept, ClosingTheWindowSavesTheValueStillInItsField)
{
    m_dm = std::make_unique<TdtmCommon>(QStringList{});
    m_dm->setRestarter(&m_restarter);
    m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
    SettingsStore& s = SettingsStore::user();
    s.writeString(QStringLiteral("FormSetup"), QStringLiteral("base"), QStringLiteral("11, Landsforsøg Sjælland"));
    s.writeString(QStringLiteral("FormSetup"), QStringLiteral("hostaar"), QStringLiteral("2025"));
    m_w = new TfrmMain;
    m_w->show();
    QApplication::setActiveWindow(m_w);
    m_w->tmStartupTimer();
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    ASSERT_EQ(m_w->currentPage(), int(pgGrundopl));
    auto* g = static_cast<TframeGrundopl*>(m_w->frame(pgGrundopl));
    QLineEdit* easting = g->edEasting;
    ASSERT_TRUE(easting->isEnabled() && !easting->isReadOnly());

    // Letters in the number: the window stays, the text stays, nothing is stored.
    easting->setFocus();
    easting->selectAll();
    keys(easting, QStringLiteral("65432l"));
    EXPECT_FALSE(m_w->close());
    ASSERT_TRUE(m_w);
    EXPECT_EQ(easting->text(), QStringLiteral("65432l"));
    EXPECT_EQ(QApplication::focusWidget(), easting);
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_TRUE(m_prompt.asked.last().text.contains(QStringLiteral("65432l")))
        << m_prompt.asked.last().text.toStdString();
    EXPECT_EQ(server(QStringLiteral("select EASTING from kardex where id = 2")).toDouble(), 690100.0);

    // A number, closed without leaving the field: saved.
    easting->selectAll();
    keys(easting, QStringLiteral("654321"));
    m_prompt.asked.clear();
    EXPECT_TRUE(m_w->close());
    EXPECT_EQ(server(QStringLiteral("select EASTING from kardex where id = 2")).toDouble(), 654321.0);
    // Nothing about the value was asked: it was simply kept.
    for (const auto& a : m_prompt.asked)
        EXPECT_FALSE(a.text.contains(QStringLiteral("654321")) || a.text.contains(QStringLiteral("gyldig")))
            << a.text.toStdString();
}

// The auto-save sends the value still being typed, as if the person had left the field,
// but leaves the field as it was: the focus, the text and the cursor, so typing goes on.
// A text the field would refuse is left alone without a word; that save waits.
TEST_F(TypedValueKept, TheAutoSaveTakesTheValueStillInItsFieldAndLeavesTheFieldAlone)
{
    m_dm = std::make_unique<TdtmCommon>(QStringList{});
    m_dm->setRestarter(&m_restarter);
    m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
    SettingsStore& s = SettingsStore::user();
    s.writeString(QStringLiteral("FormSetup"), QStringLiteral("base"), QStringLiteral("11, Landsforsøg Sjælland"));
    s.writeString(QStringLiteral("FormSetup"), QStringLiteral("hostaar"), QStringLiteral("2025"));
    m_w = new TfrmMain;
    m_w->show();
    QApplication::setActiveWindow(m_w);
    m_w->tmStartupTimer();
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
    m_w->pgcMain->setCurrentIndex(pgGrundopl);
    ASSERT_EQ(m_w->currentPage(), int(pgGrundopl));
    auto* g = static_cast<TframeGrundopl*>(m_w->frame(pgGrundopl));
    QLineEdit* easting = g->edEasting;
    TdtmMain* dtm = m_w->dtm();
    auto autoSave = [&] { // the auto-save mark is set and the keep-alive answers
        dtm->tmUpdateDataTimer();
        dtm->KeepAliveOk(m_dm.get());
    };
    const QString stored = QStringLiteral("select EASTING from kardex where id = 2");

    easting->setFocus();
    easting->selectAll();
    m_prompt.asked.clear();
    const struct {
        const char* typed; // keys, "\b" a backspace
        QString text;      // in the field afterwards
        double saved;      // on the server afterwards
        bool waiting;      // the save still waits
    } steps[] = {{"65432l", QStringLiteral("65432l"), 690100.0, true},
                 {"\b1", QStringLiteral("654321"), 654321.0, false},
                 {"9", QStringLiteral("6543219"), 6543219.0, false}};
    for (const auto& st : steps) {
        SCOPED_TRACE(st.typed);
        for (const char* c = st.typed; *c; ++c) {
            if (*c == '\b') {
                QKeyEvent bs(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
                QApplication::sendEvent(easting, &bs);
            } else {
                keys(easting, QString(QLatin1Char(*c)));
            }
        }
        autoSave();
        EXPECT_EQ(easting->text(), st.text);
        EXPECT_EQ(QApplication::focusWidget(), easting);
        EXPECT_EQ(easting->cursorPosition(), st.text.size());
        EXPECT_FALSE(easting->hasSelectedText());
        EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString() << " / "
                                              << m_prompt.asked.value(m_prompt.asked.size() - 1).text.toStdString();
        EXPECT_EQ(server(stored).toDouble(), st.saved);
        EXPECT_EQ(dtm->dataToUpdate(), st.waiting);
    }
}

// Changing trial while a value is still in a field of the page: by the navigator's buttons
// (which take no focus, so the field keeps it), or by the keyboard through the list page.
// The value is saved with the trial it was typed for.
TEST_F(TypedValueKept, ChangingTrialSavesTheValueStillInItsField)
{
    m_dm = std::make_unique<TdtmCommon>(QStringList{});
    m_dm->setRestarter(&m_restarter);
    m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
    SettingsStore& s = SettingsStore::user();
    s.writeString(QStringLiteral("FormSetup"), QStringLiteral("base"), QStringLiteral("11, Landsforsøg Sjælland"));
    s.writeString(QStringLiteral("FormSetup"), QStringLiteral("hostaar"), QStringLiteral("2025"));
    m_w = new TfrmMain;
    m_w->show();
    QApplication::setActiveWindow(m_w);
    m_w->tmStartupTimer();
    auto* nav = m_w->findChild<QToolBar*>(QStringLiteral("navKardex"));
    ASSERT_TRUE(nav);
    ClientDataSet* k = m_w->dtm()->cdKardex();
    const struct {
        const char* how;
        const char* typed;
    } cases[] = {{"next button", "654321"}, {"list and arrow key", "654322"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        m_w->pgcMain->setCurrentIndex(pgList);
        ASSERT_TRUE(k->locate(QStringLiteral("id"), 2));
        ASSERT_FALSE(k->eof());
        m_w->pgcMain->setCurrentIndex(pgGrundopl);
        auto* g = static_cast<TframeGrundopl*>(m_w->frame(pgGrundopl));
        QLineEdit* easting = g->edEasting;
        easting->setFocus();
        easting->selectAll();
        keys(easting, QString::fromLatin1(c.typed));
        ASSERT_EQ(QApplication::focusWidget(), easting);
        m_prompt.asked.clear();
        if (QLatin1String(c.how) == QLatin1String("next button")) {
            nav->actions().at(2)->trigger();
        } else {
            // Ctrl+Tab and the like change the page; the list then takes the arrow key.
            m_w->pgcMain->setCurrentIndex(pgList);
            m_w->grForslist->setFocus();
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(m_w->grForslist, &down);
        }
        EXPECT_NE(k->fieldByName(QStringLiteral("id")).asInteger(), 2);
        EXPECT_EQ(server(QStringLiteral("select EASTING from kardex where id = 2")).toString(),
                  QString::fromLatin1(c.typed));
        for (const auto& a : m_prompt.asked) // nothing was asked about the value: it was simply kept
            EXPECT_FALSE(a.text.contains(QString::fromLatin1(c.typed)) || a.text.contains(QStringLiteral("gyldig")))
                << a.text.toStdString();
    }
}
