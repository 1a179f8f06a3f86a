// One set of norm tables: what a norm editor saves (texts per language, a new
// item) is what the register's measurement page and parameter picker and the
// trial plan's parameter picker show, and a new item gets a code no trial used.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "MaalparmDialogs.h"
#include "MaalparmFrame.h"
#include "MainWindow.h"
#include "RegisterCommands.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TdtmNormer.h"
#include "TdtmTrialPlan.h"
#include "TestDoubles.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;
using fennaro::testing::AppServerProcess;

namespace {

// A picker opener that accepts every request without doing anything, so a picker can be built on
// its own in a test.
class NoOpener : public IMaalparmPickerOpener {
public:
    bool addMaalparmNode(const QString&, const QString&) override { return true; }
};

// Each test gets its own temporary folder and a started app server, with the client folders
// pointed at that server's port. Scoped services answer prompts through m_prompt.
class NormShared : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Prints the server's error text when it fails to start.
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        // Only the prompt service is given; the other three are null.
        m_services = std::make_unique<ScopedServices>(&m_prompt, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        // Releases in the reverse of the order SetUp made things.
        m_common.reset();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }
    void login(const QString& user)
    {
        // Destroys the old session before building the new one, so only one TdtmCommon exists at a
        // time.
        m_common.reset();
        m_common = std::make_unique<TdtmCommon>(QStringList{});
        // Every user logs in with the same password. The test relies on each user's language: bent
        // reads Danish and dan reads English.
        m_common->testLogin(user, QStringLiteral("demo"));
    }
    // Runs sql straight on the server's SQLite file, past the client, and returns column 0 of
    // every row as text.
    QStringList dbList(const QString& sql)
    {
        QStringList out;
        {
            // The inner block destroys d and q before removeDatabase, as Qt needs the connection
            // to be out of use when it is removed.
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shared"));
            d.setDatabaseName(m_server.dbPath());
            // Uses EXPECT, since ASSERT cannot return from a function with a value; a failed open
            // or query leaves out short or empty.
            EXPECT_TRUE(d.open());
            QSqlQuery q(d);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
            while (q.next())
                out << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("shared"));
        return out;
    }
    // Every text the picker's list shows.
    static QString pickerTexts(TfrmNorm07& picker)
    {
        QStringList out;
        // Reads the grid's model rather than its painted cells, so every row and column counts.
        QAbstractItemModel* m = picker.grNorm07->model();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                out << m->index(r, c).data().toString();
        // Joined with '|' so a contains check can find any one cell's text.
        return out.join(u'|');
    }
    // Depth first: the node's first-column text, then each child's in turn.
    static void treeTexts(QTreeWidgetItem* item, QStringList& out)
    {
        out << item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            treeTexts(item->child(i), out);
    }

    QTemporaryDir m_dir;
    AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    std::unique_ptr<ScopedServices> m_services;
    std::unique_ptr<TdtmCommon> m_common;
};

TEST_F(NormShared, EditorTextsAndNewItemsAreWhatTheRegisterAndThePlanShow)
{
    // Every code already in the two parameter tables or in norm 07 register rows. The code addNorm
    // makes must not be among them.
    const QStringList usedBefore =
        dbList(QStringLiteral("SELECT LSNNR FROM maalparm UNION SELECT LSNNR FROM maalparmp UNION SELECT lsnnr FROM "
                              "reg_norm WHERE norm = '07'"));
    // Shows the query read real data: 078001 is a code trials use.
    ASSERT_TRUE(usedBefore.contains(QStringLiteral("078001"))) << "a parameter trials use";

    // eva changes 075001's text and name in Danish and English, and adds a parameter.
    login(QStringLiteral("eva"));
    QString added;
    {
        // The editor's data module is scoped to this block, so it is gone before the next login.
        normeditor::TdtmNormer dm;
        dm.openLanguageLookups();
        dm.prepareTable(7);
        dm.cdNorm_country()->open();
        ClientDataSet* ds = dm.cdNormEdit(7);
        ds->open();
        ASSERT_TRUE(ds->locate(QStringLiteral("lsnnr"), QStringLiteral("075001")));
        ds->edit();
        ds->fieldByName(QStringLiteral("LSNBET")).setValue(QStringLiteral("Udbytte af kerne"));
        ds->fieldByName(QStringLiteral("BESKRIV1")).setValue(QStringLiteral("Udbytte af kerne, hkg/ha"));
        ds->post();
        // The test takes a result of 0 to mean the server stored every change.
        ASSERT_EQ(ds->applyUpdates(0), 0);
        // Set from the saved row before the language table is opened, which reads the texts of the
        // row with this id.
        dm.normEditId = ds->fieldByName(QStringLiteral("id")).asInteger();
        ClientDataSet* lang = dm.cdNorm_language();
        lang->open();
        ASSERT_TRUE(lang->locate(QStringLiteral("languageId"), QStringLiteral("en")));
        lang->edit();
        lang->fieldByName(QStringLiteral("lsnbet")).setValue(QStringLiteral("Kernel yield"));
        lang->fieldByName(QStringLiteral("beskriv1")).setValue(QStringLiteral("Kernel yield, hkg/ha"));
        lang->post();
        ASSERT_EQ(lang->applyUpdates(0), 0);

        // The table, the country and group "5" go in; the empty fourth slot comes back holding the
        // new code.
        QVariantList args{QStringLiteral("norm07"), QStringLiteral("DK"), QStringLiteral("5"), QString()};
        dm.shConNormer()->invoke(QStringLiteral("addNorm"), args);
        added = args.at(3).toString();
        ASSERT_TRUE(added.startsWith(QStringLiteral("07"))) << added.toStdString();
        EXPECT_FALSE(usedBefore.contains(added)) << added.toStdString() << " was used before";
        // Refreshes so the dataset holds the row the server added before it is located.
        ds->refresh();
        ASSERT_TRUE(ds->locate(QStringLiteral("lsnnr"), added));
        ds->edit();
        ds->fieldByName(QStringLiteral("LSNBET")).setValue(QStringLiteral("Stråudbytte"));
        ds->fieldByName(QStringLiteral("BESKRIV1")).setValue(QStringLiteral("Stråudbytte, hkg/ha"));
        ds->post();
        ASSERT_EQ(ds->applyUpdates(0), 0);
    }

    // The register in Danish: the measurement page of trial 2 names 075001 by its new text, the
    // picker offers the new parameter.
    login(QStringLiteral("bent"));
    SettingsStore& s = SettingsStore::user();
    // Written before the main window is made and its startup step runs.
    s.writeString(QStringLiteral("FormSetup"), QStringLiteral("base"), QStringLiteral("11"));
    s.writeString(QStringLiteral("FormSetup"), QStringLiteral("hostaar"), QStringLiteral("2025"));
    {
        auto* w = new TfrmMain;
        w->show();
        // Runs the startup step directly instead of waiting for the timer.
        w->tmStartupTimer();
        // Makes trial 2 current so the measurement page shows its parameters.
        ASSERT_TRUE(w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
        w->pgcMain->setCurrentIndex(pgMaalparm);
        auto* mp = static_cast<TframeMaalparm*>(w->frame(pgMaalparm));
        QStringList tree;
        for (int i = 0; i < mp->tvMaalparm->topLevelItemCount(); ++i)
            treeTexts(mp->tvMaalparm->topLevelItem(i), tree);
        // Searches all node texts, so the new text is found at any depth of the tree.
        EXPECT_TRUE(tree.join(u'|').contains(QStringLiteral("Udbytte af kerne"))) << tree.join(u'|').toStdString();

        {
            NoOpener opener;
            // The register's picker takes false; the plan's takes true, and there the yield tab
            // sits one index later.
            TfrmNorm07 picker(TNorm07Source{w->dtm()->cdNorm07(), QStringLiteral("2026"), false}, &opener);
            picker.selectTab(6); // group 5, yield
            EXPECT_TRUE(picker.locateCode(added));
            EXPECT_TRUE(pickerTexts(picker).contains(QStringLiteral("Stråudbytte")))
                << pickerTexts(picker).toStdString();
            EXPECT_TRUE(pickerTexts(picker).contains(QStringLiteral("Udbytte af kerne")));
        }
        // Deleted by hand because it was made with new and has no parent.
        delete w;
    }

    // The trial plan's picker offers the same.
    {
        TdtmTrialPlan tp;
        tp.connectTrialPlan();
        tp.openNormTables();
        NoOpener opener;
        TfrmNorm07 picker(TNorm07Source{tp.cdNorm07(), QStringLiteral("2026"), true}, &opener);
        picker.selectTab(7); // group 5, yield, after the samples
        // addNorm was given group "5", so the new code must begin with 075.
        EXPECT_TRUE(added.startsWith(QStringLiteral("075"))) << added.toStdString();
        ASSERT_TRUE(picker.locateCode(added));
        EXPECT_TRUE(pickerTexts(picker).contains(QStringLiteral("Stråudbytte"))) << pickerTexts(picker).toStdString();
        ASSERT_TRUE(picker.locateCode(QStringLiteral("075001")));
        EXPECT_TRUE(pickerTexts(picker).contains(QStringLiteral("Udbytte af kerne")));
    }

    // In English the register reads the English text eva wrote.
    login(QStringLiteral("dan"));
    {
        // Built after dan's login, so its norms load in his language.
        TdtmMain dtm; // loads its norms
        EXPECT_EQ(dtm.cdNorm07()->lookup(QStringLiteral("lsnnr"), QStringLiteral("075001"), QStringLiteral("lsnbet")),
                  QStringLiteral("Kernel yield"));
        EXPECT_EQ(dtm.cdNorm07()->lookup(QStringLiteral("lsnnr"), QStringLiteral("075001"), QStringLiteral("lsnnavn")),
                  QStringLiteral("Kernel yield, hkg/ha"));
    }
}

} // namespace
