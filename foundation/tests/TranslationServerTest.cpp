// Translation, harvest and lookups against a real stand-in server process.

#include "TranslationServer.h"
#include "AppServerProcess.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "CrashDialog.h"
#include "DlgEditLanguage.h"
#include "ExceptProcessor.h"
#include "FormFixture.h"
#include "LanguageCache.h"
#include "LoginForm.h"
#include "LookupHandler.h"
#include "Paths.h"
#include "SettingsStore.h"
#include "SocketConnection.h"
#include "StartMain.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"
#include "TranslateForm.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;
using fennaro::testing::englishStrings;
using fennaro::testing::Fixture;

namespace {

// Serves one row per language of a text field and records what is applied.
class FakeLanguageRows final : public remote::IAppServer {
public:
    // One row per language, in the field order declared by open: language id, then text;
    // modifiedText reads index 1 for that reason.
    QList<QVariantList> rows = {{QStringLiteral("da"), QStringLiteral("Kartofler")},
                                {QStringLiteral("en"), QStringLiteral("Potatoes")},
                                {QStringLiteral("no"), QStringLiteral("Poteter")}};
    // Every delta passed to apply, in call order.
    QList<remote::Delta> applied;
    // When set, apply answers each delta row with an error, so the save is refused.
    bool refuse = false;
    // Counts calls to open; the dialog test expects the dialog to reopen the dataset.
    int opens = 0;

    // Ignores provider, command and parameters; the language id is the key, and only the text
    // field is sent in updates.
    remote::DataPacket open(const QString&, const QString&, const QList<remote::ParamValue>&, int) override
    {
        ++opens;
        remote::DataPacket p;
        p.fields = {
            {QStringLiteral("languageId"), remote::FieldType::String, 10, remote::FlagKey | remote::FlagInWhere},
            {QStringLiteral("tekst"), remote::FieldType::String, 200, remote::FlagInWhere | remote::FlagInUpdate}};
        p.rows = rows;
        return p;
    }
    remote::DataPacket fetch(qint64, int) override { return {}; }
    void closeCursor(qint64) override {}
    QList<remote::ParamValue> execute(const QString&, const QString&, const QList<remote::ParamValue>&, int*) override
    {
        return {};
    }
    // Records the delta first, so a refused save is still counted as applied.
    remote::ApplyResult apply(const QString&, const QString&, const QList<remote::ParamValue>&,
                              const remote::Delta& delta, int) override
    {
        applied.append(delta);
        remote::ApplyResult r;
        if (refuse) {
            for (const remote::DeltaRow& row : delta.rows)
                r.errors.append({row.row, 1, QStringLiteral("Changed by another user"), row.kind});
            // The error count matches the number of delta rows.
            r.errorCount = int(r.errors.size());
        }
        return r;
    }
    QVariant invoke(const QString&, QVariantList&) override { return {}; }
    QVariant getProperty(const QString&) override { return {}; }
    void setProperty(const QString&, const QVariant&) override {}
};

// Handed to the data module through setRestarter; its restart does nothing.
class NoRestart final : public IRestarter {
public:
    void restart() override {}
};

// Puts the fixture window's strings into the server's database: English for
// "en"; for "da" only the window title, so the rest is harvested.
bool seedStrings(const QString& dbPath, QString* error)
{
    // A named connection, so the seeding leaves the application's default connection untouched.
    const QString conn = QStringLiteral("seed");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(dbPath);
        if (!db.open()) {
            *error = db.lastError().text();
            ok = false;
        } else {
            QSqlQuery q(db);
            // Prepared once and executed per row; addBindValue fills the four placeholders in
            // order.
            q.prepare(QStringLiteral("INSERT INTO language_strings (languageid, application_module, text_name, text) "
                                     "VALUES (?, ?, ?, ?)"));
            auto add = [&](const QString& lang, const TLanguageString& s) {
                q.addBindValue(lang);
                q.addBindValue(s.module);
                q.addBindValue(s.name);
                q.addBindValue(s.text);
                // A failed insert records its error and clears ok, but seeding goes on, so a later
                // error can replace the text.
                if (!q.exec()) {
                    *error = q.lastError().text();
                    ok = false;
                }
            };
            for (const TLanguageString& s : englishStrings())
                add(QStringLiteral("en"), s);
            // Danish gets only the window title, so the window's other texts are harvested in a
            // Danish session.
            add(QStringLiteral("da"),
                {QStringLiteral("frmFixture"), QStringLiteral("caption"), QStringLiteral("Forsøgsoversigt (da)")});
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

class TranslationServerTest : public ::testing::Test {
protected:
    // The server is started to learn its database path, stopped while the rows are written, then
    // restarted; any failure aborts the suite setup.
    static void SetUpTestSuite()
    {
        // One server for the suite, seeded once.
        s_server = new fennaro::testing::AppServerProcess;
        ASSERT_TRUE(s_server->start()) << s_server->errorString().toStdString();
        const QString db = s_server->dbPath();
        s_server->kill();
        QString error;
        ASSERT_TRUE(seedStrings(db, &error)) << error.toStdString();
        ASSERT_TRUE(s_server->restart()) << s_server->errorString().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    // Each test gets fresh client folders in its own temporary directory, pointed at the suite
    // server's port.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(fennaro::testing::useClientFolders(dir.path(), s_server->port()));
        resetTranslator();
    }
    // Frees the lookup singleton and destroys the data module before resetting the translator and
    // releasing the folders.
    void TearDown() override
    {
        TLookupHandler::FreeInstance();
        dm.reset();
        resetTranslator();
        fennaro::testing::releaseClientFolders();
    }
    // Static, so tests can call it between two module starts to simulate a fresh process.
    static void resetTranslator()
    {
        TTranslator& t = TTranslator::instance();
        t.closeLanguageStrings();
        t.closeHarvest();
        t.clearHarvest();
        t.setAddTranslateMode(false);
        t.setNoTransMode(false);
    }
    // The previous module is destroyed before the new one is built; translation is initialised
    // before login, so a cache can load ahead of the server.
    void startModule(const QStringList& switches, const QString& user = QStringLiteral("bent"))
    {
        dm.reset();
        dm = std::make_unique<TdtmCommon>(switches);
        dm->setRestarter(&restarter);
        initTranslation(*dm);
        dm->testLogin(user, QStringLiteral("demo"));
    }
    // Reads the rows the server holds through the "prvLanguage_add" provider, in the order
    // application, module, name and text.
    QList<THarvestRow> serverHarvest()
    {
        ClientDataSet add;
        add.setRemoteServer(dm->scCommon());
        add.setProviderName(QStringLiteral("prvLanguage_add"));
        add.open();
        QList<THarvestRow> rows;
        for (add.first(); !add.eof(); add.next())
            rows.append({add.fieldByName(QStringLiteral("application_name")).asString(),
                         add.fieldByName(QStringLiteral("application_module")).asString(),
                         add.fieldByName(QStringLiteral("text_name")).asString(),
                         add.fieldByName(QStringLiteral("text")).asString()});
        return rows;
    }

    // One server process shared by every test of the suite.
    static fennaro::testing::AppServerProcess* s_server;
    QTemporaryDir dir;
    // Declared before services, which is built with the prompt's address; members are built in
    // declaration order.
    ScriptedPrompt prompt;
    ScopedServices services{&prompt};
    NoRestart restarter;
    std::unique_ptr<TdtmCommon> dm;
    TTranslator& t = TTranslator::instance();
};

fennaro::testing::AppServerProcess* TranslationServerTest::s_server = nullptr;

} // namespace

TEST_F(TranslationServerTest, WindowTranslatedFromServedStrings)
{
    // No cache file exists yet, so nothing is loaded until the strings are read from the server.
    startModule({}, QStringLiteral("dan"));  // an English-speaking user
    EXPECT_FALSE(t.languageStringsLoaded()); // no cache yet
    LoadLanguageStringsFromDatabase(*dm);
    ASSERT_TRUE(t.languageStringsLoaded());

    Fixture fx;
    translateNewWindow(fx.form.get());
    EXPECT_EQ(fx.form->windowTitle(), QStringLiteral("Trial overview"));
    EXPECT_EQ(fx.lblNavn->text(), QStringLiteral("Name"));
    EXPECT_EQ(fx.lblDynLabel->text(), QStringLiteral("lblDynLabel.caption"));
    EXPECT_EQ(fx.memNote->toPlainText(), QStringLiteral("Remark"));
    EXPECT_EQ(fx.gbValg->title(), QStringLiteral("Choice"));
    EXPECT_EQ(fx.rbEt->text(), QStringLiteral("One"));
    EXPECT_EQ(fx.cbAktiv->text(), QStringLiteral("Active"));
    EXPECT_EQ(fx.pc->tabText(0), QStringLiteral("Basic"));
    EXPECT_EQ(fx.pc->tabToolTip(0), QStringLiteral("Basic data"));
    EXPECT_EQ(fx.mnuFiler->title(), QStringLiteral("File"));
    EXPECT_EQ(fx.mnuFiler->menuAction()->toolTip(), QStringLiteral("File menu"));
    EXPECT_EQ(fx.rgType->item(1), QStringLiteral("Greenhouse"));
    EXPECT_EQ(fx.cmbLand->itemText(1), QStringLiteral("Norway"));
    EXPECT_EQ(fx.tbNy->text(), QStringLiteral("New"));
    EXPECT_EQ(fx.grdForsoeg->column(0).title, QStringLiteral("Trial"));
    EXPECT_EQ(fx.wwgMaal->column(0).title, QStringLiteral("Date"));
    EXPECT_EQ(fx.wwgMaal->column(0).groupName, QStringLiteral("Time"));
    EXPECT_EQ(fx.btnOK->text(), QStringLiteral("Ok"));
    EXPECT_EQ(fx.btnLuk->text(), QStringLiteral("Luk"));
    EXPECT_EQ(fx.sbSoeg->text(), QStringLiteral("Search"));
    EXPECT_EQ(fx.sbSoeg->toolTip(), QStringLiteral("Search trials"));
    EXPECT_EQ(fx.acGem->text(), QStringLiteral("Save"));
    EXPECT_EQ(fx.acGem->toolTip(), QStringLiteral("Save the trial"));
    EXPECT_EQ(fx.lblIRamme->text(), QStringLiteral("I ramme"));
    // Messages through the common data module's seam, case ignored.
    EXPECT_EQ(dm->translate(QStringLiteral("FRMFIXTURE"), QStringLiteral("acgem.caption"), QStringLiteral("_")),
              QStringLiteral("Save"));
    // A key without a row returns the given default.
    EXPECT_EQ(dm->translate(QStringLiteral("frmFixture"), QStringLiteral("string.none"), QStringLiteral("OK")),
              QStringLiteral("OK"));
}

TEST_F(TranslationServerTest, DamagedCacheIsIgnoredAndRewrittenFromTheServer)
{
    startModule({}, QStringLiteral("dan"));
    LoadLanguageStringsFromDatabase(*dm);
    // The server load has written the cache file.
    const QString cache = TLanguageCache::defaultFileName();
    ASSERT_TRUE(QFile::exists(cache));

    // The next start reads the cache before the login.
    dm.reset();
    resetTranslator();
    dm = std::make_unique<TdtmCommon>(QStringList{});
    initTranslation(*dm);
    EXPECT_TRUE(t.languageStringsLoaded());
    EXPECT_EQ(t.getTranslation(QStringLiteral("frmFixture"), QStringLiteral("caption"), QStringLiteral("_")),
              QStringLiteral("Trial overview"));

    // A truncated cache does not stop the start ...
    QFile f(cache);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Truncating the file to a third of its size damages it.
    ASSERT_TRUE(f.resize(f.size() / 3));
    f.close();
    dm.reset();
    resetTranslator();
    startModule({}, QStringLiteral("dan"));
    // The damaged cache is ignored, so lookups fall back to their defaults until the server is
    // read.
    EXPECT_FALSE(t.languageStringsLoaded());
    EXPECT_EQ(t.getTranslation(QStringLiteral("frmFixture"), QStringLiteral("caption"), QStringLiteral("Design")),
              QStringLiteral("Design"));
    // ... and the server load rewrites it whole.
    LoadLanguageStringsFromDatabase(*dm);
    QList<TLanguageString> rows;
    QString error;
    ASSERT_TRUE(TLanguageCache::load(cache, &rows, &error)) << error.toStdString();
    // The rewritten cache loads without error and holds as many rows as the translator.
    EXPECT_EQ(rows.size(), t.languageStrings().size());
}

TEST_F(TranslationServerTest, HarvestRecordsDanishDesignTextsAndSendsThem)
{
    // The "translate" switch opens harvesting; the default user's language is Danish, whose only
    // seeded row is the title.
    startModule({QStringLiteral("translate")});
    LoadLanguageStringsFromDatabase(*dm);
    ASSERT_TRUE(t.harvestOpen());
    Fixture fx;
    translateNewWindow(fx.form.get());
    EXPECT_EQ(fx.form->windowTitle(), QStringLiteral("Forsøgsoversigt (da)"));

    // sendHarvest returns the number of rows sent and empties the local harvest.
    const int sent = sendHarvest(*dm);
    EXPECT_GT(sent, 20);
    EXPECT_TRUE(t.harvestRows().isEmpty());
    QMap<QString, QString> onServer;
    for (const THarvestRow& r : serverHarvest()) {
        // The server may also hold rows harvested from other modules.
        if (r.module != QStringLiteral("frmFixture")) continue;
        EXPECT_EQ(r.application, QStringLiteral("fnr_client"));
        onServer.insert(r.name, r.text);
    }
    EXPECT_EQ(onServer.size(), sent);
    EXPECT_EQ(onServer.value(QStringLiteral("lblNavn.caption")), QStringLiteral("Navn"));
    EXPECT_EQ(onServer.value(QStringLiteral("wwgMaal.Columns[1].DisplayLabel")), QStringLiteral("Værdi"));
    // The title has a Danish row, so it was never harvested.
    EXPECT_FALSE(onServer.contains(QStringLiteral("caption"))); // translated already
    EXPECT_FALSE(onServer.contains(QStringLiteral("lblDynLabel.caption")));

    // A later session's new text for a key sent before replaces it; nothing doubles.
    addTransLation(QStringLiteral("frmFixture"), QStringLiteral("LBLNAVN.caption"), QStringLiteral("Fulde navn"));
    EXPECT_EQ(sendHarvest(*dm), 1);
    int named = 0;
    for (const THarvestRow& r : serverHarvest())
        if (r.name.compare(QStringLiteral("lblNavn.caption"), Qt::CaseInsensitive) == 0) {
            ++named;
            EXPECT_EQ(r.text, QStringLiteral("Fulde navn"));
        }
    EXPECT_EQ(named, 1);
}

TEST_F(TranslationServerTest, OutsideHarvestModeNothingIsRecordedOrSent)
{
    // Without the switch, neither reading a form nor adding a text records anything, and nothing
    // is sent.
    startModule({});
    LoadLanguageStringsFromDatabase(*dm);
    Fixture fx;
    getTranslationForm(fx.form.get());
    addTransLation(QStringLiteral("frmFixture"), QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_TRUE(t.harvestRows().isEmpty());
    EXPECT_EQ(sendHarvest(*dm), 0);
}

TEST_F(TranslationServerTest, LanguageSwitch)
{
    startModule({});
    LoadLanguageStringsFromDatabase(*dm);
    EXPECT_EQ(t.getTranslation(QStringLiteral("frmFixture"), QStringLiteral("caption"), QStringLiteral("_")),
              QStringLiteral("Forsøgsoversigt (da)"));
    // newLanguage is true only for a known image index that differs from the current language: 0
    // is Danish, 1 English, 99 unknown.
    EXPECT_FALSE(newLanguage(*dm, 0)); // Danish already
    EXPECT_TRUE(newLanguage(*dm, 1));  // English
    EXPECT_FALSE(newLanguage(*dm, 99));

    // Switching changes the module's language id and reloads the strings in that language.
    setLanguage(*dm, 1);
    EXPECT_EQ(dm->languageId(), QStringLiteral("en"));
    EXPECT_EQ(t.getTranslation(QStringLiteral("frmFixture"), QStringLiteral("caption"), QStringLiteral("_")),
              QStringLiteral("Trial overview"));
    EXPECT_FALSE(newLanguage(*dm, 1));

    // An unknown image keeps the language and still reloads.
    setLanguage(*dm, 99);
    EXPECT_EQ(dm->languageId(), QStringLiteral("en"));
    EXPECT_TRUE(t.languageStringsLoaded());
}

TEST_F(TranslationServerTest, LookupsAreCachedPerLanguageAndCountry)
{
    startModule({});
    QString key, display, search = QStringLiteral("x");
    TLookupHandler& h = TLookupHandler::Instance();
    // The key, display and search names are returned through the reference arguments; search is
    // cleared.
    ClientDataSet* da = h.GetBeregningsModelLookupDataSet(key, display, search, 1);
    EXPECT_EQ(key, QStringLiteral("BeregningsModelId"));
    EXPECT_EQ(display, QStringLiteral("BeregningsModelDisplayText"));
    EXPECT_TRUE(search.isEmpty());
    ASSERT_NE(da, nullptr);
    ASSERT_TRUE(da->locate(key, 1));
    EXPECT_EQ(da->fieldByName(display).asString(), QStringLiteral("Blokforsøg, normal"));
    // A second request in the same language returns the same dataset, so only one entry exists.
    EXPECT_EQ(h.GetBeregningsModelLookupDataSet(key, display, search, 1), da); // built once
    EXPECT_EQ(h.count(), 1);

    // Changing the language builds a separate entry with English display texts.
    dm->setLanguageId(QStringLiteral("en"));
    ClientDataSet* en = h.GetBeregningsModelLookupDataSet(key, display, search, 1);
    EXPECT_NE(en, da);
    ASSERT_TRUE(en->locate(key, 1));
    EXPECT_EQ(en->fieldByName(display).asString(), QStringLiteral("Block trial, normal"));
    EXPECT_EQ(h.count(), 2);

    // A Null design type is sent as a Null integer and gets its own entry.
    ClientDataSet* none = h.GetBeregningsModelLookupDataSet(key, display, search, QVariant());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->recordCount(), 0);
    EXPECT_TRUE(TLookupHandler::cacheKey(QStringLiteral("BeregningsModel_WhenDesignTypenull"))
                    .startsWith(QStringLiteral("BeregningsModel_WhenDesignTypenull|")));
    // The temporary procedure dataset is not left open after the lookup.
    EXPECT_FALSE(dm->cdTmpProc()->active());

    // The calculation models a design type allows, from the same cached lookup.
    const int built = h.count();
    EXPECT_TRUE(dm->IsAllowedBeregningsModel(1, 1));
    EXPECT_TRUE(dm->IsAllowedBeregningsModel(1, 2));
    EXPECT_FALSE(dm->IsAllowedBeregningsModel(1, 3)); // split-plot's
    EXPECT_TRUE(dm->IsAllowedBeregningsModel(2, 3));
    EXPECT_FALSE(dm->IsAllowedBeregningsModel(1, QVariant()));
    EXPECT_FALSE(dm->IsAllowedBeregningsModel(QVariant(), 1));
    EXPECT_EQ(h.count(), built + 1); // design type 2 was new; 1 and null were cached
}

namespace {
// Connects a language dataset to FakeLanguageRows; aborting on reconcile errors leaves a refused
// save's changes pending.
struct EditLanguageFixture {
    FakeLanguageRows server;
    ClientDataSet cdLanguage;
    TdlgEditLanguage dlg;
    explicit EditLanguageFixture(bool ownOnly = false)
    {
        cdLanguage.setRemoteServer(&server);
        cdLanguage.setProviderName(QStringLiteral("prvNormTekster"));
        cdLanguage.onReconcileError = [](ClientDataSet&, const dataset::ReconcileError&, dataset::ReconcileRow&) {
            return dataset::ReconcileAction::Abort;
        };
        dlg.cdLanguage = &cdLanguage;
        dlg.languageFieldName = QStringLiteral("tekst");
        dlg.editOnlyOwnLanguage = ownOnly;
    }
    // The text sent for a row of a delta, read from new value index 1, the text field.
    QString modifiedText(int delta, int row) const
    {
        return server.applied.at(delta).rows.at(row).newValues.value(1).toString();
    }
};
} // namespace

TEST_F(TranslationServerTest, EditLanguageDialogEditsEveryLanguageAndSendsOnOK)
{
    startModule({}, QStringLiteral("dan")); // English user in DK
    // A key typed before the dialog opened; it is added once to the current text and then cleared.
    dm->setFirstLanguageKey(QLatin1Char('s'));
    EditLanguageFixture fx;
    // Opened here although the dialog opens the dataset again, so the server sees two opens.
    fx.cdLanguage.open(); // the dialog reopens it
    fx.dlg.show();

    ASSERT_EQ(fx.dlg.tcLanguages()->count(), 3);
    EXPECT_EQ(fx.dlg.tcLanguages()->tabText(0), QStringLiteral("da"));
    // The second tab, "en", is chosen as the user's language.
    EXPECT_EQ(fx.dlg.tcLanguages()->currentIndex(), 1); // the user's language
    EXPECT_EQ(fx.server.opens, 2);
    // "Potatoes" plus the typed "s", with the cursor after all nine characters.
    EXPECT_EQ(fx.dlg.EdtComment()->toPlainText(), QStringLiteral("Potatoess")); // typed key appended once
    EXPECT_TRUE(dm->firstLanguageKey().isNull());
    EXPECT_EQ(fx.dlg.EdtComment()->textCursor().position(), 9);
    EXPECT_EQ(fx.cdLanguage.state(), dataset::DataSetState::Edit);
    EXPECT_FALSE(fx.dlg.EdtComment()->isReadOnly());

    fx.dlg.EdtComment()->setPlainText(QStringLiteral("Potatoes, early"));
    // Switching tabs keeps each language's edit, as the return to "en" shows.
    fx.dlg.tcLanguages()->setCurrentIndex(2);
    EXPECT_EQ(fx.dlg.EdtComment()->toPlainText(), QStringLiteral("Poteter"));
    fx.dlg.EdtComment()->setPlainText(QStringLiteral("Tidlige poteter"));
    fx.dlg.tcLanguages()->setCurrentIndex(1);
    EXPECT_EQ(fx.dlg.EdtComment()->toPlainText(), QStringLiteral("Potatoes, early"));

    // OK sends one delta holding both changed rows and closes the dataset.
    fx.dlg.btnOK()->click();
    EXPECT_EQ(fx.dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(fx.cdLanguage.active());
    ASSERT_EQ(fx.server.applied.size(), 1);
    ASSERT_EQ(fx.server.applied[0].rows.size(), 2);
    QStringList sent = {fx.modifiedText(0, 0), fx.modifiedText(0, 1)};
    // Sorted because the order of the rows in the delta is not fixed by the test.
    sent.sort();
    EXPECT_EQ(sent, (QStringList{QStringLiteral("Potatoes, early"), QStringLiteral("Tidlige poteter")}));
}

TEST_F(TranslationServerTest, EditLanguageDialogCancelSendsNothingAndRefusalKeepsItOpen)
{
    // The default user speaks Danish, so the first tab is current.
    startModule({});
    {
        EditLanguageFixture fx;
        fx.dlg.show();
        EXPECT_EQ(fx.dlg.tcLanguages()->currentIndex(), 0); // Danish user
        fx.dlg.EdtComment()->setPlainText(QStringLiteral("Kartofler, tidlige"));
        fx.dlg.btnCancel()->click();
        EXPECT_EQ(fx.dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(fx.cdLanguage.active());
        EXPECT_TRUE(fx.server.applied.isEmpty());
    }
    {
        EditLanguageFixture fx;
        // With the save refused, OK applies once, but the dialog stays open and the changes stay
        // pending until Cancel.
        fx.server.refuse = true;
        fx.dlg.show();
        fx.dlg.EdtComment()->setPlainText(QStringLiteral("Kartofler, sene"));
        fx.dlg.btnOK()->click();
        EXPECT_EQ(fx.server.applied.size(), 1);
        EXPECT_TRUE(fx.dlg.isVisible()); // not closed over a refused save
        EXPECT_TRUE(fx.cdLanguage.active());
        EXPECT_GT(fx.cdLanguage.changeCount(), 0);
        fx.dlg.btnCancel()->click();
    }
}

TEST_F(TranslationServerTest, EditLanguageDialogOnlyOwnLanguageIsWritable)
{
    startModule({}, QStringLiteral("ola")); // Norwegian user in NO
    // The country's default language id, compared after trimming with the tab texts.
    const QString own = dm->countryDefaultLanguageId().trimmed();
    EditLanguageFixture fx(true);
    fx.dlg.show();
    for (int i = 0; i < fx.dlg.tcLanguages()->count(); ++i) {
        fx.dlg.tcLanguages()->setCurrentIndex(i);
        const bool writable = fx.dlg.tcLanguages()->tabText(i) == own;
        EXPECT_EQ(fx.dlg.EdtComment()->isReadOnly(), !writable) << i;
        // A read-only editor takes the dialog's button colour as its background; a writable one
        // keeps the base colour.
        EXPECT_EQ(fx.dlg.EdtComment()->palette().color(QPalette::Base),
                  fx.dlg.palette().color(writable ? QPalette::Base : QPalette::Button));
    }
    fx.dlg.btnCancel()->click();
}

// The classic login form and the about box in each language of the session: no English text of
// the form in another language, and the role named in the session's language, not in Danish.
TEST_F(TranslationServerTest, TheLoginFormAndTheAboutBoxSpeakTheSessionsLanguage)
{
    startModule({});
    LoadLanguageStringsFromDatabase(*dm);
    const QStringList english{QStringLiteral("Login to Fennaro"), QStringLiteral("Username:"),
                              QStringLiteral("Password:"), QStringLiteral("Remember password"),
                              QStringLiteral("Cancel")};
    const QStringList danishRoles{
        QStringLiteral("Konsulent, læseadgang"),      QStringLiteral("Konsulent"),
        QStringLiteral("Landskontor, læseadgang"),    QStringLiteral("Landskontor, redaktør"),
        QStringLiteral("Landskontor, administrator"), QStringLiteral("Landskontor, forsøgsenhed")};
    QStringList seen;
    // Goes through the four language images; each pass records its language, which must include
    // Swedish.
    for (int image = 0; image < 4; ++image) {
        setLanguage(*dm, image);
        const QString lang = dm->languageId();
        seen << lang;
        TfrmLogin login(dm.get());
        QStringList shown{login.windowTitle()};
        for (const QLabel* l : login.findChildren<QLabel*>())
            shown << l->text();
        // Mnemonic markers are removed before the texts are compared with the English words.
        for (const QAbstractButton* b : login.findChildren<QAbstractButton*>())
            shown << b->text().remove(u'&');
        for (const QString& e : english)
            EXPECT_EQ(shown.contains(e), lang == u"en") << lang.toStdString() << ": " << e.toStdString();
        TfrmAbout about(dm.get());
        // The role is the part of the about box's login label after its first ", ".
        const QString role = about.lblLoginRole->text().section(QStringLiteral(", "), 1);
        EXPECT_FALSE(role.isEmpty()) << lang.toStdString();
        // Danish role names appear only in the Danish session.
        EXPECT_EQ(danishRoles.contains(role), lang == u"da") << lang.toStdString() << ": " << role.toStdString();
    }
    EXPECT_TRUE(seen.contains(QStringLiteral("sv"))) << seen.join(u',').toStdString();
}

// An error nobody expected: the dialog's own words are in the session's language, each of the four.
TEST_F(TranslationServerTest, AnErrorNobodyExpectedIsToldInTheSessionsLanguage)
{
    startModule({});
    LoadLanguageStringsFromDatabase(*dm);
    Paths::overrideLocalDataDir(dir.path());
    installCrashDialog();
    // The guard resets exception handling and the crash dialog's text source even when an
    // assertion ends the test early.
    const auto uninstall = qScopeGuard([] {
        ExceptHandling::reset();
        CrashDialog::setTextSource({});
    });
    const QHash<QString, QStringList> words{
        {QStringLiteral("da"),
         {QStringLiteral("Teknisk information, fejlrapport: "), QStringLiteral("Intet er sendt.")}},
        {QStringLiteral("en"), {QStringLiteral("Technical info, bug report: "), QStringLiteral("Nothing was sent.")}},
        {QStringLiteral("no"),
         {QStringLiteral("Teknisk informasjon, feilrapport: "), QStringLiteral("Ingenting er sendt.")}},
        {QStringLiteral("sv"),
         {QStringLiteral("Teknisk information, felrapport: "), QStringLiteral("Ingenting har skickats.")}}};
    QStringList seen;
    for (int image = 0; image < 4; ++image) {
        setLanguage(*dm, image);
        const QString lang = dm->languageId().trimmed();
        seen << lang;
        ASSERT_TRUE(words.contains(lang)) << lang.toStdString();
        prompt.asked.clear();
        // runGuarded catches the exception and reports it through the scripted prompt, which must
        // be asked exactly once per language.
        runGuarded([] { throw std::runtime_error("Division by zero"); });
        ASSERT_EQ(prompt.asked.size(), 1) << lang.toStdString();
        const QString shown = prompt.asked[0].text;
        // The message starts with the exception text and two CRLF line breaks, followed by the
        // heading in the session's language.
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Division by zero\r\n\r\n") + words[lang][0]))
            << lang.toStdString() << ": " << shown.toStdString();
        EXPECT_TRUE(shown.contains(words[lang][1])) << lang.toStdString() << ": " << shown.toStdString();
    }
    EXPECT_EQ(seen.size(), 4);
}
